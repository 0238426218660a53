/* Drafting objects of the work part: notes, labels, ID symbols and user text (type 25), dimensions
 * (type 26), draft aids made of parts and crosshatch areas (type 25), with the texts, placement,
 * associated objects and values they were made with, and their own drafting preferences (a copy
 * of the part's preferences when they are made).
 *
 * Texts handed to the numbered routines stand in consecutive slots of QF_DRF_TEXT_SLOT bytes,
 * each NUL-terminated or filled with blanks (trailing blanks are cut); a text is at most
 * QF_DRF_TEXT_LEN characters. Positions are absolute coordinates in part units.
 *
 * Text measure of this layer: a character is h wide and h high, where h is real preference 4
 * of the part when it is positive, else QF_DRF_DEFAULT_CHAR_SIZE; lines are 1.5 h apart. The
 * text box of a note runs from its origin (the left end of the first line's base) right over
 * its widest line and down over its lines. */
#ifndef CADAPI_DRAFT_H
#define CADAPI_DRAFT_H

#include <stdint.h>

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QF_dimension_type 26
/* Subtypes of type 25 */
#define QF_note_subtype            1
#define QF_id_symbol_subtype       3
#define QF_user_text_subtype       4
#define QF_crosshatch_subtype      6
#define QF_assorted_parts_subtype  7
#define QF_ordinate_origin_subtype 18
#define QF_ordinate_margin_subtype 19
/* Dimension subtypes: 1..14 as the creation routines give them (13, 14 ordinate dimensions) */

#define QF_DRF_TEXT_SLOT         133
#define QF_DRF_TEXT_LEN          132
#define QF_DRF_DEFAULT_CHAR_SIZE 3.5

/* What a drafting object holds (QF_DRF_ask_draft_info); every array is freed by
 * QF_DRF_free_draft_info. texts: main text lines (an ID symbol's upper and lower text);
 * appended: a dimension's appended lines; assoc: associated objects in order (a leader target,
 * the objects a dimension is attached to, the curves of a crosshatch's boundaries); settings:
 * the integer values of its creation call in order; reals: its real values; lines (4 per line:
 * x1 y1 x2 y2), arcs (5: cx cy radius start end), arrows (4: x y angle type); text_positions (2
 * per text of a draft aid made of parts) with text_line_counts; counts: the curves of each
 * boundary of a crosshatch; box: a crosshatch's box (x min, y min, x max, y max) and its
 * point (3). */
typedef struct QF_DRF_draft_info_s {
    char **texts;
    int n_texts;
    char **appended;
    int n_appended;
    double origin[3];
    double point2[3];
    tag_t *assoc;
    int n_assoc;
    int *settings;
    int n_settings;
    double *reals;
    int n_reals;
    double *lines;
    int n_lines;
    double *arcs;
    int n_arcs;
    double *arrows;
    int n_arrows;
    double *text_positions;
    int *text_line_counts;
    int n_text_groups;
    int *counts;
    int n_counts;
    double box[7];
    char material[QF_DRF_TEXT_SLOT];
} QF_DRF_draft_info_t;
int QF_DRF_ask_draft_info(tag_t object, QF_DRF_draft_info_t *info);
void QF_DRF_free_draft_info(QF_DRF_draft_info_t *info);

/* A drafting object's own preferences (100 integers, 70 reals, radius and diameter symbols of
 * at most 6 characters in 8-byte buffers). */
int QF_DRF_ask_object_preferences(tag_t object, int integers[100], double reals[70],
                                  char radius_symbol[8], char diameter_symbol[8]);
int QF_DRF_set_object_preferences(tag_t object, const int integers[100], const double reals[70],
                                  const char *radius_symbol, const char *diameter_symbol);

/* Notes, labels, ID symbols and user text. A note needs at least one line
 * (QF_ERR_DRF_NO_TEXT of cadapi/drafting.h); lines are C texts here. flag: 1 a vertical note. */
int QF_DRF_create_note(int n_lines, const char *const *lines, const double origin[3], int flag,
                       tag_t *note);
/* A one-line (or n-line) note of texts in slots; *note its tag. 0 or a code. */
int uc5540(int n_lines, const char *lines, const double origin[3], tag_t *note);
/* Label: texts in slots, origin, setting g1, the object the leader points at (0 none), the
 * leader's point. */
int uc5541(int n_lines, const char *lines, const double origin[3], int16_t g1, tag_t target,
           const double point2[3], tag_t *label);
/* ID symbol of a symbol type with an upper and a lower text of at most 6 characters, origin,
 * two settings (1 or 2), leader target and point. */
int QF_DRF_create_id_symbol(int symbol_type, const char *upper, const char *lower,
                            const double origin[3], int setting1, int setting2, tag_t target,
                            const double point2[3], tag_t *symbol);
/* User text with its settings. */
int uc5543(int n_lines, const char *lines, const double origin[3], int16_t g2, int16_t g1,
           tag_t target, const double point2[3], int16_t g3, tag_t *text);

/* Text of a note: the first line's width (its measure) and the character height; *n its
 * number of lines. Freed with QF_DRF_free_text_info. */
typedef struct QF_DRF_text_info_s {
    int n_lines;
    double size;   /* width of the first line */
    double height; /* character height */
    char **lines;
} QF_DRF_text_info_t;
int QF_DRF_ask_draft_aid_text_info(tag_t object, QF_DRF_text_info_t *info);
void QF_DRF_free_text_info(QF_DRF_text_info_t *info);
/* Origin of a drafting object: qf5552_ gives 1 when it could be asked (0 otherwise), qf5553_
 * sets it (1 done). */
int qf5552_(const tag_t *object, double origin[3]);
int qf5553_(const tag_t *object, const double origin[3]);
/* Extent of a note's text box: lower and upper corner. *status 0 or a code. */
void qf5575_(const tag_t *object, double lower[3], double upper[3], int *status);

/* Dimensions (type 26): texts in slots (the main text one slot, then n_lines appended lines).
 * uc5530 subtypes 1..4; uc5531 subtype 5; uc5532 subtype 6; uc5533 subtype kind + 6 (kind 1..4);
 * uc5534 subtype 11. Objects must be live objects of the work part or 0. */
int uc5530(int16_t subtype, tag_t object1, int16_t s2a, int16_t s2b, tag_t object2, int16_t s3a,
           int16_t s3b, const char *text, int n_lines, const char *lines, const double origin[3],
           tag_t *dimension);
int uc5531(tag_t object1, tag_t object2, int16_t s3a, int16_t s3b, const char *text, int n_lines,
           const char *lines, const double origin[3], tag_t *dimension);
int uc5532(int16_t setting, tag_t object1, int16_t s2b, tag_t object2, int16_t s3b,
           const char *text, int n_lines, const char *lines, const double origin[3],
           tag_t *dimension);
int uc5533(int16_t kind, tag_t object1, const char *text, int n_lines, const char *lines,
           const double origin[3], tag_t *dimension);
int uc5534(tag_t object1, tag_t object2, const char *text, int n_lines, const char *lines,
           const double origin[3], tag_t *dimension);

/* Ordinate dimensions: an origin on an object, a margin through it, a dimension on the margin
 * (subtype 13 on a margin of kind 1, else 14). */
typedef struct QF_DRF_object_s {
    tag_t object;
    tag_t view;
    int assoc_type;
    int assoc_modifier;
} QF_DRF_object_t;
typedef struct QF_DRF_text_s {
    const char *text;
    int n_lines;
    const char *lines; /* n_lines slots */
} QF_DRF_text_t;
int QF_DRF_create_ordorigin(const QF_DRF_object_t *object, int k2, int k3, int k4, const char *name,
                            tag_t *origin);
int QF_DRF_create_ordmargin(int kind, tag_t origin, const QF_DRF_object_t *object, int a, int b,
                            double offset, tag_t *margin);
int QF_DRF_create_orddimension(tag_t margin, int k1, const QF_DRF_object_t *object, double value1,
                               double value2, const QF_DRF_text_t *text, int k6,
                               const double origin[3], tag_t *dimension);

/* A draft aid made of parts (subtype 7): lines, arcs, arrows and texts. */
#define QF_DRF_ASSORT_LINES  101
#define QF_DRF_ASSORT_ARCS   16
#define QF_DRF_ASSORT_ARROWS 101
#define QF_DRF_ASSORT_TEXTS  101
typedef struct QF_DRF_assortpart_line_s {
    int n;
    double lines[QF_DRF_ASSORT_LINES][4];
    int segments[QF_DRF_ASSORT_LINES];
} QF_DRF_assortpart_line_t;
typedef struct QF_DRF_assortpart_arc_s {
    int n;
    double arcs[QF_DRF_ASSORT_ARCS][5];
} QF_DRF_assortpart_arc_t;
typedef struct QF_DRF_assortpart_arrow_s {
    int n;
    double arrows[QF_DRF_ASSORT_ARROWS][3];
    int types[QF_DRF_ASSORT_ARROWS];
} QF_DRF_assortpart_arrow_t;
/* Texts: n_groups texts with their position and number of lines; the lines of all texts in
 * order (n_lines in all). */
typedef struct QF_DRF_assortpart_text_s {
    int n_groups;
    double positions[QF_DRF_ASSORT_TEXTS][2];
    int line_counts[QF_DRF_ASSORT_TEXTS];
    int n_lines;
    char lines[QF_DRF_ASSORT_TEXTS][QF_DRF_TEXT_SLOT];
} QF_DRF_assortpart_text_t;
void QF_DRF_init_assortpart_arc(QF_DRF_assortpart_arc_t *arcs);
void QF_DRF_init_assortpart_arrow(QF_DRF_assortpart_arrow_t *arrows);
void QF_DRF_init_assortpart_line(QF_DRF_assortpart_line_t *lines);
void QF_DRF_init_assortpart_text(QF_DRF_assortpart_text_t *texts);
int QF_DRF_create_assortpart_dim(const QF_DRF_assortpart_arc_t *arcs,
                                 const QF_DRF_assortpart_arrow_t *arrows,
                                 const QF_DRF_assortpart_line_t *lines,
                                 const QF_DRF_assortpart_text_t *texts, tag_t *object);

/* Crosshatch bounded by curves: n boundaries, the number of curves of each, the curve tags in
 * order (at most 1024 boundaries and 1024 curves). *object 0 when it cannot be made. */
void qf5546_(const int *n_boundaries, const int *counts, const tag_t *curves, tag_t *object);

/* Crosshatch areas of boundary segments, built in steps: es2500_ makes the area (type *type,
 * subtype kind[0]); es2590_ readies a work buffer for it; es2510_ opens a boundary; es2511_ adds
 * a segment (x1, y1, x2, y2) through the buffer; es2560_ sets the box and point; es2581_ the
 * pattern (9 integers, 13 reals, the material name); es2598_ finishes it. es0029_ gives an
 * object its matrix. */
#define QF_AREA_BUFFER_SIZE 4
void es2500_(const int *type, const int kind[2], const int *option, tag_t *area);
void es2590_(const tag_t *area, const int *mode, int buffer[QF_AREA_BUFFER_SIZE]);
void es2510_(const tag_t *area, const int *a, const int *b, const int *c,
             int buffer[QF_AREA_BUFFER_SIZE]);
void es2511_(int buffer[QF_AREA_BUFFER_SIZE], const double *x1, const double *y1, const double *x2,
             const double *y2);
void es2560_(const tag_t *area, const int *mode, const double box[4], const double point[3]);
void es2581_(const tag_t *area, const int integers[9], const double reals[13],
             const char *material);
void es2598_(const tag_t *area, const int *a, const int *b, const int block[20]);
void es0029_(const tag_t *object, const tag_t *matrix);
/* The material text in the form es2581_ takes (a copy freed with QF_free). */
char *cmsg_ftn_convert_char_to_cmsg_(const char *text);

/* View dependency of a new drafting object: es0152_ (cadapi/qf_legacy.h) gives the view it
 * depends on (0 none); es0159_ makes the object dependent on that view (nothing for view 0). */
void es0159_(const tag_t *view, const tag_t *object);

#ifdef __cplusplus
}
#endif

#endif
