// Completion of loops against the surface's parameter box: the clipped box and its knot lists,
// the box boundary as straight parameter-space pieces, the whole box as a loop, an open loop
// completed along the boundary or by chamfer lines, and the test whether a loop runs along
// the box boundary.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "loops.h"

namespace {

// Slack for three tests in this file: whether two boundary pieces are equally near a point,
// whether a stretch of boundary has any length, and whether a curve vertex lies on a box side.
const double kParamEps = 1e-11;

// Stores the knot list of one direction (up to 10 values in the fixed table).
void set_knots(LoopState *s, bool u, const std::vector<double> &k)
{
    // References into the state let one body serve both directions; assigning to them changes the
    // state itself.
    double *&dyn = u ? s->u_knots : s->v_knots;
    int32_t &cap = u ? s->u_capacity : s->v_capacity;
    int32_t &count = u ? s->n_u_knots : s->n_v_knots;
    double *fixed = u ? s->u_fixed : s->v_fixed;
    const int n = (int)k.size();
    // The capacity describes only a heap table. It is 0 while the fixed table is in use, so the
    // next list of more than 10 values gets a new allocation.
    if (n <= 10) {
        if (dyn && dyn != fixed) free(dyn);
        cap = 0;
        dyn = fixed;
    } else if (!dyn || dyn == fixed || cap < n) {
        // Nothing is carried over from the old table, since the whole list is copied in below.
        if (dyn && dyn != fixed) free(dyn);
        dyn = static_cast<double *>(malloc(sizeof(double) * (size_t)n));
        cap = dyn ? n : 0;
    }
    // A failed allocation leaves a count of 0, which LoopLoadKnots takes as not loaded, so it
    // tries again on the next call.
    count = dyn ? n : 0;
    if (dyn) std::copy(k.begin(), k.end(), dyn);
}

// Appends a piece to the boundary table.
void add_piece(LoopState *s, const LoopBoundaryPiece &p)
{
    if (s->n_pieces == s->piece_capacity) {
        const int cap = s->piece_capacity * 2;
        LoopBoundaryPiece *t = static_cast<LoopBoundaryPiece *>(malloc(sizeof(p) * (size_t)cap));
        if (!t) return;
        memcpy(t, s->pieces, sizeof(p) * (size_t)s->n_pieces);
        // The first table is part of the state itself and must not be passed to free; only a table
        // from an earlier doubling is.
        if (s->pieces != s->fixed_pieces) free(s->pieces);
        s->pieces = t;
        s->piece_capacity = cap;
    }
    s->pieces[s->n_pieces++] = p;
}

// One straight stretch of the box boundary in (u, v), run from a to b.
struct Line {
    double a[2], b[2];
};

// The box boundary's lines in counter-clockwise order (sense +1), one per knot span.
std::vector<Line> boundary_lines(const LoopState *s, int sense)
{
    // The number of lines is 2 * (nu - 1) + 2 * (nv - 1). With u knots 0, 1, 2 and v knots 0, 3
    // that gives two lines at the bottom, one on the right, two on top and one on the left, six in
    // all.
    std::vector<Line> out;
    const double *uk = s->u_knots, *vk = s->v_knots;
    const int nu = s->n_u_knots, nv = s->n_v_knots;
    const double u0 = s->box_u[0], u1 = s->box_u[1], v0 = s->box_v[0], v1 = s->box_v[1];
    for (int k = 0; k + 1 < nu; k++) out.push_back({{uk[k], v0}, {uk[k + 1], v0}});
    for (int k = 0; k + 1 < nv; k++) out.push_back({{u1, vk[k]}, {u1, vk[k + 1]}});
    for (int k = nu - 1; k > 0; k--) out.push_back({{uk[k], v1}, {uk[k - 1], v1}});
    for (int k = nv - 1; k > 0; k--) out.push_back({{u0, vk[k]}, {u0, vk[k - 1]}});
    // Only the ends of each line are exchanged here, not the order of the lines. LoopBuildBoundary
    // walks the list from the back for sense -1, and the two together give a connected clockwise
    // chain.
    if (sense < 0)
        for (Line &l : out) std::swap(l.a, l.b);
    return out;
}

// The nearest boundary piece to a point of the parameter plane: index, parameter, distance.
bool nearest_piece(const LoopState *s, const double p[3], int *index, double *t, double *d)
{
    // The curves are listed in table order, so the index the kernel reports can be used directly
    // as an index into the pieces.
    std::vector<int32_t> curves;
    for (int k = 0; k < s->n_pieces; k++) curves.push_back(s->pieces[k].curve2d);
    int found = 0, at = 0;
    double near[3], param[2] = {0, 0};
    if (curves.empty() || kv_framed([&] {
                              return VK_GEOM_range_array_vector((int)curves.size(), curves.data(),
                                                                p, &found, &at, d, near, param);
                          }) != 0 ||
        found != VK_RANGE_FOUND)
        return false;
    *index = at;
    *t = param[0];
    return true;
}

// Distance and parameter of a point to one piece.
bool to_piece(const LoopState *s, int k, const double p[3], double *t, double *d)
{
    // The same query as in nearest_piece, with a list of one curve. The fill uses it to see
    // whether the neighbour of the nearest piece is just as near, as happens at a corner.
    int found = 0, at = 0;
    double near[3], param[2] = {0, 0};
    int32_t c = s->pieces[k].curve2d;
    if (kv_framed([&] {
            return VK_GEOM_range_array_vector(1, &c, p, &found, &at, d, near, param);
        }) != 0 ||
        found != VK_RANGE_FOUND)
        return false;
    *t = param[0];
    return true;
}

// The loop-end or loop-start parameter of an entry as it runs in the loop.
double loop_end_param(const LoopCurveEntry &e)
{
    // Parameters stay as they are on the curve even when an entry runs reversed, so with direction
    // -1 the loop leaves the curve at its start parameter.
    return e.direction == -1 ? e.start_param : e.end_param;
}
double loop_start_param(const LoopCurveEntry &e)
{
    return e.direction == -1 ? e.end_param : e.start_param;
}

// Intersections of two parameter-plane curves inside [a0, a1] and [b0, b1].
int crossings(int32_t a, double a0, double a1, int32_t b, double b0, double b1, int *first_kind)
{
    int n = 0;
    VK_intersect_t *hits = nullptr;
    *first_kind = 0;
    // A failing intersection is reported as no crossing.
    if (kv_framed([&] { return VK_CURVE_intersect_curve(a, b, &n, &hits); }) != 0) return 0;
    int kept = 0;
    for (int k = 0; k < n; k++) {
        // The ranges may be given in falling order, hence min and max; the slack of 1e-9 keeps a
        // hit that lies exactly on an end.
        const bool ina =
            hits[k].t1 >= std::min(a0, a1) - 1e-9 && hits[k].t1 <= std::max(a0, a1) + 1e-9;
        const bool inb =
            hits[k].t2 >= std::min(b0, b1) - 1e-9 && hits[k].t2 <= std::max(b0, b1) + 1e-9;
        if (!ina || !inb) continue;
        // The kind is taken from the first hit that lies inside both ranges, not from the first
        // hit the kernel found. It matters to meets_simply only when exactly one hit is kept.
        if (kept == 0) *first_kind = hits[k].kind;
        kept++;
    }
    if (hits) VK_MEMORY_free(hits);
    return kept;
}

// A chamfer line meets a neighbour acceptably when it meets it at most once, simply, or not at
// all (a line that meets it nowhere does not cross it).
bool meets_simply(int n, int kind) { return n == 0 || (n < 2 && kind == VK_INTERSECT_SIMPLE); }

} // namespace

namespace loopx {

// Builds a line as a quadratic B-spline whose middle vertex is the midpoint, which makes the
// position linear in a parameter running from 0 to 1. From (0, 0) to (2, 0), parameter 0.25 gives
// u = 0.375 * 1 + 0.0625 * 2 = 0.5. The result is a list holding the curve, which the caller has
// to delete, or 0 on failure.
int32_t straight_spcurve(int32_t surface, const double p[2], const double q[2])
{
    const double v[6] = {p[0], p[1], 0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1]), q[0], q[1]};
    static const double knots[6] = {0, 0, 0, 1, 1, 1};
    int32_t list = 0;
    if (KI_crspcu(surface, 2, 3, 3, v, knots, 0, &list) != 0) return 0;
    return list;
}

} // namespace loopx

extern "C" {

// The surface is loaded first because its own range is needed for the clipping. A surface range of
// 0 to 10 in u with -2 to 4 asked for gives a box from 0 to 4; an upper bound not above the lower
// one selects the full range.
void LoopSetBox(int *status, int32_t surface, double u0, double u1, double v0, double v1)
{
    LoopState *s = loop_state();
    LoopLoadSurface(surface, status);
    // A direction without a range given takes the surface's own.
    if (u1 > u0) {
        s->box_u[0] = std::max(u0, s->u[0]);
        s->box_u[1] = std::min(u1, s->u[1]);
    } else {
        s->box_u[0] = s->u[0];
        s->box_u[1] = s->u[1];
    }
    if (v1 > v0) {
        s->box_v[0] = std::max(v0, s->v[0]);
        s->box_v[1] = std::min(v1, s->v[1]);
    } else {
        s->box_v[0] = s->v[0];
        s->box_v[1] = s->v[1];
    }
    s->data_surface = surface;
}

// Splits each direction of the box where the surface has a tangent discontinuity, so that no
// boundary line runs across one. The box has to be set before, as its ends become the first and
// last value of each list.
void LoopLoadKnots(int *status, int32_t surface)
{
    LoopState *s = loop_state();
    if (status) *status = 0;
    if (s->knots_surface == surface && s->n_u_knots > 0 && s->n_v_knots > 0) return;
    int n = 0, ifail = 0, option = CLASSIC_DISCONT_G1;
    int32_t params = 0, kinds = 0;
    endipe_(&surface, &option, &n, &params, &kinds, &ifail);
    // A surface without discontinuities is no error. Both lists then hold only the two box ends,
    // and the boundary has four lines.
    if (ifail == CLASSIC_NONE_FOUND) {
        ifail = 0;
        n = 0;
    }
    if (status) *status = ifail;
    if (ifail != 0) return;
    std::vector<double> ps((size_t)n);
    std::vector<int32_t> ks((size_t)n);
    if (n > 0) {
        int one = 1, fail = 0;
        gtrlli_(&params, &one, &n, ps.data(), &fail);
        gtinli_(&kinds, &one, &n, ks.data(), &fail);
    }
    if (params) KI_delist(params);
    if (kinds) KI_delist(kinds);
    std::vector<double> u = {s->box_u[0]}, v = {s->box_v[0]};
    // An index is sorted rather than the values, so that each parameter stays paired with its
    // kind. The rising order is what makes the comparison with the last stored value below
    // sufficient.
    std::vector<size_t> order((size_t)n);
    for (size_t k = 0; k < order.size(); k++) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ps[a] < ps[b]; });
    for (size_t k : order) {
        std::vector<double> &l = ks[k] == CLASSIC_DISCONT_U ? u : v;
        const double hi = ks[k] == CLASSIC_DISCONT_U ? s->box_u[1] : s->box_v[1];
        if (ks[k] != CLASSIC_DISCONT_U && ks[k] != CLASSIC_DISCONT_V) continue;
        // The strict comparisons drop values outside the box, values on its ends and repeated
        // ones. For a box from 0 to 4, the values 0, 2, 2, 5 leave the list 0, 2, 4.
        if (ps[k] > l.back() && ps[k] < hi) l.push_back(ps[k]);
    }
    u.push_back(s->box_u[1]);
    v.push_back(s->box_v[1]);
    set_knots(s, true, u);
    set_knots(s, false, v);
    s->knots_surface = surface;
}

// Turns the box lines into the table of pieces that the fill and the outer loop work from; box and
// knot lists must be ready. Existing pieces are reused when the surface matches, whatever sense is
// asked for, so both callers drop them with LoopDeleteBound when done.
void LoopBuildBoundary(int32_t surface, int sense)
{
    LoopState *s = loop_state();
    if (s->bound_surface == surface && s->n_pieces > 0) return;
    LoopDeleteBound();
    sense = sense < 0 ? -1 : 1;
    VK_SESSION_comment("Begin outer boundary generation");
    std::vector<Line> lines = boundary_lines(s, sense);
    std::vector<int32_t> lists;
    for (const Line &l : lines) lists.push_back(loopx::straight_spcurve(surface, l.a, l.b));
    const int n = (int)lists.size();
    for (int m = 0; m < n; m++) {
        // For sense -1 the lines are taken last to first: left side upwards, top to the right,
        // right side downwards, bottom to the left.
        const int32_t list = lists[sense > 0 ? m : n - 1 - m];
        int count = 0;
        int32_t *items = nullptr;
        loopx::list_items(list, &count, &items);
        for (int k = 0; k < count; k++) {
            LoopBoundaryPiece p;
            memset(&p, 0, sizeof p);
            int32_t on = 0;
            double iv[2];
            if (kv_framed([&] { return VK_SPCURVE_ask(items[k], &on, &p.curve2d); }) != 0) continue;
            // Each piece carries its untrimmed parameter-plane curve for distance queries and a
            // trimmed curve over the full range for output. An item for which either cannot be had
            // is left out.
            if (KI_encupa(items[k], iv) != 0 || KI_crtrcu(items[k], iv[0], iv[1], &p.trimmed) != 0)
                continue;
            p.start_param = iv[0];
            p.end_param = iv[1];
            add_piece(s, p);
        }
        free(items);
        // Only the list is deleted; the pieces go on using the curves that were in it.
        if (list) KI_delist(list);
    }
    s->bound_surface = surface;
    VK_SESSION_comment("End outer boundary generation");
}

// Deletes the trimmed curves the table still owns and returns to the fixed table. Pieces marked
// kept have handed their curve to a list and are passed over.
void LoopDeleteBound(void)
{
    LoopState *s = loop_state();
    for (int k = 0; k < s->n_pieces; k++)
        if (!s->pieces[k].kept && s->pieces[k].trimmed) KI_delent(s->pieces[k].trimmed);
    if (s->pieces != s->fixed_pieces) free(s->pieces);
    s->pieces = s->fixed_pieces;
    s->piece_capacity = 6;
    s->n_pieces = 0;
    s->bound_surface = 0;
}

// Returns the whole box as a counter-clockwise loop. The steps build on each other: the box bounds
// the knot lists, and the knot lists divide the boundary. The list stays 0 when no piece could be
// made.
void LoopOuterBoundary(int32_t surface, const double u[2], const double v[2], int32_t *list,
                       int *status)
{
    LoopState *s = loop_state();
    *list = 0;
    LoopSetBox(status, surface, u[0], u[1], v[0], v[1]);
    if (status && *status) return;
    LoopLoadKnots(status, surface);
    LoopBuildBoundary(surface, 1);
    if (s->n_pieces > 0 && KI_crlist(VK_LIST_TAG, list) == 0) {
        for (int k = 0; k < s->n_pieces; k++) {
            KI_pttgli(*list, 0, 1, &s->pieces[k].trimmed);
            // The curve now belongs to the list; without this mark LoopDeleteBound below would
            // delete it.
            s->pieces[k].kept = 1;
        }
    }
    LoopDeleteBound();
}

// Works in two passes. The first ties each open end to a place on the boundary; the second writes
// the entries to the list in loop order and puts the boundary stretch between two tied ends after
// the first of them. It needs the joint states from LoopClosure and the pieces from
// LoopBuildBoundary.
void LoopFillFromBoundary(int32_t *list, int *count)
{
    LoopState *s = loop_state();
    *count = 0;
    *list = 0;
    if (KI_crlist(VK_LIST_TAG, list) != 0) return;
    const int n = s->count;
    LoopCurveEntry *e = s->entries;
    for (int k = 0; k < n; k++) e[k].start_trim = e[k].end_trim = LOOP_TRIM_NONE;
    VK_SESSION_comment("Begin generating fills from boundaries");
    const int np = s->n_pieces;
    for (int i = 0; i < n && np > 0; i++) {
        LoopCurveEntry &a = e[i], &b = e[(i + 1) % n];
        if (a.end_state != LOOP_END_NO_JOINT || b.start_state != LOOP_END_NO_JOINT) continue;
        double p[3], q[3], t = 0, d = 0, t2 = 0, d2 = 0;
        int at = 0;
        if (!a.curve2d || KI_enpopc(a.curve2d, loop_end_param(a), p) != 0) continue;
        p[2] = 0;
        if (!nearest_piece(s, p, &at, &t, &d)) continue;
        const int nx = (at + 1) % np;
        // At a corner two pieces are equally near. The end that leaves the loop takes the later
        // piece, so the fill does not begin with a stretch of no length.
        if (to_piece(s, nx, p, &t2, &d2) && d2 <= d + kParamEps) at = nx, t = t2;
        // From here the state holds a piece index instead of a joint code. The second pass tells
        // them apart by sign, which needs the joint codes to be negative.
        a.end_state = at;
        s->pieces[at].connections++;
        // The new parameters are borrowed for the fill and refer to boundary pieces, not to the
        // entry's curve: new_start_param of a is where the fill begins, new_end_param of b where
        // it stops.
        a.new_start_param = t;
        a.start_trim = LOOP_TRIM_NEAR;
        int bt = 0;
        if (!b.curve2d || KI_enpopc(b.curve2d, loop_start_param(b), q) != 0) continue;
        q[2] = 0;
        if (!nearest_piece(s, q, &bt, &t, &d)) continue;
        // The start that the fill runs into prefers the earlier piece at a corner, the mirror of
        // the rule above. When both ends lie on one piece it is left alone, so the fill stays on
        // that piece.
        if (bt != at) {
            const int pv = (bt + np - 1) % np;
            if (to_piece(s, pv, q, &t2, &d2) && d2 <= d + kParamEps) bt = pv, t = t2;
        }
        b.start_state = bt;
        s->pieces[bt].connections++;
        b.new_end_param = t;
        b.end_trim = LOOP_TRIM_NEAR;
    }
    const int32_t surface = s->data_surface;
    for (int i = 0; i < n; i++) {
        LoopCurveEntry &a = e[i], &b = e[(i + 1) % n];
        KI_pttgli(*list, 0, 1, &a.item);
        if (a.end_state < 0 || b.start_state < 0) continue;
        // Walks the pieces in boundary order, wrapping past the last. With four pieces of range 0
        // to 1, from piece 3 at 0.5 to piece 1 at 0.25, it adds 0.5 to 1 of piece 3, all of piece
        // 0 and 0 to 0.25 of piece 1. The step count ends the walk if the target is not met.
        for (int k = a.end_state, steps = 0; steps <= np; k = (k + 1) % np, steps++) {
            LoopBoundaryPiece &p = s->pieces[k];
            const double t0 = k == a.end_state ? a.new_start_param : p.start_param;
            const double t1 = k == b.start_state ? b.new_end_param : p.end_param;
            int32_t copy = 0, sp = 0, tr = 0;
            // The fill is built on a copy of the piece's curve, so the piece's own trimmed curve
            // stays with the table and is deleted with it.
            p.kept = 0;
            if (kv_framed([&] {
                    int rc = VK_ENTITY_copy(p.curve2d, &copy);
                    if (rc == 0) rc = VK_SPCURVE_create(surface, copy, &sp);
                    return rc;
                }) == 0 &&
                t1 - t0 > kParamEps && KI_crtrcu(sp, t0, t1, &tr) == 0) {
                KI_pttgli(*list, 0, 1, &tr);
                (*count)++;
            }
            if (k == b.start_state) break;
        }
    }
    VK_SESSION_comment("End generating fills from boundaries");
}

// The return value is 0 in every case; the caller learns the outcome from new_list, which stays 0
// when the loop is already closed or nothing was filled.
int LoopCompleteBorder(int32_t surface, const double u[2], const double v[2], int32_t list,
                       int sense, double tol, int ps_flag, int32_t *new_list)
{
    LoopState *s = loop_state();
    *new_list = 0;
    double gap = 0;
    LoopClosure(surface, list, tol, ps_flag, &gap);
    if (s->state == LOOP_STATE_CLOSED) return 0;
    int status = 0;
    LoopSetBox(&status, surface, u[0], u[1], v[0], v[1]);
    LoopLoadKnots(&status, surface);
    LoopBuildBoundary(surface, sense);
    int32_t made = 0;
    int count = 0;
    LoopFillFromBoundary(&made, &count);
    // Without a fill the list would hold only the entries that were passed in.
    if (count < 1) {
        if (made) KI_delist(made);
    } else {
        *new_list = made;
    }
    LoopDeleteBound();
    return 0;
}

// Closes each gap with a straight parameter-plane line and returns the number of lines added. A
// gap stays open if its line would cut through either curve it joins.
int LoopCompleteChamfer(int32_t surface, int32_t list, double tol, int32_t *new_list)
{
    LoopState *s = loop_state();
    *new_list = 0;
    double gap = 0;
    LoopClosure(surface, list, tol, 1, &gap);
    if (gap <= tol) return 0;
    // The code below takes each entry from start_param to end_param without looking at its
    // direction, so the loop has to run forward first.
    LoopMakeForward(surface, list);
    LoopLoadSenseData(list, nullptr, surface);
    int32_t out = 0;
    if (KI_crlist(VK_LIST_TAG, &out) != 0) return 0;
    int added = 0;
    const int n = s->count;
    for (int i = 0; i < n; i++) {
        LoopCurveEntry &a = s->entries[i], &b = s->entries[(i + 1) % n];
        KI_pttgli(out, 0, 1, &a.item);
        LoopEndPairing pr;
        LoopEndDistance(a.end_point, b.start_point, 1, &pr);
        if (pr.distance <= tol || !a.curve2d || !b.curve2d) continue;
        double p[3], q[3];
        if (KI_enpopc(a.curve2d, a.end_param, p) != 0 ||
            KI_enpopc(b.curve2d, b.start_param, q) != 0)
            continue;
        int32_t made = 0;
        kv_framed([&] {
            made = loopx::straight_spcurve(surface, p, q);
            return 0;
        });
        int nm = 0;
        if (!made || KI_colist(made, &nm) != 0 || nm != 1) {
            if (made) KI_delist(made);
            continue;
        }
        int32_t line = 0, on = 0, c2 = 0, tr = 0;
        KI_gttgli(made, 1, 1, &line);
        KI_delist(made);
        if (kv_framed([&] { return VK_SPCURVE_ask(line, &on, &c2); }) != 0) continue;
        int kind = 0;
        // The joining line runs from 0 to 1. Meeting the neighbour once at the shared end is
        // expected; a second hit or one of another kind rejects the line.
        int hits = crossings(c2, 0, 1, a.curve2d, a.start_param, a.end_param, &kind);
        if (!meets_simply(hits, kind)) continue;
        hits = crossings(c2, 0, 1, b.curve2d, b.start_param, b.end_param, &kind);
        if (!meets_simply(hits, kind)) continue;
        if (KI_crtrcu(line, 0, 1, &tr) != 0) continue;
        KI_pttgli(out, 0, 1, &tr);
        added++;
    }
    if (added == 0) {
        KI_delist(out);
        out = 0;
    }
    *new_list = out;
    return added;
}

// Tests control vertices instead of points on the curve: a B-spline with positive weights stays
// within the hull of its vertices, so if they all lie on one side of the box, the curve does too.
// A loop without entries passes.
int LoopIsBorder(int32_t surface, int32_t list, const double u[2], const double v[2], int *result)
{
    (void)surface;
    LoopState *s = loop_state();
    // The box is drawn in by the slack, so a vertex exactly on a side counts as outside and sets
    // that side's bit.
    const double u0 = u[0] + kParamEps, u1 = u[1] - kParamEps, v0 = v[0] + kParamEps,
                 v1 = v[1] - kParamEps;
    LoopLoad(list, 1);
    *result = 1;
    for (int k = 0; k < s->count && *result == 1; k++) {
        VK_BCURVE_sf_t b;
        memset(&b, 0, sizeof b);
        const int32_t c2 = s->entries[k].curve2d;
        if (!c2 || kv_framed([&] { return VK_BCURVE_ask(c2, &b); }) != 0) {
            *result = 0;
            break;
        }
        // One bit per side, and the AND over the vertices keeps the sides they all share. In a
        // unit box the vertices (0, 0), (0.5, 0), (1, 0) have codes 5, 4 and 6, which leaves 4,
        // the lower v side.
        int common = 15;
        for (int m = 0; m < b.n_vertices; m++) {
            const double *x = b.vertex + m * b.vertex_dim;
            // Rational vertices are stored multiplied by their weight, which comes last, so they
            // are divided by it before the comparison.
            const double w = b.is_rational ? x[b.vertex_dim - 1] : 1.0;
            const double pu = x[0] / w, pv = x[1] / w;
            const int code =
                (pu < u0 ? 1 : 0) | (pu > u1 ? 2 : 0) | (pv < v0 ? 4 : 0) | (pv > v1 ? 8 : 0);
            common &= code;
        }
        // A curve without vertices would leave all four bits set and pass, so it is tested
        // separately.
        if (b.n_vertices == 0 || common == 0) *result = 0;
        VK_MEMORY_free(b.vertex);
        VK_MEMORY_free(b.knot);
        VK_MEMORY_free(b.knot_mult);
    }
    return *result;
}

} // extern "C"
