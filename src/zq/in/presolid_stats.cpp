// Export-side solid counters (see presolid_stats.h).
#include "presolid_stats.h"

namespace {
// Plain integers without locking, so raising and reading them belong on one thread. The B-rep
// reader raises one of the three per solid, so their sum is the solids counted since the last
// reset.
int32_t pre_good = 0;
int32_t pre_bad = 0;
int32_t pre_to_sheets = 0;
} // namespace

extern "C" int initialize_pre_numsolids(void)
{
    pre_good = pre_bad = pre_to_sheets = 0;
    return 0;
}
extern "C" int get_numpresolids_good(void) { return pre_good; }
extern "C" int get_numpresolids_bad(void) { return pre_bad; }
extern "C" int get_numpresolids_to_sheets(void) { return pre_to_sheets; }
extern "C" void count_presolid_good(void) { ++pre_good; }
extern "C" void count_presolid_bad(void) { ++pre_bad; }
extern "C" void count_presolid_to_sheets(void) { ++pre_to_sheets; }
