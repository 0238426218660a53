// Internal entity category (find_ngroup, read_internal, check_internal and create_internal are
// declared with the solid builder's interfaces).
#pragma once
#include "wfi.h"

extern "C" {

// *count := the members of the "CAT_INTERNAL" group (looked up when *group is null and stored
// back); 0 without a group, else the store's status of the count.
int count_internal(WFI_ENTITY **group, int *count);

} // extern "C"
