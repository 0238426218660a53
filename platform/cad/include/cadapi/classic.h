/* The kernel's classic by-reference routines, served over the kernel layer's model calls: every
 * argument by address, the failure code (0 = success) in the last one. Lists are kernel lists
 * of kind 10001 integer, 10002 real or 10003 tag; positions are 1-based, and position 0 appends.
 * Lengths are in kernel units. */
#ifndef CADAPI_CLASSIC_H
#define CADAPI_CLASSIC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lists. */
/* Creates an empty list of the given kind. */
void crlist_(const int *kind, int32_t *list, int *ifail);
/* Puts n integers into the list from position pos (0 appends). */
void ptinli_(const int32_t *list, const int *pos, const int *n, const int32_t *values, int *ifail);
/* Reads n integers of the list from position pos. */
void gtinli_(const int32_t *list, const int *pos, const int *n, int32_t *values, int *ifail);
/* Reads n tags of the list from position pos. */
void gttgli_(const int32_t *list, const int *pos, const int *n, int32_t *values, int *ifail);
/* Reads n reals of the list from position pos. */
void gtrlli_(const int32_t *list, const int *pos, const int *n, double *values, int *ifail);
/* Number of items in the list. */
void colist_(const int32_t *list, int *count, int *ifail);
/* Deletes the list. */
void delist_(const int32_t *list, int *ifail);

/* Bodies and their geometry. */
/* Body from three parallel topology lists (types, ids, children); body type 15201 solid, 15202
 * sheet. Gives the list of created entities, the state word and the offending id. */
void crtoby_(const int *body_type, const int32_t *types, const int32_t *ids,
             const int32_t *children, int32_t *created, int *state, int *offending, int *ifail);
/* Attaches geometry to a face, edge or vertex, with its sense (negative = reversed). */
void attgeo_(const int32_t *topol, const int32_t *geom, const int *sense, int *ifail);
/* Detaches the geometry of a face, edge or vertex. */
void detgeo_(const int32_t *topol, int *ifail);
/* Body check: value is a fault limit (0 none); n selectors; new lists of fault codes,
 * entities and details. */
void chcken_(const int32_t *entity, const int *value, const int *n, const int *selectors,
             int *n_faults, int32_t *codes, int32_t *entities, int32_t *details, int *ifail);
/* Deletes the orphaned kernel entities of a class. */
void dlorph_(const int *cls, int *ifail);
/* Reverses an entity (a body's orientation, a face's sense). */
void negent_(const int32_t *entity, int *ifail);
/* The local tolerance of an edge or vertex. */
void outlen_(const int32_t *entity, double *tolerance, int *ifail);
/* Sets the local tolerance of an edge or vertex: the tolerance needed and whether it applied. */
void setlen_(const int32_t *entity, const double *tolerance, double *needed, int *applied,
             int *ifail);
/* Sets interface parameter number to ivalue (and rvalue). */
void seintp_(const int *number, const int *ivalue, const double *rvalue, int *ifail);
/* The value of interface parameter number. */
void ouintp_(const int *number, int *ivalue, double *rvalue, int *ifail);

/* Enquiry. */
/* Class words of an entity: up to *n_wanted of {top class, class, type}; *count given. */
void enenty_(const int32_t *entity, const int *n_wanted, int *count, int32_t *words, int *ifail);
/* Point (and n_derivs derivatives) of a curve at t. */
void enpopc_(const int32_t *curve, const double *t, const int *n_derivs, double *values,
             int *ifail);
/* Connected entities of a class (faces of a body, edges of a face, vertices of a face or edge,
 * loops of an edge, ...): a new tag list and its count. */
void idcoen_(const int32_t *entity, const int *cls, int *count, int32_t *list, int *ifail);
/* The point of a vertex. */
void idpofv_(const int32_t *vertex, int32_t *point, int *ifail);
/* The surface of a face and its sense (1 same, -1 reversed). */
void idsoff_(const int32_t *face, int32_t *surface, int *sense, int *ifail);

/* Curves: trimming, deletion and closest points. */
/* A trimmed curve of the curve over [*start, *end] (the basis stays). */
void crtrcu_(const int32_t *curve, const double *start, const double *end, int32_t *trimmed,
             int *ifail);
/* Deletes the entity; a trimmed curve takes its basis with it when nothing else uses it. */
void delent_(const int32_t *entity, int *ifail);
/* Deletes the one entity alone. */
void delsen_(const int32_t *entity, int *ifail);
/* Point of the entity (a curve, surface or point) nearest to point: n hints (integers and reals,
 * accepted) and an option (accepted); the nearest point, its distance, its parameters
 * (*parameter, and for a surface *parameter2), and *found 1 when one was found. */
void clpten_(const double point[3], const int32_t *entity, const int *n, const int32_t *hint_ints,
             const double *hint_reals, const int *option, double closest[3], double *distance,
             double *parameter, double *parameter2, int *found, int *ifail);

/* Geometry creation. */
/* Point at (x, y, z). */
void crcapo_(const double *x, const double *y, const double *z, int32_t *tag, int *ifail);
/* Line through a point along a direction (unitized here). */
void crlicu_(const double point[3], const double direction[3], int32_t *tag, int *ifail);
/* Plane through a point with a normal. */
void crplsu_(const double point[3], const double normal[3], int32_t *tag, int *ifail);
/* Cylinder of a radius about an axis through a point. */
void crcysu_(const double point[3], const double axis[3], const double *radius, int32_t *tag,
             int *ifail);
/* Cone of a radius at the point and a semi-angle, about an axis. */
void crcosu_(const double point[3], const double axis[3], const double *radius,
             const double *semi_angle, int32_t *tag, int *ifail);
/* Sphere of a radius about a centre. */
void crspsu_(const double centre[3], const double *radius, int32_t *tag, int *ifail);
/* Torus of major and minor radius about an axis through a centre. */
void crtosu_(const double centre[3], const double axis[3], const double *major, const double *minor,
             int32_t *tag, int *ifail);

/* Sheets. */
enum { CLASSIC_RANGE_U = 15801, CLASSIC_RANGE_V = 15802 };
enum {
    CLASSIC_BOUND_BOUNDED = 13700,
    CLASSIC_BOUND_PERIODIC = 13701,
    CLASSIC_BOUND_UNBOUNDED = 13733
};
/* Puts n reals into a real list from position pos (0 appends). */
void ptrlli_(const int32_t *list, const int *pos, const int *n, const double *values, int *ifail);
/* A one-face sheet body of the surface over a box of count (0 to 2) entries, each a code
 * (15801 u range, 15802 v range) and a real list of two values; a range not given is the
 * surface's own (refused when unbounded). */
void crbyge_(const int32_t *surface, const int *count, const int *codes, const int32_t *lists,
             int32_t *body, int *ifail);
/* The surface's u and v ranges and the kind of each of the four ends (u low, u high, v low,
 * v high): 13733 unbounded, 13701 periodic, 13700 bounded. */
void ensupa_(const int32_t *surface, double u[2], double v[2], int kinds[4], int *ifail);
/* The kernel interface's list calls by value: the failure code, 0 on success. */
int KI_crlist(int kind, int32_t *list);
int KI_ptrlli(int32_t list, int pos, int n, const double *values);
int KI_delent(int32_t entity);

#ifdef __cplusplus
} // extern "C"

/* The basis the creators give a surface, shared with the callers that build their own: the unit
 * vector of v (v unchanged when it has no length), and a unit vector perpendicular to axis (from
 * hint when it is given and not parallel, else the axis crossed with its least aligned unit
 * vector). */
void kvg_unit(double v[3]);
void kvg_perpendicular(const double axis[3], const double hint[3], double out[3]);
#endif

#endif
