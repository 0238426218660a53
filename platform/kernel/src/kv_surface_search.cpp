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
// only those of the surfaces searched last are held, within a count and a number of bytes. A
// grid made again is made at the precision of the surface's first, so that it gives the same
// answers as the grid let go.
#include "kv_model.hpp"
#include "kv_seed_grid.hpp"

#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Surface.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The address or thread checker's own count of the bytes its allocator hands out (its
// allocator fills no mallinfo2).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {
bool seeded_search_never_steps(const Handle(Geom_Surface) & s);
bool surface_foot(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv, double &u,
                  double &v, double &dist);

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

// The library's surface analysis, telling whether it has made its search grid yet.
struct Analysis : ShapeAnalysis_Surface {
    using ShapeAnalysis_Surface::ShapeAnalysis_Surface;
    bool grid_made() const { return myExtOK; }
};

struct Searched {
    Handle(Geom_Surface) surface;
    Handle(Analysis) analysis;
    // The precision at which the surface's first analysis made its grid (0 while none has, or
    // when its analysis was pushed out by the count), and the bytes the grid of its current
    // analysis takes (0 while it has none).
    double grid_precision = 0;
    size_t grid_bytes = 0;
    bool gridded = false;    // its current analysis has made its grid
    bool closed = false;     // its points are found in closed form, without a grid
    bool whole_only = false; // its seeded searches always search the whole surface
    // Its analysis was asked at another precision than the gap measures' (the grid's margins
    // come from the precision of the first whole search the analysis makes), and some answer
    // kept here came from an analysis so asked.
    bool tainted = false;
    // Knots along u and along v of a B-surface with a corner along a knot line (C0 that way):
    // the library's local search from a seed within its confusion length of one of them
    // searches the whole surface.
    std::vector<double> corner_knots[2];
    std::unordered_map<Asked, Found, AskedHash> found;
};

// Answers kept per surface at most: a surface asked about more often starts its list again.
constexpr size_t FOUND_CAP = 1 << 16;

// Surfaces whose analysis is held at once, of those searched over a grid and of those searched
// in closed form. A grid takes half a megabyte to a few, and the answers kept make the grid of a
// surface seldom needed again once its points have been searched for; a closed-form analysis
// is small, and grids held no longer push it out. The grids held take at most GRID_BYTES
// together, but for the grid of the surface searched last, which is held whatever its size: a
// megabyte, as a grid let go for the bytes is made again at its first precision and seldom
// needed, while the grids held stand on top of the body check's own peak of memory.
constexpr size_t GRID_CAP = 4, CLOSED_CAP = 12;
size_t GRID_BYTES = 1 << 20;

struct Searches {
    int32_t body = 0;
    std::unordered_map<const Geom_Surface *, Searched> kept;
    // Those of kept with an analysis, the least recent first: searched over a grid, and in
    // closed form.
    std::vector<Searched *> holding[2];
    size_t grid_bytes = 0; // taken by the grids held
    int32_t grids_made = 0;
};

// The searches of a measure made on a thread of the pool, apart from the searches kept
// (measure_curve_surface_gap_alone); null elsewhere.
thread_local Searches *searches_apart = nullptr;

Searches &searches()
{
    // Destroyed at exit, so that nothing the searches hold is left to the leak checker.
    static Searches s;
    return searches_apart ? *searches_apart : s;
}

// The knots of a B-surface along each direction in which it is only C0 (none in the others),
// as the library's local search tells them.
void corner_knots(const Handle(Geom_Surface) & s, std::vector<double> *knots)
{
    GeomAdaptor_Surface a(s);
    if (a.GetType() != GeomAbs_BSplineSurface) return;
    const Handle(Geom_BSplineSurface) &b = a.BSpline();
    if (a.UContinuity() == GeomAbs_C0)
        for (int k = b->FirstUKnotIndex(); k <= b->LastUKnotIndex(); k++)
            knots[0].push_back(b->UKnot(k));
    if (a.VContinuity() == GeomAbs_C0)
        for (int k = b->FirstVKnotIndex(); k <= b->LastVKnotIndex(); k++)
            knots[1].push_back(b->VKnot(k));
}

// Whether the library's local search from (u, v) starts no step: the seed lies within the
// confusion length of a corner knot along u or along v.
bool at_corner_knot(const Searched &c, double u, double v)
{
    for (double k : c.corner_knots[0])
        if (std::abs(k - u) < Precision::Confusion()) return true;
    for (double k : c.corner_knots[1])
        if (std::abs(k - v) < Precision::Confusion()) return true;
    return false;
}

// Surfaces kept at most between two bodies (searches made outside any body's build add up).
constexpr size_t SURFACE_CAP = 1024;

// Lets go of every searched surface, its analysis and its answers.
void drop_all(Searches &s)
{
    s.kept.clear();
    for (auto &h : s.holding) h.clear();
    s.grid_bytes = 0;
}

Searched &searched(const Handle(Geom_Surface) & s)
{
    auto &kept = searches().kept;
    if (kept.size() >= SURFACE_CAP && !kept.count(s.get())) drop_all(searches());
    Searched &c = kept[s.get()];
    if (c.surface.IsNull()) {
        c.surface = s;
        c.closed = closed_form(s);
        c.whole_only = seeded_search_never_steps(s);
        corner_knots(s, c.corner_knots);
    }
    return c;
}

// Lets go of the analysis of a searched surface, and of its grid; one made again makes its grid
// as this one did.
void let_go(Searched &c)
{
    c.analysis.Nullify();
    searches().grid_bytes -= c.grid_bytes;
    c.grid_bytes = 0;
    c.gridded = false;
}

// The analysis of a searched surface, made again if it was let go.
Analysis &analysis_of(Searched &c)
{
    std::vector<Searched *> &h = searches().holding[c.closed];
    if (!c.analysis.IsNull()) {
        auto it = std::find(h.begin(), h.end(), &c);
        if (it != h.end()) std::rotate(it, it + 1, h.end());
        return *c.analysis;
    }
    if (h.size() >= (c.closed ? CLOSED_CAP : GRID_CAP)) {
        // Pushed out by the count, an analysis starts afresh when it is made again.
        let_go(*h.front());
        h.front()->grid_precision = 0;
        h.erase(h.begin());
    }
    c.analysis = new Analysis(c.surface);
    h.push_back(&c);
    return *c.analysis;
}

// Bytes of the heap in use.
size_t heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// Notes the grid the surface's analysis made while asked at the precision, with the bytes it
// takes, and lets go of the least recent other grids beyond GRID_BYTES.
void grid_made(Searched &c, double precision, size_t bytes)
{
    Searches &s = searches();
    c.gridded = true;
    if (c.grid_precision == 0) c.grid_precision = precision;
    c.grid_bytes = bytes;
    s.grid_bytes += bytes;
    s.grids_made++;
    std::vector<Searched *> &h = s.holding[0];
    for (size_t i = 0; s.grid_bytes > GRID_BYTES && i < h.size();) {
        if (h[i] == &c) {
            i++;
            continue;
        }
        let_go(*h[i]);
        h.erase(h.begin() + long(i));
    }
}

// The precision the library searches at when the gap measures ask within ON_SURFACE.
constexpr double PLAIN = ON_SURFACE / 2;

// Notes that the analysis of a searched surface is asked at the precision: an answer from a grid
// whose margins may have come from another precision depends on what the analysis was asked
// before. Points on analytic surfaces are found in closed form, whatever was asked before.
void asked_at(Searched &c, double precision)
{
    if (!c.closed && precision != PLAIN) c.tainted = true;
}

// Makes the grid of an analysis made again at the precision of the surface's first grid, as a
// search of p.
void grid_as_first(Searched &c, const gp_Pnt &p)
{
    asked_at(c, c.grid_precision);
    c.analysis->ValueOfUV(p, c.grid_precision);
}

// What ask gives when it asks the analysis of a searched surface about p at the precision; ask
// searches the whole surface, and so makes the grid, when whole is set. An analysis made again
// after its grid was let go makes its grid at the precision of the surface's first grid: before
// a whole search at another precision; after a local search that made it at another, by a new
// analysis asked again (a search that makes no grid gives the same answer whatever grid its
// analysis holds).
template <class Ask>
gp_Pnt2d ask_at(Searched &c, double precision, const gp_Pnt &p, bool whole, Ask ask)
{
    Analysis &a = analysis_of(c);
    const bool measured = !c.gridded && !c.closed;
    const bool other = c.grid_precision != 0 && precision != c.grid_precision;
    const size_t before = measured ? heap_in_use() : 0;
    if (measured && other && whole) grid_as_first(c, p);
    asked_at(c, precision);
    gp_Pnt2d uv = ask(a);
    if (c.gridded || !a.grid_made()) return uv;
    if (other && !whole) {
        c.analysis = new Analysis(c.surface);
        grid_as_first(c, p);
        uv = ask(*c.analysis);
    }
    const size_t after = measured ? heap_in_use() : 0;
    grid_made(c, precision, after > before ? after - before : 0);
    return uv;
}

// Each search is a function of what it is asked alone: its answer is kept and given again.
// SEEDLESS is a local search on a surface whose local searches are all whole-surface ones.
enum Kind { WHOLE = 1, NEAR, SEEDLESS };

// Keeps an answer for what was asked.
void keep(Searched &c, const Asked &key, const Found &f)
{
    if (c.found.size() >= FOUND_CAP) c.found.clear();
    c.found.emplace(key, f);
}

// The whole-surface search.
Found whole(Searched &c, const gp_Pnt &p, double precision)
{
    gp_Pnt2d uv =
        ask_at(c, precision, p, true, [&](Analysis &a) { return a.ValueOfUV(p, precision); });
    return {uv.X(), uv.Y(), c.analysis->Gap()};
}

// A local search that comes down to the library's whole-surface search at the precision: the
// point found is that search's, kept as its answer (the gap measures search the whole surface
// again for the samples they refine), and its distance is measured as the local search does.
Found whole_for_local(Searched &c, const gp_Pnt &p, double precision)
{
    Asked key{double(WHOLE), p.X(), p.Y(), p.Z(), precision, 0, 0};
    auto it = c.found.find(key);
    Found f = it != c.found.end() ? it->second : whole(c, p, precision);
    if (it == c.found.end()) keep(c, key, f);
    return {f.u, f.v, c.surface->Value(f.u, f.v).Distance(p)};
}

// A sample whose local foot lies this much closer than the largest searched gap cannot be the
// largest: the whole search finds the nearest point of the surface, never one much farther.
constexpr double BELOW_TOP = 1e-3;

// The local search from (su, sv): the library keeps its own answer unless it leaves p farther
// than within by more than its confusion length (1e-7) or its steps cannot start, and then
// searches the whole surface.
// Asked whether p lies within a tolerance of a surface whose local searches all search the whole
// surface, whatever their seed, a point of the surface that our own steps find well within it
// is taken as it is: the whole search finds one at least as near, so the answer is the same.
// (Elsewhere the library's local answers depend on their seeds, and the seeds on the answers
// before; and the gap measures, which ask within ON_SURFACE, read the distances themselves.)
Found near(Searched &c, const gp_Pnt &p, double su, double sv, double within)
{
    double fu, fv, gap;
    if (c.whole_only && within > ON_SURFACE && surface_foot(c.surface, p, su, sv, fu, fv, gap) &&
        gap <= within * (1 - BELOW_TOP))
        return {fu, fv, gap};
    // From a seed on a corner knot line the library searches the whole surface at once.
    if (at_corner_knot(c, su, sv)) return whole_for_local(c, p, within / 2);
    gp_Pnt2d uv = ask_at(c, within / 2, p, false, [&](Analysis &a) {
        return a.NextValueOfUV(gp_Pnt2d(su, sv), p, within / 2, within);
    });
    return {uv.X(), uv.Y(), c.surface->Value(uv.X(), uv.Y()).Distance(p)};
}

// What a local search from any seed gives on a surface whose local searches never step.
Found seedless(Searched &c, const gp_Pnt &p, double within)
{
    return whole_for_local(c, p, within / 2);
}

Found search(const Handle(Geom_Surface) & s, Kind kind, const gp_Pnt &p, double precision,
             double su = 0, double sv = 0)
{
    Searched &c = searched(s);
    Asked key{double(kind), p.X(), p.Y(), p.Z(), precision, su, sv};
    auto it = c.found.find(key);
    if (it != c.found.end()) return it->second;
    Found f = kind == WHOLE  ? whole(c, p, precision)
              : kind == NEAR ? near(c, p, su, sv, precision)
                             : seedless(c, p, precision);
    keep(c, key, f);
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

void note_searched(const Handle(Geom_Surface) & s) { searched(s); }

double measure_curve_surface_gap_alone(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                                       double a, double b)
{
    Searches apart;
    struct Back {
        Searches *was;
        ~Back() { searches_apart = was; }
    } back{std::exchange(searches_apart, &apart)};
    return measure_curve_surface_gap(c, s, a, b);
}

void surface_searches_for(int32_t body)
{
    Searches &s = searches();
    if (s.body == body) return;
    drop_all(s);
    s.body = body;
}

void surface_grids_let_go()
{
    seed_grids_let_go();
    Searches &s = searches();
    for (Searched *c : s.holding[0]) let_go(*c);
    s.holding[0].clear();
}

// The grids held now, the bytes they take, and the grids made since the process started.
void surface_grids(int32_t &held, size_t &bytes, int32_t &made)
{
    const Searches &s = searches();
    held = 0;
    for (const Searched *c : s.holding[0]) held += c->gridded;
    bytes = s.grid_bytes;
    made = s.grids_made;
}

// Sets the bytes the grids held may take together, and gives the bound it replaces.
size_t surface_grid_bytes(size_t bound)
{
    std::swap(GRID_BYTES, bound);
    return bound;
}

// Whether every answer kept for the surface came from an analysis asked only at the gap
// measures' precision, so that searching the same points again on a surface with its values
// gives them again.
bool surface_answers_plain(const Handle(Geom_Surface) & s)
{
    auto it = searches().kept.find(s.get());
    return it == searches().kept.end() || !it->second.tainted;
}

// Surface parameters of a point near the surface (closed form on analytic surfaces).
bool surface_uv(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &u, double &v, double &dist)
{
    return answer(search(s, WHOLE, p, 1e-9), u, v, dist);
}

// Surface parameters of a point found by a local search from the parameters of a point near it
// (a neighbour along the same edge or face), without the whole surface's search grid where the
// library's local steps converge; a point they leave farther than within (by more than the
// library's 1e-7 confusion length), or where they cannot start, is searched for over the whole
// surface.
bool surface_uv_near(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv,
                     double within, double &u, double &v, double &dist)
{
    return answer(search(s, NEAR, p, within, su, sv), u, v, dist);
}

namespace {

// Seeded gaps on a surface whose local searches all search the whole surface, and so give the
// same answer from any seed: the samples whose local foot leaves them clearly below the largest
// gap searched (by BELOW_TOP and ON_SURFACE, over which the whole search's own round-off never
// goes) are given their foot's distance, below the largest; every other sample, and the largest
// one's neighbours, is searched, so the largest, where it lies and its neighbours come out as
// searching every sample gives them.
void top_point_gaps(const Handle(Geom_Surface) & s, const gp_Pnt *p, int n, double *d)
{
    std::vector<double> foot(n + 1, HUGE_VAL);
    std::vector<int> order;
    std::vector<char> settled(n + 1, 0); // d holds its answer
    double u, v, fu, fv;
    surface_uv(s, p[0], u, v, d[0]);
    settled[0] = 1;
    for (int i = 1; i <= n; i++) {
        if (surface_foot(s, p[i], u, v, fu, fv, foot[i])) {
            u = fu;
            v = fv;
        }
        d[i] = foot[i];
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return foot[x] > foot[y]; });
    auto exact = [&](int i) {
        d[i] = search(s, SEEDLESS, p[i], ON_SURFACE).gap;
        settled[i] = 1;
    };
    double top = d[0];
    for (int i : order) {
        if (foot[i] < top * (1 - BELOW_TOP) - ON_SURFACE) break;
        exact(i);
        top = std::max(top, d[i]);
    }
    // The largest and its neighbours are searched (again, should a neighbour come out larger).
    for (int at = -1; at != int(std::max_element(d, d + n + 1) - d);) {
        at = int(std::max_element(d, d + n + 1) - d);
        for (int i : {at - 1, at + 1})
            if (i > 0 && i <= n && !settled[i]) exact(i);
    }
}

} // namespace

void curve_point_gaps(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                      double b, int n, bool seeded, double *d)
{
    std::vector<gp_Pnt> p(n + 1);
    for (int i = 0; i <= n; i++) p[i] = c->Value(a + (b - a) * i / n);
    if (seeded && searched(s).whole_only) return top_point_gaps(s, p.data(), n, d);
    double u = 0, v = 0;
    for (int i = 0; i <= n; i++) {
        if (i > 0 && seeded)
            surface_uv_near(s, p[i], u, v, ON_SURFACE, u, v, d[i]);
        else
            surface_uv(s, p[i], u, v, d[i]);
    }
}

} // namespace kv
