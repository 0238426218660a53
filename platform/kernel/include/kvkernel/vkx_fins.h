/* Fin curves in a face's parameter plane, as the part reader writes a face's boundary. */
#ifndef KVKERNEL_VKX_FINS_H
#define KVKERNEL_VKX_FINS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new 2-D B-curve (non-periodic; the caller deletes it) of the fin's curve in its face's
 * parameter plane (x = u, y = v) over the fin's edge, and its parameter range; it runs with the
 * edge, not the fin. VK_ERR_NO_GEOMETRY when the fin has no such curve. */
int VKX_fin_uv_curve(int32_t fin, int32_t *bcurve, double range[2]);
/* The parameter point on the fin's face of the vertex where the fin starts. */
int VKX_fin_start_uv(int32_t fin, double uv[2]);

#ifdef __cplusplus
}
#endif

#endif
