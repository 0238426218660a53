// The loops of one sheet face: per loop a kernel list of SP-curves bounding the face in the
// surface's parameter space and a list of one curve per edge, built from the edges' 3-D curves
// (mode 0) or from the parameter-space curves on their fins (mode 1), with the outcome per mode
// written on the loop record; and the in-memory topology lists those builders walk.
#pragma once
#include <stdint.h>

#include "wfi.h"

struct WFI_ENTITY;
struct WFI_LIST;

// The topology lists of one body with child labels resolved to item indices: child k of item i
// is children[i][k] (k = 1 .. children[i][0]), the index of the first item with that label,
// negated for a reversed child, -1 when no item has the label.
struct wf_topo_lists {
    int32_t n;
    int32_t *types;
    int32_t *labels;
    WFI_ENTITY **entities;
    int32_t **children;
};

// Loop-record words (descriptor 38) and list slots (descriptor 99).
enum {
    LOOP_WORD_MODE = 1,     // preferred mode: 0 from 3-D curves, 1 from SP-curve data
    LOOP_WORD_AS_GIVEN = 2, // 1: the loop's sense is taken as given
    LOOP_WORD_FAILED_0 = 3, // failure code in mode 0
    LOOP_WORD_FAILED_1 = 4, // failure code in mode 1
    LOOP_WORD_TRIED = 5,    // the mode tried first in the latest build
    LOOP_LIST_SPCURVES = 1, // the loop's SP-curves
    LOOP_LIST_REPLACED = 2, // the list a repair replaced
    LOOP_LIST_EDGES = 3,    // one curve per edge
    LOOP_KIND_OUTER = 1,    // descriptor 8: the outer loop
    LOOP_KIND_BOX = 2,      // descriptor 8: the parameter box's boundary
    LOOP_FAILED_EMPTIED = 999
};

// The length of a neutral list (0 for none) and its value at a 1-based position (0 past it).
int list_length(WFI_LIST *l);
WFI_VALUE value_at(WFI_LIST *l, int pos);

extern "C" {

// Builds the in-memory lists; 1 when the entity or child list differs in length from the
// type list (nothing is built), else 0. free_wf_topo_lists releases them.
int build_wf_topo_lists(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities,
                        wf_topo_lists *out);
void free_wf_topo_lists(wf_topo_lists *lists);

// The loops of the face at item face; the status of the last loop handled.
int create_face_loops(wf_topo_lists *lists, WFI_ENTITY *surface_entity, int *surface, double scale,
                      const double map[12], int face, int retry, int sense, double *largest_gap);
// One loop's per-edge list and SP-curve list in the mode; the first non-zero edge status.
int create_loop_sp_curves(wf_topo_lists *lists, int *surface, double scale, const double map[12],
                          int loop, int mode, int *edge_list, int *sp_list);
// The edge at child position of the loop: its sense in the loop, fin and edge item (-1 none)
// and vertex point entities.
int get_edge_curve(wf_topo_lists *lists, int position, int loop, int *same_direction, int *fin,
                   int *edge, WFI_ENTITY **start_vertex, WFI_ENTITY **end_vertex);
// Reversed children whose curve the loaded loop finds reversed are marked forward.
void reverse_loop_children(wf_topo_lists *lists, int loop, int32_t surface, int32_t edge_list);
// The surface's parameter box {u0, u1, v0, v1}, with the entity's ranges in place of its own.
void ask_surface_box(int32_t surface, WFI_ENTITY *surface_entity, double box[4],
                     const double map[12]);
// The inverse of a parameter map (element 8 stays 0 for a map that carries nothing); 1 when
// the map cannot be inverted (inverse = identity).
int invert_placement(const double map[12], double inverse[12]);
// Writes the failure code into the word of the mode tried first; a code that does not fit the
// word is kept as the largest word, so that it never reads back as 0.
void set_record_word(WFI_ENTITY *loop_record, int code);
// Deletes every list in the list of lists, then the first and second lists when given.
void delete_loop_lists(int32_t list_of_lists, int32_t first, int32_t second);
// 1 when every edge of every loop of the face resolves to an edge item.
int face_has_edge_curves(wf_topo_lists *lists, int face);
// CAD curves of the edges of the face's loops, named by loop and edge, added to the group; the
// last error of the CAD calls.
int make_face_edge_curves(wf_topo_lists *lists, int face, int group, int colour);

// Loop-record access shared with the loop repairs.
int loop_word(WFI_ENTITY *loop_record, int element);
void set_loop_word(WFI_ENTITY *loop_record, int element, int value);
int32_t loop_list(WFI_ENTITY *loop_record, int element);
void set_loop_list(WFI_ENTITY *loop_record, int element, int32_t list);
int loop_kind(WFI_ENTITY *loop_record);
void set_loop_kind(WFI_ENTITY *loop_record, int kind);

} // extern "C"
