// Whether a face lies wholly on one side of a planar face's plane, farther than a gap: a point's
// height above a plane changes by no more than the point moves, so faces whose ranges of height
// above the plane lie farther apart than the gap are at least that far apart. Flat faces side by
// side and walls beside a flat face, which boxes along the coordinate axes tell apart only when
// split finely where they slant, are told apart at once. The ranges are safe bounds: each face's
// surface over its parameter box (in closed form for planes, cylinders, cones, spheres and tori,
// else from a safe box), its edges' curves and its vertices, each grown by its tolerance.
#include "kv_model.hpp"
#include "kv_face_walk.hpp"
#include "kv_span.hpp"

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
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The range of c + f * x for x in [lo, hi].
Span affine(double lo, double hi, double f, double c = 0)
{
    Span x;
    x.add(lo), x.add(hi);
    return scaled(x, f, c);
}

// The range of the products of values of two ranges.
Span product(const Span &a, const Span &b)
{
    Span h;
    for (double x : {a.lo, a.hi})
        for (double y : {b.lo, b.hi}) h.add(x * y);
    return h;
}

// The range of x + y for x, y in the two ranges.
Span sum(const Span &a, const Span &b) { return affine(a.lo + b.lo, a.hi + b.hi, 1); }

// The range of the heights along n of the points of a box.
Span box_heights(const gp_XYZ &lo, const gp_XYZ &hi, const gp_XYZ &n)
{
    Span h;
    h.lo = h.hi = 0;
    for (int k = 1; k <= 3; k++) {
        double a = n.Coord(k) * lo.Coord(k), b = n.Coord(k) * hi.Coord(k);
        h.lo += std::min(a, b), h.hi += std::max(a, b);
    }
    return h;
}

// The range along n of r (cos t X + sin t Y) for t in [t0, t1] and r in the range: the cosine
// of t less the angle of n's shadow on the XY plane, times that shadow's length.
Span turning(const gp_Ax3 &at, const gp_XYZ &n, double t0, double t1, const Span &r)
{
    double x = n.Dot(at.XDirection().XYZ()), y = n.Dot(at.YDirection().XYZ());
    double phase = std::atan2(y, x);
    Span c = cos_span(t0 - phase, t1 - phase);
    return product(product(c, affine(0, 0, 0, std::hypot(x, y))), r);
}

// The range along n of an elementary surface over a parameter box; false for other kinds.
bool elementary_heights(const Handle(Geom_Surface) & s, const gp_XYZ &n, double u0, double u1,
                        double v0, double v1, Span &out)
{
    Handle(Geom_ElementarySurface) e = Handle(Geom_ElementarySurface)::DownCast(s);
    if (e.IsNull() || !Handle(Geom_Plane)::DownCast(s).IsNull()) return false;
    const gp_Ax3 &at = e->Position();
    const double base = n.Dot(at.Location().XYZ()), up = n.Dot(at.Direction().XYZ());
    Span r, z;
    if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(s)) {
        r = affine(0, 0, 0, c->Radius());
        z = affine(v0, v1, up);
    } else if (Handle(Geom_ConicalSurface) c = Handle(Geom_ConicalSurface)::DownCast(s)) {
        r = affine(v0, v1, std::sin(c->SemiAngle()), c->RefRadius());
        z = affine(v0, v1, std::cos(c->SemiAngle()) * up);
    } else if (Handle(Geom_SphericalSurface) c = Handle(Geom_SphericalSurface)::DownCast(s)) {
        r = product(cos_span(v0, v1), affine(0, 0, 0, c->Radius()));
        z = product(cos_span(v0 - M_PI / 2, v1 - M_PI / 2), affine(0, 0, 0, c->Radius() * up));
    } else if (Handle(Geom_ToroidalSurface) c = Handle(Geom_ToroidalSurface)::DownCast(s)) {
        r = sum(product(cos_span(v0, v1), affine(0, 0, 0, c->MinorRadius())),
                affine(0, 0, 0, c->MajorRadius()));
        z = product(cos_span(v0 - M_PI / 2, v1 - M_PI / 2), affine(0, 0, 0, c->MinorRadius() * up));
    } else {
        return false;
    }
    out = sum(sum(turning(at, n, u0, u1, r), z), affine(0, 0, 0, base));
    return true;
}

// The range along n of a face's surface over its parameter box (grown as far as the face
// classifier accepts points beyond the boundary); false when it has no bound.
bool surface_heights(const TopoDS_Face &F, const gp_XYZ &n, Span &out)
{
    Handle(Geom_Surface) s = BRep_Tool::Surface(F);
    if (s.IsNull()) return false;
    while (Handle(Geom_RectangularTrimmedSurface) ts =
               Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
        s = ts->BasisSurface();
    double u0, u1, v0, v1;
    if (!face_parameter_box(F, u0, u1, v0, v1)) return false;
    if (!Handle(Geom_Plane)::DownCast(s).IsNull()) {
        for (double u : {u0, u1})
            for (double v : {v0, v1}) out.add(n.Dot(s->Value(u, v).XYZ()));
        return true;
    }
    if (elementary_heights(s, n, u0, u1, v0, v1, out)) return true;
    gp_XYZ lo, hi;
    if (!surface_safe_box(s, u0, u1, v0, v1, lo, hi)) return false;
    out = box_heights(lo, hi, n);
    return true;
}

// The range along n of an edge's curve over [t0, t1]: a line's from its ends, a circle's in
// closed form, any other curve's from a safe box; false when it has none.
bool curve_heights(const Handle(Geom_Curve) & curve, double t0, double t1, const gp_XYZ &n,
                   Span &out)
{
    Handle(Geom_Curve) c = curve;
    while (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(c))
        c = tc->BasisCurve();
    if (!Handle(Geom_Line)::DownCast(c).IsNull()) {
        out.add(n.Dot(c->Value(t0).XYZ())), out.add(n.Dot(c->Value(t1).XYZ()));
        return true;
    }
    if (Handle(Geom_Circle) ci = Handle(Geom_Circle)::DownCast(c)) {
        gp_Ax3 at(ci->Position());
        Span r = affine(0, 0, 0, ci->Radius());
        out.add(sum(turning(at, n, t0, t1, r), affine(0, 0, 0, n.Dot(ci->Location().XYZ()))));
        return true;
    }
    gp_XYZ lo, hi;
    if (!curve_safe_box(curve, t0, t1, lo, hi)) return false;
    out.add(box_heights(lo, hi, n));
    return true;
}

// Every hair a bound reaches beyond its geometry, against rounding.
constexpr double HAIR = 1e-9;

// The range along n of the points of a face: its surface, edges and vertices, each grown by its
// tolerance; false when some part has no bound.
bool face_heights(const TopoDS_Face &F, const gp_XYZ &n, Span &out)
{
    Span s;
    if (!surface_heights(F, n, s)) return false;
    const double grow = HAIR + 1e-12 * std::max(std::abs(s.lo), std::abs(s.hi));
    out.add(s.lo - BRep_Tool::Tolerance(F) - grow), out.add(s.hi + BRep_Tool::Tolerance(F) + grow);
    return walk_boundary(
        F,
        [&](const TopoDS_Edge &E, const Handle(Geom_Curve) & c, double f, double l) {
            Span h;
            if (!curve_heights(c, f, l, n, h)) return false;
            const double g = BRep_Tool::Tolerance(E) + grow;
            out.add(h.lo - g), out.add(h.hi + g);
            return true;
        },
        [&](const TopoDS_Vertex &V) {
            const double h = n.Dot(BRep_Tool::Pnt(V).XYZ()), g = BRep_Tool::Tolerance(V) + grow;
            out.add(h - g), out.add(h + g);
            return true;
        });
}

} // namespace

bool faces_apart_across_plane(const TopoDS_Face &A, const TopoDS_Face &B, double gap)
{
    for (const TopoDS_Face *F : {&A, &B}) {
        Handle(Geom_Surface) s = BRep_Tool::Surface(*F);
        while (Handle(Geom_RectangularTrimmedSurface) ts =
                   Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
            s = ts->BasisSurface();
        Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(s);
        if (pl.IsNull()) continue;
        const gp_XYZ n = pl->Position().Direction().XYZ();
        Span a, b;
        if (face_heights(A, n, a) && face_heights(B, n, b) &&
            (a.lo > b.hi + gap || b.lo > a.hi + gap))
            return true;
    }
    return false;
}

} // namespace kv
