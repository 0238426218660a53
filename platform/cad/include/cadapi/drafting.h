/* Drafting labels, drawings and the few legacy maths routines label placement uses. A failing
 * routine here gives its code; the label routines and the drawing mapping also raise the code
 * into the newest platform failure frame when one is armed (ERROR_set_handler), after they have
 * released everything of their own. */
#pragma once

#include <stdint.h>

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QF_drafting_entity_type 25
#define QF_label_subtype        2 /* labels of ANN_LABEL_create and uc5541 */
#define QF_drawing_type         62

/* Codes of the drafting layer */
#define QF_ERR_DRF_NO_TEXT   1175001 /* a label text is missing or empty where one is needed */
#define QF_ERR_DRF_NO_LEADER 1175002 /* leader data are missing for a label with a leader */

/* Label creation data: ANN_LABEL_init_creation_defaults allocates and fills it, the caller sets
 * the fields it needs, ANN_LABEL_create reads it, ANN_LABEL_free_data frees it with the
 * converted texts it holds (texts from QF_TEXT_convert_to_textpt in an SM_ array). */
typedef struct ANN_LABEL_creation_data_s {
    char **texts; /* converted text lines (n_texts of them), owned by the data */
    int n_texts;
    double placement[9];    /* text orientation, rows the text's X, Y and Z axes (h100_) */
    int placement_set;      /* 1 once the placement has been computed */
    int no_leader;          /* 1 a label without leader */
    intptr_t leader_object; /* first leader word: the object the leader points at (0 none) */
    intptr_t leader_view;   /* second leader word: the view the label belongs to (0 none) */
    double origin[3];       /* the text origin, in the view's coordinates */
} ANN_LABEL_creation_data_t;

/* New creation data with defaults (no texts, identity placement, no leader, origin 0). */
int ANN_LABEL_init_creation_defaults(ANN_LABEL_creation_data_t **data);
/* Frees creation data with its converted texts; NULL does nothing. */
void ANN_LABEL_free_data(ANN_LABEL_creation_data_t *data);
/* A label (type 25, QF_label_subtype) in the work part from the data; *label its tag. A leader
 * view must be a view of the work part, a leader object a live object. */
int ANN_LABEL_create(const ANN_LABEL_creation_data_t *data, tag_t *label);

/* What a label holds. texts: an array of n_texts texts, freed with QF_free (each and the array). */
typedef struct QF_DRF_label_info_s {
    char **texts;
    int n_texts;
    double placement[9];
    int no_leader;
    tag_t leader_object;
    tag_t view;
    double origin[3];
    int regenerated; /* times the label was regenerated */
} QF_DRF_label_info_t;
int QF_DRF_ask_label_info(tag_t label, QF_DRF_label_info_t *info);

/* Regenerates the display of a drafting object. */
int DSS_REGEN_regen_object(tag_t object);

/* 1 when the CAD interface has been started, else 0. */
int QF_is_initialized(void);
/* A text in the platform's text form (a TEXT_ text, freed with TEXT_free). */
int QF_TEXT_convert_to_textpt(const char *text, char **converted);
/* The orientation of the work part's WCS, rows its X, Y and Z axes. */
int WCS_ask_matrix(double matrix[9]);

/* The angle (radians, about the absolute Z axis) of a text at angle_degrees in the WCS plane
 * whose orientation is wcs; and the orientation of a text at angle radians. */
void map12_(const double *angle_degrees, const double wcs[9], double *angle);
void h100_(const double *angle, double placement[9]); /* orientation of a text at angle */

/* Drawings (type 62) of the work part: sheets on which views are placed. size {height, width}. */
int uc6478(const char *name, int units, int, const double size[2]);
int QF_DRAW_ask_current_drawing(tag_t *drawing);
int QF_DRAW_set_display_state(int state); /* 1 model, 2 drawing */
/* Places the view on the drawing with its reference point at xy; *placed the placed view. */
int QF_DRAW_import_view(tag_t drawing, tag_t view, const double xy[2], const int options[5],
                        tag_t *placed);
/* The drawing a view is placed on; *drawing 0 when it is on none. */
int DWG_ask_drawing_of_view(tag_t view, tag_t *drawing);
/* A point in drawing part units mapped into the view's coordinates. */
int MAP_drawing_part_units_point_to_view(tag_t view, const double drawing_point[3],
                                         double view_point[3]);
/* The drawing's size {height, width}, units and views in placement order (QF_free). */
int QF_DRAW_ask_drawing_info(tag_t drawing, double size[2], int *units, tag_t **views,
                             int *n_views);
/* Where a view sits on its drawing. */
int QF_DRAW_ask_view_position(tag_t view, double xy[2]);

/* The drafting font table of a part (an object of type QF_font_table_type, one in every part):
 * fonts numbered from 1, each with a name and a header of QF_ZQFONT_HEADER_SIZE bytes
 * {int16 at 4: cap line, at 8: first character value, at 12: base line, at 24: line spacing;
 * doubles at 40: character height factor, at 48: character width factor}. Every part holds
 * the standard fonts; fonts added in a session are kept for that session. */
#define QF_ZQFONT_HEADER_SIZE 56
int QF_ZQFONT_ask_num_fonts(tag_t font_table, int *n_fonts);
/* The name of font (1..n) as an allocated copy (QF_free). */
int QF_ZQFONT_ask_font_name(tag_t font_table, int font, char **name);
int QF_ZQFONT_ask_font_header(tag_t font_table, int font,
                              unsigned char header[QF_ZQFONT_HEADER_SIZE]);
/* Adds a font of that name (at most 30 characters) at the end; its number in *font. */
int QF_ZQFONT_add_font(tag_t font_table, const char *name, int *font);

#ifdef __cplusplus
}
#endif
