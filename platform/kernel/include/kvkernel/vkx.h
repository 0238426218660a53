/* The kernel layer's own extension calls (VKX_ prefix): whole-body services used by the CAD
 * layer (part files, statistics) and by tests. Plain C; each returns 0 on success or a VK_ code. */
#ifndef KVKERNEL_VKX_H
#define KVKERNEL_VKX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Serialises a body (topology, geometry, tolerances, face attributes) into a malloc'ed buffer
 * that the caller frees with free(). */
int VKX_body_save(int32_t body, char **bytes, size_t *n);
/* Makes a new body (new tags, current partition) from bytes written by VKX_body_save. */
int VKX_body_load(const char *bytes, size_t n, int32_t *body);
/* Volume (0 for a sheet), surface area and centroid (of the volume for a solid, of the area
 * for a sheet), in kernel units. */
int VKX_body_mass_props(int32_t body, double *volume, double *area, double centroid[3]);
/* Numbers of faces, edges and vertices; is_solid 1 for a solid body. Any pointer may be null. */
int VKX_body_counts(int32_t body, int *faces, int *edges, int *vertices, int *is_solid);
/* An axis-aligned solid block with one corner at the origin and edges x, y, z. */
int VKX_make_block(double x, double y, double z, int32_t *body);

/* Solid primitives in kernel units, standing on base along axis (any length): a cylinder, a cone
 * or frustum between the two radii (equal radii refused), and a sphere. VK_ERR_BAD_ARG for an
 * axis without length or sizes that are not positive. */
int VKX_make_cylinder(const double base[3], const double axis[3], double radius, double height,
                      int32_t *body);
int VKX_make_cone(const double base[3], const double axis[3], double base_radius, double top_radius,
                  double height, int32_t *body);
int VKX_make_sphere(const double centre[3], double radius, int32_t *body);

/* Swept bodies of bounded kernel curves (kernel units): a ruled sheet between two curves; the
 * extrusion of a profile (curves in order) along a direction (any length) from start to end;
 * its revolution about an axis from angle start to end (radians, at most one turn). A profile
 * that closes on itself and is flat gives a solid, any other a sheet. VK_ERR_BAD_TAG for an
 * unbounded or unknown curve, VK_ERR_BAD_ARG for an empty sweep or a direction without length. */
int VKX_ruled_sheet(int32_t first, int32_t second, int32_t *body);
int VKX_extrude_curves(int n, const int32_t *curves, const double direction[3], double start,
                       double end, int32_t *body);
int VKX_revolve_curves(int n, const int32_t *curves, const double point[3], const double axis[3],
                       double start, double end, int32_t *body);

/* Fault injection for tests: the n-th call (1-based, counted from this setting) of the named
 * routine fails with code (every call from the n-th on when repeat is non-zero). Routines that
 * report an outcome state take a state code as that state instead of a failure:
 * VKX_body_create_from_lists 15102-15116 (no body made) and VKX_sheet_from_loops 16402-16406 (no
 * sheet made, except that a forced 16403 comes with the sheet the loops give) and VK_BODY_check
 * and VKX_check of a body 13801-13840 (one fault of that code on the body's first face, before
 * those it finds). */
int VKX_fault_set(const char *routine, int call, int code, int repeat);
int VKX_fault_clear(void);
/* Calls of the routine since the table was last cleared. */
int VKX_fault_calls(const char *routine);

/* Error hook: called with the code and routine name after a kernel routine (VK_, KVB_ or VKX_)
 * records its failure, in place of raising it into the platform's armed failure frame (which
 * only VK_ and KVB_ routines do). It may long-jump. Null removes it. */
typedef void (*VKX_error_hook_t)(int code, const char *routine);
int VKX_set_error_hook(VKX_error_hook_t hook);

/* Discards every entity, partition, mark and setting (tests); tags still never repeat. */
int VKX_session_reset(void);

#ifdef __cplusplus
}
#endif

#endif
