/* Enquiries over drafting objects (types 25 and 26) for readers: the vertical-note flag, the
 * associated and related objects, the annotation a drafting object shows (line, arc, text and
 * arrow segments walked in steps), crosshatch boundaries and pattern, area-fill data, the two
 * objects of an angular dimension, and the intersection of two lines.
 *
 * The annotation is answered from what each object holds: a draft aid made of parts shows its
 * own lines, arcs, arrows and text groups; any other drafting object shows its texts (a
 * dimension its main text then its appended lines) as one text block at its origin, lines 1.5 h
 * apart with characters h wide (the text measure of cadapi/draft.h). A text line splits into
 * substrings at control sequences: each "<...>" is a substring of kind 3, the text between them
 * substrings of kind 1. */
#ifndef CADAPI_DRAFT_READ_H
#define CADAPI_DRAFT_READ_H

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 in *vertical for a note made vertical, else 0. */
int QF_DRF_ask_vertical_note(tag_t object, int *vertical);
/* Number of associativities of a drafting object (0 for anything else). */
void es2662_(const tag_t *object, int *count);
/* Associativity k (1-based): the object, the associativity type and modifier; *ifail 0 or a
 * code. */
void es2661_(const tag_t *object, const int *k, tag_t *assoc, int *type, int *modifier, int *ifail);
/* Associative drafting points (type 25 subtype 37): at most four objects they lie on with a
 * parameter on each, and two points whose sum is the drafting point. es2538_ gives them back
 * (unused slots 0). */
#define QF_drafting_point_subtype 37
int QF_DRF_create_drafting_point(int n, const tag_t *objects, const double *params,
                                 const double p1[3], const double p2[3], tag_t *point);
void es2538_(const tag_t *point, int *n, tag_t objects[4], double params[4], double p1[3],
             double p2[3], int *ifail);
/* Related objects of a drafting object: their number and the n-th (1-based). Objects of this
 * layer have none of their own. */
void es2648_(const tag_t *object, int *count);
void es2647_(const tag_t *object, const int *n, tag_t *related, int *ifail);
/* Number of user-defined symbols embedded in the object's annotation lines and arcs. */
int QF_DRF_ask_symbols_used(tag_t object, int *count);

/* Annotation segments: kinds, and the text segment types of ID symbols (8 + shape - 1). */
#define QF_DRF_ANN_LINES  1
#define QF_DRF_ANN_ARCS   2
#define QF_DRF_ANN_TEXT   3
#define QF_DRF_ANN_ARROWS 4
#define QF_DRF_TEXT_PLAIN 1
/* One step of the walk over an object's annotation: kind (0 after the last step), segment type,
 * element count, a point (arc centre, text block position, arrow point), a value (arc radius,
 * arrow angle) and the state that continues the walk (zeroed to start). */
typedef struct QF_DRF_ann_step_s {
    int kind, type, count;
    double point[3];
    double value;
    int state[2];
} QF_DRF_ann_step_t;
/* Makes the object current for the annotation enquiries below. */
int QF_DRF_set_draft_common(tag_t object);
/* The next step after step->state of the current object; 0, or a code. */
int QF_DRF_ask_ann_data(QF_DRF_ann_step_t *step);
/* Ends (x1 y1 z1 x2 y2 z2) of line i (1-based) of a line step. */
int QF_DRF_ask_ann_line_seg_ends(const QF_DRF_ann_step_t *step, int i, double ends[6]);
/* Start and end angle of arc i (1-based) of an arc step. */
int QF_DRF_ask_ann_arc_seg_angles(const QF_DRF_ann_step_t *step, int i, double angles[2]);
/* Number of the i-th segment of a line, arc or arrow step among those of the annotation. */
int es2612_(const QF_DRF_ann_step_t *step, int i);
/* Substrings of line `line` (1-based) of a text step. */
int QF_DRF_count_text_substring(const QF_DRF_ann_step_t *step, int line, int *count);
/* Substring `sub` (1-based): its text (an allocated copy freed with QF_free), length, kind,
 * position and six text parameters (character height, character width, line spacing, 0, slant,
 * angle). */
typedef struct QF_DRF_substring_s {
    char *text;
    int length, kind;
    double position[3];
    double params[6];
} QF_DRF_substring_t;
int QF_DRF_get_text_substring(const QF_DRF_ann_step_t *step, int line, int sub,
                              QF_DRF_substring_t *substring);
/* Font number of a text step's text. */
int du130_(const QF_DRF_ann_step_t *step);

/* Crosshatch and area fill. An object is retained when its boundaries no longer follow their
 * curves. */
int ANN_RETAIN_is_object_retained(tag_t object, int *retained);
/* Test hook: marks a drafting object retained (1) or not (0). */
int QF_TEST_set_retained(tag_t object, int retained);
/* Boundaries of a crosshatch: their number. */
int QF_DRF_ask_boundaries(tag_t object, int *n_boundaries);
/* Boundary i (1-based): its kind (1 of curves, 2 of segments), six values (the object's box x
 * min, y min, x max, y max and its point's x and y), and its member curves (an allocated array
 * freed with QF_free, NULL when none). */
typedef struct QF_BOUND_data_s {
    int kind;
    double values[6];
    int n_members;
    tag_t *members;
} QF_BOUND_data_t;
int QF_BOUND_ask_boundary_data(tag_t object, int i, QF_BOUND_data_t *data);
/* Pattern of a crosshatch: its material name (into a 256-byte buffer), 9 integer and 13 real
 * parameters; *status 0, or 1 when the object has no pattern. */
int QF_DRF_get_xhatch_parms(tag_t object, char name[256], int integers[9], double reals[13],
                            int *status);
/* Area fill (subtype 11): pattern number, scale and angle. */
typedef struct QF_DRF_areafill_s {
    int pattern;
    int reserved;
    double scale;
    double angle;
} QF_DRF_areafill_t;
#define QF_area_fill_subtype 11
int QF_DRF_ask_areafill_data(tag_t object, QF_DRF_areafill_t *data);

/* The two objects an angular dimension is attached to (0 where missing); *ifail 0 or a code. */
void qf5555_(const tag_t *dimension, tag_t *object1, tag_t *object2, int *ifail);
/* Intersection of the lines through s1-e1 and s2-e2: *kind 2 parallel, 3 a point inside both
 * segments, 4 a point outside one of them, 1 lines that do not meet; p the point. */
void h630_(const double s1[3], const double e1[3], const double s2[3], const double e2[3],
           int *kind, double p[3]);

/* User-defined symbols. The symbol font of this layer holds "SQUARE", "CROSS" and "TRIANGLE",
 * each of size 1, drawn on a grid of 0..127 in x and y: a stroke word holds the x grid value in
 * bits 7 to 13, the y grid value in bits 0 to 6, and bit 15 for a move (clear: a draw).
 * et9402_ looks a name up (8 characters, blank-padded, upper case): its size and number, -1 for
 * none; et9403_ gives its two extent words; et9404_ its two anchor words and its strokes (count
 * first, at most capacity - 1 words). */
void et9402_(const char name[8], int *size, int *number);
void et9403_(const int *number, int32_t extent[2]);
void et9404_(const int *number, int32_t anchor[2], int32_t *strokes, int capacity);
/* The text in the CAD system's character encoding (a copy freed with QF_free). */
char *CMSG_convert_c_to_cmsg(const char *text);
/* A stand-alone symbol (type 25 subtype 10) of a symbol of the font: origin, direction point,
 * flags (bit 0 flip, bit 1 mirror), angle, length and height. */
#define QF_symbol_subtype 10
int QF_DRF_create_symbol(const char *name, const double origin[3], const double direction[3],
                         int flags, double angle, double length, double height, tag_t *symbol);
/* Its origin, direction point and symbol name (8 characters and a NUL). */
int QF_DRF_ask_symbol_data(tag_t symbol, double origin[3], double direction[3], char name[9]);
/* Its font entry (the symbol's number in the font), flags, angle, length and height. */
int ANN_USRSYM_ask_symbol_parameters(tag_t symbol, int *number, int *flags, double *angle,
                                     double *length, double *height);

/* Symbols embedded in a draft aid's annotation lines and arcs (numbered from 1 as the
 * annotation gives them), each at a percentage of its line or arc, with flags, length and
 * height. es2682_: the numbers of lines (counts[0]) and arcs (counts[1]) that can hold symbols;
 * ANN_LINE_ask_num_embedded_symbols and es265d_: the symbols on line or arc i;
 * ANN_USRSYM_ask_embedded_symbol_data: symbol j (1-based) of line (kind 1) or arc (kind 2) i;
 * es2611_: the ends of line i; es2621_, es2622_, es2623_: centre, start and end angle, and
 * radius of arc i. */
int QF_DRF_embed_symbol(tag_t object, int kind, int index, const char *name, int percent, int flags,
                        double length, double height);
void es2682_(const tag_t *object, int counts[2]);
int ANN_LINE_ask_num_embedded_symbols(tag_t object, int line, tag_t *embedding, int *count);
void es265d_(const tag_t *object, const int *arc, int *count);
int ANN_USRSYM_ask_embedded_symbol_data(tag_t embedding, int kind, int index, int j, int *number,
                                        int *percent, int *flags, double *length, double *height);
void es2611_(const tag_t *object, const int *line, double e0[3], double e1[3]);
void es2621_(const tag_t *object, const int *arc, double centre[3]);
void es2622_(const tag_t *object, const int *arc, double angles[2]);
void es2623_(const tag_t *object, const int *arc, double *radius);

/* Expressions of the work part ("name=value"): QF_MODL_create_exp makes or replaces one;
 * QF_MODL_ask_exp gives its "name=value" text (an allocated copy freed with QF_free);
 * QF_MODL_eval_exp its value. QF_ERR_NOT_FOUND for an unknown name. Expressions are not kept in
 * part files. */
int QF_MODL_create_exp(const char *expression);
int QF_MODL_ask_exp(const char *name, char **text);
int QF_MODL_eval_exp(const char *name, double *value);

#ifdef __cplusplus
}
#endif

#endif
