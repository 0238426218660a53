// Kernel curves from neutral curve records (points, lines, circles, ellipses, B-curves), with
// their parameter maps (record parameter t to kernel parameter map[0] t + map[9]), the reversal
// routines and the interval maps. Positions and lengths are multiplied by scale.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

void create_kaveltrin_point(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_line(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_circle(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_ellipse(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
// Returns failure_occurred (*ifail).
int create_kaveltrin_bcurve(WFI_ENTITY *e, double scale, int *tag, double *tolerance,
                            double map[12], int *ifail);
void negate_linear(WFI_ENTITY *e, int *tag, double map[12], int *ifail);
void negate_circular(WFI_ENTITY *e, int *tag, double map[12], int *ifail);
void negate_bcurve(WFI_ENTITY *e, int *tag, double map[12], int *ifail);
void app_parm_trans(const double map[12], int index, double a, double b, double out[2]);
void app_inv_parm_trans(const double map[12], int index, double a, double b, double out[2]);

} // extern "C"
