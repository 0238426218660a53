// The sewing statistics record (see sew_stats.h).
#include "sew_stats.h"

#include <string.h>

extern "C" void clear_sew_stats(sew_stats *stats)
{
    // Zeroed codes also leave each fault pair empty.
    if (stats) memset(stats, 0, sizeof *stats);
}

extern "C" int sew_stats_fault_count(const sew_stats *stats)
{
    // Codes 7, 9, 0, 5 give 2: pairs after a gap are not counted.
    int n = 0;
    if (stats)
        while (n < SEW_STATS_FAULTS && stats->faults[n].code != 0) ++n;
    return n;
}
