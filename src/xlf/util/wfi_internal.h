// Module state of the neutral store, shared by its source files.
#pragma once
#include "wfi.h"

namespace wfi_store {

struct State {
    WFI_PART *newest;    // the part chain runs from here through the older links
    int32_t count;       // number of parts
    WFI_PART *fixed[3];  // parts 0, 1 and 2
    WFI_PART **by_index; // parts by index (pool memory, regrown by doubling)
    int32_t by_index_room;
};

extern State state;

// Pool memory that never fails: exhaustion jumps to the recovery point.
void *alloc(size_t size);

// The part of that index, or none (a free slot counts as a part here).
inline WFI_PART *part_at(int index)
{
    return index >= 0 && index < state.count ? state.by_index[index] : nullptr;
}

// Records and lists sit 8-byte aligned in the pool: a pointer that is not can be neither, and
// is refused without being read.
inline bool pool_aligned(const void *p) { return ((uintptr_t)p & 7) == 0; }

inline bool is_entity(const WFI_ENTITY *e)
{
    return e && pool_aligned(e) && e->kind == WFI_KIND_ENTITY;
}

inline bool is_list(const WFI_LIST *l) { return l && pool_aligned(l) && l->kind == WFI_KIND_LIST; }

// Makes a new part at the newest end (all words zero); returns it.
WFI_PART *make_part(void);

} // namespace wfi_store
