// Neutral lists: singly linked cells of pointer-sized values with a current position. The cell at
// the current position is remembered, so that reading or inserting at rising positions walks
// each cell once.
#include "wfi_internal.h"

using namespace wfi_store;

namespace {

// Takes l out of p's chain, moving p's oldest or newest end when l stands there. The cells are not
// touched, so the values and the current position survive a move between parts.
void unlink_list(WFI_PART *p, WFI_LIST *l)
{
    if (l->older)
        l->older->newer = l->newer;
    else
        p->oldest_list = l->newer;
    if (l->newer)
        l->newer->older = l->older;
    else
        p->newest_list = l->older;
    l->older = l->newer = nullptr;
    --p->list_count;
}

void join_list(WFI_PART *p, WFI_LIST *l)
{
    l->older = p->newest_list;
    l->newer = nullptr;
    if (p->newest_list)
        p->newest_list->newer = l;
    else
        p->oldest_list = l;
    p->newest_list = l;
    ++p->list_count;
}

// The cell at pos (1 to count); from the remembered cell when it is not beyond pos.
WFI_LIST_CELL *cell_at(WFI_LIST *l, int pos)
{
    WFI_LIST_CELL *c = l->first;
    int at = 1;
    // Cells link forward only, so the remembered cell helps only at or before pos. With current 5,
    // reading 7 takes two steps; reading 3 starts at the first cell.
    if (l->current_cell && l->current >= 1 && l->current <= pos) {
        c = l->current_cell;
        at = l->current;
    }
    for (; at < pos; ++at) c = c->next;
    return c;
}

void set_current(WFI_LIST *l, int pos, WFI_LIST_CELL *c)
{
    l->current = pos;
    l->current_cell = c;
}

int position_status(int pos, int last)
{
    // The caller chooses last: count for reading and removing, count + 1 for inserting.
    if (pos < 1) return WFI_BELOW_RANGE;
    if (pos > last) return WFI_BEYOND_RANGE;
    return 0;
}

// The next link is already none from the zero-filled pool, so an appended cell ends the chain as
// it is.
WFI_LIST_CELL *new_cell(WFI_VALUE v)
{
    WFI_LIST_CELL *c = static_cast<WFI_LIST_CELL *>(alloc(sizeof(WFI_LIST_CELL)));
    c->value = v;
    return c;
}

} // namespace

extern "C" {

int wfi800(WFI_LIST **l)
{
    if (!l) return WFI_NO_MEMORY;
    *l = nullptr;
    WFI_LIST *list = static_cast<WFI_LIST *>(alloc(sizeof(WFI_LIST)));
    WFI_PART *p0 = state.fixed[0];
    if (!p0) return WFI_NO_MEMORY;
    list->kind = WFI_KIND_LIST;
    join_list(p0, list);
    *l = list;
    return 0;
}

int wfi815(int target, WFI_LIST *l)
{
    if (!is_list(l)) return WFI_BAD_OBJECT;
    if (target == 0 || l->detached) return WFI_PART_RULE;
    WFI_PART *to = part_at(target);
    // part_at also returns free slots, so the negative entity count is tested here.
    if (!to || to->entity_count < 0) return WFI_BAD_OBJECT;
    if (l->owner == target) return WFI_SAME_PART;
    if (l->owner != 0) return WFI_OTHER_PART;
    unlink_list(state.fixed[0], l);
    join_list(to, l);
    l->owner = (int16_t)target;
    ++l->placement_count;
    return 0;
}

int wfi801(WFI_LIST *l)
{
    if (!is_list(l)) return WFI_BAD_OBJECT;
    if (l->detached) return WFI_PART_RULE; // a second unlink would follow stale links
    WFI_PART *p = part_at(l->owner);
    if (!p) return WFI_BAD_OBJECT;
    unlink_list(p, l);
    // The owner word is kept, so this mark alone tells that the list has left its part.
    l->detached = 1;
    if (l->placement_count > 1) --l->placement_count;
    return 0;
}

int wfi810(WFI_LIST *l, int *count)
{
    if (count) *count = 0;
    if (!is_list(l)) return WFI_BAD_OBJECT;
    if (count) *count = l->count;
    return 0;
}

int wfi811(WFI_LIST *l, WFI_VALUE v)
{
    if (!is_list(l)) return WFI_BAD_OBJECT;
    // Position count + 1 is reached through the last cell, so appending never walks the list.
    return wfi812(l, l->count + 1, v);
}

int wfi812(WFI_LIST *l, int pos, WFI_VALUE v)
{
    if (!is_list(l)) return WFI_BAD_OBJECT;
    if (int status = position_status(pos, l->count + 1)) return status;
    // The cell is allocated before any link changes, so a jump out of alloc leaves the list whole.
    WFI_LIST_CELL *c = new_cell(v);
    // This case must come first: in an empty list position 1 is also count + 1, and there is no
    // last cell to append to.
    if (pos == 1) {
        c->next = l->first;
        l->first = c;
        if (!l->last) l->last = c;
    } else if (pos == l->count + 1) {
        l->last->next = c;
        l->last = c;
    } else {
        WFI_LIST_CELL *before = cell_at(l, pos - 1);
        c->next = before->next;
        before->next = c;
    }
    ++l->count;
    // Every insertion must renew the pair, because later cells move up by one. With current 4, an
    // insertion at 2 puts the old cell at 5, and a stale pair would make cell_at miscount.
    set_current(l, pos, c);
    return 0;
}

int wfi813(WFI_LIST *l, int pos, WFI_VALUE *v)
{
    if (!is_list(l)) return WFI_BAD_OBJECT;
    if (int status = position_status(pos, l->count)) return status;
    WFI_LIST_CELL *c = cell_at(l, pos);
    set_current(l, pos, c);
    if (v) *v = c->value;
    return 0;
}

// The search starts at the first cell, whatever the current position, so of duplicates the lowest
// position is found. When v is absent, the current position stays as it was.
int wfi817(WFI_LIST *l, WFI_VALUE v, int *pos)
{
    if (pos) *pos = 0;
    if (!is_list(l)) return WFI_BAD_OBJECT;
    int at = 1;
    for (WFI_LIST_CELL *c = l->first; c; c = c->next, ++at) {
        if (c->value == v) {
            set_current(l, at, c);
            if (pos) *pos = at;
            return 0;
        }
    }
    return WFI_NONE;
}

// Removing position 2 of A, B, C links A to C and makes C current at 2.
int wfi819(WFI_LIST *l, int pos)
{
    if (!is_list(l)) return WFI_BAD_OBJECT;
    if (int status = position_status(pos, l->count)) return status;
    WFI_LIST_CELL *gone;
    if (pos == 1) {
        gone = l->first;
        l->first = gone->next;
        if (!l->first) l->last = nullptr;
    } else {
        WFI_LIST_CELL *before = cell_at(l, pos - 1);
        gone = before->next;
        before->next = gone->next;
        // Without this, the next append would hang its cell on the removed one and be lost to
        // walks.
        if (gone == l->last) l->last = before;
    }
    --l->count;
    // The successor now stands at pos (none when the last cell went).
    if (l->count == 0)
        set_current(l, 0, nullptr);
    else
        set_current(l, pos, gone->next);
    return 0;
}

} // extern "C"
