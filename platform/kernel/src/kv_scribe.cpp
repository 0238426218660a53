// Scribing of faces: constant-parameter curves of a surface, an edge of such a curve laid onto a
// face between two points (dividing the face when the edge runs across it), and undo marks that
// cover every partition, so that a whole pass of scribing can be taken back at once.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_attrib_io.hpp"
#include "kv_construct.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_scribe.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Precision.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Geom2d_Line.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <map>

using namespace kv;

namespace {

// Parameter on the parameter-plane curve of the point of the surface nearest to p: taken in the
// parameter plane, so that a closed curve through a pole or a seam gives the parameter of the
// side the surface's parameters put it on.
bool curve_param(const Handle(Geom_Surface)& s, const Handle(Geom2d_Curve)& c2, const gp_Pnt& p, double* t) {
  Handle(ShapeAnalysis_Surface) analysis = new ShapeAnalysis_Surface(s);
  gp_Pnt2d uv = analysis->ValueOfUV(p, 1e-7);
  Geom2dAPI_ProjectPointOnCurve proj(uv, c2);
  if (proj.NbPoints() == 0) return false;
  *t = proj.LowerDistanceParameter();
  return true;
}

// True when every sample of the edge lies on one edge the face already has (a seam or a
// boundary edge): laying it onto the face would add nothing.
bool lies_on_face_edge(const TopoDS_Edge& E, const TopoDS_Face& F) {
  double f, l;
  Handle(Geom_Curve) c = BRep_Tool::Curve(E, f, l);
  if (c.IsNull()) return false;
  for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& G = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(G)) continue;
    double g0, g1;
    Handle(Geom_Curve) g = BRep_Tool::Curve(G, g0, g1);
    if (g.IsNull()) continue;
    double tol = std::max(BRep_Tool::Tolerance(G), 1e-7);
    bool on = true;
    for (int i = 0; i <= 4 && on; i++) {
      gp_Pnt p = c->Value(f + (l - f) * i / 4.0);
      try {
        GeomAPI_ProjectPointOnCurve proj(p, g, g0, g1);
        on = proj.NbPoints() > 0 && proj.LowerDistance() <= tol;
      } catch (const Standard_Failure&) {
        on = false;
      }
    }
    if (on) return true;
  }
  return false;
}

// The parameter-plane curve of the curve entity on the surface of the face: an SP-curve of that
// surface gives its own; others have none here.
Handle(Geom2d_Curve) plane_curve_on(const Entity* curve, int32_t surface) {
  if (curve->type == VK_TYPE_SPCURVE && curve->on_surf == surface) return curve->curve2d;
  return Handle(Geom2d_Curve)();
}

// The body takes the topology of tmp; each old face that kept a piece keeps its tag (the first
// piece it left), every further piece is a new face with the attributes of the face it came
// from. keep: new face tag -> old face tag; fresh: new face tag -> old face it came from.
void adopt_topology(int32_t body, int32_t tmp, const std::vector<int32_t>& faces,
                    const std::map<int32_t, int32_t>& keep, const std::map<int32_t, int32_t>& fresh) {
  std::set<int32_t> kept;
  for (auto [now, was] : keep) kept.insert(was);
  std::vector<int32_t> old;
  for (int32_t cls : {VK_CLASS_FIN, VK_CLASS_LOOP, VK_CLASS_SHELL, VK_CLASS_EDGE, VK_CLASS_VERTEX}) {
    std::vector<int32_t> v;
    body_entities(body, cls, v);
    old.insert(old.end(), v.begin(), v.end());
  }
  for (int32_t t : old) kill(t);
  for (auto [now, was] : keep) {
    Entity* n = get(now);
    Entity* w = get(was);
    w->kids = n->kids;
    w->geom = n->geom;
    w->sense = n->sense;
    w->parent = n->parent;
    n->kids.clear();
    for (int32_t l : w->kids) get(l)->parent = was;
    for (int32_t& f : get(w->parent)->kids)
      if (f == now) f = was;
    if (w->geom) refer(w->geom, was);
    kill(now);
  }
  for (auto [now, was] : fresh) copy_attribs(was, now);
  // An old face that left no piece (none should) goes with the old topology.
  for (int32_t f : faces)
    if (!kept.count(f)) kill(f);
  get(body)->kids = get(tmp)->kids;
  for (int32_t sh : get(body)->kids) get(sh)->parent = body;
  get(tmp)->kids.clear();
  kill(tmp);
  changed();
  topology_changed();
}

// Splits the face of the body's shape with the edge; the new face tags in *made. False when the
// edge divides nothing.
bool split_face(int32_t body, int32_t face, const TopoDS_Shape& shape, const ShapeMap& map,
                const TopoDS_Edge& E, std::vector<int32_t>* made) {
  const TopoDS_Face& F = TopoDS::Face(map.shapes.at(face));
  Division split;
  if (!constructions().divide(shape, F, E, &split)) return false;
  // Which old face each face of the result stands for.
  std::vector<int32_t> faces;
  body_entities(body, VK_CLASS_FACE, faces);
  std::vector<std::pair<TopoDS_Shape, int32_t>> result;
  int32_t tmp = import_shape(split.shape, &result);
  std::map<int32_t, int32_t> keep, fresh;
  std::set<int32_t> kept;
  for (auto& [R, tag] : result) {
    int32_t from = 0;
    for (int32_t g : faces) {
      const TopoDS_Shape& G = map.shapes.at(g);
      if (R.IsSame(G)) from = g;
      else
        for (TopTools_ListIteratorOfListOfShape it(split.modified(G)); it.More() && !from; it.Next())
          if (R.IsSame(it.Value())) from = g;
      if (from) break;
    }
    if (!from) continue;
    if (kept.insert(from).second) keep[tag] = from;
    else {
      fresh[tag] = from;
      made->push_back(tag);
    }
  }
  adopt_topology(body, tmp, faces, keep, fresh);
  return true;
}

}  // namespace

extern "C" {

int VKX_surface_iso_curve(int32_t surface, int constant_u, double param, int32_t* curve) VK_ENTRY("VKX_surface_iso_curve", {
  if (!curve) return VK_ERR_BAD_ARG;
  *curve = 0;
  Entity* s = get(surface, VK_CLASS_SURFACE);
  if (!s || s->surf.IsNull()) return VK_ERR_BAD_TAG;
  double u0, u1, v0, v1;
  s->surf->Bounds(u0, u1, v0, v1);
  double lo = constant_u ? u0 : v0, hi = constant_u ? u1 : v1;
  bool periodic = constant_u ? s->surf->IsUPeriodic() : s->surf->IsVPeriodic();
  if (!periodic && (param < lo - 1e-9 || param > hi + 1e-9)) return VKX_ISO_NONE;
  Handle(Geom_Curve) c3 = constant_u ? s->surf->UIso(param) : s->surf->VIso(param);
  if (c3.IsNull()) return VKX_ISO_NONE;
  // The iso-line in the parameter plane runs with the surface's other parameter, as the 3-D
  // curve does.
  Handle(Geom2d_Curve) c2 = constant_u ? new Geom2d_Line(gp_Pnt2d(param, 0), gp_Dir2d(0, 1))
                                       : new Geom2d_Line(gp_Pnt2d(0, param), gp_Dir2d(1, 0));
  *curve = new_spcurve(surface, c2, c3);
  return 0;
})

int VKX_face_scribe(int32_t face, int32_t curve, const double p0[3], const double p1[3], int* scribed, int* n_new,
                    int32_t** new_faces) VK_ENTRY("VKX_face_scribe", {
  if (!p0 || !p1 || !scribed || !n_new || !new_faces) return VK_ERR_BAD_ARG;
  *scribed = 0;
  *n_new = 0;
  *new_faces = nullptr;
  Entity* f = get(face, VK_CLASS_FACE);
  Entity* c = get(curve);
  if (!f || !c || !is_curve(c)) return VK_ERR_BAD_TAG;
  int32_t body = body_of(face);
  if (!body) return VK_ERR_BAD_TAG;
  Handle(Geom2d_Curve) c2 = plane_curve_on(c, f->geom);
  Handle(Geom_Curve) c3 = curve_of(curve);
  Handle(Geom_Surface) surf = surface_of(f->geom);
  if (c2.IsNull() || c3.IsNull() || surf.IsNull()) return VKX_SCRIBE_NOT_ON_FACE;
  gp_Pnt a(p0[0], p0[1], p0[2]), b(p1[0], p1[1], p1[2]);
  double t0, t1;
  if (!curve_param(surf, c2, a, &t0) || !curve_param(surf, c2, b, &t1)) return VKX_SCRIBE_NOT_ON_FACE;
  if (a.Distance(b) <= 1e-9 && c3->IsPeriodic()) t1 = t0 + c3->Period();  // the whole closed curve
  if (t1 < t0) std::swap(t0, t1);
  if (t1 - t0 <= 1e-12) return 0;
  ShapeMap map;
  TopoDS_Shape shape;
  std::string why;
  if (!build_shape(body, shape, &map, &why)) return fail("VKX_face_scribe", VK_ERR_NO_GEOMETRY, why.c_str());
  const TopoDS_Face& F = TopoDS::Face(map.shapes[face]);
  TopLoc_Location loc;
  Handle(Geom_Surface) on = BRep_Tool::Surface(F, loc);
  // The edge lies on the exact iso-curve, with its line in the face's parameter plane.
  BRepBuilderAPI_MakeEdge mk(c3, t0, t1);
  if (!mk.IsDone()) return 0;
  TopoDS_Edge E = mk.Edge();
  BRep_Builder().UpdateEdge(E, c2, on, loc, Precision::Confusion());
  // An edge already there (a seam of a closed face): the face has it, nothing divides.
  if (lies_on_face_edge(E, F)) {
    *scribed = 1;
    return 0;
  }
  std::vector<int32_t> made;
  if (!split_face(body, face, shape, map, E, &made)) return 0;
  *scribed = 1;
  *n_new = int(made.size());
  *new_faces = dup_array(made);
  return 0;
})

int VKX_undo_mark_create(int32_t* marks, int max, int* n) VK_ENTRY("VKX_undo_mark_create", {
  if (!marks || !n) return VK_ERR_BAD_ARG;
  *n = 0;
  Session& s = S();
  std::vector<int32_t> parts = {0};
  parts.insert(parts.end(), s.partitions.begin(), s.partitions.end());
  int32_t current = s.current_partition;
  for (int32_t p : parts) {
    if (p && !get(p, VK_CLASS_PARTITION)) continue;
    if (*n >= max) break;
    s.current_partition = p;
    int32_t m = 0;
    int rc = VK_MARK_create(&m);
    s.current_partition = current;
    if (rc) return rc;
    marks[(*n)++] = m;
  }
  return 0;
})

int VKX_undo_mark_goto(const int32_t* marks, int n) VK_ENTRY("VKX_undo_mark_goto", {
  if (!marks) return VK_ERR_BAD_ARG;
  for (int i = 0; i < n; i++)
    if (int rc = VK_MARK_goto(marks[i])) return rc;
  return 0;
})

int VKX_undo_mark_delete(const int32_t* marks, int n) VK_ENTRY("VKX_undo_mark_delete", {
  if (!marks) return VK_ERR_BAD_ARG;
  for (int i = 0; i < n; i++) VK_MARK_delete(marks[i]);
  return 0;
})

}  // extern "C"
