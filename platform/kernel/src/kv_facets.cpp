// Facets of a body: each face as planar polygons within a distance and an angle of its surface.
// A flat face bounded by one loop of straight edges that makes a convex polygon of at most the
// allowed number of sides is one facet (its boundary); every other face is triangulated.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_construct.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_facets.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

using namespace kv;

namespace {

// Newell's normal of a polygon.
gp_Vec polygon_normal(const std::vector<gp_Pnt>& p) {
  gp_Vec n(0, 0, 0);
  for (size_t i = 0; i < p.size(); i++) {
    const gp_Pnt& a = p[i];
    const gp_Pnt& b = p[(i + 1) % p.size()];
    n += gp_Vec((a.Y() - b.Y()) * (a.Z() + b.Z()), (a.Z() - b.Z()) * (a.X() + b.X()), (a.X() - b.X()) * (a.Y() + b.Y()));
  }
  return n;
}

// The boundary of a flat face of one loop of straight edges, when it is a convex polygon (three
// vertices in a row allowed), in the order that runs with the face's outward normal.
bool face_polygon(const TopoDS_Face& F, std::vector<gp_Pnt>* out) {
  BRepAdaptor_Surface s(F, false);
  if (s.GetType() != GeomAbs_Plane) return false;
  int wires = 0;
  for (TopExp_Explorer wx(F, TopAbs_WIRE); wx.More(); wx.Next()) wires++;
  if (wires != 1) return false;
  std::vector<gp_Pnt> p;
  for (BRepTools_WireExplorer we(BRepTools::OuterWire(F), F); we.More(); we.Next()) {
    if (BRepAdaptor_Curve(we.Current()).GetType() != GeomAbs_Line) return false;
    p.push_back(BRep_Tool::Pnt(we.CurrentVertex()));
  }
  if (p.size() < 3) return false;
  gp_Vec axis(s.Plane().Axis().Direction());
  if (F.Orientation() == TopAbs_REVERSED) axis.Reverse();
  gp_Vec n = polygon_normal(p);
  if (n.Magnitude() < 1e-20) return false;
  if (n.Dot(axis) < 0) std::reverse(p.begin(), p.end());
  n = polygon_normal(p);
  for (size_t i = 0; i < p.size(); i++) {
    gp_Vec a(p[i], p[(i + 1) % p.size()]), b(p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
    if (a.Crossed(b).Dot(n) < -1e-12 * n.Magnitude() * a.Magnitude() * b.Magnitude()) return false;
  }
  *out = std::move(p);
  return true;
}

// The triangles of a meshed face, running with its outward normal; false when it has none.
bool face_triangles(const TopoDS_Face& F, std::vector<int>* sizes, std::vector<double>* points) {
  TopLoc_Location loc;
  Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(F, loc);
  if (tri.IsNull()) return false;
  const bool reversed = F.Orientation() == TopAbs_REVERSED;
  for (int i = 1; i <= tri->NbTriangles(); i++) {
    int n[3];
    tri->Triangle(i).Get(n[0], n[1], n[2]);
    if (reversed) std::swap(n[1], n[2]);
    for (int k : n) {
      gp_Pnt p = tri->Node(k).Transformed(loc.Transformation());
      points->insert(points->end(), {p.X(), p.Y(), p.Z()});
    }
    sizes->push_back(3);
  }
  return true;
}

}  // namespace

extern "C" {

int VKX_body_facets(int32_t body, double distance, double angle, int max_sides, int* n_faces, int32_t** faces,
                    int** counts, int* n_facets, int** sizes, double** points) VK_ENTRY("VKX_body_facets", {
  if (!n_faces || !faces || !counts || !n_facets || !sizes || !points) return VK_ERR_BAD_ARG;
  *n_faces = *n_facets = 0;
  *faces = nullptr;
  *counts = *sizes = nullptr;
  *points = nullptr;
  if (!look(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  ShapeMap map;
  TopoDS_Shape shape;
  std::string why;
  if (!build_shape(body, shape, &map, &why)) return fail("VKX_body_facets", VK_ERR_NO_GEOMETRY, why.c_str());
  if (distance <= 0) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    distance = box.IsVoid() ? 1e-6 : std::max(std::sqrt(box.SquareExtent()) * 1e-3, 1e-9);
  }
  meshing().mesh(shape, distance, angle > 0 ? angle : 0.5);
  std::vector<int32_t> tags;
  body_entities(body, VK_CLASS_FACE, tags);
  std::vector<int> per_face, per_facet;
  std::vector<double> xyz;
  for (int32_t f : tags) {
    const TopoDS_Face& F = TopoDS::Face(map.shapes[f]);
    size_t before = per_facet.size();
    std::vector<gp_Pnt> polygon;
    if (face_polygon(F, &polygon) && (max_sides <= 0 || int(polygon.size()) <= max_sides)) {
      for (const gp_Pnt& p : polygon) xyz.insert(xyz.end(), {p.X(), p.Y(), p.Z()});
      per_facet.push_back(int(polygon.size()));
    } else if (!face_triangles(F, &per_facet, &xyz)) {
      return fail("VKX_body_facets", VK_ERR_GENERAL, "a face could not be facetted");
    }
    per_face.push_back(int(per_facet.size() - before));
  }
  *n_faces = int(tags.size());
  *n_facets = int(per_facet.size());
  *faces = dup_array(tags);
  *counts = dup_array(per_face);
  *sizes = dup_array(per_facet);
  *points = dup_array(xyz);
  return 0;
})

}  // extern "C"
