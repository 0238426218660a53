// Whether two faces that turn about one axis are certainly farther apart than a gap: a point's
// distance from the axis (r) and its place along it (z) change by no more than the point moves,
// so faces whose (r, z) ranges lie farther apart than the gap are at least that far apart. Walls
// that run side by side a little apart (a tube's inner and outer walls, a ball in a spherical
// seat), which boxes along the coordinate axes tell apart only when split very finely, are told
// apart at once. The ranges are safe bounds: the surface over the face's parameter range, its
// edges' curves and its vertices, each grown by its tolerance. A sloping wall (a cone, a profile
// in a plane through the axis, an arc of a sphere or torus) is also held in a thin band about a
// segment in (r, z), so walls that slope side by side are told apart too; pieces whose bounds
// still meet are halved, within a small budget.
#include "kv_model.hpp"
#include "kv_face_walk.hpp"
#include "kv_proximity_ahead.hpp"
#include "kv_span.hpp"

#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {

namespace {

// Where some points lie about an axis: their distances from it (r), their places along it (z)
// and their distances from its origin (d, a sphere's about its centre).
struct Ring {
    Span r, z, d;
    // With band, the points' (r, z) also lie within w of the segment from p to q: a thin band
    // about a sloping wall, where a box of its (r, z) would be as wide as the wall is long.
    bool band = false;
    double p[2] = {0, 0}, q[2] = {0, 0}, w = 0;
    void grow(double g) { r.grow(g), z.grow(g), d.grow(g), w += g; }
};

// Distance from point x to the segment from p to q, in (r, z).
double point_segment(const double *x, const double *p, const double *q)
{
    double ur = q[0] - p[0], uz = q[1] - p[1], len = ur * ur + uz * uz;
    double t = len > 0 ? std::clamp(((x[0] - p[0]) * ur + (x[1] - p[1]) * uz) / len, 0.0, 1.0) : 0;
    return std::hypot(x[0] - p[0] - t * ur, x[1] - p[1] - t * uz);
}

// Which side of the line through p and q point x lies on (0 on it).
int side_of(const double *p, const double *q, const double *x)
{
    double c = (q[0] - p[0]) * (x[1] - p[1]) - (q[1] - p[1]) * (x[0] - p[0]);
    return (c > 0) - (c < 0);
}

// Distance between the segments ab and cd in (r, z): 0 when they cross, else the least of their
// ends' distances from the other.
double segment_segment(const double *a, const double *b, const double *c, const double *d)
{
    if (side_of(a, b, c) * side_of(a, b, d) <= 0 && side_of(c, d, a) * side_of(c, d, b) <= 0)
        return 0;
    return std::min({point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b),
                     point_segment(d, a, b)});
}

// Distance between the segment pq and the rectangle of spans r and z: 0 when the segment comes
// into it, else the least of the ends' distances from it and its sides' distances from the
// segment.
double segment_rectangle(const double *p, const double *q, const Span &r, const Span &z)
{
    auto inside = [&](const double *x) {
        return x[0] >= r.lo && x[0] <= r.hi && x[1] >= z.lo && x[1] <= z.hi;
    };
    if (inside(p) || inside(q)) return 0;
    const double c[4][2] = {{r.lo, z.lo}, {r.hi, z.lo}, {r.hi, z.hi}, {r.lo, z.hi}};
    double least = HUGE_VAL;
    for (int k = 0; k < 4; k++)
        least = std::min(least, segment_segment(p, q, c[k], c[(k + 1) % 4]));
    return least;
}

// How far apart the bands of two rings are at the least (0 when neither has one).
double band_distance(const Ring &a, const Ring &b)
{
    if (a.band && b.band) return segment_segment(a.p, a.q, b.p, b.q) - a.w - b.w;
    if (a.band) return segment_rectangle(a.p, a.q, b.r, b.z) - a.w;
    if (b.band) return segment_rectangle(b.p, b.q, a.r, a.z) - b.w;
    return 0;
}

// How far apart two spans are at the least (0 when they overlap).
double span_distance(const Span &a, const Span &b)
{
    return std::max({0.0, a.lo - b.hi, b.lo - a.hi});
}

// Whether two rings lie farther apart than gap, so that the points of one lie that far from the
// points of the other: by their boxes in (r, z), their distances from the origin, or their bands
// (the dearest, looked at last).
bool rings_apart(const Ring &a, const Ring &b, double gap)
{
    if (std::hypot(span_distance(a.r, b.r), span_distance(a.z, b.z)) > gap) return true;
    if (a.d.lo <= a.d.hi && b.d.lo <= b.d.hi && span_distance(a.d, b.d) > gap) return true;
    return (a.band || b.band) && band_distance(a, b) > gap;
}

// The distances from the origin of the points within r and z, for a ring that has none of its own.
void add_origin_distance(Ring &x)
{
    if (x.d.lo <= x.d.hi) return;
    double r0 = std::max(0.0, x.r.lo), dz = std::max({0.0, x.z.lo, -x.z.hi});
    x.d.add(std::hypot(r0, dz));
    x.d.add(std::hypot(x.r.hi, std::max(std::abs(x.z.lo), std::abs(x.z.hi))));
}

// The range of |x| for x in the span.
Span absolute(const Span &s)
{
    Span out;
    if (s.lo >= 0) return s;
    if (s.hi <= 0) return scaled(s, -1);
    out.add(0), out.add(std::max(-s.lo, s.hi));
    return out;
}

// The ring about the axis of the points of a box: z from its corners, r at most the farthest
// corner's and at least the centre's less half the diagonal.
Ring box_ring(const gp_Ax1 &axis, const gp_XYZ &lo, const gp_XYZ &hi)
{
    Ring out;
    gp_Lin line(axis);
    gp_XYZ o = axis.Location().XYZ(), near;
    for (int k = 0; k < 8; k++) {
        gp_Pnt c(k & 1 ? hi.X() : lo.X(), k & 2 ? hi.Y() : lo.Y(), k & 4 ? hi.Z() : lo.Z());
        out.z.add(gp_Vec(axis.Location(), c).Dot(gp_Vec(axis.Direction())));
        out.r.hi = std::max(out.r.hi, line.Distance(c));
        out.d.hi = std::max(out.d.hi, (c.XYZ() - o).Modulus());
    }
    for (int k = 1; k <= 3; k++) near.SetCoord(k, std::clamp(o.Coord(k), lo.Coord(k), hi.Coord(k)));
    out.d.lo = (near - o).Modulus();
    out.r.lo = std::max(0.0, line.Distance(gp_Pnt((lo + hi) / 2)) - (hi - lo).Modulus() / 2);
    // Along (or all but along) a coordinate direction, the distance from the axis is at least the
    // distance across that direction to the box's rectangle, less what the lean of the axis moves
    // it by over the box (its angle, within twice its sine, times the farthest corner's distance).
    for (int k = 1; k <= 3; k++) {
        double lean =
            std::sqrt(std::max(0.0, 1 - axis.Direction().Coord(k) * axis.Direction().Coord(k)));
        if (lean > 1e-6) continue;
        double across = 0;
        for (int j = 1; j <= 3; j++)
            if (j != k)
                across += std::pow(
                    std::max({0.0, lo.Coord(j) - o.Coord(j), o.Coord(j) - hi.Coord(j)}), 2);
        out.r.lo = std::max(out.r.lo, std::sqrt(across) - 2 * lean * out.d.hi);
    }
    return out;
}

// The nearest point to the origin of the lines through a with direction u (within [0, 1] of u),
// where both are taken across the direction d when across: the distances of a segment's points
// from a point and from an axis are convex along it.
double nearest_along(const gp_XYZ &a, const gp_XYZ &u, const gp_XYZ &d, bool across)
{
    gp_XYZ w = across ? a - d * a.Dot(d) : a, v = across ? u - d * u.Dot(d) : u;
    double vv = v.Dot(v);
    double t = vv > 0 ? std::clamp(-w.Dot(v) / vv, 0.0, 1.0) : 0.0;
    return (w + v * t).Modulus();
}

// The ring about the axis of the points of segment pq: z and the farthest at its ends, the
// nearest where it comes closest.
Ring segment_ring(const gp_Ax1 &axis, const gp_XYZ &p, const gp_XYZ &q)
{
    Ring out;
    gp_XYZ o = axis.Location().XYZ(), d = axis.Direction().XYZ(), a = p - o, u = q - p;
    for (const gp_XYZ &e : {a, gp_XYZ(q - o)}) {
        out.z.add(e.Dot(d));
        out.r.add((e - d * e.Dot(d)).Modulus());
        out.d.add(e.Modulus());
    }
    out.r.add(nearest_along(a, u, d, true));
    out.d.add(nearest_along(a, u, d, false));
    return out;
}

// The surface a face's surface is a trimmed form of.
Handle(Geom_Surface) basis_of(Handle(Geom_Surface) s)
{
    while (Handle(Geom_RectangularTrimmedSurface) ts =
               Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
        s = ts->BasisSurface();
    return s;
}

// The axis a surface turns about; false when it turns about none.
bool turning_axis(const Handle(Geom_Surface) & s, gp_Ax1 &axis)
{
    if (Handle(Geom_SurfaceOfRevolution) rv = Handle(Geom_SurfaceOfRevolution)::DownCast(s)) {
        axis = rv->Axis();
        return true;
    }
    Handle(Geom_ElementarySurface) e = Handle(Geom_ElementarySurface)::DownCast(s);
    if (e.IsNull() || !Handle(Geom_Plane)::DownCast(s).IsNull()) return false;
    axis = e->Position().Axis();
    return true;
}

// The poles of a curve over [t0, t1] that hold its points there: a line's ends, the poles of a
// B-curve cut down to the range; false for other kinds or a range beyond a B-curve's bounds.
bool hull_poles(const Handle(Geom_Curve) & curve, double t0, double t1, std::vector<gp_XYZ> &out)
{
    Handle(Geom_Curve) c = curve;
    while (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(c))
        c = tc->BasisCurve();
    if (!Handle(Geom_Line)::DownCast(c).IsNull()) {
        out = {c->Value(t0).XYZ(), c->Value(t1).XYZ()};
        return true;
    }
    Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(c);
    if (bs.IsNull() || bs->IsPeriodic() || !(t0 < t1)) return false;
    // A range too short to cut the curve down to safely is left to the boxes.
    const double a0 = bs->FirstParameter(), a1 = bs->LastParameter();
    if (t0 < a0 || t1 > a1 || t1 - t0 < 1e-7 * (a1 - a0)) return false;
    try {
        Handle(Geom_BSplineCurve) cut = Handle(Geom_BSplineCurve)::DownCast(bs->Copy());
        cut->Segment(t0, t1);
        for (int i = 1; i <= cut->NbPoles(); i++) out.push_back(cut->Pole(i).XYZ());
        return !out.empty();
    } catch (const Standard_Failure &) {
        return false;
    }
}

// The ring with its band of a curve over [t0, t1] that lies on one side of the axis, in a plane
// through it (or near one), from the poles that hold it: their distances across the plane (e)
// and along it (s) from the axis, and their places along it (z). The curve's (s, z) lie within
// the poles' hull, so within the poles' farthest distance from the chord between its ends; and
// its r within e of s. False when the poles do not all lie on one side of the axis.
bool meridian_ring(const Handle(Geom_Curve) & curve, double t0, double t1, const gp_Ax1 &axis,
                   Ring &out)
{
    std::vector<gp_XYZ> poles;
    if (!hull_poles(curve, t0, t1, poles)) return false;
    const gp_XYZ o = axis.Location().XYZ(), d = axis.Direction().XYZ();
    gp_XYZ side(0, 0, 0);
    for (const gp_XYZ &p : poles) {
        gp_XYZ across = (p - o) - d * (p - o).Dot(d);
        if (across.Modulus() > side.Modulus()) side = across;
    }
    if (!(side.Modulus() > 1e-12)) return false;
    side.Normalize();
    const gp_XYZ off = d.Crossed(side);
    std::vector<std::array<double, 2>> sz;
    double e = 0;
    Ring r;
    for (const gp_XYZ &p : poles) {
        double s = (p - o).Dot(side), z = (p - o).Dot(d);
        if (s < 0) return false;
        e = std::max(e, std::abs((p - o).Dot(off)));
        sz.push_back({s, z});
        r.r.add(s), r.z.add(z);
    }
    r.r.hi += e;
    r.band = true;
    r.p[0] = sz.front()[0], r.p[1] = sz.front()[1], r.q[0] = sz.back()[0], r.q[1] = sz.back()[1];
    for (const auto &x : sz) r.w = std::max(r.w, point_segment(x.data(), r.p, r.q));
    r.w += e;
    out = r;
    return true;
}

// Whether a B-curve's poles lie on one side of the axis near a plane through it (within a
// hundredth of their distance from the axis), so that its pieces are worth bounding by bands.
bool near_meridian(const Handle(Geom_Curve) & curve, const gp_Ax1 &axis)
{
    Handle(Geom_Curve) c = curve;
    while (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(c))
        c = tc->BasisCurve();
    Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(c);
    if (bs.IsNull()) return false;
    const gp_XYZ o = axis.Location().XYZ(), d = axis.Direction().XYZ();
    gp_XYZ side(0, 0, 0);
    for (int i = 1; i <= bs->NbPoles(); i++) {
        gp_XYZ p = bs->Pole(i).XYZ() - o, across = p - d * p.Dot(d);
        if (across.Modulus() > side.Modulus()) side = across;
    }
    const double far = side.Modulus();
    if (!(far > 1e-12)) return false;
    side /= far;
    const gp_XYZ off = d.Crossed(side);
    for (int i = 1; i <= bs->NbPoles(); i++) {
        gp_XYZ p = bs->Pole(i).XYZ() - o;
        if (p.Dot(side) < 0 || std::abs(p.Dot(off)) > 0.01 * far) return false;
    }
    return true;
}

// The band of an arc in (r, z) about centre (rc, zc) of radius a over angles [v0, v1] (r = rc +
// a cos v, z = zc + a sin v): within the arc's height of its chord, for arcs of at most a half
// turn. Nothing for longer arcs.
void arc_band(double rc, double zc, double a, double v0, double v1, Ring &r)
{
    if (!(v1 - v0 <= M_PI)) return;
    r.band = true;
    r.p[0] = rc + a * std::cos(v0), r.p[1] = zc + a * std::sin(v0);
    r.q[0] = rc + a * std::cos(v1), r.q[1] = zc + a * std::sin(v1);
    r.w = a * (1 - std::cos((v1 - v0) / 2));
}

// The ring of a surface of revolution's profile over [v0, v1]: with its band when the profile
// lies in a plane through the axis, else from safe boxes of a few pieces of it. A face's range
// may reach a hair beyond the profile's ends, by rounding only: the ring of the profile within
// them, grown by what it does that hair beyond.
bool profile_ring(const Handle(Geom_SurfaceOfRevolution) & rv, const gp_Ax1 &own, double v0,
                  double v1, Ring &r)
{
    const Handle(Geom_Curve) &curve = rv->BasisCurve();
    const double hair = clamp_to_curve_ends(curve, v0, v1);
    if (meridian_ring(curve, v0, v1, own, r)) {
        r.grow(hair * (r.r.hi + std::max(std::abs(r.z.lo), std::abs(r.z.hi))));
        return true;
    }
    const int pieces = 2;
    for (int k = 0; k < pieces; k++) {
        gp_XYZ lo, hi;
        if (!curve_safe_box(curve, v0 + (v1 - v0) * k / pieces, v0 + (v1 - v0) * (k + 1) / pieces,
                            lo, hi))
            return false;
        Ring p = box_ring(own, lo, hi);
        r.r.add(p.r.lo), r.r.add(p.r.hi), r.z.add(p.z.lo), r.z.add(p.z.hi);
    }
    r.grow(hair * (r.r.hi + std::max(std::abs(r.z.lo), std::abs(r.z.hi))));
    return true;
}

// How far a point's r and z about axis a may differ from s * z and r about axis b (s the sign of
// their directions), for points within reach of b's origin: the axes' distance apart at the origin
// and their angle over the reach. False when the axes are not nearly one line.
bool axis_shift(const gp_Ax1 &a, const gp_Ax1 &b, double reach, double &shift)
{
    double c = a.Direction().Dot(b.Direction());
    double turn = std::sqrt(std::max(0.0, 2 - 2 * std::abs(c)));
    if (turn > 1e-6) return false;
    shift = gp_Lin(a).Distance(b.Location()) + reach * turn;
    return true;
}

// The least distance from the axis of the points of a plane over its parameter rectangle: the
// distance is convex over the plane, so it is least where the axis pierces the rectangle (0), or
// else somewhere on the rectangle's sides.
double plane_nearest(const Handle(Geom_Plane) & pl, const gp_Ax1 &axis, double u0, double u1,
                     double v0, double v1)
{
    const gp_Ax3 &at = pl->Position();
    gp_XYZ o = axis.Location().XYZ(), d = axis.Direction().XYZ(), n = at.Direction().XYZ();
    double nd = n.Dot(d);
    if (std::abs(nd) > 1e-12) {
        gp_XYZ x = o + d * (n.Dot(at.Location().XYZ() - o) / nd) - at.Location().XYZ();
        double u = x.Dot(at.XDirection().XYZ()), v = x.Dot(at.YDirection().XYZ());
        if (u >= u0 && u <= u1 && v >= v0 && v <= v1) return 0;
    }
    const gp_XYZ c[4] = {pl->Value(u0, v0).XYZ() - o, pl->Value(u1, v0).XYZ() - o,
                         pl->Value(u1, v1).XYZ() - o, pl->Value(u0, v1).XYZ() - o};
    double least = HUGE_VAL;
    for (int k = 0; k < 4; k++)
        least = std::min(least, nearest_along(c[k], c[(k + 1) % 4] - c[k], d, true));
    return least;
}

// The ring about an axis (its origin where the axis comes nearest the centre) of a whole sphere
// that turns about another axis: its points lie at its radius from its centre.
Ring sphere_ring(const Handle(Geom_SphericalSurface) & c, const gp_Ax1 &axis)
{
    Ring r;
    gp_XYZ oc = c->Location().XYZ() - axis.Location().XYZ(), d = axis.Direction().XYZ();
    double zc = oc.Dot(d), off = (oc - d * zc).Modulus(), R = c->Radius();
    r.r.add(0), r.r.add(off + R);
    r.z.add(zc - R), r.z.add(zc + R);
    double far = oc.Modulus();
    r.d.add(std::max(0.0, std::max(R - far, far - R))), r.d.add(far + R);
    return r;
}

// The ring about axis of a face's surface over parameters v in [v0, v1] (and, for a plane, u in
// [u0, u1]); false when the surface turns about another axis or its kind has no such bound (a
// sphere about another axis is bounded whole).
bool surface_ring(const Handle(Geom_Surface) & s, const gp_Ax1 &axis, double u0, double u1,
                  double v0, double v1, Ring &out)
{
    if (Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(s)) {
        // z is linear and r convex over the plane: z's extremes and r's largest over the
        // parameter box are at its corners.
        gp_XYZ d = axis.Direction().XYZ();
        for (double u : {u0, u1})
            for (double v : {v0, v1}) {
                gp_XYZ op = s->Value(u, v).XYZ() - axis.Location().XYZ();
                out.z.add(op.Dot(d));
                out.r.add((op - d * op.Dot(d)).Modulus());
            }
        out.r.lo = plane_nearest(pl, axis, u0, u1, v0, v1);
        add_origin_distance(out);
        return true;
    }
    gp_Ax1 own;
    if (!turning_axis(s, own)) return false;
    Ring r;
    if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(s)) {
        r.r.add(c->Radius());
        r.z.add(v0), r.z.add(v1);
    } else if (Handle(Geom_ConicalSurface) c = Handle(Geom_ConicalSurface)::DownCast(s)) {
        Span v;
        v.add(v0), v.add(v1);
        double sa = std::sin(c->SemiAngle()), ca = std::cos(c->SemiAngle()), R = c->RefRadius();
        r.r = absolute(scaled(v, sa, R));
        r.z = scaled(v, ca);
        // A cone's (r, z) is the segment itself while r keeps its sign.
        if (R + v0 * sa >= 0 && R + v1 * sa >= 0) {
            r.band = true;
            r.p[0] = R + v0 * sa, r.p[1] = v0 * ca, r.q[0] = R + v1 * sa, r.q[1] = v1 * ca;
        }
    } else if (Handle(Geom_SphericalSurface) c = Handle(Geom_SphericalSurface)::DownCast(s)) {
        r.r = absolute(scaled(cos_span(v0, v1), c->Radius()));
        r.z = scaled(cos_span(v0 - M_PI / 2, v1 - M_PI / 2), c->Radius());
        double off = axis.Location().Distance(c->Location());
        r.d.add(c->Radius() - off), r.d.add(c->Radius() + off);
        if (v0 >= -M_PI / 2 && v1 <= M_PI / 2) arc_band(0, 0, c->Radius(), v0, v1, r);
    } else if (Handle(Geom_ToroidalSurface) c = Handle(Geom_ToroidalSurface)::DownCast(s)) {
        r.r = absolute(scaled(cos_span(v0, v1), c->MinorRadius(), c->MajorRadius()));
        r.z = scaled(cos_span(v0 - M_PI / 2, v1 - M_PI / 2), c->MinorRadius());
        if (c->MajorRadius() >= c->MinorRadius())
            arc_band(c->MajorRadius(), 0, c->MinorRadius(), v0, v1, r);
    } else if (Handle(Geom_SurfaceOfRevolution) rv =
                   Handle(Geom_SurfaceOfRevolution)::DownCast(s)) {
        if (!profile_ring(rv, own, v0, v1, r)) return false;
    } else {
        return false;
    }
    double reach = std::max(std::abs(r.z.lo), std::abs(r.z.hi)) + r.r.hi, shift = 0;
    if (!axis_shift(axis, own, reach, shift)) {
        Handle(Geom_SphericalSurface) c = Handle(Geom_SphericalSurface)::DownCast(s);
        if (c.IsNull()) return false;
        out = sphere_ring(c, axis);
        return true;
    }
    double along = gp_Vec(axis.Location(), own.Location()).Dot(gp_Vec(axis.Direction()));
    const double sign = axis.Direction().Dot(own.Direction()) > 0 ? 1 : -1;
    out.z = scaled(r.z, sign, along);
    out.r = r.r;
    out.d = r.d;
    out.band = r.band, out.w = r.w;
    out.p[0] = r.p[0], out.p[1] = sign * r.p[1] + along;
    out.q[0] = r.q[0], out.q[1] = sign * r.q[1] + along;
    out.grow(2 * shift);
    add_origin_distance(out);
    return true;
}

// Every hair a bound reaches beyond its geometry, against rounding.
constexpr double HAIR = 1e-9;

// A piece of a face about the axis: its surface over a parameter box, its edge's curve over a
// range, or a vertex; the ring that holds its points, grown by its tolerance.
struct Bit {
    Ring ring;
    Handle(Geom_Surface) surf;
    Handle(Geom_Curve) curve;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0; // surface: parameter box; curve: range u0..u1
    double tol = 0;
    double floor = 0; // a surface bit: the least distance from the axis of any point of the face
    double ceiling = HUGE_VAL; // a surface bit: the greatest such distance
    bool can_split = false;
    bool meridian = false; // a curve bit: its curve lies near a plane through the axis
    int halves = -1;       // where its two halves stand among the face's bits once split (-2: none)
};

// A face's bits: first the pieces of its surface, then the halves of those split, then (from
// edges to roots) the pieces of its edges and vertices, then the halves of those split.
struct FaceBits {
    std::vector<Bit> bits;
    size_t surface = 0, edges = 0, roots = 0;
};

// A face's surface (the one its surface is a trimmed form of) and its parameter box, grown as
// far beyond the boundary as the face classifier accepts points.
struct Sheet {
    TopoDS_Face face;
    Handle(Geom_Surface) surf;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    bool plane = false;
};

// A face about an axis (and, for its surface's bits, the floor and ceiling they are held
// within), by which what is found of the face alone about the axis is kept.
struct FaceAbout {
    TopoDS_Face face; // held, so that its shape's address names no other while kept
    double axis[8];
    bool operator==(const FaceAbout &o) const
    {
        return face.IsEqual(o.face) && std::memcmp(axis, o.axis, sizeof axis) == 0;
    }
};

struct FaceAboutHash {
    size_t operator()(const FaceAbout &k) const
    {
        uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.face.TShape().get())) ^
                     uint64_t(k.face.Orientation());
        for (double x : k.axis) {
            uint64_t w;
            std::memcpy(&w, &x, sizeof w);
            h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        }
        return size_t(h);
    }
};

FaceAbout face_about(const TopoDS_Face &F, const gp_Ax1 &axis, double floor = 0, double ceiling = 0)
{
    const gp_XYZ &o = axis.Location().XYZ(), &d = axis.Direction().XYZ();
    return FaceAbout{F, {o.X(), o.Y(), o.Z(), d.X(), d.Y(), d.Z(), floor, ceiling}};
}

// What the bounds about an axis found of faces alone while an AxisBoundsKept is held on the
// thread: each face's sheet (by the face alone), its surface's bits within a floor and ceiling
// and its boundary's bits, as made (none split; empty where some piece has no ring, with
// false), and whether the axis pierces the face's plane outside it.
struct AxisKept {
    std::unordered_map<FaceAbout, std::pair<bool, Sheet>, FaceAboutHash> sheets;
    std::unordered_map<FaceAbout, std::pair<bool, std::vector<Bit>>, FaceAboutHash> surfaces, rims;
    std::unordered_map<FaceAbout, bool, FaceAboutHash> pierced;
    size_t taken = 0;
};

// What made gives for key, made once while kept holds it: made fills a value and tells whether
// it was found.
template <class Map, class Made>
const typename Map::mapped_type &kept_or_made(AxisKept &kept, Map &map, FaceAbout &&key,
                                              Made &&made)
{
    auto at = map.find(key);
    if (at != map.end()) {
        kept.taken++;
        return at->second;
    }
    typename Map::mapped_type value;
    value.first = made(value.second);
    return map.emplace(std::move(key), std::move(value)).first->second;
}

thread_local AxisKept *axis_kept = nullptr;

// The ring of a surface bit over its parameter box; false when it has none.
bool surface_bit_ring(Bit &b, const gp_Ax1 &axis)
{
    b.ring = Ring();
    if (!surface_ring(b.surf, axis, b.u0, b.u1, b.v0, b.v1, b.ring)) return false;
    const Ring &r = b.ring;
    b.ring.grow(HAIR + 1e-12 * (std::abs(r.z.lo) + std::abs(r.z.hi) + r.r.hi) + b.tol);
    b.ring.r.lo = std::max(b.ring.r.lo, b.floor - b.tol - HAIR);
    b.ring.r.hi = std::min(b.ring.r.hi, b.ceiling + b.tol + HAIR);
    return true;
}

// The ring of a curve bit over its range: a circle about the axis exactly, a line segment
// exactly (but for its bend in r), any other curve from a safe box; false when it has none.
bool curve_bit_ring(Bit &b, const gp_Ax1 &axis)
{
    Handle(Geom_Curve) c = b.curve;
    while (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(c))
        c = tc->BasisCurve();
    Handle(Geom_Circle) ci = Handle(Geom_Circle)::DownCast(c);
    double shift = 0;
    b.ring = Ring();
    b.can_split = true;
    if (!ci.IsNull() && axis_shift(axis, ci->Axis(), ci->Radius(), shift)) {
        b.ring.r.add(ci->Radius());
        b.ring.z.add(gp_Vec(axis.Location(), ci->Location()).Dot(gp_Vec(axis.Direction())));
        b.ring.grow(2 * shift);
        add_origin_distance(b.ring);
        b.can_split = false;
    } else if (Handle(Geom_Line) li = Handle(Geom_Line)::DownCast(c)) {
        b.ring = segment_ring(axis, li->Value(b.u0).XYZ(), li->Value(b.u1).XYZ());
    } else if (b.meridian && meridian_ring(b.curve, b.u0, b.u1, axis, b.ring)) {
        add_origin_distance(b.ring);
    } else {
        gp_XYZ lo, hi;
        if (!curve_safe_box(b.curve, b.u0, b.u1, lo, hi)) return false;
        b.ring = box_ring(axis, lo, hi);
        // A circle's points lie within its radius of its centre (a meridian of a sphere about the
        // origin: at the radius from it).
        if (!ci.IsNull()) {
            double off = axis.Location().Distance(ci->Location());
            b.ring.d.lo = std::max(b.ring.d.lo, std::abs(off - ci->Radius()));
            b.ring.d.hi = std::min(b.ring.d.hi, off + ci->Radius());
        }
    }
    b.ring.grow(HAIR + b.tol);
    return true;
}

// The face's edges (a circle about the axis whole, a line whole, other curves in 16 pieces) and
// vertices, bounded about the axis; false when some edge has no ring.
bool made_boundary_bits(const TopoDS_Face &F, const gp_Ax1 &axis, FaceBits &out)
{
    out.edges = out.bits.size();
    const bool bounded = walk_boundary(
        F,
        [&](const TopoDS_Edge &E, const Handle(Geom_Curve) & c, double f, double l) {
            Bit b;
            b.curve = c;
            b.u0 = f, b.u1 = l, b.tol = BRep_Tool::Tolerance(E);
            b.meridian = near_meridian(c, axis);
            if (!curve_bit_ring(b, axis)) return false;
            const int pieces = b.can_split && Handle(Geom_Line)::DownCast(c).IsNull() ? 16 : 1;
            for (int k = 0; k < pieces && pieces > 1; k++) {
                Bit p = b;
                p.u0 = f + (l - f) * k / pieces, p.u1 = f + (l - f) * (k + 1) / pieces;
                if (!curve_bit_ring(p, axis)) return false;
                out.bits.push_back(p);
            }
            if (pieces == 1) out.bits.push_back(b);
            return true;
        },
        [&](const TopoDS_Vertex &V) {
            gp_Pnt p = BRep_Tool::Pnt(V);
            Bit b;
            b.ring.z.add(gp_Vec(axis.Location(), p).Dot(gp_Vec(axis.Direction())));
            b.ring.r.add(gp_Lin(axis).Distance(p));
            b.ring.d.add(axis.Location().Distance(p));
            b.ring.grow(HAIR + BRep_Tool::Tolerance(V));
            out.bits.push_back(b);
            return true;
        });
    if (!bounded) return false;
    out.roots = out.bits.size();
    return true;
}

// made_boundary_bits, or the bits it made for the face about the axis before while they are kept.
bool boundary_bits(const TopoDS_Face &F, const gp_Ax1 &axis, FaceBits &out)
{
    if (!axis_kept) return made_boundary_bits(F, axis, out);
    const auto &[ok, bits] =
        kept_or_made(*axis_kept, axis_kept->rims, face_about(F, axis), [&](std::vector<Bit> &to) {
            FaceBits own;
            if (!made_boundary_bits(F, axis, own)) return false;
            to = std::move(own.bits);
            return true;
        });
    out.edges = out.bits.size();
    if (!ok) return false;
    out.bits.insert(out.bits.end(), bits.begin(), bits.end());
    out.roots = out.bits.size();
    return true;
}

// Where the axis pierces a plane, in its parameters; false when it runs along the plane.
bool pierce_point(const Handle(Geom_Plane) & pl, const gp_Ax1 &axis, gp_Pnt2d &uv)
{
    const gp_Ax3 &at = pl->Position();
    gp_XYZ o = axis.Location().XYZ(), d = axis.Direction().XYZ(), n = at.Direction().XYZ();
    double nd = n.Dot(d);
    if (!(std::abs(nd) > 1e-9)) return false;
    gp_XYZ x = o + d * (n.Dot(at.Location().XYZ() - o) / nd) - at.Location().XYZ();
    uv.SetCoord(x.Dot(at.XDirection().XYZ()), x.Dot(at.YDirection().XYZ()));
    return true;
}

// The least and greatest distances from the axis of the points of a planar face. The distance is
// convex over the plane: on any segment across the face it is greatest at an end, so the
// boundary's greatest is the face's (ceiling). Should the axis pierce the plane outside the face
// (through a hole, or beside it; pierced_outside tells), it is least where the axis pierces, so
// from any point of the face it falls towards the boundary on the way there, and the boundary's
// least is the face's (floor). The floor is 0 when the axis runs along the plane or pierces it
// beyond the face's parameter box (where the plane's own bound is exact already); both are left
// open (0, HUGE_VAL) when the boundary has no ring.
void plane_limits(const TopoDS_Face &F, const Handle(Geom_Plane) & pl, const gp_Ax1 &axis,
                  double u0, double u1, double v0, double v1, double &floor, double &ceiling)
{
    floor = 0, ceiling = HUGE_VAL;
    FaceBits rim;
    if (!boundary_bits(F, axis, rim) || rim.bits.empty()) return;
    double least = HUGE_VAL, most = 0;
    for (const Bit &b : rim.bits)
        least = std::min(least, b.ring.r.lo), most = std::max(most, b.ring.r.hi);
    ceiling = most;
    gp_Pnt2d uv;
    if (pierce_point(pl, axis, uv) && plane_nearest(pl, axis, u0, u1, v0, v1) == 0)
        floor = std::max(0.0, least);
}

// Whether the axis pierces a planar face's plane outside the face (a point classified).
bool pierced_outside(const TopoDS_Face &F, const gp_Ax1 &axis)
{
    auto classified = [&] {
        Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(basis_of(BRep_Tool::Surface(F)));
        gp_Pnt2d uv;
        return !pl.IsNull() && pierce_point(pl, axis, uv) &&
               BRepTopAdaptor_FClass2d(F, Precision::Confusion()).Perform(uv) == TopAbs_OUT;
    };
    if (!axis_kept) return classified();
    FaceAbout key = face_about(F, axis);
    if (auto at = axis_kept->pierced.find(key); at != axis_kept->pierced.end()) {
        axis_kept->taken++;
        return at->second;
    }
    const bool outside = classified();
    axis_kept->pierced.emplace(std::move(key), outside);
    return outside;
}

// The face's surface and parameter box; false when some edge has no curve on it.
bool made_sheet(const TopoDS_Face &F, Sheet &out)
{
    out.face = F;
    out.surf = BRep_Tool::Surface(F);
    if (out.surf.IsNull()) return false;
    out.surf = basis_of(out.surf);
    out.plane = !Handle(Geom_Plane)::DownCast(out.surf).IsNull();
    return face_parameter_box(F, out.u0, out.u1, out.v0, out.v1);
}

// made_sheet, or the sheet it made of the face before while sheets are kept.
bool sheet_of(const TopoDS_Face &F, Sheet &out)
{
    if (!axis_kept) return made_sheet(F, out);
    const auto &[ok, sheet] = kept_or_made(*axis_kept, axis_kept->sheets, face_about(F, gp_Ax1()),
                                           [&](Sheet &to) { return made_sheet(F, to); });
    out = sheet;
    return ok;
}

// Whether a plane lies square across the axis (its points all at one place along it).
bool across_axis(const Handle(Geom_Surface) & s, const gp_Ax1 &axis)
{
    const gp_Dir &n = Handle(Geom_Plane)::DownCast(s)->Position().Direction();
    return std::abs(n.Dot(axis.Direction())) > 1 - 1e-12;
}

// The face's surface over its parameter box in a few pieces along v, bounded about the axis (a
// plane's r between floor and ceiling); false when the surface has no ring about it.
bool made_surface_bits(const Sheet &sh, const gp_Ax1 &axis, double floor, FaceBits &out,
                       double ceiling)
{
    gp_Ax1 own;
    if (!sh.plane && !turning_axis(sh.surf, own)) return false;
    const Handle(Geom_Surface) &s = sh.surf;
    const double u0 = sh.u0, u1 = sh.u1, v0 = sh.v0, v1 = sh.v1;
    const bool plane = sh.plane;
    const TopoDS_Face &F = sh.face;
    out.bits.clear();
    // A cylinder's ring over a piece is exact: its halves would not be nearer the truth.
    // Nor is a flat face across the axis held within its ceiling: its halves' z is its own, and
    // no half of it reaches farther from the axis.
    const bool exact = !Handle(Geom_CylindricalSurface)::DownCast(s).IsNull() ||
                       (plane && ceiling < HUGE_VAL && across_axis(s, axis));
    const int pieces = plane ? 1 : !Handle(Geom_SurfaceOfRevolution)::DownCast(s).IsNull() ? 16 : 4;
    for (int k = 0; k < pieces; k++) {
        Bit b;
        b.surf = s;
        b.u0 = u0, b.u1 = u1, b.v0 = v0 + (v1 - v0) * k / pieces,
        b.v1 = v0 + (v1 - v0) * (k + 1) / pieces;
        b.tol = BRep_Tool::Tolerance(F);
        b.floor = floor, b.ceiling = ceiling;
        if (!surface_bit_ring(b, axis)) return false;
        b.can_split = !exact;
        out.bits.push_back(b);
    }
    out.surface = out.bits.size();
    return true;
}

// made_surface_bits, or the bits it made of the face within the same floor and ceiling about the
// axis before while they are kept.
bool surface_bits(const Sheet &sh, const gp_Ax1 &axis, double floor, FaceBits &out,
                  double ceiling = HUGE_VAL)
{
    if (!axis_kept) return made_surface_bits(sh, axis, floor, out, ceiling);
    const auto &[ok, bits] =
        kept_or_made(*axis_kept, axis_kept->surfaces, face_about(sh.face, axis, floor, ceiling),
                     [&](std::vector<Bit> &to) {
                         FaceBits own;
                         if (!made_surface_bits(sh, axis, floor, own, ceiling)) return false;
                         to = std::move(own.bits);
                         return true;
                     });
    out.bits.clear();
    if (!ok) return false;
    out.bits = bits;
    out.surface = out.bits.size();
    return true;
}

// Where the two halves of bit i stand among the face's bits (split once: a surface across the
// longer side of its parameter box, a plane's in either direction, a curve's range in two); -1
// when it cannot be split.
int halves_of(FaceBits &fb, int i, const gp_Ax1 &axis)
{
    if (fb.bits[i].halves != -1) return fb.bits[i].halves;
    Bit x = fb.bits[i], y = fb.bits[i];
    bool ok;
    if (!x.surf.IsNull()) {
        bool along_u = !Handle(Geom_Plane)::DownCast(x.surf).IsNull() && x.u1 - x.u0 > x.v1 - x.v0;
        if (along_u)
            x.u1 = y.u0 = (x.u0 + x.u1) / 2;
        else
            x.v1 = y.v0 = (x.v0 + x.v1) / 2;
        ok = surface_bit_ring(x, axis) && surface_bit_ring(y, axis);
    } else {
        x.u1 = y.u0 = (x.u0 + x.u1) / 2;
        ok = curve_bit_ring(x, axis) && curve_bit_ring(y, axis);
    }
    if (!ok) return fb.bits[i].halves = -2, -1;
    x.halves = y.halves = -1;
    int at = int(fb.bits.size());
    fb.bits.push_back(std::move(x));
    fb.bits.push_back(std::move(y));
    fb.bits[i].halves = at;
    return at;
}

// How wide a ring is across and along the axis.
double ring_size(const Ring &r) { return (r.r.hi - r.r.lo) + (r.z.hi - r.z.lo); }

// Whether every bit of a's range [a0, a1) lies farther than gap from every bit of b's range
// [b0, b1), the wider of two bits that do not being split until they do or splits run out.
bool bits_apart(FaceBits &a, FaceBits &b, size_t a0, size_t a1, size_t b0, size_t b1,
                const gp_Ax1 &axis, double gap, int &splits, int &looks)
{
    std::vector<std::pair<int, int>> todo;
    for (size_t i = a0; i < a1; i++)
        for (size_t j = b0; j < b1; j++) todo.push_back({int(i), int(j)});
    while (!todo.empty()) {
        auto [i, j] = todo.back();
        todo.pop_back();
        const Bit &x = a.bits[i], &y = b.bits[j];
        if (rings_apart(x.ring, y.ring, gap)) continue;
        bool split_x = x.can_split && (!y.can_split || ring_size(x.ring) >= ring_size(y.ring));
        if (!split_x && !y.can_split) return false;
        // A piece split before costs only the look at its halves.
        const Bit &cut = split_x ? x : y;
        if ((cut.halves == -1 && --splits < 0) || --looks < 0) return false;
        int h = split_x ? halves_of(a, i, axis) : halves_of(b, j, axis);
        if (h < 0) return false;
        for (int k : {h, h + 1})
            todo.push_back(split_x ? std::make_pair(k, j) : std::make_pair(i, k));
    }
    return true;
}

// How many pieces the bound may split, and how many pairs of pieces it may look at, to show one
// pair apart about one axis.
constexpr int AXIAL_SPLITS = 64, AXIAL_LOOKS = 4000;

// The least (should the axis pierce its plane outside the face) and greatest distances from the
// axis of a planar face's points; 0 and HUGE_VAL for other faces.
void limits_of(const Sheet &sh, const gp_Ax1 &axis, double &floor, double &ceiling)
{
    floor = 0, ceiling = HUGE_VAL;
    if (sh.plane)
        plane_limits(sh.face, Handle(Geom_Plane)::DownCast(sh.surf), axis, sh.u0, sh.u1, sh.v0,
                     sh.v1, floor, ceiling);
}

// Whether the faces stand apart by more than gap about the axis, each flat face's points held
// between a floor and a ceiling: their surfaces first (most pairs that cannot be shown apart
// show it there, cheaply), then their boundaries.
bool held_apart(const Sheet &A, const Sheet &B, const gp_Ax1 &axis, double gap, double fa,
                double ca, double fb, double cb)
{
    FaceBits a, b;
    int splits = AXIAL_SPLITS, looks = AXIAL_LOOKS;
    return surface_bits(A, axis, fa, a, ca) && surface_bits(B, axis, fb, b, cb) &&
           bits_apart(a, b, 0, a.surface, 0, b.surface, axis, gap, splits, looks) &&
           boundary_bits(A.face, axis, a) && boundary_bits(B.face, axis, b) &&
           bits_apart(a, b, 0, a.surface, b.edges, b.roots, axis, gap, splits, looks) &&
           bits_apart(a, b, a.edges, a.roots, 0, b.surface, axis, gap, splits, looks) &&
           bits_apart(a, b, a.edges, a.roots, b.edges, b.roots, axis, gap, splits, looks);
}

// Whether the faces stand apart by more than gap about the axis with the flat faces floored too:
// a floor is confirmed (a point classified against the face) only when the faces stand apart
// with it, and one that is not is dropped and the others tried again.
bool floored_apart(const Sheet &A, const Sheet &B, const gp_Ax1 &axis, double gap, double fa,
                   double ca, double fb, double cb)
{
    while (fa > 0 || fb > 0) {
        if (!held_apart(A, B, axis, gap, fa, ca, fb, cb)) return false;
        const bool keep_a = !(fa > 0) || pierced_outside(A.face, axis);
        const bool keep_b = !(fb > 0) || pierced_outside(B.face, axis);
        if (keep_a && keep_b) return true;
        if (!keep_a) fa = 0;
        if (!keep_b) fb = 0;
    }
    return false;
}

// The greatest distance from the axis of the corners of a flat face's parameter box (r is
// greatest there over the box); 0 for other faces.
double corner_reach(const Sheet &sh, const gp_Ax1 &axis)
{
    double most = 0;
    if (sh.plane)
        for (double u : {sh.u0, sh.u1})
            for (double v : {sh.v0, sh.v1})
                most = std::max(most, gp_Lin(axis).Distance(sh.surf->Value(u, v)));
    return most;
}

// Whether the faces stand apart by more than gap about the axis: as they are, then (when one is
// flat) with each flat face held within the greatest distance of its boundary from the axis,
// then also above the least.
bool apart_about(const Sheet &A, const Sheet &B, const gp_Ax1 &axis, double gap)
{
    if (held_apart(A, B, axis, gap, 0, HUGE_VAL, 0, HUGE_VAL)) return true;
    if (!A.plane && !B.plane) return false;
    double fa, fb, ca, cb;
    limits_of(A, axis, fa, ca), limits_of(B, axis, fb, cb);
    // A ceiling that cuts no corner of the parameter box off changes nothing.
    const bool lower = ca < corner_reach(A, axis) || cb < corner_reach(B, axis);
    return (lower && held_apart(A, B, axis, gap, 0, ca, 0, cb)) ||
           floored_apart(A, B, axis, gap, fa, ca, fb, cb);
}

// How many axes of their circles two flat faces are looked at about.
constexpr size_t CIRCLE_AXES = 4;

// The axes of a face's circles (one for each line they lie on), up to CIRCLE_AXES in all.
void circle_axes(const TopoDS_Face &F, std::vector<gp_Ax1> &out)
{
    for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More() && out.size() < CIRCLE_AXES; ex.Next()) {
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
        while (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(c))
            c = tc->BasisCurve();
        Handle(Geom_Circle) ci = Handle(Geom_Circle)::DownCast(c);
        if (ci.IsNull()) continue;
        const gp_Ax1 axis = ci->Axis();
        bool known = false;
        for (const gp_Ax1 &a : out)
            known |= std::abs(a.Direction().Dot(axis.Direction())) > 1 - 1e-12 &&
                     gp_Lin(a).Distance(axis.Location()) <= 1e-9;
        if (!known) out.push_back(axis);
    }
}

// Whether two flat faces stand apart by more than gap about the axis of one of their circles
// that both lie square across (a disc within a ring, a boss's end beside the floor round it).
bool flats_apart_about_circles(const Sheet &A, const Sheet &B, double gap)
{
    std::vector<gp_Ax1> axes;
    circle_axes(A.face, axes);
    circle_axes(B.face, axes);
    for (const gp_Ax1 &axis : axes)
        if (across_axis(A.surf, axis) && across_axis(B.surf, axis) && apart_about(A, B, axis, gap))
            return true;
    return false;
}

} // namespace

struct AxisBoundsKept::Held {
    AxisKept kept;
};

AxisBoundsKept::AxisBoundsKept()
{
    if (axis_kept) return;
    held = std::make_unique<Held>();
    axis_kept = &held->kept;
}

AxisBoundsKept::~AxisBoundsKept()
{
    if (held && axis_kept == &held->kept) axis_kept = nullptr;
}

size_t AxisBoundsKept::taken() const { return held ? held->kept.taken : 0; }

AxisBoundsKept::Aside::Aside() : was(axis_kept) { axis_kept = nullptr; }

AxisBoundsKept::Aside::~Aside() { axis_kept = static_cast<AxisKept *>(was); }

bool faces_share_axis(const TopoDS_Face &A, const TopoDS_Face &B)
{
    Handle(Geom_Surface) sa = BRep_Tool::Surface(A), sb = BRep_Tool::Surface(B);
    gp_Ax1 a, b;
    if (sa.IsNull() || sb.IsNull() || !turning_axis(basis_of(sa), a) ||
        !turning_axis(basis_of(sb), b))
        return false;
    double c = a.Direction().Dot(b.Direction());
    return std::sqrt(std::max(0.0, 2 - 2 * std::abs(c))) <= 1e-6 &&
           gp_Lin(a).Distance(b.Location()) <= 1e-6;
}

bool face_flat_across_axis(const TopoDS_Face &A, const TopoDS_Face &B)
{
    for (const TopoDS_Face *F : {&A, &B}) {
        Handle(Geom_Surface) s = BRep_Tool::Surface(*F), t = BRep_Tool::Surface(F == &A ? B : A);
        gp_Ax1 axis;
        if (s.IsNull() || t.IsNull() || Handle(Geom_Plane)::DownCast(basis_of(s)).IsNull() ||
            !turning_axis(basis_of(t), axis))
            continue;
        double c =
            Handle(Geom_Plane)::DownCast(basis_of(s))->Position().Direction().Dot(axis.Direction());
        if (std::sqrt(std::max(0.0, 2 - 2 * std::abs(c))) <= 1e-6) return true;
    }
    return false;
}

bool faces_apart_about_axis(const TopoDS_Face &A, const TopoDS_Face &B, double gap)
{
    Sheet sa, sb;
    bool known = false;
    for (const TopoDS_Face *F : {&A, &B}) {
        Handle(Geom_Surface) s = BRep_Tool::Surface(*F);
        gp_Ax1 axis;
        if (s.IsNull() || !turning_axis(basis_of(s), axis)) continue;
        // About an axis near a sphere's centre, its points lie nearly at its radius from the
        // point of the axis nearest the centre: that point is taken as the axis origin.
        const TopoDS_Face &other = F == &A ? B : A;
        Handle(Geom_Surface) t = BRep_Tool::Surface(other);
        if (Handle(Geom_SphericalSurface) sp =
                Handle(Geom_SphericalSurface)::DownCast(t.IsNull() ? t : basis_of(t))) {
            gp_Vec oc(axis.Location(), sp->Location());
            axis.SetLocation(axis.Location().Translated(gp_Vec(axis.Direction()) *
                                                        oc.Dot(gp_Vec(axis.Direction()))));
        }
        if (!known && !(sheet_of(A, sa) && sheet_of(B, sb))) return false;
        known = true;
        if (apart_about(sa, sb, axis, gap)) return true;
    }
    if (known || !sheet_of(A, sa) || !sheet_of(B, sb) || !sa.plane || !sb.plane) return false;
    return flats_apart_about_circles(sa, sb, gap);
}

} // namespace kv
