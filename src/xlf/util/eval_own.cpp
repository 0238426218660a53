// The surfaces evaluated here on top of the platform's curve evaluation: extruded, revolved and
// ruled surfaces and offset faces, with the normals of their degenerate places.
#include <math.h>
#include <string.h>

#include "eval_internal.h"
#include "wfi_types.h"
#include "xlf_math.h"

namespace {

// Curve point and derivatives up to order at the normalised parameter s, each derivative
// multiplied by the matching power of t_scale (so they are derivatives in s).
int curve_in_s(const xlfCurve *c, int order, double s, double q[4][3])
{
    double raw[12] = {};
    EV_CURVE p = xlf_eval_platform_curve(c);
    int rc = ev_curve_eval(&p, order, c->t0 + s * c->t_scale, raw);
    double f = 1.0;
    for (int k = 0; k < 4; ++k, f *= c->t_scale)
        for (int i = 0; i < 3; ++i) q[k][i] = k <= order ? raw[3 * k + i] * f : 0.0;
    return rc;
}

double length(const double v[3]) { return sqrt(VEC_DOT_VALUE(v, v)); }

void unit_or_zero(const double n[3], double limit, double out[3])
{
    double len = length(n);
    for (int i = 0; i < 3; ++i) out[i] = len > limit ? n[i] / len : 0.0;
}

// Curve 1's and curve 2's raw first derivatives at u.
void first_derivatives(const XlfRuledData *d, double u, double c1[3], double c2[3])
{
    double q1[4][3], q2[4][3];
    curve_in_s(d->curves[0], 1, u, q1);
    curve_in_s(d->curves[1], 1, u, q2);
    double ts1 = d->curves[0]->t_scale, ts2 = d->curves[1]->t_scale;
    for (int i = 0; i < 3; ++i) {
        c1[i] = ts1 != 0.0 ? q1[1][i] / ts1 : 0.0;
        c2[i] = ts2 != 0.0 ? q2[1][i] / ts2 : 0.0;
    }
}

int ruled_derivs(const XlfRuledData *d, int nu, const double uv[2], EV_DERIVS s)
{
    memset(s, 0, sizeof(EV_DERIVS));
    double q1[4][3], q2[4][3];
    int rc = curve_in_s(d->curves[0], nu, uv[0], q1) | curve_in_s(d->curves[1], nu, uv[0], q2);
    double v = uv[1];
    for (int k = 0; k <= nu; ++k)
        for (int i = 0; i < 3; ++i) {
            s[k][0][i] = (1.0 - v) * q1[k][i] + v * q2[k][i];
            s[k][1][i] = q2[k][i] - q1[k][i];
        }
    return rc;
}

// The normal direction of a ruled surface where Su x Sv is too short.
void ruled_degenerate_normal(const XlfRuledData *d, const double uv[2], EV_DERIVS s, double out[3])
{
    double c1[3], c2[3], n[3];
    double ts1 = d->curves[0]->t_scale, ts2 = d->curves[1]->t_scale;
    first_derivatives(d, uv[0], c1, c2);
    VEC_CROSS(s[1][0], s[0][1], n);
    if (d->curves[0]->type == WFI_TYPE_CAD_POINT) {
        VEC_CROSS(c2, s[0][1], n);
        if (ts2 < 0) VEC_MUL_SCALAR(n, -1.0, n);
    } else if (length(s[0][1]) < 1e-10) {
        VEC_CROSS(c2, c1, n);
        if ((uv[0] - 0.5) * ts1 * ts2 < 0) VEC_MUL_SCALAR(n, -1.0, n);
    } else if (length(n) < 1e-10) {
        // Slightly inside the parameter square the rulings part.
        double moved[2] = {(1 - 1e-8) * uv[0] + 0.5e-8, (1 - 1e-8) * uv[1] + 0.5e-8};
        EV_DERIVS m;
        ruled_derivs(d, 1, moved, m);
        VEC_CROSS(m[1][0], m[0][1], n);
    }
    unit_or_zero(n, 1e-10, out);
}

// The derivatives of the unit normal of a surface from its derivatives (orders up to two),
// for the offset: N[i][j] = d^(i+j) (n / |n|) with n = Su x Sv.
bool unit_normal_derivs(EV_DERIVS s, int order, double N[3][3][3])
{
    double n[3][3][3] = {}; // derivatives of n = Su x Sv, orders i + j <= 2
    double t[3];
    auto add_cross = [&](double *to, const double *a, const double *b, double f) {
        VEC_CROSS(a, b, t);
        for (int c = 0; c < 3; ++c) to[c] += f * t[c];
    };
    // Leibniz over the cross product: d^(i,j) (Su x Sv).
    for (int i = 0; i <= order; ++i)
        for (int j = 0; i + j <= order; ++j)
            for (int a = 0; a <= i; ++a)
                for (int b = 0; b <= j; ++b) {
                    double f = (a == 0 || a == i ? 1.0 : 2.0) * (b == 0 || b == j ? 1.0 : 2.0);
                    add_cross(n[i][j], s[1 + a][b], s[i - a][1 + j - b], f);
                }
    double L2 = VEC_DOT_VALUE(n[0][0], n[0][0]);
    if (L2 < 1e-10) return false;
    double L = sqrt(L2);
    memset(N, 0, sizeof(double) * 27);
    for (int c = 0; c < 3; ++c) N[0][0][c] = n[0][0][c] / L;
    if (order < 1) return true;
    double du = VEC_DOT_VALUE(n[0][0], n[1][0]), dv = VEC_DOT_VALUE(n[0][0], n[0][1]);
    for (int c = 0; c < 3; ++c) {
        N[1][0][c] = n[1][0][c] / L - n[0][0][c] * du / (L2 * L);
        N[0][1][c] = n[0][1][c] / L - n[0][0][c] * dv / (L2 * L);
    }
    if (order < 2) return true;
    // Second derivatives of n / |n|: with a, b the two directions of differentiation,
    // (n/L)_ab = n_ab/L - (n_a n.n_b + n_b n.n_a)/L^3 - n (n_a.n_b + n.n_ab)/L^3 + 3 n (n.n_a)(n.n_b)/L^5.
    struct Pair {
        int i, j;
        const double *na, *nb;
    } pairs[3] = {{2, 0, n[1][0], n[1][0]}, {1, 1, n[1][0], n[0][1]}, {0, 2, n[0][1], n[0][1]}};
    for (const Pair &p : pairs) {
        const double *nab = n[p.i][p.j];
        double ea = VEC_DOT_VALUE(n[0][0], p.na), eb = VEC_DOT_VALUE(n[0][0], p.nb);
        double k = (VEC_DOT_VALUE(p.na, p.nb) + VEC_DOT_VALUE(n[0][0], nab)) / (L2 * L);
        for (int c = 0; c < 3; ++c)
            N[p.i][p.j][c] = nab[c] / L - (p.na[c] * eb + p.nb[c] * ea) / (L2 * L) -
                             n[0][0][c] * k + 3.0 * n[0][0][c] * ea * eb / (L2 * L2 * L);
    }
    return true;
}

// The offset of the inner derivatives by distance along the unit normal (orders up to two);
// false where the inner normal vanishes (the inner derivatives are then kept).
bool offset_derivs(EV_DERIVS inner, int order, double distance, EV_DERIVS out)
{
    memcpy(out, inner, sizeof(EV_DERIVS));
    double N[3][3][3];
    if (!unit_normal_derivs(inner, order, N)) return false;
    for (int i = 0; i <= order; ++i)
        for (int j = 0; i + j <= order; ++j)
            for (int c = 0; c < 3; ++c) out[i][j][c] = inner[i][j][c] + distance * N[i][j][c];
    return true;
}

// Inner derivatives as a table, from its slots evaluated with the flags of every order up to
// order + 1.
int inner_derivs(xlfSurf *inner, int order, const double uv[2], EV_DERIVS s)
{
    static const int flags_of_order[4] = {
        0, EV_SU | EV_SV, EV_SU | EV_SV | EV_SUU | EV_SUV | EV_SVV, 0x3FF & ~EV_NORMAL};
    double out[3 * EV_SLOTS] = {};
    int rc = xlfSurfEvaluate(inner, flags_of_order[order + 1 > 3 ? 3 : order + 1], uv, out);
    static const int slot[4][4] = {{0, 2, 6, 10}, {1, 5, 9, -1}, {4, 8, -1, -1}, {7, -1, -1, -1}};
    memset(s, 0, sizeof(EV_DERIVS));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; i + j < 4; ++j)
            if (slot[i][j] >= 0) memcpy(s[i][j], out + 3 * slot[i][j], sizeof(double) * 3);
    return rc;
}

} // namespace

int xlf_eval_extruded(const XlfExtrudedData *d, int flags, const double uv[2], double *out)
{
    EV_DERIVS s;
    memset(s, 0, sizeof s);
    int nu = 0, nv = 0;
    ev_orders_needed(flags, &nu, &nv);
    double q[4][3];
    int rc = curve_in_s(d->directrix, nu, uv[0], q);
    for (int i = 0; i < 3; ++i) {
        s[0][0][i] = q[0][i] + uv[1] * d->vector[i];
        s[0][1][i] = d->vector[i];
        for (int k = 1; k <= nu; ++k) s[k][0][i] = q[k][i];
    }
    ev_fill_slots(s, flags, EQ_ask_length_tolerance(), out);
    return rc;
}

int xlf_eval_revolved(const XlfRevolvedData *d, int flags, const double uv[2], double *out)
{
    EV_DERIVS s;
    int nu = 0, nv = 0;
    ev_orders_needed(flags, &nu, &nv);
    int rc = ev_revolve_derivs((const EV_REVOLVE *)d->platform, nu, nv, uv, s);
    double tol = EQ_ask_length_tolerance();
    ev_fill_slots(s, flags, tol, out);
    double n[3];
    VEC_CROSS(s[1][0], s[0][1], n);
    if ((flags & EV_NORMAL) && !(length(n) > tol)) {
        // The profile meets the axis: the normal from the profile's tangent and the axis.
        double m[3], k[3];
        VEC_CROSS(s[1][0], d->axis, m);
        if (uv[0] > 0.5) VEC_MUL_SCALAR(m, -1.0, m);
        VEC_CROSS(m, s[1][0], k);
        if (length(k) < 1e-10)
            memcpy(out + 9, d->axis, sizeof(double) * 3);
        else
            unit_or_zero(k, 0.0, out + 9);
    }
    return rc;
}

int xlf_eval_ruled(const XlfRuledData *d, int flags, const double uv[2], double *out)
{
    EV_DERIVS s;
    int nu = 0, nv = 0;
    ev_orders_needed(flags, &nu, &nv);
    int rc = ruled_derivs(d, nu < 1 && (flags & EV_NORMAL) ? 1 : nu, uv, s);
    double tol = EQ_ask_length_tolerance();
    ev_fill_slots(s, flags, tol, out);
    double n[3];
    VEC_CROSS(s[1][0], s[0][1], n);
    if ((flags & EV_NORMAL) && !(length(n) > tol)) ruled_degenerate_normal(d, uv, s, out + 9);
    return rc;
}

int xlf_eval_offset(const XlfOffsetData *d, int flags, const double uv[2], double *out)
{
    int nu = 0, nv = 0;
    ev_orders_needed(flags, &nu, &nv);
    int order = nu > nv ? nu : nv;
    if (order > 2) order = 2; // third derivatives of an offset are not produced
    if (order < 1 && (flags & (EV_NORMAL | EV_CROSS))) order = 1;
    EV_DERIVS inner, s;
    int rc = inner_derivs(d->inner, order, uv, inner);
    bool normal_ok = offset_derivs(inner, order, d->distance, s);
    // A vanishing first derivative is taken a little inside the face, toward the middle of the
    // range of the other parameter; the point and the good derivatives stay.
    double moved[2] = {uv[0], uv[1]};
    const double *ur = d->inner->u_range, *vr = d->inner->v_range;
    for (int attempt = 1; attempt < 4; ++attempt) {
        bool bad_u = VEC_DOT_VALUE(s[1][0], s[1][0]) < 1e-20 || !normal_ok;
        bool bad_v = VEC_DOT_VALUE(s[0][1], s[0][1]) < 1e-20;
        if (!bad_u && !bad_v) break;
        if (bad_v) moved[0] += (moved[0] < 0.5 * (ur[0] + ur[1]) ? 1e-4 : -1e-4);
        if (bad_u) moved[1] += (moved[1] < 0.5 * (vr[0] + vr[1]) ? 1e-4 : -1e-4);
        EV_DERIVS again_inner, again;
        inner_derivs(d->inner, order, moved, again_inner);
        offset_derivs(again_inner, order, d->distance, again);
        if (bad_u) memcpy(s[1][0], again[1][0], sizeof(double) * 3);
        normal_ok = true; // a normal that vanishes is sought once
        if (bad_v) memcpy(s[0][1], again[0][1], sizeof(double) * 3);
    }
    memset(s[3], 0, sizeof s[3]);
    for (int i = 0; i < 3; ++i) memset(s[i][3 - i], 0, sizeof(double) * 3);
    ev_fill_slots(s, flags, 0.00001, out);
    return rc;
}
