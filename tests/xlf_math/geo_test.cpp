// Scalar and plane geometry: the full-turn arc tangent, factorials, arc angle pairs, conic
// coefficients, and the parallel, perpendicular and angle tests.
#include "math_test_util.h"
#include "xlf_math.h"

#include <climits>

namespace {

const double kPi = XLF_MATH_PI;

// The routine takes y before x and returns angles from 0 to 2 pi, where std::atan2 returns -pi to
// pi: (-1, -1) must give 5 pi / 4, not -3 pi / 4. The origin, which has no direction, must give 0.
TEST(GeoAtan2, FullTurnRange)
{
    struct {
        double y, x, want;
    } cases[] = {
        {0, 1, 0},
        {0, 0, 0},
        {0, -3, kPi},
        {2, 0, kPi / 2},
        {-2, 0, 3 * kPi / 2},
        {1, 1, kPi / 4},
        {-1, -1, 5 * kPi / 4},
        {-1, 1, 7 * kPi / 4},
        {1, -1, 3 * kPi / 4},
        {-1e-300, 1, 2 * kPi - 1e-300},
    };
    for (auto &c : cases) {
        double a = cvu_atan2(c.y, c.x);
        // Doubles between 4 and 8 are about 8.9e-16 apart, so 1e-15 allows one rounding step for
        // the angles near a full turn.
        EXPECT_NEAR(a, c.want, 1e-15) << c.y << " " << c.x;
        EXPECT_GE(a, 0.0);
    }
    // Tiny negative y: the result rounds to 2 pi at most, never below 0.
    EXPECT_LE(cvu_atan2(-1e-300, 1), 2 * kPi);
}

// The three routines treat negative input differently: cvu_factoral gives 0, while cvu_fact_f and
// cvu_fact_i give 1.
TEST(GeoFactorials, TableAndBeyond)
{
    EXPECT_EQ(cvu_factoral(0), 1);
    EXPECT_EQ(cvu_factoral(5), 120);
    EXPECT_EQ(cvu_factoral(16), 20922789888000.0);
    EXPECT_EQ(cvu_factoral(17), 355687428096000.0);
    // An exact comparison works although 20! is above 2^53: it has 18 factors of two, so the
    // remaining odd part fits a double's mantissa.
    EXPECT_EQ(cvu_factoral(20), 2432902008176640000.0);
    EXPECT_EQ(cvu_factoral(-1), 0);
    // 170! is about 7.3e306 and still fits a double; 171! is the first factorial that overflows.
    EXPECT_TRUE(std::isinf(cvu_factoral(171)));
    EXPECT_TRUE(std::isinf(cvu_factoral(INT_MAX))); // stops once the value is infinite

    EXPECT_EQ(cvu_fact_f(-1), 1);
    EXPECT_EQ(cvu_fact_f(0), 1);
    EXPECT_EQ(cvu_fact_f(6), 720);
    EXPECT_EQ(cvu_fact_f(18), 6402373705728000.0);

    EXPECT_EQ(cvu_fact_i(-5), 1);
    EXPECT_EQ(cvu_fact_i(0), 1);
    EXPECT_EQ(cvu_fact_i(1), 1);
    // 12! is the last factorial that fits a 32-bit int. Beyond it the result is -1, which callers
    // must tell apart from a real value.
    EXPECT_EQ(cvu_fact_i(12), 479001600);
    EXPECT_EQ(cvu_fact_i(13), -1); // 13! does not fit in 32 bits
    EXPECT_EQ(cvu_fact_i(INT_MAX), -1);
}

TEST(GeoArc, PointOnArc)
{
    const double c[2] = {1, 2};
    double out[2];
    // The angle is in radians: (1 + 3 cos, 2 + 3 sin) at pi / 2 is (1, 5). The cosine of the
    // rounded kPi / 2 is not exactly 0, hence the tolerance.
    XlfUtilGeoFind2dPtOnArc(c, 3, kPi / 2, out);
    const double want[2] = {1, 5};
    EXPECT_TRUE(Near(out, want, 2, 1e-15));
    XlfUtilGeoFind2dPtOnArc(c, 2, kPi, out);
    const double want2[2] = {-1, 2};
    EXPECT_TRUE(Near(out, want2, 2, 1e-15));
}

// Start is brought into the first turn and end moves by the same amount, so end may pass 2 pi:
// -pi/2..pi/2 becomes 3pi/2..5pi/2. A start snapped to 0 shifts end too, which keeps the span.
TEST(GeoArc, ConfirmAnglesNormalisesThePair)
{
    struct {
        double start, end, ws, we;
    } cases[] = {
        {-kPi / 2, kPi / 2, 3 * kPi / 2, 5 * kPi / 2},
        {1e-7, 1, 0, 1 - 1e-7}, // start within 1e-6 of 0
        {-1e-7, 1, 0, 1 + 1e-7},
        {0, 10, 0, 2 * kPi}, // span at most a full turn
        {7, 8, 7 - 2 * kPi, 8 - 2 * kPi},
        {-3 * kPi, -2 * kPi, kPi, 2 * kPi},
        {2 * kPi, 3 * kPi, 0, kPi},
        {1, 2, 1, 2},
    };
    for (auto &c : cases) {
        double s = c.start, e = c.end;
        XlfUtilGeoConfirmAngles(&s, &e);
        EXPECT_NEAR(s, c.ws, 1e-12) << c.start << " " << c.end;
        EXPECT_NEAR(e, c.we, 1e-12) << c.start << " " << c.end;
    }
}

TEST(GeoArc, ConfirmAnglesEndsOnHugeAndNonFiniteStarts)
{
    // Adding 2 pi to -1e300 changes nothing: stepping would never end.
    double s = -1e300, e = -1e300;
    XlfUtilGeoConfirmAngles(&s, &e);
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, 2 * kPi);
    // Both angles began equal, so the zero span must survive exactly.
    EXPECT_EQ(e, s);

    double n = std::nan(""), ne = 1;
    XlfUtilGeoConfirmAngles(&n, &ne);
    // Getting this far is half the check: the call returned. The value stays NaN and is not
    // replaced by a plausible angle.
    EXPECT_TRUE(std::isnan(n));

    double i = -INFINITY, ie = 0;
    XlfUtilGeoConfirmAngles(&i, &ie);
    EXPECT_FALSE(std::isfinite(i));
}

// The x^2, y^2 and constant terms sit at 0, 2 and 5, the linear x term at 3. Kind 2 is b^2 x^2 +
// a^2 y^2 - a^2 b^2: for 0.5 and 0.25 that is 0.0625, 0.25, -0.015625, then divided by 0.25.
TEST(GeoConic, GeneralCoefficients)
{
    struct {
        int kind;
        double a, b;
        double want[6];
    } cases[] = {
        {2, 0.5, 0.25, {0.25, 0, 1, 0, 0, -0.0625}}, // scaled by the largest, 0.25
        {2, 2, 3, {9, 0, 4, 0, 0, -36}},             // largest not below 1: unscaled
        {3, 2, 0, {0, 0, 1, -2, 0, 0}},
        {4, 2, 3, {9, 0, -4, 0, 0, -36}},
        {2, 0, 0, {0, 0, 0, 0, 0, 0}}, // degenerate: nothing to scale by
    };
    for (auto &c : cases) {
        // The 7s make an element that was not written stand out, zeros included.
        double coef[6] = {7, 7, 7, 7, 7, 7};
        EXPECT_EQ(XlfUtilGeoDetGenCoeffs(c.kind, c.a, c.b, coef), 0);
        EXPECT_TRUE(Near(coef, c.want, 6, 1e-15)) << c.kind << " " << c.a << " " << c.b;
    }
    double coef[6] = {7, 7, 7, 7, 7, 7};
    // An unknown kind returns -21 and leaves the output as it was.
    EXPECT_EQ(XlfUtilGeoDetGenCoeffs(5, 1, 1, coef), -21);
    EXPECT_EQ(coef[0], 7);
}

// The return value is the divisor used, or 0 when nothing was divided because the largest
// magnitude is 0 or not below 1.
TEST(GeoConic, ScaleByLargestMagnitude)
{
    double a[3] = {0.5, -0.25, 0.1};
    EXPECT_EQ(XlfUtilGeoScaleCoeffs(3, a), 0.5);
    const double aw[3] = {1, -0.5, 0.2};
    EXPECT_TRUE(Near(a, aw, 3, 1e-15));

    double b[2] = {-0.2, 0.1};
    EXPECT_EQ(XlfUtilGeoScaleCoeffs(2, b), 0.2);
    // The divisor is the magnitude, 0.2, so signs are kept and the largest element becomes -1.
    const double bw[2] = {-1, 0.5};
    EXPECT_TRUE(Near(b, bw, 2, 1e-15));

    double c[2] = {2, 0.1};
    EXPECT_EQ(XlfUtilGeoScaleCoeffs(2, c), 0);
    EXPECT_EQ(c[0], 2);

    double z[2] = {0, -0.0};
    EXPECT_EQ(XlfUtilGeoScaleCoeffs(2, z), 0);
    EXPECT_TRUE(AllFinite(z, 2));
}

// Values close enough to their mean are all replaced by it and the result is 1; otherwise the
// array is left alone and the result is 0.
TEST(GeoPolyStat, ValuesNearTheirMean)
{
    double v[3] = {1, 1.000001, 0.999999};
    EXPECT_EQ(XlfUtilGeoCheckPolyStat(3, v), 1);
    for (double x : v) EXPECT_NEAR(x, 1.0, 1e-15);
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(v[1], v[2]);

    double w[2] = {1, 1.1};
    EXPECT_EQ(XlfUtilGeoCheckPolyStat(2, w), 0);
    EXPECT_EQ(w[1], 1.1);

    // With a count of 0 the null array must not be read.
    EXPECT_EQ(XlfUtilGeoCheckPolyStat(0, nullptr), 1);
}

TEST(GeoDirections, ParallelPerpendicularAndAngle)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, mx[3] = {-1, 0, 0};
    const double h = std::sqrt(0.5);
    const double d45[3] = {h, h, 0}, d135[3] = {-h, h, 0};
    const double zero[3] = {0, 0, 0};
    double s, c;

    // Opposite directions count as parallel. The last argument receives the sine of the angle,
    // here 0.
    EXPECT_EQ(XlfUtilGeoCheckParallel(x, mx, 1e-6, &s), 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(XlfUtilGeoCheckParallel(x, y, 1e-6, &s), 0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(XlfUtilGeoCheckParallel(x, d45, 1e-6, &s), 0);
    EXPECT_NEAR(s, h, 1e-15);

    EXPECT_EQ(XlfUtilGeoCheckPerpendicular(x, y, 1e-6, &c), 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(XlfUtilGeoCheckPerpendicular(x, x, 1e-6, &c), 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(XlfUtilGeoCheckPerpendicular(x, mx, 1e-6, &c), 0);

    // Opposite vectors give 0 and not pi, because the parallel case comes out as 0, yet 135
    // degrees is not folded back to 45.
    struct {
        const double *u, *v;
        double want;
    } cases[] = {
        {x, y, kPi / 2},        {x, mx, 0},   {x, x, 0}, {x, d45, kPi / 4},
        {x, d135, 3 * kPi / 4}, {zero, y, 0}, // a zero vector is parallel to everything: no NaN
    };
    for (auto &k : cases) EXPECT_NEAR(XlfUtilGeoVec3dAngle(k.u, k.v, 1e-6), k.want, 1e-15);

    // Nearly parallel within the tolerance counts as parallel.
    const double almost[3] = {1, 1e-9, 0};
    EXPECT_EQ(XlfUtilGeoVec3dAngle(x, almost, 1e-6), 0);
    // The cosine of 1e-9 rounds to 1, so an angle taken from the cosine alone would be 0. The
    // 1e-20 tolerance demands a result that keeps the small sine.
    EXPECT_NEAR(XlfUtilGeoVec3dAngle(x, almost, 1e-11), 1e-9, 1e-20);
}

} // namespace
