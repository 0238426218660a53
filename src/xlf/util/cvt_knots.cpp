// Knot vectors of the conversions (Bezier segments, even interior knots, normalised and uniform
// knots), power coefficients to homogeneous poles, raising poles to one order, and the removal
// of listed entries.
#include <math.h>
#include <string.h>

#include "cvt_internal.h"
#include "xlf_bspl.h"

extern "C" int cvu_generate_knots(int order, int spans, double *knots)
{
    int w = 0;
    for (int i = 0; i < order; i++) knots[w++] = 0;
    for (int i = 1; i < spans; i++)
        for (int r = 0; r < order - 1; r++) knots[w++] = (double)i / spans;
    for (int i = 0; i < order; i++) knots[w++] = 1;
    return 0;
}

extern "C" int cv0090b(int order, int multiplicity, int n_poles, double *knots)
{
    // Interior knots come in groups of multiplicity, so the poles beyond order must divide evenly.
    // Order 3, multiplicity 2 and 7 poles give 1/3 and 2/3 twice each, 10 knots in all.
    if (order <= 1 || multiplicity <= 0 || n_poles < order || (n_poles - order) % multiplicity != 0)
        return -1;
    const int interior = (n_poles - order) / multiplicity;
    int w = 0;
    for (int i = 0; i < order; i++) knots[w++] = 0;
    for (int j = 1; j <= interior; j++)
        for (int r = 0; r < multiplicity; r++) knots[w++] = (double)j / (interior + 1);
    for (int i = 0; i < order; i++) knots[w++] = 1;
    return 0;
}

extern "C" int cvu0007(int order, int count, const double *knots, double *out)
{
    // The ends of the curve's domain, not the first and last knot; the outer knots of an unclamped
    // vector land outside 0 to 1.
    const double a = knots[order - 1], b = knots[count - order];
    const double span = b - a;
    for (int i = 0; i < count; i++) out[i] = span != 0 ? (knots[i] - a) / span : knots[i];
    return 0;
}

void cvt_uniform_knots(int spans, int degree, double *knots)
{
    const int count = spans + 2 * degree + 1;
    for (int i = 0; i < count; i++) knots[i] = (double)(i - degree) / (spans > 0 ? spans : 1);
}

// poles must not overlap coefficients, since the early coefficients are read again for each later
// pole.
extern "C" int cvu_coeff_to_poles(int n, const double *coefficients, double *poles)
{
    int result = 0;
    for (int i = 0; i < n; i++) {
        double p[4] = {0, 0, 0, 0};
        for (int m = 0; m <= i; m++) {
            const double w = cvt_power_weight(n, i, m);
            for (int d = 0; d < 4; d++) p[d] += w * coefficients[4 * m + d];
        }
        if (fabs(p[3]) < 1e-12) {
            p[3] = 1;
            result = 2;
        } else if (p[3] < 0) {
            // Negating all four components keeps the projected point and makes the weight
            // positive.
            for (double &x : p) x = -x;
        }
        memcpy(poles + 4 * i, p, sizeof p);
    }
    return result;
}

extern "C" int cvu_set_order_same(int target, int current, double *poles)
{
    if (target > current && current >= 1) cvt_raise_order(poles, 4, 4, current, target);
    return 0;
}

// indices must ascend and count from 0; repeats do no harm. Items 10, 20, 30, 40 with indices 1
// and 3 become 10, 30.
extern "C" void cvu_remove_entries(int64_t *items, int *count, const int *indices, int n_indices)
{
    int w = 0, k = 0;
    for (int i = 0; i < *count; i++) {
        while (k < n_indices && indices[k] < i) k++;
        if (k < n_indices && indices[k] == i) continue;
        items[w++] = items[i];
    }
    *count = w;
}
