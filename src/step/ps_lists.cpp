// Counted singly linked lists of the product structure. Out-of-range positions are ignored;
// the list frees its items only when asked to (free_items).
#include "ps_structure.h"

#include <stdlib.h>

// Keeps counted, singly linked lists whose links live inside the items, so an item can sit in only
// one list at a time. Adding an item stores the pointer rather than a copy, and head, tail and
// count are updated together. Resetting a list merely forgets its items; free_items releases them
// with free, so they must come from malloc or calloc.
ItemList *ItemList::init()
{
    count = 0;
    head = nullptr;
    tail = nullptr;
    return this;
}

void ItemList::clear() { init(); }

void ItemList::free_items()
{
    for (ListItem *p = head; p;) {
        // The link is read before the item holding it is freed.
        ListItem *next = p->next;
        free(p);
        p = next;
    }
    init();
}

ListItem *ItemList::item_at(int i) const
{
    if (i < 0 || i >= count) return nullptr;
    ListItem *item = head;
    while (i-- > 0 && item) item = item->next;
    return item;
}

ListItem *ItemList::append(ListItem *item)
{
    item->next = nullptr;
    if (tail)
        tail->next = item;
    else
        head = item;
    tail = item;
    ++count;
    return item;
}

void ItemList::insert_at(ListItem *item, int position)
{
    if (position < 0 || position > count) return;
    if (position == count) {
        append(item);
        return;
    }
    if (position == 0) {
        item->next = head;
        head = item;
    } else {
        ListItem *before = item_at(position - 1);
        item->next = before->next;
        before->next = item;
    }
    ++count;
}

// Unlinks without freeing, so the caller can reinsert the same item; removing the last one moves
// tail back.
void ItemList::remove_at(int i)
{
    if (i < 0 || i >= count) return;
    ListItem *before = i > 0 ? item_at(i - 1) : nullptr;
    ListItem *item = before ? before->next : head;
    if (before)
        before->next = item->next;
    else
        head = item->next;
    if (tail == item) tail = before;
    item->next = nullptr;
    --count;
}

int ItemList::index_of(const ListItem *item) const
{
    int k = 0;
    for (const ListItem *p = head; p; p = p->next, ++k)
        if (p == item) return k;
    return -1;
}
