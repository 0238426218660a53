// Kernel topology lists from the neutral topology lists of a body record: the three parallel
// lists the kernel builds a body from (types, ids, per item an integer list of child ids), with
// a cap face that closes an open shell, an id allocator for the items added, and the repair of
// loops whose consecutive edges do not meet.
#pragma once
#include <stdint.h>

struct WFI_LIST;

extern "C" {

// Copies the items in order. 0, or 1 (message 37129) when the neutral lists differ in length;
// the kernel lists are made either way. *added := 0.
int build_solid_topo_lists(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, int32_t *ktypes,
                           int32_t *kids, int32_t *kchildren, int *count, int *added);
// As build_solid_topo_lists; for solid kind 1 also a cap loop per chain of free edges and one
// cap face bounded by them, added to the first shell. *added = loops and faces added.
int build_sheet_topo_lists(int solid_kind, WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children,
                           int32_t *ktypes, int32_t *kids, int32_t *kchildren, int *count,
                           int *added);
// The id allocator: set up from the labels' extent and parity; the next id no label carries.
void init_id_allocator(int smallest, int largest, int even_count, int odd_count);
int next_free_id(const int32_t *labels, int count);
// Index of |value| among the absolute values of the array, -1 when absent.
int find_abs_id(int value, const int32_t *array, int count);
// Edits edge vertex lists so that consecutive edges of loops of three or more edges meet; 1
// when a list was changed.
int invalid_loop_fixup(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children);

} // extern "C"
