// The curves of a fin of a face read as a surface: its edge's curve in space over the edge's
// range, and its curve in the face's parameter plane, as data in part units.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "brep_curve_data.h"
#include "cadapi/brep_fins.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_fins.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// Part units per kernel unit.
double inverse_scale()
{
    pxsesf_();
    return 1.0 / session().scale[0];
}

// The kernel's B-curve as spline data: knots one by one, poles {x w, y w, z w, w} with lengths
// times f (a 2-D curve's poles get z 0).
int spline_of(int32_t bcurve, double f, QF_BREP_spline_t *s)
{
    VK_BCURVE_sf_t d{};
    if (VK_BCURVE_ask(bcurve, &d) != 0) return QF_ERR_KERNEL;
    int n = 0;
    for (int i = 0; i < d.n_knots; i++) n += d.knot_mult[i];
    int rc = n == d.n_vertices + d.degree + 1 && !d.is_periodic ? QF_OK : QF_ERR_BAD_CURVE;
    if (rc == QF_OK) {
        s->order = d.degree + 1;
        s->num_poles = d.n_vertices;
        s->periodic = 0;
        s->knots = static_cast<double *>(malloc(sizeof(double) * n));
        s->poles = static_cast<double *>(malloc(sizeof(double) * 4 * d.n_vertices));
        for (int i = 0, k = 0; i < d.n_knots; i++)
            for (int m = 0; m < d.knot_mult[i]; m++) s->knots[k++] = d.knot[i];
        const int space = d.is_2d ? 2 : 3;
        for (int i = 0; i < d.n_vertices; i++) {
            const double *v = d.vertex + (size_t)i * d.vertex_dim;
            double *p = s->poles + 4 * i;
            p[2] = 0;
            for (int k = 0; k < space; k++) p[k] = v[k] * f; // already times the weight
            p[3] = d.is_rational ? v[space] : 1.0;
        }
    }
    VK_MEMORY_free(d.vertex);
    VK_MEMORY_free(d.knot);
    VK_MEMORY_free(d.knot_mult);
    return rc;
}

// The spline's knots moved linearly so that the range becomes [0, 1] (the curve is the same):
// records of splines keep their range's start only as a whole number.
void normalise(QF_BREP_spline_t *s, double range[2])
{
    const double span = range[1] - range[0];
    if (!(span > 0)) return;
    for (int i = 0; i < s->num_poles + s->order; i++) s->knots[i] = (s->knots[i] - range[0]) / span;
    range[0] = 0;
    range[1] = 1;
}

// A B-curve equal to the curve over the range, as a spline over [0, 1].
int converted_spline(int32_t curve, double range[2], double f, QF_BREP_curve_t *c)
{
    int32_t b = 0;
    double tolerance = 0;
    QF_MODL_ask_distance_tolerance(&tolerance);
    if (VK_CURVE_make_bcurve(curve, range, tolerance * session().scale[0] * 0.01, &b) != 0)
        return QF_ERR_KERNEL;
    int rc = VK_CURVE_ask_interval(b, range) == 0 ? spline_of(b, f, &c->spline) : QF_ERR_KERNEL;
    VK_ENTITY_delete(1, &b);
    if (rc == QF_OK) {
        c->kind = QF_BREP_SPLINE;
        normalise(&c->spline, range);
    }
    return rc;
}

int fin_curve(int32_t fin, int convert, QF_BREP_curve_t *c, double range[2])
{
    int32_t edge = 0, curve = 0, cls = 0;
    int degenerate = 0;
    if (VK_FIN_ask_edge(fin, &edge) != 0) return QF_ERR_KERNEL;
    if (VKX_edge_is_degenerate(edge, &degenerate) == 0 && degenerate) return QF_OK;
    if (VKX_edge_ask_range(edge, &curve, range) != 0 || VK_ENTITY_ask_class(curve, &cls) != 0)
        return QF_ERR_KERNEL;
    double interval[2];
    if (cls == VK_TYPE_TRCURVE && VK_TRCURVE_ask(curve, &curve, interval) == 0)
        VK_ENTITY_ask_class(curve, &cls);
    const double f = inverse_scale();
    if (cls == VK_TYPE_LINE) {
        if (int rc = brep_line_values(curve, range[0], range[1], f, c)) return rc;
        range[0] = 0;
        range[1] = 1;
        return QF_OK;
    }
    if (cls == VK_TYPE_CIRCLE || cls == VK_TYPE_ELLIPSE)
        return brep_conic_values(curve, cls, range[0], range[1], f, c);
    // B-curves and (when asked) other curves as a B-curve of exactly the edge.
    if (cls != VK_TYPE_BCURVE && convert != QF_BREP_SPLINE) {
        c->kind = QF_BREP_SPCURVE;
        return QF_OK;
    }
    return converted_spline(curve, range, f, c);
}

} // namespace

extern "C" {

int QF_BREP_ask_fin_curve(const QF_BREP_topology_t *fin, int convert, QF_BREP_curve_t *curve,
                          double range[2])
{
    CAD_NEED_SESSION();
    if (!fin || !curve || !range || fin->type != QF_BREP_FIN_TOPO) return QF_ERR_BAD_ARGUMENT;
    memset(curve, 0, sizeof *curve);
    range[0] = range[1] = 0;
    int rc = guard([&] { return fin_curve(fin->kernel, convert, curve, range); });
    VK_ERROR_clear_last();
    return rc;
}

int QF_BREP_ask_fin_uv_curve(const QF_BREP_topology_t *fin, QF_BREP_curve_t *curve, double range[2],
                             double point[2])
{
    CAD_NEED_SESSION();
    if (!fin || !curve || !range || !point || fin->type != QF_BREP_FIN_TOPO)
        return QF_ERR_BAD_ARGUMENT;
    memset(curve, 0, sizeof *curve);
    range[0] = range[1] = point[0] = point[1] = 0;
    int rc = guard([&] {
        int32_t b = 0;
        int st = VKX_fin_start_uv(fin->kernel, point) == 0 ? QF_OK : QF_ERR_KERNEL;
        if (VKX_fin_uv_curve(fin->kernel, &b, range) != 0) return st;
        st = spline_of(b, 1.0, &curve->spline);
        VK_ENTITY_delete(1, &b);
        if (st == QF_OK) {
            curve->kind = QF_BREP_SPLINE;
            normalise(&curve->spline, range);
        }
        return st;
    });
    VK_ERROR_clear_last();
    return rc;
}

} // extern "C"
