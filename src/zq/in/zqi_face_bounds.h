// Generator curves and boundary loops of a face written as a surface. Every curve is made as a
// CAD curve, read like any CAD curve into a record used only by others (status 2) with the
// face's display properties and view dependency, and deleted once read.
#pragma once

#include <stdint.h>

#include "cadapi/brep.h"
#include "cadapi/qf.h"
#include "wfi.h"

extern "C" {

// Generator curves of the face's surface as elements 112 of the surface record: two for a
// cylinder, one for cones, spheres, tori, revolutions, extrusions and planes, none otherwise.
// box is the face's parameter box {u min, u max, v min, v max}. 0 or the store's and the CAD
// interface's statuses.
int zq_gen_crvs_to_wf(tag_t face, const QF_BREP_geometry_t *geometry, const double box[4], int part,
                      WFI_ENTITY *surface);
// The generator curve of a revolution or extrusion over the face's box as a new CAD curve (in
// *curve too), or 0 when none can be made.
tag_t compute_gen_crv_tag(const QF_BREP_geometry_t *geometry, tag_t face, const double box[4],
                          tag_t *curve);
// One loop record 720 per loop of the face topology item (a piece), each as an element 124 of
// the face record: 0 or the statuses met.
int zq_loops_to_wf(tag_t face, const QF_BREP_topology_t *piece, const QF_BREP_geometry_t *geometry,
                   int part, WFI_ENTITY *face_record);
// The fins of the loop onto the loop record: per fin elements 46 (its curve in space, or a point
// record where it degenerates), 122 (its curve in the parameter plane, or a point record) and
// 54 (its sense).
int zq_trim_curves_to_wf(tag_t face, const QF_BREP_geometry_t *geometry,
                         const QF_BREP_topology_t *loop, WFI_ENTITY *loop_record, int part);
// The fin's curve in the face's parameter plane as a new CAD spline (z 0) running with the fin
// (fin_word its sense, 1 or -1), poles taken from the box minimum on a plane; 0 when none can
// be made. point gets the parameter point of its start {u, v, 0}.
void zq_trim_spline_to_wf(tag_t face, const QF_BREP_topology_t *fin, int fin_word, tag_t *spline,
                          double point[3]);

} // extern "C"
