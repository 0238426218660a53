// What the modelling libraries' shape checker finds in a body, as findings of the body check.
// Each face is checked on its own, and what was found in it is kept while neither the face nor
// anything it is made of changes: the staged repair checks a body many times over, and only the
// faces a repair touched are looked at again. The shells of a solid are checked as a whole for
// closure and for faces turned against their neighbours.
#include "kv_model.hpp"
#include "kv_shape_check.hpp"
#include "kvkernel/vkx_model.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Shell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cstring>
#include <unordered_map>

namespace kv {

namespace {

// A digest of what a face's shape is made of. The geometry objects digested by address are
// held, so that no other object can take their address while the digest is kept.
struct Signature {
    uint64_t h = 0;
    std::vector<Handle(Standard_Transient)> held;

    void mix(uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
    void mix_double(double d)
    {
        uint64_t v;
        memcpy(&v, &d, sizeof v);
        mix(v);
    }
    void mix_object(const Handle(Standard_Transient) & o)
    {
        mix(uint64_t(uintptr_t(o.get())));
        if (!o.IsNull()) held.push_back(o);
    }

    // An edge with its curve, range, tolerance and vertices.
    void edge(int32_t e)
    {
        Entity *ee = get(e);
        mix(uint64_t(e));
        if (!ee) return;
        mix(uint64_t(ee->geom));
        mix_object(curve_of(ee->geom));
        mix(uint64_t(ee->sense + 2) | uint64_t(ee->degenerate) << 8 | uint64_t(ee->has_range) << 9);
        mix_double(ee->tol);
        mix_double(ee->t0);
        mix_double(ee->t1);
        for (int32_t v : ee->kids) {
            Entity *ve = get(v);
            Entity *pe = ve ? get(ve->geom) : nullptr;
            mix(uint64_t(v));
            if (!ve || !pe) continue;
            mix_double(ve->tol);
            for (int k = 1; k <= 3; k++) mix_double(pe->pnt.Coord(k));
        }
    }

    // A face's surface and sense and its loops as the fins run.
    void face(int32_t f)
    {
        Entity *fe = get(f);
        mix(uint64_t(f));
        if (!fe) return;
        mix_object(surface_of(fe->geom));
        mix(uint64_t(fe->sense + 2));
        for (int32_t l : fe->kids) {
            Entity *le = get(l);
            mix(uint64_t(l));
            if (!le) continue;
            for (int32_t fin : le->kids)
                if (Entity *fi = get(fin)) {
                    mix(uint64_t(fin) << 32 | uint32_t(fi->edge));
                    mix(uint64_t(fi->sense + 2));
                    mix_object(fi->pcurve);
                }
        }
    }
};

// Everything the shape of a face depends on: the face itself, its edges and vertices, and the
// faces across its edges (their surfaces give the edges' other parameter curves).
Signature face_signature(int32_t f, const Adjacency &adj)
{
    Signature s;
    s.face(f);
    for (int32_t l : get(f)->kids)
        if (Entity *le = get(l))
            for (int32_t fin : le->kids) {
                Entity *fi = get(fin);
                if (!fi) continue;
                s.edge(fi->edge);
                auto it = adj.edge_faces.find(fi->edge);
                if (it == adj.edge_faces.end()) continue;
                for (int32_t g : it->second)
                    if (g != f) s.face(g);
            }
    return s;
}

// Findings of one face, with the digest of what they were found on.
struct FaceFindings {
    Signature signature;
    bool done = false;
    std::vector<ShapeFinding> found;
};

// The faces of the last body checked (one body at a time: a new body drops the old one's).
struct Kept {
    int32_t body = 0;
    std::unordered_map<int32_t, FaceFindings> faces;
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
    void edge(const BRepCheck_Analyzer &an, const TopoDS_Shape &E)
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
    void vertex(const BRepCheck_Analyzer &an, const TopoDS_Shape &V)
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
    void loops(const BRepCheck_Analyzer &an)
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

    void run()
    {
        BRepCheck_Analyzer an(shape, Standard_True);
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
    for (int32_t sh : get(body)->kids) {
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
            if (fs == adj.edge_faces.end() || get(e)->degenerate) continue;
            // Loops run round their face's normal, so two faces agree when they run the edge
            // opposite ways.
            int run = 0;
            for (int32_t fin : fins) run += get(fin)->sense;
            const bool bad = open ? fins.size() == 1 : fins.size() == 2 && run != 0;
            if (!bad) continue;
            for (int32_t f : fs->second)
                if (get(f)->parent == sh) out.push_back({VKX_CHECK_LOOPS, VKX_FAULT_LOOPS, f, 0});
        }
    }
}

} // namespace

void shape_checker_findings(int32_t body, const std::vector<int32_t> &faces, const ShapeMap &map,
                            bool whole, std::vector<ShapeFinding> &out)
{
    Kept &k = kept();
    if (k.body != body) {
        k.faces.clear();
        k.body = body;
    }
    std::shared_ptr<const Adjacency> adj = adjacency_of(body);
    std::unordered_map<const TopoDS_TShape *, int32_t> tag_of;
    for (auto &[t, s] : map.shapes) {
        Entity *e = get(t);
        if (e && (e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_VERTEX))
            tag_of[s.TShape().get()] = t;
    }
    for (int32_t f : faces) {
        auto it = map.shapes.find(f);
        if (it == map.shapes.end()) continue;
        Signature sig = face_signature(f, *adj);
        sig.mix(whole ? 1 : 2); // a face built without its neighbours has other edge curves
        FaceFindings &ff = k.faces[f];
        if (!ff.done || ff.signature.h != sig.h) {
            ff.found.clear();
            ff.signature = std::move(sig);
            ff.done = true;
            try {
                FaceCheck{f, it->second, *adj, tag_of, ff.found}.run();
            } catch (const Standard_Failure &) {
                // A face the checker cannot go through is left to the other tests.
            }
        }
        out.insert(out.end(), ff.found.begin(), ff.found.end());
    }
    if (whole && get(body)->body_type == VK_BODY_TYPE_SOLID) {
        try {
            shell_findings(body, map, *adj, out);
        } catch (const Standard_Failure &) {}
    }
}

} // namespace kv
