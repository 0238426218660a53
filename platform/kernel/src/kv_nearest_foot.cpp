// The point of a surface nearest to a point, found by our own steps from the seed grid, and the
// gap measures of curves and points off their surface built on it.
//
// A gap is the least distance of a point from its surface. Where our steps and the library's
// whole-surface search settle on the same foot, their distances agree to round-off: the distance
// is stationary at the foot, so a parameter error moves it only at second order. The steps start
// from every local least of the distance over the seed grid (and from the foot of the sample
// before), each step kept inside the parameter range; a point past the range's edge has its
// nearest point on the edge, where the steps go on along the edge alone. Where any descent does
// not settle, the caller measures with the library's searches as before.
#include "kv_model.hpp"
#include "kv_seed_grid.hpp"

#include <Standard_Failure.hxx>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kv {

namespace {

// A point of the surface: its parameters and its squared distance from the point asked about.
struct Foot {
    double u, v, e;
};

// The seeds tried at most from the grid (its local leasts, the nearest first).
constexpr size_t SEEDS = 8;

// The surface's point, derivatives and residual at (u, v).
struct Local {
    gp_Pnt q;
    gp_Vec su, sv, suu, svv, suv, r;
};

Local local_at(const SeedGrid &g, const gp_Pnt &p, double u, double v)
{
    Local l;
    g.surface->D2(u, v, l.q, l.su, l.sv, l.suu, l.svv, l.suv);
    l.r = gp_Vec(p, l.q);
    return l;
}

// The same at the grid point k, which lies at (u, v): its derivatives are asked of the surface
// once and kept in the grid.
Local local_at_seed(const SeedGrid &g, const gp_Pnt &p, size_t k, double u, double v)
{
    auto it = g.started.find(k);
    if (it == g.started.end()) {
        const Local l = local_at(g, p, u, v);
        it = g.started.emplace(k, SeedGrid::Second{l.q, l.su, l.sv, l.suu, l.svv, l.suv}).first;
    }
    const SeedGrid::Second &d = it->second;
    return {d.q, d.su, d.sv, d.suu, d.svv, d.suv, gp_Vec(p, d.q)};
}

// The step from (u, v) towards the foot: Newton's on the squared distance where its Hessian is
// positive, else Gauss-Newton's, else along the one direction the surface moves in (where a row
// of poles collapses); along the range's edge alone where the descent leaves the range there (a
// fixed direction). A direction in which the surface does not move takes no step: its points
// are one point. False where no step can be solved for.
bool step_from(const SeedGrid &g, const Local &l, double u, double v, double &du, double &dv)
{
    const double gu = l.r.Dot(l.su), gv = l.r.Dot(l.sv);
    const bool fix_u = (u <= g.u0 && gu > 0) || (u >= g.u1 && gu < 0);
    const bool fix_v = (v <= g.v0 && gv > 0) || (v >= g.v1 && gv < 0);
    const double a = l.su.Dot(l.su), b = l.su.Dot(l.sv), c = l.sv.Dot(l.sv);
    const double huu = a + l.r.Dot(l.suu), huv = b + l.r.Dot(l.suv), hvv = c + l.r.Dot(l.svv);
    du = dv = 0;
    if (fix_u && fix_v) return true;
    if (!fix_u && !fix_v) {
        double det = huu * hvv - huv * huv;
        if (huu > 0 && det > 1e-12 * a * c) {
            du = (huv * gv - hvv * gu) / det;
            dv = (huv * gu - huu * gv) / det;
            return true;
        }
        if (sound_plane(l.su, l.sv)) {
            det = a * c - b * b;
            du = (b * gv - c * gu) / det;
            dv = (b * gu - a * gv) / det;
            return true;
        }
    }
    // One direction: the free one, or where the plane is not sound the one the surface moves in.
    const bool along_v = fix_u || (!fix_v && c > a);
    const double h = along_v ? (hvv > 0 ? hvv : c) : (huu > 0 ? huu : a);
    const double grad = along_v ? gv : gu;
    if (!(h > 0)) return grad == 0 || (along_v ? c : a) == 0;
    (along_v ? dv : du) = -grad / h;
    return true;
}

// Whether two parameters are the same number, bit for bit (the surface's value at either is
// the same).
bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Descends from (u, v) to a least of the distance from p, each step kept inside the range and
// halved until the distance does not grow. False where the steps do not settle.
//
// A halved step can land where a trial before it did (the step is below the parameters'
// round-off, or held at the range's edge), or back on the foot itself: the surface's value
// there is known, and is not asked for again.
//
// The start is the grid's point k where k is not NONE (its derivatives are kept in the grid).
constexpr size_t NONE = size_t(-1);

bool descend(const SeedGrid &g, const gp_Pnt &p, double u, double v, size_t k, Foot &f)
{
    const double settled = 1e-13 * std::max(1.0, p.XYZ().Modulus());
    f = {std::clamp(u, g.u0, g.u1), std::clamp(v, g.v0, g.v1), 0};
    Local l = k == NONE ? local_at(g, p, f.u, f.v) : local_at_seed(g, p, k, f.u, f.v);
    f.e = l.r.SquareMagnitude();
    bool valued = false; // whether f.e is of the surface's value at f (the start's is of D2's)
    for (int i = 0; i < 40; i++) {
        double du, dv;
        if (!step_from(g, l, f.u, f.v, du, dv)) return false;
        double nu = 0, nv = 0, e = HUGE_VAL;
        for (int h = 0; h < 30 && !(e <= f.e); h++, du /= 2, dv /= 2) {
            const double tu = nu, tv = nv;
            nu = std::clamp(f.u + du, g.u0, g.u1);
            nv = std::clamp(f.v + dv, g.v0, g.v1);
            if (h > 0 && same(nu, tu) && same(nv, tv)) continue; // the trial before's distance
            e = valued && same(nu, f.u) && same(nv, f.v)
                    ? f.e
                    : g.surface->Value(nu, nv).SquareDistance(p);
        }
        if (!(e <= f.e)) return true; // no step lowers the distance: settled
        const double moved = (l.su * (nu - f.u) + l.sv * (nv - f.v)).Magnitude();
        f = {nu, nv, e};
        valued = true;
        if (moved < settled) return true;
        l = local_at(g, p, f.u, f.v);
    }
    return false;
}

// Indices of the grid's points whose distance from p is least among their grid neighbours,
// the nearest first, at most SEEDS of them.
//
// The distances lie on the grid widened by a line of HUGE_VAL all round, as do the places of
// points the grid leaves out, so that every point has its eight neighbours at fixed offsets: a
// place past the edge or left out is no nearer than any point, as if it were not there.
std::vector<size_t> least_seeds(const SeedGrid &g, const gp_Pnt &p)
{
    const int w = g.nv + 2;
    // Kept between calls on each thread: a grid's worth of distances and the places of its
    // points.
    thread_local std::vector<double> e;
    thread_local std::vector<int> place;
    e.assign(size_t(g.nu + 2) * w, HUGE_VAL);
    place.resize(g.points.size());
    // The points come line by line (at grows), so the line i of each is counted on, not divided.
    for (size_t k = 0, i = 0; k < g.points.size(); k++) {
        while (size_t(g.at[k]) >= (i + 1) * g.nv) i++;
        place[k] = g.at[k] + 2 * int(i) + w + 1; // (i + 1) * w + (j + 1)
        e[place[k]] = g.points[k].SquareDistance(p);
    }
    const int ring[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    std::vector<size_t> seeds;
    for (size_t k = 0; k < g.points.size(); k++) {
        const double *c = &e[place[k]];
        bool least = true;
        for (int o : ring)
            if (!(*c <= c[o])) {
                least = false;
                break;
            }
        if (least) seeds.push_back(k);
    }
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](size_t x, size_t y) { return e[place[x]] < e[place[y]]; });
    if (seeds.size() > SEEDS) seeds.resize(SEEDS);
    return seeds;
}

} // namespace

// The nearest point of the surface to p: the least of the descents from the grid's local leasts
// and from (u, v) when seeded; its parameters go to (u, v) and its distance to dist. False where
// the grid has no point or some descent does not settle.
bool nearest_foot(const SeedGrid &g, const gp_Pnt &p, bool seeded, double &u, double &v,
                  double &dist)
{
    Foot best{0, 0, HUGE_VAL}, f;
    if (seeded) {
        if (!descend(g, p, u, v, NONE, f)) return false;
        best = f;
    }
    for (size_t k : least_seeds(g, p)) {
        double su, sv;
        seed_uv(g, k, su, sv);
        if (!descend(g, p, su, sv, k, f)) return false;
        if (f.e < best.e) best = f;
    }
    if (!(best.e < HUGE_VAL)) return false;
    u = best.u;
    v = best.v;
    dist = std::sqrt(best.e);
    return true;
}

namespace {

// The measure's value with the nearest points our steps find; false where a step does not settle.
bool curve_gap_by_feet(const SeedGrid &g, const Handle(Geom_Curve) & c, double a, double b,
                       double &gap)
{
    constexpr int N = GAP_SAMPLES;
    double d[N + 1], fu[N + 1], fv[N + 1], u = 0, v = 0;
    for (int i = 0; i <= N; i++) {
        if (!nearest_foot(g, c->Value(a + (b - a) * i / N), i > 0, u, v, d[i])) return false;
        fu[i] = u;
        fv[i] = v;
    }
    // The largest inner sample refined at the top of the parabola through it and its neighbours.
    const int top = int(std::max_element(d, d + N + 1) - d);
    gap = d[top];
    if (top == 0 || top == N) return true;
    double shift, peak;
    if (!parabola_peak(d, top, shift)) return true;
    u = fu[top];
    v = fv[top];
    if (!nearest_foot(g, c->Value(a + (b - a) * (top + shift) / N), true, u, v, peak)) return false;
    gap = std::max(gap, peak);
    return true;
}

} // namespace

bool own_curve_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a, double b,
                   double &gap)
{
    try {
        const SeedGrid *g = grid_if_searched(s);
        return g && own_curve_gap_on(*g, c, a, b, gap);
    } catch (const Standard_Failure &) {
        return false;
    }
}

bool own_curve_gap_on(const SeedGrid &g, const Handle(Geom_Curve) & c, double a, double b,
                      double &gap)
{
    try {
        return !c.IsNull() && curve_gap_by_feet(g, c, a, b, gap);
    } catch (const Standard_Failure &) {
        // Derivatives undefined on the way: the library's searches measure instead.
        return false;
    }
}

bool own_surface_foot(const Handle(Geom_Surface) & s, const gp_Pnt &p, bool seeded, double &u,
                      double &v, double &dist)
{
    try {
        const SeedGrid *g = grid_if_searched(s);
        return g && nearest_foot(*g, p, seeded, u, v, dist);
    } catch (const Standard_Failure &) {
        return false;
    }
}

bool own_point_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &gap)
{
    double u = 0, v = 0;
    return own_surface_foot(s, p, false, u, v, gap);
}

} // namespace kv
