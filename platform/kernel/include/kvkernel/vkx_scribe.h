/* Scribing of faces and undo marks over the whole model (the kernel layer's own calls). Each
 * returns 0 or a VK_ code. */
#ifndef KVKERNEL_VKX_SCRIBE_H
#define KVKERNEL_VKX_SCRIBE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VKX_ISO_NONE = 532,            /* no constant-parameter curve there */
    VKX_SCRIBE_NOT_ON_FACE = 1063, /* the curve does not lie on the face's surface */
    VKX_UNDO_MARKS_MAX = 64        /* partitions an undo mark covers at most */
};

/* The curve of constant u (constant_u 1, running in v) or of constant v (0, running in u) of the
 * surface at param: an SP-curve on the surface whose parameter is the surface's running one.
 * VKX_ISO_NONE when param lies outside a bounded, non-periodic range. */
int VKX_surface_iso_curve(int32_t surface, int constant_u, double param, int32_t *curve);

/* Lays the piece of the curve (an SP-curve on the face's surface) between the points nearest to
 * p0 and p1 (the whole curve when they meet on a closed curve) onto the face. *scribed 1 when
 * the face has the edge afterwards (also when one of its edges already runs there: a seam), 0
 * when nothing was scribed. When the edge divides the face the face keeps its tag for one piece
 * and the other pieces are new faces (*n_new of them in *new_faces, VK_MEMORY_free'd), with the
 * face's attributes; the body's other faces keep their tags. */
int VKX_face_scribe(int32_t face, int32_t curve, const double p0[3], const double p1[3],
                    int *scribed, int *n_new, int32_t **new_faces);

/* The SP-curves of a face: per loop (*n_loops, the fins of each in *loop_sizes), per fin in loop
 * order (*fins), the fin's curve in the face's parameter plane as an SP-curve on the face's
 * surface, a B-curve on [0, 1] over the edge's range, trimmed to its whole range (*spcurves,
 * running with the edge). VK_ERR_GENERAL when one
 * of them lies farther than tolerance from its edge. Arrays are VK_MEMORY_free'd. */
int VKX_face_spcurves(int32_t face, double tolerance, int *n_loops, int **loop_sizes,
                      int32_t **fins, int32_t **spcurves);

/* An undo mark over every partition: up to max kernel marks in marks, *n of them. Going to it
 * rolls back everything made or changed since; deleting it forgets it. */
int VKX_undo_mark_create(int32_t *marks, int max, int *n);
int VKX_undo_mark_goto(const int32_t *marks, int n);
int VKX_undo_mark_delete(const int32_t *marks, int n);

#ifdef __cplusplus
}
#endif

#endif
