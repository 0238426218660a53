// Solid primitives of the modelling interface: cylinders, cones and spheres given by sizes as
// decimal texts in part units, each made as a new body object of the work part.
#include <charconv>
#include <cmath>
#include <cstring>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kernel_bridge.h"
#include "kvkernel/vkx.h"
#include "model.h"

using namespace cad;

namespace {

// Origin and direction in kernel units; false without a work part.
bool to_kernel(const double *in, int n, double *out)
{
    pxsesf_();
    // The factor from part units to kernel units, the same for each coordinate: with a factor of
    // 0.001, (10, 0, 25) becomes (0.01, 0, 0.025). The output is filled even when the result is
    // false.
    const double f = session().scale[0];
    for (int i = 0; i < n; i++) out[i] = in[i] * f;
    return work_part() != nullptr;
}

} // namespace

extern "C" {

int QF_MODL_create_cyl1(int sign, const double origin[3], const char *height, const char *diameter,
                        const double direction[3], tag_t *body)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!body) return QF_ERR_BAD_ARGUMENT;
        *body = 0;
        double h = 0, d = 0, at[3];
        if (sign != 0 || !origin || !direction || !size_text_value(height, &h) ||
            !size_text_value(diameter, &d))
            return QF_ERR_BAD_ARGUMENT;
        // The work part is checked before the kernel is asked for a body, so a call without one
        // leaves no kernel body without an object.
        if (!to_kernel(origin, 3, at)) return QF_ERR_NO_WORK_PART;
        const double f = session().scale[0];
        int32_t kv = 0;
        if (VKX_make_cylinder(at, direction, f * d / 2, f * h, &kv) != 0) return QF_ERR_KERNEL;
        return new_body_object(kv, body);
    });
}

int QF_MODL_create_cone1(int sign, const double origin[3], const char *height,
                         const char *const diameters[2], const double direction[3], tag_t *body)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!body) return QF_ERR_BAD_ARGUMENT;
        *body = 0;
        double h = 0, d0 = 0, d1 = 0, at[3];
        if (sign != 0 || !origin || !direction || !diameters || !size_text_value(height, &h) ||
            !size_text_value(diameters[0], &d0) || !size_text_value(diameters[1], &d1))
            return QF_ERR_BAD_ARGUMENT;
        if (!to_kernel(origin, 3, at)) return QF_ERR_NO_WORK_PART;
        const double f = session().scale[0];
        int32_t kv = 0;
        // The diameters keep their order: diameters[0] gives the first radius and diameters[1] the
        // second, each scaled and halved. The direction is passed on unscaled.
        if (VKX_make_cone(at, direction, f * d0 / 2, f * d1 / 2, f * h, &kv) != 0)
            return QF_ERR_KERNEL;
        return new_body_object(kv, body);
    });
}

int QF_MODL_create_sphere1(int sign, const double centre[3], const char *diameter, tag_t *body)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!body) return QF_ERR_BAD_ARGUMENT;
        *body = 0;
        double d = 0, at[3];
        if (sign != 0 || !centre || !size_text_value(diameter, &d)) return QF_ERR_BAD_ARGUMENT;
        if (!to_kernel(centre, 3, at)) return QF_ERR_NO_WORK_PART;
        int32_t kv = 0;
        // The kernel takes a radius, so the scaled diameter is halved here.
        if (VKX_make_sphere(at, session().scale[0] * d / 2, &kv) != 0) return QF_ERR_KERNEL;
        return new_body_object(kv, body);
    });
}

} // extern "C"
