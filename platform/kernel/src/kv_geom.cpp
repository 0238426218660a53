// Geometry creation and enquiry: points, curves and surfaces over Open CASCADE's Geom classes.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <Precision.hxx>

#include <cmath>
#include <cstdlib>

namespace kv {

// Turns caller-supplied structs into Open CASCADE points, curves and surfaces held under tags, and
// reads them back into the same structs. A create routine checks its arguments, builds the Geom
// object and hands it to new_point, new_curve or a sibling for a tag; the curve and surface ask
// routines look the tag up and answer a bad-tag error when it does not hold the expected form.
// Trimmed curves and swept, spun and offset surfaces also record the tag they were built on in
// basis and register through refer, so asking can return that tag, or a newly made entity when it
// no longer resolves. B-spline vertices are weighted coordinates on the caller's side and plain
// poles with separate weights inside, so the create and ask helpers must stay exact inverses.
gp_Pnt P3(const double* v) { return gp_Pnt(v[0], v[1], v[2]); }
void put3(double* out, const gp_XYZ& v) {
  out[0] = v.X();
  out[1] = v.Y();
  out[2] = v.Z();
}

// A right-handed basis set; the reference direction is made perpendicular to the axis.
bool ax2(const VK_AXIS2_sf_t* b, gp_Ax2& out) {
  gp_Vec n(b->axis[0], b->axis[1], b->axis[2]);
  gp_Vec x(b->ref_direction[0], b->ref_direction[1], b->ref_direction[2]);
  // The length is tested before gp_Dir is built, because gp_Dir normalises its input and raises an
  // exception on a zero vector.
  if (n.Magnitude() < 1e-12) return false;
  gp_Dir nd(n);
  // Removes the part of the reference direction that lies along the axis. With axis (0,0,1) and
  // reference (1,0,5) the dot product is 5, which leaves (1,0,0).
  gp_Vec xp = x - nd.XYZ() * x.Dot(gp_Vec(nd));
  // Nothing remains when the reference direction is zero or parallel to the axis. That is
  // accepted, so a caller who does not care about the reference direction may pass such a value.
  if (xp.Magnitude() < 1e-12) {
    out = gp_Ax2(P3(b->location), nd);  // any reference direction will do
    return true;
  }
  out = gp_Ax2(P3(b->location), nd, gp_Dir(xp));
  return true;
}

// Both directions are written as unit vectors, so an axis supplied with length 2 reads back with
// length 1, and a slanted reference direction reads back in its perpendicular form.
void put_ax2(VK_AXIS2_sf_t* b, const gp_Ax3& a) {
  put3(b->location, a.Location().XYZ());
  put3(b->axis, a.Direction().XYZ());
  put3(b->ref_direction, a.XDirection().XYZ());
}

namespace {

// The lookup is by class, and callers must test for null before using the entity.
Entity* curve_entity(int32_t tag) { return get(tag, VK_CLASS_CURVE); }
Entity* surface_entity(int32_t tag) { return get(tag, VK_CLASS_SURFACE); }

// A tag that is not a curve and a curve of another form both give a null handle, so callers need a
// single IsNull test to cover the two cases.
template <class T> Handle(T) curve_as(int32_t tag) {
  Entity* e = curve_entity(tag);
  return e ? Handle(T)::DownCast(e->curve) : Handle(T)();
}

// Works for surfaces as curve_as does for curves. The cast looks at the outer object, so an offset
// of a plane does not answer as a plane.
template <class T> Handle(T) surf_as(int32_t tag) {
  Entity* e = surface_entity(tag);
  return e ? Handle(T)::DownCast(e->surf) : Handle(T)();
}

// Here n counts doubles, not points: a caller with 4 vertices of dimension 3 must pass 12. NaN and
// both infinities fail.
bool finite(const double* v, int n) {
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Knot vector from distinct knots and multiplicities; checks increase and counts.
bool knots(int n, const double* k, const int* m, TColStd_Array1OfReal& kk, TColStd_Array1OfInteger& mm) {
  // Two distinct knots are the least that bound a parameter range. The null test has to come
  // before the loop reads either array.
  if (n < 2 || !k || !m) return false;
  // Callers pass arrays with placeholder bounds 1 to 2; this gives them their real length without
  // keeping the old contents.
  kk.Resize(1, n, false);
  mm.Resize(1, n, false);
  for (int i = 0; i < n; i++) {
    // Repeated knots must be expressed through multiplicities: 0,0,0,1,1,1 is refused, while knots
    // 0,1 with multiplicities 3,3 are taken. A failure part way leaves the output arrays partly
    // filled, so they must not be used after false.
    if (!std::isfinite(k[i]) || m[i] < 1 || (i > 0 && !(k[i] > k[i - 1]))) return false;
    kk(i + 1) = k[i];
    mm(i + 1) = m[i];
  }
  return true;
}

// Builds a 2-D or 3-D B-curve from the caller's struct. The checks run from cheap to dependent:
// sizes first, then vertex values, knots, the knot count and the weights, and the tag is written
// once the curve exists.
int make_bcurve(const VK_BCURVE_sf_t* d, int32_t* tag) {
  int dim = d->is_2d ? 2 : 3;
  // The weight, when there is one, follows the coordinates of its vertex: a rational 3-D vertex
  // takes 4 doubles, a plain 2-D one takes 2.
  int vd = dim + (d->is_rational ? 1 : 0);
  if (d->degree < 1 || d->n_vertices < 2 || d->vertex_dim != vd || !d->vertex) return VK_ERR_BAD_ARG;
  // This reads n_vertices times vd doubles, so it depends on the check above that the caller's
  // vertex_dim agrees with the flags.
  if (!finite(d->vertex, d->n_vertices * vd)) return VK_ERR_BAD_ARG;
  // The bounds 1 to 2 are placeholders; knots resizes both arrays to n_knots.
  TColStd_Array1OfReal kk(1, 2);
  TColStd_Array1OfInteger mm(1, 2);
  if (!knots(d->n_knots, d->knot, d->knot_mult, kk, mm)) return VK_ERR_BAD_ARG;
  int sum = 0;
  for (int i = 1; i <= mm.Length(); i++) sum += mm(i);
  bool periodic = d->is_periodic != 0;
  // An open B-spline needs as many knots, counted with multiplicity, as vertices plus degree plus
  // one. A cubic with 4 vertices and knots 0,1 of multiplicity 4,4 has 8 = 4 + 3 + 1.
  if (!periodic && sum != d->n_vertices + d->degree + 1) return VK_ERR_BAD_ARG;
  // On a periodic curve the last knot is the first one again, so its multiplicity is left out.
  // Knots 0,1,2,3,4 of multiplicity 1 sum to 5, and 5 - 1 gives 4 vertices.
  if (periodic && sum - mm(mm.Length()) != d->n_vertices) return VK_ERR_BAD_ARG;
  TColStd_Array1OfReal w(1, d->n_vertices);
  for (int i = 0; i < d->n_vertices; i++) {
    double wi = d->is_rational ? d->vertex[i * vd + dim] : 1.0;
    // The vertices are divided by these weights below, so zero must be stopped here. Writing the
    // test as not greater than zero would also stop NaN.
    if (!(wi > 0)) return VK_ERR_BAD_ARG;
    w(i + 1) = wi;
  }
  if (d->is_2d) {
    TColgp_Array1OfPnt2d p(1, d->n_vertices);
    // Undoes the weighting: a vertex stored as (2, 4, 2) has weight 2 and becomes the pole (1, 2).
    // Without a weight the divisor is 1 and the coordinates pass unchanged.
    for (int i = 0; i < d->n_vertices; i++)
      p(i + 1) = gp_Pnt2d(d->vertex[i * vd] / w(i + 1), d->vertex[i * vd + 1] / w(i + 1));
    Handle(Geom2d_BSplineCurve) c = d->is_rational ? new Geom2d_BSplineCurve(p, w, kk, mm, d->degree, periodic)
                                                   : new Geom2d_BSplineCurve(p, kk, mm, d->degree, periodic);
    *tag = new_curve2d(c);
    return 0;
  }
  TColgp_Array1OfPnt p(1, d->n_vertices);
  for (int i = 0; i < d->n_vertices; i++)
    p(i + 1) = gp_Pnt(d->vertex[i * vd] / w(i + 1), d->vertex[i * vd + 1] / w(i + 1), d->vertex[i * vd + 2] / w(i + 1));
  Handle(Geom_BSplineCurve) c = d->is_rational ? new Geom_BSplineCurve(p, w, kk, mm, d->degree, periodic)
                                               : new Geom_BSplineCurve(p, kk, mm, d->degree, periodic);
  *tag = new_curve(c);
  return 0;
}

// Copies the knots of a 2-D or 3-D B-curve into two arrays taken with malloc, whose ownership
// passes to the caller through the struct. Values are distinct knots with multiplicities, the same
// form that knots accepts.
template <class C> void fill_knots(const C& c, int& n, double*& k, int*& m) {
  n = c->NbKnots();
  k = static_cast<double*>(std::malloc(sizeof(double) * n));
  m = static_cast<int*>(std::malloc(sizeof(int) * n));
  for (int i = 1; i <= n; i++) {
    // Open CASCADE counts knots from 1 and the output arrays from 0.
    k[i - 1] = c->Knot(i);
    m[i - 1] = c->Multiplicity(i);
  }
}

// Answers a parameter-plane curve from curve2d and anything else from the 3-D curve. The vertex
// and knot arrays it allocates belong to the caller. A null struct pointer is reported as a bad
// tag too.
int ask_bcurve(int32_t tag, VK_BCURVE_sf_t* d) {
  Entity* e = curve_entity(tag);
  if (!e || !d) return VK_ERR_BAD_TAG;
  *d = VK_BCURVE_sf_t{};
  // An SP-curve carries a 2-D curve as well, so finding one here is not enough; the entity's type
  // is tested again below before the 2-D answer is given.
  Handle(Geom2d_BSplineCurve) c2 = Handle(Geom2d_BSplineCurve)::DownCast(e->curve2d);
  // A parameter-plane curve of another form (a projected line or arc) answers as its B-curve.
  if (c2.IsNull() && !e->curve2d.IsNull() && e->type == VK_TYPE_BCURVE2D &&
      !Precision::IsInfinite(e->curve2d->FirstParameter()) && !Precision::IsInfinite(e->curve2d->LastParameter())) {
    // A conversion that raises an exception is treated as if there were no B-curve form: the
    // handle is cleared and control goes on to the 3-D test. Unbounded curves were kept out above
    // because a B-curve needs a finite range.
    try {
      c2 = Geom2dConvert::CurveToBSplineCurve(e->curve2d);
    } catch (const Standard_Failure&) {
      c2.Nullify();
    }
  }
  if (Handle(Geom2d_BSplineCurve) c = c2; !c.IsNull() && e->type == VK_TYPE_BCURVE2D) {
    d->is_2d = 1;
    d->degree = c->Degree();
    d->n_vertices = c->NbPoles();
    d->is_rational = c->IsRational();
    // The flag counts as 0 or 1, so a vertex takes 2 doubles, or 3 with its weight.
    d->vertex_dim = 2 + d->is_rational;
    d->vertex = static_cast<double*>(std::malloc(sizeof(double) * d->n_vertices * d->vertex_dim));
    for (int i = 1; i <= d->n_vertices; i++) {
      double w = c->Weight(i);
      double* v = d->vertex + (i - 1) * d->vertex_dim;
      // Multiplies the weight back in, the reverse of the division in make_bcurve: pole (1, 2)
      // with weight 2 is written as (2, 4, 2).
      v[0] = c->Pole(i).X() * (d->is_rational ? w : 1);
      v[1] = c->Pole(i).Y() * (d->is_rational ? w : 1);
      if (d->is_rational) v[2] = w;
    }
    fill_knots(c, d->n_knots, d->knot, d->knot_mult);
    d->is_periodic = c->IsPeriodic();
    d->is_closed = c->IsClosed();
    return 0;
  }
  // A trimmed curve over a B-curve fails this cast, since the outer object is a Geom_TrimmedCurve;
  // the caller has to ask for its basis first.
  Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(e->curve);
  if (c.IsNull()) return VK_ERR_BAD_TAG;
  d->degree = c->Degree();
  d->n_vertices = c->NbPoles();
  d->is_rational = c->IsRational();
  d->vertex_dim = 3 + d->is_rational;
  d->vertex = static_cast<double*>(std::malloc(sizeof(double) * d->n_vertices * d->vertex_dim));
  for (int i = 1; i <= d->n_vertices; i++) {
    double w = d->is_rational ? c->Weight(i) : 1.0;
    double* v = d->vertex + (i - 1) * d->vertex_dim;
    // As in the 2-D branch, the caller receives weighted coordinates, with the weight in the
    // fourth place.
    put3(v, c->Pole(i).XYZ() * w);
    if (d->is_rational) v[3] = w;
  }
  fill_knots(c, d->n_knots, d->knot, d->knot_mult);
  d->is_periodic = c->IsPeriodic();
  d->is_closed = c->IsClosed();
  return 0;
}

// The surface counterpart of make_bcurve, with the knot checks made separately in u and v.
// Surfaces have no 2-D form, so a vertex takes 3 doubles, or 4 when rational.
int make_bsurf(const VK_BSURF_sf_t* d, int32_t* tag) {
  int vd = 3 + (d->is_rational ? 1 : 0);
  if (d->u_degree < 1 || d->v_degree < 1 || d->n_u_vertices < 2 || d->n_v_vertices < 2 || d->vertex_dim != vd || !d->vertex)
    return VK_ERR_BAD_ARG;
  if (!finite(d->vertex, d->n_u_vertices * d->n_v_vertices * vd)) return VK_ERR_BAD_ARG;
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  if (!knots(d->n_u_knots, d->u_knot, d->u_knot_mult, uk, um)) return VK_ERR_BAD_ARG;
  if (!knots(d->n_v_knots, d->v_knot, d->v_knot_mult, vk, vm)) return VK_ERR_BAD_ARG;
  // Applies the curve's count rule to one direction. For degree 2 with 3 vertices, multiplicities
  // 3,3 give 6 = 3 + 2 + 1. A periodic direction again leaves out the last multiplicity.
  auto check = [](const TColStd_Array1OfInteger& m, int n, int deg, bool per) {
    int sum = 0;
    for (int i = 1; i <= m.Length(); i++) sum += m(i);
    return per ? sum - m(m.Length()) == n : sum == n + deg + 1;
  };
  if (!check(um, d->n_u_vertices, d->u_degree, d->is_u_periodic) || !check(vm, d->n_v_vertices, d->v_degree, d->is_v_periodic))
    return VK_ERR_BAD_ARG;
  TColgp_Array2OfPnt p(1, d->n_u_vertices, 1, d->n_v_vertices);
  TColStd_Array2OfReal w(1, d->n_u_vertices, 1, d->n_v_vertices);
  for (int i = 0; i < d->n_u_vertices; i++)
    for (int j = 0; j < d->n_v_vertices; j++) {
      // The v index runs fastest. With 4 vertices in v, the vertex i = 1, j = 2 is number 6 and
      // starts at double 18 when not rational.
      const double* v = d->vertex + (i * d->n_v_vertices + j) * vd;
      double wi = d->is_rational ? v[3] : 1.0;
      // Returning from inside the loop leaves no entity behind, because new_surface is called
      // after the whole grid has been read.
      if (!(wi > 0)) return VK_ERR_BAD_ARG;
      w(i + 1, j + 1) = wi;
      p(i + 1, j + 1) = gp_Pnt(v[0] / wi, v[1] / wi, v[2] / wi);
    }
  Handle(Geom_BSplineSurface) s =
      d->is_rational ? new Geom_BSplineSurface(p, w, uk, vk, um, vm, d->u_degree, d->v_degree, d->is_u_periodic, d->is_v_periodic)
                     : new Geom_BSplineSurface(p, uk, vk, um, vm, d->u_degree, d->v_degree, d->is_u_periodic, d->is_v_periodic);
  *tag = new_surface(s);
  return 0;
}

// Fills the struct from a B-surface; the vertex array and the four knot arrays come from malloc
// and pass to the caller. The struct is cleared before filling, but a bad tag returns before that
// and leaves it as it was.
int ask_bsurf(int32_t tag, VK_BSURF_sf_t* d) {
  Handle(Geom_BSplineSurface) s = surf_as<Geom_BSplineSurface>(tag);
  if (s.IsNull() || !d) return VK_ERR_BAD_TAG;
  *d = VK_BSURF_sf_t{};
  d->u_degree = s->UDegree();
  d->v_degree = s->VDegree();
  d->n_u_vertices = s->NbUPoles();
  d->n_v_vertices = s->NbVPoles();
  // One rational direction is enough to make the whole grid carry weights, since a vertex has a
  // single weight shared by u and v.
  d->is_rational = s->IsURational() || s->IsVRational();
  d->vertex_dim = 3 + d->is_rational;
  d->vertex = static_cast<double*>(std::malloc(sizeof(double) * d->n_u_vertices * d->n_v_vertices * d->vertex_dim));
  for (int i = 1; i <= d->n_u_vertices; i++)
    for (int j = 1; j <= d->n_v_vertices; j++) {
      double w = d->is_rational ? s->Weight(i, j) : 1.0;
      // The same v-fastest order that make_bsurf reads, shifted because poles are counted from 1.
      // Changing one side alone would transpose the grid on a round trip.
      double* v = d->vertex + ((i - 1) * d->n_v_vertices + (j - 1)) * d->vertex_dim;
      put3(v, s->Pole(i, j).XYZ() * w);
      if (d->is_rational) v[3] = w;
    }
  d->n_u_knots = s->NbUKnots();
  d->n_v_knots = s->NbVKnots();
  // The u and v knot arrays have their own lengths, so they are allocated and filled separately.
  d->u_knot = static_cast<double*>(std::malloc(sizeof(double) * d->n_u_knots));
  d->v_knot = static_cast<double*>(std::malloc(sizeof(double) * d->n_v_knots));
  d->u_knot_mult = static_cast<int*>(std::malloc(sizeof(int) * d->n_u_knots));
  d->v_knot_mult = static_cast<int*>(std::malloc(sizeof(int) * d->n_v_knots));
  for (int i = 1; i <= d->n_u_knots; i++) {
    d->u_knot[i - 1] = s->UKnot(i);
    d->u_knot_mult[i - 1] = s->UMultiplicity(i);
  }
  for (int i = 1; i <= d->n_v_knots; i++) {
    d->v_knot[i - 1] = s->VKnot(i);
    d->v_knot_mult[i - 1] = s->VMultiplicity(i);
  }
  d->is_u_periodic = s->IsUPeriodic();
  d->is_v_periodic = s->IsVPeriodic();
  return 0;
}

}  // namespace

// The 3-D form of an SP-curve: the surface along the 2-D curve, approximated once.
Handle(Geom_Curve) spcurve_3d(const Handle(Geom2d_Curve)& c2, const Handle(Geom_Surface)& s) {
  // The edge is made from the 2-D curve and the surface, so it starts with a parameter-plane curve
  // and still needs a 3-D one.
  BRepBuilderAPI_MakeEdge me(c2, s);
  if (!me.IsDone()) return nullptr;
  TopoDS_Edge e = me.Edge();
  // The tolerance is 1e-7. The result of this call is not looked at; a failure shows up as the
  // null curve tested below.
  BRepLib::BuildCurve3d(e, 1e-7);
  double f, l;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
  if (c.IsNull()) return nullptr;
  // BRep_Tool gives the curve and the edge's range separately. Trimming puts the range into the
  // curve itself, so its end parameters are those of the edge.
  return new Geom_TrimmedCurve(c, f, l);
}

// Kept 3-D forms of SP-curves (kv_sheet_projections.cpp).
Handle(Geom_Curve) kept_spcurve_3d(const Handle(Geom2d_Curve)& c2, const Handle(Geom_Surface)& s);

}  // namespace kv

using namespace kv;

extern "C" {

// Null pointers and non-finite coordinates are refused before an entity is made, and on that path
// the caller's tag is left as it was. The B-curve, B-surface and trimmed-curve creators differ:
// they set it to 0 once their pointers have passed.
int VK_POINT_create(const double xyz[3], VK_tag_t* point) VK_ENTRY("VK_POINT_create", {
  if (!xyz || !point || !finite(xyz, 3)) return VK_ERR_BAD_ARG;
  *point = new_point(P3(xyz));
  return 0;
})

int VK_POINT_ask(VK_tag_t point, double xyz[3]) VK_ENTRY("VK_POINT_ask", {
  Entity* e = get(point, VK_CLASS_POINT);
  if (!e || !xyz) return VK_ERR_BAD_TAG;
  put3(xyz, e->pnt.XYZ());
  return 0;
})

int VK_LINE_create(const double location[3], const double direction[3], VK_tag_t* line) VK_ENTRY("VK_LINE_create", {
  if (!location || !direction || !line || !finite(location, 3) || !finite(direction, 3)) return VK_ERR_BAD_ARG;
  gp_Vec d(direction[0], direction[1], direction[2]);
  if (d.Magnitude() < 1e-12) return VK_ERR_BAD_ARG;
  *line = new_curve(new Geom_Line(P3(location), gp_Dir(d)));
  return 0;
})

int VK_LINE_ask(VK_tag_t line, double location[3], double direction[3]) VK_ENTRY("VK_LINE_ask", {
  Handle(Geom_Line) l = curve_as<Geom_Line>(line);
  if (l.IsNull()) return VK_ERR_BAD_TAG;
  if (location) put3(location, l->Position().Location().XYZ());
  if (direction) put3(direction, l->Position().Direction().XYZ());
  return 0;
})

int VK_CIRCLE_create(const VK_CIRCLE_sf_t* c, VK_tag_t* tag) VK_ENTRY("VK_CIRCLE_create", {
  gp_Ax2 a;
  if (!c || !tag || !(c->radius > 0) || !ax2(&c->basis_set, a)) return VK_ERR_CIRCLE;
  *tag = new_curve(new Geom_Circle(a, c->radius));
  return 0;
})

int VK_CIRCLE_ask(VK_tag_t circle, VK_CIRCLE_sf_t* d) VK_ENTRY("VK_CIRCLE_ask", {
  Handle(Geom_Circle) c = curve_as<Geom_Circle>(circle);
  if (c.IsNull() || !d) return VK_ERR_BAD_TAG;
  put_ax2(&d->basis_set, gp_Ax3(c->Position()));
  d->radius = c->Radius();
  return 0;
})

int VK_ELLIPSE_create(const VK_ELLIPSE_sf_t* e, VK_tag_t* tag) VK_ENTRY("VK_ELLIPSE_create", {
  gp_Ax2 a;
  if (!e || !tag || !(e->R1 > 0) || !(e->R2 > 0) || !ax2(&e->basis_set, a)) return VK_ERR_BAD_ARG;
  if (e->R1 >= e->R2) {
    *tag = new_curve(new Geom_Ellipse(a, e->R1, e->R2));
  } else {
    // The major axis along the axis's y: turn the basis set a quarter about its axis.
    gp_Ax2 b(a.Location(), a.Direction(), a.YDirection());
    *tag = new_curve(new Geom_Ellipse(b, e->R2, e->R1));
  }
  return 0;
})

int VK_ELLIPSE_ask(VK_tag_t ellipse, VK_ELLIPSE_sf_t* d) VK_ENTRY("VK_ELLIPSE_ask", {
  Handle(Geom_Ellipse) c = curve_as<Geom_Ellipse>(ellipse);
  if (c.IsNull() || !d) return VK_ERR_BAD_TAG;
  put_ax2(&d->basis_set, gp_Ax3(c->Position()));
  d->R1 = c->MajorRadius();
  d->R2 = c->MinorRadius();
  return 0;
})

int VK_BCURVE_create(const VK_BCURVE_sf_t* b, VK_tag_t* tag) VK_ENTRY("VK_BCURVE_create", {
  if (!b || !tag) return VK_ERR_BAD_ARG;
  *tag = 0;
  return make_bcurve(b, tag);
})

int VK_BCURVE_ask(VK_tag_t bcurve, VK_BCURVE_sf_t* d) VK_ENTRY("VK_BCURVE_ask", { return ask_bcurve(bcurve, d); })

int VK_SPCURVE_create(VK_tag_t surface, VK_tag_t bcurve_2d, VK_tag_t* spcurve) VK_ENTRY("VK_SPCURVE_create", {
  Entity* c = curve_entity(bcurve_2d);
  Handle(Geom_Surface) s = surface_of(surface);
  if (!c || c->curve2d.IsNull() || s.IsNull() || !spcurve) return VK_ERR_BAD_TAG;
  Handle(Geom2d_Curve) c2 = c->curve2d;
  Handle(Geom_Curve) c3 = kept_spcurve_3d(c2, s);
  if (c3.IsNull()) return VK_ERR_GENERAL;
  *spcurve = new_spcurve(surface, c2, c3);
  return 0;
})

int VK_SPCURVE_ask(VK_tag_t spcurve, VK_tag_t* surface, VK_tag_t* bcurve_2d) VK_ENTRY("VK_SPCURVE_ask", {
  Entity* e = curve_entity(spcurve);
  if (!e || e->type != VK_TYPE_SPCURVE) return VK_ERR_BAD_TAG;
  if (surface) *surface = e->on_surf;
  if (bcurve_2d) {
    // The 2-D curve is passed to new_curve2d at each ask, since the tag given to VK_SPCURVE_create
    // is not what is looked up here. Callers should not expect that tag back, unlike the
    // surface's.
    Handle(Geom2d_Curve) c2 = e->curve2d;
    *bcurve_2d = new_curve2d(c2);
  }
  return 0;
})

int VK_TRCURVE_create(VK_tag_t basis, double t0, double t1, VK_tag_t* trcurve) VK_ENTRY("VK_TRCURVE_create", {
  Handle(Geom_Curve) c = curve_of(basis);
  if (c.IsNull() || !trcurve) return VK_ERR_BAD_TAG;
  *trcurve = 0;
  if (!std::isfinite(t0) || !std::isfinite(t1)) return VK_ERR_TRIM_EMPTY;
  if (!c->IsPeriodic()) {
    // The slack for trimming at the very ends grows with the length of the range: a curve over 0
    // to 1 has eps = 2e-12, so a t1 of 1 + 1e-12 is still accepted.
    double f = c->FirstParameter(), l = c->LastParameter(), eps = 1e-12 * (1 + std::abs(l - f));
    // On a curve that is not periodic the interval must run forwards and stay inside the basis
    // curve's range.
    if (!(t1 - t0 > 1e-12) || t0 < f - eps || t1 > l + eps) return VK_ERR_TRIM_EMPTY;
  } else if (!(std::abs(t1 - t0) > 1e-12)) {
    // A periodic basis may be given t1 below t0, meaning an arc that passes the seam, so here it
    // is enough that the two ends differ.
    return VK_ERR_TRIM_EMPTY;
  }
  Handle(Geom_TrimmedCurve) tc = new Geom_TrimmedCurve(c, t0, t1);
  int32_t t = new_curve(tc);
  get(t)->basis = basis;
  refer(basis, t);
  *trcurve = t;
  return 0;
})

int VK_TRCURVE_ask(VK_tag_t trcurve, VK_tag_t* basis, double interval[2]) VK_ENTRY("VK_TRCURVE_ask", {
  Entity* e = curve_entity(trcurve);
  Handle(Geom_TrimmedCurve) tc = e ? Handle(Geom_TrimmedCurve)::DownCast(e->curve) : nullptr;
  if (tc.IsNull()) return VK_ERR_BAD_TAG;
  if (basis) *basis = get(e->basis) ? e->basis : new_curve(tc->BasisCurve());
  if (interval) {
    // The values come from the trimmed curve, which moves the ends of a periodic basis into place:
    // a circle trimmed from 3π/2 to π/2 reads back as 3π/2 to 5π/2.
    interval[0] = tc->FirstParameter();
    interval[1] = tc->LastParameter();
  }
  return 0;
})

int VK_PLANE_create(const VK_AXIS2_sf_t* b, VK_tag_t* plane) VK_ENTRY("VK_PLANE_create", {
  gp_Ax2 a;
  if (!b || !plane || !ax2(b, a)) return VK_ERR_BAD_ARG;
  *plane = new_surface(new Geom_Plane(gp_Ax3(a)));
  return 0;
})

int VK_PLANE_ask(VK_tag_t plane, VK_AXIS2_sf_t* b) VK_ENTRY("VK_PLANE_ask", {
  Handle(Geom_Plane) p = surf_as<Geom_Plane>(plane);
  if (p.IsNull() || !b) return VK_ERR_BAD_TAG;
  put_ax2(b, p->Position());
  return 0;
})

int VK_CYL_create(const VK_AXIS2_sf_t* b, double radius, VK_tag_t* cyl) VK_ENTRY("VK_CYL_create", {
  gp_Ax2 a;
  if (!b || !cyl || !(radius > 0) || !ax2(b, a)) return VK_ERR_BAD_ARG;
  *cyl = new_surface(new Geom_CylindricalSurface(gp_Ax3(a), radius));
  return 0;
})

int VK_CYL_ask(VK_tag_t cyl, VK_AXIS2_sf_t* b, double* radius) VK_ENTRY("VK_CYL_ask", {
  Handle(Geom_CylindricalSurface) s = surf_as<Geom_CylindricalSurface>(cyl);
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (b) put_ax2(b, s->Position());
  if (radius) *radius = s->Radius();
  return 0;
})

int VK_CONE_create(const VK_AXIS2_sf_t* b, double radius, double semi_angle, VK_tag_t* cone) VK_ENTRY("VK_CONE_create", {
  gp_Ax2 a;
  if (!b || !cone || !(radius >= 0) || !(std::abs(semi_angle) > 1e-12) || !(std::abs(semi_angle) < M_PI / 2 - 1e-12) || !ax2(b, a))
    return VK_ERR_BAD_ARG;
  // The surface's own axis runs from the apex outwards, against the kernel's cone axis.
  *cone = new_surface(new Geom_ConicalSurface(gp_Ax3(a.Location(), a.Direction().Reversed(), a.XDirection()),
                                              semi_angle, radius));
  return 0;
})

int VK_CONE_ask(VK_tag_t cone, VK_AXIS2_sf_t* b, double* radius, double* semi_angle) VK_ENTRY("VK_CONE_ask", {
  Handle(Geom_ConicalSurface) s = surf_as<Geom_ConicalSurface>(cone);
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (b) {
    // Writes the stored axis, which VK_CONE_create reversed, and so has to be followed by the sign
    // change below.
    put_ax2(b, s->Position());
    // An axis given as (0,0,1) is stored as (0,0,-1) and turned back here. The reference direction
    // needs no change, because creation kept the X direction.
    for (double& x : b->axis) x = -x;
  }
  if (radius) *radius = s->RefRadius();
  if (semi_angle) *semi_angle = s->SemiAngle();
  return 0;
})

int VK_SPHERE_create(const VK_AXIS2_sf_t* b, double radius, VK_tag_t* sphere) VK_ENTRY("VK_SPHERE_create", {
  gp_Ax2 a;
  if (!b || !sphere || !(radius > 0) || !ax2(b, a)) return VK_ERR_BAD_ARG;
  *sphere = new_surface(new Geom_SphericalSurface(gp_Ax3(a), radius));
  return 0;
})

int VK_SPHERE_ask(VK_tag_t sphere, VK_AXIS2_sf_t* b, double* radius) VK_ENTRY("VK_SPHERE_ask", {
  Handle(Geom_SphericalSurface) s = surf_as<Geom_SphericalSurface>(sphere);
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (b) put_ax2(b, s->Position());
  if (radius) *radius = s->Radius();
  return 0;
})

int VK_TORUS_create(const VK_AXIS2_sf_t* b, double major_radius, double minor_radius, VK_tag_t* torus) VK_ENTRY("VK_TORUS_create", {
  gp_Ax2 a;
  if (!b || !torus || !(major_radius > 0) || !(minor_radius > 0) || !ax2(b, a)) return VK_ERR_BAD_ARG;
  *torus = new_surface(new Geom_ToroidalSurface(gp_Ax3(a), major_radius, minor_radius));
  return 0;
})

int VK_TORUS_ask(VK_tag_t torus, VK_AXIS2_sf_t* b, double* major_radius, double* minor_radius) VK_ENTRY("VK_TORUS_ask", {
  Handle(Geom_ToroidalSurface) s = surf_as<Geom_ToroidalSurface>(torus);
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (b) put_ax2(b, s->Position());
  if (major_radius) *major_radius = s->MajorRadius();
  if (minor_radius) *minor_radius = s->MinorRadius();
  return 0;
})

int VK_SWEPT_create(VK_tag_t curve, const double direction[3], VK_tag_t* swept) VK_ENTRY("VK_SWEPT_create", {
  Handle(Geom_Curve) c = curve_of(curve);
  if (c.IsNull() || !swept) return VK_ERR_BAD_TAG;
  if (!direction || !finite(direction, 3) || gp_Vec(direction[0], direction[1], direction[2]).Magnitude() < 1e-12)
    return VK_ERR_BAD_ARG;
  int32_t t = new_surface(new Geom_SurfaceOfLinearExtrusion(c, gp_Dir(direction[0], direction[1], direction[2])));
  get(t)->basis = curve;
  refer(curve, t);
  *swept = t;
  return 0;
})

int VK_SWEPT_ask(VK_tag_t swept, VK_tag_t* curve, double direction[3]) VK_ENTRY("VK_SWEPT_ask", {
  Entity* e = surface_entity(swept);
  Handle(Geom_SurfaceOfLinearExtrusion) s = e ? Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(e->surf) : nullptr;
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (curve) *curve = get(e->basis) ? e->basis : new_curve(s->BasisCurve());
  if (direction) put3(direction, s->Direction().XYZ());
  return 0;
})

int VK_SPUN_create(VK_tag_t curve, const double loc[3], const double dir[3], VK_tag_t* spun) VK_ENTRY("VK_SPUN_create", {
  Handle(Geom_Curve) c = curve_of(curve);
  if (c.IsNull() || !spun) return VK_ERR_BAD_TAG;
  if (!loc || !dir || !finite(loc, 3) || !finite(dir, 3) || gp_Vec(dir[0], dir[1], dir[2]).Magnitude() < 1e-12)
    return VK_ERR_BAD_ARG;
  // A bounded profile that crosses the axis sweeps a surface through itself. The test runs
  // while the session checks self-intersection and interface parameter 10 is not set to 0.
  auto p10 = S().iparams.find(10);
  bool test = S().check_self_int && (p10 == S().iparams.end() || p10->second.first != 0);
  double f = c->FirstParameter(), l = c->LastParameter();
  if (test && !Precision::IsInfinite(f) && !Precision::IsInfinite(l)) {
    // The vector from this axis's location to a point is split below into a part along the axis
    // and a radial part; the sign of the radial part tells the side.
    gp_Ax1 axis(P3(loc), gp_Dir(dir[0], dir[1], dir[2]));
    // Holds the radial vector of the first sample off the axis, which sets the side the others are
    // compared with. Zero length means none has been found yet.
    gp_Vec ref(0, 0, 0);
    // Takes 65 evenly spaced parameters, both ends included. An excursion across the axis that
    // falls between two samples is not noticed.
    for (int i = 0; i <= 64; i++) {
      gp_Vec w(axis.Location(), c->Value(f + (l - f) * i / 64));
      // Taking away the part along the axis leaves the vector from the axis to the point. For the
      // z axis through the origin, the point (-1, 0, 2) gives (-1, 0, 0).
      gp_Vec r = w - gp_Vec(axis.Direction()) * w.Dot(gp_Vec(axis.Direction()));
      // Points on the axis have no side, so a profile may touch the axis or end on it, as a half
      // circle swept into a sphere does.
      if (r.Magnitude() < 1e-9) continue;
      // Later samples are compared by dot product. After a reference of (1,0,0), a sample of
      // (-1,0,0) gives -1 and the profile is refused; scaling by both lengths makes the limit one
      // of angle, just past a right angle, whatever the size of the profile.
      if (ref.Magnitude() == 0) ref = r;
      else if (r.Dot(ref) < -1e-9 * r.Magnitude() * ref.Magnitude())
        return fail("VK_SPUN_create", VK_ERR_SELF_INTERSECT, "the profile crosses the axis");
    }
  }
  // A spun surface's normal runs along the profile's tangent crossed with the direction of
  // turning about the given axis (profile first, then angle), so that a profile running along the
  // axis gives a surface facing the axis. The underlying surface of revolution's normal is angle
  // crossed with profile; it is therefore built about the reversed axis, which turns the angle the
  // other way and gives the profile-first normal with the same points and profile parameter.
  // VK_SPUN_ask gives the axis back as given.
  int32_t t = new_surface(new Geom_SurfaceOfRevolution(c, gp_Ax1(P3(loc), gp_Dir(-dir[0], -dir[1], -dir[2]))));
  get(t)->basis = curve;
  refer(curve, t);
  *spun = t;
  return 0;
})

int VK_SPUN_ask(VK_tag_t spun, VK_tag_t* curve, double loc[3], double dir[3]) VK_ENTRY("VK_SPUN_ask", {
  Entity* e = surface_entity(spun);
  Handle(Geom_SurfaceOfRevolution) s = e ? Handle(Geom_SurfaceOfRevolution)::DownCast(e->surf) : nullptr;
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (curve) *curve = get(e->basis) ? e->basis : new_curve(s->BasisCurve());
  if (loc) put3(loc, s->Axis().Location().XYZ());
  if (dir) put3(dir, s->Axis().Direction().Reversed().XYZ());
  return 0;
})

int VK_OFFSET_create(VK_tag_t surface, double distance, VK_tag_t* offset) VK_ENTRY("VK_OFFSET_create", {
  Handle(Geom_Surface) s = surface_of(surface);
  if (s.IsNull() || !offset) return VK_ERR_BAD_TAG;
  if (!std::isfinite(distance)) return VK_ERR_BAD_ARG;
  int32_t t = new_surface(new Geom_OffsetSurface(s, distance, Standard_True));
  get(t)->basis = surface;
  refer(surface, t);
  *offset = t;
  return 0;
})

int VK_OFFSET_ask(VK_tag_t offset, VK_tag_t* surface, double* distance) VK_ENTRY("VK_OFFSET_ask", {
  Entity* e = surface_entity(offset);
  Handle(Geom_OffsetSurface) s = e ? Handle(Geom_OffsetSurface)::DownCast(e->surf) : nullptr;
  if (s.IsNull()) return VK_ERR_BAD_TAG;
  if (surface) *surface = get(e->basis) ? e->basis : new_surface(s->BasisSurface());
  if (distance) *distance = s->Offset();
  return 0;
})

int VK_BSURF_create(const VK_BSURF_sf_t* b, VK_tag_t* tag) VK_ENTRY("VK_BSURF_create", {
  if (!b || !tag) return VK_ERR_BAD_ARG;
  *tag = 0;
  return make_bsurf(b, tag);
})

int VK_BSURF_ask(VK_tag_t bsurf, VK_BSURF_sf_t* d) VK_ENTRY("VK_BSURF_ask", { return ask_bsurf(bsurf, d); })

}  // extern "C"
