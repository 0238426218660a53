// Check-fault repair of a solid body in staged passes (zqof_fix_ferr, declared with the solid
// builder's interfaces) and the tolerance search it uses.
#pragma once
#include <stdint.h>

extern "C" {

// The best local tolerance between low and high that the kernel accepts for the edge or
// vertex: mode 1 the smallest above low, mode 0 the largest below high; high is cut to 0.001.
// Every trial is rolled back, so the entity keeps the tolerance it had. 0 when none was
// accepted. The search narrows down to a width relative to the tolerances searched.
double get_edge(double *low, double *high, int entity, int mode);

} // extern "C"
