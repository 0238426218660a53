// Parameter-space curves written down from the geometry where an edge's curve lies on its face's
// surface in one of the surface's own families: any line, conic or polynomial curve on a plane,
// a ruling or cross-section circle of a cylinder or cone, a meridian or parallel of a sphere, a
// circle of a torus, and any curve of those kinds on a B-surface whose map is affine
// (kv_affine_patch.cpp). Each is checked against the edge's curve at a few points and refused
// unless it lies on it exactly; everything else is left to general projection.
#include "kv_affine_patch.hpp"
#include "kv_model.hpp"

#include <ElSLib.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ProjLib.hxx>
#include <Standard_Failure.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Elips2d.hxx>
#include <gp_Lin2d.hxx>

#include <cmath>

namespace kv {

namespace {

// How far a closed-form curve may stray from the edge's curve: the precision general
// projection is asked for, so that only exact cases are taken.
constexpr double EXACT = 1e-7;

// The plane's coordinates of the poles of a polynomial curve lying in it: the map to the
// plane's frame is affine, so the curve through the mapped poles is the curve itself.
Handle(Geom2d_Curve) poles_in_plane(const gp_Pln &pl, const Handle(Geom_Curve) & c)
{
    return curve_through_mapped_poles(c, [&](const gp_Pnt &p, gp_Pnt2d &uv) {
        double u, v;
        ElSLib::Parameters(pl, p, u, v);
        uv.SetCoord(u, v);
        return true;
    });
}

Handle(Geom2d_Curve)
    on_plane(const gp_Pln &pl, const Handle(Geom_Curve) & c, const GeomAdaptor_Curve &ac)
{
    switch (ac.GetType()) {
        case GeomAbs_Line: return new Geom2d_Line(ProjLib::Project(pl, ac.Line()));
        case GeomAbs_Circle: return new Geom2d_Circle(ProjLib::Project(pl, ac.Circle()));
        case GeomAbs_Ellipse: return new Geom2d_Ellipse(ProjLib::Project(pl, ac.Ellipse()));
        case GeomAbs_BSplineCurve:
        case GeomAbs_BezierCurve: return poles_in_plane(pl, c);
        default: return nullptr;
    }
}

// The parameter line of a line or circle of the surface's own families.
Handle(Geom2d_Curve) parameter_line(const GeomAdaptor_Surface &as, const GeomAdaptor_Curve &ac)
{
    GeomAbs_CurveType ct = ac.GetType();
    if (ct != GeomAbs_Line && ct != GeomAbs_Circle) return nullptr;
    bool line = ct == GeomAbs_Line;
    switch (as.GetType()) {
        case GeomAbs_Cylinder:
            return new Geom2d_Line(line ? ProjLib::Project(as.Cylinder(), ac.Line())
                                        : ProjLib::Project(as.Cylinder(), ac.Circle()));
        case GeomAbs_Cone:
            return new Geom2d_Line(line ? ProjLib::Project(as.Cone(), ac.Line())
                                        : ProjLib::Project(as.Cone(), ac.Circle()));
        case GeomAbs_Sphere:
            if (line) return nullptr;
            return new Geom2d_Line(ProjLib::Project(as.Sphere(), ac.Circle()));
        case GeomAbs_Torus:
            if (line) return nullptr;
            return new Geom2d_Line(ProjLib::Project(as.Torus(), ac.Circle()));
        default: return nullptr;
    }
}

} // namespace

// The largest distance between the surface over the parameter curve and the edge's curve at 9
// points of [a, b]; infinity where the parameter curve leaves the surface's bounds where it is
// not periodic (a sphere's points beyond its poles are its points again, but not where the
// surface's parameters lie).
double closed_form_gap(const Handle(Geom_Curve) & c, double a, double b,
                       const Handle(Geom_Surface) & s, const Handle(Geom2d_Curve) & pc)
{
    double u1, u2, v1, v2;
    s->Bounds(u1, u2, v1, v2);
    auto inside = [](double x, double lo, double hi) { return x >= lo - 1e-9 && x <= hi + 1e-9; };
    double gap = 0;
    for (int i = 0; i <= 8; i++) {
        double t = a + (b - a) * i / 8;
        gp_Pnt2d uv = pc->Value(t);
        if (!s->IsUPeriodic() && !inside(uv.X(), u1, u2)) return HUGE_VAL;
        if (!s->IsVPeriodic() && !inside(uv.Y(), v1, v2)) return HUGE_VAL;
        gap = std::max(gap, s->Value(uv.X(), uv.Y()).Distance(c->Value(t)));
    }
    return gap;
}

double closed_form_precision() { return EXACT; }

namespace {

// Whether the surface over the parameter curve runs along the edge's curve over [a, b].
bool lies_on(const Handle(Geom_Curve) & c, double a, double b, const Handle(Geom_Surface) & s,
             const Handle(Geom2d_Curve) & pc)
{
    return closed_form_gap(c, a, b, s, pc) <= EXACT;
}

// Moves the curve by whole periods so that its start lies in the surface's first period, where
// a point's parameters are found.
void into_first_period(const Handle(Geom_Surface) & s, Handle(Geom2d_Curve) & pc, double a)
{
    double u1, u2, v1, v2;
    s->Bounds(u1, u2, v1, v2);
    gp_Pnt2d p = pc->Value(a);
    gp_Vec2d shift(0, 0);
    if (s->IsUPeriodic()) {
        double per = s->UPeriod();
        shift.SetX(-std::floor((p.X() - u1) / per + 1e-12) * per);
    }
    if (s->IsVPeriodic()) {
        double per = s->VPeriod();
        shift.SetY(-std::floor((p.Y() - v1) / per + 1e-12) * per);
    }
    if (shift.Magnitude() > 0) pc->Translate(shift);
}

} // namespace

Handle(Geom2d_Curve) closed_form_pcurve(const Handle(Geom_Curve) & curve, double a, double b,
                                        const Handle(Geom_Surface) & surface)
{
    Handle(Geom_Curve) c = curve;
    while (auto tc = Handle(Geom_TrimmedCurve)::DownCast(c)) c = tc->BasisCurve();
    Handle(Geom_Surface) s = surface;
    while (auto ts = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = ts->BasisSurface();
    if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) {
        double deviation = 0;
        return affine_pcurve(curve, a, b, surface, deviation);
    }
    GeomAdaptor_Curve ac(c);
    GeomAdaptor_Surface as(s);
    Handle(Geom2d_Curve) pc;
    try {
        pc = as.GetType() == GeomAbs_Plane ? on_plane(as.Plane(), c, ac) : parameter_line(as, ac);
    } catch (const Standard_Failure &) {
        return nullptr; // the projections throw at a line or circle of no family of the surface
    }
    if (pc.IsNull() || !lies_on(curve, a, b, surface, pc)) return nullptr;
    into_first_period(s, pc, a);
    return pc;
}

Handle(Geom2d_Curve) other_side_of_seam(const Handle(Geom_Surface) & surface,
                                        const Handle(Geom2d_Curve) & pc, double a, double b)
{
    auto line = Handle(Geom2d_Line)::DownCast(pc);
    if (line.IsNull()) return nullptr;
    double u1, u2, v1, v2;
    surface->Bounds(u1, u2, v1, v2);
    gp_Dir2d d = line->Direction();
    gp_Pnt2d p = pc->Value(0.5 * (a + b));
    gp_Vec2d shift(0, 0);
    // A seam runs along one parameter at the first bound of the other, periodic, one.
    if (surface->IsUPeriodic() && std::abs(d.X()) < 1e-12 && std::abs(p.X() - u1) < 1e-9)
        shift.SetX(surface->UPeriod());
    else if (surface->IsVPeriodic() && std::abs(d.Y()) < 1e-12 && std::abs(p.Y() - v1) < 1e-9)
        shift.SetY(surface->VPeriod());
    else
        return nullptr;
    return Handle(Geom2d_Curve)::DownCast(pc->Translated(shift));
}

} // namespace kv
