// The defining values of curves and surfaces, for telling geometry made anew with the same
// values (a surface written again for each face that lies on it) from other geometry.
#pragma once

#include "kv_model.hpp"

#include <unordered_map>
#include <vector>

namespace kv {

// Appends the kind and every defining number of the curve or surface (bit for bit, basis
// geometry included) to out: equal words mean geometry that every routine evaluates alike.
// False for a kind of geometry it does not know, whose object is then only equal to itself.
bool curve_values(const Handle(Geom_Curve) & c, std::vector<uint64_t> &out);
bool surface_values(const Handle(Geom_Surface) & s, std::vector<uint64_t> &out);
bool curve2d_values(const Handle(Geom2d_Curve) & c, std::vector<uint64_t> &out);

// One object for each set of values met: the first object met with them. Every object asked
// about is held, so that its address is never taken by another object while it is known.
struct SameValues {
    struct Known {
        Handle(Standard_Transient) held, first;
    };
    std::unordered_map<const Standard_Transient *, Known> of_object;
    std::unordered_multimap<uint64_t, Handle(Standard_Transient)> by_hash;
};

// The first object met with the values of c (or of s); c itself when its kind is not known.
Handle(Geom_Curve) first_with_values(SameValues &known, const Handle(Geom_Curve) & c);
Handle(Geom_Surface) first_with_values(SameValues &known, const Handle(Geom_Surface) & s);
// What first_with_values gives, where c (or s) or an object with its values is known, without
// making it known; null where neither is.
Handle(Geom_Curve) first_known_with_values(const SameValues &known, const Handle(Geom_Curve) & c);
Handle(Geom_Surface)
    first_known_with_values(const SameValues &known, const Handle(Geom_Surface) & s);

} // namespace kv
