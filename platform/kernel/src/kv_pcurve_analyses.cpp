// The surface analyses that first-time projections of edges run with. The projection of each edge
// used to make an analysis of its own, and with it the analysis's search grid, bound iso-lines,
// closure and singularities, all of which follow from the surface alone. What an analysis keeps
// from one search to the next is set by its first whole-surface search (the grid's margins and
// tolerances), and a projection makes every search at its own precision: so an analysis kept by
// the surface's values and that precision answers a later projection exactly as a new one would.
// One is kept for each of the two kinds of projection, for the surface they are being made on: a
// face's edges are projected one after another onto its surface, its B-curves in millimetres and
// its other curves (and seams) in place, in no particular order, so one analysis for both kinds
// would be made again at every change of kind. Each analysis holds a grid of the surface's
// points, so the one kept for a kind goes when its projections move to another surface, and both
// go when the shape is built.
#include "kv_model.hpp"
#include "kv_pcurve_scaled.hpp"

#include <ShapeAnalysis_Surface.hxx>
#include <gp.hxx>

namespace kv {

namespace {

struct Kept {
    Handle(Geom_Surface) surface; // the object asked for, held so its address stays its own
    double precision = 0;
    Handle(ShapeAnalysis_Surface) analysis;
};

// The analysis kept for projections in place and the one for projections in millimetres.
Kept &kept(bool in_millimetres)
{
    static Kept k[2];
    return k[in_millimetres];
}

// The surface, or a copy of it scaled from the kernel's metres to millimetres.
Handle(Geom_Surface) analysed(const Handle(Geom_Surface) & surface, bool in_millimetres)
{
    if (!in_millimetres) return surface;
    Handle(Geom_Surface) s = Handle(Geom_Surface)::DownCast(surface->Copy());
    s->Scale(gp::Origin(), 1000);
    return s;
}

} // namespace

Handle(ShapeAnalysis_Surface)
    projection_analysis(const Handle(Geom_Surface) & surface, double precision, bool in_millimetres)
{
    Kept &k = kept(in_millimetres);
    if (k.analysis.IsNull() || k.surface != surface || k.precision != precision)
        k = {surface, precision, new ShapeAnalysis_Surface(analysed(surface, in_millimetres))};
    return k.analysis;
}

Handle(ShapeAnalysis_Surface) new_scaled_analysis(const Handle(Geom_Surface) & surface)
{
    return new ShapeAnalysis_Surface(analysed(surface, true));
}

void drop_projection_analyses()
{
    kept(false) = {};
    kept(true) = {};
}

} // namespace kv
