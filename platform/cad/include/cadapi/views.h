/* Views of the work part in detail: orientation, centre and scale, reference point, clipping and
 * layer visibility; the objects that depend on a view (view-dependent objects) and the edits an
 * object has in a view (an erasure, or a changed display over a parameter range); the current
 * layout and view; drawings (cadapi/drafting.h) with their own sheet view and the views placed
 * on them, named in turn by the numbered enquiries.
 *
 * Views are addressed by name (at most 30 characters; "" the work view) in the numbered
 * routines, which return 0 or a QF_ code unless said otherwise. A drawing's own sheet view is
 * named by the drawing name followed by "@0" when that fits in 30 characters.
 *
 * Model-to-drawing mapping of a view placed at (x, y): a model point p goes to
 * (x, y) + scale * (rows X, Y of the orientation) . (p - centre), centre and scale those of
 * uc6430. */
#ifndef CADAPI_VIEWS_H
#define CADAPI_VIEWS_H

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QF_VIEW_NAME_LEN  30
#define QF_VIEW_NAME_SIZE 31

/* Kinds given by QF_VIEW_ask_type */
#define QF_VIEW_MODEL_KIND   0 /* a model view */
#define QF_VIEW_PLACED_KIND  1 /* a view placed on a drawing */
#define QF_VIEW_DRAWING_KIND 2 /* a drawing's own sheet view */

/* Everything a view holds (QF_VIEW_ask_info). layers[n-1] 1 when layer n is visible. */
typedef struct QF_VIEW_info_s {
    double matrix[9];
    double centre[3];
    double scale;
    double reference[3];
    double reference_scale;
    double third[3];
    double real_value;
    int setting;
    double clip[4]; /* x min, x max, y min, y max */
    int clip_values[4];
    int clip_flags[2];
    int layers[256];
    double bounds[4]; /* on its drawing: x min, y min, x max, y max */
    int n_dependents; /* objects that depend on the view */
} QF_VIEW_info_t;
int QF_VIEW_ask_info(tag_t view, QF_VIEW_info_t *info);
/* The objects that depend on the view, in the order they became dependent (QF_free). */
int QF_VIEW_ask_dependents(tag_t view, tag_t **objects, int *n_objects);

/* Edits of an object in views, in the order made: an erasure is an edit with font 0 over the
 * range 0 to 1. colour/font/width -1 keep the object's own. */
typedef struct QF_VIEW_vde_data_s {
    tag_t view;
    double start, end;
    int color, font, width;
} QF_VIEW_vde_data_t;
/* The object's edits in every view: their number and an array (QF_free; NULL when none). */
int QF_VIEW_ask_vde_data(tag_t object, int *n_edits, QF_VIEW_vde_data_t **edits);

/* Makes the standard views "TOP", "FRONT", "RIGHT", "BACK", "BOTTOM", "LEFT", "TFR-ISO" and
 * "TFR-TRI" in the work part (those it has not got yet), each with its orientation. */
int QF_VIEW_make_standard_views(void);

/* Erases the object in the view (edits of it there are replaced by the erasure). */
int uc6400(const char *view_name, tag_t object);
/* With an empty view name: the object depends on no view any more; with a name: on no view
 * but perhaps that one (uc6401 is the first half of a move between views). */
int uc6401(const char *view_name, tag_t object);
/* The object becomes dependent on the view (and on no other). */
int uc6402(const char *view_name, tag_t object);
/* Removes the object's edits in the view. */
int uc6403(const char *view_name, tag_t object);
/* Changes the object's display over the parameter range {start, end} (0..1, start below end)
 * in the view. */
int uc6406(const char *view_name, tag_t object, const double range[2], int16_t color, int16_t font,
           int16_t width);

/* Centre and scale (uc6430 asks, uc6431 sets; a scale of 0 or less keeps the scale). */
int uc6430(const char *view_name, double centre[3], double *scale);
int uc6431(const char *view_name, const double centre[3], double scale);
/* Reference point and its scale (uc6442 asks, uc6443 sets; a scale of 0 or less keeps it). */
int uc6442(const char *view_name, double point[3], double *scale);
int uc6443(const char *view_name, const double point[3], double scale);
/* Orientation rows X, Y, Z (uc6433 asks; uc6434 sets from the rows, mode 4). */
int uc6433(const char *view_name, double matrix[9]);
int uc6434(const char *view_name, int mode, int unused, const double matrix[9]);
/* Clipping: two flags (2 set, 3 clear) and four values. */
int uc6437(const char *view_name, const int flags[2], const int values[4]);
/* Perspective data: setting, value and third point. */
int uc6439(const char *view_name, int setting, double value, const double third[3]);
/* Layer visibility (mode 2): flags[n-1] 1 for a visible layer n. */
int uc6447(const char *view_name, int mode, const int flags[256]);
/* The view's xy clipping {x min, x max, y min, y max}. */
int QF_VIEW_set_xy_clip(tag_t view, const double clip[4]);
int QF_VIEW_ask_xy_clip(tag_t view, double clip[4]);
/* A model point in drawing coordinates of the drawing the view is placed on. */
int QF_VIEW_map_model_to_drawing(tag_t view, const double point[3], double xy[2]);

/* The current layout and work view names (QF_VIEW_NAME_SIZE bytes each, "" none). */
int uc6466(char layout_name[QF_VIEW_NAME_SIZE], char view_name[QF_VIEW_NAME_SIZE]);
/* Restores the layout as current (mode and scale are accepted). */
int uc6468(const char *layout_name, int mode, double scale);
/* The work view becomes the named one (the layout's names are accepted). */
int uc6464(const char *layout_name, const char *unused, const char *view_name);
/* The name of the work view: the current drawing's own view while a drawing is shown. */
int uc6448(char view_name[QF_VIEW_NAME_SIZE]);

/* Drawings by name. uc6497: the next drawing's name after name ("" the first; "" after the
 * last). uc6498: the number of views placed on it. uc6499: the next placed view's name after
 * view_name ("" the first, "" after the last). */
int uc6497(char name[QF_VIEW_NAME_SIZE]);
int uc6498(const char *drawing_name, int *n_views);
int uc6499(const char *drawing_name, char view_name[QF_VIEW_NAME_SIZE]);
/* Size {height, width} and units of a drawing (uc6479 asks, uc6480 sets). */
int uc6479(const char *drawing_name, int *units, double size[2]);
int uc6480(const char *drawing_name, int units, int unused, const double size[2]);
/* Position of a placed view on its drawing (uc6483 asks, uc6484 sets; its bounds move with it). */
int uc6483(const char *drawing_name, const char *view_name, double xy[2]);
int uc6484(const char *drawing_name, const char *view_name, const double xy[2]);
/* Bounds of a placed view {x min, y min, x max, y max} on its drawing. */
int uc6486(const char *drawing_name, const char *view_name, const double bounds[4]);
int QF_DRAW_ask_view_borders(tag_t view, double borders[4]);
/* Brings the placed view up to date on the drawing (mode 2): 0, or a code when it is not on
 * the drawing. */
int uc6489(const char *drawing_name, const char *view_name, int mode);
/* What is shown: 1 the model, 2 the current drawing (QF_DRAW_set_display_state). */
int QF_DRAW_ask_display_state(int *state);
/* The drawing becomes the current drawing and is shown. */
int QF_DRAW_open_drawing(tag_t drawing);

#ifdef __cplusplus
}
#endif

#endif
