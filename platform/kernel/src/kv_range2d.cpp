// The nearest points of two curves of the parameter plane: 0 apart where they cross, otherwise
// the closest of their interior extrema and of each end projected onto the other curve.
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Extrema_ExtCC2d.hxx>
#include <Geom2dAPI_ExtremaCurveCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <gp_Pnt2d.hxx>

namespace kv {

namespace {

bool bounded(const Handle(Geom2d_Curve) & c)
{
    return !Precision::IsInfinite(c->FirstParameter()) &&
           !Precision::IsInfinite(c->LastParameter());
}

// The ends of one curve projected onto the other (within its range), and end to end.
template <class Take>
void ends_onto(const Handle(Geom2d_Curve) & from, const Handle(Geom2d_Curve) & onto, bool swap,
               Take take)
{
    for (double t : {from->FirstParameter(), from->LastParameter()}) {
        const gp_Pnt2d p = from->Value(t);
        Geom2dAPI_ProjectPointOnCurve pr(p, onto, onto->FirstParameter(), onto->LastParameter());
        for (int i = 1; i <= pr.NbPoints(); i++) swap ? take(pr.Point(i), p) : take(p, pr.Point(i));
        for (double s : {onto->FirstParameter(), onto->LastParameter()})
            swap ? take(onto->Value(s), p) : take(p, onto->Value(s));
    }
}

} // namespace

// Whether two bounded curves of the parameter plane keep further apart than tol: their boxes
// over their whole ranges (a spline's holds its poles), each grown by tol and by a margin well
// above the intersector's own round-off, do not meet. Such curves have no intersection.
bool apart_2d(const Handle(Geom2d_Curve) & c1, const Handle(Geom2d_Curve) & c2, double tol)
{
    if (c1.IsNull() || c2.IsNull() || !bounded(c1) || !bounded(c2)) return false;
    const double grow = tol + 10 * Precision::Confusion();
    Bnd_Box2d b1, b2;
    BndLib_Add2dCurve::Add(c1, grow, b1);
    BndLib_Add2dCurve::Add(c2, grow, b2);
    return !b1.IsVoid() && !b2.IsVoid() && b1.IsOut(b2);
}

// The nearest points p1 on c1 and p2 on c2; false when none were found.
bool range_2d(const Handle(Geom2d_Curve) & c1, const Handle(Geom2d_Curve) & c2, gp_Pnt2d &p1,
              gp_Pnt2d &p2)
{
    double best = -1;
    auto take = [&](const gp_Pnt2d &a, const gp_Pnt2d &b) {
        const double d = a.Distance(b);
        if (best < 0 || d < best) {
            best = d;
            p1 = a;
            p2 = b;
        }
    };
    // Curves whose boxes are apart do not cross: only their extrema are searched.
    if (!apart_2d(c1, c2, 1e-12)) {
        Geom2dAPI_InterCurveCurve cross(c1, c2, 1e-12);
        if (cross.NbPoints() > 0) {
            take(cross.Point(1), cross.Point(1));
            return true;
        }
    }
    const bool both = bounded(c1) && bounded(c2);
    Geom2dAPI_ExtremaCurveCurve ex =
        both ? Geom2dAPI_ExtremaCurveCurve(c1, c2, c1->FirstParameter(), c1->LastParameter(),
                                           c2->FirstParameter(), c2->LastParameter())
             : Geom2dAPI_ExtremaCurveCurve(c1, c2, -Precision::Infinite(), Precision::Infinite(),
                                           -Precision::Infinite(), Precision::Infinite());
    // Parallel curves have no nearest pair in between: their ends give it.
    for (int i = 1; !ex.Extrema().IsParallel() && i <= ex.NbExtrema(); i++) {
        gp_Pnt2d a, b;
        ex.Points(i, a, b);
        take(a, b);
    }
    if (both) {
        ends_onto(c1, c2, false, take);
        ends_onto(c2, c1, true, take);
    }
    return best >= 0;
}

} // namespace kv
