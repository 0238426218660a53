// Transforms: the 4x3 row form, its column (_TPOSE) reading and the 3x4 TRF_ form agree on the
// same placement; combining and inverting round-trip; identity tests per layout; 4x4 products.
#include "math_test_util.h"
#include "xlf_math.h"

#include <vector>

namespace {

const double kI[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A placement given by its rotation rows R (row form q = p R + t) and translation t.
struct Placement {
    // Printed with a failed check to tell the cases apart.
    const char *name;
    double R[9];
    double t[3];
};

// Fills the twelve doubles of the 4x3 form: the rotation rows at 0 to 8, the translation at 9 to
// 11.
void RowForm(const Placement &pl, double *T)
{
    MAT_COPY(pl.R, T);
    VEC_COPY(pl.t, T + 9);
}

// The same placement for the column-form readers: rows of R^T, then t.
void ColumnForm(const Placement &pl, double *T)
{
    // The column-form reader computes M p + t. With M = R^T that equals p R + t, so both forms
    // move a point alike.
    MAT_GET_TPOSE(pl.R, T);
    VEC_COPY(pl.t, T + 9);
}

// The same placement as a 3x4 transform: [R^T | t].
void TrfForm(const Placement &pl, double *T)
{
    for (int r = 0; r < 3; r++) {
        // The index 3 * c + r reads R transposed. Each group of four ends with one translation
        // component, which puts t at 3, 7 and 11.
        for (int c = 0; c < 3; c++) T[4 * r + c] = pl.R[3 * c + r];
        T[4 * r + 3] = pl.t[r];
    }
}

// A point through a 3x4 transform, using the factoring that hands out its parts.
void ApplyTrf(const double *T, const double *p, double *q)
{
    double s, R[9], t[3];
    // The factoring divides the scale out of R, so s has to be multiplied back below before t is
    // added. Leaving it out would pass for rigid placements and fail for scaled ones.
    TRF_FACTOR_UNUSED(T, &s, R, t);
    CVU_POINT_ROTATE_TPOSE(p, R, q);
    for (int i = 0; i < 3; i++) q[i] = s * q[i] + t[i];
}

Placement Rotated(const char *name, double rx, double ry, double rz, double tx, double ty,
                  double tz)
{
    Placement pl{name, {}, {tx, ty, tz}};
    // Each rotation is multiplied onto the matrix already there, so it starts as the identity.
    // Rotations about different axes do not commute: reordering the calls gives another placement.
    MAT_COPY(kI, pl.R);
    MAT_ROT_ABOUT_X(pl.R, rx);
    MAT_ROT_ABOUT_Y(pl.R, ry);
    MAT_ROT_ABOUT_Z(pl.R, rz);
    return pl;
}

// The inverse of a rigid placement: rotation transposed, translation -(t R^T).
void Invert(const double *T, double *Ti)
{
    double Rt[9], t[3];
    // The transpose is the inverse only for a pure rotation. With a scale s in R, the product R
    // R^T would be s^2 times the identity and the round trip would fail.
    MAT_GET_TPOSE(T, Rt);
    // From q = p R + t follows p = q R^T - t R^T. This forms t R^T, and the sign is applied when
    // it is stored.
    CVU_POINT_ROTATE(T + 9, Rt, t);
    MAT_COPY(Rt, Ti);
    VEC_MUL_SCALAR(t, -1, Ti + 9);
}

// The images are worked out by hand. For "rot x 90", (1, 2, 3) R = (1, -3, 2), and adding (0, 5,
// -1) gives (1, 2, 1).
struct PointCase {
    Placement pl;
    double p[3];
    double q[3];
};

// One placement is written in three layouts, and each reader must send p to the same q. Giving a
// layout to the wrong reader would still run, but turn the point the other way.
TEST(TformForms, SamePointThroughEachForm)
{
    const PointCase cases[] = {
        {{"rot z 90", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {10, 0, 0}}, {1, 0, 0}, {10, 1, 0}},
        {{"rot x 90", {1, 0, 0, 0, 0, 1, 0, -1, 0}, {0, 5, -1}}, {1, 2, 3}, {1, 2, 1}},
        {{"rot y 90", {0, 0, -1, 0, 1, 0, 1, 0, 0}, {1, 1, 1}}, {1, 2, 3}, {4, 3, 0}},
        {{"translation only", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, -2, -3}}, {1, 2, 3}, {0, 0, 0}},
        {{"half turn about z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 7}}, {2, 3, 4}, {-2, -3, 11}},
    };
    for (const PointCase &c : cases) {
        double T43[12], Tcol[12], T34[12], q[3];
        RowForm(c.pl, T43);
        ColumnForm(c.pl, Tcol);
        TrfForm(c.pl, T34);

        CVU_POINT_TRANSFORM(c.p, T43, q);
        EXPECT_TRUE(Near(q, c.q, 3, 1e-14)) << c.pl.name << " row form";
        CVU_POINT_TRANSFORM_TPOSE(c.p, Tcol, q);
        EXPECT_TRUE(Near(q, c.q, 3, 1e-14)) << c.pl.name << " column form";
        ApplyTrf(T34, c.p, q);
        EXPECT_TRUE(Near(q, c.q, 3, 1e-14)) << c.pl.name << " 3x4 form";

        // The in-place routines take the transform first and overwrite the point, so they work on
        // a copy, which is loaded again before the second call.
        double r[3] = {c.p[0], c.p[1], c.p[2]};
        CVU_TRANSFORM_POINT(T43, r);
        EXPECT_TRUE(Near(r, c.q, 3, 1e-14)) << c.pl.name << " in place";
        VEC_COPY(c.p, r);
        CVU_TRANSFORM_POINT_TPOSE(Tcol, r);
        EXPECT_TRUE(Near(r, c.q, 3, 1e-14)) << c.pl.name << " in place, column form";
    }
}

TEST(TformForms, RowAndColumnReadingsOfOneLayoutDiffer)
{
    // The same twelve doubles read both ways: q = p R + t against q = R p + t.
    const double T[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0};
    const double p[3] = {1, 0, 0};
    double q[3];
    CVU_POINT_TRANSFORM(p, T, q);
    const double row[3] = {10, 1, 0};
    EXPECT_TRUE(Near(q, row, 3, 0));
    // R p picks the first column of R, (0, -1, 0), where p R picked the first row, (0, 1, 0). For
    // a rotation the wrong reading is the inverse rotation, so lengths still look right.
    CVU_POINT_TRANSFORM_TPOSE(p, T, q);
    const double col[3] = {10, -1, 0};
    EXPECT_TRUE(Near(q, col, 3, 0));

    // The rotate routines leave out the translation: the 10 in x is gone.
    CVU_POINT_ROTATE(p, T, q);
    const double rr[3] = {0, 1, 0};
    EXPECT_TRUE(Near(q, rr, 3, 0));
    double r[3] = {1, 0, 0};
    CVU_ROTATE_POINT_TPOSE(T, r);
    const double rc[3] = {0, -1, 0};
    EXPECT_TRUE(Near(r, rc, 3, 0));
    VEC_COPY(p, r);
    CVU_ROTATE_POINT(T, r);
    EXPECT_TRUE(Near(r, rr, 3, 0));
}

// No hand-made results here: the three forms are checked against each other at angles where no
// sine or cosine pattern hides a swapped index.
TEST(TformForms, GeneralRotationsAgreeAcrossForms)
{
    const Placement pls[] = {
        Rotated("x30 y45 z60", 30, 45, 60, 1.5, -2, 3),
        Rotated("x-120 z17", -120, 0, 17, 0, 0, 0),
        Rotated("y200", 0, 200, 0, -1000, 1e-3, 42),
    };
    const double pts[][3] = {{1, 2, 3}, {-4, 0.5, 9}, {0, 0, 0}};
    for (const Placement &pl : pls) {
        double T43[12], Tcol[12], T34[12];
        RowForm(pl, T43);
        ColumnForm(pl, Tcol);
        TrfForm(pl, T34);
        for (const auto &p : pts) {
            double a[3], b[3], c[3];
            CVU_POINT_TRANSFORM(p, T43, a);
            CVU_POINT_TRANSFORM_TPOSE(p, Tcol, b);
            ApplyTrf(T34, p, c);
            EXPECT_TRUE(Near(a, b, 3, 1e-12)) << pl.name;
            EXPECT_TRUE(Near(a, c, 3, 1e-12)) << pl.name;
            // A rigid placement keeps distances from its origin image.
            const double origin[3] = {0, 0, 0};
            double o[3];
            // The origin lands on the translation, so the distance from o to a must equal the
            // length of p whatever the rotation.
            CVU_POINT_TRANSFORM(origin, T43, o);
            EXPECT_NEAR(VEC_3D_DIST(o, a), VEC_MAG_VALUE(p), 1e-12) << pl.name;
        }
    }
}

// The combination must equal T1 followed by T2: p R1 R2 + (t1 R2 + t2). The first translation is
// turned by the second rotation, and the second is added unchanged.
TEST(TformCombine, FirstThenSecond)
{
    const Placement p1 = Rotated("first", 10, 20, 30, 1, 2, 3);
    const Placement p2 = Rotated("second", -40, 0, 75, -5, 0, 8);
    double T1[12], T2[12], U[12];
    RowForm(p1, T1);
    RowForm(p2, T2);
    EXPECT_EQ(CvuMathTformCombine(T1, 1.0, T2, 1.0, U), 1);
    const double pts[][3] = {{0, 0, 0}, {1, 0, 0}, {3, -7, 2.5}};
    for (const auto &p : pts) {
        double a[3], b[3];
        CVU_POINT_TRANSFORM(p, T1, a);
        CVU_TRANSFORM_POINT(T2, a);
        CVU_POINT_TRANSFORM(p, U, b);
        EXPECT_TRUE(Near(a, b, 3, 1e-12));
    }
    // The order matters.
    double V[12];
    CvuMathTformCombine(T2, 1.0, T1, 1.0, V);
    // This compares the nine rotation elements within 1e-6, so the two orders must differ in
    // rotation and not just in translation.
    EXPECT_EQ(CvuMathMatrixEqual(U, V), 0);
}

// The tolerance is 1e-11 because case "c" has translations up to 2e4, where neighbouring doubles
// are already about 3.6e-12 apart.
TEST(TformCombine, InverseRoundTrips)
{
    const Placement pls[] = {
        Rotated("a", 30, 45, 60, 1.5, -2, 3),
        Rotated("b", 0, 0, 90, 10, 0, 0),
        Rotated("c", -170, 33, 5, -1e4, 2e4, 0.25),
    };
    double Id[12];
    CvuMathUnitizeXformMatrix(Id);
    for (const Placement &pl : pls) {
        double T[12], Ti[12], U[12];
        RowForm(pl, T);
        Invert(T, Ti);
        EXPECT_EQ(CvuMathTformCombine(T, 1.0, Ti, 1.0, U), 1) << pl.name;
        EXPECT_TRUE(Near(U, Id, 12, 1e-11)) << pl.name << " T then inverse";
        // The inverse has to work from both sides. The translation takes a different path in each
        // order, so one passing does not cover the other.
        EXPECT_EQ(CvuMathTformCombine(Ti, 1.0, T, 1.0, U), 1) << pl.name;
        EXPECT_TRUE(Near(U, Id, 12, 1e-11)) << pl.name << " inverse then T";

        const double p[3] = {7, -3, 2};
        double q[3];
        CVU_POINT_TRANSFORM(p, T, q);
        CVU_TRANSFORM_POINT(Ti, q);
        EXPECT_TRUE(Near(q, p, 3, 1e-11)) << pl.name << " point round trip";

        // The same round trip through the 3x4 form of the inverse.
        Placement inv{"inv", {}, {Ti[9], Ti[10], Ti[11]}};
        // The inverse is already in row form, so its rotation is copied as it stands; TrfForm does
        // the transposing.
        MAT_COPY(Ti, inv.R);
        double T34[12];
        TrfForm(inv, T34);
        // q was carried back to p by the in-place call above, so it has to be transformed again
        // before the 3x4 inverse is applied.
        CVU_POINT_TRANSFORM(p, T, q);
        double r[3];
        ApplyTrf(T34, q, r);
        EXPECT_TRUE(Near(r, p, 3, 1e-11)) << pl.name << " 3x4 inverse";
    }
}

// A weight multiplies the rotation but not the translation of its own transform. The first
// rotation has an effective scale of 3 * 0.5 = 1.5 and the combined one 1.5 * 2 = 3, while t1 is
// doubled by passing through the second transform and t2 stays as given.
TEST(TformCombine, ScalesOfRotationsAndWeights)
{
    // T1 carries a scale of 3 in its rotation and is weighted 0.5; T2 is scaled by 2.
    Placement p1 = Rotated("scaled", 0, 0, 30, 1, 1, 0);
    MAT_MUL_SCALAR(p1.R, 3);
    const Placement p2 = Rotated("second", 90, 0, 0, 0, 0, 4);
    double T1[12], T2[12], U[12];
    RowForm(p1, T1);
    RowForm(p2, T2);
    // The result is 1 although neither rotation has unit scale: a uniform scale does not count as
    // degenerate.
    EXPECT_EQ(CvuMathTformCombine(T1, 0.5, T2, 2.0, U), 1);
    const double p[3] = {2, -1, 5};
    // Expected: ((0.5 p R1) + t1) (2 R2) + t2.
    double a[3], R1h[9], R2d[9];
    MAT_COPY(p1.R, R1h);
    MAT_MUL_SCALAR(R1h, 0.5);
    MAT_COPY(p2.R, R2d);
    MAT_MUL_SCALAR(R2d, 2.0);
    // The steps must keep this order: adding t1 after the second rotation would leave it unturned
    // and undoubled.
    CVU_POINT_ROTATE(p, R1h, a);
    VEC_ADD_INTO(p1.t, a);
    CVU_ROTATE_POINT(R2d, a);
    VEC_ADD_INTO(p2.t, a);
    double b[3];
    CVU_POINT_TRANSFORM(p, U, b);
    EXPECT_TRUE(Near(a, b, 3, 1e-12));
}

// The output may share memory with either input. Tolerance 0 asks for the same numbers as with a
// separate output, so no operand element may be overwritten while it is still needed.
TEST(TformCombine, ResultMayBeEitherOperand)
{
    double T1[12], T2[12], want[12];
    RowForm(Rotated("a", 10, 0, 20, 1, 2, 3), T1);
    RowForm(Rotated("b", 0, 50, 0, 4, 5, 6), T2);
    CvuMathTformCombine(T1, 1.0, T2, 1.0, want);

    double U[12];
    CvuMathTformCopy(T1, U);
    CvuMathTformCombine(U, 1.0, T2, 1.0, U);
    EXPECT_TRUE(Near(U, want, 12, 0));
    CvuMathTformCopy(T2, U);
    CvuMathTformCombine(T1, 1.0, U, 1.0, U);
    EXPECT_TRUE(Near(U, want, 12, 0));
}

// A result of 0 is a report and not a refusal: U is filled in regardless. It does not mean
// singular either, since diag(1, 2, 3) can be inverted and is reported for its unequal scales.
TEST(TformCombine, DegenerateRotationsAreReportedNotDivided)
{
    double T2[12];
    RowForm(Rotated("b", 0, 0, 45, 1, 0, 0), T2);
    struct {
        const char *name;
        double R[9];
    } cases[] = {
        {"zero rotation", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"flat rotation", {1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"nearly singular", {1, 0, 0, 0, 1, 0, 0, 1, 1e-13}},
        {"unequal scales", {1, 0, 0, 0, 2, 0, 0, 0, 3}},
    };
    for (auto &c : cases) {
        double T1[12], U[12];
        MAT_COPY(c.R, T1);
        T1[9] = 1;
        T1[10] = 2;
        T1[11] = 3;
        EXPECT_EQ(CvuMathTformCombine(T1, 1.0, T2, 1.0, U), 0) << c.name;
        EXPECT_TRUE(AllFinite(U, 12)) << c.name;
        // The degenerate transform is tried in both positions, since each operand has to be
        // checked.
        EXPECT_EQ(CvuMathTformCombine(T2, 1.0, T1, 1.0, U), 0) << c.name;
        EXPECT_TRUE(AllFinite(U, 12)) << c.name;
        // The combination is still formed: points go through both transforms.
        double p[3] = {1, 1, 1}, a[3], b[3];
        // U now holds the second combination, T2 followed by T1, so the point goes through T2
        // first.
        CVU_POINT_TRANSFORM(p, T2, a);
        CVU_TRANSFORM_POINT(T1, a);
        CVU_POINT_TRANSFORM(p, U, b);
        EXPECT_TRUE(Near(a, b, 3, 1e-12)) << c.name;
    }
}

// The scale is taken out of the rotation part and the translation is copied undivided. Points must
// therefore be scaled after rotating and before adding t.
TEST(TformFactor, ScaleOutOfTheRotationTranslationKept)
{
    const double T[12] = {0, 2, 0, -2, 0, 0, 0, 0, 2, 1, 2, 3};
    double s, U[12];
    EXPECT_EQ(CvuMathTformFactor(T, &s, U), 1);
    EXPECT_EQ(s, 2);
    const double want[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};
    EXPECT_TRUE(Near(U, want, 12, 0));

    const double T3[12] = {0, 2, 0, -3, 0, 0, 0, 0, 4, 7, 8, 9};
    double s3[3];
    // Rows of length 2, 3 and 4 give three factors, so a transform with unequal row scales still
    // succeeds here.
    EXPECT_EQ(CvuMathTform3Factors(T3, s3, U), 1);
    const double sw[3] = {2, 3, 4}, want3[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 7, 8, 9};
    EXPECT_TRUE(Near(s3, sw, 3, 0));
    EXPECT_TRUE(Near(U, want3, 12, 0));

    // 3x4 form: the scale is the first rotation row, the translation is the fourth column.
    const double T34[12] = {0, -2, 0, 5, 2, 0, 0, 6, 0, 0, 2, 7};
    double R[9], t[3];
    EXPECT_EQ(TRF_FACTOR_UNUSED(T34, &s, R, t), 1);
    EXPECT_EQ(s, 2);
    // R keeps the row order of the 3x4 input and is not transposed, so it has to be read in the
    // column form, as ApplyTrf does.
    const double Rw[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1}, tw[3] = {5, 6, 7};
    EXPECT_TRUE(Near(R, Rw, 9, 0));
    EXPECT_TRUE(Near(t, tw, 3, 0));

    const double Z34[12] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    // The zero scale is reported through s and the result 0. R must stay finite, which dividing 0
    // by 0 would prevent.
    EXPECT_EQ(TRF_FACTOR_UNUSED(Z34, &s, R, t), 0);
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(AllFinite(R, 9));
}

// The diagonal is at 0, 4, 8 in the 4x3 layout and at 0, 5, 10 in the 3x4 one; the translation is
// at 9, 10, 11 and at 3, 7, 11. Using the other layout's test therefore finds zeros where it
// expects ones.
TEST(TformUnit, EachLayoutTestsItsOwnDiagonalAndTranslation)
{
    double T43[12], T34[12];
    CvuMathUnitizeXformMatrix(T43);
    const double I43[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_TRUE(Near(T43, I43, 12, 0));
    const double I34[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    // The 4x3 identity is not a 3x4 identity, and the other way round.
    VEC_N_COPY(I43, T43, 12);
    EXPECT_EQ(CvuMathTformIsUnit(T43), 1);
    EXPECT_EQ(TRF_IS_UNIT(T43), 0);
    VEC_N_COPY(I34, T34, 12);
    EXPECT_EQ(TRF_IS_UNIT(T34), 1);
    EXPECT_EQ(CvuMathTformIsUnit(T34), 0);

    // A translation within 1e-20 of zero is snapped to exactly zero.
    VEC_N_COPY(I34, T34, 12);
    T34[3] = 1e-30;
    EXPECT_EQ(TRF_IS_UNIT(T34), 1);
    // Asking the question changes the matrix: the tiny translation is overwritten. Callers must
    // pass writable memory and not rely on the old value.
    EXPECT_EQ(T34[3], 0.0);
    VEC_N_COPY(I43, T43, 12);
    T43[11] = -1e-25;
    EXPECT_EQ(CvuMathTformIsUnit(T43), 1);
    EXPECT_EQ(T43[11], 0.0);

    // A real translation is not the identity.
    VEC_N_COPY(I34, T34, 12);
    T34[7] = 1e-6;
    EXPECT_EQ(TRF_IS_UNIT(T34), 0);
    // A translation too large to ignore is left untouched.
    EXPECT_EQ(T34[7], 1e-6);
    VEC_N_COPY(I43, T43, 12);
    T43[9] = 1;
    EXPECT_EQ(CvuMathTformIsUnit(T43), 0);
}

// The scale fills the diagonal and the translation starts at zero.
TEST(TformBasics, InitCopyEquality)
{
    double T[12], U[12];
    CvuMathInitTform4x3Matrix(T, 2.5);
    const double want[12] = {2.5, 0, 0, 0, 2.5, 0, 0, 0, 2.5, 0, 0, 0};
    EXPECT_TRUE(Near(T, want, 12, 0));
    // A nonzero translation makes T differ from what the initialiser wrote, so the copies carry
    // more than the diagonal.
    T[10] = 4;
    CvuMathTformCopy(T, U);
    EXPECT_EQ(CvuMathIsMatrixEqual(T, U), 1);
    TRF_COPY(T, U);
    EXPECT_EQ(CvuMathIsMatrixEqual(T, U), 1);
    TRF_COPY43(T, U);
    EXPECT_EQ(CvuMathIsMatrixEqual(T, U), 1);
    U[11] = 1e-300; // exact equality: any difference counts
    EXPECT_EQ(CvuMathIsMatrixEqual(T, U), 0);
}

// These routines work element by element on the twelve doubles. Each three-argument form is
// checked first, and its Q is then the reference for the in-place form.
TEST(TformElementwise, SumsDifferencesProductsAndRotationScale)
{
    double A[12], B[12], Q[12];
    for (int i = 0; i < 12; i++) {
        A[i] = i + 1;
        B[i] = 2 * (12 - i);
    }
    // As with MAT_SUB, the first argument is taken from the second: element 0 is 24 - 1 = 23 and
    // element 11 is 2 - 12 = -10.
    TRF_SUB(A, B, Q);
    for (int i = 0; i < 12; i++) EXPECT_EQ(Q[i], B[i] - A[i]);
    double C[12];
    VEC_N_COPY(B, C, 12);
    TRF_SUB_FROM(A, C);
    EXPECT_TRUE(Near(C, Q, 12, 0));
    TRF_ADD(A, B, Q);
    for (int i = 0; i < 12; i++) EXPECT_EQ(Q[i], A[i] + B[i]);
    VEC_N_COPY(B, C, 12);
    TRF_ADD_INTO(A, C);
    EXPECT_TRUE(Near(C, Q, 12, 0));
    // Multiplies matching elements and does not combine the transforms; CvuMathTformCombine does
    // that for the 4x3 form.
    TRF_MUL(A, B, Q);
    for (int i = 0; i < 12; i++) EXPECT_EQ(Q[i], A[i] * B[i]);
    VEC_N_COPY(B, C, 12);
    TRF_MUL_INTO(A, C);
    EXPECT_TRUE(Near(C, Q, 12, 0));

    VEC_N_COPY(A, C, 12);
    TRF_MUL_SCALAR(C, 10);
    // Indices 3, 7 and 11 hold the translation of the 3x4 layout and must not be scaled.
    for (int i = 0; i < 12; i++) EXPECT_EQ(C[i], (i % 4 == 3) ? A[i] : 10 * A[i]) << i;
}

TEST(TformFourByFour, ColumnAndRowProducts)
{
    double M[16];
    for (int i = 0; i < 16; i++) M[i] = i + 1;
    double v[4] = {1, 0, 0, 0};
    CVU_4X4_CROSS_CORHOM(M, v); // v = M v: the first column
    const double col[4] = {1, 5, 9, 13};
    EXPECT_TRUE(Near(v, col, 4, 0));
    double w[4] = {1, 0, 0, 0};
    CVU_4X4_CROSS_1X4(M, w); // w = w M: the first row
    const double row[4] = {1, 2, 3, 4};
    EXPECT_TRUE(Near(w, row, 4, 0));
    double h[4] = {1, 2, 3, 1};
    // The result replaces the input vector, so the sums need the old components. The second is 5 *
    // 1 + 6 * 2 + 7 * 3 + 8 * 1 = 46; using the new first component, 18, in place of 1 would give
    // 131.
    CVU_4X4_CROSS_CORHOM(M, h);
    const double hw[4] = {1 + 4 + 9 + 4, 5 + 12 + 21 + 8, 9 + 20 + 33 + 12, 13 + 28 + 45 + 16};
    EXPECT_TRUE(Near(h, hw, 4, 0));
}

TEST(TformXlation, WritesOnlyItsElements)
{
    // The routine reaches index 18 in Q, so the arrays hold 19 doubles, more than a 4x4 matrix.
    double A[19], B[19], Q[19];
    for (int i = 0; i < 19; i++) {
        A[i] = i + 1;
        B[i] = 2;
        // A marker that the products below cannot produce, so untouched elements can be
        // recognised.
        Q[i] = 99;
    }
    // With B filled with 2, the 3x3 block of Q is twice the transposed block of A: Q[1] = 2 * A[4]
    // = 10. Q[12] is 2 * A[12] = 26, and the last three are negated, starting with -2 * 17 = -34.
    get_xlation(A, B, Q);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(Q[4 * i + j], 2 * (4 * j + i + 1)) << i << j;
    EXPECT_EQ(Q[12], 26);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Q[16 + i], -2 * (17 + i));
    for (int k : {3, 7, 11, 13, 14, 15}) EXPECT_EQ(Q[k], 99) << k;
}

// A difference equal to the tolerance is outside: 1 and 2 with tolerance 1 give 0. Tolerance 0
// thus rejects even equal values, and a negative tolerance acts like its magnitude.
TEST(TformTolerance, StrictlyWithinTheMagnitudeOfTol)
{
    struct {
        double a, b, tol;
        int within;
    } cases[] = {
        {1, 1.5, 1, 1}, {1, 2, 1, 0}, {1, 1.5, -1, 1}, {0, 1e-7, 1e-6, 1},
        {-3, 3, 6, 0},  {1, 1, 0, 0}, {2, 1, 1.5, 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(CVU_WITHIN_TOL(c.a, c.b, c.tol), c.within) << c.a << " " << c.b << " " << c.tol;
}

} // namespace
