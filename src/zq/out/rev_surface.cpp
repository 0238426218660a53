// Kernel surfaces of revolution: the generatrix becomes a kernel curve, the kernel revolves it
// about the axis, and, when the surface is to be limited to the generatrix range, the record's
// parameters (u along the generatrix, v the angle) are matched to the kernel surface's by
// parameterising points of known record parameters on it.
#include <math.h>
#include <string.h>

#include "ccv_curves.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "solid_repair.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// A bounded line as a two-point spline from start to end over [0, 1].
int two_point_spline(const WFI_LINE *l, double scale, int32_t *tag)
{
    double poles[6] = {l->start.x * scale, l->start.y * scale, l->start.z * scale,
                       l->end.x * scale,   l->end.y * scale,   l->end.z * scale};
    return ccv_bezier(1, poles, 0, tag);
}

// p rotated about the axis (point c, unit direction d) by angle a.
void rotate(const double p[3], const double c[3], const double d[3], double a, double out[3])
{
    double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    double k = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    double x[3] = {d[1] * v[2] - d[2] * v[1], d[2] * v[0] - d[0] * v[2], d[0] * v[1] - d[1] * v[0]};
    double cs = cos(a), sn = sin(a);
    for (int i = 0; i < 3; i++) out[i] = c[i] + v[i] * cs + x[i] * sn + d[i] * k * (1 - cs);
}

// Parameters of the record's (t, angle) points on the surface give the map from record (u, v)
// to kernel parameters: which kernel parameter follows the generatrix, its scale and offset,
// and the sense and offset of the angle. false when the kernel cannot place the points.
bool match_parameters(int32_t surface, int32_t curve, const double local[12], const double range[2],
                      const double c[3], const double d[3], double map[12], int *sense)
{
    const double t0 = range[0], t1 = range[1];
    if (!(fabs(t1 - t0) > 1e-12)) return false;
    const double tm = 0.5 * (t0 + t1);
    double p0[3], p1[3], pm[3], q[3];
    if (VK_CURVE_eval(curve, local[0] * t0 + local[9], 0, p0) ||
        VK_CURVE_eval(curve, local[0] * t1 + local[9], 0, p1) ||
        VK_CURVE_eval(curve, local[0] * tm + local[9], 0, pm))
        return false;
    const double turn = 0.25;
    rotate(pm, c, d, turn, q);
    double uv0[2], uv1[2], uvm[2], uvq[2];
    if (VK_SURF_parameterise_vector(surface, p0, uv0) ||
        VK_SURF_parameterise_vector(surface, p1, uv1) ||
        VK_SURF_parameterise_vector(surface, pm, uvm) ||
        VK_SURF_parameterise_vector(surface, q, uvq))
        return false;
    VK_PARAM_sf_t pu{}, pv{};
    VK_SURF_ask_params(surface, &pu, &pv);
    // The generatrix's own points lie at one angle: the kernel parameter that changes between
    // its ends follows the generatrix, the other the rotation.
    // (The middle point tells them apart when the generatrix is closed.)
    const double change0 = fabs(uv1[0] - uv0[0]) + fabs(uvm[0] - uv0[0]),
                 change1 = fabs(uv1[1] - uv0[1]) + fabs(uvm[1] - uv0[1]);
    const int p = change0 >= change1 ? 0 : 1, r = 1 - p;
    const VK_PARAM_sf_t &rp = r == 0 ? pu : pv, &pp = p == 0 ? pu : pv;
    // A closed generatrix over a periodic kernel parameter runs a whole period.
    if (pp.period > 0 && fabs(uv1[p] - uv0[p]) < 1e-11)
        uv1[p] = uv0[p] + (uvm[p] >= uv0[p] ? pp.period : -pp.period);
    double dr = uvq[r] - uvm[r];
    if (rp.period > 0) {
        while (dr > rp.period / 2) dr -= rp.period;
        while (dr < -rp.period / 2) dr += rp.period;
    }
    const double s2 = dr >= 0 ? 1.0 : -1.0;
    const double a = (uv1[p] - uv0[p]) / (t1 - t0);
    double angle_offset = uvm[r];
    if (s2 < 0 && angle_offset < PI) angle_offset += 2 * PI;
    if (s2 > 0 && angle_offset > PI) angle_offset -= 2 * PI;
    // Row-vector map: kernel j = sum over record i of map[3 i + j] * record i, plus map[9 + j].
    kvg_map_identity(map, 1.0);
    map[0] = map[1] = map[3] = map[4] = 0;
    map[3 * 0 + p] = a;
    map[3 * 1 + r] = s2;
    map[9 + p] = uv0[p] - a * t0;
    map[9 + r] = angle_offset;
    // The record's normal (d/du x d/dv) against the kernel's: the sign of the map's determinant.
    const double det = map[0] * map[4] - map[1] * map[3];
    *sense = det >= 0 ? 1 : -1;
    return true;
}

} // namespace

extern "C" void create_kaveltrin_surface_of_revolution(WFI_ENTITY *e, double scale, int limit,
                                                       int *tag, double *tolerance, double map[12],
                                                       int *sense, int *ifail)
{
    *tag = 0;
    *sense = 1;
    WFI_REVOLUTION *rv = kvg_main<WFI_TYPE_KV_REVOLUTION>(e);
    int type = 0;
    if (!rv || !rv->profile || wfi230(rv->profile, &type) != 0) {
        kvg_map_identity(map, 0.0);
        return;
    }
    WFI_ENTITY *g = rv->profile;
    double range[2] = {0, 0};
    bool has_range = kvg_range(g, 1, range);

    VK_tag_t partition = 0;
    VK_PARTITION_ask_current(&partition);
    int32_t curve = 0;
    int fail = 0;
    double local[12];
    kvg_map_identity(local, 1.0);
    switch (type) {
        case WFI_TYPE_KV_LINE: {
            WFI_LINE *l = kvg_main<WFI_TYPE_KV_LINE>(g);
            if (l && l->bounded == 1) {
                fail = two_point_spline(l, scale, &curve);
                if (fail) clear_last_VK_failure();
                if (!has_range) {
                    range[0] = 0;
                    range[1] = 1;
                    has_range = true;
                }
            } else {
                create_kaveltrin_line(g, scale, &curve, local, &fail);
            }
            break;
        }
        case WFI_TYPE_KV_CIRCLE:
        case WFI_TYPE_KV_ELLIPSE: {
            if (type == WFI_TYPE_KV_CIRCLE)
                create_kaveltrin_circle(g, scale, &curve, local, &fail);
            else
                create_kaveltrin_ellipse(g, scale, &curve, local, &fail);
            if (!has_range) {
                WFI_CIRCLE *ci =
                    type == WFI_TYPE_KV_CIRCLE ? kvg_main<WFI_TYPE_KV_CIRCLE>(g) : nullptr;
                WFI_ELLIPSE *el =
                    type == WFI_TYPE_KV_ELLIPSE ? kvg_main<WFI_TYPE_KV_ELLIPSE>(g) : nullptr;
                if (ci) {
                    range[0] = ci->start_angle;
                    range[1] = ci->end_angle;
                } else if (el) {
                    range[0] = el->start;
                    range[1] = el->end;
                }
                has_range = range[1] != range[0];
            }
            break;
        }
        case WFI_TYPE_KV_BCURVE:
            create_kaveltrin_bcurve(g, scale, &curve, tolerance, local, &fail);
            break;
        case WFI_TYPE_GROUP:
        case WFI_TYPE_COMPOSITE_CURVE:
        case WFI_TYPE_OFFSET_CURVE:
            create_kaveltrin_from_group(g, scale, scale, &curve, local, &fail);
            has_range = kvg_range(g, 1, range);
            break;
        case WFI_TYPE_CAD_CONIC:
        case WFI_TYPE_KV_CONIC:
            create_kaveltrin_piecewise_bcurve(g, scale, scale, nullptr, nullptr, &curve, local,
                                              &fail);
            has_range = kvg_range(g, 1, range);
            break;
        default: break;
    }
    if (partition) VK_PARTITION_set_current(partition);

    // Map and angles.
    WFI_TFORM *mr = nullptr;
    if (wfi_element<85>(e, 1, &mr) == 0 && mr) {
        memcpy(map, local, sizeof(double) * 12);
        if (type == WFI_TYPE_CAD_CONIC) {
            WFI_TFORM *gm = nullptr;
            if (wfi_element<85>(g, 1, &gm) == 0 && gm) memcpy(gm->t, local, sizeof(double) * 12);
        }
        double angles[2];
        if (kvg_range(e, 2, angles) && !(angles[0] == 0 && angles[1] == 0)) {
            rv->start_angle = angles[0];
            rv->end_angle = angles[1];
        } else {
            rv->start_angle = 0;
            rv->end_angle = 2 * PI;
        }
    } else {
        kvg_map_identity(map, 1.0);
    }

    if (fail || !curve) {
        if (curve) {
            int rc = VK_ENTITY_delete(1, &curve);
            if (rc) clear_last_VK_failure();
            failure_occurred(rc);
        }
        *ifail = fail ? fail : 999;
        *tag = 0;
        return;
    }

    double c[3] = {rv->axis_point.x * scale, rv->axis_point.y * scale, rv->axis_point.z * scale};
    double d[3] = {rv->axis_direction.x, rv->axis_direction.y, rv->axis_direction.z};
    kvg_unit(d);
    // Limited to the generatrix range: the profile is trimmed to the mapped range.
    int32_t profile = curve, copy = 0;
    double k[2] = {0, 0};
    if (has_range) app_parm_trans(local, 0, range[0], range[1], k);
    if (limit && has_range && k[0] != k[1]) {
        int32_t trimmed = 0;
        if (VK_TRCURVE_create(curve, fmin(k[0], k[1]), fmax(k[0], k[1]), &trimmed) == 0 && trimmed)
            profile = trimmed;
        else
            clear_last_VK_failure();
    }
    if (VK_ENTITY_copy(curve, &copy) != 0) {
        clear_last_VK_failure();
        copy = 0;
    }
    *ifail = kvg_retry_911([&] { return VK_SPUN_create(profile, c, d, tag); });
    if (*ifail) {
        clear_last_VK_failure();
        *tag = 0;
    }
    failure_occurred(*ifail);

    if (*ifail == 0 && *tag && has_range && limit && copy) {
        if (!match_parameters(*tag, copy, local, range, c, d, map, sense)) {
            clear_last_VK_failure();
            if (VK_ENTITY_delete(1, tag) != 0) clear_last_VK_failure();
            *tag = 0;
            *ifail = 999;
        }
    }

    WFI_RANGE *first = nullptr;
    if (wfi_element<2>(e, 1, &first) == 0 && first && first->end - first->start <= 0 &&
        kvg_range(g, 1, range)) {
        first->start = range[0];
        first->end = range[1];
    }
    if (copy && VK_ENTITY_delete(1, &copy) != 0) clear_last_VK_failure();
}
