// A local search for a point of a surface within a distance of a given point, for tests that
// only ask whether the point lies that close: a surface point found that close proves it, with
// no search over the whole surface.
#include "kv_model.hpp"

#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>

namespace kv {

namespace {

// Steps of the search before it gives up: from a seed near the answer it lands within a few.
constexpr int STEPS = 12;

// (u, v) kept within the surface's bounds in each direction that is not periodic.
void keep_within(const Handle(Geom_Surface) & s, double &u, double &v)
{
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    if (!s->IsUPeriodic()) u = std::clamp(u, u0, u1);
    if (!s->IsVPeriodic()) v = std::clamp(v, v0, v1);
}

// Gauss-Newton steps on the distance from (u, v); true with the parameters of the point found.
bool descend(const Handle(Geom_Surface) & s, const gp_Pnt &p, double within, double &u, double &v)
{
    double cu = u, cv = v;
    for (int i = 0;; i++) {
        keep_within(s, cu, cv);
        gp_Pnt q;
        gp_Vec su, sv;
        s->D1(cu, cv, q, su, sv);
        const gp_Vec r(q, p);
        if (r.SquareMagnitude() <= within * within) {
            u = cu;
            v = cv;
            return true;
        }
        if (i == STEPS) return false;
        // Singular places are told relative to the derivatives' own size, so that the search
        // works alike at any length unit and parameter scale.
        const double a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv), det = a * c - b * b;
        if (!(det > 1e-12 * a * c)) return false;
        const double ru = r.Dot(su), rv = r.Dot(sv);
        cu += (c * ru - b * rv) / det;
        cv += (a * rv - b * ru) / det;
    }
}

} // namespace

bool surface_point_within(const Handle(Geom_Surface) & s, const gp_Pnt &p, double within, double &u,
                          double &v)
{
    try {
        return descend(s, p, within, u, v);
    } catch (const Standard_Failure &) {
        // Derivatives undefined on the way: the caller searches as it would without this.
        return false;
    }
}

} // namespace kv
