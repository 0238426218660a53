/* The modelling kernel's routines (VK_ prefix). Plain C: int32 tags (0 = none), codes returned
 * (0 = success), arrays handed out are freed with VK_MEMORY_free. A failing routine records the
 * last error (VK_ERROR_ask_last) and then calls the error hook when one is set (VKX_set_error_hook),
 * or else, when a platform failure frame is armed (ERROR_set_handler), raises the code into it
 * (ERROR_raise); either may long-jump out: the routine holds nothing that needs cleaning up at
 * that point. Without a hook or a frame the code is simply returned. */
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
    VK_CLASS_GEOMETRY = 1001,
    VK_CLASS_TOPOLOGY = 1002,
    VK_CLASS_LISTS = 1003,
    VK_CLASS_ATTRIBUTES = 1004,
    VK_CLASS_POINT = 2001,
    VK_CLASS_CURVE = 2002,
    VK_CLASS_SURFACE = 2003,
    VK_CLASS_VERTEX = 5001,
    VK_CLASS_EDGE = 5002,
    VK_CLASS_LOOP = 5003,
    VK_CLASS_FACE = 5004,
    VK_CLASS_SHELL = 5005,
    VK_CLASS_BODY = 5006,
    VK_CLASS_FIN = 5010,
    VK_CLASS_LIST = 6002,
    VK_CLASS_ATTDEF = 5801,
    VK_CLASS_ATTRIB = 5802,
    VK_CLASS_TRANSF = 5803,
    VK_CLASS_PARTITION = 5804,
    VK_CLASS_MARK = 5805,
    /* curve types */
    VK_TYPE_LINE = 3001,
    VK_TYPE_CIRCLE = 3002,
    VK_TYPE_ELLIPSE = 3003,
    VK_TYPE_BCURVE = 3005,
    VK_TYPE_SPCURVE = 3006,
    VK_TYPE_OFFSET_CURVE = 3007,
    VK_TYPE_TRCURVE = 3009,
    VK_TYPE_BCURVE2D = 3010,
    /* surface types */
    VK_TYPE_PLANE = 4001,
    VK_TYPE_CYL = 4002,
    VK_TYPE_CONE = 4003,
    VK_TYPE_SPHERE = 4004,
    VK_TYPE_TORUS = 4005,
    VK_TYPE_BSURF = 4006,
    VK_TYPE_SWEPT = 4007,
    VK_TYPE_OFFSET = 4008,
    VK_TYPE_SPUN = 4010,
    /* list kinds */
    VK_LIST_INT = 10001,
    VK_LIST_REAL = 10002,
    VK_LIST_TAG = 10003,
    /* body types */
    VK_BODY_TYPE_SOLID = 5601,
    VK_BODY_TYPE_SHEET = 5602
};

/* ---- Error codes (beyond these, codes of the calling conventions keep their numbers) ---- */
enum {
    VK_ERR_OK = 0,
    VK_ERR_BAD_TAG = 901,        /* not a live entity of the class asked for */
    VK_ERR_BAD_ARG = 902,        /* an argument out of range */
    VK_ERR_GENERAL = 911,        /* the operation failed (callers retry once) */
    VK_ERR_NO_GEOMETRY = 913,    /* an entity has no geometry attached */
    VK_ERR_NOT_IN_LIST = 920,    /* list index out of range */
    VK_ERR_SELF_INTERSECT = 141, /* self-intersecting result */
    VK_ERR_TRIM_EMPTY = 1057,    /* degenerate or empty trim */
    VK_ERR_TOL_TOO_LARGE = 1043,
    VK_ERR_TOL_TOO_SMALL = 1064,
    VK_ERR_NOT_ON = 1063, /* a point could not be put on the surface */
    VK_ERR_ATTACHED = 34, /* geometry in use by topology */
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
int VK_ERROR_ask_last(int *has_error, VK_ERROR_sf_t *error);
int VK_ERROR_clear_last(void);

/* ---- Memory ---- */
int VK_MEMORY_free(void *memory);

/* ---- Partitions and marks: a mark rolls its partition back (entities made after it die,
 * changed geometry, topology, tolerances and attributes return); tags are never reused. ---- */
int VK_PARTITION_create(VK_tag_t *partition);
int VK_PARTITION_set_current(VK_tag_t partition);
int VK_PARTITION_ask_current(VK_tag_t *partition);
int VK_MARK_create(VK_tag_t *mark);
int VK_MARK_goto(VK_tag_t mark);
int VK_MARK_delete(VK_tag_t mark);

/* ---- Session ---- */
int VK_SESSION_set_check_continuity(int on);
int VK_SESSION_ask_check_continuity(int *on);
int VK_SESSION_set_check_self_int(int on);
int VK_SESSION_ask_check_self_int(int *on);
int VK_SESSION_set_check_arguments(int on);
int VK_SESSION_comment(const char *text);

/* ---- Entities ---- */
int VK_ENTITY_is(VK_tag_t entity);                      /* 1 alive, 0 not */
int VK_ENTITY_ask_class(VK_tag_t entity, int32_t *cls); /* curve/surface type or class */
int VK_ENTITY_ask_top_class(VK_tag_t entity, int32_t *top, int32_t *cls, int32_t *type);
int VK_ENTITY_copy(VK_tag_t entity, VK_tag_t *copy);
int VK_ENTITY_delete(int n, const VK_tag_t *entities);

/* ---- Geometry: creation and enquiry ----
 * Basis sets: a location, an axis (the normal of a plane, the axis of a cylinder ...) and a
 * reference direction (the zero of angles, perpendicular to the axis). B-spline vertices are
 * homogeneous (x w, y w, z w, w) when rational; B-surface vertices run with v fastest
 * (vertex (i, j) at i * n_v_vertices + j). Knots are given distinct, with multiplicities.
 * Arrays in structures filled by an _ask routine are freed with VK_MEMORY_free. */
typedef struct VK_AXIS2_sf_s {
    double location[3];
    double axis[3];
    double ref_direction[3];
} VK_AXIS2_sf_t;
typedef struct VK_CIRCLE_sf_s {
    VK_AXIS2_sf_t basis_set;
    double radius;
} VK_CIRCLE_sf_t;
typedef struct VK_ELLIPSE_sf_s {
    VK_AXIS2_sf_t basis_set;
    double R1, R2;
} VK_ELLIPSE_sf_t;
typedef struct VK_BCURVE_sf_s {
    int degree;
    int n_vertices;
    int vertex_dim; /* 3 (or 2 for a 2-D curve); one more when rational */
    int is_rational;
    double *vertex;
    int n_knots;
    double *knot;
    int *knot_mult;
    int is_periodic;
    int is_closed; /* filled by VK_BCURVE_ask */
    int is_2d;     /* a curve in a surface's parameter plane (x = u, y = v) */
} VK_BCURVE_sf_t;
typedef struct VK_BSURF_sf_s {
    int u_degree, v_degree;
    int n_u_vertices, n_v_vertices;
    int vertex_dim; /* 3, or 4 when rational */
    int is_rational;
    double *vertex;
    int n_u_knots, n_v_knots;
    double *u_knot;
    double *v_knot;
    int *u_knot_mult;
    int *v_knot_mult;
    int is_u_periodic, is_v_periodic;
} VK_BSURF_sf_t;

int VK_POINT_create(const double xyz[3], VK_tag_t *point);
int VK_POINT_ask(VK_tag_t point, double xyz[3]);
int VK_LINE_create(const double location[3], const double direction[3], VK_tag_t *line);
int VK_LINE_ask(VK_tag_t line, double location[3], double direction[3]);
int VK_CIRCLE_create(const VK_CIRCLE_sf_t *circle, VK_tag_t *tag);
int VK_CIRCLE_ask(VK_tag_t circle, VK_CIRCLE_sf_t *data);
int VK_ELLIPSE_create(const VK_ELLIPSE_sf_t *ellipse, VK_tag_t *tag);
int VK_ELLIPSE_ask(VK_tag_t ellipse, VK_ELLIPSE_sf_t *data);
int VK_BCURVE_create(const VK_BCURVE_sf_t *bcurve, VK_tag_t *tag);
int VK_BCURVE_ask(VK_tag_t bcurve, VK_BCURVE_sf_t *data);
int VK_SPCURVE_create(VK_tag_t surface, VK_tag_t bcurve_2d, VK_tag_t *spcurve);
int VK_SPCURVE_ask(VK_tag_t spcurve, VK_tag_t *surface, VK_tag_t *bcurve_2d);
int VK_TRCURVE_create(VK_tag_t basis, double t0, double t1,
                      VK_tag_t *trcurve); /* 1057 when empty */
int VK_TRCURVE_ask(VK_tag_t trcurve, VK_tag_t *basis, double interval[2]);
int VK_PLANE_create(const VK_AXIS2_sf_t *basis_set, VK_tag_t *plane);
int VK_PLANE_ask(VK_tag_t plane, VK_AXIS2_sf_t *basis_set);
int VK_CYL_create(const VK_AXIS2_sf_t *basis_set, double radius, VK_tag_t *cyl);
int VK_CYL_ask(VK_tag_t cyl, VK_AXIS2_sf_t *basis_set, double *radius);
/* A cone: radius at the basis set's location, half angle in radians; the axis points towards
 * the apex, so the radius shrinks along it (the opposite of a STEP cone's axis, which the
 * neutral cone records store negated). */
int VK_CONE_create(const VK_AXIS2_sf_t *basis_set, double radius, double semi_angle,
                   VK_tag_t *cone);
int VK_CONE_ask(VK_tag_t cone, VK_AXIS2_sf_t *basis_set, double *radius, double *semi_angle);
int VK_SPHERE_create(const VK_AXIS2_sf_t *basis_set, double radius, VK_tag_t *sphere);
int VK_SPHERE_ask(VK_tag_t sphere, VK_AXIS2_sf_t *basis_set, double *radius);
int VK_TORUS_create(const VK_AXIS2_sf_t *basis_set, double major_radius, double minor_radius,
                    VK_tag_t *torus);
int VK_TORUS_ask(VK_tag_t torus, VK_AXIS2_sf_t *basis_set, double *major_radius,
                 double *minor_radius);
int VK_SWEPT_create(VK_tag_t curve, const double direction[3], VK_tag_t *swept);
int VK_SWEPT_ask(VK_tag_t swept, VK_tag_t *curve, double direction[3]);
int VK_SPUN_create(VK_tag_t curve, const double axis_location[3], const double axis_direction[3],
                   VK_tag_t *spun);
int VK_SPUN_ask(VK_tag_t spun, VK_tag_t *curve, double axis_location[3], double axis_direction[3]);
int VK_OFFSET_create(VK_tag_t surface, double distance, VK_tag_t *offset);
int VK_OFFSET_ask(VK_tag_t offset, VK_tag_t *surface, double *distance);
int VK_BSURF_create(const VK_BSURF_sf_t *bsurf, VK_tag_t *tag);
int VK_BSURF_ask(VK_tag_t bsurf, VK_BSURF_sf_t *data);

/* ---- Evaluation, parameters, closest points ---- */
enum {
    VK_PARAM_BOUNDED = 18020,
    VK_PARAM_PERIODIC = 18021,
    VK_PARAM_FORM_OPEN = 18001,
    VK_PARAM_FORM_CLOSED = 18002,
    VK_PARAM_FORM_PERIODIC = 18003
};
typedef struct VK_PARAM_sf_s {
    double interval[2];
    int bound;
    int form;
    double period;
} VK_PARAM_sf_t;
/* p receives 3 * (n_derivs + 1) values (2 * ... for a 2-D curve): the point, then derivatives. */
int VK_CURVE_eval(VK_tag_t curve, double t, int n_derivs, double *p);
int VK_CURVE_ask_interval(VK_tag_t curve, double interval[2]);
int VK_CURVE_ask_param(VK_tag_t curve, VK_PARAM_sf_t *param);
int VK_CURVE_make_curve_reversed(VK_tag_t curve, VK_tag_t *reversed);
/* A B-curve equal to the curve over the interval (null: the whole bounded curve). */
int VK_CURVE_make_bcurve(VK_tag_t curve, const double *interval, double tolerance,
                         VK_tag_t *bcurve);
/* p receives 3 * (n_u_derivs + 1) * (n_v_derivs + 1) values, v derivatives fastest; at most
 * 2 derivatives in each direction. */
int VK_SURF_eval(VK_tag_t surf, double u, double v, int n_u_derivs, int n_v_derivs, double *p);
int VK_SURF_eval_with_normal(VK_tag_t surf, double u, double v, double p[3], double normal[3]);
int VK_SURF_ask_params(VK_tag_t surf, VK_PARAM_sf_t *u, VK_PARAM_sf_t *v);
int VK_SURF_parameterise_vector(VK_tag_t surf, const double xyz[3], double uv[2]);
/* Nearest point of a point, curve, surface, vertex, edge or face to a position. */
int VK_GEOM_range_vector(VK_tag_t geom, const double xyz[3], double *distance, double closest[3],
                         double param[2]);
/* Minimum distance between two points, curves or surfaces, with the two nearest points. */
int VK_GEOM_range(VK_tag_t geom1, VK_tag_t geom2, double *distance, double p1[3], double p2[3]);
typedef struct VK_intersect_s {
    double point[3];
    double t1, t2;
    int kind;
} VK_intersect_t;
enum { VK_INTERSECT_SIMPLE = 14611, VK_INTERSECT_TANGENT = 14613 };
int VK_CURVE_intersect_curve(VK_tag_t curve1, VK_tag_t curve2, int *n, VK_intersect_t **hits);
/* Knot insertion keeping the shape: 120 parameter outside the curve, 978 multiplicity too high,
 * 34 when the curve is attached to an edge. */
int VK_BCURVE_add_knot(VK_tag_t bcurve, double t);
int VK_BSURF_add_u_knot(VK_tag_t bsurf, double u);
int VK_BSURF_add_v_knot(VK_tag_t bsurf, double v);
/* Parameters where the tangent turns by more than the angular tolerance (0 = 1e-6 rad). */
int VK_BCURVE_find_g1_discontinuity(VK_tag_t bcurve, double angle, int *n, double **params);
/* Transforms: a 3x4 matrix (rows) whose 3x3 part is a rotation or a reflection times a
 * positive factor (VK_ERR_BAD_ARG for any other), applied to a copy of the geometry. */
int VK_TRANSF_create(const double matrix[12], VK_tag_t *transf);
int VK_TRANSF_create_translation(const double v[3], VK_tag_t *transf);
int VK_TRANSF_create_equal_scale(const double centre[3], double factor, VK_tag_t *transf);
int VK_TRANSF_create_rotation(const double point[3], const double axis[3], double angle,
                              VK_tag_t *transf);
int VK_GEOM_transform(VK_tag_t geom, VK_tag_t transf, double tolerance, VK_tag_t *result);
/* Moves a body in place by a transform: every topological entity keeps its tag (and its
 * attributes), the geometry is replaced and local tolerances scale with the factor. */
int VK_BODY_transform(VK_tag_t body, VK_tag_t transf, double tolerance);

/* ---- Topology enquiry: arrays in a stable order (shells in body order, faces in shell
 * order, loops, fins in loop order, edges and vertices in order of first use) ---- */
int VK_BODY_ask_shells(VK_tag_t body, int *n, VK_tag_t **shells);
int VK_BODY_ask_regions(VK_tag_t body, int *n, VK_tag_t **regions);
int VK_BODY_ask_faces(VK_tag_t body, int *n, VK_tag_t **faces);
int VK_BODY_ask_loops(VK_tag_t body, int *n, VK_tag_t **loops);
int VK_BODY_ask_fins(VK_tag_t body, int *n, VK_tag_t **fins);
int VK_BODY_ask_edges(VK_tag_t body, int *n, VK_tag_t **edges);
int VK_BODY_ask_vertices(VK_tag_t body, int *n, VK_tag_t **vertices);
int VK_BODY_ask_type(VK_tag_t body, int32_t *type); /* 5601 solid, 5602 sheet */
int VK_FACE_ask_surf(VK_tag_t face, VK_tag_t *surf);
int VK_FACE_ask_oriented_surf(VK_tag_t face, VK_tag_t *surf, int *same_sense);
int VK_FACE_ask_body(VK_tag_t face, VK_tag_t *body);
int VK_FACE_ask_loops(VK_tag_t face, int *n, VK_tag_t **loops);
int VK_FACE_ask_edges(VK_tag_t face, int *n, VK_tag_t **edges);
int VK_LOOP_ask_fins(VK_tag_t loop, int *n, VK_tag_t **fins);
int VK_EDGE_ask_faces(VK_tag_t edge, int *n, VK_tag_t **faces);
int VK_EDGE_ask_fins(VK_tag_t edge, int *n, VK_tag_t **fins);
int VK_EDGE_ask_vertices(VK_tag_t edge, VK_tag_t vertices[2]); /* the same twice for a ring */
int VK_EDGE_ask_curve(VK_tag_t edge, VK_tag_t *curve);
int VK_EDGE_ask_oriented_curve(VK_tag_t edge, VK_tag_t *curve, int *same_sense);
int VK_FIN_ask_edge(VK_tag_t fin, VK_tag_t *edge);
int VK_FIN_ask_loop(VK_tag_t fin, VK_tag_t *loop);
int VK_FIN_ask_oriented_curve(VK_tag_t fin, VK_tag_t *curve, int *same_sense);
int VK_VERTEX_ask_point(VK_tag_t vertex, VK_tag_t *point);

/* ---- Attribute definitions and attributes ----
 * A definition has a unique name, the classes of the entities that may own it and its field
 * types; an attribute holds an integer array, a real array and a string (the fields the
 * definition allows). Attributes roll back with their owner's partition. */
enum {
    VK_ATTRIB_CLASS_1 = 5801,
    VK_ATTRIB_FIELD_INT = 5901,
    VK_ATTRIB_FIELD_REAL = 5902,
    VK_ATTRIB_FIELD_STRING = 5903,
    VK_ERR_ATTDEF_EXISTS = 5020,
    VK_ERR_BAD_OWNER = 5021
};
typedef struct VK_ATTDEF_sf_s {
    const char *name;
    int32_t attrib_class;
    int n_owner_types;
    const int32_t *owner_types; /* entity classes (5001 vertex ... 5006 body); none = any */
    int n_field_types;
    const int32_t *field_types;
} VK_ATTDEF_sf_t;
int VK_ATTDEF_create(const VK_ATTDEF_sf_t *definition, VK_tag_t *attdef);
int VK_ATTDEF_find(const char *name, VK_tag_t *attdef); /* *attdef 0 when none */
int VK_ATTDEF_ask_name(VK_tag_t attdef, char **name);
int VK_ATTRIB_create_empty(VK_tag_t owner, VK_tag_t attdef, VK_tag_t *attrib);
int VK_ATTRIB_ask_owner(VK_tag_t attrib, VK_tag_t *owner);
int VK_ATTRIB_ask_attdef(VK_tag_t attrib, VK_tag_t *attdef);
int VK_ATTRIB_set_ints(VK_tag_t attrib, int field, int n, const int *values);
int VK_ATTRIB_ask_ints(VK_tag_t attrib, int field, int *n, int **values);
int VK_ATTRIB_set_doubles(VK_tag_t attrib, int field, int n, const double *values);
int VK_ATTRIB_ask_doubles(VK_tag_t attrib, int field, int *n, double **values);
int VK_ATTRIB_set_string(VK_tag_t attrib, int field, const char *value);
int VK_ATTRIB_ask_string(VK_tag_t attrib, int field, char **value);
int VK_ENTITY_ask_attribs(VK_tag_t entity, VK_tag_t attdef, int *n,
                          VK_tag_t **attribs); /* attdef 0 = all */
int VK_ENTITY_ask_first_attrib(VK_tag_t entity, VK_tag_t attdef,
                               VK_tag_t *attrib); /* 0 when none */
int VK_ENTITY_delete_attribs(VK_tag_t entity, VK_tag_t attdef, int *n_deleted);

/* ---- Further geometry services ---- */
/* Parameters where the surface's normal turns by more than the angular tolerance across a
 * knot line (0 = 1e-4 rad), u and v at once. */
int VK_BSURF_find_g1_discontinuity(VK_tag_t bsurf, double angle, int *n_u, double **u_params,
                                   int *n_v, double **v_params);
/* Curve parameters between this kernel's form and the classic interface's form; both
 * interfaces parameterise a curve alike, so the value comes back unchanged once the curve is
 * known. */
int VK_CURVE_convert_parm_to_ki(VK_tag_t curve, double t, double *t_ki);
int VK_CURVE_convert_parm_to_vk(VK_tag_t curve, double t_ki, double *t);
/* Deletes one geometric entity that no topology uses (34 when it is attached). */
int VK_GEOM_delete_single(VK_tag_t geom);
/* Local minima of the distance between two curves over their intervals (3-D, or two 2-D
 * curves): each hit has both points' mean in point, the two parameters, kind 14611. */
int VK_GEOM_range_local(VK_tag_t curve1, VK_tag_t curve2, int *n, VK_intersect_t **minima);
/* The entity of an array nearest to a position (2-D curves take x, y): *found 18270 when one
 * was found (18271 when none), with its index, distance, nearest point and parameters. */
enum { VK_RANGE_FOUND = 18270, VK_RANGE_NOT_FOUND = 18271, VK_RANGE_OPTION_VERSION_1 = 18260 };
int VK_GEOM_range_array_vector(int n, const VK_tag_t *geoms, const double xyz[3], int *found,
                               int *index, double *distance, double closest[3], double param[2]);

/* ---- Mass properties of edges, faces and bodies ----
 * amount: the length of edges, the area of faces and sheets, the volume of solids; mass is
 * the amount (unit density); periphery: the boundary length of faces and sheets, the surface
 * area of solids. accuracy 0 < a < 1 (nearer 1 is finer). 820082 when the amount is too small
 * to have a centre. Options are the version word 2 and three codes in this order. */
enum {
    VK_MASS_AMOUNT_NO = 14001,
    VK_MASS_AMOUNT_YES = 14002,
    VK_MASS_PERIPHERY_NO = 14005,
    VK_MASS_PERIPHERY_YES = 14006,
    VK_MASS_CENTRE_YES = 14007,
    VK_MASS_CENTRE_NO = 14008
};
typedef struct VK_TOPOL_eval_mass_props_o_s {
    int o_t_version;
    int amount;    /* VK_MASS_AMOUNT_* */
    int periphery; /* VK_MASS_PERIPHERY_* */
    int centre;    /* VK_MASS_CENTRE_* */
} VK_TOPOL_eval_mass_props_o_t;
int VK_TOPOL_eval_mass_props(int n, const VK_tag_t *topols, double accuracy,
                             const VK_TOPOL_eval_mass_props_o_t *options, double *amount,
                             double *mass, double c_of_g[3], double *periphery);

/* ---- Body check ----
 * Each option word switches a family of tests: the "yes" codes below turn it on, any other
 * value (the code one lower, 0) turns it off; null options check everything. Missing
 * geometry is always looked for. A fault has its code (13801...), the entity concerned (the
 * second face of a face pair in entity_2, else the first vertex or edge concerned or 0) and a
 * position when it has one. */
enum {
    VK_CHECK_GEOM_YES = 18284,
    VK_CHECK_BGEOM_YES = 18290,
    VK_CHECK_TOP_GEO_YES = 18303,
    VK_CHECK_SIZE_BOX_YES = 18311,
    VK_CHECK_FA_X_YES = 18321,
    VK_CHECK_LOOPS_YES = 18331,
    VK_CHECK_FA_FA_YES = 18340,
    VK_CHECK_SH_YES = 18351,
    VK_CHECK_CORRUPT_YES = 18361
};
typedef struct VK_BODY_check_o_s {
    int max_faults; /* 0: no limit */
    int geom;       /* curves and surfaces valid and not degenerate */
    int bgeom;      /* B-curves and B-surfaces G1 */
    int top_geo;    /* vertices on curves and surfaces, edges on surfaces, edge senses */
    int size_box;   /* the body inside the modelling box of 500 length units */
    int fa_x;       /* faces' loops free of self-intersection */
    int loops;      /* loop senses against their surfaces */
    int fa_fa;      /* face-face consistency */
    int sh;         /* shell and body sense */
    int corrupt;    /* geometry present, ids unique */
} VK_BODY_check_o_t;
typedef struct VK_check_fault_s {
    int32_t state;
    VK_tag_t entity_1, entity_2;
    double point[3];
    int has_point;
} VK_check_fault_t;
int VK_BODY_check(VK_tag_t body, const VK_BODY_check_o_t *options, int *n_faults,
                  VK_check_fault_t **faults);

/* ---- Repair ---- */
typedef struct VK_EDGE_repair_o_s {
    int o_t_version;    /* 2 */
    int allow_tolerant; /* an edge may take a local tolerance up to max_tolerance */
    double max_tolerance;
    int fix_senses; /* edges whose curve runs backwards take the other sense */
} VK_EDGE_repair_o_t;
/* Makes each edge agree with its vertices and faces: a wrong sense is turned, and a gap up to
 * max_tolerance is covered by the edge's and vertices' tolerances. *n_repaired edges changed
 * (listed in *repaired); 911 with the edge in the last error when a gap is too wide. */
int VK_EDGE_repair(int n, const VK_tag_t *edges, const VK_EDGE_repair_o_t *options, int *n_repaired,
                   VK_tag_t **repaired);
typedef struct VK_FACE_repair_o_s {
    int o_t_version;  /* 1 */
    int fix_sense;    /* a face whose surface normal disagrees with its loops is turned */
    int fix_vertices; /* vertices off the surface take a tolerance that covers them */
} VK_FACE_repair_o_t;
/* 141 when the face's surface intersects itself (nothing is changed then). */
int VK_FACE_repair(VK_tag_t face, const VK_FACE_repair_o_t *options, int *n_repaired,
                   VK_tag_t **repaired);
/* Covers the gaps between consecutive edges of the face's loops (up to 1e-3 length units) by
 * the tolerance of the vertex there; *n_closed vertices changed. */
int VK_FACE_close_gaps(VK_tag_t face, int option, int *n_closed, VK_tag_t **closed);
/* Sets an edge's precision (its local tolerance, not below 5e-9). When the edge's geometry
 * needs more, the edge is reported as a problem entity (the setting stays; roll back to undo). */
int VK_EDGE_set_precision(VK_tag_t edge, double precision, int *n_problems, VK_tag_t **problems);

/* ---- Sewing ----
 * Joins the sheets' laminar edges that agree within the tolerance into shared edges. Each
 * result body made of two or more inputs is a new body (sewn); the inputs it consumed die;
 * an input that joined nothing comes back among the unsewn. A closed result is a solid (type
 * 5601). Faces keep their attributes. Problem groups: laminar edges left near another laminar
 * edge (18061, a gap wider than the tolerance) or lying along an edge that is already shared
 * (18062, a face too many), one group per code and pair of bodies.
 * Failures: 821041 when the sew itself fails (nothing is changed). */
enum {
    VK_SEW_PROBLEM_GAP = 18061,
    VK_SEW_PROBLEM_MULTIPLE = 18062,
    VK_SEW_METHOD_TOLERANT = 18070,
    VK_SEW_METHOD_EXACT = 18071,
    VK_SEW_ORDER_ANY = 18077,
    VK_SEW_ORDER_INPUT = 18078,
    VK_ERR_SEW_FAILED = 821041,
    VK_ERR_SEW_BODIES = 825055
};
typedef struct VK_BODY_sew_bodies_o_s {
    int o_t_version;        /* 4 */
    int allow_disjoint;     /* false: */
    int allow_non_manifold; /* false: an edge joins at most two faces */
    int check_inputs;       /* false */
    int report_problems;    /* true: fill the problem groups */
    int make_solids;        /* true: closed results become solids */
    int method;             /* 18070 tolerant (18071 exact: tolerance 1e-7) */
    int order;              /* 18077 */
    int n_passes;           /* 1 */
    int reserved;           /* 0 */
} VK_BODY_sew_bodies_o_t;
typedef struct VK_sew_problem_group_s {
    int problem_code;
    int n_edges;
    VK_tag_t *edges; /* freed with VK_MEMORY_free */
} VK_sew_problem_group_t;
int VK_BODY_sew_bodies(int n, const VK_tag_t *bodies, double tolerance,
                       const VK_BODY_sew_bodies_o_t *options, int *n_sewn, VK_tag_t **sewn,
                       int *n_unsewn, VK_tag_t **unsewn, int *n_groups,
                       VK_sew_problem_group_t **groups);

#ifdef __cplusplus
}
#endif

#endif
