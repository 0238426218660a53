// The foot of a point on a surface by a Newton search from a seed, and whether the modelling
// library's own seeded search can ever take a step on a surface.
//
// The library's seeded search gives up before its first step wherever the cross product of the
// surface's parameter derivatives is below a fixed size (1e-10, squared), and searches the whole
// surface instead. A surface made in millimetres and held in metres has derivatives a thousand
// times smaller than its maker gave it, so on many real B-surfaces every seeded search is a
// whole-surface search. What such a search finds does not depend on its seed, which lets the gap
// measures leave out the samples that cannot decide their answer.
#include "kv_model.hpp"

#include <Bnd_Box.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The size below which the library's seeded search takes no step (squared cross product).
constexpr double NO_STEP = 1e-10;

// The poles of a B-surface that shape one knot span: rows i0..i1 along u, j0..j1 along v.
struct Span {
    int i0, i1, j0, j1;
};

// Bound on the length of a B-surface's first derivative along u (along v when !along_u) over one
// knot span. With S = sum(N w P) / sum(N w), the derivative is a sum over neighbouring poles of
// basis functions of one degree less times deg (w1 (P1 - S) - w0 (P0 - S)) / knot span, over the
// weight; each term is at most deg (w_most |P1 - P0| + |w1 - w0| reach) / knot span, where reach
// bounds |P - S| (the diagonal of the span's poles' box), and the weight is at least the least
// weight of the span's poles.
double derivative_bound(const Handle(Geom_BSplineSurface) & s, const TColStd_Array1OfReal &flat,
                        const Span &sp, bool along_u)
{
    const int deg = along_u ? s->UDegree() : s->VDegree();
    Bnd_Box box;
    double least = HUGE_VAL, most = 0;
    for (int i = sp.i0; i <= sp.i1; i++)
        for (int j = sp.j0; j <= sp.j1; j++) {
            box.Add(s->Pole(i, j));
            least = std::min(least, s->Weight(i, j));
            most = std::max(most, s->Weight(i, j));
        }
    if (!(least > 0)) return HUGE_VAL;
    const double reach = std::sqrt(box.SquareExtent());
    double bound = 0;
    const int k0 = along_u ? sp.i0 : sp.j0, k1 = along_u ? sp.i1 : sp.j1;
    const int m0 = along_u ? sp.j0 : sp.i0, m1 = along_u ? sp.j1 : sp.i1;
    for (int k = k0; k < k1; k++) {
        const double knots = flat(k + deg + 1) - flat(k + 1);
        if (!(knots > 0)) continue; // a difference over an empty knot span weighs nothing
        for (int m = m0; m <= m1; m++) {
            const int a0 = along_u ? k : m, b0 = along_u ? m : k;
            const int a1 = along_u ? k + 1 : m, b1 = along_u ? m : k + 1;
            const double step = s->Pole(a0, b0).Distance(s->Pole(a1, b1));
            const double dw = std::abs(s->Weight(a1, b1) - s->Weight(a0, b0));
            bound = std::max(bound, deg * (most * step + dw * reach) / knots);
        }
    }
    return bound / least;
}

// The same surface with every knot span cut into four along each direction: its poles hug the
// surface more closely, so bounds taken from them are tighter.
Handle(Geom_BSplineSurface) refined(const Handle(Geom_BSplineSurface) & b)
{
    Handle(Geom_BSplineSurface) r = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    for (int dir = 0; dir < 2; dir++) {
        const int n = dir == 0 ? r->NbUKnots() : r->NbVKnots();
        TColStd_Array1OfReal cuts(1, 3 * (n - 1));
        TColStd_Array1OfInteger mults(1, 3 * (n - 1));
        mults.Init(1);
        for (int k = 1; k < n; k++) {
            const double a = dir == 0 ? r->UKnot(k) : r->VKnot(k);
            const double z = dir == 0 ? r->UKnot(k + 1) : r->VKnot(k + 1);
            for (int c = 1; c <= 3; c++) cuts(3 * (k - 1) + c) = a + (z - a) * c / 4;
        }
        if (dir == 0)
            r->InsertUKnots(cuts, mults, 0, true);
        else
            r->InsertVKnots(cuts, mults, 0, true);
    }
    return r;
}

} // namespace

// Whether the library's seeded search gives up before its first step at every point of the
// surface (non-periodic B-surfaces only; any other surface answers false): on every knot span
// of the surface refined, the product of the bounds on the two derivatives' lengths bounds their
// cross product. The bound is taken with a factor of two to spare, for round-off and seeds a
// hair outside the parameter range.
bool seeded_search_never_steps(const Handle(Geom_Surface) & s)
{
    Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s);
    if (b.IsNull() || b->IsUPeriodic() || b->IsVPeriodic()) return false;
    b = refined(b);
    const int p = b->UDegree(), q = b->VDegree(), nu = b->NbUPoles(), nv = b->NbVPoles();
    TColStd_Array1OfReal fu(1, nu + p + 1), fv(1, nv + q + 1);
    b->UKnotSequence(fu);
    b->VKnotSequence(fv);
    // Span k along u (knots fu(k) .. fu(k + 1)) is shaped by the poles k - p .. k.
    for (int k = p + 1; k <= nu; k++) {
        if (!(fu(k + 1) > fu(k))) continue;
        for (int l = q + 1; l <= nv; l++) {
            if (!(fv(l + 1) > fv(l))) continue;
            const Span sp{k - p, k, l - q, l};
            const double du = derivative_bound(b, fu, sp, true);
            const double dv = derivative_bound(b, fv, sp, false);
            if (!(du * du * dv * dv * 2 < NO_STEP)) return false;
        }
    }
    return true;
}

// A point of the surface near p, within its parameter range, by Newton steps on the squared
// distance from (su, sv), each step kept inside the range: the foot of p where the steps settle
// inside, else a point on the range's edge. Whatever the steps do, (u, v) is a point of the
// surface and dist its distance, never below the least distance of p from the surface; false
// only where the steps cannot be taken (the surface is degenerate there).
bool surface_foot(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv, double &u,
                  double &v, double &dist)
{
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    u = std::clamp(su, u0, u1);
    v = std::clamp(sv, v0, v1);
    // A step shorter than this is round-off of the point's coordinates.
    const double settled = 1e-13 * std::max(1.0, p.XYZ().Modulus());
    for (int i = 0; i < 30; i++) {
        gp_Pnt q;
        gp_Vec su_, sv_, suu, svv, suv;
        s->D2(u, v, q, su_, sv_, suu, svv, suv);
        const gp_Vec r(p, q);
        const double gu = r.Dot(su_), gv = r.Dot(sv_);
        const double huu = su_.Dot(su_) + r.Dot(suu), hvv = sv_.Dot(sv_) + r.Dot(svv);
        const double huv = su_.Dot(sv_) + r.Dot(suv), det = huu * hvv - huv * huv;
        if (!(det > 1e-12 * su_.SquareMagnitude() * sv_.SquareMagnitude())) return false;
        const double nu = std::clamp(u + (huv * gv - hvv * gu) / det, u0, u1);
        const double nv = std::clamp(v + (huv * gu - huu * gv) / det, v0, v1);
        const bool still = (su_ * (nu - u) + sv_ * (nv - v)).Magnitude() < settled;
        u = nu;
        v = nv;
        if (still) break;
    }
    dist = s->Value(u, v).Distance(p);
    return std::isfinite(dist);
}

} // namespace kv
