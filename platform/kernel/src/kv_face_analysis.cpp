// The shape checker's analysis of one face, made as the library's analyzer makes it: one result
// per sub-shape, created depth first, then the checks of each in the results' order (a face's
// vertices, edges and loops in its context and then its loops' orientation; each edge's
// triangulation and its vertices in its context), every failure of the library caught as the
// analyzer catches it. The loops' self-crossing tests, the costliest part and the same from one
// check to the next while the loops' curves are, are switched off where kept intersections show
// they pass; the loops' other tests then run just as after a passing crossing test.
#include "kv_face_analysis.hpp"

#include "kv_digest.hpp"
#include "kv_geom_values.hpp"
#include "kv_plane_curves.hpp"
#include "kv_wire_cross.hpp"

#include <BRepCheck_Edge.hxx>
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

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kv {

namespace {

using Results = BRepCheck_IndexedDataMapOfShapeResult;

// The result of s and of everything below it, as the analyzer creates them (each result checks
// its shape on its own as it is made).
void put(Results &m, const TopoDS_Shape &s)
{
    if (m.Contains(s)) return;
    Handle(BRepCheck_Result) r;
    switch (s.ShapeType()) {
        case TopAbs_VERTEX: r = new BRepCheck_Vertex(TopoDS::Vertex(s)); break;
        case TopAbs_EDGE: {
            Handle(BRepCheck_Edge) e = new BRepCheck_Edge(TopoDS::Edge(s));
            e->GeometricControls(Standard_True);
            r = e;
            break;
        }
        case TopAbs_WIRE: {
            Handle(BRepCheck_Wire) w = new BRepCheck_Wire(TopoDS::Wire(s));
            w->GeometricControls(Standard_True);
            r = w;
            break;
        }
        case TopAbs_FACE: {
            Handle(BRepCheck_Face) f = new BRepCheck_Face(TopoDS::Face(s));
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

// Whether r holds in the context of s any fault, or with curves one of the faults that leave an
// edge without a usable curve on the face.
bool context_fault(const Handle(BRepCheck_Result) & r, const TopoDS_Shape &s, bool curves)
{
    if (!r->IsStatusOnShape(s)) return false;
    for (BRepCheck_ListIteratorOfListOfStatus it(r->StatusOnShape(s)); it.More(); it.Next()) {
        const BRepCheck_Status st = it.Value();
        if (curves ? st == BRepCheck_NoCurveOnSurface || st == BRepCheck_InvalidCurveOnSurface ||
                         st == BRepCheck_InvalidRange || st == BRepCheck_InvalidCurveOnClosedSurface
                   : st != BRepCheck_NoError)
            return true;
    }
    return false;
}

// Each distinct sub-shape of type t checked in the context of s; returns whether any holds a
// fault there (of the missing-curve kind when curves is set).
bool subs_in_context(Results &m, const TopoDS_Shape &s, TopAbs_ShapeEnum t, bool curves)
{
    const Handle(BRepCheck_Result) &of_s = m.FindFromKey(s);
    TopTools_MapOfShape seen;
    bool fault = false;
    for (TopExp_Explorer x(s, t); x.More(); x.Next()) {
        const Handle(BRepCheck_Result) &r = m.FindFromKey(x.Current());
        try {
            OCC_CATCH_SIGNALS
            if (t == TopAbs_WIRE || seen.Add(x.Current())) {
                r->InContext(s);
                if (!fault && t != TopAbs_VERTEX) fault = context_fault(r, s, curves);
            }
        } catch (Standard_Failure const &) {
            failed(of_s, s, r, x.Current());
        }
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

// The loops' orientation test of a face, passed over where a face of the same words passed it
// before: a pass adds no status to the face or its loops, and the face is built anew for each
// check of the staged repair, often with nothing the test reads changed. Only passes are kept.
void orient_wires(Results &m, const TopoDS_Shape &s, const Handle(BRepCheck_Face) & f)
{
    static std::unordered_set<DigestKey, DigestKeyHash> passed;
    static std::vector<uint64_t> words;
    words.clear();
    if (!orientation_words(TopoDS::Face(s), words)) {
        f->OrientationOfWires(Standard_True);
        return;
    }
    Digest d;
    d.words(words);
    const DigestKey k(d);
    if (passed.count(k)) return;
    const std::string before = statuses(m, s);
    if (f->OrientationOfWires(Standard_True) != BRepCheck_NoError || statuses(m, s) != before)
        return;
    // Faces of bodies long gone are not met again: past a bound, the passes start afresh.
    if (passed.size() >= KEPT_ANSWERS) passed.clear();
    passed.insert(k);
}

// The face's checks: its vertices, edges and loops in its context, then the loops' orientation
// where the edges have their curves and the loops passed.
void check_face(Results &m, const TopoDS_Shape &s)
{
    const Handle(BRepCheck_Result) &r = m.FindFromKey(s);
    subs_in_context(m, s, TopAbs_VERTEX, false);
    const bool curves_bad = subs_in_context(m, s, TopAbs_EDGE, true);
    const bool loops_bad = subs_in_context(m, s, TopAbs_WIRE, false);
    try {
        OCC_CATCH_SIGNALS
        Handle(BRepCheck_Face) f = Handle(BRepCheck_Face)::DownCast(r);
        if (!curves_bad && !loops_bad)
            orient_wires(m, s, f);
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

FaceAnalysis::FaceAnalysis(const TopoDS_Face &f) : face(f)
{
    put(results, f);
    // A loop whose crossing test certainly passes skips it.
    for (TopoDS_Iterator it(f); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_WIRE && wire_cannot_cross(TopoDS::Wire(it.Value()), f))
            Handle(BRepCheck_Wire)::DownCast(results.FindFromKey(it.Value()))
                ->GeometricControls(Standard_False);
    for (int i = 1; i <= results.Extent(); i++) {
        const TopoDS_Shape &s = results.FindKey(i);
        if (s.ShapeType() == TopAbs_FACE)
            check_face(results, s);
        else if (s.ShapeType() == TopAbs_EDGE)
            check_edge(results, s);
    }
}

Handle(BRepCheck_Result) FaceAnalysis::Result(const TopoDS_Shape &s) const
{
    const Handle(BRepCheck_Result) *r = results.Seek(s);
    return r ? *r : Handle(BRepCheck_Result)();
}

bool FaceAnalysis::IsValid() const { return valid(results, face); }

} // namespace kv
