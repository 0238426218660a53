// B-spline arithmetic on raw data (order, knots, homogeneous poles {x w, y w, z w, w}): points
// and one-sided derivatives, knot removal, conversion of CAD curves to splines.
#pragma once

#include <vector>

#include "model.h"

namespace cad {

// Raw spline data: num_poles = poles.size() / 4, knots.size() = num_poles + order.
struct SplineData {
    int order = 0;
    std::vector<double> knots;
    std::vector<double> poles;
    int num_poles() const { return static_cast<int>(poles.size() / 4); }
};

// Point and first derivative at u (clamped into the knot range). left takes the span that
// ends at u when u is a knot (the limit from the left), else the span that starts there.
void spline_eval(int order, int n, const double *knots, const double *poles, double u, bool left,
                 double p[3], double d[3]);
// Removes the interior knot knots[r] (of multiplicity s) once when the curve moves by at most
// tol: true and data rewritten, else false and data unchanged.
bool spline_remove_knot(SplineData &data, int r, int s, double tol);
// Raises the degree of a single-segment (Bezier) spline by one.
void bezier_elevate(SplineData &data);
// The spline of a line, arc, conic or spline object over its own range, parameter mapped
// linearly onto [0, 1]; false for other objects.
bool curve_as_spline(const Object *o, SplineData *out);

// The piece of the spline between u0 and u1 (within its knot range), clamped: its data in
// *piece; false when there is none.
bool spline_piece(SplineData s, double u0, double u1, SplineData *piece);

} // namespace cad
