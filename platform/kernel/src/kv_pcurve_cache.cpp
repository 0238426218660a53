// Parameter-space curves made by projecting an edge's curve onto a face's surface (or written down
// in closed form where the curve lies on the surface in one of its own families), kept by what
// they were made from. A body's shape is built again for every check of the staged repair,
// and most of its edges and faces come out of a repair pass as they went in: their curves are
// projected once. A key takes its curve and surface as the first objects met in the body's store
// with their values: the faces that lie on one surface each get a surface object of their own,
// and an edge between two of them is projected once for both. The model never changes a curve or
// surface object in place, and the store holds every object it has met, so an address in a key
// always means the same values.
// A projection reads the edge's curve and range and its vertices' tolerances, never the edge's
// own tolerance, which a repair pass often raises: it is kept whatever that tolerance is, unless
// it also gave the edge a new curve, which it may do differently at another tolerance.
// With threads, the first-time projections a body's builds will ask for are begun ahead on the
// pool's helpers (project_ahead), and each request takes its own when it comes, making it or
// waiting for it if it is not done yet: the calling thread goes on with the faces whose
// projections are done while the others are still being made.
#include "kv_face_integral.hpp"
#include "kv_geom_values.hpp"
#include "kv_model.hpp"
#include "kv_pcurve_scaled.hpp"
#include "kv_pool.hpp"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopoDS_Face.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <atomic>
#include <memory>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace kv {

namespace {

// The curve and surface, the seam flag, and the numbers of the edge the projection reads: its
// range, and its vertices' points and tolerances.
using Key = std::tuple<const Geom_Curve *, const Geom_Surface *, bool, std::vector<double>>;

struct Projection {
    Handle(Geom_Curve) curve;
    Handle(Geom_Surface) surface;
    Handle(Geom2d_Curve) forward, reversed; // reversed only for a seam
    double first = 0, last = 0;
    double raised_to = 0;                            // the edge's tolerance, where it raised it
    bool same_parameter = false, same_range = false; // the edge's flags after it
    bool new_curve = false;                          // it gave the edge another curve or range
};

// A projection in millimetres made ahead is kept by the values of the curve and surface and the
// edge's numbers, as the stores that give the keys above are filled only by the requests.
using AheadKey = std::tuple<std::vector<uint64_t>, std::vector<uint64_t>, std::vector<double>>;

// What a projection in place reads of the edge itself, besides its curve and vertices: the
// tolerance it may raise and the flags it may clear. A projection in place made ahead is kept
// with these among the edge's numbers.
struct EdgeState {
    double tolerance = 0;
    bool same_parameter = false, same_range = false;
    void add_to(std::vector<double> &numbers) const
    {
        numbers.insert(numbers.end(), {tolerance, double(same_parameter), double(same_range)});
    }
};

// A projection made ahead, with all it reads.
struct Job {
    AheadKey key;
    ScaledInput in;
    Handle(Geom_Surface) surface;
    Handle(Geom_Surface) own; // the run's copy of a surface that evaluates through an adaptor
    bool in_place = false;    // else in millimetres
    EdgeState state;          // for one in place
    ScaledProjection out;
    bool made = false;
    double work = 0; // the measure of one in millimetres
};

// The projections of one call for them ahead, made on the pool's helpers while the calling
// thread goes on with its build and what follows it: the helpers take the runs costliest
// first, and a request whose run no helper has begun yet makes that run itself, on the calling
// thread, or else waits for the helper that makes it. Each run ends with its jobs' results.
struct AheadBatch {
    std::vector<Job> jobs;
    std::vector<size_t> runs;           // where each run starts, and the end
    std::vector<size_t> run_of;         // the run of each job
    std::vector<size_t> order;          // the runs in the order the helpers take them
    std::unique_ptr<TaskState[]> state; // of each run
    std::atomic<size_t> next{0};        // the next of order to take
    std::atomic<size_t> runs_done{0};
    std::atomic<bool> dropped{false}; // no run not yet begun is made
    size_t helpers = 0;
    std::unique_ptr<Begun> begun;

    ~AheadBatch()
    {
        dropped = true;
        begun.reset(); // waits for the runs begun
    }
    bool all_done() const { return runs_done.load() + 1 == runs.size(); }
    // Makes the next runs no one has begun, on whichever thread.
    void take_runs()
    {
        for (size_t taken; !dropped && (taken = next.fetch_add(1)) < order.size();)
            if (state[order[taken]].claim()) make(order[taken]);
    }
    // Makes run r here unless it is begun; else, until it is done, makes here the runs the
    // build asked for that no one has begun, and then waits for it: the calling thread's.
    void finish(size_t r)
    {
        if (state[r].claim()) return make(r);
        while (!state[r].done() && asked_next < asked.size())
            if (const size_t q = asked[asked_next++]; state[q].claim()) make(q);
        state[r].wait_done();
    }
    std::vector<size_t> asked; // the runs of the build that asked for projections last
    size_t asked_next = 0;

private:
    void make(size_t r);
};

// The projections of one body. Those that gave their edge a new curve are kept by the edge's
// tolerance as well.
struct Projections {
    std::map<Key, Projection> kept;
    std::map<std::pair<Key, double>, Projection> kept_by_tolerance;
    SameValues geometry; // the objects the keys take for the curves and surfaces met
    std::map<AheadKey, ScaledProjection> ahead; // made ahead of the builds that ask for them
    std::map<AheadKey, ScaledProjection> ahead_in_place; // the same, of projections in place
    // The batches still being made ahead, and the jobs of theirs no request has taken yet by
    // key: a batch's results that no request took go among those above once it has ended.
    std::vector<std::unique_ptr<AheadBatch>> batches;
    std::map<AheadKey, std::pair<AheadBatch *, size_t>> making[2]; // in millimetres, in place
    bool looked_ahead = false; // at the body's first build of some faces, or before it
};

// The precision of projections in millimetres.
constexpr double SCALED_PRECISION = 1e-10;

// How many projections onto one surface a thread making projections ahead makes one after
// another at the most.
constexpr size_t RUN = 4;

// The measure of the projections in millimetres (see work_in_millimetres) that each thread of a
// batch takes: some 40 ms of them (a unit is about 10 us). A batch takes a thread for each such
// share, PROJECTING_THREADS at the least and LONG_BATCH_THREADS at the most. A thread that
// projects keeps some of its memory after the batch, which adds to the import's later peak:
// only a long batch, where a thread more saves tens of milliseconds, takes one.
constexpr double LONG_SHARE = 4000;
constexpr unsigned LONG_BATCH_THREADS = 4;

// The projections of every body still alive: a file's bodies are checked one after another and
// saved together at the end, and the save builds each body's shape again. A body's store goes
// when the body does; past the cap, building another body drops the stores of the others.
struct Stores {
    int32_t body = 0;
    std::map<int32_t, Projections> of_body;
};

// How many projections the bodies other than the one being built may keep between them.
constexpr size_t KEPT_ELSEWHERE = 20000;

Stores &stores()
{
    static Stores s;
    return s;
}

Projections &projections()
{
    Stores &s = stores();
    return s.of_body[s.body];
}

// Gives the edge its closed-form curve on the face (both sides, for a seam) where it has one.
bool closed_form(const TopoDS_Edge &fwd, const TopoDS_Face &F, const Handle(Geom_Curve) & c,
                 double a, double b, const Handle(Geom_Surface) & surface, bool seam)
{
    Handle(Geom2d_Curve) pc = closed_form_pcurve(c, a, b, surface);
    if (pc.IsNull()) return false;
    BRep_Builder B;
    if (seam) {
        Handle(Geom2d_Curve) other = other_side_of_seam(surface, pc, a, b);
        if (other.IsNull()) return false;
        B.UpdateEdge(fwd, pc, other, F, 0.0);
    } else {
        B.UpdateEdge(fwd, pc, F, 0.0);
    }
    B.Range(fwd, F, a, b);
    return true;
}

} // namespace

void projected_pcurves_for(int32_t body)
{
    Stores &s = stores();
    if (s.body == body) return;
    // What was made ahead for one body is for the builds that follow: another body's build
    // drops it.
    if (auto it = s.of_body.find(s.body); it != s.of_body.end()) {
        it->second.ahead.clear();
        it->second.ahead_in_place.clear();
        for (auto &m : it->second.making) m.clear();
        it->second.batches.clear(); // lets the runs begun end, and makes no more
    }
    s.body = body;
    drop_projection_analyses();
    size_t elsewhere = 0;
    for (auto it = s.of_body.begin(); it != s.of_body.end();) {
        if (it->first != body && !get(it->first, VK_CLASS_BODY)) {
            it = s.of_body.erase(it);
            continue;
        }
        if (it->first != body)
            elsewhere += it->second.kept.size() + it->second.kept_by_tolerance.size();
        ++it;
    }
    if (elsewhere <= KEPT_ELSEWHERE) return;
    for (auto it = s.of_body.begin(); it != s.of_body.end();)
        it = it->first == body ? std::next(it) : s.of_body.erase(it);
}

namespace {

// Gives the edge the curves and flags a projection left on it before. A projection made from
// other objects with the same values hands out copies of its curves, as a projection of its
// own would have given curves of its own.
void replay(const TopoDS_Edge &fwd, const TopoDS_Face &F, const Projection &pr,
            const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & surface)
{
    if (pr.forward.IsNull()) return; // nothing came of the projection
    const bool own = pr.curve == c && pr.surface == surface;
    auto given = [own](const Handle(Geom2d_Curve) & pc) {
        return own || pc.IsNull() ? pc : Handle(Geom2d_Curve)::DownCast(pc->Copy());
    };
    BRep_Builder B;
    if (!pr.reversed.IsNull())
        B.UpdateEdge(fwd, given(pr.forward), given(pr.reversed), F, 0.0);
    else
        B.UpdateEdge(fwd, given(pr.forward), F, 0.0);
    B.Range(fwd, F, pr.first, pr.last);
    if (pr.raised_to > BRep_Tool::Tolerance(fwd)) B.UpdateEdge(fwd, pr.raised_to);
    B.SameParameter(fwd, pr.same_parameter);
    B.SameRange(fwd, pr.same_range);
}

// Projects the edge's curve onto the face's own surface at the projection's precision, with the
// analysis kept for the first surface met with its values.
void project_in_place(const TopoDS_Edge &E, const TopoDS_Face &F, bool seam, SameValues &geometry)
{
    ShapeFix_Edge sfe;
    TopLoc_Location L;
    const Handle(Geom_Surface) &S = BRep_Tool::Surface(F, L);
    if (!L.IsIdentity()) {
        sfe.FixAddPCurve(E, F, seam, 1e-7);
        return;
    }
    sfe.FixAddPCurve(E, S, L, seam,
                     projection_analysis(first_with_values(geometry, S), 1e-7, false), 1e-7);
}

// The key of a projection in millimetres made ahead: the values of the curve and the surface,
// and the edge's numbers.
bool ahead_key(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
               std::vector<double> numbers, AheadKey &key)
{
    std::get<2>(key) = std::move(numbers);
    return curve_values(c, std::get<0>(key)) && surface_values(s, std::get<1>(key));
}

EdgeState state_of(const TopoDS_Edge &E)
{
    return {BRep_Tool::Tolerance(E), BRep_Tool::SameParameter(E), BRep_Tool::SameRange(E)};
}

// Projects a copy of the edge made of in and state onto surface in place, with the analysis
// of surface (a task's own): false where the request would write the curve down in closed
// form, or where the projection did more to the copy than give it a curve on the surface, a
// range, a raised tolerance and its flags.
bool project_copy(const ScaledInput &in, const EdgeState &state,
                  const Handle(Geom_Surface) & surface,
                  const Handle(ShapeAnalysis_Surface) & analysis, ScaledProjection &out)
{
    if (!closed_form_pcurve(in.curve, in.first, in.last, surface).IsNull()) return false;
    BRep_Builder B;
    TopoDS_Edge e;
    B.MakeEdge(e, in.curve, state.tolerance);
    TopoDS_Vertex v[2];
    for (int k = 0; k < 2; k++) {
        if (!in.ends[k].present) continue;
        B.MakeVertex(v[k], in.ends[k].point, in.ends[k].tolerance);
        B.Add(e, v[k].Oriented(k == 0 ? TopAbs_FORWARD : TopAbs_REVERSED));
    }
    B.Range(e, in.first, in.last);
    B.SameParameter(e, state.same_parameter);
    B.SameRange(e, state.same_range);
    TopoDS_Face f;
    B.MakeFace(f, surface, 1e-7);
    ShapeFix_Edge().FixAddPCurve(e, surface, TopLoc_Location(), false, analysis, 1e-7);
    double a1, b1;
    if (BRep_Tool::Curve(e, a1, b1) != in.curve || a1 != in.first || b1 != in.last ||
        BRep_Tool::Tolerance(e) < state.tolerance || BRep_Tool::IsClosed(e, f))
        return false;
    for (int k = 0; k < 2; k++)
        if (in.ends[k].present && BRep_Tool::Tolerance(v[k]) != in.ends[k].tolerance) return false;
    out.pcurve = BRep_Tool::CurveOnSurface(e, f, out.first, out.last);
    if (out.pcurve.IsNull()) return false;
    out.tolerance = BRep_Tool::Tolerance(e);
    out.same_parameter = BRep_Tool::SameParameter(e);
    out.same_range = BRep_Tool::SameRange(e);
    return true;
}

void AheadBatch::make(size_t r)
{
    Handle(ShapeAnalysis_Surface) analysis;
    for (size_t j = runs[r]; j < runs[r + 1]; j++) {
        Job &job = jobs[j];
        const Handle(Geom_Surface) &surface = job.own.IsNull() ? job.surface : job.own;
        try {
            if (analysis.IsNull())
                analysis = job.in_place ? new ShapeAnalysis_Surface(surface)
                                        : new_scaled_analysis(surface);
            job.made = job.in_place ? project_copy(job.in, job.state, surface, analysis, job.out)
                                    : project_scaled(job.in, analysis, SCALED_PRECISION, job.out);
        } catch (...) {
            job.made = false;
            analysis.Nullify();
        }
    }
    analysis.Nullify();
    runs_done++;
    state[r].end();
}

// The result of a job made ahead, its curve copied on the calling thread so that what the
// helpers allocated for it is all free and can be given back.
ScaledProjection taken(Job &job)
{
    ScaledProjection out = std::move(job.out);
    job.out = {};
    out.pcurve = Handle(Geom2d_Curve)::DownCast(out.pcurve->Copy());
    return out;
}

// Puts the results of the batches that have ended (of all, made to their end here, where every
// is set) that no request has taken yet among those made ahead, and lets the batches go.
void collect(Projections &kept, bool every)
{
    bool any = false;
    for (auto it = kept.batches.begin(); it != kept.batches.end();) {
        AheadBatch &batch = **it;
        if (!every && !batch.all_done()) {
            ++it;
            continue;
        }
        batch.take_runs(); // those no thread has begun
        batch.begun->wait();
        for (size_t j = 0; j < batch.jobs.size(); j++) {
            Job &job = batch.jobs[j];
            auto &making = kept.making[job.in_place];
            auto at = making.find(job.key);
            if (at == making.end() || at->second.first != &batch) continue;
            making.erase(at);
            if (job.made)
                (job.in_place ? kept.ahead_in_place : kept.ahead)
                    .emplace(std::move(job.key), taken(job));
        }
        any = any || batch.helpers > 0;
        it = kept.batches.erase(it);
    }
    if (any) give_back_memory();
}

size_t taken_ahead = 0; // projections made ahead that requests took, since the process started

// Takes the projection made ahead with the key (in place or in millimetres), if any: one
// collected, or one of a batch still being made, whose run is made or waited for here.
bool take_ahead(Projections &kept, bool in_place, const AheadKey &key, ScaledProjection &out)
{
    auto &made = in_place ? kept.ahead_in_place : kept.ahead;
    if (auto it = made.find(key); it != made.end()) {
        out = std::move(it->second);
        made.erase(it);
        taken_ahead++;
        return true;
    }
    auto &making = kept.making[in_place];
    auto it = making.find(key);
    if (it == making.end()) return false;
    auto [batch, j] = it->second;
    making.erase(it);
    batch->finish(batch->run_of[j]);
    Job &job = batch->jobs[j];
    const bool made_ahead = job.made;
    if (made_ahead) {
        out = taken(job);
        taken_ahead++;
    }
    if (batch->all_done()) collect(kept, false);
    return made_ahead;
}

// Whether any projection made ahead of the kind (in place, or in millimetres) may be taken.
bool any_ahead(const Projections &kept, bool in_place)
{
    return !(in_place ? kept.ahead_in_place : kept.ahead).empty() || !kept.making[in_place].empty();
}

// The values a request is looked up by among the projections made ahead: those of its curve
// and surface, worked out at the first look and serving both stores, and the edge's numbers.
class AheadValues {
public:
    AheadValues(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                const std::vector<double> &numbers)
        : c(c), s(s), numbers(numbers)
    {}
    // The key of a projection in millimetres; null where the values are not known.
    const AheadKey *in_millimetres()
    {
        if (!worked()) return nullptr;
        if (stated) std::get<2>(key) = numbers;
        stated = false;
        return &key;
    }
    // The key of a projection in place, with the edge's state among its numbers.
    const AheadKey *in_place(const EdgeState &state)
    {
        if (!worked()) return nullptr;
        std::get<2>(key) = numbers;
        state.add_to(std::get<2>(key));
        stated = true;
        return &key;
    }

private:
    bool worked()
    {
        if (!tried) ok = ahead_key(c, s, numbers, key);
        tried = true;
        return ok;
    }
    const Handle(Geom_Curve) & c;
    const Handle(Geom_Surface) & s;
    const std::vector<double> &numbers;
    AheadKey key;
    bool tried = false, ok = false;
    bool stated = false; // the key's numbers hold an edge's state
};

// Gives the edge the projection in place made ahead with the same values and state, if any.
bool in_place_ahead(const TopoDS_Edge &fwd, const TopoDS_Face &F, AheadValues &values,
                    Projections &kept)
{
    if (!any_ahead(kept, true)) return false;
    const AheadKey *key = values.in_place(state_of(fwd));
    ScaledProjection made;
    if (!key || !take_ahead(kept, true, *key, made)) return false;
    give_scaled_projection(fwd, F, made);
    return true;
}

// Projects the edge in millimetres, or gives it the projection made ahead with the same values.
bool in_millimetres(const TopoDS_Edge &fwd, const TopoDS_Face &F,
                    const Handle(Geom_Surface) & first, AheadValues &values, Projections &kept)
{
    ScaledProjection made;
    const AheadKey *key = any_ahead(kept, false) ? values.in_millimetres() : nullptr;
    if (!key || !take_ahead(kept, false, *key, made))
        return project_in_millimetres(fwd, F, first, SCALED_PRECISION);
    give_scaled_projection(fwd, F, made);
    return true;
}

// Projects the edge's curve onto the face (first: the first surface met with the values of
// surface), and says what that left on the edge (whatever the projection reports).
Projection project(const TopoDS_Edge &E, const TopoDS_Edge &fwd, const TopoDS_Face &F,
                   const Handle(Geom_Curve) & c, double a, double b,
                   const Handle(Geom_Surface) & surface, const Handle(Geom_Surface) & first,
                   bool seam, const Key &key, Projections &kept)
{
    const double tolerance = BRep_Tool::Tolerance(E);
    // The first surface met with the values of surface has the same values.
    AheadValues values(c, first, std::get<3>(key));
    if (!closed_form(fwd, F, c, a, b, surface, seam) &&
        (seam || !in_millimetres(fwd, F, first, values, kept)) &&
        (seam || !in_place_ahead(fwd, F, values, kept)))
        project_in_place(E, F, seam, kept.geometry);
    Projection pr{
        c, surface, {}, {}, 0, 0, 0, BRep_Tool::SameParameter(E), BRep_Tool::SameRange(E)};
    if (BRep_Tool::Tolerance(E) > tolerance) pr.raised_to = BRep_Tool::Tolerance(E);
    double a1, b1;
    Handle(Geom_Curve) after = BRep_Tool::Curve(E, a1, b1);
    pr.new_curve = after != c || a1 != a || b1 != b;
    pr.forward = BRep_Tool::CurveOnSurface(fwd, F, pr.first, pr.last);
    if (!pr.forward.IsNull() && BRep_Tool::IsClosed(fwd, F)) {
        double f, l;
        pr.reversed = BRep_Tool::CurveOnSurface(TopoDS::Edge(fwd.Reversed()), F, f, l);
    }
    return pr;
}

// The numbers of the forward edge, whose curve runs over [a, b], that its projection reads: its
// range, and its vertices' tolerances and points.
std::vector<double> numbers_of(const TopoDS_Edge &fwd, double a, double b)
{
    std::vector<double> numbers{a, b};
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(fwd, v1, v2);
    for (const TopoDS_Vertex &v : {v1, v2}) {
        if (v.IsNull()) continue;
        gp_Pnt p = BRep_Tool::Pnt(v);
        numbers.insert(numbers.end(), {BRep_Tool::Tolerance(v), p.X(), p.Y(), p.Z()});
    }
    return numbers;
}

// The key of the projection of the forward edge with the numbers onto surface, and the first
// surface met with its values.
Key key_of(const Handle(Geom_Curve) & c, std::vector<double> numbers,
           const Handle(Geom_Surface) & surface, bool seam, Projections &kept,
           Handle(Geom_Surface) & first)
{
    first = first_with_values(kept.geometry, surface);
    return Key{first_with_values(kept.geometry, c).get(), first.get(), seam, std::move(numbers)};
}

// A measure of the work of a projection in millimetres, to start the costliest first: it
// samples the curve at points in proportion to its poles, and searches the surface for each
// point over a grid in proportion to the surface's poles.
double work_in_millimetres(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s)
{
    double points = 1, grid = 1;
    if (auto b = Handle(Geom_BSplineCurve)::DownCast(c))
        points = b->NbPoles();
    else if (auto z = Handle(Geom_BezierCurve)::DownCast(c))
        points = z->NbPoles();
    if (auto b = Handle(Geom_BSplineSurface)::DownCast(s))
        grid = double(b->NbUPoles()) * b->NbVPoles();
    else if (auto z = Handle(Geom_BezierSurface)::DownCast(s))
        grid = double(z->NbUPoles()) * z->NbVPoles();
    return points * grid;
}

// Whether the edge's projection is kept by a key (it has a curve and is no pole).
bool keyed(const TopoDS_Edge &E, Handle(Geom_Curve) & c, double &a, double &b)
{
    c = BRep_Tool::Curve(E, a, b);
    return !c.IsNull() && !BRep_Tool::Degenerated(E);
}

} // namespace

void project_ahead(const std::vector<PcurveRequest> &requests, size_t own)
{
    Projections &kept = projections();
    collect(kept, false);
    // The projections neither kept nor made ahead yet, each once, with the numbers they read.
    // A request is looked up among those kept without the stores being filled: they are filled
    // by the requests themselves, in their order.
    auto batch = std::make_unique<AheadBatch>();
    std::vector<Job> &jobs = batch->jobs;
    std::set<AheadKey> met[2];
    for (const auto &b : kept.batches) {
        b->asked.clear();
        b->asked_next = 0;
    }
    std::vector<size_t> asked; // the new jobs the build itself asks for
    for (size_t i = 0; i < requests.size(); i++) {
        const PcurveRequest &r = requests[i];
        Handle(Geom_Curve) c;
        double a, b;
        if (r.seam || !keyed(r.edge, c, a, b)) continue;
        TopoDS_Edge fwd = TopoDS::Edge(r.edge.Oriented(TopAbs_FORWARD));
        ScaledInput in;
        bool in_place = false;
        if (!scaled_input(fwd, r.surface, in)) {
            if (!edge_input(fwd, in) || !stateless(c)) continue;
            in_place = true;
        }
        std::vector<double> numbers = numbers_of(fwd, a, b);
        const Geom_Curve *fc = first_known_with_values(kept.geometry, c).get();
        const Geom_Surface *fs = first_known_with_values(kept.geometry, r.surface).get();
        if (fc && fs && kept.kept.count(Key{fc, fs, false, numbers})) continue;
        const EdgeState state = state_of(fwd);
        if (in_place) state.add_to(numbers);
        AheadKey key;
        auto &made = in_place ? kept.ahead_in_place : kept.ahead;
        if (!ahead_key(c, r.surface, std::move(numbers), key) || made.count(key)) continue;
        if (auto at = kept.making[in_place].find(key); at != kept.making[in_place].end()) {
            if (i < own)
                at->second.first->asked.push_back(at->second.first->run_of[at->second.second]);
            continue;
        }
        if (!met[in_place].insert(key).second) continue;
        if (i < own) asked.push_back(jobs.size());
        jobs.push_back({std::move(key), std::move(in), r.surface, {}, in_place, state, {}, false});
    }
    if (jobs.empty()) return;
    // The jobs run in runs of a few on one surface, each run with an analysis of its own, as
    // the serial road's kept analysis serves a face's projections one after another; a job
    // that throws is left to its request, and the rest of its run start from a new analysis.
    // Each projection holds its analysis's search grid and its points while it runs, and every
    // thread's arena keeps some of that after: a few threads share the runs, each taking the
    // next one left, which keeps the peak of a body's memory near that of one.
    // The projections in millimetres cost the most by far: where they are long (LONG_SHARE), a
    // thread more shares them, so that a thread adds its arena's keep to the peak only where it
    // saves much time; where they are too few to fill runs for
    // every thread, each of those runs is shorter, down to one projection.
    size_t scaled = 0;
    double work = 0;
    for (Job &j : jobs)
        if (!j.in_place) {
            scaled++;
            work += j.work = work_in_millimetres(j.in.curve, j.surface);
        }
    const size_t threads =
        std::clamp<size_t>(size_t(work / LONG_SHARE), PROJECTING_THREADS, LONG_BATCH_THREADS);
    const size_t scaled_run = std::clamp<size_t>(scaled / threads, 1, RUN);
    std::vector<size_t> &runs = batch->runs; // where each run starts
    for (size_t j = 0; j < jobs.size(); j++) {
        if (runs.empty() || jobs[j].surface != jobs[j - 1].surface ||
            jobs[j].in_place != jobs[j - 1].in_place ||
            j - runs.back() == (jobs[j].in_place ? RUN : scaled_run))
            runs.push_back(j);
        batch->run_of.push_back(runs.size() - 1);
    }
    runs.push_back(jobs.size());
    // A surface of extrusion, of revolution or an offset evaluates through an adaptor it holds:
    // each run onto one gets a copy of its own, with an evaluator of its own, made here, since
    // a copy reads the original's basis. The copy has the original's values, and so does the
    // projection onto it.
    for (size_t r = 0; r + 1 < runs.size(); r++) {
        if (stateless(jobs[runs[r]].surface)) continue;
        Handle(Geom_Surface) own = Handle(Geom_Surface)::DownCast(jobs[runs[r]].surface->Copy());
        for (size_t j = runs[r]; j < runs[r + 1]; j++) jobs[j].own = own;
    }
    // The runs are taken costliest first, so that the batch does not wait at its end for a
    // long projection begun late: those in millimetres by their measure, then those in place
    // (a small share of the work) in the order met.
    std::vector<double> run_work(runs.size() - 1, 0.0);
    for (size_t r = 0; r < run_work.size(); r++)
        for (size_t j = runs[r]; j < runs[r + 1]; j++) run_work[r] += jobs[j].work;
    std::vector<size_t> &order = batch->order;
    order.resize(run_work.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return run_work[x] > run_work[y]; });
    batch->state.reset(new TaskState[order.size()]);
    for (size_t j : asked) batch->asked.push_back(batch->run_of[j]);
    // The batch is begun on PROJECTING_THREADS helpers (those of batches begun before and still
    // being made count among them), and the calling thread goes on: a request of its build
    // whose run no helper has begun makes that run itself. A long batch, which takes a thread
    // more, has the calling thread for it, and so keeps the threads, and the memory they keep,
    // that it had when the calling thread was one of them from the start.
    size_t busy = 0;
    for (const auto &b : kept.batches)
        if (!b->all_done()) busy += b->helpers;
    batch->helpers =
        pool_threads() > 1
            ? std::min<size_t>(PROJECTING_THREADS - std::min<size_t>(busy, PROJECTING_THREADS),
                               order.size())
            : 0;
    AheadBatch *b = batch.get();
    batch->begun = std::make_unique<Begun>(
        batch->helpers, [b](size_t) { b->take_runs(); }, batch->helpers);
    kept.batches.push_back(std::move(batch));
    // The requests find the jobs only once the store owns their batch: a batch given up on the
    // way (an allocation failed) leaves no key behind that names it.
    for (size_t j = 0; j < jobs.size(); j++)
        kept.making[jobs[j].in_place].emplace(jobs[j].key, std::make_pair(b, j));
}

bool first_look_ahead() { return !std::exchange(projections().looked_ahead, true); }

size_t projections_ahead()
{
    Projections &kept = projections();
    collect(kept, true);
    return kept.ahead.size() + kept.ahead_in_place.size();
}

size_t projections_taken_ahead() { return taken_ahead; }

void add_projected_pcurve(const TopoDS_Edge &E, const TopoDS_Face &F,
                          const Handle(Geom_Surface) & surface, bool seam)
{
    double a, b;
    Handle(Geom_Curve) c;
    if (!keyed(E, c, a, b) || !F.Location().IsIdentity()) {
        ShapeFix_Edge sfe;
        sfe.FixAddPCurve(E, F, seam, 1e-7);
        return;
    }
    TopoDS_Edge fwd = TopoDS::Edge(E.Oriented(TopAbs_FORWARD));
    Projections &kept = projections();
    Handle(Geom_Surface) first;
    Key key = key_of(c, numbers_of(fwd, a, b), surface, seam, kept, first);
    auto it = kept.kept.find(key);
    if (it != kept.kept.end() && !it->second.new_curve)
        return replay(fwd, F, it->second, c, surface);
    std::pair<Key, double> by_tolerance{key, BRep_Tool::Tolerance(E)};
    if (it != kept.kept.end()) {
        auto jt = kept.kept_by_tolerance.find(by_tolerance);
        if (jt != kept.kept_by_tolerance.end()) return replay(fwd, F, jt->second, c, surface);
    }
    Projection pr = project(E, fwd, F, c, a, b, surface, first, seam, key, kept);
    if (pr.new_curve) kept.kept_by_tolerance.emplace(std::move(by_tolerance), pr);
    if (it == kept.kept.end()) kept.kept.emplace(std::move(key), std::move(pr));
}

} // namespace kv
