// The loaded loop: its curve entries and surface data, end pairings with periodic shifts in the
// parameter plane, the closure of the loop within a tolerance, and its clean-up.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "loops.h"

namespace {

// The one loop held at a time, shared by the functions here and, through loop_state, by the
// boundary code. Closure and surface data are remembered under the tags they were computed for, so
// a repeated call can reuse them until LoopCleanup clears the tags.
LoopState g_state = [] {
    LoopState s;
    memset(&s, 0, sizeof s);
    s.state = LOOP_STATE_NONE;
    s.sense = LOOP_STATE_NONE;
    s.entries = s.fixed;
    s.capacity = 16;
    s.pieces = s.fixed_pieces;
    s.piece_capacity = 6;
    return s;
}();

// How near, in plain parameter units, a point has to be to a collapsed side to count as lying on
// it.
const double kSideTol = 1e-10;

bool periodic_side(int32_t side) { return side == CLASSIC_BOUND_PERIODIC; }

// The span a distance is measured against: a zero span stands for itself, unscaled.
double scale_of(double span) { return span > 0 ? span : 1.0; }

// Room for n entries (the fixed table first).
LoopCurveEntry *reserve_entries(LoopState *s, int n)
{
    // Old entries are not copied when the table grows, because LoopLoad fills it afresh. On a
    // failed allocation the old table and capacity stay valid.
    if (n <= s->capacity) return s->entries;
    LoopCurveEntry *e = static_cast<LoopCurveEntry *>(calloc((size_t)n, sizeof *e));
    if (!e) return nullptr;
    if (s->entries != s->fixed) free(s->entries);
    s->entries = e;
    s->capacity = n;
    return e;
}

// The component d of B - A made periodic: the shift count k and the wrapped difference.
void wrap(double &d, double span, bool periodic, double &k)
{
    k = 0;
    if (!periodic || !(span > 0)) return;
    // Whole turns are removed first, then one more if over half a span is left. With span 6, d =
    // 5.9 gives k = 0 and remainder 5.9, then k = 1 and -0.1; d = -5.9 gives k = -1 and 0.1.
    k = trunc(d / span);
    double r = d - k * span;
    if (fabs(r) > 0.5 * span) {
        k += d >= 0 ? 1 : -1;
        r = d - k * span;
    }
    if (fabs(r) < fabs(d)) d = r;
}

// Pairing of one end of entry a with one end of entry b.
LoopEndPairing pairing(const double *pa, const double *pb, int ps, int code)
{
    // The code tells which entries have to be turned for the two ends to meet: 0 neither, 1 the
    // first, 2 the second, 3 both.
    LoopEndPairing p;
    LoopEndDistance(pa, pb, ps, &p);
    p.code = code;
    return p;
}

// The code works as two bits, 1 for turning the first entry and 2 for turning the second.
bool reverses_i(int code) { return code == 1 || code == 3; }
bool reverses_j(int code) { return code == 2 || code == 3; }

// Turns an entry round at a joint: its points exchanged when it runs reversed.
void orient(LoopCurveEntry &e, int dir)
{
    // Points are exchanged only while the direction is still undecided, so a second joint on the
    // same entry does not swap them back. From then on start_point is where the loop enters, while
    // start_param and end_param still follow the curve.
    if (dir == -1 && e.direction == 0) swap_points(e.start_point, e.end_point);
    e.direction = dir;
}

// The per-joint shifts made cumulative, from entry first round the loop (entry first gets 0).
void cumulate_from(LoopState *s, int first)
{
    // A joint's shift is how far the later entry lies from the earlier one. The running total has
    // the opposite sign, so adding it to an entry's points makes the loop continuous: joint shifts
    // 0, 6, 0 become 0, -6, -6.
    const int n = s->count;
    double *su = static_cast<double *>(malloc(sizeof(double) * 2 * (size_t)n));
    if (!su) return;
    double *sv = su + n;
    // The joint shifts are copied first because the loop below overwrites the fields it would
    // otherwise still have to read.
    for (int k = 0; k < n; k++) su[k] = s->entries[k].u_shift, sv[k] = s->entries[k].v_shift;
    double u = 0, v = 0;
    for (int m = 0; m < n; m++) {
        const int k = (first + m) % n, next = (k + 1) % n;
        s->entries[k].u_shift = u;
        s->entries[k].v_shift = v;
        u -= su[next];
        v -= sv[next];
    }
    free(su);
}

// Cumulative shifts back to per-joint ones (entry 0 gets 0).
void decumulate(LoopState *s)
{
    // Runs from the back so that the entry before is still cumulative when it is read: 0, -6, -6
    // turns back into 0, 6, 0.
    for (int k = s->count - 1; k >= 1; k--) {
        s->entries[k].u_shift = s->entries[k - 1].u_shift - s->entries[k].u_shift;
        s->entries[k].v_shift = s->entries[k - 1].v_shift - s->entries[k].v_shift;
    }
    s->entries[0].u_shift = s->entries[0].v_shift = 0;
}

// Overlap states of the joint from entry a's end to entry b's start.
void joint_states(int ps, LoopCurveEntry &a, LoopCurveEntry &b, double tol, bool b_always)
{
    // The joint has already been accepted by its distance. It counts as touching when the points
    // still differ after the shift, for example along a collapsed side, where the distance leaves
    // one parameter out.
    const int st =
        points_overlap(ps, &b, b.start_point, a.end_point, tol) ? LOOP_END_OVERLAP : LOOP_END_TOUCH;
    a.end_state = st;
    // When following a chain, a start state set by an earlier joint is left in place.
    if (b_always || b.start_state == LOOP_END_NO_JOINT) b.start_state = st;
}

} // namespace

extern "C" {

LoopState *loop_state(void) { return &g_state; }

void swap_points(double a[3], double b[3])
{
    for (int k = 0; k < 3; k++) {
        double t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

// Fills the table from the list, in model space or, with ps_flag, in the parameter plane.
// Directions and joints are left undecided for LoopClosure to settle.
void LoopLoad(int32_t list, int ps_flag)
{
    LoopState *s = &g_state;
    // A list already loaded is not read again, so the directions, states and shifts worked out for
    // it survive later calls.
    if (s->list == list && s->count > 0) return;
    VK_SESSION_comment("Begin loading loop data");
    int n = 0;
    if (list) KI_colist(list, &n);
    loopx::free_sense_data(s);
    s->count = 0;
    s->list = list;
    // If there is no room for the entries, the loop is loaded as empty.
    if (!reserve_entries(s, n)) n = 0;
    for (int pos = 1; pos <= n; pos++) {
        int32_t item = 0;
        // List positions count from 1. Items that cannot be read are passed over, so the entry
        // index may fall behind the position: if item 2 of 3 is skipped, item 3 has index 1 and
        // position 3.
        if (KI_gttgli(list, pos, 1, &item) != 0 || item == 0) continue;
        LoopCurveEntry &e = s->entries[s->count];
        memset(&e, 0, sizeof e);
        e.index = s->count;
        e.position = pos;
        e.item = item;
        double params[2] = {0, 0};
        int32_t basis = 0;
        KI_outrcu(item, &basis, e.start_point, e.end_point, params);
        e.start_param = e.new_start_param = params[0];
        e.end_param = e.new_end_param = params[1];
        e.working = basis;
        VK_PARAM_sf_t p;
        memset(&p, 0, sizeof p);
        if (kv_framed([&] { return VK_CURVE_ask_param(basis, &p); }) == 0)
            e.periodic = p.form == VK_PARAM_FORM_PERIODIC;
        int32_t cls = 0;
        kv_framed([&] { return VK_ENTITY_ask_class(basis, &cls); });
        // A curve on a surface has its parameter-plane curve recorded in either mode, but only
        // ps_flag makes it the working curve and replaces the end points by (u, v). Other curves
        // keep their model-space points.
        if (cls == VK_TYPE_SPCURVE) {
            int32_t on = 0, c2 = 0;
            if (kv_framed([&] { return VK_SPCURVE_ask(basis, &on, &c2); }) == 0) e.curve2d = c2;
            if (ps_flag && e.curve2d) {
                KI_enpopc(e.curve2d, e.start_param, e.start_point);
                KI_enpopc(e.curve2d, e.end_param, e.end_point);
                e.working = e.curve2d;
                memset(&p, 0, sizeof p);
                if (kv_framed([&] { return VK_CURVE_ask_param(e.curve2d, &p); }) == 0)
                    e.periodic = p.form == VK_PARAM_FORM_PERIODIC;
            }
        }
        // Direction 0 means undecided; LoopClosure sets 1 for forward and -1 for reversed.
        e.direction = 0;
        e.start_state = e.end_state = LOOP_END_NO_JOINT;
        e.start_trim = e.end_trim = LOOP_TRIM_NONE;
        s->count++;
    }
    VK_SESSION_comment("End loading loop data");
}

void LoopLoadSurface(int32_t surface, int *status)
{
    LoopState *s = &g_state;
    if (status) *status = 0;
    // The data of the last surface is reused. Tag 0 never counts as loaded, which is what lets
    // LoopCleanup invalidate it.
    if (s->data_surface == surface && surface != 0) return;
    double u[2], v[2];
    int kinds[4], ifail = 0;
    ensupa_(&surface, u, v, kinds, &ifail);
    if (status) *status = ifail;
    if (ifail != 0) return;
    s->data_surface = surface;
    s->u[0] = u[0], s->u[1] = u[1], s->v[0] = v[0], s->v[1] = v[1];
    // A newly loaded surface starts with its full range as the box; LoopSetBox narrows it
    // afterwards.
    s->box_u[0] = u[0], s->box_u[1] = u[1], s->box_v[0] = v[0], s->box_v[1] = v[1];
    int32_t sides[4];
    // Both codes are reduced to one here, so the tests elsewhere need to know only a single
    // periodic value.
    for (int k = 0; k < 4; k++) sides[k] = kinds[k] == 13736 ? CLASSIC_BOUND_PERIODIC : kinds[k];
    // Periodic on either side makes the direction periodic on both.
    for (int d = 0; d < 2; d++)
        if (periodic_side(sides[2 * d]) || periodic_side(sides[2 * d + 1]))
            sides[2 * d] = sides[2 * d + 1] = CLASSIC_BOUND_PERIODIC;
    s->u_sides[0] = sides[0], s->u_sides[1] = sides[1];
    s->v_sides[0] = sides[2], s->v_sides[1] = sides[3];
    s->u_span = u[1] - u[0];
    s->v_span = v[1] - v[0];
    // An unbounded direction has no usable length, so distances in it are measured against a fixed
    // 0.5; a difference of 0.01 then counts as 0.02.
    if (sides[0] == CLASSIC_BOUND_UNBOUNDED || sides[1] == CLASSIC_BOUND_UNBOUNDED) s->u_span = 0.5;
    if (sides[2] == CLASSIC_BOUND_UNBOUNDED || sides[3] == CLASSIC_BOUND_UNBOUNDED) s->v_span = 0.5;
}

// Tells whether p minus q equals the entry's shift within the tolerance, so the shift must be the
// one of the joint, not a cumulative one. Model-space points are compared coordinate by
// coordinate, parameter points by a distance relative to the spans.
int points_overlap(int ps_flag, const LoopCurveEntry *entry, const double p[3], const double q[3],
                   double tol)
{
    const LoopState *s = &g_state;
    const double du = p[0] - q[0] - entry->u_shift, dv = p[1] - q[1] - entry->v_shift;
    if (!ps_flag) return fabs(du) < tol && fabs(dv) < tol && fabs(p[2] - q[2]) < tol;
    const double su = scale_of(s->u_span), sv = scale_of(s->v_span);
    return sqrt(du * du / (su * su) + dv * dv / (sv * sv)) < tol;
}

// In the parameter plane the distance is a fraction of the surface's spans, with differences
// wrapped round in periodic directions. For a periodic u of span 6, ends at 5.97 and 0.03 differ
// by -5.94, which wraps to 0.06: the distance is 0.01 and the shift -6.
void LoopEndDistance(const double a[3], const double b[3], int ps_flag, LoopEndPairing *out)
{
    const LoopState *s = &g_state;
    double du = b[0] - a[0], dv = b[1] - a[1], dz = b[2] - a[2];
    out->u_shift = out->v_shift = 0;
    if (!ps_flag) {
        out->distance = sqrt(du * du + dv * dv + dz * dz);
        return;
    }
    // On a side collapsed to a point the other parameter does not count.
    if (s->u_sides[0] == CLASSIC_BOUND_DEGENERATE && fabs(a[0] - s->u[0]) < kSideTol &&
        fabs(b[0] - s->u[0]) < kSideTol)
        dv = 0;
    if (s->u_sides[1] == CLASSIC_BOUND_DEGENERATE && fabs(a[0] - s->u[1]) < kSideTol &&
        fabs(b[0] - s->u[1]) < kSideTol)
        dv = 0;
    if ((s->v_sides[0] == CLASSIC_BOUND_DEGENERATE && fabs(a[1] - s->v[0]) < kSideTol &&
         fabs(b[1] - s->v[0]) < kSideTol) ||
        (s->v_sides[1] == CLASSIC_BOUND_DEGENERATE && fabs(a[1] - s->v[1]) < kSideTol &&
         fabs(b[1] - s->v[1]) < kSideTol))
        du = 0;
    // Looking at one side is enough, since LoopLoadSurface marks both sides periodic when either
    // is.
    const bool up = periodic_side(s->u_sides[0]), vp = periodic_side(s->v_sides[0]);
    double ku = 0, kv = 0;
    wrap(du, s->u_span, up, ku);
    wrap(dv, s->v_span, vp, kv);
    const double su = scale_of(s->u_span), sv = scale_of(s->v_span);
    out->distance = sqrt(du * du / (su * su) + dv * dv / (sv * sv));
    // A shift is recorded only for ends that come within 2 percent of the span after wrapping; for
    // ends farther apart it stays 0 although the distance is the wrapped one.
    if (up && s->u_span > 0 && fabs(du) < 0.02 * s->u_span) out->u_shift = ku * s->u_span;
    if (vp && s->v_span > 0 && fabs(dv) < 0.02 * s->v_span) out->v_shift = kv * s->v_span;
}

// Orders two pairings: negative when a is the better, positive when b is. When both ends
// practically meet, distance says little, and the pairing with the smaller periodic shift is
// preferred.
int periodic_dist_compare(int ps_flag, const LoopEndPairing *a, const LoopEndPairing *b)
{
    auto by_distance = [&] {
        return a->distance < b->distance ? -1 : a->distance > b->distance ? 1 : 0;
    };
    if (!ps_flag || a->distance > 0.01 || b->distance > 0.01) return by_distance();
    const LoopState *s = &g_state;
    auto order = [](bool periodic, double x, double y) {
        if (!periodic || fabs(x) == fabs(y)) return 0;
        return fabs(x) < fabs(y) ? 2 : 1;
    };
    // Indexed by 3 * x + y, where 1 means a has the larger shift, 2 the smaller, and 0 no
    // difference; -2 hands the choice back to the distance. If a shifts u by 6 and b does not, x =
    // 1 and y = 0 give 1, so b comes first. Directions that disagree give -2.
    static const int table[9] = {-2, 1, -1, 1, 1, -2, -1, -2, -1};
    const int x = order(periodic_side(s->u_sides[0]), a->u_shift, b->u_shift);
    const int y = order(periodic_side(s->v_sides[0]), a->v_shift, b->v_shift);
    const int r = table[3 * x + y];
    return r == -2 ? by_distance() : r;
}

// Decides the direction of each entry, the shift and state of each joint, and the largest gap.
// Entries are paired where both directions are open, and the chain is then followed for as long as
// the direction of the next entry is known.
void LoopClosure(int32_t surface, int32_t list, double tol, int ps_flag, double *gap)
{
    LoopState *s = &g_state;
    // A result for the same surface and list is returned as it stands; LoopCleanup resets the
    // state and so forces a new computation.
    if (s->state != LOOP_STATE_NONE && s->surface == surface && s->list == list) {
        if (gap) *gap = s->largest_gap;
        return;
    }
    LoopLoad(list, ps_flag);
    int status = 0;
    LoopLoadSurface(surface, &status);
    s->surface = surface;
    VK_SESSION_comment("Begin loop closure determination");
    s->state = LOOP_STATE_CLOSED;
    s->largest_gap = 0;
    // Parameter-plane distances are fractions of the spans, so the caller's tolerance is replaced
    // by a fixed 2 percent.
    if (ps_flag) tol = 0.02;
    const int n = s->count;
    LoopCurveEntry *e = s->entries;
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        LoopEndPairing best;
        if (n == 1) {
            // A single entry can only meet itself, end to start, and is compared without scaling
            // or periodic shift.
            best = pairing(e[i].end_point, e[i].start_point, 0, 0);
        } else {
            LoopEndPairing p[4] = {pairing(e[i].start_point, e[j].start_point, ps_flag, 1),
                                   pairing(e[i].start_point, e[j].end_point, ps_flag, 3),
                                   pairing(e[i].end_point, e[j].start_point, ps_flag, 0),
                                   pairing(e[i].end_point, e[j].end_point, ps_flag, 2)};
            // Insertion sort: ties keep the order above.
            for (int a = 1; a < 4; a++)
                for (int b = a; b > 0 && periodic_dist_compare(ps_flag, &p[b - 1], &p[b]) > 0;
                     b--) {
                    LoopEndPairing t = p[b];
                    p[b] = p[b - 1];
                    p[b - 1] = t;
                }
            best = p[0];
            const LoopEndPairing &second = p[1];
            // The two ends of a periodic curve can coincide, so a match that reverses it says
            // nothing about direction; running forward is then preferred if it ranks second.
            const bool rev_periodic = (reverses_i(best.code) && e[i].periodic) ||
                                      (reverses_j(best.code) && e[j].periodic);
            if (second.code == 0 && rev_periodic) {
                // Two entries that together form a closed loop meet at both ends, so codes 3 and 0
                // both have distance 0 and 3 sorts first. Taking the second keeps both entries
                // running forward.
                best = second;
            } else if (best.code == 3 && (second.code == 0 || (e[i].periodic && second.code == 2) ||
                                          (e[j].periodic && second.code == 1))) {
                best = second;
            }
        }
        const int di = reverses_i(best.code) ? -1 : 1, dj = reverses_j(best.code) ? -1 : 1;
        if (best.distance > s->largest_gap) s->largest_gap = best.distance;
        e[i].u_shift = e[i].v_shift = 0;
        // The shift of a joint is stored with its later entry.
        if (n > 1) e[j].u_shift = best.u_shift, e[j].v_shift = best.v_shift;
        if (best.distance <= tol) {
            orient(e[i], di);
            // The new parameters follow the loop: a reversed entry ends at the start parameter of
            // its curve.
            e[i].new_end_param = di == -1 ? e[i].start_param : e[i].end_param;
            e[i].end_trim = LOOP_TRIM_NEAR;
            if (n > 1) {
                orient(e[j], dj);
                e[j].new_start_param = dj == -1 ? e[j].end_param : e[j].start_param;
                e[j].start_trim = LOOP_TRIM_NEAR;
            } else {
                e[i].new_start_param = di == -1 ? e[i].end_param : e[i].start_param;
                e[i].start_trim = LOOP_TRIM_NEAR;
            }
            joint_states(ps_flag, e[i], e[j], tol, true);
            if (n == 1) e[i].end_state = e[i].start_state;
        } else {
            s->state = LOOP_STATE_OPEN;
        }
        if (n == 1) break;
        if (n == 2) {
            LoopEndPairing other;
            // With two entries the second joint runs back to the first one. Both directions are
            // settled by now if the first joint closed, so only the distance is left to test.
            LoopEndDistance(e[1].end_point, e[0].start_point, ps_flag, &other);
            if (other.distance > s->largest_gap) s->largest_gap = other.distance;
            if (other.distance > tol)
                s->state = LOOP_STATE_OPEN;
            else
                joint_states(ps_flag, e[1], e[0], tol, true);
            break;
        }
        // Follow the chain of entries that have a direction.
        int k = i + 1;
        bool broke = false;
        for (; k < n && e[k].direction != 0; k++) {
            const int next = (k + 1) % n;
            // The direction of entry k is settled, so only its end can join and just two pairings
            // remain: with the start or with the end of the next entry.
            LoopEndPairing p0 = pairing(e[k].end_point, e[next].start_point, ps_flag, 0);
            LoopEndPairing p2 = pairing(e[k].end_point, e[next].end_point, ps_flag, 2);
            // Turning the next entry has to be strictly better. A periodic one is turned only if
            // its start lies out of tolerance.
            const bool take2 = periodic_dist_compare(ps_flag, &p2, &p0) < 0 &&
                               (!e[next].periodic || p0.distance > tol);
            const LoopEndPairing &c = take2 ? p2 : p0;
            if (c.distance > s->largest_gap) s->largest_gap = c.distance;
            e[next].u_shift = c.u_shift;
            e[next].v_shift = c.v_shift;
            if (c.distance > tol) {
                s->state = LOOP_STATE_OPEN;
                broke = true;
                break;
            }
            // An entry that already has a direction, such as the first one when the chain comes
            // round, is not turned again.
            if (e[next].direction == 0) {
                orient(e[next], take2 ? -1 : 1);
                e[next].new_start_param = take2 ? e[next].end_param : e[next].start_param;
                e[next].start_trim = LOOP_TRIM_NEAR;
            }
            joint_states(ps_flag, e[k], e[next], tol, false);
        }
        // The loop adds one to i. After a gap behind entry k, pairing restarts at k + 1; otherwise
        // it goes on at the entry where the chain stopped.
        i = broke ? k : k - 1;
    }
    if (gap) *gap = s->largest_gap;
    if (s->state == LOOP_STATE_OPEN) {
        // For the pairwise intersections the shifts are made cumulative, which places all entries
        // in one continuous stretch of the plane. They are turned back below because the final
        // step expects them per joint.
        if (ps_flag && n > 1) cumulate_from(s, 0);
        for (int k = 0; k < n; k++) {
            int st = 0;
            LoopIntersectPair(&e[k], &e[(k + 1) % n], tol, &st);
        }
        // An entry trimmed at both ends but without a joint takes its direction from the new
        // parameters: 0.2 to 0.8 is forward, 0.8 to 0.2 reversed.
        for (int k = 0; k < n; k++)
            if (e[k].start_state == LOOP_END_NO_JOINT && e[k].end_state == LOOP_END_NO_JOINT &&
                e[k].start_trim != LOOP_TRIM_NONE && e[k].end_trim != LOOP_TRIM_NONE)
                e[k].direction = e[k].new_end_param >= e[k].new_start_param ? 1 : -1;
        if (ps_flag && n > 1) decumulate(s);
    }
    if (ps_flag && n > 1) {
        int touching = 0, at = -1;
        for (int k = 0; k < n; k++)
            if (e[k].end_state == LOOP_END_TOUCH && e[(k + 1) % n].start_state == LOOP_END_TOUCH)
                touching++, at = k;
        // With exactly one touching joint the sums start right behind it, so any jump left over
        // falls on that joint. With none they start at entry 0, and with several the shifts stay
        // per joint.
        if (touching == 1)
            cumulate_from(s, (at + 1) % n);
        else if (touching == 0)
            cumulate_from(s, 0);
    }
    // Turning both of two entries describes the same loop run the other way, so both are set to
    // run forward and their points exchanged back.
    if (n == 2 && e[0].direction == -1 && e[1].direction == -1) {
        for (int k = 0; k < 2; k++) {
            swap_points(e[k].start_point, e[k].end_point);
            e[k].direction = 1;
        }
    }
    VK_SESSION_comment("End loop closure determination");
}

// Returns the state to empty. The heap tables go, and the stored tags and states are cleared with
// them so that later calls do not take old results for current ones.
int LoopCleanup(void)
{
    LoopState *s = &g_state;
    loopx::free_sense_data(s);
    LoopDeleteBound();
    if (s->entries != s->fixed) free(s->entries);
    s->entries = s->fixed;
    s->capacity = 16;
    s->count = 0;
    // A knot pointer may be null, the fixed table or a heap table; only the last may be freed.
    if (s->u_knots && s->u_knots != s->u_fixed) free(s->u_knots);
    if (s->v_knots && s->v_knots != s->v_fixed) free(s->v_knots);
    s->u_knots = s->v_knots = nullptr;
    s->n_u_knots = s->n_v_knots = 0;
    s->knots_surface = 0;
    s->surface = s->list = 0;
    s->data_surface = 0;
    s->state = LOOP_STATE_NONE;
    s->sense = LOOP_STATE_NONE;
    s->sense_surface = s->sense_list = 0;
    s->area = 0;
    s->largest_gap = 0;
    return LOOP_STATE_NONE;
}

// Answers from the result of LoopClosure, which must have been run for the same surface and list;
// otherwise it returns -1. The index is the entry's own, counted from 0 over the loaded entries;
// an unknown one leaves the flag at 0.
int LoopIsCurveReversed(int32_t surface, int32_t list, int index, int *flag)
{
    const LoopState *s = &g_state;
    *flag = 0;
    if (s->state == LOOP_STATE_NONE || s->surface != surface || s->list != list) return -1;
    for (int k = 0; k < s->count; k++)
        if (s->entries[k].index == index) *flag = s->entries[k].direction == -1;
    return 0;
}

} // extern "C"
