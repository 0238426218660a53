// Point and vector routines: copies, sums, products, lengths, unitizing and point-line geometry.
#include "xlf_math.h"

#include <math.h>
#include <string.h>

// Below this a length or a coordinate counts as zero.
static const double kZeroLength = 1e-37;

extern "C" {

// memmove lets source and destination overlap, or be the same vector.
void VEC_COPY(const double *src, double *dst) { memmove(dst, src, 3 * sizeof(double)); }
void VEC_COPY_2D(const double *src, double *dst) { memmove(dst, src, 2 * sizeof(double)); }
void VEC_COPY_4D(const double *src, double *dst) { memmove(dst, src, 4 * sizeof(double)); }

void VEC_N_COPY(const double *src, double *dst, int n)
{
    // A negative n cast to size_t would become a huge length, so counts of 0 or less copy nothing.
    if (n > 0) memmove(dst, src, (size_t)n * sizeof(double));
}

void VEC_ADD(const double *a, const double *b, double *out)
{
    for (int i = 0; i < 3; i++) out[i] = a[i] + b[i];
}
void VEC_ADD_2D(const double *a, const double *b, double *out)
{
    for (int i = 0; i < 2; i++) out[i] = a[i] + b[i];
}
void VEC_ADD_INTO(const double *a, double *b) { VEC_ADD(a, b, b); }
void VEC_ADD_INTO_2D(const double *a, double *b) { VEC_ADD_2D(a, b, b); }

// Differences are the second operand minus the first.
void VEC_SUB(const double *a, const double *b, double *out)
{
    for (int i = 0; i < 3; i++) out[i] = b[i] - a[i];
}
void VEC_SUB_2D(const double *a, const double *b, double *out)
{
    for (int i = 0; i < 2; i++) out[i] = b[i] - a[i];
}
// Leaves b - a in b; passing b as both operand and output works because each element is read
// before it is written.
void VEC_SUB_FROM(const double *a, double *b) { VEC_SUB(a, b, b); }
void VEC_SUB_FROM_2D(const double *a, double *b) { VEC_SUB_2D(a, b, b); }

void VEC_MUL(const double *a, const double *b, double *out)
{
    for (int i = 0; i < 3; i++) out[i] = a[i] * b[i];
}
void VEC_MUL_2D(const double *a, const double *b, double *out)
{
    for (int i = 0; i < 2; i++) out[i] = a[i] * b[i];
}
void VEC_MUL_INTO(const double *a, double *b) { VEC_MUL(a, b, b); }
void VEC_MUL_INTO_2D(const double *a, double *b) { VEC_MUL_2D(a, b, b); }

void VEC_MUL_SCALAR(const double *v, double s, double *out)
{
    for (int i = 0; i < 3; i++) out[i] = s * v[i];
}
void VEC_MUL_SCALAR_2D(const double *v, double s, double *out)
{
    for (int i = 0; i < 2; i++) out[i] = s * v[i];
}
void CvuMathVecScale(const double *v, double s, double *out) { VEC_MUL_SCALAR(v, s, out); }
void CvuMathVec2dScale(const double *v, double s, double *out) { VEC_MUL_SCALAR_2D(v, s, out); }

double VEC_DOT_VALUE(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double VEC_DOT_2D_VALUE(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1]; }

void VEC_CROSS(const double *a, const double *b, double *out)
{
    // All three components are computed before any is stored, since each needs two elements of
    // both inputs. VEC_CROSS_INTO depends on this when it writes over b.
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
void VEC_CROSS_INTO(const double *a, double *b) { VEC_CROSS(a, b, b); }
// The z component of the 3D cross product: positive when b lies counterclockwise from a, and 0
// when they are parallel.
double VEC_CROSS_2D_VALUE(const double *a, const double *b) { return a[0] * b[1] - a[1] * b[0]; }

// The squares overflow to infinity once a component passes about 1e154, even though the length
// itself would fit in a double.
double VEC_MAG_VALUE(const double *v) { return sqrt(VEC_DOT_VALUE(v, v)); }
double VEC_MAG_2D_VALUE(const double *v) { return sqrt(VEC_DOT_2D_VALUE(v, v)); }

double VEC_3D_DIST(const double *a, const double *b)
{
    double d[3];
    VEC_SUB(a, b, d);
    return VEC_MAG_VALUE(d);
}
double VEC_2D_DIST(const double *a, const double *b)
{
    double d[2];
    VEC_SUB_2D(a, b, d);
    return VEC_MAG_2D_VALUE(d);
}
double XlfUtilGeoCompute3dDist(const double *a, const double *b) { return VEC_3D_DIST(a, b); }

// Returns 1 when the value counts as zero, including one that was 0 already, so callers use it as
// a test before dividing.
int TRUNCATE_D_TO_ZERO(double *x)
{
    if (fabs(*x) < kZeroLength) {
        *x = 0.0;
        return 1;
    }
    return 0;
}

int TRUNCATE_F_TO_ZERO(float *x)
{
    // Floats have a much coarser limit than the 1e-37 used for doubles.
    if (fabsf(*x) < 1e-13f) {
        *x = 0.0f;
        return 1;
    }
    return 0;
}

int VEC_UNITIZE(double *v)
{
    double len = VEC_MAG_VALUE(v);
    // Lengths below 1e-37 turn the vector into exact zeros instead of being divided by.
    if (TRUNCATE_D_TO_ZERO(&len)) {
        v[0] = v[1] = v[2] = 0.0;
        return 0;
    }
    for (int i = 0; i < 3; i++) v[i] /= len;
    return 0;
}

// Only a zero length is refused: dividing by it would fill the vector with NaN. hypot keeps
// tiny vectors (whose squares underflow) from counting as zero.
int VEC_UNITIZE_2D(double *v)
{
    double len = hypot(v[0], v[1]);
    if (len == 0.0) {
        v[0] = v[1] = 0.0;
        return 1;
    }
    v[0] /= len;
    v[1] /= len;
    return 0;
}

// Snapping to 1e-10 removes round-off noise so that nearly equal directions compare equal.
int VEC_UNITIZE_SNAP(double *v)
{
    VEC_UNITIZE(v);
    // Adding one half before floor rounds to the nearest step: 0.70710678118655 becomes
    // 0.7071067812.
    for (int i = 0; i < 3; i++) v[i] = floor(v[i] * 1e10 + 0.5) * 1e-10;
    // Rounding the components shifts the length slightly away from 1, so the vector is unitized
    // again.
    return VEC_UNITIZE(v);
}

// Finds the foot of the perpendicular from p on the line through a and b. If a and b coincide
// there is no direction, so a is the answer and 1 is returned.
int POINT_LINE_POINT(const double *p, const double *a, const double *b, double *out)
{
    double ab[3], ap[3];
    VEC_SUB(a, b, ab);
    VEC_SUB(a, p, ap);
    double len = VEC_MAG_VALUE(ab);
    if (TRUNCATE_D_TO_ZERO(&len)) {
        VEC_COPY(a, out);
        return 1;
    }
    // t is the position along the line in units of ab and is not limited to 0 to 1, so the foot
    // may lie beyond either point. For a = (0, 0, 0), b = (2, 0, 0) and p = (3, 4, 0), t = 6 / 4 =
    // 1.5 and the foot is (3, 0, 0).
    double t = VEC_DOT_VALUE(ap, ab) / (len * len);
    for (int i = 0; i < 3; i++) out[i] = a[i] + t * ab[i];
    return 0;
}

double POINT_LINE_DIST(const double *p, const double *a, const double *b)
{
    double dir[3], pa[3], c[3];
    VEC_SUB(a, b, dir);
    // Without a direction the line shrinks to the point a, so the plain distance to a is returned.
    if (VEC_MAG_VALUE(dir) < kZeroLength) return VEC_3D_DIST(p, a);
    VEC_UNITIZE(dir);
    VEC_SUB(p, a, pa);
    // With a unit direction the length of this product is the distance from the line. For p = (3,
    // 4, 0) and the x axis it is (0, 0, 4), giving 4.
    VEC_CROSS(pa, dir, c);
    return VEC_MAG_VALUE(c);
}

// Neighbouring doubles near 1 are about 2e-16 apart, so for ordinary coordinates a limit of 1e-20
// demands identical values; it gives leeway only very close to zero.
int CvuMathVec3dEqual(const double *a, const double *b)
{
    for (int i = 0; i < 3; i++)
        if (fabs(a[i] - b[i]) > 1e-20) return 0;
    return 1;
}

} // extern "C"
