// The reader's face passes: scribing of closed periodic faces before a part is read (and its
// roll-back once the part is read), facetted bodies, face parameter ranges and the boundary-curve
// flips of faces written as surfaces. The other readers reach these through weak declarations,
// so that a build without them still reads.
#pragma once

#include <stdint.h>

#include "cadapi/qf.h"
#include "wfi.h"

#define ZQI_FACES_WEAK __attribute__((weak))

extern "C" {

// ---- Periodic face scribing ------------------------------------------------------------------
// Scribes the qualifying periodic faces of the display part under an undo mark; 0.
int preprocess_faces(void) ZQI_FACES_WEAK;
// Splits the spherical faces of one body along v = 0 under an undo mark: the result of the last
// sphere, or a kernel failure code.
int scr_per_fac(tag_t body, int32_t kernel_body) ZQI_FACES_WEAK;
// Takes back every scribe made since the part was opened for reading (the read has seen the
// divided faces; the part itself stays as it was); nothing when none was made.
void undo_face_preprocessing(void) ZQI_FACES_WEAK;
// One periodic face (kernel surface and face): 0, 532 (no constant-u curve) or a kernel failure.
int scribe_periodic_face(int32_t surface, int32_t face);
// One spherical face: 0 or a kernel failure code.
int scribe_sphere(int32_t surface, int32_t face);
// 1 when the face's range in the direction (0 u, 1 v) differs from range by more than 1e-8 at
// either end; 0 otherwise or when the face's box cannot be asked.
int face_range_differs(int32_t face, const double range[2], int direction);

// ---- Face parameter ranges --------------------------------------------------------------------
// Adds the face's parameter box (descriptor 2, when the record has none), its grid counts (25)
// and orientation word (45) to its record: 0, 3 when the face type cannot be asked or is 70,
// else the store's statuses or'ed together.
int zqif540X(tag_t face, WFI_ENTITY *record);

// ---- Boundary-curve flips -----------------------------------------------------------------
// The CAD curve that covers exactly the range {t0, t1} of the curve (lines and splines on 0 to
// 1, arcs and conics in angles, a parabola on 0 to 1 of its own limits) and runs with the fin
// (sense 1 with the curve, -1 against it): the curve itself, the curve edited, or a new curve.
// 1 for a null curve, else 0 or the CAD interface's status.
int flipcrv(tag_t curve, const double range[2], int sense, tag_t *out);
int flip_line(tag_t curve, int sense, const double range[2], tag_t *out);
int flip_arc(tag_t curve, int sense, const double range[2], tag_t *out);
int flip_conic(tag_t curve, int sense, const double range[2], tag_t *out);
int flip_spline(tag_t curve, int sense, const double range[2], tag_t *out);

} // extern "C"
