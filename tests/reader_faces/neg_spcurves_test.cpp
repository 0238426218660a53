// The parameter-plane shift of a face record's loops: a loop a whole number of periods away
// from its surface's parameter range moves into it; loops inside it, loops that straddle the
// start of u, and surfaces periodic in neither direction stay as they are.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "bodies_support.h"
#include "zqi_face_surf.h"
#include "zqi_geometry.h"

using namespace bodiestest;

namespace {

const double TWO_PI = 6.283185307179586;

class NegSpcurves : public zqtest::SessionTest {};

WFI_ENTITY *record(int type)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(type, &e), 0);
    return e;
}

void refer(WFI_ENTITY *from, int id, WFI_ENTITY *to)
{
    WFI_ENTITY_REF ref = {to};
    ASSERT_EQ(zqi_put_elements(from, id, 1, &ref), 0);
}

// A cylinder record 160 over v 0 to 1 (u 0 to 2 pi).
WFI_ENTITY *cylinder(void)
{
    WFI_ENTITY *s = record(160);
    const double v[2] = {0, 1};
    EXPECT_EQ(zqi_put_elements(s, 7, 2, v), 0);
    return s;
}

// A surface of revolution 190 over u (generatrix) 0 to 1 and v (angle) 0 to 2 pi.
WFI_ENTITY *revolution(void)
{
    WFI_ENTITY *s = record(190);
    const double v[2] = {0, TWO_PI};
    const WFI_RANGE u = {0, 1};
    EXPECT_EQ(zqi_put_elements(s, 4, 2, v), 0);
    EXPECT_EQ(zqi_put_elements(s, 2, 1, &u), 0);
    return s;
}

// A B-curve record 90 in the parameter plane through the (u, v) points.
WFI_ENTITY *bcurve(const std::vector<std::pair<double, double>> &uv)
{
    WFI_ENTITY *c = record(90);
    for (auto [u, v] : uv) {
        WFI_POLE p = {u, v, 0, 1};
        EXPECT_EQ(zqi_put_elements(c, 19, 1, &p), 0);
    }
    return c;
}

// A face record over the surface with one loop of the curves.
WFI_ENTITY *face_with_loop(WFI_ENTITY *surface, const std::vector<WFI_ENTITY *> &curves)
{
    WFI_ENTITY *face = record(710), *loop = record(720);
    refer(face, 123, surface);
    refer(face, 124, loop);
    for (WFI_ENTITY *c : curves) refer(loop, 122, c);
    return face;
}

std::vector<double> coordinates(WFI_ENTITY *curve, int which)
{
    std::vector<double> out;
    for (int i = 1; i <= count_of(curve, 19); i++)
        out.push_back(which == 0 ? element<19>(curve, i)->x : element<19>(curve, i)->y);
    return out;
}

} // namespace

TEST_F(NegSpcurves, LoopsMoveByWholePeriodsIntoTheRange)
{
    struct Case {
        const char *name;
        bool revolved; // a surface of revolution (v periodic) instead of a cylinder (u)
        double lo, hi; // the loop's extent in the periodic direction
        double moved;  // the expected move
    } cases[] = {
        {"cylinder loop on [-2 pi, 0]", false, -TWO_PI, 0, TWO_PI},
        {"cylinder loop inside the range", false, 0.5, 2.0, 0},
        {"cylinder loop straddling the start of u", false, -1.0, 0.5, 0},
        {"cylinder loop past the end", false, TWO_PI + 0.5, TWO_PI + 1.5, -TWO_PI},
        {"cylinder loop two turns down", false, -2 * TWO_PI + 0.5, -2 * TWO_PI + 1.5, 2 * TWO_PI},
        {"revolution loop straddling the start of v", true, -1.0, 0.5, TWO_PI},
        {"revolution loop inside v", true, 1.0, 2.0, 0},
        // Over the end of v with its centre inside: the smallest whole move is none.
        {"revolution loop over the end of v", true, 5.0, 7.0, 0},
        {"revolution loop past the end of v", true, TWO_PI + 0.5, TWO_PI + 1.0, -TWO_PI},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WFI_ENTITY *surface = c.revolved ? revolution() : cylinder();
        // The other direction stays within its range, 0.2 to 0.8.
        auto at = [&](double t, double other) {
            return c.revolved ? std::make_pair(other, t) : std::make_pair(t, other);
        };
        WFI_ENTITY *a = bcurve({at(c.lo, 0.2), at(c.hi, 0.2)});
        WFI_ENTITY *b = bcurve({at(c.hi, 0.2), at(c.hi, 0.8), at(c.lo, 0.8)});
        WFI_ENTITY *face = face_with_loop(surface, {a, b, record(20)});
        const int d = c.revolved ? 1 : 0;
        ASSERT_EQ(zqi_fix_neg_spcurves(face), 0);
        EXPECT_DOUBLE_EQ(coordinates(a, d)[0], c.lo + c.moved);
        EXPECT_DOUBLE_EQ(coordinates(a, d)[1], c.hi + c.moved);
        EXPECT_DOUBLE_EQ(coordinates(b, d)[2], c.lo + c.moved);
        EXPECT_DOUBLE_EQ(coordinates(b, 1 - d)[1], 0.8) << "the other direction is untouched";
    }
}

// Polyline segments move at both ends; a surface periodic in neither direction moves nothing.
TEST_F(NegSpcurves, PolylinesMoveAtBothEndsAndNonPeriodicSurfacesStay)
{
    WFI_ENTITY *polyline = record(30);
    const WFI_REAL5 segments[2] = {{{-6.0, 0.1, -5.0, 0.1, 0}}, {{-5.0, 0.1, -4.0, 0.9, 0}}};
    ASSERT_EQ(zqi_put_elements(polyline, 47, 2, segments), 0);
    ASSERT_EQ(zqi_fix_neg_spcurves(face_with_loop(cylinder(), {polyline})), 0);
    EXPECT_DOUBLE_EQ(element<47>(polyline, 1)->v[0], -6.0 + TWO_PI);
    EXPECT_DOUBLE_EQ(element<47>(polyline, 1)->v[2], -5.0 + TWO_PI);
    EXPECT_DOUBLE_EQ(element<47>(polyline, 2)->v[2], -4.0 + TWO_PI);
    EXPECT_DOUBLE_EQ(element<47>(polyline, 2)->v[3], 0.9);

    // An extrusion of a line: not periodic.
    WFI_ENTITY *extrusion = record(200), *line = record(30);
    const WFI_RANGE ranges[2] = {{0, 1}, {0, 1}};
    ASSERT_EQ(zqi_put_elements(extrusion, 2, 2, ranges), 0);
    refer(extrusion, 112, line);
    WFI_ENTITY *curve = bcurve({{-7, 0.5}, {-6.5, 0.5}});
    ASSERT_EQ(zqi_fix_neg_spcurves(face_with_loop(extrusion, {curve})), 0);
    EXPECT_DOUBLE_EQ(coordinates(curve, 0)[0], -7);
}

TEST_F(NegSpcurves, PeriodsOfEachSurfaceKind)
{
    double periods[2];
    int periodic[2];
    ASSERT_EQ(zqi_surface_periods(periods, periodic, cylinder()), 0);
    EXPECT_EQ(periodic[0], 1);
    EXPECT_DOUBLE_EQ(periods[0], TWO_PI);
    EXPECT_EQ(periodic[1], 0);
    EXPECT_DOUBLE_EQ(periods[1], 1e10);

    // A torus is periodic in v only when its major radius is at least its minor one.
    for (double minor : {1.0, 3.0}) {
        WFI_ENTITY *torus = record(420);
        const double radii[2] = {2.0, minor};
        ASSERT_EQ(zqi_put_elements(torus, 3, 2, radii), 0);
        ASSERT_EQ(zqi_surface_periods(periods, periodic, torus), 0);
        EXPECT_EQ(periodic[0], 1);
        EXPECT_EQ(periodic[1], minor <= 2.0 ? 1 : 0) << minor;
    }

    // A B-surface's periods come from its elements 29.
    WFI_ENTITY *bsurf = record(430);
    WFI_DIRECTION_DATA dirs[2] = {};
    const double period = 4.0;
    memcpy(&dirs[1].word1, &period, sizeof period);
    dirs[1].closed = 1;
    ASSERT_EQ(zqi_put_elements(bsurf, 29, 2, dirs), 0);
    ASSERT_EQ(zqi_surface_periods(periods, periodic, bsurf), 0);
    EXPECT_EQ(periodic[0], 0);
    EXPECT_EQ(periodic[1], 1);
    EXPECT_DOUBLE_EQ(periods[1], 4.0);

    // A revolution's u follows its generator: an arc is periodic, a line is not.
    for (int generator : {50, 30}) {
        WFI_ENTITY *rev = revolution();
        refer(rev, 112, record(generator));
        ASSERT_EQ(zqi_surface_periods(periods, periodic, rev), 0);
        EXPECT_EQ(periodic[0], generator == 50 ? 1 : 0);
        EXPECT_EQ(periodic[1], 1);
    }
}
