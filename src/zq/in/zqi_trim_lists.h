// Trimmed-surface lists of the B-rep export: SP-curves for the fins of every face of a body in
// the slots of the topology's entity list.
#pragma once

#include <stdint.h>

extern "C" {

// Fills the fin slots of the body's four kernel topology lists: 0, 1 when the fins and SP-curves
// of some loop stay unpaired, or a kernel failure code.
int cre_trm_lst(int32_t body, int32_t types, int32_t labels, int32_t children, int32_t entities)
    __attribute__((weak));
// The starting tolerances of a face: lower first min(s1, 1e-8), lower second min(s2, 5e-9),
// upper first max(s1, L), upper second max(s2, L/2) for the shortest edge length L.
void init_trm_tols(int32_t face, double s1, double s2, double *lower1, double *lower2,
                   double *upper1, double *upper2, double shortest);
// A tenth and a hundredth of the face's shortest edge length: 0 or a failure code.
int calculate_trimming_tolerences(int32_t face, double *tenth, double *hundredth);
// The two loosenings: the approximation (internal state of one face) is run with each
// tolerance pair in turn until one succeeds; *status 0 then, else 1.
void loosen_trm_tols_linear(double upper1, double lower1, double upper2, double lower2, int steps,
                            void *approx, int *status);
void loosen_trm_tols_geometric(double upper1, double lower1, double divisor, void *approx,
                               int *status);
// Drops the pairs whose SP-curve is closed without being periodic: the lists are replaced and
// *count is what was kept (unchanged when every pair stays). 0 or a failure code.
int cre_trm_pair_lsts(int *count, int32_t *spcurves, int32_t *fins);

} // extern "C"
