// The fix and smoothing steps of spline data: small repairs of knots, range and weights, and the
// removal of knots where the curve only has a tangent break within tolerance; each step reports
// what it found as an array of states.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model.h"
#include "spline_math.h"

using namespace cad;

namespace {

// The states of one step, handed out as an array the caller frees with QF_free.
struct States {
    std::vector<QF_CURVE_state_t> list;
    // Values that a state does not use stay zero.
    void add(int code, int flags, double v0, double v1 = 0.0, double v2 = 0.0)
    {
        QF_CURVE_state_t s{};
        s.state_code = code;
        s.flags = flags;
        s.value[0] = v0;
        s.value[1] = v1;
        s.value[2] = v2;
        list.push_back(s);
    }
    // The list is copied into malloc memory that passes to the caller. Without states, or when
    // either output pointer is null, the call still succeeds and hands out no array.
    int give(int *n, QF_CURVE_state_t **out) const
    {
        if (n) *n = 0;
        if (out) *out = nullptr;
        if (list.empty() || !n || !out) return QF_OK;
        auto *a =
            static_cast<QF_CURVE_state_t *>(std::malloc(list.size() * sizeof(QF_CURVE_state_t)));
        if (!a) return QF_ERR_NO_MEMORY;
        std::memcpy(a, list.data(), list.size() * sizeof(QF_CURVE_state_t));
        *n = static_cast<int>(list.size());
        *out = a;
        return QF_OK;
    }
};

bool finite_all(const double *v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Angle between two vectors; pi when either has no length.
double angle_between(const double a[3], const double b[3])
{
    // Smoothing relies on pi for a vector without length: it lies above ordinary tolerances, so
    // such a knot is neither removed nor reported.
    double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la == 0.0 || lb == 0.0) return 3.14159265358979323846;
    double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
}

// Repairs the caller's arrays in place, step by step. When a later check fails, the repairs made
// so far stay in the data and their states stay in the list.
int fix(QF_CURVE_spline_t *s, States *st)
{
    if (!s->knots || !s->poles || s->order < 1 || s->num_poles < s->order) return QF_ERR_BAD_CURVE;
    const int n = s->num_poles, k = s->order, nk = n + k;
    if (!finite_all(s->knots, nk) || !finite_all(&s->poles[0][0], 4 * static_cast<size_t>(n)) ||
        !std::isfinite(s->start_param) || !std::isfinite(s->end_param))
        return QF_ERR_BAD_CURVE;
    double span = std::fabs(s->knots[nk - 1] - s->knots[0]);
    // The slack scales with the knot span: knots from 0 to 10 may step back by up to 1e-10.
    double slack = 1e-11 * (span > 0 ? span : 1.0), worst = 0.0;
    for (int i = 1; i < nk; ++i) {
        double back = s->knots[i - 1] - s->knots[i];
        if (back <= 0) continue;
        if (back > slack) return QF_ERR_BAD_CURVE;
        worst = std::fmax(worst, back);
        // A knot that steps back is raised to its predecessor, and the next one is compared with
        // the raised value, so the sequence never decreases afterwards.
        s->knots[i] = s->knots[i - 1];
    }
    if (worst > 0) st->add(QF_SPLINE_STATE_KNOTS_EQUAL, QF_SPLINE_STATE_CHANGED, worst);
    // Interior knots of a multiplicity above the degree break the curve apart.
    for (int i = k, m = 1; i < n; ++i) {
        // For order 4 an inner value may occur three times; a fourth is refused. The count comes
        // after the knot repair, because raising a knot can add to a multiplicity.
        m = s->knots[i] == s->knots[i - 1] ? m + 1 : 1;
        if (m >= k) return QF_ERR_BAD_CURVE;
    }
    for (int i = 0; i < n; ++i)
        if (!(s->poles[i][3] > 0.0)) return QF_ERR_BAD_CURVE;
    // The curve is defined between these two knots, which for clamped knots are the first and last
    // values.
    double lo = s->knots[k - 1], hi = s->knots[n];
    if (!(hi > lo)) return QF_ERR_BAD_CURVE;
    double a = s->start_param, b = s->end_param;
    if (!(b > a)) {
        st->add(QF_SPLINE_STATE_RANGE, 0, a, b);
        s->start_param = lo;
        s->end_param = hi;
    } else if (a < lo || b > hi) {
        // The state keeps the range as it was given. On a domain of 0 to 1, a range of -0.5 to 0.4
        // becomes 0 to 0.4.
        st->add(QF_SPLINE_STATE_RANGE, QF_SPLINE_STATE_CHANGED, a, b);
        s->start_param = std::fmax(a, lo);
        s->end_param = std::fmin(b, hi);
        // A range wholly outside the domain turns around when clipped: 2 to 3 becomes 2 to 1. The
        // full domain is used then.
        if (!(s->end_param > s->start_param)) {
            s->start_param = lo;
            s->end_param = hi;
        }
    }
    double w0 = s->poles[0][3];
    if (w0 != 1.0) {
        // The poles are homogeneous, so dividing all four coordinates by the same number leaves
        // the curve unchanged. With first weight 2, the pole (4, 0, 0, 2) becomes (2, 0, 0, 1),
        // the same point. The state reports the factor, here 0.5.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 4; ++c) s->poles[i][c] /= w0;
        st->add(QF_SPLINE_STATE_WEIGHTS, QF_SPLINE_STATE_CHANGED, 1.0 / w0);
    }
    return QF_OK;
}

// Works on a copy and writes back only if a knot was removed. Below order 3 it does nothing, since
// a curve of straight pieces may turn at every inner knot.
int smooth(QF_CURVE_spline_t *s, double dist_tol, double ang_tol, States *st)
{
    if (!s->knots || !s->poles || s->order < 3 || s->num_poles < s->order) return QF_OK;
    SplineData d;
    d.order = s->order;
    d.knots.assign(s->knots, s->knots + s->num_poles + s->order);
    d.poles.assign(&s->poles[0][0], &s->poles[0][0] + 4 * static_cast<size_t>(s->num_poles));
    const int deg = d.order - 1;
    // Homogeneous tolerance: a distance of points over the smallest weight and the largest pole.
    double wmin = 1e300, pmax = 0;
    for (int i = 0; i < d.num_poles(); ++i) {
        double w = d.poles[4 * i + 3];
        wmin = std::fmin(wmin, w);
        for (int c = 0; c < 3; ++c) pmax = std::fmax(pmax, std::fabs(d.poles[4 * i + c] / w));
    }
    // With smallest weight 1, largest coordinate 99 and a distance tolerance of 0.01, this gives
    // 0.0001.
    const double tol = dist_tol * wmin / (1.0 + pmax);
    bool changed = false;
    int r = d.order;
    while (r < d.num_poles()) {
        // r: the last index of an interior knot value.
        int m = 1;
        while (r + 1 < d.num_poles() && d.knots[r + 1] == d.knots[r]) ++r, ++m;
        // A knot of multiplicity m leaves deg - m continuous derivatives, so the tangent can only
        // break from m = deg on. In a cubic, single and double knots are passed over.
        if (m < deg) {
            ++r;
            continue;
        }
        double u = d.knots[r], pl[3], dl[3], pr[3], dr[3];
        // The flag selects the side: true evaluates the piece ending at u, false the one starting
        // there. The two tangents differ at a break.
        spline_eval(d.order, d.num_poles(), d.knots.data(), d.poles.data(), u, true, pl, dl);
        spline_eval(d.order, d.num_poles(), d.knots.data(), d.poles.data(), u, false, pr, dr);
        double angle = angle_between(dl, dr);
        if (angle <= ang_tol) {
            // The removal is tried on a copy, so d keeps its shape when the tolerance is exceeded.
            SplineData trial = d;
            if (spline_remove_knot(trial, r, m, tol)) {
                d = trial;
                changed = true;
                st->add(QF_SPLINE_STATE_BREAK_SMOOTHED, 0, u);
                continue; // r now indexes the next knot
            }
            // The deviation that removing it would cost, measured at the knot.
            double dev = 0;
            SplineData loose = d;
            // The huge tolerance lets the removal through whatever it costs, and the copy serves
            // only to measure the distance. If it fails even so, the deviation is reported as 0.
            if (spline_remove_knot(loose, r, m, 1e300)) {
                double q[3], dq[3];
                spline_eval(loose.order, loose.num_poles(), loose.knots.data(), loose.poles.data(),
                            u, false, q, dq);
                dev = std::sqrt((q[0] - pl[0]) * (q[0] - pl[0]) + (q[1] - pl[1]) * (q[1] - pl[1]) +
                                (q[2] - pl[2]) * (q[2] - pl[2]));
            }
            st->add(QF_SPLINE_STATE_BREAK_LEFT, 0, u);
            st->add(QF_SPLINE_STATE_BREAK_VALUES, 0, u, angle, dev);
        } else if (angle < 3.14159265358979323846) {
            st->add(QF_SPLINE_STATE_BREAK_LEFT, 0, u);
            st->add(QF_SPLINE_STATE_BREAK_VALUES, 0, u, angle, 0.0);
        }
        ++r;
    }
    if (changed) {
        // Removal only shortens the data, so the result fits into the caller's existing arrays.
        s->num_poles = d.num_poles();
        std::memcpy(s->knots, d.knots.data(), d.knots.size() * sizeof(double));
        std::memcpy(&s->poles[0][0], d.poles.data(), d.poles.size() * sizeof(double));
    }
    return QF_OK;
}

} // namespace

extern "C" {

// The two unnamed arguments have no effect. The spline is changed in place, even when an error is
// returned.
int QF_CURVE_fix_spline_data(QF_CURVE_spline_t *spline, int, int, int *n_states,
                             QF_CURVE_state_t **states)
{
    if (n_states) *n_states = 0;
    if (states) *states = nullptr;
    if (!spline) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        States st;
        int rc = fix(spline, &st);
        // Called whatever the result of the repair, so the caller also gets, and has to free, the
        // states found before an error. The repair's error takes precedence over one from handing
        // out the states.
        int g = st.give(n_states, states);
        return rc ? rc : g;
    });
}

int QF_CURVE_smooth_spline_data(QF_CURVE_spline_t *spline, int mode, double distance_tolerance,
                                double angle_tolerance, int *n_states, QF_CURVE_state_t **states)
{
    if (n_states) *n_states = 0;
    if (states) *states = nullptr;
    if (!spline) return QF_ERR_BAD_ARGUMENT;
    // Any other mode leaves the spline untouched and reports success without states.
    if (mode != 1) return QF_OK;
    return guard([&] {
        States st;
        int rc = smooth(spline, distance_tolerance, angle_tolerance, &st);
        int g = st.give(n_states, states);
        return rc ? rc : g;
    });
}

} // extern "C"
