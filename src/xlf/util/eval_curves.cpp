// Curve evaluators: the data of each neutral curve type gathered into the platform's set-up,
// with the parameter mapping of the curve, and evaluation and release by type.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "cadapi/ev.h"
#include "eval_internal.h"
#include "xlf_eval.h"
#include "xlfui_message.h"
#include "wfi_types.h"

namespace {

// Turns a curve entity into a block of evaluator data plus a parameter start and scale, then
// evaluates or releases it according to its type. Creation picks a builder by type, and each
// builder reads the entity's elements and returns null if a needed one is absent. Arcs and conics
// also set the parameter start and scale, while the other types keep the defaults. Evaluation
// passes these values to the platform with the data, and destruction must use the release routine
// that matches the type.
const double two_pi = 2.0 * M_PI;

// Element i of descriptor ID, or none.
template <int ID> typename wfi_layout<ID>::element *element(WFI_ENTITY *e, int i)
{
    typename wfi_layout<ID>::element *p = nullptr;
    return wfi_element<ID>(e, i, &p) == 0 ? p : nullptr;
}

void *point_data(WFI_ENTITY *e)
{
    WFI_XYZ *p = element<1>(e, 1);
    if (!p) return nullptr;
    double *d = (double *)evallo(3 * sizeof(double));
    if (d) memcpy(d, p, 3 * sizeof(double));
    return d;
}

// Stores the start point and the undivided difference to the end point, so the direction carries
// the length: (1,0,0) to (4,0,0) gives 1,0,0 and 3,0,0.
void *line_data(WFI_ENTITY *e)
{
    WFI_XYZ *a = element<1>(e, 1), *b = element<1>(e, 2);
    if (!a || !b) return nullptr;
    double *d = (double *)evallo(6 * sizeof(double));
    if (!d) return nullptr;
    double l[6] = {a->x, a->y, a->z, b->x - a->x, b->y - a->y, b->z - a->z};
    memcpy(d, l, sizeof l);
    return d;
}

void *arc_data(WFI_ENTITY *e, xlfCurve *c)
{
    double *start = element<4>(e, 1), *end = element<4>(e, 2), *radius = element<3>(e, 1);
    WFI_XYZ *centre = element<1>(e, 1);
    const double *m = xlf_eval_orientation(e);
    if (!start || !end || !radius || !centre || !m) return nullptr;
    double arc[12] = {*start, *end};
    const double local[3] = {centre->x, centre->y, centre->z};
    for (int i = 0; i < 3; ++i) {
        // The matrix rows serve as axes: the centre is x times row 0 plus y times row 1 plus z
        // times row 2. A local centre (2,0,5) becomes twice row 0 plus five times row 2. Rows 0
        // and 1 are then stored as the arc's two axis directions.
        arc[2 + i] = local[0] * m[i] + local[1] * m[3 + i] + local[2] * m[6 + i];
        arc[5 + i] = m[i];
        arc[8 + i] = m[3 + i];
    }
    arc[11] = *radius;
    c->t0 = *start;
    c->t_scale = *end - *start;
    // Angles are in radians. Only a positive sweep of a full turn, within 1e-10, counts as closed.
    c->closed = fabs(c->t_scale - two_pi) < 1e-10;
    void *data = nullptr;
    return ev05p0(arc, &data) == 0 ? data : nullptr;
}

// Unlike the arc, the centre is passed on unrotated, together with the matrix.
void *conic_data(WFI_ENTITY *e, xlfCurve *c)
{
    const double *m = xlf_eval_orientation(e);
    double *start = element<7>(e, 1), *end = element<7>(e, 2), *k1 = element<9>(e, 1),
           *k2 = element<9>(e, 2), *s = element<4>(e, 1), *co = element<4>(e, 2);
    WFI_XYZ *p1 = element<1>(e, 1), *p2 = element<1>(e, 2), *centre = element<1>(e, 3);
    int32_t *kind = element<8>(e, 1);
    if (!m || !start || !end || !k1 || !k2 || !s || !co || !p1 || !p2 || !centre || !kind)
        return nullptr;
    double t0 = *start, t1 = *end;
    // A hyperbola's record holds angles a of the points (a / cos a, b tan a); the platform's
    // parameter is the second coordinate, b tan a.
    if (*kind == 4) {
        // Both ends are converted before the scale is taken, so the start and span below are in
        // the platform's parameter. With b = 2 and an angle of pi/4 the value is 2.
        t0 = *k2 * tan(t0);
        t1 = *k2 * tan(t1);
    }
    double conic[9] = {t0, t1, *k1, *k2, centre->x, centre->y, centre->z, *s, *co};
    c->t0 = t0;
    c->t_scale = t1 - t0;
    // Only kind 2 can be closed; for other kinds a span of two pi means nothing special.
    c->closed = *kind == 2 && fabs(c->t_scale - two_pi) < 1e-10;
    void *data = nullptr;
    return ev06p0(*kind, conic, m, &data) == 0 ? data : nullptr;
}

// Bytes of the evaluation's work array for a B-curve of that order and pole count.
size_t work_bytes(int order, int n)
{
    // The factors for orders 1 to 5 are 4, 5, 7, 10 and 14. Order 4 with 10 poles gives 10 * 10 *
    // 32 = 3200 bytes.
    int w = order <= 1 ? 4 : order == 2 ? 5 : order == 3 ? 7 : 4 * order - 6;
    return (size_t)w * (size_t)n * 32;
}

// With empty set, as for a curve on surface, the block is returned without reading elements or
// allocating arrays, and c is left untouched.
void *bcurve_data(WFI_ENTITY *e, bool empty, xlfCurve *c)
{
    EV_BCURVE *b = (EV_BCURVE *)evallz(sizeof(EV_BCURVE));
    if (!b) return nullptr;
    if (empty) return b;
    WFI_BCURVE_HEADER *h = element<26>(e, 1);
    // At least as many poles as the order are required. When this fails, n and k stay 0 and
    // nothing is allocated for the arrays.
    bool ok = h && h->order >= 1 && h->poles >= h->order;
    int n = ok ? h->poles : 0, k = ok ? h->order : 0;
    if (ok) {
        b->n = n;
        b->order = k;
        b->degree = k - 1;
        b->poles = (double *)evallo(sizeof(double) * 4 * (size_t)n);
        // A B-curve has poles plus order knots: 7 poles of order 4 need 11.
        b->knots = (double *)evallo(sizeof(double) * (size_t)(n + k));
        b->flags = (int32_t *)evallz(sizeof(int32_t) * (size_t)n);
        b->points = (double *)evallz(sizeof(double) * 3 * (size_t)n);
        b->work_size = work_bytes(k, n);
        b->work = (double *)evallz(b->work_size);
        ok = b->poles && b->knots && b->flags && b->points && b->work;
    }
    b->polynomial = 1;
    // Entity elements count from 1, the arrays from 0. A single absent knot or pole rejects the
    // whole curve.
    for (int i = 0; ok && i < n + k; ++i) {
        double *knot = element<27>(e, i + 1);
        if (!knot)
            ok = false;
        else
            b->knots[i] = *knot;
    }
    for (int i = 0; ok && i < n; ++i) {
        WFI_POLE *p = element<19>(e, i + 1);
        if (!p) {
            ok = false;
            break;
        }
        double v[4] = {p->x, p->y, p->z, p->w};
        memcpy(b->poles + 4 * i, v, sizeof v);
        // One weight other than exactly 1.0 makes the curve rational. The weight is stored beside
        // the coordinates, which are not multiplied by it.
        if (p->w != 1.0) b->polynomial = 0;
    }
    if (!ok) {
        // The block may be only partly filled here; it goes to the same release routine that
        // xlfCurveDestroy uses for a finished B-curve.
        ev0950(b);
        return nullptr;
    }
    // The closed flag, when the record has its direction data; open otherwise.
    if (WFI_DIRECTION_DATA *d = element<29>(e, 1)) b->closed = d->closed;
    c->closed = b->closed;
    return b;
}

} // namespace

// The entity's own matrix comes first, then that of the entity it refers to. The result points
// into entity data, so callers here copy from it or pass it on and do not free it; null means
// neither has one.
const double *xlf_eval_orientation(WFI_ENTITY *e)
{
    if (WFI_MATRIX *m = element<16>(e, 1)) return m->m;
    WFI_ENTITY_REF *ref = element<102>(e, 1);
    WFI_MATRIX *m = ref && ref->entity ? element<16>(ref->entity, 1) : nullptr;
    return m ? m->m : nullptr;
}

// The data pointer is shared, not copied, so the result is usable only while c exists.
EV_CURVE xlf_eval_platform_curve(const xlfCurve *c)
{
    EV_CURVE out = {c->type, c->data, c->t0, c->t_scale};
    return out;
}

// The old end becomes the start and the span changes sign: start 2 and scale 3 become 5 and -3.
// The geometry data stays as it is.
void xlf_eval_reverse(xlfCurve *c)
{
    c->t0 += c->t_scale;
    c->t_scale = -c->t_scale;
}

extern "C" {

xlfCurve *xlfCurveCreate(WFI_ENTITY *curve)
{
    int type = 0;
    if (wfi230(curve, &type) != 0) return nullptr;
    xlfCurve *c = (xlfCurve *)evallz(sizeof(xlfCurve));
    if (!c) return nullptr;
    c->type = type;
    // Points, lines and B-curves set no scale of their own and rely on this one.
    c->t_scale = 1.0;
    switch (type) {
        case WFI_TYPE_CAD_POINT: c->data = point_data(curve); break;
        case WFI_TYPE_CAD_LINE: c->data = line_data(curve); break;
        case WFI_TYPE_CAD_ARC: c->data = arc_data(curve, c); break;
        case WFI_TYPE_CAD_CONIC: c->data = conic_data(curve, c); break;
        case WFI_TYPE_CAD_BCURVE: c->data = bcurve_data(curve, false, c); break;
        case WFI_TYPE_KV_CURVE_ON_SURFACE: c->data = bcurve_data(curve, true, c); break;
        default: xlfui_processMessage(XLF_MSG_NO_CURVE_EVALUATOR, 0, type); break;
    }
    // Covers both an unsupported type and a builder that failed. Builders leave nothing behind on
    // failure, so only the curve record is freed.
    if (!c->data) {
        evfree(c);
        return nullptr;
    }
    return c;
}

int xlfCurveEvaluate(xlfCurve *c, int order, double t, double *out)
{
    if (!c || !out || order < 0) return 1;
    EV_CURVE p = xlf_eval_platform_curve(c);
    int rc = ev_curve_eval(&p, order, t, out);
    // A failure for a type that xlfCurveCreate supports is reported by the return code alone; the
    // message is for other type values.
    if (rc != 0 && c->type != WFI_TYPE_CAD_POINT && c->type != WFI_TYPE_CAD_LINE &&
        c->type != WFI_TYPE_CAD_ARC && c->type != WFI_TYPE_CAD_CONIC &&
        c->type != WFI_TYPE_CAD_BCURVE && c->type != WFI_TYPE_KV_CURVE_ON_SURFACE)
        fprintf(stderr, "Unknown curve type = %d\n", (int)c->type);
    return rc;
}

int xlfCurveDestroy(xlfCurve *c)
{
    if (!c) return 0;
    // The type chosen at creation decides the release routine, so it must not change during the
    // curve's life. The data goes before the record that points to it.
    switch (c->type) {
        case WFI_TYPE_CAD_POINT: ev0250(c->data); break;
        case WFI_TYPE_CAD_LINE: ev0350(c->data); break;
        case WFI_TYPE_CAD_ARC: ev0550(c->data); break;
        case WFI_TYPE_CAD_CONIC: ev0650(c->data); break;
        case WFI_TYPE_CAD_BCURVE:
        case WFI_TYPE_KV_CURVE_ON_SURFACE: ev0950(c->data); break;
        default: break;
    }
    evfree(c);
    return 0;
}

double xlfCurveGetT0(xlfCurve *c) { return c ? c->t0 : 0.0; }
double xlfCurveGetTScale(xlfCurve *c) { return c ? c->t_scale : 0.0; }

} // extern "C"
