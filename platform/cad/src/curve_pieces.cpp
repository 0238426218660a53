// Curve services of the face readers: the point and tangent of a curve at a normalised
// parameter, the CAD math library's angle order test, and the trimmed piece of a spline (knot
// insertion up to full multiplicity at both ends of the piece).
#include <cmath>
#include <cstring>

#include "cadapi/faces.h"
#include "model.h"
#include "spline_math.h"

using namespace cad;

namespace {

// Inserts the knot u once (Boehm's rule on homogeneous poles).
void insert_knot(SplineData &s, double u)
{
    const int p = s.order - 1, n = s.num_poles();
    int k = p;
    while (k < n - 1 && s.knots[k + 1] <= u) ++k;
    std::vector<double> poles((n + 1) * 4);
    for (int i = 0; i <= n; ++i) {
        for (int c = 0; c < 4; ++c) {
            if (i <= k - p) {
                poles[i * 4 + c] = s.poles[i * 4 + c];
            } else if (i > k) {
                poles[i * 4 + c] = s.poles[(i - 1) * 4 + c];
            } else {
                const double span = s.knots[i + p] - s.knots[i];
                const double a = span > 0 ? (u - s.knots[i]) / span : 0;
                poles[i * 4 + c] = a * s.poles[i * 4 + c] + (1 - a) * s.poles[(i - 1) * 4 + c];
            }
        }
    }
    s.knots.insert(s.knots.begin() + k + 1, u);
    s.poles = std::move(poles);
}

int multiplicity(const SplineData &s, double u)
{
    int m = 0;
    for (double k : s.knots) m += std::fabs(k - u) <= 1e-12;
    return m;
}

} // namespace

// The piece of the spline between u0 and u1 (within its knot range): its data in *piece.
bool cad::spline_piece(SplineData s, double u0, double u1, SplineData *piece)
{
    for (double u : {u0, u1})
        while (multiplicity(s, u) < s.order) insert_knot(s, u);
    int first = -1, last = -1;
    for (int i = 0; i < (int)s.knots.size(); ++i) {
        if (first < 0 && std::fabs(s.knots[i] - u0) <= 1e-12) first = i;
        if (std::fabs(s.knots[i] - u1) <= 1e-12) last = i;
    }
    if (first < 0 || last < 0 || last - first < s.order) return false;
    piece->order = s.order;
    piece->knots.assign(s.knots.begin() + first, s.knots.begin() + last + 1);
    const int n = last + 1 - first - s.order;
    piece->poles.assign(s.poles.begin() + first * 4, s.poles.begin() + (first + n) * 4);
    return true;
}

extern "C" {

int QF_MODL_ask_curve_props(tag_t curve, double parameter, double point[3], double tangent[3])
{
    if (!point || !tangent) return QF_ERR_BAD_ARGUMENT;
    double d[3] = {0, 0, 0};
    int rc = QF_MODL_evaluate_curve(curve, parameter, 1, point, d);
    if (rc) return rc;
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int c = 0; c < 3; ++c) tangent[c] = len > 0 ? d[c] / len : 0;
    return QF_OK;
}

int h807_(const double *a, const double *b, const int *mode, const int *)
{
    if (!a || !b) return 0;
    const double tol = 1e-10;
    if (mode && *mode == 1) return *a >= *b - tol ? 1 : 0;
    return *a > *b + tol ? 1 : 0;
}

void k0991_(const tag_t *spline, const double *t0, const double *t1, tag_t *piece, int *ifail)
{
    int rc = QF_ERR_BAD_ARGUMENT;
    if (spline && t0 && t1 && piece) {
        *piece = 0;
        rc = guard([&] {
            Object *o = find_object(*spline, QF_spline_type);
            if (!o) return QF_ERR_BAD_TAG;
            const double a = o->spline.start, b = o->spline.end;
            double u0 = a + (b - a) * *t0, u1 = a + (b - a) * *t1;
            if (!(u1 > u0) || u0 < a - 1e-12 || u1 > b + 1e-12) return QF_ERR_BAD_ARGUMENT;
            SplineData s{o->spline.order, o->spline.knots, o->spline.poles}, out;
            if (!spline_piece(s, u0, u1, &out)) return QF_ERR_BAD_CURVE;
            return QF_MODL_create_spline(out.num_poles(), out.order, out.knots.data(),
                                         out.poles.data(), piece);
        });
    }
    if (ifail) *ifail = rc;
}

} // extern "C"
