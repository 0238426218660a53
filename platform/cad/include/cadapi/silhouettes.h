/* Silhouette curves of bodies in views, and the names of a layout's views that silhouette
 * creation walks. Each routine returns 0 or a QF_ code. */
#ifndef CADAPI_SILHOUETTES_H
#define CADAPI_SILHOUETTES_H

#include "cadapi/qf.h"
#include "cadapi/views.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Silhouette curves: CAD type 201, subtype 0 a line, 1 an arc, 2 any other curve. */
#define QF_silhouette_type 201

/* The outline of a solid body (70/0) as seen in the view: a silhouette curve along every edge
 * where one of its faces turns towards the viewer and the other does not, and along every
 * edge that bounds a face on one side only. The curves take the object defaults and depend on the view. Outlines that
 * run across a curved face, away from its edges, are not made. *n_curves and *curves (QF_free;
 * NULL when none) may be NULL. */
int QF_CURVE_create_silhouette(tag_t body, tag_t view, int *n_curves, tag_t **curves);
/* The number of views of the layout of that name ("" the current layout). */
int uc6472(const char *layout_name, int *n_views);
/* The layout's view that follows view_name (QF_VIEW_NAME_SIZE bytes, "" starts); "" after the
 * last one. */
int uc6473(const char *layout_name, char view_name[QF_VIEW_NAME_SIZE]);

#ifdef __cplusplus
}
#endif

#endif
