// B-spline conversions of the framework: power-basis and Bezier coefficients, degree raising,
// polylines with arc bulges, point lists and grids as B-splines, knot vectors, order reduction,
// the small B-curve object, neutral B-curve and B-surface records from segment lists, and the
// small geometric routines of the conversions. Poles are homogeneous {x w, y w, z w, w}.
#pragma once

#include <stdint.h>

struct WFI_ENTITY;

enum {
    CVT_MAX_ORDER = 16, // Bezier blocks hold up to 16 coefficients in each direction
    CVT_NO_MEMORY = -41,
};

// The small B-curve object: homogeneous poles and knots (poles + order values).
struct xlfBcurve {
    double *poles;
    double *knots;
    int32_t n_poles;
    int32_t order;
    int32_t unset;
    int32_t flags;
    int32_t spare;
};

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

} // extern "C"
