// Conics of the CAD-side record 60 (general and standard form) and of the kernel records 2660
// (ellipse) and 2691 (hyperbola or parabola), the circle or arc of record 2650 through a kernel
// circle, and the wrapper of the CAD interface's conic call.
#include <math.h>
#include <string.h>

#include "bld_dispatch.h"
#include "bld_orient.h"
#include "cadapi/classic.h"
#include "cadapi/qf_legacy.h"
#include "crv_curves.h"
#include "kv_curves.h"
#include "kv_geom_util.h"
#include "kv_journal.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kTwoPi = 6.283185307179586476925286766559;

// Parameter of the point of the kernel curve nearest to f times p; the kernel's failure code.
int closest_parameter(int32_t curve, const WFI_XYZ &p, double f, double *t)
{
    double q[3] = {p.x * f, p.y * f, p.z * f}, near[3], distance = 0, second = 0;
    int zero = 0, found = 0, ifail = 0;
    kid_clpten_(q, &curve, &zero, nullptr, nullptr, &zero, near, &distance, t, &second, &found,
                &ifail);
    return ifail;
}

// The record's range element (descriptor 2 element 1), added when it has none.
WFI_RANGE *range_element(WFI_ENTITY *record)
{
    WFI_RANGE *r = nullptr;
    if (wfi_element<2>(record, 1, &r) == 0 && r) return r;
    r = nullptr;
    if (wfi_create_record_of_type(record, WFI_DESC(2), (void **)&r) != 0) return nullptr;
    return r;
}

// The matrix object of the record's placement (descriptor 102) built through the dispatcher:
// 0 and a CAD tag, or the status (0 with no tag when the placement failed before).
int placement_matrix(WFI_ENTITY *record, int *matrix)
{
    *matrix = 0;
    WFI_ENTITY_REF *ref = nullptr;
    int status = wfi_element<102>(record, 1, &ref);
    if (status != 0) return status;
    if (!ref || !ref->entity) return WFI_NONE;
    int tag = 0;
    status = om2000(ref->entity, &tag);
    // A placement whose creation failed before gives -99999: that is no matrix object.
    if (crv_is_tag(tag)) *matrix = tag;
    return status;
}

// General-form conic of record 60: converted to its standard form, placed by the matrix record
// and scaled when descriptor 18 asks for it.
int general_conic(WFI_ENTITY *record, int *tag, int id)
{
    WFI_XYZ *start = nullptr, *end = nullptr, *origin = nullptr;
    WFI_ENTITY_REF *ref = nullptr;
    WFI_MATRIX *m = nullptr;
    int status = wfi_element<1>(record, 1, &start);
    if (status == 0) status = wfi_element<1>(record, 2, &end);
    if (status == 0) status = wfi_element<1>(record, 3, &origin);
    if (status == 0) status = wfi_element<102>(record, 1, &ref);
    if (status == 0 && (!ref || !ref->entity)) status = WFI_NONE;
    if (status == 0) status = wfi_element<16>(ref->entity, 1, &m);
    if (status != 0) return status;
    QF_CURVE_conic_t s;
    unsigned char sense = 0;
    QF_CURVE_genconic_t g;
    status = crv_read_general_conic(record, &start->x, &end->x, &g);
    if (status != 0) return status;
    status = QF_CURVE_convert_conic_to_std(&g, &s, &sense);
    if (status != 0) {
        crv_report_failure(id, "conic not created", status);
        return status;
    }
    // One range element, however often the record is built.
    WFI_RANGE *r = range_element(record);
    if (!r) return 0;
    r->start = s.start_param;
    r->end = s.end_param;
    double offset[3];
    memcpy(offset, &origin->x, sizeof offset);
    QF_MTX3_vec_multiply(offset, m->m, offset);
    QF_VEC3_add(s.center, offset, s.center);
    int matrix = 0;
    if (placement_matrix(record, &matrix) != 0 || !matrix) return 0;
    s.matrix_tag = matrix;
    tag_t conic = 0;
    status = QF_CURVE_create_conic(&s, &conic);
    if (status != 0) {
        crv_report_failure(id, "conic not created", status);
        return status;
    }
    *tag = conic;
    double *scale = nullptr;
    if (wfi_element<18>(record, 1, &scale) == 0 && scale && fabs(*scale - 1.0) > 1e-11) {
        int kind = 1, one = 1, zero = 0, mode = 2, copies = 0, n_copies = 0, st = 0;
        double origin0[3] = {0, 0, 0}, work[12];
        qf5944_(&kind, scale, origin0, work, &st);
        if (st == 0) qf5947_(work, &conic, &one, &one, &zero, &mode, &copies, &n_copies, &st);
        if (st != 0) {
            crv_report_failure(id, "conic not created", st);
            return st;
        }
    }
    return 0;
}

// Standard-form conic of record 60, its parameters normalised by kind.
int standard_conic(WFI_ENTITY *record, int *tag, int id)
{
    int32_t *kind = nullptr;
    double *rotation = nullptr, *start = nullptr, *end = nullptr, *k1 = nullptr, *k2 = nullptr;
    WFI_XYZ *centre = nullptr;
    int status = wfi_element<8>(record, 1, &kind);
    if (status == 0) status = wfi_element<4>(record, 1, &rotation);
    if (status == 0) status = wfi_element<4>(record, 2, &start);
    if (status == 0) status = wfi_element<4>(record, 3, &end);
    if (status == 0) status = wfi_element<1>(record, 1, &centre);
    if (status == 0) status = wfi_element<9>(record, 1, &k1);
    if (status == 0) status = wfi_element<9>(record, 2, &k2);
    if (status != 0) return status;
    if (*kind == QF_CONIC_ELLIPSE) {
        *start = fabs(*start) < 1e-6 ? 0.0 : fmod(*start, kTwoPi);
        if (*start < 0) {
            *start += kTwoPi;
            *end += kTwoPi;
        }
        *end = fabs(*end - kTwoPi) < 1e-6 ? kTwoPi : fmod(*end, kTwoPi);
        if (*end - *start > kTwoPi) *end -= kTwoPi;
        if (*end - *start <= 0) *end += kTwoPi;
    } else if (*kind == QF_CONIC_HYPERBOLA) {
        while (*start < -kPi / 2) {
            *start += kTwoPi;
            *end += kTwoPi;
        }
    }
    int matrix = 0;
    status = placement_matrix(record, &matrix);
    if (!matrix) {
        if (status != 0) crv_report_failure(id, "conic not created", status);
        return status;
    }
    return zqof5075(*kind, *start, *end, nullptr, nullptr, &centre->x, *k1, *k2, *rotation, matrix,
                    tag);
}

} // namespace

// The general form of a conic record: its six coefficients (descriptor 9) and the end points
// given; a store status.
extern "C" int crv_read_general_conic(WFI_ENTITY *record, const double start[3],
                                      const double end[3], QF_CURVE_genconic_t *general)
{
    memset(general, 0, sizeof *general);
    for (int i = 0; i < 6; i++) {
        double *c = nullptr;
        int status = wfi_element<9>(record, i + 1, &c);
        if (status != 0) return status;
        general->coefficients[i] = *c;
    }
    memcpy(general->start_point, start, sizeof general->start_point);
    memcpy(general->end_point, end, sizeof general->end_point);
    return 0;
}

extern "C" int zqof5075(int kind, double start, double end, const double *, const double *,
                        const double centre[3], double k1, double k2, double rotation, int matrix,
                        int *out)
{
    QF_CURVE_conic_t c;
    c.matrix_tag = matrix;
    c.conic_type = kind;
    c.rotation_angle = rotation;
    c.start_param = start;
    c.end_param = end;
    for (int k = 0; k < 3; k++) c.center[k] = centre[k];
    c.k1 = k1;
    c.k2 = k2;
    tag_t t = 0;
    QF_CURVE_create_conic(&c, &t);
    *out = t;
    return 0;
}

// Conic of record 60: the general form when descriptor 9 holds exactly six coefficients.
extern "C" int zqo0060(WFI_ENTITY *record, int *tag)
{
    int count = 0;
    int id = kvg_source_id(record);
    if (wfi305(record, WFI_DESC(9), &count) == 0 && count == 6)
        return general_conic(record, tag, id);
    return standard_conic(record, tag, id);
}

// Ellipse of kernel record 2660, its range from the trim points when it is trimmed by them.
extern "C" int zqo2660(WFI_ENTITY *record, int *tag)
{
    WFI_ELLIPSE *el = nullptr;
    int status = wfi_element<WFI_TYPE_KV_ELLIPSE>(record, 1, &el);
    if (status != 0) return status;
    double range[2] = {el->start, el->end};
    WFI_RANGE *r = nullptr;
    if (wfi_element<2>(record, 1, &r) == 0 && r) {
        range[0] = r->start;
        range[1] = r->end;
    }
    WFI_ENTITY_REF *ref = nullptr;
    status = wfi_element<102>(record, 1, &ref);
    if (status != 0) return status;
    if (el->trimmed_by_points == 1) {
        double f = getzq2kv(), map[12];
        int curve = 0, ifail = 0;
        create_kaveltrin_ellipse(record, f, &curve, map, &ifail);
        if (ifail == 0 && curve) {
            double a = range[0], b = range[1];
            if (closest_parameter(curve, el->trim_start, f, &a) == 0 &&
                closest_parameter(curve, el->trim_end, f, &b) == 0) {
                range[0] = a;
                range[1] = b;
            }
            delent_(&curve, &ifail);
            if (range[1] < range[0]) range[1] += kTwoPi;
        }
    }
    int matrix = 0;
    status = placement_matrix(record, &matrix);
    if (!matrix) return status;
    return zqof5075(QF_CONIC_ELLIPSE, range[0], range[1], nullptr, nullptr, &el->local_centre.x,
                    el->semi_axis1, el->semi_axis2, 0.0, matrix, tag);
}

// Hyperbola or parabola of kernel record 2691, read like a standard-form conic.
extern "C" int zqo2691(WFI_ENTITY *record, int *tag)
{
    int32_t *kind = nullptr;
    double *v[3] = {nullptr, nullptr, nullptr}, *k[2] = {nullptr, nullptr};
    WFI_XYZ *centre = nullptr;
    int status = wfi_element<8>(record, 1, &kind);
    for (int i = 0; i < 3 && status == 0; i++) status = wfi_element<4>(record, i + 1, &v[i]);
    if (status == 0) status = wfi_element<1>(record, 1, &centre);
    for (int i = 0; i < 2 && status == 0; i++) status = wfi_element<9>(record, i + 1, &k[i]);
    if (status != 0) return status;
    int matrix = 0;
    status = placement_matrix(record, &matrix);
    if (!matrix) return status;
    return zqof5075(*kind, *v[1], *v[2], nullptr, nullptr, &centre->x, *k[0], *k[1], *v[0], matrix,
                    tag);
}

// Circle or arc of kernel record 2650: the kernel circle trimmed to the record's range and
// turned into a CAD curve. A range or trim that fails makes no curve (never the full circle).
extern "C" int zqo2650(WFI_ENTITY *record, int *tag)
{
    pxsesf_();
    const double f = pxsfac_()[0];
    int circle = 0, ifail = 0;
    double map[12];
    create_kaveltrin_circle(record, f, &circle, map, &ifail);
    if (ifail != 0 || !circle) return ifail != 0 ? ifail : WFI_NONE;
    const int id = kvg_source_id(record);
    double range[2] = {0.0, kTwoPi};
    int status = 0;
    WFI_RANGE *r = nullptr;
    WFI_CIRCLE *c = nullptr;
    if (wfi_element<2>(record, 1, &r) == 0 && r) {
        range[0] = r->start;
        range[1] = r->end;
    } else if (wfi_element<WFI_TYPE_KV_CIRCLE>(record, 1, &c) == 0 && c) {
        range[0] = c->start_angle;
        range[1] = c->end_angle;
        if (c->trimmed_by_points == 1) {
            status = closest_parameter(circle, c->trim_start, f, &range[0]);
            if (status == 0) status = closest_parameter(circle, c->trim_end, f, &range[1]);
        }
    }
    int trimmed = 0, st = 0;
    tag_t object = 0;
    if (status == 0) {
        double k[2];
        app_parm_trans(map, 0, range[0], range[1], k);
        crtrcu_(&circle, &k[0], &k[1], &trimmed, &status);
    }
    if (status == 0) {
        double tolerance = 0.0;
        int flag = 0;
        pxtccu_(&trimmed, &tolerance, &flag, &object, &status);
        if (status != 0) {
            delsen_(&trimmed, &st);
            trimmed = 0;
        }
    }
    if (status == 0)
        *tag = object;
    else
        crv_report_failure(id, "circle trimmed to its range", status);
    // Only what remains is deleted: the trimmed curve (with its circle), else the circle.
    int remaining = trimmed ? trimmed : circle;
    delent_(&remaining, &st);
    return status;
}
