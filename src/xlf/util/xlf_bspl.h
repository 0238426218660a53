// B-spline conversions of the framework: power-basis and Bezier coefficients, degree raising,
// polylines with arc bulges, point lists and grids as B-splines, knot vectors, order reduction,
// the small B-curve object, neutral B-curve and B-surface records from segment lists, and the
// small geometric routines of the conversions. Poles are homogeneous {x w, y w, z w, w}.
#pragma once

#include <stdint.h>

#include "cadapi/qf_legacy.h"

struct WFI_ENTITY;

enum {
    CVT_MAX_ORDER = 16, // Bezier blocks hold up to 16 coefficients in each direction
    CVT_NO_MEMORY = -41,
};

// The small B-curve object: homogeneous poles, knots (poles + order values), pole count, order,
// a word not set at creation, the flag word given at creation and a further word; the layout
// of the platform's B-curve data, so that the platform's routines make and take it.
typedef QF_bcurve_t xlfBcurve;

extern "C" {

// ---- Bezier and power-basis coefficients ----------------------------------------------------
// n! (1 for n < 2).
long double fac(int n);
long double fac1(int n);
// Power coefficients a(0..n-1) to Bezier coefficients b; 0, or -1 for n outside 1 to 16.
int cv0390_0090a(int n, const double *a, double *b);
// The conversion matrix of order n (16 x 16, row stride 16); 0, or -1 for n outside 1 to 16.
int cv0400_0430a(int n, double *matrix);
// A power patch (3 x 16 x 16: coordinate, u row, v coefficient) to a Bezier patch: the u matrix
// on one side and the v matrix on the other; work is a block of the patch's size.
int cv0400_0430b(int nu, int nv, const double *power, const double *u_matrix, double *work,
                 const double *v_matrix, double *bezier);
// Degree raising of one Bezier curve held in three coordinate arrays (room for target values);
// 0, or -1 for orders outside 1 to 16 or a target below the current order.
int cv0090a(int target, int current, double *x, double *y, double *z);
// Degree raising of the given rows of a 3 x 16 x 16 patch along each row (first direction).
int cv0430a(int target, int current, int rows, double *patch);
// Degree raising along the other direction, for the given number of columns.
int cv0430b(int target, int current, int columns, double *patch);

// ---- Polylines, point lists and grids ---------------------------------------------------------
// Rational quadratic B-spline of a polyline whose vertices {x, y, z, bulge} carry arc bulges
// (the tangent of a quarter of the arc's included angle); the poles and knots are malloc'ed.
// 0, -1 for fewer than 2 vertices or impossible knots, -41 without memory.
int cv0391_0090a(int n, const double *vertices, const double normal[3], int order, int closed,
                 int *n_poles, double **knots, double **poles);
// B-spline on the control polygon of a point list {x, y, z, ignored}, order 2 to 4; malloc'ed
// poles and knots. 0, -1 for a bad order or too few points, -41 without memory.
int cv0391_0090b(int n, const double *vertices, int order, int closed, int *out_order, int *n_poles,
                 double **knots, double **poles);
// B-surface on a grid of nu x nv points (3 doubles, u fastest); knot kind 0 (even knots), 1 and
// 2 (uniform knots of a closed direction) or 3 (one Bezier span: the order becomes the pole
// count). Orders are in/out; poles (u fastest) and knots malloc'ed.
int cv0401_0430a(int nu, int nv, const double *grid, int *u_order, int *v_order, int closed_u,
                 int closed_v, int kind, int *out_nu, int *out_nv, double **u_knots,
                 double **v_knots, double **poles);

// ---- Small geometric routines -----------------------------------------------------------------
// The frame {x axis, y axis, direction} of an extrusion direction (9 doubles).
void cv0550a(const double direction[3], double frame[9]);
// Intersection of the 2-D line through p and q with the line through r and s: 1 and the point,
// 0 when parallel.
int cvu0001(const double p[2], const double q[2], const double r[2], const double s[2],
            double out[2]);
// Point p against the segment q r: -1 q and r coincide, 0 off the line, 1 between them, 2 on
// the line outside.
int cvu0002(const double p[3], const double q[3], const double r[3]);
// Counter-clockwise angle from a to b in 0 to 2 pi; 1 (angle 0) for a vector of next to no
// length.
int cvu0003(const double a[2], const double b[2], double *angle);
// Point and unit tangent of a circle (frame rows: x, y, z axes) at an angle.
void cvu0004(const double centre[3], double radius, const double frame[9], double angle,
             double point[3], double tangent[3]);
// Intersection of two 3-D lines: 0, 1 parallel apart, 2 parallel from one base point, 3 skew
// (the point midway between the nearest points).
int cvu0005(const double p1[3], const double d1[3], const double p2[3], const double d2[3],
            double out[3]);
// Line-plane intersection: 0 and the point, 1 parallel and off the plane, 2 in it.
int cvu0006(const double p[3], const double d[3], const double q[3], const double n[3],
            double out[3]);
// Angle between a and b oriented by the reference normal, 0 to 2 pi.
void cvu0008(const double a[3], const double b[3], const double p[3], double *angle);

// ---- Knot vectors and poles ------------------------------------------------------------------
// k zeros, i/s for i = 1 .. s-1 each k-1 times, k ones; 0.
int cvu_generate_knots(int order, int spans, double *knots);
// k zeros, even interior values each m times, k ones: 0, or -1 when impossible.
int cv0090b(int order, int multiplicity, int n_poles, double *knots);
// Knots normalised to the curve's range [t(k-1), t(c-k)]; 0.
int cvu0007(int order, int count, const double *knots, double *out);
// Power coefficients (4 components each) to homogeneous poles: 0, or 2 when a weight was near
// zero (given weight 1).
int cvu_coeff_to_poles(int n, const double *coefficients, double *poles);
// Raises homogeneous poles from the current order to the target in place (room for target
// poles); 0.
int cvu_set_order_same(int target, int current, double *poles);
// Removes the entries at the ascending indices from 8-byte items; the count is updated.
void cvu_remove_entries(int64_t *items, int *count, const int *indices, int n_indices);
// Reduces a B-curve of homogeneous poles (Bezier segments of the order, order - 1 poles apart)
// to the target order (in/out) within the tolerance: the new poles malloc'ed. 0, -41 without
// memory, -1 when a segment cannot be reduced (its halving stops at a bounded depth).
int cvu_reduce_order(int order, int n_poles, const double *poles, double tolerance, int *target,
                     int *out_count, double **out_poles);
// Knots of a neutral B-curve record renormalised to the part between two of its parameters:
// 0, a store status when the record lacks its range or knots, -1 for a range of no width.
int cvu_trim_b_curve(WFI_ENTITY *record, double a, double b);

// ---- The B-curve object --------------------------------------------------------------------
// A curve from copies of the given poles and knots, cut to the parameter range; NULL without
// memory or when nothing can be extracted.
xlfBcurve *xlfBcurveCreate(int n_poles, int order, int flags, int n_copy_poles, const double *poles,
                           int n_copy_knots, const double *knots, const double range[2]);
int xlfBcurveDestroy(xlfBcurve *curve);
// Fresh malloc'ed copies of the poles and the knots: 0 or -41.
int xlfBcurveGetVertices(const xlfBcurve *curve, double **poles, int *count);
int xlfBcurveGetKnots(const xlfBcurve *curve, double **knots, int *count);
int xlfBcurveGetDimension(const xlfBcurve *curve);
void copy_vertices_to_coord_homo(double *destination, const double *source, int count);
void copy_coord_homo_to_vertices(double *destination, const double *source, int count);
// Frees the poles, knots and the curve: made with the standard allocator, or (SM_free_bcurve)
// by the platform's B-curve routines.
void free_bcurve(xlfBcurve *curve);
void SM_free_bcurve(xlfBcurve *curve);

// ---- Neutral records from segment lists ------------------------------------------------------
// One record 90 per segment (pole counts ended by 0; homogeneous poles, order + count knots and a
// parameter range per segment) in the main import part; a second segment makes a group record
// 150 of them, given out in place of the first. Every input list is freed (malloc'ed), also on
// failure. 0 or the store's status.
int cv0090e(int order, int *counts, double **poles, double **knots, double *ranges,
            WFI_ENTITY **out);
// The same for records 430 of nu x nv poles (u fastest) with their u and v knots and ranges.
int cv0430e(int u_order, int v_order, int *u_counts, int *v_counts, double **u_knots,
            double **v_knots, double **poles, double *u_ranges, double *v_ranges, WFI_ENTITY **out);

} // extern "C"
