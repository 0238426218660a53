// Projection of a B-curve onto a B-surface in millimetres. The modelling libraries' projection
// judges with fixed absolute lengths (1e-7) that suit models in millimetres; on the kernel's
// metres they are a thousand times coarser, so a curve 5e-8 m from an iso-line of a B-surface is
// given that iso-line as its parameter-space curve, and the faces it bounds gain or lose the
// sliver between. B-curves and B-surfaces keep their parameters when they are scaled, so the
// projection runs on copies scaled to millimetres and its curve serves the edge unchanged. The
// surface's scaled copy comes with the analysis kept for it, or with one of a task's own: the
// projection reads only the numbers it is handed, so it may run on any thread.
#include "kv_model.hpp"
#include "kv_pcurve_scaled.hpp"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

namespace kv {

namespace {

constexpr double MM = 1000; // kernel lengths to millimetres

bool polynomial(const Handle(Geom_Curve) & c)
{
    return !Handle(Geom_BSplineCurve)::DownCast(c).IsNull() ||
           !Handle(Geom_BezierCurve)::DownCast(c).IsNull();
}

bool polynomial(const Handle(Geom_Surface) & s)
{
    return !Handle(Geom_BSplineSurface)::DownCast(s).IsNull() ||
           !Handle(Geom_BezierSurface)::DownCast(s).IsNull();
}

// The edge's vertex scaled to millimetres with its tolerance, as a vertex of edge e.
void add_scaled_vertex(BRep_Builder &B, TopoDS_Edge &e, const ScaledInput::End &v,
                       TopAbs_Orientation o)
{
    if (!v.present) return;
    TopoDS_Vertex sv;
    B.MakeVertex(sv, gp_Pnt(v.point.XYZ() * MM), v.tolerance * MM);
    B.Add(e, sv.Oriented(o));
}

} // namespace

bool scaled_input(const TopoDS_Edge &fwd, const Handle(Geom_Surface) & surface, ScaledInput &in)
{
    return edge_input(fwd, in) && polynomial(in.curve) && polynomial(surface);
}

bool edge_input(const TopoDS_Edge &fwd, ScaledInput &in)
{
    in.curve = BRep_Tool::Curve(fwd, in.first, in.last);
    if (in.curve.IsNull()) return false;
    TopoDS_Vertex v[2];
    TopExp::Vertices(fwd, v[0], v[1]);
    for (int k = 0; k < 2; k++) {
        in.ends[k].present = !v[k].IsNull();
        if (!in.ends[k].present) continue;
        in.ends[k].point = BRep_Tool::Pnt(v[k]);
        in.ends[k].tolerance = BRep_Tool::Tolerance(v[k]);
    }
    return true;
}

bool project_scaled(const ScaledInput &in, const Handle(ShapeAnalysis_Surface) & analysis,
                    double precision, ScaledProjection &out)
{
    Handle(Geom_Curve) sc = Handle(Geom_Curve)::DownCast(in.curve->Copy());
    sc->Scale(gp::Origin(), MM);
    const Handle(Geom_Surface) &ss = analysis->Surface();
    // Like the projection it stands in for, it reads neither the edge's nor the face's
    // tolerance: the copies start at the precision.
    BRep_Builder B;
    TopoDS_Edge e;
    B.MakeEdge(e, sc, precision * MM);
    add_scaled_vertex(B, e, in.ends[0], TopAbs_FORWARD);
    add_scaled_vertex(B, e, in.ends[1], TopAbs_REVERSED);
    B.Range(e, in.first, in.last);
    TopoDS_Face f;
    B.MakeFace(f, ss, precision * MM);
    ShapeFix_Edge sfe;
    sfe.FixAddPCurve(e, ss, TopLoc_Location(), false, analysis, precision * MM);
    // A projection that had to give the copy another curve or range serves only the copy.
    double a1, b1;
    if (BRep_Tool::Curve(e, a1, b1) != sc || a1 != in.first || b1 != in.last) return false;
    out.pcurve = BRep_Tool::CurveOnSurface(e, f, out.first, out.last);
    if (out.pcurve.IsNull()) return false;
    out.tolerance = BRep_Tool::Tolerance(e) / MM;
    out.same_parameter = BRep_Tool::SameParameter(e);
    out.same_range = BRep_Tool::SameRange(e);
    return true;
}

void give_scaled_projection(const TopoDS_Edge &fwd, const TopoDS_Face &F, const ScaledProjection &p)
{
    BRep_Builder B;
    B.UpdateEdge(fwd, p.pcurve, F, 0.0);
    B.Range(fwd, F, p.first, p.last);
    if (p.tolerance > BRep_Tool::Tolerance(fwd)) B.UpdateEdge(fwd, p.tolerance);
    B.SameParameter(fwd, p.same_parameter);
    B.SameRange(fwd, p.same_range);
}

bool project_in_millimetres(const TopoDS_Edge &fwd, const TopoDS_Face &F,
                            const Handle(Geom_Surface) & surface, double precision)
{
    ScaledInput in;
    ScaledProjection p;
    if (!scaled_input(fwd, surface, in) ||
        !project_scaled(in, projection_analysis(surface, precision * MM, true), precision, p))
        return false;
    give_scaled_projection(fwd, F, p);
    return true;
}

} // namespace kv
