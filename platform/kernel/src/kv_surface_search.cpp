// Surface parameters of points: the whole-surface search, the local search from a point near it,
// and what both keep between calls.
//
// The analysis of a surface keeps the search grid it builds on its first whole-surface search,
// and the points already searched for with what was found. A body check and every stage of a
// repair project the same points onto the surfaces of its faces again and again, so each is
// searched for once. The model never changes a surface object in place (an edit makes a new
// one), so what was found stays good for as long as its surface lives; each entry holds its
// surface, so a surface's address is never reused while it is kept. Answers are kept for the
// surfaces of one body at a time, dropped when the next body is built; the grids are large, and
// only those of the surfaces searched last are held.
#include "kv_model.hpp"

#include <GeomAdaptor_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {

// What a search was asked, bit for bit: its kind, the point, the precision and the seed.
struct Asked {
    double kind, x, y, z, precision, su, sv;
    bool operator==(const Asked &o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

struct AskedHash {
    size_t operator()(const Asked &a) const
    {
        uint64_t bits[7], h = 1469598103934665603ull;
        memcpy(bits, &a, sizeof bits);
        for (uint64_t b : bits) h = (h ^ b) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }
};

struct Found {
    double u, v, gap;
};

struct Searched {
    Handle(Geom_Surface) surface;
    Handle(ShapeAnalysis_Surface) analysis;
    bool closed = false; // its points are found in closed form, without a grid
    std::unordered_map<Asked, Found, AskedHash> found;
};

// Answers kept per surface at most: a surface asked about more often starts its list again.
constexpr size_t FOUND_CAP = 1 << 16;

// Surfaces whose analysis is held at once, of those searched over a grid and of those searched
// in closed form. A grid takes one to a few megabytes, and the answers kept make the grid of a
// surface seldom needed again once its points have been searched for; a closed-form analysis
// is small, and grids held no longer push it out.
constexpr size_t GRID_CAP = 4, CLOSED_CAP = 12;

struct Searches {
    int32_t body = 0;
    std::unordered_map<const Geom_Surface *, Searched> kept;
    // Those of kept with an analysis, the least recent first: searched over a grid, and in
    // closed form.
    std::vector<Searched *> holding[2];
};

Searches &searches()
{
    // Destroyed at exit, so that nothing the searches hold is left to the leak checker.
    static Searches s;
    return s;
}

// Whether the surface's points are found in closed form, with no search grid.
bool closed_form(const Handle(Geom_Surface) & s)
{
    switch (GeomAdaptor_Surface(s).GetType()) {
        case GeomAbs_Plane:
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
        case GeomAbs_Sphere:
        case GeomAbs_Torus: return true;
        default: return false;
    }
}

// Surfaces kept at most between two bodies (searches made outside any body's build add up).
constexpr size_t SURFACE_CAP = 1024;

Searched &searched(const Handle(Geom_Surface) & s)
{
    auto &kept = searches().kept;
    if (kept.size() >= SURFACE_CAP && !kept.count(s.get())) {
        kept.clear();
        for (auto &h : searches().holding) h.clear();
    }
    Searched &c = kept[s.get()];
    if (c.surface.IsNull()) {
        c.surface = s;
        c.closed = closed_form(s);
    }
    return c;
}

// The analysis of a searched surface, made again if it was let go.
ShapeAnalysis_Surface &analysis_of(Searched &c)
{
    std::vector<Searched *> &h = searches().holding[c.closed];
    if (!c.analysis.IsNull()) {
        auto it = std::find(h.begin(), h.end(), &c);
        if (it != h.end()) std::rotate(it, it + 1, h.end());
        return *c.analysis;
    }
    if (h.size() >= (c.closed ? CLOSED_CAP : GRID_CAP)) {
        h.front()->analysis.Nullify();
        h.erase(h.begin());
    }
    c.analysis = new ShapeAnalysis_Surface(c.surface);
    h.push_back(&c);
    return *c.analysis;
}

// Each search is a function of what it is asked alone: its answer is kept and given again.
enum Kind { WHOLE = 1, NEAR };

// The whole-surface search.
Found whole(Searched &c, const gp_Pnt &p, double precision)
{
    ShapeAnalysis_Surface &a = analysis_of(c);
    gp_Pnt2d uv = a.ValueOfUV(p, precision);
    return {uv.X(), uv.Y(), a.Gap()};
}

// The local search from (su, sv), the whole surface's when it leaves p farther than within.
Found near(Searched &c, const gp_Pnt &p, double su, double sv, double within)
{
    gp_Pnt2d uv = analysis_of(c).NextValueOfUV(gp_Pnt2d(su, sv), p, within / 2, within);
    return {uv.X(), uv.Y(), c.surface->Value(uv.X(), uv.Y()).Distance(p)};
}

Found search(const Handle(Geom_Surface) & s, Kind kind, const gp_Pnt &p, double precision,
             double su = 0, double sv = 0)
{
    Searched &c = searched(s);
    Asked key{double(kind), p.X(), p.Y(), p.Z(), precision, su, sv};
    auto it = c.found.find(key);
    if (it != c.found.end()) return it->second;
    Found f = kind == WHOLE ? whole(c, p, precision) : near(c, p, su, sv, precision);
    if (c.found.size() >= FOUND_CAP) c.found.clear();
    c.found.emplace(key, f);
    return f;
}

// Hands an answer out as the callers take it.
bool answer(const Found &f, double &u, double &v, double &dist)
{
    u = f.u;
    v = f.v;
    dist = f.gap;
    return true;
}

} // namespace

void surface_searches_for(int32_t body)
{
    Searches &s = searches();
    if (s.body == body) return;
    s.kept.clear();
    for (auto &h : s.holding) h.clear();
    s.body = body;
}

// Surface parameters of a point near the surface (closed form on analytic surfaces).
bool surface_uv(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &u, double &v, double &dist)
{
    return answer(search(s, WHOLE, p, 1e-9), u, v, dist);
}

// Surface parameters of a point found by a local search from the parameters of a point near it
// (a neighbour along the same edge or face), without the whole surface's search grid. A point
// the local search leaves farther than within from the surface is searched for over the whole
// surface, so whether a point lies within that distance is told as surface_uv tells it.
bool surface_uv_near(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv,
                     double within, double &u, double &v, double &dist)
{
    return answer(search(s, NEAR, p, within, su, sv), u, v, dist);
}

void curve_point_gaps(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                      double b, int n, bool seeded, double *d)
{
    double u = 0, v = 0;
    for (int i = 0; i <= n; i++) {
        const gp_Pnt p = c->Value(a + (b - a) * i / n);
        if (i > 0 && seeded)
            surface_uv_near(s, p, u, v, ON_SURFACE, u, v, d[i]);
        else
            surface_uv(s, p, u, v, d[i]);
    }
}

} // namespace kv
