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
//
// A repair that measures many edges at once settles their first-time gaps on the pool before it
// measures (settle_gaps_ahead): each piece on a grid of its own, as curve_surface_gap would
// settle it, or on a surface found in closed form by the library's measure on searches of its
// own, given back by curve_surface_gap in its place while the repair lasts. The pieces are begun
// on the pool's helpers and the repair goes on at once, taking each piece when it asks for it
// (making it itself where no helper has begun it), so that it waits only for pieces it needs;
// the grids a settle holds at once stay within the points the grids kept may hold.
#include "kv_face_integral.hpp"
#include "kv_geom_values.hpp"
#include "kv_model.hpp"
#include "kv_pool.hpp"
#include "kv_seed_grid.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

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

KeptGaps &store()
{
    // Destroyed at exit, so that nothing the store holds is left to the leak checker.
    static KeptGaps k;
    return k;
}

bool full(const KeptGaps &k)
{
    return k.gap.size() >= GAP_CAP || k.point.size() >= GAP_CAP ||
           k.geometry.of_object.size() >= OBJECT_CAP;
}

KeptGaps &kept_gaps()
{
    KeptGaps &k = store();
    if (full(k)) k = KeptGaps();
    return k;
}

// The pieces of a settle begun on the pool's helpers while the repair goes on: the helpers
// take the pieces surface by surface, and a measure that asks for a piece no helper has begun
// makes it itself, on the calling thread, or else waits for the helper that makes it. Each
// piece is made on a copy of its surface's grid, as curve_surface_gap would make it on the grid
// kept; a grid is built by the first piece on its surface that finds it not built, and let go
// with the last. The grids a batch holds at once, with those it is building counted at the most
// a grid holds, stay within the points the grids kept may hold: a piece whose grid finds no
// room is left to curve_surface_gap, which measures it in turn to the same gap.
constexpr size_t NO_GRID = SIZE_MAX;

size_t most_points_ahead = 0; // grid points held at once by a settle, since the process started

struct GapBatch {
    enum : int { WAITING, RUNNING, DONE };
    std::vector<GapPiece> work;
    std::vector<GapPiece> alike; // pieces that take the gap of a piece of work: their keys' objects
    std::vector<size_t> on; // the grid of each piece (NO_GRID on a surface found in closed form)
    std::vector<Handle(Geom_Surface)> surfaces; // of each grid
    std::vector<SeedGrid> grids;
    std::vector<char> usable;   // of each grid once built: 1 usable, 2 none found, 0 failed
    std::vector<size_t> points; // of each grid once built, the points it holds
    std::vector<Kept> found;
    std::vector<char> done;     // of each piece once made: its task ended without a failure
    std::vector<char> measured; // of each piece made: its gap is the library\'s measure
    std::vector<size_t> order;  // the pieces in the order the helpers take them
    std::unique_ptr<std::atomic<int>[]> grid_state; // of each grid: WAITING, RUNNING or DONE
    std::unique_ptr<TaskState[]> state;             // of each piece
    std::unique_ptr<std::atomic<size_t>[]> left;    // of each grid, its pieces not yet made
    std::atomic<size_t> next{0};                    // the next of order to take
    std::atomic<bool> dropped{false};               // no piece not yet begun is made
    std::atomic<size_t> held{0}, most{0};           // grid points held now, and at most
    size_t after = 0; // the calling thread's: the pieces before it it has looked at
    std::unique_ptr<Begun> begun;

    ~GapBatch()
    {
        dropped = true;
        begun.reset(); // waits for the pieces begun
        // Read once no helper holds a grid more.
        most_points_ahead = std::max(most_points_ahead, most.load());
    }
    // Makes the next pieces no one has begun, on whichever thread.
    void take()
    {
        for (size_t taken; !dropped && (taken = next.fetch_add(1)) < order.size();)
            if (state[order[taken]].claim()) make(order[taken]);
    }
    // Whether piece i was made, making it here unless it is begun; else, until it is done, making
    // here the pieces after it that no one has begun (the repair asks for them next), and then
    // waiting for it: the calling thread's.
    bool finish(size_t i)
    {
        if (state[i].claim()) make(i);
        for (after = std::max(after, i + 1); !state[i].done() && after < work.size();)
            if (const size_t j = after++; state[j].claim()) make(j);
        state[i].wait_done();
        return done[i];
    }

    // Holds room for the points, if there is room for them.
    bool hold(size_t n)
    {
        for (size_t now = held.load(); now + n <= GRID_POINTS_KEPT;)
            if (held.compare_exchange_weak(now, now + n)) {
                for (size_t m = most.load();
                     m < now + n && !most.compare_exchange_weak(m, now + n);) {}
                return true;
            }
        return false;
    }

private:
    static bool claim(std::atomic<int> &s)
    {
        int waiting = WAITING;
        return s.compare_exchange_strong(waiting, RUNNING);
    }
    static void end(std::atomic<int> &s)
    {
        s.store(DONE);
        s.notify_all();
    }
    bool grid_ready(size_t g);
    void make(size_t i);
};

// Whether the grid of surface g is built (by this thread, where no one has begun it and there is
// room for it, else by the thread that has begun it); false where there is no room for it now.
bool GapBatch::grid_ready(size_t g)
{
    constexpr size_t MOST_POINTS = size_t(MOST_GRID_LINES) * MOST_GRID_LINES;
    for (;;) {
        if (grid_state[g].load() == DONE) return true;
        if (!claim(grid_state[g])) {
            grid_state[g].wait(RUNNING);
            continue;
        }
        if (!hold(MOST_POINTS)) {
            grid_state[g].store(WAITING);
            grid_state[g].notify_all();
            return false;
        }
        try {
            usable[g] = build_seed_grid(surfaces[g], grids[g]) ? 1 : 2;
        } catch (...) {
            usable[g] = 0; // measured on the calling thread, as without the pool
        }
        points[g] = grids[g].points.size();
        held -= MOST_POINTS - points[g];
        end(grid_state[g]);
        return true;
    }
}

void GapBatch::make(size_t i)
{
    const size_t g = on[i];
    if (g == NO_GRID) {
        // Found in closed form, where our own steps settle nothing: the library's measure, on
        // searches of its own.
        try {
            found[i].gap = measure_curve_surface_gap_alone(work[i].curve, work[i].surface,
                                                           work[i].a, work[i].b);
            measured[i] = done[i] = 1;
        } catch (...) {}
        return state[i].end();
    }
    if (grid_ready(g) && usable[g]) {
        try {
            Kept &f = found[i];
            if (usable[g] == 1) {
                // A copy of the grid, whose starts this piece alone adds to.
                const SeedGrid grid = grids[g];
                f.own = certified_curve_gap_on(grid, work[i].curve, work[i].a, work[i].b, f.gap) ||
                        own_curve_gap_on(grid, work[i].curve, work[i].a, work[i].b, f.gap);
            }
            done[i] = 1;
        } catch (...) {}
    }
    // The last piece on the grid lets it go: every other piece on it has copied it, or found no
    // room for it.
    if (left[g].fetch_sub(1) == 1 && grid_state[g].load() == DONE) {
        held -= points[g];
        grids[g] = SeedGrid();
    }
    state[i].end();
}

// The pieces begun ahead, by the very curve, surface and range (whose objects the batches hold),
// with the batch and the piece that makes each, and the pieces settled ahead since the process
// started.
struct Ahead {
    std::vector<std::unique_ptr<GapBatch>> batches;
    std::map<Key, std::pair<GapBatch *, size_t>> making;
    size_t settled = 0;
};

size_t measured_ahead = 0; // pieces of work begun on the pool, since the process started

Ahead &ahead()
{
    static Ahead a;
    return a;
}

uint64_t bits(double d)
{
    uint64_t w;
    memcpy(&w, &d, sizeof w);
    return w;
}

// A piece's own objects and range.
Key key_of(const GapPiece &p) { return Key{p.curve.get(), p.surface.get(), bits(p.a), bits(p.b)}; }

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
    bool own, measured = false;
    const Ahead &early = ahead();
    if (it != k.gap.end()) {
        // Kept but not our own steps' answer: they settled nothing for these values, and settle
        // nothing again (they depend on the values alone), so the library measures at once.
        own = false;
    } else if (auto made = early.making.find(Key{c.get(), s.get(), bits(a), bits(b)});
               made != early.making.end() && made->second.first->finish(made->second.second)) {
        const GapBatch &batch = *made->second.first;
        const size_t i = made->second.second;
        own = batch.found[i].own;
        gap = batch.found[i].gap;
        // The measure's searches made apart, the surface is noted among those searched as the
        // measure would have noted it.
        if ((measured = batch.measured[i])) note_searched(s);
    } else {
        own = certified_curve_gap(c, s, a, b, gap) || own_curve_gap(c, s, a, b, gap);
    }
    if (!own && !measured) gap = measure_curve_surface_gap(c, s, a, b);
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

namespace {

// The first surface the store knows with the values of each surface a settle asks about (null
// for none): the store does not change while a settle looks at it, and a face's surface comes
// with every edge of the face.
using KnownSurfaces = std::map<const Geom_Surface *, const Geom_Surface *>;

// Whether the store as it stands holds the piece: curve_surface_gap then gives its gap, or
// knows that our own steps settle nothing for it.
bool kept_now(const GapPiece &p, KnownSurfaces &known)
{
    const KeptGaps &k = store();
    if (full(k)) return false;
    auto [at, fresh] = known.emplace(p.surface.get(), nullptr);
    if (fresh) at->second = first_known_with_values(k.geometry, p.surface).get();
    if (!at->second) return false;
    const Handle(Geom_Curve) c = first_known_with_values(k.geometry, p.curve);
    return !c.IsNull() && k.gap.count(Key{c.get(), at->second, bits(p.a), bits(p.b)});
}

// Begins the pieces of a settle on the pool's helpers, and hands their keys (and those of the
// pieces alike to them) to curve_surface_gap, which takes each piece as it asks for it. Every
// piece counts as settled (one whose task fails, or whose grid finds no room, is measured in
// turn to the same gap).
void begin_ahead(std::vector<GapPiece> &work, const std::vector<size_t> &on,
                 std::vector<Handle(Geom_Surface)> &surfaces,
                 std::vector<std::pair<GapPiece, size_t>> &alike)
{
    Ahead &early = ahead();
    auto batch = std::make_unique<GapBatch>();
    GapBatch &b = *batch;
    const size_t n = work.size(), grids = surfaces.size();
    b.work = std::move(work);
    b.on = on;
    b.surfaces = std::move(surfaces);
    b.grids.resize(grids);
    b.usable.assign(grids, 0);
    b.points.assign(grids, 0);
    b.found.assign(n, Kept{0, false});
    b.done.assign(n, 0);
    b.measured.assign(n, 0);
    b.grid_state.reset(new std::atomic<int>[grids]);
    b.left.reset(new std::atomic<size_t>[grids]);
    for (size_t g = 0; g < grids; g++) {
        b.left[g] = 0;
        b.grid_state[g] = GapBatch::WAITING;
        // A copy of the grid kept, made here where there is room for it: the pool's threads
        // touch no store, and build the others (a grid is a function of its surface's values).
        const SeedGrid *kept = kept_seed_grid(b.surfaces[g]);
        if (kept && b.hold(kept->points.size())) {
            b.grids[g] = *kept;
            b.usable[g] = 1;
            b.points[g] = kept->points.size();
            b.grid_state[g] = GapBatch::DONE;
        }
    }
    b.state.reset(new TaskState[n]);
    std::vector<std::vector<size_t>> pieces_on(grids);
    for (size_t i = 0; i < n; i++) {
        if (b.on[i] == NO_GRID) continue;
        b.left[b.on[i]]++;
        pieces_on[b.on[i]].push_back(i);
    }
    // In the order met, a surface's pieces all at once where its first is met.
    for (size_t i = 0; i < n; i++)
        if (b.on[i] == NO_GRID)
            b.order.push_back(i);
        else if (pieces_on[b.on[i]].front() == i)
            b.order.insert(b.order.end(), pieces_on[b.on[i]].begin(), pieces_on[b.on[i]].end());
    for (size_t i = 0; i < n; i++)
        early.settled += early.making.emplace(key_of(b.work[i]), std::make_pair(&b, i)).second;
    for (const auto &[p, i] : alike)
        if (early.making.emplace(key_of(p), std::make_pair(&b, i)).second) {
            b.alike.push_back(p);
            early.settled++;
        }
    measured_ahead += n;
    // The helpers take the pieces surface by surface, in the order the repair meets them.
    const size_t helpers = pool_threads() > 1 ? std::min<size_t>(n, pool_threads() - 1) : 0;
    GapBatch *at = &b;
    b.begun = std::make_unique<Begun>(
        helpers, [at](size_t) { at->take(); }, helpers);
    early.batches.push_back(std::move(batch));
}

} // namespace

void settle_gaps_ahead(const std::vector<GapPiece> &pieces)
{
    // The pieces curve_surface_gap would settle or measure first, each once, of geometry the
    // pool's threads may read. Pieces of other objects with the values of
    // one met before are settled once: curve_surface_gap keeps a gap by the values, and its
    // steps give the same gap for the same values; such a piece takes the gap of the first.
    Ahead &early = ahead();
    std::vector<GapPiece> work;
    std::map<Key, size_t> seen; // by the first objects of the batch with the pieces' values
    SameValues met;
    std::vector<std::pair<GapPiece, size_t>> alike; // a piece, and the piece of work it takes
    std::map<const Geom_Surface *, size_t> grid_of;
    std::vector<Handle(Geom_Surface)> surfaces;
    std::vector<size_t> on;
    KnownSurfaces known;
    for (const GapPiece &p : pieces) {
        // The geometry must be safe to read from the pool's threads.
        if (p.curve.IsNull() || p.surface.IsNull() || !stateless(p.curve) || !stateless(p.surface))
            continue;
        const Key key = key_of(p);
        if (early.making.count(key) || kept_now(p, known)) continue;
        const Handle(Geom_Surface) surface = first_with_values(met, p.surface);
        const Key values{first_with_values(met, p.curve).get(), surface.get(), bits(p.a),
                         bits(p.b)};
        auto [first, fresh_values] = seen.emplace(values, work.size());
        if (!fresh_values) {
            // The very objects of the piece of work are that piece asked again; the first
            // objects met with the values need not be its own.
            if (key_of(work[first->second]) != key) alike.emplace_back(p, first->second);
            continue;
        }
        work.push_back(p);
        // Surfaces found in closed form need no grid.
        if (closed_form(surface)) {
            on.push_back(NO_GRID);
            continue;
        }
        // One grid for the surfaces with the same values: a grid holds the surface's points,
        // which are those of the first surface with the values.
        auto [at, fresh] = grid_of.emplace(surface.get(), surfaces.size());
        if (fresh) surfaces.push_back(surface);
        on.push_back(at->second);
    }
    if (!work.empty()) begin_ahead(work, on, surfaces, alike);
}

void drop_gaps_settled_ahead()
{
    Ahead &early = ahead();
    early.making.clear();
    early.batches.clear(); // waits for the pieces begun, and begins no more
}

size_t gaps_settled_ahead() { return ahead().settled; }

size_t gaps_measured_ahead() { return measured_ahead; }

size_t most_grid_points_settling() { return most_points_ahead; }

} // namespace kv
