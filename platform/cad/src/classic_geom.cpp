// The kernel's classic creation routines of points, lines and the elementary surfaces, and the
// basis they give a surface.
#include "cadapi/classic.h"

#include <math.h>
#include <string.h>

#include "kvkernel/vk.h"

// Normalises directions, builds an axis frame where the surface needs one, and passes the result
// to the kernel's create call. The surface routines go through basis, which takes a reference
// direction from kvg_perpendicular; points and lines need no frame. The creation routines write
// *ifail directly, so the caller must supply it.
void kvg_unit(double v[3])
{
    double l = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, which avoids dividing by zero.
    if (l > 0)
        for (int i = 0; i < 3; i++) v[i] /= l;
}

void kvg_perpendicular(const double axis[3], const double hint[3], double out[3])
{
    double a[3] = {axis[0], axis[1], axis[2]};
    kvg_unit(a);
    // Without a hint h stays zero, its projection is zero too, and the fallback below chooses the
    // direction.
    double h[3] = {0, 0, 0};
    if (hint) memcpy(h, hint, sizeof h);
    double d = h[0] * a[0] + h[1] * a[1] + h[2] * a[2];
    // Removing the part of the hint along the axis leaves the perpendicular part: axis (0,0,1)
    // with hint (1,0,5) gives d = 5 and p = (1,0,0).
    double p[3] = {h[0] - d * a[0], h[1] - d * a[1], h[2] - d * a[2]};
    double l = sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (l < 1e-9) {
        // Any direction perpendicular to the axis: the axis crossed with the least aligned unit vector.
        double e[3] = {0, 0, 0};
        // Ties go to the lower index: axis (0,0,1) picks k = 0, and the cross product gives
        // (0,1,0).
        int k = fabs(a[0]) <= fabs(a[1]) ? (fabs(a[0]) <= fabs(a[2]) ? 0 : 2)
                                         : (fabs(a[1]) <= fabs(a[2]) ? 1 : 2);
        e[k] = 1;
        p[0] = a[1] * e[2] - a[2] * e[1];
        p[1] = a[2] * e[0] - a[0] * e[2];
        p[2] = a[0] * e[1] - a[1] * e[0];
    }
    kvg_unit(p);
    // The result is built in a local, so out may be the same array as the axis or the hint.
    memcpy(out, p, sizeof p);
}

static void basis(const double loc[3], const double axis[3], VK_AXIS2_sf_t *b)
{
    memcpy(b->location, loc, sizeof b->location);
    memcpy(b->axis, axis, sizeof b->axis);
    kvg_unit(b->axis);
    kvg_perpendicular(b->axis, nullptr, b->ref_direction);
}

extern "C" void crcapo_(const double *x, const double *y, const double *z, int32_t *tag, int *ifail)
{
    double p[3] = {*x, *y, *z};
    *ifail = VK_POINT_create(p, tag);
}

extern "C" void crlicu_(const double point[3], const double direction[3], int32_t *tag, int *ifail)
{
    // kvg_unit works in place, so the caller's const direction is copied first.
    double d[3] = {direction[0], direction[1], direction[2]};
    kvg_unit(d);
    *ifail = VK_LINE_create(point, d, tag);
}

extern "C" void crplsu_(const double point[3], const double normal[3], int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(point, normal, &b);
    *ifail = VK_PLANE_create(&b, tag);
}

extern "C" void crcysu_(const double point[3], const double axis[3], const double *radius,
                        int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(point, axis, &b);
    *ifail = VK_CYL_create(&b, *radius, tag);
}

extern "C" void crcosu_(const double point[3], const double axis[3], const double *radius,
                        const double *semi_angle, int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(point, axis, &b);
    *ifail = VK_CONE_create(&b, *radius, *semi_angle, tag);
}

extern "C" void crspsu_(const double centre[3], const double *radius, int32_t *tag, int *ifail)
{
    // A sphere has no axis argument, so a fixed z axis gives each one the same orientation.
    const double z[3] = {0, 0, 1};
    VK_AXIS2_sf_t b;
    basis(centre, z, &b);
    *ifail = VK_SPHERE_create(&b, *radius, tag);
}

extern "C" void crtosu_(const double centre[3], const double axis[3], const double *major,
                        const double *minor, int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(centre, axis, &b);
    *ifail = VK_TORUS_create(&b, *major, *minor, tag);
}
