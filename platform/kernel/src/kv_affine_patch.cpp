// Parameter-space curves on B-surfaces whose map is affine.
//
// A B-surface of any degrees and knots whose poles are the images of their Greville points under
// one affine map origin + u du + v dv is that map (its basis functions reproduce linear
// functions): a flat parallelogram, often written as a bilinear patch of 2 x 2 poles. A point of
// it has the parameters of the 2 x 2 system of the map, and a curve lying on it has a parameter
// curve written down from its own geometry: the map's inverse is affine, so a line goes to a
// line, a B-curve or Bezier curve to the curve through its mapped poles (weights and knots
// kept), and a conic to the conic through its mapped frame. General projection instead
// approximates with searches over the whole surface, thousands of times the work.
#include "kv_affine_patch.hpp"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax22d.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

// The largest distance between the surface along pc and the curve over [a, b] at the points
// the closed forms are checked at, or infinity where pc leaves the surface's bounds
// (kv_pcurve_closed.cpp).
double closed_form_gap(const Handle(Geom_Curve) & c, double a, double b,
                       const Handle(Geom_Surface) & s, const Handle(Geom2d_Curve) & pc);
// The gap the closed forms are taken within (kv_pcurve_closed.cpp).
double closed_form_precision();

gp_Pnt2d AffineMap::parameters(const gp_Pnt &p) const
{
    gp_XYZ d = p.XYZ() - origin;
    double x = d.Dot(du), y = d.Dot(dv);
    return gp_Pnt2d((vv * x - uv * y) / det, (uu * y - uv * x) / det);
}

gp_Vec2d AffineMap::parameters(const gp_Vec &w) const
{
    double x = w.XYZ().Dot(du), y = w.XYZ().Dot(dv);
    return gp_Vec2d((vv * x - uv * y) / det, (uu * y - uv * x) / det);
}

namespace {

// The Greville points of a non-periodic B-spline basis: the means of degree knots running from
// each pole's second knot.
std::vector<double> greville(const TColStd_Array1OfReal &flat, int degree, int poles)
{
    std::vector<double> g(poles);
    for (int i = 0; i < poles; i++) {
        double sum = 0;
        for (int k = 1; k <= degree; k++) sum += flat(flat.Lower() + i + k);
        g[i] = sum / degree;
    }
    return g;
}

bool equal_weights(const Geom_BSplineSurface &s)
{
    if (!s.IsURational() && !s.IsVRational()) return true;
    const double w0 = s.Weight(1, 1);
    for (int i = 1; i <= s.NbUPoles(); i++)
        for (int j = 1; j <= s.NbVPoles(); j++)
            if (std::abs(s.Weight(i, j) - w0) > 1e-14 * w0) return false;
    return true;
}

// The unit normal of the map's plane.
gp_XYZ normal_of(const AffineMap &m)
{
    gp_XYZ n = m.du.Crossed(m.dv);
    return n / n.Modulus();
}

// The parameters of a pole of a B-curve or Bezier curve: false where it lies farther from the
// map's plane than the closed forms allow (the curve then leaves the plane; a curve in the plane
// has all its poles in it, its basis functions being independent).
bool pole_parameters(const AffineMap &m, const gp_XYZ &n, const gp_Pnt &p, gp_Pnt2d &uv)
{
    if (std::abs((p.XYZ() - m.origin).Dot(n)) > closed_form_precision()) return false;
    uv = m.parameters(p);
    return true;
}

// The conic of the parameter plane with the given centre and mapped half-axes ex, ey (the 3-D
// conic's X and Y axes times its radii): a circle or ellipse with the 3-D conic's parameter,
// which needs ex and ey at right angles and ex the longer; null otherwise.
Handle(Geom2d_Curve) mapped_conic(const gp_Pnt2d &centre, const gp_Vec2d &ex, const gp_Vec2d &ey)
{
    const double rx = ex.Magnitude(), ry = ey.Magnitude();
    if (rx <= 0 || ry <= 0 || std::abs(ex.Dot(ey)) > 1e-12 * rx * ry) return nullptr;
    gp_Ax22d frame(centre, gp_Dir2d(ex), gp_Dir2d(ey));
    if (std::abs(rx - ry) <= 1e-12 * rx) return new Geom2d_Circle(frame, rx);
    if (rx < ry) return nullptr;
    return new Geom2d_Ellipse(frame, rx, ry);
}

// The parameter-plane curve through the map's inverse of a curve (not a trimmed one), or null.
Handle(Geom2d_Curve) mapped(const AffineMap &m, const Handle(Geom_Curve) & c, double a, double b)
{
    if (auto line = Handle(Geom_Line)::DownCast(c)) {
        // A line of the parameter plane with the 3-D line's own parameter, whatever the map's
        // scale along it: the B-curve of degree 1 over [a, b] between the ends' parameters.
        if (!(b > a)) return nullptr;
        TColgp_Array1OfPnt2d poles(1, 2);
        poles(1) = m.parameters(line->Value(a));
        poles(2) = m.parameters(line->Value(b));
        TColStd_Array1OfReal knots(1, 2);
        knots(1) = a;
        knots(2) = b;
        TColStd_Array1OfInteger mults(1, 2);
        mults.Init(2);
        return new Geom2d_BSplineCurve(poles, knots, mults, 1);
    }
    if (auto circle = Handle(Geom_Circle)::DownCast(c)) {
        const gp_Ax2 &f = circle->Position();
        const double r = circle->Radius();
        return mapped_conic(m.parameters(f.Location()), m.parameters(gp_Vec(f.XDirection()) * r),
                            m.parameters(gp_Vec(f.YDirection()) * r));
    }
    if (auto ellipse = Handle(Geom_Ellipse)::DownCast(c)) {
        const gp_Ax2 &f = ellipse->Position();
        return mapped_conic(m.parameters(f.Location()),
                            m.parameters(gp_Vec(f.XDirection()) * ellipse->MajorRadius()),
                            m.parameters(gp_Vec(f.YDirection()) * ellipse->MinorRadius()));
    }
    const gp_XYZ n = normal_of(m);
    return curve_through_mapped_poles(
        c, [&](const gp_Pnt &p, gp_Pnt2d &uv) { return pole_parameters(m, n, p, uv); });
}

} // namespace

Handle(Geom2d_Curve)
    curve_through_mapped_poles(const Handle(Geom_Curve) & c, const PoleMap &parameters_of)
{
    if (auto bs = Handle(Geom_BSplineCurve)::DownCast(c)) {
        TColgp_Array1OfPnt2d poles(1, bs->NbPoles());
        for (int i = 1; i <= bs->NbPoles(); i++)
            if (!parameters_of(bs->Pole(i), poles(i))) return nullptr;
        if (bs->IsRational())
            return new Geom2d_BSplineCurve(poles, *bs->Weights(), bs->Knots(), bs->Multiplicities(),
                                           bs->Degree(), bs->IsPeriodic());
        return new Geom2d_BSplineCurve(poles, bs->Knots(), bs->Multiplicities(), bs->Degree(),
                                       bs->IsPeriodic());
    }
    if (auto bz = Handle(Geom_BezierCurve)::DownCast(c)) {
        TColgp_Array1OfPnt2d poles(1, bz->NbPoles());
        for (int i = 1; i <= bz->NbPoles(); i++)
            if (!parameters_of(bz->Pole(i), poles(i))) return nullptr;
        if (bz->IsRational()) return new Geom2d_BezierCurve(poles, *bz->Weights());
        return new Geom2d_BezierCurve(poles);
    }
    return nullptr;
}

bool affine_map_of(const Handle(Geom_Surface) & surface, AffineMap &map)
{
    Handle(Geom_Surface) s = surface;
    while (auto ts = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = ts->BasisSurface();
    auto bs = Handle(Geom_BSplineSurface)::DownCast(s);
    if (bs.IsNull() || bs->IsUPeriodic() || bs->IsVPeriodic() || !equal_weights(*bs)) return false;
    const int nu = bs->NbUPoles(), nv = bs->NbVPoles();
    if (nu < 2 || nv < 2) return false;
    const std::vector<double> gu = greville(bs->UKnotSequence(), bs->UDegree(), nu);
    const std::vector<double> gv = greville(bs->VKnotSequence(), bs->VDegree(), nv);
    if (!(gu[nu - 1] > gu[0]) || !(gv[nv - 1] > gv[0])) return false;
    const gp_XYZ p00 = bs->Pole(1, 1).XYZ();
    AffineMap m;
    m.du = (bs->Pole(nu, 1).XYZ() - p00) / (gu[nu - 1] - gu[0]);
    m.dv = (bs->Pole(1, nv).XYZ() - p00) / (gv[nv - 1] - gv[0]);
    m.origin = p00 - m.du * gu[0] - m.dv * gv[0];
    m.uu = m.du.Dot(m.du);
    m.uv = m.du.Dot(m.dv);
    m.vv = m.dv.Dot(m.dv);
    m.det = m.uu * m.vv - m.uv * m.uv;
    // Edges of the parallelogram that run (almost) together leave no plane to map.
    if (!(m.det > 1e-20 * m.uu * m.vv)) return false;
    // Every pole on the map, up to the round-off of coordinates of the patch's size (the
    // corners': the poles of an affine patch lie between them); the far corner first, where a
    // twisted or curved patch shows soonest.
    double size = 0;
    for (int i : {1, nu})
        for (int j : {1, nv}) size = std::max(size, bs->Pole(i, j).XYZ().Modulus());
    const double allowed = 1e-12 * std::max(size, 1e-3);
    auto on_map = [&](int i, int j) {
        gp_XYZ image = m.origin + m.du * gu[i - 1] + m.dv * gv[j - 1];
        return (bs->Pole(i, j).XYZ() - image).Modulus() <= allowed;
    };
    if (!on_map(nu, nv)) return false;
    for (int i = 1; i <= nu; i++)
        for (int j = 1; j <= nv; j++)
            if (!on_map(i, j)) return false;
    map = m;
    return true;
}

namespace {

// The distances of points from an affine patch, each to its foot found by the map's 2 x 2
// system. A foot on the border may come out beyond it by round-off: it is taken at the border, a
// point of the patch all the same, whose distance bounds the least one from above. The patch's
// point is the map's, which is the surface up to round-off.
struct PatchFeet {
    const AffineMap &map;
    double u1, u2, v1, v2, su, sv;
    PatchFeet(const AffineMap &m, const Handle(Geom_Surface) & surface) : map(m)
    {
        surface->Bounds(u1, u2, v1, v2);
        su = 1e-12 * (u2 - u1);
        sv = 1e-12 * (v2 - v1);
    }
    // Raises most to p's distance from the patch; false where p's foot falls outside the
    // parameter range.
    bool take(const gp_Pnt &p, double &most) const
    {
        const gp_Pnt2d uv = map.parameters(p);
        if (!(uv.X() >= u1 - su && uv.X() <= u2 + su && uv.Y() >= v1 - sv && uv.Y() <= v2 + sv))
            return false;
        const double u = std::clamp(uv.X(), u1, u2), v = std::clamp(uv.Y(), v1, v2);
        most = std::max(most, (p.XYZ() - (map.origin + map.du * u + map.dv * v)).Modulus());
        return true;
    }
};

} // namespace

bool affine_curve_gap(const AffineMap &map, const Handle(Geom_Surface) & surface,
                      const Handle(Geom_Curve) & curve, double a, double b, int samples,
                      double &gap)
{
    const PatchFeet feet(map, surface);
    double most = 0;
    for (int i = 0; i <= samples; i++)
        if (!feet.take(curve->Value(a + (b - a) * i / samples), most)) return false;
    gap = most;
    return true;
}

bool affine_hull_gap(const AffineMap &map, const Handle(Geom_Surface) & surface,
                     const Handle(Geom_Curve) & curve, double a, double b, double &gap)
{
    Handle(Geom_Curve) basis = curve;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
    // A trim runs on its basis's parameter: the piece is the basis's own piece [a, b]. A
    // B-curve's or Bezier curve's points are mixes of all its poles (the library holds their
    // weights positive), whatever part of its range the piece is; beyond the range of one that
    // is not periodic, the library carries on its end spans' polynomials, whose points are not
    // such mixes, so a piece reaching out of the range is refused.
    const bool in_range = basis->IsPeriodic() || (std::min(a, b) >= basis->FirstParameter() &&
                                                  std::max(a, b) <= basis->LastParameter());
    std::vector<gp_Pnt> hull;
    if (auto l = Handle(Geom_Line)::DownCast(basis)) {
        hull = {l->Value(a), l->Value(b)};
    } else if (auto bc = Handle(Geom_BSplineCurve)::DownCast(basis); bc && in_range) {
        for (int i = 1; i <= bc->NbPoles(); i++) hull.push_back(bc->Pole(i));
    } else if (auto bz = Handle(Geom_BezierCurve)::DownCast(basis); bz && in_range) {
        for (int i = 1; i <= bz->NbPoles(); i++) hull.push_back(bz->Pole(i));
    } else {
        return false;
    }
    const PatchFeet feet(map, surface);
    double most = 0;
    for (const gp_Pnt &p : hull)
        if (!feet.take(p, most)) return false;
    gap = most;
    return true;
}

Handle(Geom_Curve)
    affine_curve_3d(const Handle(Geom2d_Curve) & c2, const Handle(Geom_Surface) & surface)
{
    Handle(Geom2d_Curve) basis = c2;
    while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
    auto b = Handle(Geom2d_BSplineCurve)::DownCast(basis);
    AffineMap m;
    if (b.IsNull() || !affine_map_of(surface, m)) return nullptr;
    double u1, u2, v1, v2;
    surface->Bounds(u1, u2, v1, v2);
    TColgp_Array1OfPnt poles(1, b->NbPoles());
    for (int i = 1; i <= b->NbPoles(); i++) {
        const gp_Pnt2d &q = b->Pole(i);
        if (!(q.X() >= u1 && q.X() <= u2 && q.Y() >= v1 && q.Y() <= v2)) return nullptr;
        poles(i) = gp_Pnt(m.origin + m.du * q.X() + m.dv * q.Y());
    }
    Handle(Geom_BSplineCurve) c =
        b->IsRational() ? new Geom_BSplineCurve(poles, *b->Weights(), b->Knots(),
                                                b->Multiplicities(), b->Degree(), b->IsPeriodic())
                        : new Geom_BSplineCurve(poles, b->Knots(), b->Multiplicities(), b->Degree(),
                                                b->IsPeriodic());
    return new Geom_TrimmedCurve(c, c2->FirstParameter(), c2->LastParameter());
}

Handle(Geom2d_Curve) affine_pcurve(const Handle(Geom_Curve) & curve, double a, double b,
                                   const Handle(Geom_Surface) & surface, double &deviation)
{
    AffineMap m;
    if (curve.IsNull() || !affine_map_of(surface, m)) return nullptr;
    Handle(Geom_Curve) c = curve;
    while (auto tc = Handle(Geom_TrimmedCurve)::DownCast(c)) c = tc->BasisCurve();
    Handle(Geom2d_Curve) pc = mapped(m, c, a, b);
    if (pc.IsNull()) return nullptr;
    const double gap = closed_form_gap(curve, a, b, surface, pc);
    if (!(gap <= closed_form_precision())) return nullptr;
    deviation = gap;
    return pc;
}

} // namespace kv
