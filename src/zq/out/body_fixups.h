// Geometry fix-ups of a kernel body whose topology and geometry exist: edges whose degenerate
// B-curve could not be attached take a neighbour's curve, and apex-described cones whose face
// lies on the wrong side of the apex are turned round.
#pragma once
#include <stdint.h>

struct deferred_edge {
    int32_t edge;
    int32_t source_id;
};

extern "C" {

// For each edge given a curve, *attach_failures is lowered by 1.
void attach_edge_geometry(int count, const deferred_edge *edges, int *attach_failures);
void fix_cone_orientation(int32_t body);

} // extern "C"
