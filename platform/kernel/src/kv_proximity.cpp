// Whether two faces are certainly farther apart than a gap, from boxes that are known to hold
// every point of each face: the surface over the face's parameter box, its edges' curves and
// its vertices. A box pair that is not clear apart is split (the larger piece in two) until the
// pieces clear or a budget runs out. A piece of surface whose parameter box lies wholly outside
// the face's boundary is no part of the face and is dropped. A "yes" is certain; a "no" only
// means the exact distance must be measured.
//
// The boxes are safe bounds, never samples: a line's or a plane's from its ends or corners, a
// B-curve's or B-surface's from the poles of the knot spans it covers, or over a span or two
// from the poles of the curve or surface cut down to the piece (a NURBS lies in the hull of its
// poles), circles, cones, spheres and tori from the chord or corners of the piece grown
// by what the largest second derivative lets the piece bend away from them, surfaces of
// revolution from their curve's box turned to the ends of the piece and grown likewise. Where a
// face's boundary runs past the ends of its B-surface (or of the B-curve its extrusion sweeps),
// the strip beyond each end is bounded by the poles of the end span carried there, as the
// surface is evaluated there. Geometry with no such bound (offset curves ...) gives "no".
#include "kv_construct.hpp"
#include "kv_plane_curves.hpp"
#include "kv_face_integral.hpp"
#include "kv_model.hpp"
#include "kv_pool.hpp"
#include "kv_proximity_ahead.hpp"
#include "kv_worked_ahead.hpp"

#include <BRepBndLib.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS_Compound.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Conic.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <gp_Lin.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Wire.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <list>
#include <memory>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kv {

namespace {

struct Box {
    double lo[3], hi[3];
    bool empty = true;
    void add(const gp_XYZ &p)
    {
        for (int k = 0; k < 3; k++) {
            double c = p.Coord(k + 1);
            if (empty || c < lo[k]) lo[k] = c;
            if (empty || c > hi[k]) hi[k] = c;
        }
        empty = false;
    }
    void grow(double d)
    {
        for (int k = 0; k < 3; k++) lo[k] -= d, hi[k] += d;
    }
    double size() const
    {
        double s = 0;
        for (int k = 0; k < 3; k++) s = std::max(s, hi[k] - lo[k]);
        return s;
    }
};

// Distance between two boxes (0 when they meet).
double box_distance(const Box &a, const Box &b)
{
    double d2 = 0;
    for (int k = 0; k < 3; k++) {
        double g = std::max(a.lo[k] - b.hi[k], b.lo[k] - a.hi[k]);
        if (g > 0) d2 += g * g;
    }
    return std::sqrt(d2);
}

// The poles of a B-curve or B-surface direction that shape its points over [t0, t1]: the span
// indices of the ends in the flat knot sequence, and the poles first..last (1-based). False
// for a periodic direction or a range beyond the knots.
bool pole_range(const TColStd_Array1OfReal &flat, int degree, int n_poles, double t0, double t1,
                int &first, int &last)
{
    double lo = flat(flat.Lower() + degree), hi = flat(flat.Upper() - degree);
    double eps = 1e-12 * std::max(1.0, hi - lo);
    if (t0 < lo - eps || t1 > hi + eps) return false;
    // The span [flat(j), flat(j+1)] is shaped by poles j-degree .. j (flat knots 1-based).
    auto span_of = [&](double t, bool upper) {
        int j = flat.Lower() + degree;
        int end = flat.Upper() - degree - 1;
        while (j < end && (upper ? flat(j + 1) < t : flat(j + 1) <= t)) j++;
        return j;
    };
    int j0 = span_of(t0, false), j1 = span_of(t1, true);
    first = std::max(1, j0 - degree - flat.Lower() + 1);
    last = std::min(n_poles, j1 - flat.Lower() + 1);
    return first <= last;
}

// A piece of one face: its surface over a parameter box, or one edge's curve over a range.
struct Piece {
    Handle(Geom_Surface) surf;
    Handle(Geom_Curve) curve;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0; // surface: parameter box; curve: u0..u1
    Box box;
    double extra = 0; // how far the box reaches beyond the geometry's bound (tolerance, rounding)
    bool can_split = false;
    int halves = -1; // where its two halves stand among the face's pieces once split (-2: none)
    signed char out = -1; // a surface piece: 1 wholly outside the face, 2 wholly inside, 0 across
                          // its boundary, -1 not yet known
};

// A piece of a face's boundary in its parameter space, with a safe box of it.
struct Rim {
    Handle(Geom2d_Curve) pc;
    double t0, t1;
    Bnd_Box2d box;
    int halves = -1; // where its two halves stand among the rims once split (-2: none)
    // A piece of a B-curve within one knot span: its Bezier poles over [t0, t1], weighted
    // (x w, y w, w), which its halves are cut from; empty for other pieces.
    std::vector<gp_XYZ> span;
};

// A face, its pieces (the halves of those split among them) and its boundary in parameters: the
// first rims are its boundary curves, the rest their halves.
struct FaceBounds {
    TopoDS_Face face;
    std::vector<Piece> pieces;
    std::vector<Rim> rims;
    size_t curves = 0;
    double du = 0, dv = 0; // how far the face classifier may accept points beyond the boundary
    int classified = 0;    // points classified against the face
    bool closed = false;   // every loop closes in parameters, so that points can be classified
    std::unique_ptr<BRepTopAdaptor_FClass2d> classifier; // made on the first point classified
    size_t roots = 0; // the face's own pieces, before the halves of those split
};

// A range of at least the given share of [a0, a1] that holds [t0, t1], within [a0, a1]: a range
// too short to cut a B-spline down to is widened about its middle.
void widen(double &t0, double &t1, double a0, double a1, double share)
{
    double least = share * (a1 - a0);
    if (t1 - t0 >= least) return;
    double mid = (t0 + t1) / 2;
    t0 = std::max(a0, mid - least / 2);
    t1 = std::min(a1, t0 + least);
    t0 = std::max(a0, t1 - least);
}

// The shortest share of its knot range a B-spline is cut down to.
constexpr double LEAST_CUT = 1e-7;

// The box of the poles of a B-curve cut down to [t0, t1] within its bounds (or to a little more,
// when that is too short): a NURBS lies in the hull of its poles. False when the range reaches
// beyond the bounds or the cut fails.
bool curve_segment_box(const Handle(Geom_BSplineCurve) & bs, double t0, double t1, Box &b,
                       Handle(Geom_Curve) * cut_out)
{
    if (t0 > t1) std::swap(t0, t1);
    double a0 = bs->FirstParameter(), a1 = bs->LastParameter();
    if (t0 < a0 || t1 > a1) return false;
    widen(t0, t1, a0, a1, LEAST_CUT);
    try {
        Handle(Geom_BSplineCurve) cut = Handle(Geom_BSplineCurve)::DownCast(bs->Copy());
        cut->Segment(t0, t1);
        for (int i = 1; i <= cut->NbPoles(); i++) b.add(cut->Pole(i).XYZ());
        if (cut_out) *cut_out = cut;
        return true;
    } catch (const Standard_Failure &) {
        return false;
    }
}

// A safe box of a curve over [t0, t1]; false when the curve's kind has none.
bool curve_box(const Handle(Geom_Curve) & c, double t0, double t1, Box &b, bool &splittable,
               Handle(Geom_Curve) *cut = nullptr)
{
    splittable = true;
    if (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(c); !tc.IsNull())
        return curve_box(tc->BasisCurve(), t0, t1, b, splittable);
    if (!Handle(Geom_Line)::DownCast(c).IsNull()) {
        // Exact, but a segment askew to the axes has a box far wider than itself: its halves'
        // boxes hug it closer.
        b.add(c->Value(t0).XYZ());
        b.add(c->Value(t1).XYZ());
        return true;
    }
    // A circle or ellipse lies within dt^2 m / 8 of its chord, m the largest second derivative.
    double bend = -1;
    if (Handle(Geom_Circle) ci = Handle(Geom_Circle)::DownCast(c); !ci.IsNull())
        bend = ci->Radius();
    if (Handle(Geom_Ellipse) el = Handle(Geom_Ellipse)::DownCast(c); !el.IsNull())
        bend = el->MajorRadius();
    if (bend >= 0) {
        b.add(c->Value(t0).XYZ());
        b.add(c->Value(t1).XYZ());
        b.grow((t1 - t0) * (t1 - t0) * bend / 8);
        return true;
    }
    if (Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(c); !bs.IsNull()) {
        if (bs->IsPeriodic()) return false;
        int first, last;
        if (!pole_range(bs->KnotSequence(), bs->Degree(), bs->NbPoles(), std::min(t0, t1),
                        std::max(t0, t1), first, last))
            return false;
        // Over a span or two, the poles of the spans no longer shrink with the piece: those of
        // the curve cut down to it do.
        splittable = last - first > bs->Degree();
        if (last - first <= bs->Degree() + 1 && curve_segment_box(bs, t0, t1, b, cut)) {
            splittable = true;
            return true;
        }
        for (int i = first; i <= last; i++) b.add(bs->Pole(i).XYZ());
        return true;
    }
    return false;
}

// The largest second derivatives along u and along v of an elementary surface over the patch;
// false for other kinds.
bool surface_bends(const Handle(Geom_Surface) & s, double v0, double v1, double &muu, double &mvv)
{
    if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(s);
        !c.IsNull()) {
        muu = c->Radius();
        mvv = 0;
        return true;
    }
    if (Handle(Geom_ConicalSurface) c = Handle(Geom_ConicalSurface)::DownCast(s); !c.IsNull()) {
        double sa = std::sin(c->SemiAngle()), r = c->RefRadius();
        muu = std::max(std::abs(r + v0 * sa), std::abs(r + v1 * sa));
        mvv = 0;
        return true;
    }
    if (Handle(Geom_SphericalSurface) c = Handle(Geom_SphericalSurface)::DownCast(s); !c.IsNull()) {
        muu = mvv = c->Radius();
        return true;
    }
    if (Handle(Geom_ToroidalSurface) c = Handle(Geom_ToroidalSurface)::DownCast(s); !c.IsNull()) {
        muu = c->MajorRadius() + c->MinorRadius();
        mvv = c->MinorRadius();
        return true;
    }
    return false;
}

// The box of the poles of a B-surface cut down to a parameter box within its bounds (or to a
// little more, when that is too small): a NURBS lies in the hull of its poles. False when the box
// reaches beyond the bounds or the cut fails.
bool segment_box(const Handle(Geom_BSplineSurface) & bs, double u0, double u1, double v0, double v1,
                 Box &b, Handle(Geom_Surface) * cut_out)
{
    double a0, a1, b0, b1;
    bs->Bounds(a0, a1, b0, b1);
    if (u0 < a0 || u1 > a1 || v0 < b0 || v1 > b1) return false;
    widen(u0, u1, a0, a1, LEAST_CUT);
    widen(v0, v1, b0, b1, LEAST_CUT);
    try {
        Handle(Geom_BSplineSurface) cut = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
        cut->Segment(u0, u1, v0, v1);
        const TColgp_Array2OfPnt &poles = cut->Poles();
        for (int i = poles.LowerRow(); i <= poles.UpperRow(); i++)
            for (int j = poles.LowerCol(); j <= poles.UpperCol(); j++) b.add(poles(i, j).XYZ());
        if (cut_out) *cut_out = cut;
        return true;
    } catch (const Standard_Failure &) {
        return false;
    }
}

// A safe box of a surface of revolution over angles [u0, u1] of its curve over [v0, v1]: each
// point turns on a circle about the axis, so it lies within (u1 - u0)^2 r / 8 of the chord
// between its places at u0 and u1 (r at most the curve's box's farthest corner from the axis),
// and that chord within the box of the curve's box turned to u0 and to u1.
bool spun_box(const Handle(Geom_SurfaceOfRevolution) & rv, double u0, double u1, double v0,
              double v1, Box &b)
{
    // A face's parameter box may reach a hair beyond its curve's ends, by rounding only: the
    // box within them, grown by what the curve does that hair beyond.
    const Handle(Geom_Curve) &curve = rv->BasisCurve();
    const double hair = clamp_to_curve_ends(curve, v0, v1);
    Box cb;
    bool curve_splits;
    if (!curve_box(curve, v0, v1, cb, curve_splits)) return false;
    const gp_Ax1 axis = rv->Axis();
    const gp_Lin line(axis);
    double r = 0;
    for (int k = 0; k < 8; k++) {
        gp_Pnt c(k & 1 ? cb.hi[0] : cb.lo[0], k & 2 ? cb.hi[1] : cb.lo[1],
                 k & 4 ? cb.hi[2] : cb.lo[2]);
        r = std::max(r, line.Distance(c));
        for (double u : {u0, u1}) b.add(c.Rotated(axis, u).XYZ());
    }
    b.grow((u1 - u0) * (u1 - u0) * r / 8);
    b.grow(hair * b.size());
    return true;
}

// A safe box of a surface over a parameter box; false when the surface's kind has none.
// With cut, a B-surface's piece bounded by the poles of the surface cut down to it gives that
// cut-down surface, on which its own pieces are bounded more cheaply.
bool surface_box(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1, Box &b,
                 bool &splittable, Handle(Geom_Surface) *cut = nullptr)
{
    splittable = true;
    if (Handle(Geom_RectangularTrimmedSurface) ts =
            Handle(Geom_RectangularTrimmedSurface)::DownCast(s);
        !ts.IsNull())
        return surface_box(ts->BasisSurface(), u0, u1, v0, v1, b, splittable);
    if (!Handle(Geom_Plane)::DownCast(s).IsNull()) {
        for (double u : {u0, u1})
            for (double v : {v0, v1}) b.add(s->Value(u, v).XYZ());
        // Exact already, but halves may be found outside the face.
        return true;
    }
    if (Handle(Geom_OffsetSurface) os = Handle(Geom_OffsetSurface)::DownCast(s); !os.IsNull()) {
        if (!surface_box(os->BasisSurface(), u0, u1, v0, v1, b, splittable)) return false;
        b.grow(std::abs(os->Offset()));
        return true;
    }
    if (Handle(Geom_SurfaceOfRevolution) rv = Handle(Geom_SurfaceOfRevolution)::DownCast(s);
        !rv.IsNull())
        return spun_box(rv, u0, u1, v0, v1, b);
    if (Handle(Geom_SurfaceOfLinearExtrusion) ex =
            Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s);
        !ex.IsNull()) {
        Box cb;
        bool curve_splits;
        if (!curve_box(ex->BasisCurve(), u0, u1, cb, curve_splits)) return false;
        gp_XYZ d = ex->Direction().XYZ();
        for (double v : {v0, v1}) {
            b.add(gp_XYZ(cb.lo[0], cb.lo[1], cb.lo[2]) + d * v);
            b.add(gp_XYZ(cb.hi[0], cb.hi[1], cb.hi[2]) + d * v);
        }
        return true;
    }
    if (Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s); !bs.IsNull()) {
        if (bs->IsUPeriodic() || bs->IsVPeriodic()) return false;
        TColStd_Array1OfReal uk(1, bs->NbUPoles() + bs->UDegree() + 1),
            vk(1, bs->NbVPoles() + bs->VDegree() + 1);
        bs->UKnotSequence(uk);
        bs->VKnotSequence(vk);
        int i0, i1, j0, j1;
        if (!pole_range(uk, bs->UDegree(), bs->NbUPoles(), u0, u1, i0, i1) ||
            !pole_range(vk, bs->VDegree(), bs->NbVPoles(), v0, v1, j0, j1))
            return false;
        splittable = i1 - i0 > bs->UDegree() || j1 - j0 > bs->VDegree();
        // Over a span or two along u or v, the poles of the spans no longer shrink with the
        // piece that way: those of the surface cut down to the piece do.
        if ((i1 - i0 <= bs->UDegree() + 1 || j1 - j0 <= bs->VDegree() + 1) &&
            segment_box(bs, u0, u1, v0, v1, b, cut)) {
            splittable = true;
            return true;
        }
        for (int i = i0; i <= i1; i++)
            for (int j = j0; j <= j1; j++) b.add(bs->Pole(i, j).XYZ());
        return true;
    }
    // The patch lies within (du^2 muu + dv^2 mvv) / 8 of the bilinear patch through its corners
    // (the error of linear interpolation in each direction), which lies within their box.
    double muu, mvv;
    if (!surface_bends(s, v0, v1, muu, mvv)) return false;
    for (double u : {u0, u1})
        for (double v : {v0, v1}) b.add(s->Value(u, v).XYZ());
    b.grow(((u1 - u0) * (u1 - u0) * muu + (v1 - v0) * (v1 - v0) * mvv) / 8);
    return true;
}

// A safe box of a parameter-space curve over [t0, t1]; false when the curve's kind has none.
bool pcurve_box(const Handle(Geom2d_Curve) & c, double t0, double t1, Bnd_Box2d &b)
{
    Handle(Geom2d_Curve) basis = c;
    while (Handle(Geom2d_TrimmedCurve) tc = Handle(Geom2d_TrimmedCurve)::DownCast(basis))
        basis = tc->BasisCurve();
    if (Handle(Geom2d_Line)::DownCast(basis).IsNull() &&
        Handle(Geom2d_Conic)::DownCast(basis).IsNull() &&
        Handle(Geom2d_BSplineCurve)::DownCast(basis).IsNull() &&
        Handle(Geom2d_BezierCurve)::DownCast(basis).IsNull())
        return false;
    BndLib_Add2dCurve::Add(c, t0, t1, 0.0, b);
    return !b.IsVoid();
}

// The curves of an edge on a face, the edge taken each way round, and how many of them differ:
// an edge that is no seam has the same curve both ways, a seam two.
int curves_each_way(const TopoDS_Edge &E, const TopoDS_Face &F, Handle(Geom2d_Curve) (&pc)[2],
                    double (&f)[2], double (&l)[2])
{
    pc[0] = curve_on_face(TopoDS::Edge(E.Oriented(TopAbs_FORWARD)), F, f[0], l[0]);
    pc[1] = curve_on_face(TopoDS::Edge(E.Oriented(TopAbs_REVERSED)), F, f[1], l[1]);
    return pc[1] == pc[0] && f[1] == f[0] && l[1] == l[0] ? 1 : 2;
}

// Whether each loop of the face closes in its parameter space: every parameter curve ends
// within tol of where another starts (a loop with a gap would let a point's side depend on the
// way it is looked at from).
bool loops_closed(const TopoDS_Face &F, double tol)
{
    for (TopExp_Explorer wx(F, TopAbs_WIRE); wx.More(); wx.Next()) {
        std::vector<gp_Pnt2d> starts, ends;
        for (TopExp_Explorer ex(wx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge &E = TopoDS::Edge(ex.Current());
            double f, l;
            Handle(Geom2d_Curve) pc = curve_on_face(E, F, f, l);
            if (pc.IsNull()) return false;
            bool back = E.Orientation() == TopAbs_REVERSED;
            starts.push_back(pc->Value(back ? l : f));
            ends.push_back(pc->Value(back ? f : l));
        }
        for (const gp_Pnt2d &e : ends)
            if (std::none_of(starts.begin(), starts.end(),
                             [&](const gp_Pnt2d &s) { return s.Distance(e) <= tol; }))
                return false;
    }
    return true;
}

// The Bezier poles over [0, s] of the polynomial whose Bezier poles over [0, 1] are given, s
// outside [0, 1] as well: the first point of each row of de Casteljau's scheme at s. The poles are
// homogeneous (weighted points and their weights), so that a rational span is carried exactly.
void bezier_to(std::vector<gp_XYZ> &pw, std::vector<double> &w, double s)
{
    std::vector<gp_XYZ> row(pw);
    std::vector<double> rw(w);
    for (size_t r = 1; r < w.size(); r++) {
        for (size_t i = 0; i + r < w.size(); i++) {
            row[i] = row[i] * (1 - s) + row[i + 1] * s;
            rw[i] = rw[i] * (1 - s) + rw[i + 1] * s;
        }
        pw[r] = row[0];
        w[r] = rw[0];
    }
}

// The poles of one end span, listed from the end inward (homogeneous), carried to the span's
// polynomial between that end (at e) and to, the span running from e to k: from the end at e to
// to, or from to to the end at e when to comes first. False when a weight carried there is not
// positive (the poles then hold no hull of the points).
bool span_past_end(std::vector<gp_XYZ> &pw, std::vector<double> &w, double e, double k, double to)
{
    bezier_to(pw, w, (to - e) / (k - e));
    for (size_t t = 0; t < w.size(); t++) {
        if (!(w[t] > 0)) return false;
        pw[t] /= w[t];
    }
    if (to < e) {
        std::reverse(pw.begin(), pw.end());
        std::reverse(w.begin(), w.end());
    }
    return true;
}

// The B-curve that a non-periodic B-curve is past its end, from that end to to: a B-curve is
// evaluated past its ends by the polynomial of its end span. Null when there is none.
Handle(Geom_BSplineCurve) curve_past_end(const Handle(Geom_BSplineCurve) & bs, double to)
{
    const double c0 = bs->FirstParameter(), c1 = bs->LastParameter();
    if (bs->IsPeriodic() || (to >= c0 && to <= c1)) return nullptr;
    const bool low = to < c0;
    const double e = low ? c0 : c1, k = bs->Knot(low ? 2 : bs->NbKnots() - 1);
    try {
        Handle(Geom_BSplineCurve) cut = Handle(Geom_BSplineCurve)::DownCast(bs->Copy());
        cut->Segment(std::min(e, k), std::max(e, k));
        const int n = cut->Degree() + 1;
        if (cut->NbPoles() != n) return nullptr;
        std::vector<gp_XYZ> pw(n);
        std::vector<double> w(n);
        for (int t = 0; t < n; t++) {
            const int m = low ? t + 1 : n - t;
            w[t] = cut->Weight(m);
            pw[t] = cut->Pole(m).XYZ() * w[t];
        }
        if (!span_past_end(pw, w, e, k, to)) return nullptr;
        TColgp_Array1OfPnt poles(1, n);
        TColStd_Array1OfReal weights(1, n), knots(1, 2);
        TColStd_Array1OfInteger mults(1, 2);
        for (int t = 0; t < n; t++) poles(t + 1) = gp_Pnt(pw[t]), weights(t + 1) = w[t];
        knots(1) = std::min(e, to), knots(2) = std::max(e, to);
        mults.Init(n);
        return new Geom_BSplineCurve(poles, weights, knots, mults, n - 1);
    } catch (const Standard_Failure &) {
        return nullptr;
    }
}

// The B-surface that a non-periodic B-surface is past its end along u (or v), from that end to
// to that way and over the surface's whole range the other way: a B-surface is evaluated past
// its ends by the polynomials of its end spans. Null when there is none.
Handle(Geom_BSplineSurface)
    surface_past_end(const Handle(Geom_BSplineSurface) & bs, bool along_u, double to)
{
    double a0, a1, b0, b1;
    bs->Bounds(a0, a1, b0, b1);
    const double lo = along_u ? a0 : b0, hi = along_u ? a1 : b1;
    if ((along_u ? bs->IsUPeriodic() : bs->IsVPeriodic()) || (to >= lo && to <= hi)) return nullptr;
    const bool low = to < lo;
    const int ends = along_u ? bs->NbUKnots() : bs->NbVKnots();
    const double e = low ? lo : hi;
    const double k = along_u ? bs->UKnot(low ? 2 : ends - 1) : bs->VKnot(low ? 2 : ends - 1);
    try {
        Handle(Geom_BSplineSurface) cut = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
        if (along_u)
            cut->Segment(std::min(e, k), std::max(e, k), b0, b1);
        else
            cut->Segment(a0, a1, std::min(e, k), std::max(e, k));
        const int n = (along_u ? cut->UDegree() : cut->VDegree()) + 1;
        const int nu = cut->NbUPoles(), nv = cut->NbVPoles();
        if ((along_u ? nu : nv) != n) return nullptr;
        TColgp_Array2OfPnt poles(1, nu, 1, nv);
        TColStd_Array2OfReal weights(1, nu, 1, nv);
        std::vector<gp_XYZ> pw(n);
        std::vector<double> w(n);
        for (int r = 1; r <= (along_u ? nv : nu); r++) {
            for (int t = 0; t < n; t++) {
                const int m = low ? t + 1 : n - t;
                w[t] = along_u ? cut->Weight(m, r) : cut->Weight(r, m);
                pw[t] = (along_u ? cut->Pole(m, r) : cut->Pole(r, m)).XYZ() * w[t];
            }
            if (!span_past_end(pw, w, e, k, to)) return nullptr;
            for (int t = 0; t < n; t++) {
                const int i = along_u ? t + 1 : r, j = along_u ? r : t + 1;
                poles(i, j) = gp_Pnt(pw[t]);
                weights(i, j) = w[t];
            }
        }
        TColStd_Array1OfReal ends_knots(1, 2);
        TColStd_Array1OfInteger ends_mults(1, 2);
        ends_knots(1) = std::min(e, to), ends_knots(2) = std::max(e, to);
        ends_mults.Init(n);
        if (along_u)
            return new Geom_BSplineSurface(poles, weights, ends_knots, cut->VKnots(), ends_mults,
                                           cut->VMultiplicities(), n - 1, cut->VDegree());
        return new Geom_BSplineSurface(poles, weights, cut->UKnots(), ends_knots,
                                       cut->UMultiplicities(), ends_mults, cut->UDegree(), n - 1);
    } catch (const Standard_Failure &) {
        return nullptr;
    }
}

// The root pieces of a face whose parameter box (in whole) reaches past the ends of its
// non-periodic B-surface, or of the B-curve its surface of linear extrusion sweeps, by more than
// rounding: the surface over the box within its ends, and the surface past each end it overshoots
// (its end span's polynomial carried there, as the surface is evaluated there) over the strip of
// the box beyond that end. False when some piece has no safe box.
bool pieces_past_ends(const Handle(Geom_Surface) & s, const Piece &whole, double extra,
                      std::vector<Piece> &out)
{
    struct Part {
        Handle(Geom_Surface) surf;
        double u0, u1, v0, v1;
    };
    std::vector<Part> parts;
    if (Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s); !bs.IsNull()) {
        double a0, a1, b0, b1;
        bs->Bounds(a0, a1, b0, b1);
        const double cu0 = std::max(whole.u0, a0), cu1 = std::min(whole.u1, a1),
                     cv0 = std::max(whole.v0, b0), cv1 = std::min(whole.v1, b1);
        if (!(cu0 < cu1 && cv0 < cv1)) return false;
        // Along v first, over the box's range along u within the ends; then along u, over the
        // whole range along v, the strips along v included (their corners).
        std::vector<Part> rows{{bs, cu0, cu1, cv0, cv1}};
        for (double to : {whole.v0, whole.v1}) {
            if (to >= b0 && to <= b1) continue;
            Handle(Geom_BSplineSurface) past = surface_past_end(bs, false, to);
            if (past.IsNull()) return false;
            rows.push_back({past, cu0, cu1, std::min(to, b1), std::max(to, b0)});
        }
        for (const Part &row : rows) {
            parts.push_back(row);
            for (double to : {whole.u0, whole.u1}) {
                if (to >= a0 && to <= a1) continue;
                Handle(Geom_BSplineSurface) past =
                    surface_past_end(Handle(Geom_BSplineSurface)::DownCast(row.surf), true, to);
                if (past.IsNull()) return false;
                parts.push_back({past, std::min(to, a1), std::max(to, a0), row.v0, row.v1});
            }
        }
    } else if (Handle(Geom_SurfaceOfLinearExtrusion) ex =
                   Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s);
               !ex.IsNull()) {
        Handle(Geom_Curve) basis = ex->BasisCurve();
        while (Handle(Geom_TrimmedCurve) tc = Handle(Geom_TrimmedCurve)::DownCast(basis))
            basis = tc->BasisCurve();
        Handle(Geom_BSplineCurve) bc = Handle(Geom_BSplineCurve)::DownCast(basis);
        if (bc.IsNull()) return false;
        const double c0 = bc->FirstParameter(), c1 = bc->LastParameter();
        const double cu0 = std::max(whole.u0, c0), cu1 = std::min(whole.u1, c1);
        if (!(cu0 < cu1)) return false;
        parts.push_back({s, cu0, cu1, whole.v0, whole.v1});
        for (double to : {whole.u0, whole.u1}) {
            if (to >= c0 && to <= c1) continue;
            Handle(Geom_BSplineCurve) past = curve_past_end(bc, to);
            if (past.IsNull()) return false;
            parts.push_back({new Geom_SurfaceOfLinearExtrusion(past, ex->Direction()),
                             std::min(to, c1), std::max(to, c0), whole.v0, whole.v1});
        }
    } else {
        return false;
    }
    for (const Part &part : parts) {
        Piece p = whole;
        p.surf = part.surf;
        p.u0 = part.u0, p.u1 = part.u1, p.v0 = part.v0, p.v1 = part.v1;
        p.box = Box();
        if (!surface_box(p.surf, p.u0, p.u1, p.v0, p.v1, p.box, p.can_split)) return false;
        p.extra = extra;
        p.box.grow(extra);
        out.push_back(p);
    }
    return true;
}

// The pieces of a face with their boxes; false when some part of it has no safe box.
bool face_pieces(const TopoDS_Face &F, double margin, FaceBounds &fb)
{
    fb.face = F;
    std::vector<Piece> &out = fb.pieces;
    out.clear();
    Handle(Geom_Surface) s = BRep_Tool::Surface(F);
    if (s.IsNull()) return false;
    Bnd_Box2d uv;
    TopTools_IndexedMapOfShape edges, vertices;
    TopExp::MapShapes(F, TopAbs_EDGE, edges);
    TopExp::MapShapes(F, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= edges.Extent(); i++) {
        const TopoDS_Edge &E = TopoDS::Edge(edges(i));
        Handle(Geom2d_Curve) pc[2];
        double t0[2], t1[2];
        for (int k = 0, n = curves_each_way(E, F, pc, t0, t1); k < n; k++) {
            Rim r{pc[k], t0[k], t1[k], Bnd_Box2d(), -1, {}};
            if (pc[k].IsNull() || !pcurve_box(pc[k], t0[k], t1[k], r.box)) return false;
            uv.Add(r.box);
            fb.rims.push_back(std::move(r));
        }
        if (BRep_Tool::Degenerated(E)) continue;
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(E, f, l);
        if (c.IsNull()) return false;
        Piece p;
        p.curve = c;
        p.u0 = f;
        p.u1 = l;
        if (!curve_box(c, f, l, p.box, p.can_split)) return false;
        p.extra = margin + BRep_Tool::Tolerance(E);
        p.box.grow(p.extra);
        out.push_back(p);
    }
    for (int i = 1; i <= vertices.Extent(); i++) {
        Piece p;
        p.box.add(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))).XYZ());
        p.extra = margin + BRep_Tool::Tolerance(TopoDS::Vertex(vertices(i)));
        p.box.grow(p.extra);
        out.push_back(p);
    }
    fb.curves = fb.rims.size();
    if (uv.IsVoid()) return false;
    double u0, v0, u1, v1;
    uv.Get(u0, v0, u1, v1);
    // The face classifier accepts points a little outside the boundary: the box allows for it.
    double du = 1e-7 * (u1 - u0) + Precision::PConfusion(),
           dv = 1e-7 * (v1 - v0) + Precision::PConfusion();
    fb.du = du;
    fb.dv = dv;
    fb.closed = loops_closed(F, 10 * std::max(du, dv));
    Piece p;
    p.surf = s;
    p.u0 = u0 - du;
    p.u1 = u1 + du;
    p.v0 = v0 - dv;
    p.v1 = v1 + dv;
    if (!surface_box(s, p.u0, p.u1, p.v0, p.v1, p.box, p.can_split)) {
        // A B-surface's pcurves may reach its knot ends by rounding only: the box within them.
        Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s);
        double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        if (!bs.IsNull()) bs->Bounds(a0, a1, b0, b1);
        double tu = 1e-9 * (a1 - a0), tv = 1e-9 * (b1 - b0);
        if (bs.IsNull() || p.u0 < a0 - tu - du || p.u1 > a1 + tu + du || p.v0 < b0 - tv - dv ||
            p.v1 > b1 + tv + dv) {
            // Beyond rounding: the surface as it is evaluated past its ends.
            if (!pieces_past_ends(s, p, margin + BRep_Tool::Tolerance(F), out)) return false;
            fb.roots = out.size();
            return true;
        }
        p.u0 = std::max(p.u0, a0), p.u1 = std::min(p.u1, a1), p.v0 = std::max(p.v0, b0),
        p.v1 = std::min(p.v1, b1);
        p.box = Box();
        if (!surface_box(s, p.u0, p.u1, p.v0, p.v1, p.box, p.can_split)) return false;
        margin += 1e-6 * p.box.size(); // what the surface does the hair beyond its ends
    }
    p.extra = margin + BRep_Tool::Tolerance(F);
    p.box.grow(p.extra);
    out.push_back(p);
    fb.roots = out.size();
    return true;
}

// The B-surface a surface is, or is a trimmed or offset form of; null for other kinds.
Handle(Geom_BSplineSurface) bspline_under(Handle(Geom_Surface) s)
{
    for (;;) {
        if (Handle(Geom_RectangularTrimmedSurface) ts =
                Handle(Geom_RectangularTrimmedSurface)::DownCast(s);
            !ts.IsNull())
            s = ts->BasisSurface();
        else if (Handle(Geom_OffsetSurface) os = Handle(Geom_OffsetSurface)::DownCast(s);
                 !os.IsNull())
            s = os->BasisSurface();
        else
            return Handle(Geom_BSplineSurface)::DownCast(s);
    }
}

// Where to cut [t0, t1] along u (or v): the surface's knot inside it nearest the middle, or the
// middle when it is not a B-surface or has no knot inside.
double knot_near(const Handle(Geom_Surface) & s, bool along_u, double t0, double t1)
{
    double mid = (t0 + t1) / 2, best = mid;
    Handle(Geom_BSplineSurface) bs = bspline_under(s);
    if (bs.IsNull()) return mid;
    const TColStd_Array1OfReal &knots = along_u ? bs->UKnots() : bs->VKnots();
    for (int i = knots.Lower(); i <= knots.Upper(); i++) {
        double k = knots(i);
        if (k > t0 && k < t1 && (best == mid || std::abs(k - mid) < std::abs(best - mid))) best = k;
    }
    return best;
}

// The two halves of a piece, each with its box; false when the piece cannot be split.
bool split(const Piece &p, Piece &a, Piece &b)
{
    a = b = p;
    a.box = b.box = Box();
    if (!p.surf.IsNull()) {
        // The direction along which the piece is wider in space is halved.
        double um = (p.u0 + p.u1) / 2, vm = (p.v0 + p.v1) / 2;
        gp_Pnt c = p.surf->Value(um, vm);
        double wu = c.Distance(p.surf->Value(p.u1, vm)) + c.Distance(p.surf->Value(p.u0, vm));
        double wv = c.Distance(p.surf->Value(um, p.v1)) + c.Distance(p.surf->Value(um, p.v0));
        // A B-surface's piece is cut at its knot nearest the middle, so that no half keeps a
        // sliver of a neighbouring knot span (whose poles would keep its box wide).
        if (wu >= wv)
            a.u1 = b.u0 = knot_near(p.surf, true, p.u0, p.u1);
        else
            a.v1 = b.v0 = knot_near(p.surf, false, p.v0, p.v1);
        Handle(Geom_Surface) cut_a, cut_b;
        if (!surface_box(a.surf, a.u0, a.u1, a.v0, a.v1, a.box, a.can_split, &cut_a) ||
            !surface_box(b.surf, b.u0, b.u1, b.v0, b.v1, b.box, b.can_split, &cut_b))
            return false;
        if (!cut_a.IsNull()) a.surf = cut_a;
        if (!cut_b.IsNull()) b.surf = cut_b;
    } else if (!p.curve.IsNull()) {
        a.u1 = b.u0 = (p.u0 + p.u1) / 2;
        Handle(Geom_Curve) cut_a, cut_b;
        if (!curve_box(a.curve, a.u0, a.u1, a.box, a.can_split, &cut_a) ||
            !curve_box(b.curve, b.u0, b.u1, b.box, b.can_split, &cut_b))
            return false;
        if (!cut_a.IsNull()) a.curve = cut_a;
        if (!cut_b.IsNull()) b.curve = cut_b;
    } else {
        return false;
    }
    a.box.grow(p.extra);
    b.box.grow(p.extra);
    return true;
}

// The safe box of a rim made by halving another. A B-curve's half is the curve cut down to it,
// whose poles are its box and on which its own halves are cut from fewer poles; other kinds, or
// a half too short to cut, are bounded on the curve they came from.
bool half_box(Rim &r)
{
    Handle(Geom2d_Curve) basis = r.pc;
    while (Handle(Geom2d_TrimmedCurve) tc = Handle(Geom2d_TrimmedCurve)::DownCast(basis))
        basis = tc->BasisCurve();
    Handle(Geom2d_BSplineCurve) bs = Handle(Geom2d_BSplineCurve)::DownCast(basis);
    if (!bs.IsNull() && !bs->IsPeriodic()) {
        const double a0 = bs->FirstParameter(), a1 = bs->LastParameter();
        if (r.t0 >= a0 && r.t1 <= a1 && r.t1 - r.t0 >= LEAST_CUT * (a1 - a0)) {
            try {
                Handle(Geom2d_BSplineCurve) cut = Handle(Geom2d_BSplineCurve)::DownCast(bs->Copy());
                cut->Segment(r.t0, r.t1);
                for (int k = 1; k <= cut->NbPoles(); k++) r.box.Add(cut->Pole(k));
                r.pc = cut;
                if (cut->NbKnots() == 2)
                    for (int k = 1; k <= cut->NbPoles(); k++)
                        r.span.push_back(gp_XYZ(cut->Pole(k).X(), cut->Pole(k).Y(), 1) *
                                         cut->Weight(k));
                return true;
            } catch (const Standard_Failure &) {
                r.box.SetVoid();
            }
        }
    }
    return pcurve_box(r.pc, r.t0, r.t1, r.box);
}

// The halves of a rim within one knot span, from its weighted Bezier poles: de Casteljau's scheme
// at the middle gives each half's poles, whose box holds it. False when a weight is not positive.
bool halve_span(const std::vector<gp_XYZ> &poles, Rim &a, Rim &b)
{
    const size_t n = poles.size();
    std::vector<gp_XYZ> row(poles);
    a.span.resize(n), b.span.resize(n);
    a.span[0] = row[0], b.span[n - 1] = row[n - 1];
    for (size_t r = 1; r < n; r++) {
        for (size_t i = 0; i + r < n; i++) row[i] = (row[i] + row[i + 1]) * 0.5;
        a.span[r] = row[0], b.span[n - 1 - r] = row[n - 1 - r];
    }
    for (Rim *h : {&a, &b})
        for (const gp_XYZ &p : h->span) {
            if (!(p.Z() > 0)) return false;
            h->box.Add(gp_Pnt2d(p.X() / p.Z(), p.Y() / p.Z()));
        }
    return true;
}

// Where the two halves of rim i stand among the face's rims (split once); -1 when they have no
// safe box.
int rim_halves(FaceBounds &fb, size_t i)
{
    if (fb.rims[i].halves != -1) return fb.rims[i].halves;
    const Rim &r = fb.rims[i]; // read only before the halves go in after it
    double tm = (r.t0 + r.t1) / 2;
    Rim a{r.pc, r.t0, tm, Bnd_Box2d(), -1, {}}, b{r.pc, tm, r.t1, Bnd_Box2d(), -1, {}};
    if (!r.span.empty() ? !halve_span(r.span, a, b) : !half_box(a) || !half_box(b))
        return fb.rims[i].halves = -2, -1;
    int at = int(fb.rims.size());
    fb.rims.push_back(std::move(a));
    fb.rims.push_back(std::move(b));
    fb.rims[i].halves = at;
    return at;
}

// Whether some part of rim i may come into the rectangle, its range halved depth times at most
// where its box does.
bool rim_meets(FaceBounds &fb, size_t i, const Bnd_Box2d &rect, int depth)
{
    if (fb.rims[i].box.IsOut(rect)) return false;
    if (depth == 0) return true;
    int h = rim_halves(fb, i);
    if (h < 0) return true;
    return rim_meets(fb, h, rect, depth - 1) || rim_meets(fb, h + 1, rect, depth - 1);
}

// How often a boundary curve's range is halved to show it clear of a piece.
constexpr int RIM_DEPTH = 6;

// Where a surface piece lies: wholly outside the face (1), wholly inside (2), or across its
// boundary or not known (0). When the loops close and no part of the boundary comes into its
// parameter box (grown by what the classifier accepts beyond the boundary), the whole box lies
// on the side of its middle.
signed char piece_side(FaceBounds &fb, const Piece &p)
{
    if (!fb.closed) return 0;
    Bnd_Box2d rect;
    rect.Update(p.u0 - fb.du, p.v0 - fb.dv, p.u1 + fb.du, p.v1 + fb.dv);
    for (size_t i = 0; i < fb.curves; i++)
        if (rim_meets(fb, i, rect, RIM_DEPTH)) return 0;
    fb.classified++;
    // The classifier tells points near its outline of the boundary by the exact boundary.
    if (!fb.classifier)
        fb.classifier = std::make_unique<BRepTopAdaptor_FClass2d>(fb.face, Precision::Confusion());
    TopAbs_State where =
        fb.classifier->Perform(gp_Pnt2d((p.u0 + p.u1) / 2, (p.v0 + p.v1) / 2), Standard_False);
    return where == TopAbs_OUT ? 1 : where == TopAbs_IN ? 2 : 0;
}

// Whether piece i of the face is a surface piece wholly outside it (found once; the halves of
// a piece wholly inside are inside).
bool outside(FaceBounds &fb, int i)
{
    if (fb.pieces[i].surf.IsNull()) return false;
    if (fb.pieces[i].out < 0) fb.pieces[i].out = piece_side(fb, fb.pieces[i]);
    return fb.pieces[i].out == 1;
}

// Where the two halves of piece i stand among the face's pieces (split once); -1 when it cannot
// be split.
int halves_of(FaceBounds &fb, int i)
{
    if (fb.pieces[i].halves != -1) return fb.pieces[i].halves;
    Piece x, y;
    if (!split(fb.pieces[i], x, y)) return fb.pieces[i].halves = -2, -1;
    x.halves = y.halves = -1;
    x.out = y.out = fb.pieces[i].out == 2 ? 2 : -1;
    int at = int(fb.pieces.size());
    fb.pieces.push_back(std::move(x));
    fb.pieces.push_back(std::move(y));
    fb.pieces[i].halves = at;
    return at;
}

} // namespace

bool face_parameter_box(const TopoDS_Face &F, double &u0, double &u1, double &v0, double &v1)
{
    Bnd_Box2d uv;
    for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next()) {
        Handle(Geom2d_Curve) pc[2];
        double f[2], l[2];
        for (int k = 0, n = curves_each_way(TopoDS::Edge(ex.Current()), F, pc, f, l); k < n; k++)
            if (pc[k].IsNull() || !pcurve_box(pc[k], f[k], l[k], uv)) return false;
    }
    if (uv.IsVoid()) return false;
    uv.Get(u0, v0, u1, v1);
    double du = 1e-7 * (u1 - u0) + Precision::PConfusion(),
           dv = 1e-7 * (v1 - v0) + Precision::PConfusion();
    u0 -= du, u1 += du, v0 -= dv, v1 += dv;
    return true;
}

namespace {

// How many faces' bounds are kept, with the pieces split and the points classified so far: the
// faces of a body come in many pairs.
constexpr size_t KEPT_BOUNDS = 8;

// How many pieces a kept face may gather before it starts again from its own.
constexpr size_t MOST_PIECES = 20000;

// The bounds of a face (null when some part of it has no safe box), kept among those of the
// faces last asked about.
std::list<std::pair<FaceBounds, bool>> &kept_bounds()
{
    static std::list<std::pair<FaceBounds, bool>> kept;
    return kept;
}

FaceBounds *bounds_of(const TopoDS_Face &F)
{
    std::list<std::pair<FaceBounds, bool>> &kept = kept_bounds();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->first.face.IsEqual(F)) {
            if (it->first.pieces.size() > MOST_PIECES) {
                kept.erase(it);
                break;
            }
            kept.splice(kept.begin(), kept, it);
            return kept.front().second ? &kept.front().first : nullptr;
        }
    kept.emplace_front();
    // Every box reaches a hair beyond its geometry's bound and tolerance, against rounding.
    kept.front().second = face_pieces(F, 1e-9, kept.front().first);
    kept.front().first.face = F;
    if (kept.size() > KEPT_BOUNDS) kept.pop_back();
    return kept.front().second ? &kept.front().first : nullptr;
}

// A curve and a range of its parameter, by the bits of its ends.
struct CurveRange {
    const Geom_Curve *curve;
    uint64_t t0, t1;
    bool operator==(const CurveRange &o) const
    {
        return curve == o.curve && t0 == o.t0 && t1 == o.t1;
    }
};

// The hash of an object's address and two words, for the keys of the kept bounds.
size_t hash_words(const void *object, uint64_t w1, uint64_t w2)
{
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    h ^= w1 + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= w2 + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return size_t(h);
}

struct CurveRangeHash {
    size_t operator()(const CurveRange &k) const { return hash_words(k.curve, k.t0, k.t1); }
};

uint64_t bits_of(double t)
{
    uint64_t b;
    std::memcpy(&b, &t, sizeof b);
    return b;
}

// A curve's safe box over a range, as found; the curve is held, so that its address names no
// other curve while the box is kept.
struct KeptCurveBox {
    Handle(Geom_Curve) curve;
    bool ok;
    gp_XYZ lo, hi;
};

// How many curve boxes are kept at most before they are dropped and found again.
constexpr size_t KEPT_CURVE_BOXES = 4096;

// The safe boxes of curves found since the face bounds were last forgotten: the bounds about an
// axis take the boxes of a face's edges' pieces again for each pair of the face, each about
// another axis, and a box does not depend on the axis.
std::unordered_map<CurveRange, KeptCurveBox, CurveRangeHash> &kept_curve_boxes()
{
    static std::unordered_map<CurveRange, KeptCurveBox, CurveRangeHash> kept;
    return kept;
}

} // namespace

void forget_face_bounds()
{
    kept_bounds().clear();
    kept_curve_boxes().clear();
}

// Clamps [v0, v1] to a bounded curve's own range where it reaches past an end by rounding only
// (a millionth of the range); the relative growth (1e-6) that covers that hair, else 0.
double clamp_to_curve_ends(const Handle(Geom_Curve) & curve, double &v0, double &v1)
{
    double c0 = curve->FirstParameter(), c1 = curve->LastParameter(), hair = 0;
    if (!Precision::IsInfinite(c0) && !Precision::IsInfinite(c1)) {
        double reach = 1e-6 * (c1 - c0) + 1e-9;
        if (v0 < c0 && v0 > c0 - reach) v0 = c0, hair = 1e-6;
        if (v1 > c1 && v1 < c1 + reach) v1 = c1, hair = 1e-6;
    }
    return hair;
}

namespace {

// The curve boxes of a task that bounds faces on the pool, in place of the kept ones (which are
// the calling thread's alone); null elsewhere. A box hangs on its curve and range only.
thread_local std::unordered_map<CurveRange, KeptCurveBox, CurveRangeHash> *task_curve_boxes =
    nullptr;

} // namespace

bool curve_safe_box(const Handle(Geom_Curve) & c, double t0, double t1, gp_XYZ &lo, gp_XYZ &hi)
{
    std::unordered_map<CurveRange, KeptCurveBox, CurveRangeHash> &kept =
        task_curve_boxes ? *task_curve_boxes : kept_curve_boxes();
    const CurveRange key{c.get(), bits_of(t0), bits_of(t1)};
    if (auto it = kept.find(key); it != kept.end()) {
        if (!it->second.ok) return false;
        lo = it->second.lo, hi = it->second.hi;
        return true;
    }
    Box b;
    bool splittable;
    KeptCurveBox found{c, curve_box(c, t0, t1, b, splittable) && !b.empty, gp_XYZ(), gp_XYZ()};
    if (found.ok) {
        found.lo.SetCoord(b.lo[0], b.lo[1], b.lo[2]);
        found.hi.SetCoord(b.hi[0], b.hi[1], b.hi[2]);
        lo = found.lo, hi = found.hi;
    }
    if (kept.size() >= KEPT_CURVE_BOXES) kept.clear();
    const bool ok = found.ok;
    kept.emplace(key, std::move(found));
    return ok;
}

long &splits_spent()
{
    static long spent = 0;
    return spent;
}

namespace {

// A face's surface, under any rectangular trims of it.
Handle(Geom_Surface) untrimmed_surface(const TopoDS_Face &F)
{
    Handle(Geom_Surface) s = BRep_Tool::Surface(F);
    while (Handle(Geom_RectangularTrimmedSurface) ts =
               Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
        s = ts->BasisSurface();
    return s;
}

// Whether a face's surface is a plane (or a trimmed form of one).
bool flat(const TopoDS_Face &F)
{
    return !Handle(Geom_Plane)::DownCast(untrimmed_surface(F)).IsNull();
}

} // namespace

namespace {

// A pair of faces by their shapes and gap.
struct PairKey {
    const TopoDS_TShape *a, *b;
    uint64_t gap;
    bool operator==(const PairKey &o) const { return a == o.a && b == o.b && gap == o.gap; }
};

struct PairKeyHash {
    size_t operator()(const PairKey &k) const
    {
        return hash_words(k.a, uint64_t(reinterpret_cast<uintptr_t>(k.b)), k.gap);
    }
};

// A verdict of the bounds about an axis worked out ahead, with the faces it is of.
struct AxisVerdict {
    TopoDS_Face a, b;
    bool apart;
};

using AxisVerdicts = std::unordered_map<PairKey, AxisVerdict, PairKeyHash>;

// The verdicts of the AxisBoundsAhead held now.
WorkedAhead<AxisVerdicts> axis_ahead;

// faces_apart_about_axis, or its verdict worked out ahead for the pair.
bool apart_about_axis(const TopoDS_Face &a, const TopoDS_Face &b, double gap)
{
    if (const AxisVerdict *v = axis_ahead.take(
            PairKey{a.TShape().get(), b.TShape().get(), bits_of(gap)},
            [&](const AxisVerdict &made) { return made.a.IsEqual(a) && made.b.IsEqual(b); }))
        return v->apart;
    return faces_apart_about_axis(a, b, gap);
}

// Whether the bounds about an axis may be taken of the face on several threads at once: its
// surface, its edges' curves and the curves they store on it stateless. An edge on a plane that
// stores no curve on it is projected from its own curve by the library in the task, into
// objects of the task's own (the task holds a PlaneCurvesUnkept).
bool axis_bounds_threadable(const TopoDS_Face &F)
{
    const Handle(Geom_Surface) &s = BRep_Tool::Surface(F);
    if (s.IsNull() || !stateless(s)) return false;
    for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge &E = TopoDS::Edge(ex.Current());
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(E, f, l);
        if (!c.IsNull() && !stateless(c)) return false;
        if (!curve_stored_on_face(E, F)) continue;
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(E, F, f, l);
        if (!pc.IsNull() && !stateless(pc)) return false;
    }
    return true;
}

} // namespace

struct AxisBoundsAhead::Held {
    AxisVerdicts verdicts;
};

AxisBoundsAhead::AxisBoundsAhead(const std::vector<FacePairAhead> &pairs)
{
    if (axis_ahead.busy() || pairs.size() < 2 || pool_threads() < 2) return;
    std::unordered_map<const TopoDS_TShape *, bool> threadable;
    auto may = [&](const TopoDS_Face &f) {
        auto [at, made] = threadable.try_emplace(f.TShape().get(), false);
        if (made) at->second = axis_bounds_threadable(f);
        return at->second;
    };
    std::vector<const FacePairAhead *> work;
    for (const FacePairAhead &p : pairs)
        if ((faces_share_axis(p.a, p.b) || face_flat_across_axis(p.a, p.b)) && may(p.a) && may(p.b))
            work.push_back(&p);
    if (work.size() < 2) return;
    std::vector<signed char> apart(work.size(), -1);
    parallel_for(work.size(), [&](size_t i) {
        std::unordered_map<CurveRange, KeptCurveBox, CurveRangeHash> boxes;
        task_curve_boxes = &boxes;
        const PlaneCurvesUnkept projected_here;
        const AxisBoundsKept::Aside own_bounds;
        try {
            apart[i] = faces_apart_about_axis(work[i]->a, work[i]->b, work[i]->gap);
        } catch (...) {
            // Left to faces_soon_apart, which fails as it fails.
        }
        task_curve_boxes = nullptr;
    });
    held = std::make_unique<Held>();
    for (size_t i = 0; i < work.size(); i++)
        if (apart[i] >= 0)
            held->verdicts.emplace(PairKey{work[i]->a.TShape().get(), work[i]->b.TShape().get(),
                                           bits_of(work[i]->gap)},
                                   AxisVerdict{work[i]->a, work[i]->b, apart[i] == 1});
    axis_ahead.start(held->verdicts);
}

AxisBoundsAhead::~AxisBoundsAhead() { axis_ahead.end(held ? &held->verdicts : nullptr); }

size_t AxisBoundsAhead::taken() const
{
    return axis_ahead.taken_from(held ? &held->verdicts : nullptr);
}

bool faces_soon_apart(const TopoDS_Face &a, const TopoDS_Face &b, double gap, bool split,
                      int splits, int classify_cost, bool &by_boxes)
{
    // Boxes along the coordinate axes tell curved walls about one axis apart only when split
    // very finely: such pairs are left to the bounds about the axis alone. A flat face square
    // across such a wall's axis is seldom told from the wall by them either: the bound about the
    // axis is tried first, and the boxes only where it fails; two flat faces are tried first by
    // their heights above each other's plane.
    by_boxes = false;
    const bool share = faces_share_axis(a, b), across = !share && face_flat_across_axis(a, b);
    const bool flats = flat(a) && flat(b);
    if (across && apart_about_axis(a, b, gap)) return true;
    if (flats && faces_apart_across_plane(a, b, gap)) return true;
    by_boxes = split && !share && faces_apart(a, b, gap, splits, classify_cost);
    return by_boxes || (!across && apart_about_axis(a, b, gap)) ||
           (!flats && faces_apart_across_plane(a, b, gap));
}

bool surface_safe_box(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1,
                      gp_XYZ &lo, gp_XYZ &hi)
{
    Box b;
    bool splittable;
    if (!surface_box(s, u0, u1, v0, v1, b, splittable) || b.empty) return false;
    lo.SetCoord(b.lo[0], b.lo[1], b.lo[2]);
    hi.SetCoord(b.hi[0], b.hi[1], b.hi[2]);
    return true;
}

bool faces_apart(const TopoDS_Face &A, const TopoDS_Face &B, double gap, int splits,
                 int classify_cost)
{
    FaceBounds *pa = bounds_of(A), *pb = pa ? bounds_of(B) : nullptr;
    if (!pa || !pb) return false;
    FaceBounds &fa = *pa, &fb = *pb;
    const int classified = fa.classified + fb.classified;
    std::vector<std::pair<int, int>> todo;
    for (int a = 0; a < int(fa.roots); a++)
        for (int b = 0; b < int(fb.roots); b++) todo.push_back({a, b});
    int spent = 0;
    while (!todo.empty()) {
        auto [i, j] = todo.back();
        todo.pop_back();
        if (box_distance(fa.pieces[i].box, fb.pieces[j].box) > gap) continue;
        if (outside(fa, i) || outside(fb, j)) continue;
        splits_spent()++;
        if (++spent + classify_cost * (fa.classified + fb.classified - classified) > splits)
            return false;
        // The larger piece that can still be split goes in two.
        const Piece &a = fa.pieces[i], &b = fb.pieces[j];
        bool split_a = a.can_split && (!b.can_split || a.box.size() >= b.box.size());
        if (!split_a && !b.can_split) return false;
        int h = split_a ? halves_of(fa, i) : halves_of(fb, j);
        if (h < 0) return false;
        if (split_a) {
            todo.push_back({h, j});
            todo.push_back({h + 1, j});
        } else {
            todo.push_back({i, h});
            todo.push_back({i, h + 1});
        }
    }
    return true;
}

namespace {

// Closest distance between segments pq and rs.
double segment_distance(const gp_XYZ &p, const gp_XYZ &q, const gp_XYZ &r, const gp_XYZ &t)
{
    gp_XYZ d1 = q - p, d2 = t - r, w = p - r;
    double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(w), s, u;
    if (a <= 1e-300 && e <= 1e-300) return w.Modulus();
    if (a <= 1e-300) {
        s = 0;
        u = std::clamp(f / e, 0.0, 1.0);
    } else {
        double c = d1.Dot(w);
        if (e <= 1e-300) {
            u = 0;
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            double b = d1.Dot(d2), den = a * e - b * b;
            s = den > 1e-300 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
            u = (b * s + f) / e;
            if (u < 0) {
                u = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (u > 1) {
                u = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return (p + d1 * s - (r + d2 * u)).Modulus();
}

// Distance from a point to a triangle, from the region of the triangle's plane it projects to.
double point_triangle_distance(const gp_XYZ &p, const gp_XYZ &a, const gp_XYZ &b, const gp_XYZ &c)
{
    gp_XYZ ab = b - a, ac = c - a, ap = p - a;
    double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0 && d2 <= 0) return ap.Modulus();
    gp_XYZ bp = p - b;
    double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0 && d4 <= d3) return bp.Modulus();
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return (p - (a + ab * (d1 / (d1 - d3)))).Modulus();
    gp_XYZ cp = p - c;
    double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0 && d5 <= d6) return cp.Modulus();
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return (p - (a + ac * (d2 / (d2 - d6)))).Modulus();
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).Modulus();
    double den = va + vb + vc;
    if (!(std::abs(den) > 1e-300)) return std::min({ap.Modulus(), bp.Modulus(), cp.Modulus()});
    return (p - (a + ab * (vb / den) + ac * (vc / den))).Modulus();
}

// Whether segment pq passes through triangle abc.
bool segment_crosses_triangle(const gp_XYZ &p, const gp_XYZ &q, const gp_XYZ &a, const gp_XYZ &b,
                              const gp_XYZ &c)
{
    gp_XYZ d = q - p, e1 = b - a, e2 = c - a, h = d.Crossed(e2);
    double det = e1.Dot(h);
    if (std::abs(det) < 1e-300) return false; // parallel: the edge distances tell
    double inv = 1 / det;
    gp_XYZ s = p - a;
    double u = s.Dot(h) * inv;
    if (u < 0 || u > 1) return false;
    gp_XYZ qv = s.Crossed(e1);
    double v = d.Dot(qv) * inv;
    if (v < 0 || u + v > 1) return false;
    double t = e2.Dot(qv) * inv;
    return t >= 0 && t <= 1;
}

// Distance between two triangles: 0 when one crosses the other, else the least of the
// distances between their edges and from the corners of each to the other.
// Whether y lies wholly on one side of x's plane, farther than reach from it (a hair beyond,
// against rounding): then no point of y comes within reach of x.
bool beyond_plane(const gp_XYZ *x, const gp_XYZ *y, double reach)
{
    gp_XYZ n = (x[1] - x[0]).Crossed(x[2] - x[0]);
    double len = n.Modulus();
    if (len < 1e-300) return false;
    double limit = reach * (1 + 1e-9) + 1e-12, above = 0, below = 0;
    for (int j = 0; j < 3; j++) {
        double s = n.Dot(y[j] - x[0]) / len;
        if (s > limit)
            above++;
        else if (s < -limit)
            below++;
    }
    return above == 3 || below == 3;
}

double triangle_distance(const gp_XYZ *x, const gp_XYZ *y)
{
    for (int i = 0; i < 3; i++) {
        if (segment_crosses_triangle(x[i], x[(i + 1) % 3], y[0], y[1], y[2])) return 0;
        if (segment_crosses_triangle(y[i], y[(i + 1) % 3], x[0], x[1], x[2])) return 0;
    }
    double d = 1e300;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            d = std::min(d, segment_distance(x[i], x[(i + 1) % 3], y[j], y[(j + 1) % 3]));
        d = std::min(d, point_triangle_distance(x[i], y[0], y[1], y[2]));
        d = std::min(d, point_triangle_distance(y[i], x[0], x[1], x[2]));
    }
    return d;
}

// Whether the triangles come within reach of each other.
bool triangles_within(const gp_XYZ *x, const gp_XYZ *y, double reach)
{
    if (beyond_plane(x, y, reach) || beyond_plane(y, x, reach)) return false;
    return triangle_distance(x, y) <= reach;
}

// A triangle of a face's triangulation with its box.
struct Tri {
    gp_XYZ p[3];
    double lo[3], hi[3];
    uint32_t face;
};

// The triangles of face i's triangulation; false when it has none.
bool face_triangles(const TopoDS_Face &F, uint32_t i, std::vector<Tri> &out)
{
    TopLoc_Location at;
    const Handle(Poly_Triangulation) &t = BRep_Tool::Triangulation(F, at);
    if (t.IsNull() || t->NbTriangles() == 0) return false;
    const gp_Trsf &move = at.Transformation();
    for (int k = 1; k <= t->NbTriangles(); k++) {
        int n[3];
        t->Triangle(k).Get(n[0], n[1], n[2]);
        Tri tr;
        tr.face = i;
        for (int c = 0; c < 3; c++) {
            tr.p[c] = t->Node(n[c]).Transformed(move).XYZ();
            for (int a = 0; a < 3; a++) {
                double v = tr.p[c].Coord(a + 1);
                tr.lo[a] = c == 0 ? v : std::min(tr.lo[a], v);
                tr.hi[a] = c == 0 ? v : std::max(tr.hi[a], v);
            }
        }
        out.push_back(tr);
    }
    return true;
}

// Whether two triangles' boxes come within reach of each other.
bool boxes_near(const Tri &a, const Tri &b, double reach)
{
    for (int k = 0; k < 3; k++)
        if (b.lo[k] > a.hi[k] + reach || a.lo[k] > b.hi[k] + reach) return false;
    return true;
}

// The face pairs (of among, when given; never of skip) with triangles within reach of one
// another, by a sweep along one axis over the triangles' boxes.
void near_triangles(std::vector<Tri> &tris, int axis, double reach,
                    const std::unordered_set<uint64_t> *among,
                    const std::unordered_set<uint64_t> &skip, std::unordered_set<uint64_t> &near)
{
    std::sort(tris.begin(), tris.end(),
              [axis](const Tri &a, const Tri &b) { return a.lo[axis] < b.lo[axis]; });
    for (size_t i = 0; i < tris.size(); i++) {
        const Tri &a = tris[i];
        for (size_t j = i + 1; j < tris.size() && tris[j].lo[axis] <= a.hi[axis] + reach; j++) {
            const Tri &b = tris[j];
            if (a.face == b.face) continue;
            if (!boxes_near(a, b, reach)) continue;
            uint64_t key = uint64_t(std::min(a.face, b.face)) << 32 | std::max(a.face, b.face);
            if (near.count(key) || (among && !among->count(key)) || skip.count(key)) continue;
            if (triangles_within(a.p, b.p, reach)) near.insert(key);
        }
    }
}

// Whether some triangle of a comes within reach of some triangle of b; each list is sorted
// along the axis by its boxes' lower ends, and wide is the widest box of b along it.
bool triangles_near(const std::vector<const Tri *> &a, const std::vector<const Tri *> &b, int axis,
                    double wide, double reach)
{
    for (const Tri *x : a) {
        // Twice the reach and width back, against rounding.
        auto from = std::lower_bound(b.begin(), b.end(), x->lo[axis] - 2 * (reach + wide),
                                     [axis](const Tri *t, double v) { return t->lo[axis] < v; });
        for (auto y = from; y != b.end() && (*y)->lo[axis] <= x->hi[axis] + reach; ++y)
            if (boxes_near(*x, **y, reach) && triangles_within(x->p, (*y)->p, reach)) return true;
    }
    return false;
}

// The pairs of among (never of skip) with triangles within reach of one another, each pair's
// two faces swept against each other alone.
void near_pairs_among(const std::vector<Tri> &tris, int axis, double reach,
                      const std::unordered_set<uint64_t> &among,
                      const std::unordered_set<uint64_t> &skip, std::unordered_set<uint64_t> &near)
{
    std::unordered_map<uint32_t, std::vector<const Tri *>> of;
    std::unordered_map<uint32_t, double> wide;
    for (const Tri &t : tris) {
        of[t.face].push_back(&t);
        double &w = wide[t.face];
        w = std::max(w, t.hi[axis] - t.lo[axis]);
    }
    for (auto &[face, list] : of)
        std::sort(list.begin(), list.end(),
                  [axis](const Tri *a, const Tri *b) { return a->lo[axis] < b->lo[axis]; });
    for (uint64_t key : among) {
        uint32_t i = uint32_t(key >> 32), j = uint32_t(key);
        if (skip.count(key) || !of.count(i) || !of.count(j)) continue;
        if (triangles_near(of[i], of[j], axis, wide[j], reach)) near.insert(key);
    }
}

// The faces of the pairs, in order.
std::vector<uint32_t> faces_of_pairs(const std::unordered_set<uint64_t> &pairs)
{
    std::set<uint32_t> faces;
    for (uint64_t key : pairs) faces.insert(uint32_t(key >> 32)), faces.insert(uint32_t(key));
    return std::vector<uint32_t>(faces.begin(), faces.end());
}

// The near pairs from the faces' triangulations alone (of pairs, when given), as told for
// near_face_pairs below; meshed is set for the faces triangulated.
void triangulated_pairs(const std::vector<TopoDS_Face> &faces, double gap,
                        const std::unordered_set<uint64_t> &skip, std::vector<bool> &meshed,
                        std::unordered_set<uint64_t> &near,
                        const std::unordered_set<uint64_t> *pairs)
{
    Bnd_Box all;
    for (const TopoDS_Face &F : faces) BRepBndLib::Add(F, all);
    if (all.IsVoid()) return;
    double xmin, ymin, zmin, xmax, ymax, zmax;
    all.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const double extent[3] = {xmax - xmin, ymax - ymin, zmax - zmin};
    const int axis = int(std::max_element(extent, extent + 3) - extent);
    double deflection = std::max(1e-3 * std::sqrt(all.SquareExtent()), gap);
    std::vector<uint32_t> todo;
    std::unordered_set<uint64_t> among;
    if (pairs) {
        among = *pairs;
        todo = faces_of_pairs(among);
    } else {
        for (size_t i = 0; i < faces.size(); i++) todo.push_back(uint32_t(i));
    }
    for (int round = 0; round < 4; round++) {
        std::vector<Tri> tris;
        BRep_Builder B;
        TopoDS_Compound some;
        B.MakeCompound(some);
        for (uint32_t i : todo) {
            if (round > 0) BRepTools::Clean(faces[i]);
            B.Add(some, faces[i]);
        }
        try {
            meshing().mesh(some, deflection, 0.5);
        } catch (const Standard_Failure &) {
            // A face that cannot be meshed again keeps the pairs it had.
            if (round == 0) return;
            break;
        }
        bool all_meshed = true;
        for (uint32_t i : todo) {
            bool ok = face_triangles(faces[i], i, tris);
            if (round == 0) meshed[i] = ok;
            all_meshed &= ok;
        }
        if (round > 0 && !all_meshed) break;
        std::unordered_set<uint64_t> found;
        if (round == 0 && !pairs)
            near_triangles(tris, axis, gap + 4 * deflection, nullptr, skip, found);
        else
            near_pairs_among(tris, axis, gap + 4 * deflection, among, skip, found);
        near.swap(found);
        if (near.empty() || deflection <= gap) break;
        among = near;
        todo = faces_of_pairs(near);
        deflection = std::max(deflection / 4, gap);
    }
}

// How far the split boxes are refined for a pair asked about before its faces are triangulated,
// and what a point classified counts for.
constexpr int SPLITS_BEFORE_MESHING = 1400, CLASSIFY_COST = 4;

// Whether a face's surface is a B-surface (or a trimmed form of one).
bool free_form(const TopoDS_Face &F)
{
    return !Handle(Geom_BSplineSurface)::DownCast(untrimmed_surface(F)).IsNull();
}

// The pairs asked about that the split boxes do not show apart, and the faces that must be
// triangulated for them. A pair is split for only where that may spare a B-surface the meshing:
// the mesher refines a B-surface by its bending at many points, at a cost that pays for the
// splits, while an analytic face is meshed cheaply and its pieces cost more to bound (a pair
// that the boxes would show apart saves less than it costs to try). A face with no safe bound is
// meshed whatever its pairs, and so is the other face of each of its pairs, which the boxes cannot
// show apart.
void pairs_left_open(const std::vector<TopoDS_Face> &faces, double gap,
                     const std::unordered_set<uint64_t> &skip,
                     const std::unordered_set<uint64_t> &pairs, std::vector<bool> &meshing,
                     std::unordered_set<uint64_t> &open)
{
    std::vector<uint64_t> asked;
    for (uint64_t key : pairs)
        if (!skip.count(key)) asked.push_back(key);
    // In order, so that the pairs of a face come together while its bounds are kept.
    std::sort(asked.begin(), asked.end());
    meshing.assign(faces.size(), false);
    std::vector<signed char> spared(faces.size(), -1);
    // Whether face f may yet be spared the meshing, and is worth sparing.
    auto worth = [&](uint32_t f) {
        if (meshing[f]) return false;
        if (spared[f] < 0) spared[f] = free_form(faces[f]);
        return spared[f] == 1;
    };
    std::vector<uint64_t> tried;
    for (uint64_t key : asked) {
        const uint32_t i = uint32_t(key >> 32), j = uint32_t(key);
        if (!worth(i) && !worth(j))
            open.insert(key), meshing[i] = meshing[j] = true;
        else
            tried.push_back(key);
    }
    std::vector<signed char> bounded(faces.size(), -1);
    auto has_bounds = [&](uint32_t f) {
        if (bounded[f] < 0) bounded[f] = bounds_of(faces[f]) != nullptr;
        return bounded[f] == 1;
    };
    for (uint64_t key : tried) {
        const uint32_t i = uint32_t(key >> 32), j = uint32_t(key);
        if (!has_bounds(i) || !has_bounds(j)) open.insert(key), meshing[i] = meshing[j] = true;
    }
    for (uint64_t key : tried) {
        const uint32_t i = uint32_t(key >> 32), j = uint32_t(key);
        if (open.count(key)) continue;
        if ((!worth(i) && !worth(j)) ||
            !faces_apart(faces[i], faces[j], gap, SPLITS_BEFORE_MESHING, CLASSIFY_COST))
            open.insert(key), meshing[i] = meshing[j] = true;
    }
}

} // namespace

// Triangulations of the faces at a deflection of a thousandth of their extent, then the pairs
// whose triangles come within the gap and twice each mesh's deflection of one another (with as
// much again to spare): faces farther apart than the gap are never among them. The faces of the
// pairs found are meshed again four times finer and their pairs tried again, a few times over,
// so that faces close but apart are told from faces that meet. Pairs of skip are not looked at.
// A face whose triangulation fails is marked unmeshed and pairs with nothing. Of the pairs asked
// about, those the split boxes show apart are left out first; a face none of whose pairs is left
// is not triangulated, and counts as meshed.
void near_face_pairs(const std::vector<TopoDS_Face> &faces, double gap,
                     const std::unordered_set<uint64_t> &skip, std::vector<bool> &meshed,
                     std::unordered_set<uint64_t> &near, const std::unordered_set<uint64_t> *pairs)
{
    meshed.assign(faces.size(), false);
    near.clear();
    if (faces.empty()) return;
    // The meshing takes megabytes; the searches' grids are seldom needed again after it.
    surface_grids_let_go();
    if (!pairs) return triangulated_pairs(faces, gap, skip, meshed, near, nullptr);
    std::vector<bool> meshing;
    std::unordered_set<uint64_t> open;
    pairs_left_open(faces, gap, skip, *pairs, meshing, open);
    if (!open.empty()) triangulated_pairs(faces, gap, skip, meshed, near, &open);
    for (uint64_t key : *pairs)
        for (uint32_t f : {uint32_t(key >> 32), uint32_t(key)})
            if (!meshing[f]) meshed[f] = true;
}

} // namespace kv
