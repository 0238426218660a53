// Surface evaluators of the CAD foundation: surfaces of revolution (cones and spheres from a
// line or an arc), bounded planes, three-curve surfaces and rational B-surfaces, with
// derivatives up to third order turned into the slots the caller's flags ask for.
#include <cmath>
#include <cstring>
#include <vector>

#include "cadapi/ev.h"
#include "ev_internal.h"
#include "kvkernel/vk.h"

namespace {

// Evaluates surfaces into a table s[i][j] of partial derivatives, i times in u and j times in v,
// then packs the requested entries into a flat output array. A create call checks its input and
// returns a new record through a void pointer; an evaluator takes that pointer back, gets its
// orders from ev_orders_needed, fills the table and passes it to ev_fill_slots. Records made from
// curves keep only references, so the curve data must outlive them. Calls with a status return 0
// on success.
void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void clear(EV_DERIVS s) { std::memset(s, 0, sizeof(EV_DERIVS)); }

// d^j/dv^j of the turn of x by v about the unit axis a: (x.a) a + sin v (a x x) + cos v (x - (x.a) a).
void turn(const double a[3], double v, int j, const double x[3], double out[3])
{
    double ax[3], along = dot(x, a);
    cross(a, x, ax);
    // Derivatives of sine and cosine repeat every four steps: odd orders swap the two functions
    // and these tables carry the signs. For j = 1 the result is cos v (a x x) - sin v (x - (x.a)
    // a).
    static const int sin_sign[4] = {1, 1, -1, -1}, cos_sign[4] = {1, -1, -1, 1};
    double sv = (j % 2 == 0) ? std::sin(v) : std::cos(v),
           cv = (j % 2 == 0) ? std::cos(v) : std::sin(v);
    // The part along the axis does not depend on v, so it counts for the position and drops out of
    // the derivatives.
    for (int c = 0; c < 3; ++c)
        out[c] = (j == 0 ? along * a[c] : 0.0) + sin_sign[j % 4] * sv * ax[c] +
                 cos_sign[j % 4] * cv * (x[c] - along * a[c]);
}

// A copy of a curve reference (the caller keeps the curve's data).
bool copy_curve(const EV_CURVE *from, EV_CURVE *to)
{
    if (!from || !from->data) return false;
    *to = *from;
    return true;
}

struct Plane {
    double origin[3], x[3], y[3];
    double scale;
};

struct ThreeCurves {
    EV_CURVE curves[3];
};

// Poles are four doubles each, (wx, wy, wz, w) with the weight already multiplied in, and run
// fastest along u.
struct BSurface {
    int u_order, v_order, nu, nv, u_closed, v_closed;
    std::vector<double> poles, u_knots, v_knots;
};

// Basis derivatives of one direction at u, up to nd: ders[k * order + j] for the poles
// span - order + 1 + j.
void direction_basis(const std::vector<double> &knots, int order, int span, double u, int nd,
                     std::vector<double> &ders)
{
    int p = order - 1;
    std::vector<double> scratch(ev_basis_scratch(p, nd));
    ders.assign((size_t)(nd + 1) * (p + 1), 0.0);
    ev_basis_derivs(knots.data(), span, p, u, nd, ders.data(), scratch.data());
}

// Sums the homogeneous poles over the knot span that holds (u, v), then removes the weight with
// the quotient rule. Parameters outside the knot range are clamped by ev_find_span.
int bsurface_derivs(const BSurface *b, int nu_d, int nv_d, const double uv[2], EV_DERIVS s)
{
    clear(s);
    double u = uv[0], v = uv[1];
    int pu = b->u_order - 1, pv = b->v_order - 1;
    int su = ev_find_span(b->u_knots.data(), b->nu, pu, &u);
    int sv = ev_find_span(b->v_knots.data(), b->nv, pv, &v);
    // Basis derivatives above the degree are zero, so they are skipped and stay zero in A. The
    // surface can still have such derivatives, through the division by a varying weight.
    int du = nu_d < pu ? nu_d : pu, dv = nv_d < pv ? nv_d : pv;
    std::vector<double> Nu, Nv;
    direction_basis(b->u_knots, b->u_order, su, u, du, Nu);
    direction_basis(b->v_knots, b->v_order, sv, v, dv, Nv);
    double A[4][4][4] = {}; // homogeneous derivatives
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l <= dv; ++l)
            for (int i = 0; i <= pu; ++i)
                for (int j = 0; j <= pv; ++j) {
                    // The span uses poles su - pu to su and sv - pv to sv. With nu = 6, pu = pv =
                    // 3, su = 4, sv = 3, i = 0 and j = 1 the offset is 4 * (1 * 6 + 1) = 28.
                    const double *pole =
                        &b->poles[4 * ((size_t)(sv - pv + j) * b->nu + (su - pu + i))];
                    double f = Nu[k * (pu + 1) + i] * Nv[l * (pv + 1) + j];
                    for (int c = 0; c < 4; ++c) A[k][l][c] += f * pole[c];
                }
    double w = A[0][0][3];
    if (w == 0.0) return 1;
    // S^(k,l) = (A^(k,l) - sum of the lower terms weighted by the weight's derivatives) / w.
    for (int k = 0; k <= nu_d && k <= 3; ++k)
        for (int l = 0; l <= nv_d && l <= 3; ++l)
            for (int c = 0; c < 3; ++c) {
                // Lower orders are read back from s, so k and l must rise. For k = 1, l = 0 this
                // is (A_u - w_u S) / w; the values 6, 1, 2 and 2 give 2.
                double v2 = A[k][l][c];
                for (int j = 1; j <= l; ++j) v2 -= ev_binomial(l, j) * A[0][j][3] * s[k][l - j][c];
                for (int i = 1; i <= k; ++i) {
                    v2 -= ev_binomial(k, i) * A[i][0][3] * s[k - i][l][c];
                    double v3 = 0.0;
                    for (int j = 1; j <= l; ++j)
                        v3 += ev_binomial(l, j) * A[i][j][3] * s[k - i][l - j][c];
                    v2 -= ev_binomial(k, i) * v3;
                }
                s[k][l][c] = v2 / w;
            }
    return 0;
}

} // namespace

extern "C" {

// Gives the highest order each direction needs over all flags set, so the tests run from high to
// low. EV_SUV with EV_SVV gives u = 1 and v = 2. Either pointer may be null.
void ev_orders_needed(int flags, int *u_order, int *v_order)
{
    int u = 0, v = 0;
    if (flags & EV_SUUU)
        u = 3;
    else if (flags & (EV_SUU | EV_SUUV))
        u = 2;
    else if (flags & (EV_SU | EV_NORMAL | EV_SUV | EV_SUVV | EV_CROSS))
        u = 1;
    if (flags & EV_SVVV)
        v = 3;
    else if (flags & (EV_SVV | EV_SUVV))
        v = 2;
    else if (flags & (EV_SV | EV_NORMAL | EV_SUV | EV_SUUV | EV_CROSS))
        v = 1;
    if (u_order) *u_order = u;
    if (v_order) *v_order = v;
}

// Slots are three doubles wide. The position goes to slot 0 whatever the flags are, and slots not
// asked for are left untouched. EV_CROSS writes slot 11, so out then needs 36 doubles.
void ev_fill_slots(EV_DERIVS s, int flags, double tolerance, double *out)
{
    static const struct {
        int flag, slot, i, j;
    } table[] = {{EV_SU, 1, 1, 0},    {EV_SV, 2, 0, 1},    {EV_SUU, 4, 2, 0},  {EV_SUV, 5, 1, 1},
                 {EV_SVV, 6, 0, 2},   {EV_SUUU, 7, 3, 0},  {EV_SUUV, 8, 2, 1}, {EV_SUVV, 9, 1, 2},
                 {EV_SVVV, 10, 0, 3}, {EV_CROSS, 1, 1, 0}, {EV_CROSS, 2, 0, 1}};
    std::memcpy(out, s[0][0], sizeof(double) * 3);
    for (const auto &e : table)
        if (flags & e.flag) std::memcpy(out + 3 * e.slot, s[e.i][e.j], sizeof(double) * 3);
    double n[3];
    cross(s[1][0], s[0][1], n);
    if (flags & EV_CROSS) std::memcpy(out + 3 * 11, n, sizeof n);
    if (flags & EV_NORMAL) {
        double len = std::sqrt(dot(n, n));
        // Where the derivatives are parallel or vanish, as at the apex of a cone, there is no
        // direction to normalise and the normal is given as zero.
        for (int c = 0; c < 3; ++c) out[9 + c] = len > tolerance ? n[c] / len : 0.0;
    }
}

int ev19p0(const EV_CURVE *profile, const double a[3], const double b[3], const double angles[2],
           void **data)
{
    if (!data) return 1;
    *data = nullptr;
    if (!a || !b) return 1;
    EV_REVOLVE *r = static_cast<EV_REVOLVE *>(evallz(sizeof(EV_REVOLVE)));
    if (!r) return 1;
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, len = std::sqrt(dot(d, d));
    if (!copy_curve(profile, &r->profile) || len == 0.0) {
        evfree(r);
        return 1;
    }
    for (int c = 0; c < 3; ++c) {
        r->point[c] = a[c];
        r->axis[c] = d[c] / len;
    }
    if (angles) {
        r->angles[0] = angles[0];
        r->angles[1] = angles[1];
    }
    *data = r;
    return 0;
}

// Turns the profile's position and derivatives by v radians about the axis. Orders may not exceed
// 3, because q holds a position and three derivatives.
int ev_revolve_derivs(const EV_REVOLVE *r, int u_order, int v_order, const double uv[2],
                      EV_DERIVS s)
{
    clear(s);
    if (!r) return 1;
    double q[12] = {};
    const EV_CURVE &c = r->profile;
    // u maps to the curve parameter t0 + u * t_scale, so the chain rule multiplies derivative i by
    // t_scale to the power i, kept in f. With t_scale = 2 the third derivative is multiplied by 8.
    int rc = ev_curve_eval(&c, u_order, c.t0 + uv[0] * c.t_scale, q);
    double d[3] = {q[0] - r->point[0], q[1] - r->point[1], q[2] - r->point[2]};
    double f = 1.0;
    for (int i = 0; i <= u_order; ++i, f *= c.t_scale) {
        double x[3] = {q[3 * i] * f, q[3 * i + 1] * f, q[3 * i + 2] * f};
        // turn works about an axis through the origin, so the position is taken relative to the
        // axis point, which is added back afterwards; derivatives need no shift.
        if (i == 0) std::memcpy(x, d, sizeof d);
        for (int j = 0; j <= v_order; ++j) {
            turn(r->axis, uv[1], j, x, s[i][j]);
            if (i == 0 && j == 0)
                for (int k = 0; k < 3; ++k) s[0][0][k] += r->point[k];
        }
    }
    return rc;
}

void ev1950(void *data) { evfree(data); }

static int revolve_eval(const void *data, int flags, const double uv[2], double *out)
{
    EV_DERIVS s;
    int nu = 0, nv = 0;
    ev_orders_needed(flags, &nu, &nv);
    // A null record yields a cleared table and the code 1, so out still receives zeros for the
    // slots asked for.
    int rc = ev_revolve_derivs(static_cast<const EV_REVOLVE *>(data), nu, nv, uv, s);
    ev_fill_slots(s, flags, EQ_ask_length_tolerance(), out);
    return rc;
}

int ev17p0(const EV_CURVE *line, const double a[3], const double b[3], const double angles[2],
           void **data)
{
    if (!line || line->type != 30) return 1;
    return ev19p0(line, a, b, angles, data);
}
int ev1700(const void *data, int flags, const double uv[2], double *out)
{
    return revolve_eval(data, flags, uv, out);
}
void ev1750(void *data) { evfree(data); }

int ev18p0(const EV_CURVE *arc, const double a[3], const double b[3], const double angles[2],
           void **data)
{
    if (!arc || arc->type != 50) return 1;
    return ev19p0(arc, a, b, angles, data);
}
int ev1800(const void *data, int flags, const double uv[2], double *out)
{
    return revolve_eval(data, flags, uv, out);
}
void ev1850(void *data) { evfree(data); }

int ev20p0(const double vector[3], const double range[2], void **data)
{
    if (!data) return 1;
    *data = nullptr;
    if (!vector) return 1;
    EV_EXTRUDE *e = static_cast<EV_EXTRUDE *>(evallz(sizeof(EV_EXTRUDE)));
    if (!e) return 1;
    std::memcpy(e->vector, vector, sizeof e->vector);
    if (range) std::memcpy(e->range, range, sizeof e->range);
    *data = e;
    return 0;
}

int ev21p0(int code, void **data)
{
    if (!data) return 1;
    EV_RULED *r = static_cast<EV_RULED *>(evallz(sizeof(EV_RULED)));
    *data = r;
    if (!r) return 1;
    r->code = code;
    return 0;
}

int ev22p0(const double matrix[9], const double origin[3], double scale, void **data)
{
    if (!data) return 1;
    *data = nullptr;
    if (!origin) return 1;
    Plane *p = static_cast<Plane *>(evallz(sizeof(Plane)));
    if (!p) return 1;
    static const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The first two rows of the matrix become the plane's axes; the third is not read.
    const double *m = matrix ? matrix : unit;
    std::memcpy(p->origin, origin, sizeof p->origin);
    std::memcpy(p->x, m, sizeof p->x);
    std::memcpy(p->y, m + 3, sizeof p->y);
    // A scale of zero is taken as 1, since it would collapse the plane to one point.
    p->scale = scale != 0.0 ? scale : 1.0;
    *data = p;
    return 0;
}

int ev2200(const void *data, int flags, const double uv[2], double *out)
{
    EV_DERIVS s;
    clear(s);
    const Plane *p = static_cast<const Plane *>(data);
    if (!p) {
        ev_fill_slots(s, flags, 0.0, out);
        return 1;
    }
    // The scale applies to the origin too: with scale 2, origin 1, x 1 and u = 3 along one
    // coordinate, the point is 2 * (1 + 3) = 8.
    for (int c = 0; c < 3; ++c) {
        s[0][0][c] = p->scale * (p->origin[c] + uv[0] * p->x[c] + uv[1] * p->y[c]);
        s[1][0][c] = p->scale * p->x[c];
        s[0][1][c] = p->scale * p->y[c];
    }
    ev_fill_slots(s, flags, EQ_ask_length_tolerance(), out);
    return 0;
}

void ev2250(void *data) { evfree(data); }

int ev23p0(const EV_CURVE curves[3], void **data)
{
    if (!data) return 1;
    *data = nullptr;
    if (!curves) return 1;
    ThreeCurves *t = static_cast<ThreeCurves *>(evallz(sizeof(ThreeCurves)));
    if (!t) return 1;
    for (int i = 0; i < 3; ++i)
        if (!copy_curve(&curves[i], &t->curves[i])) {
            evfree(t);
            return 1;
        }
    *data = t;
    return 0;
}

int ev2300(const void *data, int flags, const double uv[2], double *out)
{
    EV_DERIVS s;
    clear(s);
    const ThreeCurves *t = static_cast<const ThreeCurves *>(data);
    int nu = 0, nv = 0, rc = t ? 0 : 1;
    ev_orders_needed(flags, &nu, &nv);
    if (t) {
        // Quadratic Lagrange weights of v through 0, 1/2 and 1, and their derivatives.
        double v = uv[1];
        // Each row belongs to one curve; its columns are the weight and its first and second
        // derivatives. The weights add up to 1: at v = 0.25 they are 0.375, 0.75 and -0.125.
        double L[3][3] = {{(1 - v) * (1 - 2 * v), 4 * v - 3, 4},
                          {4 * v * (1 - v), 4 - 8 * v, -8},
                          {v * (2 * v - 1), 4 * v - 1, 4}};
        int order[3] = {0, 2, 1}; // first curve at v = 0, third at 1/2, second at 1
        for (int w = 0; w < 3; ++w) {
            const EV_CURVE &c = t->curves[order[w]];
            double q[12] = {};
            rc |= ev_curve_eval(&c, nu, c.t0 + uv[0] * c.t_scale, q);
            double f = 1.0;
            // A quadratic has no third derivative in v, so j stops at 2 and s[i][3] stays zero.
            for (int i = 0; i <= nu; ++i, f *= c.t_scale)
                for (int j = 0; j <= nv && j <= 2; ++j)
                    for (int k = 0; k < 3; ++k) s[i][j][k] += L[w][j] * f * q[3 * i + k];
        }
    }
    ev_fill_slots(s, flags, EQ_ask_length_tolerance(), out);
    return rc;
}

void ev2350(void *data) { evfree(data); }

int ev43p0(int u_order, int v_order, int nu, int nv, int u_closed, int v_closed,
           const double *poles, const double *u_knots, const double *v_knots, void **data)
{
    if (!data) return 1;
    *data = nullptr;
    if (u_order < 1 || v_order < 1 || nu < u_order || nv < v_order || !poles || !u_knots ||
        !v_knots)
        return 1;
    BSurface *b = new (std::nothrow) BSurface;
    if (!b) return 1;
    b->u_order = u_order;
    b->v_order = v_order;
    b->nu = nu;
    b->nv = nv;
    b->u_closed = u_closed;
    b->v_closed = v_closed;
    // Poles and knots are copied, so the caller may free its arrays. A direction needs as many
    // knots as poles plus order: 6 poles of order 4 take 10.
    b->poles.assign(poles, poles + 4 * (size_t)nu * nv);
    b->u_knots.assign(u_knots, u_knots + nu + u_order);
    b->v_knots.assign(v_knots, v_knots + nv + v_order);
    *data = b;
    return 0;
}

int ev4300(const void *data, int flags, const double uv[2], double *out)
{
    EV_DERIVS s;
    clear(s);
    int nu = 0, nv = 0, rc = 1;
    ev_orders_needed(flags, &nu, &nv);
    if (data) rc = bsurface_derivs(static_cast<const BSurface *>(data), nu, nv, uv, s);
    ev_fill_slots(s, flags, EQ_ask_length_tolerance(), out);
    return rc;
}

// This record comes from new and owns vectors, so it needs delete with its real type rather than
// evfree.
void ev4350(void *data) { delete static_cast<BSurface *>(data); }

int ev_kernel_surface_point(int32_t surface, double u, double v, double point[3])
{
    return VK_SURF_eval(surface, u, v, 0, 0, point);
}

} // extern "C"
