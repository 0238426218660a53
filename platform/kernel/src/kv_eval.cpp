// Curve and surface evaluation, parameter ranges, closest points, intersections, knot
// insertion, G1 breaks and transforms.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_digest.hpp"
#include "kv_entry.hpp"
#include "kv_geom_values.hpp"
#include "kv_model.hpp"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ExtremaCurveSurface.hxx>
#include <GeomAPI_ExtremaSurfaceSurface.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kv {
// Both points come back in the plane of the parameters, p1 on c1 and p2 on c2. VK_GEOM_range lifts
// them to z = 0 and turns a false result into VK_ERR_GENERAL.
bool range_2d(const Handle(Geom2d_Curve)& c1, const Handle(Geom2d_Curve)& c2, gp_Pnt2d& p1, gp_Pnt2d& p2);
// A true answer makes VK_CURVE_intersect_curve skip the intersector and report zero hits, so it
// may be given only when the curves cannot meet within tol.
bool apart_2d(const Handle(Geom2d_Curve)& c1, const Handle(Geom2d_Curve)& c2, double tol);
gp_Pnt P3(const double* v);
void put3(double* out, const gp_XYZ& v);

// VK_SURF_parameterise_vector reports a false result as VK_ERR_NOT_ON and leaves the caller's uv
// as it was.
bool surface_uv(const Handle(Geom_Surface)& s, const gp_Pnt& p, double& u, double& v, double& dist);

// The foot on c of the perpendicular from p nearest to p, as the library's projection finds it
// (its parameter and distance); false when it finds none. The body check, the building of its
// shapes and the repair ask for the same vertices on the same curves over and over, so the
// answers are kept by a digest of the curve's values and the point; a curve of a kind without
// values is projected each time.
bool projected_foot(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& t, double& dist) {
  // A miss is an answer too: found is stored with the rest, and t and dist mean something only
  // when it is true.
  struct Foot {
    bool found;
    double t, dist;
  };
  // The count is tested first because the library raises when asked for the nearest of no points.
  // A point past the end of a bounded curve can have no perpendicular foot at all.
  auto project = [&] {
    GeomAPI_ProjectPointOnCurve pr(p, c);
    if (pr.NbPoints() == 0) return Foot{false, 0, 0};
    return Foot{true, pr.LowerDistanceParameter(), pr.LowerDistance()};
  };
  // The answers outlive the call and are shared by every caller. The word buffer is only scratch
  // space, static so that its allocation is reused, which is why it must be cleared before
  // curve_values fills it.
  static std::unordered_map<DigestKey, Foot, DigestKeyHash> kept;
  static std::vector<uint64_t> words;
  words.clear();
  Foot foot;
  // Without values there is nothing to tell this curve from another one, so the answer is neither
  // looked up nor stored.
  if (!curve_values(c, words)) {
    foot = project();
  } else {
    // The key is built from what the curve is, not from its handle: equal curves held by different
    // entities share an answer, and a curve whose values change gets a new key instead of a stale
    // foot. The three coordinates of the point follow the curve's words.
    Digest d;
    d.words(words);
    for (int k = 1; k <= 3; k++) d.real(p.Coord(k));
    const DigestKey key(d);
    if (auto it = kept.find(key); it != kept.end()) {
      foot = it->second;
    } else {
      foot = project();
      // The vertices of bodies long gone are not asked about again: past a bound, the answers
      // start afresh.
      if (kept.size() >= KEPT_ANSWERS) kept.clear();
      // Misses are stored as well, so asking again about a point without a foot costs no second
      // projection. The insertion comes after the clearing, so the newest answer survives it.
      kept.emplace(key, foot);
    }
  }
  // On a miss t and dist keep the caller's values, and curve_param then has to fill them from the
  // ends.
  if (!foot.found) return false;
  t = foot.t;
  dist = foot.dist;
  return true;
}

// Parameter of the point of a curve nearest to p.
bool curve_param(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& t, double& dist) {
  // Two stages: the perpendicular foot if there is one, otherwise the nearer end; a foot that was
  // found must still beat both ends of a bounded curve that is not periodic.
  if (!projected_foot(c, p, t, dist)) {
    // Past the ends of a bounded curve: the nearer end.
    double f = c->FirstParameter(), l = c->LastParameter();
    // An infinite end has no point to measure to, so without a foot there is no answer, even when
    // the other end is finite.
    if (Precision::IsInfinite(f) || Precision::IsInfinite(l)) return false;
    double df = c->Value(f).Distance(p), dl = c->Value(l).Distance(p);
    // At equal distances the first end wins, which keeps the result repeatable.
    t = df <= dl ? f : l;
    dist = std::min(df, dl);
    return true;
  }
  // The ends may be nearer than any interior foot of a perpendicular.
  if (!c->IsPeriodic() && !Precision::IsInfinite(c->FirstParameter()) && !Precision::IsInfinite(c->LastParameter()))
    for (double e : {c->FirstParameter(), c->LastParameter()}) {
      // A foot may be the farthest point instead of the nearest. On the upper half of the unit
      // circle, with p = (0.5, -0.5), the only foot is at 135 degrees, 1.707 away; the end at
      // parameter 0 is 0.707 away and replaces it, while the other end, 1.58 away, does not.
      double d = c->Value(e).Distance(p);
      if (d < dist) {
        dist = d;
        t = e;
      }
    }
  return true;
}

namespace {

// Periodic takes precedence over closed: a full circle is both and is reported with the periodic
// form. A closed curve that is not periodic stays bounded, with period 0.
void param_of(bool periodic, bool closed, double a, double b, double period, VK_PARAM_sf_t* p) {
  p->interval[0] = a;
  p->interval[1] = b;
  p->bound = periodic ? VK_PARAM_PERIODIC : VK_PARAM_BOUNDED;
  p->form = periodic ? VK_PARAM_FORM_PERIODIC : closed ? VK_PARAM_FORM_CLOSED : VK_PARAM_FORM_OPEN;
  p->period = periodic ? period : 0.0;
}

// True while an edge, face or vertex uses the geometry; the knot routines refuse to alter it then.
// The list of users holds candidates only, so each is looked up again and must still name this
// tag. Curves or surfaces built on the geometry do not count here, unlike in used_by_anything.
bool attached(int32_t geom) {
  if (const Entity* g = look(geom); !g || !g->referenced) return false;  // never used: no search
  for (int32_t u : candidate_users(geom)) {
    const Entity* e = look(u);
    if (e && (e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_FACE || e->cls == VK_CLASS_VERTEX) && e->geom == geom)
      return true;
  }
  return false;
}

// Stores the matrix as twelve reals, row by row, with the translation at indices 3, 7 and 11.
// trsf_of reads them back in the same order, so the two must change together.
int32_t new_transf(const gp_Trsf& t) {
  int32_t tag = new_entity(VK_CLASS_TRANSF, 0);
  Entity* e = get(tag);
  for (int r = 1; r <= 3; r++)
    for (int c = 1; c <= 4; c++) e->reals.push_back(t.Value(r, c));
  return tag;
}

}  // namespace

// False when the tag is not a transform or does not hold exactly twelve reals; t is then left
// untouched. SetValues raises on a singular matrix, which the calling routine's entry turns into
// an error code.
bool trsf_of(int32_t tag, gp_Trsf& t) {
  const Entity* e = look(tag, VK_CLASS_TRANSF);
  if (!e || e->reals.size() != 12) return false;
  const std::vector<double>& m = e->reals;
  t.SetValues(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
  return true;
}

// Needs an interior knot, since the spans on both sides of knot i are used; callers run i from 2
// to the last but one. A knot of multiplicity m leaves degree - m continuous derivatives: on a
// cubic, multiplicity 2 still gives a continuous tangent and is dismissed at once, while 3 has to
// be measured.
bool g1_break_at(const Handle(Geom_BSplineCurve)& c, int i, double angle, gp_Pnt* p) {
  if (c->Multiplicity(i) < c->Degree()) return false;
  gp_Pnt at;
  gp_Vec dl, dr;
  // Both calls evaluate at the same parameter but on different spans, the one ending at the knot
  // and the one starting there. That yields the left and the right tangent without stepping off
  // the knot.
  c->LocalD1(c->Knot(i), i - 1, i, at, dl);
  c->LocalD1(c->Knot(i), i, i + 1, at, dr);
  if (p) *p = at;
  // A vanishing derivative has no direction, and Angle would raise on it, so it is tested first
  // and counts as a break.
  return dl.Magnitude() < 1e-14 || dr.Magnitude() < 1e-14 || dl.Angle(dr) > angle;
}
}  // namespace kv

using namespace kv;

extern "C" {

// The output holds the point followed by the derivatives in rising order, so p needs n_derivs + 1
// groups. A group is two doubles for a curve of the parameter plane and three otherwise: with
// n_derivs = 2 that is 6 or 9 doubles. An SP-curve asked for a second or third derivative is read
// from its 3-D curve instead of the surface.
int VK_CURVE_eval(VK_tag_t curve, double t, int n_derivs, double* p) VK_ENTRY("VK_CURVE_eval", {
  const Entity* e = look(curve, VK_CLASS_CURVE);
  if (!e || !p) return VK_ERR_BAD_TAG;
  if (n_derivs < 0 || n_derivs > 3 || !std::isfinite(t)) return VK_ERR_BAD_ARG;
  if (e->type == VK_TYPE_BCURVE2D) {
    gp_Pnt2d q = e->curve2d->Value(t);
    p[0] = q.X();
    p[1] = q.Y();
    for (int k = 1; k <= n_derivs; k++) {
      // Groups of two: the second derivative, k = 2, goes to p[4] and p[5].
      gp_Vec2d d = e->curve2d->DN(t, k);
      p[2 * k] = d.X();
      p[2 * k + 1] = d.Y();
    }
    return 0;
  }
  if (e->type == VK_TYPE_SPCURVE && n_derivs <= 1) {
    // Exactly on the surface: S(c(t)) and dS/du u' + dS/dv v'.
    Handle(Geom_Surface) s = surface_of(e->on_surf);
    gp_Pnt2d uv;
    gp_Vec2d duv;
    e->curve2d->D1(t, uv, duv);
    gp_Pnt q;
    gp_Vec su, sv;
    s->D1(uv.X(), uv.Y(), q, su, sv);
    put3(p, q.XYZ());
    if (n_derivs == 1) put3(p + 3, (su * duv.X() + sv * duv.Y()).XYZ());
    return 0;
  }
  Handle(Geom_Curve) c = e->curve;
  put3(p, c->Value(t).XYZ());
  for (int k = 1; k <= n_derivs; k++) put3(p + 3 * k, c->DN(t, k).XYZ());
  return 0;
})

int VK_CURVE_ask_interval(VK_tag_t curve, double interval[2]) VK_ENTRY("VK_CURVE_ask_interval", {
  const Entity* e = look(curve, VK_CLASS_CURVE);
  if (!e || !interval) return VK_ERR_BAD_TAG;
  if (e->type == VK_TYPE_BCURVE2D || e->type == VK_TYPE_SPCURVE) {
    // VK_CURVE_eval hands t to the 2-D curve for these types, so that curve's range is the one
    // callers must stay in.
    interval[0] = e->curve2d->FirstParameter();
    interval[1] = e->curve2d->LastParameter();
  } else {
    interval[0] = e->curve->FirstParameter();
    interval[1] = e->curve->LastParameter();
  }
  return 0;
})

int VK_CURVE_ask_param(VK_tag_t curve, VK_PARAM_sf_t* p) VK_ENTRY("VK_CURVE_ask_param", {
  const Entity* e = look(curve, VK_CLASS_CURVE);
  if (!e || !p) return VK_ERR_BAD_TAG;
  if (e->type == VK_TYPE_BCURVE2D || e->type == VK_TYPE_SPCURVE) {
    const Handle(Geom2d_Curve)& c = e->curve2d;
    // Period() raises on a curve that is not periodic, so it is called only behind the test.
    param_of(c->IsPeriodic(), c->IsClosed(), c->FirstParameter(), c->LastParameter(), c->IsPeriodic() ? c->Period() : 0, p);
  } else {
    const Handle(Geom_Curve)& c = e->curve;
    param_of(c->IsPeriodic(), c->IsClosed(), c->FirstParameter(), c->LastParameter(), c->IsPeriodic() ? c->Period() : 0, p);
  }
  return 0;
})

int VK_CURVE_make_curve_reversed(VK_tag_t curve, VK_tag_t* reversed) VK_ENTRY("VK_CURVE_make_curve_reversed", {
  const Entity* e = look(curve, VK_CLASS_CURVE);
  if (!e || !reversed) return VK_ERR_BAD_TAG;
  if (e->type == VK_TYPE_BCURVE2D) {
    // Reversed() returns a new curve, so the source entity stays as it was.
    Handle(Geom2d_Curve) c = e->curve2d->Reversed();
    *reversed = new_curve2d(c);
  } else {
    // For an SP-curve only the 3-D curve is reversed, and the new entity is made from that alone,
    // without the surface.
    Handle(Geom_Curve) c = e->curve->Reversed();
    *reversed = new_curve(c);
  }
  return 0;
})

int VK_CURVE_make_bcurve(VK_tag_t curve, const double* interval, double tolerance, VK_tag_t* bcurve) VK_ENTRY("VK_CURVE_make_bcurve", {
  Handle(Geom_Curve) c = curve_of(curve);
  if (c.IsNull() || !bcurve) return VK_ERR_BAD_TAG;
  *bcurve = 0;
  if (interval) {
    // Written as a negation so that a NaN bound is refused along with an empty or backward
    // interval such as {2, 2}.
    if (!(interval[1] > interval[0])) return VK_ERR_TRIM_EMPTY;
    // Trimming comes before the test for infinite ends: an unbounded line is accepted once an
    // interval makes it finite. Bounds outside a curve that is not periodic make the constructor
    // raise, and the entry turns that into VK_ERR_GENERAL.
    c = new Geom_TrimmedCurve(c, interval[0], interval[1]);
  }
  if (Precision::IsInfinite(c->FirstParameter()) || Precision::IsInfinite(c->LastParameter())) return VK_ERR_BAD_ARG;
  Handle(Geom_BSplineCurve) b;
  const Entity* e = look(curve);
  if (e->type == VK_TYPE_SPCURVE || e->type == VK_TYPE_OFFSET_CURVE) {
    // These kinds are fitted, not converted: C2, at most 200 segments and degree 9, to 1e-7 when
    // the caller gives no positive tolerance.
    GeomConvert_ApproxCurve ap(c, tolerance > 0 ? tolerance : 1e-7, GeomAbs_C2, 200, 9);
    if (!ap.HasResult()) return VK_ERR_GENERAL;
    b = ap.Curve();
  } else {
    // The other kinds are converted without a fit, so the caller's tolerance plays no part.
    b = GeomConvert::CurveToBSplineCurve(c);
  }
  if (b.IsNull()) return VK_ERR_GENERAL;
  *bcurve = new_curve(b);
  return 0;
})

int VK_SURF_eval(VK_tag_t surf, double u, double v, int nu, int nv, double* p) VK_ENTRY("VK_SURF_eval", {
  Handle(Geom_Surface) s = surface_of(surf);
  if (s.IsNull() || !p) return VK_ERR_BAD_TAG;
  if (nu < 0 || nv < 0 || nu > 2 || nv > 2 || !std::isfinite(u) || !std::isfinite(v)) return VK_ERR_BAD_ARG;
  for (int i = 0; i <= nu; i++)
    for (int j = 0; j <= nv; j++) {
      // DN raises when both orders are zero, so the point itself has to come from Value.
      gp_XYZ r = (i == 0 && j == 0) ? s->Value(u, v).XYZ() : s->DN(u, v, i, j).XYZ();
      // The v order runs fastest. With nu = 1 and nv = 2 the first u derivative (i = 1, j = 0)
      // starts at 3 * (1 * 3 + 0) = 9, and the whole output takes 18 doubles.
      put3(p + 3 * (i * (nv + 1) + j), r);
    }
  return 0;
})

int VK_SURF_eval_with_normal(VK_tag_t surf, double u, double v, double p[3], double normal[3]) VK_ENTRY("VK_SURF_eval_with_normal", {
  Handle(Geom_Surface) s = surface_of(surf);
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  gp_Pnt q;
  gp_Vec su, sv;
  s->D1(u, v, q, su, sv);
  gp_Vec n = su.Crossed(sv);
  if (n.Magnitude() < 1e-14) return VK_ERR_GENERAL;  // degenerate point (a pole)
  n.Normalize();
  if (p) put3(p, q.XYZ());
  if (normal) put3(normal, n.XYZ());
  return 0;
})

int VK_SURF_ask_params(VK_tag_t surf, VK_PARAM_sf_t* u, VK_PARAM_sf_t* v) VK_ENTRY("VK_SURF_ask_params", {
  Handle(Geom_Surface) s = surface_of(surf);
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  if (u) param_of(s->IsUPeriodic(), s->IsUClosed(), u0, u1, s->IsUPeriodic() ? s->UPeriod() : 0, u);
  if (v) param_of(s->IsVPeriodic(), s->IsVClosed(), v0, v1, s->IsVPeriodic() ? s->VPeriod() : 0, v);
  return 0;
})

int VK_SURF_parameterise_vector(VK_tag_t surf, const double xyz[3], double uv[2]) VK_ENTRY("VK_SURF_parameterise_vector", {
  Handle(Geom_Surface) s = surface_of(surf);
  if (s.IsNull() || !xyz || !uv) return VK_ERR_BAD_TAG;
  double u, v, d;
  if (!surface_uv(s, P3(xyz), u, v, d)) return VK_ERR_NOT_ON;
  uv[0] = u;
  uv[1] = v;
  return 0;
})

int VK_GEOM_range_vector(VK_tag_t geom, const double xyz[3], double* distance, double closest[3], double param[2]) VK_ENTRY("VK_GEOM_range_vector", {
  const Entity* e = look(geom);
  if (!e || !xyz) return VK_ERR_BAD_TAG;
  // Topology stands for its geometry.
  if (e->cls == VK_CLASS_VERTEX || e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_FACE) {
    // From here on the geometry is measured whole: for a face or an edge the closest point may lie
    // outside its boundary, because trimming is not consulted.
    if (!look(e->geom)) return VK_ERR_NO_GEOMETRY;
    e = look(e->geom);
  }
  gp_Pnt p = P3(xyz), q;
  double d = 0, a = 0, b = 0;
  if (e->cls == VK_CLASS_POINT) {
    // A point has no parameters, so param comes back as 0, 0.
    q = e->pnt;
    d = q.Distance(p);
  } else if (e->cls == VK_CLASS_CURVE && !e->curve.IsNull()) {
    // curve_param also weighs the ends of a bounded curve, so the answer is the nearest point and
    // not merely a perpendicular foot. Only a is set; param[1] stays 0.
    if (!curve_param(e->curve, p, a, d)) return VK_ERR_GENERAL;
    q = e->curve->Value(a);
  } else if (e->cls == VK_CLASS_SURFACE) {
    surface_uv(e->surf, p, a, b, d);
    q = e->surf->Value(a, b);
  } else {
    // A curve with only a 2-D form ends here too; VK_GEOM_range_array_vector measures such curves
    // itself.
    return VK_ERR_BAD_TAG;
  }
  if (distance) *distance = d;
  if (closest) put3(closest, q.XYZ());
  if (param) {
    param[0] = a;
    param[1] = b;
  }
  return 0;
})

int VK_GEOM_range(VK_tag_t g1, VK_tag_t g2, double* distance, double p1[3], double p2[3]) VK_ENTRY("VK_GEOM_range", {
  const Entity* a = look(g1);
  const Entity* b = look(g2);
  if (!a || !b) return VK_ERR_BAD_TAG;
  gp_Pnt q1, q2;
  if (a->cls == VK_CLASS_POINT || b->cls == VK_CLASS_POINT) {
    // When both are points the first plays this part and the second goes through
    // VK_GEOM_range_vector like any other geometry.
    const Entity* pt = a->cls == VK_CLASS_POINT ? a : b;
    int32_t other = a->cls == VK_CLASS_POINT ? g2 : g1;
    double xyz[3] = {pt->pnt.X(), pt->pnt.Y(), pt->pnt.Z()}, c[3], d;
    // This call runs inside the present entry, so its failure comes back as a code instead of
    // being raised and has to be passed on by hand.
    int rc = VK_GEOM_range_vector(other, xyz, &d, c, nullptr);
    if (rc) return rc;
    q1 = pt->pnt;
    q2 = P3(c);
    // q1 must belong to g1. With a curve as g1 and a point as g2, q1 holds the point until this
    // swap.
    if (a->cls != VK_CLASS_POINT) std::swap(q1, q2);
  } else if (a->cls == VK_CLASS_CURVE && b->cls == VK_CLASS_CURVE && a->curve.IsNull() &&
             b->curve.IsNull() && !a->curve2d.IsNull() && !b->curve2d.IsNull()) {
    // Curves of the parameter plane: their points come back with z = 0.
    gp_Pnt2d r1, r2;
    if (!range_2d(a->curve2d, b->curve2d, r1, r2)) return VK_ERR_GENERAL;
    q1 = gp_Pnt(r1.X(), r1.Y(), 0);
    q2 = gp_Pnt(r2.X(), r2.Y(), 0);
  } else if (a->cls == VK_CLASS_CURVE && b->cls == VK_CLASS_CURVE) {
    GeomAPI_ExtremaCurveCurve ex(a->curve, b->curve);
    if (ex.NbExtrema() == 0) return VK_ERR_GENERAL;
    ex.NearestPoints(q1, q2);
  } else if (a->cls == VK_CLASS_CURVE && b->cls == VK_CLASS_SURFACE) {
    GeomAPI_ExtremaCurveSurface ex(a->curve, b->surf);
    if (ex.NbExtrema() == 0) return VK_ERR_GENERAL;
    ex.NearestPoints(q1, q2);
  } else if (a->cls == VK_CLASS_SURFACE && b->cls == VK_CLASS_CURVE) {
    // The library takes the curve first, so the arguments are turned round here and the points are
    // received in the order q2, q1 to keep q1 on the surface g1.
    GeomAPI_ExtremaCurveSurface ex(b->curve, a->surf);
    if (ex.NbExtrema() == 0) return VK_ERR_GENERAL;
    ex.NearestPoints(q2, q1);
  } else if (a->cls == VK_CLASS_SURFACE && b->cls == VK_CLASS_SURFACE) {
    GeomAPI_ExtremaSurfaceSurface ex(a->surf, b->surf);
    if (ex.NbExtrema() == 0) return VK_ERR_GENERAL;
    ex.NearestPoints(q1, q2);
  } else {
    return VK_ERR_BAD_TAG;
  }
  if (distance) *distance = q1.Distance(q2);
  if (p1) put3(p1, q1.XYZ());
  if (p2) put3(p2, q2.XYZ());
  return 0;
})

int VK_CURVE_intersect_curve(VK_tag_t c1, VK_tag_t c2, int* n, VK_intersect_t** hits) VK_ENTRY("VK_CURVE_intersect_curve", {
  const Entity* a = look(c1, VK_CLASS_CURVE);
  const Entity* b = look(c2, VK_CLASS_CURVE);
  if (!a || !b || !n || !hits) return VK_ERR_BAD_TAG;
  std::vector<VK_intersect_t> out;
  bool two_d = a->type == VK_TYPE_BCURVE2D && b->type == VK_TYPE_BCURVE2D;
  // Loop repairs intersect every pair of a face's loop curves: most pairs lie apart.
  if (two_d && !apart_2d(a->curve2d, b->curve2d, 1e-9)) {
    // The same 1e-9 as in the apart_2d test above: a looser value here alone would let that test
    // discard pairs this intersector would report.
    Geom2dAPI_InterCurveCurve ix(a->curve2d, b->curve2d, 1e-9);
    for (int i = 1; i <= ix.NbPoints(); i++) {
      // The library counts points and segments from 1. The hit is zeroed first, so its z stays 0.
      const IntRes2d_IntersectionPoint& ip = ix.Intersector().Point(i);
      VK_intersect_t h{};
      h.point[0] = ip.Value().X();
      h.point[1] = ip.Value().Y();
      h.t1 = ip.ParamOnFirst();
      h.t2 = ip.ParamOnSecond();
      h.kind = ip.TransitionOfFirst().TransitionType() == IntRes2d_Touch ? VK_INTERSECT_TANGENT : VK_INTERSECT_SIMPLE;
      out.push_back(h);
    }
    for (int i = 1; i <= ix.NbSegments(); i++) {
      const IntRes2d_IntersectionSegment& sg = ix.Intersector().Segment(i);
      // A stretch where the curves coincide is reported as one tangent hit at its start; a segment
      // without a first point gives no hit.
      if (!sg.HasFirstPoint()) continue;
      VK_intersect_t h{};
      h.point[0] = sg.FirstPoint().Value().X();
      h.point[1] = sg.FirstPoint().Value().Y();
      h.t1 = sg.FirstPoint().ParamOnFirst();
      h.t2 = sg.FirstPoint().ParamOnSecond();
      h.kind = VK_INTERSECT_TANGENT;
      out.push_back(h);
    }
  } else if (!two_d) {
    if (a->curve.IsNull() || b->curve.IsNull()) return VK_ERR_BAD_TAG;
    // In space the crossings are taken from the extrema: each one where the curves come within
    // 1e-7 of each other is a hit, and the rest are near misses.
    GeomAPI_ExtremaCurveCurve ex(a->curve, b->curve);
    for (int i = 1; i <= ex.NbExtrema(); i++) {
      if (ex.Distance(i) > 1e-7) continue;
      gp_Pnt p, q;
      ex.Points(i, p, q);
      double u, v;
      ex.Parameters(i, u, v);
      VK_intersect_t h{};
      // The curves need not touch exactly, so the midpoint is reported: with a gap of 4e-8 it lies
      // 2e-8 from each curve.
      put3(h.point, (p.XYZ() + q.XYZ()) / 2);
      h.t1 = u;
      h.t2 = v;
      gp_Vec d1 = a->curve->DN(u, 1), d2 = b->curve->DN(v, 1);
      // The lengths are tested first because the angle of a null vector raises; such a hit counts
      // as simple. Tangents running in opposite directions are parallel as well.
      h.kind = d1.Magnitude() > 0 && d2.Magnitude() > 0 && d1.IsParallel(d2, 1e-6) ? VK_INTERSECT_TANGENT : VK_INTERSECT_SIMPLE;
      out.push_back(h);
    }
  }
  *n = int(out.size());
  *hits = dup_array(out);
  return 0;
})

int VK_BCURVE_add_knot(VK_tag_t bcurve, double t) VK_ENTRY("VK_BCURVE_add_knot", {
  const Entity* e = look(bcurve, VK_CLASS_CURVE);
  Handle(Geom_BSplineCurve) c = e ? Handle(Geom_BSplineCurve)::DownCast(e->curve) : nullptr;
  if (c.IsNull()) return VK_ERR_BAD_TAG;
  if (attached(bcurve)) return VK_ERR_ATTACHED;
  if (!(t > c->FirstParameter()) || !(t < c->LastParameter())) return VK_ERR_BAD_PARAM;
  for (int i = 1; i <= c->NbKnots(); i++)
    if (std::abs(c->Knot(i) - t) < 1e-12 && c->Multiplicity(i) >= c->Degree()) return VK_ERR_BAD_MULT;
  Handle(Geom_BSplineCurve) n = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
  n->InsertKnot(t, 1, 1e-12, Standard_True);
  get(bcurve)->curve = n;
  changed();
  return 0;
})

static int add_surf_knot(const char*, VK_tag_t bsurf, double p, bool u_dir) {
  // Shared body of the u and v routines, with u_dir choosing the direction throughout. All
  // refusals come before the copy is made, so a refused call leaves the surface as it was.
  const Entity* e = look(bsurf, VK_CLASS_SURFACE);
  Handle(Geom_BSplineSurface) s = e ? Handle(Geom_BSplineSurface)::DownCast(e->surf) : nullptr;
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (attached(bsurf)) return VK_ERR_ATTACHED;
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  double lo = u_dir ? u0 : v0, hi = u_dir ? u1 : v1;
  // The knot must lie strictly between the bounds; the negated comparisons refuse NaN as well.
  if (!(p > lo) || !(p < hi)) return VK_ERR_BAD_PARAM;
  int nk = u_dir ? s->NbUKnots() : s->NbVKnots(), deg = u_dir ? s->UDegree() : s->VDegree();
  for (int i = 1; i <= nk; i++) {
    double k = u_dir ? s->UKnot(i) : s->VKnot(i);
    int m = u_dir ? s->UMultiplicity(i) : s->VMultiplicity(i);
    // An interior knot can be repeated up to the degree and no further. On a cubic, a knot of
    // multiplicity 2 can be raised to 3, but one already at 3 is refused.
    if (std::abs(k - p) < 1e-12 && m >= deg) return VK_ERR_BAD_MULT;
  }
  // The insertion works on a copy that replaces the entity's surface only once it has succeeded:
  // if it raises, the entity keeps the old one, and other holders of the old handle see no change.
  // The tag stays the same, and so does the shape.
  Handle(Geom_BSplineSurface) n = Handle(Geom_BSplineSurface)::DownCast(s->Copy());
  // The last argument makes the 1 an addition to the multiplicity already there; otherwise it
  // would be the multiplicity to reach, and an existing knot would stay as it is.
  if (u_dir) n->InsertUKnot(p, 1, 1e-12, Standard_True);
  else n->InsertVKnot(p, 1, 1e-12, Standard_True);
  get(bsurf)->surf = n;
  changed();
  return 0;
}

// The shared body has no entry of its own, so its error codes are recorded under the name of the
// routine the caller used.
int VK_BSURF_add_u_knot(VK_tag_t bsurf, double u) VK_ENTRY("VK_BSURF_add_u_knot", { return add_surf_knot("", bsurf, u, true); })
int VK_BSURF_add_v_knot(VK_tag_t bsurf, double v) VK_ENTRY("VK_BSURF_add_v_knot", { return add_surf_knot("", bsurf, v, false); })

int VK_BCURVE_find_g1_discontinuity(VK_tag_t bcurve, double angle, int* n, double** params) VK_ENTRY("VK_BCURVE_find_g1_discontinuity", {
  const Entity* e = look(bcurve, VK_CLASS_CURVE);
  Handle(Geom_BSplineCurve) c = e ? Handle(Geom_BSplineCurve)::DownCast(e->curve) : nullptr;
  if (c.IsNull() || !n || !params) return VK_ERR_BAD_TAG;
  if (!(angle > 0)) angle = 1e-6;
  std::vector<double> out;
  for (int i = 2; i < c->NbKnots(); i++)
    if (g1_break_at(c, i, angle)) out.push_back(c->Knot(i));
  *n = int(out.size());
  *params = dup_array(out);
  return 0;
})

int VK_TRANSF_create(const double m[12], VK_tag_t* transf) VK_ENTRY("VK_TRANSF_create", {
  double factor = 0;
  // Geometry keeps its kind only under a similarity: a shear or an uneven scale is refused.
  if (!m || !transf || !similarity(m, &factor)) return VK_ERR_BAD_ARG;
  gp_Trsf t;
  t.SetValues(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
  *transf = new_transf(t);
  return 0;
})

int VK_TRANSF_create_translation(const double v[3], VK_tag_t* transf) VK_ENTRY("VK_TRANSF_create_translation", {
  if (!v || !transf) return VK_ERR_BAD_ARG;
  gp_Trsf t;
  t.SetTranslation(gp_Vec(v[0], v[1], v[2]));
  *transf = new_transf(t);
  return 0;
})

int VK_TRANSF_create_equal_scale(const double centre[3], double factor, VK_tag_t* transf) VK_ENTRY("VK_TRANSF_create_equal_scale", {
  if (!centre || !transf || !(std::abs(factor) > 1e-300)) return VK_ERR_BAD_ARG;
  gp_Trsf t;
  t.SetScale(P3(centre), factor);
  *transf = new_transf(t);
  return 0;
})

int VK_TRANSF_create_rotation(const double point[3], const double axis[3], double angle, VK_tag_t* transf) VK_ENTRY("VK_TRANSF_create_rotation", {
  if (!point || !axis || !transf || gp_Vec(axis[0], axis[1], axis[2]).Magnitude() < 1e-12) return VK_ERR_BAD_ARG;
  gp_Trsf t;
  t.SetRotation(gp_Ax1(P3(point), gp_Dir(axis[0], axis[1], axis[2])), angle);
  *transf = new_transf(t);
  return 0;
})

int VK_GEOM_transform(VK_tag_t geom, VK_tag_t transf, double, VK_tag_t* result) VK_ENTRY("VK_GEOM_transform", {
  const Entity* e = look(geom);
  gp_Trsf t;
  if (!e || !result || !trsf_of(transf, t)) return VK_ERR_BAD_TAG;
  *result = 0;
  if (e->cls == VK_CLASS_POINT) {
    *result = new_point(e->pnt.Transformed(t));
  } else if (e->cls == VK_CLASS_CURVE && e->type != VK_TYPE_BCURVE2D && e->type != VK_TYPE_SPCURVE) {
    // Transformed() yields a new object typed as plain geometry, hence the downcast; the source
    // entity is not moved.
    Handle(Geom_Curve) c = Handle(Geom_Curve)::DownCast(e->curve->Transformed(t));
    *result = new_curve(c);
  } else if (e->cls == VK_CLASS_SURFACE) {
    Handle(Geom_Surface) s = Handle(Geom_Surface)::DownCast(e->surf->Transformed(t));
    *result = new_surface(s);
  } else {
    // Topology, curves of the parameter plane and SP-curves are refused here, with the result
    // already set to 0.
    return VK_ERR_BAD_TAG;
  }
  return 0;
})

}  // extern "C"
