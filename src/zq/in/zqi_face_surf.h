// Faces read as surfaces: a face record 710 per face piece with its kind, periodicity and
// parameter data, a CAD-side surface record of the face's surface, and the parameter-plane
// shift that brings a face's boundary loops into its surface's parameter range.
#pragma once

#include <stdint.h>

#include "cadapi/brep.h"
#include "cadapi/qf.h"
#include "wfi.h"

extern "C" {

// The face as face records (one per piece of the trimmed-surface enquiry): 0, a CAD or store
// status, or 3 when the face kind cannot be asked or is 70. *record the last piece's record.
int zq_face_to_wf(tag_t face, int part, WFI_ENTITY **record);
// One piece: its geometry, the face record 710 with its surface record, generator curves,
// loops and parameter ranges, moved into the part.
int zq_face_geometry_to_wf(tag_t face, const QF_BREP_topology_t *piece, int kind, int face_type,
                           int offset, double offset_distance, WFI_ENTITY **record, int part);

// Surface records by kind; box {u min, u max, v min, v max} of the face. The record goes out
// with status 2 (used only by the face record); *record is it.
int zq_cyl_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                 WFI_ENTITY **record);
int zq_cone_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                  WFI_ENTITY **record);
int zq_sphere_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                    WFI_ENTITY **record);
int zq_torus_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                   WFI_ENTITY **record);
int zq_surfrev_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                     WFI_ENTITY **record);
int zq_extrude_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                     WFI_ENTITY **record);
// These two also put the face's ranges (descriptor 2) on the face record.
int zq_bsurf_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                   WFI_ENTITY **record, WFI_ENTITY *face_record);
int zq_plane_to_wf_extrude(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                           WFI_ENTITY **record, WFI_ENTITY *face_record);

// 1 when a face of the kind is to be approximated as B-surface (surface maps, planes and
// extrusions switch), else 0.
int det_bsurf_approx(int kind);
// 1 when one of the first or last order - 1 knots differs from its end knot by over 1e-6.
int is_knot_vector_unclamped(int count, const double *knots, int order);

// ---- Parameter-plane shift of a face record's loops ------------------------------------------
// Moves each loop of the face record by whole periods into the surface's parameter range; 0 or
// a store status.
int zqi_fix_neg_spcurves(WFI_ENTITY *face_record);
// Periods {u, v} (1e10 where not periodic) and periodic flags of a surface record.
int zqi_surface_periods(double periods[2], int periodic[2], WFI_ENTITY *surface);
// The period of a generator curve record (1e10 and flag 0 when it is not periodic).
int zqi_generator_period(double *period, int *periodic, WFI_ENTITY *curve);
// The surface's parameter range {u low, u high, v low, v high}.
int zqi_surface_uv_range(WFI_ENTITY *face_record, WFI_ENTITY *surface, double range[4]);
// Grows box {umin, umax, vmin, vmax} by the parameter-plane points of the loop or curve.
int zqi_loop_uv_box(WFI_ENTITY *loop, double box[4]);
int zqi_spcurve_uv_box(WFI_ENTITY *curve, double box[4]);
// Adds offset to u (direction 0) or v (1) of every parameter-plane point of the loop or curve.
int zqi_shift_loop_spcurves(int direction, WFI_ENTITY *loop, double offset);
int zqi_shift_spcurve(int direction, WFI_ENTITY *curve, double offset);

} // extern "C"
