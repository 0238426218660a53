// Digests of what the shapes of a body's faces are made of, for keeping what was computed from
// them while they are unchanged.
#pragma once

#include "kv_model.hpp"

#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

namespace kv {

// Everything a face's shape is built from, taken in the order it is read into two independent
// 64-bit hashes and a count: equal digests mean an unchanged face (two different sequences
// agree in all three only by a chance of about one in 2^128). The geometry objects taken by
// address are held, so that no other object can take their address while the digest is kept
// (the model replaces geometry, it never changes it in place).
struct Digest {
    uint64_t h1 = 0xcbf29ce484222325ull, h2 = 0, n = 0;
    std::vector<Handle(Standard_Transient)> held;

    // Inline: a digest takes a word for every value it is made of.
    void word(uint64_t v)
    {
        // One hash multiplies after each word (FNV-1a over whole words), the other mixes the
        // word with its position through a full avalanche (the splitmix finaliser).
        h1 = (h1 ^ v) * 0x100000001b3ull;
        uint64_t z = h2 + v * 0x9e3779b97f4a7c15ull + ++n;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        h2 = z ^ (z >> 31);
    }
    // Every word of a list, in order: the same as word() on each.
    void words(const std::vector<uint64_t> &ws);
    void real(double d)
    {
        uint64_t v;
        memcpy(&v, &d, sizeof v);
        word(v);
    }
    void object(const Handle(Standard_Transient) & o);
    // An edge with its curve, range, tolerance and vertices.
    void edge(int32_t e);
    // A face's surface and sense and its loops as the fins run.
    void face(int32_t f);
    bool operator==(const Digest &o) const { return h1 == o.h1 && h2 == o.h2 && n == o.n; }
};

// A digest's numbers alone, for keeping answers by what they were computed from (the words
// themselves are not kept).
struct DigestKey {
    uint64_t h1 = 0, h2 = 0, n = 0;
    DigestKey() = default;
    explicit DigestKey(const Digest &d) : h1(d.h1), h2(d.h2), n(d.n) {}
    bool operator==(const DigestKey &o) const { return h1 == o.h1 && h2 == o.h2 && n == o.n; }
};
struct DigestKeyHash {
    size_t operator()(const DigestKey &k) const { return size_t(k.h1 ^ k.h2); }
};

// How many answers a store kept by digest holds before it starts afresh: the geometry of bodies
// long gone is not asked about again, and a run meets a few thousand distinct ones at most.
constexpr size_t KEPT_ANSWERS = size_t(1) << 16;

// Answers kept by digest for one body at a time, as the body check works: a new body drops the
// answers of the last.
template <class Answer> struct BodyAnswers {
    int32_t body = 0;
    std::unordered_map<DigestKey, Answer, DigestKeyHash> found;
    void for_body(int32_t b)
    {
        if (body == b) return;
        found.clear();
        body = b;
    }
    // The place of a new answer under k; past the bound the store starts afresh first, which
    // lets go of every answer handed out before.
    Answer &add(const DigestKey &k, size_t bound = KEPT_ANSWERS)
    {
        if (found.size() >= bound) found.clear();
        return found[k];
    }
};

// A face, its edges and vertices, and the faces across its edges (their surfaces give the
// edges' other parameter curves). Each face's own digest is made once into own and taken from
// there by every face that needs it, while the model does not change.
Digest face_digest(int32_t f, const Adjacency &adj, std::unordered_map<int32_t, Digest> &own);

// What build_shape reads to build the faces of a body (all of them, or those of faces_only).
Digest body_digest(int32_t body, const std::set<int32_t> *faces_only);

} // namespace kv
