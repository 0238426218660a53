// Conversion between the kernel's bodies and Open CASCADE shapes.
//
// Conventions of the model: an edge runs from its first vertex to its second; its sense says
// whether that direction agrees with its curve's. A fin uses its edge along (+1) or against (-1)
// the edge's direction. A face's sense says whether its normal agrees with its surface's normal,
// and its loops run with the face on their left seen from the face normal (outer loop
// anticlockwise). The shape of a face is built on the surface itself (forward) and then
// reversed for sense -1, so a fin's orientation inside the built face is fin * edge * face.
#include "kv_model.hpp"
#include "kv_pcurve_scaled.hpp"
#include "kv_plane_curves.hpp"
#include "kv_pool.hpp"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kv {

bool projected_foot(const Handle(Geom_Curve) & c, const gp_Pnt &p, double &t, double &dist);

namespace {

// The parameter of the point of c nearest to p (its first parameter where no perpendicular
// reaches the curve). Every build and check of a body asks it again for the ends of the edges
// a repair left as they were, and is answered from the kept projections.
double param_on(const Handle(Geom_Curve) & c, const gp_Pnt &p)
{
    double t = 0, dist = 0;
    return projected_foot(c, p, t, dist) ? t : c->FirstParameter();
}

} // namespace

// Where a closed curve closes, its first and last parameters give one point: an edge that
// ends there ends at the last, one that starts there starts at the first, and an edge from
// that point back to it runs the whole curve.
void closed_curve_ends(const Handle(Geom_Curve) & c, bool ring, double &a, double &b)
{
    double f = c->FirstParameter(), l = c->LastParameter();
    if (c->IsPeriodic() || !c->IsClosed() || Precision::IsInfinite(f) || Precision::IsInfinite(l))
        return;
    double eps = 1e-9 * std::max(1.0, l - f);
    if (ring && std::abs(b - a) <= eps)
        a = f, b = l;
    else if (b < a && b - f <= eps)
        b = l;
    else if (b < a && l - a <= eps)
        a = f;
}

// Forward parameter range of an edge on its curve and the vertices at its two ends.
bool edge_range(int32_t edge, double &a, double &b, int32_t &va, int32_t &vb)
{
    const Entity *e = look(edge, VK_CLASS_EDGE);
    if (!e) return false;
    int32_t v1 = e->kids.empty() ? 0 : e->kids[0];
    int32_t v2 = e->kids.size() > 1 ? e->kids[1] : v1;
    va = e->sense >= 0 ? v1 : v2;
    vb = e->sense >= 0 ? v2 : v1;
    if (e->has_range) {
        a = e->t0;
        b = e->t1;
        return true;
    }
    Handle(Geom_Curve) c = curve_of(e->geom);
    if (c.IsNull()) return false;
    const Entity *pa = look(va, VK_CLASS_VERTEX);
    const Entity *pb = look(vb, VK_CLASS_VERTEX);
    const Entity *ga = pa ? look(pa->geom, VK_CLASS_POINT) : nullptr;
    const Entity *gb = pb ? look(pb->geom, VK_CLASS_POINT) : nullptr;
    if (!ga || !gb) {
        a = c->FirstParameter();
        b = c->LastParameter();
        return !Precision::IsInfinite(a) && !Precision::IsInfinite(b);
    }
    a = param_on(c, ga->pnt);
    b = param_on(c, gb->pnt);
    if (c->IsPeriodic()) {
        double per = c->Period();
        if (va == vb)
            b = a + per;
        else {
            while (b <= a + 1e-12) b += per;
            while (b > a + per) b -= per;
        }
    } else {
        closed_curve_ends(c, va == vb, a, b);
        if (b < a)
            std::swap(a, b); // a reversed edge: the check reports it, the shape stays buildable
    }
    return true;
}

TopoDS_Shape sheet_shape(const std::vector<TopoDS_Shell> &shells)
{
    if (shells.size() == 1) return shells[0];
    BRep_Builder B;
    TopoDS_Compound C;
    B.MakeCompound(C);
    for (auto &sh : shells) B.Add(C, sh);
    return C;
}

// The end (or start) of an edge's curve on a face as the edge runs in its wire.
static bool uv_end(const TopoDS_Edge &E, const TopoDS_Face &F, bool at_end, gp_Pnt2d &p)
{
    double f, l;
    Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(E, F, f, l);
    if (c.IsNull()) return false;
    p = c->Value((E.Orientation() == TopAbs_REVERSED) != at_end ? l : f);
    return true;
}

// Swaps the two curves of a projected seam of the wire (not one of those in given, whose
// curves came with its fins) when the swapped pair joins the neighbouring edges in parameter
// space more closely than the pair as made. The wire holds its edges head to tail on the
// forward face.
static void seam_sides(const TopoDS_Wire &W, const TopoDS_Face &F,
                       const std::set<const TopoDS_TShape *> &given)
{
    std::vector<TopoDS_Edge> order;
    for (TopoDS_Iterator it(W); it.More(); it.Next()) order.push_back(TopoDS::Edge(it.Value()));
    const size_t n = order.size();
    std::set<const TopoDS_TShape *> done;
    BRep_Builder B;
    for (size_t i = 0; i < n && n > 2; i++) {
        const TopoDS_Edge &E = order[i];
        if (!BRep_Tool::IsClosed(E, F) || given.count(E.TShape().get()) ||
            !done.insert(E.TShape().get()).second)
            continue;
        const TopoDS_Edge &prev = order[(i + n - 1) % n];
        const TopoDS_Edge &next = order[(i + 1) % n];
        if (prev.IsSame(E) || next.IsSame(E)) continue;
        gp_Pnt2d pe, ns, s0, e0, s1, e1;
        TopoDS_Edge other = TopoDS::Edge(E.Reversed());
        if (!uv_end(prev, F, true, pe) || !uv_end(next, F, false, ns) || !uv_end(E, F, false, s0) ||
            !uv_end(E, F, true, e0))
            continue;
        // The other use's curve, run the way this use runs.
        if (!uv_end(other, F, true, s1) || !uv_end(other, F, false, e1)) continue;
        double keep = pe.Distance(s0) + e0.Distance(ns), swap = pe.Distance(s1) + e1.Distance(ns);
        if (swap >= keep) continue;
        double f, l;
        TopoDS_Edge fwd = TopoDS::Edge(E.Oriented(TopAbs_FORWARD)),
                    rev = TopoDS::Edge(E.Oriented(TopAbs_REVERSED));
        Handle(Geom2d_Curve) cf = BRep_Tool::CurveOnSurface(fwd, F, f, l);
        Handle(Geom2d_Curve) cr = BRep_Tool::CurveOnSurface(rev, F, f, l);
        B.UpdateEdge(fwd, cr, cf, F, BRep_Tool::Tolerance(E));
        B.Range(fwd, F, f, l);
    }
}

namespace {

// The shapes of one body's topology: vertices and edges made once and shared by the faces
// that use them, each face with its wires and parameter-space curves.
struct ShapeBuilder {
    BRep_Builder B;
    std::map<int32_t, TopoDS_Vertex> vs;
    std::map<int32_t, TopoDS_Edge> es;
    ShapeMap *map;
    std::string *why;

    // The vertex of a vertex entity at its point (null when it has none).
    TopoDS_Vertex vertex(int32_t v)
    {
        auto it = vs.find(v);
        if (it != vs.end()) return it->second;
        const Entity *ve = look(v, VK_CLASS_VERTEX);
        const Entity *pe = ve ? look(ve->geom, VK_CLASS_POINT) : nullptr;
        TopoDS_Vertex V;
        if (!pe) return V;
        B.MakeVertex(V, pe->pnt, ve->tol);
        vs[v] = V;
        return V;
    }

    // The edge of an edge entity over its curve and range; ok false when it has neither a curve
    // nor (for a degenerate edge) a vertex.
    TopoDS_Edge edge(int32_t t, bool &ok)
    {
        ok = false;
        auto it = es.find(t);
        if (it != es.end()) {
            ok = true;
            return it->second;
        }
        const Entity *e = look(t, VK_CLASS_EDGE);
        TopoDS_Edge E;
        if (!e) return E;
        double a, bb;
        int32_t va, vb;
        if (e->degenerate) {
            TopoDS_Vertex V = vertex(e->kids.empty() ? 0 : e->kids[0]);
            if (V.IsNull()) return E;
            B.MakeEdge(E);
            B.Degenerated(E, true);
            TopoDS_Vertex V1 = V, V2 = V;
            V1.Orientation(TopAbs_FORWARD);
            V2.Orientation(TopAbs_REVERSED);
            B.Add(E, V1);
            B.Add(E, V2);
            es[t] = E;
            ok = true;
            return E;
        }
        Handle(Geom_Curve) c = curve_of(e->geom);
        if (c.IsNull() || !edge_range(t, a, bb, va, vb)) return E;
        B.MakeEdge(E, c, e->tol);
        TopoDS_Vertex VA = vertex(va), VB = vertex(vb);
        if (VA.IsNull()) {
            B.MakeVertex(VA, c->Value(a), e->tol);
            VB = VA;
        }
        if (VB.IsNull()) VB = VA;
        VA.Orientation(TopAbs_FORWARD);
        VB.Orientation(TopAbs_REVERSED);
        B.Add(E, VA);
        B.Add(E, VB);
        B.Range(E, a, bb);
        es[t] = E;
        ok = true;
        return E;
    }

    // The wires of a face, one per loop, with the parameter-space curves its fins carry (per
    // edge: the curve of the forward use, then of the reversed use); false for a bad edge.
    bool wires(const Entity *fe, std::vector<TopoDS_Wire> &out,
               std::map<int32_t, std::pair<Handle(Geom2d_Curve), Handle(Geom2d_Curve)>> &pcs)
    {
        for (int32_t l : fe->kids) {
            const Entity *le = look(l, VK_CLASS_LOOP);
            if (!le) continue;
            TopoDS_Wire W;
            B.MakeWire(W);
            // The face is built forward on its surface: on a face against its surface every
            // fin is turned, so the wire takes the fins in the opposite order to run head to
            // tail there (the wire fixes below read it as a chain).
            std::vector<int32_t> fins(le->kids);
            if (fe->sense < 0) std::reverse(fins.begin(), fins.end());
            for (int32_t fin : fins) {
                const Entity *fi = look(fin, VK_CLASS_FIN);
                if (!fi) continue;
                bool ok = false;
                TopoDS_Edge E = edge(fi->edge, ok);
                if (!ok) {
                    if (why) *why = "edge without curve or vertices";
                    return false;
                }
                const Entity *ee = look(fi->edge);
                int o = fi->sense * (ee->sense >= 0 ? 1 : -1) * (fe->sense >= 0 ? 1 : -1);
                TopAbs_Orientation ori = o > 0 ? TopAbs_FORWARD : TopAbs_REVERSED;
                if (!fi->pcurve.IsNull()) {
                    auto &slot = pcs[fi->edge];
                    (ori == TopAbs_FORWARD ? slot.first : slot.second) = fi->pcurve;
                }
                B.Add(W, E.Oriented(ori));
                if (map) map->shapes[fin] = E.Oriented(ori);
            }
            W.Closed(true);
            out.push_back(W);
        }
        return true;
    }

    // A face without loops: the whole surface, bounded by its own parameter range (seams and
    // poles as the modelling libraries make them; the body has none of these edges).
    bool whole_face(const Entity *fe, const Handle(Geom_Surface) & s, TopoDS_Face &F)
    {
        BRepBuilderAPI_MakeFace whole(s, DEFAULT_TOL);
        if (whole.IsDone())
            F = whole.Face();
        else
            B.MakeFace(F, s, DEFAULT_TOL); // a surface without bounds stays unbounded
        F.Orientation(fe->sense >= 0 ? TopAbs_FORWARD : TopAbs_REVERSED);
        return true;
    }

    // How many fins of the face's loops use each edge.
    static std::map<int32_t, int> uses_of(const Entity *fe)
    {
        std::map<int32_t, int> uses;
        for (int32_t l : fe->kids)
            if (const Entity *le = look(l))
                for (int32_t fin : le->kids)
                    if (const Entity *fi = look(fin)) uses[fi->edge]++;
        return uses;
    }

    // Whether the fins gave an edge used n times by the face both of its curves on it.
    static bool given_both(int n, const std::pair<Handle(Geom2d_Curve), Handle(Geom2d_Curve)> &pp)
    {
        return n > 1 && !pp.first.IsNull() && !pp.second.IsNull();
    }

    // The projections face(fe) will ask add_projected_pcurve for, in its order, with the edges
    // made as it makes them; false where face(fe) fails (and no later face is built). A plane's
    // edges take their curves from the plane curves, not from projections.
    bool requests(const Entity *fe, std::vector<PcurveRequest> &out)
    {
        Handle(Geom_Surface) s = surface_of(fe->geom);
        if (s.IsNull()) return false;
        if (fe->kids.empty()) return true;
        Handle(Geom_Surface) basis = s;
        if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
            basis = trimmed->BasisSurface();
        const bool plane = !Handle(Geom_Plane)::DownCast(basis).IsNull();
        std::map<int32_t, int> uses = uses_of(fe);
        std::map<int32_t, std::pair<Handle(Geom2d_Curve), Handle(Geom2d_Curve)>> pcs;
        std::vector<TopoDS_Wire> ws;
        if (!wires(fe, ws, pcs)) return false;
        if (plane) return true;
        for (auto &[t, n] : uses) {
            auto at = es.find(t);
            if (at == es.end()) continue;
            auto given = pcs.find(t);
            if (given != pcs.end() && (n == 1 || given_both(n, given->second))) continue;
            if (BRep_Tool::Degenerated(at->second) && given != pcs.end()) continue;
            out.push_back({at->second, s, n > 1});
        }
        return true;
    }

    // The face of a face entity on its surface (copied when another face already uses that
    // surface object), with its wires and every edge's parameter-space curves on it.
    bool face(const Entity *fe, std::set<const Geom_Surface *> &surfaces_used, TopoDS_Face &F)
    {
        Handle(Geom_Surface) s = surface_of(fe->geom);
        if (s.IsNull()) {
            if (why) *why = "face without surface";
            return false;
        }
        // Parameter-space curves are kept per surface object: faces that share one (two halves
        // of a cylinder, or faces whose geometry was shared) each get a copy, so that an edge
        // between them keeps one curve for each face.
        if (!surfaces_used.insert(s.get()).second) s = Handle(Geom_Surface)::DownCast(s->Copy());
        if (fe->kids.empty()) return whole_face(fe, s, F);
        B.MakeFace(F, s, DEFAULT_TOL);
        std::map<int32_t, int> uses = uses_of(fe);
        std::map<int32_t, std::pair<Handle(Geom2d_Curve), Handle(Geom2d_Curve)>> pcs;
        std::vector<TopoDS_Wire> ws;
        if (!wires(fe, ws, pcs)) return false;
        for (auto &[t, pp] : pcs) {
            const TopoDS_Edge &E = es[t];
            const Entity *ee = look(t);
            if (given_both(uses[t], pp))
                B.UpdateEdge(E, pp.first, pp.second, F, ee->tol);
            else if (uses[t] == 1)
                B.UpdateEdge(E, pp.first.IsNull() ? pp.second : pp.first, F, ee->tol);
            if (ee->degenerate && ee->has_range) B.Range(E, ee->t0, ee->t1);
        }
        for (TopoDS_Wire &W : ws) B.Add(F, W);
        // Edges that came without parameter-space curves get them by projection.
        ShapeFix_Edge sfe;
        for (auto &[t, n] : uses) {
            const TopoDS_Edge &E = es[t];
            if (BRep_Tool::Degenerated(E) && pcs.count(t)) continue;
            Handle(Geom2d_Curve) pc;
            double f0, l0;
            pc = curve_on_face(E, F, f0, l0);
            if (pc.IsNull())
                add_projected_pcurve(E, F, surface_of(fe->geom), n > 1);
            else if (n > 1 && !BRep_Tool::IsClosed(E, F))
                sfe.FixAddPCurve(E, F, true, 1e-7);
        }
        std::set<const TopoDS_TShape *> given;
        for (auto &[t, pp] : pcs)
            if (given_both(2, pp)) given.insert(es[t].TShape().get());
        for (TopoDS_Wire &W : ws) {
            ShapeFix_Wire sfw(W, F, 1e-7);
            sfw.FixShifted();
            // A loop through a pole of its surface (a sphere's, a cone's apex) closes in
            // parameter space only along the pole: the fix gives the wire a degenerate edge
            // there, on a new wire that takes the old one's place in the face.
            if (!sfw.FixDegenerated()) continue;
            TopoDS_Wire fixed = sfw.Wire();
            fixed.Closed(true);
            B.Remove(F, W);
            B.Add(F, fixed);
            W = fixed;
        }
        // A seam that got its two curves by projection has them on the two sides of the
        // surface's period in no particular order: each use takes the side that joins its
        // neighbours in the loop, so the loop closes in parameter space the way it runs.
        for (const TopoDS_Wire &W : ws) seam_sides(W, F, given);
        F.Orientation(fe->sense >= 0 ? TopAbs_FORWARD : TopAbs_REVERSED);
        return true;
    }
};

// Adds the requests of the body's faces, bar those left out (none where null), made on edges
// of their own, in the order a build of those faces would make them.
void requests_of_faces(const Entity *b, const std::set<int32_t> *left_out,
                       std::vector<PcurveRequest> &asked)
{
    ShapeBuilder builder{{}, {}, {}, nullptr, nullptr};
    for (int32_t sh : b->kids)
        if (const Entity *se = look(sh, VK_CLASS_SHELL))
            for (int32_t f : se->kids)
                if (const Entity *fe = look(f, VK_CLASS_FACE);
                    fe && !(left_out && left_out->count(f)))
                    builder.requests(fe, asked);
}

} // namespace

bool build_shape(int32_t body, TopoDS_Shape &out, ShapeMap *map, std::string *why,
                 const std::set<int32_t> *faces_only)
{
    const Entity *b = look(body, VK_CLASS_BODY);
    if (!b) {
        if (why) *why = "not a body";
        return false;
    }
    projected_pcurves_for(body);
    surface_searches_for(body);
    ShapeBuilder sb{{}, {}, {}, map, why};
    BRep_Builder &B = sb.B;
    std::vector<TopoDS_Shell> shells;
    std::set<const Geom_Surface *> surfaces_used;
    // With threads, the projections the faces will ask for are begun first, all at once (the
    // edges are made here, in the order the faces would make them), and each face takes its own
    // as it is built. At the first build of some of a body's faces alone, as its faces are
    // repaired one after another, those of its other faces are begun as well, on edges of their
    // own, unless project_body_ahead began them before.
    if (pool_threads() > 1) {
        std::vector<PcurveRequest> asked;
        [&] {
            for (int32_t sh : b->kids)
                if (const Entity *se = look(sh, VK_CLASS_SHELL))
                    for (int32_t f : se->kids) {
                        const Entity *fe = look(f, VK_CLASS_FACE);
                        if (fe && (!faces_only || faces_only->count(f)) && !sb.requests(fe, asked))
                            return;
                    }
        }();
        const size_t own = asked.size();
        if (faces_only && first_look_ahead()) requests_of_faces(b, faces_only, asked);
        project_ahead(asked, own);
    }
    for (int32_t sh : b->kids) {
        const Entity *se = look(sh, VK_CLASS_SHELL);
        if (!se) continue;
        TopoDS_Shell Sh;
        B.MakeShell(Sh);
        for (int32_t f : se->kids) {
            const Entity *fe = look(f, VK_CLASS_FACE);
            if (!fe || (faces_only && !faces_only->count(f))) continue;
            TopoDS_Face F;
            if (!sb.face(fe, surfaces_used, F)) return false;
            B.Add(Sh, F);
            if (map) map->shapes[f] = F;
        }
        Sh.Closed(BRep_Tool::IsClosed(Sh));
        shells.push_back(Sh);
        if (map) map->shapes[sh] = Sh;
    }
    drop_projection_analyses(); // every face has its curves: their search grids can go
    for (auto &sh : shells) BRepLib::SameParameter(sh, 1e-7, Standard_False);
    if (b->body_type == VK_BODY_TYPE_SOLID) {
        TopoDS_Solid So;
        B.MakeSolid(So);
        for (auto &sh : shells) B.Add(So, sh);
        out = So;
    } else {
        out = sheet_shape(shells);
    }
    if (map) {
        for (auto &[t, E] : sb.es) map->shapes[t] = E;
        for (auto &[t, V] : sb.vs) map->shapes[t] = V;
    }
    return true;
}

void project_body_ahead(int32_t body)
{
    const Entity *b = look(body, VK_CLASS_BODY);
    if (!b || pool_threads() <= 1) return;
    projected_pcurves_for(body);
    if (!first_look_ahead()) return;
    std::vector<PcurveRequest> asked;
    requests_of_faces(b, nullptr, asked);
    project_ahead(asked, 0);
}

std::vector<int> edges_beyond_the_body(const TopoDS_Shape &shape, const ShapeMap &map)
{
    std::set<const TopoDS_TShape *> own;
    for (auto &[t, S] : map.shapes)
        if (S.ShapeType() == TopAbs_EDGE && look(t, VK_CLASS_EDGE)) own.insert(S.TShape().get());
    TopTools_IndexedMapOfShape emap;
    TopExp::MapShapes(shape, TopAbs_EDGE, emap);
    std::vector<int> out;
    for (int i = 1; i <= emap.Extent(); i++)
        if (!own.count(emap(i).TShape().get())) out.push_back(i);
    return out;
}

int32_t import_shape(const TopoDS_Shape &shape,
                     std::vector<std::pair<TopoDS_Shape, int32_t>> *faces,
                     const std::set<int> *left_out)
{
    TopTools_IndexedMapOfShape emap, vmap;
    TopExp::MapShapes(shape, TopAbs_EDGE, emap);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vmap);
    std::vector<int32_t> etag(emap.Extent() + 1, 0), vtag(vmap.Extent() + 1, 0);

    int32_t body = new_entity(VK_CLASS_BODY, 0);
    TopExp_Explorer sx(shape, TopAbs_SOLID);
    get(body)->body_type = sx.More() ? VK_BODY_TYPE_SOLID : VK_BODY_TYPE_SHEET;

    for (int i = 1; i <= vmap.Extent(); i++) {
        const TopoDS_Vertex &V = TopoDS::Vertex(vmap(i));
        int32_t p = new_point(BRep_Tool::Pnt(V));
        int32_t v = new_entity(VK_CLASS_VERTEX, 0);
        Entity *ve = get(v);
        ve->geom = p;
        refer(p, v);
        ve->tol = BRep_Tool::Tolerance(V);
        ve->tol_set = ve->tol > DEFAULT_TOL * 1.0001;
        if (!ve->tol_set) ve->tol = DEFAULT_TOL;
        vtag[i] = v;
    }
    for (int i = 1; i <= emap.Extent(); i++) {
        if (left_out && left_out->count(i)) continue;
        TopoDS_Edge E = TopoDS::Edge(emap(i));
        E.Orientation(TopAbs_FORWARD);
        int32_t t = new_entity(VK_CLASS_EDGE, 0);
        TopoDS_Vertex V1, V2;
        TopExp::Vertices(E, V1, V2);
        Entity *ee = get(t);
        if (!V1.IsNull()) ee->kids.push_back(vtag[vmap.FindIndex(V1)]);
        if (!V2.IsNull() && !V2.IsSame(V1)) ee->kids.push_back(vtag[vmap.FindIndex(V2)]);
        for (int32_t v : ee->kids) get(v)->up = t;
        ee->tol = BRep_Tool::Tolerance(E);
        ee->tol_set = ee->tol > DEFAULT_TOL * 1.0001;
        if (!ee->tol_set) ee->tol = DEFAULT_TOL;
        if (BRep_Tool::Degenerated(E)) {
            // A pole of its face: no curve, but the range of its parameter-space curves.
            ee->degenerate = true;
            BRep_Tool::Range(E, ee->t0, ee->t1);
            ee->has_range = true;
        } else {
            TopLoc_Location loc;
            double f, l;
            Handle(Geom_Curve) c = BRep_Tool::Curve(E, loc, f, l);
            if (!c.IsNull()) {
                if (!loc.IsIdentity())
                    c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
                int32_t ct = new_curve(c);
                ee = get(t);
                ee->geom = ct;
                refer(ct, t);
                ee->t0 = f;
                ee->t1 = l;
                ee->has_range = true;
            }
        }
        etag[i] = t;
    }

    auto add_face = [&](const TopoDS_Face &F, int32_t shell) {
        int32_t f = new_entity(VK_CLASS_FACE, 0);
        TopLoc_Location loc;
        Handle(Geom_Surface) s = BRep_Tool::Surface(F, loc);
        if (!s.IsNull() && !loc.IsIdentity())
            s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
        int32_t st = s.IsNull() ? 0 : new_surface(s);
        Entity *fe = get(f);
        fe->geom = st;
        refer(st, f);
        fe->sense = F.Orientation() == TopAbs_REVERSED ? -1 : 1;
        fe->parent = shell;
        get(shell)->kids.push_back(f);
        if (faces) faces->emplace_back(F, f);
        std::vector<TopoDS_Wire> wires;
        TopoDS_Wire outer = BRepTools::OuterWire(F);
        if (!outer.IsNull()) wires.push_back(outer);
        for (TopExp_Explorer wx(F, TopAbs_WIRE); wx.More(); wx.Next())
            if (!wx.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(wx.Current()));
        for (const TopoDS_Wire &W : wires) {
            // A wire of edges that are all left out (the bounds of a face without loops) is no
            // loop of the body.
            bool kept = false;
            for (TopExp_Explorer ex(W, TopAbs_EDGE); ex.More() && !kept; ex.Next())
                kept = etag[emap.FindIndex(ex.Current())] != 0;
            if (!kept) continue;
            int32_t l = new_entity(VK_CLASS_LOOP, 0);
            get(l)->parent = f;
            get(f)->kids.push_back(l);
            std::vector<TopoDS_Edge> order;
            for (BRepTools_WireExplorer we(W, F); we.More(); we.Next())
                order.push_back(we.Current());
            int n_edges = 0;
            for (TopExp_Explorer ex(W, TopAbs_EDGE); ex.More(); ex.Next()) n_edges++;
            if (int(order.size()) !=
                n_edges) { // the explorer cannot chain it: keep the stored order
                order.clear();
                for (TopExp_Explorer ex(W, TopAbs_EDGE); ex.More(); ex.Next())
                    order.push_back(TopoDS::Edge(ex.Current()));
            }
            for (const TopoDS_Edge &E : order) {
                if (!etag[emap.FindIndex(E)]) continue; // an edge left out
                int32_t fin = new_entity(VK_CLASS_FIN, 0);
                Entity *fi = get(fin);
                fi->edge = etag[emap.FindIndex(E)];
                get(fi->edge)->up = fin;
                fi->sense = E.Orientation() == TopAbs_REVERSED ? -1 : 1;
                fi->parent = l;
                double f0, l0;
                fi->pcurve = BRep_Tool::CurveOnSurface(E, F, f0, l0);
                get(l)->kids.push_back(fin);
            }
        }
    };

    std::vector<TopoDS_Shape> loose;
    TopTools_IndexedMapOfShape in_shell;
    for (TopExp_Explorer shx(shape, TopAbs_SHELL); shx.More(); shx.Next()) {
        int32_t sh = new_entity(VK_CLASS_SHELL, 0);
        get(sh)->parent = body;
        get(body)->kids.push_back(sh);
        for (TopExp_Explorer fx(shx.Current(), TopAbs_FACE); fx.More(); fx.Next()) {
            add_face(TopoDS::Face(fx.Current()), sh);
            in_shell.Add(fx.Current());
        }
    }
    int32_t extra = 0;
    for (TopExp_Explorer fx(shape, TopAbs_FACE, TopAbs_SHELL); fx.More(); fx.Next()) {
        if (!extra) {
            extra = new_entity(VK_CLASS_SHELL, 0);
            get(extra)->parent = body;
            get(body)->kids.push_back(extra);
        }
        add_face(TopoDS::Face(fx.Current()), extra);
    }
    changed();
    return body;
}

} // namespace kv
