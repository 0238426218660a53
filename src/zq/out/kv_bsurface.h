// Kernel B-surfaces from neutral B-surface records, and the knot insertion at near-tangent
// breaks that both B-surfaces and B-curves get when BSPLINE_SMOOTH_KNOT_INSERTION is on.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

// Returns failure_occurred (*ifail).
int create_kaveltrin_bsurface(WFI_ENTITY *e, double scale, int *tag, double *tolerance,
                              double map[12], int *ifail);
void insert_surface_knots(int surface, double tolerance, int *inserted);
void insert_curve_knots(int curve, double tolerance, int *inserted);
// Candidate knot pairs (2 per discontinuity, allocated with malloc; -1000000 when none).
void find_g1_breaks(int count, const double *params, double tolerance, int degree, const int *mult,
                    const double *knots, int n_knots, int periodic, int n_vertices, int rows,
                    int stride, int row_stride, int vertex_dim, int rational,
                    const double *vertices, double **candidates);
double pole_distance4(const double a[4], const double b[4]);

} // extern "C"
