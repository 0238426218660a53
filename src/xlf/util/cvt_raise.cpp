// Degree raising of Bezier coefficient sequences, shared by curves, patches and homogeneous
// poles.
#include "cvt_internal.h"

void cvt_raise_order(double *c, int stride, int components, int current, int target)
{
    for (int k = current; k < target; k++) {
        // The last coefficient is duplicated, then blended from the end towards the start.
        for (int d = 0; d < components; d++) c[k * stride + d] = c[(k - 1) * stride + d];
        for (int i = k - 1; i >= 1; i--) {
            const double a = (double)i / k;
            for (int d = 0; d < components; d++)
                c[i * stride + d] = a * c[(i - 1) * stride + d] + (1 - a) * c[i * stride + d];
        }
    }
}
