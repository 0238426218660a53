// Projection of a B-curve onto a B-surface in millimetres. The modelling libraries' projection
// judges with fixed absolute lengths (1e-7) that suit models in millimetres; on the kernel's
// metres they are a thousand times coarser, so a curve 5e-8 m from an iso-line of a B-surface is
// given that iso-line as its parameter-space curve, and the faces it bounds gain or lose the
// sliver between. B-curves and B-surfaces keep their parameters when they are scaled, so the
// projection runs on copies scaled to millimetres and its curve serves the edge unchanged. The
// surface's scaled copy comes with the analysis kept for it.
#include "kv_model.hpp"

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

// The edge's vertex v scaled to millimetres with its tolerance, as a vertex of edge e.
void add_scaled_vertex(BRep_Builder &B, TopoDS_Edge &e, const TopoDS_Vertex &v,
                       TopAbs_Orientation o)
{
    if (v.IsNull()) return;
    TopoDS_Vertex sv;
    B.MakeVertex(sv, gp_Pnt(BRep_Tool::Pnt(v).XYZ() * MM), BRep_Tool::Tolerance(v) * MM);
    B.Add(e, sv.Oriented(o));
}

} // namespace

bool project_in_millimetres(const TopoDS_Edge &fwd, const TopoDS_Face &F,
                            const Handle(Geom_Surface) & surface, double precision)
{
    double a, b;
    Handle(Geom_Curve) c = BRep_Tool::Curve(fwd, a, b);
    if (c.IsNull() || !polynomial(c) || !polynomial(surface)) return false;
    Handle(Geom_Curve) sc = Handle(Geom_Curve)::DownCast(c->Copy());
    sc->Scale(gp::Origin(), MM);
    Handle(ShapeAnalysis_Surface) analysis = projection_analysis(surface, precision * MM, true);
    const Handle(Geom_Surface) &ss = analysis->Surface();
    // Like the projection it stands in for, it reads neither the edge's nor the face's
    // tolerance: the copies start at the precision.
    BRep_Builder B;
    TopoDS_Edge e;
    B.MakeEdge(e, sc, precision * MM);
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(fwd, v1, v2);
    add_scaled_vertex(B, e, v1, TopAbs_FORWARD);
    add_scaled_vertex(B, e, v2, TopAbs_REVERSED);
    B.Range(e, a, b);
    TopoDS_Face f;
    B.MakeFace(f, ss, precision * MM);
    ShapeFix_Edge sfe;
    sfe.FixAddPCurve(e, ss, TopLoc_Location(), false, analysis, precision * MM);
    // A projection that had to give the copy another curve or range serves only the copy.
    double a1, b1, f0, l0;
    if (BRep_Tool::Curve(e, a1, b1) != sc || a1 != a || b1 != b) return false;
    Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, f, f0, l0);
    if (pc.IsNull()) return false;
    B.UpdateEdge(fwd, pc, F, 0.0);
    B.Range(fwd, F, f0, l0);
    if (BRep_Tool::Tolerance(e) / MM > BRep_Tool::Tolerance(fwd))
        B.UpdateEdge(fwd, BRep_Tool::Tolerance(e) / MM);
    B.SameParameter(fwd, BRep_Tool::SameParameter(e));
    B.SameRange(fwd, BRep_Tool::SameRange(e));
    return true;
}

} // namespace kv
