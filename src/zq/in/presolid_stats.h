// Export-side solid counters: how each solid body of the CAD part being read went out.
//
// Three process-wide counters, zero at load: good (exported as a solid), bad (failed) and
// to_sheets (exported as a sheet). The run driver clears them when a pair starts and prints
// them when it ends; the B-rep reader raises them.
#pragma once
#include <stdint.h>

extern "C" {

// Sets the three counters to 0; returns 0.
int initialize_pre_numsolids(void);
int get_numpresolids_good(void);
int get_numpresolids_bad(void);
int get_numpresolids_to_sheets(void);

// Raising, for the B-rep reader: one more solid of that outcome.
void count_presolid_good(void);
void count_presolid_bad(void);
void count_presolid_to_sheets(void);

} // extern "C"
