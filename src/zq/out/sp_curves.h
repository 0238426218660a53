// SP-curves of loop edges: from an edge's 3-D curve record projected onto the face's surface, or
// from the parameter-space curve recorded on its fin; the refit of polyline B-curve records as
// smooth splines through their points.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

// The edge's 3-D kernel curve trimmed between its vertices (*edge_curve) and a new list of its
// trimmed SP-curves on *surface (*sp_list); a cone that the curve cannot be put on may be
// replaced by its mirror image through the apex (*surface changes, the old cone stays).
// *status 0, 999 when an SP-curve failed its check, else a kernel or CAD code.
void create_sp_from_3d(WFI_ENTITY *curve_entity, WFI_ENTITY *start_vertex, WFI_ENTITY *end_vertex,
                       int same_direction, int *surface, double scale, int *edge_curve,
                       int *sp_list, int *status);
// The same from the fin's parameter-space curve record, whose points the surface's parameter
// map takes to kernel parameters; *edge_curve is that curve trimmed to the edge's range.
void create_sp_from_sp(WFI_ENTITY *fin_entity, WFI_ENTITY *start_vertex, WFI_ENTITY *end_vertex,
                       int same_direction, int surface, double scale, const double map[12],
                       int *edge_curve, int *sp_list, int *status);
// A B-curve record of order 2 with three or more poles refitted in place as splines through
// its points, split at corners; the status of the last CAD call (0 when nothing was to do).
int refit_uneven_bspline(WFI_ENTITY *record);
// The record takes the CAD spline's data (poles, knots, order, closed word); range, when given,
// receives the spline's parameter range.
int ask_spline_param_data(WFI_ENTITY *record, int spline, double *range);

} // extern "C"
