// Boundary-curve fix-ups: before a loop of CAD curves becomes the boundary of a bounded plane
// or a trimmed B-surface, an open loop is turned to start after its gap, the ends of
// neighbouring curves are snapped together, curves are flattened onto the plane and runs of
// collinear lines are merged. A curve replaced by a new object hands its layer, colour, blank
// status, group and name on to it. Positions on curves are asked at normalised parameters (0
// the start, 1 the end).
#pragma once

#include "cadapi/qf.h"

// End codes of two curves A and B (match_ends).
enum { CRV_START_END = 0, CRV_START_START = 1, CRV_END_START = 2, CRV_END_END = 3 };
// Ends of one curve.
enum { CRV_START = 1, CRV_END = 2 };

extern "C" {

// The point of a curve, or of an edge through a temporary curve, at a normalised parameter.
int eval_edge_or_curve_pt(tag_t object, double t, double point[3]);
// The nearest pairing of the ends of A and B and its distance; 0.
int match_ends(tag_t a, tag_t b, int *code, double *distance);
// Rotates the loop to begin after its first gap wider than tol; *open 1 when there is one.
// 0, 1 when no copy can be made, or the status of match_ends.
int reorder_loop(int n, tag_t *curves, double tol, int *open);
// The intersection of two curves nearest to near: 1 found, 3 none, -1 the CAD interface failed.
// Both parameters are given as 0.
int intersect_objects(tag_t a, tag_t b, const double near[3], double *ta, double *tb,
                      double point[3]);
// Moves an end (1 start, 2 end) of the curve onto an intersection point: 0, or the curve type
// when it was not moved (5 arc, 6 conic, 9 B-spline).
int snap_to_intrsct(tag_t curve, int end, double t, const double point[3]);
// Moves an end of the curve onto a point (an arc is made again through three points and
// replaces the old one: its tag comes back in *curve): 0 or the replacement's status.
int snap_to_point(tag_t *curve, int end, const double point[3]);
// Snaps the joints of a loop (frame: x, y, z axes and origin): 0, 1 when a curve end would be
// used by two joints, -7 when an intersection fails.
int snap_ends(int open, const double frame[12], int n, tag_t *curves);
// Flattens the curves onto the plane of the frame; 0.
int snap2plane(const double frame[12], int n, const tag_t *curves);
// Merges runs of collinear lines: the list and its count are replaced when it got shorter (the
// new list from malloc); 0.
int collinear(int open, int *n, tag_t **curves);
// Replaces old by new (display, group, name handed on; old deleted; *old the new tag): 0, -19
// for a new tag 0, or the failure to join the group.
int replc_ent(tag_t *old_object, tag_t new_object);
// Hands the display, group and name of one object on to another: 0, -19, or the group failure.
int trans_attr(tag_t from, tag_t to);

} // extern "C"
