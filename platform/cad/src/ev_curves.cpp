// Curve evaluators of the CAD foundation: points, lines, arcs, conics and rational B-curves,
// each with exact derivatives up to the order asked.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cadapi/ev.h"
#include "ev_internal.h"

namespace {

// Evaluates curves at a parameter, writing the point and its derivatives to a flat array in which
// out[3 * k + c] is component c of the k-th derivative. The caller provides 3 * (order + 1)
// doubles, with order at least 0. Evaluators clear that array before checking their data, so a
// return of 1 comes with zeros. Arc and conic data are built by ev05p0 and ev06p0 and released by
// ev0550 and ev0650. For B-curves, ev0900 finds the knot span, gets the basis derivatives and
// divides out the weight, while ev_curve_eval picks the evaluator by type number.
void zero(double *out, int order) { std::memset(out, 0, sizeof(double) * 3 * (size_t)(order + 1)); }

// The k-th derivative of cos and sin at t.
double dcos(int k, double t)
{
    // The derivatives repeat every four steps; k must not be negative, or the remainder would pick
    // the wrong case.
    switch (k % 4) {
        case 0: return std::cos(t);
        case 1: return -std::sin(t);
        case 2: return -std::cos(t);
        default: return std::sin(t);
    }
}
// Sine is the third derivative of cosine, so shifting k by 3 is enough: k = 1 gives dcos(4), which
// is cos.
double dsin(int k, double t) { return dcos(k + 3, t); }

// out_k = x_k e1 + y_k e2 (+ origin for k = 0) for the derivatives x_k, y_k of a plane curve.
void place(const double *x, const double *y, int order, const double origin[3], const double e1[3],
           const double e2[3], double *out)
{
    // The origin is constant, so it enters the point but vanishes from the derivatives.
    for (int k = 0; k <= order; ++k)
        for (int c = 0; c < 3; ++c)
            out[3 * k + c] = (k == 0 ? origin[c] : 0.0) + x[k] * e1[c] + y[k] * e2[c];
}

// The block is allocated as raw zeroed memory and released with evfree, so it must stay plain data
// without constructors or destructors.
struct Conic {
    // As evaluated in ev0600, 2 is an ellipse, 3 a parabola and 4 a hyperbola.
    int32_t kind;
    // The ellipse uses both as semi-axes, the parabola uses only a in x = t * t / a, and the
    // hyperbola uses both in hyperbola_x.
    double a, b;
    double origin[3], e1[3], e2[3]; // centre and the turned axes, absolute
};

// Derivatives of f(t) = a sqrt(1 + (t / b)^2) up to third order.
void hyperbola_x(double a, double b, double t, double *f)
{
    // Four values are written whatever order is wanted, so f needs room for four, and b must not
    // be zero. With a = 2, b = 1, t = 0 they are 2, 0, 2, 0.
    double q = 1.0 + (t / b) * (t / b), s = std::sqrt(q), b2 = b * b;
    f[0] = a * s;
    f[1] = a * t / (b2 * s);
    f[2] = a / (b2 * s * q);
    f[3] = -3.0 * a * t / (b2 * b2 * s * q * q);
}

} // namespace

// B-spline basis functions of degree p and their derivatives up to n at u in span s
// (knots[s] <= u < knots[s + 1]): ders[k * (p + 1) + j] (the standard triangular scheme).
void ev_basis_derivs(const double *knots, int s, int p, double u, int n, double *ders,
                     double *scratch)
{
    // The scratch holds left and right (p + 1 each), the square table ndu, then two coefficient
    // rows of p + 1, making (p + 1) * (p + 5) doubles.
    double *left = scratch, *right = left + p + 1, *ndu = right + p + 1,
           *a = ndu + (p + 1) * (p + 1);
    auto NDU = [&](int i, int j) -> double & { return ndu[i * (p + 1) + j]; };
    NDU(0, 0) = 1.0;
    // The table serves two purposes: entries on and above the diagonal hold basis values, column j
    // for degree j, and those below hold the knot differences that the derivative pass divides by.
    for (int j = 1; j <= p; ++j) {
        left[j] = u - knots[s + 1 - j];
        right[j] = knots[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            NDU(j, r) = right[r + 1] + left[j - r];
            // Repeated knots can make the difference zero; the quotient is then taken as 0.
            double temp = NDU(j, r) != 0.0 ? NDU(r, j - 1) / NDU(j, r) : 0.0;
            NDU(r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        NDU(j, j) = saved;
    }
    for (int j = 0; j <= p; ++j) ders[j] = NDU(j, p);
    // Derivatives above the degree are zero, and the loops below stop at p, so they must be
    // cleared here.
    for (int k = 1; k <= n; ++k)
        for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] = 0.0;
    double *a0 = a, *a1 = a + p + 1;
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        // Only the coefficients of the previous derivative are needed for the next, so two rows
        // swap roles after each k.
        double *rows[2] = {a0, a1};
        rows[0][0] = 1.0;
        for (int k = 1; k <= n && k <= p; ++k) {
            double d = 0.0;
            int rk = r - k, pk = p - k;
            if (r >= k) {
                double den = NDU(pk + 1, rk);
                rows[s2][0] = den != 0.0 ? rows[s1][0] / den : 0.0;
                d = rows[s2][0] * NDU(rk, pk);
            }
            // These limits keep the indices on basis functions that exist. For p = 3, r = 0, k = 2
            // they are j1 = 2 and j2 = 1, so the loop is skipped and only the last term counts.
            int j1 = rk >= -1 ? 1 : -rk, j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                double den = NDU(pk + 1, rk + j);
                rows[s2][j] = den != 0.0 ? (rows[s1][j] - rows[s1][j - 1]) / den : 0.0;
                d += rows[s2][j] * NDU(rk + j, pk);
            }
            if (r <= pk) {
                double den = NDU(pk + 1, r);
                rows[s2][k] = den != 0.0 ? -rows[s1][k - 1] / den : 0.0;
                d += rows[s2][k] * NDU(r, pk);
            }
            ders[k * (p + 1) + r] = d;
            std::swap(s1, s2);
        }
    }
    // The factor p (p - 1) ... (p - k + 1) was left out above and is applied here; for p = 3 it
    // runs 3, 6, 6.
    double f = p;
    for (int k = 1; k <= n && k <= p; ++k) {
        for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] *= f;
        f *= p - k;
    }
}

double ev_binomial(int n, int k)
{
    double b = 1.0;
    // Multiplying before dividing keeps each step a whole number: for n = 4, k = 2, b goes 1, 3,
    // 6.
    for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
    return b;
}

// Counted in doubles, not bytes. It covers what ev_basis_derivs lays out, plus (n + 1) * (p + 1)
// more.
size_t ev_basis_scratch(int p, int n) { return (size_t)(p + 1) * (size_t)(p + 5 + n + 1); }

int ev_find_span(const double *knots, int n, int p, double *u)
{
    double lo = knots[p], hi = knots[n];
    // The parameter is clamped in place, so the caller goes on to evaluate at the end of the curve
    // rather than beyond it.
    if (*u < lo) *u = lo;
    if (*u > hi) *u = hi;
    // The result lies in p to n - 1. Stopping at n - 1 puts the end parameter in the last span:
    // with knots 0, 0, 1, 2, 2, n = 3 and p = 1, u = 2 gives span 2.
    int s = p;
    while (s < n - 1 && *u >= knots[s + 1]) ++s;
    return s;
}

extern "C" {

// Asking for at least one byte means a null result can only be a failed allocation.
void *evallo(size_t size) { return std::malloc(size ? size : 1); }
void *evallz(size_t size) { return std::calloc(1, size ? size : 1); }
void evfree(void *p) { std::free(p); }

double EQ_ask_length_tolerance(void) { return 1e-8; }

int ev0200(const void *point, int order, double t, double *out)
{
    (void)t;
    zero(out, order);
    if (!point) return 1;
    std::memcpy(out, point, sizeof(double) * 3);
    return 0;
}

int ev0300(const void *line, int order, double t, double *out)
{
    zero(out, order);
    if (!line) return 1;
    const double *l = static_cast<const double *>(line);
    for (int c = 0; c < 3; ++c) {
        // The first three values are the start point and the next three the direction, which is
        // not normalized, so its length sets the speed of t.
        out[c] = l[c] + t * l[3 + c];
        if (order >= 1) out[3 + c] = l[3 + c];
    }
    return 0;
}

void ev0250(void *point) { evfree(point); }
void ev0350(void *line) { evfree(line); }

int ev05p0(const double arc[12], void **data)
{
    if (!data) return 1;
    *data = nullptr;
    if (!arc) return 1;
    double *d = static_cast<double *>(evallo(sizeof(double) * 12));
    if (!d) return 1;
    // The data is copied, so the caller's array need not outlive this call.
    std::memcpy(d, arc, sizeof(double) * 12);
    *data = d;
    return 0;
}

int ev0500(const void *data, int order, double t, double *out)
{
    zero(out, order);
    if (!data) return 1;
    // Here a[2] to a[4] are the centre, the next two triples the axes and a[11] the radius; the
    // first two values are not read.
    const double *a = static_cast<const double *>(data);
    std::vector<double> x(order + 1), y(order + 1);
    for (int k = 0; k <= order; ++k) {
        x[k] = a[11] * dcos(k, t);
        y[k] = a[11] * dsin(k, t);
    }
    place(x.data(), y.data(), order, a + 2, a + 5, a + 8, out);
    return 0;
}

void ev0550(void *data) { evfree(data); }

int ev06p0(int kind, const double conic[9], const double m[9], void **data)
{
    if (!data) return 1;
    *data = nullptr;
    if (!conic || !m || kind < 2 || kind > 4) return 1;
    Conic *c = static_cast<Conic *>(evallz(sizeof(Conic)));
    if (!c) return 1;
    c->kind = kind;
    c->a = conic[2];
    c->b = conic[3];
    const double *centre = conic + 4, s = conic[7], co = conic[8];
    // The frame's rows are its axes: a point p of the frame is p.x R0 + p.y R1 + p.z R2.
    for (int i = 0; i < 3; ++i) {
        c->origin[i] = centre[0] * m[i] + centre[1] * m[3 + i] + centre[2] * m[6 + i];
        // The axes are turned within the frame's plane by the sine s and cosine co. A quarter turn
        // (s = 1, co = 0) makes e1 the second row and e2 the negated first.
        c->e1[i] = co * m[i] + s * m[3 + i];
        c->e2[i] = -s * m[i] + co * m[3 + i];
    }
    *data = c;
    return 0;
}

int ev0600(const void *data, int order, double t, double *out)
{
    zero(out, order);
    if (!data) return 1;
    const Conic *c = static_cast<const Conic *>(data);
    std::vector<double> x(order + 1, 0.0), y(order + 1, 0.0);
    double h[4];
    // Computed only for kind 4; the default case below reads it and relies on ev06p0 admitting
    // kinds 2 to 4 only.
    if (c->kind == 4) hyperbola_x(c->a, c->b, t, h);
    for (int k = 0; k <= order; ++k) {
        switch (c->kind) {
            case 2:
                x[k] = c->a * dcos(k, t);
                y[k] = c->b * dsin(k, t);
                break;
            case 3:
                x[k] = k == 0 ? t * t / c->a : k == 1 ? 2.0 * t / c->a : k == 2 ? 2.0 / c->a : 0.0;
                y[k] = k == 0 ? t : k == 1 ? 1.0 : 0.0;
                break;
            default:
                x[k] = k <= 3 ? h[k] : 0.0;
                y[k] = k == 0 ? t : k == 1 ? 1.0 : 0.0;
                break;
        }
    }
    place(x.data(), y.data(), order, c->origin, c->e1, c->e2, out);
    return 0;
}

void ev0650(void *data) { evfree(data); }

int ev0900(const void *data, int order, double t, double *out)
{
    zero(out, order);
    const EV_BCURVE *b = static_cast<const EV_BCURVE *>(data);
    if (!b || b->n < 1 || b->order < 1 || b->n < b->order || !b->poles || !b->knots) return 1;
    // Basis derivatives beyond the degree are zero, so nd limits the work; a rational curve can
    // still have non-zero derivatives of higher order.
    int p = b->degree, n = b->n, nd = order < p ? order : p;
    int s = ev_find_span(b->knots, n, p, &t);
    size_t need = ev_basis_scratch(p, nd) + (size_t)(nd + 1) * (p + 1) + 4 * (size_t)(order + 1);
    std::vector<double> own;
    double *scratch = b->work;
    // work_size is in bytes while need counts doubles. The curve's buffer is overwritten by each
    // evaluation, so evaluations that share it must not overlap.
    if (!scratch || b->work_size < need * sizeof(double)) {
        own.resize(need);
        scratch = own.data();
    }
    double *ders = scratch + ev_basis_scratch(p, nd), *aw = ders + (size_t)(nd + 1) * (p + 1);
    ev_basis_derivs(b->knots, s, p, t, nd, ders, scratch);
    // Homogeneous derivatives A^(k), w^(k); then the rational ones, highest order last.
    for (int k = 0; k <= order; ++k)
        for (int c = 0; c < 4; ++c) {
            // Poles take four values each, with coordinates already multiplied by the weight. Only
            // the p + 1 poles ending at index s affect this span.
            double v = 0.0;
            if (k <= nd)
                for (int j = 0; j <= p; ++j)
                    v += ders[k * (p + 1) + j] * b->poles[4 * (s - p + j) + c];
            aw[4 * k + c] = v;
        }
    // The weight is the divisor for everything that follows, so zero is refused before any output
    // is written.
    if (aw[3] == 0.0) return 1;
    for (int k = 0; k <= order; ++k)
        for (int c = 0; c < 3; ++c) {
            double v = aw[4 * k + c];
            // The quotient rule uses the lower derivatives already in out, so k must rise. With A
            // = 6, w = 2, A' = 4, w' = 1, the point is 3 and the first derivative (4 - 1 * 3) / 2
            // = 0.5.
            for (int i = 1; i <= k; ++i)
                v -= ev_binomial(k, i) * aw[4 * i + 3] * out[3 * (k - i) + c];
            out[3 * k + c] = v / aw[3];
        }
    return 0;
}

void ev0950(void *data)
{
    EV_BCURVE *b = static_cast<EV_BCURVE *>(data);
    if (!b) return;
    // The curve owns these arrays, and they must be released before the struct that holds their
    // pointers.
    evfree(b->poles);
    evfree(b->knots);
    evfree(b->flags);
    evfree(b->points);
    evfree(b->work);
    evfree(b);
}

int ev_curve_eval(const EV_CURVE *curve, int order, double t, double *out)
{
    if (!curve) {
        zero(out, order);
        return 1;
    }
    // The type number alone says how the untyped data is laid out, so the two must always be set
    // together.
    switch (curve->type) {
        case 20: return ev0200(curve->data, order, t, out);
        case 30: return ev0300(curve->data, order, t, out);
        case 50: return ev0500(curve->data, order, t, out);
        case 60: return ev0600(curve->data, order, t, out);
        case 90:
        case 2670: return ev0900(curve->data, order, t, out);
        default: zero(out, order); return 1;
    }
}

} // extern "C"
