// Readers of the analytic surfaces of faces (plane, cylinder, cone, sphere, torus) into neutral
// surface records, with the face's sense, name and colour and, by record and form, the face's
// parameter box, the surface tag and the length factor.
#include "kvi_common.h"
#include "kvi_readers.h"

#include <math.h>
#include <stdlib.h>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "zqi_switches.h"

using namespace kvi;

namespace {

// The surface output of an analytic surface.
struct SurfaceOut {
    int type = 0, sense = 1;
    double point[3] = {0, 0, 0}, dir[3] = {0, 0, 0}, v1 = 0, v2 = 0;
};

// Which extra elements a record carries in the form being written.
struct Extras {
    bool box, tag, factor;
};

Extras extras_of(int type)
{
    const bool kv = kv_bspline_in_kv_form() != 0;
    switch (type) {
        case 2960: return {true, true, false};
        case 2760: return {true, true, true};
        case 2770: return {kv, kv, kv};
        case 2780: return {true, true, true};
        default: return {kv, kv, false}; // 2920
    }
}

int point_at(int32_t surface, double u, double v, double p[3])
{
    int ifail = 0;
    enpops_(&surface, &u, &v, p, &ifail);
    if (ifail) failure_occurred(ifail);
    return ifail;
}

// (p - origin) / divisor.
void offset(const double p[3], const double origin[3], double divisor, WFI_XYZ *out)
{
    const double d = divisor != 0 ? divisor : 1.0;
    *out = WFI_XYZ{(p[0] - origin[0]) / d, (p[1] - origin[1]) / d, (p[2] - origin[2]) / d};
}

// The unit part of p - origin across the axis (zero when p lies on the axis).
void across(const double p[3], const double origin[3], const double axis[3], WFI_XYZ *out)
{
    double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
    double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    for (int k = 0; k < 3; k++) d[k] -= along * axis[k];
    double len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0)) len = 1.0;
    *out = WFI_XYZ{d[0] / len, d[1] / len, d[2] / len};
}

// The sense, box, tag, factor, name and colour elements of a surface record.
int surface_elements(WFI_ENTITY *e, const Extras &x, int32_t face, int32_t signed_surface,
                     int kernel_flag, const double box[4])
{
    void *q = nullptr;
    int st = add(e, 54, &q);
    if (st == 0)
        *static_cast<int16_t *>(q) = (int16_t)kvi_surface_sense(kernel_flag, signed_surface);
    if (st == 0 && x.box) {
        if ((st = add(e, 2, &q)) == 0) *static_cast<WFI_RANGE *>(q) = WFI_RANGE{box[0], box[1]};
        if (st == 0 && (st = add(e, 2, &q)) == 0)
            *static_cast<WFI_RANGE *>(q) = WFI_RANGE{box[2], box[3]};
    }
    if (st == 0 && x.tag && (st = add(e, 99, &q)) == 0)
        *static_cast<int32_t *>(q) = abs(signed_surface);
    if (st == 0 && x.factor && (st = add(e, 18, &q)) == 0) *static_cast<double *>(q) = to_part();
    if (st == 0) st = name_of(e, face);
    if (st == 0) st = colour_of(e, face);
    return st;
}

int analytic(int type, int32_t face, int32_t signed_surface, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    int32_t surface = abs(signed_surface);
    SurfaceOut s;
    int ifail = 0;
    outsur_(&surface, &s.type, s.point, s.dir, &s.v1, &s.v2, &s.sense, &ifail);
    if (ifail) return ifail;
    const Extras x = extras_of(type);
    double box[4] = {0, 0, 0, 0};
    if (x.box) {
        enpben_(&face, box, box + 2, &ifail);
        if (ifail) {
            // The kernel form needs the box; the CAD form goes on without it.
            if (kv_bspline_in_kv_form()) {
                failure_occurred(ifail);
                return ifail;
            }
            box[0] = box[1] = box[2] = box[3] = 0;
            clear_last_VK_failure();
        }
    }
    const double *o = s.point, *axis = s.dir;
    double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    int rc = 0;
    WFI_ENTITY *e = nullptr;
    void *main = nullptr;
    switch (type) {
        case 2960: {
            if ((rc = point_at(surface, 1, 0, p)) != 0) return rc;
            if ((rc = begin(type, type, &e, &main)) != 0) return rc;
            WFI_PLANE *r = static_cast<WFI_PLANE *>(main);
            scaled(o, &r->origin);
            copied(axis, &r->normal);
            offset(p, o, 1.0, &r->x_direction);
            break;
        }
        case 2760: {
            if ((rc = point_at(surface, 0, 0, p)) != 0) return rc;
            if ((rc = begin(type, type, &e, &main)) != 0) return rc;
            WFI_CYLINDER *r = static_cast<WFI_CYLINDER *>(main);
            scaled(o, &r->origin);
            copied(axis, &r->axis);
            offset(p, o, s.v1, &r->ref_direction);
            r->radius = s.v1 * to_part();
            break;
        }
        case 2770: {
            // The reference direction is where u = 0 lies seen from the axis.
            bool ok = point_at(surface, 0, 1, p) == 0;
            if ((rc = begin(type, type, &e, &main)) != 0) return rc;
            WFI_CONE *r = static_cast<WFI_CONE *>(main);
            // A cone that narrows along its axis is the same cone about the opposite axis
            // with the half angle positive, as the record gives it.
            const double flip = s.v2 < 0 ? -1.0 : 1.0;
            const double a[3] = {flip * axis[0], flip * axis[1], flip * axis[2]};
            scaled(o, &r->origin);
            copied(a, &r->axis);
            if (ok) across(p, o, a, &r->ref_direction);
            r->radius = s.v1 * to_part();
            r->semi_angle = flip * s.v2;
            break;
        }
        case 2780: {
            bool pole = point_at(surface, 0, M_PI / 2, p) == 0;
            bool ref = point_at(surface, 0, 0, q) == 0;
            if ((rc = begin(type, type, &e, &main)) != 0) return rc;
            WFI_SPHERE *r = static_cast<WFI_SPHERE *>(main);
            scaled(o, &r->centre);
            if (pole) offset(p, o, s.v1, &r->axis);
            if (ref) offset(q, o, s.v1, &r->ref_direction);
            r->radius = s.v1 * to_part();
            break;
        }
        default: {
            bool ref = point_at(surface, 0, 0, p) == 0;
            if ((rc = begin(type, type, &e, &main)) != 0) return rc;
            WFI_TORUS *r = static_cast<WFI_TORUS *>(main);
            scaled(o, &r->centre);
            copied(axis, &r->axis);
            if (ref) offset(p, o, s.v1 + s.v2, &r->ref_direction);
            r->major_radius = s.v1 * to_part();
            r->minor_radius = s.v2 * to_part();
            break;
        }
    }
    int st = surface_elements(e, x, face, signed_surface, s.sense, box);
    if (st == 0) st = finish(e, part);
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

} // namespace

extern "C" {

int kvi_surface_sense(int kernel_flag, int32_t signed_surface)
{
    return (kernel_flag != 0 && signed_surface > 0) || (kernel_flag == 0 && signed_surface < 0);
}

int kviplane(int32_t face, int32_t surface, int part, WFI_ENTITY **out)
{
    return analytic(2960, face, surface, part, out);
}

int kvicylinder(int32_t face, int32_t surface, int part, WFI_ENTITY **out)
{
    return analytic(2760, face, surface, part, out);
}

int kvicone(int32_t face, int32_t surface, int part, WFI_ENTITY **out)
{
    return analytic(2770, face, surface, part, out);
}

int kvisphere(int32_t face, int32_t surface, int part, WFI_ENTITY **out)
{
    return analytic(2780, face, surface, part, out);
}

int kvitorus(int32_t face, int32_t surface, int part, WFI_ENTITY **out)
{
    return analytic(2920, face, surface, part, out);
}

} // extern "C"
