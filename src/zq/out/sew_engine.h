// State of one run of the sewing engine, shared by the files that hold its steps. Everything is
// plain memory from malloc: the engine runs under a failure frame that a kernel failure may
// long-jump to.
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "kvkernel/vk.h"
#include "sew.h"

// A growable list of kernel body tags. Entries added "once" may repeat until the list is next
// read as a set: then it is sorted and each tag kept once, so that no addition searches it.
struct sew_list {
    int32_t *tags;
    int n;
    int room;
    bool unsorted;
};

struct sew_run {
    const sew_params *params;
    sew_stats *stats;
    int inputs;
    double tolerance; // in part units
    double to_kernel; // part units to kernel lengths
    int32_t mark;
    int status;
    bool retry;       // the cycle is marked for retry
    bool rolled_back; // the cycle's sewing was rolled back in its problem step
    VK_BODY_sew_bodies_o_t sew_options;
    VK_BODY_check_o_t check_options;
    sew_list working, solids, problem, permanent, edge_probe, check_list, scratch;
    sew_list skipped; // CAD sheets that take no part in sewing
    // Results of the cycle's sew call.
    int n_sewn, n_unsewn, n_groups;
    VK_tag_t *sewn, *unsewn;
    VK_sew_problem_group_t *groups;
    // Problem-edge records of the cycle.
    sew_problem_edge *recs;
    int n_recs, room_recs;
};

// ---- Lists (sew_engine_lists.cpp) ----
// Appends a tag; false when no memory is left.
bool sew_list_add(sew_list *list, int32_t tag);
// Adds a tag to the list taken as a set.
void sew_list_add_once(sew_list *list, int32_t tag);
// Sorts the list (tags as unsigned numbers) and keeps each tag once.
void sew_list_unique(sew_list *list);
bool sew_list_has(sew_list *list, int32_t tag);
// list := list merged with (sorted union) other.
void sew_list_merge(sew_list *list, sew_list *other);
// list := list minus other (each entry of other takes one equal entry away).
void sew_list_subtract(sew_list *list, sew_list *other);
void sew_list_free(sew_list *list);
// Frees the cycle's sew results and problem groups.
void sew_free_cycle(sew_run *run);
// Frees every list of the run.
void sew_free_run(sew_run *run);

// ---- Steps of a cycle ----
// The problem records of the cycle's groups, the probes and their decisions.
void sew_problem_step(sew_run *run);
// The check of the sewn bodies and the tolerance decision.
void sew_check_step(sew_run *run);
// The accepted results: solids to the solid list, the rest back to the working list.
void split_sew_results(sew_run *run);
// Sews the bodies at a kernel tolerance under a failure frame: 0 or the failure code.
extern "C" int sew_bodies_protected(int n, const VK_tag_t *bodies, double tolerance,
                                    const VK_BODY_sew_bodies_o_t *options, int *n_sewn,
                                    VK_tag_t **sewn, int *n_unsewn, VK_tag_t **unsewn,
                                    int *n_groups, VK_sew_problem_group_t **groups);
// The fault table: clear its counters, and put the four most frequent into the statistics.
void sew_faults_clear(void);
void sew_faults_report(sew_stats *stats);
// Turns the bodies left at the end into CAD bodies or kept sheets (steps after the cycles);
// the new and kept CAD tags.
int sew_finish(sew_run *run, int count, int32_t *sheets, int *n_new, int32_t **new_bodies,
               int *n_kept, int32_t **kept);
