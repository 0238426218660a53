// Shared pieces of the suites that hold the translator against Open CASCADE's STEP reader: a
// translator home of the built files, and a CAD solid's kernel body as an Open CASCADE shape.
#pragma once

#include <TopoDS_Shape.hxx>

#include <string>

#include "cadapi/qf.h"

namespace interop {

// A new temporary translator home (ending in "/") holding the built menu file and seed parts;
// the definition file is the caller's to write.
std::string make_home(const std::string &tag);
// The kernel body of a CAD body object as a shape, lengths in metres; a null shape when the
// body cannot be saved.
TopoDS_Shape body_shape(tag_t body);

} // namespace interop
