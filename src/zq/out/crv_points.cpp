// Points, lines and arcs of the CAD-side records (20, 30, 50, 51) and of the kernel records
// (2620, 2630), with the wrappers of the CAD interface's point, line and arc calls.
#include <math.h>

#include "bld_creators.h"
#include "bld_orient.h"
#include "cadapi/qf_legacy.h"
#include "crv_curves.h"
#include "kv_geom_util.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

const double kTwoPi = 6.283185307179586476925286766559;

} // namespace

extern "C" int zqof5040(const double point[3], int *out)
{
    tag_t t = 0;
    QF_CURVE_create_point(point, &t);
    *out = t;
    return 0;
}

extern "C" int zqof5050(const double start[3], const double end[3], int *out)
{
    QF_CURVE_line_t l;
    for (int k = 0; k < 3; k++) {
        l.start_point[k] = start[k];
        l.end_point[k] = end[k];
    }
    tag_t t = 0;
    QF_CURVE_create_line(&l, &t);
    *out = t;
    return 0;
}

extern "C" int zqof5060(double start_angle, double end_angle, const double centre[3], double radius,
                        int *out)
{
    tag_t wcs = 0, matrix = 0;
    QF_CSYS_ask_wcs(&wcs);
    QF_CSYS_ask_matrix_of_object(wcs, &matrix);
    QF_CURVE_arc_t a;
    a.matrix_tag = matrix;
    a.start_angle = start_angle;
    a.end_angle = end_angle;
    for (int k = 0; k < 3; k++) a.arc_center[k] = centre[k];
    a.radius = radius;
    tag_t t = 0;
    QF_CURVE_create_arc(&a, &t);
    *out = t;
    return 0;
}

// Point of record 20.
extern "C" int zqo0020(WFI_ENTITY *record, int *tag)
{
    WFI_XYZ *p = nullptr;
    int status = wfi_element<1>(record, 1, &p);
    if (status != 0) return status;
    return zqof5040(&p->x, tag);
}

// Line of record 30.
extern "C" int zqo0030(WFI_ENTITY *record, int *tag)
{
    WFI_XYZ *a = nullptr, *b = nullptr;
    int status = wfi_element<1>(record, 1, &a);
    if (status == 0) status = wfi_element<1>(record, 2, &b);
    if (status != 0) return status;
    return zqof5050(&a->x, &b->x, tag);
}

// Arc of record 50: an end at or before the start gains a full turn.
extern "C" int zqo0050(WFI_ENTITY *record, int *tag)
{
    WFI_XYZ *centre = nullptr;
    double *radius = nullptr, *start = nullptr, *end = nullptr;
    int status = wfi_element<1>(record, 1, &centre);
    if (status == 0) status = wfi_element<3>(record, 1, &radius);
    if (status == 0) status = wfi_element<4>(record, 1, &start);
    if (status == 0) status = wfi_element<4>(record, 2, &end);
    if (status != 0) return status;
    if (*end <= *start) *end += kTwoPi;
    zqof5060(*start, *end, &centre->x, *radius, tag);
    if (crv_is_tag(*tag)) return zqo0550a(record, tag);
    return 0;
}

// Curve through the three points of record 51, with its creation code.
extern "C" int zqo0051(WFI_ENTITY *record, int *tag)
{
    WFI_XYZ *p[3] = {nullptr, nullptr, nullptr};
    int16_t *code = nullptr;
    int status = 0;
    for (int i = 0; i < 3 && status == 0; i++) status = wfi_element<1>(record, i + 1, &p[i]);
    if (status == 0) status = wfi_element<38>(record, 1, &code);
    if (status != 0) return status;
    int c = *code;
    tag_t t = 0;
    qf5063_(&c, &p[0]->x, &p[1]->x, &p[2]->x, &t);
    *tag = t;
    if (crv_is_tag(*tag)) return zqo0550a(record, tag);
    return 0;
}

// Point of kernel record 2620.
extern "C" int zqo2620(WFI_ENTITY *record, int *tag)
{
    WFI_POINT *p = nullptr;
    int status = wfi_element<WFI_TYPE_KV_POINT>(record, 1, &p);
    if (status != 0) return status;
    return zqof5040(&p->position.x, tag);
}

// Line of kernel record 2630, from its start to its end.
extern "C" int zqo2630(WFI_ENTITY *record, int *tag)
{
    WFI_LINE *l = nullptr;
    int status = wfi_element<WFI_TYPE_KV_LINE>(record, 1, &l);
    if (status != 0) return status;
    return zqof5050(&l->start.x, &l->end.x, tag);
}
