// The shape checker's test of a loop for curves that cross, settled from kept intersections.
// The test intersects each parameter curve of the loop with itself and with every other whose
// box it meets; only intersections inside a curve (not at its ends) can fail it, and one fails
// only when no common vertex holds it within tolerance. Those intersections depend on nothing
// but the curves and their ends, while the verdict on them depends on the tolerances, which the
// staged repair raises between checks: so the intersections are kept by the curves' values and
// the verdict is taken anew from them. Where a point is not held by a vertex, or where two lines
// may run together, the library's own test decides (its further measures are not repeated).
#include "kv_plane_curves.hpp"
#include "kv_wire_cross.hpp"

#include "kv_digest.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dInt_GInter.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <IntRes2d_Domain.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfOrientedShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {

// The confusion the library's test intersects with.
constexpr double TOLINT = 1.e-10;

using Found = Intersections;

BodyAnswers<Found> &store()
{
    static BodyAnswers<Found> s;
    return s;
}

// Writes the defining numbers of a parameter curve of a known kind (by exact class); false for
// another kind.
bool curve_words(Digest &d, const Handle(Geom2d_Curve) & c)
{
    if (c.IsNull()) return false;
    const Handle(Standard_Type) &t = c->DynamicType();
    auto point = [&](const gp_Pnt2d &p) {
        d.real(p.X());
        d.real(p.Y());
    };
    auto axes = [&](const gp_Ax22d &a) {
        point(a.Location());
        point(gp_Pnt2d(a.XDirection().XY()));
        point(gp_Pnt2d(a.YDirection().XY()));
    };
    if (t == STANDARD_TYPE(Geom2d_TrimmedCurve)) {
        auto tc = Handle(Geom2d_TrimmedCurve)::DownCast(c);
        d.word(1);
        d.real(tc->FirstParameter());
        d.real(tc->LastParameter());
        return curve_words(d, tc->BasisCurve());
    }
    if (t == STANDARD_TYPE(Geom2d_Line)) {
        auto l = Handle(Geom2d_Line)::DownCast(c);
        d.word(2);
        point(l->Location());
        point(gp_Pnt2d(l->Direction().XY()));
        return true;
    }
    if (t == STANDARD_TYPE(Geom2d_Circle)) {
        auto r = Handle(Geom2d_Circle)::DownCast(c);
        d.word(3);
        axes(r->Position());
        d.real(r->Radius());
        return true;
    }
    if (t == STANDARD_TYPE(Geom2d_Ellipse)) {
        auto e = Handle(Geom2d_Ellipse)::DownCast(c);
        d.word(4);
        axes(e->Position());
        d.real(e->MajorRadius());
        d.real(e->MinorRadius());
        return true;
    }
    if (t == STANDARD_TYPE(Geom2d_BSplineCurve)) {
        auto b = Handle(Geom2d_BSplineCurve)::DownCast(c);
        d.word(5);
        d.word(uint64_t(b->Degree()) | uint64_t(b->IsPeriodic()) << 16 |
               uint64_t(b->IsRational()) << 17);
        d.word(uint64_t(b->NbPoles()) | uint64_t(b->NbKnots()) << 32);
        for (int i = 1; i <= b->NbPoles(); i++) {
            point(b->Pole(i));
            if (b->IsRational()) d.real(b->Weight(i));
        }
        for (int i = 1; i <= b->NbKnots(); i++) {
            d.real(b->Knot(i));
            d.word(uint64_t(b->Multiplicity(i)));
        }
        return true;
    }
    if (t == STANDARD_TYPE(Geom2d_BezierCurve)) {
        auto b = Handle(Geom2d_BezierCurve)::DownCast(c);
        d.word(6);
        d.word(uint64_t(b->NbPoles()) | uint64_t(b->IsRational()) << 32);
        for (int i = 1; i <= b->NbPoles(); i++) {
            point(b->Pole(i));
            if (b->IsRational()) d.real(b->Weight(i));
        }
        return true;
    }
    return false;
}

// One edge of the loop as the test reads it: its curve on the face cut to the curve's own
// bounds, the domain of its ends and its box.
struct Side {
    TopoDS_Edge e;
    Geom2dAdaptor_Curve c;
    IntRes2d_Domain domain;
    Bnd_Box2d box;
    Digest words; // the curve's numbers and its ends; n == 0 when its kind is not known
    gp_Pnt2d ends[2];
    // Points whose convex hull holds the curve over its range: a line's two ends or the poles of
    // a B-curve neither rational nor periodic; empty for another kind.
    std::vector<gp_Pnt2d> hull;
};

void hull_of(Side &s, double first, double last)
{
    s.ends[0] = s.c.Value(first);
    s.ends[1] = s.c.Value(last);
    if (s.c.GetType() == GeomAbs_Line) {
        s.hull = {s.ends[0], s.ends[1]};
    } else if (s.c.GetType() == GeomAbs_BSplineCurve) {
        Handle(Geom2d_BSplineCurve) b = s.c.BSpline();
        if (b.IsNull() || b->IsRational() || b->IsPeriodic()) return;
        for (int i = 1; i <= b->NbPoles(); i++) s.hull.push_back(b->Pole(i));
    }
}

// The sides of w on f in the test's order; false where the test fails before intersecting (an
// empty loop, a side without a curve or with an empty range). With stores, the curves on a
// plane that the library projects are taken from those kept (the same to the bit).
bool sides_of(const TopoDS_Wire &w, const TopoDS_Face &f, std::vector<Side> &out,
              bool stores = true)
{
    TopTools_IndexedMapOfOrientedShape edges;
    for (TopoDS_Iterator it(w); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_EDGE) edges.Add(it.Value());
    if (edges.IsEmpty()) return false;
    out.resize(edges.Extent());
    for (int i = 1; i <= edges.Extent(); i++) {
        Side &s = out[i - 1];
        s.e = TopoDS::Edge(edges(i));
        double first, last;
        Handle(Geom2d_Curve) pc = stores ? curve_on_face(s.e, f, first, last)
                                         : BRep_Tool::CurveOnSurface(s.e, f, first, last);
        if (pc.IsNull()) return false;
        s.c.Load(pc);
        if (!s.c.IsPeriodic()) {
            first = std::max(first, s.c.FirstParameter());
            last = std::min(last, s.c.LastParameter());
        }
        if (!(last > first)) return false;
        gp_Pnt2d p0, p1;
        BRep_Tool::UVPoints(s.e, f, p0, p1);
        s.domain.SetValues(p0, first, TOLINT, p1, last, TOLINT);
        BndLib_Add2dCurve::Add(s.c, first, last, Precision::PConfusion(), s.box);
        hull_of(s, first, last);
        if (!curve_words(s.words, pc)) {
            s.words = Digest();
            continue;
        }
        for (double v : {first, last, p0.X(), p0.Y(), p1.X(), p1.Y()}) s.words.real(v);
    }
    return true;
}

// What the intersector returns, reduced to what the test reads.
template <class Inter> Found found_of(const Inter &in, bool pair)
{
    Found out;
    if (!in.IsDone()) return out;
    for (int p = 1; p <= in.NbPoints(); p++) {
        const IntRes2d_IntersectionPoint &ip = in.Point(p);
        if (ip.TransitionOfFirst().PositionOnCurve() == IntRes2d_Middle ||
            ip.TransitionOfSecond().PositionOnCurve() == IntRes2d_Middle)
            out.inside.push_back({ip.ParamOnFirst(), ip.ParamOnSecond()});
    }
    if (!pair) return out;
    for (int s = 1; s <= in.NbSegments(); s++) {
        const IntRes2d_IntersectionSegment &seg = in.Segment(s);
        if (!seg.HasFirstPoint() || !seg.HasLastPoint()) continue;
        Overlap o;
        int k = 0;
        for (const IntRes2d_IntersectionPoint *ip : {&seg.FirstPoint(), &seg.LastPoint()}) {
            o.on1[k] = ip->ParamOnFirst();
            o.on2[k] = ip->ParamOnSecond();
            o.at_ends[k++] = ip->TransitionOfFirst().PositionOnCurve() != IntRes2d_Middle &&
                             ip->TransitionOfSecond().PositionOnCurve() != IntRes2d_Middle;
        }
        out.overlaps.push_back(o);
    }
    return out;
}

// Whether the successive poles of b step strictly forward in one coordinate (the signs of
// differences of two numbers are exact).
bool poles_one_way_in_a_coordinate(const Geom2d_BSplineCurve &b)
{
    for (int k = 1; k <= 2; k++) {
        const double first = b.Pole(2).Coord(k) - b.Pole(1).Coord(k);
        bool same = first != 0;
        for (int i = 2; same && i < b.NbPoles(); i++) {
            const double d = b.Pole(i + 1).Coord(k) - b.Pole(i).Coord(k);
            same = first > 0 ? d > 0 : d < 0;
        }
        if (same) return true;
    }
    return false;
}

// Whether the successive poles of b all step forward along one direction: the middle of the
// steps' angles, which must fit in less than a half turn, each step clearing it by a margin far
// above the round-off of the test.
bool poles_one_way(const Geom2d_BSplineCurve &b)
{
    std::vector<gp_Vec2d> steps;
    std::vector<double> angles;
    for (int i = 1; i < b.NbPoles(); i++) {
        const gp_Vec2d v(b.Pole(i), b.Pole(i + 1));
        if (!(v.Magnitude() > 0)) return false;
        steps.push_back(v);
        angles.push_back(std::atan2(v.Y(), v.X()));
    }
    std::sort(angles.begin(), angles.end());
    // The widest gap between neighbouring angles, round the circle: the steps lie in the rest.
    size_t after = 0;
    double gap = angles.front() + 2 * M_PI - angles.back();
    for (size_t i = 1; i < angles.size(); i++)
        if (angles[i] - angles[i - 1] > gap) {
            gap = angles[i] - angles[i - 1];
            after = i;
        }
    if (gap <= M_PI) return false;
    const double mid = angles[after] + (2 * M_PI - gap) / 2;
    const gp_Vec2d d(std::cos(mid), std::sin(mid));
    for (const gp_Vec2d &v : steps)
        if (!(d.Dot(v) > 1e-9 * v.Magnitude())) return false;
    return true;
}

// Whether the poles of b, closed by the step from the last back to the first, make a convex
// polygon gone round once and not thin: every turn the same way by a margin far above the
// round-off of the test, the turns adding up to one whole turn, and the area not small against
// the square of the perimeter. A line then meets the polygon at most twice, and so the curve
// too (it changes sides of a line no more often than its poles do); a curve that met itself
// would close a loop, which a line through the meeting point crosses once more.
bool poles_convex(const Geom2d_BSplineCurve &b)
{
    const int n = b.NbPoles();
    if (n < 3) return false;
    auto step = [&](int i) { return gp_Vec2d(b.Pole(i), b.Pole(i % n + 1)); };
    gp_Vec2d before = step(n);
    double sign = 0, turn = 0, twice_area = 0, perimeter = 0;
    for (int i = 1; i <= n; i++) {
        const gp_Vec2d v = step(i);
        const double cross = before.Crossed(v);
        if (!(std::abs(cross) > 1e-9 * before.Magnitude() * v.Magnitude())) return false;
        if (sign == 0) sign = cross > 0 ? 1 : -1;
        if (cross * sign < 0) return false;
        turn += std::atan2(cross, before.Dot(v));
        twice_area += gp_Vec2d(b.Pole(1), b.Pole(i)).Crossed(v);
        perimeter += v.Magnitude();
        before = v;
    }
    return std::abs(turn) < 3 * M_PI && std::abs(twice_area) > 2e-6 * perimeter * perimeter;
}

// Whether a side's curve can never meet itself: a B-curve, neither rational nor periodic, whose
// poles step forward along one direction (its derivative along it is a positive combination of
// those steps, so the curve advances along that direction all the way), or whose poles make a
// convex polygon.
bool never_meets_itself(const Side &s)
{
    if (s.c.GetType() != GeomAbs_BSplineCurve) return false;
    Handle(Geom2d_BSplineCurve) b = s.c.BSpline();
    if (b.IsNull() || b->IsRational() || b->IsPeriodic() || b->NbPoles() < 2) return false;
    return poles_one_way_in_a_coordinate(*b) || poles_one_way(*b) || poles_convex(*b);
}

// The key the intersection of a side with itself (b null) or with side b is kept by; false
// where a side's values are not known.
bool crossing_key(const Side &a, const Side *b, DigestKey &k)
{
    if (!a.words.n || (b && !b->words.n)) return false;
    Digest d;
    d.word(b ? 2 : 1);
    for (const Digest *w : {&a.words, b ? &b->words : nullptr})
        if (w) {
            d.word(w->h1);
            d.word(w->h2);
            d.word(w->n);
        }
    k = DigestKey(d);
    return true;
}

Found intersected(const Side &a, const Side *b)
{
    Geom2dInt_GInter in;
    if (b)
        in.Perform(a.c, a.domain, b->c, b->domain, TOLINT, TOLINT);
    else
        in.Perform(a.c, a.domain, TOLINT, TOLINT);
    return found_of(in, b != nullptr);
}

// The intersections of a side with itself (b null) or with side b, kept where both sides'
// values are known; with ahead, one made there is taken where none is kept.
const Found &crossings(const Side &a, const Side *b, Found &scratch, const CrossingsAhead *ahead)
{
    static const Found none;
    if (!b && never_meets_itself(a)) return none;
    DigestKey k;
    const bool keyed = crossing_key(a, b, k);
    if (keyed) {
        auto it = store().found.find(k);
        if (it != store().found.end()) return it->second;
    }
    const Found *made = nullptr;
    if (keyed && ahead)
        if (auto it = ahead->found.find(k); it != ahead->found.end()) made = &it->second;
    scratch = made ? *made : intersected(a, b);
    if (!keyed) return scratch;
    // Past a bound the intersections start afresh (a body of many faces of many sides meets many
    // pairs): each answer is used at once, before the next one is asked for.
    return store().add(k) = std::move(scratch);
}

// The point of the edge's curve at t in space, or of its parameter curve on the surface where
// the edge has no curve of its own.
gp_Pnt point_at(const Side &s, double t, const TopoDS_Face &f)
{
    TopLoc_Location l;
    double t0, t1;
    const Handle(Geom_Curve) &c = BRep_Tool::Curve(s.e, l, t0, t1);
    if (!c.IsNull()) return c->Value(t).Transformed(l.Transformation());
    const gp_Pnt2d uv = s.c.Value(t);
    return BRepAdaptor_Surface(f, Standard_False).Value(uv.X(), uv.Y());
}

// Every point where a side meets itself lies within the tolerance of one of its vertices.
bool self_held(const Side &s, const Found &x, const TopoDS_Face &f)
{
    for (const auto &[t, u] : x.inside) {
        (void)u;
        const gp_Pnt p = point_at(s, t, f);
        bool held = false;
        for (TopExp_Explorer v(s.e, TopAbs_VERTEX); v.More() && !held; v.Next()) {
            const TopoDS_Vertex &vx = TopoDS::Vertex(v.Current());
            const double tol = BRep_Tool::Tolerance(vx);
            held = BRep_Tool::Pnt(vx).SquareDistance(p) <= tol * tol;
        }
        if (!held) return false;
    }
    return true;
}

// The vertices of b that are vertices of a too, in b's order.
std::vector<TopoDS_Vertex> shared_vertices(const Side &a, const Side &b)
{
    TopTools_MapOfShape ends;
    for (TopoDS_Iterator it(a.e); it.More(); it.Next()) ends.Add(it.Value());
    std::vector<TopoDS_Vertex> shared;
    for (TopoDS_Iterator it(b.e); it.More(); it.Next())
        if (ends.Contains(it.Value())) shared.push_back(TopoDS::Vertex(it.Value()));
    return shared;
}

// Whether the points of two sides at ta and tb both lie within a little more than the
// tolerance of one of their shared vertices.
bool held_by_shared(const Side &a, double ta, const Side &b, double tb,
                    const std::vector<TopoDS_Vertex> &shared, const TopoDS_Face &f)
{
    const gp_Pnt pa = point_at(a, ta, f), pb = point_at(b, tb, f);
    for (const TopoDS_Vertex &v : shared) {
        double tol = 1.1 * BRep_Tool::Tolerance(v);
        tol *= tol;
        const gp_Pnt p = BRep_Tool::Pnt(v);
        if (p.SquareDistance(pa) <= tol && p.SquareDistance(pb) <= tol) return true;
    }
    return false;
}

// Whether a piece along which two sides run together passes: one of its ends lies at ends of
// both curves, or within tolerance of a shared vertex. Two lines ending there may lie on one
// another, which the library measures with the edges' tolerances: that is left to it.
bool overlap_held(const Side &a, const Side &b, const Overlap &o,
                  const std::vector<TopoDS_Vertex> &shared, const TopoDS_Face &f)
{
    const bool lines = a.c.GetType() == GeomAbs_Line && b.c.GetType() == GeomAbs_Line;
    for (int k = 0; k < 2; k++) {
        if (o.at_ends[k]) return !lines;
        if (held_by_shared(a, o.on1[k], b, o.on2[k], shared, f)) return true;
    }
    return false;
}

// Every point inside two sides either lies beyond an edge's range or, on both curves, within
// a little more than the tolerance of a vertex they share; and every piece along which they
// run together passes.
bool pair_held(const Side &a, const Side &b, const Found &x, const TopoDS_Face &f)
{
    if (x.inside.empty() && x.overlaps.empty()) return true;
    const std::vector<TopoDS_Vertex> shared = shared_vertices(a, b);
    TopLoc_Location la, lb;
    double a0, a1, b0, b1;
    BRep_Tool::Curve(a.e, la, a0, a1);
    BRep_Tool::Curve(b.e, lb, b0, b1);
    const double eps = Precision::PConfusion();
    for (const auto &[ta, tb] : x.inside) {
        if (a0 - ta > eps || ta - a1 > eps || b0 - tb > eps || tb - b1 > eps) continue;
        if (!held_by_shared(a, ta, b, tb, shared, f)) return false;
    }
    for (const Overlap &o : x.overlaps)
        if (!overlap_held(a, b, o, shared, f)) return false;
    return true;
}

bool same_point(const gp_Pnt2d &p, const gp_Pnt2d &q) { return p.X() == q.X() && p.Y() == q.Y(); }

// Whether two sides certainly meet nowhere but at ends both share, so that their intersection
// finds nothing inside either curve: a line parts the points holding their curves, those of one
// side on one side of it and those of the other on the other. Where the sides share one end or
// two, the line goes through them and every other point stands off it by a thousandth of its
// distance from the first (the curves then cross there at a clear angle, at ends of both);
// where they share none, the curves lie apart by far more than the test's confusion.
bool sides_apart(const Side &a, const Side &b)
{
    if (a.hull.empty() || b.hull.empty()) return false;
    std::vector<gp_Pnt2d> shared;
    for (const gp_Pnt2d &p : a.ends)
        for (const gp_Pnt2d &q : b.ends)
            if (same_point(p, q) && (shared.empty() || !same_point(shared[0], p)))
                shared.push_back(p);
    auto is_shared = [&](const gp_Pnt2d &q) {
        for (const gp_Pnt2d &p : shared)
            if (same_point(p, q)) return true;
        return false;
    };
    if (shared.empty()) {
        // Apart along the line between the centres of the two sets of points.
        gp_XY ca(0, 0), cb(0, 0);
        double extent = 0;
        for (const gp_Pnt2d &q : a.hull) {
            ca += q.XY();
            extent = std::max({extent, std::abs(q.X()), std::abs(q.Y())});
        }
        for (const gp_Pnt2d &q : b.hull) {
            cb += q.XY();
            extent = std::max({extent, std::abs(q.X()), std::abs(q.Y())});
        }
        gp_Vec2d n(cb / double(b.hull.size()) - ca / double(a.hull.size()));
        if (!(n.Magnitude() > 0)) return false;
        n.Normalize();
        double high_a = -RealLast(), low_b = RealLast();
        for (const gp_Pnt2d &q : a.hull) high_a = std::max(high_a, n.XY().Dot(q.XY()));
        for (const gp_Pnt2d &q : b.hull) low_b = std::min(low_b, n.XY().Dot(q.XY()));
        return low_b - high_a > 1000 * TOLINT + 1e-9 * extent;
    }
    const gp_Pnt2d &o = shared[0];
    gp_Vec2d n;
    if (shared.size() == 2) {
        const gp_Vec2d d(o, shared[1]);
        n = gp_Vec2d(-d.Y(), d.X());
        for (const gp_Pnt2d &q : a.hull)
            if (!is_shared(q) && n.Dot(gp_Vec2d(o, q)) < 0) {
                n.Reverse();
                break;
            }
    } else {
        // Between the mean directions from the shared end to the points of either side.
        gp_Vec2d ma(0, 0), mb(0, 0);
        for (const gp_Pnt2d &q : a.hull)
            if (!is_shared(q)) ma += gp_Vec2d(o, q).Normalized();
        for (const gp_Pnt2d &q : b.hull)
            if (!is_shared(q)) mb += gp_Vec2d(o, q).Normalized();
        if (!(ma.Magnitude() > 0) || !(mb.Magnitude() > 0)) return false;
        n = ma.Normalized() - mb.Normalized();
    }
    if (!(n.Magnitude() > 0)) return false;
    n.Normalize();
    // Every point of a side stands off the line on the side's own side but a shared end, which
    // may only be its first or last point (the curve reaches it only there), and one point at
    // least stands off, so that the two sides do not run along the line together.
    auto clear = [&](const std::vector<gp_Pnt2d> &hull, double side) {
        bool off = false;
        for (size_t i = 0; i < hull.size(); i++) {
            if (is_shared(hull[i])) {
                if (i != 0 && i + 1 != hull.size()) return false;
                continue;
            }
            const gp_Vec2d v(o, hull[i]);
            if (!(side * n.Dot(v) > 1e-3 * v.Magnitude())) return false;
            off = true;
        }
        return off;
    };
    return clear(a.hull, 1) && clear(b.hull, -1);
}

// Whether the test intersects sides a and b (of one loop, a before b): their boxes meet, they
// are not one edge, and no line is known to part them.
bool asks_pair(const Side &a, const Side &b)
{
    return !a.box.IsOut(b.box) && !a.e.IsSame(b.e) && !sides_apart(a, b);
}

} // namespace

bool wire_cannot_cross(const TopoDS_Wire &w, const TopoDS_Face &f, const CrossingsAhead *ahead)
{
    std::vector<Side> sides;
    if (!sides_of(w, f, sides)) return false;
    Found scratch;
    for (size_t i = 0; i < sides.size(); i++) {
        if (!self_held(sides[i], crossings(sides[i], nullptr, scratch, ahead), f)) return false;
        for (size_t j = i + 1; j < sides.size(); j++) {
            if (!asks_pair(sides[i], sides[j])) continue;
            if (!pair_held(sides[i], sides[j], crossings(sides[i], &sides[j], scratch, ahead), f))
                return false;
        }
    }
    return true;
}

void crossings_ahead(const TopoDS_Face &f, CrossingsAhead &out)
{
    for (TopExp_Explorer x(f, TopAbs_WIRE); x.More(); x.Next()) {
        std::vector<Side> sides;
        if (!sides_of(TopoDS::Wire(x.Current()), f, sides, false)) continue;
        DigestKey k;
        for (size_t i = 0; i < sides.size(); i++) {
            if (!never_meets_itself(sides[i]) && crossing_key(sides[i], nullptr, k) &&
                !out.found.count(k))
                out.found.emplace(k, intersected(sides[i], nullptr));
            for (size_t j = i + 1; j < sides.size(); j++)
                if (asks_pair(sides[i], sides[j]) && crossing_key(sides[i], &sides[j], k) &&
                    !out.found.count(k))
                    out.found.emplace(k, intersected(sides[i], &sides[j]));
        }
    }
}

void wire_crossings_for(int32_t body) { store().for_body(body); }

} // namespace kv
