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
