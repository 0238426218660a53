// Placement transforms: the 4x3 row-vector form (rotation rows, then the translation row), the
// 3x4 form with a translation column (TRF_), points through them, combining, and 4x4 products.
#include "xlf_math.h"

#include <math.h>
#include <string.h>

extern "C" {

// Elements 0 to 8 are the rotation rows and 9 to 11 the translation, so the diagonal sits at 0, 4
// and 8.
void CvuMathInitTform4x3Matrix(double *T, double s)
{
    for (int i = 0; i < 12; i++) T[i] = 0.0;
    T[0] = T[4] = T[8] = s;
}

void CvuMathUnitizeXformMatrix(double *T) { CvuMathInitTform4x3Matrix(T, 1.0); }

void CvuMathTformCopy(const double *src, double *dst) { memmove(dst, src, 12 * sizeof(double)); }
void TRF_COPY(const double *src, double *dst) { CvuMathTformCopy(src, dst); }
// Copies the twelve values in their order; there is no conversion between the 4x3 and 3x4 layouts.
void TRF_COPY43(const double *src, double *dst) { CvuMathTformCopy(src, dst); }

// Exact comparison with no tolerance, so transforms that differ only by round-off count as
// different.
int CvuMathIsMatrixEqual(const double *T, const double *U)
{
    for (int i = 0; i < 12; i++)
        if (T[i] != U[i]) return 0;
    return 1;
}

// The scale is the length of the first row and divides all three rows, while the translation is
// copied undivided. A diagonal of 2 with translation (4, 0, 0) gives s = 2, a unit rotation and
// still (4, 0, 0).
int CvuMathTformFactor(const double *T, double *s, double *U)
{
    int ortho = MAT_FACTOR_OUT_SCALE(T, s, U);
    VEC_COPY(T + 9, U + 9);
    return ortho;
}

// Each row has its own scale here, so s must have room for three values.
int CvuMathTform3Factors(const double *T, double *s, double *U)
{
    int ortho = MAT_FACTOR_OUT_3SCALES(T, s, U);
    VEC_COPY(T + 9, U + 9);
    return ortho;
}

// T1 first, then T2, in the row-vector form; each rotation is factored into a unit rotation
// and a scale first so that the orthogonality of both can be reported.
int CvuMathTformCombine(const double *T1, double s1, const double *T2, double s2, double *U)
{
    double R1[9], R2[9], k1 = 1.0, k2 = 1.0;
    int ok = 1;
    // A failed test only lowers the return value; the combined transform is still computed and
    // stored.
    if (!MAT_FACTOR_OUT_SCALE(T1, &k1, R1)) ok = 0;
    if (!MAT_FACTOR_OUT_SCALE(T2, &k2, R2)) ok = 0;

    double r[12];
    // Despite its name this call yields the plain product R1 R2, which in the row-vector form
    // applies R1 first.
    MAT_TRANS_MUL_TRANS(R1, R2, r);
    MAT_MUL_SCALAR(r, k1 * s1 * k2 * s2);

    double R2s[9];
    MAT_COPY(R2, R2s);
    MAT_MUL_SCALAR(R2s, k2 * s2);
    // The first translation passes through the second rotation and scale but is not touched by s1.
    // With unit rotations, translations (1, 0, 0) and (0, 5, 0), s1 = 1 and s2 = 2, the result is
    // (2, 5, 0).
    CVU_POINT_ROTATE(T1 + 9, R2s, r + 9);
    VEC_ADD_INTO(T2 + 9, r + 9);

    // The result is built in r and copied last, so U may be T1 or T2.
    CvuMathTformCopy(r, U);
    return ok;
}

// Computes the row vector p times R. The temporary lets q be p, which CVU_ROTATE_POINT relies on.
void CVU_POINT_ROTATE(const double *p, const double *R, double *q)
{
    double r[3];
    for (int j = 0; j < 3; j++) r[j] = p[0] * R[j] + p[1] * R[3 + j] + p[2] * R[6 + j];
    VEC_COPY(r, q);
}
void CVU_ROTATE_POINT(const double *R, double *p) { CVU_POINT_ROTATE(p, R, p); }

void CVU_POINT_TRANSFORM(const double *p, const double *T, double *q)
{
    CVU_POINT_ROTATE(p, T, q);
    VEC_ADD_INTO(T + 9, q);
}
void CVU_TRANSFORM_POINT(const double *T, double *p) { CVU_POINT_TRANSFORM(p, T, p); }

// Takes the dot product of p with each row of R, which undoes CVU_POINT_ROTATE when R is a pure
// rotation.
void CVU_POINT_ROTATE_TPOSE(const double *p, const double *R, double *q)
{
    double r[3];
    for (int i = 0; i < 3; i++) r[i] = VEC_DOT_VALUE(R + 3 * i, p);
    VEC_COPY(r, q);
}
void CVU_ROTATE_POINT_TPOSE(const double *R, double *p) { CVU_POINT_ROTATE_TPOSE(p, R, p); }

// Only the rotation is transposed and the translation is still added, so this does not invert
// CVU_POINT_TRANSFORM.
void CVU_POINT_TRANSFORM_TPOSE(const double *p, const double *T, double *q)
{
    CVU_POINT_ROTATE_TPOSE(p, T, q);
    VEC_ADD_INTO(T + 9, q);
}
void CVU_TRANSFORM_POINT_TPOSE(const double *T, double *p) { CVU_POINT_TRANSFORM_TPOSE(p, T, p); }

void TRF_ADD(const double *A, const double *B, double *Q)
{
    for (int i = 0; i < 12; i++) Q[i] = A[i] + B[i];
}
void TRF_ADD_INTO(const double *A, double *B) { TRF_ADD(A, B, B); }
void TRF_SUB(const double *A, const double *B, double *Q)
{
    for (int i = 0; i < 12; i++) Q[i] = B[i] - A[i];
}
void TRF_SUB_FROM(const double *A, double *B) { TRF_SUB(A, B, B); }
// Multiplies element by element; it does not chain two transforms.
void TRF_MUL(const double *A, const double *B, double *Q)
{
    for (int i = 0; i < 12; i++) Q[i] = A[i] * B[i];
}
void TRF_MUL_INTO(const double *A, double *B) { TRF_MUL(A, B, B); }

void TRF_MUL_SCALAR(double *T, double s)
{
    // The stride of 4 skips elements 3, 7 and 11, so the translation column keeps its values.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) T[4 * r + c] *= s;
}

int TRF_FACTOR_UNUSED(const double *T, double *s, double *R, double *t)
{
    double k = VEC_MAG_VALUE(T);
    double rot[9], tr[3];
    for (int r = 0; r < 3; r++) {
        // A first row of almost no length leaves the elements undivided, avoiding a division by
        // zero.
        for (int c = 0; c < 3; c++) rot[3 * r + c] = k > 1e-20 ? T[4 * r + c] / k : T[4 * r + c];
        tr[r] = T[4 * r + 3];
    }
    *s = k;
    MAT_COPY(rot, R);
    VEC_COPY(tr, t);
    return MAT_IS_ORTHOGONAL(R);
}

// Column form, M times v, in place; the fourth component is not divided out. CVU_4X4_CROSS_1X4 is
// the row form, v times M.
void CVU_4X4_CROSS_CORHOM(const double *M, double *v)
{
    double r[4];
    for (int i = 0; i < 4; i++)
        r[i] = M[4 * i] * v[0] + M[4 * i + 1] * v[1] + M[4 * i + 2] * v[2] + M[4 * i + 3] * v[3];
    VEC_COPY_4D(r, v);
}

void CVU_4X4_CROSS_1X4(const double *M, double *v)
{
    double r[4];
    for (int j = 0; j < 4; j++)
        r[j] = v[0] * M[j] + v[1] * M[4 + j] + v[2] * M[8 + j] + v[3] * M[12 + j];
    VEC_COPY_4D(r, v);
}

void get_xlation(const double *A, const double *B, double *Q)
{
    // A is read with rows and columns exchanged, so the products are gathered here before Q is
    // written. Only places 0-2, 4-6, 8-10, 12 and 16-18 are set and copied; the others in Q stay
    // as they were.
    double r[19];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[4 * i + j] = A[4 * j + i] * B[4 * i + j];
    r[12] = A[12] * B[12];
    for (int i = 0; i < 3; i++) r[16 + i] = -(A[16 + i] * B[16 + i]);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) Q[4 * i + j] = r[4 * i + j];
    Q[12] = r[12];
    for (int i = 0; i < 3; i++) Q[16 + i] = r[16 + i];
}

// The comparison is strict, so a tolerance of 0 fails even for equal values. The sign of tol does
// not matter.
int CVU_WITHIN_TOL(double a, double b, double tol) { return fabs(a - b) < fabs(tol) ? 1 : 0; }

} // extern "C"
