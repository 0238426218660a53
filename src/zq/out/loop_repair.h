// Repairs of a face's loops when the kernel will not trim the face by them: retrimming at the
// intersections of neighbours, closing open loops against the parameter box or by chamfers,
// dropping an outer loop along the box boundary, reversing all loops; and the crossing test
// each repair passes before it replaces a loop's list.
#pragma once
#include <stdint.h>

#include "face_loops.h"

// One intersection of two curves of two sets.
struct LoopIntersection {
    double point[3];
    int32_t curve1, curve2;
    int index1, index2; // positions in the two sets
    double t1, t2;
    int kind;
};

extern "C" {

// Retrims every loop of the face and completes open loops against the box (direction +1, then
// -1); *smallest_gap and *largest_gap over the loops (starting at 10000 and -10000).
void retrim_loops(wf_topo_lists *lists, int face, int32_t surface, const double box[4], double tol,
                  int trim_mask, double *smallest_gap, double *largest_gap);
// Closes the face's open loops (border or chamfer completion) and orients them, the loop of
// largest positive area outward; *hard_failure takes a reversal's failure code.
void close_loops(wf_topo_lists *lists, int face, int32_t surface, const double box[4], double tol,
                 int *hard_failure);
// Empties the outer loop when it runs along the box boundary of a surface bounded neither way.
void drop_border_loop(wf_topo_lists *lists, int face, int32_t surface, const double map[12]);
// Reverses every loop of the face.
void reverse_face_loops(wf_topo_lists *lists, int face, int32_t surface, double tol,
                        int *hard_failure);
// 1 when the curves new_list added to old_list cross another loop of the face (*other_loop its
// child position) or the new list itself (*other_loop -1); else 0.
int intersect_loops(wf_topo_lists *lists, int face, int32_t old_list, int32_t new_list,
                    int *other_loop);
// Every intersection of a curve of the first set with a different curve of the second, within
// their intervals (2 doubles per curve); *records malloc'ed.
void intersect_curve_sets(const int32_t *first, const double *first_intervals, int n_first,
                          const int32_t *second, const double *second_intervals, int n_second,
                          int *count, LoopIntersection **records);
// The curves of the lists in one array (*curves) with the number per list (*counts), calloc'ed.
void flatten_loop_lists(const int32_t *lists, int count, int **counts, int32_t **curves);

} // extern "C"
