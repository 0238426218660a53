// Shared pieces of the suites that hold the translator against Open CASCADE's STEP reader: a
// translator home of the built files, and a CAD solid's kernel body as an Open CASCADE shape.
#pragma once

#include <TopoDS_Shape.hxx>

#include <array>
#include <functional>
#include <string>

#include "cadapi/qf.h"

namespace interop {

// A new temporary translator home (ending in "/") holding the built menu file and seed parts;
// the definition file is the caller's to write.
std::string make_home(const std::string &tag);
// The kernel body of a CAD body object as a shape, lengths in metres; a null shape when the
// body cannot be saved.
TopoDS_Shape body_shape(tag_t body);

// Sets the reference reader to millimetres and to a fine precision of its own. At the
// precision a file declares (its uncertainty: 1e-5 mm in one corpus file, the largest edge
// tolerance in an export) the reader traces a face's boundary on its surface only that closely,
// which moves the areas of small faces bounded by curves lying off their surfaces by up to 1e-5
// relative, past what the comparisons allow; at 1e-7 mm, the libraries' own default, a tracing
// a hundred times finer moves them by less than the comparisons allow (a few 1e-7 at most on
// the faces measured).
void reference_reads_finely();

using Point = std::array<double, 3>;

// A placement: q = R p + t, R by rows.
struct Placement {
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
    Point apply(const Point &p) const;
    // This placement after inner: p -> this (inner (p)).
    Placement after(const Placement &inner) const;
};

// One object met by walk_parts: the part that holds it, the part file's name, the object with
// its CAD type and subtype, the part's placement in the top part and its depth below it.
struct Visit {
    tag_t part;
    std::string leaf;
    tag_t object;
    int type, subtype;
    const Placement &at;
    int depth;
};

// Every object of part and, through its components, of every part below it (at most 16 deep)
// given to visit with its part's placement. A component's translation is multiplied by its
// parent part's length in millimetres when translations_in_mm, else taken as it stands.
// Components without their data or part, and too deep a nesting, are told in *problems.
void walk_parts(tag_t part, const Placement &at, int depth, bool translations_in_mm,
                std::string *problems, const std::function<void(const Visit &)> &visit);

} // namespace interop
