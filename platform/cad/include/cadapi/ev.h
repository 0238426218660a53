/* Curve and surface evaluators of the CAD foundation: set-ups that turn record data into
 * evaluator data, evaluations of points and derivatives, and releases.
 *
 * A curve evaluation fills out with the point and then the derivatives up to the order asked,
 * three doubles each. A surface evaluation fills the slots of out (three doubles each) that its
 * flags ask for; the point (slot 0) is always filled:
 *     0x1 Su (1)   0x2 Sv (2)    0x4 unit normal (3)   0x8 Suu (4)   0x10 Suv (5)  0x20 Svv (6)
 *     0x40 Suuu (7) 0x80 Suuv (8) 0x100 Suvv (9)       0x200 Svvv (10)
 *     0x400 Su x Sv, not normalised (11; also fills Su and Sv)
 * The routines of one evaluator share its number NN: evNNp0 sets up its data, evNN00 evaluates
 * and evNN50 releases (ev0200 and ev0300 evaluate a point and a line of the caller's data).
 * Every evaluation returns 0, or 1 when its data cannot be evaluated (the output is then zero).
 * Lengths are in part units; angles in radians. */
#ifndef CADAPI_EV_H
#define CADAPI_EV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    EV_SU = 0x1,
    EV_SV = 0x2,
    EV_NORMAL = 0x4,
    EV_SUU = 0x8,
    EV_SUV = 0x10,
    EV_SVV = 0x20,
    EV_SUUU = 0x40,
    EV_SUUV = 0x80,
    EV_SUVV = 0x100,
    EV_SVVV = 0x200,
    EV_CROSS = 0x400
};
enum { EV_SLOTS = 12 };

/* Evaluator memory: plain, zeroed, and its release (NULL does nothing). */
void *evallo(size_t size);
void *evallz(size_t size);
void evfree(void *p);

/* The CAD system's length tolerance in part units. */
double EQ_ask_length_tolerance(void);

/* ---- Curves ---- */

/* Data of a point: {x, y, z}; of a line: {start; end - start}; both made by the caller with
 * evallo and released with ev0250 and ev0350. */
int ev0200(const void *point, int order, double t, double *out);
int ev0300(const void *line, int order, double t, double *out);
void ev0250(void *point);
void ev0350(void *line);

/* Arc: {start angle, end angle, centre (3), X axis (3), Y axis (3), radius}; the point at angle
 * t is centre + radius (cos t X + sin t Y). */
int ev05p0(const double arc[12], void **data);
int ev0500(const void *data, int order, double t, double *out);
void ev0550(void *data);

/* Conic of kind 2 (ellipse: semi-axes a, b; point (a cos t, b sin t)), 3 (parabola: k = a;
 * point (t^2 / k, t)) or 4 (hyperbola: semi-axes a, b; point (a sqrt(1 + (t / b)^2), t)) in
 * its own plane, turned by the angle of {sin, cos} and moved to the centre, all in the frame
 * whose rows the matrix holds. conic = {start, end, a, b, centre (3), sin, cos}. */
int ev06p0(int kind, const double conic[9], const double matrix[9], void **data);
int ev0600(const void *data, int order, double t, double *out);
void ev0650(void *data);

/* Rational B-curve over homogeneous poles {x w, y w, z w, w} and n + order knots; the work
 * arrays are sized by the set-up of its caller (evallz); ev0950 frees the block and them. */
typedef struct EV_BCURVE {
    double *poles;
    double *knots;
    int32_t n;
    int32_t order;
    int32_t degree;
    int32_t closed;
    int32_t polynomial; /* 1 when every weight is 1 */
    int32_t *flags;     /* n zeroed integers */
    double *points;     /* n points */
    double *work;       /* scratch of the evaluation */
    size_t work_size;   /* bytes */
} EV_BCURVE;
int ev0900(const void *data, int order, double t, double *out);
void ev0950(void *data);

/* A curve as the surface set-ups reach it: its neutral type (20, 30, 50, 60, 90 or 2670), its
 * data and the map t = t0 + s t_scale of a normalised parameter s. */
typedef struct EV_CURVE {
    int32_t type;
    void *data;
    double t0;
    double t_scale;
} EV_CURVE;
/* Evaluates by type at the curve parameter t; 1 for an unknown type. */
int ev_curve_eval(const EV_CURVE *curve, int order, double t, double *out);

/* ---- Surfaces ---- */

/* Derivatives of a surface up to third order, S[i][j] = d^(i+j) S / du^i dv^j, turned into the
 * slots its flags ask for; the normal is zero when |Su x Sv| is not above tolerance. */
typedef double EV_DERIVS[4][4][3];
void ev_fill_slots(EV_DERIVS s, int flags, double tolerance, double *out);
/* The orders in u and v that the flags need. */
void ev_orders_needed(int flags, int *u_order, int *v_order);

/* A profile turned about an axis: u runs along the profile (t = t0 + u t_scale), v is the
 * angle of the turn (right-handed about the axis). ev19p0 makes one from the axis points a
 * and b (axis direction b - a) and the angles; ev_revolve_derivs fills S. */
typedef struct EV_REVOLVE {
    EV_CURVE profile;
    double point[3];
    double axis[3]; /* unit */
    double angles[2];
} EV_REVOLVE;
int ev19p0(const EV_CURVE *profile, const double a[3], const double b[3], const double angles[2],
           void **data);
int ev_revolve_derivs(const EV_REVOLVE *r, int u_order, int v_order, const double uv[2],
                      EV_DERIVS s);
void ev1950(void *data);

/* Cone: a line turned about the axis from a to b; sphere: an arc turned about the axis from a
 * to b. Each keeps the curve it is given (the caller releases it). */
int ev17p0(const EV_CURVE *line, const double a[3], const double b[3], const double angles[2],
           void **data);
int ev1700(const void *data, int flags, const double uv[2], double *out);
void ev1750(void *data);
int ev18p0(const EV_CURVE *arc, const double a[3], const double b[3], const double angles[2],
           void **data);
int ev1800(const void *data, int flags, const double uv[2], double *out);
void ev1850(void *data);

/* Extruded surface: the extrusion vector and the range of its record; ruled surface: the
 * orientation code of its record. The evaluation of both is their caller's. */
typedef struct EV_EXTRUDE {
    double vector[3];
    double range[2];
} EV_EXTRUDE;
int ev20p0(const double vector[3], const double range[2], void **data);
typedef struct EV_RULED {
    int32_t code;
} EV_RULED;
int ev21p0(int code, void **data);

/* Bounded plane: origin + u X + v Y in the frame of the matrix (rows X, Y, Z; identity when
 * NULL), scaled uniformly about the absolute origin by scale (1 when 0). */
int ev22p0(const double matrix[9], const double origin[3], double scale, void **data);
int ev2200(const void *data, int flags, const double uv[2], double *out);
void ev2250(void *data);

/* Three-curve surface: at each u the quadratic through the first curve (v = 0), the third
 * curve (v = 1/2) and the second curve (v = 1); all three at t = t0 + u t_scale. */
int ev23p0(const EV_CURVE curves[3], void **data);
int ev2300(const void *data, int flags, const double uv[2], double *out);
void ev2350(void *data);

/* Rational B-surface: orders, pole counts, nv rows of nu homogeneous poles {x w, y w, z w, w},
 * nu + u order u knots and nv + v order v knots; the data are copied. */
int ev43p0(int u_order, int v_order, int nu, int nv, int u_closed, int v_closed,
           const double *poles, const double *u_knots, const double *v_knots, void **data);
int ev4300(const void *data, int flags, const double uv[2], double *out);
void ev4350(void *data);

/* The point of a kernel surface at (u, v), in kernel units: 0, or the kernel's failure code. */
int ev_kernel_surface_point(int32_t surface, double u, double v, double point[3]);

#ifdef __cplusplus
}
#endif

#endif
