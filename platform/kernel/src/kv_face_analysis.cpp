// The shape checker's analysis of one face, made as the library's analyzer makes it: one result
// per sub-shape, created depth first, then the checks of each in the results' order (a face's
// vertices, edges and loops in its context and then its loops' orientation; each edge's
// triangulation and its vertices in its context), every failure of the library caught as the
// analyzer catches it. The loops' self-crossing tests, the costliest part and the same from one
// check to the next while the loops' curves are, are switched off where kept intersections show
// they pass; the loops' other tests then run just as after a passing crossing test. Where the
// analysis keeps them, the tests of edges and loops in the face are given the lists a test of
// the same things found before (the face built alone and then with its body, or again after a
// neighbour changed, has mostly the same edges and loops).
#include "kv_face_analysis.hpp"

#include "kv_digest.hpp"
#include "kv_face_integral.hpp"
#include "kv_geom_values.hpp"
#include "kv_plane_curves.hpp"
#include "kv_pool.hpp"
#include "kv_wire_cross.hpp"

#include <BRepCheck_Edge.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <BRep_CurveOnClosedSurface.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_ListIteratorOfListOfPointRepresentation.hxx>
#include <BRep_PointRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepCheck_Vertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRep_Tool.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kv {

namespace {

using Results = BRepCheck_IndexedDataMapOfShapeResult;

// What a test of an edge or a loop in a face found: the result's own statuses as the test left
// them and its statuses in the face, with the curves its key names by address.
struct Found {
    std::vector<Handle(Standard_Transient)> held;
    BRepCheck_ListOfStatus own, in_face;
};

std::vector<int> status_list(const BRepCheck_ListOfStatus &l)
{
    std::vector<int> v;
    for (BRepCheck_ListIteratorOfListOfStatus it(l); it.More(); it.Next()) v.push_back(it.Value());
    return v;
}

// The statuses v (as status_list gives them) appended to l.
void append_statuses(const std::vector<int> &v, BRepCheck_ListOfStatus &l)
{
    for (int st : v) l.Append(BRepCheck_Status(st));
}

// The result of an edge or a loop that can be given what a test of it in a face found before,
// in place of the test: the same lists in the same places as the test leaves them.
template <class Check> struct Replayable : Check {
    template <class Shape> explicit Replayable(const Shape &s) : Check(s) {}
    // How many shapes the result holds statuses for, its own included.
    int contexts() const { return this->myMap.Extent(); }
    // What a test made ahead on another result of the same shape found in the face.
    void give(const TopoDS_Shape &face, const TestAhead &t)
    {
        BRepCheck_ListOfStatus &own = *this->myMap(this->myShape);
        own.Clear();
        append_statuses(t.own, own);
        Handle(BRepCheck_HListOfStatus) in_face = new BRepCheck_HListOfStatus;
        append_statuses(t.in_face, *in_face);
        this->myMap.Bind(face, in_face);
    }
    void give(const TopoDS_Shape &face, const Found &f)
    {
        *this->myMap(this->myShape) = f.own;
        this->myMap.Bind(face, new BRepCheck_HListOfStatus(f.in_face));
    }
};
using EdgeResult = Replayable<BRepCheck_Edge>;
using WireResult = Replayable<BRepCheck_Wire>;

// A face's result whose own statuses can be set to what its orientation test left in another
// result of the same face.
struct FaceResult : BRepCheck_Face {
    explicit FaceResult(const TopoDS_Face &f) : BRepCheck_Face(f) {}
    // Whether the result holds statuses in no context but its own face.
    bool alone() const { return myMap.Extent() == 1; }
    void take(const std::vector<int> &own)
    {
        BRepCheck_ListOfStatus &l = *myMap(myShape);
        l.Clear();
        append_statuses(own, l);
    }
};

// The tests of edges and loops in their faces of the body under check, kept by what they read:
// a face checked alone is checked again with its body, and a face is checked again when a
// neighbour changed, built anew from the same curves each time.
BodyAnswers<Found> &found_store()
{
    static BodyAnswers<Found> s;
    return s;
}

// How many answers are held before the store starts afresh.
constexpr size_t KEPT_FOUND = 4096;

void shape_flags(const TopoDS_Shape &s, Digest &d)
{
    d.word(uint64_t(s.Orientation()) | uint64_t(s.Closed()) << 4 | uint64_t(s.Orientable()) << 5 |
           uint64_t(s.Infinite()) << 6 | uint64_t(s.Convex()) << 7);
}

// Geometry by its values, as words: the faces are built anew with curves and surfaces of the
// same values (parameter curves and surfaces are often copies).
template <class Geometry> bool values_words(const Geometry &g, Digest &d)
{
    static std::vector<uint64_t> values;
    values.clear();
    bool known;
    if constexpr (std::is_same_v<Geometry, Handle(Geom_Surface)>)
        known = !g.IsNull() && surface_values(g, values);
    else
        known = !g.IsNull() && curve2d_values(g, values);
    if (!known) return false;
    d.word(values.size());
    d.words(values);
    return true;
}

// The face as the tests of its edges and loops read it: its surface, flags and tolerance. False
// for a face placed by a location or on a surface of a kind not put into words.
bool face_words(const TopoDS_Face &f, Digest &d)
{
    const BRep_TFace *tf = dynamic_cast<const BRep_TFace *>(f.TShape().get());
    if (!tf || !f.Location().IsIdentity() || !tf->Location().IsIdentity() ||
        !values_words(tf->Surface(), d))
        return false;
    shape_flags(f, d);
    d.word(uint64_t(tf->NaturalRestriction()));
    d.real(tf->Tolerance());
    return true;
}

// An edge as a test of it in a face on surface s reads it: its flags and tolerance, its one 3-D
// curve (the model's curve object, by address) with its range, and its parameter curves on s
// with their ranges and end points; curves on other surfaces are not read there. False for an
// edge placed by a location, with more than one 3-D curve or none (unless degenerate), or with a
// representation of another kind.
bool edge_words(const TopoDS_Shape &e, const Handle(Geom_Surface) & s, Digest &d)
{
    const BRep_TEdge *te = dynamic_cast<const BRep_TEdge *>(e.TShape().get());
    if (!te || !e.Location().IsIdentity()) return false;
    shape_flags(e, d);
    d.word(uint64_t(te->SameParameter()) | uint64_t(te->SameRange()) << 1 |
           uint64_t(te->Degenerated()) << 2);
    d.real(te->Tolerance());
    int curves = 0;
    for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation) &cr = it.Value();
        const BRep_GCurve *gc = dynamic_cast<const BRep_GCurve *>(cr.get());
        if (!gc || !cr->Location().IsIdentity()) return false;
        if (cr->IsCurve3D()) {
            if (cr->Curve3D().IsNull() || ++curves > 1) return false;
            d.word(1);
            d.object(cr->Curve3D());
        } else if (cr->IsCurveOnSurface()) {
            // Without a 3-D curve, an edge's parameters at its vertices come from its first
            // curve on any surface.
            if (cr->Surface() != s && te->Degenerated()) return false;
            if (cr->Surface() != s) continue;
            const auto *cs = dynamic_cast<const BRep_CurveOnSurface *>(cr.get());
            if (!cs || !values_words(cr->PCurve(), d)) return false;
            gp_Pnt2d p1, p2;
            cs->UVPoints(p1, p2);
            for (double v : {p1.X(), p1.Y(), p2.X(), p2.Y()}) d.real(v);
            d.word(uint64_t(cr->IsCurveOnClosedSurface()));
            if (cr->IsCurveOnClosedSurface()) {
                const auto *cc = dynamic_cast<const BRep_CurveOnClosedSurface *>(cr.get());
                if (!cc || !values_words(cr->PCurve2(), d)) return false;
                cc->UVPoints2(p1, p2);
                for (double v : {p1.X(), p1.Y(), p2.X(), p2.Y()}) d.real(v);
            }
        } else {
            return false;
        }
        d.real(gc->First());
        d.real(gc->Last());
    }
    return curves == 1 || (curves == 0 && te->Degenerated());
}

// A vertex as the tests of a loop read it: its point, tolerance and its parameters on the curves
// and surfaces it lies on. False for a vertex placed by a location.
bool vertex_words(const TopoDS_Shape &v, Digest &d)
{
    const BRep_TVertex *tv = dynamic_cast<const BRep_TVertex *>(v.TShape().get());
    if (!tv || !v.Location().IsIdentity()) return false;
    shape_flags(v, d);
    for (double x : {tv->Pnt().X(), tv->Pnt().Y(), tv->Pnt().Z(), tv->Tolerance()}) d.real(x);
    d.word(uint64_t(tv->Points().Size()));
    for (BRep_ListIteratorOfListOfPointRepresentation it(tv->Points()); it.More(); it.Next()) {
        const Handle(BRep_PointRepresentation) &pr = it.Value();
        if (!pr->Location().IsIdentity()) return false;
        d.word(uint64_t(pr->IsPointOnCurve()) | uint64_t(pr->IsPointOnCurveOnSurface()) << 1 |
               uint64_t(pr->IsPointOnSurface()) << 2);
        d.real(pr->Parameter());
        if (pr->IsPointOnCurve()) d.object(pr->Curve());
        if (pr->IsPointOnCurveOnSurface()) {
            d.object(pr->PCurve());
            d.object(pr->Surface());
        }
        if (pr->IsPointOnSurface()) {
            d.real(pr->Parameter2());
            d.object(pr->Surface());
        }
    }
    return true;
}

// A loop of a face on surface s: its edge uses in order, each with which edge of the loop it
// is, the edge as above, and its vertices, each with which vertex of the loop it is.
bool wire_words(const TopoDS_Shape &w, const Handle(Geom_Surface) & s, Digest &d)
{
    if (w.ShapeType() != TopAbs_WIRE || !w.Location().IsIdentity()) return false;
    shape_flags(w, d);
    std::unordered_map<const TopoDS_TShape *, uint64_t> edges, vertices;
    for (TopoDS_Iterator x(w); x.More(); x.Next()) {
        const TopoDS_Shape &e = x.Value();
        if (e.ShapeType() != TopAbs_EDGE) return false;
        auto [at, made] = edges.try_emplace(e.TShape().get(), edges.size());
        d.word(at->second << 1 | uint64_t(made));
        if (!edge_words(e, s, d)) return false;
        for (TopoDS_Iterator v(e); v.More(); v.Next()) {
            auto [vt, vmade] = vertices.try_emplace(v.Value().TShape().get(), vertices.size());
            d.word(vt->second << 1 | uint64_t(vmade));
            if (!vmade)
                shape_flags(v.Value(), d);
            else if (!vertex_words(v.Value(), d))
                return false;
        }
    }
    return true;
}

// A test of an edge or a loop in the face: the words of what it reads and whether the same test
// was made before. A test that cannot be put into words is made as it is.
struct Test {
    bool keyed = false;
    Digest words;
    DigestKey key;
    bool found = false;
};

// The test's key: the words of what it reads and the result's own statuses before it.
void find_test(Test &t, const BRepCheck_ListOfStatus &own)
{
    t.words.word(uint64_t(own.Size()));
    for (BRepCheck_ListIteratorOfListOfStatus it(own); it.More(); it.Next())
        t.words.word(uint64_t(it.Value()));
    t.key = DigestKey(t.words);
    t.keyed = true;
    t.found = found_store().found.count(t.key) != 0;
}

// The test of result r in face s, taken from the test made ahead where r is as the result that
// test was made on was before it (the test writes only the result's own statuses and its
// statuses in the face), else made.
template <class Result>
void in_context(const Handle(BRepCheck_Result) & r, const TopoDS_Shape &s, const TestAhead *ahead)
{
    Result *e = ahead && ahead->usable ? dynamic_cast<Result *>(r.get()) : nullptr;
    // A loop's test is made ahead without its crossing test, which the analysis leaves out
    // where kept intersections show it would find nothing.
    if constexpr (std::is_same_v<Result, WireResult>)
        if (e && e->GeometricControls()) e = nullptr;
    if (e && e->contexts() == 1 && status_list(e->Status()) == ahead->before) {
        e->give(s, *ahead);
        return;
    }
    r->InContext(s);
}

// The test of the edge or loop result r in face s: given from before when found, else made (and
// kept when it has a key).
template <class Result>
void test_in_face(const Handle(BRepCheck_Result) & r, const TopoDS_Shape &s, Test &t,
                  const TestAhead *ahead = nullptr)
{
    Result *kept = t.keyed ? dynamic_cast<Result *>(r.get()) : nullptr;
    // Looked up again here: the tests kept since the key was found (the face's edges' before
    // its loops') may have started the store afresh.
    BodyAnswers<Found> &st = found_store();
    if (kept && t.found)
        if (auto it = st.found.find(t.key); it != st.found.end()) {
            kept->give(s, it->second);
            return;
        }
    in_context<Result>(r, s, ahead);
    if (!kept) return;
    Found &f = st.add(t.key, KEPT_FOUND);
    f.held = std::move(t.words.held);
    f.own = kept->Status();
    f.in_face = r->StatusOnShape(s);
}

// The result of s and of everything below it, as the analyzer creates them (each result checks
// its shape on its own as it is made).
void put(Results &m, const TopoDS_Shape &s)
{
    if (m.Contains(s)) return;
    Handle(BRepCheck_Result) r;
    switch (s.ShapeType()) {
        case TopAbs_VERTEX: r = new BRepCheck_Vertex(TopoDS::Vertex(s)); break;
        case TopAbs_EDGE: {
            Handle(BRepCheck_Edge) e = new EdgeResult(TopoDS::Edge(s));
            e->GeometricControls(Standard_True);
            r = e;
            break;
        }
        case TopAbs_WIRE: {
            Handle(BRepCheck_Wire) w = new WireResult(TopoDS::Wire(s));
            w->GeometricControls(Standard_True);
            r = w;
            break;
        }
        case TopAbs_FACE: {
            Handle(BRepCheck_Face) f = new FaceResult(TopoDS::Face(s));
            f->GeometricControls(Standard_True);
            r = f;
            break;
        }
        default: break;
    }
    if (!r.IsNull()) r->SetParallel(Standard_False);
    m.Add(s, r);
    for (TopoDS_Iterator it(s); it.More(); it.Next()) put(m, it.Value());
}

// A failure of the library while checking sub in the context of s marks both.
void failed(const Handle(BRepCheck_Result) & of_s, const TopoDS_Shape &s,
            const Handle(BRepCheck_Result) & of_sub, const TopoDS_Shape &sub)
{
    if (!of_s.IsNull()) of_s->SetFailStatus(s);
    if (!of_sub.IsNull()) {
        of_sub->SetFailStatus(sub);
        of_sub->SetFailStatus(s);
    }
}

// A fault that leaves an edge without a usable curve on the face.
bool curve_fault(BRepCheck_Status st)
{
    return st == BRepCheck_NoCurveOnSurface || st == BRepCheck_InvalidCurveOnSurface ||
           st == BRepCheck_InvalidRange || st == BRepCheck_InvalidCurveOnClosedSurface;
}

// Whether r holds in the context of s any fault, or with curves one of the faults that leave an
// edge without a usable curve on the face.
bool context_fault(const Handle(BRepCheck_Result) & r, const TopoDS_Shape &s, bool curves)
{
    if (!r->IsStatusOnShape(s)) return false;
    for (BRepCheck_ListIteratorOfListOfStatus it(r->StatusOnShape(s)); it.More(); it.Next()) {
        const BRepCheck_Status st = it.Value();
        if (curves ? curve_fault(st) : st != BRepCheck_NoError) return true;
    }
    return false;
}

// Each distinct sub-shape of type t checked in the context of s; returns whether any holds a
// fault there (of the missing-curve kind when curves is set). With wires (the loops' tests in
// the order they are walked), the tests of the edges and loops in s are kept and given again.
bool subs_in_context(Results &m, const TopoDS_Shape &s, TopAbs_ShapeEnum t, bool curves,
                     std::vector<Test> *wires = nullptr,
                     const std::vector<TestAhead> *ahead = nullptr)
{
    const Handle(BRepCheck_Result) &of_s = m.FindFromKey(s);
    TopTools_MapOfShape seen;
    bool fault = false;
    // The edges' tests read the face alike: its words are made once.
    Digest face;
    const bool edges_kept = wires && t == TopAbs_EDGE && face_words(TopoDS::Face(s), face);
    const Handle(Geom_Surface) &surface =
        edges_kept ? dynamic_cast<const BRep_TFace *>(s.TShape().get())->Surface() : nullptr;
    size_t wire = 0, sub = 0;
    for (TopExp_Explorer x(s, t); x.More(); x.Next()) {
        const Handle(BRepCheck_Result) &r = m.FindFromKey(x.Current());
        try {
            OCC_CATCH_SIGNALS
            const TestAhead *loop =
                t == TopAbs_WIRE && ahead && wire < ahead->size() ? &(*ahead)[wire] : nullptr;
            if (t == TopAbs_WIRE && wires && wire < wires->size()) {
                test_in_face<WireResult>(r, s, (*wires)[wire], loop);
            } else if (t == TopAbs_WIRE) {
                in_context<WireResult>(r, s, loop);
            } else if (seen.Add(x.Current())) {
                const TestAhead *a = ahead && sub < ahead->size() ? &(*ahead)[sub] : nullptr;
                sub++;
                if (edges_kept) {
                    Test et;
                    et.words = face;
                    const EdgeResult *er = dynamic_cast<const EdgeResult *>(r.get());
                    if (er && edge_words(x.Current(), surface, et.words))
                        find_test(et, er->Status());
                    test_in_face<EdgeResult>(r, s, et, a);
                } else if (t == TopAbs_EDGE) {
                    in_context<EdgeResult>(r, s, a);
                } else {
                    r->InContext(s);
                }
            } else {
                continue;
            }
            if (!fault && t != TopAbs_VERTEX) fault = context_fault(r, s, curves);
        } catch (Standard_Failure const &) {
            failed(of_s, s, r, x.Current());
        }
        if (t == TopAbs_WIRE) wire++;
    }
    return fault;
}

// What the loops' orientation test can read of a face, as words: the face's surface, sense and
// tolerance, and loop by loop its sense and the uses of its edges in order, each with its sense,
// flags, tolerance, curve and parameter-space curve with their ranges, and its vertices, each
// with its sense, point, tolerance and which vertex of the face it is. False for a face placed by
// a location, holding anything but loops, or with geometry of a kind not put into words.
bool orientation_words(const TopoDS_Face &f, std::vector<uint64_t> &out)
{
    auto real = [&](double d) {
        uint64_t w;
        std::memcpy(&w, &d, sizeof w);
        out.push_back(w);
    };
    TopLoc_Location at;
    const Handle(Geom_Surface) &s = BRep_Tool::Surface(f, at);
    if (!f.Location().IsIdentity() || !at.IsIdentity() || !surface_values(s, out)) return false;
    out.push_back(uint64_t(f.Orientation()) | uint64_t(BRep_Tool::NaturalRestriction(f)) << 8);
    real(BRep_Tool::Tolerance(f));
    std::unordered_map<const TopoDS_TShape *, uint64_t> vertex_index;
    for (TopoDS_Iterator w(f); w.More(); w.Next()) {
        if (w.Value().ShapeType() != TopAbs_WIRE || !w.Value().Location().IsIdentity())
            return false;
        out.push_back(~uint64_t(0) - uint64_t(w.Value().Orientation()));
        for (TopExp_Explorer x(w.Value(), TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge &e = TopoDS::Edge(x.Current());
            if (!e.Location().IsIdentity()) return false;
            out.push_back(uint64_t(e.Orientation()) | uint64_t(BRep_Tool::IsClosed(e, f)) << 8 |
                          uint64_t(BRep_Tool::Degenerated(e)) << 9 |
                          uint64_t(BRep_Tool::SameParameter(e)) << 10 |
                          uint64_t(BRep_Tool::SameRange(e)) << 11);
            real(BRep_Tool::Tolerance(e));
            double a = 0, b = 0;
            TopLoc_Location cl;
            Handle(Geom_Curve) c = BRep_Tool::Curve(e, cl, a, b);
            out.push_back(uint64_t(c.IsNull()));
            if (!c.IsNull()) {
                if (!cl.IsIdentity() || !curve_values(c, out)) return false;
                real(a);
                real(b);
            }
            Handle(Geom2d_Curve) pc = curve_on_face(e, f, a, b);
            out.push_back(uint64_t(pc.IsNull()));
            if (!pc.IsNull()) {
                if (!curve2d_values(pc, out)) return false;
                real(a);
                real(b);
            }
            for (TopoDS_Iterator v(e); v.More(); v.Next()) {
                const TopoDS_Vertex &vx = TopoDS::Vertex(v.Value());
                if (!vx.Location().IsIdentity()) return false;
                auto [it, made] = vertex_index.try_emplace(vx.TShape().get(), vertex_index.size());
                (void)made;
                out.push_back(it->second << 8 | uint64_t(vx.Orientation()));
                const gp_Pnt p = BRep_Tool::Pnt(vx);
                for (double d : {p.X(), p.Y(), p.Z(), BRep_Tool::Tolerance(vx)}) real(d);
            }
        }
    }
    return true;
}

// The statuses of the face and of its loops in its context, as text.
std::string statuses(const Results &m, const TopoDS_Shape &s)
{
    std::string t;
    auto add = [&](const BRepCheck_ListOfStatus &l) {
        for (BRepCheck_ListIteratorOfListOfStatus it(l); it.More(); it.Next())
            t += std::to_string(int(it.Value())) + ' ';
        t += '|';
    };
    add(m.FindFromKey(s)->Status());
    for (TopoDS_Iterator w(s); w.More(); w.Next()) {
        const Handle(BRepCheck_Result) *r = m.Seek(w.Value());
        if (r && !r->IsNull() && (*r)->IsStatusOnShape(s)) add((*r)->StatusOnShape(s));
    }
    return t;
}

// Geometry that may be evaluated on several threads at once (not null).
bool shareable(const Handle(Geom_Curve) & c) { return !c.IsNull() && stateless(c); }
bool shareable(const Handle(Geom_Surface) & s) { return !s.IsNull() && stateless(s); }
bool shareable(const Handle(Geom2d_Curve) & c) { return !c.IsNull() && stateless(c); }

// Whether a face's loops may be tested off the calling thread: the face in place, on a
// shareable surface, and every edge in place with its curve on that surface (the test assumes
// each edge has one; on a plane one not stored is made from the edge's 3-D curve) and its 3-D
// curve, when it has one, shareable.
bool fit_for_threads(const TopoDS_Face &f)
{
    const BRep_TFace *tf = dynamic_cast<const BRep_TFace *>(f.TShape().get());
    if (!tf || !f.Location().IsIdentity() || !tf->Location().IsIdentity() ||
        !shareable(tf->Surface()))
        return false;
    Handle(Geom_Surface) basis = tf->Surface();
    if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis)) basis = t->BasisSurface();
    const bool plane = basis->DynamicType() == STANDARD_TYPE(Geom_Plane);
    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
        const BRep_TEdge *te = dynamic_cast<const BRep_TEdge *>(x.Current().TShape().get());
        if (!te || !x.Current().Location().IsIdentity()) return false;
        bool on_face = false, in_space = false;
        for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next()) {
            const Handle(BRep_CurveRepresentation) &cr = it.Value();
            if (cr->IsCurve3D() && !cr->Curve3D().IsNull()) {
                if (!cr->Location().IsIdentity() || !shareable(cr->Curve3D())) return false;
                in_space = true;
            }
            if (!cr->IsCurveOnSurface() || cr->Surface() != tf->Surface()) continue;
            if (!cr->Location().IsIdentity() || !shareable(cr->PCurve()) ||
                (cr->IsCurveOnClosedSurface() && !shareable(cr->PCurve2())))
                return false;
            on_face = true;
        }
        if (!on_face && !(plane && in_space)) return false;
    }
    return true;
}

// Whether the test of an edge in a face fit for threads may be made off the calling thread too:
// an edge without a 3-D curve is measured along its first curve on a surface, on whatever
// surface that is, so all its curves on surfaces must be shareable.
bool edge_fit_for_threads(const TopoDS_Shape &e)
{
    const BRep_TEdge *te = dynamic_cast<const BRep_TEdge *>(e.TShape().get());
    if (!te) return false;
    for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
        if (it.Value()->IsCurve3D() && !it.Value()->Curve3D().IsNull()) return true;
    for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation) &cr = it.Value();
        if (cr->IsCurveOnSurface() && (!shareable(cr->Surface()) || !shareable(cr->PCurve()) ||
                                       (cr->IsCurveOnClosedSurface() && !shareable(cr->PCurve2()))))
            return false;
    }
    return true;
}

// The test of face f's edge or loop s in f made on a result of its own, as the analysis makes
// the result, with its geometric controls as given.
template <class Result, class Shape>
void test_ahead(const TopoDS_Face &f, const Shape &s, bool geometric, TestAhead &t)
{
    try {
        OCC_CATCH_SIGNALS
        Handle(Result) r = new Result(s);
        r->GeometricControls(geometric);
        r->SetParallel(Standard_False);
        t.before = status_list(r->Status());
        r->InContext(f);
        if (r->contexts() != 2 || !r->IsStatusOnShape(f)) return;
        t.own = status_list(r->Status());
        t.in_face = status_list(r->StatusOnShape(f));
        t.usable = true;
    } catch (Standard_Failure const &) {}
}

// The loops' orientation test of face f made on a result of its own, as the analysis makes the
// face's result.
void orientation_ahead(const TopoDS_Face &f, AnalysisAhead &a)
{
    try {
        OCC_CATCH_SIGNALS
        Handle(FaceResult) r = new FaceResult(f);
        r->GeometricControls(Standard_True);
        r->SetParallel(Standard_False);
        a.before = status_list(r->Status());
        a.found = r->OrientationOfWires(Standard_True);
        a.after = status_list(r->Status());
        a.usable = r->alone();
    } catch (Standard_Failure const &) {}
}

// Whether one of the tests made found a fault in the face, with curves one that leaves an edge
// without a usable curve on it.
bool fault_ahead(const std::vector<TestAhead> &tests, bool curves)
{
    for (const TestAhead &t : tests)
        for (int st : t.in_face)
            if (curves ? curve_fault(BRepCheck_Status(st)) : st != BRepCheck_NoError) return true;
    return false;
}

// The faces whose loops passed the orientation test, by the words of what the test reads.
std::unordered_set<DigestKey, DigestKeyHash> &passed_orientations()
{
    static std::unordered_set<DigestKey, DigestKeyHash> passed;
    return passed;
}

// The words the orientation test of face f is kept by; false where f cannot be put into words.
bool orientation_key(const TopoDS_Face &f, DigestKey &k)
{
    static std::vector<uint64_t> words;
    words.clear();
    if (!orientation_words(f, words)) return false;
    Digest d;
    d.words(words);
    k = DigestKey(d);
    return true;
}

// The loops' orientation test of the face's result f, taken from the test made ahead where f is
// as the result that test was made on was before it (the test reads nothing else of f, and
// writes only f's own statuses and its own records).
BRepCheck_Status orientation_test(const Handle(BRepCheck_Face) & f, const AnalysisAhead *ahead)
{
    FaceResult *r = dynamic_cast<FaceResult *>(f.get());
    if (ahead && ahead->usable && r && r->alone() && status_list(r->Status()) == ahead->before) {
        r->take(ahead->after);
        return ahead->found;
    }
    return f->OrientationOfWires(Standard_True);
}

// The loops' orientation test of a face, passed over where a face of the same words passed it
// before: a pass adds no status to the face or its loops, and the face is built anew for each
// check of the staged repair, often with nothing the test reads changed. Only passes are kept.
void orient_wires(Results &m, const TopoDS_Shape &s, const Handle(BRepCheck_Face) & f,
                  const AnalysisAhead *ahead)
{
    DigestKey k;
    if (ahead ? !ahead->worded : !orientation_key(TopoDS::Face(s), k)) {
        orientation_test(f, ahead);
        return;
    }
    if (ahead) k = ahead->words;
    auto &passed = passed_orientations();
    if (passed.count(k)) return;
    const std::string before = statuses(m, s);
    if (orientation_test(f, ahead) != BRepCheck_NoError || statuses(m, s) != before) return;
    // Faces of bodies long gone are not met again: past a bound, the passes start afresh.
    if (passed.size() >= KEPT_ANSWERS) passed.clear();
    passed.insert(k);
}

// The face's checks: its vertices, edges and loops in its context, then the loops' orientation
// where the edges have their curves and the loops passed.
void check_face(Results &m, const TopoDS_Shape &s, std::vector<Test> *wires,
                const AnalysisAhead *ahead)
{
    const Handle(BRepCheck_Result) &r = m.FindFromKey(s);
    subs_in_context(m, s, TopAbs_VERTEX, false);
    const bool curves_bad =
        subs_in_context(m, s, TopAbs_EDGE, true, wires, ahead ? &ahead->edges : nullptr);
    const bool loops_bad =
        subs_in_context(m, s, TopAbs_WIRE, false, wires, ahead ? &ahead->loops : nullptr);
    try {
        OCC_CATCH_SIGNALS
        Handle(BRepCheck_Face) f = Handle(BRepCheck_Face)::DownCast(r);
        if (!curves_bad && !loops_bad)
            orient_wires(m, s, f, ahead);
        else
            f->SetUnorientable();
    } catch (Standard_Failure const &) {
        if (!r.IsNull()) r->SetFailStatus(s);
        for (TopExp_Explorer x(s, TopAbs_WIRE); x.More(); x.Next()) {
            const Handle(BRepCheck_Result) &w = m.FindFromKey(x.Current());
            if (w.IsNull()) continue;
            w->SetFailStatus(x.Current());
            w->SetFailStatus(s);
            r->SetFailStatus(x.Current());
        }
    }
}

// An edge's checks: its triangulations, then its vertices in its context.
void check_edge(Results &m, const TopoDS_Shape &s)
{
    const Handle(BRepCheck_Result) &r = m.FindFromKey(s);
    try {
        Handle(BRepCheck_Edge) e = Handle(BRepCheck_Edge)::DownCast(r);
        const BRepCheck_Status st = e->CheckPolygonOnTriangulation(TopoDS::Edge(s));
        if (st != BRepCheck_NoError) e->SetStatus(st);
    } catch (Standard_Failure const &) {
        if (!r.IsNull()) r->SetFailStatus(s);
    }
    subs_in_context(m, s, TopAbs_VERTEX, false);
}

// Whether no sub-shape of type t holds a fault in the context of s (the walk ends at the first
// sub-shape that has no record of s, as the analyzer's does).
bool valid_subs(const Results &m, const TopoDS_Shape &s, TopAbs_ShapeEnum t)
{
    for (TopExp_Explorer x(s, t); x.More(); x.Next()) {
        const Handle(BRepCheck_Result) &r = m.FindFromKey(x.Current());
        for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
            if (r->ContextualShape().IsSame(s)) break;
        if (!r->MoreShapeInContext()) break;
        for (BRepCheck_ListIteratorOfListOfStatus it(r->StatusOnShape()); it.More(); it.Next())
            if (it.Value() != BRepCheck_NoError) return false;
    }
    return true;
}

bool valid(const Results &m, const TopoDS_Shape &s)
{
    const Handle(BRepCheck_Result) &r = m.FindFromKey(s);
    if (!r.IsNull() &&
        BRepCheck_ListIteratorOfListOfStatus(r->Status()).Value() != BRepCheck_NoError)
        return false;
    for (TopoDS_Iterator it(s); it.More(); it.Next())
        if (!valid(m, it.Value())) return false;
    switch (s.ShapeType()) {
        case TopAbs_EDGE: return valid_subs(m, s, TopAbs_VERTEX);
        case TopAbs_FACE:
            return valid_subs(m, s, TopAbs_WIRE) && valid_subs(m, s, TopAbs_EDGE) &&
                   valid_subs(m, s, TopAbs_VERTEX);
        default: return true;
    }
}

} // namespace

FaceAnalysis::FaceAnalysis(const TopoDS_Face &f, bool keep, const AnalysisAhead *ahead) : face(f)
{
    if (ahead && !ahead->results.IsEmpty() && ahead->made_for.IsEqual(f))
        results.Exchange(ahead->results);
    else
        put(results, f);
    // The loops' tests, in the order the face's check walks them, when they are kept: a loop
    // whose test is given from before needs no crossing test. A loop whose crossing test
    // certainly passes skips it.
    // A loop's test is keyed by the whole face (the surface's bounds the test may take come
    // from all its loops) and which loop of it the loop is.
    Digest whole;
    bool keyed = keep && face_words(f, whole);
    if (keyed) {
        const Handle(Geom_Surface) &s =
            dynamic_cast<const BRep_TFace *>(f.TShape().get())->Surface();
        for (TopoDS_Iterator x(f); x.More() && keyed; x.Next())
            keyed = wire_words(x.Value(), s, whole);
    }
    std::vector<Test> wires;
    for (TopExp_Explorer x(f, TopAbs_WIRE); x.More(); x.Next()) {
        Test *t = keep ? &wires.emplace_back() : nullptr;
        const Handle(BRepCheck_Result) &r = results.FindFromKey(x.Current());
        if (const WireResult *wr = keyed ? dynamic_cast<const WireResult *>(r.get()) : nullptr) {
            t->words = whole;
            t->words.word(wires.size());
            find_test(*t, wr->Status());
        }
        if ((!t || !t->found) &&
            wire_cannot_cross(TopoDS::Wire(x.Current()), f, ahead ? &ahead->crossings : nullptr))
            Handle(BRepCheck_Wire)::DownCast(r)->GeometricControls(Standard_False);
    }
    for (int i = 1; i <= results.Extent(); i++) {
        const TopoDS_Shape &s = results.FindKey(i);
        if (s.ShapeType() == TopAbs_FACE)
            check_face(results, s, keep ? &wires : nullptr, ahead);
        else if (s.ShapeType() == TopAbs_EDGE)
            check_edge(results, s);
    }
}

void face_tests_for(int32_t body) { found_store().for_body(body); }

// How many faces of a batch get the analysis's results made ahead: a face's results hold some
// ten kilobytes until its analysis takes them.
constexpr size_t RESULTS_AHEAD = 16;

namespace {

// The tests to make, each of a face: its loops' in it, or one of its edges' in it, into that
// edge's record, and the intersections of its loops' curves; then the loops' orientation tests
// where they are not known to pass.
enum class AheadKind { LOOPS, EDGE, CROSSINGS };

struct AheadPiece {
    size_t face;
    AheadKind kind;
    TopoDS_Shape edge;
    size_t slot;
};

// A task of the tests shared out face by face: its pieces, all of one face.
struct AheadTask {
    size_t face, first, end;
    size_t cost;
};

} // namespace

// The faces' records and the tests that make them; by face, the tasks in the order the
// helpers take them, the tasks of each face, and the state of each task: a task is made by
// whoever claims it first, a helper or the calling thread taking its face.
struct AnalysesAhead::Work {
    std::vector<TopoDS_Face> faces;
    std::vector<AnalysisAhead> ahead;
    std::vector<AheadPiece> pieces;
    std::vector<AheadTask> order;
    std::vector<std::vector<size_t>> tasks_of;
    std::unique_ptr<TaskState[]> state;
    std::vector<std::exception_ptr> failed; // of each task
    std::atomic<bool> dropped{false};       // no task not yet begun is made
    std::unique_ptr<Begun> begun;

    ~Work()
    {
        dropped = true;
        begun.reset(); // waits for the tasks begun
    }

    void test(const AheadPiece &p)
    {
        AnalysisAhead &a = ahead[p.face];
        if (p.kind == AheadKind::LOOPS) {
            // The analysis's own results first, as it makes them before its tests.
            if (!a.made_for.IsNull()) {
                try {
                    OCC_CATCH_SIGNALS
                    put(a.results, faces[p.face]);
                } catch (Standard_Failure const &) {
                    a.results.Clear(); // the analysis makes them itself, and fails as it fails
                }
            }
            size_t l = 0;
            for (TopExp_Explorer x(faces[p.face], TopAbs_WIRE); x.More(); x.Next(), l++)
                test_ahead<WireResult>(faces[p.face], TopoDS::Wire(x.Current()), false, a.loops[l]);
        } else if (p.kind == AheadKind::EDGE) {
            test_ahead<EdgeResult>(faces[p.face], TopoDS::Edge(p.edge), true, a.edges[p.slot]);
        } else {
            try {
                OCC_CATCH_SIGNALS
                crossings_ahead(faces[p.face], a.crossings);
            } catch (Standard_Failure const &) {
                // The test intersects what is missing on the calling thread, and fails as it
                // fails.
            }
        }
    }

    // A face's loops are tested and then, where they passed, their orientation, in one task.
    void make(size_t k)
    {
        const AheadTask &t = order[k];
        for (size_t p = t.first; p < t.end; p++) test(pieces[p]);
        AnalysisAhead &a = ahead[t.face];
        if (pieces[t.first].kind == AheadKind::LOOPS && a.oriented && !fault_ahead(a.loops, false))
            orientation_ahead(faces[t.face], a);
    }

    // Task k made here once claimed, its failure kept for the face's taking.
    void make_claimed(size_t k)
    {
        try {
            make(k);
        } catch (...) {
            failed[k] = std::current_exception();
        }
        state[k].end();
    }

    // Task k on a helper: made unless the calling thread claimed it first.
    void help(size_t k)
    {
        if (!dropped && state[k].claim()) make_claimed(k);
    }

    // Every task of face i ended: made here where no helper has begun it, else waited for.
    void finish(size_t i)
    {
        for (size_t k : tasks_of[i]) {
            if (state[k].claim()) make_claimed(k);
            state[k].wait_done();
        }
        for (size_t k : tasks_of[i])
            if (failed[k]) std::rethrow_exception(failed[k]);
    }
};

AnalysesAhead::AnalysesAhead(const std::vector<TopoDS_Face> &faces, const std::vector<bool> *edges,
                             AheadTasks tasks, const std::vector<bool> *crossings)
    : work_(std::make_unique<Work>())
{
    Work &work = *work_;
    work.faces = faces;
    std::vector<AnalysisAhead> &ahead = work.ahead;
    ahead.resize(faces.size());
    // The library's orientation test builds faces of the loops, marking each loop as used, so a
    // loop is tested in one face only, and not while its test in the face runs. Nor is a loop
    // tested ahead that a face before it holds, which is left to its analysis on the calling
    // thread: that analysis may run while the helpers test the faces after it, and builds faces
    // of its loops. The edges' tests and the intersections are made only where asked for: a face
    // analysed before finds them kept.
    std::vector<AheadPiece> &pieces = work.pieces;
    std::unordered_map<const TopoDS_TShape *, size_t> loop_face;
    size_t results_left = RESULTS_AHEAD;
    const auto &passed = passed_orientations();
    for (size_t i = 0; i < faces.size(); i++) {
        AnalysisAhead &a = ahead[i];
        a.worded = orientation_key(faces[i], a.words);
        bool shared = false;
        for (TopoDS_Iterator w(faces[i]); w.More(); w.Next())
            shared |= !loop_face.try_emplace(w.Value().TShape().get(), i).second;
        if (!fit_for_threads(faces[i])) continue;
        const bool wanted = !edges || (*edges)[i];
        if (!shared) {
            a.oriented = !a.worded || !passed.count(a.words);
            for (TopExp_Explorer x(faces[i], TopAbs_WIRE); x.More(); x.Next())
                a.loops.emplace_back();
            pieces.push_back({i, AheadKind::LOOPS, TopoDS_Shape(), 0});
            if (results_left > 0) {
                results_left--;
                a.made_for = faces[i];
            }
            if (wanted && (!crossings || (*crossings)[i]))
                pieces.push_back({i, AheadKind::CROSSINGS, TopoDS_Shape(), 0});
        }
        if (!wanted) continue;
        TopTools_MapOfShape seen;
        for (TopExp_Explorer x(faces[i], TopAbs_EDGE); x.More(); x.Next()) {
            if (!seen.Add(x.Current())) continue;
            a.edges.emplace_back();
            if (edge_fit_for_threads(x.Current()))
                pieces.push_back({i, AheadKind::EDGE, x.Current(), a.edges.size() - 1});
        }
    }
    if (tasks == AheadTasks::chosen)
        tasks = faces.size() >= pool_threads() ? AheadTasks::by_face : AheadTasks::by_test;
    if (tasks == AheadTasks::by_face) {
        // Enough faces to keep the threads busy: a face's loops are tested and then, where they
        // passed, their orientation, in one task, without waiting for the tests of the face's
        // edges, which make another task, as do the intersections; no task waits for the
        // others. Where an edge turns out faulty, the analysis does not take the orientation test
        // made (it does not make that test): in a body checked whole that is seldom. The
        // costliest tasks go first, so that none is left to the end: the orientation test grows
        // with the loops' edges and with the loops, a face's edges with their number and the
        // intersections with the loops' edges. The tasks are begun on the pool's helpers and
        // the calling thread goes on: each face's analysis takes its record once its tasks have
        // ended, and the analyses of the first faces run while the helpers test the others.
        std::vector<AheadTask> &order = work.order;
        for (size_t k = 0; k < pieces.size(); k++) {
            const AheadPiece &p = pieces[k];
            if (p.kind != AheadKind::EDGE || order.empty() || order.back().face != p.face ||
                pieces[order.back().first].kind != AheadKind::EDGE)
                order.push_back({p.face, k, k, 0});
            order.back().end = k + 1;
        }
        for (AheadTask &t : order) {
            const AheadKind kind = pieces[t.first].kind;
            size_t uses = 0;
            if (kind != AheadKind::EDGE)
                for (TopExp_Explorer x(faces[t.face], TopAbs_EDGE); x.More(); x.Next()) uses++;
            t.cost = kind == AheadKind::LOOPS  ? uses * (2 * ahead[t.face].loops.size() + 1)
                     : kind == AheadKind::EDGE ? 5 * (t.end - t.first)
                                               : 2 * uses;
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const AheadTask &a, const AheadTask &b) { return a.cost > b.cost; });
        work.tasks_of.resize(faces.size());
        for (size_t k = 0; k < order.size(); k++) work.tasks_of[order[k].face].push_back(k);
        work.state = std::make_unique<TaskState[]>(order.size());
        work.failed.resize(order.size());
        if (!order.empty()) {
            Work *at = &work;
            work.begun = std::make_unique<Begun>(
                order.size(), [at](size_t k) { at->help(k); }, pool_threads() - 1);
        }
        return;
    }
    // Few faces: their edges' and loops' tests and the intersections are shared out one by one,
    // and then their orientation tests, but not of faces whose edges or loops were found faulty:
    // the analysis does not make those.
    parallel_for(pieces.size(), [&](size_t k) { work.test(pieces[k]); });
    std::vector<size_t> oriented;
    for (size_t i = 0; i < faces.size(); i++)
        if (ahead[i].oriented && !fault_ahead(ahead[i].edges, true) &&
            !fault_ahead(ahead[i].loops, false))
            oriented.push_back(i);
    parallel_for(oriented.size(),
                 [&](size_t k) { orientation_ahead(faces[oriented[k]], ahead[oriented[k]]); });
}

AnalysesAhead::~AnalysesAhead() = default;

size_t AnalysesAhead::size() const { return work_->ahead.size(); }

const AnalysisAhead &AnalysesAhead::take(size_t i)
{
    if (!work_->tasks_of.empty()) work_->finish(i);
    return work_->ahead[i];
}

std::vector<AnalysisAhead> analyses_ahead(const std::vector<TopoDS_Face> &faces,
                                          const std::vector<bool> *edges, AheadTasks tasks,
                                          const std::vector<bool> *crossings)
{
    AnalysesAhead made(faces, edges, tasks, crossings);
    for (size_t i = 0; i < made.size(); i++) made.take(i);
    return std::move(made.work_->ahead);
}

Handle(BRepCheck_Result) FaceAnalysis::Result(const TopoDS_Shape &s) const
{
    const Handle(BRepCheck_Result) *r = results.Seek(s);
    return r ? *r : Handle(BRepCheck_Result)();
}

bool FaceAnalysis::IsValid() const { return valid(results, face); }

} // namespace kv
