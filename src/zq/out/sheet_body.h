// Trimmed sheet bodies, one per face of a neutral body record: each face's surface trimmed by
// its loops with the retry schedule of tolerances and loop repairs, the sheet repaired, and a
// face that cannot be trimmed kept untrimmed with its edge curves in a group.
#pragma once
#include <stdint.h>

#include "face_loops.h"

struct WFI_ENTITY;
struct WFI_LIST;

extern "C" {

// Sheets of the body record's faces: *tag the one trimmed sheet, a group of all of them, or 0;
// *kind 0. The status of the final clean-up.
int zqofsheetbody(WFI_ENTITY *record, int status, WFI_LIST *types, WFI_LIST *labels,
                  WFI_LIST *children, WFI_LIST *entities, int *tag, int *kind);
// The trimmed sheet of one face as a CAD object (*sheet_tag): 0, 999 when no attempt trimmed
// it, 914 when the CAD object could not be made, or a kernel code.
int trim_sheet_face(wf_topo_lists *lists, int face, WFI_ENTITY *surface_entity, int32_t surface,
                    int *sheet_tag, double scale, const double map[12], int direction,
                    int32_t *first_list, int32_t *second_list, int surface_type,
                    double largest_gap);
// The tolerances passed to the kernel's trimming in the last trim_sheet_face, in order.
int trim_sheet_tolerances(const double **tolerances);
// The 3-D gap at the vertex where the kernel found loops apart (a 13804 fault with its
// position): between the two loop curves nearest to it; -1 without such a fault.
void measure_loop_gap(wf_topo_lists *lists, int face, int32_t surface, int32_t codes,
                      int32_t entities, int32_t details, int n_faults, double *gap);
// Edges with one fin get the precision 1.01e-8, kept only where the body still checks clean.
void set_laminar_edge_precision(int32_t sheet);
// A copy of a list tree of trimmed SP-curves onto another surface; *counter counts the curves.
int32_t copy_list_tree(int32_t list, int32_t surface, int *status, int *counter);
void delete_list_tree(int32_t list, int *status);
void dump_loop_curves(const char *title, int32_t list_of_lists);
// Merges, simplifies (when asked), repairs and closes gaps of a sheet body in place.
void repair_sheet(int sheet, int simplify, double tolerance);
// The neutral topology lists printed as message lines.
void dump_WF_topo(const char *title, int n, WFI_LIST *types, WFI_LIST *entities, WFI_LIST *labels,
                  WFI_LIST *children);
// Parameter ranges of the edge curves between their vertices written on the curve records.
int zqofmakesheets(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities);
// Knots and poles of a B-surface record (430) in malloc'ed arrays the caller frees.
int zqo0430t(WFI_ENTITY *bsurface, int *n_first, int *n_second, int *first_order, int *second_order,
             double **first_knots, double **second_knots, double **poles, int *pole_count);
// Trimming of a base with several faces is not done: message 37112 with the name; 0.
int Trim_multi_sheet(WFI_ENTITY *record, int base_tag, int loops, int word, const char *name);

} // extern "C"
