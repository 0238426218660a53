// SP-curves of a face's fins: per loop, per fin in loop order, the fin's curve in the face's
// parameter plane as an SP-curve on the face's surface trimmed to the edge's range, each within
// a distance of the edge.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_scribe.h"

#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <Geom2d_Curve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

using namespace kv;

namespace {

// The largest distance between the edge's curve and the surface along the parameter-plane curve.
double deviation(const Handle(Geom_Curve)& c3, const Handle(Geom2d_Curve)& c2, const Handle(Geom_Surface)& s,
                 double f, double l) {
  double worst = 0;
  for (int i = 0; i <= 8; i++) {
    double t = f + (l - f) * i / 8.0;
    gp_Pnt2d uv = c2->Value(t);
    worst = std::max(worst, s->Value(uv.X(), uv.Y()).Distance(c3->Value(t)));
  }
  return worst;
}

}  // namespace

extern "C" {

int VKX_face_spcurves(int32_t face, double tolerance, int* n_loops, int** loop_sizes, int32_t** fins,
                      int32_t** spcurves) VK_ENTRY("VKX_face_spcurves", {
  if (!n_loops || !loop_sizes || !fins || !spcurves) return VK_ERR_BAD_ARG;
  *n_loops = 0;
  *loop_sizes = nullptr;
  *fins = *spcurves = nullptr;
  Entity* fe = get(face, VK_CLASS_FACE);
  int32_t body = fe ? body_of(face) : 0;
  if (!body) return VK_ERR_BAD_TAG;
  const int32_t surface = fe->geom;
  Handle(Geom_Surface) s = surface_of(surface);
  ShapeMap map;
  TopoDS_Shape shape;
  std::string why;
  if (s.IsNull() || !build_shape(body, shape, &map, &why)) return fail("VKX_face_spcurves", VK_ERR_NO_GEOMETRY, why.c_str());
  const TopoDS_Face& F = TopoDS::Face(map.shapes[face]);
  std::vector<int> sizes;
  std::vector<int32_t> fin_tags, curves;
  for (int32_t loop : std::vector<int32_t>(get(face)->kids)) {
    std::vector<int32_t> loop_fins = get(loop)->kids;
    sizes.push_back(int(loop_fins.size()));
    for (int32_t fin : loop_fins) {
      Entity* fi = get(fin, VK_CLASS_FIN);
      auto it = map.shapes.find(fi->edge);
      if (it == map.shapes.end()) return fail("VKX_face_spcurves", VK_ERR_NO_GEOMETRY, "a fin has no edge");
      TopoDS_Edge E = TopoDS::Edge(it->second);
      E.Orientation(fi->sense < 0 ? TopAbs_REVERSED : TopAbs_FORWARD);
      double f, l;
      Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(E, F, f, l);
      Handle(Geom_Curve) c3 = BRep_Tool::Curve(E, f, l);
      if (c2.IsNull() || c3.IsNull()) return fail("VKX_face_spcurves", VK_ERR_NO_GEOMETRY, "a fin has no curve on its face");
      if (deviation(c3, c2, s, f, l) > tolerance)
        return fail("VKX_face_spcurves", VK_ERR_GENERAL, "a fin's curve on its face is outside the tolerance");
      // On [0, 1], as SP-curves of a face approximation run.
      Handle(Geom2d_BSplineCurve) b2 = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c2, f, l));
      Handle(Geom_BSplineCurve) b3 = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c3, f, l));
      TColStd_Array1OfReal k2(1, b2->NbKnots()), k3(1, b3->NbKnots());
      b2->Knots(k2);
      b3->Knots(k3);
      BSplCLib::Reparametrize(0, 1, k2);
      BSplCLib::Reparametrize(0, 1, k3);
      b2->SetKnots(k2);
      b3->SetKnots(k3);
      int32_t basis = new_spcurve(surface, b2, b3), trimmed = 0;
      if (int rc = VK_TRCURVE_create(basis, 0, 1, &trimmed)) return rc;
      fin_tags.push_back(fin);
      curves.push_back(trimmed);
    }
  }
  *n_loops = int(sizes.size());
  *loop_sizes = dup_array(sizes);
  *fins = dup_array(fin_tags);
  *spcurves = dup_array(curves);
  return 0;
})

}  // extern "C"
