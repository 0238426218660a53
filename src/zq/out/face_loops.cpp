// The loops of one face in either of their two modes: the SP-curves and per-edge curves of each
// loop, the closure check that turns wrongly signed edges round, the sense check against the
// loop's kind, and the outcome per mode on the loop record; with the surface's parameter box.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "face_loops.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "loops.h"
#include "sp_curves.h"
#include "wfi.h"
#include "xlf_math.h"
#include "zqo_options.h"

namespace {

// Builds the SP-curve list and the per-edge list of each loop of a face and stores them on the
// loop records. create_face_loops drives it: it takes the parameter box, picks a mode per loop and
// calls build_loop, which gets its raw lists from create_loop_sp_curves, then corrects edge
// direction and loop sense. Two things change under way and are shared by these steps: the child
// signs in the topology lists, which a rebuild reads again, and the surface tag, which may be
// replaced while curves are made and then forces the face to start over. The closure and sense
// checks work on a loaded loop, so LoopCleanup has to follow them before another loop is examined.
enum { T_EDGE = 5002, T_FIN = 5010, EMPTY_LOOP = 999 };

// Deletes a list's curves and the list.
void delete_with_items(int32_t list)
{
    if (!list) return;
    int n = 0;
    int32_t *items = nullptr;
    // The item array is allocated for the caller, so it is freed here; the curves go before the
    // list because their tags are read from it.
    loopx::list_items(list, &n, &items);
    for (int k = 0; k < n; k++)
        if (items[k]) KI_delent(items[k]);
    free(items);
    KI_delist(list);
}

// A list replaced by its reversed copy when the reversal succeeds.
void reverse_into(int32_t *list)
{
    // The reversed list has its own curves, so the one not kept is deleted together with its
    // curves. On failure the original list stays in place and a partial result is discarded.
    int32_t rev = 0;
    int status = 0;
    LoopReverse(*list, &rev, &status);
    if (status == 0 && rev) {
        delete_with_items(*list);
        *list = rev;
    } else if (rev) {
        delete_with_items(rev);
    }
}

// Result of one build. With status 0 the two lists belong to the receiver; with any other status
// both are already deleted and 0.
struct LoopBuild {
    int32_t edges, spcurves;
    double gap;
    int status;
};

// Builds one loop in one mode and measures it; first_closure says whether the mode's own
// closures apply (else the gap of the per-edge list in 3-D mode alone).
LoopBuild build_loop(wf_topo_lists *lists, int *surface, double scale, const double map[12],
                     int loop, int mode, double tol, int sense, bool own_closures)
{
    LoopBuild b = {0, 0, 0, 0};
    WFI_ENTITY *record = lists->entities[loop];
    b.status = create_loop_sp_curves(lists, surface, scale, map, loop, mode, &b.edges, &b.spcurves);
    int n = 0;
    // A build that succeeds but yields no SP-curve counts as a failure, so the caller goes on to
    // the other mode.
    if (b.status == 0 && b.spcurves && KI_colist(b.spcurves, &n) == 0 && n == 0)
        b.status = EMPTY_LOOP;
    if (b.status != 0) {
        delete_loop_lists(0, b.edges, b.spcurves);
        b.edges = b.spcurves = 0;
        return b;
    }
    const int closure_mode = own_closures ? mode : 0;
    LoopClosure(*surface, b.edges, tol, closure_mode, &b.gap);
    int reversed = 0;
    LoopAnyReversed(*surface, b.edges, tol, &reversed);
    // Marking the children needs both the loaded loop and the edge list, so it comes before the
    // cleanup and the deletions. The lists are then made afresh, because the changed child signs
    // alter the sense in which each edge is read.
    if (reversed) {
        reverse_loop_children(lists, loop, *surface, b.edges);
        LoopCleanup();
        delete_loop_lists(0, b.edges, 0);
        delete_with_items(b.spcurves);
        b.edges = b.spcurves = 0;
        b.status =
            create_loop_sp_curves(lists, surface, scale, map, loop, mode, &b.edges, &b.spcurves);
        if (b.status != 0) {
            delete_loop_lists(0, b.edges, b.spcurves);
            b.edges = b.spcurves = 0;
            return b;
        }
    }
    LoopCleanup();
    // In mode 1 the gap that counts is the one between the SP-curves themselves, so it overwrites
    // the value taken from the per-edge list.
    if (own_closures && mode == 1) {
        LoopClosure(*surface, b.spcurves, tol, 0, &b.gap);
        LoopCleanup();
    }
    // The turn for a negative face sense comes before the sense check, so the check judges the
    // curves as they will be stored.
    if (sense < 0) reverse_into(&b.spcurves);
    if (loop_word(record, LOOP_WORD_AS_GIVEN) == 0) {
        int s = 0;
        LoopSense(*surface, b.spcurves, tol, &s);
        const int kind = loop_kind(record);
        LoopCleanup();
        // Only a contradiction reverses the list: kind 1 with a measured sense of -1 is turned
        // round, while kind 0 or a sense of 0 leaves it alone.
        if ((kind > 0 && s < 0) || (kind < 0 && s > 0)) reverse_into(&b.spcurves);
    }
    LoopCleanup();
    return b;
}

// The loops already built for the face lose their lists (their curves lie on a surface that
// was replaced).
void drop_face_lists(wf_topo_lists *lists, int face, int upto)
{
    const int32_t *loops = lists->children[face];
    for (int k = 1; loops && k <= loops[0] && k < upto; k++) {
        if (loops[k] == -1) continue;
        // Children may be stored negated for a reversed loop, so the sign is dropped before
        // indexing.
        WFI_ENTITY *rec = lists->entities[loops[k] < 0 ? -loops[k] : loops[k]];
        delete_with_items(loop_list(rec, LOOP_LIST_SPCURVES));
        delete_loop_lists(0, loop_list(rec, LOOP_LIST_EDGES), 0);
        for (int e : {LOOP_LIST_SPCURVES, LOOP_LIST_REPLACED, LOOP_LIST_EDGES})
            if (loop_list(rec, e)) set_loop_list(rec, e, 0);
    }
}

} // namespace

extern "C" {

// Pads the 12 numbers (three directions, then the translation) to a 4x4 matrix, inverts it and
// drops the fourth column again. Example: a flat map with 2, 2, 0 on its diagonal and translation
// (1, 0, 0) gives 0.5, 0.5, 0 and translation (-0.5, 0, 0).
int invert_placement(const double map[12], double inverse[12])
{
    double m[16] = {map[0], map[1], map[2], 0, map[3], map[4],  map[5],  0,
                    map[6], map[7], map[8], 0, map[9], map[10], map[11], 1};
    // A map that carries nothing in its third direction is inverted with it set to 1.
    const bool flat = map[8] == 0;
    if (flat) m[10] = 1;
    double inv[16];
    if (MTX4_invert(m, inv) != 0) {
        kvg_map_identity(inverse, map[8] == 0 ? 0.0 : 1.0);
        return 1;
    }
    const int at[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int k = 0; k < 12; k++) inverse[k] = inv[at[k]];
    if (flat) inverse[8] = 0;
    return 0;
}

// The entity's ranges are in the record's own parameters, so the kernel intervals are taken there
// through the inverse map, replaced direction by direction where a range exists, and mapped back.
// The final minimum and maximum are needed because a map may flip a direction: a range 0 to 2
// under a factor of -1 becomes 0 and -2, stored as -2 and 0.
void ask_surface_box(int32_t surface, WFI_ENTITY *surface_entity, double box[4],
                     const double map[12])
{
    VK_PARAM_sf_t pu, pv;
    memset(&pu, 0, sizeof pu);
    memset(&pv, 0, sizeof pv);
    kv_framed([&] { return VK_SURF_ask_params(surface, &pu, &pv); });
    double a[3] = {pu.interval[0], pv.interval[0], 0}, b[3] = {pu.interval[1], pv.interval[1], 0};
    double inv[12];
    invert_placement(map, inv);
    CVU_TRANSFORM_POINT(inv, a);
    CVU_TRANSFORM_POINT(inv, b);
    double r[2];
    if (kvg_range(surface_entity, 1, r)) a[0] = r[0], b[0] = r[1];
    if (kvg_range(surface_entity, 2, r)) a[1] = r[0], b[1] = r[1];
    CVU_TRANSFORM_POINT(map, a);
    CVU_TRANSFORM_POINT(map, b);
    box[0] = fmin(a[0], b[0]);
    box[1] = fmax(a[0], b[0]);
    box[2] = fmin(a[1], b[1]);
    box[3] = fmax(a[1], b[1]);
}

int create_loop_sp_curves(wf_topo_lists *lists, int *surface, double scale, const double map[12],
                          int loop, int mode, int *edge_list, int *sp_list)
{
    *edge_list = *sp_list = 0;
    int rc = KI_crlist(VK_LIST_TAG, edge_list);
    if (rc == 0) rc = KI_crlist(VK_LIST_TAG, sp_list);
    // A list created before the failure is still handed back, so the caller deletes whatever is
    // not 0 even on an error.
    if (rc != 0) return rc;
    const int32_t *kids = lists->children[loop];
    int first = 0;
    for (int p = 1; kids && p <= kids[0]; p++) {
        if (kids[p] == -1) continue;
        int same = 1, fin = -1, edge = -1;
        WFI_ENTITY *sv = nullptr, *ev = nullptr;
        get_edge_curve(lists, p, loop, &same, &fin, &edge, &sv, &ev);
        // Mode 0 works from the edge's 3-D curve, mode 1 from the data on the fin.
        const int item = mode == 0 ? edge : fin;
        const int type = mode == 0 ? T_EDGE : T_FIN;
        int32_t curve = 0, sps = 0;
        // A child without a usable item enters a 0 curve in the edge list and does not count as an
        // error.
        if (item < 0 || item >= lists->n || lists->types[item] != type) {
            KI_pttgli(*edge_list, 0, 1, &curve);
            continue;
        }
        WFI_ENTITY *geometry = lists->entities[item];
        if (!geometry) continue;
        int status = 0;
        if (mode == 0) {
            static const char text[] = "sp curve from  3D curve";
            int len = (int)sizeof text - 1;
            coment_(text, &len);
            // This call gets the surface by address, unlike its mode 1 counterpart, so it is the
            // step through which the surface can be replaced.
            create_sp_from_3d(geometry, sv, ev, same, surface, scale, &curve, &sps, &status);
        } else {
            static const char text[] = "sp curve from sp curve data";
            int len = (int)sizeof text - 1;
            coment_(text, &len);
            create_sp_from_sp(geometry, sv, ev, same, *surface, scale, map, &curve, &sps, &status);
        }
        // The curves now belong to the loop's list, so only the per-edge list is deleted, not its
        // curves.
        if (sps) {
            KI_cclist(*sp_list, sps);
            KI_delist(sps);
        }
        KI_pttgli(*edge_list, 0, 1, &curve);
        // The first error is kept while the remaining edges are still processed.
        if (status != 0 && first == 0) first = status;
    }
    return first;
}

int create_face_loops(wf_topo_lists *lists, WFI_ENTITY *surface_entity, int *surface, double scale,
                      const double map[12], int face, int retry, int sense, double *largest_gap)
{
    const double tol = GetTopologyFixupTol();
    *largest_gap = 0;
    const int one = 1, zero = 0;
    int ifail = 0;
    double r = 0;
    // Set to 1 for the whole build and back to 0 just before the return; an early return added in
    // between would leave it on.
    seintp_(&one, &one, &r, &ifail);
    {
        static const char text[] = "start of sp curve creation loop";
        int len = (int)sizeof text - 1;
        coment_(text, &len);
    }
    double box[4];
    ask_surface_box(*surface, surface_entity, box, map);
    const int32_t surface_at_start = *surface;
    bool restarted = false;
    int status = 0;
    const int32_t *loops = lists->children[face];
    for (int k = 1; loops && k <= loops[0]; k++) {
        if (loops[k] == -1) continue;
        const int loop = loops[k] < 0 ? -loops[k] : loops[k];
        WFI_ENTITY *rec = lists->entities[loop];
        // A box loop has no edges of its own: its curves are generated from the parameter box, and
        // neither mode applies.
        if (loop_kind(rec) == LOOP_KIND_BOX) {
            int32_t list = 0;
            int st = 0;
            const double u[2] = {box[0], box[1]}, v[2] = {box[2], box[3]};
            LoopOuterBoundary(*surface, u, v, &list, &st);
            LoopCleanup();
            if (list) {
                set_loop_list(rec, LOOP_LIST_SPCURVES, list);
                set_loop_list(rec, LOOP_LIST_REPLACED, 0);
                set_loop_list(rec, LOOP_LIST_EDGES, 0);
            }
            status = st;
            continue;
        }
        int n38 = 0;
        if (rec) wfi305(rec, WFI_DESC(38), &n38);
        // Words the record lacks get defaults. A record with three words keeps its mode and
        // as-given word, but words 3 to 5 are cleared, its own third included.
        if (n38 < 2) {
            if (n38 < 1) set_loop_word(rec, LOOP_WORD_MODE, 0);
            set_loop_word(rec, LOOP_WORD_AS_GIVEN, 1);
        }
        if (n38 < 5) {
            set_loop_word(rec, LOOP_WORD_TRIED, 0);
            set_loop_word(rec, LOOP_WORD_FAILED_0, 0);
            set_loop_word(rec, LOOP_WORD_FAILED_1, 0);
        }
        int mode = loop_word(rec, LOOP_WORD_MODE) ? 1 : 0;
        if (retry == 1) mode = !mode;
        // Recorded before the map can force mode 0, because a failure code is later filed under
        // this word's mode.
        set_loop_word(rec, LOOP_WORD_TRIED, mode);
        // Mode 0 reads word 3 and mode 1 word 4; a code left there by an earlier failure becomes
        // the status and the loop is not built again in that mode.
        if (int code = loop_word(rec, mode + 3)) {
            status = code;
            continue;
        }
        // Parameter-space data cannot be used without a map.
        if (mode == 1 && map[8] == 0) mode = 0;
        LoopBuild b = build_loop(lists, surface, scale, map, loop, mode, tol, sense, true);
        const int first_status = b.status;
        if (b.status != 0) {
            const int other = !mode;
            if (other == 0 || map[8] != 0)
                b = build_loop(lists, surface, scale, map, loop, other, tol, sense, false);
            // Written only when no mode worked and this is not a retry. The code is that of the
            // first attempt, since the word belongs to the mode tried first.
            if (b.status != 0 && retry == 0) set_record_word(rec, first_status);
        }
        // A cone replaced while the loop was made: every loop is made again on the new one.
        if (*surface != surface_at_start && !restarted) {
            // The surface still differs from the starting one during the second pass, so without
            // this flag the restart would repeat endlessly.
            restarted = true;
            delete_with_items(b.spcurves);
            delete_loop_lists(0, b.edges, 0);
            drop_face_lists(lists, face, k);
            *largest_gap = 0;
            // The loop's increment brings this to 1, the first child.
            k = 0;
            continue;
        }
        // Each loop overwrites the status, so a failure in loop 1 followed by a success in loop 2
        // returns 0.
        status = b.status;
        if (b.status == 0) {
            set_loop_list(rec, LOOP_LIST_EDGES, b.edges);
            set_loop_list(rec, LOOP_LIST_REPLACED, 0);
            set_loop_list(rec, LOOP_LIST_SPCURVES, b.spcurves);
            if (b.gap > *largest_gap) *largest_gap = b.gap;
        }
    }
    // The replaced cone goes once nothing is made on it any more.
    if (*surface != surface_at_start) {
        const int32_t old = surface_at_start;
        kv_framed([&] { return VK_GEOM_delete_single(old); });
    }
    seintp_(&one, &zero, &r, &ifail);
    return status;
}

} // extern "C"
