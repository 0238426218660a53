// The framework's B-spline conversions: power and Bezier coefficients, degree raising, polylines
// with arc bulges, point lists and grids, knot vectors and the small geometric routines.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "wfi.h"
#include "xlf_bspl.h"

namespace {

// A point of a rational B-spline (homogeneous poles, clamped or not) at t, by de Boor.
std::vector<double> eval(int order, int n, const double *knots, const double *poles, double t)
{
    // The search stops at the last real span, so t = 1 is evaluated there instead of running past
    // the knots. With knots 0 0 0 0.5 0.5 1 1 1, order 3 and five poles, t = 0.5 steps from span 2
    // over both middle knots to span 4.
    int span = order - 1;
    while (span < n - 1 && t >= knots[span + 1]) span++;
    // Just the poles that act on this span are copied, one per order: for order 3 and span 4 these
    // are poles 2, 3 and 4.
    std::vector<std::vector<double>> d(order, std::vector<double>(4));
    for (int j = 0; j < order; j++)
        for (int k = 0; k < 4; k++) d[j][k] = poles[4 * (span - order + 1 + j) + k];
    for (int r = 1; r < order; r++)
        for (int j = order - 1; j >= r; j--) {
            // j runs downwards so that d[j - 1] still holds the value of the previous round when
            // d[j] is overwritten. Repeated knots can make the knot distance zero; the blend
            // factor is then 0 in place of a division by zero.
            const int i = span - order + 1 + j;
            const double den = knots[i + order - r] - knots[i];
            const double a = den != 0 ? (t - knots[i]) / den : 0;
            for (int k = 0; k < 4; k++) d[j][k] = (1 - a) * d[j - 1][k] + a * d[j][k];
        }
    // The weight is blended along with x, y and z, and divided out once at the end; dividing
    // earlier would give a different curve for unequal weights.
    const std::vector<double> &h = d[order - 1];
    return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

std::vector<double> knots_of(int order, int mult, int n)
{
    std::vector<double> k(n + order);
    EXPECT_EQ(cv0090b(order, mult, n, k.data()), 0);
    return k;
}

} // namespace

TEST(BsplineKnots, EvenAndBezierKnotVectors)
{
    // Seven poles of order 4 need eleven knots: four at each end and 7 - 4 = 3 inside, evenly
    // spaced at 0.25.
    EXPECT_EQ(knots_of(4, 1, 7), (std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}));
    // Multiplicity 2 puts the 5 - 3 = 2 inner knots on one value, 0.5.
    EXPECT_EQ(knots_of(3, 2, 5), (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    double k[16];
    struct Case {
        // Refused in turn: order 1, multiplicity 0, fewer poles than the order, and 4 - 3 = 1
        // inner knot, which cannot be shared out in pairs.
        int order, mult, n;
    } bad[] = {{1, 1, 3}, {3, 0, 5}, {4, 1, 3}, {3, 2, 4}};
    for (const Case &c : bad) EXPECT_EQ(cv0090b(c.order, c.mult, c.n, k), -1) << c.order << c.n;
    std::vector<double> g(8);
    // Here the second argument is the number of spans: two spans of order 3 give the same eight
    // knots as above.
    EXPECT_EQ(cvu_generate_knots(3, 2, g.data()), 0);
    EXPECT_EQ(g, (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    // The range 2 to 6 is mapped to 0 to 1, so 3 becomes (3 - 2) / 4 = 0.25 and 5 becomes 0.75.
    const double raw[6] = {2, 2, 3, 5, 6, 6};
    double norm[6];
    cvu0007(2, 6, raw, norm);
    EXPECT_EQ(std::vector<double>(norm, norm + 6), (std::vector<double>{0, 0, 0.25, 0.75, 1, 1}));
}

TEST(BsplineCoefficients, PowerBasisBecomesBezier)
{
    // a0 + a1 t + a2 t^2: Bezier a0, a0 + a1/2, a0 + a1 + a2.
    const double a[3] = {1, 2, 3};
    double b[3];
    ASSERT_EQ(cv0390_0090a(3, a, b), 0);
    EXPECT_EQ(std::vector<double>(b, b + 3), (std::vector<double>{1, 2, 6}));
    EXPECT_EQ(cv0390_0090a(17, a, b), -1);

    // A patch: the same conversion in both directions (x only; y and z zero).
    std::vector<double> power(3 * 256, 0.0), work(3 * 256), bez(3 * 256), mu(256), mv(256);
    // The row is the power of u and the column the power of v, with 16 places per row whatever the
    // order. The y and z blocks of 256 follow the x block.
    power[0 * 16 + 0] = 1; // 1 + 2u + 3v + 4uv
    power[1 * 16 + 0] = 2;
    power[0 * 16 + 1] = 3;
    power[1 * 16 + 1] = 4;
    // Both matrices have to be filled before the patch call, which takes one for each direction.
    ASSERT_EQ(cv0400_0430a(2, mu.data()), 0);
    ASSERT_EQ(cv0400_0430a(2, mv.data()), 0);
    ASSERT_EQ(cv0400_0430b(2, 2, power.data(), mu.data(), work.data(), mv.data(), bez.data()), 0);
    // The corners of a bilinear patch are its values at (u, v) in {0, 1}^2.
    EXPECT_EQ(bez[0 * 16 + 0], 1.0);
    // 1 + 2 = 3 at u = 1, v = 0; 1 + 3 = 4 at u = 0, v = 1; and 1 + 2 + 3 + 4 = 10 at the far
    // corner.
    EXPECT_EQ(bez[1 * 16 + 0], 3.0);
    EXPECT_EQ(bez[0 * 16 + 1], 4.0);
    EXPECT_EQ(bez[1 * 16 + 1], 10.0);

    // Four-component coefficients to poles: a weight of next to nothing becomes 1, result 2.
    const double c[8] = {1, 1, 1, 1e-13, 0, 0, 0, 0};
    double poles[8];
    EXPECT_EQ(cvu_coeff_to_poles(2, c, poles), 2);
    EXPECT_EQ(poles[3], 1.0);
    // A negative weight turns the sign of all four components, which leaves the point alone: (2,
    // 4, 6) / -2 equals (-2, -4, -6) / 2.
    const double neg[4] = {2, 4, 6, -2};
    EXPECT_EQ(cvu_coeff_to_poles(1, neg, poles), 0);
    EXPECT_EQ(std::vector<double>(poles, poles + 4), (std::vector<double>{-2, -4, -6, 2}));
}

TEST(BsplineCoefficients, DegreeRaisingKeepsTheCurve)
{
    double x[4] = {0, 3}, y[4] = {0, 0}, z[4] = {1, 1};
    ASSERT_EQ(cv0090a(4, 2, x, y, z), 0);
    EXPECT_EQ(std::vector<double>(x, x + 4), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<double>(z, z + 4), (std::vector<double>{1, 1, 1, 1}));
    // A target order below the present one is refused.
    EXPECT_EQ(cv0090a(2, 3, x, y, z), -1);

    // A quadratic raised to a cubic evaluates alike (homogeneous poles).
    double p[16] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1};
    const std::vector<double> k3 = knots_of(3, 1, 3), k4 = knots_of(4, 1, 4);
    // Evaluated before the raising, because cvu_set_order_same overwrites p. The inner poles
    // become a third of one neighbour and two thirds of the other, so (0, 0), (1, 2) gives (2/3,
    // 4/3).
    std::vector<double> before = eval(3, 3, k3.data(), p, 0.3);
    cvu_set_order_same(4, 3, p);
    std::vector<double> after = eval(4, 4, k4.data(), p, 0.3);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(after[k], before[k], 1e-12);

    // Patch rows and columns.
    std::vector<double> patch(3 * 256, 0.0);
    patch[0] = 0;
    patch[1] = 2; // row 0 of x: a line 0 -> 2
    // The end value 2 moves from place 1 to place 2 and the midpoint 1 takes its old place.
    ASSERT_EQ(cv0430a(3, 2, 1, patch.data()), 0);
    EXPECT_EQ(patch[1], 1.0);
    EXPECT_EQ(patch[2], 2.0);
    std::vector<double> cols(3 * 256, 0.0);
    cols[0] = 0;
    cols[16] = 4; // column 0 of x along the rows
    // The same step down a column, where neighbours are 16 places apart: 0, 4 becomes 0, 2, 4.
    ASSERT_EQ(cv0430b(3, 2, 1, cols.data()), 0);
    EXPECT_EQ(cols[16], 2.0);
    EXPECT_EQ(cols[32], 4.0);
}

TEST(BsplinePolylines, BulgesBecomeRationalArcs)
{
    const double normal[3] = {0, 0, 1};
    struct Case {
        const char *what;
        std::vector<double> vertices; // x, y, z, bulge
        // A part of order 3 adds two poles to the shared start, so the count is 2 * parts + 1:
        // four parts give 9. The bulge is the tangent of a quarter of the arc's angle, so 1 stands
        // for 180 degrees and tan(pi / 8) for 90. The bulge of the last vertex counts when the
        // polyline is closed, as in the pair of halves.
        int closed, poles;
        double radius; // 0: a straight polyline
    } cases[] = {
        {"straight", {0, 0, 0, 0, 2, 2, 0, 0, 4, 0, 0, 0}, 0, 5, 0},
        {"half circle: two quarters", {-1, 0, 0, 1, 1, 0, 0, 0}, 0, 5, 1},
        {"three quarters: four parts", {-1, 0, 0, tan(3 * M_PI / 8), 0, 1, 0, 0}, 0, 9, 1},
        {"quarter", {1, 0, 0, tan(M_PI / 8), 0, 1, 0, 0}, 0, 3, 1},
        {"closed pair of halves", {-1, 0, 0, 1, 1, 0, 0, 1}, 1, 9, 1},
    };
    for (const Case &c : cases) {
        int n = 0;
        double *knots = nullptr, *poles = nullptr;
        ASSERT_EQ(cv0391_0090a((int)c.vertices.size() / 4, c.vertices.data(), normal, 3, c.closed,
                               &n, &knots, &poles),
                  0)
            << c.what;
        EXPECT_EQ(n, c.poles) << c.what;
        // Forty-one samples take in both ends and the joints between the parts, such as 0.5
        // between two quarters.
        for (int s = 0; s <= 40; s++) {
            std::vector<double> p = eval(3, n, knots, poles, s / 40.0);
            // The arcs are centred on the origin, so the distance from it is the radius. Rational
            // quadratics trace a circle exactly, which allows a tolerance at rounding level.
            if (c.radius > 0)
                EXPECT_NEAR(hypot(p[0], p[1]), c.radius, 1e-12) << c.what << " t=" << s / 40.0;
            else
                EXPECT_NEAR(p[1], p[0] <= 2 ? p[0] : 4 - p[0], 1e-12) << c.what;
        }
        if (c.radius == 0) {
            // Chord midpoints with unit weights in the middle.
            EXPECT_EQ(std::vector<double>(poles + 4, poles + 8), (std::vector<double>{1, 1, 0, 1}));
            EXPECT_EQ(std::vector<double>(poles + 12, poles + 16),
                      (std::vector<double>{3, 1, 0, 1}));
        }
        // The caller owns both arrays, and each case allocates new ones.
        free(knots);
        free(poles);
    }
}

TEST(BsplinePolylines, PointListsAndGrids)
{
    struct Case {
        const char *what;
        int n, order, closed;
        // The order that comes back can differ from the one asked for, so it is checked separately
        // from the pole count.
        int out_order, poles;
    } cases[] = {
        {"open, enough points", 4, 3, 0, 3, 4},
        {"closed cubic: last in front, first two after", 4, 4, 1, 4, 7},
        {"closed quadratic", 4, 3, 1, 3, 6},
        {"closed linear: first appended", 3, 2, 1, 2, 4},
        {"open quadratic of two points: a midpoint", 2, 3, 0, 3, 3},
        {"open cubic of three points: two poles more, order up", 3, 4, 0, 5, 5},
    };
    // Corners of a unit square, four doubles per point; a case with n points uses the first n.
    const double pts[16] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0};
    for (const Case &c : cases) {
        int order = 0, n = 0;
        double *knots = nullptr, *poles = nullptr;
        ASSERT_EQ(cv0391_0090b(c.n, pts, c.order, c.closed, &order, &n, &knots, &poles), 0)
            << c.what;
        EXPECT_EQ(order, c.out_order) << c.what;
        EXPECT_EQ(n, c.poles) << c.what;
        // Open lists run from the first point to the last.
        if (!c.closed) {
            // At t = 1 eval stays in the last span and, with clamped knots, gives the last pole,
            // which must be the last point of the list.
            std::vector<double> end = eval(order, n, knots, poles, 1.0);
            EXPECT_NEAR(end[0], pts[4 * (c.n - 1)], 1e-12) << c.what;
            EXPECT_NEAR(end[1], pts[4 * (c.n - 1) + 1], 1e-12) << c.what;
        }
        free(knots);
        free(poles);
    }
    int order = 0, n = 0;
    double *knots = nullptr, *poles = nullptr;
    // An order of 5 is refused as a request, although the last case above reaches order 5 by
    // raising.
    EXPECT_EQ(cv0391_0090b(4, pts, 5, 0, &order, &n, &knots, &poles), -1);

    // A 3 x 2 grid as one Bezier span in each direction, and closed in u with kind 0.
    const double grid[18] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 1, 2, 1, 0};
    // The orders go in and come back through the same variables. Asked for 2 and 2, the single
    // spans take as many poles as there are points, so u returns as 3 and v as 2.
    int uo = 2, vo = 2, nu = 0, nv = 0;
    double *ku = nullptr, *kv = nullptr, *gp = nullptr;
    ASSERT_EQ(cv0401_0430a(3, 2, grid, &uo, &vo, 0, 0, 3, &nu, &nv, &ku, &kv, &gp), 0);
    EXPECT_EQ(uo, 3);
    EXPECT_EQ(vo, 2);
    EXPECT_EQ(std::vector<double>(ku, ku + 6), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(gp[4 * 4 + 2], 1.0); // pole (1, 1) keeps its z, u fastest
    free(ku);
    free(kv);
    free(gp);
    // Both orders are set again because the call before changed uo to 3.
    uo = vo = 2;
    ASSERT_EQ(cv0401_0430a(3, 2, grid, &uo, &vo, 1, 0, 0, &nu, &nv, &ku, &kv, &gp), 0);
    // Three points in u plus the repeated first one make four; v is left open and keeps its two.
    EXPECT_EQ(nu, 4);
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(gp[3 * 4 + 0], 0.0); // the first point appended to close each row
    free(ku);
    free(kv);
    free(gp);
}

TEST(BsplineGeometry, FramesIntersectionsAndAngles)
{
    double f[9];
    const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    // The first two axes cross to the given direction: for x, (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    // The third axis is not compared.
    cv0550a(z, f);
    EXPECT_EQ(std::vector<double>(f, f + 6), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    cv0550a(x, f);
    EXPECT_EQ(std::vector<double>(f, f + 6), (std::vector<double>{0, 1, 0, 0, 0, 1}));

    const double q[3] = {0, 0, 0}, r[3] = {2, 0, 0};
    struct Seg {
        double p[3];
        // 1 means on the segment with its end included, 2 on the line but beyond the segment, and
        // 0 off the line.
        int expected;
    } segs[] = {{{0, 0, 0}, 1}, {{1, 0, 0}, 1}, {{3, 0, 0}, 2}, {{1, 1, 0}, 0}};
    for (const Seg &s : segs) EXPECT_EQ(cvu0002(s.p, q, r), s.expected) << s.p[0] << s.p[1];
    // Equal end points give no direction, so the result is -1.
    EXPECT_EQ(cvu0002(q, q, q), -1);

    double out[3];
    // The arguments are points on the lines, not directions: y = x and x + y = 2 meet at (1, 1),
    // while the line from (0, 2) to (1, 3) runs parallel to the first.
    const double a2[2] = {0, 0}, b2[2] = {1, 1}, c2[2] = {0, 2}, d2[2] = {2, 0}, e2[2] = {1, 3};
    EXPECT_EQ(cvu0001(a2, b2, c2, d2, out), 1);
    EXPECT_NEAR(out[0], 1, 1e-12);
    EXPECT_EQ(cvu0001(a2, b2, c2, e2, out), 0);

    struct Lines {
        double p2[3], d2[3];
        int expected;
    } lines[] = {
        {{0, 1, 0}, {0, -1, 0}, 0}, // crossing at the origin
        {{0, 1, 0}, {1, 0, 0}, 1},  // parallel apart
        {{0, 0, 0}, {-1, 0, 0}, 2}, // parallel from the same base point
        {{0, 1, 1}, {0, -1, 0}, 3}, // skew
    };
    const double p1[3] = {0, 0, 0}, d1[3] = {1, 0, 0};
    for (const Lines &l : lines) EXPECT_EQ(cvu0005(p1, d1, l.p2, l.d2, out), l.expected);
    // out holds what the last case wrote, so the skew pair has to stay last. Its nearest points
    // are (0, 0, 0) and (0, 0, 1).
    EXPECT_NEAR(out[2], 0.5, 1e-12); // skew: midway

    // The plane is z = 5. A ray straight up from the origin meets it, a flat one from the origin
    // is parallel and apart (1), and a flat one starting in the plane lies in it (2).
    const double up[3] = {0, 0, 1}, on[3] = {0, 0, 5}, flat[3] = {1, 0, 0};
    EXPECT_EQ(cvu0006(p1, up, on, up, out), 0);
    EXPECT_NEAR(out[2], 5, 1e-12);
    EXPECT_EQ(cvu0006(p1, flat, on, up, out), 1);
    EXPECT_EQ(cvu0006(on, flat, on, up, out), 2);

    double angle = -1;
    const double ex[2] = {1, 0}, ey[2] = {0, 1}, ez[2] = {0, 0};
    // The angle runs anticlockwise from the first vector to the second within one full turn, so
    // swapping the two gives 270 degrees instead of -90. A vector of no length has no angle and
    // returns 1.
    EXPECT_EQ(cvu0003(ex, ey, &angle), 0);
    EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    EXPECT_EQ(cvu0003(ey, ex, &angle), 0);
    EXPECT_NEAR(angle, 3 * M_PI / 2, 1e-12);
    EXPECT_EQ(cvu0003(ex, ez, &angle), 1);

    const double y3[3] = {0, 1, 0}, mx[3] = {-1, 0, 0};
    cvu0008(x, y3, up, &angle); // b x a = -z against the normal +z: negative sine
    EXPECT_NEAR(angle, 3 * M_PI / 2, 1e-12);
    cvu0008(x, mx, up, &angle);
    EXPECT_NEAR(angle, M_PI, 1e-12);
    cvu0008(x, x, up, &angle);
    // Compared exactly: equal directions must give 0, not a full turn.
    EXPECT_EQ(angle, 0.0);

    const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {1, 1, 0};
    double pt[3], tg[3];
    // A quarter turn on radius 2 about (1, 1) reaches (1, 3), where the tangent points along -x.
    cvu0004(centre, 2, frame, M_PI / 2, pt, tg);
    EXPECT_NEAR(pt[1], 3, 1e-12);
    EXPECT_NEAR(tg[0], -1, 1e-12);
}

TEST(BsplineReduction, OrderReductionWithinTheTolerance)
{
    // A line as a cubic Bezier, a quadratic raised to a cubic, and an S-shaped cubic.
    const double line[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 2, 0, 1, 3, 3, 0, 1};
    // Three poles are filled in and the fourth is room for the raising, which works in place. The
    // reduction can then undo it without error.
    double raised[16] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1};
    cvu_set_order_same(4, 3, raised);
    const double s_curve[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, -1, 0, 1, 3, 0, 0, 1};
    struct Case {
        const char *what;
        const double *poles;
        int target;
        double tolerance;
        // order and count are the values expected back; a count of -1 leaves the number of poles
        // open because it depends on the splitting.
        int rc, order, count;
    } cases[] = {
        {"target not below the order: a copy", line, 5, 1e-9, 0, 4, 4},
        {"a line to order 2", line, 2, 1e-9, 0, 2, 2},
        {"a raised quadratic back to order 3", raised, 3, 1e-9, 0, 3, 3},
        {"an S-curve to lines: split until near enough", s_curve, 2, 0.01, 0, 2, -1},
        {"no tolerance: the splitting stops at its depth bound", s_curve, 2, 0.0, -1, 0, 0},
    };
    for (const Case &c : cases) {
        // target is both the order wanted and the order reached, so a copy is passed and the table
        // stays unchanged.
        int target = c.target, count = -1;
        double *out = nullptr;
        EXPECT_EQ(cvu_reduce_order(4, 4, c.poles, c.tolerance, &target, &count, &out), c.rc)
            << c.what;
        EXPECT_EQ(target, c.order) << c.what;
        // A failed reduction hands back order 0 and a null array, so there is nothing to compare
        // or free.
        if (c.rc != 0) {
            EXPECT_EQ(out, nullptr) << c.what;
            continue;
        }
        if (c.count > 0) EXPECT_EQ(count, c.count) << c.what;
        // Stops here if there are too few poles, since the last pole is read next.
        ASSERT_GT(count, 1) << c.what;
        // The ends stay; a reduced raised quadratic gives its own poles back.
        EXPECT_EQ(std::vector<double>(out, out + 3), std::vector<double>(c.poles, c.poles + 3));
        // x, y and z of the last pole; its weight is left out of the comparison.
        EXPECT_EQ(std::vector<double>(out + 4 * (count - 1), out + 4 * count - 1),
                  std::vector<double>(c.poles + 12, c.poles + 15))
            << c.what;
        if (c.poles == raised && count == 3) EXPECT_NEAR(out[5], 2.0, 1e-12);
        // Pieces of order 2 share their joints, so more than three poles means at least three
        // lines.
        if (c.poles == s_curve) EXPECT_GT(count, 3) << c.what;
        free(out);
    }
}

TEST(BsplineObject, ACurveOfCopiesIsCutToItsRange)
{
    // A cubic Bezier (x = 3t - 3t^2 + t^3 shape of its own) cut to [0.25, 0.75].
    const double poles[16] = {0, 0, 0, 1, 1, 2, 0, 1, 2, -2, 0, 1, 3, 0, 0, 1};
    // The range is given backwards on purpose; the knots expected below run from 0.25 up to 0.75.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1}, range[2] = {0.75, 0.25};
    xlfBcurve *c = xlfBcurveCreate(4, 4, 7, 4, poles, 8, knots, range);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(xlfBcurveGetDimension(c), 4);
    EXPECT_EQ(c->flags, 7);
    double *k = nullptr, *p = nullptr;
    int nk = 0, np = 0;
    ASSERT_EQ(xlfBcurveGetKnots(c, &k, &nk), 0);
    ASSERT_EQ(xlfBcurveGetVertices(c, &p, &np), 0);
    EXPECT_EQ(std::vector<double>(k, k + nk),
              (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75}));
    for (double t : {0.25, 0.4, 0.75}) {
        // The cut curve keeps the parameters of the source instead of being rescaled to 0 to 1, so
        // both are evaluated at the same t.
        const std::vector<double> a = eval(4, 4, knots, poles, t), b = eval(4, np, k, p, t);
        for (int d = 0; d < 3; d++) EXPECT_NEAR(b[d], a[d], 1e-12) << t;
    }
    // The getters hand out arrays that the caller frees, separately from destroying the curve.
    free(k);
    free(p);
    EXPECT_EQ(xlfBcurveDestroy(c), 0);
    // Two poles cannot carry order 4, even though the six knots fit the count 2 + 4.
    EXPECT_EQ(xlfBcurveCreate(2, 4, 0, 2, poles, 6, knots, range),
              nullptr); // fewer poles than order
}

TEST(BsplineRecords, SegmentsBecomeOneRecordOrAGroup)
{
    ASSERT_EQ(wfi000(), 0);
    const double line[8] = {0, 0, 0, 1, 10, 0, 0, 1}, knots[4] = {0, 0, 1, 1};
    // cv0090e is not told the number of segments, so counts has one extra entry, left at zero by
    // calloc, to mark the end. The range starts stay zero for the same reason, which gives each
    // segment 0 to 10.
    auto lists = [&](int segments, int **counts, double ***poles, double ***kn, double **ranges) {
        *counts = (int *)calloc(segments + 1, sizeof(int));
        *poles = (double **)calloc(segments, sizeof(double *));
        *kn = (double **)calloc(segments, sizeof(double *));
        *ranges = (double *)calloc(2 * segments, sizeof(double));
        for (int i = 0; i < segments; i++) {
            (*counts)[i] = 2;
            (*poles)[i] = (double *)malloc(sizeof line);
            memcpy((*poles)[i], line, sizeof line);
            (*kn)[i] = (double *)malloc(sizeof knots);
            memcpy((*kn)[i], knots, sizeof knots);
            (*ranges)[2 * i + 1] = 10;
        }
    };
    for (int segments : {1, 3}) {
        int *counts;
        double **poles, **kn, *ranges;
        lists(segments, &counts, &poles, &kn, &ranges);
        WFI_ENTITY *out = nullptr;
        ASSERT_EQ(cv0090e(2, counts, poles, kn, ranges, &out), 0);
        ASSERT_NE(out, nullptr);
        int type = 0, status = -1, members = 0;
        wfi230(out, &type);
        wfi240(out, &status);
        // One segment becomes a record of type 90 by itself; three are held together by one of
        // type 150.
        EXPECT_EQ(type, segments == 1 ? 90 : 150);
        EXPECT_EQ(status, 0);
        if (segments == 1) {
            // Trimming renormalises the knots to the part kept; a trim of no width is refused.
            EXPECT_EQ(cvu_trim_b_curve(out, 7.5, 2.5), 0);
            double *k = nullptr;
            ASSERT_EQ(wfi_element<27>(out, 3, &k), 0);
            EXPECT_DOUBLE_EQ(*k, (1.0 - 0.25) / 0.5);
            EXPECT_EQ(cvu_trim_b_curve(out, 5, 5), -1);
            continue;
        }
        wfi305(out, WFI_DESC(111), &members);
        EXPECT_EQ(members, 3);
        WFI_ENTITY_REF *ref = nullptr;
        ASSERT_EQ(wfi_element<111>(out, 2, &ref), 0);
        wfi240(ref->entity, &status);
        // A member carries status 1 where the group itself has 0.
        EXPECT_EQ(status, 1);
    }
    // Ends what wfi000 began, after the last use of the records.
    wfi001();
}
