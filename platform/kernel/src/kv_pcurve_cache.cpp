// Parameter-space curves made by projecting an edge's curve onto a face's surface (or written down
// in closed form where the curve lies on the surface in one of its own families), kept by what
// they were made from. A body's shape is built again for every check of the staged repair,
// and most of its edges and faces come out of a repair pass as they went in: their curves are
// projected once. The model never changes a curve or surface object in place, and every entry
// holds the objects it was made from, so an address in a key always means the same geometry.
#include "kv_model.hpp"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <map>
#include <tuple>
#include <vector>

namespace kv {

namespace {

// The curve and surface, the seam flag, and the numbers of the edge the projection reads: its
// range and tolerance, and its vertices' points and tolerances.
using Key = std::tuple<const Geom_Curve *, const Geom_Surface *, bool, std::vector<double>>;

struct Projection {
    Handle(Geom_Curve) curve;
    Handle(Geom_Surface) surface;
    Handle(Geom2d_Curve) forward, reversed; // reversed only for a seam
    double first = 0, last = 0;
    double tolerance = 0;                            // the edge's tolerance after the projection
    bool same_parameter = false, same_range = false; // the edge's flags after it
};

// The projections of the body last built: building another body drops them.
struct Projections {
    int32_t body = 0;
    std::map<Key, Projection> kept;
};

Projections &projections()
{
    static Projections p;
    return p;
}

// Gives the edge its closed-form curve on the face (both sides, for a seam) where it has one.
bool closed_form(const TopoDS_Edge &fwd, const TopoDS_Face &F, const Handle(Geom_Curve) & c,
                 double a, double b, const Handle(Geom_Surface) & surface, bool seam)
{
    Handle(Geom2d_Curve) pc = closed_form_pcurve(c, a, b, surface);
    if (pc.IsNull()) return false;
    BRep_Builder B;
    if (seam) {
        Handle(Geom2d_Curve) other = other_side_of_seam(surface, pc, a, b);
        if (other.IsNull()) return false;
        B.UpdateEdge(fwd, pc, other, F, 0.0);
    } else {
        B.UpdateEdge(fwd, pc, F, 0.0);
    }
    B.Range(fwd, F, a, b);
    return true;
}

} // namespace

void projected_pcurves_for(int32_t body)
{
    Projections &p = projections();
    if (p.body == body) return;
    p.kept.clear();
    p.body = body;
}

void add_projected_pcurve(const TopoDS_Edge &E, const TopoDS_Face &F,
                          const Handle(Geom_Surface) & surface, bool seam)
{
    double a, b;
    Handle(Geom_Curve) c = BRep_Tool::Curve(E, a, b);
    ShapeFix_Edge sfe;
    if (c.IsNull() || BRep_Tool::Degenerated(E) || !F.Location().IsIdentity()) {
        sfe.FixAddPCurve(E, F, seam, 1e-7);
        return;
    }
    TopoDS_Edge fwd = TopoDS::Edge(E.Oriented(TopAbs_FORWARD));
    std::vector<double> numbers{a, b, BRep_Tool::Tolerance(E)};
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(fwd, v1, v2);
    for (const TopoDS_Vertex &v : {v1, v2}) {
        if (v.IsNull()) continue;
        gp_Pnt p = BRep_Tool::Pnt(v);
        numbers.insert(numbers.end(), {BRep_Tool::Tolerance(v), p.X(), p.Y(), p.Z()});
    }
    Key key{c.get(), surface.get(), seam, std::move(numbers)};
    auto &kept = projections().kept;
    auto it = kept.find(key);
    BRep_Builder B;
    if (it != kept.end()) {
        const Projection &pr = it->second;
        if (pr.forward.IsNull()) return; // nothing came of the projection
        if (!pr.reversed.IsNull())
            B.UpdateEdge(fwd, pr.forward, pr.reversed, F, 0.0);
        else
            B.UpdateEdge(fwd, pr.forward, F, 0.0);
        B.Range(fwd, F, pr.first, pr.last);
        if (pr.tolerance > BRep_Tool::Tolerance(E)) B.UpdateEdge(fwd, pr.tolerance);
        B.SameParameter(fwd, pr.same_parameter);
        B.SameRange(fwd, pr.same_range);
        return;
    }
    // What the projection leaves on the edge is kept, whatever it reports.
    if (!closed_form(fwd, F, c, a, b, surface, seam)) sfe.FixAddPCurve(E, F, seam, 1e-7);
    Projection pr{c,
                  surface,
                  {},
                  {},
                  0,
                  0,
                  BRep_Tool::Tolerance(E),
                  BRep_Tool::SameParameter(E),
                  BRep_Tool::SameRange(E)};
    pr.forward = BRep_Tool::CurveOnSurface(fwd, F, pr.first, pr.last);
    if (!pr.forward.IsNull() && BRep_Tool::IsClosed(fwd, F)) {
        double f, l;
        pr.reversed = BRep_Tool::CurveOnSurface(TopoDS::Edge(fwd.Reversed()), F, f, l);
    }
    kept.emplace(std::move(key), std::move(pr));
}

} // namespace kv
