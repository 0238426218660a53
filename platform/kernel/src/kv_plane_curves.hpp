// The parameter-space curve of an edge on a face, as the modelling library gives it, with the
// curves it projects onto a plane for edges that have none stored kept by their values.
#pragma once

#include <Geom2d_Curve.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

namespace kv {

// BRep_Tool::CurveOnSurface(e, f, first, last), bit for bit. An edge on a plane that stores no
// curve on it is projected by the library at every asking; the projection depends only on the
// edge's curve and range and on the plane, so the curve projected is kept by their values and
// a copy of it given when they come again (a copy, as each asking gets a curve of its own).
Handle(Geom2d_Curve)
    curve_on_face(const TopoDS_Edge &e, const TopoDS_Face &f, double &first, double &last);

// Whether curve_on_face gives the curve the edge stores on the face, projecting and keeping
// nothing: such a call only reads the shapes, and may be made on several threads at once.
bool curve_stored_on_face(const TopoDS_Edge &e, const TopoDS_Face &f);

// While one is held on a thread, curve_on_face there leaves the kept curves (which are the
// calling thread's alone) untouched and asks the library, which projects afresh, bit for bit as
// the kept copy: a task on the kernel's threads holds one to read faces on planes.
class PlaneCurvesUnkept {
public:
    PlaneCurvesUnkept();
    ~PlaneCurvesUnkept();
    PlaneCurvesUnkept(const PlaneCurvesUnkept &) = delete;
    PlaneCurvesUnkept &operator=(const PlaneCurvesUnkept &) = delete;
};

// How many plane curves the library projected, how many were given again from those kept, and
// how many numbers of their own (a B-curve's poles and knots, one for another kind) the kept
// curves hold now, which stays within a bound.
struct PlaneCurveCounts {
    long projected = 0, again = 0, held = 0;
};
// The bound on the numbers the kept curves hold, over all of them: the store is bounded by these
// as well as by the curves it holds, as the curves of large B-curves are large themselves.
constexpr long PLANE_CURVES_HELD_CAP = long(1) << 17;
PlaneCurveCounts plane_curve_counts();

} // namespace kv
