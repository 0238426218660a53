// Sewing of the sheet bodies of a CAD part into as few bodies as possible: the run over the work
// part, the engine that sews kernel copies in cycles with roll-back, the attributes it keeps on
// kernel bodies and faces, the probes that pick the sheet to blame for a problem, and the tag
// list helpers.
#pragma once

#include <stdint.h>

#include "kvkernel/vk.h"
#include "sew_stats.h"

// Settings of one engine run, in part units.
struct sew_params {
    double start_tolerance;   // gap width of the first cycle
    double largest_tolerance; // a raised tolerance must stay below it
    double tolerance_factor;  // the tolerance grows by it after an accepted cycle
    int32_t most_cycles;
    int32_t reserved;
};

// One problem edge of a sewing cycle; the records of one problem group stand together.
struct sew_problem_edge {
    int32_t group;   // index of the problem group
    int32_t edge;    // index of the edge within the group
    int32_t code;    // the group's problem code
    int32_t sheet;   // the sewing copy that owns the edge's only face
    int32_t face;    // first face of the edge (edge probe)
    int32_t count;   // problem edges of this sheet on its first record, 0 on the others
    double amount;   // edge length (edge probe) or sheet area (face probe); 0 when not computed
    double point[3]; // a point on the edge
    double tangent[3];
    double normal[3]; // surface normal at the point (face probe)
    double side[3];   // normal x tangent
};

// Problem reasons the engine gives to bodies it sets aside.
enum {
    SEW_REASON_GAP = 18061,
    SEW_REASON_MULTIPLE = 18062,
    SEW_REASON_PERMANENT = 180610,
};

extern "C" {

// ---- Attributes: "zq body id" {source CAD tag, current kernel body} and "problem reason" ----
// Finds "zq body id" (a definition already in the kernel is taken) or creates it; its tag.
int32_t find_or_create_body_id_attdef(void);
// Sets the body's "zq body id": a new attribute takes the pair; an existing one keeps each value
// for which the pair holds 0.
void set_body_attr_kv(int32_t body, const int pair[2]);
// The same on each face of the body; 0.
int set_face_attr_kv(int32_t body, const int pair[2]);
// Value index (0 or 1) of the entity's "zq body id"; 0 when it has none.
int ask_attr_value(int32_t entity, int index);
// Removes the "zq body id" attributes of the body and its faces.
void delete_face_attr_kv(int32_t body);
// Gives the entity the problem reason (replacing one it has).
void add_prob_reason(int32_t entity, int reason);
// The entity's problem reason, -1 when it has none.
int ask_prob_reason(int32_t entity);

// ---- Problem probes: each gives the sewing copy to blame, or 0 ----
int32_t probe_problem_edges(const VK_sew_problem_group_t *groups, sew_problem_edge *first,
                            int count);
int32_t probe_problem_faces(const VK_sew_problem_group_t *groups, sew_problem_edge *first,
                            int count);
// The sheet of the smallest area below 1000000 (one sheet: that sheet).
int32_t eval_problem_mass(int count, const int32_t *sheets);
// 1 when a solid body has next to no volume for its surface area (VOLUME_TIME "novolume": 0).
int solid_volume_too_small(int32_t body);

// ---- Tag lists (tags compared as unsigned 32-bit numbers) ----
int compare_tags(const void *a, const void *b);
// Sorts both lists and writes the entries of list not among the removals (each removal takes one
// equal entry away); no removals: a plain copy.
void subtract_tag_lists(int count, int32_t *list, int32_t *removals, int n_removals,
                        int32_t *result, int *n_result);
// Sorted union of two sorted lists (an entry in both written once); an empty first list: the
// additions as they stand.
void merge_tag_lists(const int32_t *list, int32_t *result, int count, const int32_t *additions,
                     int n_additions, int *n_result);
// Index of the tag in the list, or -1.
int find_tag_index(int count, int32_t tag, const int32_t *list);
void histogram_init(int n, int *counts);
// Index of the greatest count (the first on ties), -1 when every count is 0.
int histogram_max(int n, const int *counts);
void clear_point(double point[3]);
// An environment switch read once into *state (-1 unread): 0 when the variable holds off_text.
int sew_switch_on(const char *name, const char *off_text, int *state);

// ---- Engine ----
// Sews the CAD sheet bodies; new and kept lists are SM_alloc'ed (the caller frees them). Status
// 0, 825055 when the kernel refused the sewing, 820945 or 820947 when such a failure ended it.
int sew_list_of_sheets(int count, int32_t *sheets, const sew_params *params, void (*callback)(void),
                       int *n_new, int32_t **new_bodies, int *n_kept, int32_t **kept,
                       sew_stats *stats);
// Sewing of the sheet bodies of the work part (part name for the message only).
int sew_all_sheets(const char *part_name, void (*callback)(void), sew_stats *stats);
// The display properties most of the body's faces' source sheets have.
void ask_majority_display(int32_t body, int *colour, int *font, int *width, int *layer, int *blank);
// Deletes the CAD objects as DELETE_DEBUG selects ("none" keeps them).
void delete_source_sheets(const int32_t *objects, int count);
// The kernel body check of a sewn body under a failure frame (CHECK_TIME "nocheck": no faults);
// the fault list is freed with VK_MEMORY_free.
void check_sewn_body(int32_t body, const VK_BODY_check_o_t *options, int *n_faults,
                     VK_check_fault_t **faults);
// Kernel marks as single calls.
int32_t sew_mark_create(void);
void sew_mark_delete(int32_t mark);
void sew_mark_goto(int32_t mark);

} // extern "C"
