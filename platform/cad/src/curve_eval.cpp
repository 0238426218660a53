// Evaluation of CAD curves: lines, arcs, conics in the frame of their matrix, and rational
// B-splines over homogeneous poles, at a parameter of their own or a normalised one.
#include <cmath>
#include <cstring>
#include <vector>

#include "model.h"

using namespace cad;

namespace {

// B-spline basis values N[0..k-1] and first derivatives D[0..k-1] of order k at u, for the
// span s with knots[s] <= u < knots[s+1] (the standard triangular recursion).
void basis(const std::vector<double>& kn, int s, int k, double u, double* N, double* D) {
  std::vector<double> left(k), right(k);
  std::vector<std::vector<double>> ndu(k, std::vector<double>(k, 0.0));
  ndu[0][0] = 1.0;
  for (int j = 1; j < k; ++j) {
    left[j] = u - kn[s + 1 - j];
    right[j] = kn[s + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];  // lower triangle: knot differences
      double t = ndu[r][j - 1] / ndu[j][r];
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
  // First derivative from the basis of order k - 1.
  for (int r = 0; r < k; ++r) {
    double d = 0.0;
    if (r >= 1) d += ndu[r - 1][k - 2] / ndu[k - 1][r - 1];
    if (r <= k - 2) d -= ndu[r][k - 2] / ndu[k - 1][r];
    D[r] = (k - 1) * d;
  }
}

void spline_at(const Spline& sp, double u, double p[3], double d[3]) {
  int k = sp.order, n = static_cast<int>(sp.poles.size() / 4);
  const std::vector<double>& kn = sp.knots;
  double lo = kn[k - 1], hi = kn[n];
  u = std::fmin(std::fmax(u, lo), hi);
  int s = k - 1;
  while (s < n - 1 && u >= kn[s + 1]) ++s;
  std::vector<double> N(k), D(k);
  basis(kn, s, k, u, N.data(), D.data());
  double A[4] = {0, 0, 0, 0}, Ad[4] = {0, 0, 0, 0};
  for (int r = 0; r < k; ++r) {
    const double* h = &sp.poles[4 * (s - k + 1 + r)];
    for (int c = 0; c < 4; ++c) {
      A[c] += N[r] * h[c];
      Ad[c] += D[r] * h[c];
    }
  }
  for (int c = 0; c < 3; ++c) {
    p[c] = A[c] / A[3];
    d[c] = (Ad[c] - Ad[3] * p[c]) / A[3];
  }
}

// Point and derivative in the frame of a matrix, taken to absolute coordinates.
void placed(const Object* mx, const double lp[3], const double ld[3], double p[3], double d[3]) {
  to_abs(mx->m, lp, p);
  to_abs(mx->m, ld, d);
}

// The curve's own parameter range.
void own_range(const Object* o, double* a, double* b) {
  switch (o->type) {
    case QF_line_type: *a = 0; *b = 1; break;
    case QF_circle_type: *a = o->arc.start; *b = o->arc.end; break;
    case QF_conic_type: *a = o->conic.start; *b = o->conic.end; break;
    default: *a = o->spline.start; *b = o->spline.end; break;
  }
}

int evaluate(tag_t curve, double t, double p[3], double d[3]) {
  Object* o = find_object(curve);
  if (!o) return QF_ERR_BAD_TAG;
  if (!std::isfinite(t)) return QF_ERR_BAD_ARGUMENT;
  switch (o->type) {
    case QF_line_type:
      for (int c = 0; c < 3; ++c) {
        d[c] = o->q[c] - o->p[c];
        p[c] = o->p[c] + t * d[c];
      }
      return QF_OK;
    case QF_circle_type: {
      Object* mx = find_object(o->matrix, QF_matrix_type);
      if (!mx) return QF_ERR_BAD_CURVE;
      double r = o->arc.radius;
      double lp[3] = {o->arc.center[0] + r * std::cos(t), o->arc.center[1] + r * std::sin(t), o->arc.center[2]};
      double ld[3] = {-r * std::sin(t), r * std::cos(t), 0};
      placed(mx, lp, ld, p, d);
      return QF_OK;
    }
    case QF_conic_type: {
      Object* mx = find_object(o->matrix, QF_matrix_type);
      if (!mx) return QF_ERR_BAD_CURVE;
      const Conic& c = o->conic;
      double X, Y, dX, dY;
      if (c.kind == QF_CONIC_ELLIPSE) {
        X = c.k1 * std::cos(t); Y = c.k2 * std::sin(t); dX = -c.k1 * std::sin(t); dY = c.k2 * std::cos(t);
      } else if (c.kind == QF_CONIC_HYPERBOLA) {
        X = c.k1 * std::cosh(t); Y = c.k2 * std::sinh(t); dX = c.k1 * std::sinh(t); dY = c.k2 * std::cosh(t);
      } else {
        X = c.k1 * t * t; Y = 2 * c.k1 * t; dX = 2 * c.k1 * t; dY = 2 * c.k1;
      }
      double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
      double lp[3] = {c.center[0] + X * cs - Y * sn, c.center[1] + X * sn + Y * cs, c.center[2]};
      double ld[3] = {dX * cs - dY * sn, dX * sn + dY * cs, 0};
      placed(mx, lp, ld, p, d);
      return QF_OK;
    }
    case QF_spline_type:
      spline_at(o->spline, t, p, d);
      return QF_OK;
    default:
      return QF_ERR_WRONG_TYPE;
  }
}

}  // namespace

extern "C" {

int QF_CURVE_evaluate_curve(tag_t curve, double parameter, int n_derivatives, double* result) {
  CAD_NEED_SESSION();
  if (!result || n_derivatives < 0 || n_derivatives > 1) return QF_ERR_BAD_ARGUMENT;
  return guard([&] {
    double p[3], d[3];
    int rc = evaluate(curve, parameter, p, d);
    if (rc) return rc;
    std::memcpy(result, p, sizeof p);
    if (n_derivatives == 1) std::memcpy(result + 3, d, sizeof d);
    return QF_OK;
  });
}

int QF_MODL_evaluate_curve(tag_t curve, double parameter, int n_derivatives, double point[3], double derivative[3]) {
  CAD_NEED_SESSION();
  if (!point || n_derivatives < 0 || n_derivatives > 1 || (n_derivatives == 1 && !derivative))
    return QF_ERR_BAD_ARGUMENT;
  return guard([&] {
    Object* o = find_object(curve);
    if (!o) return QF_ERR_BAD_TAG;
    double a = 0, b = 1;
    own_range(o, &a, &b);
    double p[3], d[3];
    int rc = evaluate(curve, a + parameter * (b - a), p, d);
    if (rc) return rc;
    std::memcpy(point, p, sizeof p);
    if (n_derivatives == 1)
      for (int c = 0; c < 3; ++c) derivative[c] = d[c] * (b - a);
    return QF_OK;
  });
}

}  // extern "C"
