// Whether two faces that turn about one axis are certainly farther apart than a gap: a point's
// distance from the axis (r) and its place along it (z) change by no more than the point moves,
// so faces whose (r, z) ranges lie farther apart than the gap are at least that far apart. Walls
// that run side by side a little apart (a tube's inner and outer walls, a ball in a spherical
// seat), which boxes along the coordinate axes tell apart only when split very finely, are told
// apart at once. The ranges are safe bounds: the surface over the face's parameter range, its
// edges' curves and its vertices, each grown by its tolerance.
#include "kv_model.hpp"

#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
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
#include <cmath>
#include <vector>

namespace kv {

namespace {

// A range of values; empty until a value is added.
struct Span {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    void add(double x)
    {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    void grow(double d) { lo -= d, hi += d; }
};

// Where some points lie about an axis: their distances from it (r), their places along it (z)
// and their distances from its origin (d, a sphere's about its centre).
struct Ring {
    Span r, z, d;
    void grow(double g) { r.grow(g), z.grow(g), d.grow(g); }
};

// How far apart two spans are at the least (0 when they overlap).
double span_distance(const Span &a, const Span &b)
{
    return std::max({0.0, a.lo - b.hi, b.lo - a.hi});
}

// How far apart two rings are at the least (0 when they overlap): the points of one lie that far
// from the points of the other.
double ring_distance(const Ring &a, const Ring &b)
{
    if (!(a.d.lo <= a.d.hi && b.d.lo <= b.d.hi))
        return std::hypot(span_distance(a.r, b.r), span_distance(a.z, b.z));
    return std::max(std::hypot(span_distance(a.r, b.r), span_distance(a.z, b.z)),
                    span_distance(a.d, b.d));
}

// The distances from the origin of the points within r and z, for a ring that has none of its own.
void add_origin_distance(Ring &x)
{
    if (x.d.lo <= x.d.hi) return;
    double r0 = std::max(0.0, x.r.lo), dz = std::max({0.0, x.z.lo, -x.z.hi});
    x.d.add(std::hypot(r0, dz));
    x.d.add(std::hypot(x.r.hi, std::max(std::abs(x.z.lo), std::abs(x.z.hi))));
}

// The range of cos over [a, b].
Span cos_span(double a, double b)
{
    Span s;
    if (!(b - a < 2 * M_PI)) {
        s.add(-1), s.add(1);
        return s;
    }
    s.add(std::cos(a)), s.add(std::cos(b));
    for (double k = std::ceil(a / M_PI); k * M_PI <= b; k++)
        s.add(std::fmod(std::abs(k), 2.0) == 0 ? 1 : -1);
    return s;
}

// The range of c + f * s for s in the span.
Span scaled(const Span &s, double f, double c = 0)
{
    Span out;
    out.add(c + f * s.lo), out.add(c + f * s.hi);
    return out;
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

// The ring of a surface of revolution's profile over [v0, v1], from safe boxes of a few pieces of
// it. A face's range may reach a hair beyond the profile's ends, by rounding only: the ring of
// the profile within them, grown by what it does that hair beyond.
bool profile_ring(const Handle(Geom_SurfaceOfRevolution) & rv, const gp_Ax1 &own, double v0,
                  double v1, Ring &r)
{
    const Handle(Geom_Curve) &curve = rv->BasisCurve();
    const double hair = clamp_to_curve_ends(curve, v0, v1);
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

// The ring about axis of a face's surface over parameters v in [v0, v1] (and, for a plane, u in
// [u0, u1]); false when the surface turns about another axis or its kind has no such bound.
bool surface_ring(const Handle(Geom_Surface) & s, const gp_Ax1 &axis, double u0, double u1,
                  double v0, double v1, Ring &out)
{
    if (Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(s)) {
        // z is linear and r convex over the plane: z's extremes and r's largest over the
        // parameter box are at its corners. r is at least the distance from a plane through the
        // axis (none when the axis stands across the plane).
        gp_XYZ n = pl->Position().Direction().XYZ(), d = axis.Direction().XYZ();
        gp_XYZ across = n - d * n.Dot(d);
        double lean = across.Modulus();
        Span side;
        for (double u : {u0, u1})
            for (double v : {v0, v1}) {
                gp_XYZ op = s->Value(u, v).XYZ() - axis.Location().XYZ();
                out.z.add(op.Dot(d));
                out.r.add((op - d * op.Dot(d)).Modulus());
                if (lean > 1e-12) side.add(op.Dot(across) / lean);
            }
        out.r.lo = lean > 1e-12 && side.lo > 0   ? side.lo
                   : lean > 1e-12 && side.hi < 0 ? -side.hi
                                                 : 0;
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
        r.r = absolute(scaled(v, std::sin(c->SemiAngle()), c->RefRadius()));
        r.z = scaled(v, std::cos(c->SemiAngle()));
    } else if (Handle(Geom_SphericalSurface) c = Handle(Geom_SphericalSurface)::DownCast(s)) {
        r.r = absolute(scaled(cos_span(v0, v1), c->Radius()));
        r.z = scaled(cos_span(v0 - M_PI / 2, v1 - M_PI / 2), c->Radius());
        double off = axis.Location().Distance(c->Location());
        r.d.add(c->Radius() - off), r.d.add(c->Radius() + off);
    } else if (Handle(Geom_ToroidalSurface) c = Handle(Geom_ToroidalSurface)::DownCast(s)) {
        r.r = absolute(scaled(cos_span(v0, v1), c->MinorRadius(), c->MajorRadius()));
        r.z = scaled(cos_span(v0 - M_PI / 2, v1 - M_PI / 2), c->MinorRadius());
    } else if (Handle(Geom_SurfaceOfRevolution) rv =
                   Handle(Geom_SurfaceOfRevolution)::DownCast(s)) {
        if (!profile_ring(rv, own, v0, v1, r)) return false;
    } else {
        return false;
    }
    double reach = std::max(std::abs(r.z.lo), std::abs(r.z.hi)) + r.r.hi, shift = 0;
    if (!axis_shift(axis, own, reach, shift)) return false;
    double along = gp_Vec(axis.Location(), own.Location()).Dot(gp_Vec(axis.Direction()));
    out.z = scaled(r.z, axis.Direction().Dot(own.Direction()) > 0 ? 1 : -1, along);
    out.r = r.r;
    out.d = r.d;
    out.grow(2 * shift);
    add_origin_distance(out);
    return true;
}

// The rings about axis of an edge's curve over [t0, t1], each grown by g: a circle about the
// axis exactly, any other curve from safe boxes of pieces of it.
bool curve_rings(const Handle(Geom_Curve) & curve, double t0, double t1, const gp_Ax1 &axis,
                 double g, std::vector<Ring> &out)
{
    Handle(Geom_Curve) c = curve;
    while (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(c))
        c = tc->BasisCurve();
    Handle(Geom_Circle) ci = Handle(Geom_Circle)::DownCast(c);
    double shift = 0;
    if (!ci.IsNull() && axis_shift(axis, ci->Axis(), ci->Radius(), shift)) {
        Ring r;
        r.r.add(ci->Radius());
        r.z.add(gp_Vec(axis.Location(), ci->Location()).Dot(gp_Vec(axis.Direction())));
        r.grow(2 * shift);
        add_origin_distance(r);
        r.grow(g);
        out.push_back(r);
        return true;
    }
    if (Handle(Geom_Line) li = Handle(Geom_Line)::DownCast(c)) {
        out.push_back(segment_ring(axis, li->Value(t0).XYZ(), li->Value(t1).XYZ()));
        out.back().grow(g);
        return true;
    }
    const int pieces = 16;
    for (int k = 0; k < pieces; k++) {
        gp_XYZ lo, hi;
        if (!curve_safe_box(curve, t0 + (t1 - t0) * k / pieces, t0 + (t1 - t0) * (k + 1) / pieces,
                            lo, hi))
            return false;
        Ring r = box_ring(axis, lo, hi);
        // A circle's points lie within its radius of its centre (a meridian of a sphere about the
        // origin: at the radius from it).
        if (!ci.IsNull()) {
            double off = axis.Location().Distance(ci->Location());
            r.d.lo = std::max(r.d.lo, std::abs(off - ci->Radius()));
            r.d.hi = std::min(r.d.hi, off + ci->Radius());
        }
        r.grow(g);
        out.push_back(r);
    }
    return true;
}

// Every hair a bound reaches beyond its geometry, against rounding.
constexpr double HAIR = 1e-9;

// The rings about axis of the face's surface over its parameter box (in a few pieces along v),
// grown by its tolerance; false when the surface has no ring about the axis.
bool surface_rings(const TopoDS_Face &F, const gp_Ax1 &axis, std::vector<Ring> &out)
{
    Handle(Geom_Surface) s = BRep_Tool::Surface(F);
    gp_Ax1 own;
    if (s.IsNull()) return false;
    s = basis_of(s);
    const bool plane = !Handle(Geom_Plane)::DownCast(s).IsNull();
    if (!plane && !turning_axis(s, own)) return false;
    Bnd_Box2d uv;
    for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next())
        for (TopAbs_Orientation o : {TopAbs_FORWARD, TopAbs_REVERSED}) {
            double f, l;
            Handle(Geom2d_Curve) pc =
                BRep_Tool::CurveOnSurface(TopoDS::Edge(ex.Current().Oriented(o)), F, f, l);
            if (pc.IsNull()) return false;
            BndLib_Add2dCurve::Add(pc, f, l, 0.0, uv);
        }
    if (uv.IsVoid()) return false;
    double u0, v0, u1, v1;
    uv.Get(u0, v0, u1, v1);
    // As far beyond the boundary as the face classifier accepts points.
    double du = 1e-7 * (u1 - u0) + Precision::PConfusion(),
           dv = 1e-7 * (v1 - v0) + Precision::PConfusion();
    u0 -= du, u1 += du, v0 -= dv, v1 += dv;
    const int pieces = plane ? 1 : !Handle(Geom_SurfaceOfRevolution)::DownCast(s).IsNull() ? 16 : 4;
    for (int k = 0; k < pieces; k++) {
        Ring r;
        if (!surface_ring(s, axis, u0, u1, v0 + (v1 - v0) * k / pieces,
                          v0 + (v1 - v0) * (k + 1) / pieces, r))
            return false;
        r.grow(HAIR + 1e-12 * (std::abs(r.z.lo) + std::abs(r.z.hi) + r.r.hi) +
               BRep_Tool::Tolerance(F));
        out.push_back(r);
    }
    return true;
}

// The rings about axis of the face's edges and vertices, each grown by its tolerance; false when
// some edge has none.
bool boundary_rings(const TopoDS_Face &F, const gp_Ax1 &axis, std::vector<Ring> &out)
{
    TopTools_IndexedMapOfShape edges, vertices;
    TopExp::MapShapes(F, TopAbs_EDGE, edges);
    TopExp::MapShapes(F, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= edges.Extent(); i++) {
        const TopoDS_Edge &E = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(E)) continue;
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(E, f, l);
        if (c.IsNull() || !curve_rings(c, f, l, axis, HAIR + BRep_Tool::Tolerance(E), out))
            return false;
    }
    for (int i = 1; i <= vertices.Extent(); i++) {
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
        Ring r;
        r.z.add(gp_Vec(axis.Location(), p).Dot(gp_Vec(axis.Direction())));
        r.r.add(gp_Lin(axis).Distance(p));
        r.d.add(axis.Location().Distance(p));
        r.grow(HAIR + BRep_Tool::Tolerance(TopoDS::Vertex(vertices(i))));
        out.push_back(r);
    }
    return true;
}

// Whether every ring of one list lies farther than gap from every ring of the other.
bool rings_apart(const std::vector<Ring> &a, const std::vector<Ring> &b, double gap)
{
    for (const Ring &x : a)
        for (const Ring &y : b)
            if (!(ring_distance(x, y) > gap)) return false;
    return true;
}

} // namespace

bool faces_apart_about_axis(const TopoDS_Face &A, const TopoDS_Face &B, double gap)
{
    for (const TopoDS_Face *F : {&A, &B}) {
        Handle(Geom_Surface) s = BRep_Tool::Surface(*F);
        gp_Ax1 axis;
        if (s.IsNull() || !turning_axis(basis_of(s), axis)) continue;
        // The surfaces first: most pairs that cannot be shown apart show it there, cheaply.
        std::vector<Ring> sa, sb, ba, bb;
        if (!surface_rings(A, axis, sa) || !surface_rings(B, axis, sb) || !rings_apart(sa, sb, gap))
            continue;
        if (boundary_rings(A, axis, ba) && boundary_rings(B, axis, bb) &&
            rings_apart(sa, bb, gap) && rings_apart(ba, sb, gap) && rings_apart(ba, bb, gap))
            return true;
    }
    return false;
}

} // namespace kv
