// Curves of a face written as a surface, made as CAD curves from the geometry enquiries' data and
// read into records used only by others.
#pragma once

#include "cadapi/brep.h"
#include "cadapi/qf.h"
#include "wfi.h"

// A line from p0 to p1.
int zqfb_make_line(const double p0[3], const double p1[3], tag_t *out);
// An arc or conic (kind 103 to 106) of the values {centre, X axis, Y axis, radius or radii, ...}
// from angle (or parameter) a0 to a1, in a frame of the two axes.
int zqfb_make_conic(int kind, const double values[13], double a0, double a1, tag_t *out);
// The spline between its parameters t0 and t1: taken in its own 0..1 range, a range that runs
// over either end is made of up to three pieces joined into one curve; a range that covers the
// whole spline gives the whole. With mend, spline data the creation refuses are fixed and the
// creation repeated.
int zqfb_make_spline(const QF_BREP_spline_t *spline, double t0, double t1, int mend, tag_t *out);
// The curve read into a record of the part with the face's display properties and view
// dependency, status 2; the curve (and its own matrix) deleted after.
int zqfb_read_curve(tag_t face, tag_t curve, int part, WFI_ENTITY **record);
// Deletes a curve made here, with the matrix of an arc or conic.
void zqfb_delete_curve(tag_t curve);
// A point record 20 of the part, status 2.
int zqfb_point_record(const double point[3], int part, WFI_ENTITY **record);
// Adds one element of descriptor id holding size bytes of value.
int zqfb_add(WFI_ENTITY *record, int id, const void *value, size_t size);
