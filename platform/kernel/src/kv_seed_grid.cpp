// The seed grids of surfaces: a coarse grid of each surface's own points, kept for the surfaces
// asked about last.
#include "kv_seed_grid.hpp"
#include "kv_model.hpp"

#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Grids kept at once (the latest used last); each holds its surface alive.
constexpr size_t GRID_CAP = 16;

// Grid lines along one direction: two per knot span of a B-surface, within bounds.
int lines_along(int spans) { return std::clamp(2 * spans + 1, 9, 33); }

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

} // namespace

bool sound_plane(const gp_Vec &du, const gp_Vec &dv)
{
    const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv);
    return a * c - b * b > 1e-12 * (a + c) * (a + c);
}

const SeedGrid *seed_grid(const Handle(Geom_Surface) & s)
{
    // Destroyed at exit, so that nothing the grids hold is left to the leak checker.
    static std::vector<SeedGrid> grids;
    for (size_t i = 0; i < grids.size(); i++)
        if (grids[i].surface == s) {
            std::rotate(grids.begin() + long(i), grids.begin() + long(i) + 1, grids.end());
            return &grids.back();
        }
    SeedGrid g;
    if (!build_grid(s, g)) return nullptr;
    if (grids.size() >= GRID_CAP) grids.erase(grids.begin());
    grids.push_back(std::move(g));
    return &grids.back();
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
