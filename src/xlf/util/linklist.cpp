// Doubly linked lists of copied data items with a current position and a stepping direction.
#include <stdlib.h>
#include <string.h>

#include "xlf_lists.h"

namespace {

// A fresh copy of size bytes of data (zeros when data is NULL); none for size 0.
bool copy_data(int size, const void *data, void **out)
{
    *out = nullptr;
    // Size 0 succeeds with a null pointer even when data is given, so callers must tell failure by
    // the return value and not by the pointer.
    if (size == 0) return true;
    void *p = data ? malloc((size_t)size) : calloc(1, (size_t)size);
    if (!p) return false;
    if (data) memcpy(p, data, (size_t)size);
    *out = p;
    return true;
}

// Moves the position as well as finding the head, so even a plain query through LL_GetFirstItem
// restarts a walk, towards the tail. An empty list is left as it is.
LinkListItem *first_item(LinkList *list)
{
    if (!list || !list->head) return nullptr;
    list->current = list->head;
    list->direction = 1;
    return list->head;
}

LinkListItem *last_item(LinkList *list)
{
    if (!list || !list->tail) return nullptr;
    list->current = list->tail;
    list->direction = 2;
    return list->tail;
}

} // namespace

extern "C" {

// The zeroed header is the empty state the other routines test for: null links, count 0 and
// direction 0, which steps like 1.
LinkList *LL_CreateLinkList(void) { return static_cast<LinkList *>(calloc(1, sizeof(LinkList))); }

// Only the header is zeroed. The items are neither freed nor unlinked, so they must be owned
// elsewhere; LL_EmptyLinkList is the one that frees them.
void LL_ClearList(LinkList *list)
{
    if (list) memset(list, 0, sizeof(*list));
}

LinkListItem *LL_CreateListItem(int size, const void *data)
{
    if (size < 0) return nullptr;
    LinkListItem *item = static_cast<LinkListItem *>(calloc(1, sizeof(LinkListItem)));
    if (!item) return nullptr;
    if (!copy_data(size, data, &item->data)) {
        free(item);
        return nullptr;
    }
    item->size = size;
    return item;
}

void *LL_GetListItemData(LinkListItem *item) { return item ? item->data : nullptr; }

int LL_GetListItemSize(LinkListItem *item) { return item ? item->size : 0; }

int LL_SetListItemData(LinkListItem *item, int size, const void *data)
{
    if (!item || size < 0) return 1;
    // The new copy is made before the old block is freed, so data may point into the item's own
    // data, and a failed allocation leaves the item unchanged.
    void *copy;
    if (!copy_data(size, data, &copy)) return 1;
    free(item->data);
    item->data = copy;
    item->size = size;
    return 0;
}

void LL_FreeListItemData(LinkListItem *item)
{
    if (!item) return;
    free(item->data);
    item->data = nullptr;
    item->size = 0;
}

// The item itself is linked in, not a copy, and its old links are overwritten, so it must not be
// in a list already. From then on LL_EmptyLinkList frees it with the list.
LinkListItem *LL_AddToHead(LinkList *list, LinkListItem *item)
{
    if (!list || !item) return nullptr;
    item->previous = nullptr;
    item->next = list->head;
    if (list->head)
        list->head->previous = item;
    else
        list->tail = item;
    list->head = item;
    ++list->count;
    list->current = item;
    list->direction = 1;
    return item;
}

// Entering at the head and leaving at the tail through LL_DeQueue gives first in, first out;
// LL_Push and LL_Pop both work at the tail, giving last in, first out.
LinkListItem *LL_EnQueue(LinkList *list, LinkListItem *item) { return LL_AddToHead(list, item); }

LinkListItem *LL_AddToTail(LinkList *list, LinkListItem *item)
{
    if (!list || !item) return nullptr;
    item->next = nullptr;
    item->previous = list->tail;
    if (list->tail)
        list->tail->next = item;
    else
        list->head = item;
    list->tail = item;
    ++list->count;
    list->current = item;
    list->direction = 2;
    return item;
}

LinkListItem *LL_Push(LinkList *list, LinkListItem *item) { return LL_AddToTail(list, item); }

LinkListItem *LL_GetFirstItem(LinkList *list) { return first_item(list); }
LinkListItem *LL_SetCurrentToHead(LinkList *list) { return first_item(list); }
LinkListItem *LL_GetLastItem(LinkList *list) { return last_item(list); }
LinkListItem *LL_SetCurrentToTail(LinkList *list) { return last_item(list); }

LinkListItem *LL_GetNextItem(LinkList *list)
{
    if (!list || !list->current) return nullptr;
    LinkListItem *n = list->direction == 2 ? list->current->previous : list->current->next;
    // At the end of the list the position stays on the last item reached, so further calls keep
    // returning null while LL_GetCurrentItem still gives that item.
    if (n) list->current = n;
    return n;
}

LinkListItem *LL_GetCurrentItem(LinkList *list)
{
    return list && list->count ? list->current : nullptr;
}

int LL_GetListSize(LinkList *list) { return list ? list->count : 0; }
int LL_GetListDirection(LinkList *list) { return list ? list->direction : 0; }

int LL_SetListDirection(LinkList *list, int direction)
{
    // An empty list or an unknown direction is ignored without an error. Adding the first item
    // sets the direction anyway.
    if (list && list->count > 0 && (direction == 1 || direction == 2)) list->direction = direction;
    return 0;
}

// The new item goes on the side that stepping has already passed, so LL_GetNextItem then returns
// the old current item. With A, B and current A, inserting X gives A, X, B for direction 2 and X,
// A, B otherwise.
LinkListItem *LL_InsertListItem(LinkList *list, LinkListItem *item)
{
    if (!list || !item) return nullptr;
    LinkListItem *cur = list->current;
    if (!list->head || !cur) return LL_AddToHead(list, item);
    if (list->direction == 2) { // just after the current item
        item->previous = cur;
        item->next = cur->next;
        if (cur->next)
            cur->next->previous = item;
        else
            list->tail = item;
        cur->next = item;
    } else { // just before it
        item->next = cur;
        item->previous = cur->previous;
        if (cur->previous)
            cur->previous->next = item;
        else
            list->head = item;
        cur->previous = item;
    }
    ++list->count;
    list->current = item;
    return item;
}

// Unlinks the current item without freeing it; the caller now owns it and can pass it to
// LL_DeleteListItem.
LinkListItem *LL_RemoveCurrent(LinkList *list)
{
    if (!list || !list->count || !list->current) return nullptr;
    LinkListItem *item = list->current;
    --list->count;
    if (item == list->head) {
        list->head = item->next;
        if (list->head)
            list->head->previous = nullptr;
        else
            list->tail = nullptr;
        // At either end the position moves to the new end item, whatever the direction.
        list->current = list->head;
    } else if (item == list->tail) {
        list->tail = item->previous;
        list->tail->next = nullptr;
        list->current = list->tail;
    } else {
        item->previous->next = item->next;
        item->next->previous = item->previous;
        // The position already stands on the item that stepping would reach next, so a removing
        // loop should go on with LL_GetCurrentItem; LL_GetNextItem would skip one.
        list->current = list->direction == 2 ? item->previous : item->next;
    }
    if (list->count == 0) memset(list, 0, sizeof(*list));
    item->previous = item->next = nullptr;
    return item;
}

LinkListItem *LL_Pop(LinkList *list)
{
    if (!list || !list->tail) return nullptr;
    list->current = list->tail;
    return LL_RemoveCurrent(list);
}

LinkListItem *LL_DeQueue(LinkList *list) { return LL_Pop(list); }

LinkListItem *LL_DeleteListItem(LinkListItem *item)
{
    if (!item) return nullptr;
    // Items with neighbours are refused and handed back, so a non-null result means nothing was
    // freed. LL_RemoveCurrent clears both links and so makes an item deletable.
    if (item->previous || item->next) return item;
    free(item->data);
    free(item);
    return nullptr;
}

LinkList *LL_EmptyLinkList(LinkList *list)
{
    if (!list) return nullptr;
    LinkListItem *it = list->head;
    while (it) {
        // The link must be read before the item that holds it is freed.
        LinkListItem *next = it->next;
        free(it->data);
        free(it);
        it = next;
    }
    memset(list, 0, sizeof(*list));
    return list;
}

void LL_FreeLinkList(LinkList *list)
{
    if (!list) return;
    LL_EmptyLinkList(list);
    free(list);
}

} // extern "C"
