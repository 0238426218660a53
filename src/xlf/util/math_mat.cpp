// 3x3 row-major matrix routines: sums, the products in their argument orders, rotations about
// the axes, identity and scale tests, and the 2D mirror.
#include "xlf_math.h"

#include <math.h>
#include <string.h>

extern "C" {

// Q = X Y (ordinary product), written through a temporary so Q may be X or Y.
static void mat_product(const double *X, const double *Y, double *Q)
{
    double r[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[3 * i + j] = X[3 * i] * Y[j] + X[3 * i + 1] * Y[3 + j] + X[3 * i + 2] * Y[6 + j];
    memcpy(Q, r, sizeof r);
}

void MAT_COPY(const double *src, double *dst) { memmove(dst, src, 9 * sizeof(double)); }

void MAT_ADD(const double *A, const double *B, double *Q)
{
    for (int i = 0; i < 9; i++) Q[i] = A[i] + B[i];
}
void MAT_ADD_INTO(const double *A, double *B) { MAT_ADD(A, B, B); }
void MAT_SUB(const double *A, const double *B, double *Q)
{
    for (int i = 0; i < 9; i++) Q[i] = B[i] - A[i];
}
void MAT_SUB_FROM(const double *A, double *B) { MAT_SUB(A, B, B); }

void MAT_GET_TPOSE(const double *A, double *T)
{
    double r[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[3 * j + i] = A[3 * i + j];
    memcpy(T, r, sizeof r);
}

// The MAT_ products name the second operand as the one applied after the first.
void MAT_MUL(const double *A, const double *B, double *Q) { mat_product(B, A, Q); }
void MAT_MUL_INTO(const double *A, double *B) { mat_product(B, A, B); }

void MAT_TRANS_MUL(const double *A, const double *B, double *Q)
{
    double At[9];
    MAT_GET_TPOSE(A, At);
    mat_product(B, At, Q);
}

void MAT_MUL_TRANS(const double *A, const double *B, double *Q)
{
    double Bt[9];
    MAT_GET_TPOSE(B, Bt);
    mat_product(Bt, A, Q);
}
void MAT_MUL_TRANS_INTO(const double *A, double *B) { MAT_MUL_TRANS(A, B, B); }

void MAT_TRANS_MUL_TRANS(const double *A, const double *B, double *Q) { mat_product(A, B, Q); }

void MAT_MUL_SCALAR(double *A, double s)
{
    for (int i = 0; i < 9; i++) A[i] *= s;
}

double MAT_DETERMINANT(const double *A)
{
    return A[0] * (A[4] * A[8] - A[5] * A[7]) - A[1] * (A[3] * A[8] - A[5] * A[6]) +
           A[2] * (A[3] * A[7] - A[4] * A[6]);
}

int MAT_IS_ORTHOGONAL(const double *A)
{
    double d = MAT_DETERMINANT(A);
    return (fabs(d - 1.0) < 1e-5 || fabs(d + 1.0) < 1e-5) ? 1 : 0;
}

static double radians(double deg) { return deg * (XLF_MATH_PI / 180.0); }

void MAT_ROT_ABOUT_X(double *A, double deg)
{
    double c = cos(radians(deg)), s = sin(radians(deg));
    const double R[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    mat_product(R, A, A);
}

void MAT_ROT_ABOUT_Y(double *A, double deg)
{
    double c = cos(radians(deg)), s = sin(radians(deg));
    const double R[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    mat_product(R, A, A);
}

void MAT_ROT_ABOUT_Z(double *A, double deg)
{
    double c = cos(radians(deg)), s = sin(radians(deg));
    const double R[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    mat_product(R, A, A);
}

void MAT_UNITIZE(double *A)
{
    for (int r = 0; r < 3; r++) VEC_UNITIZE(A + 3 * r);
}

// The identity tests look at the three diagonal elements and, for transforms, the three
// translation elements (trans NULL for a plain matrix). Exactly the identity values: 1, nothing
// changes. Each within 1e-20 of them: the whole of x (count doubles) becomes `identity`, 1.
static int is_unit(double *x, int count, const double *identity, const int diag[3],
                   const int *trans)
{
    bool exact = true, near = true;
    for (int k = 0; k < 3; k++) {
        double d = x[diag[k]];
        exact = exact && d == 1.0;
        near = near && fabs(d - 1.0) < 1e-20;
        if (trans) {
            double t = x[trans[k]];
            exact = exact && t == 0.0;
            near = near && fabs(t) < 1e-20;
        }
    }
    if (exact) return 1;
    if (!near) return 0;
    memcpy(x, identity, (size_t)count * sizeof(double));
    return 1;
}

int MAT_IS_UNIT(double *A)
{
    static const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static const int diag[3] = {0, 4, 8};
    return is_unit(A, 9, I, diag, nullptr);
}

int CvuMathTformIsUnit(double *T)
{
    static const double I[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    static const int diag[3] = {0, 4, 8}, trans[3] = {9, 10, 11};
    return is_unit(T, 12, I, diag, trans);
}

int TRF_IS_UNIT(double *T)
{
    static const double I[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    static const int diag[3] = {0, 5, 10}, trans[3] = {3, 7, 11};
    return is_unit(T, 12, I, diag, trans);
}

// s = length of row r, snapped to 1 near 1; the row is divided by s unless s is 1 or ~0.
static void factor_row(const double *A, int r, double s, double *B)
{
    for (int c = 0; c < 3; c++)
        B[3 * r + c] = (fabs(s) > 1e-20 && s != 1.0) ? A[3 * r + c] / s : A[3 * r + c];
}

static double row_scale(const double *A, int r)
{
    double s = VEC_MAG_VALUE(A + 3 * r);
    return fabs(s - 1.0) < 1e-10 ? 1.0 : s;
}

int MAT_FACTOR_OUT_SCALE(const double *A, double *s, double *B)
{
    double k = row_scale(A, 0);
    for (int r = 0; r < 3; r++) factor_row(A, r, k, B);
    *s = k;
    return MAT_IS_ORTHOGONAL(B);
}

int MAT_FACTOR_OUT_3SCALES(const double *A, double *s, double *B)
{
    for (int r = 0; r < 3; r++) {
        double k = row_scale(A, r);
        factor_row(A, r, k, B);
        s[r] = k;
    }
    return MAT_IS_ORTHOGONAL(B);
}

int CvuMathMatrixEqual(const double *A, const double *B)
{
    for (int i = 0; i < 9; i++)
        if (fabs(A[i] - B[i]) > 1e-6) return 0;
    return 1;
}

void CVU_MAT_MUL(const double *A, const double *B, double *Q) { mat_product(A, B, Q); }
void CVU_MAT_MUL_INTO(const double *A, double *B) { mat_product(A, B, B); }

void CVU_MAT_MUL_CC_INTO(const double *A, double *B)
{
    double At[9];
    MAT_GET_TPOSE(A, At);
    mat_product(At, B, B);
}

void CVU_MAT_MUL_RR_INTO(const double *A, double *B)
{
    double Bt[9];
    MAT_GET_TPOSE(B, Bt);
    mat_product(A, Bt, B);
}

void CVU_MAT_MUL_TPOSE_INTO(const double *A, double *B)
{
    mat_product(A, B, B);
    MAT_GET_TPOSE(B, B);
}

void CVU_NORMAL_TO_PLANE(const double *a, const double *b, double *M)
{
    double n[3], m[3], r[3];
    VEC_CROSS(b, a, n);
    VEC_CROSS(a, n, m);
    VEC_COPY(a, r);
    VEC_COPY(n, M);
    VEC_COPY(m, M + 3);
    VEC_COPY(r, M + 6);
}

// M = I - 2 n n^T for the unit normal n of the line; t = p - M p puts the line through p.
void MAT_MIRROR_THRU_LINE_2D(const double *p, const double *d, double *M, double *t)
{
    double dir[3] = {d[0], d[1], 0.0};
    VEC_UNITIZE(dir);
    double n[3] = {-dir[1], dir[0], 0.0};
    VEC_UNITIZE(n);
    double m[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) m[3 * i + j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
    double mp[3];
    CVU_POINT_ROTATE_TPOSE(p, m, mp);
    double tt[3];
    VEC_SUB(mp, p, tt);
    MAT_COPY(m, M);
    VEC_COPY(tt, t);
}

} // extern "C"
