// The interface calls behind the B-surface, offset-face and foreign-surface creators (records
// 430, 650 and 660, declared with the dispatcher's table in bld_creators.h).
#pragma once

#include <stdint.h>

extern "C" {

// B-surface through the interface's fix, smoothing and creation steps, their states reported
// for the source id; the flags are not written. The creation status.
int zqof5440(int nu, int nv, int16_t u_order, int16_t v_order, const double *u_knots,
             const double *v_knots, const double *poles, int source_id, int *out, int *flag1,
             int *flag2);
// Offset sheet of the face by the distance; r0 and r1 are not used. 0.
int zqof5450(int face, double distance, double r0, double r1, int *out);
// Mirrors (left-handed transform) and moves a foreign surface's body by its {X, Y, Z, origin}
// transform; *body the body placed. The status, reported with message 37132.
int place_foreign_surface(int *body, const double transform[12]);
// Debugging dump of B-surface data on the standard output; 0.
int print_bsrf_info(int a, int b, int c, int d, const double *u_knots, const double *v_knots,
                    const double *poles, int pole_count);

} // extern "C"
