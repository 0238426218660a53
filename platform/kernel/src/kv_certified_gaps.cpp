// Gaps of curves and points that lie on their surface, settled by our own steps without the
// library's whole-surface search.
//
// Every use of a gap compares it with a tolerance of at least DEFAULT_TOL, so the exact value of
// a gap far below it never reaches the model. A point of the surface found by our own steps
// (each kept inside the parameter range) bounds the least distance from above:
// where every sample of a curve, and points between the samples, have such a point within
// CERTIFIED, the curve provably lies that close to the surface at all of them, and the bound is
// the gap. Anywhere else the caller measures as before. The seeds come from a coarse grid of the
// surface's own points, so a bound depends on the values of curve and surface alone, never on
// what was searched before.
#include "kv_affine_patch.hpp"
#include "kv_model.hpp"
#include "kv_seed_grid.hpp"

#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

namespace {

// The steps stop this close: a gap settled is at most this (well within CERTIFIED).
constexpr double SETTLED = CERTIFIED / 4;

// Parameters of the grid point nearest p; false where the grid has none.
bool nearest_seed(const SeedGrid &g, const gp_Pnt &p, double &u, double &v)
{
    size_t best = 0;
    double least = HUGE_VAL;
    for (size_t k = 0; k < g.points.size(); k++)
        if (const double d = g.points[k].SquareDistance(p); d < least) {
            least = d;
            best = k;
        }
    if (g.points.empty()) return false;
    seed_uv(g, best, u, v);
    return true;
}

// Gauss-Newton steps from (su, sv), each kept inside the range, to a point of the surface within
// CERTIFIED of p, into (u, v) and dist: they stop within SETTLED, or where they settle. The
// steps leave out the surface's curvature, so they need no more than a sound parameter plane to
// start, far from the foot as well; near a point of the surface they converge as Newton's do.
bool settles(const SeedGrid &g, const gp_Pnt &p, double su, double sv, double &u, double &v,
             double &dist)
{
    double fu = std::clamp(su, g.u0, g.u1), fv = std::clamp(sv, g.v0, g.v1);
    for (int i = 0; i < 12; i++) {
        gp_Pnt q;
        gp_Vec du, dv;
        g.surface->D1(fu, fv, q, du, dv);
        const gp_Vec r(p, q);
        bool still = r.Magnitude() <= SETTLED;
        double nu = fu, nv = fv;
        if (!still) {
            if (!sound_plane(du, dv)) return false;
            const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv), det = a * c - b * b;
            const double gu = r.Dot(du), gv = r.Dot(dv);
            nu = std::clamp(fu + (b * gv - c * gu) / det, g.u0, g.u1);
            nv = std::clamp(fv + (b * gu - a * gv) / det, g.v0, g.v1);
            still = (du * (nu - fu) + dv * (nv - fv)).Magnitude() < SETTLED / 16;
        }
        // Settled: the point evaluated is the answer, within CERTIFIED or not at all.
        if (still) {
            if (!(r.Magnitude() <= CERTIFIED)) return false;
            u = fu;
            v = fv;
            dist = r.Magnitude();
            return true;
        }
        fu = nu;
        fv = nv;
    }
    return false;
}

// A point of the surface within CERTIFIED of p, from the seed (u, v) and, failing that, from the
// grid's nearest point: its parameters replace the seed and its distance goes to dist.
bool certified_foot(const SeedGrid &g, const gp_Pnt &p, double &u, double &v, double &dist)
{
    if (settles(g, p, u, v, u, v, dist)) return true;
    double gu, gv;
    return nearest_seed(g, p, gu, gv) && (gu != u || gv != v) && settles(g, p, gu, gv, u, v, dist);
}

// The certified gap of [a, b] of the curve over the surface's seed grid.
bool curve_gap_certified(const SeedGrid &g, const Handle(Geom_Curve) & c, double a, double b,
                         double &gap)
{
    // The gap measure's samples and three points between each two of them.
    constexpr int POINTS = 4 * GAP_SAMPLES;
    double u, v, d, last_u = 0, last_v = 0;
    if (!nearest_seed(g, c->Value(a), u, v)) return false;
    gap = 0;
    for (int i = 0; i <= POINTS; i++) {
        // Seeded where the feet so far lead: on from the last one by the step before it.
        double su = u, sv = v;
        if (i > 1) {
            su += u - last_u;
            sv += v - last_v;
        }
        last_u = u;
        last_v = v;
        if (!certified_foot(g, c->Value(a + (b - a) * i / POINTS), su, sv, d)) return false;
        u = su;
        v = sv;
        gap = std::max(gap, d);
    }
    return true;
}

} // namespace

bool certified_curve_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                         double b, double &gap)
{
    try {
        const SeedGrid *g = grid_if_searched(s);
        return g && certified_curve_gap_on(*g, c, a, b, gap);
    } catch (const Standard_Failure &) {
        return false;
    }
}

bool certified_curve_gap_on(const SeedGrid &g, const Handle(Geom_Curve) & c, double a, double b,
                            double &gap)
{
    try {
        if (c.IsNull()) return false;
        // On a B-surface whose map is affine each point's foot comes from the map, exact: the
        // gap is settled where every one lies inside the parameter range within CERTIFIED,
        // first by the points whose hull holds the piece (a bound of the whole piece from a few
        // points), else by samples. The grid's surface has the values of the one asked about,
        // so the map is the same.
        AffineMap map;
        if (affine_map_of(g.surface, map) &&
            ((affine_hull_gap(map, g.surface, c, a, b, gap) && gap <= CERTIFIED) ||
             (affine_curve_gap(map, g.surface, c, a, b, 4 * GAP_SAMPLES, gap) && gap <= CERTIFIED)))
            return true;
        return curve_gap_certified(g, c, a, b, gap);
    } catch (const Standard_Failure &) {
        return false; // derivatives undefined on the way: the caller measures as before
    }
}

bool certified_point_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &gap)
{
    try {
        const SeedGrid *g = grid_if_searched(s);
        double u, v;
        return g && nearest_seed(*g, p, u, v) && certified_foot(*g, p, u, v, gap);
    } catch (const Standard_Failure &) {
        return false;
    }
}

} // namespace kv
