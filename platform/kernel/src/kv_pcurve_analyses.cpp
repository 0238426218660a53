// The surface analyses that first-time projections of edges run with. The projection of each edge
// used to make an analysis of its own, and with it the analysis's search grid, bound iso-lines,
// closure and singularities, all of which follow from the surface alone. What an analysis keeps
// from one search to the next is set by its first whole-surface search (the grid's margins and
// tolerances), and a projection makes every search at its own precision: so an analysis kept by
// the surface's values and that precision answers a later projection exactly as a new one would.
// A few are kept, most recently used first: a face's edges are projected one after another onto
// its surface, and each analysis holds a grid of the surface's points.
#include "kv_model.hpp"

#include <ShapeAnalysis_Surface.hxx>
#include <gp.hxx>

#include <deque>

namespace kv {

namespace {

struct Kept {
    Handle(Geom_Surface) surface; // the object asked for, held so its address stays its own
    double precision = 0;
    bool in_millimetres = false;
    Handle(ShapeAnalysis_Surface) analysis;
};

// How many analyses are kept: each holds its surface's search grid once it has searched.
constexpr size_t KEPT_ANALYSES = 8;

std::deque<Kept> &kept()
{
    static std::deque<Kept> k;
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
    std::deque<Kept> &k = kept();
    for (size_t i = 0; i < k.size(); ++i) {
        if (k[i].surface != surface || k[i].precision != precision ||
            k[i].in_millimetres != in_millimetres)
            continue;
        if (i > 0) {
            Kept hit = std::move(k[i]);
            k.erase(k.begin() + static_cast<std::ptrdiff_t>(i));
            k.push_front(std::move(hit));
        }
        return k.front().analysis;
    }
    if (k.size() >= KEPT_ANALYSES) k.pop_back();
    k.push_front({surface, precision, in_millimetres,
                  new ShapeAnalysis_Surface(analysed(surface, in_millimetres))});
    return k.front().analysis;
}

void drop_projection_analyses() { kept().clear(); }

} // namespace kv
