// Kernel curves of conic records through a temporary CAD conic: the record (general or standard
// form) becomes a CAD conic, whose start and end parameters are fitted to the edge's vertices
// when they are given; the kernel curve is made from the CAD conic (an ellipse as a kernel
// ellipse, a parabola or hyperbola arc as the exact rational quadratic B-curve through its end
// points and end tangents), and the CAD conic is deleted.
#include <math.h>
#include <string.h>

#include "ccv_curves.h"

#include "bld_orient.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "solid_repair.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;

double dot3(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Local coordinates (in the frame of the rows) of an absolute point.
void to_local(const double rows[9], const double p[3], double out[3])
{
    for (int k = 0; k < 3; k++) out[k] = dot3(rows + 3 * k, p);
}

bool vertex_point(WFI_ENTITY *v, double p[3])
{
    WFI_POINT *pt = v ? kvg_main<WFI_TYPE_KV_POINT>(v) : nullptr;
    if (!pt) return false;
    p[0] = pt->position.x;
    p[1] = pt->position.y;
    p[2] = pt->position.z;
    return true;
}

// The point and first derivative of the CAD curve at t, in kernel units.
bool cad_eval(tag_t curve, double t, double scale, double p[3], double d[3])
{
    double r[6];
    if (QF_CURVE_evaluate_curve(curve, t, 1, r) != 0) return false;
    for (int i = 0; i < 3; i++) {
        p[i] = r[i] * scale;
        d[i] = r[3 + i] * scale;
    }
    return true;
}

// The kernel curve of a CAD conic between start and end: *type 3003 for an ellipse, else a
// B-curve (3005). The failure code, 0 when made.
int kernel_curve_of_conic(tag_t conic, double scale, int32_t *tag, int *type)
{
    *tag = 0;
    QF_CURVE_conic_t c{};
    if (QF_CURVE_ask_conic_data(conic, &c) != 0) return 999;
    if (c.conic_type == QF_CONIC_ELLIPSE) {
        double p0[3], pq[3], ph[3], d[3];
        if (!cad_eval(conic, 0, scale, p0, d) || !cad_eval(conic, M_PI / 2, scale, pq, d) ||
            !cad_eval(conic, M_PI, scale, ph, d))
            return 999;
        VK_ELLIPSE_sf_t e{};
        double x[3], y[3];
        for (int i = 0; i < 3; i++) {
            e.basis_set.location[i] = 0.5 * (p0[i] + ph[i]);
            x[i] = p0[i] - e.basis_set.location[i];
            y[i] = pq[i] - e.basis_set.location[i];
        }
        e.R1 = sqrt(dot3(x, x));
        e.R2 = sqrt(dot3(y, y));
        if (!(e.R1 > 0) || !(e.R2 > 0)) return 999;
        double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
        kvg_unit(x);
        kvg_unit(z);
        memcpy(e.basis_set.ref_direction, x, sizeof x);
        memcpy(e.basis_set.axis, z, sizeof z);
        *type = VK_TYPE_ELLIPSE;
        int rc = VK_ELLIPSE_create(&e, tag);
        if (rc) clear_last_VK_failure();
        return rc;
    }
    // An arc of a parabola or hyperbola is a rational quadratic: its end points, the meeting
    // point of its end tangents, and the middle weight 1 (parabola) or cosh of half the
    // hyperbolic parameter span (hyperbola: its u has sinh u = tan t of the conic's t).
    double p0[3], t0[3], p2[3], t2[3];
    if (!cad_eval(conic, c.start_param, scale, p0, t0) ||
        !cad_eval(conic, c.end_param, scale, p2, t2))
        return 999;
    double w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    double a11 = dot3(t0, t0), a12 = -dot3(t0, t2), a22 = dot3(t2, t2), b1 = dot3(t0, w),
           b2 = -dot3(t2, w);
    double det = a11 * a22 - a12 * a12;
    if (!(fabs(det) > 1e-20 * a11 * a22)) return 999;
    double s = (b1 * a22 - a12 * b2) / det;
    double weight = c.conic_type == QF_CONIC_HYPERBOLA
                        ? cosh(0.5 * (asinh(tan(c.end_param)) - asinh(tan(c.start_param))))
                        : 1.0;
    double poles[12] = {p0[0], p0[1], p0[2], 1.0, 0, 0, 0, weight, p2[0], p2[1], p2[2], 1.0};
    for (int i = 0; i < 3; i++) poles[4 + i] = (p0[i] + s * t0[i]) * weight;
    *type = VK_TYPE_BCURVE;
    return ccv_bezier(2, poles, 1, tag);
}

template <int ID> typename wfi_layout<ID>::element *record_of(WFI_ENTITY *e, int i)
{
    typename wfi_layout<ID>::element *p = nullptr;
    return wfi_element<ID>(e, i, &p) == 0 ? p : nullptr;
}

template <int ID> typename wfi_layout<ID>::element *record_or_new(WFI_ENTITY *e)
{
    typename wfi_layout<ID>::element *p = record_of<ID>(e, 1);
    if (!p && wfi_create_record_of_type(e, WFI_DESC(ID), (void **)&p) != 0) p = nullptr;
    return p;
}

} // namespace

void scale_kernel_geometry(int32_t *geometry, double factor)
{
    double origin[3] = {0, 0, 0};
    VK_tag_t transform = 0, copy = 0;
    if (VK_TRANSF_create_equal_scale(origin, factor, &transform) != 0) {
        clear_last_VK_failure();
        return;
    }
    if (VK_GEOM_transform(*geometry, transform, 0.0, &copy) == 0 && copy) {
        if (VK_GEOM_delete_single(*geometry) != 0) clear_last_VK_failure();
        *geometry = copy;
    } else {
        clear_last_VK_failure();
    }
    if (VK_ENTITY_delete(1, &transform) != 0) clear_last_VK_failure();
}

int ccv_bezier(int degree, const double *poles, int rational, int32_t *tag)
{
    double knots[2] = {0, 1};
    int mult[2] = {degree + 1, degree + 1};
    VK_BCURVE_sf_t b{};
    b.degree = degree;
    b.n_vertices = degree + 1;
    b.vertex_dim = rational ? 4 : 3;
    b.is_rational = rational;
    b.vertex = const_cast<double *>(poles);
    b.n_knots = 2;
    b.knot = knots;
    b.knot_mult = mult;
    int rc = VK_BCURVE_create(&b, tag);
    if (rc) clear_last_VK_failure();
    return rc;
}

extern "C" void create_kaveltrin_piecewise_bcurve(WFI_ENTITY *e, double factor1, double factor2,
                                                  WFI_ENTITY *start_vertex, WFI_ENTITY *end_vertex,
                                                  int *tag, double map[12], int *ifail)
{
    *tag = 0;
    kvg_map_identity(map, 1.0);
    double rows[9];
    if (!e || kvg_placement_rows(e, rows) != 0) {
        *ifail = 999;
        return;
    }
    int n9 = 0;
    wfi305(e, WFI_DESC(9), &n9);
    QF_CURVE_conic_t conic{};
    bool have = false;
    double sv[3], ev[3];
    const bool vertices = vertex_point(start_vertex, sv) && vertex_point(end_vertex, ev);
    if (n9 == 6) {
        // General form: coefficients, start and end points, and the plane's origin.
        QF_CURVE_genconic_t g{};
        WFI_XYZ *p1 = record_of<1>(e, 1), *p2 = record_of<1>(e, 2), *origin = record_of<1>(e, 3);
        bool ok = origin != nullptr;
        for (int i = 0; i < 6 && ok; i++) {
            double *c = record_of<9>(e, i + 1);
            ok = c != nullptr;
            if (ok) g.coefficients[i] = *c;
        }
        double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        if (vertices) {
            to_local(rows, sv, a);
            to_local(rows, ev, b);
        } else if (p1 && p2) {
            a[0] = p1->x, a[1] = p1->y, a[2] = p1->z;
            b[0] = p2->x, b[1] = p2->y, b[2] = p2->z;
        } else {
            ok = false;
        }
        if (ok) {
            double zm = 0.5 * (a[2] + b[2]);
            g.start_point[0] = a[0], g.start_point[1] = a[1], g.start_point[2] = zm;
            g.end_point[0] = b[0], g.end_point[1] = b[1], g.end_point[2] = zm;
            unsigned char sense = 1;
            if (QF_CURVE_convert_conic_to_std(&g, &conic, &sense) == 0) {
                double o[3] = {origin->x, origin->y, origin->z}, lo[3];
                to_local(rows, o, lo);
                for (int k = 0; k < 3; k++) conic.center[k] += lo[k];
                have = true;
            }
        }
    } else {
        // Standard form: type, rotation and parameters, centre and the two shape values.
        int32_t *kind = record_of<8>(e, 1);
        double *rot = record_of<4>(e, 1), *t0 = record_of<4>(e, 2), *t1 = record_of<4>(e, 3);
        WFI_XYZ *centre = record_of<1>(e, 1);
        double *k1 = record_of<9>(e, 1), *k2 = record_of<9>(e, 2);
        if (kind && rot && t0 && t1 && centre && record_of<1>(e, 2) && record_of<1>(e, 3) && k1 &&
            k2) {
            if (*kind == QF_CONIC_ELLIPSE) {
                if (*t0 < 0) {
                    *t0 += TWO_PI;
                    *t1 += TWO_PI;
                }
                if (*t1 - *t0 > TWO_PI) *t1 = *t0 + TWO_PI;
                if (*t1 - *t0 < 1e-10) *t1 += TWO_PI;
            }
            conic.conic_type = *kind;
            conic.rotation_angle = *rot;
            conic.start_param = *t0;
            conic.end_param = *t1;
            conic.center[0] = centre->x, conic.center[1] = centre->y, conic.center[2] = centre->z;
            conic.k1 = *k1;
            conic.k2 = *k2;
            have = true;
        }
    }
    if (!have) {
        *ifail = 999;
        return;
    }
    int mtx = 0;
    if (zqof5030(rows, &mtx) != 0 || !mtx) {
        // No orientation: no curve, and the caller sees the failure.
        *ifail = 999;
        return;
    }
    conic.matrix_tag = (tag_t)mtx;
    if (vertices && n9 != 6) {
        // Parameters fitted to the vertices: through the general form with the vertex points.
        QF_CURVE_genconic_t g{};
        if (QF_CURVE_convert_conic_to_gen(&conic, &g) == 0) {
            double a[3], b[3];
            to_local(rows, sv, a);
            to_local(rows, ev, b);
            a[2] = b[2] = conic.center[2];
            memcpy(g.start_point, a, sizeof a);
            memcpy(g.end_point, b, sizeof b);
            QF_CURVE_conic_t fitted{};
            unsigned char sense = 1;
            if (QF_CURVE_convert_conic_to_std(&g, &fitted, &sense) == 0) {
                fitted.matrix_tag = conic.matrix_tag;
                conic = fitted;
            }
        }
    }
    tag_t cad = 0;
    if (QF_CURVE_create_conic(&conic, &cad) != 0 || !cad) {
        *ifail = 999;
        return;
    }
    QF_CURVE_ask_conic_data(cad, &conic);
    const double start = conic.start_param, end = conic.end_param;
    int type = 0;
    *ifail = kernel_curve_of_conic(cad, pxsfac_()[0], tag, &type);
    if (*ifail == 0 && factor1 != factor2) scale_kernel_geometry(tag, factor1 / factor2);
    if (*ifail == 0) {
        if (type == VK_TYPE_ELLIPSE) {
            WFI_TFORM *m = record_or_new<85>(e);
            if (m) kvg_map_identity(m->t, 1.0);
            kvg_map_identity(map, 1.0);
        } else if (end != start) {
            map[8] = 0;
            map[0] = 1.0 / (end - start);
            map[9] = -start / (end - start);
        } else {
            *ifail = 999;
        }
        WFI_RANGE *r = record_or_new<2>(e);
        if (r) *r = WFI_RANGE{start, end};
        if (*ifail == 0 && kvg_sense(e) == 0) {
            // A reversal that fails leaves its code: the curve is not used as if reversed.
            if (type == VK_TYPE_ELLIPSE)
                negate_circular(e, tag, map, ifail);
            else
                negate_bcurve(e, tag, map, ifail);
        }
        if (*ifail && *tag) {
            if (VK_ENTITY_delete(1, tag) != 0) clear_last_VK_failure();
            *tag = 0;
        }
    }
    QF_MODL_update();
    QF_OBJ_delete_object(cad);
}
