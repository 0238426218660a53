/* What the CAD layer's classic by-reference routines need of the kernel's model, as plain C
 * calls by value. Each returns 0 or a VK_ code; topology and check outcomes that are not
 * failures come back as states and fault lists. Class and geometry enquiry is in vk.h
 * (VK_ENTITY_ask_top_class, VK_POINT_ask, VK_LINE_ask, ...). */
#ifndef KVKERNEL_VKX_MODEL_H
#define KVKERNEL_VKX_MODEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Kernel lists (kinds 10001 integer, 10002 real, 10003 tag); positions are 1-based ---- */
int VKX_list_create(int kind, int32_t *list);
int VKX_list_kind(int32_t list, int *kind);
int VKX_list_count(int32_t list, int *count);
/* pos 0 (or count + 1) appends; inside the list the n items from pos are replaced. */
int VKX_list_put_ints(int32_t list, int pos, int n,
                      const int32_t *values); /* integer or tag lists */
int VKX_list_put_reals(int32_t list, int pos, int n, const double *values);
int VKX_list_get_ints(int32_t list, int pos, int n, int32_t *values); /* 920 past the end */
int VKX_list_get_reals(int32_t list, int pos, int n, double *values);
int VKX_list_remove(int32_t list, int pos);
int VKX_list_append_list(int32_t list, int32_t other);
int VKX_list_find(int32_t list, int32_t value, int *pos); /* 0 when absent */
int VKX_list_delete(int32_t list);

/* ---- Body from topology lists ----
 * body_type 15201 solid or 15202 sheet; types and ids are integer lists, children a tag list
 * holding per item an integer list of child ids (an edge: its 1 or 2 vertices; a loop: its
 * edges, negative when used against the edge's direction; a face: its loops, outer first; a
 * shell: its faces; a body: its shells) or 0. *created is a new tag list whose item i is the
 * entity made for item i. *state is 15101 when the body was made, else the first problem
 * (15102..15116) with *offending the id concerned; no body is left behind then. */
enum {
    VKX_TOPOL_OK = 15101,
    VKX_TOPOL_BAD_BODY_ID = 15102,
    VKX_TOPOL_DUPLICATE_ID = 15103,
    VKX_TOPOL_UNDEFINED_CHILD = 15104,
    VKX_TOPOL_DUPLICATE_CHILD = 15105,
    VKX_TOPOL_WRONG_CHILD = 15106,
    VKX_TOPOL_FEW_CHILDREN = 15107,
    VKX_TOPOL_MANY_CHILDREN = 15108,
    VKX_TOPOL_WRONG_PARENT = 15109,
    VKX_TOPOL_FEW_PARENTS = 15110,
    VKX_TOPOL_MANY_PARENTS = 15111,
    VKX_TOPOL_DISCONNECTED = 15112,
    VKX_TOPOL_INVALID_LOOP = 15113,
    VKX_TOPOL_CONNECTED_SHELLS = 15114,
    VKX_TOPOL_DISJOINT_SHELL = 15115,
    VKX_TOPOL_NONMANIFOLD_VERTEX = 15116,
    VKX_BODY_SOLID = 15201,
    VKX_BODY_SHEET = 15202
};
int VKX_body_create_from_lists(int body_type, int32_t types, int32_t ids, int32_t children,
                               int32_t *body, int32_t *created, int *state, int *offending);

/* Geometry of topology: a face takes a surface, an edge a curve, a vertex a point; sense -1
 * when the face normal or edge direction is against the geometry's. */
int VKX_attach_geometry(int32_t topol, int32_t geom, int sense);
int VKX_detach_geometry(int32_t topol);
int VKX_ask_geometry(int32_t topol, int32_t *geom, int *sense);

/* ---- Body check ----
 * Checks a body, face, edge or a single curve or surface. Selectors (none = all): 16601
 * geometry present, 16602 geometry valid, 16603 vertices on curves and edge directions,
 * 16604 vertices and edges on surfaces (and G1 continuity of B-splines), 16605 topology
 * self-intersection, 16606 loop consistency, 16607 body sense, 16608 face-face, 16609 ids,
 * 16611 the geometry of a single curve or surface. limit > 0 stops after that many faults.
 * New lists: codes (integer list), entities (tag list: the entity, or for a face pair a tag
 * list of the two faces) and details (tag list: per fault a real list {x, y, z} of a position,
 * a tag list of the vertices or edges concerned, or 0). */
enum {
    VKX_CHECK_GEOMETRY_PRESENT = 16601,
    VKX_CHECK_GEOMETRY_VALID = 16602,
    VKX_CHECK_ON_CURVES = 16603,
    VKX_CHECK_ON_SURFACES = 16604,
    VKX_CHECK_SELF_INTERSECTION = 16605,
    VKX_CHECK_LOOPS = 16606,
    VKX_CHECK_BODY_SENSE = 16607,
    VKX_CHECK_FACE_FACE = 16608,
    VKX_CHECK_IDS = 16609,
    VKX_CHECK_SINGLE_GEOMETRY = 16611
};
enum {
    VKX_FAULT_INSIDE_OUT = 13801,
    VKX_FAULT_NO_GEOMETRY = 13803,
    VKX_FAULT_OUTSIDE_BOX = 13810,
    VKX_FAULT_SELF_INT_TOPOL = 13804,
    VKX_FAULT_SELF_INT_GEOM = 13805,
    VKX_FAULT_DEGENERATE = 13806,
    VKX_FAULT_INVALID_GEOM = 13808,
    VKX_FAULT_FACE_FACE = 13816,
    VKX_FAULT_VERTEX_OFF_CURVE = 13818,
    VKX_FAULT_EDGE_REVERSED = 13819,
    VKX_FAULT_VERTEX_OFF_SURF = 13822,
    VKX_FAULT_EDGE_OFF_SURF = 13823,
    VKX_FAULT_LOOPS = 13826,
    VKX_FAULT_NOT_G1 = 13827,
    VKX_FAULT_FACE_FACE_CHECK = 13829,
    VKX_FAULT_DUPLICATE_IDS = 13836
};
int VKX_check(int32_t entity, int limit, int n_selectors, const int *selectors, int *n_faults,
              int32_t *codes, int32_t *entities, int32_t *details);
/* Since the process started: checks made, checks answered without checking (the same check
 * asked again while every entity of the model is as that check found it, or a check of a body
 * whose selectors all found nothing in it as it is) and body checks made with fewer selectors
 * (those that found nothing in the body as it is left out). Checks made inside other kernel
 * routines are not counted. */
int VKX_check_counts(int *made, int *recalled, int *narrowed);

/* ---- Local tolerances of edges and vertices (default 5e-9) ----
 * A setting is refused with 1043 above 1e-3 or above a fifth of the shortest edge at the
 * entity, and with 1064 when below the gap it must cover (the gap is *needed). */
int VKX_tolerance_ask(int32_t entity, double *tol);
int VKX_tolerance_set(int32_t entity, double tol, double *needed);
int VKX_tolerance_reset(int32_t entity);

/* ---- Repair ---- */
/* Snaps vertices onto their edges' curves and faces' surfaces, and reverses the sense of
 * edges whose curve runs backwards; *result 15501 when nothing is left to mend. */
int VKX_mend(int n, const int32_t *entities, int *result);
/* Measures ahead, on several threads, the gaps between the curves of the edges (and of the
 * faces' edges; with tolerant_only, of those edges only that have a local tolerance) and the
 * surfaces of their faces that VK_EDGE_repair and VKX_tolerance_set will measure for the first
 * time, so that repairs of the edges in turn take them as measured; with n 0, lets go of every
 * gap measured ahead. What the repairs give is the same either way. */
int VKX_settle_gaps(int n, const int32_t *entities, int tolerant_only);
/* Begins on several threads the body's first-time projections of edges onto faces that its
 * builds will ask for, ahead of the repairs of its faces, while the caller goes on; each
 * build takes those of its own faces as they come. What the builds give is the same either
 * way. */
int VKX_project_ahead(int32_t body);
/* Reverses a body (every face), a face, a curve or a surface in place. */
int VKX_negate(int32_t entity);
/* Removes a face from its body (a solid becomes a sheet). */
int VKX_pierce_face(int32_t face);
/* Deletes every entity of the class (1001 geometry, 6002 lists) that nothing refers to. */
int VKX_delete_orphans(int cls, int *n_deleted);

/* ---- Further repair of bodies ---- */
/* Faces (and edges) whose surfaces (curves) are the same geometry come to share one entity;
 * *n_shared geometric entities were given up. */
int VKX_share_geometry(int32_t body, int *n_shared);
/* Neighbouring faces that lie on one surface become one face; *n_merged faces went. */
int VKX_merge_faces(int32_t body, int *n_merged);
/* Duplicate ids of the body's entities are given fresh ones; *n_fixed ids changed. */
int VKX_fix_ids(int32_t body, int *n_fixed);
/* Splits the faces of the body whose surfaces are not G1 along the knot lines where the
 * normal turns, so that each piece is smooth; the pieces keep their face's attributes and
 * every face and edge of the body gets a new tag (the body keeps its own). *n_split faces
 * were split (0: nothing changed). */
int VKX_split_at_g1(int32_t body, int *n_split);
/* Replaces B-curves that are straight by lines and B-surfaces that are flat by planes, within
 * the tolerance and turning by at most 1e-6 radians from them; the tag list *changed (may be null) receives the topology whose geometry was
 * replaced, and *n_changed counts them. */
int VKX_simplify_geometry(int32_t entity, double tolerance, int *n_changed, int32_t *changed);

/* ---- Sheets ---- */
/* A one-face sheet of the surface, over the u and v ranges given (null: the surface's own
 * range; an unbounded direction without a range is refused with 902). */
int VKX_sheet_from_surface(int32_t surface, const double *u_range, const double *v_range,
                           int32_t *body);
/* A one-face sheet of the surface trimmed by loops: loops is a tag list whose items are tag
 * lists of curves in loop order (SP-curves on the surface, or 3-D curves near it), sense -1
 * for a face against the surface normal. tol is the largest gap at a vertex; above 1e-3 the
 * trim is refused with 1043. *state: 16401 made; 16402 a curve does not lie on the surface
 * within tol; 16403 the face fails the check; 16404 a gap above tol at a vertex; 16405 loops
 * cross; 16406 loops nest wrongly. The fault lists (shaped as VKX_check's; any may be null)
 * hold 13804 with the gap's position for 16404. No body is made unless the state is 16401. */
enum {
    VKX_TRIM_OK = 16401,
    VKX_TRIM_OFF_SURFACE = 16402,
    VKX_TRIM_CHECK_FAILED = 16403,
    VKX_TRIM_GAP = 16404,
    VKX_TRIM_LOOPS_CROSS = 16405,
    VKX_TRIM_LOOPS_NEST = 16406
};
int VKX_sheet_from_loops(int32_t surface, int sense, int32_t loops, double tol, int32_t *body,
                         int *state, int32_t *codes, int32_t *entities, int32_t *details);
/* SP-curves on the surface equal to the 3-D curve (over [t0, t1]; t0 == t1: the whole bounded
 * curve) within tol: a new tag list of one SP-curve. 1064 when the fit needs a larger
 * tolerance (*needed says how much), 1063 when the curve cannot be put on the surface, 1057
 * for an empty range. */
int VKX_project_curve(int32_t curve, int32_t surface, double t0, double t1, double tol,
                      int32_t *spcurves, double *needed);
/* Parameters of G1 breaks: of a B-curve (kinds 0), or of a B-surface (13715 across u, 13716
 * across v); new real and integer lists; *n 0 when there are none. */
enum { VKX_DISCONT_U = 13715, VKX_DISCONT_V = 13716 };
int VKX_discontinuities(int32_t geom, int *n, int32_t *params, int32_t *kinds);

/* ---- Faces and edges as the part reader sees them ---- */
/* The parameter box {u min, u max, v min, v max} of the face's own trimmed area. */
int VKX_face_uv_box(int32_t face, double box[4]);
/* A new B-surface equal to the face's surface over its parameter box within tolerance (exact
 * for every surface but an offset, which is approximated; 911 when no fit is close enough),
 * running with the face: a reversed face's surface is reversed along u. */
int VKX_face_bsurface(int32_t face, double tolerance, int32_t *bsurf);
/* The curve of an edge and the edge's range on it (913 for an edge without a curve). */
int VKX_edge_ask_range(int32_t edge, int32_t *curve, double range[2]);
/* 1 when the edge is collapsed to its vertex (the pole of a face), else 0. */
int VKX_edge_is_degenerate(int32_t edge, int *degenerate);
/* Gives a ring edge (no vertex) a vertex at the start of its curve; *vertex 0 when it had one. */
int VKX_edge_add_vertex(int32_t edge, int32_t *vertex);

/* Minor bodies (body type VKX_BODY_TYPE_MINOR): a body of no faces, whose edges stand alone.
 * VKX_minor_body_scribe adds an edge along the curve between two points on it (once round a
 * closed curve when they coincide), its vertices at the points; VKX_SCRIBE_NOTHING when the
 * points leave no length of curve between them. */
#define VKX_BODY_TYPE_MINOR 5604
#define VKX_SCRIBE_NOTHING  54
int VKX_minor_body_create(int32_t *body);
int VKX_minor_body_scribe(int32_t body, int32_t curve, const double start[3], const double end[3],
                          int32_t *edge);
/* The children of a body (shells), shell (faces), face (loops), loop (fins) or edge (vertices)
 * in their order, freed with VK_MEMORY_free; and the owner of a fin (its loop), loop (face),
 * face (shell) or shell (body), 0 for none. */
int VKX_ask_kids(int32_t topol, int *n, int32_t **kids);
int VKX_ask_parent(int32_t topol, int32_t *parent);

/* ---- Interface parameters and the length unit ---- */
int VKX_iparam_set(int number, int ivalue, double rvalue);
int VKX_iparam_ask(int number, int *ivalue, double *rvalue);
int VKX_length_factor_set(double part_to_kernel);
int VKX_length_factor_ask(double *part_to_kernel);

#ifdef __cplusplus
}
#endif

#endif
