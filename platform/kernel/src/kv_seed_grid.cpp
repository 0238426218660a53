// The seed grids of surfaces: a coarse grid of each surface's own points, kept for the surfaces
// asked about last, within a number of points.
#include "kv_seed_grid.hpp"
#include "kv_model.hpp"

#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <unordered_map>

namespace kv {

namespace {

// Grid points kept at once, over all grids (28 bytes each: a point and its place). The body
// check and the repair walk a body's faces in turn, each face on a surface of its own, and come
// back to the first face after the last: the grids of a whole body's surfaces must fit, or each
// one is let go just before it is asked for again. The grid asked about last is kept whatever
// its size.
constexpr size_t POINT_CAP = GRID_POINTS_KEPT;

// The grids kept, the latest used last, and each one's place by its surface; each grid holds
// its surface alive, so no other surface takes its address while it is kept.
struct Grids {
    std::list<SeedGrid> lru;
    std::unordered_map<const Geom_Surface *, std::list<SeedGrid>::iterator> of;
    size_t points = 0;
};

// Grid lines along one direction: two per knot span of a B-surface, within bounds.
int lines_along(int spans) { return std::clamp(2 * spans + 1, 9, MOST_GRID_LINES); }

// Builds the seed grid of a surface, of the points where it has a sound parameter plane; false
// where its range is unbounded.
bool build_grid(const Handle(Geom_Surface) & s, SeedGrid &g)
{
    s->Bounds(g.u0, g.u1, g.v0, g.v1);
    for (double b : {g.u0, g.u1, g.v0, g.v1})
        if (!std::isfinite(b) || std::abs(b) >= Precision::Infinite()) return false;
    g.nu = g.nv = 17;
    if (Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s); !b.IsNull()) {
        g.nu = lines_along(b->NbUKnots() - 1);
        g.nv = lines_along(b->NbVKnots() - 1);
    }
    g.surface = s;
    for (int i = 0; i < g.nu; i++)
        for (int j = 0; j < g.nv; j++) {
            gp_Pnt q;
            gp_Vec du, dv;
            try {
                s->D1(g.u0 + (g.u1 - g.u0) * i / (g.nu - 1), g.v0 + (g.v1 - g.v0) * j / (g.nv - 1),
                      q, du, dv);
            } catch (const Standard_Failure &) {
                continue; // no derivatives there (an offset of a surface with a pole): no seed
            }
            if (!sound_plane(du, dv)) continue;
            g.points.push_back(q);
            g.at.push_back(i * g.nv + j);
        }
    return true;
}

Grids &kept_grids()
{
    // Destroyed at exit, so that nothing the grids hold is left to the leak checker.
    static Grids k;
    return k;
}

size_t grids_made = 0; // since the process started

} // namespace

bool sound_plane(const gp_Vec &du, const gp_Vec &dv)
{
    const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv);
    return a * c - b * b > 1e-12 * (a + c) * (a + c);
}

const SeedGrid *seed_grid(const Handle(Geom_Surface) & s)
{
    Grids &k = kept_grids();
    if (auto it = k.of.find(s.get()); it != k.of.end()) {
        k.lru.splice(k.lru.end(), k.lru, it->second);
        return &k.lru.back();
    }
    SeedGrid g;
    if (!build_grid(s, g)) return nullptr;
    grids_made++;
    k.points += g.points.size();
    k.lru.push_back(std::move(g));
    k.of[s.get()] = std::prev(k.lru.end());
    while (k.points > POINT_CAP && k.lru.size() > 1) {
        k.points -= k.lru.front().points.size();
        k.of.erase(k.lru.front().surface.get());
        k.lru.pop_front();
    }
    return &k.lru.back();
}

bool build_seed_grid(const Handle(Geom_Surface) & s, SeedGrid &g) { return build_grid(s, g); }

const SeedGrid *kept_seed_grid(const Handle(Geom_Surface) & s)
{
    const Grids &k = kept_grids();
    auto it = k.of.find(s.get());
    return it == k.of.end() ? nullptr : &*it->second;
}

void seed_grids_let_go() { kept_grids() = Grids(); }

void seed_grids(size_t &held, size_t &points, size_t &made)
{
    held = kept_grids().lru.size();
    points = kept_grids().points;
    made = grids_made;
}

void seed_uv(const SeedGrid &g, size_t k, double &u, double &v)
{
    u = g.u0 + (g.u1 - g.u0) * double(g.at[k] / g.nv) / (g.nu - 1);
    v = g.v0 + (g.v1 - g.v0) * double(g.at[k] % g.nv) / (g.nv - 1);
}

const SeedGrid *grid_if_searched(const Handle(Geom_Surface) & s)
{
    return s.IsNull() || closed_form(s) ? nullptr : seed_grid(s);
}

} // namespace kv
