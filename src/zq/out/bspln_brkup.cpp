// Break-up of the B-spline curves of a boundary loop before the loop bounds a plane or a
// B-surface: a straight B-spline becomes a line, one that turns sharply at inner knots is
// divided there, and one of high order or of order 2 is cut at its knots into lines, arcs or
// B-spline pieces. New curves take the display, group and name of the curve they replace.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cadapi/faces.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "bspln_brkup.h"
#include "crv_fixups.h"

namespace {

const double kCoincide = 0.00001;
const double kStraight = 0.00005;
const double kOnArc = 0.00001;
const double kKnotStep = 0.000001;
const double kTurn = 0.00001;

// A spline's order, pole count, knots normalised to its parameter range (0 start, 1 end).
struct Spline {
    int order = 0, n = 0;
    std::vector<double> knots;
};

bool read_spline(tag_t curve, Spline &s)
{
    int status = 0;
    qf5463_(&curve, &s.n, &s.order, &status);
    if (status != 0 || s.n < 1 || s.order < 1) return false;
    s.knots.assign((size_t)(s.n + s.order), 0.0);
    double range[2] = {0, 1};
    qf5446_(&curve, s.knots.data(), nullptr, range, &status);
    if (status != 0) return false;
    const double span = range[1] - range[0];
    for (double &k : s.knots) k = span != 0 ? (k - range[0]) / span : k;
    return true;
}

void point_at(tag_t curve, double t, double p[3]) { eval_edge_or_curve_pt(curve, t, p); }

double distance(const double a[3], const double b[3])
{
    double d = 0;
    h300_(a, b, &d);
    return d;
}

// True when every one of the nine inner samples is within the tolerance (kernel lengths) of
// what the test measures.
template <class Deviation> bool all_samples(double t0, double t1, double tolerance, Deviation dev)
{
    const double scale = pxsfac_()[0], zero = 0, step = (t1 - t0) * 0.1;
    for (int k = 1; k <= 9; k++) {
        const double v = dev(t0 + k * step) * scale;
        if (!h806_(&v, &zero, &tolerance)) return false;
    }
    return true;
}

// The line from a to b, 0 when none could be made.
tag_t make_line(const double a[3], const double b[3])
{
    QF_CURVE_line_t l;
    memcpy(l.start_point, a, sizeof l.start_point);
    memcpy(l.end_point, b, sizeof l.end_point);
    tag_t line = 0;
    QF_CURVE_create_line(&l, &line);
    return line;
}

// Tangent directions of the curve just before and after a normalised parameter: the angle
// between them.
double turn_at(tag_t curve, double t)
{
    double p[3], before[3], after[3];
    QF_MODL_evaluate_curve(curve, fmax(0.0, t - kKnotStep), 1, p, before);
    QF_MODL_evaluate_curve(curve, fmin(1.0, t + kKnotStep), 1, p, after);
    const double c[3] = {before[1] * after[2] - before[2] * after[1],
                         before[2] * after[0] - before[0] * after[2],
                         before[0] * after[1] - before[1] * after[0]};
    const double s = sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double d = before[0] * after[0] + before[1] * after[1] + before[2] * after[2];
    return atan2(s, d);
}

} // namespace

extern "C" int get_max_poles_(int *count)
{
    *count = 2147483600;
    return 0;
}

extern "C" int rplc_sgmt(tag_t curve, double t0, double t1, double full_range, tag_t *out)
{
    double a[3], b[3], d[3];
    point_at(curve, t0, a);
    point_at(curve, t1, b);
    for (int k = 0; k < 3; k++) d[k] = b[k] - a[k];
    if (sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < kCoincide) {
        double m[3];
        point_at(curve, 0.5 * (t0 + t1), m);
        for (int k = 0; k < 3; k++) d[k] = m[k] - a[k];
    }
    const double len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double &x : d) x = len > 0 ? x / len : 0;
    // Straight: the distance of each sample from the line through a along d.
    if (all_samples(t0, t1, kStraight, [&](double t) {
            double p[3], e[3];
            point_at(curve, t, p);
            for (int k = 0; k < 3; k++) e[k] = p[k] - a[k];
            const double c[3] = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2],
                                 d[0] * e[1] - d[1] * e[0]};
            return sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        })) {
        *out = make_line(a, b);
        return 0;
    }
    // Circular: the distance of each sample from the arc through both ends and the middle.
    double m[3];
    point_at(curve, 0.5 * (t0 + t1), m);
    const int through = 1;
    tag_t arc = 0;
    qf5063_(&through, a, m, b, &arc);
    if (arc) {
        if (all_samples(t0, t1, kOnArc, [&](double t) {
                double p[3], q[3];
                point_at(curve, t, p);
                if (em0150_(&arc, p, q) != 0) return HUGE_VAL;
                return distance(p, q);
            })) {
            *out = arc;
            return 0;
        }
        QF_OBJ_delete_object(arc);
    }
    if (fabs(t1 - t0) >= full_range) {
        *out = curve;
        return 0;
    }
    const double lo = fmin(t0, t1), hi = fmax(t0, t1);
    int ifail = 0;
    k0991_(&curve, &lo, &hi, out, &ifail);
    return ifail == 0 && *out ? 0 : -41;
}

extern "C" int rplc_sgmt_linear(tag_t curve, double t0, double t1, double full_range, tag_t *out)
{
    *out = 0;
    const int status = rplc_sgmt(curve, t0, t1, full_range, out);
    if (*out && *out != curve && es0001_(out) != QF_line_type) {
        QF_OBJ_delete_object(*out);
        *out = curve;
    }
    if (!*out) *out = curve;
    return status;
}

extern "C" int bcrvdvd(tag_t curve, tag_t **pieces, int *count)
{
    *pieces = nullptr;
    *count = 0;
    Spline s;
    if (!read_spline(curve, s)) return 0;
    const int k = s.order;
    const double zero = 0, one = 1;
    const int first = e4322_(&k, &s.n, s.knots.data(), &zero);
    const int last = e4322_(&k, &s.n, s.knots.data(), &one);
    if (first == last) return 0;
    // Room for a piece at every distinct knot value and the end.
    *pieces = (tag_t *)malloc(sizeof(tag_t) * (size_t)(s.n + k + 1));
    if (!*pieces) return 0;
    int result = 0;
    double from = 0;
    for (int i = first + 1; i <= s.n;) {
        const double v = s.knots[(size_t)i];
        int m = 1;
        while (i + m < (int)s.knots.size() && m < k && eqz_(&s.knots[(size_t)(i + m)], &v)) m++;
        const bool end = i >= s.n || eqz_(&v, &one);
        if (!end && m > k - 1) result = 1;
        const bool cut = end ? *count > 0 : m == k - 1 && turn_at(curve, v) > kTurn;
        if (cut) {
            const double to = end ? 1.0 : v;
            tag_t piece = 0;
            int ifail = 0;
            k0991_(&curve, &from, &to, &piece, &ifail);
            if (ifail == 0 && piece) (*pieces)[(*count)++] = piece;
            from = to;
        }
        if (end) break;
        i += m;
    }
    if (*count == 0) {
        free(*pieces);
        *pieces = nullptr;
    }
    return result;
}

namespace {

// Whether the curve at index i of the loop runs forward: its end meets the next curve, or
// (the last curve) its start meets the curve pushed last.
bool runs_forward(const tag_t *list, int n, int i, const std::vector<tag_t> &stack)
{
    if (n == 1) return true;
    int code = 0;
    double d = 0;
    if (i < n - 1) {
        match_ends(list[i], list[i + 1], &code, &d);
        return code == CRV_END_START || code == CRV_END_END;
    }
    if (stack.empty()) return true;
    match_ends(list[i], stack.back(), &code, &d);
    return code == CRV_START_END || code == CRV_START_START;
}

// Mode 0 and 1 division at the spline's turning knots: its pieces in running order, lines
// where straight (mode 0); the spline is deleted. False when it has no piece.
bool divide(tag_t curve, int mode, bool forward, std::vector<tag_t> &stack, int *status)
{
    tag_t *pieces = nullptr;
    int count = 0;
    bcrvdvd(curve, &pieces, &count);
    if (count == 0) return false;
    for (int j = 0; j < count; j++) {
        tag_t p = pieces[forward ? j : count - 1 - j];
        if (mode == 0) {
            tag_t q = 0;
            rplc_sgmt_linear(p, 0, 1, 1, &q);
            if (q != p) {
                QF_OBJ_delete_object(p);
                p = q;
            }
        }
        stack.push_back(p);
        *status |= trans_attr(curve, p);
    }
    free(pieces);
    QF_OBJ_delete_object(curve);
    return true;
}

// Mode 0 cut of a spline of high order or of order 2 at its knots, in running order; true when
// a segment was made.
bool cut_at_knots(tag_t curve, const Spline &s, bool forward, std::vector<tag_t> &stack,
                  int *status)
{
    const int nk = (int)s.knots.size();
    double g = forward ? s.knots.front() : s.knots.back();
    const double step = kKnotStep;
    bool made = false, last_new = false;
    for (int j = 1; j < nk; j++) {
        const double u = s.knots[(size_t)(forward ? j : nk - 1 - j)];
        if (h806_(&u, &g, &step) || g < 0 || u > 1 || u < 0 || g > 1) {
            if (!h806_(&u, &g, &step)) g = u;
            continue;
        }
        tag_t seg = 0;
        rplc_sgmt(curve, g, u, 1.0, &seg);
        if (seg) {
            stack.push_back(seg);
            last_new = seg != curve;
            if (last_new) *status |= trans_attr(curve, seg);
            made = true;
        }
        g = u;
    }
    if (made && last_new) QF_OBJ_delete_object(curve);
    return made;
}

} // namespace

extern "C" int bspln_brkup(int **curves, int *count, int mode)
{
    const int n = *count;
    tag_t *list = *curves;
    std::vector<tag_t> stack;
    bool changed = false;
    int status = 0;
    for (int i = 0; i < n; i++) {
        tag_t c = list[i];
        Spline s;
        if (es0001_(&c) != QF_spline_type || !read_spline(c, s)) {
            stack.push_back(c);
            continue;
        }
        const bool forward = runs_forward(list, n, i, stack);
        if (mode == 0) {
            tag_t line = 0;
            rplc_sgmt_linear(c, 0, 1, 1, &line);
            if (line != c) {
                status = replc_ent(&c, line);
                stack.push_back(c);
                changed = true;
                continue;
            }
        }
        if ((s.order < 12 && s.order != 2) || mode == 1) {
            if (divide(c, mode, forward, stack, &status))
                changed = true;
            else
                stack.push_back(c);
            continue;
        }
        if (cut_at_knots(c, s, forward, stack, &status))
            changed = true;
        else
            stack.push_back(c);
    }
    if (!changed) return status;
    // The stacked curves, the last pushed first.
    int *out = (int *)malloc(sizeof(int) * (stack.size() ? stack.size() : 1));
    if (!out) return status;
    for (size_t k = 0; k < stack.size(); k++) out[k] = stack[stack.size() - 1 - k];
    free(*curves);
    *curves = out;
    *count = (int)stack.size();
    return status;
}
