// Shared pieces of the kernel geometry creators.
#include "kv_geom_util.h"

#include <math.h>
#include <string.h>

#include "kv_classic.h"
#include "kvkernel/vk.h"

void kvg_map_identity(double map[12], double element8)
{
    memset(map, 0, sizeof(double) * 12);
    map[0] = map[4] = 1.0;
    map[8] = element8;
}

bool kvg_map_from_record(WFI_ENTITY *e, double map[12])
{
    WFI_TFORM *t = nullptr;
    if (!e || wfi_element<85>(e, 1, &t) != 0 || !t) return false;
    memcpy(map, t->t, sizeof(double) * 12);
    return true;
}

int kvg_sense(WFI_ENTITY *e)
{
    int16_t *s = nullptr;
    if (!e || wfi_element<54>(e, 1, &s) != 0 || !s) return 1;
    return *s;
}

bool kvg_range(WFI_ENTITY *e, int index, double range[2])
{
    WFI_RANGE *r = nullptr;
    if (!e || wfi_element<2>(e, index, &r) != 0 || !r) return false;
    range[0] = r->start;
    range[1] = r->end;
    return true;
}

int kvg_placement_rows(WFI_ENTITY *e, double rows[9])
{
    WFI_ENTITY_REF *ref = nullptr;
    int st = wfi_element<102>(e, 1, &ref);
    if (st != 0) return st;
    if (!ref || !ref->entity) return WFI_NONE;
    WFI_MATRIX *m = nullptr;
    st = wfi_element<16>(ref->entity, 1, &m);
    if (st != 0) return st;
    memcpy(rows, m->m, sizeof(double) * 9);
    return 0;
}

int kvg_source_id(WFI_ENTITY *e)
{
    void *info = nullptr;
    if (!e || wfi265(e, &info) != 0 || !info) return 0;
    return ((WFI_SOURCE_INFO *)info)->id;
}

int kvg_iparam(int number)
{
    int v = 0, ifail = 0;
    double r = 0;
    kv_ouintp_(&number, &v, &r, &ifail);
    return v;
}

void kvg_set_iparam(int number, int value)
{
    int ifail = 0;
    double r = 0;
    kv_seintp_(&number, &value, &r, &ifail);
}

void kvg_unit(double v[3])
{
    double l = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (int i = 0; i < 3; i++) v[i] /= l;
}

void kvg_perpendicular(const double axis[3], const double hint[3], double out[3])
{
    double a[3] = {axis[0], axis[1], axis[2]};
    kvg_unit(a);
    double h[3] = {0, 0, 0};
    if (hint) memcpy(h, hint, sizeof h);
    double d = h[0] * a[0] + h[1] * a[1] + h[2] * a[2];
    double p[3] = {h[0] - d * a[0], h[1] - d * a[1], h[2] - d * a[2]};
    double l = sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (l < 1e-9) {
        // Any direction perpendicular to the axis: the axis crossed with the least aligned unit vector.
        double e[3] = {0, 0, 0};
        int k = fabs(a[0]) <= fabs(a[1]) ? (fabs(a[0]) <= fabs(a[2]) ? 0 : 2) : (fabs(a[1]) <= fabs(a[2]) ? 1 : 2);
        e[k] = 1;
        p[0] = a[1] * e[2] - a[2] * e[1];
        p[1] = a[2] * e[0] - a[0] * e[2];
        p[2] = a[0] * e[1] - a[1] * e[0];
    }
    kvg_unit(p);
    memcpy(out, p, sizeof p);
}

void kvg_compress_knots(const double *k, int count, std::vector<double> &distinct, std::vector<int> &mult)
{
    distinct.clear();
    mult.clear();
    for (int i = 0; i < count; i++) {
        if (!distinct.empty() && fabs(k[i] - distinct.back()) <= 1e-11) {
            mult.back()++;
        } else {
            distinct.push_back(k[i]);
            mult.push_back(1);
        }
    }
}

static void basis(const double loc[3], const double axis[3], VK_AXIS2_sf_t *b)
{
    memcpy(b->location, loc, sizeof b->location);
    memcpy(b->axis, axis, sizeof b->axis);
    kvg_unit(b->axis);
    kvg_perpendicular(b->axis, nullptr, b->ref_direction);
}

void crcapo_(const double *x, const double *y, const double *z, int32_t *tag, int *ifail)
{
    double p[3] = {*x, *y, *z};
    *ifail = VK_POINT_create(p, tag);
}

void crlicu_(const double point[3], const double direction[3], int32_t *tag, int *ifail)
{
    double d[3] = {direction[0], direction[1], direction[2]};
    kvg_unit(d);
    *ifail = VK_LINE_create(point, d, tag);
}

void crplsu_(const double point[3], const double normal[3], int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(point, normal, &b);
    *ifail = VK_PLANE_create(&b, tag);
}

void crcysu_(const double point[3], const double axis[3], const double *radius, int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(point, axis, &b);
    *ifail = VK_CYL_create(&b, *radius, tag);
}

void crcosu_(const double point[3], const double axis[3], const double *radius, const double *semi_angle,
             int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(point, axis, &b);
    *ifail = VK_CONE_create(&b, *radius, *semi_angle, tag);
}

void crspsu_(const double centre[3], const double *radius, int32_t *tag, int *ifail)
{
    const double z[3] = {0, 0, 1};
    VK_AXIS2_sf_t b;
    basis(centre, z, &b);
    *ifail = VK_SPHERE_create(&b, *radius, tag);
}

void crtosu_(const double centre[3], const double axis[3], const double *major, const double *minor,
             int32_t *tag, int *ifail)
{
    VK_AXIS2_sf_t b;
    basis(centre, axis, &b);
    *ifail = VK_TORUS_create(&b, *major, *minor, tag);
}
