// The part every drafting aid and dimension record shares: the object's preferences that differ
// from the part's, the vertical-note flag, the origin, the associated objects with their
// points, and the related objects.
#include <math.h>
#include <string.h>

#include "cadapi/draft.h"
#include "cadapi/draft_read.h"
#include "cadapi/drafting.h"
#include "wfi_types.h"
#include "zqi_drafting.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

namespace {

enum { N_INTS = 90, N_REALS = 49, ASSOC_CENTRE = 2, STATUS_MISSING = 43 };
const double REAL_TOLERANCE = 0.00001;

struct Prefs {
    int ints[100];
    double reals[70];
    char strings[2][8];
};

// Preferences with both strings filled with six blanks before they are asked.
void blank_strings(Prefs *p)
{
    memset(p, 0, sizeof *p);
    for (char *s : p->strings) {
        memset(s, ' ', 6);
        s[6] = '\0';
    }
}

// The differing integer, real and string preferences as elements 213, 214 and 215.
int put_differences(WFI_ENTITY *record, const Prefs &own, const Prefs &part)
{
    int rc = zqi_drf_put_preferences(record, own.ints, part.ints, N_INTS, own.reals, part.reals,
                                     N_REALS);
    for (int k = 0; k < 2 && rc == 0; ++k)
        if (strncmp(own.strings[k], part.strings[k], 8) != 0)
            if (WFI_TEXT_PREFERENCE *p = zqi_append<215>(record, &rc)) {
                rc |= wfi901(own.strings[k], &p->text);
                p->number = (int16_t)(k + 1);
            }
    return rc;
}

// The point of a curve at a normalised parameter; a solid edge through a temporary curve.
int curve_point(tag_t curve, double t, double p[3])
{
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(curve, &type, &subtype) != 0) return 1;
    if (type == QF_point_type) return QF_CURVE_ask_point_data(curve, p);
    double d[3];
    if (type != QF_solid_type) return QF_MODL_evaluate_curve(curve, t, 0, p, d);
    tag_t temp = 0;
    int rc = QF_MODL_create_curve_from_edge(curve, &temp);
    if (rc == 0) rc = QF_MODL_evaluate_curve(temp, t, 0, p, d);
    if (temp) QF_OBJ_delete_object(temp);
    return rc;
}

// The absolute centre of an arc: its centre rotated by its matrix.
int arc_centre(tag_t arc, double p[3])
{
    QF_CURVE_arc_t a;
    double m[9];
    int rc = QF_CURVE_ask_arc_data(arc, &a);
    if (rc == 0) rc = QF_CSYS_ask_matrix_values(a.matrix_tag, m);
    if (rc != 0) return rc;
    for (int i = 0; i < 3; ++i)
        p[i] = m[i] * a.arc_center[0] + m[3 + i] * a.arc_center[1] + m[6 + i] * a.arc_center[2];
    return 0;
}

// The point of an associativity: an arc's centre for type 2, else a point on the object at
// the modifier's percentage, or the drafting aid's origin.
void assoc_point(const ZQI_DRF_ARGS &a, int type, int subtype, tag_t object, int assoc_type,
                 int modifier, double p[3])
{
    p[0] = p[1] = p[2] = 0;
    int otype = 0, osub = 0;
    QF_OBJ_ask_type_and_subtype(object, &otype, &osub);
    if (assoc_type == ASSOC_CENTRE) {
        if (otype == QF_circle_type)
            arc_centre(object, p);
        else
            curve_point(object, 0.0, p);
        return;
    }
    bool on_curve =
        type != QF_drafting_entity_type || subtype == 9 || (subtype >= 14 && subtype <= 17);
    if (on_curve)
        curve_point(object, modifier * 0.01, p);
    else
        qf5552_(&a.object, p);
}

// One associativity element triple: 111 (the entity, may be none), 206 {a, b}, 1 (the point).
int put_assoc(WFI_ENTITY *record, WFI_ENTITY *entity, int a, int b, const double p[3])
{
    int rc = 0;
    if (WFI_ENTITY_REF *r = zqi_append<111>(record, &rc)) r->entity = entity;
    if (WFI_SHORT2 *s = zqi_append<206>(record, &rc)) *s = WFI_SHORT2{{(int16_t)a, (int16_t)b}};
    if (WFI_XYZ *x = zqi_append<1>(record, &rc)) *x = {p[0], p[1], p[2]};
    return rc;
}

// An associative drafting point: one triple per object it lies on, or a point record of its
// own when it lies on none; 0, 43 for an object that is not alive, or the store's status.
int read_drafting_point(const ZQI_DRF_ARGS &a, tag_t point)
{
    int n = 0, ifail = 0;
    tag_t objects[4];
    double params[4], p1[3], p2[3];
    es2538_(&point, &n, objects, params, p1, p2, &ifail);
    if (ifail != 0) return ifail;
    const double at[3] = {p1[0] + p2[0], p1[1] + p2[1], p1[2] + p2[2]};
    for (int j = 0; j < n; ++j) {
        WFI_ENTITY *read = nullptr;
        if (objects[j]) {
            if (QF_OBJ_ask_status(objects[j]) != QF_OBJ_ALIVE) return STATUS_MISSING;
            if (zqi_mask(objects[j]) && im2000(objects[j], a.part, &read) != 0) read = nullptr;
        }
        if (int rc = put_assoc(a.record, read, 0, (int)params[j], at)) return rc;
    }
    if (n > 0) return 0;
    WFI_ENTITY *own = nullptr;
    int rc = wfi200(WFI_TYPE_CAD_POINT, &own);
    if (rc != 0) return rc;
    if (WFI_XYZ *x = zqi_append<1>(own, &rc)) *x = {at[0], at[1], at[2]};
    rc |= wfi264((int)point, QF_drafting_entity_type, 37, own);
    if (rc == 0 && zqies0600) rc = zqies0600(point, a.part, own);
    if (rc == 0) rc = wfi115(a.part, own);
    return rc != 0 ? rc : put_assoc(a.record, own, 0, 0, at);
}

// Reads the associated objects; their count, and 0 or 43 for a missing or dead object.
int read_associativities(const ZQI_DRF_ARGS &a, int type, int subtype, int *counted)
{
    int n = 0;
    es2662_(&a.object, &n);
    *counted = n;
    for (int k = 1; k <= n; ++k) {
        tag_t object = 0;
        int assoc_type = 0, modifier = 0, ifail = 0;
        es2661_(&a.object, &k, &object, &assoc_type, &modifier, &ifail);
        if (ifail != 0) return ifail;
        if (!object || QF_OBJ_ask_status(object) != QF_OBJ_ALIVE) return STATUS_MISSING;
        int otype = 0, osub = 0;
        if (QF_OBJ_ask_type_and_subtype(object, &otype, &osub) == 0 &&
            otype == QF_drafting_entity_type && osub == QF_drafting_point_subtype) {
            if (int rc = read_drafting_point(a, object)) return rc;
            continue;
        }
        if (!zqi_mask(object)) continue;
        WFI_ENTITY *read = nullptr;
        if (im2000(object, a.part, &read) != 0) return 1;
        if (!read) continue;
        double p[3];
        assoc_point(a, type, subtype, object, assoc_type, modifier, p);
        if (int rc = put_assoc(a.record, read, assoc_type, modifier, p)) return rc;
    }
    return 0;
}

// The related objects as descriptor-109 elements; stops at the first failure.
int read_related(const ZQI_DRF_ARGS &a)
{
    int n = 0;
    es2648_(&a.object, &n);
    for (int k = 1; k <= n; ++k) {
        tag_t related = 0;
        int ifail = 0;
        es2647_(&a.object, &k, &related, &ifail);
        if (ifail != 0 || !related) return 0;
        if (!zqi_mask(related)) continue;
        int rc = 0;
        WFI_VIEW_MEMBER *m = zqi_append<109>(a.record, &rc);
        if (!m) return rc;
        memset(m, 0, sizeof *m);
        WFI_ENTITY *read = nullptr;
        rc = im2000(related, a.part, &read);
        m->record = read;
        if (rc != 0) return rc;
    }
    return 0;
}

} // namespace

int zqi_drf_put_preferences(WFI_ENTITY *record, const int *ints, const int *part_ints, int n_ints,
                            const double *reals, const double *part_reals, int n_reals)
{
    int rc = 0;
    for (int i = 0; i < n_ints && rc == 0; ++i)
        if (ints[i] != part_ints[i])
            if (WFI_INT_PREFERENCE *p = zqi_append<213>(record, &rc))
                *p = {(int16_t)(i + 1), (int16_t)ints[i]};
    for (int i = 0; i < n_reals && rc == 0; ++i)
        if (fabs(reals[i] - part_reals[i]) > REAL_TOLERANCE)
            if (WFI_REAL_PREFERENCE *p = zqi_append<214>(record, &rc))
                *p = {reals[i], (int16_t)(i + 1)};
    return rc;
}

extern "C" int zqif555X(ZQI_DRF_ARGS a)
{
    int type = 0, subtype = 0, bad = 0;
    Prefs own, part;
    blank_strings(&own);
    blank_strings(&part);
    if (QF_OBJ_ask_type_and_subtype(a.object, &type, &subtype) != 0) bad = 1;
    if (!bad &&
        QF_DRF_ask_object_preferences(a.object, own.ints, own.reals, own.strings[0],
                                      own.strings[1]) == 0 &&
        QF_DRF_ask_preferences(part.ints, part.reals, part.strings[0], part.strings[1]) == 0)
        bad |= put_differences(a.record, own, part) != 0;
    int rc = 0, vertical = 0;
    if (QF_DRF_ask_vertical_note(a.object, &vertical) != 0) vertical = 0;
    if (int16_t *v = zqi_append<38>(a.record, &rc)) *v = vertical == 1 ? 1 : 0;
    double origin[3];
    if (qf5552_(&a.object, origin) == 1)
        if (WFI_XYZ *p = zqi_append<1>(a.record, &rc)) *p = {origin[0], origin[1], origin[2]};
    WFI_SHORT2 *status = zqi_append<206>(a.record, &rc);
    if (!status) return rc ? rc : WFI_NO_ARRAY;
    int index = 0;
    wfi305(a.record, WFI_DESC(206), &index);
    *status = WFI_SHORT2{{0, 0}};
    int counted = 0;
    if (!(type == QF_drafting_entity_type && subtype == QF_crosshatch_subtype))
        bad |= read_associativities(a, type, subtype, &counted) != 0;
    if (type == QF_dimension_type && (subtype == 6 || subtype == 7)) bad |= zqif556X(a) != 0;
    // Elements added since may have moved the array: find the status element again.
    if (wfi_element<206>(a.record, index, &status) != 0 || !status) return WFI_NO_ARRAY;
    status->v[0] = (counted > 0 && !bad && rc == 0) ? 1 : 0;
    return read_related(a);
}
