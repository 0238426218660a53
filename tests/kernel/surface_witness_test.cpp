// The local search that settles whether a point lies within a distance of a surface: what it
// finds must be a point of the surface (inside its bounds) that close, whatever the length
// unit, and it must follow a periodic surface across its seam.
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kv {
bool surface_point_within(const Handle(Geom_Surface) & s, const gp_Pnt &p, double within, double &u,
                          double &v);
} // namespace kv

namespace {

// A biquadratic B-surface over [0, 1] x [0, 1], size x size across, its middle pole raised.
Handle(Geom_Surface) dome(double size)
{
    TColgp_Array2OfPnt poles(1, 3, 1, 3);
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            poles(i, j) =
                gp_Pnt(size * (i - 1) / 2, size * (j - 1) / 2, i == 2 && j == 2 ? size / 2 : 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 3;
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 2, 2);
}

// The point of s at (u, v) moved off it along its normal by lift.
gp_Pnt lifted(const Handle(Geom_Surface) & s, double u, double v, double lift)
{
    gp_Pnt p;
    gp_Vec su, sv;
    s->D1(u, v, p, su, sv);
    gp_Vec n = su.Crossed(sv);
    return p.Translated(n.Normalized() * lift);
}

struct Case {
    std::string name;
    Handle(Geom_Surface) surface;
    gp_Pnt point;
    double seed_u, seed_v, within;
    bool found;
};

TEST(SurfaceWitness, FindsOnlyPointsOfTheSurfaceWithinTheDistance)
{
    const double tol = 1e-7;
    // A dome 1 mm across in metres: small derivatives must not stop the search.
    Handle(Geom_Surface) small = dome(1e-3), large = dome(4);
    Handle(Geom_Surface) cylinder =
        new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2e-3);
    const double two_pi = 2 * M_PI;
    const Case cases[] = {
        {"on a small dome", small, lifted(small, 0.3, 0.7, 0), 0.4, 0.6, tol, true},
        {"on a large dome", large, lifted(large, 0.3, 0.7, 0), 0.4, 0.6, tol, true},
        {"just within", small, lifted(small, 0.62, 0.25, 0.5 * tol), 0.55, 0.3, tol, true},
        {"just off", small, lifted(small, 0.62, 0.25, 2 * tol), 0.55, 0.3, tol, false},
        // On the surface's continuation past its bounds: near the span's polynomial, far from
        // the surface itself.
        {"past the bounds", small, small->Value(1.2, 0.5), 0.95, 0.5, tol, false},
        {"across the seam", cylinder, cylinder->Value(0.05, 1e-3), two_pi - 0.05, 1e-3, tol, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double u = c.seed_u, v = c.seed_v;
        ASSERT_EQ(kv::surface_point_within(c.surface, c.point, c.within, u, v), c.found);
        if (!c.found) {
            EXPECT_EQ(u, c.seed_u);
            EXPECT_EQ(v, c.seed_v);
            continue;
        }
        double u0, u1, v0, v1;
        c.surface->Bounds(u0, u1, v0, v1);
        if (!c.surface->IsUPeriodic()) {
            EXPECT_TRUE(u >= u0 && u <= u1);
        }
        EXPECT_TRUE(v >= v0 && v <= v1);
        EXPECT_LE(c.surface->Value(u, v).Distance(c.point), c.within);
    }
}

} // namespace
