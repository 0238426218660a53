// Generator curves of a face's surface and the face's properties at a parameter point: the
// curves that sweep out a cylinder, cone, sphere or torus over the face's parameter box.
#include <cmath>

#include "cadapi/brep_fins.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

Object *face_of(tag_t face)
{
    Object *o = find_object(face, QF_solid_type);
    return (o && o->subtype == QF_solid_face_subtype && o->bpart.kernel) ? o : nullptr;
}

// The surface point at (u, v) in part units.
int point_at(int32_t surf, double u, double v, double f, double p[3])
{
    if (VK_SURF_eval(surf, u, v, 0, 0, p) != 0) return QF_ERR_KERNEL;
    for (int k = 0; k < 3; k++) p[k] *= f;
    return QF_OK;
}

// The line on the surface at u from v0 to v1.
int ruling(int32_t surf, double u, double v0, double v1, double f, tag_t *out)
{
    QF_CURVE_line_t line;
    if (point_at(surf, u, v0, f, line.start_point) || point_at(surf, u, v1, f, line.end_point))
        return QF_ERR_KERNEL;
    return QF_CURVE_create_line(&line, out);
}

// The arc of a radius about a centre (absolute, part units) in the plane of the axes x, y,
// from angle a0 to a1.
int arc(const double centre[3], const double x[3], const double y[3], double radius, double a0,
        double a1, tag_t *out)
{
    double z[3];
    QF_VEC3_cross(x, y, z);
    const double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    QF_CURVE_arc_t a{};
    int rc = QF_CSYS_create_matrix(m, &a.matrix_tag);
    if (rc) return rc;
    to_local(m, centre, a.arc_center);
    a.radius = radius;
    a.start_angle = a0;
    a.end_angle = a1;
    rc = QF_CURVE_create_arc(&a, out);
    if (rc) QF_OBJ_delete_object(a.matrix_tag);
    return rc;
}

// The direction of angle u in the frame's plane.
void direction(const VK_AXIS2_sf_t &b, double u, double d[3])
{
    double y[3];
    QF_VEC3_cross(b.axis, b.ref_direction, y);
    for (int k = 0; k < 3; k++) d[k] = cos(u) * b.ref_direction[k] + sin(u) * y[k];
}

// 1 when the swept or spun surface's curve is a line.
bool line_generatrix(int32_t surf, int32_t cls)
{
    int32_t curve = 0, kind = 0;
    double v[3], w[3];
    int rc = cls == VK_TYPE_SWEPT ? VK_SWEPT_ask(surf, &curve, v) : VK_SPUN_ask(surf, &curve, v, w);
    if (rc || VK_ENTITY_ask_class(curve, &kind)) return false;
    double interval[2];
    if (kind == VK_TYPE_TRCURVE && VK_TRCURVE_ask(curve, &curve, interval) == 0)
        VK_ENTITY_ask_class(curve, &kind);
    return kind == VK_TYPE_LINE;
}

int generator(int32_t surf, const double box[4], int n, double f, tag_t *out)
{
    int32_t cls = 0;
    if (VK_ENTITY_ask_class(surf, &cls) != 0) return QF_ERR_KERNEL;
    VK_AXIS2_sf_t b{};
    double r = 0, s = 0, y[3], centre[3], d[3];
    if (cls == VK_TYPE_CYL && n == 1) {
        if (VK_CYL_ask(surf, &b, &r)) return QF_ERR_KERNEL;
        QF_VEC3_cross(b.axis, b.ref_direction, y);
        for (int k = 0; k < 3; k++) centre[k] = (b.location[k] + box[2] * b.axis[k]) * f;
        return arc(centre, b.ref_direction, y, r * f, 0, 2 * M_PI, out);
    }
    if ((cls == VK_TYPE_CYL && n == 2) || (cls == VK_TYPE_CONE && n == 1))
        return ruling(surf, box[0], box[2], box[3], f, out);
    // A line generatrix: along v on a spun surface, along u on a swept one.
    if (cls == VK_TYPE_SPUN && n == 1 && line_generatrix(surf, cls))
        return ruling(surf, box[0], box[2], box[3], f, out);
    if (cls == VK_TYPE_SWEPT && n == 1 && line_generatrix(surf, cls)) {
        QF_CURVE_line_t line;
        if (point_at(surf, box[0], box[2], f, line.start_point) ||
            point_at(surf, box[1], box[2], f, line.end_point))
            return QF_ERR_KERNEL;
        return QF_CURVE_create_line(&line, out);
    }
    if (cls == VK_TYPE_SPHERE && n == 1) {
        if (VK_SPHERE_ask(surf, &b, &r)) return QF_ERR_KERNEL;
        direction(b, box[0], d);
        for (int k = 0; k < 3; k++) centre[k] = b.location[k] * f;
        return arc(centre, d, b.axis, r * f, box[2], box[3], out);
    }
    if (cls == VK_TYPE_TORUS && n == 1) {
        if (VK_TORUS_ask(surf, &b, &r, &s)) return QF_ERR_KERNEL;
        direction(b, box[0], d);
        for (int k = 0; k < 3; k++) centre[k] = (b.location[k] + r * d[k]) * f;
        return arc(centre, d, b.axis, s * f, box[2], box[3], out);
    }
    return QF_ERR_BAD_ARGUMENT;
}

} // namespace

extern "C" {

int qf5408_(const tag_t *face, const int *n, tag_t *curve)
{
    CAD_NEED_SESSION();
    Object *o = face ? face_of(*face) : nullptr;
    if (!o || !n || !curve) return QF_ERR_BAD_ARGUMENT;
    *curve = 0;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    int rc = guard([&] {
        int32_t surf = 0;
        double box[4];
        if (VK_FACE_ask_surf(o->bpart.kernel, &surf) || VKX_face_uv_box(o->bpart.kernel, box))
            return QF_ERR_KERNEL;
        pxsesf_();
        return generator(surf, box, *n, 1.0 / session().scale[0], curve);
    });
    VK_ERROR_clear_last();
    return rc;
}

int QF_MODL_ask_face_props(tag_t face, const double uv[2], double point[3], double du[3],
                           double dv[3], double normal[3])
{
    CAD_NEED_SESSION();
    Object *o = face_of(face);
    if (!o || !uv || !point) return QF_ERR_BAD_ARGUMENT;
    int rc = guard([&] {
        int32_t surf = 0;
        int same = 1;
        double p[12], q[3], n[3];
        if (VK_FACE_ask_oriented_surf(o->bpart.kernel, &surf, &same) ||
            VK_SURF_eval(surf, uv[0], uv[1], 1, 1, p))
            return QF_ERR_KERNEL;
        // The normal only when asked: a pole has a point and derivatives but no normal.
        if (normal && VK_SURF_eval_with_normal(surf, uv[0], uv[1], q, n)) return QF_ERR_KERNEL;
        pxsesf_();
        const double f = 1.0 / session().scale[0];
        // p holds P, dP/dv, then dP/du, d2P/dudv (v derivatives fastest).
        for (int k = 0; k < 3; k++) {
            point[k] = p[k] * f;
            if (dv) dv[k] = p[3 + k] * f;
            if (du) du[k] = p[6 + k] * f;
            if (normal) normal[k] = same ? n[k] : -n[k];
        }
        return QF_OK;
    });
    VK_ERROR_clear_last();
    return rc;
}

} // extern "C"
