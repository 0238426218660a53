// Solid primitives: cylinders, cones (or frusta) and spheres as new solid bodies.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_construct.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx.h"

#include <gp_Ax2.hxx>

#include <cmath>

using namespace kv;

namespace {

// The frame of a primitive standing on base along axis; false for an axis without length.
bool frame_of(const double base[3], const double axis[3], gp_Ax2 *frame)
{
    // Only the direction of the axis counts, so its length is divided out below: (0, 3, 4) gives n
    // = 5 and the direction (0, 0.6, 0.8).
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Written as a negated comparison so that a NaN length is refused too, every comparison with
    // NaN being false. The squares can overflow to infinity or, for components near 1e-200,
    // underflow to 0; both are refused here, before the division.
    if (!(n > 1e-300) || !std::isfinite(n)) return false;
    *frame =
        gp_Ax2(gp_Pnt(base[0], base[1], base[2]), gp_Dir(axis[0] / n, axis[1] / n, axis[2] / n));
    // The two-argument gp_Ax2 picks the X direction itself, so callers have no say in where angles
    // about the axis start.
    return true;
}

// NaN already fails x > 0, so isfinite is there for infinity. The cone's radii are tested
// separately because one of them may be 0.
bool positive(double x) { return x > 0 && std::isfinite(x); }

} // namespace

extern "C" {

// Pointers are tested before *body is written, so a null argument leaves *body as it was, while
// any later refusal leaves it 0 rather than a stale number. The height comes from its own
// argument: axis (0, 0, 10) with height 2 asks for a cylinder 2 tall.
int VKX_make_cylinder(const double base[3], const double axis[3], double radius, double height,
                      int32_t *body)
    VK_ENTRY("VKX_make_cylinder",
             {
                 if (!body || !base || !axis) return VK_ERR_BAD_ARG;
                 *body = 0;
                 gp_Ax2 frame;
                 if (!frame_of(base, axis, &frame) || !positive(radius) || !positive(height))
                     return VK_ERR_BAD_ARG;
                 *body = import_shape(constructions().cylinder(frame, radius, height));
                 return 0;
             })

        int VKX_make_cone(const double base[3], const double axis[3], double base_radius,
                          double top_radius, double height, int32_t *body)
            VK_ENTRY("VKX_make_cone",
                     {
                         if (!body || !base || !axis) return VK_ERR_BAD_ARG;
                         *body = 0;
                         gp_Ax2 frame;
                         if (!frame_of(base, axis, &frame) || !positive(height) ||
                             !(base_radius >= 0) || !(top_radius >= 0) ||
                             !(base_radius > 0 || top_radius > 0) || !std::isfinite(base_radius) ||
                             !std::isfinite(top_radius) ||
                             std::fabs(base_radius - top_radius) <
                                 1e-12 * std::max(base_radius, top_radius))
                             return VK_ERR_BAD_ARG;
                         *body = import_shape(
                             constructions().cone(frame, base_radius, top_radius, height));
                         return 0;
                     })

                int VKX_make_sphere(const double centre[3], double radius,
                                    int32_t *body) VK_ENTRY("VKX_make_sphere", {
                    if (!body || !centre) return VK_ERR_BAD_ARG;
                    *body = 0;
                    if (!positive(radius)) return VK_ERR_BAD_ARG;
                    *body = import_shape(constructions().sphere(
                        gp_Pnt(centre[0], centre[1], centre[2]), radius));
                    return 0;
                })

} // extern "C"
