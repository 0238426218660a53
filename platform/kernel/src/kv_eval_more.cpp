// G1 breaks of B-surfaces, parameter conversion, single deletion, local minima between curves,
// the nearest of an array of entities, break lists and the projection of curves onto surfaces.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_affine_patch.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <Extrema_ExtCC.hxx>
#include <Extrema_ExtCC2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>

#include <cmath>

namespace kv {
bool curve_param(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& t, double& dist);
bool surface_uv(const Handle(Geom_Surface)& s, const gp_Pnt& p, double& u, double& v, double& dist);
Handle(Geom_Curve) kept_spcurve_3d(const Handle(Geom2d_Curve)& c2, const Handle(Geom_Surface)& s);
Handle(Geom2d_Curve) sheet_piece_2d(const Handle(Geom_Curve)& c, double t0, double t1, const Handle(Geom_Surface)& s,
                                    double& reached, bool& exact);

// Knot lines of a B-surface across which its normal turns by more than the angle.
void surface_g1_breaks(const Handle(Geom_BSplineSurface)& s, double angle, std::vector<double>& us,
                       std::vector<double>& vs) {
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  for (int dir = 0; dir < 2; dir++) {
    int nk = dir == 0 ? s->NbUKnots() : s->NbVKnots(), deg = dir == 0 ? s->UDegree() : s->VDegree();
    for (int i = 2; i < nk; i++) {
      int m = dir == 0 ? s->UMultiplicity(i) : s->VMultiplicity(i);
      if (m < deg) continue;
      double k = dir == 0 ? s->UKnot(i) : s->VKnot(i), h = 1e-7 * (dir == 0 ? u1 - u0 : v1 - v0);
      // Normals either side of the knot line at a few places along it.
      bool broken = false;
      for (int j = 1; j <= 5 && !broken; j++) {
        double w = dir == 0 ? v0 + (v1 - v0) * j / 6 : u0 + (u1 - u0) * j / 6;
        gp_Pnt p;
        gp_Vec a1, a2, b1, b2;
        if (dir == 0) { s->D1(k - h, w, p, a1, a2); s->D1(k + h, w, p, b1, b2); }
        else { s->D1(w, k - h, p, a1, a2); s->D1(w, k + h, p, b1, b2); }
        gp_Vec na = a1.Crossed(a2), nb = b1.Crossed(b2);
        broken = na.Magnitude() > 1e-14 && nb.Magnitude() > 1e-14 && na.Angle(nb) > angle;
      }
      if (broken) (dir == 0 ? us : vs).push_back(k);
    }
  }
}

// project_2d's curve where it is written down from the curve, exact: on a B-surface whose map
// is affine (reached is then the largest gap found along it); null elsewhere.
Handle(Geom2d_Curve) exact_project_2d(const Handle(Geom_Curve)& c, double t0, double t1, const Handle(Geom_Surface)& s,
                                      double& reached) {
  reached = 0;
  Handle(Geom2d_Curve) exact = affine_pcurve(c, t0, t1, s, reached);
  if (exact.IsNull()) return nullptr;
  if (exact->FirstParameter() == t0 && exact->LastParameter() == t1) return exact;
  if (exact->IsPeriodic() || (exact->FirstParameter() <= t0 && t1 <= exact->LastParameter()))
    return new Geom2d_TrimmedCurve(exact, t0, t1);
  reached = 0;
  return nullptr;
}

// The parameter-space curve of a 3-D curve's piece [t0, t1] on a surface, bounded to it: the
// exact one where there is one (exact tells), else the library's projection.
Handle(Geom2d_Curve) project_2d(const Handle(Geom_Curve)& c, double t0, double t1, const Handle(Geom_Surface)& s,
                                double& reached, bool& exact) {
  Handle(Geom2d_Curve) written = exact_project_2d(c, t0, t1, s, reached);
  exact = !written.IsNull();
  if (exact) return written;
  reached = 0;
  Handle(Geom2d_Curve) c2 = GeomProjLib::Curve2d(c, t0, t1, s, reached);
  if (c2.IsNull()) return c2;
  if (Precision::IsInfinite(c2->FirstParameter()) || Precision::IsInfinite(c2->LastParameter()))
    c2 = new Geom2d_TrimmedCurve(c2, t0, t1);
  return c2;
}

Handle(Geom2d_Curve) project_2d(const Handle(Geom_Curve)& c, double t0, double t1, const Handle(Geom_Surface)& s,
                                double& reached) {
  bool exact = false;
  return project_2d(c, t0, t1, s, reached, exact);
}

}  // namespace kv

using namespace kv;

namespace {

Handle(Geom_BSplineSurface) bsurf_of(int32_t tag) {
  const Entity* e = look(tag, VK_CLASS_SURFACE);
  return e ? Handle(Geom_BSplineSurface)::DownCast(e->surf) : nullptr;
}

bool used_by_anything(int32_t geom) {
  if (const Entity* g = look(geom); !g || !g->referenced) return false;  // never used: no search
  for (int32_t u : candidate_users(geom)) {
    const Entity* e = look(u);
    if (e && u != geom && (e->geom == geom || e->on_surf == geom || e->basis == geom)) return true;
  }
  return false;
}

// A curve entity as an adaptor over its interval: 3-D, or 2-D for parameter-space curves.
struct AnyCurve {
  Handle(Geom_Curve) c3;
  Handle(Geom2d_Curve) c2;
  bool ok() const { return !c3.IsNull() || !c2.IsNull(); }
  double first() const { return c3.IsNull() ? c2->FirstParameter() : c3->FirstParameter(); }
  double last() const { return c3.IsNull() ? c2->LastParameter() : c3->LastParameter(); }
};

AnyCurve any_curve(int32_t tag) {
  AnyCurve a;
  const Entity* e = look(tag, VK_CLASS_CURVE);
  if (!e) return a;
  a.c3 = e->curve;
  if (a.c3.IsNull()) a.c2 = e->curve2d;
  return a;
}

// The largest gap from the surface of 17 samples of the curve's piece [t0, t1], as a projection
// at the tolerance is judged by. Seeded samples (curve_point_gaps) keep the verdict: a sample
// they may read differently lies within ON_SURFACE, which a tolerance of at least ON_SURFACE
// never turns down, and the deviation reported moves only where it is itself below ON_SURFACE;
// for the same reason, a piece that our own steps put within CERTIFIED of the surface at every
// sample (and between them) takes that bound, without the library's searches. A smaller
// tolerance has every sample searched over the whole surface.
double sampled_gap(const Handle(Geom_Curve)& c, const Handle(Geom_Surface)& s, double t0, double t1, double tol) {
  double gap = 0;
  if (tol >= ON_SURFACE && certified_curve_gap(c, s, t0, t1, gap)) return gap;
  double d[17];
  curve_point_gaps(c, s, t0, t1, 16, tol >= ON_SURFACE, d);
  return *std::max_element(d, d + 17);
}

}  // namespace

extern "C" {

int VK_BSURF_find_g1_discontinuity(VK_tag_t bsurf, double angle, int* n_u, double** u_params, int* n_v,
                                   double** v_params) VK_ENTRY("VK_BSURF_find_g1_discontinuity", {
  Handle(Geom_BSplineSurface) s = bsurf_of(bsurf);
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (!n_u || !u_params || !n_v || !v_params) return VK_ERR_BAD_ARG;
  if (!(angle > 0)) angle = 1e-4;
  std::vector<double> us, vs;
  surface_g1_breaks(s, angle, us, vs);
  *n_u = int(us.size());
  *u_params = dup_array(us);
  *n_v = int(vs.size());
  *v_params = dup_array(vs);
  return 0;
})

int VK_CURVE_convert_parm_to_ki(VK_tag_t curve, double t, double* t_ki) VK_ENTRY("VK_CURVE_convert_parm_to_ki", {
  if (!look(curve, VK_CLASS_CURVE) || !t_ki) return VK_ERR_BAD_TAG;
  if (!std::isfinite(t)) return VK_ERR_BAD_ARG;
  *t_ki = t;
  return 0;
})

int VK_CURVE_convert_parm_to_vk(VK_tag_t curve, double t_ki, double* t) VK_ENTRY("VK_CURVE_convert_parm_to_vk", {
  if (!look(curve, VK_CLASS_CURVE) || !t) return VK_ERR_BAD_TAG;
  if (!std::isfinite(t_ki)) return VK_ERR_BAD_ARG;
  *t = t_ki;
  return 0;
})

int VK_GEOM_delete_single(VK_tag_t geom) VK_ENTRY("VK_GEOM_delete_single", {
  const Entity* e = look(geom);
  if (!e || (e->cls != VK_CLASS_POINT && e->cls != VK_CLASS_CURVE && e->cls != VK_CLASS_SURFACE)) return VK_ERR_BAD_TAG;
  if (used_by_anything(geom)) return VK_ERR_ATTACHED;
  kill(geom);
  return 0;
})

int VK_GEOM_range_local(VK_tag_t curve1, VK_tag_t curve2, int* n, VK_intersect_t** minima) VK_ENTRY("VK_GEOM_range_local", {
  AnyCurve a = any_curve(curve1), b = any_curve(curve2);
  if (!a.ok() || !b.ok() || !n || !minima) return VK_ERR_BAD_TAG;
  if (a.c3.IsNull() != b.c3.IsNull()) return VK_ERR_BAD_ARG;  // a 2-D and a 3-D curve
  if (Precision::IsInfinite(a.first()) || Precision::IsInfinite(a.last()) || Precision::IsInfinite(b.first()) ||
      Precision::IsInfinite(b.last()))
    return VK_ERR_BAD_ARG;
  std::vector<VK_intersect_t> out;
  auto keep = [&](double t1, double t2, gp_XYZ p) {
    VK_intersect_t h{};
    h.point[0] = p.X();
    h.point[1] = p.Y();
    h.point[2] = p.Z();
    h.t1 = t1;
    h.t2 = t2;
    h.kind = VK_INTERSECT_SIMPLE;
    out.push_back(h);
  };
  if (!a.c3.IsNull()) {
    GeomAdaptor_Curve ca(a.c3, a.first(), a.last()), cb(b.c3, b.first(), b.last());
    Extrema_ExtCC ex(ca, cb);
    if (ex.IsDone() && !ex.IsParallel())
      for (int i = 1; i <= ex.NbExt(); i++) {
        Extrema_POnCurv p1, p2;
        ex.Points(i, p1, p2);
        keep(p1.Parameter(), p2.Parameter(), (p1.Value().XYZ() + p2.Value().XYZ()) / 2);
      }
  } else {
    Geom2dAdaptor_Curve ca(a.c2, a.first(), a.last()), cb(b.c2, b.first(), b.last());
    Extrema_ExtCC2d ex(ca, cb);
    if (ex.IsDone() && !ex.IsParallel())
      for (int i = 1; i <= ex.NbExt(); i++) {
        Extrema_POnCurv2d p1, p2;
        ex.Points(i, p1, p2);
        gp_XY m = (p1.Value().XY() + p2.Value().XY()) / 2;
        keep(p1.Parameter(), p2.Parameter(), gp_XYZ(m.X(), m.Y(), 0));
      }
  }
  *n = int(out.size());
  *minima = dup_array(out);
  return 0;
})

int VK_GEOM_range_array_vector(int n, const VK_tag_t* geoms, const double xyz[3], int* found, int* index,
                               double* distance, double closest[3], double param[2]) VK_ENTRY("VK_GEOM_range_array_vector", {
  if (n < 0 || (n > 0 && !geoms) || !xyz || !found) return VK_ERR_BAD_ARG;
  *found = VK_RANGE_NOT_FOUND;
  double best = -1, bp[3] = {0, 0, 0}, bt[2] = {0, 0};
  int bi = -1;
  for (int i = 0; i < n; i++) {
    const Entity* e = look(geoms[i]);
    if (!e) return VK_ERR_BAD_TAG;
    double d = 0, q[3] = {0, 0, 0}, t[2] = {0, 0};
    if (e->cls == VK_CLASS_CURVE && e->curve.IsNull() && !e->curve2d.IsNull()) {
      gp_Pnt2d p(xyz[0], xyz[1]);
      const Handle(Geom2d_Curve)& c = e->curve2d;
      Geom2dAPI_ProjectPointOnCurve pr(p, c);
      double tt = c->FirstParameter();
      d = -1;
      if (pr.NbPoints() > 0) {
        tt = pr.LowerDistanceParameter();
        d = pr.LowerDistance();
      }
      if (!Precision::IsInfinite(c->FirstParameter()) && !Precision::IsInfinite(c->LastParameter()))
        for (double end : {c->FirstParameter(), c->LastParameter()})
          if (double de = c->Value(end).Distance(p); d < 0 || de < d) {
            d = de;
            tt = end;
          }
      if (d < 0) continue;
      gp_Pnt2d r = c->Value(tt);
      q[0] = r.X();
      q[1] = r.Y();
      t[0] = tt;
    } else {
      if (VK_GEOM_range_vector(geoms[i], xyz, &d, q, t) != 0) continue;
    }
    if (best < 0 || d < best) {
      best = d;
      bi = i;
      std::copy(q, q + 3, bp);
      std::copy(t, t + 2, bt);
    }
  }
  if (bi < 0) return 0;
  *found = VK_RANGE_FOUND;
  if (index) *index = bi;
  if (distance) *distance = best;
  if (closest) std::copy(bp, bp + 3, closest);
  if (param) std::copy(bt, bt + 2, param);
  return 0;
})

int VKX_discontinuities(int32_t geom, int* n, int32_t* params, int32_t* kinds) VK_ENTRY("VKX_discontinuities", {
  const Entity* e = look(geom);
  if (!e || !n) return VK_ERR_BAD_TAG;
  std::vector<double> ps;
  std::vector<int32_t> ks;
  if (e->cls == VK_CLASS_SURFACE) {
    Handle(Geom_BSplineSurface) s = bsurf_of(geom);
    if (!s.IsNull()) {
      std::vector<double> us, vs;
      surface_g1_breaks(s, 1e-4, us, vs);
      for (double u : us) { ps.push_back(u); ks.push_back(VKX_DISCONT_U); }
      for (double v : vs) { ps.push_back(v); ks.push_back(VKX_DISCONT_V); }
    }
  } else if (e->cls == VK_CLASS_CURVE) {
    int m = 0;
    double* p = nullptr;
    Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(e->curve);
    if (!c.IsNull() && VK_BCURVE_find_g1_discontinuity(geom, 0, &m, &p) == 0) {
      ps.assign(p, p + m);
      ks.assign(m, 0);
      VK_MEMORY_free(p);
    }
  } else {
    return VK_ERR_BAD_TAG;
  }
  *n = int(ps.size());
  if (params) {
    *params = new_entity(VK_CLASS_LIST, VK_LIST_REAL);
    get(*params)->reals = ps;
  }
  if (kinds) {
    *kinds = new_entity(VK_CLASS_LIST, VK_LIST_INT);
    get(*kinds)->ints = ks;
  }
  return 0;
})

int VKX_project_curve(int32_t curve, int32_t surface, double t0, double t1, double tol, int32_t* spcurves,
                      double* needed) VK_ENTRY("VKX_project_curve", {
  const Entity* ce = look(curve, VK_CLASS_CURVE);
  Handle(Geom_Curve) c = ce ? ce->curve : nullptr;
  Handle(Geom_Surface) s = surface_of(surface);
  if (c.IsNull() || s.IsNull() || !spcurves) return VK_ERR_BAD_TAG;
  *spcurves = 0;
  if (!(tol > 0) || !std::isfinite(t0) || !std::isfinite(t1)) return VK_ERR_BAD_ARG;
  if (t0 == t1) {
    t0 = c->FirstParameter();
    t1 = c->LastParameter();
    if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1)) return VK_ERR_TRIM_EMPTY;
  }
  if (t1 < t0) std::swap(t0, t1);
  if (t1 - t0 < 1e-12) return VK_ERR_TRIM_EMPTY;
  // Every sample of the curve must lie on the surface before a parameter curve is worth fitting.
  // On a B-surface whose map is affine each sample's foot comes from the map, without a search.
  AffineMap map;
  const bool affine = affine_map_of(s, map);
  double off = 0;
  if (!affine || !affine_curve_gap(map, s, c, t0, t1, 16, off)) off = sampled_gap(c, s, t0, t1, tol);
  if (needed) *needed = off;
  if (off > std::max(tol * 100, 1e-3)) return fail("VKX_project_curve", VK_ERR_NOT_ON, "the curve is not on the surface");
  // The projection does not depend on the tolerance: a piece tried again at another one (the
  // loop builder's tolerance search), or again for another build of its loop, takes the
  // projection kept for the sheet's loop curves.
  double reached = 0;
  bool exact = false;
  Handle(Geom2d_Curve) c2 = sheet_piece_2d(c, t0, t1, s, reached, exact);
  if (c2.IsNull()) return fail("VKX_project_curve", VK_ERR_NOT_ON, "the curve could not be put on the surface");
  // How far the surface along the parameter curve strays from the curve.
  Handle(Geom_Curve) back = kept_spcurve_3d(c2, s);
  if (back.IsNull()) return fail("VKX_project_curve", VK_ERR_NOT_ON, "the curve could not be put on the surface");
  double dev = off, a = c2->FirstParameter(), b = c2->LastParameter();
  if (exact) {
    // The parameter curve is the exact one, as sheet_piece_2d says: the surface along it is
    // the foot of the curve's point of the same parameter, no farther from the curve than that
    // point, so that distance bounds the deviation without a search for the nearest point.
    for (int i = 0; i <= 32; i++) {
      const double t = a + (b - a) * i / 32;
      gp_Pnt2d uv = c2->Value(t);
      dev = std::max(dev, s->Value(uv.X(), uv.Y()).Distance(c->Value(t)));
    }
  } else {
    for (int i = 0; i <= 32; i++) {
      gp_Pnt2d uv = c2->Value(a + (b - a) * i / 32);
      double t, d;
      if (curve_param(c, s->Value(uv.X(), uv.Y()), t, d)) dev = std::max(dev, d);
    }
  }
  if (needed) *needed = dev;
  if (dev > tol) return fail("VKX_project_curve", VK_ERR_TOL_TOO_SMALL, "the fit needs a larger tolerance");
  int32_t sp = new_spcurve(surface, c2, back);
  int32_t list = new_entity(VK_CLASS_LIST, VK_LIST_TAG);
  get(list)->ints.push_back(sp);
  *spcurves = list;
  return 0;
})

}  // extern "C"
