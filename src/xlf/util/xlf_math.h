// Vector, matrix and transform math of the framework.
//
// Plain double-precision routines on caller-owned arrays; nothing here allocates except the
// matrix views at the end, and no routine checks its pointers.
//
// Layouts:
//   point / vector   3 doubles (x, y, z); 2D forms use 2, 4D forms 4.
//   3x3 matrix       9 doubles, row-major: element (r, c) at index 3r + c. An orientation matrix
//                    holds the X, Y and Z axes of a local frame as its rows.
//   Tform4x3Matrix   12 doubles: rotation rows R0, R1, R2, then the translation row t.
//                    Row-vector form: q = p R + t = p.x R0 + p.y R1 + p.z R2 + t.
//                    The _TPOSE routines read the same layout in column form: q = R p + t.
//   3x4 transform    12 doubles as three rows of four (the TRF_ routines):
//                    [R00 R01 R02 t0 | R10 R11 R12 t1 | R20 R21 R22 t2], so q = R p + t.
//   4x4 matrix       16 doubles, row-major.
//
// Argument conventions callers rely on:
//   - differences are second minus first: VEC_SUB (a, b, out) stores b - a, VEC_SUB_FROM (a, b)
//     sets b = b - a; MAT_SUB and TRF_SUB likewise;
//   - MAT_MUL (A, B, Q) stores Q = B A (B applied after A); CVU_MAT_MUL (A, B, Q) stores Q = A B;
//   - MAT_ROT_ABOUT_* take degrees; cvu_atan2 returns radians in [0, 2 pi).
// Every routine computes its result from the operands' values before the call, so an output may
// be one of the inputs.
#pragma once
#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double Tform4x3Matrix[12];

#define XLF_MATH_PI 3.141592653589793

// ---- vectors ------------------------------------------------------------------------------

void VEC_COPY(const double *src, double *dst);
void VEC_COPY_2D(const double *src, double *dst);
void VEC_COPY_4D(const double *src, double *dst);
// Copies n doubles (nothing for n <= 0); the two arrays may overlap.
void VEC_N_COPY(const double *src, double *dst, int n);

void VEC_ADD(const double *a, const double *b, double *out); // out = a + b
void VEC_ADD_2D(const double *a, const double *b, double *out);
void VEC_ADD_INTO(const double *a, double *b); // b = a + b
void VEC_ADD_INTO_2D(const double *a, double *b);
void VEC_SUB(const double *a, const double *b, double *out); // out = b - a
void VEC_SUB_2D(const double *a, const double *b, double *out);
void VEC_SUB_FROM(const double *a, double *b); // b = b - a
void VEC_SUB_FROM_2D(const double *a, double *b);
void VEC_MUL(const double *a, const double *b, double *out); // component products
void VEC_MUL_2D(const double *a, const double *b, double *out);
void VEC_MUL_INTO(const double *a, double *b);
void VEC_MUL_INTO_2D(const double *a, double *b);
void VEC_MUL_SCALAR(const double *v, double s, double *out); // out = s v
void VEC_MUL_SCALAR_2D(const double *v, double s, double *out);
void CvuMathVecScale(const double *v, double s, double *out);
void CvuMathVec2dScale(const double *v, double s, double *out);

double VEC_DOT_VALUE(const double *a, const double *b);
double VEC_DOT_2D_VALUE(const double *a, const double *b);
void VEC_CROSS(const double *a, const double *b, double *out); // out = a x b
void VEC_CROSS_INTO(const double *a, double *b);               // b = a x b
double VEC_CROSS_2D_VALUE(const double *a, const double *b);   // a.x b.y - a.y b.x
double VEC_MAG_VALUE(const double *v);
double VEC_MAG_2D_VALUE(const double *v);
double VEC_3D_DIST(const double *a, const double *b);
double VEC_2D_DIST(const double *a, const double *b);
double XlfUtilGeoCompute3dDist(const double *a, const double *b);

// v = v / |v|; a vector whose length truncates to zero (below 1e-37) becomes the zero vector.
// Always returns 0.
int VEC_UNITIZE(double *v);
// v = v / |v| in 2D. A vector of zero length cannot be scaled: it is set to the zero vector and
// the answer is 1; otherwise the answer is 0.
int VEC_UNITIZE_2D(double *v);
// Unitizes, snaps each component to the nearest multiple of 1e-10, unitizes again.
int VEC_UNITIZE_SNAP(double *v);

// 1 when |x| < 1e-37 (and x is set to 0), else 0.
int TRUNCATE_D_TO_ZERO(double *x);
// 1 when |x| < 1e-13 (and x is set to 0), else 0.
int TRUNCATE_F_TO_ZERO(float *x);

// Foot of the perpendicular from p on the line through a and b. When a and b coincide (their
// distance truncates to zero) the line is the point a: out = a and the answer is 1; otherwise 0.
int POINT_LINE_POINT(const double *p, const double *a, const double *b, double *out);
// Distance from p to the line through a and b; when a and b coincide, the distance from p to a.
double POINT_LINE_DIST(const double *p, const double *a, const double *b);

// 1 when each component differs by at most 1e-20.
int CvuMathVec3dEqual(const double *a, const double *b);

// ---- 3x3 matrices -------------------------------------------------------------------------

void MAT_COPY(const double *src, double *dst);
void MAT_ADD(const double *A, const double *B, double *Q);             // Q = A + B
void MAT_ADD_INTO(const double *A, double *B);                         // B = A + B
void MAT_SUB(const double *A, const double *B, double *Q);             // Q = B - A
void MAT_SUB_FROM(const double *A, double *B);                         // B = B - A
void MAT_MUL(const double *A, const double *B, double *Q);             // Q = B A
void MAT_MUL_INTO(const double *A, double *B);                         // B = B A
void MAT_TRANS_MUL(const double *A, const double *B, double *Q);       // Q = B A^T
void MAT_MUL_TRANS(const double *A, const double *B, double *Q);       // Q = B^T A
void MAT_MUL_TRANS_INTO(const double *A, double *B);                   // B = B^T A
void MAT_TRANS_MUL_TRANS(const double *A, const double *B, double *Q); // Q = A B
void MAT_MUL_SCALAR(double *A, double s);                              // A = s A
void MAT_GET_TPOSE(const double *A, double *T);                        // T = A^T
double MAT_DETERMINANT(const double *A);
// 1 when the determinant is within 0.00001 of 1 or of -1. This is a test for matrices already
// known to have rows of unit length (a rotation, or a reflection): it does not test the rows.
int MAT_IS_ORTHOGONAL(const double *A);
// A = Rx A, Ry A, Rz A for an angle in degrees (Rz has rows (c, s, 0), (-s, c, 0), (0, 0, 1)).
void MAT_ROT_ABOUT_X(double *A, double deg);
void MAT_ROT_ABOUT_Y(double *A, double deg);
void MAT_ROT_ABOUT_Z(double *A, double deg);
void MAT_UNITIZE(double *A); // VEC_UNITIZE of each row
// Identity test meant for rotations: looks at the diagonal only. Diagonal exactly 1: answer 1,
// nothing changes. Each diagonal element within 1e-20 of 1: A becomes the exact identity, answer
// 1. Otherwise 0. (For a matrix with orthonormal rows a unit diagonal means the identity.)
int MAT_IS_UNIT(double *A);
// s = length of row 0 of A, snapped to 1.0 when within 1e-10 of 1; B = A / s when |s| > 1e-20 and
// s != 1, else B = A. Returns MAT_IS_ORTHOGONAL (B). B may be A.
int MAT_FACTOR_OUT_SCALE(const double *A, double *s, double *B);
// The same per row, each with its own scale s[r].
int MAT_FACTOR_OUT_3SCALES(const double *A, double *s, double *B);
// 1 when every element differs by at most 1e-6.
int CvuMathMatrixEqual(const double *A, const double *B);

void CVU_MAT_MUL(const double *A, const double *B, double *Q); // Q = A B
void CVU_MAT_MUL_INTO(const double *A, double *B);             // B = A B
void CVU_MAT_MUL_CC_INTO(const double *A, double *B);          // B = A^T B
void CVU_MAT_MUL_RR_INTO(const double *A, double *B);          // B = A B^T
void CVU_MAT_MUL_TPOSE_INTO(const double *A, double *B);       // B = (A B)^T
// M rows: n = b x a, a x n, a (not normalised).
void CVU_NORMAL_TO_PLANE(const double *a, const double *b, double *M);
// Mirror across the 2D line through p along d (z of d ignored, d itself unchanged): a point x
// maps to M x + t. A zero direction gives M = I and t = 0.
void MAT_MIRROR_THRU_LINE_2D(const double *p, const double *d, double *M, double *t);

// ---- transforms ---------------------------------------------------------------------------

void CvuMathInitTform4x3Matrix(double *T, double s);   // rotation s I, translation 0
void CvuMathUnitizeXformMatrix(double *T);             // identity, translation 0
void CvuMathTformCopy(const double *src, double *dst); // twelve doubles
void TRF_COPY(const double *src, double *dst);
void TRF_COPY43(const double *src, double *dst);
// 1 when all twelve doubles are exactly equal.
int CvuMathIsMatrixEqual(const double *T, const double *U);
// As MAT_IS_UNIT, the translation also tested (exactly 0, or within 1e-20 of 0).
int CvuMathTformIsUnit(double *T); // Tform4x3Matrix
int TRF_IS_UNIT(double *T);        // 3x4 transform
// U gets T's translation and T's rotation with the scale (or the three row scales) factored
// out as by MAT_FACTOR_OUT_SCALE (MAT_FACTOR_OUT_3SCALES); returns the orthogonality answer.
int CvuMathTformFactor(const double *T, double *s, double *U);
int CvuMathTform3Factors(const double *T, double *s, double *U);
// U = T1 scaled by s1, then T2 scaled by s2 (both Tform4x3Matrix, row-vector form):
// p -> ((s1 k1) p R1' + t1) (s2 k2 R2') + t2 with R' = R / k as by MAT_FACTOR_OUT_SCALE.
// Answers 1, or 0 when either rotation is not orthogonal once its scale is factored out (U is
// computed all the same). U may be T1 or T2.
int CvuMathTformCombine(const double *T1, double s1, const double *T2, double s2, double *U);

void CVU_POINT_ROTATE(const double *p, const double *R, double *q);    // q = p R
void CVU_ROTATE_POINT(const double *R, double *p);                     // p = p R
void CVU_POINT_TRANSFORM(const double *p, const double *T, double *q); // q = p R + t
void CVU_TRANSFORM_POINT(const double *T, double *p);
void CVU_POINT_ROTATE_TPOSE(const double *p, const double *R, double *q); // q = R p
void CVU_ROTATE_POINT_TPOSE(const double *R, double *p);
void CVU_POINT_TRANSFORM_TPOSE(const double *p, const double *T, double *q); // q = R p + t
void CVU_TRANSFORM_POINT_TPOSE(const double *T, double *p);

// Element-wise over twelve doubles; subtraction second minus first; TRF_MUL multiplies elements.
void TRF_ADD(const double *A, const double *B, double *Q);
void TRF_ADD_INTO(const double *A, double *B);
void TRF_SUB(const double *A, const double *B, double *Q);
void TRF_SUB_FROM(const double *A, double *B);
void TRF_MUL(const double *A, const double *B, double *Q);
void TRF_MUL_INTO(const double *A, double *B);
// Multiplies the nine rotation elements of a 3x4 transform by s; the translation column stays.
void TRF_MUL_SCALAR(double *T, double s);
// t = translation column; s = length of the first rotation row; R = the rotation rows divided by
// s when s > 1e-20, else copied. Returns MAT_IS_ORTHOGONAL (R).
int TRF_FACTOR_UNUSED(const double *T, double *s, double *R, double *t);

void CVU_4X4_CROSS_CORHOM(const double *M, double *v); // v = M v
void CVU_4X4_CROSS_1X4(const double *M, double *v);    // v = v M
// For i, j in 0..2: Q[4i + j] = A[4j + i] B[4i + j]; Q[12] = A[12] B[12];
// Q[16 + i] = -(A[16 + i] B[16 + i]). Nothing else of Q is written.
void get_xlation(const double *A, const double *B, double *Q);
// 1 when |a - b| < |tol|.
int CVU_WITHIN_TOL(double a, double b, double tol);

// ---- scalars and plane geometry -----------------------------------------------------------

// Angle of (x, y) in radians in [0, 2 pi).
double cvu_atan2(double y, double x);
// n! as a double: 0 for n < 0.
double cvu_factoral(int n);
// n! as a double: 1 for n < 1.
double cvu_fact_f(int n);
// n! as int32: 1 for n < 1; -1 for n > 12, whose factorial does not fit in 32 bits.
int32_t cvu_fact_i(int n);

// out = c + r (cos angle, sin angle).
void XlfUtilGeoFind2dPtOnArc(const double *c, double r, double angle, double *out);
// Normalises an angle pair: the span is at most 2 pi, the start lands in [0, 2 pi) (a start
// within 1e-6 of 0 becomes 0) and the end is start + span.
void XlfUtilGeoConfirmAngles(double *start, double *end);
// Divides n coefficients by their largest magnitude when that is below 1 (and not 0) and returns
// it; otherwise leaves them and returns 0.
double XlfUtilGeoScaleCoeffs(int n, double *coef);
// General conic coefficients {c1..c6} of c1 x^2 + c2 xy + c3 y^2 + c4 x + c5 y + c6 = 0 for
// kind 2 (ellipse, scaled as by XlfUtilGeoScaleCoeffs), 3 (parabola), 4 (hyperbola) of
// semi-axes a and b. Returns 0, or -21 for another kind (coef untouched).
int XlfUtilGeoDetGenCoeffs(int kind, double a, double b, double *coef);
// 1 when every one of the n values lies within 0.00001 of their mean (they are then all set to
// the mean; also 1 for n <= 0), else 0.
int XlfUtilGeoCheckPolyStat(int n, double *v);
// Unit vectors u and v parallel or opposite: s = |u x v| (at most 1); 1 when |asin s| < tol,
// and then s = 0.
int XlfUtilGeoCheckParallel(const double *u, const double *v, double tol, double *s);
// Unit vectors at a right angle: c = u . v (at most 1); 1 when |asin c| < tol, and then c = 0.
int XlfUtilGeoCheckPerpendicular(const double *u, const double *v, double tol, double *c);
// Angle of unit vectors u and v in radians: 0 when parallel or opposite within tol, pi / 2 when
// perpendicular within tol, else atan2 (|u x v|, u . v).
double XlfUtilGeoVec3dAngle(const double *u, const double *v, double tol);

// ---- matrix views -------------------------------------------------------------------------
//
// A view of a flat array of a x b items of step doubles each, item (i, j) starting at
// base + (i b + j) step. The first index i is the column, the second j the row. Columns and
// rows can be dropped from the view without moving the data.
typedef struct XlfMatrixView {
    int32_t ncols;   // a: columns in the view
    int32_t nrows;   // b: rows in the view
    double **cols;   // ncols + 1 entries, the last NULL: start of each column
    ptrdiff_t *rows; // nrows + 1 entries, the last -1: offset in doubles of each row
    double *base;    // the data
} XlfMatrixView;

// Makes a view; returns b, or -1 (and *view = NULL) for a negative size or step or when memory
// runs out.
int initMatrix(double *base, int a, int b, int step, XlfMatrixView **view);
// Address of item (i, j) through the current columns and rows; NULL outside the view.
double *getMatrix(const XlfMatrixView *view, int i, int j);
// Drop column i (row j); the later ones move up by one. Returns the new count, or -1 (nothing
// changes) for an index outside the view.
int RemoveCol(XlfMatrixView *view, int i);
int RemoveRow(XlfMatrixView *view, int j);
// Entry `to` of the columns (rows) refers to what entry `from` refers to. Returns 0, or -1 for
// an index outside the view.
int copyCol(XlfMatrixView *view, int from, int to);
int copyRow(XlfMatrixView *view, int from, int to);
// Frees the view (not the data); NULL is allowed.
void desMatrix(XlfMatrixView *view);

#ifdef __cplusplus
}
#endif
