// Parameter boxes of faces, B-surface approximations of faces, and the curve and range of an
// edge: what the part reader asks of a body's faces and edges when it writes them out.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <BRepTools.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <TopoDS.hxx>

#include <array>
#include <cmath>
#include <unordered_map>

namespace kv {
bool edge_range(int32_t edge, double& a, double& b, int32_t& va, int32_t& vb);
}

using namespace kv;

namespace {

// The boxes of every face of one body, made with one build of its shape and kept while the
// body's topology and geometry are unchanged: a reader asks for each face of a body in turn.
struct BoxCache {
  int32_t body = 0;
  uint64_t stamp = 0, generation = 0;
  std::unordered_map<int32_t, std::array<double, 4>> boxes;
};
BoxCache cache_;

bool face_box(int32_t face, std::array<double, 4>& box) {
  int32_t body = body_of(face);
  if (!body) return false;
  if (cache_.body != body || cache_.stamp != topology_stamp() || cache_.generation != S().generation) {
    cache_ = BoxCache{};
    TopoDS_Shape shape;
    ShapeMap map;
    if (!build_shape(body, shape, &map)) return false;
    for (auto& [tag, s] : map.shapes) {
      if (s.ShapeType() != TopAbs_FACE) continue;
      std::array<double, 4> b{};
      BRepTools::UVBounds(TopoDS::Face(s), b[0], b[1], b[2], b[3]);
      cache_.boxes[tag] = b;
    }
    cache_.body = body;
    cache_.stamp = topology_stamp();
    cache_.generation = S().generation;
  }
  auto it = cache_.boxes.find(face);
  if (it == cache_.boxes.end()) return false;
  box = it->second;
  return true;
}

}  // namespace

extern "C" {

int VKX_face_uv_box(int32_t face, double box[4]) VK_ENTRY("VKX_face_uv_box", {
  if (!look(face, VK_CLASS_FACE) || !box) return VK_ERR_BAD_TAG;
  std::array<double, 4> b{};
  if (!face_box(face, b)) return fail("VKX_face_uv_box", VK_ERR_NO_GEOMETRY, "the face has no geometry");
  for (int k = 0; k < 4; k++) box[k] = b[k];
  return 0;
})

int VKX_face_bsurface(int32_t face, double tolerance, int32_t* bsurf) VK_ENTRY("VKX_face_bsurface", {
  const Entity* f = look(face, VK_CLASS_FACE);
  if (!f || !bsurf) return VK_ERR_BAD_TAG;
  *bsurf = 0;
  if (!(tolerance > 0)) return VK_ERR_BAD_ARG;
  Handle(Geom_Surface) s = surface_of(f->geom);
  std::array<double, 4> b{};
  if (s.IsNull() || !face_box(face, b)) return fail("VKX_face_bsurface", VK_ERR_NO_GEOMETRY, "the face has no geometry");
  if (!(b[1] > b[0]) || !(b[3] > b[2])) return fail("VKX_face_bsurface", VK_ERR_TRIM_EMPTY, "the face's box is empty");
  Handle(Geom_Surface) trimmed = new Geom_RectangularTrimmedSurface(s, b[0], b[1], b[2], b[3]);
  Handle(Geom_BSplineSurface) out;
  // Offsets have no exact B-spline form; everything else converts exactly.
  if (!s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) out = GeomConvert::SurfaceToBSplineSurface(trimmed);
  if (out.IsNull()) {
    GeomConvert_ApproxSurface ap(trimmed, tolerance, GeomAbs_C1, GeomAbs_C1, 9, 9, 64, 1);
    if (!ap.HasResult() || ap.MaxError() > tolerance)
      return fail("VKX_face_bsurface", VK_ERR_GENERAL, "no B-surface within the tolerance");
    out = ap.Surface();
  }
  // The approximation is of the face: it runs with the face's normal.
  if (f->sense < 0) out->UReverse();
  *bsurf = new_surface(out);
  return 0;
})

int VKX_edge_ask_range(int32_t edge, int32_t* curve, double range[2]) VK_ENTRY("VKX_edge_ask_range", {
  const Entity* e = look(edge, VK_CLASS_EDGE);
  if (!e || !curve || !range) return VK_ERR_BAD_TAG;
  *curve = 0;
  double a = 0, b = 0;
  int32_t va = 0, vb = 0;
  if (e->degenerate || !e->geom || !edge_range(edge, a, b, va, vb))
    return fail("VKX_edge_ask_range", VK_ERR_NO_GEOMETRY, "the edge has no curve");
  *curve = e->geom;
  range[0] = a;
  range[1] = b;
  return 0;
})

int VKX_edge_add_vertex(int32_t edge, int32_t* vertex) VK_ENTRY("VKX_edge_add_vertex", {
  const Entity* e = look(edge, VK_CLASS_EDGE);
  if (!e || !vertex) return VK_ERR_BAD_TAG;
  *vertex = 0;
  if (!e->kids.empty()) return 0;
  Handle(Geom_Curve) c = curve_of(e->geom);
  if (c.IsNull()) return fail("VKX_edge_add_vertex", VK_ERR_NO_GEOMETRY, "the edge has no curve");
  double a = e->has_range ? e->t0 : c->FirstParameter();
  if (Precision::IsInfinite(a)) return fail("VKX_edge_add_vertex", VK_ERR_BAD_ARG, "the edge's curve has no start");
  int32_t p = new_point(c->Value(a));
  int32_t v = new_entity(VK_CLASS_VERTEX, 0);
  Entity* ve = get(v);
  ve->geom = p;
  refer(p, v);
  get(edge)->kids.push_back(v);
  ve->up = edge;
  changed();
  topology_changed();
  *vertex = v;
  return 0;
})

}  // extern "C"

extern "C" {

int VKX_ask_kids(int32_t topol, int* n, int32_t** kids) VK_ENTRY("VKX_ask_kids", {
  const Entity* e = look(topol);
  if (!e || !n || !kids || !is_topology(e->cls)) return VK_ERR_BAD_TAG;
  *n = int(e->kids.size());
  *kids = dup_array(e->kids);
  return *kids ? 0 : VK_ERR_GENERAL;
})

int VKX_ask_parent(int32_t topol, int32_t* parent) VK_ENTRY("VKX_ask_parent", {
  const Entity* e = look(topol);
  if (!e || !parent || !is_topology(e->cls)) return VK_ERR_BAD_TAG;
  *parent = e->parent;
  return 0;
})

}  // extern "C"

extern "C" int VKX_edge_is_degenerate(int32_t edge, int* degenerate) VK_ENTRY("VKX_edge_is_degenerate", {
  const Entity* e = look(edge, VK_CLASS_EDGE);
  if (!e || !degenerate) return VK_ERR_BAD_TAG;
  *degenerate = e->degenerate ? 1 : 0;
  return 0;
})
