// CAD curves from neutral curve records: the wrappers of the CAD interface's curve calls, the
// spline path through the data fix and smoothing steps with its state report, and the curves
// built from other curves (composite, offset, widened).
#pragma once

#include <stdint.h>

#include "cadapi/qf.h"

struct WFI_ENTITY;

extern "C" {

// Point, line, arc (in the work coordinate system) and conic: 0; the tag is 0 when the CAD
// interface refused.

// A point at point.
int zqof5040(const double point[3], int *out);
// A line from start to end.
int zqof5050(const double start[3], const double end[3], int *out);
// An arc of a radius about centre from start to end angle.
int zqof5060(double start_angle, double end_angle, const double centre[3], double radius, int *out);
// A conic of a kind (general or standard form) over its range, on the matrix given.
int zqof5075(int kind, double start, double end, const double *p1, const double *p2,
             const double centre[3], double k1, double k2, double rotation, int matrix, int *out);

// The general form of a conic record: its six coefficients (descriptor 9) and the end points
// given; a store status.
int crv_read_general_conic(WFI_ENTITY *record, const double start[3], const double end[3],
                           QF_CURVE_genconic_t *general);

// Spline through the fix, smooth and create steps, each reported with report_states; the
// closed arguments are accepted.
int zqof5445(int n, int order, int closed_flag, int closed, const double *knots,
             const double *poles, const double range[2], int source_id, int *out);
// Reports the states of a fix, smooth or create step (numbered messages) and frees the array.
void report_states(int source_id, int count, QF_CURVE_state_t *states);
// The spline by poles of the numbered interface; always 0 (the status comes in *status).
int zqof5447(int a, int16_t b, int c, int n, const double *poles, const double *weights, int *out,
             int *status);
// Dump of spline data on the standard output, for debugging.
int print_bcrv_info(int n, int order, int closed, int periodic, const double *knots,
                    const double *poles);

// One offset curve of a CAD curve; extension or shortening of both ends of a curve.
int offset(int curve, double distance, int *out);
int trim(int *curve, int end_mode, int cap_kind, double v, double w);

} // extern "C"

// Message 37169 for the entity with what failed and the CAD interface's text of status.
void crv_report_failure(int source_id, const char *what, int status);
// A distance as the CAD interface reads it: C-locale text that reads back to the same double.
void crv_distance_text(double d, char text[32]);
// Offsets the curves of a string list by the distance text and joins the pieces into one curve.
// When the join fails, keep_first gives the first piece (status 0), else the join's status;
// every piece not given out is deleted.
int crv_offset_joined(QF_STRING_t *strings, double roughness, int offset_type, char *text,
                      bool keep_first, int *out);
// True for a tag that names a CAD object (neither 0 nor the failed-creation mark).
inline bool crv_is_tag(int tag) { return tag != 0 && tag != -99999; }
