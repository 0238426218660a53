// One spline through curves joined end to end: each curve becomes rational Bezier pieces of a
// common degree, in the order of the list, each curve turned where its far end meets the chain.
#include <cmath>
#include <cstring>
#include <vector>

#include "model.h"
#include "spline_math.h"

using namespace cad;

namespace {

// Homogeneous pole i of a spline.
double *pole(SplineData &s, int i) { return &s.poles[4 * static_cast<size_t>(i)]; }

// Inserts u once into the knots (u inside the knot range).
void insert_knot(SplineData &s, double u)
{
    const int p = s.order - 1, n = s.num_poles();
    int k = p;
    while (k < n - 1 && u >= s.knots[k + 1]) ++k;
    int mult = 0;
    for (double v : s.knots)
        if (v == u) ++mult;
    std::vector<double> q(4 * static_cast<size_t>(n + 1));
    for (int i = 0; i <= n; ++i) {
        double *out = &q[4 * static_cast<size_t>(i)];
        if (i <= k - p) {
            std::memcpy(out, pole(s, i), 4 * sizeof(double));
        } else if (i >= k - mult + 1) {
            std::memcpy(out, pole(s, i - 1), 4 * sizeof(double));
        } else {
            double a = (u - s.knots[i]) / (s.knots[i + p] - s.knots[i]);
            for (int c = 0; c < 4; ++c) out[c] = a * pole(s, i)[c] + (1 - a) * pole(s, i - 1)[c];
        }
    }
    s.poles.swap(q);
    s.knots.insert(s.knots.begin() + k + 1, u);
}

int multiplicity(const SplineData &s, double u)
{
    int m = 0;
    for (double v : s.knots)
        if (v == u) ++m;
    return m;
}

// The Bezier pieces of a spline over [0, 1] (its knots mapped so), in order.
bool bezier_pieces(SplineData s, std::vector<SplineData> *out)
{
    const int p = s.order - 1;
    std::vector<double> breaks{0.0};
    for (double v : s.knots)
        if (v > breaks.back() && v < 1.0) breaks.push_back(v);
    breaks.push_back(1.0);
    for (double u : breaks) {
        if (u < s.knots[p] || u > s.knots[s.num_poles()]) return false;
        while (multiplicity(s, u) < p) insert_knot(s, u);
    }
    // With every break of multiplicity p (or p + 1 at a clamped end), a piece starts at the pole
    // before the first index of its break (the start: its last index minus p) and ends at the
    // pole before the first index of the next break.
    auto first_index = [&](double u) {
        for (int i = 0; i < static_cast<int>(s.knots.size()); ++i)
            if (s.knots[i] == u) return i;
        return -1;
    };
    auto last_index = [&](double u) {
        int r = -1;
        for (int i = 0; i < static_cast<int>(s.knots.size()); ++i)
            if (s.knots[i] == u) r = i;
        return r;
    };
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        int a = i == 0 ? last_index(breaks[i]) - p : first_index(breaks[i]) - 1,
            b = first_index(breaks[i + 1]) - 1;
        if (b - a != p || a < 0 || b >= s.num_poles()) return false;
        SplineData piece;
        piece.order = s.order;
        piece.poles.assign(s.poles.begin() + 4 * a, s.poles.begin() + 4 * (b + 1));
        piece.knots.assign(s.order, 0.0);
        piece.knots.insert(piece.knots.end(), s.order, 1.0);
        out->push_back(piece);
    }
    return true;
}

// The curve's pieces reversed: the pieces in reverse order, each with its poles reversed.
void reverse_pieces(std::vector<SplineData> &pieces)
{
    std::vector<SplineData> r(pieces.rbegin(), pieces.rend());
    for (SplineData &s : r) {
        int n = s.num_poles();
        for (int i = 0; i < n / 2; ++i)
            for (int c = 0; c < 4; ++c) std::swap(s.poles[4 * i + c], s.poles[4 * (n - 1 - i) + c]);
    }
    pieces.swap(r);
}

void end_point(const SplineData &s, bool last, double p[3])
{
    const double *h = &s.poles[last ? s.poles.size() - 4 : 0];
    for (int c = 0; c < 3; ++c) p[c] = h[c] / h[3];
}

double gap(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Length of a piece's control polygon: its share of the joined parameter.
double polygon_length(const SplineData &s)
{
    double len = 0, a[3], b[3];
    for (int i = 1; i < s.num_poles(); ++i) {
        for (int c = 0; c < 3; ++c) {
            a[c] = s.poles[4 * (i - 1) + c] / s.poles[4 * (i - 1) + 3];
            b[c] = s.poles[4 * i + c] / s.poles[4 * i + 3];
        }
        len += gap(a, b);
    }
    return len;
}

int join(QF_list_p_t list, tag_t *joined)
{
    int count = 0;
    if (QF_MODL_ask_list_count(list, &count) != 0 || count < 1) return QF_ERR_BAD_ARGUMENT;
    double tol = 0.0254;
    QF_MODL_ask_distance_tolerance(&tol);
    std::vector<std::vector<SplineData>> curves;
    for (int i = 0; i < count; ++i) {
        tag_t t = 0;
        QF_MODL_ask_list_item(list, i, &t);
        Object *o = find_object(t);
        SplineData s;
        if (!o || !curve_as_spline(o, &s)) return QF_ERR_WRONG_TYPE;
        std::vector<SplineData> pieces;
        if (!bezier_pieces(s, &pieces) || pieces.empty()) return QF_ERR_BAD_CURVE;
        curves.push_back(std::move(pieces));
    }
    // Senses: the first curve runs so that its end meets the second curve.
    std::vector<SplineData> chain;
    for (size_t i = 0; i < curves.size(); ++i) {
        std::vector<SplineData> &c = curves[i];
        double s0[3], s1[3];
        end_point(c.front(), false, s0);
        end_point(c.back(), true, s1);
        if (i == 0) {
            if (curves.size() > 1) {
                double n0[3], n1[3];
                end_point(curves[1].front(), false, n0);
                end_point(curves[1].back(), true, n1);
                double keep = std::fmin(gap(s1, n0), gap(s1, n1)),
                       turn = std::fmin(gap(s0, n0), gap(s0, n1));
                if (turn < keep) reverse_pieces(c);
            }
        } else {
            double e[3];
            end_point(chain.back(), true, e);
            if (gap(e, s0) > tol) {
                if (gap(e, s1) > tol) return QF_ERR_BAD_CURVE;
                reverse_pieces(c);
            }
        }
        chain.insert(chain.end(), c.begin(), c.end());
    }
    int order = 0;
    for (SplineData &s : chain) order = std::max(order, s.order);
    std::vector<SplineData> kept;
    for (SplineData &s : chain) {
        while (s.order < order) bezier_elevate(s);
        if (polygon_length(s) > 0) kept.push_back(s);
    }
    if (kept.empty()) return QF_ERR_BAD_CURVE;
    // Each piece scaled so that its first weight is the previous piece's last, and starting at
    // that pole exactly.
    SplineData out;
    out.order = order;
    double total = 0;
    for (SplineData &s : kept) total += polygon_length(s);
    out.knots.assign(order, 0.0);
    double at = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        SplineData &s = kept[i];
        size_t from = 0;
        if (i > 0) {
            double w = out.poles[out.poles.size() - 1] / s.poles[3];
            for (double &v : s.poles) v *= w;
            from = 4;
            at += polygon_length(kept[i - 1]) / total;
            out.knots.insert(out.knots.end(), order - 1, at);
        }
        out.poles.insert(out.poles.end(), s.poles.begin() + from, s.poles.end());
    }
    out.knots.insert(out.knots.end(), order, 1.0);
    return QF_MODL_create_spline(out.num_poles(), order, out.knots.data(), out.poles.data(),
                                 joined);
}

} // namespace

extern "C" int QF_CURVE_create_joined_curve(QF_list_p_t curves, int join_type, tag_t *joined,
                                            int *scratch)
{
    CAD_NEED_SESSION();
    if (scratch) *scratch = 0;
    if (!curves || !joined) return QF_ERR_BAD_ARGUMENT;
    *joined = 0;
    if (join_type != 2) return QF_ERR_NOT_SUPPORTED;
    return guard([&] { return join(curves, joined); });
}
