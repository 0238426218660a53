// B-curve data of splines and their pieces: the data of a spline, the piece between two of its
// parameters, a spline from data, knot spans, and the nearest point of a curve to a position.
#include <math.h>
#include <string.h>

#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "platsys/sm.h"
#include "spline_math.h"

namespace {

// Platform-allocated B-curve data of knots and poles.
QF_bcurve_t *bcurve_of(int order, const std::vector<double> &knots,
                       const std::vector<double> &poles)
{
    // The struct and its two arrays are three separate SM blocks, and they pass to the caller. The
    // extra double in each array size keeps the request above zero for an empty vector.
    QF_bcurve_t *c = (QF_bcurve_t *)SM_calloc(1, sizeof(QF_bcurve_t));
    if (!c) return nullptr;
    c->n_poles = (int32_t)(poles.size() / 4);
    c->order = order;
    c->poles = (double *)SM_alloc(sizeof(double) * (poles.size() + 1));
    c->knots = (double *)SM_alloc(sizeof(double) * (knots.size() + 1));
    if (!c->poles || !c->knots) {
        SM_free(c->poles);
        SM_free(c->knots);
        SM_free(c);
        return nullptr;
    }
    memcpy(c->poles, poles.data(), sizeof(double) * poles.size());
    memcpy(c->knots, knots.data(), sizeof(double) * knots.size());
    return c;
}

} // namespace

extern "C" {

int es0912_(const tag_t *spline, double *knots)
{
    int n = 0, order = 0, status = 0;
    // This call serves as a check: n and order go unused, and a bad status returns before knots is
    // touched. No size is passed on, so the caller's array must have room for the whole knot
    // vector.
    qf5463_(spline, &n, &order, &status);
    if (status != 0) return status;
    qf5446_(spline, knots, nullptr, nullptr, &status);
    return status;
}

int e4322_(const int *order, const int *n_poles, const double *knots, const double *t)
{
    // Finds the zero-based span with knots[k] <= t < knots[k + 1], held between order - 1 and
    // n_poles - 1 for t outside the range. For order 3, 5 poles and knots {0, 0, 0, 0.5, 0.5, 1,
    // 1, 1}, t = 0.5 and t = 1 both give 4.
    int k = *order - 1;
    while (k < *n_poles - 1 && *t >= knots[k + 1]) k++;
    return k;
}

int eqz_(const double *a, const double *b) { return fabs(*a - *b) <= 1e-9 ? 1 : 0; }

int es0950(const tag_t *spline, QF_bcurve_t **data)
{
    *data = nullptr;
    QF_CURVE_spline_t s;
    const int rc = QF_CURVE_ask_spline_data(*spline, &s);
    if (rc != 0) return rc;
    // Copied so that the QF arrays can be released before bcurve_of, which may fail.
    std::vector<double> knots(s.knots, s.knots + s.num_poles + s.order);
    std::vector<double> poles(&s.poles[0][0], &s.poles[0][0] + (size_t)s.num_poles * 4);
    QF_free(s.knots);
    QF_free(s.poles);
    *data = bcurve_of(s.order, knots, poles);
    return *data ? QF_OK : QF_ERR_NO_MEMORY;
}

QF_bcurve_t *em0941(const QF_bcurve_t *curve, double t0, double t1)
{
    if (!curve || curve->n_poles < curve->order || curve->order < 2) return nullptr;
    cad::SplineData s{
        curve->order,
        std::vector<double>(curve->knots, curve->knots + curve->n_poles + curve->order),
        std::vector<double>(curve->poles, curve->poles + (size_t)curve->n_poles * 4)};
    const double lo = s.knots[(size_t)curve->order - 1], hi = s.knots[(size_t)curve->n_poles];
    // t0 and t1 may come in either order and lie outside the curve: on the range [0, 1], 0.8 and
    // -0.5 give the piece from 0 to 0.8. Without any overlap a < b fails and the result is null.
    const double a = fmax(lo, fmin(t0, t1)), b = fmin(hi, fmax(t0, t1));
    cad::SplineData out;
    if (!(a < b) || !cad::spline_piece(s, a, b, &out)) return nullptr;
    return bcurve_of(curve->order, out.knots, out.poles);
}

int k0990c(const QF_bcurve_t *data, tag_t *spline)
{
    *spline = 0;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    return QF_MODL_create_spline(data->n_poles, data->order, data->knots, data->poles, spline);
}

int em0150_(const tag_t *curve, const double point[3], double nearest[3])
{
    // The nearest of a fine sampling at normalised parameters, refined by golden sections.
    double best_t = 0, best = HUGE_VAL, p[3], d[3];
    const int samples = 64;
    for (int i = 0; i <= samples; i++) {
        if (QF_MODL_evaluate_curve(*curve, (double)i / samples, 0, p, d) != 0)
            return QF_ERR_BAD_CURVE;
        const double dist = hypot(hypot(p[0] - point[0], p[1] - point[1]), p[2] - point[2]);
        // The strict comparison keeps the first of equally near samples.
        if (dist < best) {
            best = dist;
            best_t = (double)i / samples;
        }
    }
    // The bracket reaches one sample to either side, cut at the curve's ends. The search relies on
    // the distance having a single minimum inside it.
    double lo = fmax(0, best_t - 1.0 / samples), hi = fmin(1, best_t + 1.0 / samples);
    auto dist_at = [&](double t) {
        double q[3], dq[3];
        QF_MODL_evaluate_curve(*curve, t, 0, q, dq);
        return hypot(hypot(q[0] - point[0], q[1] - point[1]), q[2] - point[2]);
    };
    const double g = 0.5 * (sqrt(5.0) - 1);
    // Each pass keeps about 0.618 of the bracket, so 60 passes shrink a width of 1/32 to about
    // 1e-14.
    for (int it = 0; it < 60; it++) {
        const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        if (dist_at(x1) < dist_at(x2))
            hi = x2;
        else
            lo = x1;
    }
    QF_MODL_evaluate_curve(*curve, 0.5 * (lo + hi), 0, nearest, d);
    return QF_OK;
}

} // extern "C"
