// Analytic solids of CAD-side records: solid cylinders (160), cones (170) and spheres (180),
// made through the modelling interface with their sizes as round-trip decimal texts.
#include <math.h>

#include "cadapi/qf.h"
#include "crv_curves.h"
#include "wfi.h"

namespace {

double distance(const double a[3], const double b[3])
{
    return sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                (b[2] - a[2]) * (b[2] - a[2]));
}

// The n elements of descriptor 1 (points) and m of descriptor 3 (sizes) the record must hold.
bool read_points_and_sizes(WFI_ENTITY *record, int n, double points[][3], int m, double *sizes)
{
    for (int i = 0; i < n; i++) {
        WFI_XYZ *p = nullptr;
        if (wfi_element<1>(record, i + 1, &p) != 0 || !p) return false;
        points[i][0] = p->x;
        points[i][1] = p->y;
        points[i][2] = p->z;
    }
    for (int i = 0; i < m; i++) {
        double *s = nullptr;
        if (wfi_element<3>(record, i + 1, &s) != 0 || !s) return false;
        sizes[i] = *s;
    }
    return true;
}

} // namespace

// Solid cylinder on p1 along p2 - p1: a diameter of twice the radius, the height |p2 - p1|.
extern "C" int zqof5300(const double p1[3], const double p2[3], double radius, tag_t *out)
{
    const double direction[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    char height[32], diameter[32];
    crv_distance_text(distance(p1, p2), height);
    crv_distance_text(2 * radius, diameter);
    *out = 0;
    QF_MODL_create_cyl1(0, p1, height, diameter, direction, out);
    return 0;
}

// Solid cone on p1 along p2 - p1, the diameters handed over as {d2, d1}; a1 and a2 are not used.
extern "C" int zqof5310(const double p1[3], const double p2[3], double d1, double d2, double,
                        double, tag_t *out)
{
    const double direction[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    char height[32], first[32], second[32];
    crv_distance_text(distance(p1, p2), height);
    crv_distance_text(d2, first);
    crv_distance_text(d1, second);
    const char *const diameters[2] = {first, second};
    *out = 0;
    QF_MODL_create_cone1(0, p1, height, diameters, direction, out);
    return 0;
}

// Solid sphere of a radius about the centre.
extern "C" int zqof5320(const double centre[3], double radius, tag_t *out)
{
    char diameter[32];
    crv_distance_text(2 * radius, diameter);
    *out = 0;
    QF_MODL_create_sphere1(0, centre, diameter, out);
    return 0;
}

// Solid cylinder record: the axis end points and the radius, all required.
extern "C" int zqo0160(WFI_ENTITY *record, int *tag)
{
    double p[2][3], r = 0;
    *tag = 0;
    if (!read_points_and_sizes(record, 2, p, 1, &r)) return 1;
    tag_t out = 0;
    int status = zqof5300(p[0], p[1], r, &out);
    *tag = out;
    return status;
}

// Solid cone record: the axis end points, two diameters and two angles, all required.
extern "C" int zqo0170(WFI_ENTITY *record, int *tag)
{
    double p[2][3], d[2] = {0, 0};
    *tag = 0;
    if (!read_points_and_sizes(record, 2, p, 2, d)) return 1;
    double *a1 = nullptr, *a2 = nullptr;
    if (wfi_element<4>(record, 1, &a1) != 0 || !a1 || wfi_element<4>(record, 2, &a2) != 0 || !a2)
        return 1;
    tag_t out = 0;
    int status = zqof5310(p[0], p[1], d[0], d[1], *a1, *a2, &out);
    *tag = out;
    return status;
}

// Solid sphere record: the centre and the radius, both required.
extern "C" int zqo0180(WFI_ENTITY *record, int *tag)
{
    double p[1][3], r = 0;
    *tag = 0;
    if (!read_points_and_sizes(record, 1, p, 1, &r)) return 1;
    tag_t out = 0;
    int status = zqof5320(p[0], r, &out);
    *tag = out;
    return status;
}
