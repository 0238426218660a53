// Curves of edges on planes, projected once for each set of values.
#include "kv_plane_curves.hpp"

#include "kv_digest.hpp"
#include "kv_geom_values.hpp"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>

#include <unordered_map>
#include <vector>

namespace kv {

namespace {

struct Kept {
    Handle(Geom2d_Curve) curve;
    double first, last;
};

// The numbers of its own a kept curve holds: a B-curve's poles and knots, one for another kind.
long held_by(const Handle(Geom2d_Curve) & c)
{
    if (auto b = Handle(Geom2d_BSplineCurve)::DownCast(c); !b.IsNull())
        return b->NbPoles() + b->NbKnots();
    if (auto z = Handle(Geom2d_BezierCurve)::DownCast(c); !z.IsNull()) return z->NbPoles();
    return 1;
}

std::unordered_map<DigestKey, Kept, DigestKeyHash> &kept_curves()
{
    static std::unordered_map<DigestKey, Kept, DigestKeyHash> kept;
    return kept;
}

PlaneCurveCounts counts;

// How many PlaneCurvesUnkept the thread holds.
thread_local int unkept = 0;

// Whether the edge stores a curve on the surface s placed at at, as the library looks for one.
bool stored_on(const TopoDS_Edge &e, const Handle(Geom_Surface) & s, const TopLoc_Location &at)
{
    const BRep_TEdge *te = dynamic_cast<const BRep_TEdge *>(e.TShape().get());
    if (!te) return true; // not an edge of the usual kind: the library answers
    const TopLoc_Location loc = at.Predivided(e.Location());
    for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
        if (it.Value()->IsCurveOnSurface(s, loc)) return true;
    return false;
}

} // namespace

bool curve_stored_on_face(const TopoDS_Edge &e, const TopoDS_Face &f)
{
    TopLoc_Location at;
    const Handle(Geom_Surface) &s = BRep_Tool::Surface(f, at);
    return s.IsNull() || stored_on(e, s, at);
}

Handle(Geom2d_Curve)
    curve_on_face(const TopoDS_Edge &e, const TopoDS_Face &f, double &first, double &last)
{
    TopLoc_Location at;
    const Handle(Geom_Surface) &s = BRep_Tool::Surface(f, at);
    if (unkept || s.IsNull() || stored_on(e, s, at))
        return BRep_Tool::CurveOnSurface(e, f, first, last);
    // The plane the library projects onto: the surface, or the basis of a trimmed one.
    Handle(Geom_Plane) plane;
    if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(s); !trimmed.IsNull())
        plane = Handle(Geom_Plane)::DownCast(trimmed->BasisSurface());
    else
        plane = Handle(Geom_Plane)::DownCast(s);
    TopLoc_Location cl;
    double a = 0, b = 0;
    Handle(Geom_Curve) c = plane.IsNull() ? nullptr : BRep_Tool::Curve(e, cl, a, b);
    // A curve placed apart from the plane is transformed before the projection: left to the library.
    static std::vector<uint64_t> words;
    words.clear();
    if (c.IsNull() || !cl.Predivided(at).IsIdentity() || !curve_values(c, words))
        return BRep_Tool::CurveOnSurface(e, f, first, last);
    const size_t curve_words = words.size();
    if (!surface_values(plane, words)) return BRep_Tool::CurveOnSurface(e, f, first, last);
    Digest d;
    d.word(curve_words);
    d.words(words);
    d.real(a);
    d.real(b);
    auto &kept = kept_curves();
    const DigestKey key(d);
    auto it = kept.find(key);
    if (it == kept.end()) {
        Kept k;
        k.curve = BRep_Tool::CurveOnSurface(e, f, k.first, k.last);
        counts.projected++;
        if (k.curve.IsNull()) {
            first = k.first;
            last = k.last;
            return k.curve;
        }
        // Curves of planes long gone are not asked for again: past a bound, the store starts afresh.
        const long held = held_by(k.curve);
        if (kept.size() >= KEPT_ANSWERS || counts.held + held > PLANE_CURVES_HELD_CAP) {
            kept.clear();
            counts.held = 0;
        }
        it = kept.emplace(key, k).first;
        counts.held += held;
    } else {
        counts.again++;
    }
    first = it->second.first;
    last = it->second.last;
    return Handle(Geom2d_Curve)::DownCast(it->second.curve->Copy());
}

PlaneCurvesUnkept::PlaneCurvesUnkept() { unkept++; }

PlaneCurvesUnkept::~PlaneCurvesUnkept() { unkept--; }

PlaneCurveCounts plane_curve_counts() { return counts; }

} // namespace kv
