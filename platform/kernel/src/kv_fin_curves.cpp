// A fin's curve in its face's parameter plane, as a 2-D B-curve of its own: the fin's stored
// parameter-space curve where the model has one, else the one the body's shape gives the edge
// on the face.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_fins.h"
#include "kvkernel/vkx_model.h"

#include <BRep_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>

using namespace kv;

namespace {

// The edge's parameter-plane curve on the fin's face from the body's shape, with its range.
Handle(Geom2d_Curve) shape_pcurve(const Entity *fi, double *f, double *l) {
  int32_t loop = fi->parent, face = loop && get(loop) ? get(loop)->parent : 0;
  int32_t body = face ? body_of(face) : 0;
  ShapeMap map;
  TopoDS_Shape shape;
  if (!body || !build_shape(body, shape, &map)) return nullptr;
  auto fit = map.shapes.find(face), eit = map.shapes.find(fi->edge);
  if (fit == map.shapes.end() || eit == map.shapes.end()) return nullptr;
  TopoDS_Edge E = TopoDS::Edge(eit->second);
  E.Orientation(fi->sense < 0 ? TopAbs_REVERSED : TopAbs_FORWARD);
  return BRep_Tool::CurveOnSurface(E, TopoDS::Face(fit->second), *f, *l);
}

}  // namespace

extern "C" {

int VKX_fin_uv_curve(int32_t fin, int32_t* bcurve, double range[2]) VK_ENTRY("VKX_fin_uv_curve", {
  if (!bcurve || !range) return VK_ERR_BAD_ARG;
  *bcurve = 0;
  Entity* fi = get(fin, VK_CLASS_FIN);
  if (!fi || !get(fi->edge, VK_CLASS_EDGE)) return VK_ERR_BAD_TAG;
  const Entity* edge = get(fi->edge);
  Handle(Geom2d_Curve) c2 = fi->pcurve;
  double f = 0, l = 0;
  if (!c2.IsNull() && edge->has_range) {
    f = edge->t0;
    l = edge->t1;
  } else {
    c2 = shape_pcurve(fi, &f, &l);
  }
  if (c2.IsNull() || Precision::IsInfinite(f) || Precision::IsInfinite(l) || !(l > f))
    return fail("VKX_fin_uv_curve", VK_ERR_NO_GEOMETRY, "the fin has no curve on its face");
  Handle(Geom2d_BSplineCurve) b = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c2, f, l));
  if (b->IsPeriodic()) b->SetNotPeriodic();
  range[0] = b->FirstParameter();
  range[1] = b->LastParameter();
  *bcurve = new_curve2d(b);
  return 0;
})

int VKX_fin_start_uv(int32_t fin, double uv[2]) VK_ENTRY("VKX_fin_start_uv", {
  if (!uv) return VK_ERR_BAD_ARG;
  Entity* fi = get(fin, VK_CLASS_FIN);
  Entity* edge = fi ? get(fi->edge, VK_CLASS_EDGE) : nullptr;
  Entity* loop = fi ? get(fi->parent, VK_CLASS_LOOP) : nullptr;
  Entity* face = loop ? get(loop->parent, VK_CLASS_FACE) : nullptr;
  if (!edge || !face) return VK_ERR_BAD_TAG;
  if (edge->kids.empty()) return fail("VKX_fin_start_uv", VK_ERR_NO_GEOMETRY, "the edge has no vertex");
  // The fin starts at the edge's end when it runs against the edge.
  int32_t v = fi->sense < 0 && edge->kids.size() > 1 ? edge->kids[1] : edge->kids[0];
  bool ok = false;
  gp_Pnt p = point_of_vertex(v, ok);
  if (!ok) return fail("VKX_fin_start_uv", VK_ERR_NO_GEOMETRY, "the vertex has no point");
  const double xyz[3] = {p.X(), p.Y(), p.Z()};
  return VK_SURF_parameterise_vector(face->geom, xyz, uv);
})

}  // extern "C"
