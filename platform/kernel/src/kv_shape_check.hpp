// The shape checker's findings in a body, for the body check.
#pragma once

#include "kv_model.hpp"

#include <vector>

namespace kv {

// A finding: the check selector it belongs to, its fault code, the entity it is on and one
// entity of its detail (or 0).
struct ShapeFinding {
    int selector;
    int32_t code;
    int32_t entity;
    int32_t detail;
};

// What the shape checker finds in the faces of map (of body's faces), and with whole in the
// shells of a solid body too. A face's findings are kept while it is unchanged.
void shape_checker_findings(int32_t body, const std::vector<int32_t> &faces, const ShapeMap &map,
                            bool whole, std::vector<ShapeFinding> &out);

} // namespace kv
