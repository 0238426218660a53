// Lengths along CAD curves, and the extension or shortening of a curve's end by a length.
#include <cmath>
#include <cstring>
#include <vector>

#include "cadapi/qf_legacy.h"
#include "model.h"

using namespace cad;

namespace {

// Gauss-Legendre nodes and weights of order 8 on [-1, 1].
const double kNode[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                         -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                         0.7966664774136267,  0.9602898564975363};
// The weights add up to 2, the width of [-1, 1], so a sum over one part is scaled by half the
// part's width. Each weight belongs to the node at the same index.
const double kWeight[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                           0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                           0.2223810344533745, 0.1012285362903763};

// Speed |C'(t)| at a parameter of the curve's own.
double speed(tag_t curve, double t)
{
    // Holds the point in the first three numbers and the derivative in the last three. A failed
    // evaluation counts as speed 0.
    double r[6];
    if (QF_CURVE_evaluate_curve(curve, t, 1, r) != 0) return 0.0;
    return std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
}

// Length between two parameters of the curve's own (signed: negative when b < a).
double length_between(const Object *o, double a, double b)
{
    // A line has constant speed, so no integration is needed: length 10 between parameters 0.2 and
    // 0.7 gives 5.
    if (o->type == QF_line_type) {
        double d = 0;
        for (int c = 0; c < 3; ++c) d += (o->q[c] - o->p[c]) * (o->q[c] - o->p[c]);
        return std::sqrt(d) * (b - a);
    }
    if (o->type == QF_circle_type) return o->arc.radius * (b - a);
    // Pieces split at the spline's knots (the speed is smooth inside a span), each in 4 parts.
    std::vector<double> cuts{std::fmin(a, b)};
    // The cuts run upwards whichever way a and b stand; the sign is put back at the return.
    double hi = std::fmax(a, b);
    if (o->type == QF_spline_type)
        for (double k : o->spline.knots)
            if (k > cuts.back() && k < hi) cuts.push_back(k);
    // The strict comparison above drops repeated knots. Knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1 measured
    // from 0 to 0.8 give the cuts 0, 0.5, 0.8.
    cuts.push_back(hi);
    double sum = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        // A conic has just the one interval between its two cuts, so it is divided more finely
        // than a spline span.
        const int parts = o->type == QF_spline_type ? 4 : 32;
        for (int j = 0; j < parts; ++j) {
            double s = cuts[i] + (cuts[i + 1] - cuts[i]) * j / parts,
                   e = cuts[i] + (cuts[i + 1] - cuts[i]) * (j + 1) / parts;
            // Middle and half width carry the nodes from [-1, 1] onto the part from s to e.
            double m = 0.5 * (s + e), h = 0.5 * (e - s);
            for (int g = 0; g < 8; ++g) sum += kWeight[g] * h * speed(o->tag, m + h * kNode[g]);
        }
    }
    return b >= a ? sum : -sum;
}

// The parameter at a length from t0 along the curve (towards larger parameters when length > 0),
// by bisection between t0 and a bracket widened until it holds the length.
double parameter_at_length(const Object *o, double t0, double length, double limit)
{
    // The limit may lie on either side of t0 because lengths are compared by size. A step of 0
    // skips the bisection.
    double step = limit - t0;
    double lo = t0, hi = limit;
    // The curve is too short up to the limit. The NAN reaches extend, which answers
    // QF_ERR_BAD_CURVE.
    if (std::fabs(length_between(o, t0, hi)) < std::fabs(length)) return NAN;
    for (int i = 0; i < 100 && step != 0; ++i) {
        double mid = 0.5 * (lo + hi);
        // Length from t0 grows steadily towards the limit, so lo stays on the short side and hi on
        // the side that holds the length.
        if (std::fabs(length_between(o, t0, mid)) < std::fabs(length))
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Moves end 1 (the start) or end 2 of the curve in place; a positive d lengthens, a negative one
// shortens. When an error is returned the object keeps its old geometry.
int extend(Object *o, double d, int end)
{
    double a = 0, b = 1;
    curve_own_range(o, &a, &b);
    switch (o->type) {
        case QF_line_type: {
            double len = length_between(o, 0, 1);
            // Shortening must leave something over: a line of length 10 takes d = -4 but not d =
            // -10.
            if (len <= 0 || len + d <= 0) return QF_ERR_BAD_CURVE;
            double dir[3];
            for (int c = 0; c < 3; ++c) dir[c] = (o->q[c] - o->p[c]) / len;
            double *at = end == 1 ? o->p : o->q;
            // Lengthening moves the start against the line's direction and the end along it. For a
            // line from x = 0 to x = 10, d = 2 at end 1 puts the start at x = -2.
            double sign = end == 1 ? -1.0 : 1.0;
            for (int c = 0; c < 3; ++c) at[c] += sign * d * dir[c];
            return QF_OK;
        }
        case QF_circle_type: {
            // Arc length over radius is the angle: d = 10 on radius 5 turns the end by 2 radians.
            double da = d / o->arc.radius;
            double s = o->arc.start - (end == 1 ? da : 0), e = o->arc.end + (end == 2 ? da : 0);
            // The arc must keep a positive sweep of at most one full turn, with a small allowance
            // for rounding. The negated comparison also refuses a NaN.
            if (!(e > s) || e - s > 2 * 3.14159265358979323846 + 1e-12) return QF_ERR_BAD_CURVE;
            o->arc.start = s;
            o->arc.end = e;
            return QF_OK;
        }
        case QF_conic_type:
        case QF_spline_type: {
            // Outwards the conic reaches as far as its kind allows, a spline as far as its knots.
            double lo = a - (b - a) * 4, hi = b + (b - a) * 4;
            if (o->type == QF_spline_type) {
                // These two knots bound the range where the spline is defined: order 4 with 9
                // knots uses indices 3 and 5. A trimmed spline can thus be extended only back over
                // its own knots.
                lo = o->spline.knots[o->spline.order - 1];
                hi = o->spline.knots[o->spline.knots.size() - o->spline.order];
            } else if (o->conic.kind == QF_CONIC_HYPERBOLA) {
                // The limits sit just inside pi/2, where the hyperbola's 1 / cos(t) has no value.
                lo = std::fmax(lo, -1.5707963);
                hi = std::fmin(hi, 1.5707963);
            }
            double t;
            // Outwards the search runs to the outer limit, inwards to the curve's other end, so
            // shortening by more than the whole length yields NAN.
            if (end == 1)
                t = d >= 0 ? parameter_at_length(o, a, d, lo) : parameter_at_length(o, a, -d, b);
            else
                t = d >= 0 ? parameter_at_length(o, b, d, hi) : parameter_at_length(o, b, -d, a);
            if (!std::isfinite(t)) return QF_ERR_BAD_CURVE;
            double &slot = end == 1 ? (o->type == QF_spline_type ? o->spline.start : o->conic.start)
                                    : (o->type == QF_spline_type ? o->spline.end : o->conic.end);
            // The old value is put back if the move leaves an empty range, as when the curve is
            // shortened by its full length.
            double keep = slot;
            slot = t;
            double na = 0, nb = 0;
            curve_own_range(o, &na, &nb);
            if (!(nb > na)) {
                slot = keep;
                return QF_ERR_BAD_CURVE;
            }
            return QF_OK;
        }
        default: return QF_ERR_WRONG_TYPE;
    }
}

} // namespace

extern "C" {

// Start and end are fractions of the curve's own range, and their order does not matter since the
// length is taken as positive. An arc of radius 2 from 0 to pi, asked from 0.5 to 1, gives pi.
int QF_CURVE_ask_arc_length(tag_t curve, double start, double end, double *length)
{
    CAD_NEED_SESSION();
    if (!length) return QF_ERR_BAD_ARGUMENT;
    *length = 0;
    return guard([&] {
        Object *o = find_object(curve);
        if (!o) return QF_ERR_BAD_TAG;
        if (o->type != QF_line_type && o->type != QF_circle_type && o->type != QF_conic_type &&
            o->type != QF_spline_type)
            return QF_ERR_WRONG_TYPE;
        if (!std::isfinite(start) || !std::isfinite(end)) return QF_ERR_BAD_ARGUMENT;
        double a = 0, b = 1;
        curve_own_range(o, &a, &b);
        *length = std::fabs(length_between(o, a + start * (b - a), a + end * (b - a)));
        return QF_OK;
    });
}

void qf5903_(const tag_t *curve, const int *kind, const double *distance, const int *end, double *,
             int *status)
{
    if (!status) return;
    if (!curve || !kind || !distance || !end || *kind != 1 || (*end != 1 && *end != 2) ||
        !std::isfinite(*distance)) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    // The session is tested by hand here because the routine returns nothing and reports through
    // status.
    if (!session().initialized) {
        *status = QF_ERR_NOT_INITIALIZED;
        return;
    }
    *status = guard([&] {
        Object *o = find_object(*curve);
        if (!o) return QF_ERR_BAD_TAG;
        // A distance of 0 succeeds without marking the part as changed.
        if (*distance == 0.0) return QF_OK;
        int rc = extend(o, *distance, *end);
        if (rc == QF_OK) touch(find_part(o->part));
        return rc;
    });
}

} // extern "C"
