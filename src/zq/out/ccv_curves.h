// Kernel curves through CAD curves: conic records through a temporary CAD conic
// (create_kaveltrin_piecewise_bcurve, declared with the solid builder's interfaces), and the
// single-segment B-curve both it and the surfaces of revolution make.
#pragma once
#include <stdint.h>

// A clamped single-segment B-curve of the degree over [0, 1] through degree + 1 poles of dim
// values each (3, or 4 homogeneous {x w, y w, z w, w} when rational). The kernel's failure code.
int ccv_bezier(int degree, const double *poles, int rational, int32_t *tag);
