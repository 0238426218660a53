// The surface analyses that first-time projections of edges run with. The projection of each edge
// used to make an analysis of its own, and with it the analysis's search grid, bound iso-lines,
// closure and singularities, all of which follow from the surface alone. What an analysis keeps
// from one search to the next is set by its first whole-surface search (the grid's margins and
// tolerances), and a projection makes every search at its own precision: so an analysis kept by
// the surface's values and that precision answers a later projection exactly as a new one would.
// One is kept, for the surface the projections are being made on: a face's edges are projected
// one after another onto its surface, and each analysis holds a grid of the surface's points,
// so the one kept goes when projections move to another surface and when the shape is built.
#include "kv_model.hpp"

#include <ShapeAnalysis_Surface.hxx>
#include <gp.hxx>

namespace kv {

namespace {

struct Kept {
    Handle(Geom_Surface) surface; // the object asked for, held so its address stays its own
    double precision = 0;
    bool in_millimetres = false;
    Handle(ShapeAnalysis_Surface) analysis;
};

Kept &kept()
{
    static Kept k;
    return k;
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
    Kept &k = kept();
    if (k.analysis.IsNull() || k.surface != surface || k.precision != precision ||
        k.in_millimetres != in_millimetres)
        k = {surface, precision, in_millimetres,
             new ShapeAnalysis_Surface(analysed(surface, in_millimetres))};
    return k.analysis;
}

void drop_projection_analyses() { kept() = {}; }

} // namespace kv
