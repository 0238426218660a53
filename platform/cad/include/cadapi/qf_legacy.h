/* Numbered routines of the CAD interface and its foundation libraries. They take their
 * arguments by address, in the manner of the older interface; texts are NUL-terminated here.
 * Statuses follow each routine's own convention, given beside it. */
#ifndef CADAPI_QF_LEGACY_H
#define CADAPI_QF_LEGACY_H

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The session's keep-open flag: 0, every open part may be closed by its user. */
void qf3192_(int *flag);

/* File enquiry of a file of the given kind (2 = part file: ".prt" appended to a name without
 * it): 0 the file exists, 1 it does not, negative when it cannot be asked (-1 bad name,
 * -2 the directory cannot be searched). */
int uc4560(const char *name, int kind);
/* Deletes the file of the given kind: 0 deleted, a QF_ code otherwise. */
int uc4561(const char *name, int kind);
/* Failure text of a code (same as QF_get_fail_message); returns 0. */
int uc4599(int code, char text[QF_FAIL_MESSAGE_SIZE]);

/* Time value {days since 1970-01-01, seconds of the day} from a date text "DD-Mon-YYYY" (or
 * "YYYY-MM-DD") and a time text "HH:MM" or "HH:MM:SS": 0, or 1 for a text it cannot read. */
int uc4583(const char *date_text, const char *time_text, int value[2]);
/* The texts of a time value: date "DD-Mon-YY" (10 bytes) and time "HH:MM:SS" (9 bytes). */
int uc4582(const int value[2], int mode, char date_text[10], char time_text[9]);

/* Drafting preferences of the work part, main group (100 integers, 70 reals, radius and
 * diameter symbols with their lengths) and second group (10 integers, 5 reals). */
void qf5520_(int *integers, double *reals, char *radius_symbol, char *diameter_symbol,
             int *radius_length, int *diameter_length);
void qf5521_(const int *integers, const double *reals, const char *radius_symbol,
             const char *diameter_symbol, const int *radius_length, const int *diameter_length);
void qf5523_(int *integers, double *reals);
void qf5524_(const int *integers, const double *reals);

/* Type and subtype of an object (0 for an unknown tag). */
int es0001_(const tag_t *object);
int es0002_(const tag_t *object);

/* Kernel body of a body object, kernel face or edge of a face or edge object (es7010_occ_ the
 * same for an occurrence's object): 0 for other objects. */
int32_t es7010_(const tag_t *object);
int32_t es7010_occ_(const tag_t *object);
/* 1 when the object is view-dependent (cadapi/views.h); and for a coordinate system 1 when only
 * other objects use it: this layer does not keep that, so es0010_ gives 0. */
int es0009_(const tag_t *object);
int es0010_(const tag_t *csys);
/* The view a view-dependent object belongs to (0 for a model object). */
tag_t es0152_(const tag_t *object);
/* View edits (cadapi/views.h): whether an object has any edit in a view, and whether it is
 * erased in the view. */
logical ES_VDE_is_modified(tag_t object);
logical ES_VDE_is_erased_in_view(tag_t object, tag_t view);

/* The n-th (from 1) attribute of one kind of an object, in assignment order: its title
 * (QF_MAX_NAME_LEN + 1 bytes) and value. 0, or a QF_ code (QF_ERR_NOT_FOUND past the last). */
int uc5114(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1], int *value);    /* integer */
int uc5118(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1], double *value); /* real */
int uc5126(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1], int value[2]);  /* time */
int uc5122(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1]);                /* null */
int uc5104(tag_t object, int n, char title[QF_MAX_NAME_LEN + 1]);                /* string */
/* Layers of the work part's category whose name is the first length characters of name
 * (trailing blanks ignored): flags[0..255] for layers 1..256. 0, or a QF_ code. */
int uc5008(const char *name, int length, int flags[256]);
/* Version text ("V20.0", at most 132 characters) of the loaded part of that name: 0, or -1
 * when no such part is loaded. */
int uc4623(const char *part_name, char version[QF_FAIL_MESSAGE_SIZE]);
/* Makes name (a buffer of length + 1 bytes) the full file name of the kind (2: part file,
 * ".prt" appended) with "/" separators: 0, or 1 when it does not fit (name unchanged). */
int uc4564(char *name, int kind, int length);
/* Three time values of the loaded part of that name: created, last saved, and loaded in this
 * session (time values as uc4583 makes them). 0, or -1 when no such part is loaded. */
int uc4606(const char *part_name, int times[3][2]);
/* Splits a path at its last "/" or "\": the directory (without the separator, "" when none)
 * and the file name, into buffers of QF_MAX_FSPEC_LEN + 1 bytes. 0, or 1 when too long. */
int uc4576(const char *path, char directory[QF_MAX_FSPEC_LEN + 1], char file[QF_MAX_FSPEC_LEN + 1]);

/* Spline enquiry: pole count and order; knots (n + order), poles as homogeneous {x*w, y*w,
 * z*w, w} and the parameter range (start, end) into caller arrays. *status 0 or a QF_ code. */
void qf5463_(const tag_t *spline, int *num_poles, int *order, int *status);
void qf5446_(const tag_t *spline, double *knots, double *poles, double range[2], int *status);

/* Values of an object read by the data manager's code: 201588768 on the model-bounds object
 * (53/25) gives its six values, count times over the same six (count 1 in every caller). 0, or
 * a QF_ code. */
#define RM_MODEL_BOUNDS_CODE 201588768
int rm403_(const tag_t *object, const int *code, const int *count, double *values);

/* The angle from a to b about the normal, counter-clockwise seen from the normal's tip, in
 * [0, 2 pi); 0 when either vector has no length. */
void h060_(const double a[3], const double b[3], const double normal[3], double *angle);
/* 1 when |a - b| <= tolerance. */
int h806_(const double *a, const double *b, const double *tolerance);
/* The distance of two points. */
void h300_(const double a[3], const double b[3], double *distance);
/* The foot of the perpendicular from p on the line through a and b (a when they coincide). */
void h311_(const double p[3], const double a[3], const double b[3], double foot[3]);

/* Poles of a spline, numbered from 1, homogeneous {x w, y w, z w, w}: es0911_ their number (0
 * for an object that is no spline), es0915_ reads one, es0925_ replaces one (weight above 0).
 * 0, or a QF_ code. */
int es0911_(const tag_t *spline);
int es0915_(const tag_t *spline, const int *index, double pole[4]);
int es0925_(const tag_t *spline, const int *index, const double pole[4]);
/* Rebuilds a conic from a general form in the frame of its own matrix (the matrix is kept).
 * *status 0, or a QF_ code (the conic unchanged). */
void qf5072_(const tag_t *conic, const QF_CURVE_genconic_t *general, int *status);

/* Kernel scale block {part units to kernel metres, metres to part units}, always that of the
 * work part's units (millimetre without a work part); pxsesf_ makes it current explicitly. */
const double *pxsfac_(void);
void pxsesf_(void);

/* CAD curve in the work part of a kernel curve (lengths scaled by pxsfac_): a circle becomes an
 * arc, an ellipse a conic (kind 2), a line with a finite range a line, a B-curve a spline; a
 * trimmed curve (3009) of one of them keeps its range, an untrimmed closed one is whole.
 * tolerance and flag are accepted. *status 0, or QF_ERR_BAD_CURVE for a kind this layer does
 * not turn into a CAD curve (lines without a range, SP-curves, offsets, periodic or 2-D
 * B-curves), QF_ERR_KERNEL when the kernel cannot tell the curve. */
void pxtccu_(const int32_t *curve, const double *tolerance, const int *flag, tag_t *object,
             int *status);

/* B-curve data: homogeneous poles {x w, y w, z w, w} and n_poles + order knots, allocated with
 * SM_alloc (the structure too); the three further words are not set here. */
typedef struct QF_bcurve_s {
    double *poles;
    double *knots;
    int32_t n_poles;
    int32_t order;
    int32_t unset;
    int32_t flags;
    int32_t spare;
} QF_bcurve_t;
/* Knots of a spline (n + order values): 0 or a QF_ code. */
int es0912_(const tag_t *spline, double *knots);
/* The knot span (from order - 1 to n - 1) in which t lies. */
int e4322_(const int *order, const int *n_poles, const double *knots, const double *t);
/* 1 when the two values agree within 1e-9. */
int eqz_(const double *a, const double *b);
/* The B-curve data of a spline: 0 or a QF_ code. */
int es0950(const tag_t *spline, QF_bcurve_t **data);
/* The piece of B-curve data between two parameters of its own (taken in order and cut to its
 * range), clamped at both ends; NULL when there is none. */
QF_bcurve_t *em0941(const QF_bcurve_t *curve, double t0, double t1);
/* A spline in the work part from B-curve data: 0 or a QF_ code. */
int k0990c(const QF_bcurve_t *data, tag_t *spline);
/* The point of a curve nearest to a position: 0 or a QF_ code. */
int em0150_(const tag_t *curve, const double point[3], double nearest[3]);

/* Circle or arc through three points (code 1: arc from p1 through p2 to p3; code 2: the full
 * circle): *object the new arc, or 0 for collinear or coincident points. */
void qf5063_(const int *code, const double *p1, const double *p2, const double *p3, tag_t *object);

/* Transform matrix of kind 1: uniform scaling by *factor about origin, as a 3x4 matrix whose
 * row i is (X[i], Y[i], Z[i], origin[i]) of the images of the axes and the origin, so that
 * p' = A p + t. *status 0, or 1 for a factor too small. */
void qf5944_(const int *kind, const double *factor, const double *origin, double *matrix,
             int *status);
/* Moves n objects in place (mode 2) by a 3x4 matrix as qf5944_ makes it, whose 3x3 part is a
 * rotation or a reflection times a factor: points, lines, arcs, conics, splines, coordinate
 * systems and bodies. *status 0, QF_ERR_NOT_SUPPORTED for another matrix or object kind, or
 * the first failure. The other arguments are accepted as the interface has them. */
void qf5947_(const double *matrix, const tag_t *objects, const int *n_objects, const int *move,
             const int *layer, const int *mode, tag_t *copies, int *n_copies, int *status);

/* Spline by poles: *a the order (2 .. number of poles), *b 1 closes it by returning to the
 * first pole (else 0), *c accepted; *n poles of three doubles with their weights (positive);
 * uniform clamped knots over [0, 1]. *status 0 or a QF_ code; *out the spline or 0. */
void qf5447_(const int *a, const int *b, const int *c, const int *n, const double *poles,
             const double *weights, tag_t *out, int *status);

/* Extends (*distance > 0) or shortens (< 0) one end of a line, arc, conic or spline by a length
 * along the curve: *kind 1, *end 1 its start, 2 its end; work is accepted. A spline is
 * extended only as far as its knots reach. *status 0 or a QF_ code. */
void qf5903_(const tag_t *curve, const int *kind, const double *distance, const int *end,
             double *work, int *status);

/* Object of type 7 (an item set), *kind its subtype: es0700_ makes an empty one in the work
 * part, es0701_ appends an item {c, a[2], b[2]}. 0, or a QF_ code. */
int es0700_(const int *kind, tag_t *object);
int es0701_(const tag_t *object, const double *c, const double a[2], const double b[2]);
/* The items of an item set: their number and 5 n reals {c, a1, a2, b1, b2} (QF_free; NULL when
 * it has none). 0, or a QF_ code. */
int es0702_(const tag_t *object, int *n_items, double **items);

/* Number of items of an item set, and item i (from 1) as {c, a[2], b[2]}. 0, or a QF_ code. */
int es0730_(const tag_t *object, int *n_pieces);
int es0710_(const tag_t *object, const int *i, double *c, double a[2], double b[2]);

/* Views and layouts of the work part. A view (type 60) and a layout (type 61) are named
 * objects; a layout lists its views. View names of at most 30 characters. */
/* Creates the layout name with the views whose names stand in consecutive 31-byte slots of
 * view_names (1, 2, 3, 4 or 6 views for arrangements 1, 2, 3, 4 and 5); a view not yet in the
 * part is made. fit and the options are accepted. 0, or a QF_ code. */
int uc6460(const char *layout_name, int arrangement, const char *view_names, int fit, int option1,
           int option2);
/* Opens the layout ("" the current one): it becomes the current layout and its first view the
 * work view. */
int uc6467(const char *layout_name);
/* Makes the view ("" the first view of the current layout) the work view; mode is accepted. */
int uc6432(const char *view_name, int mode);
/* Creates the view new_name when it is not there yet, else updates the view view_name ("" the
 * work view); nothing is deferred here, so an update only checks the view exists. */
int uc6450(const char *view_name, const char *new_name, int option1, int option2);
/* Tag of the view or layout of that name in the work part (0 when none). */
tag_t uc0640(const char *name, int kind);
/* The views of a layout in order: their number, and the n-th (from 0). 0, or a QF_ code. */
int LAYOUT_ask_num_views_in_layout(tag_t layout, int *n_views);
int LAYOUT_ask_nth_view(tag_t layout, int n, tag_t *view);

/* A plane object of the work part through three points: origin p1, X along p2 - p1, the
 * normal (p2 - p1) x (p3 - p1) unitised; *plane 0 when the points are on one line. */
void qf5374_(const double p1[3], const double p2[3], const double p3[3], tag_t *plane);

/* Swept bodies of a profile (a line, arc or spline, or a group of them in order) as a body
 * object of the work part, *out 0 when none is made: qf5340_ extrudes along direction (any
 * length) from limits[0] to limits[1] (part units); qf5330_ revolves about the axis through
 * point along direction from angle limits[0] to limits[1] (radians). A closed flat profile
 * gives a solid, any other a sheet. */
void qf5340_(const tag_t *profile, const double limits[2], const double direction[3], tag_t *out);
void qf5330_(const tag_t *profile, const double limits[2], const double point[3],
             const double direction[3], tag_t *out);

/* Origin and unit normal of a plane object (type 46). *status 0 or a QF_ code. */
void qf5375_(const tag_t *plane, double origin[3], double normal[3], int *status);

/* Sheets trimmed by loops. es7034_: *code 1 and *face the face object of a body object of one
 * face, 2 (face 0) for a body of several faces, 0 for an object that is no body. qf6546_: the
 * object's type and subtype (0, 0 for no object). k6539_: a copy of the curve on the face
 * object, *status 0, when the curve lies within *tolerance of the face's surface, else
 * QF_ERR_BAD_CURVE and no curve. qf5409_: the one-face sheet trimmed in place (its tag kept)
 * by loops of curves on it (counts per loop, the curves loop after loop, senses -1 for a curve
 * taken the other way), within *tolerance; the mode and the loop kinds are accepted. *status
 * 0, or a QF_ code with the sheet unchanged. */
void es7034_(const tag_t *object, tag_t *face, int *code);
void qf6546_(const tag_t *object, int *first, int *second);
void k6539_(const tag_t *face, const tag_t *curve, const double *tolerance, tag_t *face_curve,
            int *status);
void qf5409_(const tag_t *sheet, const double *tolerance, const int *mode, const int *n_loops,
             const int *counts, const int *kinds, const tag_t *curves, const int *senses,
             int *status);

/* ---- Objects only the part reader asks about (reader_objects.cpp, kernel_objects.cpp) ------ */
/* Type 13: its main table of 350 doubles and eight further values. Type 29: two points and a
 * value. *status 0, or QF_ERR_BAD_TAG for an object of another type. */
void qf5506_(const tag_t *object, double table[350], double *v1, double *v2, double *v3, double *v4,
             double *v5, double *v6, double *v7, double *v8, int *status);
void es2901_(const tag_t *object, double p1[3], double p2[3], int *status);
void es2902_(const tag_t *object, double *value, int *status);
/* A sheet body made as the offset of a face: the distance (part units) and the face offset.
 * *status QF_ERR_WRONG_TYPE for any other object. */
void es6511_(const tag_t *object, double *distance, int *status);
void es7111_(const tag_t *object, tag_t *base, int *status);
#define QF_FOREIGN_TEXT_LEN 132
/* The foreign-surface data of a face: two codes, two texts (QF_FOREIGN_TEXT_LEN + 1 bytes
 * each), the nine values of its orientation and its origin. *status QF_ERR_NOT_SUPPORTED for a
 * face without such data (this layer makes no foreign surfaces). */
void qf5985_(const tag_t *face, int *code1, int *code2, char *text1, char *text2, double matrix[9],
             double point[3], int *status);
/* 1 when the face is bounded by its surface's own parameter box (every direction bounded and
 * the face's box equal to it), 0 when it is trimmed, a QF_ code for no face. */
int qf5411_(const tag_t *face);
/* The CAD object of a kernel entity (*object 0 when it has none); es7003_ makes one for a
 * kernel edge, face or body (the two words are accepted) and es7000_ the body object of a
 * kernel body; pxedcu_ gives the CAD curve of an edge object (a new curve of the work part)
 * or of a curve object (the object itself). *status 0 or a QF_ code. */
void pxlook_(const int32_t *entity, tag_t *object, int *status);
void es7003_(const int32_t *entity, const int *word1, const int *word2, tag_t *object, int *status);
void es7000_(const int32_t *body, tag_t *object, int *status);
void pxedcu_(const tag_t *object, tag_t *curve, int *status);

#ifdef __cplusplus
}
#endif

#endif
