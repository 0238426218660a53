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
 * v high): 13733 unbounded, 13701 periodic, 13741 bounded and collapsed to a point, 13700
 * bounded. */
void ensupa_(const int32_t *surface, double u[2], double v[2], int kinds[4], int *ifail);
/* Topology and type enquiry of the part reader. */
enum {
    CLASSIC_EDGE_NO_CURVE = 5301,        /* degenerate, or without a curve */
    CLASSIC_EDGE_OPEN = 5302,            /* two vertices */
    CLASSIC_EDGE_CLOSED = 5303,          /* one vertex at both ends */
    CLASSIC_EDGE_RING = 5304,            /* no vertex */
    CLASSIC_EDGE_OPEN_TOLERANT = 5305,   /* kinds of tolerant edges, which this kernel does not */
    CLASSIC_EDGE_RING_TOLERANT = 5306,   /* tell apart from the others (every edge may carry a */
    CLASSIC_EDGE_CLOSED_TOLERANT = 5307, /* local tolerance) */
    CLASSIC_LOOP_OUTER = 5402,           /* the first loop of its face */
    CLASSIC_LOOP_INNER = 5403,
    CLASSIC_SHELL_CLOSED = 5501, /* every edge of it has two fins */
    CLASSIC_SHELL_OPEN = 5502,
    CLASSIC_PROPERTY_PERIODIC_U = 13717,
    CLASSIC_PROPERTY_PERIODIC_V = 13718,
    CLASSIC_SURFACE_BLEND = 4007, /* the classic class numbers of blends and swept surfaces */
    CLASSIC_SURFACE_SWEPT = 4009
};
/* Body type: 5601 solid, 5602 sheet. */
void enbyty_(const int32_t *body, int *type, int *ifail);
/* Edge type (CLASSIC_EDGE_* 5301 to 5304). */
void enedty_(const int32_t *edge, int *type, int *ifail);
/* Loop type (CLASSIC_LOOP_*). */
void enloty_(const int32_t *loop, int *type, int *ifail);
/* Shell type (CLASSIC_SHELL_*). */
void enshty_(const int32_t *shell, int *type, int *ifail);
/* Position (1-based, 0 when absent) of value in an integer or tag list. */
void srchil_(const int32_t *list, const int32_t *value, int *pos, int *ifail);
/* A ring edge gets a vertex at its curve's start; *vertex the new vertex (0 when it had one). */
void advxed_(const int32_t *edge, int32_t *vertex, int *ifail);

/* Geometry output. Lengths in kernel units. */
/* Coordinates of a point. */
void outpoi_(const int32_t *point, double xyz[3], int *ifail);
/* A line, circle or ellipse: *type its class (3001 ...), point the location or centre; line:
 * dir1 its direction; circle: dir1 the normal, dir2 the reference direction, *r1 the radius;
 * ellipse: dir1 the major axis, dir2 the minor axis, *r1 and *r2 the radii. */
void outcur_(const int32_t *curve, int *type, double point[3], double dir1[3], double dir2[3],
             double *r1, double *r2, int *ifail);
/* The curve of an edge and the edge's range on it. */
void ougeef_(const int32_t *edge, int32_t *curve, double range[2], int *ifail);
/* An analytic surface: *type its class (4001 ...), point the origin or centre, dir the normal
 * or axis; *v1 the radius (major radius of a torus), *v2 the half angle of a cone or the minor
 * radius of a torus; *sense 1 when the surface's normal is the one its axes make right-handed,
 * 0 when it is the opposite one. */
void outsur_(const int32_t *surface, int *type, double point[3], double dir[3], double *v1,
             double *v2, int *sense, int *ifail);
/* Point of a surface at (u, v). */
void enpops_(const int32_t *surface, const double *u, const double *v, double point[3], int *ifail);
/* Parameter box of a face: u range, then v range (a spun surface's generatrix parameter first,
 * then its angle). */
void enpben_(const int32_t *face, double u[2], double v[2], int *ifail);
/* Definition of a swept (4009) or spun (4010) surface: *type its class; reals a new real list
 * (swept: the sweep vector; spun: axis point, axis direction and six zeros); tags a new tag
 * list holding the profile; ints a new integer list (empty); *sense 1; *has_reals, *has_tags,
 * *has_ints 1 each; their counts; *n_bound 1 when the profile is periodic or unbounded, so
 * that only a part of it bounds the surface, else 0. */
void ougesu_(const int32_t *surface, int *type, int32_t *reals, int32_t *tags, int32_t *ints,
             int *sense, int *has_reals, int *has_tags, int *has_ints, int *n_reals, int *n_tags,
             int *n_ints, int *n_bound, int *ifail);
/* B-spline output of curves: poles a new real list of count x dim reals (Cartesian, the weight
 * last when dim is 4), knots a new real list (count + order values; count + 1 for a periodic
 * curve, whose poles are not repeated), props a new integer list holding 13701 for a periodic
 * curve. */
/* The B-spline of an edge over its range within tolerance (option and code are accepted). */
void oubsed_(const int32_t *edge, const double *tolerance, const int *option, const int *code,
             int32_t *poles, int *dim, int *order, int *count, int32_t *knots, int32_t *props,
             int *n_props, int *ifail);
/* The B-spline of a bounded curve within tolerance (option and code are accepted). */
void oubscu_(const int32_t *curve, const double *tolerance, const int *option, const int *code,
             int32_t *poles, int *dim, int *order, int *count, int32_t *knots, int32_t *props,
             int *n_props, int *ifail);
/* An SP-curve's parameter-plane B-spline: poles (u, v, and the weight when dim is 3), order,
 * pole count, knots (count + 1 when periodic, else count + order), *periodic 1 or 0. */
void ouspcu_(const int32_t *spcurve, int32_t *poles, int *dim, int *order, int *count,
             int32_t *knots, int *periodic, int *ifail);
/* B-surface output: poles a new real list of dim x nu x nv reals, u fastest (Cartesian, the
 * weight last when dim is 4), knot lists (count + order, or count + 1 in a periodic direction),
 * props a new integer list (13717 periodic in u, 13718 in v), *sense 1. */
/* The exact data of a B-surface. */
void oubsps_(const int32_t *bsurf, int32_t *poles, int *dim, int *u_order, int *v_order, int *nu,
             int *nv, int32_t *u_knots, int32_t *v_knots, int32_t *props, int *n_props, int *sense,
             int *ifail);
/* The face's surface over its box as a B-surface within tolerance (option and code are
 * accepted). */
void oubsfa_(const int32_t *face, const double *tolerance, const int *option, const int *code,
             int32_t *poles, int *dim, int *u_order, int *v_order, int *nu, int *nv,
             int32_t *u_knots, int32_t *v_knots, int32_t *props, int *n_props, int *ifail);
/* An offset surface: its basis, distance and *sense 1. */
void ouofsu_(const int32_t *surface, int32_t *basis, double *distance, int *sense, int *ifail);
/* Blend surfaces: this kernel has none, so every tag is refused (901). */
void oublss_(const int32_t *surface, int *sense, int *ifail);

/* Knot vectors (CAD math). */
/* Copies count knots (non-periodic knots need no change). */
void h0910_(const int *order, const int *count, const double *knots_in, double *knots_out);
/* A periodic knot vector of *count = poles + 1 values over one period into the full vector of
 * poles + extra + order values (knots holds room for poles + 2 order), with *extra = order - 1
 * poles to repeat at the end. */
void h0910c_(const int *poles, const int *order, int *count, double *knots, int *extra);

/* The kernel interface's list calls by value: the failure code, 0 on success. */
int KI_crlist(int kind, int32_t *list);
int KI_ptrlli(int32_t list, int pos, int n, const double *values);
int KI_delent(int32_t entity);

/* Trimmed curves, SP-curves and list edits of the loop builders. */
enum {
    CLASSIC_BOUND_DEGENERATE = 13741, /* a side of the parameter box collapsed to a point */
    CLASSIC_DISCONT_G1 = 15301,       /* discontinuities asked for: tangent breaks */
    CLASSIC_DISCONT_U = 13715,
    CLASSIC_DISCONT_V = 13716,
    CLASSIC_NONE_FOUND = 10,         /* status: the enquiry found nothing */
    CLASSIC_PROJECTION_REFUSED = 947 /* status: no projection is worth trying */
};
/* The basis curve of a trimmed curve (the curve itself otherwise), its end points (z 0 on a
 * parameter-plane curve) and its end parameters. */
void outrcu_(const int32_t *curve, int32_t *basis, double start[3], double end[3], double params[2],
             int *ifail);
/* The parameter interval of a curve (a trimmed curve's trim interval). */
void encupa_(const int32_t *curve, double interval[2], int *ifail);
/* Discontinuities of a curve or surface (option 15301: tangent breaks): *n, a new real list of
 * parameters and a new integer list of kinds (13715 across u, 13716 across v for a surface);
 * status 10 and no lists when there are none. */
void endipe_(const int32_t *entity, const int *option, int *n, int32_t *params, int32_t *kinds,
             int *ifail);
/* The parameter of the point of the curve nearest to point (x, y of a parameter-plane curve). */
void enpapc_(const int32_t *curve, const double point[3], double *t, int *ifail);
/* B-curve data: vertex dimension (one more when rational), order, vertex count, and new real
 * lists of the vertices and the full knot vector and an integer list of its knot type (13701
 * periodic, 13700 not). */
void oubspc_(const int32_t *curve, int *dim, int *order, int *n, int32_t *vertices, int32_t *knots,
             int32_t *knot_types, int *ifail);
/* SP-curves on the surface from a parameter-plane B-curve: dimension 2 (u, v) or 3 (u w, v w,
 * w), order, n vertices, the full knot vector (n + order values, n + 1 when periodic): a new
 * tag list of the SP-curves made. */
void crspcu_(const int32_t *surface, const int *dim, const int *order, const int *n,
             const double *vertices, const double *knots, const int *periodic, int32_t *list,
             int *ifail);
/* SP-curves of a curve lying on the surface, within the tolerance (the two option words are
 * accepted): a new tag list. 1064 a larger tolerance is needed, 1063 the curve is not on the
 * surface, 1057 nothing to project, 947 no projection is worth trying. */
void crsptc_(const int32_t *curve, const int32_t *surface, const int *option1, const int *option2,
             const double *tolerance, int32_t *list, int *ifail);
/* A comment into the kernel's journal. */
void coment_(const char *text, const int *length);
/* A copy of an entity (a list: a new list of the same items). */
void copyen_(const int32_t *entity, int32_t *copy, int *ifail);
/* A minor body: a body of no faces (classic_minor.cpp), onto which scribe_ (faces.h) puts a
 * curve as an edge. */
void crmino_(int32_t *body, int *ifail);
/* Puts n tags into the list from position pos (0 appends). */
void pttgli_(const int32_t *list, const int *pos, const int *n, const int32_t *values, int *ifail);
/* Appends the items of other to list. */
void cclist_(const int32_t *list, const int32_t *other, int *ifail);
/* Removes the item at position pos. */
void delivl_(const int32_t *list, const int *pos, int *ifail);
int KI_outrcu(int32_t curve, int32_t *basis, double start[3], double end[3], double params[2]);
int KI_encupa(int32_t curve, double interval[2]);
int KI_enpopc(int32_t curve, double t, double point[3]);
int KI_enpapc(int32_t curve, const double point[3], double *t);
int KI_oubspc(int32_t curve, int *dim, int *order, int *n, int32_t *vertices, int32_t *knots,
              int32_t *knot_types);
int KI_crspcu(int32_t surface, int dim, int order, int n, const double *vertices,
              const double *knots, int periodic, int32_t *list);
int KI_crtrcu(int32_t curve, double start, double end, int32_t *trimmed);
int KI_copyen(int32_t entity, int32_t *copy);
int KI_negent(int32_t entity);
int KI_colist(int32_t list, int *count);
int KI_gttgli(int32_t list, int pos, int n, int32_t *values);
int KI_pttgli(int32_t list, int pos, int n, const int32_t *values);
int KI_cclist(int32_t list, int32_t other);
int KI_delivl(int32_t list, int pos);
int KI_delist(int32_t list);

/* Trimmed sheets and sheet repair. */
enum {
    CLASSIC_TRIM_OK = 16401,
    CLASSIC_SIMPLIFY_GEOMETRY = 13681 /* simpen_: curves and surfaces simplified */
};
/* A one-face sheet of the surface trimmed by a tag list of loops (each a tag list of trimmed
 * SP-curves), sense 1 with the surface normal, 0 against it, within tol (tol2, the option count
 * and options are accepted); *state 16401 made, 16402-16406 not (see VKX_sheet_from_loops);
 * *work, when the kernel reported faults, a tag list of the three fault lists (codes,
 * entities, details: a gap at a vertex is 13804 with its position). 1043: tol is too large. */
void crtsfa_(const int32_t *surface, const int *sense, const int32_t *loops, const double *tol,
             const double *tol2, const int *n_options, const int *options, int32_t *sheet,
             int32_t *work, int *state, int *ifail);
/* Merges neighbouring faces of the body that lie on one surface; *n_merged faces went. */
void mergen_(const int32_t *body, int *n_merged, int *ifail);
/* Simplifies the body's geometry (selector 13681): *n_changed, and a tag list of the topology
 * changed in *changed when it is given. */
void simpen_(const int32_t *body, const int *selector, int *n_changed, int32_t *changed,
             int *ifail);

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
