// Digests of faces and bodies: the values their shapes are built from, in order.
#include "kv_digest.hpp"

namespace kv {

// The length of the list is not taken: {1, 2} then {3} gives the same digest as {1} then {2, 3}. A
// caller to whom the split matters has to take the size as a word too.
void Digest::words(const std::vector<uint64_t> &ws)
{
    for (uint64_t w : ws) word(w);
}

void Digest::object(const Handle(Standard_Transient) & o)
{
    // A null handle still gives a word, zero, so an absent object changes the count as a present
    // one does.
    word(uint64_t(uintptr_t(o.get())));
    if (!o.IsNull()) held.push_back(o);
}

void Digest::edge(int32_t e)
{
    const Entity *ee = look(e);
    // The tag goes in before the test, so a missing edge leaves one word rather than none.
    word(uint64_t(uint32_t(e)));
    if (!ee) return;
    word(uint64_t(uint32_t(ee->geom)));
    object(curve_of(ee->geom));
    // Adding 2 keeps a sense of -1 from setting the high bits, and the flags sit above it: sense
    // 1, not degenerate, with a range gives 3 | 512 = 515.
    word(uint64_t(ee->sense + 2) | uint64_t(ee->degenerate) << 8 | uint64_t(ee->has_range) << 9);
    real(ee->tol);
    real(ee->t0);
    real(ee->t1);
    word(ee->kids.size());
    for (int32_t v : ee->kids) {
        const Entity *ve = look(v);
        const Entity *pe = ve ? look(ve->geom) : nullptr;
        // Bit 32 tells a vertex with its point from one that lacks either, for which no tolerance
        // or coordinates follow.
        word(uint64_t(uint32_t(v)) | uint64_t(pe != nullptr) << 32);
        if (!ve || !pe) continue;
        real(ve->tol);
        for (int k = 1; k <= 3; k++) real(pe->pnt.Coord(k));
    }
}

void Digest::face(int32_t f)
{
    const Entity *fe = look(f);
    word(uint64_t(uint32_t(f)));
    if (!fe) return;
    object(surface_of(fe->geom));
    word(uint64_t(fe->sense + 2));
    for (int32_t l : fe->kids) {
        const Entity *le = look(l);
        // The fin count shares the word with the loop's tag, so moving a fin from the end of one
        // loop to the start of the next changes the digest.
        word(uint64_t(uint32_t(l)) | uint64_t(le ? le->kids.size() : 0) << 32);
        if (!le) continue;
        for (int32_t fin : le->kids)
            if (const Entity *fi = look(fin)) {
                // The casts to 32 bits stop a negative tag from spreading its sign over the other
                // half.
                word(uint64_t(uint32_t(fin)) << 32 | uint32_t(fi->edge));
                word(uint64_t(fi->sense + 2));
                object(fi->pcurve);
            }
    }
}

Digest face_digest(int32_t f, const Adjacency &adj, std::unordered_map<int32_t, Digest> &own)
{
    auto own_of = [&](int32_t g) -> const Digest & {
        // References into an unordered_map outlive later insertions, so the one returned stays
        // good as own grows.
        auto [it, made] = own.try_emplace(g);
        if (made) it->second.face(g);
        return it->second;
    };
    Digest d;
    // A face's own digest is taken as its three words, and its objects are held with them.
    auto take = [&](const Digest &o) {
        d.word(o.h1);
        d.word(o.h2);
        d.word(o.n);
        d.held.insert(d.held.end(), o.held.begin(), o.held.end());
    };
    take(own_of(f));
    // f must be a live entity here, though its own digest could be made without one.
    for (int32_t l : look(f)->kids)
        if (const Entity *le = look(l))
            for (int32_t fin : le->kids) {
                const Entity *fi = look(fin);
                if (!fi) continue;
                d.edge(fi->edge);
                auto it = adj.edge_faces.find(fi->edge);
                if (it == adj.edge_faces.end()) continue;
                // The neighbours go in as adj lists them, so the same faces listed in another
                // order give another digest. A face meeting f along two edges is taken at both.
                for (int32_t g : it->second)
                    if (g != f) take(own_of(g));
            }
    return d;
}

Digest body_digest(int32_t body, const std::set<int32_t> *faces_only)
{
    Digest d;
    const Entity *b = look(body);
    d.word(uint64_t(uint32_t(body)));
    if (!b) return d;
    d.word(uint64_t(uint32_t(b->body_type)));
    for (int32_t sh : b->kids) {
        const Entity *se = look(sh);
        d.word(uint64_t(uint32_t(sh)) | uint64_t(se && se->cls == VK_CLASS_SHELL) << 32);
        if (!se || se->cls != VK_CLASS_SHELL) continue;
        for (int32_t f : se->kids) {
            // A face left out adds no word, so changes to it alone leave the digest as it was.
            if (faces_only && !faces_only->count(f)) continue;
            d.face(f);
            const Entity *fe = look(f);
            if (!fe) continue;
            for (int32_t l : fe->kids)
                if (const Entity *le = look(l))
                    for (int32_t fin : le->kids)
                        if (const Entity *fi = look(fin)) d.edge(fi->edge);
        }
    }
    return d;
}

} // namespace kv
