// Whether a face's loop crosses itself, as the modelling library's shape checker tests it,
// settled from kept intersections of the loop's parameter curves where that is certain.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <cstdint>

namespace kv {

// True when the shape checker's test of wire w on face f for curves that cross (the wire's
// self-intersection test) certainly finds nothing; false when it may find a crossing or when
// this cannot tell, and the library's own test must run. The intersections of each curve and
// each pair of curves are kept by the values of the curves and their ends, so a loop tested
// again after its tolerances or its neighbours changed is not intersected again.
bool wire_cannot_cross(const TopoDS_Wire &w, const TopoDS_Face &f);

// Keeps the intersections only of the body given (one body at a time, as the body check
// works); a new body drops those of the last.
void wire_crossings_for(int32_t body);

} // namespace kv
