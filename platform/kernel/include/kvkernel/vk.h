/* The modelling kernel's routines (VK_ prefix). Plain C: int32 tags (0 = none), codes returned
 * (0 = success), arrays handed out are freed with VK_MEMORY_free. A failing routine records the
 * last error (VK_ERROR_ask_last) and then calls the error hook when one is set (VKX_set_error_hook),
 * which may long-jump out: the routine holds nothing that needs cleaning up at that point. */
#ifndef KVKERNEL_VK_H
#define KVKERNEL_VK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t VK_tag_t;

/* ---- Entity classes (top class, class, type) ---- */
enum {
  VK_CLASS_GEOMETRY = 1001, VK_CLASS_TOPOLOGY = 1002, VK_CLASS_LISTS = 1003, VK_CLASS_ATTRIBUTES = 1004,
  VK_CLASS_POINT = 2001, VK_CLASS_CURVE = 2002, VK_CLASS_SURFACE = 2003,
  VK_CLASS_VERTEX = 5001, VK_CLASS_EDGE = 5002, VK_CLASS_LOOP = 5003, VK_CLASS_FACE = 5004,
  VK_CLASS_SHELL = 5005, VK_CLASS_BODY = 5006, VK_CLASS_FIN = 5010,
  VK_CLASS_LIST = 6002, VK_CLASS_ATTDEF = 5801, VK_CLASS_ATTRIB = 5802, VK_CLASS_TRANSF = 5803,
  VK_CLASS_PARTITION = 5804, VK_CLASS_MARK = 5805,
  /* curve types */
  VK_TYPE_LINE = 3001, VK_TYPE_CIRCLE = 3002, VK_TYPE_ELLIPSE = 3003, VK_TYPE_BCURVE = 3005,
  VK_TYPE_SPCURVE = 3006, VK_TYPE_OFFSET_CURVE = 3007, VK_TYPE_TRCURVE = 3009, VK_TYPE_BCURVE2D = 3010,
  /* surface types */
  VK_TYPE_PLANE = 4001, VK_TYPE_CYL = 4002, VK_TYPE_CONE = 4003, VK_TYPE_SPHERE = 4004,
  VK_TYPE_TORUS = 4005, VK_TYPE_BSURF = 4006, VK_TYPE_SWEPT = 4007, VK_TYPE_OFFSET = 4008,
  VK_TYPE_SPUN = 4010,
  /* list kinds */
  VK_LIST_INT = 10001, VK_LIST_REAL = 10002, VK_LIST_TAG = 10003,
  /* body types */
  VK_BODY_TYPE_SOLID = 5601, VK_BODY_TYPE_SHEET = 5602
};

/* ---- Error codes (beyond these, codes of the calling conventions keep their numbers) ---- */
enum {
  VK_ERR_OK = 0,
  VK_ERR_BAD_TAG = 901,           /* not a live entity of the class asked for */
  VK_ERR_BAD_ARG = 902,           /* an argument out of range */
  VK_ERR_GENERAL = 911,           /* the operation failed (callers retry once) */
  VK_ERR_NO_GEOMETRY = 913,       /* an entity has no geometry attached */
  VK_ERR_NOT_IN_LIST = 920,       /* list index out of range */
  VK_ERR_SELF_INTERSECT = 141,    /* self-intersecting result */
  VK_ERR_TRIM_EMPTY = 1057,       /* degenerate or empty trim */
  VK_ERR_TOL_TOO_LARGE = 1043,
  VK_ERR_TOL_TOO_SMALL = 1064,
  VK_ERR_NOT_ON = 1063,           /* a point could not be put on the surface */
  VK_ERR_ATTACHED = 34,           /* geometry in use by topology */
  VK_ERR_BAD_PARAM = 120,
  VK_ERR_BAD_MULT = 978,
  VK_ERR_CIRCLE = 5019,
  VK_ERR_MASS_SMALL = 820082,
  VK_ERR_TRAPPED = 820999
};

/* ---- Last error ---- */
typedef struct VK_ERROR_sf_s {
  char routine[64];
  int32_t code;
  char message[256];
} VK_ERROR_sf_t;
int VK_ERROR_ask_last(int* has_error, VK_ERROR_sf_t* error);
int VK_ERROR_clear_last(void);

/* ---- Memory ---- */
int VK_MEMORY_free(void* memory);

/* ---- Partitions and marks: a mark rolls its partition back (entities made after it die,
 * changed geometry, topology, tolerances and attributes return); tags are never reused. ---- */
int VK_PARTITION_create(VK_tag_t* partition);
int VK_PARTITION_set_current(VK_tag_t partition);
int VK_PARTITION_ask_current(VK_tag_t* partition);
int VK_MARK_create(VK_tag_t* mark);
int VK_MARK_goto(VK_tag_t mark);
int VK_MARK_delete(VK_tag_t mark);

/* ---- Session ---- */
int VK_SESSION_set_check_continuity(int on);
int VK_SESSION_ask_check_continuity(int* on);
int VK_SESSION_set_check_self_int(int on);
int VK_SESSION_ask_check_self_int(int* on);
int VK_SESSION_set_check_arguments(int on);
int VK_SESSION_comment(const char* text);

/* ---- Entities ---- */
int VK_ENTITY_is(VK_tag_t entity);                                   /* 1 alive, 0 not */
int VK_ENTITY_ask_class(VK_tag_t entity, int32_t* cls);              /* curve/surface type or class */
int VK_ENTITY_ask_top_class(VK_tag_t entity, int32_t* top, int32_t* cls, int32_t* type);
int VK_ENTITY_copy(VK_tag_t entity, VK_tag_t* copy);
int VK_ENTITY_delete(int n, const VK_tag_t* entities);

/* ---- Geometry: creation and enquiry ----
 * Basis sets: a location, an axis (the normal of a plane, the axis of a cylinder ...) and a
 * reference direction (the zero of angles, perpendicular to the axis). B-spline vertices are
 * homogeneous (x w, y w, z w, w) when rational; B-surface vertices run with v fastest
 * (vertex (i, j) at i * n_v_vertices + j). Knots are given distinct, with multiplicities.
 * Arrays in structures filled by an _ask routine are freed with VK_MEMORY_free. */
typedef struct VK_AXIS2_sf_s { double location[3]; double axis[3]; double ref_direction[3]; } VK_AXIS2_sf_t;
typedef struct VK_CIRCLE_sf_s { VK_AXIS2_sf_t basis_set; double radius; } VK_CIRCLE_sf_t;
typedef struct VK_ELLIPSE_sf_s { VK_AXIS2_sf_t basis_set; double R1, R2; } VK_ELLIPSE_sf_t;
typedef struct VK_BCURVE_sf_s {
  int degree;
  int n_vertices;
  int vertex_dim;       /* 3 (or 2 for a 2-D curve); one more when rational */
  int is_rational;
  double* vertex;
  int n_knots;
  double* knot;
  int* knot_mult;
  int is_periodic;
  int is_closed;        /* filled by VK_BCURVE_ask */
  int is_2d;            /* a curve in a surface's parameter plane (x = u, y = v) */
} VK_BCURVE_sf_t;
typedef struct VK_BSURF_sf_s {
  int u_degree, v_degree;
  int n_u_vertices, n_v_vertices;
  int vertex_dim;       /* 3, or 4 when rational */
  int is_rational;
  double* vertex;
  int n_u_knots, n_v_knots;
  double* u_knot; double* v_knot;
  int* u_knot_mult; int* v_knot_mult;
  int is_u_periodic, is_v_periodic;
} VK_BSURF_sf_t;

int VK_POINT_create(const double xyz[3], VK_tag_t* point);
int VK_POINT_ask(VK_tag_t point, double xyz[3]);
int VK_LINE_create(const double location[3], const double direction[3], VK_tag_t* line);
int VK_LINE_ask(VK_tag_t line, double location[3], double direction[3]);
int VK_CIRCLE_create(const VK_CIRCLE_sf_t* circle, VK_tag_t* tag);
int VK_CIRCLE_ask(VK_tag_t circle, VK_CIRCLE_sf_t* data);
int VK_ELLIPSE_create(const VK_ELLIPSE_sf_t* ellipse, VK_tag_t* tag);
int VK_ELLIPSE_ask(VK_tag_t ellipse, VK_ELLIPSE_sf_t* data);
int VK_BCURVE_create(const VK_BCURVE_sf_t* bcurve, VK_tag_t* tag);
int VK_BCURVE_ask(VK_tag_t bcurve, VK_BCURVE_sf_t* data);
int VK_SPCURVE_create(VK_tag_t surface, VK_tag_t bcurve_2d, VK_tag_t* spcurve);
int VK_SPCURVE_ask(VK_tag_t spcurve, VK_tag_t* surface, VK_tag_t* bcurve_2d);
int VK_TRCURVE_create(VK_tag_t basis, double t0, double t1, VK_tag_t* trcurve);  /* 1057 when empty */
int VK_TRCURVE_ask(VK_tag_t trcurve, VK_tag_t* basis, double interval[2]);
int VK_PLANE_create(const VK_AXIS2_sf_t* basis_set, VK_tag_t* plane);
int VK_PLANE_ask(VK_tag_t plane, VK_AXIS2_sf_t* basis_set);
int VK_CYL_create(const VK_AXIS2_sf_t* basis_set, double radius, VK_tag_t* cyl);
int VK_CYL_ask(VK_tag_t cyl, VK_AXIS2_sf_t* basis_set, double* radius);
/* A cone: radius at the basis set's location, half angle in radians; its apex lies on the
 * side of the location that the axis points away from. */
int VK_CONE_create(const VK_AXIS2_sf_t* basis_set, double radius, double semi_angle, VK_tag_t* cone);
int VK_CONE_ask(VK_tag_t cone, VK_AXIS2_sf_t* basis_set, double* radius, double* semi_angle);
int VK_SPHERE_create(const VK_AXIS2_sf_t* basis_set, double radius, VK_tag_t* sphere);
int VK_SPHERE_ask(VK_tag_t sphere, VK_AXIS2_sf_t* basis_set, double* radius);
int VK_TORUS_create(const VK_AXIS2_sf_t* basis_set, double major_radius, double minor_radius, VK_tag_t* torus);
int VK_TORUS_ask(VK_tag_t torus, VK_AXIS2_sf_t* basis_set, double* major_radius, double* minor_radius);
int VK_SWEPT_create(VK_tag_t curve, const double direction[3], VK_tag_t* swept);
int VK_SWEPT_ask(VK_tag_t swept, VK_tag_t* curve, double direction[3]);
int VK_SPUN_create(VK_tag_t curve, const double axis_location[3], const double axis_direction[3], VK_tag_t* spun);
int VK_SPUN_ask(VK_tag_t spun, VK_tag_t* curve, double axis_location[3], double axis_direction[3]);
int VK_OFFSET_create(VK_tag_t surface, double distance, VK_tag_t* offset);
int VK_OFFSET_ask(VK_tag_t offset, VK_tag_t* surface, double* distance);
int VK_BSURF_create(const VK_BSURF_sf_t* bsurf, VK_tag_t* tag);
int VK_BSURF_ask(VK_tag_t bsurf, VK_BSURF_sf_t* data);

/* ---- Evaluation, parameters, closest points ---- */
enum { VK_PARAM_BOUNDED = 18020, VK_PARAM_PERIODIC = 18021,
       VK_PARAM_FORM_OPEN = 18001, VK_PARAM_FORM_CLOSED = 18002, VK_PARAM_FORM_PERIODIC = 18003 };
typedef struct VK_PARAM_sf_s { double interval[2]; int bound; int form; double period; } VK_PARAM_sf_t;
/* p receives 3 * (n_derivs + 1) values (2 * ... for a 2-D curve): the point, then derivatives. */
int VK_CURVE_eval(VK_tag_t curve, double t, int n_derivs, double* p);
int VK_CURVE_ask_interval(VK_tag_t curve, double interval[2]);
int VK_CURVE_ask_param(VK_tag_t curve, VK_PARAM_sf_t* param);
int VK_CURVE_make_curve_reversed(VK_tag_t curve, VK_tag_t* reversed);
/* A B-curve equal to the curve over the interval (null: the whole bounded curve). */
int VK_CURVE_make_bcurve(VK_tag_t curve, const double* interval, double tolerance, VK_tag_t* bcurve);
/* p receives 3 * (n_u_derivs + 1) * (n_v_derivs + 1) values, v derivatives fastest; at most
 * 2 derivatives in each direction. */
int VK_SURF_eval(VK_tag_t surf, double u, double v, int n_u_derivs, int n_v_derivs, double* p);
int VK_SURF_eval_with_normal(VK_tag_t surf, double u, double v, double p[3], double normal[3]);
int VK_SURF_ask_params(VK_tag_t surf, VK_PARAM_sf_t* u, VK_PARAM_sf_t* v);
int VK_SURF_parameterise_vector(VK_tag_t surf, const double xyz[3], double uv[2]);
/* Nearest point of a point, curve, surface, vertex, edge or face to a position. */
int VK_GEOM_range_vector(VK_tag_t geom, const double xyz[3], double* distance, double closest[3], double param[2]);
/* Minimum distance between two points, curves or surfaces, with the two nearest points. */
int VK_GEOM_range(VK_tag_t geom1, VK_tag_t geom2, double* distance, double p1[3], double p2[3]);
typedef struct VK_intersect_s { double point[3]; double t1, t2; int kind; } VK_intersect_t;
enum { VK_INTERSECT_SIMPLE = 14611, VK_INTERSECT_TANGENT = 14613 };
int VK_CURVE_intersect_curve(VK_tag_t curve1, VK_tag_t curve2, int* n, VK_intersect_t** hits);
/* Knot insertion keeping the shape: 120 parameter outside the curve, 978 multiplicity too high,
 * 34 when the curve is attached to an edge. */
int VK_BCURVE_add_knot(VK_tag_t bcurve, double t);
int VK_BSURF_add_u_knot(VK_tag_t bsurf, double u);
int VK_BSURF_add_v_knot(VK_tag_t bsurf, double v);
/* Parameters where the tangent turns by more than the angular tolerance (0 = 1e-6 rad). */
int VK_BCURVE_find_g1_discontinuity(VK_tag_t bcurve, double angle, int* n, double** params);
/* Transforms: a 3x4 matrix (rows), applied to a copy of the geometry. */
int VK_TRANSF_create(const double matrix[12], VK_tag_t* transf);
int VK_TRANSF_create_translation(const double v[3], VK_tag_t* transf);
int VK_TRANSF_create_equal_scale(const double centre[3], double factor, VK_tag_t* transf);
int VK_TRANSF_create_rotation(const double point[3], const double axis[3], double angle, VK_tag_t* transf);
int VK_GEOM_transform(VK_tag_t geom, VK_tag_t transf, double tolerance, VK_tag_t* result);

/* ---- Topology enquiry: arrays in a stable order (shells in body order, faces in shell
 * order, loops, fins in loop order, edges and vertices in order of first use) ---- */
int VK_BODY_ask_shells(VK_tag_t body, int* n, VK_tag_t** shells);
int VK_BODY_ask_regions(VK_tag_t body, int* n, VK_tag_t** regions);
int VK_BODY_ask_faces(VK_tag_t body, int* n, VK_tag_t** faces);
int VK_BODY_ask_loops(VK_tag_t body, int* n, VK_tag_t** loops);
int VK_BODY_ask_fins(VK_tag_t body, int* n, VK_tag_t** fins);
int VK_BODY_ask_edges(VK_tag_t body, int* n, VK_tag_t** edges);
int VK_BODY_ask_vertices(VK_tag_t body, int* n, VK_tag_t** vertices);
int VK_BODY_ask_type(VK_tag_t body, int32_t* type);                   /* 5601 solid, 5602 sheet */
int VK_FACE_ask_surf(VK_tag_t face, VK_tag_t* surf);
int VK_FACE_ask_oriented_surf(VK_tag_t face, VK_tag_t* surf, int* same_sense);
int VK_FACE_ask_body(VK_tag_t face, VK_tag_t* body);
int VK_FACE_ask_loops(VK_tag_t face, int* n, VK_tag_t** loops);
int VK_FACE_ask_edges(VK_tag_t face, int* n, VK_tag_t** edges);
int VK_LOOP_ask_fins(VK_tag_t loop, int* n, VK_tag_t** fins);
int VK_EDGE_ask_faces(VK_tag_t edge, int* n, VK_tag_t** faces);
int VK_EDGE_ask_fins(VK_tag_t edge, int* n, VK_tag_t** fins);
int VK_EDGE_ask_vertices(VK_tag_t edge, VK_tag_t vertices[2]);        /* the same twice for a ring */
int VK_EDGE_ask_curve(VK_tag_t edge, VK_tag_t* curve);
int VK_EDGE_ask_oriented_curve(VK_tag_t edge, VK_tag_t* curve, int* same_sense);
int VK_FIN_ask_edge(VK_tag_t fin, VK_tag_t* edge);
int VK_FIN_ask_loop(VK_tag_t fin, VK_tag_t* loop);
int VK_FIN_ask_oriented_curve(VK_tag_t fin, VK_tag_t* curve, int* same_sense);
int VK_VERTEX_ask_point(VK_tag_t vertex, VK_tag_t* point);

/* ---- Attribute definitions and attributes ----
 * A definition has a unique name, the classes of the entities that may own it and its field
 * types; an attribute holds an integer array, a real array and a string (the fields the
 * definition allows). Attributes roll back with their owner's partition. */
enum { VK_ATTRIB_CLASS_1 = 5801, VK_ATTRIB_FIELD_INT = 5901, VK_ATTRIB_FIELD_REAL = 5902,
       VK_ATTRIB_FIELD_STRING = 5903, VK_ERR_ATTDEF_EXISTS = 5020, VK_ERR_BAD_OWNER = 5021 };
typedef struct VK_ATTDEF_sf_s {
  const char* name;
  int32_t attrib_class;
  int n_owner_types;
  const int32_t* owner_types;     /* entity classes (5001 vertex ... 5006 body); none = any */
  int n_field_types;
  const int32_t* field_types;
} VK_ATTDEF_sf_t;
int VK_ATTDEF_create(const VK_ATTDEF_sf_t* definition, VK_tag_t* attdef);
int VK_ATTDEF_find(const char* name, VK_tag_t* attdef);                 /* *attdef 0 when none */
int VK_ATTDEF_ask_name(VK_tag_t attdef, char** name);
int VK_ATTRIB_create_empty(VK_tag_t owner, VK_tag_t attdef, VK_tag_t* attrib);
int VK_ATTRIB_ask_owner(VK_tag_t attrib, VK_tag_t* owner);
int VK_ATTRIB_ask_attdef(VK_tag_t attrib, VK_tag_t* attdef);
int VK_ATTRIB_set_ints(VK_tag_t attrib, int field, int n, const int* values);
int VK_ATTRIB_ask_ints(VK_tag_t attrib, int field, int* n, int** values);
int VK_ATTRIB_set_doubles(VK_tag_t attrib, int field, int n, const double* values);
int VK_ATTRIB_ask_doubles(VK_tag_t attrib, int field, int* n, double** values);
int VK_ATTRIB_set_string(VK_tag_t attrib, int field, const char* value);
int VK_ATTRIB_ask_string(VK_tag_t attrib, int field, char** value);
int VK_ENTITY_ask_attribs(VK_tag_t entity, VK_tag_t attdef, int* n, VK_tag_t** attribs); /* attdef 0 = all */
int VK_ENTITY_ask_first_attrib(VK_tag_t entity, VK_tag_t attdef, VK_tag_t* attrib);       /* 0 when none */
int VK_ENTITY_delete_attribs(VK_tag_t entity, VK_tag_t attdef, int* n_deleted);

#ifdef __cplusplus
}
#endif

#endif
