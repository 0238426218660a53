// The widened curve of record 4065: a band of a width around a base curve, made of two offset
// curves and two end caps (arcs or straight lines) collected in a group; with the offset of
// one curve and the extension or shortening of a curve's ends that it uses.
#include <string.h>

#include "bld_display.h"
#include "bld_dispatch.h"
#include "cadapi/qf_legacy.h"
#include "crv_curves.h"
#include "wfi.h"

namespace {

bool dependent(WFI_ENTITY *e)
{
    int status = 0;
    return wfi240(e, &status) == 0 && status == 2;
}

// Point and unit tangent of a curve at a normalised parameter; false when it has no tangent.
bool end_frame(int curve, double u, double p[3], double t[3])
{
    double d[3], len = 0;
    if (QF_MODL_evaluate_curve((tag_t)curve, u, 1, p, d) != 0) return false;
    return QF_VEC3_unitize(d, 1e-12, &len, t) == 0;
}

} // namespace

extern "C" int offset(int curve, double distance, int *out)
{
    *out = 0;
    char plus[32], minus[32];
    crv_distance_text(distance, plus);
    crv_distance_text(-distance, minus);
    QF_STRING_t strings;
    memset(&strings, 0, sizeof strings);
    int status = QF_MODL_create_string_list(1, 1, &strings);
    if (status != 0) return status;
    strings.string[0] = 1;
    strings.dir[0] = 1;
    strings.id[0] = (tag_t)curve;
    double v1[3], v2[3], v3[3];
    status = QF_CURVE_ask_offset_direction(&strings, v1, v2, v3);
    if (status == 0) {
        const double minus_x[3] = {-1, 0, 0};
        double dot = 0;
        QF_VEC3_dot(v1, minus_x, &dot);
        char *text = dot < 0 ? minus : plus;
        status = crv_offset_joined(&strings, 0.2, 1, text, true, out);
    }
    QF_MODL_free_string_list(&strings);
    return status;
}

extern "C" int trim(int *curve, int end_mode, int cap_kind, double v, double w)
{
    double d;
    if (end_mode == 0 && cap_kind == 0)
        d = -w / 2;
    else if (end_mode == 1 && cap_kind == 1)
        d = w / 2;
    else if (end_mode == 2 && cap_kind == 0)
        d = v - w / 2;
    else if (end_mode == 2 && cap_kind == 1)
        d = v;
    else
        return QF_ERR_BAD_ARGUMENT; // no distance is defined for this pair
    tag_t t = (tag_t)*curve;
    int kind = 1, end = 2, status = 0;
    double work[16];
    qf5903_(&t, &kind, &d, &end, work, &status);
    end = 1;
    qf5903_(&t, &kind, &d, &end, work, &status);
    return status;
}

// Widened curve of record 4065: its group is the record's object.
extern "C" int zqowidenconic(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    double *w = nullptr, *v = nullptr;
    int16_t *codes[4] = {nullptr, nullptr, nullptr, nullptr};
    WFI_ENTITY_REF *ref = nullptr;
    int status = wfi_element<7>(record, 1, &w);
    if (status == 0) status = wfi_element<7>(record, 2, &v);
    for (int i = 0; i < 4 && status == 0; i++) status = wfi_element<38>(record, i + 1, &codes[i]);
    if (status == 0) status = wfi_element<111>(record, 1, &ref);
    if (status == 0 && (!ref || !ref->entity)) status = WFI_NONE;
    if (status != 0) return status;
    const int cap = *codes[1], mode = *codes[2], side = *codes[3];
    const double W = *w, V = *v;
    double d1, d2;
    switch (side) {
        case 0: d1 = W / 2, d2 = -W / 2; break;
        case 1: d1 = 0, d2 = -W; break;
        case 2: d1 = W, d2 = 0; break;
        default: return QF_ERR_BAD_ARGUMENT; // no side of this code
    }
    int base = 0;
    status = om2000(ref->entity, &base);
    if (status != 0 || !crv_is_tag(base)) return status != 0 ? status : WFI_NONE;
    // A base that stands alone keeps its curve: the band is made from a copy of it.
    const bool own = dependent(ref->entity);
    int work = base;
    if (!own && (status = offset(base, 0.0, &work)) != 0) return status;
    if ((cap == 0 && mode != 1) || (cap == 1 && mode != 0)) trim(&work, mode, cap, V, W);
    int c1 = 0, c2 = 0;
    // Each offset takes the base record's display attributes.
    status = offset(work, d1, &c1);
    if (status == 0) om3000(ref->entity, &c1);
    if (status == 0) status = offset(work, d2, &c2);
    if (status == 0) om3000(ref->entity, &c2);
    double p10[3], p11[3], p20[3], p21[3], t10[3], t11[3], t2[3];
    if (status == 0 && (!end_frame(c1, 0, p10, t10) || !end_frame(c1, 1, p11, t11) ||
                        !end_frame(c2, 0, p20, t2) || !end_frame(c2, 1, p21, t2)))
        status = QF_ERR_BAD_CURVE;
    tag_t group = 0;
    if (status == 0) {
        tag_t members[2] = {(tag_t)c1, (tag_t)c2};
        status = QF_GROUP_create_group(members, 2, &group);
    }
    if (status != 0) {
        // Nothing half-made stays: the offsets go again.
        if (c1) QF_OBJ_delete_object((tag_t)c1);
        if (c2) QF_OBJ_delete_object((tag_t)c2);
    } else {
        tag_t caps[2] = {0, 0};
        if (cap == 0) {
            // Arc caps through a middle point half a width beyond each end, along the end's
            // unit tangent; ends whose chord is too short get none.
            const double h = W / 2;
            double c0[3], c1v[3], u0[3], u1[3], len = 0, m0[3], m1[3];
            QF_VEC3_sub(p20, p10, c0);
            QF_VEC3_sub(p21, p11, c1v);
            if (QF_VEC3_unitize(c0, 1e-6, &len, u0) == 0 &&
                QF_VEC3_unitize(c1v, 1e-6, &len, u1) == 0) {
                for (int k = 0; k < 3; k++) {
                    m0[k] = p10[k] + h * u0[k] - h * t10[k];
                    m1[k] = p11[k] + h * u1[k] + h * t11[k];
                }
                int code = 1;
                qf5063_(&code, p10, m0, p20, &caps[0]);
                if (caps[0]) qf5063_(&code, p11, m1, p21, &caps[1]);
            }
        } else {
            QF_CURVE_line_t l0, l1;
            memcpy(l0.start_point, p10, sizeof p10);
            memcpy(l0.end_point, p20, sizeof p20);
            memcpy(l1.start_point, p11, sizeof p11);
            memcpy(l1.end_point, p21, sizeof p21);
            if (QF_CURVE_create_line(&l0, &caps[0]) == 0) QF_CURVE_create_line(&l1, &caps[1]);
        }
        for (int i = 0; i < 2 && caps[i]; i++) {
            int c = caps[i];
            if (om3000(ref->entity, &c) != 0 || QF_GROUP_add_member_to_group(caps[i], group) != 0)
                break;
        }
        *tag = group;
    }
    // The curve the band was made from: the base when only this record uses it, else its copy.
    int deleted = QF_OBJ_delete_object((tag_t)work);
    if (own) wfi256(ref->entity, 0);
    return status != 0 ? status : deleted;
}
