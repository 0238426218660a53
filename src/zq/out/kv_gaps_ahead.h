// The first-time gaps between edges' curves and their faces' surfaces measured ahead on the
// kernel's threads, held for the repairs and tolerances of the edges that follow.
#pragma once
#include <stdint.h>

#include <vector>

#include "kv_fail.h"
#include "kvkernel/vkx_model.h"

// Measures the gaps of the entities' edges (the edges given, or the faces' edges; with
// tolerant_only, of those edges only that have a local tolerance) while it lasts, and lets go of
// every gap measured ahead when it ends. A failure to measure them is cleared: each repair then
// measures its own gaps, to the same result.
struct GapsAhead {
    explicit GapsAhead(const std::vector<int32_t> &entities, bool tolerant_only = false)
    {
        if (!entities.empty() &&
            VKX_settle_gaps((int)entities.size(), entities.data(), tolerant_only ? 1 : 0) != 0)
            clear_last_VK_failure();
    }
    ~GapsAhead() { VKX_settle_gaps(0, nullptr, 0); }
    GapsAhead(const GapsAhead &) = delete;
    GapsAhead &operator=(const GapsAhead &) = delete;
};
