// The loop repairs of a face: each replaces a loop's SP-curve list only when the replacement is
// no worse (not reversed, no larger gap, crossing nothing), keeping the list it replaced.
#include "loop_repair.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "loops.h"

namespace {

// Children without a record are left out of the array, so an index into it is not a child
// position: if only children 1 and 3 have records, they sit at 0 and 1. Crossing results carry
// positions and must be matched against this field.
struct Child {
    int position; // child position in the face
    WFI_ENTITY *record;
};

// The face's loop children that have a loop record.
int face_loops(wf_topo_lists *lists, int face, Child **out)
{
    const int32_t *loops = lists->children[face];
    const int n = loops ? loops[0] : 0;
    *out = static_cast<Child *>(calloc((size_t)(n > 0 ? n : 1), sizeof(Child)));
    int m = 0;
    for (int p = 1; *out && p <= n; p++) {
        if (loops[p] == -1) continue;
        WFI_ENTITY *rec = lists->entities[loops[p] < 0 ? -loops[p] : loops[p]];
        if (rec) (*out)[m++] = Child{p, rec};
    }
    return m;
}

// The -1 that intersect_loops gives for a self-crossing matches no child, since positions start at
// 1, and yields null.
WFI_ENTITY *record_at(const Child *c, int n, int position)
{
    for (int k = 0; k < n; k++)
        if (c[k].position == position) return c[k].record;
    return nullptr;
}

// Deletes a completion: the curves it added to the loop's list, and the list.
void drop_completion(int32_t old_list, int32_t completion)
{
    if (!completion) return;
    int no = 0, nn = 0;
    int32_t *a = nullptr, *b = nullptr;
    loopx::list_items(old_list, &no, &a);
    loopx::list_items(completion, &nn, &b);
    for (int j = 0; j < nn; j++) {
        bool kept = false;
        // Curves shared with the old list must survive, because that list still refers to them.
        // With old {A, B} and completion {A, X, B}, only X is deleted.
        for (int i = 0; i < no && !kept; i++) kept = a[i] == b[j];
        if (!kept && b[j]) KI_delent(b[j]);
    }
    free(a);
    free(b);
    KI_delist(completion);
}

// The loop's current list replaced; the replaced one kept (once) for restoring.
void replace_list(WFI_ENTITY *rec, int32_t fresh, bool keep_only_when_empty)
{
    const int32_t current = loop_list(rec, LOOP_LIST_SPCURVES);
    // With the flag set, an earlier saved list stays: going from 10 to 11 to 12 leaves 10 saved.
    // Without it the slot is overwritten each time and ends up holding 11.
    if (!keep_only_when_empty || loop_list(rec, LOOP_LIST_REPLACED) == 0)
        set_loop_list(rec, LOOP_LIST_REPLACED, current);
    set_loop_list(rec, LOOP_LIST_SPCURVES, fresh);
}

// A loop crossed by another's repair gets back the list it had before its last repair.
void restore(WFI_ENTITY *rec)
{
    const int32_t previous = loop_list(rec, LOOP_LIST_REPLACED);
    if (!previous) return;
    // The current list is compared with the saved one before the record changes, so that only
    // curves added since then are deleted.
    drop_completion(previous, loop_list(rec, LOOP_LIST_SPCURVES));
    set_loop_list(rec, LOOP_LIST_SPCURVES, previous);
    // Clearing the slot makes a second restore do nothing. Otherwise the saved and current lists
    // would be the same, and dropping the completion would delete the list in use.
    set_loop_list(rec, LOOP_LIST_REPLACED, 0);
}

void mark_if_empty(WFI_ENTITY *rec)
{
    if (rec && loop_list(rec, LOOP_LIST_SPCURVES) == 0) set_record_word(rec, LOOP_FAILED_EMPTIED);
}

// A border completion of the list in a direction, kept when it does not run reversed and its
// gap is no larger; 0 when refused (and deleted).
int32_t border_completion(int32_t surface, const double box[4], int32_t list, int dir, double tol,
                          int ps, double gap, bool *refused = nullptr)
{
    // The flag separates the two ways of returning 0: it stays false when no completion was made
    // and becomes true when one was made and rejected. It is reset on each call, so a caller
    // trying two directions sees only the outcome of the last.
    if (refused) *refused = false;
    const double u[2] = {box[0], box[1]}, v[2] = {box[2], box[3]};
    int32_t made = 0;
    LoopCleanup();
    LoopCompleteBorder(surface, u, v, list, dir, tol, ps, &made);
    LoopCleanup();
    if (!made) return 0;
    double g2 = 0;
    int reversed = 0;
    LoopClosure(surface, made, tol, ps, &g2);
    LoopAnyReversed(surface, made, tol, &reversed);
    LoopCleanup();
    // An equal gap is accepted: against a gap of 0.5, a completion with 0.5 is kept and one with
    // 0.6 is deleted. A kept completion belongs to the caller, who must put it in a record or drop
    // it.
    if (reversed || g2 > gap) {
        drop_completion(list, made);
        if (refused) *refused = true;
        return 0;
    }
    return made;
}

// The per-loop table of close_loops.
struct Closing {
    // Candidate list for the loop. For a bordered loop it may be a completion not yet in the
    // record; it equals the record's list when nothing new was made, and is 0 when the loop has
    // none or was involved in a crossing.
    int32_t list;
    // Direction of the last border attempt, 1 or -1; it stays 0 for loops that were not bordered
    // in the first pass.
    int dir;
    // Set to 1 and never cleared within close_loops, so a loop marked by an earlier loop's
    // crossing stays failed after its own turn.
    int failed;
    int sense;
    double area;
};

} // namespace

extern "C" {

// Retrims each loop, then either turns it forward or, for an as-given loop whose gap exceeds the
// tolerance, tries to close it along the border. The outputs span the final gaps of the loops
// measured; if there were none they stay at 10000 and -10000, smallest above largest.
void retrim_loops(wf_topo_lists *lists, int face, int32_t surface, const double box[4], double tol,
                  int trim_mask, double *smallest_gap, double *largest_gap)
{
    *smallest_gap = 10000;
    *largest_gap = -10000;
    Child *c = nullptr;
    const int n = face_loops(lists, face, &c);
    for (int k = 0; k < n; k++) {
        // The record tested for emptiness at the end of the turn. It switches to the crossed loop
        // when a crossing makes that one go back to its saved list.
        WFI_ENTITY *rec = c[k].record, *check = rec;
        int32_t list = loop_list(rec, LOOP_LIST_SPCURVES);
        if (!list) continue;
        int32_t fresh = 0;
        LoopCleanup();
        LoopRetrim(surface, list, tol, trim_mask, &fresh);
        LoopCleanup();
        if (fresh) {
            KI_delist(list);
            int m = 0;
            KI_colist(fresh, &m);
            // Retrimming can leave no curves. The record then holds no list, and the loop is left
            // out of the gap range.
            if (m == 0) {
                KI_delist(fresh);
                set_loop_list(rec, LOOP_LIST_SPCURVES, 0);
                continue;
            }
            set_loop_list(rec, LOOP_LIST_SPCURVES, fresh);
            list = fresh;
        }
        double g = 0;
        LoopClosure(surface, list, tol, 0, &g);
        if (loop_word(rec, LOOP_WORD_AS_GIVEN) == 0) {
            LoopMakeForward(surface, list);
        } else if (g > tol) {
            LoopCleanup();
            int32_t kept = 0;
            double g2 = g;
            // Direction -1 is tried only when 1 gave no acceptable completion or one that crosses
            // something.
            for (int dir : {1, -1}) {
                int32_t made = border_completion(surface, box, list, dir, tol, 0, g);
                if (!made) continue;
                int other = -1;
                if (intersect_loops(lists, face, list, made, &other)) {
                    drop_completion(list, made);
                    // The crossed loop may itself have been repaired, so its repair is undone as
                    // well. For a self-crossing no record is found and only the new completion is
                    // dropped.
                    if (WFI_ENTITY *crossed = record_at(c, n, other)) {
                        restore(crossed);
                        check = crossed;
                    }
                    continue;
                }
                // border_completion does not pass back the gap it measured, so it is measured
                // again for the reported range.
                LoopClosure(surface, made, tol, 0, &g2);
                LoopCleanup();
                kept = made;
                break;
            }
            if (kept) {
                // The list saved here is the retrimmed one, since retrimming already deleted its
                // predecessor. A later restore therefore undoes the border completion but not the
                // retrim.
                replace_list(rec, kept, false);
                if (g2 < g) g = g2;
            }
        }
        LoopCleanup();
        if (g < *smallest_gap) *smallest_gap = g;
        if (g > *largest_gap) *largest_gap = g;
        mark_if_empty(check);
    }
    free(c);
}

// Works in two passes. The first prepares a candidate for each loop: completions of as-given loops
// wait in the table, while chamfered or reversed lists go into the records at once. The second
// picks the outer loop by area, settles directions and applies the waiting completions, or
// discards them all.
void close_loops(wf_topo_lists *lists, int face, int32_t surface, const double box[4], double tol,
                 int *hard_failure)
{
    Child *c = nullptr;
    const int n = face_loops(lists, face, &c);
    Closing *t = static_cast<Closing *>(calloc((size_t)(n > 0 ? n : 1), sizeof(Closing)));
    bool last_bordered = false;
    for (int k = 0; t && k < n; k++) {
        WFI_ENTITY *rec = c[k].record;
        const int32_t list = loop_list(rec, LOOP_LIST_SPCURVES);
        if (!list) continue;
        // Overwritten for each loop that has a list, so the last such loop decides whether the
        // second pass runs.
        last_bordered = loop_word(rec, LOOP_WORD_AS_GIVEN) != 0;
        if (last_bordered) {
            double g1 = 0;
            LoopCleanup();
            LoopClosure(surface, list, tol, 1, &g1);
            int32_t kept = 0;
            bool refused = false;
            for (int dir : {1, -1}) {
                t[k].dir = dir;
                kept = border_completion(surface, box, list, dir, tol, 1, g1, &refused);
                if (kept) break;
            }
            // A -1 completion that was made but refused fails the loop; no completion at all
            // leaves the loop as it is.
            t[k].list = kept ? kept : list;
            if (!kept && refused) t[k].failed = 1;
            if (kept) {
                int other = -1;
                // The test reads the lists in the records, so completions of other loops still
                // waiting in the table are not seen by it.
                if (intersect_loops(lists, face, list, kept, &other)) {
                    drop_completion(list, kept);
                    t[k].list = 0;
                    t[k].failed = 1;
                    // Both loops of a crossing fail and lose their candidates. For a
                    // self-crossing, other is -1, no position matches and only the current loop
                    // fails.
                    for (int m = 0; m < n; m++)
                        if (c[m].position == other) {
                            restore(c[m].record);
                            if (t[m].list &&
                                t[m].list != loop_list(c[m].record, LOOP_LIST_SPCURVES))
                                drop_completion(loop_list(c[m].record, LOOP_LIST_SPCURVES),
                                                t[m].list);
                            t[m].list = 0;
                            t[m].failed = 1;
                        }
                }
            }
        } else {
            double g = 0;
            LoopCleanup();
            LoopClosure(surface, list, tol, 0, &g);
            int32_t current = list;
            // Only a gap above the tolerance calls for a chamfer; if none is made, the loop
            // continues with its original list.
            if (g > tol) {
                int32_t chamfered = 0;
                LoopCleanup();
                LoopCompleteChamfer(surface, current, tol, &chamfered);
                if (chamfered) {
                    current = chamfered;
                    LoopCleanup();
                    LoopClosure(surface, current, tol, 1, &g);
                    LoopMakeForward(surface, current);
                }
            }
            int sense = 0;
            LoopCleanup();
            LoopSense(surface, current, tol, &sense);
            LoopCleanup();
            const int kind = loop_kind(rec);
            // Positive kinds need a positive sense and negative kinds a negative one: kind 1 with
            // sense -1 is reversed. Kind 0 or sense 0 leaves the list as it is.
            if ((kind >= 1 && sense < 0) || (kind < 0 && sense > 0)) {
                int32_t rev = 0;
                int status = 0;
                LoopReverse(current, &rev, &status);
                // Written only on failure, so the caller must set it beforehand; with several
                // failures the last status remains.
                if (status) *hard_failure = status;
                if (rev && status == 0) current = rev;
            }
            // A list saved by an earlier repair, such as one from retrim_loops, is not overwritten
            // here.
            if (current != list) replace_list(rec, current, true);
            t[k].list = current;
        }
        LoopCleanup();
        mark_if_empty(rec);
    }
    if (t && last_bordered) {
        int failed = 0, chosen = -1;
        double best = 0;
        for (int k = 0; k < n; k++) {
            if (!loop_list(c[k].record, LOOP_LIST_SPCURVES) && !t[k].list) continue;
            if (t[k].failed) {
                failed++;
                continue;
            }
            if (!t[k].list) continue;
            LoopCleanup();
            LoopSense(surface, t[k].list, tol, &t[k].sense);
            LoopCleanup();
            LoopArea(surface, t[k].list, tol, &t[k].area);
            LoopCleanup();
            // Starting from 0 with a strict comparison rules out zero and negative areas and keeps
            // the first of equals: areas -3, 5, 5 choose the second loop.
            if (t[k].area > best) best = t[k].area, chosen = k;
        }
        // With any failed loop, or none of positive area, no loop is taken as the outer one and
        // the completions stay unapplied.
        if (failed == 0 && chosen >= 0) {
            int last = -1;
            for (int k = 0; k < n; k++) {
                WFI_ENTITY *rec = c[k].record;
                const int32_t current = loop_list(rec, LOOP_LIST_SPCURVES);
                if (!current) continue;
                last = k;
                // The outer loop must run in direction 1 and the others in -1. A loop not bordered
                // in the first pass has direction 0, so it always gets an attempt here.
                const int want = k == chosen ? 1 : -1;
                if (k == chosen) set_loop_kind(rec, LOOP_KIND_OUTER);
                if (want != t[k].dir) {
                    LoopCleanup();
                    double g = 0;
                    LoopClosure(surface, current, tol, 1, &g);
                    // The limit of 1e300 in effect switches off the gap test, so what can still
                    // refuse this completion is running reversed.
                    int32_t again = border_completion(surface, box, current, want, tol, 1, 1e300);
                    int other = -1;
                    // A crossing here only drops the new attempt. The first-pass candidate stays
                    // in the table and is used instead, and the crossed loop is left alone.
                    if (again && intersect_loops(lists, face, current, again, &other)) {
                        drop_completion(current, again);
                        again = 0;
                    }
                    if (again) {
                        // When the candidate is the list in the record it must not be dropped,
                        // because the record still uses it and it is needed as the saved list.
                        if (t[k].list != current) drop_completion(current, t[k].list);
                        t[k].list = again;
                        t[k].dir = want;
                    }
                }
                if (t[k].list && t[k].list != current) replace_list(rec, t[k].list, true);
            }
            if (last >= 0) mark_if_empty(c[last].record);
        } else {
            for (int k = 0; k < n; k++) {
                const int32_t current = loop_list(c[k].record, LOOP_LIST_SPCURVES);
                // A candidate equal to the record's list is not a separate completion and must
                // survive; anything else was never applied and is deleted.
                if (t[k].list && t[k].list != current) drop_completion(current, t[k].list);
            }
        }
    }
    LoopCleanup();
    free(t);
    free(c);
}

void drop_border_loop(wf_topo_lists *lists, int face, int32_t surface, const double map[12])
{
    VK_PARAM_sf_t pu, pv;
    memset(&pu, 0, sizeof pu);
    memset(&pv, 0, sizeof pv);
    if (kv_framed([&] { return VK_SURF_ask_params(surface, &pu, &pv); }) != 0) return;
    // The loop is removed only when neither parameter direction of the surface is bounded.
    if (pu.bound == VK_PARAM_BOUNDED || pv.bound == VK_PARAM_BOUNDED) return;
    Child *c = nullptr;
    const int n = face_loops(lists, face, &c);
    for (int k = 0; k < n; k++) {
        if (loop_kind(c[k].record) != LOOP_KIND_OUTER) continue;
        const int32_t list = loop_list(c[k].record, LOOP_LIST_SPCURVES);
        // Only the first outer loop is considered. If it has no list, the search ends without
        // looking at later ones.
        if (!list) break;
        double box[4];
        ask_surface_box(surface, lists->entities[face], box, map);
        const double u[2] = {box[0], box[1]}, v[2] = {box[2], box[3]};
        int result = 0;
        LoopCleanup();
        LoopIsBorder(surface, list, u, v, &result);
        LoopCleanup();
        // The record stays in place without a list. The list is deleted, not saved, so restore
        // cannot bring it back.
        if (result) {
            KI_delist(list);
            set_loop_list(c[k].record, LOOP_LIST_SPCURVES, 0);
        }
        break;
    }
    free(c);
}

void reverse_face_loops(wf_topo_lists *lists, int face, int32_t surface, double tol,
                        int *hard_failure)
{
    (void)surface;
    (void)tol;
    Child *c = nullptr;
    const int n = face_loops(lists, face, &c);
    for (int k = 0; k < n; k++) {
        const int32_t list = loop_list(c[k].record, LOOP_LIST_SPCURVES);
        if (!list) continue;
        int32_t rev = 0;
        int status = 0;
        LoopReverse(list, &rev, &status);
        if (status) *hard_failure = status;
        if (rev) {
            // The old list is deleted rather than stored as the replaced one, so restore cannot
            // undo this reversal.
            KI_delist(list);
            set_loop_list(c[k].record, LOOP_LIST_SPCURVES, rev);
        }
    }
    LoopCleanup();
    free(c);
}

} // extern "C"
