// Splines made from points: the fitted spline that interpolates a row of points (with optional
// end tangents), and the spline by poles of the numbered interface (uniform clamped knots).
#include <algorithm>
#include <cmath>
#include <vector>

#include "cadapi/qf_legacy.h"
#include "model.h"
#include "spline_math.h"

using namespace cad;

namespace {

// Solves the n x n system a x = b (row-major a, b with cols columns) by elimination with
// partial pivoting; false when it is singular.
bool solve(std::vector<double> &a, std::vector<double> &b, int n, int cols)
{
    // Works in place: a is reduced to upper triangular form and b ends up holding the solution,
    // one row per unknown. A false return leaves both half reduced.
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
        // The test is on the largest entry left in the column and is absolute, not scaled to the
        // size of the matrix.
        if (std::fabs(a[piv * n + c]) < 1e-14) return false;
        if (piv != c) {
            for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[piv * n + k]);
            for (int k = 0; k < cols; ++k) std::swap(b[c * cols + k], b[piv * cols + k]);
        }
        for (int r = c + 1; r < n; ++r) {
            double f = a[r * n + c] / a[c * n + c];
            if (f == 0.0) continue;
            // Starting at column c is enough, as the columns to the left were eliminated in
            // earlier passes.
            for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            for (int k = 0; k < cols; ++k) b[r * cols + k] -= f * b[c * cols + k];
        }
    }
    // Runs from the last row up, because each unknown needs the ones after it, which by then stand
    // solved in b.
    for (int r = n - 1; r >= 0; --r)
        for (int k = 0; k < cols; ++k) {
            double s = b[r * cols + k];
            for (int c = r + 1; c < n; ++c) s -= a[r * n + c] * b[c * cols + k];
            b[r * cols + k] = s / a[r * n + r];
        }
    return true;
}

// The same for a matrix whose non-zeros lie within bw of its diagonal, without pivoting (the
// collocation matrices of splines need none): O(n bw^2). False when a pivot vanishes.
bool solve_banded(std::vector<double> &a, std::vector<double> &b, int n, int cols, int bw)
{
    // Without row swaps the elimination creates no entry outside the band, so rows and columns
    // beyond c + bw can be left out.
    for (int c = 0; c < n; ++c) {
        double piv = a[(size_t)c * n + c];
        // By the time a pivot fails, the earlier columns have already been eliminated, so a caller
        // that wants another attempt needs its own copies of a and b.
        if (std::fabs(piv) < 1e-14) return false;
        for (int r = c + 1; r < std::min(n, c + bw + 1); ++r) {
            double f = a[(size_t)r * n + c] / piv;
            if (f == 0.0) continue;
            for (int k = c; k < std::min(n, c + bw + 1); ++k)
                a[(size_t)r * n + k] -= f * a[(size_t)c * n + k];
            for (int k = 0; k < cols; ++k) b[(size_t)r * cols + k] -= f * b[(size_t)c * cols + k];
        }
    }
    for (int r = n - 1; r >= 0; --r)
        for (int k = 0; k < cols; ++k) {
            double v = b[(size_t)r * cols + k];
            for (int c = r + 1; c < std::min(n, r + bw + 1); ++c)
                v -= a[(size_t)r * n + c] * b[(size_t)c * cols + k];
            b[(size_t)r * cols + k] = v / a[(size_t)r * n + r];
        }
    return true;
}

// Half-width of the band that holds every non-zero of the n x n matrix.
int band_of(const std::vector<double> &a, int n)
{
    int bw = 0;
    // The comparison with zero is exact, so even a tiny rounding remainder far from the diagonal
    // widens the band. A tridiagonal matrix gives 1, a diagonal one 0.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (a[(size_t)r * n + c] != 0.0) bw = std::max(bw, std::abs(r - c));
    return bw;
}

// Values and first derivatives of all m basis functions of order k at u: each function is the
// x coordinate of the spline whose only non-zero x is its own pole.
void all_basis(const std::vector<double> &kn, int m, int k, double u, std::vector<double> *N,
               std::vector<double> *D)
{
    N->assign(m, 0.0);
    D->assign(m, 0.0);
    std::vector<double> poles(4 * static_cast<size_t>(m), 0.0);
    // With every weight at 1 the evaluated x is the plain basis function, not a rational one.
    for (int i = 0; i < m; ++i) poles[4 * i + 3] = 1.0;
    for (int i = 0; i < m; ++i) {
        poles[4 * i] = 1.0;
        double p[3], d[3];
        spline_eval(k, m, kn.data(), poles.data(), u, false, p, d);
        (*N)[i] = p[0];
        (*D)[i] = d[0];
        // Clears the pole again so that the next pass has a single non-zero x. One call costs m
        // spline evaluations.
        poles[4 * i] = 0.0;
    }
}

// Interpolates by solving a square system with one pole per condition, a condition being a point
// or an end slope. It then measures how far the curve misses the points and creates the spline
// object. merged is set before the argument checks further down, so callers can read it after a
// failure too.
int fit(const QF_MODL_fit_data_t *f, double *max_error, int *max_index, tag_t *out, int *merged)
{
    *merged = 0;
    // Points taken once where consecutive ones coincide.
    std::vector<const double *> pts;
    for (int i = 0; i < f->num_points; ++i) {
        const double *p = f->points + 3 * static_cast<size_t>(i);
        // Checked before the comparison below, since a NaN coordinate would never count as
        // coinciding and would get into the system.
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(p[c])) return QF_ERR_BAD_ARGUMENT;
        if (!pts.empty()) {
            const double *q = pts.back();
            // The comparison is with the last point kept, coordinate by coordinate. Only
            // neighbours merge: A, A, B, A becomes A, B, A, so a closed row keeps its end point.
            if (std::fabs(p[0] - q[0]) <= 1e-10 && std::fabs(p[1] - q[1]) <= 1e-10 &&
                std::fabs(p[2] - q[2]) <= 1e-10) {
                *merged = 1;
                continue;
            }
        }
        pts.push_back(p);
    }
    const int n = static_cast<int>(pts.size());
    // Slope type 1 is the start, 2 the end and 3 both. The end direction is read from slopes + 3
    // even when there is no start slope.
    const bool s0 = f->slope_type == 1 || f->slope_type == 3,
               s1 = f->slope_type == 2 || f->slope_type == 3;
    // m is the number of conditions and so of poles: 5 points with both slopes give 7, which
    // allows a degree of up to 6.
    const int nd = (s0 ? 1 : 0) + (s1 ? 1 : 0), m = n + nd;
    const int p = f->degree;
    if (n < 2 || p < 1 || p > m - 1 || (nd && !f->slopes)) return QF_ERR_BAD_ARGUMENT;
    // Chord-length parameters over [0, 1].
    std::vector<double> u(n, 0.0);
    double total = 0;
    for (int i = 1; i < n; ++i) {
        double d2 = 0;
        for (int c = 0; c < 3; ++c) d2 += (pts[i][c] - pts[i - 1][c]) * (pts[i][c] - pts[i - 1][c]);
        total += std::sqrt(d2);
        u[i] = total;
    }
    // The total is above zero, because at least two points remain and neighbours differ by more
    // than 1e-10 in some coordinate.
    for (int i = 1; i < n; ++i) u[i] /= total;
    u[n - 1] = 1.0;
    // Knots by averaging p (p + 1 with one end slope) consecutive parameters.
    std::vector<double> kn(p + 1, 0.0);
    // Together with the p + 1 knots at each end, inner brings the count to m + p + 1. For degree 3
    // and parameters 0, 0.25, 0.5, 0.75, 1, no slopes give the one inner knot 0.5, the mean of the
    // middle three. Both slopes give 0.25, 0.5 and 0.75, with the averages starting at the first
    // parameter.
    const int inner = m - p - 1, window = nd == 1 ? p + 1 : p, first = nd == 0 ? 1 : 0;
    for (int j = 0; j < inner; ++j) {
        double s = 0;
        for (int i = 0; i < window; ++i) s += u[std::min(n - 1, first + j + i)];
        kn.push_back(s / window);
    }
    kn.insert(kn.end(), p + 1, 1.0);
    // One row per point, and one per end slope (the unit direction times the total length).
    std::vector<double> a(static_cast<size_t>(m) * m, 0.0), b(static_cast<size_t>(m) * 3, 0.0);
    std::vector<double> N, D;
    int row = 0;
    auto slope_row = [&](double at, const double *dir) {
        all_basis(kn, m, p + 1, at, &N, &D);
        double l = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (int i = 0; i < m; ++i) a[row * m + i] = D[i];
        // Only the direction of the given slope counts. The curve covers about the total length
        // while the parameter runs from 0 to 1, so that length is its natural speed: direction (0,
        // 0, 2) and length 10 give (0, 0, 10). A zero direction asks for a zero derivative.
        for (int c = 0; c < 3; ++c) b[row * 3 + c] = l > 0 ? dir[c] / l * total : 0.0;
        ++row;
    };
    for (int i = 0; i < n; ++i) {
        all_basis(kn, m, p + 1, u[i], &N, &D);
        for (int j = 0; j < m; ++j) a[row * m + j] = N[j];
        for (int c = 0; c < 3; ++c) b[row * 3 + c] = pts[i][c];
        ++row;
        // Each slope row follows the row of its own end point, which keeps the non-zeros near the
        // diagonal.
        if (i == 0 && s0) slope_row(0.0, f->slopes);
        if (i == n - 1 && s1) slope_row(1.0, f->slopes + 3);
    }
    // Banded elimination first; the general one when a pivot vanishes on the way.
    std::vector<double> a0 = a, b0 = b;
    // An end slope leads to the fallback. At parameter 1 only the last basis function is non-zero,
    // yet the last point's row is the one before the last, so its diagonal entry is zero and rows
    // have to be swapped.
    if (!solve_banded(a, b, m, 3, band_of(a, m))) {
        a = a0;
        b = b0;
        if (!solve(a, b, m, 3)) return QF_ERR_BAD_CURVE;
    }
    std::vector<double> poles;
    // The solution rows are the pole positions; weight 1 makes the spline non-rational.
    for (int i = 0; i < m; ++i)
        poles.insert(poles.end(), {b[3 * i], b[3 * i + 1], b[3 * i + 2], 1.0});
    double worst = 0;
    int worst_at = 0;
    // The curve is meant to pass through the points, so this deviation shows the rounding error of
    // the solution rather than a fitting tolerance.
    for (int i = 0; i < n; ++i) {
        double q[3], d[3];
        spline_eval(p + 1, m, kn.data(), poles.data(), u[i], false, q, d);
        double e = std::sqrt((q[0] - pts[i][0]) * (q[0] - pts[i][0]) +
                             (q[1] - pts[i][1]) * (q[1] - pts[i][1]) +
                             (q[2] - pts[i][2]) * (q[2] - pts[i][2]));
        if (e > worst) worst = e, worst_at = i;
    }
    if (max_error) *max_error = worst;
    if (max_index) *max_index = worst_at;
    return QF_MODL_create_spline(m, p + 1, kn.data(), poles.data(), out);
}

} // namespace

extern "C" {

// Merged points do not stop the fit: the spline is created and the warning is returned in place of
// QF_OK. An error from the fit takes precedence over the warning.
int QF_MODL_create_fitted_spline(const QF_MODL_fit_data_t *data, double *max_error,
                                 int *max_error_index, tag_t *spline)
{
    CAD_NEED_SESSION();
    if (!data || !spline || !data->points) return QF_ERR_BAD_ARGUMENT;
    *spline = 0;
    if (max_error) *max_error = 0;
    if (max_error_index) *max_error_index = 0;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        int merged = 0;
        int rc = fit(data, max_error, max_error_index, spline, &merged);
        return rc == QF_OK && merged ? QF_WARN_FIT_POINTS_MERGED : rc;
    });
}

// Repacks the points for fit, so parameters and knots are chosen as for the fitted spline. Only
// the first and last point may carry a slope, and periodic splines are refused.
int QF_CURVE_create_spline_thru_pts(int degree, int periodicity, int num_points,
                                    const QF_CURVE_pt_slope_t *points, tag_t *spline)
{
    CAD_NEED_SESSION();
    if (!points || !spline || num_points < 2 || periodicity != 0) return QF_ERR_BAD_ARGUMENT;
    *spline = 0;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    for (int i = 1; i + 1 < num_points; ++i)
        if (points[i].slope_type != 0) return QF_ERR_BAD_ARGUMENT;
    const bool s0 = points[0].slope_type == 1, s1 = points[num_points - 1].slope_type == 1;
    const int conditions = num_points + (s0 ? 1 : 0) + (s1 ? 1 : 0);
    if (degree < 1) return QF_ERR_DEGREE_TOO_LOW;
    // Four points with one end slope make 5 conditions, so degree 4 is the highest accepted.
    if (degree > conditions - 1) return QF_ERR_DEGREE_TOO_HIGH;
    std::vector<double> xyz(3 * static_cast<size_t>(num_points));
    for (int i = 0; i < num_points; ++i)
        for (int c = 0; c < 3; ++c) xyz[3 * i + c] = points[i].point[c];
    double slopes[6] = {0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        slopes[c] = points[0].slope[c];
        slopes[3 + c] = points[num_points - 1].slope[c];
    }
    QF_MODL_fit_data_t f = {};
    f.points = xyz.data();
    f.num_points = num_points;
    f.degree = degree;
    f.slope_type = s0 && s1 ? 3 : s0 ? 1 : s1 ? 2 : 0;
    f.slopes = f.slope_type ? slopes : nullptr;
    return guard([&] {
        int merged = 0;
        // When the fit succeeds, merged points are not reported here; the caller gets plain QF_OK.
        int rc = fit(&f, nullptr, nullptr, spline, &merged);
        // Points that coincide leave too few conditions for the degree.
        if (rc == QF_ERR_BAD_ARGUMENT && merged) return QF_ERR_DEGREE_TOO_HIGH;
        return rc;
    });
}

// Takes the order in a, the pole count in n and three coordinates per pole. With b equal to 1 the
// first pole is repeated at the end, so the curve closes in position. Without a status pointer
// nothing is created.
void qf5447_(const int *a, const int *b, const int *c, const int *n, const double *poles,
             const double *weights, tag_t *out, int *status)
{
    (void)c;
    if (out) *out = 0;
    if (!status) return;
    if (!a || !b || !n || !poles || !weights || !out) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    *status = guard([&] {
        int count = *n + (*b == 1 ? 1 : 0), k = *a;
        if (*n < 2 || k < 2 || k > count) return QF_ERR_BAD_ARGUMENT;
        std::vector<double> h;
        for (int i = 0; i < count; ++i) {
            // With 4 poles and closing, count is 5 and the fifth pass takes pole 0 again.
            int j = i < *n ? i : 0;
            double w = weights[j];
            // Written as a negation so that a NaN weight is refused as well.
            if (!(w > 0) || !std::isfinite(w)) return QF_ERR_BAD_CURVE;
            // The poles come in as plain points and are stored multiplied by their weight, with
            // the weight as fourth coordinate.
            h.insert(h.end(), {poles[3 * j] * w, poles[3 * j + 1] * w, poles[3 * j + 2] * w, w});
        }
        std::vector<double> kn(k, 0.0);
        int spans = count - k + 1;
        // Six poles of order 4 make 3 spans, so the inner knots are 1/3 and 2/3 and the whole
        // vector has 10 entries.
        for (int i = 1; i < spans; ++i) kn.push_back(static_cast<double>(i) / spans);
        kn.insert(kn.end(), k, 1.0);
        return QF_MODL_create_spline(count, k, kn.data(), h.data(), out);
    });
}

} // extern "C"
