// Parts of the neutral store: the fixed parts 0, 1 and 2 and the further parts, by index.
#include <string.h>

#include "wfi_internal.h"

using namespace wfi_store;

namespace {

void forget_entities(WFI_PART *p)
{
    // The forgotten chain is left alone, but its entities may no longer be unlinked, moved or
    // walked: their part has another chain now.
    for (WFI_ENTITY *e = p->first_entity; e; e = e->next) e->detached = 1;
    p->first_entity = p->last_entity = nullptr;
}

// A free slot taken for a new part starts as a new part would: the lists and user words of the
// part it held before are not handed on (its lists stay readable but belong to no part).
void renew_slot(WFI_PART *p)
{
    for (WFI_LIST *l = p->oldest_list; l; l = l->newer) l->detached = 1;
    p->oldest_list = p->newest_list = nullptr;
    p->list_count = 0;
    p->user_word1 = 0;
    p->user_word2 = 0;
    p->entity_count = 0;
}

} // namespace

WFI_PART *wfi_store::make_part(void)
{
    if (state.count == state.by_index_room) {
        int room = state.by_index_room ? state.by_index_room * 2 : 16;
        WFI_PART **grown = static_cast<WFI_PART **>(alloc(sizeof(WFI_PART *) * (size_t)room));
        if (state.count) memcpy(grown, state.by_index, sizeof(WFI_PART *) * (size_t)state.count);
        state.by_index = grown;
        state.by_index_room = room;
    }
    WFI_PART *p = static_cast<WFI_PART *>(alloc(sizeof(WFI_PART)));
    p->kind = WFI_KIND_PART;
    p->older = state.newest;
    if (state.newest) state.newest->newer = p;
    state.newest = p;
    p->index = state.count;
    state.by_index[state.count++] = p;
    return p;
}

extern "C" {

int wfi100(int what, int *index)
{
    if (index) *index = -1;
    if (what >= 0 && what < 3) {
        if (state.fixed[what]) {
            if (index) *index = what;
            return WFI_EXISTS;
        }
        if (state.count != what) return WFI_NO_ARRAY; // fixed parts are made in order, first
        state.fixed[what] = make_part();
        if (index) *index = what;
        return 0;
    }
    if (what != WFI_PART_FURTHER || state.count < 3) return WFI_NO_ARRAY;
    for (int k = state.count - 1; k >= 3; --k) {
        WFI_PART *p = state.by_index[k];
        if (p->entity_count == -1) {
            renew_slot(p);
            if (index) *index = k;
            return 0;
        }
    }
    WFI_PART *p = make_part();
    if (index) *index = p->index;
    return 0;
}

int wfi101(int part, int *count)
{
    if (count) *count = 0;
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    if (count) *count = p->entity_count;
    forget_entities(p);
    p->level = 0;
    memset(p->text_area, 0, sizeof p->text_area);
    memset(p->name, 0, sizeof p->name);
    p->entity_count = part < 3 ? 0 : -1;
    return 0;
}

int wfi102(const char *name, int *index)
{
    if (index) *index = -1;
    if (!name) return WFI_PART_RULE;
    // Names are kept cut at 256 characters, so the cut name is what is looked for. A free slot is
    // no part (its name is empty): an empty name must not find it, or the caller would fill a
    // part that takes no entities.
    for (WFI_PART *p = state.newest; p; p = p->older) {
        if (p->entity_count == -1) continue;
        if (strncmp(p->name, name, WFI_PART_NAME_MAX) == 0) {
            if (index) *index = p->index;
            return WFI_EXISTS;
        }
    }
    int k;
    int status = wfi100(WFI_PART_FURTHER, &k);
    if (status) return status;
    if (index) *index = k;
    return wfi126(k, name);
}

int wfi105(WFI_PART *p, int *index)
{
    if (index) *index = -1;
    if (!p || p->kind != WFI_KIND_PART || part_at(p->index) != p) return WFI_BAD_OBJECT;
    if (index) *index = p->index;
    return 0;
}

int wfi106(int part, WFI_PART **p)
{
    if (p) *p = nullptr;
    WFI_PART *found = part_at(part);
    if (!found) return WFI_BEYOND_RANGE;
    if (p) *p = found;
    return 0;
}

WFI_PART_HEADER XLF_ask_WFI_PART_HEADER(void)
{
    WFI_PART_HEADER h = {state.newest, state.count};
    return h;
}

int wfi150(int *first, int *count)
{
    bool further = state.count > 3;
    if (first) *first = further ? 3 : -1;
    if (count) *count = further ? state.count - 3 : 0;
    return 0;
}

int wfi110(int part, int *count)
{
    if (count) *count = 0;
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    if (count) *count = p->entity_count;
    return 0;
}

int wfi145(int part, int *level)
{
    if (level) *level = 0;
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    if (level) *level = p->level;
    return 0;
}

int wfi125(int part, char *text)
{
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    if (!text) return WFI_NO_MEMORY;
    memcpy(text, p->name, WFI_PART_NAME_MAX + 1); // the name padded with NULs, and a NUL
    return 0;
}

int wfi126(int part, const char *name)
{
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    if (!name) return WFI_NO_MEMORY;
    memset(p->name, 0, sizeof p->name);
    strncpy(p->name, name, WFI_PART_NAME_MAX);
    return 0;
}

int wfi161(int part, int *value)
{
    if (value) *value = 0;
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    if (value) *value = p->user_word1;
    return 0;
}

int wfi162(int part, int value)
{
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    p->user_word1 = value;
    return 0;
}

int wfi171(int part, int *value)
{
    if (value) *value = 0;
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    if (value) *value = p->user_word2;
    return 0;
}

int wfi172(int part, int value)
{
    WFI_PART *p = part_at(part);
    if (!p) return WFI_BAD_OBJECT;
    p->user_word2 = value;
    return 0;
}

} // extern "C"
