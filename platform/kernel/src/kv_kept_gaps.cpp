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
//
// The gaps of points (vertices) from the surfaces of their faces are kept alike where our own
// steps settle them, and so is the finding that they do not: every edge the repair passes asks
// the gaps of its two vertices, and a vertex lies on several edges.
#include "kv_geom_values.hpp"
#include "kv_model.hpp"

#include <cstring>
#include <map>
#include <tuple>

namespace kv {

namespace {

// The first curve and surface met with the values, and the range's bits.
using Key = std::tuple<const Geom_Curve *, const Geom_Surface *, uint64_t, uint64_t>;
// The first surface met with the values, and the point's bits.
using PointKey = std::tuple<const Geom_Surface *, uint64_t, uint64_t, uint64_t>;

// A gap, and whether our own steps settled it (it depends on no search made before).
struct Kept {
    double gap;
    bool own;
};

struct KeptGaps {
    SameValues geometry; // holds every object a key names, so no address is taken again
    std::map<Key, Kept> gap;
    std::map<PointKey, Kept> point; // own: whether our own steps settle the gap
};

// Gaps (of either kind) and objects met at most: past either, the store starts again.
constexpr size_t GAP_CAP = 1 << 13, OBJECT_CAP = 1 << 14;

KeptGaps &kept_gaps()
{
    // Destroyed at exit, so that nothing the store holds is left to the leak checker.
    static KeptGaps k;
    if (k.gap.size() >= GAP_CAP || k.point.size() >= GAP_CAP ||
        k.geometry.of_object.size() >= OBJECT_CAP)
        k = KeptGaps();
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

bool own_point_surface_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &gap)
{
    // The library finds the points of planes and quadrics in closed form; our steps take none.
    if (s.IsNull() || closed_form(s)) return false;
    KeptGaps &k = kept_gaps();
    const PointKey key{first_with_values(k.geometry, s).get(), bits(p.X()), bits(p.Y()),
                       bits(p.Z())};
    auto it = k.point.find(key);
    if (it == k.point.end()) {
        Kept g{0, false};
        g.own = certified_point_gap(s, p, g.gap) || own_point_gap(s, p, g.gap);
        it = k.point.emplace(key, g).first;
    }
    gap = it->second.gap;
    return it->second.own;
}

} // namespace kv
