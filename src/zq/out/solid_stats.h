// Import-side solid counters: how each requested solid of a translation pair ended.
//
// Three process-wide counters, zero at load: good (built without remaining body faults), bad
// (built with faults left) and to_sheets (a requested solid that produced no solid object). The
// run driver clears them when a pair starts and prints them when it ends; only the solid builder
// raises them.
#pragma once
#include <stdint.h>

extern "C" {

// Sets the three counters to 0; returns 0.
int initialize_post_numsolids(void);
int get_numpostsolids_good(void);
int get_numpostsolids_bad(void);
int get_numpostsolids_to_sheets(void);

// Raising, for the solid builder: one more solid of that outcome.
void count_postsolid_good(void);
void count_postsolid_bad(void);
void count_postsolid_to_sheets(void);
// Takes back one to_sheets count: a solid counted as not built when it reached the builder has
// an outcome of its own after all.
void uncount_postsolid_to_sheets(void);

} // extern "C"
