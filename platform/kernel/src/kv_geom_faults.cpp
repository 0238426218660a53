// The faults of single curves and surfaces kept by the geometry's values. The body check looks
// at every B-curve and B-surface of a body each time the body changes, and the staged repair
// changes a body many times while leaving most of its geometry as it was. The key is every
// defining number of the geometry, bit for bit, so the same values on a new object find the
// faults found before, and a geometry changed in place is a new key.
#include "kv_check_memo.hpp"
#include "kv_digest.hpp"
#include "kv_geom_values.hpp"
#include "kv_model.hpp"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <unordered_map>

namespace kv {

namespace {

std::unordered_map<DigestKey, std::vector<GeomFault>, DigestKeyHash> &store()
{
    static std::unordered_map<DigestKey, std::vector<GeomFault>, DigestKeyHash> s;
    return s;
}

// The words of a B-curve or B-surface of exactly that kind (another kind, or a subclass that
// may evaluate otherwise, has none).
bool b_geometry_words(const Entity *g, std::vector<uint64_t> &words)
{
    if (g->cls == VK_CLASS_CURVE && !g->curve.IsNull() &&
        g->curve->DynamicType() == STANDARD_TYPE(Geom_BSplineCurve))
        return curve_values(g->curve, words);
    if (g->cls == VK_CLASS_SURFACE && !g->surf.IsNull() &&
        g->surf->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface))
        return surface_values(g->surf, words);
    return false;
}

} // namespace

const std::vector<GeomFault> &
kept_geometry_faults(const Entity *g, bool validity, bool continuity,
                     const std::function<void(std::vector<GeomFault> &)> &find,
                     std::vector<GeomFault> &scratch)
{
    std::vector<uint64_t> words;
    if (!b_geometry_words(g, words)) {
        scratch.clear();
        find(scratch);
        return scratch;
    }
    // The tests asked, then every word of the geometry.
    Digest d;
    d.word(uint64_t(1) << 40 | uint64_t(validity) << 1 | uint64_t(continuity));
    d.words(words);
    const DigestKey key(d);
    auto &s = store();
    auto it = s.find(key);
    if (it != s.end()) return it->second;
    std::vector<GeomFault> found;
    find(found);
    if (s.size() >= KEPT_ANSWERS) s.clear();
    return s.emplace(key, std::move(found)).first->second;
}

} // namespace kv
