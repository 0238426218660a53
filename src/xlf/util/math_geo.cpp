// Scalar and plane geometry: the full-turn arc tangent, factorials, angle pairs of arcs, conic
// coefficients and the parallel and perpendicular tests.
#include "xlf_math.h"

#include <math.h>

static const double kTwoPi = 2.0 * XLF_MATH_PI;

extern "C" {

// Angle of (x, y) counted from 0 up to 2 pi, where the library function gives -pi to pi. For y =
// -1, x = -1 it gives -3 pi / 4, which becomes 5 pi / 4. The origin gives 0.
double cvu_atan2(double y, double x)
{
    // Taking the axis first also catches y = -0.0, for which the library would return -pi on the
    // negative x axis.
    if (y == 0.0) return x >= 0.0 ? 0.0 : XLF_MATH_PI;
    if (x == 0.0) return y >= 0.0 ? XLF_MATH_PI / 2.0 : 3.0 * XLF_MATH_PI / 2.0;
    double a = atan2(y, x);
    return y < 0.0 ? a + kTwoPi : a;
}

// 0! .. 16!, exact in a double.
static const double kFactorials[17] = {1.0,
                                       1.0,
                                       2.0,
                                       6.0,
                                       24.0,
                                       120.0,
                                       720.0,
                                       5040.0,
                                       40320.0,
                                       362880.0,
                                       3628800.0,
                                       39916800.0,
                                       479001600.0,
                                       6227020800.0,
                                       87178291200.0,
                                       1307674368000.0,
                                       20922789888000.0};

double cvu_factoral(int n)
{
    if (n < 0) return 0.0;
    if (n <= 16) return kFactorials[n];
    double f = kFactorials[16];
    // The product overflows to infinity at k = 171, which ends the loop early however large n is.
    for (int k = 17; k <= n && isfinite(f); k++) f *= k;
    return f;
}

// Negative n gives 1 here, but 0 from cvu_factoral.
double cvu_fact_f(int n) { return n < 1 ? 1.0 : cvu_factoral(n); }

int32_t cvu_fact_i(int n)
{
    if (n < 1) return 1;
    // 12! = 479001600 is the last factorial that fits in 32 bits; beyond it -1 reports the
    // overflow.
    if (n > 12) return -1;
    return (int32_t)kFactorials[n];
}

void XlfUtilGeoFind2dPtOnArc(const double *c, double r, double angle, double *out)
{
    double x = c[0] + r * cos(angle);
    double y = c[1] + r * sin(angle);
    out[0] = x;
    out[1] = y;
}

// The start is brought into [0, 2 pi) by one remainder rather than by repeated steps of 2 pi,
// so a huge or non-finite angle cannot keep the loop running.
void XlfUtilGeoConfirmAngles(double *start, double *end)
{
    // The sweep is taken before the start moves and added back afterwards, so the end may pass 2
    // pi: -pi/2 to pi/2 becomes 3 pi/2 to 5 pi/2. Only sweeps above a full turn are cut.
    double span = *end - *start;
    if (span > kTwoPi) span = kTwoPi;
    double s = *start;
    // Without this a start just below zero, such as -1e-9, would land near 2 pi instead of at 0.
    if (CVU_WITHIN_TOL(s, 0.0, 1e-6)) s = 0.0;
    if (s < 0.0) s = fmod(s, kTwoPi) + kTwoPi;
    // Needed after the shift too: a start of exactly -2 pi has remainder zero and has just become
    // 2 pi.
    s = fmod(s, kTwoPi);
    *start = s;
    *end = s + span;
}

double XlfUtilGeoScaleCoeffs(int n, double *coef)
{
    double big = 0.0;
    for (int i = 0; i < n; i++)
        if (fabs(coef[i]) > big) big = fabs(coef[i]);
    // Coefficients are only ever scaled up, to a largest magnitude of 1: {0.25, 0, 0.5} becomes
    // {0.5, 0, 1} and returns 0.5. A return of 0 means that nothing was changed.
    if (big >= 1.0 || big == 0.0 || !isfinite(big)) return 0.0;
    for (int i = 0; i < n; i++) coef[i] /= big;
    return big;
}

int XlfUtilGeoDetGenCoeffs(int kind, double a, double b, double *coef)
{
    // The six coefficients multiply x^2, xy, y^2, x, y and 1. Kind 2 is the ellipse b2 x^2 + a2
    // y^2 = a2 b2, kind 3 the parabola y^2 = a x, and kind 4 the hyperbola b2 x^2 - a2 y^2 = a2
    // b2.
    double a2 = a * a, b2 = b * b;
    switch (kind) {
        case 2: {
            const double c[6] = {b2, 0.0, a2, 0.0, 0.0, -a2 * b2};
            for (int i = 0; i < 6; i++) coef[i] = c[i];
            XlfUtilGeoScaleCoeffs(6, coef);
            return 0;
        }
        case 3: {
            const double c[6] = {0.0, 0.0, 1.0, -a, 0.0, 0.0};
            for (int i = 0; i < 6; i++) coef[i] = c[i];
            return 0;
        }
        case 4: {
            const double c[6] = {b2, 0.0, -a2, 0.0, 0.0, -a2 * b2};
            for (int i = 0; i < 6; i++) coef[i] = c[i];
            return 0;
        }
        default: return -21;
    }
}

// Tests whether the values are constant to within 1e-5 of their mean, and if so sets them all to
// it: {2.0, 2.000004} becomes 2.000002 twice. Otherwise v is untouched.
int XlfUtilGeoCheckPolyStat(int n, double *v)
{
    if (n <= 0) return 1;
    double mean = 0.0;
    for (int i = 0; i < n; i++) mean += v[i];
    mean /= n;
    for (int i = 0; i < n; i++)
        if (!(fabs(v[i] - mean) < 1e-5)) return 0;
    for (int i = 0; i < n; i++) v[i] = mean;
    return 1;
}

// Expects unit vectors, for which the cross product's length is the sine of the angle. Opposite
// vectors count as parallel too, and tol is in radians.
int XlfUtilGeoCheckParallel(const double *u, const double *v, double tol, double *s)
{
    double c[3];
    VEC_CROSS(u, v, c);
    double m = VEC_MAG_VALUE(c);
    // Round-off can push the sine just above 1, where asin would return NaN.
    if (m > 1.0) m = 1.0;
    *s = m;
    if (fabs(asin(m)) < tol) {
        *s = 0.0;
        return 1;
    }
    return 0;
}

int XlfUtilGeoCheckPerpendicular(const double *u, const double *v, double tol, double *c)
{
    double d = VEC_DOT_VALUE(u, v);
    if (d > 1.0) d = 1.0;
    *c = d;
    // For unit vectors d is the cosine, so its arc sine is the deviation from a right angle.
    if (fabs(asin(d)) < tol) {
        *c = 0.0;
        return 1;
    }
    return 0;
}

double XlfUtilGeoVec3dAngle(const double *u, const double *v, double tol)
{
    double s, c;
    // Opposite vectors also pass this test, so they give 0 and not pi.
    if (XlfUtilGeoCheckParallel(u, v, tol, &s)) return 0.0;
    if (XlfUtilGeoCheckPerpendicular(u, v, tol, &c)) return XLF_MATH_PI / 2.0;
    double x[3];
    VEC_CROSS(u, v, x);
    return atan2(VEC_MAG_VALUE(x), VEC_DOT_VALUE(u, v));
}

} // extern "C"
