/* Face services of the CAD layer that the part reader's face passes use: scribing of faces with
 * constant-parameter curves, the change bulletin and model update that follow an edit of bodies,
 * and undo marks that take a whole edit of the model back. Classic routines take every argument
 * by address with the failure code last; lengths are in kernel units. */
#ifndef CADAPI_FACES_H
#define CADAPI_FACES_H

#include <stdint.h>

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    CLASSIC_ISO_CONSTANT_U = 13715, /* a curve of constant u, running in v */
    CLASSIC_ISO_CONSTANT_V = 13716, /* a curve of constant v, running in u */
    CLASSIC_ISO_NONE = 532,         /* crcpcu_: no such curve */
    CLASSIC_NOTHING_SCRIBED = 54    /* scribe_: the face was left as it was */
};

/* The constant-parameter curve of the surface at *param (kind 13715 or 13716). */
void crcpcu_(const int32_t *surface, const int *kind, const double *param, int32_t *curve,
             int *ifail);
/* Scribes the curve onto the face between the points of it nearest to start and end (the whole
 * curve when they meet on a closed one); *new_faces a new tag list of the faces the scribe
 * divided off (the face keeps one piece). *ifail 54 when nothing was scribed. Scribed onto a
 * minor body (crmino_), the curve becomes an edge of the body and *new_faces lists that edge. */
void scribe_(const int32_t *face, const int32_t *curve, const double start[3], const double end[3],
             int32_t *new_faces, int *ifail);
/* Opens the kernel bulletin: the bodies that scribes change from now on are noted for the next
 * model update. */
void pxebul_(int *ifail);
/* Logs the change that the bulletin holds and closes it. */
void cmlog_(int *ifail);
/* The body object becomes the kernel's current body: 0, or QF_ERR_BAD_TAG. */
int es0004_(const tag_t *body);
/* Puts the bodies of the bulletin on the update board (flag accepted); 0. */
int update_zq_board(int flag);
/* Brings the CAD objects of the bodies on the board up to date (face and edge objects for the
 * kernel's faces and edges, the part marked changed) and clears the board; 0 or a QF_ code. */
int process_zq_board(void);

/* Point and unit tangent of a curve at a parameter normalised over its own range (0 to 1). */
int QF_MODL_ask_curve_props(tag_t curve, double parameter, double point[3], double tangent[3]);
/* Angle order test of the CAD math library: 1 when *a lies after *b (mode 2, beyond 1e-10) or
 * not before it (mode 1), else 0; the last argument is accepted. */
int h807_(const double *a, const double *b, const int *mode, const int *flag);
/* The piece of a spline object between the normalised parameters *t0 < *t1, as a new spline. */
void k0991_(const tag_t *spline, const double *t0, const double *t1, tag_t *piece, int *ifail);

/* The facetter and its graphics output. rrfcet_ facets a kernel body (a facet is a convex polygon
 * of the allowed size on a flat face, else a triangle) and hands the body, each face and each
 * facet to the callbacks that GO_init_for_render registered: open(body), then per face
 * open(face), output(facet) per facet, close(face); close(body). A callback's non-zero result
 * stops the facetting with that code as *ifail. Options (code, value; a real value is a kernel
 * real list, the facet size an integer list): 30 surface {distance, angle}, 24 curve {distance,
 * chord, angle}, 29 planarity {distance, angle}, 26 size {sides, 0}, 31 normals (1: facets of
 * kind 3008), 36 vertex match (1: the facet's integer list holds its vertex numbers), 25
 * convex, 27 holes, 32 tags (accepted: every facet carries its face's tag). */
enum {
    GO_SEGMENT_BODY = 2003,
    GO_SEGMENT_FACET = 2016,
    GO_SEGMENT_FACE = 2017,
    GO_SEGMENT_NOTE = 2018,
    GO_SEGMENT_REFUSED = 2022,
    GO_FACET_VERTICES = 3007,
    GO_FACET_WITH_NORMALS = 3008,
    GO_RENDER_FACETS = 18,
    FACET_OPT_CURVE_TOL = 24,
    FACET_OPT_CONVEX = 25,
    FACET_OPT_SIZE = 26,
    FACET_OPT_HOLES = 27,
    FACET_OPT_PLANARITY_TOL = 29,
    FACET_OPT_SURFACE_TOL = 30,
    FACET_OPT_NORMALS = 31,
    FACET_OPT_TAGS = 32,
    FACET_OPT_VERTEX_MATCH = 36
};
typedef struct GO_segment_s {
    int kind;       /* GO_SEGMENT_* */
    int facet_kind; /* facets: 3007 the vertices, 3008 the vertices then one normal each */
    int n_tags;     /* the body, the face, or for a facet its face */
    const int32_t *tags;
    int n_ints; /* facets: {face number, facet number, n, n vertex numbers} */
    const int32_t *ints;
    int n_points; /* points of three doubles, kernel units */
    const double *points;
} GO_segment_t;
typedef int (*GO_segment_callback_t)(const GO_segment_t *segment, int count);
/* Registers the three callbacks for the facetter (mode 18); 0. */
int GO_init_for_render(int mode, GO_segment_callback_t open, GO_segment_callback_t output,
                       GO_segment_callback_t close);
void rrfcet_(const int *n_options, const int *codes, const int32_t *values, const int32_t *body,
             int *result, int *ifail);

/* Numbered face enquiries: the grid counts of the face's body (qf5400_), the face's parameter
 * box {u min, u max, v min, v max} (qf5404_), 1 when the face runs with its surface, else 0
 * (qf5406_); es70sf5_ reports 1 with *value for a face on a spun surface, whose box es7153_ gives
 * generatrix parameter first. 0 or a QF_ code (es70sf5_: whether it reported a value). */
int qf5400_(const tag_t *face, int values[2]);
int qf5404_(const tag_t *face, double box[4]);
int qf5406_(const tag_t *face, int *value);
int es70sf5_(const tag_t *face, int *value);
int es7153_(const tag_t *face, const int *value, double box[4]);
/* The face kind (as QF_MODL_ask_face_type gives it) of the surface under an offset face. */
int qf5453_(const tag_t *face, int *type);
/* The face as a separate one-face sheet body of its surface over its box (mode accepted). */
int QF_MODL_extract_face(tag_t face, int mode, tag_t *sheet);

/* Face approximation of the trimmed-surface lists: the face's surface with per loop the SP-curves
 * of its fins (trimmed curves on the surface, each within the first tolerance, option 13904 with
 * a real list, of its edge). *n_surfaces 1 and *surface 0 (the face's own surface carries the
 * SP-curves); *fin_lists and *spcurve_lists new tag lists holding per loop a tag list of its fins
 * and of their SP-curves, in loop order. The word and the other options are accepted. */
enum {
    CLASSIC_APPROX_DISTANCE = 13904,
    CLASSIC_APPROX_SURFACE = 13903,
    CLASSIC_MASS_LENGTH = 14002
};
void outsfa_(const int32_t *face, const int *word, const int *n_options, const int *codes,
             const int32_t *values, int *n_surfaces, int32_t *surface, int32_t *fin_lists,
             int32_t *spcurve_lists, int *ifail);
/* The length of an edge (property 14002) within the accuracy (0 < a < 1). */
void masspr_(const int32_t *entity, const int *property, const double *accuracy, double *amount,
             int *ifail);
/* The entity of the class that holds the entity (a fin's loop or face, a loop's face ...). */
void idscen_(const int32_t *entity, const int *cls, int32_t *found, int *ifail);
/* The distance of two points. */
double h301_(const double a[3], const double b[3]);

/* Undo marks: every later change of the session's parts, bodies and kernel model is taken back by
 * going to the mark (objects made since die, bodies and their faces return, parts are as changed
 * as they were), which also removes it. 0 or a QF_ code. */
int CMERR_set_undo_mark(const char *name, int *mark);
int CMERR_undo_to_mark(int mark);

#ifdef __cplusplus
} // extern "C"
#endif

#endif
