// Vector routines: operand orders, in-place forms, unitizing of degenerate vectors, point-line.
#include "math_test_util.h"
#include "xlf_math.h"

namespace {

// Runs the vector routines on small literal inputs and checks the results through Near, whose last
// argument is the tolerance: zero in the exact cases, 1e-15 or 1e-12 where a square root or
// division may round. The first tests fix conventions that a caller depends on, such as which
// operand is subtracted and which argument is overwritten. The later ones walk tables of cases
// through unitizing, truncation and point-line projection, with degenerate input beside ordinary
// input. The tests share no state, since each builds its own arrays.
TEST(VecConventions, DifferenceIsSecondMinusFirst)
{
    const double a[3] = {1, 2, 3}, b[3] = {4, 6, 8};
    double out[3], want[3] = {3, 4, 5};
    VEC_SUB(a, b, out);
    EXPECT_TRUE(Near(out, want, 3, 0));

    // The result overwrites the second operand, so this needs a writable copy of b.
    double bb[3] = {4, 6, 8};
    VEC_SUB_FROM(a, bb);
    EXPECT_TRUE(Near(bb, want, 3, 0));

    double o2[2], w2[2] = {3, 4};
    VEC_SUB_2D(a, b, o2);
    EXPECT_TRUE(Near(o2, w2, 2, 0));
    double b2[2] = {4, 6};
    VEC_SUB_FROM_2D(a, b2);
    EXPECT_TRUE(Near(b2, w2, 2, 0));
}

TEST(VecConventions, InPlaceFormsUpdateTheLastArgument)
{
    const double a[3] = {1, 2, 3};
    double b[3] = {4, 5, 6};
    VEC_ADD_INTO(a, b);
    const double sum[3] = {5, 7, 9};
    EXPECT_TRUE(Near(b, sum, 3, 0));

    double m[3] = {4, 5, 6};
    VEC_MUL_INTO(a, m);
    const double prod[3] = {4, 10, 18};
    EXPECT_TRUE(Near(m, prod, 3, 0));

    // b = a x b, computed from b before the call.
    const double x[3] = {1, 0, 0};
    double y[3] = {0, 1, 0};
    // The third component is x[0]*y[1] - x[1]*y[0] = 1. The new y[1] is 0, so storing it before
    // the third component is computed would give 0 there instead.
    VEC_CROSS_INTO(x, y);
    const double z[3] = {0, 0, 1};
    EXPECT_TRUE(Near(y, z, 3, 0));

    // An output may be an input.
    double c[3] = {0, 1, 0};
    // Here the output is the first operand: (0,1,0) x (1,0,0) has 0*0 - 1*1 = -1 as its third
    // component, which also needs the old c[1].
    VEC_CROSS(c, x, c);
    const double mz[3] = {0, 0, -1};
    EXPECT_TRUE(Near(c, mz, 3, 0));
}

TEST(VecConventions, ProductsLengthsAndDistances)
{
    const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
    EXPECT_DOUBLE_EQ(VEC_DOT_VALUE(a, b), 12);
    EXPECT_DOUBLE_EQ(VEC_DOT_2D_VALUE(a, b), -6);
    // The 2D cross product is a signed number, -5 - 8 = -13, equal to the third component of the
    // 3D product below.
    EXPECT_DOUBLE_EQ(VEC_CROSS_2D_VALUE(a, b), 1 * -5 - 2 * 4);
    double c[3];
    VEC_CROSS(a, b, c);
    const double cw[3] = {2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4};
    EXPECT_TRUE(Near(c, cw, 3, 0));

    const double p[3] = {3, 4, 12}, o[3] = {0, 0, 0};
    EXPECT_DOUBLE_EQ(VEC_MAG_VALUE(p), 13);
    EXPECT_DOUBLE_EQ(VEC_MAG_2D_VALUE(p), 5);
    // The two 3D distance routines get the points in opposite orders and must agree: sqrt(9 + 16 +
    // 144) = 13.
    EXPECT_DOUBLE_EQ(VEC_3D_DIST(o, p), 13);
    EXPECT_DOUBLE_EQ(XlfUtilGeoCompute3dDist(p, o), 13);
    EXPECT_DOUBLE_EQ(VEC_2D_DIST(p, o), 5);

    double s[3], s2[2];
    VEC_MUL_SCALAR(a, -2, s);
    const double sw[3] = {-2, -4, -6};
    EXPECT_TRUE(Near(s, sw, 3, 0));
    CvuMathVecScale(a, -2, s);
    EXPECT_TRUE(Near(s, sw, 3, 0));
    CvuMathVec2dScale(a, -2, s2);
    EXPECT_TRUE(Near(s2, sw, 2, 0));
}

TEST(VecConventions, CopiesOfEachWidth)
{
    const double src[5] = {1, 2, 3, 4, 5};
    // The zeros act as markers: after each of the fixed-width copies the next element must still
    // be 0, which shows that the copy was not too wide.
    double d[5] = {0, 0, 0, 0, 0};
    VEC_COPY_2D(src, d);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 0);
    VEC_COPY(src, d);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(d[3], 0);
    VEC_COPY_4D(src, d);
    EXPECT_EQ(d[3], 4);
    EXPECT_EQ(d[4], 0);
    VEC_N_COPY(src, d, 5);
    EXPECT_TRUE(Near(d, src, 5, 0));
    VEC_N_COPY(src + 1, d, -3); // a negative count copies nothing
    EXPECT_EQ(d[0], 1);
    double ov[5] = {1, 2, 3, 4, 5};
    // Source and destination overlap by four elements. A plain forward loop would read values it
    // had just written and spread the 1 over the whole array.
    VEC_N_COPY(ov, ov + 1, 4); // overlapping copy
    const double ow[5] = {1, 1, 2, 3, 4};
    EXPECT_TRUE(Near(ov, ow, 5, 0));
}

struct UnitCase {
    double in[3];
    double want[3];
};

// The return value stays 0 even when the vector collapses to zero, so a caller has to look at the
// vector itself to notice. The 2D form below reports that case with 1.
TEST(VecUnitize, UnitizesAndTurnsTinyVectorsToZero)
{
    const UnitCase cases[] = {
        {{3, 4, 0}, {0.6, 0.8, 0}},
        {{0, -2, 0}, {0, -1, 0}},
        {{0, 0, 1e-40}, {0, 0, 0}}, // length below 1e-37
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-30, 0, 0}, {1, 0, 0}},       // small but above the truncation
        {{1e-200, 1e-200, 0}, {0, 0, 0}}, // squares underflow: length zero
    };
    for (const UnitCase &c : cases) {
        double v[3] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(VEC_UNITIZE(v), 0);
        EXPECT_TRUE(Near(v, c.want, 3, 1e-15)) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
}

TEST(VecUnitize, TwoDimensionalZeroVectorReportsInsteadOfNaN)
{
    double v[2] = {3, -4};
    EXPECT_EQ(VEC_UNITIZE_2D(v), 0);
    const double w[2] = {0.6, -0.8};
    EXPECT_TRUE(Near(v, w, 2, 1e-15));

    double z[2] = {0, -0.0};
    EXPECT_EQ(VEC_UNITIZE_2D(z), 1);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[1], 0);

    // No zero test beyond a zero length: a tiny vector is still a direction.
    double t[2] = {0, 1e-200};
    // 1e-200 squared is below the double range, so a length taken from a plain sum of squares
    // would be zero here, as in the last 3D case above. The 2D routine must get a nonzero length
    // and return exactly (0, 1).
    EXPECT_EQ(VEC_UNITIZE_2D(t), 0);
    const double tw[2] = {0, 1};
    EXPECT_TRUE(Near(t, tw, 2, 0));
}

TEST(VecUnitize, MatrixRowsUnitizedOneByOne)
{
    // The middle row is zero: it has to stay zero and must not stop the third row, (0, 3, 4), from
    // becoming (0, 0.6, 0.8).
    double A[9] = {2, 0, 0, 0, 0, 0, 0, 3, 4};
    MAT_UNITIZE(A);
    const double want[9] = {1, 0, 0, 0, 0, 0, 0, 0.6, 0.8};
    EXPECT_TRUE(Near(A, want, 9, 1e-15));
}

TEST(VecUnitize, SnapRemovesNoiseBelowTenDigits)
{
    double v[3] = {1, 1e-12, 0};
    VEC_UNITIZE_SNAP(v);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 0.0);

    // Two nearly equal directions become the same one.
    double a[3] = {1, 1, 0}, b[3] = {1, 1 + 1e-13, 0};
    VEC_UNITIZE_SNAP(a);
    VEC_UNITIZE_SNAP(b);
    EXPECT_TRUE(Near(a, b, 3, 0));
    // Snapping must not cost unit length. A component of 0.70710678118... merely rounded to ten
    // decimals would put the length off by about 2e-11, far outside this tolerance.
    EXPECT_NEAR(VEC_MAG_VALUE(a), 1.0, 1e-15);

    double z[3] = {0, 0, 0};
    VEC_UNITIZE_SNAP(z);
    EXPECT_TRUE(AllFinite(z, 3));
    EXPECT_EQ(VEC_MAG_VALUE(z), 0.0);
}

TEST(VecTruncate, DoubleAndFloatThresholds)
{
    // The flag is both the expected return value and the choice of expected x: 0 if truncated,
    // otherwise the input unchanged. The case -1 shows that the magnitude is compared, not the
    // signed value.
    struct {
        double x;
        int truncated;
    } dcases[] = {{1e-38, 1}, {-1e-38, 1}, {0, 1}, {1e-36, 0}, {-1, 0}};
    for (auto c : dcases) {
        double x = c.x;
        EXPECT_EQ(TRUNCATE_D_TO_ZERO(&x), c.truncated) << c.x;
        EXPECT_EQ(x, c.truncated ? 0.0 : c.x);
    }
    struct {
        float x;
        int truncated;
    } fcases[] = {{1e-14f, 1}, {-5e-14f, 1}, {1e-12f, 0}, {1e-38f, 1}};
    for (auto c : fcases) {
        float x = c.x;
        EXPECT_EQ(TRUNCATE_F_TO_ZERO(&x), c.truncated) << c.x;
        EXPECT_EQ(x, c.truncated ? 0.0f : c.x);
    }
}

// The foot is the projection of p on the infinite line through a and b, and coincide is the
// expected return value of POINT_LINE_POINT.
struct LineCase {
    double p[3], a[3], b[3];
    double foot[3];
    int coincide;
    double dist;
};

TEST(VecPointLine, FootAndDistanceIncludingCoincidentEnds)
{
    const LineCase cases[] = {
        {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0, 1},
        {{5, 3, 4}, {0, 0, 0}, {-1, 0, 0}, {5, 0, 0}, 0, 5}, // beyond the segment
        {{0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 0, 0}, 0, 1},
        {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {1, 2, 3}, 0, 0},
        // a and b coincide: the line is the point a
        {{4, 6, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 1, 5},
        {{3, 4, 0}, {0, 0, 0}, {0, 0, 1e-40}, {0, 0, 0}, 1, 5},
    };
    for (const LineCase &c : cases) {
        double out[3];
        // The output point is filled in for both return values. With coincident ends it is a, so
        // (4,6,3) against (1,2,3) gives the distance sqrt(9 + 16) = 5.
        EXPECT_EQ(POINT_LINE_POINT(c.p, c.a, c.b, out), c.coincide);
        EXPECT_TRUE(Near(out, c.foot, 3, 1e-12));
        EXPECT_NEAR(POINT_LINE_DIST(c.p, c.a, c.b), c.dist, 1e-12);
    }
}

TEST(VecEqual, ExactWithinOneEMinusTwenty)
{
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 1e-21}, c[3] = {0, 1e-19, 0};
    EXPECT_EQ(CvuMathVec3dEqual(a, a), 1);
    EXPECT_EQ(CvuMathVec3dEqual(a, b), 1);
    EXPECT_EQ(CvuMathVec3dEqual(a, c), 0);
}

} // namespace
