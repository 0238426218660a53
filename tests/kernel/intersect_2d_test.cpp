// Intersections and nearest points of curves in a surface's parameter plane: crossings, meetings
// at ends and within the tolerance are found, curves that keep apart give none.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kvt;

namespace {

struct Pair {
    std::string name;
    std::vector<double> a, b; // poles (u, v, ...) of a degree-1 curve, or degree 2 with 3 poles
    int hits;                 // intersections expected
    double u, v;              // the first hit's point
};

int32_t curve_2d(const std::vector<double> &poles)
{
    return clamped_bcurve(poles, int(poles.size()) / 2 - 1, 2);
}

TEST(Intersect2d, CrossingsMeetingsAndCurvesApart)
{
    const Pair pairs[] = {
        {"crossing", {0, 0, 1, 1}, {0, 1, 1, 0}, 1, 0.5, 0.5},
        {"meeting at their ends", {0, 0, 1, 0}, {1, 0, 1, 1}, 1, 1, 0},
        // The gap lies below the 1e-9 tolerance, the two boxes are apart by it.
        {"meeting within the tolerance", {0, 0, 1, 0}, {1 + 4e-10, 0, 2, 1}, 1, 1, 0},
        {"touching a bowed curve's top", {0, 0, 0.5, 1, 1, 0}, {0, 0.5, 1, 0.5}, 1, 0.5, 0.5},
        // The bowed curve's poles reach past the line, the curve stays below it.
        {"boxes meet, curves do not", {0, 0, 0.5, 1, 1, 0}, {0, 0.6, 1, 0.6}, 0, 0, 0},
        {"parallel, apart", {0, 0, 1, 0}, {0, 1e-3, 1, 1e-3}, 0, 0, 0},
        {"far apart", {0, 0, 1, 0}, {2, 2, 3, 5}, 0, 0, 0},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.name);
        int32_t a = curve_2d(p.a), b = curve_2d(p.b);
        ASSERT_NE(a, 0);
        ASSERT_NE(b, 0);
        int n = -1;
        VK_intersect_t *hits = nullptr;
        ASSERT_EQ(VK_CURVE_intersect_curve(a, b, &n, &hits), 0);
        ASSERT_EQ(n, p.hits);
        if (n > 0) {
            EXPECT_NEAR(hits[0].point[0], p.u, 1e-8);
            EXPECT_NEAR(hits[0].point[1], p.v, 1e-8);
        }
        if (hits) VK_MEMORY_free(hits);
    }
}

// The nearest points of two parameter-plane curves: 0 apart where they cross, the ends' distance
// where they keep apart.
TEST(Intersect2d, NearestPointsOfCrossingAndSeparateCurves)
{
    double d = -1, p1[3], p2[3];
    ASSERT_EQ(VK_GEOM_range(curve_2d({0, 0, 1, 1}), curve_2d({0, 1, 1, 0}), &d, p1, p2), 0);
    EXPECT_NEAR(d, 0, 1e-12);
    EXPECT_NEAR(p1[0], 0.5, 1e-9);
    EXPECT_NEAR(p1[1], 0.5, 1e-9);

    ASSERT_EQ(VK_GEOM_range(curve_2d({0, 0, 1, 0}), curve_2d({2, 1, 2, 3}), &d, p1, p2), 0);
    EXPECT_NEAR(d, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(p1[0], 1, 1e-12);
    EXPECT_NEAR(p2[1], 1, 1e-12);
}

} // namespace
