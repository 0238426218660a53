// B-spline data fix-ups before kernel creation: the data are checked and repaired, their knot
// spacing made consistent with the chord lengths of the poles across C0 joints (arc-length
// reparameterisation), and their closure found.
#pragma once
#include <stdint.h>

#include <vector>

struct WFI_ENTITY;

// Spline data block: homogeneous poles (x w, y w, z w, w); rational -1 not yet decided.
struct ZQ_SPLINE_DATA {
    int n, order, rational;
    double *knots; // n + order values
    double *poles; // 4 n values
    double start, end;
};
// B-surface data block: pole net u fastest, homogeneous.
struct ZQ_BSURF_DATA {
    int nu, nv, u_order, v_order, rational;
    double *u_knots, *v_knots;
    double *poles; // 4 nu nv values
};
// One knot segment of the reparameterisation: a run of C0 knots and the poles around it.
struct ZQ_KNOT_SEGMENT {
    double ratio_ab, ratio_ba; // averages of after/before and before/after chord ratios
    double weight1, weight2;   // weight-ratio averages
    double factor;             // blend ratio, then the segment factor
    double work;
    double preset[3];
    int preset_int[2];
    int degenerate_before, degenerate_after;
    int knot_index, pole_offset;
    int state; // -9 unset, 0 usable, 1 degenerate, 2 adjusted
};

// Curve data as the B-curve creator holds them: Cartesian poles (x, y, z, and w when dimension 4).
struct ZQ_BCURVE_WORK {
    int dimension, order, n;
    std::vector<double> poles, knots;
};
struct ZQ_BSURF_WORK {
    int dimension, u_order, v_order, nu, nv;
    std::vector<double> net, u_knots, v_knots; // net u fastest
};

// The B-curve chain: fix, reparameterise, smooth; local map element 0 and 9 take the
// reparameterisation t' = a t + b. 0, or the fix's status (1480013 data that make no curve).
int fix_bcurve_data(double *tolerance, WFI_ENTITY *entity, ZQ_BCURVE_WORK &data, double scale,
                    double local_map[12], int *closed);
// The B-surface chain; gives the closure in each direction.
void fix_bsurface_data(WFI_ENTITY *entity, ZQ_BSURF_WORK &data, double scale, double *tolerance,
                       int *u_closed, int *v_closed);

extern "C" {

int spline_make_arcwise(ZQ_SPLINE_DATA *block);
int bsurface_make_arcwise(ZQ_BSURF_DATA *block);
void set_up_knot_stat(int order, int n, const double *knots, ZQ_KNOT_SEGMENT *segments, int stride,
                      int *count);
// 0 clamped or not periodic, 1 periodic, 2 periodic-looking ends only.
void periodicCheckCurve(int n, int order, const double *knots, const double *poles, int *result);
void periodicCheckSurf(int nu, int nv, int u_order, int v_order, const double *u_knots,
                       const double *v_knots, const double *poles, int *u_result, int *v_result);
// Number of trailing poles of a closed spline that repeat its first ones (0 when none).
int em0928_(const int *n, const int *order, const double *knots);

} // extern "C"

// The status of spline data that cannot make a curve.
enum { ZQ_SPLINE_NO_CURVE = 1480013 };
