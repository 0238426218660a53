// Entity lists, linked lists and hash tables of the framework. All of them allocate with the
// standard allocator, never from the neutral store's pool.
#pragma once
#include <stdint.h>

extern "C" {

// ---- Entity lists: a process-wide registry of named lists of {index, key} items ----------------
// Every routine takes the list name first (exact, case-sensitive) and answers 0 when no list of
// that name exists.

struct XlfEntlistItem {
    int32_t index;
    int32_t key;
};

// Registers an empty list with room for capacity items (0 or less: 10). 1 also when the list exists
// (left unchanged); 0 when memory runs out or name is NULL.
int XlfEntlistCreate(const char *name, int capacity);
// Frees the list and removes it from the registry. 1 done, 0 when there is no such list.
int XlfEntlistDestroy(const char *name);
// Number of items.
int XlfEntlistCount(const char *name);
// Room for items (for tests and statistics).
int XlfEntlistCapacity(const char *name);
// Replaces the key of the item with that index or appends a new item (room grows by 10).
// 1 done; 0 when growing fails.
int XlfEntlistPut(const char *name, int index, int key);
// The key of the item with that index; 0 when there is none.
int XlfEntlistGet(const char *name, int index);
// 1 and the item's index when an item holds key; else 0 and *index -1. key 0 is not a valid key.
int XlfEntlistGetIndex(const char *name, int key, int *index);
// 1 and the item's key when an item holds index; else 0 and *key 0.
int XlfEntlistGetEntity(const char *name, int index, int *key);

// ---- Linked lists: a doubly linked list of copied data items with a current position ----------

struct LinkListItem {
    LinkListItem *previous; // toward the head; none for the head
    LinkListItem *next;     // toward the tail; none for the tail
    int32_t size;           // bytes of data
    void *data;             // private copy, owned by the item
};

// direction: 0 empty list; 1 stepping toward the tail; 2 stepping toward the head.
struct LinkList {
    int32_t count;
    int32_t direction;
    LinkListItem *current;
    LinkListItem *head;
    LinkListItem *tail;
};

// A NULL list or item makes each routine do nothing and answer none or 0.
LinkList *LL_CreateLinkList(void);
void LL_ClearList(LinkList *list);
// A new unlinked item holding a copy of size bytes of data (zeros when data is NULL); NULL when
// memory runs out or size is negative.
LinkListItem *LL_CreateListItem(int size, const void *data);
void *LL_GetListItemData(LinkListItem *item);
int LL_GetListItemSize(LinkListItem *item);
// Replaces the item's copy: 0 done; 1 for a NULL item, a negative size or no memory (the old copy stays).
int LL_SetListItemData(LinkListItem *item, int size, const void *data);
void LL_FreeListItemData(LinkListItem *item);

// Link before the head: current = item, direction 1.
LinkListItem *LL_AddToHead(LinkList *list, LinkListItem *item);
LinkListItem *LL_EnQueue(LinkList *list, LinkListItem *item);
// Link after the tail: current = item, direction 2.
LinkListItem *LL_AddToTail(LinkList *list, LinkListItem *item);
LinkListItem *LL_Push(LinkList *list, LinkListItem *item);

LinkListItem *LL_GetFirstItem(LinkList *list); // head; current = head, direction 1
LinkListItem *LL_SetCurrentToHead(LinkList *list);
LinkListItem *LL_GetLastItem(LinkList *list); // tail; current = tail, direction 2
LinkListItem *LL_SetCurrentToTail(LinkList *list);
// The neighbour of the current item in the list direction, which becomes current; none at the end.
LinkListItem *LL_GetNextItem(LinkList *list);
LinkListItem *LL_GetCurrentItem(LinkList *list);
int LL_GetListSize(LinkList *list);
int LL_GetListDirection(LinkList *list);
// Sets 1 or 2 on a non-empty list; other values and empty lists are ignored. Always 0.
int LL_SetListDirection(LinkList *list, int direction);

// Links item before (direction 1) or after (direction 2) the current item; current = item.
LinkListItem *LL_InsertListItem(LinkList *list, LinkListItem *item);
// Unlinks the current item and returns it (links cleared).
LinkListItem *LL_RemoveCurrent(LinkList *list);
// Make the tail current and remove it: with LL_Push a stack, with LL_EnQueue a queue.
LinkListItem *LL_Pop(LinkList *list);
LinkListItem *LL_DeQueue(LinkList *list);
// Frees an unlinked item and its copy (none); an item still linked is left alone and returned.
LinkListItem *LL_DeleteListItem(LinkListItem *item);
// Frees every item with its copy and zeroes the header.
LinkList *LL_EmptyLinkList(LinkList *list);
// Frees every item with its copy, then the header.
void LL_FreeLinkList(LinkList *list);

// ---- Hash tables of integer keys ------------------------------------------------------------
// A table is an array of n pointer-sized words: word 0 holds n, words 1 to n - 1 are the heads of
// chains kept in ascending key order. Each entry carries one pointer-sized data word.

struct cvu_hash_entry {
    cvu_hash_entry *next;
    int32_t key;
    void *data; // the entry's data word
};
union cvu_hash_word {
    intptr_t n;           // word 0: the number of words
    cvu_hash_entry *head; // words 1 to n - 1: chain heads
};

int cvu_hash_create(int n, cvu_hash_word **table); // 0; -41 no memory; 43 for n below 2 or NULL out
int cvu_hash_init(int *word, int value);           // 0, 43 for NULL
int cvu_hash_new(cvu_hash_word *table, int key, void **slot);
int cvu_hash_get(cvu_hash_word *table, int key, void **slot);
int cvu_hash_remove(cvu_hash_word *table, int key);
int cvu_hash_remove_all(cvu_hash_word *table);
int cvu_hash_destroy(cvu_hash_word *table);

} // extern "C"
