// Moving a body in place: a rigid motion, a mirror or a uniform scale of all its geometry. The
// body keeps every tag of its topology (faces, edges, vertices, fins and their attributes); its
// geometry is replaced by the transformed geometry of the modelling libraries' own transform
// of the body's shape, which also carries the parameter-space curves of the fins.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>

using namespace kv;

// The 3x4 matrix's 3x3 part is a positive factor times a rotation or a reflection.
bool kv::similarity(const double m[12], double *factor)
{
  const double a[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  const double s = std::cbrt(std::fabs(det));
  if (!(s > 1e-300) || !std::isfinite(s)) return false;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double dot = 0;
      for (int k = 0; k < 3; k++) dot += a[i][k] * a[j][k];
      if (std::fabs(dot / (s * s) - (i == j ? 1.0 : 0.0)) > 1e-9) return false;
    }
  *factor = s;
  return true;
}

namespace {

Handle(Geom_Surface) located_surface(const TopoDS_Face &F)
{
  TopLoc_Location loc;
  Handle(Geom_Surface) s = BRep_Tool::Surface(F, loc);
  if (!s.IsNull() && !loc.IsIdentity()) s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
  return s;
}

// New geometry of one face: its surface, its sense, and per fin the parameter-space curve and
// sense in the transformed face; a reflection turns the face against its surface, so its
// fins run the other way round and the loops are stored in the opposite order.
void move_face(int32_t f, const TopoDS_Face &new_face, bool reflect)
{
  Entity *fe = get(f);
  const TopoDS_Face fwd = TopoDS::Face(new_face.Oriented(TopAbs_FORWARD));
  Handle(Geom_Surface) s = located_surface(fwd);
  if (!s.IsNull()) {
    int32_t st = new_surface(s);
    fe = get(f);
    fe->geom = st;
    refer(st, f);
  }
  const int old_sense = fe->sense >= 0 ? 1 : -1;
  const int sense = reflect ? -old_sense : old_sense;
  fe->sense = sense;
  // The wires of the face stand in the order of its loops, their edges in the order the face
  // was built with (the loop's fins, reversed on a face against its surface).
  TopoDS_Iterator wires(fwd);
  for (int32_t l : std::vector<int32_t>(fe->kids)) {
    Entity *le = get(l, VK_CLASS_LOOP);
    if (!le || !wires.More()) continue;
    std::vector<int32_t> fins(le->kids);
    if (old_sense < 0) std::reverse(fins.begin(), fins.end());
    TopoDS_Iterator edges(wires.Value());
    for (int32_t fin : fins) {
      Entity *fi = get(fin, VK_CLASS_FIN);
      if (!fi || !edges.More()) continue;
      const TopoDS_Edge E = TopoDS::Edge(edges.Value());
      Entity *ee = get(fi->edge);
      const int edge_sense = ee && ee->sense < 0 ? -1 : 1;
      const int ori = E.Orientation() == TopAbs_REVERSED ? -1 : 1;
      fi->sense = ori * edge_sense * sense;
      double a, b;
      if (!fi->pcurve.IsNull()) fi->pcurve = BRep_Tool::CurveOnSurface(E, fwd, a, b);
      edges.Next();
    }
    if (reflect) std::reverse(le->kids.begin(), le->kids.end());
    wires.Next();
  }
}

}  // namespace

extern "C" {

int VK_BODY_transform(VK_tag_t body, VK_tag_t transf, double tolerance) VK_ENTRY("VK_BODY_transform", {
  (void)tolerance;
  Entity *b = get(body, VK_CLASS_BODY);
  gp_Trsf T;
  if (!b || !trsf_of(transf, T)) return VK_ERR_BAD_TAG;
  const double factor = std::fabs(T.ScaleFactor());
  TopoDS_Shape shape;
  ShapeMap map;
  std::string why;
  if (!build_shape(body, shape, &map, &why)) return fail("VK_BODY_transform", VK_ERR_NO_GEOMETRY, why.c_str());
  BRepBuilderAPI_Transform xf(shape, T, true);
  if (!xf.IsDone()) return fail("VK_BODY_transform", VK_ERR_GENERAL, "the body's shape was not transformed");
  const bool reflect = T.IsNegative();
  // Everything is read from the transformed shape before the model changes.
  struct Moved { int32_t tag; TopoDS_Shape after; };
  std::vector<Moved> moved;
  for (auto &[tag, S] : map.shapes) {
    Entity *e = get(tag);
    if (!e || (e->cls != VK_CLASS_VERTEX && e->cls != VK_CLASS_EDGE && e->cls != VK_CLASS_FACE)) continue;
    moved.push_back({tag, xf.ModifiedShape(S)});
  }
  for (const Moved &m : moved) {
    Entity *e = get(m.tag);
    if (e->cls == VK_CLASS_VERTEX) {
      int32_t p = new_point(BRep_Tool::Pnt(TopoDS::Vertex(m.after)));
      e = get(m.tag);
      e->geom = p;
      refer(p, m.tag);
      if (e->tol_set) e->tol *= factor;
    } else if (e->cls == VK_CLASS_EDGE) {
      const TopoDS_Edge E = TopoDS::Edge(m.after);
      double f = 0, l = 0;
      if (!e->degenerate) {
        TopLoc_Location loc;
        Handle(Geom_Curve) c = BRep_Tool::Curve(E, loc, f, l);
        if (c.IsNull()) continue;
        if (!loc.IsIdentity()) c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
        int32_t ct = new_curve(c);
        e = get(m.tag);
        e->geom = ct;
        refer(ct, m.tag);
      } else {
        BRep_Tool::Range(E, f, l);
      }
      if (e->has_range) {
        e->t0 = f;
        e->t1 = l;
      }
      if (e->tol_set) e->tol *= factor;
    } else {
      move_face(m.tag, TopoDS::Face(m.after), reflect);
    }
  }
  changed();
  topology_changed();
  return 0;
})

}  // extern "C"
