// Points of a surface over a coarse grid of its parameter range: the seeds from which our own
// steps look for the points of the surface nearest to a point. A grid is built from the
// surface's values alone, so whatever is found from it depends on nothing searched before.
#pragma once

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace kv {

// Grid points the grids kept hold at most, over all of them, and the most lines a grid has
// along either direction of its surface.
constexpr size_t GRID_POINTS_KEPT = size_t(1) << 16;
constexpr int MOST_GRID_LINES = 33;

struct SeedGrid {
    Handle(Geom_Surface) surface;
    int nu = 0, nv = 0;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    // The grid's points where the surface has a sound parameter plane (the steps cannot start
    // where a row of poles collapses to a point), and each one's place in the grid.
    std::vector<gp_Pnt> points;
    std::vector<int> at; // i * nv + j for the point at u line i and v line j
    // The surface's point and derivatives to the second order at the grid points (by index into
    // points) our steps have started from, kept for the next start there: they are the same
    // whatever point the steps look for.
    struct Second {
        gp_Pnt q;
        gp_Vec su, sv, suu, svv, suv;
    };
    mutable std::unordered_map<size_t, Second> started;
};

// Whether the derivatives span a parameter plane the steps can solve in: their cross product is
// not lost beside the larger of them (where a row of poles collapses, one derivative is
// round-off of the other's size).
bool sound_plane(const gp_Vec &du, const gp_Vec &dv);

// The seed grid of a surface, built on first use and kept while the grids of the surfaces asked
// about since fit within a bound of points; null where the surface's range is unbounded. The
// grid given stays until the next call.
const SeedGrid *seed_grid(const Handle(Geom_Surface) & s);

// Grids of one's own, for work away from the grids kept (on the pool's threads): the grid kept
// for the surface, if any, without making it the latest used; and a grid built anew from the
// surface alone, which touches nothing kept (false where the surface's range is unbounded).
const SeedGrid *kept_seed_grid(const Handle(Geom_Surface) & s);
bool build_seed_grid(const Handle(Geom_Surface) & s, SeedGrid &g);

// Lets go of every grid kept, before work that takes much memory of its own (a grid is built
// again from the surface's values when asked for).
void seed_grids_let_go();

// The grids kept now, the points they hold, and the grids built since the process started.
void seed_grids(size_t &held, size_t &points, size_t &made);

// The parameters of the grid's point k (an index into points).
void seed_uv(const SeedGrid &g, size_t k, double &u, double &v);

// The seed grid of a surface our steps are worth taking on: one the library searches over a
// grid (not a plane or a quadric, whose points it finds in closed form); else null.
const SeedGrid *grid_if_searched(const Handle(Geom_Surface) & s);

// certified_curve_gap and own_curve_gap over a grid given: they read the grid's surface and
// the curve, and write only the grid's starts.
bool certified_curve_gap_on(const SeedGrid &g, const Handle(Geom_Curve) & c, double a, double b,
                            double &gap);
bool own_curve_gap_on(const SeedGrid &g, const Handle(Geom_Curve) & c, double a, double b,
                      double &gap);

} // namespace kv
