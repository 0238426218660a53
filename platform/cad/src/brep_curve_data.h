// Curve data shared by the face enquiries (generator curves, fin curves): a kernel line, circle
// or ellipse over a parameter range as QF_BREP_curve_t values in part units.
#pragma once

#include <stdint.h>

#include "cadapi/brep.h"
#include "cadapi/qf.h"
#include "kvkernel/vk.h"

namespace cad {

inline void brep_put3(double *to, const double from[3], double f)
{
    for (int k = 0; k < 3; k++) to[k] = from[k] * f;
}

// A line from P(t0) to P(t1); lengths times f.
inline int brep_line_values(int32_t curve, double t0, double t1, double f, QF_BREP_curve_t *c)
{
    double p0[3], p1[3];
    if (VK_CURVE_eval(curve, t0, 0, p0) != 0 || VK_CURVE_eval(curve, t1, 0, p1) != 0)
        return QF_ERR_KERNEL;
    c->kind = QF_BREP_LINE;
    brep_put3(c->values, p0, f);
    brep_put3(c->values + 3, p1, f);
    return QF_OK;
}

// A circle or ellipse (class cls) over [t0, t1]: {centre, X axis, Y axis, radii, t0, t1}; lengths
// times f.
inline int brep_conic_values(int32_t curve, int cls, double t0, double t1, double f,
                             QF_BREP_curve_t *c)
{
    VK_AXIS2_sf_t a{};
    double r1 = 0, r2 = 0;
    if (cls == VK_TYPE_CIRCLE) {
        VK_CIRCLE_sf_t d{};
        if (VK_CIRCLE_ask(curve, &d) != 0) return QF_ERR_KERNEL;
        a = d.basis_set;
        r1 = r2 = d.radius;
    } else {
        VK_ELLIPSE_sf_t d{};
        if (VK_ELLIPSE_ask(curve, &d) != 0) return QF_ERR_KERNEL;
        a = d.basis_set;
        r1 = d.R1;
        r2 = d.R2;
    }
    double y[3];
    QF_VEC3_cross(a.axis, a.ref_direction, y);
    c->kind = cls == VK_TYPE_CIRCLE ? QF_BREP_ARC : QF_BREP_ELLIPSE;
    brep_put3(c->values, a.location, f);
    brep_put3(c->values + 3, a.ref_direction, 1.0);
    brep_put3(c->values + 6, y, 1.0);
    c->values[9] = r1 * f;
    c->values[10] = r2 * f;
    c->values[11] = t0;
    c->values[12] = t1;
    return QF_OK;
}

} // namespace cad
