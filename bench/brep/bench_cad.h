// What the benchmarks that need the CAD layer set up once: the process's session, the CAD layer
// and a metric work part named after the benchmark and the process.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include "bench_session.h"
#include "cadapi/qf.h"

namespace benchgen {

// True when the CAD layer is up with a new metric work part "/tmp/<stem>_<pid>".
inline bool new_cad_part(const char *stem)
{
    if (!session().ok || QF_initialize() != 0) return false;
    char name[64];
    snprintf(name, sizeof name, "/tmp/%s_%d", stem, (int)getpid());
    tag_t part = 0;
    return QF_PART_new(name, QF_PART_METRIC, &part) == 0;
}

} // namespace benchgen
