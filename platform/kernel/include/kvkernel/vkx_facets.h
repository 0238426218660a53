/* Facets of a body (the kernel layer's own call). Returns 0 or a VK_ code. */
#ifndef KVKERNEL_VKX_FACETS_H
#define KVKERNEL_VKX_FACETS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Facets of every face of the body within distance (kernel units; 0 or less: a thousandth of
 * the body's size) and angle (radians; 0 or less: 0.5) of its surfaces. A flat face bounded by
 * one loop of straight edges that is a convex polygon of at most max_sides vertices (any number
 * when max_sides is 0 or less) is one facet; other faces are triangles. Per face of the body
 * (*n_faces, tags in *faces) the number of its facets in *counts; per facet (*n_facets) its
 * vertex count in *sizes; the vertices, three coordinates each, in *points, running with the
 * face's outward normal. The arrays are VK_MEMORY_free'd. */
int VKX_body_facets(int32_t body, double distance, double angle, int max_sides, int *n_faces,
                    int32_t **faces, int **counts, int *n_facets, int **sizes, double **points);

#ifdef __cplusplus
}
#endif

#endif
