// B-spline arithmetic on raw data: evaluation with one-sided derivatives at knots, knot removal
// and Bezier degree elevation, and the exact spline form of the CAD curve kinds (lines, arcs and
// conics as rational quadratic segments).
#include "spline_math.h"

#include <cmath>
#include <cstring>

namespace cad {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Basis values N[0..k-1] and first derivatives D[0..k-1] of order k at u in span s.
void basis(const double *kn, int s, int k, double u, double *N, double *D)
{
    // Triangular table of the Cox-de Boor recurrence: cells on and above the diagonal hold basis
    // values, column j those of order j + 1, and cells below it the knot differences that the
    // derivatives divide by. With k = 2, knots {0, 0, 1, 1}, s = 1 and u = 0.25 the result is N =
    // {0.75, 0.25} and D = {-1, 1}.
    std::vector<double> left(k), right(k);
    std::vector<std::vector<double>> ndu(k, std::vector<double>(k, 0.0));
    ndu[0][0] = 1.0;
    for (int j = 1; j < k; ++j) {
        left[j] = u - kn[s + 1 - j];
        right[j] = kn[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r]; // lower triangle: knot differences
            // A zero difference comes from repeated knots; its term counts as 0 instead of
            // dividing by zero.
            double t = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        ndu[j][j] = saved;
    }
    for (int r = 0; r < k; ++r) {
        N[r] = ndu[r][k - 1];
        D[r] = 0.0;
    }
    if (k < 2) return;
    for (int r = 0; r < k; ++r) {
        double d = 0.0;
        if (r >= 1 && ndu[k - 1][r - 1] != 0.0) d += ndu[r - 1][k - 2] / ndu[k - 1][r - 1];
        if (r <= k - 2 && ndu[k - 1][r] != 0.0) d -= ndu[r][k - 2] / ndu[k - 1][r];
        D[r] = (k - 1) * d;
    }
}

// Homogeneous point on the line through a and b: a + t (b - a).
void lerp4(const double *a, const double *b, double t, double *out)
{
    for (int c = 0; c < 4; ++c) out[c] = a[c] + t * (b[c] - a[c]);
}

double dist4(const double *a, const double *b)
{
    double s = 0;
    for (int c = 0; c < 4; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(s);
}

// Appends a pole {x w, y w, z w, w} of the point p.
void push_pole(std::vector<double> &poles, const double p[3], double w)
{
    poles.insert(poles.end(), {p[0] * w, p[1] * w, p[2] * w, w});
}

// Rational quadratic segments of a curve given in its frame by local(t) and the tangent
// intersection mid(t0, t1), over [a, b] split into segments of at most step; weights w(h).
template <typename Local, typename Mid, typename Weight>
void conic_segments(const double m[9], double a, double b, double step, Local local, Mid mid,
                    Weight weight, SplineData *out)
{
    // The 1e-12 keeps rounding from adding a segment when the range is a whole multiple of step: a
    // full turn in steps of pi / 2 gives 4, not 5. An empty range gives 0 and is raised to one
    // segment.
    int nseg = static_cast<int>(std::ceil(std::fabs(b - a) / step - 1e-12));
    if (nseg < 1) nseg = 1;
    out->order = 3;
    out->knots.assign(3, 0.0);
    out->poles.clear();
    double p[3], l[3];
    local(a, l);
    to_abs(m, l, p);
    push_pole(out->poles, p, 1.0);
    for (int i = 0; i < nseg; ++i) {
        double t0 = a + (b - a) * i / nseg, t1 = a + (b - a) * (i + 1) / nseg;
        mid(t0, t1, l);
        to_abs(m, l, p);
        push_pole(out->poles, p, weight(0.5 * (t1 - t0)));
        local(t1, l);
        to_abs(m, l, p);
        push_pole(out->poles, p, 1.0);
        double k = static_cast<double>(i + 1) / nseg;
        // Neighbouring segments share a pole, so a joint takes a double knot. Three segments give
        // 7 poles and the 10 knots {0, 0, 0, 1/3, 1/3, 2/3, 2/3, 1, 1, 1}, which keeps knots =
        // poles + order.
        if (i + 1 < nseg) out->knots.insert(out->knots.end(), {k, k});
    }
    out->knots.insert(out->knots.end(), {1.0, 1.0, 1.0});
}

} // namespace

void spline_eval(int order, int n, const double *kn, const double *poles, double u, bool left,
                 double p[3], double d[3])
{
    int k = order;
    double lo = kn[k - 1], hi = kn[n];
    u = std::fmin(std::fmax(u, lo), hi);
    // The search stops at n - 1, so u = hi falls in the last span. For order 3, knots {0, 0, 0,
    // 0.5, 0.5, 1, 1, 1} and u = 0.5, left stays at s = 2 and the other side goes on to s = 4;
    // neither picks the empty span 3.
    int s = k - 1;
    if (left) {
        while (s < n - 1 && u > kn[s + 1]) ++s;
    } else {
        while (s < n - 1 && u >= kn[s + 1]) ++s;
    }
    std::vector<double> N(k), D(k);
    basis(kn, s, k, u, N.data(), D.data());
    double A[4] = {0, 0, 0, 0}, Ad[4] = {0, 0, 0, 0};
    for (int r = 0; r < k; ++r) {
        const double *h = &poles[4 * (s - k + 1 + r)];
        for (int c = 0; c < 4; ++c) {
            A[c] += N[r] * h[c];
            Ad[c] += D[r] * h[c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        p[c] = A[c] / A[3];
        // Quotient rule for P = A / w: P' = (A' - w' P) / w, so p[c] has to be computed first. The
        // weight sum A[3] must not be zero.
        d[c] = (Ad[c] - Ad[3] * p[c]) / A[3];
    }
}

bool spline_remove_knot(SplineData &sd, int r, int s, double tol)
{
    const int p = sd.order - 1, n = sd.num_poles() - 1;
    const double u = sd.knots[r];
    // The knot influences the p - s + 1 poles from first to last. r has to be the index of its
    // last copy and s its full multiplicity: then U[i] < u < U[i + p + 1] in the steps below, and
    // neither divisor, ai or 1 - aj, is zero.
    const int first = r - p, last = r - s;
    // Both recursions start from an unaffected pole, so there must be one on either side.
    if (first < 1 || last + 1 > n) return false;
    std::vector<double> temp(4 * static_cast<size_t>(2 * p + 3), 0.0);
    const int off = first - 1;
    auto P = [&](int i) { return &sd.poles[4 * static_cast<size_t>(i)]; };
    auto T = [&](int i) { return &temp[4 * static_cast<size_t>(i)]; };
    std::memcpy(T(0), P(off), 4 * sizeof(double));
    std::memcpy(T(last + 1 - off), P(last + 1), 4 * sizeof(double));
    int i = first, j = last, ii = 1, jj = last - off;
    const std::vector<double> &U = sd.knots;
    // Undoes a knot insertion from both ends towards the middle, collecting in temp the poles the
    // curve would have without this knot. Pole i of the data sits at i - off in temp.
    while (j - i > 0) {
        double ai = (u - U[i]) / (U[i + p + 1] - U[i]);
        double aj = (u - U[j]) / (U[j + p + 1] - U[j]);
        for (int c = 0; c < 4; ++c) {
            T(ii)[c] = (P(i)[c] - (1.0 - ai) * T(ii - 1)[c]) / ai;
            T(jj)[c] = (P(j)[c] - aj * T(jj + 1)[c]) / (1.0 - aj);
        }
        ++i, ++ii, --j, --jj;
    }
    bool ok;
    // With an even number of poles the recursions cross and their last results must agree. With an
    // odd number one pole is left, and it must lie where inserting the knot again would put it.
    // The distance takes in all four homogeneous coordinates, weight included.
    if (j - i < 0) {
        ok = dist4(T(ii - 1), T(jj + 1)) <= tol;
    } else {
        double ai = (u - U[i]) / (U[i + p + 1] - U[i]);
        double q[4];
        lerp4(T(ii - 1), T(ii + 1), ai, q);
        ok = dist4(P(i), q) <= tol;
    }
    if (!ok) return false;
    i = first, j = last;
    while (j - i > 0) {
        std::memcpy(P(i), T(i - off), 4 * sizeof(double));
        std::memcpy(P(j), T(j - off), 4 * sizeof(double));
        ++i, --j;
    }
    // The surplus pole is the middle one, or the lower of the middle pair. Degree 3 with r = 4, s
    // = 1 rewrites poles 1 and 3 and drops 2; degree 2 with r = 3, s = 1 rewrites 1 and 2 and
    // drops 1.
    const int out = (2 * r - s - p) / 2;
    sd.poles.erase(sd.poles.begin() + 4 * out, sd.poles.begin() + 4 * out + 4);
    sd.knots.erase(sd.knots.begin() + r);
    return true;
}

void bezier_elevate(SplineData &sd)
{
    const int p = sd.order - 1;
    // New pole i blends old poles i - 1 and i, and the end poles stay: a line with poles A, B
    // becomes A, (A + B) / 2, B. Blending homogeneous poles keeps a rational curve exact too.
    std::vector<double> q(4 * static_cast<size_t>(p + 2));
    for (int c = 0; c < 4; ++c) {
        q[c] = sd.poles[c];
        q[4 * (p + 1) + c] = sd.poles[4 * p + c];
    }
    for (int i = 1; i <= p; ++i) {
        double a = static_cast<double>(i) / (p + 1);
        for (int c = 0; c < 4; ++c)
            q[4 * i + c] = a * sd.poles[4 * (i - 1) + c] + (1 - a) * sd.poles[4 * i + c];
    }
    sd.poles.swap(q);
    // Read before assign overwrites the knots. Interior knots would be lost here, which is why the
    // spline must be a single segment.
    double lo = sd.knots.front(), hi = sd.knots.back();
    sd.order += 1;
    sd.knots.assign(sd.order, lo);
    sd.knots.insert(sd.knots.end(), sd.order, hi);
}

bool curve_as_spline(const Object *o, SplineData *out)
{
    switch (o->type) {
        case QF_line_type:
            out->order = 2;
            out->knots = {0, 0, 1, 1};
            out->poles.clear();
            push_pole(out->poles, o->p, 1.0);
            push_pole(out->poles, o->q, 1.0);
            return true;
        case QF_circle_type: {
            const Object *mx = find_object(o->matrix, QF_matrix_type);
            if (!mx) return false;
            const Arc &a = o->arc;
            // Steps of at most pi / 2 keep h within pi / 4, so cos(h) stays well away from zero. A
            // unit quarter circle from angle 0 gets its middle point at (1, 1) with weight 0.7071.
            conic_segments(
                mx->m, a.start, a.end, kPi / 2,
                [&](double t, double l[3]) {
                    l[0] = a.center[0] + a.radius * std::cos(t);
                    l[1] = a.center[1] + a.radius * std::sin(t);
                    l[2] = a.center[2];
                },
                [&](double t0, double t1, double l[3]) {
                    double h = 0.5 * (t1 - t0), t = 0.5 * (t0 + t1), r = a.radius / std::cos(h);
                    l[0] = a.center[0] + r * std::cos(t);
                    l[1] = a.center[1] + r * std::sin(t);
                    l[2] = a.center[2];
                },
                [](double h) { return std::cos(h); }, out);
            return true;
        }
        case QF_conic_type: {
            const Object *mx = find_object(o->matrix, QF_matrix_type);
            if (!mx) return false;
            const Conic &c = o->conic;
            double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
            // Conic-frame coordinates (X, Y) to the matrix frame.
            auto place = [&](double X, double Y, double l[3]) {
                l[0] = c.center[0] + X * cs - Y * sn;
                l[1] = c.center[1] + X * sn + Y * cs;
                l[2] = c.center[2];
            };
            if (c.kind == QF_CONIC_ELLIPSE) {
                conic_segments(
                    mx->m, c.start, c.end, kPi / 2,
                    [&](double t, double l[3]) {
                        place(c.k1 * std::cos(t), c.k2 * std::sin(t), l);
                    },
                    [&](double t0, double t1, double l[3]) {
                        double h = 0.5 * (t1 - t0), t = 0.5 * (t0 + t1);
                        place(c.k1 * std::cos(t) / std::cos(h), c.k2 * std::sin(t) / std::cos(h),
                              l);
                    },
                    [](double h) { return std::cos(h); }, out);
            } else if (c.kind == QF_CONIC_HYPERBOLA) {
                // By the hyperbolic parameter u with sinh u = tan t: (k1 cosh u, k2 sinh u).
                conic_segments(
                    mx->m, std::asinh(std::tan(c.start)), std::asinh(std::tan(c.end)), 1.0,
                    [&](double t, double l[3]) {
                        place(c.k1 * std::cosh(t), c.k2 * std::sinh(t), l);
                    },
                    [&](double t0, double t1, double l[3]) {
                        double h = 0.5 * (t1 - t0), t = 0.5 * (t0 + t1);
                        place(c.k1 * std::cosh(t) / std::cosh(h),
                              c.k2 * std::sinh(t) / std::cosh(h), l);
                    },
                    [](double h) { return std::cosh(h); }, out);
            } else {
                // Parabola (t^2 / k1, t): one polynomial quadratic, its middle pole where the end
                // tangents meet.
                conic_segments(
                    mx->m, c.start, c.end, std::fabs(c.end - c.start) + 1.0,
                    [&](double t, double l[3]) { place(t * t / c.k1, t, l); },
                    [&](double t0, double t1, double l[3]) {
                        place(t0 * t1 / c.k1, 0.5 * (t0 + t1), l);
                    },
                    [](double) { return 1.0; }, out);
            }
            return true;
        }
        case QF_spline_type: {
            // The spline over its own range, the knots mapped onto [0, 1] by that range.
            const Spline &s = o->spline;
            out->order = s.order;
            out->poles = s.poles;
            out->knots = s.knots;
            double a = s.start, b = s.end;
            // Keeps the division below from a zero or reversed range; *out has already been
            // overwritten by then.
            if (!(b > a)) return false;
            // The poles are not cut to the range, so a knot outside it lands outside [0, 1]: with
            // start 1 and end 3, knot 4 becomes 1.5.
            for (double &k : out->knots) k = (k - a) / (b - a);
            return true;
        }
        default: return false;
    }
}

} // namespace cad
