// What the modelling libraries' shape checker finds in a body, as findings of the body check.
// Each face is checked on its own, and what was found in it is kept while neither the face nor
// anything it is made of changes: the staged repair checks a body many times over, and only the
// faces a repair touched are looked at again. The shells of a solid are checked as a whole for
// closure and for faces turned against their neighbours.
#include "kv_digest.hpp"
#include "kv_face_analysis.hpp"
#include "kv_model.hpp"
#include "kv_pool.hpp"
#include "kv_shape_check.hpp"
#include "kv_wire_cross.hpp"
#include "kvkernel/vkx_model.h"

#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Shell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace kv {

namespace {

// The faces of the last body checked (one body at a time: a new body drops the old one's), by
// face and kind of record, each with the digest of what it was found on; and the digests of
// the faces made in the check under way, which reads the model without changing it, so each
// face's digest is made once per check however many of its tests ask for the face's records,
// and each face's own part of it once however many neighbours take it.
struct Kept {
    int32_t body = 0;
    std::unordered_map<uint64_t, std::pair<Digest, FaceKept>> faces;
    std::unordered_map<int32_t, Digest> digests, own;
    std::unordered_set<int32_t> analysed; // the faces analysed in the body so far
};

Kept &kept()
{
    static Kept k;
    return k;
}

using Statuses = const BRepCheck_ListOfStatus &;

template <class Fn> void each_status(Statuses l, Fn &&fn)
{
    for (BRepCheck_ListIteratorOfListOfStatus it(l); it.More(); it.Next())
        if (it.Value() != BRepCheck_NoError) fn(it.Value());
}

bool edge_off(BRepCheck_Status st)
{
    return st == BRepCheck_InvalidCurveOnSurface || st == BRepCheck_InvalidCurveOnClosedSurface ||
           st == BRepCheck_InvalidSameParameterFlag || st == BRepCheck_InvalidSameRangeFlag ||
           st == BRepCheck_NoCurveOnSurface || st == BRepCheck_InvalidRange;
}

// Loops of a face that do not close, are not connected, run against the face or hold
// nothing; and wires that cross themselves or each other.
bool loop_bad(BRepCheck_Status st)
{
    return st == BRepCheck_NotClosed || st == BRepCheck_NotConnected ||
           st == BRepCheck_BadOrientation || st == BRepCheck_BadOrientationOfSubshape ||
           st == BRepCheck_EmptyWire || st == BRepCheck_RedundantEdge ||
           st == BRepCheck_InvalidWire || st == BRepCheck_RedundantWire ||
           st == BRepCheck_UnorientableShape || st == BRepCheck_SubshapeNotInShape;
}

bool loops_cross(BRepCheck_Status st)
{
    return st == BRepCheck_SelfIntersectingWire || st == BRepCheck_IntersectingWires ||
           st == BRepCheck_InvalidImbricationOfWires;
}

// One face checked on its own.
struct FaceCheck {
    int32_t face;
    const TopoDS_Shape &shape;
    const Adjacency &adj;
    const std::unordered_map<const TopoDS_TShape *, int32_t> &tag_of;
    std::vector<ShapeFinding> &out;

    int32_t tag(const TopoDS_Shape &s) const
    {
        auto it = tag_of.find(s.TShape().get());
        return it == tag_of.end() ? 0 : it->second;
    }

    void add(int selector, int32_t code, int32_t entity, int32_t detail)
    {
        if (entity) out.push_back({selector, code, entity, detail});
    }

    // The edge's own findings and those on this face.
    void edge(const FaceAnalysis &an, const TopoDS_Shape &E)
    {
        int32_t e = tag(E);
        Handle(BRepCheck_Result) r = an.Result(E);
        if (!e || r.IsNull()) return;
        each_status(r->Status(), [&](BRepCheck_Status st) {
            if (edge_off(st)) {
                auto it = adj.edge_faces.find(e);
                if (it != adj.edge_faces.end())
                    for (int32_t f : it->second)
                        add(VKX_CHECK_ON_SURFACES, VKX_FAULT_EDGE_OFF_SURF, f, e);
            } else if (st == BRepCheck_InvalidDegeneratedFlag) {
                add(VKX_CHECK_GEOMETRY_VALID, VKX_FAULT_DEGENERATE, e, 0);
            } else if (st == BRepCheck_No3DCurve || st == BRepCheck_Invalid3DCurve ||
                       st == BRepCheck_Multiple3DCurve) {
                add(VKX_CHECK_GEOMETRY_VALID, VKX_FAULT_INVALID_GEOM, e, 0);
            }
        });
        for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext()) {
            if (r->ContextualShape().ShapeType() != TopAbs_FACE) continue;
            each_status(r->StatusOnShape(), [&](BRepCheck_Status st) {
                if (edge_off(st)) add(VKX_CHECK_ON_SURFACES, VKX_FAULT_EDGE_OFF_SURF, face, e);
            });
        }
    }

    // The vertex off the edges and the face it lies on.
    void vertex(const FaceAnalysis &an, const TopoDS_Shape &V)
    {
        int32_t v = tag(V);
        Handle(BRepCheck_Result) r = an.Result(V);
        if (!v || r.IsNull()) return;
        for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext()) {
            const TopoDS_Shape &in = r->ContextualShape();
            if (in.IsSame(V)) continue;
            int32_t t = in.ShapeType() == TopAbs_FACE ? face : tag(in);
            each_status(r->StatusOnShape(), [&](BRepCheck_Status st) {
                if (in.ShapeType() == TopAbs_EDGE && (st == BRepCheck_InvalidPointOnCurve ||
                                                      st == BRepCheck_InvalidPointOnCurveOnSurface))
                    add(VKX_CHECK_ON_CURVES, VKX_FAULT_VERTEX_OFF_CURVE, t, v);
                else if (in.ShapeType() == TopAbs_FACE && st == BRepCheck_InvalidPointOnSurface)
                    add(VKX_CHECK_ON_SURFACES, VKX_FAULT_VERTEX_OFF_SURF, t, v);
            });
        }
    }

    // The loops of the face as the wires it is made of, and the face's own findings.
    void loops(const FaceAnalysis &an)
    {
        auto judge = [&](BRepCheck_Status st) {
            if (loop_bad(st))
                add(VKX_CHECK_LOOPS, VKX_FAULT_LOOPS, face, 0);
            else if (loops_cross(st))
                add(VKX_CHECK_SELF_INTERSECTION, VKX_FAULT_SELF_INT_TOPOL, face, 0);
        };
        for (TopoDS_Iterator w(shape); w.More(); w.Next()) {
            Handle(BRepCheck_Result) r = an.Result(w.Value());
            if (r.IsNull()) continue;
            for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
                each_status(r->StatusOnShape(), judge);
        }
        Handle(BRepCheck_Result) r = an.Result(shape);
        if (!r.IsNull()) each_status(r->Status(), judge);
    }

    void run(bool keep, const AnalysisAhead *ahead)
    {
        FaceAnalysis an(TopoDS::Face(shape), keep, ahead);
        if (an.IsValid()) return;
        for (TopExp_Explorer x(shape, TopAbs_EDGE); x.More(); x.Next()) edge(an, x.Current());
        for (TopExp_Explorer x(shape, TopAbs_VERTEX); x.More(); x.Next()) vertex(an, x.Current());
        loops(an);
    }
};

// A solid's shells that leave edges free or hold faces turned against their neighbours: the
// loops of those faces are inconsistent with the shell they bound.
void shell_findings(int32_t body, const ShapeMap &map, const Adjacency &adj,
                    std::vector<ShapeFinding> &out)
{
    for (int32_t sh : look(body)->kids) {
        auto it = map.shapes.find(sh);
        if (it == map.shapes.end()) continue;
        BRepCheck_Shell check(TopoDS::Shell(it->second));
        const bool open = check.Closed() != BRepCheck_NoError;
        const bool turned = !open && check.Orientation() != BRepCheck_NoError;
        if (!open && !turned) continue;
        // Open: the faces of edges used once; turned: the faces of edges that two faces run
        // the same way.
        for (auto &[e, fins] : adj.edge_fins) {
            auto fs = adj.edge_faces.find(e);
            if (fs == adj.edge_faces.end() || look(e)->degenerate) continue;
            // Loops run round their face's normal, so two faces agree when they run the edge
            // opposite ways.
            int run = 0;
            for (int32_t fin : fins) run += look(fin)->sense;
            const bool bad = open ? fins.size() == 1 : fins.size() == 2 && run != 0;
            if (!bad) continue;
            for (int32_t f : fs->second)
                if (look(f)->parent == sh) out.push_back({VKX_CHECK_LOOPS, VKX_FAULT_LOOPS, f, 0});
        }
    }
}

// The edges and vertices of the kept shape by the shapes they are made as, made once for the
// shape (its shapes and their tags stay as they are while it is kept).
const std::unordered_map<const TopoDS_TShape *, int32_t> &edge_and_vertex_tags(const ShapeMap &map,
                                                                               ShapeVerdicts &kept)
{
    if (kept.tags_done) return kept.tags;
    kept.tags_done = true;
    for (auto &[t, s] : map.shapes) {
        const Entity *e = look(t);
        if (e && (e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_VERTEX))
            kept.tags[s.TShape().get()] = t;
    }
    return kept.tags;
}

// Edge uses of the faces whose tests were left to the calling thread before the pool started,
// at most: about what the tests cost there that the pool's start costs (some 70 us a use against
// a millisecond or more). Past it, a run of small checks starts the pool as the first would have.
constexpr size_t USES_BEFORE_THE_POOL = 24;

// Whether the faces' tests are worth making ahead on the pool. Once its threads run, they are;
// before, starting them costs more than a few tests gain on them (a one-face sheet's check took
// about a millisecond longer so): faces of fewer edge uses in all than the pool has threads
// leave their tests to their analyses on the calling thread, as one thread does, until such
// faces have come to USES_BEFORE_THE_POOL.
bool worth_the_pool(const std::vector<TopoDS_Face> &faces)
{
    static size_t left_alone = 0; // the body check runs on one thread: a plain count serves
    if (pool_started() || left_alone >= USES_BEFORE_THE_POOL) return true;
    size_t uses = 0;
    for (const TopoDS_Face &f : faces)
        for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next())
            if (++uses >= pool_threads()) return true;
    left_alone += uses;
    return false;
}

} // namespace

FaceKept &kept_face(int32_t body, int32_t face, FaceKind kind, const Adjacency &adj)
{
    Kept &k = kept();
    if (k.body != body) {
        k.faces.clear();
        k.body = body;
        k.digests.clear();
        k.own.clear();
        k.analysed.clear();
    }
    auto [at, made] = k.digests.try_emplace(face);
    if (made) at->second = face_digest(face, adj, k.own);
    const Digest &d = at->second;
    auto &[digest, record] = k.faces[uint64_t(uint32_t(face)) << 2 | uint64_t(kind)];
    if (!(digest == d)) {
        digest = d;
        record = FaceKept{};
    }
    return record;
}

void new_check_pass()
{
    kept().digests.clear();
    kept().own.clear();
}

void shape_checker_findings(int32_t body, const std::vector<int32_t> &faces, const ShapeMap &map,
                            bool whole, ShapeVerdicts &verdicts, std::vector<ShapeFinding> &out)
{
    wire_crossings_for(body);
    face_tests_for(body);
    std::shared_ptr<const Adjacency> adj = adjacency_of(body);
    // The faces' records first, and the tests of the faces to be analysed (their loops' and
    // edges' in them, their loops' orientation and the intersections of their loops' curves)
    // made ahead on the pool's threads, each face's analysis then taking its own.
    std::vector<FaceKept *> records(faces.size(), nullptr);
    std::vector<const TopoDS_Shape *> shapes(faces.size(), nullptr);
    std::vector<TopoDS_Face> to_analyse;
    std::vector<bool> edges_wanted, crossings_wanted;
    std::vector<size_t> analysis_of(faces.size(), SIZE_MAX);
    for (size_t i = 0; i < faces.size(); i++) {
        auto it = map.shapes.find(faces[i]);
        if (it == map.shapes.end()) continue;
        shapes[i] = &it->second;
        // A face built without its neighbours has other edge curves.
        records[i] = &kept_face(body, faces[i], whole ? FACE_IN_BODY : FACE_ALONE, *adj);
        if (!records[i]->shape_done && it->second.ShapeType() == TopAbs_FACE) {
            analysis_of[i] = to_analyse.size();
            to_analyse.push_back(TopoDS::Face(it->second));
            // A face analysed before in its body finds its edges' tests kept (see below).
            edges_wanted.push_back(!whole || !kept().analysed.count(faces[i]));
            // A face analysed before in its body, alone or with the body, finds the
            // intersections of its loops' curves kept.
            crossings_wanted.push_back(!kept().analysed.count(faces[i]));
        }
    }
    // The faces are only read until the last face's analysis has taken its tests.
    std::optional<AnalysesAhead> ahead;
    if (pool_threads() > 1 && !to_analyse.empty() && worth_the_pool(to_analyse))
        ahead.emplace(to_analyse, &edges_wanted, AheadTasks::chosen, &crossings_wanted);
    for (size_t i = 0; i < faces.size(); i++) {
        if (!records[i]) continue;
        const int32_t f = faces[i];
        FaceKept &ff = *records[i];
        if (!ff.shape_done) {
            const AnalysisAhead *a =
                ahead && analysis_of[i] < ahead->size() ? &ahead->take(analysis_of[i]) : nullptr;
            ff.shape_done = true;
            // The tests of its edges and loops are kept for a face checked alone (it is checked
            // with its body soon after) and for one analysed before (checked again as its
            // neighbours change); most faces are analysed once, and only with their body.
            const bool keep = !kept().analysed.insert(f).second || !whole;
            try {
                FaceCheck{f, *shapes[i], *adj, edge_and_vertex_tags(map, verdicts), ff.found}.run(
                    keep, a);
            } catch (const Standard_Failure &) {
                // A face the checker cannot go through is left to the other tests.
            }
        }
        out.insert(out.end(), ff.found.begin(), ff.found.end());
    }
    ahead.reset();
    if (whole && look(body)->body_type == VK_BODY_TYPE_SOLID) {
        // The shells are checked on the kept shape, so what was found in it stands while it is
        // kept; what was found before a failure of the library stands too.
        if (!verdicts.shells_done) {
            verdicts.shells_done = true;
            try {
                shell_findings(body, map, *adj, verdicts.shells);
            } catch (const Standard_Failure &) {}
        }
        out.insert(out.end(), verdicts.shells.begin(), verdicts.shells.end());
    }
}

} // namespace kv
