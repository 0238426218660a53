// Digests of what the shapes of a body's faces are made of, for keeping what was computed from
// them while they are unchanged.
#pragma once

#include "kv_model.hpp"

#include <set>
#include <vector>

namespace kv {

// Everything a face's shape is built from, written out in the order it is read. Two digests
// are equal only when every value is, so an equal digest means an unchanged face. The geometry
// objects written by address are held, so that no other object can take their address while
// the digest is kept (the model replaces geometry, it never changes it in place).
struct Digest {
    std::vector<uint64_t> words;
    std::vector<Handle(Standard_Transient)> held;

    void word(uint64_t v) { words.push_back(v); }
    void real(double d);
    void object(const Handle(Standard_Transient) & o);
    // An edge with its curve, range, tolerance and vertices.
    void edge(int32_t e);
    // A face's surface and sense and its loops as the fins run.
    void face(int32_t f);
    bool operator==(const Digest &o) const { return words == o.words; }
};

// A face, its edges and vertices, and the faces across its edges (their surfaces give the
// edges' other parameter curves).
Digest face_digest(int32_t f, const Adjacency &adj);

// What build_shape reads to build the faces of a body (all of them, or those of faces_only).
Digest body_digest(int32_t body, const std::set<int32_t> *faces_only);

} // namespace kv
