// Kernel curves through CAD curves: conic records through a temporary CAD conic
// (create_kaveltrin_piecewise_bcurve, declared with the solid builder's interfaces), and the
// single-segment B-curve both it and the surfaces of revolution make.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

// A clamped single-segment B-curve of the degree over [0, 1] through degree + 1 poles of dim
// values each (3, or 4 homogeneous {x w, y w, z w, w} when rational). The kernel's failure code.
int ccv_bezier(int degree, const double *poles, int rational, int32_t *tag);
// The kernel geometry replaced by its copy scaled about the origin by factor.
void scale_kernel_geometry(int32_t *geometry, double factor);

extern "C" {

// Kernel curve of a composite (150, 154) or offset (1131) curve record through the CAD curve
// that the CAD object builder makes: 999 when it makes none. A record without a range gets
// {0, 1}. The map is the record's, else the identity marked as carrying nothing.
void create_kaveltrin_from_group(WFI_ENTITY *e, double factor1, double factor2, int *tag,
                                 double map[12], int *ifail);
// The same for a fitted-spline record (96); other records, or no CAD spline, leave *tag and
// *ifail as they were.
void create_kaveltrin_from_fit_points(WFI_ENTITY *e, double factor1, double factor2, int *tag,
                                      double map[12], int *ifail);

} // extern "C"
