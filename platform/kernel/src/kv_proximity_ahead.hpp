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
// pair), worked out ahead on the kernel's threads for faces_soon_apart to take while this is
// held. Pairs of faces whose geometry may not be read on several threads at once are left to it.
// One is held at a time.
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

// While one is held on a thread (the calling thread of one body's face-face test, whose faces
// do not change meanwhile), the bounds about an axis worked out there keep what they find of a
// face alone (its surface's parameter box; about an axis, its surface's and its boundary's
// bounds, whether the axis pierces its plane outside it) and give it again to the pairs that
// follow: a face comes in many pairs about the same axis. A task on the kernel's threads keeps
// nothing (it holds an Aside on its thread). One is held at a time: one made while another is
// held keeps nothing of its own.
class AxisBoundsKept {
public:
    AxisBoundsKept();
    ~AxisBoundsKept();
    AxisBoundsKept(const AxisBoundsKept &) = delete;
    AxisBoundsKept &operator=(const AxisBoundsKept &) = delete;
    // How many times what was found of a face was given again.
    size_t taken() const;
    // While one is held, nothing is kept or given on its thread.
    class Aside {
    public:
        Aside();
        ~Aside();
        Aside(const Aside &) = delete;
        Aside &operator=(const Aside &) = delete;

    private:
        void *was;
    };

private:
    struct Held;
    std::unique_ptr<Held> held;
};

} // namespace kv
