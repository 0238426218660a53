/* The curves of a face read as a surface: each fin's curve in space and in the face's parameter
 * plane, the generator curves of the face's surface, and the face's properties at a parameter
 * point. Lengths are in part units. */
#ifndef CADAPI_BREP_FINS_H
#define CADAPI_BREP_FINS_H

#include "cadapi/brep.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The curve of the fin's edge over the edge's range, running with the edge: a line
 * {start, end} (range {0, 1}); an arc or ellipse in values as the geometry enquiry gives them
 * (range the angles); a spline (never periodic) over [0, 1]. A curve of another
 * kind (an SP-curve) comes as QF_BREP_SPCURVE with no data unless convert is QF_BREP_SPLINE,
 * then as a spline. kind 0 for an edge collapsed to its vertex. The spline's arrays are the
 * caller's (free). */
int QF_BREP_ask_fin_curve(const QF_BREP_topology_t *fin, int convert, QF_BREP_curve_t *curve,
                          double range[2]);
/* The fin's curve in its face's parameter plane as a spline of poles {u w, v w, 0, w} over range
 * [0, 1], running with the edge; point the parameter point of the fin's start. kind 0 (point alone)
 * when the fin has no such curve. The spline's arrays are the caller's (free). */
int QF_BREP_ask_fin_uv_curve(const QF_BREP_topology_t *fin, QF_BREP_curve_t *curve, double range[2],
                             double point[2]);

/* The n-th generator curve of the face's surface as a new curve of the work part: a cylinder's
 * 1 the circle at v min (a full turn) and 2 the line along the axis at u min over the v range;
 * a cone's 1 the line at u min over the v range; a sphere's and a torus's 1 the arc at u min
 * over the v range; a spun or swept surface's 1 its line generatrix over the box (along v on a
 * spun surface, u on a swept one). QF_ERR_BAD_ARGUMENT for a generator the surface does not
 * have. */
int qf5408_(const tag_t *face, const int *n, tag_t *curve);
/* The face's surface at (u, v): point, first derivatives in u and v, and the face's unit normal
 * (any pointer but point may be null). */
int QF_MODL_ask_face_props(tag_t face, const double uv[2], double point[3], double du[3],
                           double dv[3], double normal[3]);

#ifdef __cplusplus
} // extern "C"
#endif

#endif
