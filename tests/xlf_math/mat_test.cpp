// 3x3 matrices: which product each routine forms, rotations in degrees, identity and scale
// tests, singular and near-singular input, the 2D mirror.
#include "math_test_util.h"
#include "xlf_math.h"

#include <array>
#include <functional>

namespace {

// Matrices are nine doubles stored row by row: element (r, c) is at 3 * r + c.
const double kI[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Two matrices that do not commute, with their products worked out by hand.
const double kA[9] = {1, 2, 0, 0, 1, 3, 4, 0, 1};
const double kB[9] = {2, 0, 1, 1, 3, 0, 0, 1, 2};
// Row 0 of A B is 1 * (2, 0, 1) + 2 * (1, 3, 0) = (4, 6, 1); row 0 of B A is 2 * (1, 2, 0) + 1 *
// (4, 0, 1) = (6, 4, 1). Small integers keep the products exact, so they can be compared with
// tolerance 0.
const double kAB[9] = {4, 6, 1, 1, 6, 6, 8, 1, 6};
const double kBA[9] = {6, 4, 1, 1, 5, 9, 8, 1, 5};

// The argument order does not tell the product order: MAT_MUL(A, B) forms B A and CVU_MAT_MUL(A,
// B) forms A B. Swapping one routine for the other reverses the order of the transforms.
TEST(MatProducts, MatMulAppliesTheSecondAfterTheFirst)
{
    double Q[9];
    MAT_MUL(kA, kB, Q);
    EXPECT_TRUE(Near(Q, kBA, 9, 0));
    CVU_MAT_MUL(kA, kB, Q);
    EXPECT_TRUE(Near(Q, kAB, 9, 0));
    // This yields A B itself, not B^T A^T, which is the transpose of A B.
    MAT_TRANS_MUL_TRANS(kA, kB, Q);
    EXPECT_TRUE(Near(Q, kAB, 9, 0));

    // A rotation about Z and a scaling: MAT_MUL gives B A, CVU_MAT_MUL gives A B.
    double Rz[9];
    MAT_COPY(kI, Rz);
    MAT_ROT_ABOUT_Z(Rz, 90);
    const double S[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    // A scaling on the left multiplies rows, so row 0 of the rotation, (0, 1, 0), becomes (0, 2,
    // 0). On the right it multiplies columns and the same row becomes (0, 3, 0).
    const double SRz[9] = {0, 2, 0, -3, 0, 0, 0, 0, 4};
    const double RzS[9] = {0, 3, 0, -2, 0, 0, 0, 0, 4};
    MAT_MUL(Rz, S, Q);
    EXPECT_TRUE(Near(Q, SRz, 9, 1e-15));
    CVU_MAT_MUL(Rz, S, Q);
    EXPECT_TRUE(Near(Q, RzS, 9, 1e-15));
}

// Neither matrix is symmetric and they do not commute, so a swapped operand or a missed transpose
// changes the result. The _INTO forms overwrite their second argument, which is why those cases
// first load B into q.
TEST(MatProducts, TransposedFormsAndInPlaceForms)
{
    double At[9], Bt[9];
    MAT_GET_TPOSE(kA, At);
    MAT_GET_TPOSE(kB, Bt);
    const double AtWant[9] = {1, 0, 4, 2, 1, 0, 0, 3, 1};
    // The transposes feed the expected values below, so one is first checked against a
    // hand-written result.
    EXPECT_TRUE(Near(At, AtWant, 9, 0));

    // Expected products come from CVU_MAT_MUL, whose order the previous test pins down against
    // kAB.
    auto ordinary = [](const double *X, const double *Y) {
        std::array<double, 9> q;
        CVU_MAT_MUL(X, Y, q.data());
        return q;
    };
    struct Case {
        const char *name;
        std::function<void(double *)> run; // writes the routine's result
        std::array<double, 9> want;
    };
    const Case cases[] = {
        {"MAT_TRANS_MUL = B A^T", [](double *q) { MAT_TRANS_MUL(kA, kB, q); }, ordinary(kB, At)},
        {"MAT_MUL_TRANS = B^T A", [](double *q) { MAT_MUL_TRANS(kA, kB, q); }, ordinary(Bt, kA)},
        {"MAT_MUL_INTO: B = B A",
         [](double *q) {
             MAT_COPY(kB, q);
             MAT_MUL_INTO(kA, q);
         },
         ordinary(kB, kA)},
        {"MAT_MUL_TRANS_INTO: B = B^T A",
         [](double *q) {
             MAT_COPY(kB, q);
             MAT_MUL_TRANS_INTO(kA, q);
         },
         ordinary(Bt, kA)},
        {"CVU_MAT_MUL_INTO: B = A B",
         [](double *q) {
             MAT_COPY(kB, q);
             CVU_MAT_MUL_INTO(kA, q);
         },
         ordinary(kA, kB)},
        {"CVU_MAT_MUL_CC_INTO: B = A^T B",
         [](double *q) {
             MAT_COPY(kB, q);
             CVU_MAT_MUL_CC_INTO(kA, q);
         },
         ordinary(At, kB)},
        {"CVU_MAT_MUL_RR_INTO: B = A B^T",
         [](double *q) {
             MAT_COPY(kB, q);
             CVU_MAT_MUL_RR_INTO(kA, q);
         },
         ordinary(kA, Bt)},
        {"CVU_MAT_MUL_TPOSE_INTO: B = (A B)^T",
         [](double *q) {
             MAT_COPY(kB, q);
             CVU_MAT_MUL_TPOSE_INTO(kA, q);
         },
         [] {
             std::array<double, 9> t;
             MAT_GET_TPOSE(kAB, t.data());
             return t;
         }()},
        {"MAT_MUL output aliasing its first operand",
         [](double *q) {
             MAT_COPY(kA, q);
             // Here q is both an input and the output. Storing elements while the old ones are
             // still needed would spoil the later sums.
             MAT_MUL(q, kB, q);
         },
         ordinary(kB, kA)},
        {"MAT_GET_TPOSE in place",
         [](double *q) {
             MAT_COPY(kA, q);
             // Swapping in place must keep both elements of a pair: writing (0, 1) before saving
             // it would lose the value meant for (1, 0).
             MAT_GET_TPOSE(q, q);
         },
         [] {
             std::array<double, 9> t;
             MAT_GET_TPOSE(kA, t.data());
             return t;
         }()},
    };
    for (const Case &c : cases) {
        double q[9];
        c.run(q);
        EXPECT_TRUE(Near(q, c.want.data(), 9, 0)) << c.name;
    }
}

// The subtraction runs second minus first: MAT_SUB(A, B, Q) gives B - A, so element 0 is 2 - 1 =
// 1. MAT_SUB_FROM likewise takes its first argument away from the second.
TEST(MatProducts, SumsDifferencesAndScalar)
{
    double Q[9], want[9];
    MAT_SUB(kA, kB, Q);
    for (int i = 0; i < 9; i++) want[i] = kB[i] - kA[i];
    EXPECT_TRUE(Near(Q, want, 9, 0));
    MAT_COPY(kB, Q);
    MAT_SUB_FROM(kA, Q);
    // want still holds B - A from the loop above; the in-place form has to match it.
    EXPECT_TRUE(Near(Q, want, 9, 0));
    MAT_ADD(kA, kB, Q);
    for (int i = 0; i < 9; i++) want[i] = kA[i] + kB[i];
    EXPECT_TRUE(Near(Q, want, 9, 0));
    MAT_COPY(kB, Q);
    MAT_ADD_INTO(kA, Q);
    EXPECT_TRUE(Near(Q, want, 9, 0));
    MAT_COPY(kA, Q);
    // Halving is exact in binary, so tolerance 0 still holds.
    MAT_MUL_SCALAR(Q, -0.5);
    for (int i = 0; i < 9; i++) want[i] = -0.5 * kA[i];
    EXPECT_TRUE(Near(Q, want, 9, 0));
}

struct RotCase {
    // A function pointer lets one loop run the rotations about the three axes.
    void (*rot)(double *, double);
    double deg;
    double rows[9];
};

// Each row is the image of one axis for row vectors: 90 degrees about Z sends x to y, so row 0 is
// (0, 1, 0), and y to -x, so row 1 is (-1, 0, 0).
TEST(MatRotations, DegreesAndRowLayout)
{
    const RotCase cases[] = {
        {MAT_ROT_ABOUT_Z, 90, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {MAT_ROT_ABOUT_X, 90, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {MAT_ROT_ABOUT_Y, 90, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
        {MAT_ROT_ABOUT_Z, 180, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
        {MAT_ROT_ABOUT_X, -90, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {MAT_ROT_ABOUT_Y, 360, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const RotCase &c : cases) {
        double A[9];
        // The rotation is multiplied onto what A already holds, so A must start as the identity to
        // show the bare rotation.
        MAT_COPY(kI, A);
        c.rot(A, c.deg);
        EXPECT_TRUE(Near(A, c.rows, 9, 1e-15)) << c.deg;
        EXPECT_EQ(MAT_IS_ORTHOGONAL(A), 1);
    }
    // The rotation is applied before the matrix: A = Rz A.
    double S[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    MAT_ROT_ABOUT_Z(S, 90);
    // Row 0 of Rz picks row 1 of S, giving (0, 3, 0). The opposite order would give (0, 2, 0).
    const double RzS[9] = {0, 3, 0, -2, 0, 0, 0, 0, 4};
    EXPECT_TRUE(Near(S, RzS, 9, 1e-15));
    // Thirty degrees, not thirty radians.
    double R[9];
    MAT_COPY(kI, R);
    MAT_ROT_ABOUT_Z(R, 30);
    EXPECT_NEAR(R[0], std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(R[1], 0.5, 1e-15);
}

TEST(MatTests, DeterminantAndOrthogonality)
{
    // 1 * (1 * 1 - 3 * 0) - 2 * (0 * 1 - 3 * 4) = 1 + 24 = 25.
    EXPECT_DOUBLE_EQ(MAT_DETERMINANT(kA), 25);
    // A reflection has determinant -1 and still passes, so a result of 1 does not prove that the
    // matrix is a rotation.
    struct {
        double m[9];
        int ortho;
    } cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},        {{-1, 0, 0, 0, 1, 0, 0, 0, 1}, 1}, // a reflection
        {{1, 0, 0, 0, 1, 0, 0, 0, 1.000009}, 1},                                    // within 1e-5
        {{1, 0, 0, 0, 1, 0, 0, 0, 1.00002}, 0},  {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},  // singular
        {{1, 0, 0, 0, 1, 0, 0, 0, 1e-12}, 0}, // nearly singular
        {{1, 2, 3, 2, 4, 6, 0, 0, 1}, 0},     // dependent rows
    };
    for (auto &c : cases) EXPECT_EQ(MAT_IS_ORTHOGONAL(c.m), c.ortho) << c.m[8];
}

// Off-diagonal elements do not count, so a result of 1 means a true identity only for a matrix
// already known to be a rotation. A shear with 0.5 off the diagonal passes.
TEST(MatTests, IdentityTestLooksAtTheDiagonal)
{
    double shear[9] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(MAT_IS_UNIT(shear), 1);
    EXPECT_EQ(shear[1], 0.5); // left unchanged

    double near[9] = {1 + 1e-15, 0, 0, 0, 1, 0, 0, 0, 1};
    // There is no tolerance on the diagonal: 1e-15 too much is refused, and the element is not
    // snapped to 1.
    EXPECT_EQ(MAT_IS_UNIT(near), 0);
    EXPECT_EQ(near[0], 1 + 1e-15);

    double rot[9];
    MAT_COPY(kI, rot);
    MAT_ROT_ABOUT_X(rot, 1);
    EXPECT_EQ(MAT_IS_UNIT(rot), 0);

    double zero[9] = {0};
    EXPECT_EQ(MAT_IS_UNIT(zero), 0);
}

TEST(MatTests, ElementwiseEqualityWithinOneMillionth)
{
    double B[9];
    MAT_COPY(kA, B);
    B[4] += 9e-7;
    EXPECT_EQ(CvuMathMatrixEqual(kA, B), 1);
    // The two steps add up to 1.1e-6, just over the limit.
    B[4] += 2e-7;
    EXPECT_EQ(CvuMathMatrixEqual(kA, B), 0);
}

// The scale is the length of row 0, and the return value tells whether the matrix left in B is
// orthogonal. With unequal rows B is still divided but the result is 0.
TEST(MatScale, FactorOutOneScale)
{
    struct Case {
        double a[9];
        double s;
        double b[9];
        int ortho;
    };
    const double e = 1 + 1e-11;
    // In the last case s reports 1e-25 although B keeps the undivided input, so B = A / s cannot
    // be assumed when the result is 0.
    const Case cases[] = {
        {{2, 0, 0, 0, 2, 0, 0, 0, 2}, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
        // within 1e-10 of 1: s snaps to 1 and the matrix is not divided
        {{e, 0, 0, 0, e, 0, 0, 0, e}, 1, {e, 0, 0, 0, e, 0, 0, 0, e}, 1},
        // a scaled rotation
        {{0, 3, 0, -3, 0, 0, 0, 0, 3}, 3, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1},
        // rows of unequal lengths: row 0 sets the scale, the result is not orthogonal
        {{2, 0, 0, 0, 4, 0, 0, 0, 2}, 2, {1, 0, 0, 0, 2, 0, 0, 0, 1}, 0},
        // a zero first row cannot give a scale: nothing is divided
        {{0, 0, 0, 0, 1, 0, 0, 0, 1}, 0, {0, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
        {{1e-25, 0, 0, 0, 1e-25, 0, 0, 0, 1e-25},
         1e-25,
         {1e-25, 0, 0, 0, 1e-25, 0, 0, 0, 1e-25},
         0},
    };
    for (const Case &c : cases) {
        // s starts at -1 so that a reported scale of 0 is known to have been written.
        double s = -1, B[9];
        EXPECT_EQ(MAT_FACTOR_OUT_SCALE(c.a, &s, B), c.ortho) << c.s;
        EXPECT_EQ(s, c.s);
        EXPECT_TRUE(Near(B, c.b, 9, 1e-15)) << c.s;
    }
    // In place.
    double A[9] = {0, 5, 0, -5, 0, 0, 0, 0, 5}, s;
    EXPECT_EQ(MAT_FACTOR_OUT_SCALE(A, &s, A), 1);
    const double R[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(Near(A, R, 9, 0));
}

// Each row is divided by its own length, here 2, 3 and 4, so a matrix with unequal row scales can
// still reduce to a rotation.
TEST(MatScale, FactorOutThreeScales)
{
    const double A[9] = {0, 2, 0, -3, 0, 0, 0, 0, 4};
    double s[3], B[9];
    EXPECT_EQ(MAT_FACTOR_OUT_3SCALES(A, s, B), 1);
    const double sw[3] = {2, 3, 4}, R[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(Near(s, sw, 3, 0));
    EXPECT_TRUE(Near(B, R, 9, 0));

    const double Z[9] = {1, 0, 0, 0, 0, 0, 0, 0, 1}; // a zero row stays as it is
    // Dividing the zero row by its length would give NaN, and the row also keeps the matrix from
    // being orthogonal, hence 0.
    EXPECT_EQ(MAT_FACTOR_OUT_3SCALES(Z, s, B), 0);
    EXPECT_TRUE(Near(B, Z, 9, 0));
    EXPECT_TRUE(AllFinite(B, 9));
}

// Both cases fit row 2 = a, row 0 = b x a and row 1 = row 2 x row 0.
TEST(MatPlane, NormalToPlaneRows)
{
    const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
    double M[9];
    CVU_NORMAL_TO_PLANE(a, b, M);
    const double want[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    EXPECT_TRUE(Near(M, want, 9, 0));
    const double a2[3] = {2, 0, 0}; // not normalised
    CVU_NORMAL_TO_PLANE(a2, b, M);
    // Nothing is normalised: doubling a doubles rows 0 and 2 and multiplies row 1 by four. Unit,
    // perpendicular inputs are needed to get a rotation.
    const double want2[9] = {0, 0, -2, 0, 4, 0, 2, 0, 0};
    EXPECT_TRUE(Near(M, want2, 9, 0));
}

struct MirrorCase {
    // p is a point on the line, d its direction, x the point to mirror and image where it must
    // land.
    double p[3], d[3], x[3], image[3];
};

// The direction need not be a unit vector: (0, -3, 0) describes the line x = 2, and 5 goes to 2 *
// 2 - 5 = -1.
TEST(MatMirror, MirrorThroughALine)
{
    const MirrorCase cases[] = {
        {{0, 1, 0}, {1, 0, 5}, {3, 5, 0}, {3, -3, 0}},  // line y = 1; z of d ignored
        {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}},   // the diagonal
        {{2, 0, 0}, {0, -3, 0}, {5, 7, 2}, {-1, 7, 2}}, // line x = 2; z kept
        {{4, 4, 0}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},   // zero direction: no change
    };
    for (const MirrorCase &c : cases) {
        // The routine gets a writable copy, so a change to the direction can be detected
        // afterwards.
        double d[3] = {c.d[0], c.d[1], c.d[2]};
        // The 9s expose any element the routine fails to set, above all in the zero-direction
        // case.
        double M[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9}, t[3] = {9, 9, 9};
        MAT_MIRROR_THRU_LINE_2D(c.p, d, M, t);
        EXPECT_TRUE(Near(d, c.d, 3, 0)); // the direction is not changed
        // x maps to M x + t: the column form of a transform whose rotation is M.
        double T[12], q[3];
        MAT_COPY(M, T);
        VEC_COPY(t, T + 9);
        CVU_POINT_TRANSFORM_TPOSE(c.x, T, q);
        EXPECT_TRUE(Near(q, c.image, 3, 1e-14)) << c.x[0] << " " << c.x[1];
    }
    double M[9], t[3];
    double d0[3] = {0, 0, 0};
    const double p[3] = {4, 4, 0}, zero[3] = {0, 0, 0};
    MAT_MIRROR_THRU_LINE_2D(p, d0, M, t);
    // The mirrored points above were compared within 1e-14; with no direction, M and t must be the
    // exact identity and zero.
    EXPECT_TRUE(Near(M, kI, 9, 0));
    EXPECT_TRUE(Near(t, zero, 3, 0));
}

} // namespace
