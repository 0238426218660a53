// The gaps of a curve's samples from a B-surface: on surfaces whose seeded searches always search
// the whole surface, only the samples that can be the largest are searched, and the largest gap,
// where it lies and its neighbours come out exactly as searching every sample gives them; and gaps
// of curves and points lying on their surface, settled by our own steps, give the same verdicts;
// the seed grids of those steps are kept for a whole body's surfaces and built again alike.
#include <GC_MakeSegment.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gtest/gtest.h>

#include "creased_surface.hpp"
#include "kv_model.hpp"
#include "kv_seed_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The searches' own entry points, beside those kv_model.hpp declares with the measures'
// constants.
namespace kv {
bool surface_uv(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &u, double &v,
                double &dist);
bool surface_uv_near(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv,
                     double within, double &u, double &v, double &dist);
bool seeded_search_never_steps(const Handle(Geom_Surface) & s);
bool surface_foot(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv, double &u,
                  double &v, double &dist);
} // namespace kv

namespace {

// A Bezier patch (as a B-surface on [0, 1] x [0, 1]) from rows of poles along v, scaled by size.
Handle(Geom_BSplineSurface)
    patch(const std::vector<std::vector<gp_Pnt>> &rows, double size, double weight = 1)
{
    const int nu = int(rows.size()), nv = int(rows[0].size());
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nv; j++) {
            poles(i + 1, j + 1) = gp_Pnt(rows[i][j].XYZ() * size);
            weights(i + 1, j + 1) = (i == 1 && j == 1) ? weight : 1;
        }
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mu(1, 2), mv(1, 2);
    mu.Init(nu);
    mv.Init(nv);
    if (weight == 1) return new Geom_BSplineSurface(poles, knots, knots, mu, mv, nu - 1, nv - 1);
    return new Geom_BSplineSurface(poles, weights, knots, knots, mu, mv, nu - 1, nv - 1);
}

// A gently domed square patch of side size, lying over [0, size] x [0, size].
Handle(Geom_BSplineSurface) dome(double size, double weight = 1)
{
    std::vector<std::vector<gp_Pnt>> rows(3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            rows[i].push_back(gp_Pnt(i / 2.0, j / 2.0, (i == 1 && j == 1) ? 0.1 : 0));
    return patch(rows, size, weight);
}

// A domed patch sheared along x as y grows, so that its parameter lines cross at a slant.
Handle(Geom_BSplineSurface) sheared(double size)
{
    std::vector<std::vector<gp_Pnt>> rows(3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            rows[i].push_back(
                gp_Pnt(i / 2.0 + 0.6 * j / 2.0, j / 2.0, (i == 1 && j == 1) ? 0.1 : 0));
    return patch(rows, size);
}

// A sheet over [0, size] along x that runs out along y and folds back over itself, its two
// layers a height h apart: a point between them is nearest to one layer or the other.
Handle(Geom_BSplineSurface) fold(double size, double h)
{
    std::vector<std::vector<gp_Pnt>> rows(2);
    for (int i = 0; i < 2; i++)
        rows[i] = {gp_Pnt(i, 0, 0), gp_Pnt(i, 1, 0), gp_Pnt(i, 1, h / size),
                   gp_Pnt(i, 0, h / size)};
    return patch(rows, size);
}

using kvtest::creased;

// A B-curve through the points.
Handle(Geom_Curve) through(const std::vector<gp_Pnt> &pts)
{
    const int n = int(pts.size());
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; i++) poles(i + 1) = pts[i];
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(n);
    return new Geom_BSplineCurve(poles, knots, mults, n - 1);
}

Handle(Geom_Curve) segment(const gp_Pnt &a, const gp_Pnt &b)
{
    Handle(Geom_TrimmedCurve) t = GC_MakeSegment(a, b).Value();
    return Handle(Geom_Curve)(t);
}

// The gaps as the seeded samples had them before any was left out: each sample searched from the
// one before.
std::vector<double> chained_gaps(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                                 int n)
{
    std::vector<double> d(n + 1);
    double u = 0, v = 0;
    for (int i = 0; i <= n; i++) {
        const gp_Pnt p =
            c->Value(c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / n);
        if (i == 0)
            kv::surface_uv(s, p, u, v, d[i]);
        else
            kv::surface_uv_near(s, p, u, v, kv::ON_SURFACE, u, v, d[i]);
    }
    return d;
}

} // namespace

TEST(SeededSurfaceSearch, NeverStepsOnlyWhereTheDerivativesAreBelowTheLibrarysSize)
{
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        bool never;
    } cases[] = {
        {"a 1 mm patch held in metres", dome(1e-3), true},
        {"the same patch in millimetres", dome(1), false},
        {"a 20 mm patch held in metres", dome(2e-2), false},
        {"a rational 1 mm patch", dome(1e-3, 2), true},
        {"a rational 20 mm patch", dome(2e-2, 2), false},
        {"a 1 mm fold", fold(1e-3, 3e-6), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv::seeded_search_never_steps(c.s), c.never);
    }
}

TEST(CurvePointGaps, LargestGapAndItsNeighboursAsWhenEverySampleIsSearched)
{
    const double a = 1e-3;
    // Curves laid along the dome through its points at v = y, lifted off it along its normal.
    Handle(Geom_BSplineSurface) d = dome(a), f = fold(a, 3e-6);
    auto lifted = [&](double y, double lift0, double lift1, double bump, double u1 = 0.95) {
        std::vector<gp_Pnt> pts;
        for (int i = 0; i <= 8; i++) {
            const double t = i / 8.0, u = 0.05 + (u1 - 0.05) * t;
            gp_Pnt q;
            gp_Vec du, dv;
            d->D1(u, y, q, du, dv);
            gp_Vec n = du.Crossed(dv).Normalized();
            const double lift = lift0 + (lift1 - lift0) * t + bump * std::sin(M_PI * t * 4);
            pts.push_back(q.Translated(n * lift));
        }
        return through(pts);
    };
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        Handle(Geom_Curve) c;
    } cases[] = {
        {"on the surface", d, lifted(0.5, 0, 0, 0)},
        {"a uniform 1e-6 m off", d, lifted(0.3, 1e-6, 1e-6, 0)},
        {"rising from 1e-7 to 1e-5 m off", d, lifted(0.6, 1e-7, 1e-5, 0)},
        {"waving 2e-7 m about 5e-7 m off", d, lifted(0.4, 5e-7, 5e-7, 2e-7)},
        {"running out past the surface's edge", d, lifted(0.5, 3e-7, 1e-6, 0, 1.02)},
        // Seeded from its first sample, a local search stays on the lower layer; nearer the end
        // the upper layer is the nearer one.
        {"between the layers of a fold", f,
         segment(gp_Pnt(0.05 * a, 0.1 * a, 5e-7), gp_Pnt(0.95 * a, 0.1 * a, 2.5e-6))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kv::surface_searches_for(-1);
        ASSERT_TRUE(kv::seeded_search_never_steps(c.s));
        for (int n : {16, 32}) {
            SCOPED_TRACE(n);
            const std::vector<double> want = chained_gaps(c.c, c.s, n);
            std::vector<double> got(n + 1);
            kv::surface_searches_for(-2); // nothing the reference searched is kept
            kv::curve_point_gaps(c.c, c.s, c.c->FirstParameter(), c.c->LastParameter(), n, true,
                                 got.data());
            const int top = int(std::max_element(want.begin(), want.end()) - want.begin());
            EXPECT_EQ(int(std::max_element(got.begin(), got.end()) - got.begin()), top);
            EXPECT_EQ(got[top], want[top]);
            for (int i : {top - 1, top + 1}) {
                if (i >= 0 && i <= n) {
                    EXPECT_EQ(got[i], want[i]) << "neighbour " << i;
                }
            }
            // Every sample searched over the whole surface on its own agrees on the largest gap.
            double whole = 0, u, v, g;
            for (int i = 0; i <= n; i++) {
                const double t =
                    c.c->FirstParameter() + (c.c->LastParameter() - c.c->FirstParameter()) * i / n;
                kv::surface_uv(c.s, c.c->Value(t), u, v, g);
                whole = std::max(whole, g);
            }
            EXPECT_NEAR(got[top], whole, 1e-12 + 1e-9 * whole);
        }
    }
}

TEST(CurvePointGaps, BetweenTheLayersOfAFoldTheLargestGapIsMidway)
{
    // The layers are 3e-6 m apart and the curve rises from 5e-7 to 2.5e-6 m over the lower one:
    // its largest gap from the surface is about half the layers' distance, not the 2.5e-6 m a
    // search that kept to the lower layer would give.
    const double a = 1e-3;
    Handle(Geom_BSplineSurface) f = fold(a, 3e-6);
    Handle(Geom_Curve) c =
        segment(gp_Pnt(0.05 * a, 0.1 * a, 5e-7), gp_Pnt(0.95 * a, 0.1 * a, 2.5e-6));
    kv::surface_searches_for(-3);
    double d[33];
    kv::curve_point_gaps(c, f, c->FirstParameter(), c->LastParameter(), 32, true, d);
    const double top = *std::max_element(d, d + 33);
    EXPECT_GT(top, 1.3e-6);
    EXPECT_LT(top, 1.6e-6);
    // The fixture does what it is for: searched from the sample before, each sample's foot
    // stays on the lower layer, 2.5e-6 m from the last sample.
    double u, v, g, fu, fv;
    kv::surface_uv(f, c->Value(c->FirstParameter()), u, v, g);
    for (int i = 1; i <= 32; i++) {
        const double t = c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / 32;
        ASSERT_TRUE(kv::surface_foot(f, c->Value(t), u, v, fu, fv, g));
        u = fu;
        v = fv;
    }
    EXPECT_GT(g, 2.4e-6);
    EXPECT_LT(d[32], 6e-7);
}

TEST(SeededSurfaceSearch, WithinATolerancePointsAreToldAsTheWholeSearchTellsThem)
{
    // On a surface whose seeded searches all search the whole surface, a point that a local foot
    // puts within the tolerance is taken without the whole search: the verdict must not move.
    const double a = 1e-3, tol = 1e-6;
    Handle(Geom_BSplineSurface) d = dome(a), f = fold(a, 3e-6);
    ASSERT_TRUE(kv::seeded_search_never_steps(d));
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        double u, v, lift; // the point: lifted off (u, v) along the normal
    } cases[] = {
        {"half the tolerance off", d, 0.3, 0.6, 0.5 * tol},
        {"just inside the tolerance", d, 0.7, 0.2, 0.998 * tol},
        {"just outside the tolerance", d, 0.7, 0.2, 1.002 * tol},
        {"twice the tolerance off", d, 0.4, 0.4, 2 * tol},
        {"beside the surface's edge", d, 1.0, 0.5, 0.5 * tol},
        {"over the fold's lower layer", f, 0.5, 0.0345, 0.6 * tol},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kv::surface_searches_for(-4);
        gp_Pnt q;
        gp_Vec du, dv;
        c.s->D1(c.u, c.v, q, du, dv);
        const gp_Pnt p = q.Translated(du.Crossed(dv).Normalized() * c.lift);
        double u, v, whole, near;
        kv::surface_uv(c.s, p, u, v, whole);
        // Seeded a little away from the point's own parameters, as the point before would be.
        kv::surface_uv_near(c.s, p, c.u * 0.98, c.v * 0.98 + 0.01, tol, u, v, near);
        EXPECT_EQ(near > tol, whole > tol) << near << " " << whole;
        EXPECT_NEAR(near, whole, 1e-3 * tol);
    }
}

TEST(SeededSurfaceSearch, FromACornerKnotAsTheLibrarysOwnLocalSearch)
{
    // A 20 mm creased surface, whose local searches step except from a seed on a knot of u
    // (its ends included): the answers, and a whole search of the same point after, must be the
    // library's own, bit for bit, with a seed on the knot or beside it.
    const Handle(Geom_BSplineSurface) s = creased(2e-2);
    const gp_Pnt p = s->Value(0.9, 0.4).Translated(gp_Vec(0, 0, 3e-8));
    struct Case {
        const char *what;
        double su, sv;
        bool steps; // the library's local answer is not its whole search's, to the last bit
    } cases[] = {
        {"on the crease", 1, 0.4, false},
        {"within the confusion length of it", 1 + 5e-8, 0.45, false},
        {"just beyond that", 1 + 2e-7, 0.45, true},
        {"on the first knot", 0, 0.3, false},
        {"on the last knot", 2, 0.3, false},
        {"on an end of v, where the surface is smooth", 1.3, 0, true},
        {"away from every knot", 1.25, 0.35, true},
    };
    kv::surface_searches_for(-5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of its own, of which nothing is kept yet.
        const Handle(Geom_Surface) mine = Handle(Geom_Surface)::DownCast(s->Copy());
        double u, v, d, wu, wv, wd;
        kv::surface_uv_near(mine, p, c.su, c.sv, kv::ON_SURFACE, u, v, d);
        kv::surface_uv(mine, p, wu, wv, wd);
        Handle(ShapeAnalysis_Surface) local = new ShapeAnalysis_Surface(s),
                                      whole = new ShapeAnalysis_Surface(s);
        const gp_Pnt2d l =
            local->NextValueOfUV(gp_Pnt2d(c.su, c.sv), p, kv::ON_SURFACE / 2, kv::ON_SURFACE);
        const gp_Pnt2d w = whole->ValueOfUV(p, kv::ON_SURFACE / 2);
        EXPECT_EQ(u, l.X());
        EXPECT_EQ(v, l.Y());
        EXPECT_EQ(d, s->Value(l.X(), l.Y()).Distance(p));
        EXPECT_EQ(wu, w.X());
        EXPECT_EQ(wv, w.Y());
        EXPECT_EQ(wd, whole->Gap());
        EXPECT_EQ(l.X() != w.X() || l.Y() != w.Y(), c.steps);
    }
}

namespace {

// The curve of constant u on a surface, as the library gives it: on the surface to round-off.
Handle(Geom_Curve) iso(const Handle(Geom_Surface) & s, double u) { return s->UIso(u); }

// A copy of a curve moved by off along z.
Handle(Geom_Curve) moved(const Handle(Geom_Curve) & c, double off)
{
    return Handle(Geom_Curve)::DownCast(c->Translated(gp_Vec(0, 0, off)));
}

// A curve through the surface's points at u = 0.5 that leaves the surface only between the gap
// measure's 33 samples of [0, 1], by up to off along z midway between two of them.
Handle(Geom_Curve) bulging(const Handle(Geom_Surface) & s, double off)
{
    constexpr int n = 256;
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n + 1);
    Handle(TColStd_HArray1OfReal) ts = new TColStd_HArray1OfReal(1, n + 1);
    for (int k = 0; k <= n; k++) {
        const double t = double(k) / n, w = std::sin(M_PI * 32 * t);
        pts->SetValue(k + 1, s->Value(0.5, t).Translated(gp_Vec(0, 0, off * w * w)));
        ts->SetValue(k + 1, t);
    }
    GeomAPI_Interpolate fit(pts, ts, false, 1e-15);
    fit.Perform();
    return Handle(Geom_Curve)(fit.Curve());
}

// The gap as the caller takes it: settled by the feet, or else measured.
double certified_or_measured(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                             double b, bool &certified)
{
    double gap;
    certified = kv::certified_curve_gap(c, s, a, b, gap);
    return certified ? gap : kv::measure_curve_surface_gap(c, s, a, b);
}

} // namespace

TEST(CertifiedGaps, SameVerdictsAndTheSameGapAboveTheBound)
{
    const double cm = 0.02, mm = 1e-3;
    Handle(Geom_Surface) d = dome(cm), small = dome(mm), rational = dome(cm, 2);
    Handle(Geom_Curve) on = iso(d, 0.5);
    // The dome's edge v = 0 is the line y = 0, z = 0 from x = 0 to x = size.
    Handle(Geom_Curve) edge = segment(gp_Pnt(0, 0, 0), gp_Pnt(cm, 0, 0));
    Handle(Geom_Curve) past = segment(gp_Pnt(0, 0, 0), gp_Pnt(cm * (1 + 1e-5), 0, 0));
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        Handle(Geom_Curve) c;
        double a, b;
        bool certified;
    } cases[] = {
        {"on the surface to round-off", d, on, 0.1, 0.9, true},
        {"along the surface's edge", d, edge, 0, cm, true},
        {"a rational surface", rational, iso(rational, 0.4), 0.1, 0.9, true},
        {"a millimetre surface in metres", small, iso(small, 0.6), 0, 1, true},
        {"a uniform 3e-9 off", d, moved(on, 3e-9), 0.1, 0.9, false},
        {"a uniform 1e-8 off", d, moved(on, 1e-8), 0.1, 0.9, false},
        {"a uniform 1e-6 off", d, moved(on, 1e-6), 0.1, 0.9, false},
        {"a millimetre surface, 1e-8 off", small, moved(iso(small, 0.6), 1e-8), 0, 1, false},
        {"running past the surface's edge", d, past, 0, cm * (1 + 1e-5), false},
        {"a bulge only between the samples", d, bulging(d, 1e-6), 0, 1, false},
        {"between the layers of a fold", fold(mm, 3e-6),
         segment(gp_Pnt(0.05 * mm, 0.1 * mm, 5e-7), gp_Pnt(0.95 * mm, 0.1 * mm, 2.5e-6)), 0,
         0.9 * mm, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kv::surface_searches_for(-1);
        const double old = kv::measure_curve_surface_gap(c.c, c.s, c.a, c.b);
        kv::surface_searches_for(-2); // nothing the old measure searched is kept
        bool certified;
        const double got = certified_or_measured(c.c, c.s, c.a, c.b, certified);
        EXPECT_EQ(certified, c.certified);
        EXPECT_EQ(got > kv::DEFAULT_TOL, old > kv::DEFAULT_TOL);
        if (certified) {
            EXPECT_LE(got, kv::CERTIFIED);
            EXPECT_GE(got, 0);
            EXPECT_LE(old, kv::CERTIFIED);
        } else {
            EXPECT_EQ(got, old); // the measure itself, bit for bit
        }
        // What the callers read: the settled gap, else our own measure where its steps settle.
        double own;
        const bool settled = !certified && kv::own_curve_gap(c.c, c.s, c.a, c.b, own);
        EXPECT_EQ(kv::curve_surface_gap(c.c, c.s, c.a, c.b), settled ? own : got);
        EXPECT_EQ((settled ? own : got) > kv::DEFAULT_TOL, old > kv::DEFAULT_TOL);
    }
}

TEST(CertifiedGaps, ABulgeBetweenTheSamplesIsMeasured)
{
    // Every sample the gap measure takes lies on the surface, and each alone is settled as such:
    // only the points between them show the curve 1e-6 off, so the gap is not settled and the
    // measure runs (whose samples see no bulge either, whoever finds their nearest points).
    Handle(Geom_Surface) d = dome(0.02);
    Handle(Geom_Curve) c = bulging(d, 1e-6);
    for (int i = 0; i <= kv::GAP_SAMPLES; i++) {
        double g;
        ASSERT_TRUE(kv::certified_point_gap(d, c->Value(double(i) / kv::GAP_SAMPLES), g)) << i;
        EXPECT_LE(g, kv::CERTIFIED);
    }
    double g;
    EXPECT_FALSE(kv::certified_curve_gap(c, d, 0, 1, g));
    kv::surface_searches_for(-1);
    EXPECT_LT(kv::measure_curve_surface_gap(c, d, 0, 1), kv::DEFAULT_TOL);
    ASSERT_TRUE(kv::own_curve_gap(c, d, 0, 1, g));
    EXPECT_LT(g, kv::DEFAULT_TOL);
    EXPECT_EQ(kv::curve_surface_gap(c, d, 0, 1), g);
}

TEST(CertifiedGaps, AVertexOnItsSurfaceIsSettledAndOneOffItIsSearched)
{
    Handle(Geom_Surface) d = dome(0.02), small = dome(1e-3), plane = new Geom_Plane(gp::XOY());
    const gp_Vec z(0, 0, 1);
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        gp_Pnt p;
        bool certified;
    } cases[] = {
        {"inside", d, d->Value(0.3, 0.7), true},
        {"at a corner", d, d->Value(1, 1), true},
        {"a millimetre surface in metres", small, small->Value(0.2, 0.9), true},
        {"3e-9 off", d, d->Value(0.3, 0.7).Translated(z * 3e-9), false},
        {"1e-6 off", d, d->Value(0.3, 0.7).Translated(z * 1e-6), false},
        {"past the surface's edge", d, gp_Pnt(0.02 * (1 + 1e-6), 0.01, 0), false},
        // Planes and the quadrics are searched in closed form, which costs less.
        {"on a plane", plane, gp_Pnt(1, 2, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double got = -1, u, v, whole;
        const bool certified = kv::certified_point_gap(c.s, c.p, got);
        EXPECT_EQ(certified, c.certified);
        kv::surface_uv(c.s, c.p, u, v, whole);
        if (certified) {
            EXPECT_GE(got, 0);
            EXPECT_LE(got, kv::CERTIFIED);
            EXPECT_LE(whole, kv::CERTIFIED); // the whole search agrees it lies on the surface
        } else if (c.s != plane) {
            EXPECT_GT(whole, kv::CERTIFIED);
        }
    }
}

namespace {

// A sphere of radius r about c as the rational B-surface files write it: u runs from the pole
// below (a collapsed row of poles) to the pole above, v once round.
Handle(Geom_BSplineSurface) sphere(const gp_Pnt &c, double r)
{
    const double h = std::sqrt(0.5);
    const double ring[9][2] = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                               {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const double rows[5][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}}; // reach, height
    TColgp_Array2OfPnt poles(1, 5, 1, 9);
    TColStd_Array2OfReal weights(1, 5, 1, 9);
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 9; j++) {
            poles(i + 1, j + 1) =
                gp_Pnt(c.X() + r * rows[i][0] * ring[j][0], c.Y() + r * rows[i][0] * ring[j][1],
                       c.Z() + r * rows[i][1]);
            weights(i + 1, j + 1) = (i % 2 ? h : 1) * (j % 2 ? h : 1);
        }
    TColStd_Array1OfReal uk(1, 3), vk(1, 5);
    TColStd_Array1OfInteger um(1, 3), vm(1, 5);
    for (int k = 1; k <= 3; k++) uk(k) = (k - 1) / 2.0, um(k) = k == 2 ? 2 : 3;
    for (int k = 1; k <= 5; k++) vk(k) = (k - 1) / 4.0, vm(k) = k == 1 || k == 5 ? 3 : 2;
    return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, 2, 2);
}

} // namespace

TEST(CertifiedGaps, AMeridianFromASpheresPoleLiesOnIt)
{
    // A ball's meridian from its lower pole to its equator lies on the ball: every point of it is
    // the radius from the centre. The library's whole search answers a point just beyond the
    // pole's collapsed row, 1.4e-4 away, for a sample next to the pole, so the measure gives the
    // edge a gap 28000 times the default tolerance. The steps cannot start on that row either, so
    // their seeds come from the grid's sound points.
    const gp_Pnt centre(0.034925, 0.034925, 0.168275);
    const double r = 0.003175;
    Handle(Geom_BSplineSurface) s = sphere(centre, r);
    Handle(Geom_Curve) c = s->VIso(0.75);
    for (int i = 0; i <= 128; i++) ASSERT_NEAR(c->Value(0.5 * i / 128).Distance(centre), r, 1e-15);
    kv::surface_searches_for(-1);
    EXPECT_GT(kv::measure_curve_surface_gap(c, s, 0, 0.5), 1e-4); // the fixture bites
    double g;
    ASSERT_TRUE(kv::certified_curve_gap(c, s, 0, 0.5, g));
    EXPECT_LE(g, kv::CERTIFIED);
    EXPECT_LE(kv::curve_surface_gap(c, s, 0, 0.5), kv::CERTIFIED);
    // Its pole itself, and a point of the meridian next to the pole.
    EXPECT_TRUE(kv::certified_point_gap(s, s->Value(0, 0.3), g));
    EXPECT_TRUE(kv::certified_point_gap(s, c->Value(0.5 / 128), g));
}

namespace {

// The least distance of p from the surface along one edge of its parameter range (u = fixed
// when !along_u, else v = fixed): the best of 2001 points, narrowed by thirds about it.
double dense_edge_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p, bool along_u, double fixed,
                      double t0, double t1)
{
    auto at = [&](double t) {
        return (along_u ? s->Value(t, fixed) : s->Value(fixed, t)).Distance(p);
    };
    constexpr int n = 2000;
    int best = 0;
    for (int k = 1; k <= n; k++)
        if (at(t0 + (t1 - t0) * k / n) < at(t0 + (t1 - t0) * best / n)) best = k;
    double lo = t0 + (t1 - t0) * std::max(0, best - 1) / n;
    double hi = t0 + (t1 - t0) * std::min(n, best + 1) / n;
    for (int i = 0; i < 100; i++) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        (at(m1) < at(m2) ? hi : lo) = at(m1) < at(m2) ? m2 : m1;
    }
    return std::min(at(t0 + (t1 - t0) * best / n), at((lo + hi) / 2));
}

// The least distance of p from the surface by an independent dense search: a 201 x 201 grid of
// the parameter range, Newton's steps from its 8 best points, and each edge of the range.
double dense_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p)
{
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    constexpr int n = 200;
    std::vector<std::pair<double, gp_Pnt2d>> grid;
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= n; j++) {
            const gp_Pnt2d uv(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n);
            grid.push_back({s->Value(uv.X(), uv.Y()).Distance(p), uv});
        }
    std::partial_sort(grid.begin(), grid.begin() + 8, grid.end(),
                      [](const auto &x, const auto &y) { return x.first < y.first; });
    double best = grid[0].first;
    for (int k = 0; k < 8; k++) {
        double u, v, d;
        if (kv::surface_foot(s, p, grid[k].second.X(), grid[k].second.Y(), u, v, d))
            best = std::min(best, d);
    }
    for (double v : {v0, v1}) best = std::min(best, dense_edge_gap(s, p, true, v, u0, u1));
    for (double u : {u0, u1}) best = std::min(best, dense_edge_gap(s, p, false, u, v0, v1));
    return best;
}

// The gap measure's value with every nearest point found by the dense search: its 33 samples,
// the largest refined at the top of the parabola through it and its neighbours.
double dense_curve_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                       double b)
{
    constexpr int N = kv::GAP_SAMPLES;
    double d[N + 1];
    for (int i = 0; i <= N; i++) d[i] = dense_gap(s, c->Value(a + (b - a) * i / N));
    const int top = int(std::max_element(d, d + N + 1) - d);
    if (top == 0 || top == N) return d[top];
    const double l = d[top - 1], m = d[top], r = d[top + 1], bend = l - 2 * m + r;
    if (!(bend < 0)) return m;
    const double shift = 0.5 * (l - r) / bend;
    return std::max(m, dense_gap(s, c->Value(a + (b - a) * (top + shift) / N)));
}

// Round-off of a distance between points some centimetres from the origin.
bool same_to_round_off(double x, double y) { return std::abs(x - y) <= 1e-16 + 1e-9 * y; }

// A curve through the surface's points at u = 0.5, lifted along z by off times a bump whose top
// lies between two of the gap measure's samples of [0, 1].
Handle(Geom_Curve) bumped(const Handle(Geom_Surface) & s, double off)
{
    std::vector<gp_Pnt> pts;
    for (int k = 0; k <= 16; k++) {
        const double t = k / 16.0, w = std::exp(-std::pow((t - 0.51) / 0.15, 2));
        pts.push_back(s->Value(0.5, t).Translated(gp_Vec(0, 0, off * w)));
    }
    Handle(TColgp_HArray1OfPnt) p = new TColgp_HArray1OfPnt(1, int(pts.size()));
    for (size_t k = 0; k < pts.size(); k++) p->SetValue(int(k) + 1, pts[k]);
    GeomAPI_Interpolate fit(p, false, 1e-15);
    fit.Perform();
    return Handle(Geom_Curve)(fit.Curve());
}

} // namespace

TEST(OwnGaps, AsADenseSearchMeasuresThem)
{
    const double cm = 0.02, mm = 1e-3;
    Handle(Geom_Surface) d = dome(cm), small = dome(mm), rational = dome(cm, 2);
    Handle(Geom_Curve) on = iso(d, 0.5), bump = bumped(d, 1e-6);
    // Beside the dome's edge u = 1 (the line x = cm, z = 0), 1e-4 outside it: every nearest
    // point lies on that edge.
    Handle(Geom_Curve) beside =
        segment(gp_Pnt(cm + 1e-4, 0.1 * cm, 0), gp_Pnt(cm + 1e-4, 0.9 * cm, 0));
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        Handle(Geom_Curve) c;
        double a, b;
    } cases[] = {
        {"a uniform 1e-8 off", d, moved(on, 1e-8), 0.1, 0.9},
        {"a uniform 1e-6 off", d, moved(on, 1e-6), 0.1, 0.9},
        {"a uniform 1e-4 off", d, moved(on, 1e-4), 0.1, 0.9},
        {"a bump between the samples", d, bump, bump->FirstParameter(), bump->LastParameter()},
        {"beside the surface's edge, outside it", d, beside, 0, beside->LastParameter()},
        {"between the layers of a fold", fold(mm, 3e-6),
         segment(gp_Pnt(0.05 * mm, 0.1 * mm, 5e-7), gp_Pnt(0.95 * mm, 0.1 * mm, 2.5e-6)), 0,
         0.9 * mm},
        {"a rational surface", rational, moved(iso(rational, 0.4), 1e-6), 0.1, 0.9},
        {"a millimetre surface in metres", small, moved(iso(small, 0.6), 1e-8), 0, 1},
        {"beside the edge of a slanted surface", sheared(cm),
         segment(gp_Pnt(1.1 * cm + 5e-5, 0.2 * cm - 3e-5, 0),
                 gp_Pnt(1.5 * cm + 5e-5, 0.8 * cm - 3e-5, 0)),
         0, 0.7 * cm},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double own;
        ASSERT_TRUE(kv::own_curve_gap(c.c, c.s, c.a, c.b, own));
        const double dense = dense_curve_gap(c.c, c.s, c.a, c.b);
        EXPECT_TRUE(same_to_round_off(own, dense)) << own << " against " << dense;
        EXPECT_EQ(kv::curve_surface_gap(c.c, c.s, c.a, c.b), own);
    }
}

TEST(OwnGaps, WhereTheLibrarysSearchMissesTheNearestPoint)
{
    // Beside the dome's edge the library's search answers a point of the surface carried on
    // past its parameter range, nearer than any point of the surface; on a millimetre surface
    // held in metres it stops at a point short of the nearest one.
    const double cm = 0.02;
    Handle(Geom_Surface) d = dome(cm), small = dome(1e-3);
    Handle(Geom_Curve) beside =
        segment(gp_Pnt(cm + 1e-4, 0.1 * cm, 0), gp_Pnt(cm + 1e-4, 0.9 * cm, 0));
    Handle(Geom_Curve) off = moved(iso(small, 0.6), 1e-8);
    kv::surface_searches_for(-1);
    const double past = kv::measure_curve_surface_gap(beside, d, 0, beside->LastParameter());
    const double shy = kv::measure_curve_surface_gap(off, small, 0, 1);
    EXPECT_LT(past, 1e-4 * (1 - 1e-6)); // the fixtures bite
    EXPECT_GT(shy, dense_curve_gap(off, small, 0, 1) * (1 + 1e-5));
    double own;
    ASSERT_TRUE(kv::own_curve_gap(beside, d, 0, beside->LastParameter(), own));
    EXPECT_TRUE(same_to_round_off(own, 1e-4)) << own;
    ASSERT_TRUE(kv::own_curve_gap(off, small, 0, 1, own));
    EXPECT_LT(own, shy);
}

TEST(OwnGaps, AVertexOffItsSurfaceIsAsFarAsADenseSearchFindsIt)
{
    const double cm = 0.02;
    Handle(Geom_Surface) d = dome(cm), small = dome(1e-3), rational = dome(cm, 2);
    const gp_Vec z(0, 0, 1);
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        gp_Pnt p;
    } cases[] = {
        {"1e-6 off", d, d->Value(0.3, 0.7).Translated(z * 1e-6)},
        {"1e-4 off a rational surface", rational, rational->Value(0.6, 0.2).Translated(z * 1e-4)},
        {"past the surface's edge", d, gp_Pnt(cm * (1 + 1e-4), 0.5 * cm, 0)},
        {"past a corner", d, gp_Pnt(cm + 1e-5, cm + 2e-5, 3e-6)},
        {"a millimetre surface in metres", small, small->Value(0.2, 0.9).Translated(z * 1e-8)},
        {"between the layers of a fold", fold(1e-3, 3e-6), gp_Pnt(5e-4, 1e-4, 1.4e-6)},
        // Beyond the edge u = 1 (from (cm, 0, 0) to (1.6 cm, cm, 0)), square to it.
        {"past the edge of a slanted surface", sheared(cm),
         gp_Pnt(1.3 * cm + 5e-5, 0.5 * cm - 3e-5, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double own;
        ASSERT_TRUE(kv::own_point_gap(c.s, c.p, own));
        EXPECT_TRUE(same_to_round_off(own, dense_gap(c.s, c.p))) << own;
    }
}

TEST(OwnGaps, AnUnboundedSurfaceIsMeasuredByTheLibrarysSearches)
{
    // A surface swept along a line without end has no seed grid: its gaps are the library's
    // measure, bit for bit.
    std::vector<gp_Pnt> arc;
    for (int k = 0; k <= 4; k++) arc.push_back(gp_Pnt(0.005 * k, 0, 0.002 * std::sin(k * 0.7)));
    Handle(Geom_Surface) swept = new Geom_SurfaceOfLinearExtrusion(through(arc), gp::DY());
    std::vector<gp_Pnt> near;
    for (int k = 0; k <= 4; k++)
        near.push_back(swept->Value(0.2 * k, 0.01 * k).Translated(gp_Vec(0, 0, 1e-6)));
    Handle(Geom_Curve) c = through(near);
    double own;
    EXPECT_FALSE(kv::own_curve_gap(c, swept, 0, 1, own));
    EXPECT_FALSE(kv::own_point_gap(swept, near[2], own));
    kv::surface_searches_for(-1);
    const double old = kv::measure_curve_surface_gap(c, swept, 0, 1);
    EXPECT_GT(old, 5e-7);
    kv::surface_searches_for(-2);
    EXPECT_EQ(kv::curve_surface_gap(c, swept, 0, 1), old);
}

namespace {

struct SeedGrids {
    size_t held = 0, points = 0, made = 0;
};

SeedGrids seed_grids()
{
    SeedGrids g;
    kv::seed_grids(g.held, g.points, g.made);
    return g;
}

// Whether two grids hold the same points, bit for bit, at the same places.
bool same_grid(const kv::SeedGrid &a, const kv::SeedGrid &b)
{
    if (a.at != b.at || a.points.size() != b.points.size()) return false;
    for (size_t k = 0; k < a.points.size(); k++)
        if (memcmp(&a.points[k], &b.points[k], sizeof(gp_Pnt)) != 0) return false;
    return true;
}

} // namespace

// The body check and the repair ask about a body's faces in turn, and then again: each surface
// is given its own grid, a whole round of them is kept (none is built again), and a grid let go
// is built again with the same points.
TEST(SeedGrids, ARoundOfABodysSurfacesIsKeptAndBuiltAgainAlike)
{
    kv::seed_grids_let_go();
    std::vector<Handle(Geom_Surface)> round;
    for (int k = 0; k < 60; k++) round.push_back(k % 2 ? dome(0.01 + 1e-4 * k) : sheared(0.02));
    std::vector<kv::SeedGrid> first;
    const size_t made = seed_grids().made;
    for (const Handle(Geom_Surface) & s : round) {
        const kv::SeedGrid *g = kv::seed_grid(s);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->surface, s);
        first.push_back(*g);
    }
    EXPECT_EQ(seed_grids().made, made + round.size());
    EXPECT_EQ(seed_grids().held, round.size());
    for (size_t k = 0; k < round.size(); k++) {
        const kv::SeedGrid *g = kv::seed_grid(round[k]);
        EXPECT_EQ(g->surface, round[k]);
        EXPECT_TRUE(same_grid(*g, first[k])) << k;
    }
    EXPECT_EQ(seed_grids().made, made + round.size()) << "a grid of the round was built again";
    kv::seed_grids_let_go();
    EXPECT_EQ(seed_grids().held, 0u);
    EXPECT_EQ(seed_grids().points, 0u);
    EXPECT_TRUE(same_grid(*kv::seed_grid(round[7]), first[7]));
    EXPECT_EQ(seed_grids().made, made + round.size() + 1);
    kv::seed_grids_let_go();
}

// Grids past the bound of points are let go, the least recently asked first; the grid asked last
// is kept, and one let go is built again when asked for.
TEST(SeedGrids, HeldWithinABoundTheLeastRecentlyAskedLetGo)
{
    kv::seed_grids_let_go();
    std::vector<Handle(Geom_Surface)> many;
    for (int k = 0; k < 1200; k++) many.push_back(dome(0.01 + 1e-5 * k));
    size_t asked = 0;
    for (const Handle(Geom_Surface) & s : many) {
        const kv::SeedGrid *g = kv::seed_grid(s);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->surface, s);
        asked += g->points.size();
    }
    const SeedGrids all = seed_grids();
    EXPECT_LT(all.points, asked); // the fixture bites: not every grid fits
    EXPECT_LT(all.held, many.size());
    // The latest are kept; the first was let go.
    kv::seed_grid(many.back());
    kv::seed_grid(many[many.size() - 2]);
    EXPECT_EQ(seed_grids().made, all.made);
    EXPECT_EQ(kv::seed_grid(many.front())->surface, many.front());
    EXPECT_EQ(seed_grids().made, all.made + 1);
    kv::seed_grids_let_go();
}
