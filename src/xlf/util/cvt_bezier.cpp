// Power-basis coefficients to Bezier coefficients, for curves and patches, and degree raising
// of Bezier curves and patches.
#include <string.h>

#include <initializer_list>

#include "cvt_internal.h"
#include "xlf_bspl.h"

namespace {

// Converts power-basis coefficients to Bezier form and raises the order of Bezier curves and
// patches in place. A curve needs one weighted sum per coefficient. For a patch, cv0400_0430a
// first builds a weight matrix for each direction, and cv0400_0430b then applies both to x, y and
// z in turn. Matrices and patches keep the fixed stride S whatever their order, so callers provide
// full blocks of S * S values, three of them for a patch.
const int S = CVT_MAX_ORDER; // row stride of matrices and patch blocks

// n is an order, the number of coefficients, hence one more than the degree.
bool order_ok(int n) { return n >= 1 && n <= CVT_MAX_ORDER; }

// A patch coefficient: coordinate c, row i, coefficient j.
inline double &at(double *patch, int c, int i, int j) { return patch[(c * S + i) * S + j]; }

} // namespace

extern "C" long double fac(int n)
{
    long double f = 1;
    for (int i = 2; i <= n; i++) f *= i;
    return f;
}

extern "C" long double fac1(int n) { return fac(n); }

// bin(i, m) / bin(n-1, m), the weight of power coefficient m in Bezier coefficient i.
double cvt_power_weight(int n, int i, int m)
{
    // With n = 4, i = 2 and m = 1 this is 2 / 3. It needs m <= i and i < n, because fac returns 1
    // for negative arguments instead of failing.
    return (double)((fac(i) / (fac(m) * fac(i - m))) / (fac(n - 1) / (fac(m) * fac(n - 1 - m))));
}

extern "C" int cv0390_0090a(int n, const double *a, double *b)
{
    if (!order_ok(n)) return -1;
    for (int i = 0; i < n; i++) {
        double sum = 0;
        // Terms with m > i have weight zero and are left out. Later sums read a[0] to a[i] again,
        // so b must not be the same array as a.
        for (int m = 0; m <= i; m++) sum += cvt_power_weight(n, i, m) * a[m];
        b[i] = sum;
    }
    return 0;
}

extern "C" int cv0400_0430a(int n, double *matrix)
{
    if (!order_ok(n)) return -1;
    // The zeros above the diagonal matter: cv0400_0430b sums over full rows.
    memset(matrix, 0, sizeof(double) * S * S);
    for (int i = 0; i < n; i++)
        for (int j = 0; j <= i; j++) matrix[i * S + j] = cvt_power_weight(n, i, j);
    return 0;
}

extern "C" int cv0400_0430b(int nu, int nv, const double *power, const double *u_matrix,
                            double *work, const double *v_matrix, double *bezier)
{
    if (!order_ok(nu) || !order_ok(nv)) return -1;
    // The cast only satisfies at(), and nothing is written through a. work must be a separate
    // block, while bezier may be power itself, since a coordinate is overwritten only after its
    // last read.
    double *a = const_cast<double *>(power);
    for (int c = 0; c < 3; c++) {
        // work = U A, then bezier = work V^T.
        for (int i = 0; i < nu; i++)
            for (int j = 0; j < nv; j++) {
                double sum = 0;
                for (int m = 0; m < nu; m++) sum += u_matrix[i * S + m] * at(a, c, m, j);
                at(work, c, i, j) = sum;
            }
        for (int i = 0; i < nu; i++)
            for (int j = 0; j < nv; j++) {
                double sum = 0;
                for (int l = 0; l < nv; l++) sum += at(work, c, i, l) * v_matrix[j * S + l];
                at(bezier, c, i, j) = sum;
            }
    }
    return 0;
}

extern "C" int cv0090a(int target, int current, double *x, double *y, double *z)
{
    if (!order_ok(target) || !order_ok(current) || target < current) return -1;
    // The raised coefficients replace the old ones, so each array needs room for target values.
    for (double *c : {x, y, z}) cvt_raise_order(c, 1, 1, current, target);
    return 0;
}

extern "C" int cv0430a(int target, int current, int rows, double *patch)
{
    if (!order_ok(target) || !order_ok(current) || target < current || rows < 0 || rows > S)
        return -1;
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < rows; i++) cvt_raise_order(&at(patch, c, i, 0), 1, 1, current, target);
    return 0;
}

extern "C" int cv0430b(int target, int current, int columns, double *patch)
{
    if (!order_ok(target) || !order_ok(current) || target < current || columns < 0 || columns > S)
        return -1;
    // Coefficients of a column lie S apart, hence the stride S here against 1 along a row in
    // cv0430a.
    for (int c = 0; c < 3; c++)
        for (int j = 0; j < columns; j++)
            cvt_raise_order(&at(patch, c, 0, j), S, 1, current, target);
    return 0;
}
