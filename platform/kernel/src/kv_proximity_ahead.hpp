// The face-face test's bounds worked out ahead on the kernel's threads.
#pragma once

#include <TopoDS_Face.hxx>

#include <cstddef>
#include <memory>
#include <vector>

namespace kv {

// A pair of faces and the gap they must keep.
struct FacePairAhead {
    TopoDS_Face a, b;
    double gap;
};
// The bounds about their axis of the pairs whose faces both turn about one axis, and of those
// of a flat face square across the axis of the other (faces_soon_apart tries them for every such
// pair), worked out ahead on the kernel's threads for faces_soon_apart to take while this is held. Pairs of faces whose geometry may not be read on
// several threads at once are left to it. One is held at a time.
class AxisBoundsAhead {
public:
    explicit AxisBoundsAhead(const std::vector<FacePairAhead> &pairs);
    ~AxisBoundsAhead();
    AxisBoundsAhead(const AxisBoundsAhead &) = delete;
    AxisBoundsAhead &operator=(const AxisBoundsAhead &) = delete;
    // How many verdicts faces_soon_apart has taken from here so far.
    size_t taken() const;

private:
    struct Held;
    std::unique_ptr<Held> held;
};

} // namespace kv
