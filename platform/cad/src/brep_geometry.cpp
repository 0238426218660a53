// The geometry enquiry of a face piece: its surface as analytic data, a B-surface net, a
// swept or spun surface with its generator curve, or an offset of another surface.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brep_curve_data.h"
#include "cadapi/brep.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// Knots with multiplicities spelt out one by one (a new array; *count their number). A
// periodic knot vector of n poles (its last knot closing the period) is spelt in its open
// form: p knots of the period before it and p + 1 after it, n + 2p + 1 in all, for the n + p
// poles of the periodic net with its first p poles repeated.
double *spelt_knots(int n, const double *knots, const int *mult, bool periodic, int degree,
                    int *count)
{
    int total = 0;
    for (int i = 0; i < n; i++) total += mult[i];
    double *out = static_cast<double *>(malloc(sizeof(double) * (total + 2 * degree + 2)));
    if (!periodic || n < 2) {
        int at = 0;
        for (int i = 0; i < n; i++)
            for (int m = 0; m < mult[i]; m++) out[at++] = knots[i];
        *count = total;
        return out;
    }
    std::vector<double> base;
    for (int i = 0; i < n - 1; i++)
        for (int m = 0; m < mult[i]; m++) base.push_back(knots[i]);
    const int b = (int)base.size();
    const double period = knots[n - 1] - knots[0];
    int at = 0;
    for (int i = 0; i < degree; i++) out[at++] = base[((b - degree + i) % b + b) % b] - period;
    for (int i = 0; i < b; i++) out[at++] = base[i];
    for (int i = 0; i <= degree; i++) out[at++] = base[i % b] + period * (1 + i / b);
    *count = at;
    return out;
}

// Poles {x, y, z, w} in part units from kernel vertices of dim values each (already weighted;
// a rational vertex carries its weight last).
double *weighted_poles(int n, const double *vertex, int dim, bool rational, double inv)
{
    double *out = static_cast<double *>(malloc(sizeof(double) * 4 * (n > 0 ? n : 1)));
    const int coords = dim - (rational ? 1 : 0);
    for (int i = 0; i < n; i++) {
        const double *v = vertex + (size_t)i * dim;
        for (int k = 0; k < 3; k++) out[4 * i + k] = k < coords ? v[k] * inv : 0;
        out[4 * i + 3] = rational ? v[dim - 1] : 1.0;
    }
    return out;
}

int bsurface_of(int32_t surf, double inv, QF_BREP_bsurface_t *b)
{
    VK_BSURF_sf_t d{};
    if (VK_BSURF_ask(surf, &d) != 0) return QF_ERR_KERNEL;
    b->u_order = d.u_degree + 1;
    b->v_order = d.v_degree + 1;
    const int ku = d.n_u_vertices, kv = d.n_v_vertices;
    b->u_periodic = d.is_u_periodic ? 1 : 0;
    b->v_periodic = d.is_v_periodic ? 1 : 0;
    // A periodic direction carries its first degree poles again at its end.
    b->nu = ku + (b->u_periodic ? d.u_degree : 0);
    b->nv = kv + (b->v_periodic ? d.v_degree : 0);
    int nuk = 0, nvk = 0;
    b->u_knots = spelt_knots(d.n_u_knots, d.u_knot, d.u_knot_mult, b->u_periodic, d.u_degree, &nuk);
    b->v_knots = spelt_knots(d.n_v_knots, d.v_knot, d.v_knot_mult, b->v_periodic, d.v_degree, &nvk);
    // The kernel's vertices run v fastest; the net here runs u fastest.
    double *poles = weighted_poles(ku * kv, d.vertex, d.vertex_dim, d.is_rational, inv);
    b->poles =
        static_cast<double *>(malloc(sizeof(double) * 4 * (b->nu * b->nv > 0 ? b->nu * b->nv : 1)));
    for (int i = 0; i < b->nu; i++)
        for (int j = 0; j < b->nv; j++)
            memcpy(b->poles + 4 * ((size_t)j * b->nu + i),
                   poles + 4 * ((size_t)(ku ? i % ku : 0) * kv + (kv ? j % kv : 0)),
                   4 * sizeof(double));
    free(poles);
    bool whole = nuk == b->nu + b->u_order && nvk == b->nv + b->v_order;
    VK_MEMORY_free(d.vertex);
    VK_MEMORY_free(d.u_knot);
    VK_MEMORY_free(d.v_knot);
    VK_MEMORY_free(d.u_knot_mult);
    VK_MEMORY_free(d.v_knot_mult);
    return whole ? QF_OK : QF_ERR_KERNEL;
}

void frame_values(const VK_AXIS2_sf_t &a, double radius, double *values, double inv)
{
    values[0] = radius * inv;
    brep_put3(values + 1, a.location, inv);
    brep_put3(values + 4, a.axis, 1.0);
    brep_put3(values + 7, a.ref_direction, 1.0);
}

// A generator curve over its range [t0, t1] on the surface.
int curve_of(int32_t curve, double t0, double t1, double inv, QF_BREP_curve_t *c)
{
    int32_t cls = 0;
    double interval[2];
    if (VK_ENTITY_ask_class(curve, &cls) != 0) return QF_ERR_KERNEL;
    if (cls == VK_TYPE_TRCURVE && VK_TRCURVE_ask(curve, &curve, interval) == 0)
        return curve_of(curve, t0, t1, inv, c);
    if (cls == VK_TYPE_LINE) return brep_line_values(curve, t0, t1, inv, c);
    if (cls == VK_TYPE_CIRCLE || cls == VK_TYPE_ELLIPSE)
        return brep_conic_values(curve, cls, t0, t1, inv, c);
    if (cls != VK_TYPE_BCURVE) return QF_ERR_BAD_CURVE;
    VK_BCURVE_sf_t d{};
    if (VK_BCURVE_ask(curve, &d) != 0) return QF_ERR_KERNEL;
    c->kind = QF_BREP_SPLINE;
    c->spline.order = d.degree + 1;
    c->spline.periodic = d.is_periodic ? 1 : 0;
    c->spline.num_poles = d.n_vertices + (d.is_periodic ? d.degree : 0);
    int n = 0;
    c->spline.knots = spelt_knots(d.n_knots, d.knot, d.knot_mult, d.is_periodic, d.degree, &n);
    double *own = weighted_poles(d.n_vertices, d.vertex, d.vertex_dim, d.is_rational, inv);
    c->spline.poles = static_cast<double *>(malloc(sizeof(double) * 4 * (c->spline.num_poles + 1)));
    for (int i = 0; i < c->spline.num_poles; i++)
        memcpy(c->spline.poles + 4 * i, own + 4 * (d.n_vertices ? i % d.n_vertices : 0),
               4 * sizeof(double));
    free(own);
    VK_MEMORY_free(d.vertex);
    VK_MEMORY_free(d.knot);
    VK_MEMORY_free(d.knot_mult);
    return n == c->spline.num_poles + c->spline.order ? QF_OK : QF_ERR_KERNEL;
}

int analytic(int32_t surf, int cls, double inv, QF_BREP_geometry_t *g)
{
    VK_AXIS2_sf_t a{};
    double r = 0, s = 0;
    switch (cls) {
        case VK_TYPE_PLANE:
            g->kind = QF_BREP_PLANE;
            if (VK_PLANE_ask(surf, &a) != 0) return QF_ERR_KERNEL;
            break;
        case VK_TYPE_CYL:
            g->kind = QF_BREP_CYLINDER;
            if (VK_CYL_ask(surf, &a, &r) != 0) return QF_ERR_KERNEL;
            break;
        case VK_TYPE_CONE:
            g->kind = QF_BREP_CONE;
            if (VK_CONE_ask(surf, &a, &r, &s) != 0) return QF_ERR_KERNEL;
            break;
        case VK_TYPE_SPHERE:
            g->kind = QF_BREP_SPHERE;
            if (VK_SPHERE_ask(surf, &a, &r) != 0) return QF_ERR_KERNEL;
            break;
        case VK_TYPE_TORUS:
            g->kind = QF_BREP_TORUS;
            if (VK_TORUS_ask(surf, &a, &r, &s) != 0) return QF_ERR_KERNEL;
            s *= inv;
            break;
        default: return QF_ERR_BAD_ARGUMENT;
    }
    frame_values(a, r, g->values, inv);
    g->values[10] = s;
    return QF_OK;
}

// The piece's box in the kernel's parameters (the converted surface's own for a B-surface).
int piece_box(const QF_BREP_topology_t *piece, double box[4])
{
    if (!piece->owned) return VKX_face_uv_box(piece->kernel, box) == 0 ? QF_OK : QF_ERR_KERNEL;
    VK_PARAM_sf_t u{}, v{};
    if (VK_SURF_ask_params(piece->surface, &u, &v) != 0) return QF_ERR_KERNEL;
    box[0] = u.interval[0];
    box[1] = u.interval[1];
    box[2] = v.interval[0];
    box[3] = v.interval[1];
    return QF_OK;
}

int surface_geometry(int32_t surf, const double box[4], double inv, QF_BREP_geometry_t *g)
{
    int32_t cls = 0;
    g->surface = surf;
    if (VK_ENTITY_ask_class(surf, &cls) != 0) return QF_ERR_KERNEL;
    if (cls == VK_TYPE_BSURF) {
        g->kind = QF_BREP_BSURFACE;
        return bsurface_of(surf, inv, &g->bsurface);
    }
    if (cls == VK_TYPE_SWEPT) {
        int32_t curve = 0;
        g->kind = QF_BREP_EXTRUSION;
        if (VK_SWEPT_ask(surf, &curve, g->values + 4) != 0) return QF_ERR_KERNEL;
        return curve_of(curve, box[0], box[1], inv, &g->generator);
    }
    if (cls == VK_TYPE_SPUN) {
        int32_t curve = 0;
        double point[3];
        g->kind = QF_BREP_REVOLUTION;
        if (VK_SPUN_ask(surf, &curve, point, g->values + 4) != 0) return QF_ERR_KERNEL;
        brep_put3(g->values + 1, point, inv);
        // The kernel runs a spun surface's angle along u and its generatrix along v.
        return curve_of(curve, box[2], box[3], inv, &g->generator);
    }
    if (cls == VK_TYPE_OFFSET) {
        int32_t basis = 0;
        double distance = 0;
        g->kind = QF_BREP_OFFSET;
        if (VK_OFFSET_ask(surf, &basis, &distance) != 0) return QF_ERR_KERNEL;
        g->values[0] = distance * inv;
        g->basis = static_cast<QF_BREP_geometry_t *>(calloc(1, sizeof(QF_BREP_geometry_t)));
        g->basis->sense = g->sense;
        return surface_geometry(basis, box, inv, g->basis);
    }
    return analytic(surf, cls, inv, g);
}

void free_contents(QF_BREP_geometry_t *g)
{
    free(g->bsurface.u_knots);
    free(g->bsurface.v_knots);
    free(g->bsurface.poles);
    free(g->generator.spline.knots);
    free(g->generator.spline.poles);
    if (g->basis) {
        free_contents(g->basis);
        free(g->basis);
    }
}

} // namespace

extern "C" {

int QF_BREP_ask_geometry(const QF_BREP_topology_t *piece, QF_BREP_geometry_t **geometry)
{
    CAD_NEED_SESSION();
    if (!piece || !geometry || piece->type != QF_BREP_FACE_TOPO || !piece->surface)
        return QF_ERR_BAD_ARGUMENT;
    *geometry = nullptr;
    return guard([&] {
        pxsesf_();
        const double inv = 1.0 / session().scale[0];
        auto *g = static_cast<QF_BREP_geometry_t *>(calloc(1, sizeof(QF_BREP_geometry_t)));
        int32_t surf = 0;
        int same = 1;
        double box[4];
        int rc = piece_box(piece, box);
        if (rc == QF_OK && VK_FACE_ask_oriented_surf(piece->kernel, &surf, &same) != 0)
            rc = QF_ERR_KERNEL;
        // A converted surface already runs with the face.
        g->sense = piece->owned || same ? 1 : -1;
        if (rc == QF_OK) rc = surface_geometry(piece->surface, box, inv, g);
        VK_ERROR_clear_last();
        if (rc != QF_OK) {
            QF_BREP_free_geometry(g);
            return rc;
        }
        *geometry = g;
        return QF_OK;
    });
}

void QF_BREP_free_geometry(QF_BREP_geometry_t *geometry)
{
    if (!geometry) return;
    free_contents(geometry);
    free(geometry);
}

} // extern "C"
