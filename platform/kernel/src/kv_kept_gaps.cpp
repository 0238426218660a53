// Gaps of curves from surfaces, kept by the values of the curve, the surface and the range. The
// repair measures an edge's gap from the surfaces of its faces again and again: every repair
// stage asks the tolerance of the edges it touches, an edge is asked again after its body was
// left for another (whose build drops the surface searches), after a roll-back put its old curve
// back, and the faces of a file often lie on surfaces written again with the same values. A
// gap is a function of those values alone where every search it made was on an analysis asked
// only at the gap measures' precision; only such gaps are kept, and given only for a surface
// whose own answers are of that kind too. A gap settled by our own steps (a curve on its surface,
// or one whose nearest points our steps find) makes no search at all and is kept and given
// whatever the surface's searches.
#include "kv_geom_values.hpp"
#include "kv_model.hpp"

#include <cstring>
#include <map>
#include <tuple>

namespace kv {

namespace {

// The first curve and surface met with the values, and the range's bits.
using Key = std::tuple<const Geom_Curve *, const Geom_Surface *, uint64_t, uint64_t>;

// A gap, and whether our own steps settled it (it depends on no search made before).
struct Kept {
    double gap;
    bool own;
};

struct KeptGaps {
    SameValues geometry; // holds every object a key names, so no address is taken again
    std::map<Key, Kept> gap;
};

// Gaps and objects met at most: past either, the store starts again.
constexpr size_t GAP_CAP = 1 << 13, OBJECT_CAP = 1 << 14;

KeptGaps &kept_gaps()
{
    // Destroyed at exit, so that nothing the store holds is left to the leak checker.
    static KeptGaps k;
    return k;
}

uint64_t bits(double d)
{
    uint64_t w;
    memcpy(&w, &d, sizeof w);
    return w;
}

} // namespace

double curve_surface_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                         double b)
{
    KeptGaps &k = kept_gaps();
    if (k.gap.size() >= GAP_CAP || k.geometry.of_object.size() >= OBJECT_CAP) {
        k.gap.clear();
        k.geometry = SameValues();
    }
    Key key{first_with_values(k.geometry, c).get(), first_with_values(k.geometry, s).get(), bits(a),
            bits(b)};
    auto it = k.gap.find(key);
    if (it != k.gap.end() && (it->second.own || surface_answers_plain(s))) return it->second.gap;
    double gap;
    const bool own = certified_curve_gap(c, s, a, b, gap) || own_curve_gap(c, s, a, b, gap);
    if (!own) gap = measure_curve_surface_gap(c, s, a, b);
    if (own || surface_answers_plain(s)) k.gap[key] = {gap, own};
    return gap;
}

} // namespace kv
