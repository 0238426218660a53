// Polylines with arc bulges as rational quadratic B-splines, and point lists and point grids as
// B-splines on their control polygons.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cvt_internal.h"
#include "xlf_bspl.h"

namespace {

struct P3 {
    double x, y, z;
};

P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double length(P3 a) { return sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
P3 cross(P3 a, P3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
P3 unit(P3 a)
{
    const double l = length(a);
    return l > 0 ? a * (1 / l) : a;
}

// Homogeneous poles under construction.
struct Poles {
    std::vector<double> v;
    void add(P3 p, double w) { v.insert(v.end(), {p.x * w, p.y * w, p.z * w, w}); }
    int count() const { return (int)v.size() / 4; }
};

// The point of the arc from s to e with the included angle at its middle.
P3 arc_middle(P3 s, P3 e, double angle, P3 normal)
{
    const P3 h = (e - s) * 0.5, n = unit(cross(h, normal));
    return s + h + n * (length(h) * tan(angle / 4));
}

// The middle pole of the arc piece from s to e with the included angle (|angle| <= pi/2).
void middle_pole(Poles &out, P3 s, P3 e, double angle, P3 normal)
{
    const P3 h = (e - s) * 0.5, n = unit(cross(h, normal));
    out.add(s + h + n * (length(h) * tan(angle / 2)), cos(angle / 2));
}

// The poles of one polyline segment after its start vertex: one, two or four arc pieces.
void segment_poles(Poles &out, P3 s, P3 e, double bulge, P3 normal)
{
    const double angle = 4 * atan(bulge);
    int pieces = fabs(angle) <= M_PI / 2 ? 1 : fabs(angle) <= M_PI ? 2 : 4;
    std::vector<P3> points = {s, e};
    for (double part = angle; (int)points.size() - 1 < pieces; part /= 2) {
        std::vector<P3> finer = {points[0]};
        for (size_t i = 0; i + 1 < points.size(); i++) {
            finer.push_back(arc_middle(points[i], points[i + 1], part, normal));
            finer.push_back(points[i + 1]);
        }
        points = finer;
    }
    for (int i = 0; i < pieces; i++) {
        if (i > 0) out.add(points[i], 1);
        middle_pole(out, points[i], points[i + 1], angle / pieces, normal);
    }
}

// malloc'ed copy of a vector of doubles (NULL without memory).
double *copy_out(const std::vector<double> &v)
{
    double *out = (double *)malloc(sizeof(double) * (v.size() ? v.size() : 1));
    if (out && !v.empty()) memcpy(out, v.data(), sizeof(double) * v.size());
    return out;
}

// Wrap-around poles of a closed sequence: 1 the first appended, 2 the last in front and the
// first appended, 3 the last in front and the first two appended.
template <class T> std::vector<T> wrapped(const std::vector<T> &items, int wrap)
{
    std::vector<T> out;
    const size_t n = items.size();
    if (wrap >= 2) out.push_back(items[n - 1]);
    out.insert(out.end(), items.begin(), items.end());
    if (wrap >= 1) out.push_back(items[0]);
    if (wrap >= 3) out.push_back(items[n > 1 ? 1 : 0]);
    return out;
}

// Extra poles of an open sequence with fewer poles than the order; the order may grow.
template <class T, class Mix>
std::vector<T> padded(const std::vector<T> &items, int *order, Mix mix)
{
    if ((int)items.size() >= *order || items.size() < 2) return items;
    std::vector<T> out = items;
    if (*order == 4 && items.size() >= 3) {
        out = {items[0], mix(items[0], items[1], 0.75), items[1], mix(items[1], items[2], 0.25)};
        out.insert(out.end(), items.begin() + 2, items.end());
        *order += 1;
    } else {
        out.insert(out.begin() + 1, mix(items[0], items[1], 0.5));
    }
    // What no extra pole can fill lowers the order.
    if ((int)out.size() < *order) *order = (int)out.size();
    return out;
}

// Knots of one direction: kind 0 even (multiplicity 1), 1 and 2 uniform, 3 one Bezier span.
bool direction_knots(int kind, int order, int n, std::vector<double> &knots)
{
    knots.assign((size_t)(n + order), 0.0);
    if (kind == 3) {
        for (int i = 0; i < n; i++) knots[(size_t)(n + i)] = 1;
        return order == n;
    }
    if (kind == 1 || kind == 2) {
        cvt_uniform_knots(n - order + 1, order - 1, knots.data());
        return true;
    }
    return cv0090b(order, 1, n, knots.data()) == 0;
}

P3 mix3(P3 a, P3 b, double t) { return a * (1 - t) + b * t; }

} // namespace

extern "C" int cv0391_0090a(int n, const double *vertices, const double normal[3], int order,
                            int closed, int *n_poles, double **knots, double **poles)
{
    *n_poles = 0;
    *knots = *poles = nullptr;
    if (n < 2 || !vertices) return -1;
    const P3 nrm = {normal[0], normal[1], normal[2]};
    Poles out;
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; i++) {
        const double *a = vertices + 4 * i, *b = vertices + 4 * ((i + 1) % n);
        const P3 s = {a[0], a[1], a[2]}, e = {b[0], b[1], b[2]};
        out.add(s, 1);
        segment_poles(out, s, e, a[3], nrm);
    }
    const double *last = vertices + 4 * (closed ? 0 : n - 1);
    out.add({last[0], last[1], last[2]}, 1);
    std::vector<double> k((size_t)(out.count() + order));
    if (cv0090b(order, 2, out.count(), k.data()) != 0) return -1;
    *knots = copy_out(k);
    *poles = copy_out(out.v);
    if (!*knots || !*poles) {
        free(*knots);
        free(*poles);
        *knots = *poles = nullptr;
        return CVT_NO_MEMORY;
    }
    *n_poles = out.count();
    return 0;
}

extern "C" int cv0391_0090b(int n, const double *vertices, int order, int closed, int *out_order,
                            int *n_poles, double **knots, double **poles)
{
    *n_poles = 0;
    *knots = *poles = nullptr;
    *out_order = order;
    if (order < 2 || order > 4 || n < 2 || !vertices) return -1;
    std::vector<P3> pts;
    for (int i = 0; i < n; i++)
        pts.push_back({vertices[4 * i], vertices[4 * i + 1], vertices[4 * i + 2]});
    pts = closed ? wrapped(pts, order - 1) : padded(pts, out_order, mix3);
    std::vector<double> k;
    if (!direction_knots(closed ? 1 : 0, *out_order, (int)pts.size(), k)) return -1;
    Poles out;
    for (const P3 &p : pts) out.add(p, 1);
    *knots = copy_out(k);
    *poles = copy_out(out.v);
    if (!*knots || !*poles) {
        free(*knots);
        free(*poles);
        *knots = *poles = nullptr;
        return CVT_NO_MEMORY;
    }
    *n_poles = out.count();
    return 0;
}

extern "C" int cv0401_0430a(int nu, int nv, const double *grid, int *u_order, int *v_order,
                            int closed_u, int closed_v, int kind, int *out_nu, int *out_nv,
                            double **u_knots, double **v_knots, double **poles)
{
    *out_nu = *out_nv = 0;
    *u_knots = *v_knots = *poles = nullptr;
    if (nu < 2 || nv < 2 || !grid || kind < 0 || kind > 3 || *u_order < 2 || *v_order < 2)
        return -1;
    // Rows of points (one per v), then the same treatment of the rows as of a point list.
    using Row = std::vector<P3>;
    auto mix_row = [](const Row &a, const Row &b, double t) {
        Row r(a.size());
        for (size_t i = 0; i < a.size(); i++) r[i] = mix3(a[i], b[i], t);
        return r;
    };
    const int wrap = kind == 3 ? 0 : kind + 1;
    std::vector<Row> rows;
    int row_order = *u_order;
    for (int j = 0; j < nv; j++) {
        Row r;
        for (int i = 0; i < nu; i++) {
            const double *p = grid + 3 * (j * nu + i);
            r.push_back({p[0], p[1], p[2]});
        }
        row_order = *u_order; // every row is padded alike
        r = closed_u ? wrapped(r, wrap) : padded(r, &row_order, mix3);
        rows.push_back(r);
    }
    *u_order = row_order;
    // The rows are the items of the v direction.
    rows = closed_v ? wrapped(rows, wrap) : padded(rows, v_order, mix_row);
    const int mu = (int)rows[0].size(), mv = (int)rows.size();
    if (kind == 3) {
        *u_order = mu;
        *v_order = mv;
    }
    std::vector<double> ku, kv;
    if (!direction_knots(closed_u    ? kind
                         : kind == 3 ? 3
                                     : 0,
                         *u_order, mu, ku) ||
        !direction_knots(closed_v    ? kind
                         : kind == 3 ? 3
                                     : 0,
                         *v_order, mv, kv))
        return -1;
    Poles out;
    for (const Row &r : rows)
        for (const P3 &p : r) out.add(p, 1);
    *u_knots = copy_out(ku);
    *v_knots = copy_out(kv);
    *poles = copy_out(out.v);
    if (!*u_knots || !*v_knots || !*poles) {
        free(*u_knots);
        free(*v_knots);
        free(*poles);
        *u_knots = *v_knots = *poles = nullptr;
        return CVT_NO_MEMORY;
    }
    *out_nu = mu;
    *out_nv = mv;
    return 0;
}
