// The crossing test of loop repairs: the curves a repair added to a loop intersected with the
// curves of the face's other loops and with the loop's own.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "cadapi/classic.h"
#include "face_loops.h"
#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "loop_repair.h"
#include "loops.h"

namespace {

// Margin in parameter units for calling a point interior. It is tighter than the 1e-9 by which
// intersect_curve_sets widens the intervals, so a hit 1e-10 past an end is still collected but
// then judged to lie at the end.
const double kEndEps = 1e-11;

// The loop records of the face's loop children, by child position (null where unresolved).
WFI_ENTITY *loop_at(wf_topo_lists *lists, int face, int position)
{
    const int32_t *loops = lists->children[face];
    // Element 0 of a child list holds the count and positions start at 1. A negative entry refers
    // to the entity at its absolute value, except -1, which means no entity and so must be tested
    // before the sign is flipped.
    if (!loops || position < 1 || position > loops[0] || loops[position] == -1) return nullptr;
    return lists->entities[loops[position] < 0 ? -loops[position] : loops[position]];
}

// Curves with their parameter intervals.
struct CurveSet {
    int count = 0;
    int32_t *curves = nullptr;
    double *intervals = nullptr; // 2 per curve
    // The added and own sets store 0 here, which is no valid child position; only the owner values
    // of the other loops are read back.
    int *owner = nullptr;        // child position of the loop the curve belongs to
};

void add_curve(CurveSet &s, int32_t curve, int owner)
{
    s.curves = static_cast<int32_t *>(realloc(s.curves, sizeof(int32_t) * (size_t)(s.count + 1)));
    s.intervals =
        static_cast<double *>(realloc(s.intervals, sizeof(double) * 2 * (size_t)(s.count + 1)));
    s.owner = static_cast<int *>(realloc(s.owner, sizeof(int) * (size_t)(s.count + 1)));
    if (!s.curves || !s.intervals || !s.owner) return;
    s.curves[s.count] = curve;
    // The result of the interval query is not checked, so the interval starts as 0 to 0. If the
    // query writes nothing, inside() finds no interior in it.
    s.intervals[2 * s.count] = s.intervals[2 * s.count + 1] = 0;
    double *iv = s.intervals + 2 * s.count;
    kv_framed([&] { return VK_CURVE_ask_interval(curve, iv); });
    s.owner[s.count] = owner;
    s.count++;
}

void free_set(CurveSet &s)
{
    free(s.curves);
    free(s.intervals);
    free(s.owner);
    // Resetting the count and pointers leaves an empty set that can be filled or freed again.
    s = CurveSet();
}

bool inside(double t, const double iv[2])
{
    // Intervals may be stored high end first: with {2, 0}, t = 1 is inside and t = 2 is not.
    const double lo = std::min(iv[0], iv[1]), hi = std::max(iv[0], iv[1]);
    return t > lo + kEndEps && t < hi - kEndEps;
}

// An intersection counts unless it is a simple meeting at an end of both curves.
bool counts(const LoopIntersection &x, const double ia[2], const double ib[2])
{
    // Any other kind of intersection counts wherever it lies, even where two ends meet.
    if (x.kind != VK_INTERSECT_SIMPLE) return true;
    // One interior parameter is enough, so a curve ending on the middle of another counts. With
    // intervals 0..1 and 0..4, a hit at (1, 2) counts, while (1, 4) is the normal joint of
    // neighbouring curves and does not.
    return inside(x.t1, ia) || inside(x.t2, ib);
}

// The first counting intersection of the added curves with the set: its index in the set, -1.
int first_crossing(const CurveSet &added, const CurveSet &set)
{
    int n = 0;
    LoopIntersection *records = nullptr;
    intersect_curve_sets(added.curves, added.intervals, added.count, set.curves, set.intervals,
                         set.count, &n, &records);
    int found = -1;
    for (int k = 0; k < n && found < 0; k++) {
        const int a = records[k].index1, b = records[k].index2;
        // index2 is the position in the set, not a curve tag, which lets the caller look up the
        // owner of the crossed curve.
        if (counts(records[k], added.intervals + 2 * a, set.intervals + 2 * b)) found = b;
    }
    free(records);
    return found;
}

} // namespace

extern "C" {

// Intersects every curve of the first set with every curve of the second and returns the hits
// ordered by first index, then second. The caller releases the records with free, also when the
// count is 0, because an array is allocated as soon as either set has a curve.
void intersect_curve_sets(const int32_t *first, const double *first_intervals, int n_first,
                          const int32_t *second, const double *second_intervals, int n_second,
                          int *count, LoopIntersection **records)
{
    *count = 0;
    *records = nullptr;
    int capacity = std::max(n_first, n_second);
    if (capacity <= 0) return;
    LoopIntersection *out =
        static_cast<LoopIntersection *>(malloc(sizeof(LoopIntersection) * (size_t)capacity));
    if (!out) return;
    int m = 0;
    for (int i = 0; i < n_first; i++)
        for (int j = 0; j < n_second; j++) {
            // A curve is not tested against itself. This matters when added curves are tested
            // against their own loop, whose list contains them too.
            if (first[i] == second[j]) continue;
            int n = 0;
            VK_intersect_t *hits = nullptr;
            // A pair whose intersection fails is passed over and contributes no records.
            if (kv_framed(
                    [&] { return VK_CURVE_intersect_curve(first[i], second[j], &n, &hits); }) != 0)
                continue;
            for (int k = 0; k < n; k++) {
                const double *ia = first_intervals + 2 * i, *ib = second_intervals + 2 * j;
                // The intersection call receives only the two curves, so hits outside the
                // parameter intervals have to be filtered out here.
                const bool in_a = hits[k].t1 >= std::min(ia[0], ia[1]) - 1e-9 &&
                                  hits[k].t1 <= std::max(ia[0], ia[1]) + 1e-9;
                const bool in_b = hits[k].t2 >= std::min(ib[0], ib[1]) - 1e-9 &&
                                  hits[k].t2 <= std::max(ib[0], ib[1]) + 1e-9;
                if (!in_a || !in_b) continue;
                if (m == capacity) {
                    capacity += std::max(n_first, n_second);
                    LoopIntersection *grown = static_cast<LoopIntersection *>(
                        realloc(out, sizeof(LoopIntersection) * (size_t)capacity));
                    if (!grown) break;
                    out = grown;
                }
                LoopIntersection &r = out[m++];
                memcpy(r.point, hits[k].point, sizeof r.point);
                r.curve1 = first[i];
                r.curve2 = second[j];
                r.index1 = i;
                r.index2 = j;
                r.t1 = hits[k].t1;
                r.t2 = hits[k].t2;
                r.kind = hits[k].kind;
            }
            // The hits were allocated by the kernel and go back through its own release call,
            // unlike the records, which come from malloc.
            if (hits) VK_MEMORY_free(hits);
        }
    *count = m;
    *records = out;
}

// Lists with 3, 0 and 2 curves give counts {3, 0, 2} and one array of 5, with the third list
// starting at offset 3. The caller frees both arrays; at least one element is requested for each,
// even for empty input.
void flatten_loop_lists(const int32_t *lists, int count, int **counts, int32_t **curves)
{
    *counts = static_cast<int *>(calloc((size_t)(count > 0 ? count : 1), sizeof(int)));
    int total = 0;
    for (int k = 0; k < count; k++) {
        int n = 0;
        if (lists[k]) KI_colist(lists[k], &n);
        (*counts)[k] = n;
        total += n;
    }
    *curves = static_cast<int32_t *>(calloc((size_t)(total > 0 ? total : 1), sizeof(int32_t)));
    int at = 0;
    for (int k = 0; k < count; k++)
        if ((*counts)[k] > 0 && KI_gttgli(lists[k], 1, (*counts)[k], *curves + at) == 0)
            at += (*counts)[k];
}

// Returns 1 on a crossing. other_loop then holds the child position of the crossed loop, or -1
// when the loop crosses itself, so -1 alone does not mean that nothing was hit.
int intersect_loops(wf_topo_lists *lists, int face, int32_t old_list, int32_t new_list,
                    int *other_loop)
{
    *other_loop = -1;
    CurveSet others, added, own;
    const int32_t *loops = lists->children[face];
    // The other loops' current curves.
    for (int p = 1; loops && p <= loops[0]; p++) {
        WFI_ENTITY *rec = loop_at(lists, face, p);
        const int32_t list = loop_list(rec, LOOP_LIST_SPCURVES);
        // The loop under repair is recognised by its list, since no position is passed in. Both
        // lists are excluded because either could be the one in its record.
        if (!list || list == old_list || list == new_list) continue;
        int n = 0;
        int32_t *items = nullptr;
        loopx::list_items(list, &n, &items);
        for (int k = 0; k < n; k++) add_curve(others, items[k], p);
        free(items);
    }
    // The curves the repair added: those not at the same step of the old list.
    int no = 0, nn = 0;
    int32_t *old_items = nullptr, *new_items = nullptr;
    loopx::list_items(old_list, &no, &old_items);
    loopx::list_items(new_list, &nn, &new_items);
    // The walk advances in the old list only on a match, so shared curves must keep their order.
    // Old {A, B} and new {A, X, B} yield X as added; new {B, A} would yield B.
    for (int i = 0, j = 0; j < nn; j++) {
        if (i < no && old_items[i] == new_items[j]) {
            i++;
            continue;
        }
        add_curve(added, new_items[j], 0);
    }
    int result = 0;
    // Other loops are tested first, and the loop's own curves only when none of those is crossed.
    const int hit = added.count > 0 && others.count > 0 ? first_crossing(added, others) : -1;
    if (hit >= 0) {
        *other_loop = others.owner[hit];
        result = 1;
    } else if (added.count > 0) {
        int *per = nullptr;
        int32_t *flat = nullptr;
        flatten_loop_lists(&new_list, 1, &per, &flat);
        for (int j = 0; j < per[0]; j++) add_curve(own, flat[j], 0);
        free(per);
        free(flat);
        if (first_crossing(added, own) >= 0) {
            *other_loop = -1;
            result = 1;
        }
    }
    free(old_items);
    free(new_items);
    free_set(others);
    free_set(added);
    free_set(own);
    return result;
}

} // extern "C"
