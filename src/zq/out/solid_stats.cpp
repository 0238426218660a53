// Import-side solid counters (see solid_stats.h).
#include "solid_stats.h"

namespace {
// Holds the tallies of how solids ended; they share one reset, and each is raised by its own call
// and read by its own getter.
int32_t post_good = 0;
int32_t post_bad = 0;
int32_t post_to_sheets = 0;
} // namespace

extern "C" int initialize_post_numsolids(void)
{
    post_good = post_bad = post_to_sheets = 0;
    return 0;
}
extern "C" int get_numpostsolids_good(void) { return post_good; }
extern "C" int get_numpostsolids_bad(void) { return post_bad; }
extern "C" int get_numpostsolids_to_sheets(void) { return post_to_sheets; }
extern "C" void count_postsolid_good(void) { ++post_good; }
extern "C" void count_postsolid_bad(void) { ++post_bad; }
extern "C" void count_postsolid_to_sheets(void) { ++post_to_sheets; }
extern "C" void uncount_postsolid_to_sheets(void)
{
    // At zero the call does nothing, so taking back more than was counted cannot make it negative.
    if (post_to_sheets > 0) --post_to_sheets;
}
