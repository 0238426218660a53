// Simplification of geometry: straight B-curves become lines, flat B-surfaces and extrusions of
// straight curves become planes, so long as every replacement stays within the tolerance and is
// the same shape as what it replaces (see `leans_within` and `net_flat`).
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/kvb.h"
#include "kvkernel/vkx_model.h"

#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomLProp_SLProps.hxx>

#include <cmath>

namespace kv {
bool edge_range(int32_t edge, double& a, double& b, int32_t& va, int32_t& vb);
bool surface_uv(const Handle(Geom_Surface)& s, const gp_Pnt& p, double& u, double& v, double& dist);
}

using namespace kv;

namespace {

struct Options {
  bool curves = true, surfaces = true, swept = true, check_faces = true;
  double tol = 1e-6;
  double angle = 1e-6;  // radians: how far a replacement may turn from what it replaces
};

// Whether a B-curve's control polygon runs along the line's direction within the angle. The
// distance tolerance alone lets a short edge that really bows (an arc of a few millimetres'
// radius whose sagitta is a micrometre) become its chord, which moves the faces it bounds. The
// tangent of a B-curve is a positive blend of its polygon's legs, so legs within the angle keep
// every tangent within it, and a curve whose tangent stays within the angle of its chord bows
// from the chord by at most the angle times half its length. A line written as a B-curve passes
// (its legs are off by round-off, 1e-15); a real arc, however short, fails by orders of magnitude.
bool leans_within(const Handle(Geom_BSplineCurve)& b, const Handle(Geom_BezierCurve)& z, const gp_Dir& dir,
                  double angle) {
  int n = b.IsNull() ? z->NbPoles() : b->NbPoles();
  auto pole = [&](int i) { return b.IsNull() ? z->Pole(i) : b->Pole(i); };
  for (int i = 1; i < n; i++) {
    gp_Vec leg(pole(i), pole(i + 1));
    double len = leg.Magnitude();
    // A repeated pole has no direction; a leg running backwards fails.
    if (len >= 1e-15 && leg.Dot(gp_Vec(dir)) < std::cos(angle) * len) return false;
  }
  return true;
}

// Whether a B-surface's control net lies in the plane of normal n within the angle: every leg of
// the net in either parameter direction tilts out of the plane by at most the angle. A plane
// written as a B-surface passes at round-off; a surface that bulges by less than the distance
// tolerance over a small face fails.
bool net_flat(const Handle(Geom_Surface)& s, const gp_Dir& n, double angle) {
  Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s);
  Handle(Geom_BezierSurface) z = Handle(Geom_BezierSurface)::DownCast(s);
  if (b.IsNull() && z.IsNull()) return true;
  int nu = b.IsNull() ? z->NbUPoles() : b->NbUPoles(), nv = b.IsNull() ? z->NbVPoles() : b->NbVPoles();
  auto pole = [&](int i, int j) { return b.IsNull() ? z->Pole(i, j) : b->Pole(i, j); };
  // A leg tilts out of the plane by the angle whose sine is its normal component over its length.
  auto tilted = [&](const gp_Vec& leg) {
    double len = leg.Magnitude();
    return len >= 1e-15 && std::fabs(leg.Dot(gp_Vec(n))) > std::sin(angle) * len;
  };
  for (int i = 1; i <= nu; i++)
    for (int j = 1; j <= nv; j++) {
      if (i < nu && tilted(gp_Vec(pole(i, j), pole(i + 1, j)))) return false;
      if (j < nv && tilted(gp_Vec(pole(i, j), pole(i, j + 1)))) return false;
    }
  return true;
}

// A line equal to a B-curve within tol and running along it within the angle, or null.
Handle(Geom_Line) straight(const Handle(Geom_Curve)& c, double tol, double angle) {
  Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
  Handle(Geom_BezierCurve) z = Handle(Geom_BezierCurve)::DownCast(c);
  if (b.IsNull() && z.IsNull()) return nullptr;
  gp_Pnt p0 = c->Value(c->FirstParameter()), p1 = c->Value(c->LastParameter());
  if (p0.Distance(p1) < 1e-9) return nullptr;
  gp_Lin lin(p0, gp_Dir(gp_Vec(p0, p1)));
  int n = b.IsNull() ? z->NbPoles() : b->NbPoles();
  for (int i = 1; i <= n; i++)
    if (lin.Distance(b.IsNull() ? z->Pole(i) : b->Pole(i)) > tol) return nullptr;
  if (!leans_within(b, z, lin.Direction(), angle)) return nullptr;
  // The curve must also run one way along the line (no doubling back).
  double f = c->FirstParameter(), l = c->LastParameter(), last = -1;
  for (int i = 0; i <= 32; i++) {
    double s = gp_Vec(p0, c->Value(f + (l - f) * i / 32)).Dot(gp_Vec(lin.Direction()));
    if (s < last - tol) return nullptr;
    last = s;
  }
  return new Geom_Line(lin);
}

// A plane equal to a surface within tol, or null.
Handle(Geom_Plane) flat(const Handle(Geom_Surface)& s, const Options& o) {
  bool bspline = !Handle(Geom_BSplineSurface)::DownCast(s).IsNull() || !Handle(Geom_BezierSurface)::DownCast(s).IsNull();
  Handle(Geom_SurfaceOfLinearExtrusion) ex = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s);
  if (bspline && o.surfaces) {
    GeomLib_IsPlanarSurface pl(s, o.tol);
    if (pl.IsPlanar() && net_flat(s, pl.Plan().Axis().Direction(), o.angle)) return new Geom_Plane(pl.Plan());
  } else if (!ex.IsNull() && o.swept) {
    Handle(Geom_Curve) c = ex->BasisCurve();
    while (c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
    Handle(Geom_Line) l = Handle(Geom_Line)::DownCast(c);
    if (l.IsNull()) l = straight(c, o.tol, o.angle);
    if (l.IsNull()) return nullptr;
    gp_Vec n = gp_Vec(l->Position().Direction()).Crossed(gp_Vec(ex->Direction()));
    if (n.Magnitude() < 1e-9) return nullptr;
    return new Geom_Plane(gp_Ax3(l->Position().Location(), gp_Dir(n), l->Position().Direction()));
  }
  return nullptr;
}

// The normal of a surface at the middle of a face's edges (or of its range).
bool normal_near(const Handle(Geom_Surface)& s, const gp_Pnt& p, gp_Dir& n) {
  double u, v, d;
  if (!surface_uv(s, p, u, v, d)) return false;
  GeomLProp_SLProps pr(s, u, v, 1, 1e-9);
  if (!pr.IsNormalDefined()) return false;
  n = pr.Normal();
  return true;
}

void simplify(int32_t entity, const Options& o, std::vector<KVB_simplify_result_t>& out) {
  Entity* e = get(entity);
  std::vector<int32_t> faces, edges;
  if (e->cls == VK_CLASS_BODY) {
    body_entities(entity, VK_CLASS_FACE, faces);
    body_entities(entity, VK_CLASS_EDGE, edges);
  } else if (e->cls == VK_CLASS_FACE) {
    faces.push_back(entity);
  } else if (e->cls == VK_CLASS_EDGE) {
    edges.push_back(entity);
  }
  if (o.curves)
    for (int32_t ed : edges) {
      Entity* ee = get(ed);
      Handle(Geom_Curve) c = curve_of(ee->geom);
      if (c.IsNull() || ee->degenerate) continue;
      Handle(Geom_Line) l = straight(c, o.tol, o.angle);
      if (l.IsNull()) continue;
      int32_t old = ee->geom, nl = new_curve(l);
      ee = get(ed);
      ee->geom = nl;
      refer(nl, ed);
      ee->has_range = false;
      out.push_back({ed, old, nl});
    }
  for (int32_t f : faces) {
    Entity* fe = get(f);
    Handle(Geom_Surface) s = surface_of(fe->geom);
    if (s.IsNull()) continue;
    Handle(Geom_Plane) pl = flat(s, o);
    if (pl.IsNull()) continue;
    // A point of the face (an end of one of its edges) to compare the two normals at.
    gp_Pnt at;
    bool have = false;
    std::vector<gp_Pnt> samples;
    for (int32_t l : fe->kids)
      for (int32_t fin : get(l)->kids) {
        double a, b;
        int32_t va, vb;
        int32_t ed = get(fin)->edge;
        Handle(Geom_Curve) c = curve_of(get(ed)->geom);
        if (c.IsNull() || !edge_range(ed, a, b, va, vb)) continue;
        for (int i = 0; i <= 4; i++) samples.push_back(c->Value(a + (b - a) * i / 4));
      }
    if (!samples.empty()) {
      at = samples[samples.size() / 2];
      have = true;
    }
    if (o.check_faces)
      if (std::any_of(samples.begin(), samples.end(), [&](const gp_Pnt& p) { return pl->Pln().Distance(p) > o.tol; }))
        continue;
    gp_Dir n0;
    if (!have) {
      double u0, u1, v0, v1;
      s->Bounds(u0, u1, v0, v1);
      at = s->Value((u0 + u1) / 2, (v0 + v1) / 2);
    }
    if (!normal_near(s, at, n0)) continue;
    int flip = n0.Dot(pl->Position().Direction()) < 0 ? -1 : 1;
    int32_t old = fe->geom, np = new_surface(pl);
    fe = get(f);
    fe->geom = np;
    refer(np, f);
    fe->sense *= flip;
    for (int32_t l : fe->kids)
      for (int32_t fin : get(l)->kids) get(fin)->pcurve.Nullify();
    out.push_back({f, old, np});
  }
  if (!out.empty()) changed();
}

}  // namespace

extern "C" {

int KVB_BODY_simplify_geom(VK_tag_t body, const KVB_BODY_simplify_geom_o_t* options, int* n_results,
                           KVB_simplify_result_t** results) VK_ENTRY("KVB_BODY_simplify_geom", {
  if (!get(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  if (!n_results || !results) return VK_ERR_BAD_ARG;
  *n_results = 0;
  *results = nullptr;
  Options o;
  if (options) {
    o.curves = options->curves;
    o.surfaces = options->surfaces;
    o.swept = options->swept;
    o.check_faces = options->check.check_faces;
    if (options->tolerance > 0) o.tol = options->tolerance;
    if (options->angular_tolerance > 0) o.angle = options->angular_tolerance;
  }
  std::vector<KVB_simplify_result_t> out;
  simplify(body, o, out);
  *n_results = int(out.size());
  *results = out.empty() ? nullptr : dup_array(out);
  return 0;
})

int VKX_simplify_geometry(int32_t entity, double tolerance, int* n_changed, int32_t* changed_list)
    VK_ENTRY("VKX_simplify_geometry", {
  Entity* e = get(entity);
  if (!e || (e->cls != VK_CLASS_BODY && e->cls != VK_CLASS_FACE && e->cls != VK_CLASS_EDGE)) return VK_ERR_BAD_TAG;
  if (!n_changed) return VK_ERR_BAD_ARG;
  Options o;
  if (tolerance > 0) o.tol = tolerance;
  std::vector<KVB_simplify_result_t> out;
  simplify(entity, o, out);
  *n_changed = int(out.size());
  if (changed_list) {
    *changed_list = new_entity(VK_CLASS_LIST, VK_LIST_TAG);
    for (auto& r : out) get(*changed_list)->ints.push_back(r.topol);
  }
  return 0;
})

}  // extern "C"
