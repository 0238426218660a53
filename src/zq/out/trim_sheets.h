// Trimmed sheets and bounded planes: a one-face sheet trimmed by the loops of a trimmed-surface
// record, the B-surface trimmed in its parameter space, the planar sheet bounded by loops of
// curves, and the failure group that keeps the curves of a plane that could not be made. The
// boundary-curve fix-ups of body building and the B-surface data gathering are reached weakly:
// a routine not linked into this build reads as null and its step is passed over.
#pragma once

#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

// A bounded plane holds at most this many loops and curves in all; more are refused with
// message 37124.
enum { TRIM_MAX_LOOPS = 1024, TRIM_MAX_CURVES = 1024 };

// Trims the one-face sheet by the record's loops: 0, 44 without a sheet or face, -41 when memory
// runs out, the trim's status word, or the builds' statuses OR-ed.
int Trim_single_sheet(WFI_ENTITY *record, int sheet, int loops, int word, const char *name);
// The B-surface record as a sheet trimmed in its parameter space by the record's loops; *out the
// sheet or 0. The creation status, or 42 when the loops could not be built.
int Create_trim_bsrf(WFI_ENTITY *record, int loops, const char *name, WFI_ENTITY *bsurface,
                     int *out);
// The CAD curves of the loops' model-space curves with the loop's sense, their records beside
// them (records may be null): 0, 42 when a curve gave no object, or the builds' statuses OR-ed.
int convert_loops(WFI_ENTITY *record, int loops, const char *name, int *counts, int *kinds,
                  int *curves, int *senses, WFI_ENTITY **records);
// Senses of consecutive curves from the way their ends meet; 0.
int fix_loop_sense(int count, const int *curves, int *senses);
// Bounded plane of loops of CAD curves (transform and name optional); the status.
int zqofcreate_bplane(int loops, const int *counts, const int *curves, const double *transform,
                      const char *name, int *out);
// Moves the corner of one loop of four lines onto the plane of the other three: 0 when done.
int force_planar(int loops, const int *counts, const int *curves);
// The objects grouped as "FLTGRP#n" (the run's next number) with message 37125; 0.
int zqofail_group(const int *members, int count, int *group);

// Boundary-curve fix-ups and data gathering of body building, reached weakly.
int match_ends(int curve1, int curve2, int *code, double *distance) __attribute__((weak));
int reorder_loop(int count, int *curves, double tolerance, int *open) __attribute__((weak));
int snap_ends(int open, const double transform[12], int count, int *curves) __attribute__((weak));
int snap2plane(const double transform[12], int count, int *curves) __attribute__((weak));
int collinear(int flag, int *count, int **curves) __attribute__((weak));
int bspln_brkup(int **curves, int *count, int flag) __attribute__((weak));
// Copies of a B-surface record's knots and poles {x, y, z, w} with its counts and orders (the
// caller frees the arrays); clears element 1 of the record's descriptor 25.
int zqo0430t(WFI_ENTITY *record, int *nu, int *nv, int *u_order, int *v_order, double **u_knots,
             double **v_knots, double **poles, int *pole_count) __attribute__((weak));

} // extern "C"
