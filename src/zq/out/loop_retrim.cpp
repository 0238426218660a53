// Retrimming of a loop's curves at the intersections of neighbours: candidate hits ordered by
// kind and nearness, the new end parameters of each joint, and the retrimmed list.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "loops.h"

namespace {

// Cuts the curves of the loaded loop back to where they meet their neighbours. LoopRetrim stops
// early if LoopClosure finds the loop already closed. Otherwise LoopIntersectPair visits each
// joint, ranks its candidate hits with LoopCompareHits and writes the chosen parameters into the
// two entries of the shared LoopState. LoopRetrimCurve then builds new trimmed curves from those
// parameters, and they go into a copy of the list. The joints must be finished before trimming
// starts, since a curve needs the results of both its joints.
const double kParamEps = 1e-11;
const double kTouch = 1e-8;

bool tangential(const LoopHit &h)
{
    auto t = [](int32_t k) { return k == VK_INTERSECT_TANGENT || k == 14614; };
    return t(h.kind_i) || t(h.kind_j);
}

double dist3(const double a[3], const double b[3])
{
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return sqrt(x * x + y * y + z * z);
}

// The point of a working curve at t (z 0 for a parameter-plane curve), shifted.
bool point_on(int32_t curve, double t, double du, double dv, double p[3])
{
    if (KI_enpopc(curve, t, p) != 0) return false;
    p[0] += du;
    p[1] += dv;
    return true;
}

// Distance from a point to the unmatched ends of an entry (the smaller), 1e300 without any.
double to_unmatched(const LoopCurveEntry &e, const double p[3], double du, double dv)
{
    double d = 1e300;
    double q[3];
    // Ends already matched to a neighbour do not count. If no open end can be evaluated, 1e300
    // stays and intersect_pair drops the hit at its 1e6 limit.
    if (e.start_state == LOOP_END_NO_JOINT && point_on(e.working, e.start_param, du, dv, q))
        d = std::min(d, dist3(p, q));
    if (e.end_state == LOOP_END_NO_JOINT && point_on(e.working, e.end_param, du, dv, q))
        d = std::min(d, dist3(p, q));
    return d;
}

// A copy of a parameter-plane B-curve moved by (du, dv); 0 when it cannot be made.
int32_t translated_2d(int32_t curve, double du, double dv)
{
    VK_BCURVE_sf_t b;
    memset(&b, 0, sizeof b);
    if (kv_framed([&] { return VK_BCURVE_ask(curve, &b); }) != 0) return 0;
    const int dim = b.vertex_dim;
    for (int k = 0; k < b.n_vertices; k++) {
        // Rational vertices are stored multiplied by their weight, so the shift is too: with
        // weight 2, (3, 1) is held as (6, 2, 2), and du = 1 gives (8, 2, 2), the point (4, 1).
        const double w = b.is_rational ? b.vertex[k * dim + dim - 1] : 1.0;
        b.vertex[k * dim] += du * w;
        b.vertex[k * dim + 1] += dv * w;
    }
    b.is_2d = 1;
    int32_t out = 0;
    if (kv_framed([&] { return VK_BCURVE_create(&b, &out); }) != 0) out = 0;
    VK_MEMORY_free(b.vertex);
    VK_MEMORY_free(b.knot);
    VK_MEMORY_free(b.knot_mult);
    return out;
}

bool inside(double t, double a, double b)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    return t >= lo - 1e-9 && t <= hi + 1e-9;
}

struct PairWork {
    LoopCurveEntry *i, *j;
    double tol;
    int found;
};

// The body of LoopIntersectPair, inside its failure frame.
int intersect_pair(PairWork &w)
{
    LoopCurveEntry &i = *w.i, &j = *w.j;
    int32_t cj = j.working, temp = 0;
    const double du = j.u_shift - i.u_shift, dv = j.v_shift - i.v_shift;
    // For entries more than 1 apart in u, the kernel gets a moved temporary of j's curve. If the
    // shift is smaller or the copy fails, temp stays 0 and the shift enters only when points are
    // evaluated.
    if (fabs(i.u_shift - j.u_shift) > 1) {
        int32_t top = 0, cls = 0, type = 0;
        VK_ENTITY_ask_top_class(cj, &top, &cls, &type);
        if (type == VK_TYPE_BCURVE2D) {
            temp = translated_2d(cj, du, dv);
        } else {
            const double v[3] = {du, dv, 0};
            int32_t tr = 0;
            if (VK_TRANSF_create_translation(v, &tr) == 0) VK_GEOM_transform(cj, tr, 0, &temp);
        }
        if (temp) cj = temp;
    }
    const double sj_u = temp ? 0 : du, sj_v = temp ? 0 : dv;
    int n = 0;
    VK_intersect_t *raw = nullptr;
    VK_CURVE_intersect_curve(i.working, cj, &n, &raw);
    int kept = 0;
    for (int k = 0; k < n; k++)
        if (inside(raw[k].t1, i.start_param, i.end_param) &&
            inside(raw[k].t2, j.start_param, j.end_param))
            raw[kept++] = raw[k];
    n = kept;
    // With no crossing inside both intervals, points of closest approach are tried, so curves that
    // just miss each other can still give a joint.
    if (n == 0) {
        if (raw) VK_MEMORY_free(raw);
        raw = nullptr;
        VK_GEOM_range_local(i.working, cj, &n, &raw);
    }
    LoopHit *hits = static_cast<LoopHit *>(calloc((size_t)(n > 0 ? n : 1), sizeof(LoopHit)));
    int m = 0;
    for (int k = 0; hits && k < n; k++) {
        LoopHit h;
        memset(&h, 0, sizeof h);
        h.t_i = raw[k].t1;
        h.t_j = raw[k].t2;
        h.kind_i = h.kind_j = raw[k].kind;
        double pi[3], pj[3];
        if (!point_on(i.working, h.t_i, 0, 0, pi) || !point_on(cj, h.t_j, sj_u, sj_v, pj)) continue;
        memcpy(h.point, pi, sizeof pi);
        h.curve_distance = dist3(pi, pj);
        h.end_distance_i = to_unmatched(i, pi, 0, 0);
        h.end_distance_j = to_unmatched(j, pj, -du, -dv);
        if (h.end_distance_i > 1e6 || h.end_distance_j > 1e6) continue;
        VK_CURVE_convert_parm_to_ki(i.working, h.t_i, &h.t_i);
        VK_CURVE_convert_parm_to_ki(cj, h.t_j, &h.t_j);
        hits[m++] = h;
    }
    if (raw) VK_MEMORY_free(raw);
    std::stable_sort(hits, hits + m, [](const LoopHit &a, const LoopHit &b) {
        return LoopCompareHits(&a, &b) < 0;
    });
    const LoopHit *take = nullptr;
    for (int k = 0; k < m && !take; k++) {
        const LoopHit &h = hits[k];
        if (tangential(h)) continue;
        // In a loop of two curves both joints see the same crossings. Pair (0, 1) takes one; pair
        // (1, 0) then finds it stored as curve 1's new start and curve 0's new end, and moves on
        // to the other.
        if (i.start_trim != LOOP_TRIM_NONE && fabs(h.t_i - i.new_start_param) <= kParamEps)
            continue;
        if (j.end_trim != LOOP_TRIM_NONE && fabs(h.t_j - j.new_end_param) <= kParamEps) continue;
        take = &h;
    }
    if (!take && m == 1) take = &hits[0];
    if (take) {
        i.new_end_param = take->t_i;
        // FAR marks a hit more than tol from the nearest open end, or one where the curves are
        // more than tol apart. The mask in LoopRetrimCurve selects which classes may cut.
        i.end_trim = take->end_distance_i > w.tol || take->curve_distance > w.tol ? LOOP_TRIM_FAR
                                                                                  : LOOP_TRIM_NEAR;
        j.new_start_param = take->t_j;
        j.start_trim = take->end_distance_j > w.tol || take->curve_distance > w.tol
                           ? LOOP_TRIM_FAR
                           : LOOP_TRIM_NEAR;
        w.found = 1;
    }
    free(hits);
    if (temp) VK_ENTITY_delete(1, &temp);
    return 0;
}

} // namespace

extern "C" {

// Best hit first: transversal before tangential, then curves touching within 1e-8, then more open
// ends at the hit, then the smaller curve distance. Two tangential hits compare equal, so the
// stable sort keeps them in the order they came.
int LoopCompareHits(const LoopHit *a, const LoopHit *b)
{
    const bool ta = tangential(*a), tb = tangential(*b);
    if (ta && tb) return 0;
    if (ta != tb) return ta ? 1 : -1;
    const bool ca = a->curve_distance < kTouch, cb = b->curve_distance < kTouch;
    if (ca != cb) return ca ? -1 : 1;
    const int ea = (a->end_distance_i < kTouch) + (a->end_distance_j < kTouch);
    const int eb = (b->end_distance_i < kTouch) + (b->end_distance_j < kTouch);
    if (ea != eb) return ea > eb ? -1 : 1;
    if (a->curve_distance != b->curve_distance)
        return a->curve_distance < b->curve_distance ? -1 : 1;
    return 0;
}

void LoopIntersectPair(LoopCurveEntry *i, LoopCurveEntry *j, double tol, int *status)
{
    if (status) *status = 0;
    if (i->end_state != LOOP_END_NO_JOINT || j->start_state != LOOP_END_NO_JOINT) return;
    PairWork w = {i, j, tol, 0};
    if (kv_framed([&] { return intersect_pair(w); }) != 0) w.found = 0;
    if (status) *status = w.found;
}

// Returns 0 when the curve is left alone, 1 when it was replaced, 2 when the old curve is gone and
// no new one could be made. Both trims must be set, so a joint without a hit prevents any cut.
int LoopRetrimCurve(LoopCurveEntry *e, double tol, int mask)
{
    (void)tol;
    if (e->start_state != LOOP_END_NO_JOINT && e->end_state != LOOP_END_NO_JOINT) return 0;
    if (e->start_trim == LOOP_TRIM_NONE || e->end_trim == LOOP_TRIM_NONE) return 0;
    double t0 = e->start_param, t1 = e->end_param;
    bool changed = false;
    // A new end below the new start means the loop runs backward along the curve, so the new start
    // cuts the upper bound. On 0 to 10 with new start 8 and new end 3, the interval becomes 3 to 8
    // and direction -1. Cuts only shorten the interval.
    if (e->new_end_param < e->new_start_param) {
        e->direction = -1;
        if (e->start_state == LOOP_END_NO_JOINT && e->new_start_param < t1 &&
            (mask & e->start_trim))
            t1 = e->new_start_param, changed = true;
        if (e->end_state == LOOP_END_NO_JOINT && e->new_end_param > t0 && (mask & e->end_trim))
            t0 = e->new_end_param, changed = true;
    } else {
        e->direction = 1;
        if (e->start_state == LOOP_END_NO_JOINT && e->new_start_param > t0 &&
            (mask & e->start_trim))
            t0 = e->new_start_param, changed = true;
        if (e->end_state == LOOP_END_NO_JOINT && e->new_end_param < t1 && (mask & e->end_trim))
            t1 = e->new_end_param, changed = true;
    }
    if (!changed || t1 - t0 <= kParamEps) return 0;
    int32_t basis = 0;
    double a[3], b[3], params[2];
    if (KI_outrcu(e->item, &basis, a, b, params) != 0) return 0;
    const int32_t old = e->item;
    // The trimmed curve goes alone; its basis must survive to carry the new one.
    kv_framed([&] { return VK_GEOM_delete_single(old); });
    int32_t fresh = 0;
    if (KI_crtrcu(basis, t0, t1, &fresh) != 0 || !fresh) {
        e->item = 0;
        return 2;
    }
    e->item = fresh;
    KI_outrcu(fresh, &basis, e->start_point, e->end_point, params);
    e->start_param = params[0];
    e->end_param = params[1];
    return 1;
}

void LoopRetrim(int32_t surface, int32_t list, double tol, int mask, int32_t *new_list)
{
    LoopState *s = loop_state();
    *new_list = 0;
    for (int k = 0; k < s->count; k++)
        s->entries[k].start_trim = s->entries[k].end_trim = LOOP_TRIM_NONE;
    double gap = 0;
    // This pass only measures the gap. A loop closed within tol leaves *new_list at 0, which means
    // no change.
    LoopClosure(surface, list, tol, 0, &gap);
    if (gap <= tol) return;
    LoopCleanup();
    LoopClosure(surface, list, tol, 1, &gap);
    VK_SESSION_comment("Begin loop retrim operations");
    int32_t copy = 0;
    if (KI_copyen(list, &copy) != 0) return;
    const int n = s->count;
    // Entry 0 gets its new start from the last pair, which wraps round, so trimming cannot share
    // this loop.
    for (int k = 0; k < n; k++) {
        int st = 0;
        LoopIntersectPair(&s->entries[k], &s->entries[(k + 1) % n], tol, &st);
    }
    bool changed = false;
    for (int k = 0; k < n; k++) {
        if (LoopRetrimCurve(&s->entries[k], tol, mask) == 0) continue;
        KI_pttgli(copy, s->entries[k].position, 1, &s->entries[k].item);
        changed = true;
    }
    int count = 0;
    KI_colist(copy, &count);
    // Curves that could not be rebuilt left a 0 here. Going backward keeps the positions still to
    // be visited valid.
    for (int pos = count; pos >= 1; pos--) {
        int32_t item = 0;
        if (KI_gttgli(copy, pos, 1, &item) == 0 && item == 0) KI_delivl(copy, pos);
    }
    if (!changed) {
        KI_delist(copy);
        copy = 0;
    }
    *new_list = copy;
    VK_SESSION_comment("End loop retrim operations");
}

} // extern "C"
