// Sense and orientation of the loaded loop: reversed copies of its SP-curves, all curves made
// to run forward, and the loop's sense (total tangent turn) and area in the parameter plane,
// both measured on samples of the entries' parameter-space curves shifted by the closure.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cadapi/classic.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "loops.h"
#include "xlf_math.h"

namespace {

// Reverses trimmed SP-curves and measures how a loop turns and how much area it encloses in the
// parameter plane. LoopSense and LoopArea both go through forward_samples, which closes the loop,
// has LoopMakeForward replace backward curves in the list, loads knots with LoopLoadSenseData and
// then samples each entry. LoopSense adds up the turns that LoopSampleSense finds between
// neighbouring samples, while LoopArea needs positions alone. The entries, their knot arrays and
// the last sense live in the shared LoopState, so knot data must be dropped whenever a curve is
// replaced.
const double kPiTol = 1e-7;
const double kKnotGap = 1.01e-11;

bool near_pi(double a) { return fabs(a - M_PI) <= kPiTol; }

// The signed angle from a to b in the parameter plane, in [0, 2 pi).
double plane_angle(const double a[2], const double b[2])
{
    const double a3[3] = {a[0], a[1], 0}, b3[3] = {b[0], b[1], 0}, n[3] = {0, 0, 1};
    double t = 0;
    h060_(a3, b3, n, &t);
    return t;
}

// Point (and first two derivatives) of an entry's 2-D curve at t; false when it fails.
bool eval2(const LoopCurveEntry &e, double t, int derivs, double out[6])
{
    for (int k = 0; k < 6; k++) out[k] = 0;
    return e.curve2d && kv_framed([&] { return VK_CURVE_eval(e.curve2d, t, derivs, out); }) == 0;
}

// The angle from the first to the second derivative of an entry at t; 0 when it is within the
// tolerance of 0 or pi.
double curvature_side(const LoopCurveEntry &e, double t)
{
    double d[6];
    if (!eval2(e, t, 2, d)) return 0;
    // Below pi the curve bends left, above pi right. The caller reads 0 as no usable bend, which
    // also covers a failed evaluation.
    const double a = plane_angle(d + 2, d + 4);
    if (a <= kPiTol || fabs(a - 2 * M_PI) <= kPiTol || near_pi(a)) return 0;
    return a;
}

// One sample of a loop: position (shifted) and tangent.
struct Sample {
    double p[2], d[2];
    int entry;
    double t;
};

// The sample parameters of one entry: pieces between knots of full multiplicity, each divided
// into (multiplicities passed + degree) steps.
void entry_params(const LoopCurveEntry &e, std::vector<double> &out)
{
    double t = e.start_param;
    const double end = e.end_param;
    if (!(end > t)) {
        out.push_back(t);
        return;
    }
    int k = 0;
    while (k < e.knot_count && e.knots[k] <= t) k++;
    while (t < end) {
        double stop = end;
        int passed = 0;
        int kk = k;
        // Looks for the next knot where the tangent may jump. For degree 1 on 0 to 1 with a single
        // knot at 0.5, the first piece has 1 + 1 steps and the second has 1, giving samples at 0,
        // about 0.25, 0.5 and 1.
        for (; kk < e.knot_count && e.knots[kk] < end; kk++) {
            passed += e.mults[kk];
            if (e.mults[kk] >= e.degree) {
                stop = e.knots[kk] - kKnotGap;
                break;
            }
        }
        // A knot within kKnotGap of t would leave an empty piece, so the rest of the curve is
        // taken as one. After the break below, kk is certain to index the knot that ended the
        // piece.
        if (!(stop > t)) stop = end;
        const int steps = passed + (e.degree > 0 ? e.degree : 1);
        for (int s = 0; s < steps; s++) out.push_back(t + (stop - t) * s / steps);
        if (stop >= end) break;
        t = e.knots[kk];
        k = kk + 1;
    }
    out.push_back(end);
}

// Samples of every entry of the loaded loop, in loop order.
void loop_samples(LoopState *s, bool tangents, std::vector<Sample> &out)
{
    std::vector<double> ts;
    for (int i = 0; i < s->count; i++) {
        const LoopCurveEntry &e = s->entries[i];
        ts.clear();
        entry_params(e, ts);
        for (double t : ts) {
            double d[6];
            if (!eval2(e, t, tangents ? 1 : 0, d)) continue;
            Sample x = {{d[0] + e.u_shift, d[1] + e.v_shift}, {d[2], d[3]}, i, t};
            out.push_back(x);
        }
    }
}

// The loop closed in the parameter plane, its curves made forward, and its samples.
void forward_samples(int32_t surface, int32_t list, double tol, bool tangents, const char *comment,
                     std::vector<Sample> &out)
{
    double gap = 0;
    // The order matters: LoopMakeForward acts on the loop that is loaded and relies on its
    // directions, and it discards knot data when it replaces a curve, so the knots are loaded
    // after it.
    LoopClosure(surface, list, tol, 1, &gap);
    LoopMakeForward(surface, list);
    LoopLoadSenseData(list, nullptr, surface);
    VK_SESSION_comment(comment);
    loop_samples(loop_state(), tangents, out);
}

// The turn from sample a to sample b, through the gap between them when b starts an entry.
double turn_between(LoopState *s, const Sample &a, const Sample &b, bool new_entry)
{
    double angle = 0;
    const LoopCurveEntry *ea = &s->entries[a.entry], *eb = &s->entries[b.entry];
    const int settled = LoopSampleSense(a.d, b.d, &angle, ea, a.t, eb, b.t);
    const double gap[2] = {b.p[0] - a.p[0], b.p[1] - a.p[1]};
    // An undecided half turn between two entries is split at the gap joining them. Tangent (1, 0),
    // gap (0, 1) and tangent (-1, 0) give pi/2 + pi/2 = pi. Without a measurable gap the turn
    // counts as 0.
    if (new_entry && !settled && hypot(gap[0], gap[1]) > 1e-10) {
        double a1 = 0, a2 = 0;
        LoopSampleSense(a.d, gap, &a1, nullptr, 0, nullptr, 0);
        LoopSampleSense(gap, b.d, &a2, nullptr, 0, nullptr, 0);
        return a1 + a2;
    }
    return angle;
}

// Makes the 2-D curve of a fresh SP-curve the entry's, with its end points and parameters.
void reload_entry(LoopCurveEntry &e)
{
    int32_t basis = 0;
    double params[2] = {0, 0};
    KI_outrcu(e.item, &basis, e.start_point, e.end_point, params);
    e.start_param = e.new_start_param = params[0];
    e.end_param = e.new_end_param = params[1];
    // This must be read before curve2d is overwritten. An entry that worked on its 2-D curve goes
    // on doing so, with end points in the parameter plane instead of on the surface.
    const bool was_2d = e.curve2d && e.working == e.curve2d;
    int32_t on = 0, c2 = 0;
    if (kv_framed([&] { return VK_SPCURVE_ask(basis, &on, &c2); }) == 0) e.curve2d = c2;
    e.working = basis;
    if (was_2d && e.curve2d) {
        e.working = e.curve2d;
        KI_enpopc(e.curve2d, e.start_param, e.start_point);
        KI_enpopc(e.curve2d, e.end_param, e.end_point);
    }
}

} // namespace

namespace loopx {

void free_sense_data(LoopState *s)
{
    for (int k = 0; k < s->count; k++) {
        LoopCurveEntry &e = s->entries[k];
        if (e.knots) VK_MEMORY_free(e.knots);
        if (e.mults) VK_MEMORY_free(e.mults);
        e.knots = nullptr;
        e.mults = nullptr;
        e.knot_count = 0;
    }
    // A zero count makes the next LoopLoadSenseData load again instead of trusting its stored
    // surface and list.
    s->sense_count = 0;
}

// Returns 0 with null items for an empty list, 1 for a null list or failed allocation. The caller
// frees *items, which may be set even when reading failed and *count is 0.
int list_items(int32_t list, int *count, int32_t **items)
{
    *count = 0;
    *items = nullptr;
    int n = 0;
    if (!list || KI_colist(list, &n) != 0) return 1;
    if (n == 0) return 0;
    *items = static_cast<int32_t *>(calloc((size_t)n, sizeof(int32_t)));
    if (!*items) return 1;
    int rc = KI_gttgli(list, 1, n, *items);
    if (rc == 0) *count = n;
    return rc;
}

} // namespace loopx

extern "C" {

int LoopReverseCurve(int32_t trimmed, int32_t *reversed)
{
    *reversed = 0;
    int32_t sp = 0, surface = 0, c2 = 0, copy = 0;
    double a[3], b[3], t[2], sr[2], rr[2];
    int rc = KI_outrcu(trimmed, &sp, a, b, t);
    if (rc == 0) rc = KI_encupa(sp, sr);
    if (rc == 0) rc = VK_SPCURVE_ask(sp, &surface, &c2);
    // Negation works in place, so it is done on a copy to leave the original SP-curve's own 2-D
    // curve unchanged.
    if (rc == 0) rc = KI_copyen(c2, &copy);
    if (rc == 0) rc = KI_negent(copy);
    if (rc == 0) rc = KI_encupa(copy, rr);
    int dim = 0, order = 0, n = 0;
    int32_t vl = 0, kl = 0, tl = 0, made = 0;
    if (rc == 0) rc = KI_oubspc(copy, &dim, &order, &n, &vl, &kl, &tl);
    if (rc == 0) {
        // Small data sets stay in fixed tables.
        double vfixed[20 * 3], kfixed[14];
        int nv = 0, nk = 0, ntypes = 0;
        KI_colist(vl, &nv);
        KI_colist(kl, &nk);
        KI_colist(tl, &ntypes);
        double *verts = nv <= 60 ? vfixed : static_cast<double *>(malloc(sizeof(double) * nv));
        double *knots = nk <= 14 ? kfixed : static_cast<double *>(malloc(sizeof(double) * nk));
        int periodic = 0;
        for (int k = 1; k <= ntypes; k++) {
            int32_t type = 0;
            int one = 1, fail = 0;
            gtinli_(&tl, &k, &one, &type, &fail);
            if (type == CLASSIC_BOUND_PERIODIC) periodic = 1;
        }
        if (!verts || !knots) {
            rc = VK_ERR_GENERAL;
        } else {
            int one = 1, fail = 0;
            if (nv > 0) gtrlli_(&vl, &one, &nv, verts, &fail);
            if (nk > 0) gtrlli_(&kl, &one, &nk, knots, &fail);
            rc = KI_crspcu(surface, dim, order, n, verts, knots, periodic, &made);
        }
        if (verts && verts != vfixed) free(verts);
        if (knots && knots != kfixed) free(knots);
    }
    int32_t first = 0;
    if (rc == 0 && made) rc = KI_gttgli(made, 1, 1, &first);
    // Reversal mirrors the interval, so the old end gives the new start. With a basis range of 0
    // to 10, a trim of 2 to 5 and a reversed range of -10 to 0, the new trim is 10 - 5 - 10 = -5
    // to 0 - 2 = -2.
    if (rc == 0) rc = KI_crtrcu(first, sr[1] - t[1] + rr[0], rr[1] - (t[0] - sr[0]), reversed);
    for (int32_t l : {vl, kl, tl, made})
        if (l) KI_delist(l);
    if (copy) kv_framed([&] { return VK_ENTITY_delete(1, &copy); });
    return rc;
}

void LoopReverse(int32_t list, int32_t *new_list, int *status)
{
    *new_list = 0;
    if (status) *status = 0;
    if (KI_crlist(VK_LIST_TAG, new_list) != 0) return;
    VK_SESSION_comment("Begin loop reversal");
    int n = 0;
    int32_t *items = nullptr;
    loopx::list_items(list, &n, &items);
    // Running a loop backward swaps the order of its curves as well as their directions, hence
    // last to first. A curve that fails is left out, so a nonzero status means the new list is
    // incomplete.
    for (int k = n - 1; k >= 0; k--) {
        int32_t rev = 0;
        int rc = kv_framed([&] { return LoopReverseCurve(items[k], &rev); });
        if (rc != 0 || !rev) {
            if (status) *status = rc ? rc : VK_ERR_GENERAL;
            continue;
        }
        KI_pttgli(*new_list, 0, 1, &rev);
    }
    free(items);
    VK_SESSION_comment("End loop reversal");
}

void LoopMakeForward(int32_t surface, int32_t list)
{
    LoopState *s = loop_state();
    if (s->state == LOOP_STATE_NONE || s->surface != surface || s->list != list) return;
    VK_SESSION_comment("Begin making all curves of loop forward");
    bool any = false;
    for (int k = 0; k < s->count; k++) {
        LoopCurveEntry &e = s->entries[k];
        if (e.direction != -1) continue;
        int32_t rev = 0;
        // The reversed curve is made before the old one is deleted. On failure the entry keeps its
        // curve and its direction of -1, and the loop goes on with the next.
        if (kv_framed([&] { return LoopReverseCurve(e.item, &rev); }) != 0 || !rev) continue;
        KI_delent(e.item);
        e.item = rev;
        KI_pttgli(list, e.position, 1, &rev);
        reload_entry(e);
        e.direction = 1;
        any = true;
    }
    // The knot arrays still describe the curves before reversal, so they are dropped for the whole
    // loop.
    if (any) loopx::free_sense_data(s);
    VK_SESSION_comment("End making all curves of loop forward");
}

void LoopAnyReversed(int32_t surface, int32_t list, double tol, int *flag)
{
    (void)tol;
    const LoopState *s = loop_state();
    *flag = 0;
    if (s->state == LOOP_STATE_NONE || s->surface != surface || s->list != list) return;
    for (int k = 0; k < s->count; k++)
        if (s->entries[k].direction == -1) *flag = 1;
}

void LoopLoadSenseData(int32_t list, int unused[2], int32_t surface)
{
    LoopState *s = loop_state();
    if (unused) unused[0] = unused[1] = 0;
    // Knot data is reused for the same surface and list until free_sense_data clears the count.
    if (s->sense_count > 0 && s->sense_surface == surface && s->sense_list == list) return;
    LoopLoad(list, 0);
    VK_SESSION_comment("Begin loading curve data for sense sampling");
    loopx::free_sense_data(s);
    for (int k = 0; k < s->count; k++) {
        LoopCurveEntry &e = s->entries[k];
        VK_BCURVE_sf_t b;
        memset(&b, 0, sizeof b);
        if (!e.curve2d || kv_framed([&] { return VK_BCURVE_ask(e.curve2d, &b); }) != 0) continue;
        VK_MEMORY_free(b.vertex);
        // The entry takes over the knot and multiplicity arrays; free_sense_data releases them
        // later.
        e.knots = b.knot;
        e.mults = b.knot_mult;
        e.knot_count = b.n_knots;
        e.degree = b.degree;
        // The ends of the clamped blocks bound the knots that matter inside.
        int sum = 0, first = 0;
        while (first < b.n_knots && (sum += b.knot_mult[first]) <= b.degree) first++;
        // With degree 3 and knots 0, 0.5 and 1 of multiplicities 4, 1 and 4, the scans stop at the
        // two end knots, so start_knot and end_knot both become 0.5.
        e.start_knot = first + 1 < b.n_knots ? b.knot[first + 1] : b.knot[b.n_knots - 1];
        sum = 0;
        int last = b.n_knots - 1;
        while (last >= 0 && (sum += b.knot_mult[last]) <= b.degree) last--;
        e.end_knot = last - 1 >= 0 ? b.knot[last - 1] : b.knot[0];
    }
    s->sense_count = s->count;
    s->sense_surface = surface;
    s->sense_list = list;
    VK_SESSION_comment("End loading curve data for sense sampling");
}

int LoopSampleSense(const double ta[2], const double tb[2], double *angle, const LoopCurveEntry *a,
                    double ta_param, const LoopCurveEntry *b, double tb_param)
{
    double t = plane_angle(ta, tb);
    // Any turn but a half turn is clear from the tangents alone and is brought into the range -pi
    // to pi: 3 pi/2 becomes -pi/2.
    if (!near_pi(t)) {
        *angle = t > M_PI ? t - 2 * M_PI : t;
        return 1;
    }
    // The direction turns back: the curvature decides which way round.
    const double ka = a ? curvature_side(*a, ta_param) : 0;
    const double kb = b ? curvature_side(*b, tb_param) : 0;
    if (ka != 0 || kb != 0) {
        // A side of 0 is neutral. If the known bends are all to the left the half turn counts as
        // pi, if all to the right as -pi; one of each falls through to the probing below.
        if ((ka == 0 || ka < M_PI) && (kb == 0 || kb < M_PI) && ka + kb > 0) {
            *angle = M_PI;
            return 1;
        }
        if ((ka == 0 || ka > M_PI) && (kb == 0 || kb > M_PI)) {
            *angle = -M_PI;
            return 1;
        }
        if (a && b) {
            double pa[6], pb[6];
            if (eval2(*a, ta_param, 0, pa) && eval2(*b, tb_param, 0, pb)) {
                // Steps back along a by up to 20 times 1e-7 and finds the nearest point on b. The
                // chord into the joint and the chord out along b then show the side: an angle just
                // below pi is a left turn, just above it a right turn. Steps with a chord too
                // short to give a direction are skipped.
                for (int step = 1; step <= 20; step++) {
                    const double t0 = ta_param - step * 1e-7;
                    if (t0 < a->start_param) break;
                    double q[6];
                    if (!eval2(*a, t0, 0, q)) break;
                    const double xyz[3] = {q[0], q[1], 0};
                    int found = 0, index = 0;
                    double d = 0, near[3], param[2];
                    if (kv_framed([&] {
                            return VK_GEOM_range_array_vector(1, &b->curve2d, xyz, &found, &index,
                                                              &d, near, param);
                        }) != 0 ||
                        found != VK_RANGE_FOUND) {
                        *angle = M_PI;
                        return 1;
                    }
                    const double va[2] = {pa[0] - q[0], pa[1] - q[1]};
                    const double vb[2] = {near[0] - pb[0], near[1] - pb[1]};
                    if (hypot(va[0], va[1]) <= 1e-15 || hypot(vb[0], vb[1]) <= 1e-15) continue;
                    const double r = plane_angle(va, vb);
                    if (!near_pi(r)) {
                        *angle = r < M_PI ? M_PI : -M_PI;
                        return 1;
                    }
                }
            }
        }
    }
    *angle = 0;
    // The 0 tells turn_between that the tangents settled nothing, so that it can try the gap.
    return 0;
}

int LoopSense(int32_t surface, int32_t list, double tol, int *sense)
{
    LoopState *s = loop_state();
    if (s->sense != LOOP_STATE_NONE && s->sense_surface == surface && s->sense_list == list &&
        s->sense_count > 0) {
        *sense = s->sense;
        return 0;
    }
    std::vector<Sample> samples;
    forward_samples(surface, list, tol, true, "Begin loop sense computation", samples);
    // A square run counterclockwise turns four times pi/2, a total of 2 pi and sense 1; clockwise
    // it is -1. A loop running straight across the period of a surface ends with the tangent it
    // began with, so the total is 0 and so is the sense.
    double total = 0;
    for (size_t k = 1; k < samples.size(); k++)
        total +=
            turn_between(s, samples[k - 1], samples[k], samples[k].entry != samples[k - 1].entry);
    // The closing turn is treated as a change of entry even for a single curve, so a gap at the
    // seam can be used.
    if (samples.size() > 1) total += turn_between(s, samples.back(), samples.front(), true);
    *sense = fabs(total) <= 0.001 ? 0 : total < 0 ? -1 : 1;
    s->sense = *sense;
    s->sense_surface = surface;
    s->sense_list = list;
    char text[64];
    snprintf(text, sizeof text, "End loop sense computation: %d", *sense);
    VK_SESSION_comment(text);
    return 0;
}

int LoopArea(int32_t surface, int32_t list, double tol, double *area)
{
    LoopState *s = loop_state();
    std::vector<Sample> samples;
    forward_samples(surface, list, tol, false, "Begin loop area computation", samples);
    double sum = 0;
    // Adds a fan of triangles from the first sample. For a unit square sampled at its corners the
    // cross products are 1 and 1, so the area is 0.5 * 2 = 1. The final absolute value drops the
    // orientation, which has to come from LoopSense. Fewer than three samples give 0.
    for (size_t k = 1; k + 1 < samples.size(); k++) {
        const double a[3] = {samples[k].p[0] - samples[0].p[0], samples[k].p[1] - samples[0].p[1],
                             0};
        const double b[3] = {samples[k + 1].p[0] - samples[0].p[0],
                             samples[k + 1].p[1] - samples[0].p[1], 0};
        double c[3];
        VEC_CROSS(a, b, c);
        sum += c[2];
    }
    *area = 0.5 * fabs(sum);
    s->area = *area;
    VK_SESSION_comment("End loop area computation");
    return 0;
}

} // extern "C"
