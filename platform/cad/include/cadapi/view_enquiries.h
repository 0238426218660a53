/* Further view, layout and drawing enquiries of the part reader. Views are addressed by name
 * as in cadapi/views.h ("" the work view); each routine returns 0 or a QF_ code. */
#ifndef CADAPI_VIEW_ENQUIRIES_H
#define CADAPI_VIEW_ENQUIRIES_H

#include <stdint.h>

#include "cadapi/qf.h"
#include "cadapi/views.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The display mode: 1 the model, 2 the current drawing (uc6477 asks, uc6476 sets). */
int uc6477(int *mode);
int uc6476(int mode);
/* The number of drawings of the work part. */
int QF_DRAW_ask_num_drawings(int *n_drawings);
/* The view's perspective value. */
int uc6438(const char *view_name, double *value);
/* The view's four clip values and its two clip flags (1 set, 0 clear). */
int uc6436(const char *view_name, int values[4], int16_t flags[2]);
/* The view's layer visibility: flags[n-1] 1 when layer n is visible in it. */
int uc6446(const char *view_name, int flags[256]);
/* The view's kind (QF_VIEW_MODEL_KIND, QF_VIEW_PLACED_KIND or QF_VIEW_DRAWING_KIND). */
int uc6440(const char *view_name, int *kind);
/* Six values of the view: its perspective setting, the number of objects that depend on it
 * and its four clip values. */
int uc6444(const char *view_name, int values[6]);
/* The bounds {x min, x max, y min, y max} of the n-th (from 0) view of a layout: the view's xy
 * clipping. */
int LAYOUT_ask_nth_view_bounds(tag_t layout, int n, double bounds[4]);
/* Whether the placed view is drawn on the drawing: *value 1, else 0. */
int uc6488(const char *drawing_name, const char *view_name, int *value);
/* The current drawing's name ("" none); QF_ERR_NOT_FOUND when the part has none. */
int uc6492(char drawing_name[QF_VIEW_NAME_SIZE]);
/* Cycles the objects that depend on the view (code 3; other codes give none): *object the next
 * one after *object (0 to start), 0 after the last. */
int uc6457(const char *view_name, int code, tag_t *object);
/* Whether the object depends on a view (*dependent 1) and that view's name. */
int uc6409(tag_t object, int *dependent, char view_name[QF_VIEW_NAME_SIZE]);

#ifdef __cplusplus
}
#endif

#endif
