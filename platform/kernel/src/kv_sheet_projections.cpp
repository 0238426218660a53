// Parameter-plane curves of a sheet's loop curves and the 3-D forms of SP-curves, kept for the
// surface they were last made on.
//
// Trimming a face tries its loops again and again at rising tolerances, each time on fresh
// copies of the same curves, and each try projected every curve onto the surface anew. A
// projection depends only on the curve's geometry, its range and the surface, never on the
// tolerance tried, so it is kept under a key of the curve's exact values and given again to a
// copy of the same curve. The loop builder's projections of 3-D curves onto the surface are kept
// here too: its tolerance search asks for the same piece at several tolerances, and a loop built
// again after a failed trim asks for the same pieces again.
// Curves of a kind the key does not spell out are projected each time.
// Only the projections onto the surface trimmed last are kept: another surface drops them, so
// one surface at most is held, and a face once trimmed drops them too, since its loops are not
// tried again.
//
// The 3-D forms of SP-curves are kept the same way: each try makes its loop's SP-curves again
// from the same parameter-plane curves on a copy of the same surface, and each was approximated
// anew although the answer depends on nothing but those two. The form made when a loop curve is
// first put on the surface is kept too, so the first try's copies take it.
//
// A try asks for the projections of its loop curves one at a time, but knows them all before it
// starts: keep_sheet_pieces_2d makes the first-time ones together on the pool's threads into the
// kept projections, and the try's own requests then find them kept. Pieces written down exact
// (on a B-surface whose map is affine) cost less than a task: they are made on the calling
// thread and kept with the others. What is kept says whether it is the exact curve, which the
// loop builder's projection asks after.
#include "kv_affine_patch.hpp"
#include "kv_face_integral.hpp"
#include "kv_geom_values.hpp"
#include "kv_model.hpp"
#include "kv_pool.hpp"
#include "kv_sheet_projections.hpp"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kv {

Handle(Geom2d_Curve) project_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                const Handle(Geom_Surface) & s, double &reached);
Handle(Geom2d_Curve) project_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                const Handle(Geom_Surface) & s, double &reached, bool &exact);
Handle(Geom2d_Curve) exact_project_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                      const Handle(Geom_Surface) & s, double &reached);
Handle(Geom_Curve) spcurve_3d(const Handle(Geom2d_Curve) & c2, const Handle(Geom_Surface) & s);

namespace {

void put(std::string &key, double x) { key.append(reinterpret_cast<const char *>(&x), sizeof x); }

void put(std::string &key, const gp_Pnt2d &p)
{
    put(key, p.X());
    put(key, p.Y());
}

// The values that fix a B-curve of the parameter plane, bit for bit.
void put_bcurve(std::string &key, const Geom2d_BSplineCurve &b)
{
    key += 'b';
    put(key, double(b.Degree()));
    put(key, double(b.IsPeriodic()));
    put(key, double(b.IsRational()));
    put(key, double(b.NbPoles()));
    for (int i = 1; i <= b.NbPoles(); i++) {
        put(key, b.Pole(i));
        put(key, b.IsRational() ? b.Weight(i) : 1.0);
    }
    put(key, double(b.NbKnots()));
    for (int i = 1; i <= b.NbKnots(); i++) {
        put(key, b.Knot(i));
        put(key, double(b.Multiplicity(i)));
    }
}

// Writes the range of a parameter-plane curve and the exact values of the curve it trims into
// key; false for another kind. The edge that an SP-curve's 3-D form is approximated from takes
// no more than these (a trimmed curve is put on it as the curve it trims, over the range), so a
// B-curve and a trim of it over the B-curve's own range are one key.
bool curve_2d_key(const Handle(Geom2d_Curve) & c, std::string &key)
{
    Handle(Geom2d_Curve) basis = c;
    for (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(basis); !t.IsNull();
         t = Handle(Geom2d_TrimmedCurve)::DownCast(basis))
        basis = t->BasisCurve();
    auto b = Handle(Geom2d_BSplineCurve)::DownCast(basis);
    if (b.IsNull()) return false;
    put(key, c->FirstParameter());
    put(key, c->LastParameter());
    put_bcurve(key, *b);
    return true;
}

// Writes the exact values that fix the curve into key; false for a curve of a kind whose values
// are not known.
bool curve_key(const Handle(Geom_Curve) & c, std::string &key)
{
    std::vector<uint64_t> words;
    if (!curve_values(c, words)) return false;
    key.append(reinterpret_cast<const char *>(words.data()), words.size() * sizeof(uint64_t));
    return true;
}

struct Projected {
    Handle(Geom2d_Curve) c2;
    double reached = 0;
    bool exact = false; // written down exact on a B-surface whose map is affine
};

// The piece's parameter-plane curve as project_2d makes it, with whether it is the exact one.
Projected projected(const Handle(Geom_Curve) & c, double t0, double t1,
                    const Handle(Geom_Surface) & s)
{
    Projected p;
    p.c2 = project_2d(c, t0, t1, s, p.reached, p.exact);
    return p;
}

struct Kept {
    Handle(Geom_Surface) surface; // held, so its address is not reused while its answers are
    std::unordered_map<std::string, Projected> found;
};

// Projections kept at most: a face asks for a few per try.
constexpr size_t KEPT_CAP = 256;

Kept &kept()
{
    // Destroyed at exit, so that nothing kept is left to the leak checker.
    static Kept k;
    return k;
}

// The store of projections made ready for the surface s: what was kept for another surface, or
// a store at its bound, is let go.
Kept &kept_for(const Handle(Geom_Surface) & s)
{
    Kept &k = kept();
    if (k.surface != s || k.found.size() >= KEPT_CAP) {
        k.found.clear();
        k.surface = s;
    }
    return k;
}

// The key a piece is kept under: its range and the curve's exact values; false for a curve of
// a kind whose values are not known.
bool piece_key(const Handle(Geom_Curve) & c, double t0, double t1, std::string &key)
{
    put(key, t0);
    put(key, t1);
    return curve_key(c, key);
}

// The 3-D forms of SP-curves on one surface.
struct KeptForms {
    Handle(Geom_Surface) surface; // held, so its address is not reused while its answers are
    std::unordered_map<std::string, Handle(Geom_Curve)> found;
};

KeptForms &kept_forms()
{
    static KeptForms k;
    return k;
}

} // namespace

// The 3-D form of an SP-curve, as spcurve_3d gives it, each caller with a copy of its own.
Handle(Geom_Curve) kept_spcurve_3d(const Handle(Geom2d_Curve) & c2, const Handle(Geom_Surface) & s)
{
    std::string key;
    if (!curve_2d_key(c2, key)) return spcurve_3d(c2, s);
    KeptForms &k = kept_forms();
    if (k.surface != s || k.found.size() >= KEPT_CAP) {
        k.found.clear();
        k.surface = s;
    }
    auto it = k.found.find(key);
    if (it == k.found.end()) {
        // On a B-surface whose map is affine the form is written down exact.
        Handle(Geom_Curve) form = affine_curve_3d(c2, s);
        if (form.IsNull()) form = spcurve_3d(c2, s);
        it = k.found.emplace(std::move(key), form).first;
    }
    if (it->second.IsNull()) return nullptr;
    return Handle(Geom_Curve)::DownCast(it->second->Copy());
}

// Lets go of every kept projection and 3-D form, with the surfaces they were kept for.
void drop_sheet_projections()
{
    kept() = {};
    kept_forms() = {};
}

// The number of projections and 3-D forms kept.
size_t sheet_projections_kept() { return kept().found.size() + kept_forms().found.size(); }

// The parameter-plane curve of [t0, t1] of a loop curve on the surface being trimmed, as
// project_2d gives it. What is handed out is a copy of its own: the caller may build it into a
// shape, and the kept curve must not change with it.
Handle(Geom2d_Curve) sheet_piece_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                    const Handle(Geom_Surface) & s, double &reached, bool &exact)
{
    std::string key;
    if (!piece_key(c, t0, t1, key)) {
        Projected p = projected(c, t0, t1, s);
        reached = p.reached;
        exact = p.exact;
        return p.c2;
    }
    Kept &k = kept_for(s);
    auto it = k.found.find(key);
    if (it == k.found.end()) it = k.found.emplace(std::move(key), projected(c, t0, t1, s)).first;
    reached = it->second.reached;
    exact = it->second.exact;
    if (it->second.c2.IsNull()) return nullptr;
    return Handle(Geom2d_Curve)::DownCast(it->second.c2->Copy());
}

Handle(Geom2d_Curve) sheet_piece_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                    const Handle(Geom_Surface) & s, double &reached)
{
    bool exact = false;
    return sheet_piece_2d(c, t0, t1, s, reached, exact);
}

// The first-time projections among the pieces, made on the pool's threads into the kept
// projections, so that sheet_piece_2d then gives each of them as it would have made it. Each
// task projects one piece with the library's own adaptors and approximation made inside it, and
// reads only the piece's curve and the surface, both of kinds that evaluation leaves unchanged;
// the store is read before and written after the tasks, on the calling thread, in the pieces'
// order. A piece whose projection threw or gave nothing is not kept, so that sheet_piece_2d
// makes it again as before. Nothing is done on one thread: the requests themselves project in
// their own order then.
void keep_sheet_pieces_2d(const std::vector<SheetPiece> &pieces, const Handle(Geom_Surface) & s)
{
    if (pool_threads() < 2 || s.IsNull() || !stateless(s)) return;
    struct Task {
        const SheetPiece *piece;
        std::string key;
        Projected made;
    };
    std::vector<Task> tasks, exact;
    {
        std::unordered_set<std::string> asked;
        const Kept &k = kept();
        const bool current = k.surface == s;
        for (const SheetPiece &p : pieces) {
            std::string key;
            if (p.curve.IsNull() || !stateless(p.curve) || !piece_key(p.curve, p.t0, p.t1, key))
                continue;
            if ((current && k.found.count(key)) || !asked.insert(key).second) continue;
            // A piece written down exact costs less than a task: it is made here, and kept
            // with the others, as its request would make it.
            Task t{&p, std::move(key), {}};
            t.made.c2 = exact_project_2d(p.curve, p.t0, p.t1, s, t.made.reached);
            t.made.exact = !t.made.c2.IsNull();
            (t.made.exact ? exact : tasks).push_back(std::move(t));
        }
    }
    // One alone gains nothing from the pool, and more than the store holds would not stay.
    if (tasks.size() < 2 || tasks.size() > KEPT_CAP) tasks.clear();
    if (tasks.size() + exact.size() > KEPT_CAP || tasks.size() + exact.size() == 0) return;
    const size_t threads = std::min<size_t>(tasks.size(), PROJECTING_THREADS);
    parallel_for(tasks.empty() ? 0 : threads, [&](size_t first) {
        for (size_t i = first; i < tasks.size(); i += threads) {
            Task &t = tasks[i];
            try {
                t.made.c2 = project_2d(t.piece->curve, t.piece->t0, t.piece->t1, s, t.made.reached);
            } catch (...) {
                t.made.c2.Nullify();
            }
        }
    });
    Kept &k = kept_for(s);
    if (k.found.size() + tasks.size() + exact.size() > KEPT_CAP) k.found.clear();
    for (std::vector<Task> *made : {&exact, &tasks})
        for (Task &t : *made)
            if (!t.made.c2.IsNull()) k.found.emplace(std::move(t.key), std::move(t.made));
}

} // namespace kv
