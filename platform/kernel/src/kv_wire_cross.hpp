// Whether a face's loop crosses itself, as the modelling library's shape checker tests it,
// settled from kept intersections of the loop's parameter curves where that is certain.
#pragma once

#include "kv_digest.hpp"

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {

// A piece along which two curves run together, by its two ends: the parameters of each end on
// both curves, and whether that end lies at an end of both curves.
struct Overlap {
    double on1[2], on2[2];
    bool at_ends[2];
};

// What an intersection of one curve with itself or of two curves found: the parameters of
// each point inside either curve, and the bounded pieces along which the curves run together.
struct Intersections {
    std::vector<std::pair<double, double>> inside;
    std::vector<Overlap> overlaps;
};

// The intersections the crossing tests of a face's loops may ask for, by the keys they are kept
// by, made beforehand. The test still asks for them one by one and keeps them in the same order
// as without: it takes one from here only where none is kept.
struct CrossingsAhead {
    std::unordered_map<DigestKey, Intersections, DigestKeyHash> found;
};

// True when the shape checker's test of wire w on face f for curves that cross (the wire's
// self-intersection test) certainly finds nothing; false when it may find a crossing or when
// this cannot tell, and the library's own test must run. The intersections of each curve and
// each pair of curves are kept by the values of the curves and their ends, so a loop tested
// again after its tolerances or its neighbours changed is not intersected again.
// With ahead, the intersections made there are taken in place of those not kept.
bool wire_cannot_cross(const TopoDS_Wire &w, const TopoDS_Face &f,
                       const CrossingsAhead *ahead = nullptr);

// The intersections the crossing tests of face f's loops may ask for, made reading the shapes
// and their curves only (no store of the kernel), so on any thread: for a face whose surface and
// curves may be read from several threads at once.
void crossings_ahead(const TopoDS_Face &f, CrossingsAhead &out);

// Keeps the intersections only of the body given (one body at a time, as the body check
// works); a new body drops those of the last.
void wire_crossings_for(int32_t body);

} // namespace kv
