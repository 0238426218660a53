// Evaluation of CAD curves: lines, arcs, conics in the frame of their matrix, and rational
// B-splines over homogeneous poles, at a parameter of their own or a normalised one.
#include <cmath>
#include <cstring>
#include <vector>

#include "model.h"
#include "spline_math.h"

using namespace cad;

namespace {

// Poles are stored flat with four numbers each, so size / 4 is the pole count: 20 numbers make 5
// poles.
void spline_at(const Spline &sp, double u, double p[3], double d[3])
{
    spline_eval(sp.order, static_cast<int>(sp.poles.size() / 4), sp.knots.data(), sp.poles.data(),
                u, false, p, d);
}

// Point and derivative in the frame of a matrix, taken to absolute coordinates.
void placed(const Object *mx, const double lp[3], const double ld[3], double p[3], double d[3])
{
    // The matrix holds axes and no origin, and the centre is already part of lp, so point and
    // derivative can go through the same call.
    to_abs(mx->m, lp, p);
    to_abs(mx->m, ld, d);
}

// Takes t in the curve's own parameter and does not hold it to the curve's range: lines, arcs and
// conics can be evaluated past their ends, which the extension of conics depends on.
int evaluate(tag_t curve, double t, double p[3], double d[3])
{
    Object *o = find_object(curve);
    if (!o) return QF_ERR_BAD_TAG;
    if (!std::isfinite(t)) return QF_ERR_BAD_ARGUMENT;
    switch (o->type) {
        case QF_line_type:
            for (int c = 0; c < 3; ++c) {
                // d[c] has to be set first because p[c] uses it. A line from x = 0 to x = 10 at t
                // = 0.25 gives x = 2.5 and derivative 10.
                d[c] = o->q[c] - o->p[c];
                p[c] = o->p[c] + t * d[c];
            }
            return QF_OK;
        case QF_circle_type: {
            Object *mx = find_object(o->matrix, QF_matrix_type);
            if (!mx) return QF_ERR_BAD_CURVE;
            double r = o->arc.radius;
            double lp[3] = {o->arc.center[0] + r * std::cos(t), o->arc.center[1] + r * std::sin(t),
                            o->arc.center[2]};
            double ld[3] = {-r * std::sin(t), r * std::cos(t), 0};
            placed(mx, lp, ld, p, d);
            return QF_OK;
        }
        case QF_conic_type: {
            Object *mx = find_object(o->matrix, QF_matrix_type);
            if (!mx) return QF_ERR_BAD_CURVE;
            const Conic &c = o->conic;
            double X, Y, dX, dY;
            if (c.kind == QF_CONIC_ELLIPSE) {
                X = c.k1 * std::cos(t);
                Y = c.k2 * std::sin(t);
                dX = -c.k1 * std::sin(t);
                dY = c.k2 * std::cos(t);
            } else if (c.kind == QF_CONIC_HYPERBOLA) {
                double cs = std::cos(t);
                // The branch passes its vertex (k1, 0) at t = 0 and runs off to infinity as t
                // nears pi/2 on either side, where cs goes to 0.
                X = c.k1 / cs;
                Y = c.k2 * std::tan(t);
                dX = c.k1 * std::sin(t) / (cs * cs);
                dY = c.k2 / (cs * cs);
            } else {
                // Kinds other than ellipse and hyperbola land here as a parabola: k1 = 4 at t = 2
                // gives X = 1, Y = 2 and derivative (1, 1).
                X = t * t / c.k1;
                Y = t;
                dX = 2 * t / c.k1;
                dY = 1;
            }
            // The rotation turns the conic inside the matrix plane before the matrix is applied.
            // The derivative is turned alike but gets no centre, being a direction.
            double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
            double lp[3] = {c.center[0] + X * cs - Y * sn, c.center[1] + X * sn + Y * cs,
                            c.center[2]};
            double ld[3] = {dX * cs - dY * sn, dX * sn + dY * cs, 0};
            placed(mx, lp, ld, p, d);
            return QF_OK;
        }
        case QF_spline_type: spline_at(o->spline, t, p, d); return QF_OK;
        default: return QF_ERR_WRONG_TYPE;
    }
}

} // namespace

extern "C" {

// Works in the curve's own parameter. The result needs room for 3 numbers, or 6 with the
// derivative, and stays untouched when evaluation fails.
int QF_CURVE_evaluate_curve(tag_t curve, double parameter, int n_derivatives, double *result)
{
    CAD_NEED_SESSION();
    if (!result || n_derivatives < 0 || n_derivatives > 1) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        double p[3], d[3];
        int rc = evaluate(curve, parameter, p, d);
        if (rc) return rc;
        std::memcpy(result, p, sizeof p);
        if (n_derivatives == 1) std::memcpy(result + 3, d, sizeof d);
        return QF_OK;
    });
}

int QF_MODL_evaluate_curve(tag_t curve, double parameter, int n_derivatives, double point[3],
                           double derivative[3])
{
    CAD_NEED_SESSION();
    if (!point || n_derivatives < 0 || n_derivatives > 1 || (n_derivatives == 1 && !derivative))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Object *o = find_object(curve);
        if (!o) return QF_ERR_BAD_TAG;
        double a = 0, b = 1;
        curve_own_range(o, &a, &b);
        double p[3], d[3];
        // The normalised parameter is stretched over the curve's own range, so the derivative
        // below takes the factor b - a by the chain rule. An arc from 0 to pi at 0.5 is evaluated
        // at pi/2 and its derivative is multiplied by pi.
        int rc = evaluate(curve, a + parameter * (b - a), p, d);
        if (rc) return rc;
        std::memcpy(point, p, sizeof p);
        if (n_derivatives == 1)
            for (int c = 0; c < 3; ++c) derivative[c] = d[c] * (b - a);
        return QF_OK;
    });
}

int QF_CURVE_ask_parameterization(tag_t curve, double range[2], int *periodic)
{
    CAD_NEED_SESSION();
    if (!range || !periodic) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Object *o = find_object(curve);
        if (!o) return QF_ERR_BAD_TAG;
        // The type is checked before the range is asked, since curve_own_range treats whatever is
        // not a line, circle or conic as a spline.
        if (o->type != QF_line_type && o->type != QF_circle_type && o->type != QF_conic_type &&
            o->type != QF_spline_type)
            return QF_ERR_WRONG_TYPE;
        double a = 0, b = 1;
        curve_own_range(o, &a, &b);
        range[0] = a;
        range[1] = b;
        // Only a full circle runs round periodically.
        *periodic = o->type == QF_circle_type && std::fabs(b - a) >= 2 * M_PI - 1e-12 ? 1 : 0;
        return QF_OK;
    });
}

} // extern "C"

void cad::curve_own_range(const Object *o, double *a, double *b)
{
    switch (o->type) {
        case QF_line_type:
            *a = 0;
            *b = 1;
            break;
        case QF_circle_type:
            *a = o->arc.start;
            *b = o->arc.end;
            break;
        case QF_conic_type:
            *a = o->conic.start;
            *b = o->conic.end;
            break;
        // A spline reports its trimmed start and end, which can lie inside its knot range.
        default:
            *a = o->spline.start;
            *b = o->spline.end;
            break;
    }
}
