// Datum axes and planes of CAD-side records: the fixed datum axis (196), the plane record (460)
// and the free kernel plane (2960), the planes through three points of their frames.
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_geom_util.h"
#include "wfi.h"
#include "wfi_types.h"

// Plane through three points; 0.
extern "C" int zqof5374(const double p1[3], const double p2[3], const double p3[3], tag_t *out)
{
    *out = 0;
    qf5374_(p1, p2, p3, out);
    return 0;
}

// A plane through origin spanned by the x and y directions.
static int plane_of_frame(const double origin[3], const double x[3], const double y[3], int *tag)
{
    const double px[3] = {origin[0] + x[0], origin[1] + x[1], origin[2] + x[2]};
    const double py[3] = {origin[0] + y[0], origin[1] + y[1], origin[2] + y[2]};
    tag_t out = 0;
    int status = zqof5374(origin, px, py, &out);
    *tag = out;
    return status;
}

// Fixed datum axis through the record's two points; nothing (and 0) when either is missing.
extern "C" int zqo0196(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_XYZ *a = nullptr, *b = nullptr;
    if (wfi_element<1>(record, 1, &a) != 0 || !a || wfi_element<1>(record, 2, &b) != 0 || !b)
        return 0;
    const double p1[3] = {a->x, a->y, a->z}, p2[3] = {b->x, b->y, b->z};
    tag_t out = 0;
    int status = QF_MODL_create_fixed_daxis(p1, p2, &out);
    *tag = out;
    return status;
}

// Plane record: its origin and the X and Y rows of its matrix.
extern "C" int zqo0460(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_XYZ *p = nullptr;
    WFI_MATRIX *m = nullptr;
    if (wfi_element<1>(record, 1, &p) != 0 || !p || wfi_element<16>(record, 1, &m) != 0 || !m)
        return 1;
    const double origin[3] = {p->x, p->y, p->z};
    return plane_of_frame(origin, &m->m[0], &m->m[3], tag);
}

// Free kernel plane: its origin and its x and y directions.
extern "C" int zqo2960(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_PLANE *pl = kvg_main<WFI_TYPE_KV_PLANE>(record);
    if (!pl) return 1;
    const double origin[3] = {pl->origin.x, pl->origin.y, pl->origin.z};
    const double x[3] = {pl->x_direction.x, pl->x_direction.y, pl->x_direction.z};
    double y[3] = {pl->y_direction.x, pl->y_direction.y, pl->y_direction.z};
    // A record without a usable y direction takes it from its normal and x direction.
    const double c[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                         x[0] * y[1] - x[1] * y[0]};
    if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] < 1e-24) {
        const double *n = &pl->normal.x;
        y[0] = n[1] * x[2] - n[2] * x[1];
        y[1] = n[2] * x[0] - n[0] * x[2];
        y[2] = n[0] * x[1] - n[1] * x[0];
    }
    return plane_of_frame(origin, x, y, tag);
}
