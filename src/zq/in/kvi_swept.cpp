// Readers of extruded (swept) and revolved (spun) surfaces of faces: the profile curve is
// written first through the curve readers, then the surface record that points to it. Line
// profiles are bounded by the face's parameter box.
#include "kvi_common.h"
#include "kvi_readers.h"

#include <math.h>
#include <stdlib.h>

#include "cadapi/classic.h"
#include "cadapi/faces.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "zqi_switches.h"

using namespace kvi;

namespace {

// The definition lists of a swept or spun surface as ougesu_ gives them.
struct Definition {
    int32_t reals = 0, tags = 0, ints = 0;
    int type = 0, sense = 1, n_bound = 0;
    std::vector<double> values;
    int32_t profile = 0;
    int32_t profile_class = 0;
};

int read_definition(int32_t surface, int n_values, Definition &d)
{
    int has_r = 0, has_t = 0, has_i = 0, nr = 0, nt = 0, ni = 0, ifail = 0;
    ougesu_(&surface, &d.type, &d.reals, &d.tags, &d.ints, &d.sense, &has_r, &has_t, &has_i, &nr,
            &nt, &ni, &d.n_bound, &ifail);
    if (ifail) return ifail;
    if (nr < n_values || nt < 1) return VK_ERR_BAD_ARG;
    int rc = reals(d.reals, n_values, d.values);
    int one = 1;
    if (rc == 0) gttgli_(&d.tags, &one, &one, &d.profile, &rc);
    if (rc == 0) {
        int32_t words[5] = {0, 0, 0, 0, 0};
        int five = 5, n = 0;
        enenty_(&d.profile, &five, &n, words, &rc);
        d.profile_class = words[2];
    }
    return rc;
}

// The profile record by the profile's class, without an edge; a class without reader gives 1.
int profile_record(WFI_ENTITY *body, int32_t profile, int32_t cls, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    switch (cls) {
        case VK_TYPE_LINE: return kviline(0, profile, part, out);
        case VK_TYPE_CIRCLE: return kvicircle(0, profile, part, out);
        case VK_TYPE_ELLIPSE: return kviellipse(0, profile, part, out);
        case VK_TYPE_BCURVE:
        case VK_TYPE_TRCURVE: return kviedge_zq(body, 0, profile, part, out);
    }
    return 1;
}

// A line profile bounded over [u0, u1] of its own parameter.
void bound_line(WFI_ENTITY *line, int32_t profile, double u0, double u1)
{
    WFI_LINE *l = nullptr;
    if (!line || wfi_element<2630>(line, 1, &l) != 0 || !l) return;
    double a[3], b[3];
    int zero = 0, ifail = 0;
    enpopc_(&profile, &u0, &zero, a, &ifail);
    if (ifail == 0) enpopc_(&profile, &u1, &zero, b, &ifail);
    if (ifail) {
        clear_last_VK_failure();
        return;
    }
    scaled(a, &l->start);
    scaled(b, &l->end);
    l->bounded = 1;
}

int face_box(int32_t face, double box[4])
{
    int ifail = 0;
    enpben_(&face, box, box + 2, &ifail);
    return ifail;
}

// Sense, name and colour; the box and tag when asked.
int common_elements(WFI_ENTITY *e, int32_t face, int32_t signed_surface, int kernel_flag,
                    const double *box)
{
    void *q = nullptr;
    int st = add(e, 54, &q);
    if (st == 0)
        *static_cast<int16_t *>(q) = (int16_t)kvi_surface_sense(kernel_flag, signed_surface);
    if (st == 0 && box) {
        if ((st = add(e, 2, &q)) == 0) *static_cast<WFI_RANGE *>(q) = WFI_RANGE{box[0], box[1]};
        if (st == 0 && (st = add(e, 2, &q)) == 0)
            *static_cast<WFI_RANGE *>(q) = WFI_RANGE{box[2], box[3]};
        if (st == 0 && (st = add(e, 99, &q)) == 0) *static_cast<int32_t *>(q) = abs(signed_surface);
    }
    if (st == 0) st = name_of(e, face);
    if (st == 0) st = colour_of(e, face);
    return st;
}

// Kernel form: the profile copied onto a minor body as an edge between the ends of its range
// (the face box's generatrix range for a profile without ends), read as the CAD-side record
// of that edge's CAD curve; the minor body and what was made for it are deleted afterwards.
// A copy made by copyen_ belongs to no body in this kernel, so there is nothing to detach.
int kernel_profile(int32_t profile, const double box[4], int part, WFI_ENTITY **out)
{
    *out = nullptr;
    int32_t copy = 0, minor = 0, result = 0, edge = 0;
    tag_t object = 0;
    double range[2] = {0, 0}, a[3], b[3];
    int ifail = 0, zero = 0, one = 1;
    copyen_(&profile, &copy, &ifail);
    if (ifail == 0) crmino_(&minor, &ifail);
    if (ifail == 0) encupa_(&copy, range, &ifail);
    if (ifail == 0 && !(isfinite(range[0]) && isfinite(range[1]) && fabs(range[0]) < 1e30 &&
                        fabs(range[1]) < 1e30)) {
        range[0] = box[0];
        range[1] = box[1];
    }
    if (ifail == 0) enpopc_(&copy, &range[0], &zero, a, &ifail);
    if (ifail == 0) enpopc_(&copy, &range[1], &zero, b, &ifail);
    if (ifail == 0) scribe_(&minor, &copy, a, b, &result, &ifail);
    if (ifail == 0) gttgli_(&result, &one, &one, &edge, &ifail);
    if (ifail == 0) es7000_(&minor, &object, &ifail);
    int rc = ifail;
    if (ifail != 0)
        failure_occurred(ifail);
    else
        rc = kvianalytic(edge, part, out);
    // The body's object takes the body, its edge and the copy with it.
    if (object) QF_OBJ_delete_object(object);
    for (int32_t left : {object ? 0 : minor, object || result ? 0 : copy}) {
        int gone = 0;
        if (left) delent_(&left, &gone);
    }
    delete_lists({result});
    return rc;
}

} // namespace

extern "C" {

int kviswept(WFI_ENTITY *body, int32_t face, int32_t signed_surface, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    Definition d;
    WFI_ENTITY *profile = nullptr;
    int rc = read_definition(abs(signed_surface), 3, d);
    if (rc == 0) rc = profile_record(body, d.profile, d.profile_class, part, &profile);
    if (rc != 0) {
        delete_lists({d.reals, d.tags, d.ints});
        return rc;
    }
    WFI_ENTITY *e = nullptr;
    void *main = nullptr;
    int st = begin(2800, 2800, &e, &main);
    if (st == 0) {
        WFI_EXTRUSION *x = static_cast<WFI_EXTRUSION *>(main);
        x->profile = profile;
        scaled(d.values.data(), &x->direction);
        st = common_elements(e, face, signed_surface, d.sense, nullptr);
    }
    if (st == 0 && d.profile_class == VK_TYPE_LINE) {
        double box[4];
        rc = face_box(face, box);
        if (rc == 0) bound_line(profile, d.profile, box[0], box[1]);
    }
    if (st == 0) st = finish(e, part);
    delete_lists({d.reals, d.tags, d.ints});
    if (st != 0) return drop(e, out, st);
    *out = e;
    return rc;
}

int kviswung(WFI_ENTITY *body, int32_t face, int32_t signed_surface, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    Definition d;
    double box[4] = {0, 0, 0, 0};
    int rc = read_definition(abs(signed_surface), 12, d);
    if (rc == 0 && (rc = face_box(face, box)) != 0 && kv_bspline_in_kv_form()) failure_occurred(rc);
    if (rc != 0) {
        delete_lists({d.reals, d.tags, d.ints});
        return rc;
    }
    // A profile that runs on beyond the surface is read over the face's part of it.
    int32_t trimmed = 0;
    const bool kernel_form = kv_bspline_in_kv_form();
    if (!kernel_form && d.n_bound >= 1 && d.profile_class != VK_TYPE_LINE) {
        int ifail = 0;
        crtrcu_(&d.profile, &box[0], &box[1], &trimmed, &ifail);
        if (ifail) {
            trimmed = 0;
            clear_last_VK_failure();
        }
    }
    WFI_ENTITY *profile = nullptr;
    if (kernel_form)
        rc = kernel_profile(d.profile, box, part, &profile);
    else if (trimmed && d.profile_class != VK_TYPE_LINE)
        rc = kviedge_zq(body, 0, trimmed, part, &profile);
    else
        rc = profile_record(body, d.profile, d.profile_class, part, &profile);
    if (trimmed) {
        int ifail = 0;
        delsen_(&trimmed, &ifail);
    }
    if (rc != 0) {
        delete_lists({d.reals, d.tags, d.ints});
        return rc;
    }
    WFI_ENTITY *e = nullptr;
    void *main = nullptr;
    int st = begin(2790, 2790, &e, &main);
    if (st == 0) {
        WFI_REVOLUTION *r = static_cast<WFI_REVOLUTION *>(main);
        r->profile = profile;
        scaled(d.values.data(), &r->axis_point);
        copied(d.values.data() + 3, &r->axis_direction);
        st = common_elements(e, face, signed_surface, d.sense, box);
    }
    void *q = nullptr;
    if (st == 0 && kv_bspline_in_kv_form() && (st = add(e, 112, &q)) == 0)
        static_cast<WFI_ENTITY_REF *>(q)->entity = profile;
    if (st == 0 && d.profile_class == VK_TYPE_LINE) bound_line(profile, d.profile, box[0], box[1]);
    if (st == 0) st = finish(e, part);
    delete_lists({d.reals, d.tags, d.ints});
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

} // extern "C"
