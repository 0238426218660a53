// Swept bodies of kernel curves: a ruled sheet between two curves, and the extrusion and
// revolution of a profile of curves (a solid when the profile is closed and flat, else a sheet).
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_construct.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <Geom_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeCustom.hxx>
#include <ShapeFix_Face.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

using namespace kv;

namespace {

// The edge of a bounded kernel curve; false for an unbounded or unknown one.
bool edge_of(int32_t curve, TopoDS_Edge *edge)
{
    Handle(Geom_Curve) c = curve_of(curve);
    if (c.IsNull()) return false;
    const double a = c->FirstParameter(), b = c->LastParameter();
    // An edge on the basis of a trimmed curve: swept faces of a trimmed closed curve would take
    // the trimmed curve's parameter space and come out inside out.
    if (Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(c); !t.IsNull()) c = t->BasisCurve();
    if (Precision::IsInfinite(a) || Precision::IsInfinite(b) || !(b > a)) return false;
    BRepBuilderAPI_MakeEdge me(c, a, b);
    if (!me.IsDone()) return false;
    *edge = me.Edge();
    return true;
}

// The profile of the curves in order: a face when the wire is closed and flat, else the wire.
bool profile_of(int n, const int32_t *curves, TopoDS_Shape *profile)
{
    if (n < 1 || !curves) return false;
    BRepBuilderAPI_MakeWire mw;
    for (int i = 0; i < n; i++) {
        TopoDS_Edge e;
        if (!edge_of(curves[i], &e)) return false;
        mw.Add(e);
        if (!mw.IsDone()) return false;
    }
    TopoDS_Wire w = mw.Wire();
    if (BRep_Tool::IsClosed(w)) {
        BRepBuilderAPI_MakeFace mf(w, true);
        if (mf.IsDone()) {
            // The face is the region the wire bounds, whichever way the wire runs.
            ShapeFix_Face fix(mf.Face());
            fix.FixOrientation();
            *profile = fix.Face();
            return true;
        }
    }
    *profile = w;
    return true;
}

bool unit(const double v[3], gp_Dir *d)
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(n > 1e-300) || !std::isfinite(n)) return false;
    *d = gp_Dir(v[0] / n, v[1] / n, v[2] / n);
    return true;
}

// The swept shape with each of its solids turned outward: a profile face whose normal runs
// against its wire would otherwise give side faces facing in.
TopoDS_Shape outward(const TopoDS_Shape &swept)
{
    // Swept surfaces that are cylinders, cones, spheres or planes are given as such.
    TopoDS_Shape shape = ShapeCustom::SweptToElementary(swept);
    if (shape.IsNull()) shape = swept;
    if (shape.ShapeType() == TopAbs_SOLID) {
        TopoDS_Solid solid = TopoDS::Solid(shape);
        BRepLib::OrientClosedSolid(solid);
        return solid;
    }
    return shape;
}

} // namespace

extern "C" {

int VKX_ruled_sheet(int32_t first, int32_t second, int32_t *body) VK_ENTRY("VKX_ruled_sheet", {
  if (!body) return VK_ERR_BAD_ARG;
  *body = 0;
  TopoDS_Edge a, b;
  if (!edge_of(first, &a) || !edge_of(second, &b)) return VK_ERR_BAD_TAG;
  TopoDS_Face f = constructions().ruled_face(a, b);
  if (f.IsNull()) return fail("VKX_ruled_sheet", VK_ERR_GENERAL, "the curves gave no ruled face");
  int32_t t = import_shape(f);
  get(t)->body_type = VK_BODY_TYPE_SHEET;
  *body = t;
  return 0;
})

int VKX_extrude_curves(int n, const int32_t *curves, const double direction[3], double start, double end,
                       int32_t *body) VK_ENTRY("VKX_extrude_curves", {
  if (!body || !direction) return VK_ERR_BAD_ARG;
  *body = 0;
  gp_Dir d;
  TopoDS_Shape profile;
  if (!unit(direction, &d) || !std::isfinite(start) || !std::isfinite(end) || !(end - start > 0))
    return VK_ERR_BAD_ARG;
  if (!profile_of(n, curves, &profile)) return VK_ERR_BAD_TAG;
  // A profile face is swept along its normal, so that the side faces face out.
  if (profile.ShapeType() == TopAbs_FACE) {
    BRepAdaptor_Surface sa(TopoDS::Face(profile));
    gp_Pnt p;
    gp_Vec du, dv;
    sa.D1(0.5 * (sa.FirstUParameter() + sa.LastUParameter()), 0.5 * (sa.FirstVParameter() + sa.LastVParameter()),
          p, du, dv);
    gp_Vec n = du.Crossed(dv);
    if (profile.Orientation() == TopAbs_REVERSED) n.Reverse();
    if (n.Dot(gp_Vec(d)) < 0) profile.Reverse();
  }
  if (start != 0) {
    gp_Trsf move;
    move.SetTranslation(gp_Vec(d) * start);
    profile = BRepBuilderAPI_Transform(profile, move, true).Shape();
  }
  TopoDS_Shape prism;
  if (!constructions().prism(profile, gp_Vec(d) * (end - start), &prism))
    return fail("VKX_extrude_curves", VK_ERR_GENERAL, "the profile gave no extrusion");
  *body = import_shape(outward(prism));
  return 0;
})

int VKX_revolve_curves(int n, const int32_t *curves, const double point[3], const double axis[3], double start,
                       double end, int32_t *body) VK_ENTRY("VKX_revolve_curves", {
  if (!body || !point || !axis) return VK_ERR_BAD_ARG;
  *body = 0;
  gp_Dir d;
  TopoDS_Shape profile;
  const double sweep = end - start;
  if (!unit(axis, &d) || !std::isfinite(start) || !std::isfinite(end) || !(sweep > 0) || sweep > 2 * M_PI + 1e-12)
    return VK_ERR_BAD_ARG;
  if (!profile_of(n, curves, &profile)) return VK_ERR_BAD_TAG;
  gp_Ax1 ax(gp_Pnt(point[0], point[1], point[2]), d);
  if (start != 0) {
    gp_Trsf turn;
    turn.SetRotation(ax, start);
    profile = BRepBuilderAPI_Transform(profile, turn, true).Shape();
  }
  TopoDS_Shape revol;
  if (!constructions().revolution(profile, ax, std::min(sweep, 2 * M_PI), &revol))
    return fail("VKX_revolve_curves", VK_ERR_GENERAL, "the profile gave no revolution");
  *body = import_shape(outward(revol));
  return 0;
})

}  // extern "C"
