/* B-rep enquiries of the CAD interface for a face read as a surface: the trimmed-surface enquiry
 * (the face's topology as a tree, its surface possibly converted to a B-surface), the plain
 * topology and geometry enquiries, and the face properties the part reader records with them.
 * Lengths are in part units; parameters are the kernel surface's own (as
 * QF_MODL_ask_face_uv_minmax gives them). */
#ifndef CADAPI_BREP_H
#define CADAPI_BREP_H

#include <stdint.h>

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of topology items. The enquiries give a root of kind QF_BREP_TRIMSURF_TOPO whose one
 * child (QF_BREP_SURFACE_TOPO) has the face's pieces (QF_BREP_FACE_TOPO) as children; a piece
 * has its loops as children, a loop its fins. */
enum {
    QF_BREP_SURFACE_TOPO = 2,
    QF_BREP_TRIMSURF_TOPO = 3,
    QF_BREP_FACE_TOPO = 5,
    QF_BREP_LOOP_TOPO = 6,
    QF_BREP_FIN_TOPO = 7
};
typedef struct QF_BREP_topology_s {
    int type;        /* QF_BREP_*_TOPO */
    tag_t tag;       /* a piece: the face object; a fin: the edge object (0 when it has none) */
    int32_t kernel;  /* the kernel face, loop or fin (0 for the root and the surface item) */
    int sense;       /* a fin: 1 when it runs with its edge's curve, -1 against it; else 1 */
    int32_t surface; /* a piece: the kernel surface its geometry comes from (the face's own, or
                        the B-surface the enquiry converted it to) */
    int owned;       /* 1 when surface is the topology's own (deleted with it) */
    int num_children;
    struct QF_BREP_topology_s *children;
} QF_BREP_topology_t;

/* Surface geometry kinds; a face's surface may be converted to QF_BREP_BSURFACE. */
enum {
    QF_BREP_CYLINDER = 201,
    QF_BREP_CONE = 202,
    QF_BREP_SPHERE = 203,
    QF_BREP_TORUS = 204,
    QF_BREP_REVOLUTION = 205,
    QF_BREP_EXTRUSION = 206,
    QF_BREP_BSURFACE = 207,
    QF_BREP_OFFSET = 208,
    QF_BREP_PLANE = 209,
    QF_BREP_BLEND = 210,
    QF_BREP_FOREIGN = 211
};
/* Curve geometry kinds (generators of revolutions and extrusions). */
enum {
    QF_BREP_LINE = 101,
    QF_BREP_SPLINE = 102,
    QF_BREP_ARC = 103,
    QF_BREP_ELLIPSE = 104,
    QF_BREP_PARABOLA = 105,
    QF_BREP_HYPERBOLA = 106,
    QF_BREP_SPCURVE = 107
};

/* A spline: order, pole count, knots (order + count), poles {x, y, z, w} (w-weighted xyz),
 * periodic flag (1 periodic, 0 not). */
typedef struct QF_BREP_spline_s {
    int order, num_poles, periodic;
    double *knots;
    double *poles;
} QF_BREP_spline_t;

/* A curve: line {start, end}; arc and conics {centre, X axis, Y axis, radius or major radius,
 * minor radius, start, end} in values; splines in spline. */
typedef struct QF_BREP_curve_s {
    int kind; /* QF_BREP_LINE ... */
    double values[16];
    QF_BREP_spline_t spline;
} QF_BREP_curve_t;

/* A B-surface: orders, pole counts, periodic flags, knots, nu x nv poles {x, y, z, w} with u
 * running fastest (v rows of u poles). */
typedef struct QF_BREP_bsurface_s {
    int u_order, v_order, nu, nv, u_periodic, v_periodic;
    double *u_knots, *v_knots;
    double *poles;
} QF_BREP_bsurface_t;

/* The geometry of a piece. values (analytic surfaces): [0] radius (cylinder, sphere; a cone's
 * radius at its reference point; a torus's major radius; an offset's distance), [1..3] point
 * (a cylinder's or cone's axis point, a centre, a revolution's axis point), [4..6] unit axis
 * (an extrusion's direction), [7..9] the unit direction of u = 0, [10] a cone's half angle or
 * a torus's minor radius. The sense is 1 when the surface runs with the face, -1 against it.
 * An offset (208) has the geometry of its underlying surface in basis. */
typedef struct QF_BREP_geometry_s {
    int kind;
    int sense;
    double values[11];
    QF_BREP_bsurface_t bsurface;      /* 207 */
    QF_BREP_curve_t generator;        /* 205, 206 */
    struct QF_BREP_geometry_s *basis; /* 208 */
    int32_t surface;                  /* the kernel surface */
} QF_BREP_geometry_t;

/* The trimmed-surface enquiry. tolerances {first, second} in part units; options: five option
 * values (the first: 0 takes the face whole, anything else allows pieces), then the surface
 * kind to convert to QF_BREP_BSURFACE (0 none; 201-210 as QF_BREP_* of the face's surface).
 * Errors: QF_BREP_ERR_TOLERANCE_TOO_LOOSE (the second tolerance is not below the face's
 * shortest edge), QF_BREP_ERR_NO_FIT (no B-surface within the second tolerance), or a QF_ code.
 * The topology is freed with QF_BREP_free_topology. */
enum { QF_BREP_ERR_TOLERANCE_TOO_LOOSE = 1838016, QF_BREP_ERR_NO_FIT = 1838018 };
typedef struct QF_BREP_options_s {
    int values[5];
    int convert; /* the surface kind converted to QF_BREP_BSURFACE, 0 none */
} QF_BREP_options_t;
int PX_BREP_ask_trimmed_surface(tag_t face, const QF_BREP_options_t *options,
                                const double tolerances[2], QF_BREP_topology_t **topology);
/* The face's topology as the trimmed-surface enquiry gives it, with nothing converted. */
int QF_BREP_ask_topology(tag_t face, QF_BREP_topology_t **topology);
/* The geometry of a piece (converted as the enquiry that gave the piece was told); freed with
 * QF_BREP_free_geometry. */
int QF_BREP_ask_geometry(const QF_BREP_topology_t *piece, QF_BREP_geometry_t **geometry);
void QF_BREP_free_topology(QF_BREP_topology_t *topology);
void QF_BREP_free_geometry(QF_BREP_geometry_t *geometry);

/* Face properties. topology: 0 open, 1 closed in u (the face runs once round its surface in
 * u), 2 closed in v, 3 closed in both. periodicity: per direction {period, periodic flag}. The
 * torus type: -1 for a face not on a torus, 1 a ring torus, 2 a self-intersecting one. */
int QF_MODL_ask_face_topology(tag_t face, int *topology);
int QF_MODL_ask_face_periodicity(tag_t face, int *u_periodic, double *u_period, int *v_periodic,
                                 double *v_period);
int QF_MODL_ask_face_torus_type(tag_t face, int *type);
/* 1 in *rectangular when the face is bounded by one loop that runs round its parameter box. */
int PX_face_ask_rectangular(tag_t face, int *rectangular);
/* Cone data: reals {radius at the v max end, radius at the v min end}, vectors {axis point at v
 * max, axis point at v min}. */
int qf5311_(const tag_t *face, double reals[2], double vectors[2][3]);
/* Cone frame: {u min, v min, u max, v max, apex (3), axis (3), half angle}. */
int qf5319_(const tag_t *face, double reals[11]);
/* *flag 1 with the face's four corner points P(u min, v min), P(u max, v min), P(u max, v max),
 * P(u min, v max) when its surface is a plane or a B-surface, else *flag 0. */
int qf5405_(const tag_t *face, int *flag, double points[4][3]);
/* The edge objects of the face's loops in loop order (each once), as a new list. */
int QF_MODL_ask_face_edges(tag_t face, QF_list_p_t *edges);
/* 1 with the offset distance for a face on an offset surface, else 0. */
int qf5451_(const tag_t *face, double *distance);

/* Test hook: the trimmed-surface enquiry gives the face as n pieces (each the whole face) while
 * it allows pieces; 0 or 1 for the face whole. */
void QF_TEST_set_trimmed_pieces(int n);

#ifdef __cplusplus
} // extern "C"
#endif

#endif
