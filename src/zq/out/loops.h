// Face boundary loops: how the trimmed curves of one loop on one surface connect (end pairings
// with periodic shifts, closure, retrimming at intersections), their sense and area in the
// surface's parameter space, reversal, and completion against the parameter box. One loop is
// held at a time in process-wide state; LoopCleanup discards it.
#pragma once
#include <stdint.h>

// Loop states.
enum { LOOP_STATE_NONE = -100, LOOP_STATE_CLOSED = 2, LOOP_STATE_OPEN = 1 };
// End states of an entry (boundary-piece indices, 0 and up, in completion).
enum { LOOP_END_NO_JOINT = -3, LOOP_END_OVERLAP = -1, LOOP_END_TOUCH = -2 };
// Trim states.
enum { LOOP_TRIM_NONE = 0, LOOP_TRIM_FAR = 2, LOOP_TRIM_NEAR = 3 };

// One curve of the loaded loop.
struct LoopCurveEntry {
    int32_t curve2d; // parameter-space curve of the entry's SP-curve, 0 when not an SP-curve
    int32_t item;    // the trimmed curve standing in the list
    int32_t working; // the curve the ends are evaluated on
    int32_t index;   // position among the non-null items of the list
    int32_t direction;
    int32_t start_state, end_state;
    double start_point[3];
    double start_param;
    double new_start_param;
    int32_t start_trim;
    double end_point[3];
    double end_param;
    double new_end_param;
    int32_t end_trim;
    double u_shift, v_shift;
    double start_knot, end_knot;
    double *knots;
    int *mults;
    int32_t knot_count, degree;
    int32_t periodic;
    int32_t position; // 1-based position of the item in the list
};

// Which ends of an entry i and its successor j meet, and how far apart.
struct LoopEndPairing {
    double distance;
    double u_shift, v_shift;
    int32_t code; // 0 end i/start j, 1 start i/start j, 2 end i/end j, 3 start i/end j
};

// One piece of the parameter box boundary.
struct LoopBoundaryPiece {
    int32_t curve2d;
    int32_t trimmed;
    int32_t kept;
    int32_t connections;
    double start_param, end_param;
};

// A candidate intersection of two neighbouring curves.
struct LoopHit {
    double point[3];
    double t_i, t_j;
    int32_t kind_i, kind_j;
    double curve_distance; // between the two curves at the hit
    double end_distance_i; // to i's unmatched ends
    double end_distance_j; // to j's unmatched ends
};

// The process-wide loop state.
struct LoopState {
    int32_t surface, list;
    int32_t state;
    double largest_gap;
    LoopCurveEntry fixed[16];
    LoopCurveEntry *entries;
    int32_t count, capacity;
    // Surface data.
    int32_t data_surface;
    double u[2], v[2];
    int32_t u_sides[2], v_sides[2];
    double u_span, v_span;
    double box_u[2], box_v[2];
    int32_t knots_surface;
    double u_fixed[10], v_fixed[10];
    double *u_knots, *v_knots;
    int32_t n_u_knots, n_v_knots, u_capacity, v_capacity;
    // Boundary table.
    int32_t bound_surface;
    LoopBoundaryPiece fixed_pieces[6];
    LoopBoundaryPiece *pieces;
    int32_t n_pieces, piece_capacity;
    // Sense and area.
    int32_t sense_count;
    int32_t sense_surface, sense_list;
    int32_t sense;
    double area;
};

extern "C" {

// The loaded loop (read by the loop routines and by tests).
LoopState *loop_state(void);

// ---- Closure, pairings and retrimming ----
void LoopLoad(int32_t list, int ps_flag);
void LoopLoadSurface(int32_t surface, int *status);
int points_overlap(int ps_flag, const LoopCurveEntry *entry, const double p[3], const double q[3],
                   double tol);
void swap_points(double a[3], double b[3]);
void LoopEndDistance(const double a[3], const double b[3], int ps_flag, LoopEndPairing *out);
int periodic_dist_compare(int ps_flag, const LoopEndPairing *a, const LoopEndPairing *b);
void LoopClosure(int32_t surface, int32_t list, double tol, int ps_flag, double *gap);
int LoopCompareHits(const LoopHit *a, const LoopHit *b);
void LoopIntersectPair(LoopCurveEntry *i, LoopCurveEntry *j, double tol, int *status);
int LoopRetrimCurve(LoopCurveEntry *entry, double tol, int mask);
void LoopRetrim(int32_t surface, int32_t list, double tol, int mask, int32_t *new_list);
int LoopCleanup(void);
int LoopIsCurveReversed(int32_t surface, int32_t list, int index, int *flag);

// ---- Sense and orientation ----
int LoopReverseCurve(int32_t trimmed, int32_t *reversed);
void LoopReverse(int32_t list, int32_t *new_list, int *status);
void LoopMakeForward(int32_t surface, int32_t list);
void LoopAnyReversed(int32_t surface, int32_t list, double tol, int *flag);
void LoopLoadSenseData(int32_t list, int unused[2], int32_t surface);
int LoopSampleSense(const double ta[2], const double tb[2], double *angle, const LoopCurveEntry *a,
                    double ta_param, const LoopCurveEntry *b, double tb_param);
int LoopSense(int32_t surface, int32_t list, double tol, int *sense);
int LoopArea(int32_t surface, int32_t list, double tol, double *area);

// ---- Completion against the parameter box ----
void LoopSetBox(int *status, int32_t surface, double u0, double u1, double v0, double v1);
void LoopLoadKnots(int *status, int32_t surface);
void LoopBuildBoundary(int32_t surface, int sense);
void LoopDeleteBound(void);
void LoopOuterBoundary(int32_t surface, const double u[2], const double v[2], int32_t *list,
                       int *status);
void LoopFillFromBoundary(int32_t *list, int *count);
int LoopCompleteBorder(int32_t surface, const double u[2], const double v[2], int32_t list,
                       int sense, double tol, int ps_flag, int32_t *new_list);
int LoopCompleteChamfer(int32_t surface, int32_t list, double tol, int32_t *new_list);
int LoopIsBorder(int32_t surface, int32_t list, const double u[2], const double v[2], int *result);

} // extern "C"

// Shared pieces of the loop routines.
namespace loopx {
// The straight parameter-space SP-curve from p to q on the surface (order 3, three vertices,
// knots 0 0 0 1 1 1): a new tag list of the curves made, 0 on failure.
int32_t straight_spcurve(int32_t surface, const double p[2], const double q[2]);
// The list's items in order (count and tags; tags malloc'ed, freed by the caller).
int list_items(int32_t list, int *count, int32_t **items);
// Frees the sense arrays of the entries.
void free_sense_data(LoopState *s);
} // namespace loopx
