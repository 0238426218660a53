// Swept bodies of CAD-side records: revolved (190) and extruded (200) bodies of a profile curve,
// and the ruled body (210) between two section curves, through the modelling interface; the
// revolved and extruded bodies are simplified in the kernel when the import options ask.
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_orient.h"
#include "crv_curves.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "kvkernel/kvb.h"
#include "kvkernel/vk.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqo_options.h"

namespace {

// The simplified copy of the new body's kernel body replaces it when anything was simpler; a
// kernel error leaves the body as it was.
void simplify_swept(tag_t *out)
{
    const tag_t object = *out;
    int32_t kbody = es7010_occ_(&object);
    if (!kbody) return;
    int32_t partition = 0;
    if (UNDO_KV_create_partition(&partition) == 0) UNDO_KV_set_current_partition(partition);
    int32_t copy = 0;
    if (VK_ENTITY_copy(kbody, &copy) != 0 || !copy) {
        clear_last_VK_failure();
        return;
    }
    KVB_BODY_simplify_geom_o_t o{3, 1, 1, 1, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
    int count = 0;
    KVB_simplify_result_t *results = nullptr;
    if (kv_framed([&] { return KVB_BODY_simplify_geom(copy, &o, &count, &results); }) != 0) {
        clear_last_VK_failure();
        count = 0;
    }
    VK_MEMORY_free(results);
    tag_t simpler = 0;
    if (count != 0 && QF_KV_create_obj_from_kv_tag(copy, &simpler) == 0 && simpler) {
        UPDATE_log_entity_to_delete(object);
        *out = simpler;
    } else {
        VK_ENTITY_delete(1, &copy);
    }
}

// The CAD curve of a profile or section record: a group is built whole as one composite curve.
int curve_of(WFI_ENTITY *record, int *tag)
{
    int type = 0;
    wfi230(record, &type);
    *tag = 0;
    return type == WFI_TYPE_GROUP ? zqo0154(record, tag) : om2000(record, tag);
}

bool usable(int tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

// True when only other records use the entity (status 2): its object may go with its user.
bool dependent(WFI_ENTITY *e)
{
    int status = 0;
    return e && wfi240(e, &status) == 0 && status == 2;
}

// The curve object of a profile or section record goes once the body is made, unless the
// record stands on its own (a curve of the part); the record's tag word is cleared, so that
// another body using the record builds its curve again.
int delete_curve(WFI_ENTITY *record, int tag)
{
    if (!usable(tag) || !dependent(record)) return 0;
    const int status = QF_OBJ_delete_object(tag);
    wfi256(record, 0);
    return status;
}

} // namespace

// Revolved body of the profile about the axis from the start to the end limit; 0.
extern "C" int zqof5330(tag_t profile, const double limits[2], const double point[3],
                        const double direction[3], tag_t *out)
{
    *out = 0;
    qf5330_(&profile, limits, point, direction, out);
    if (*out && GetSurOfRevLimitFlag()) simplify_swept(out);
    return 0;
}

// Extruded body of the profile along direction between the limits; nothing for limits closer
// than the kernel's length 1e-8; 0.
extern "C" int zqof5340(tag_t profile, const double limits[2], const double direction[3],
                        tag_t *out)
{
    *out = 0;
    if (limits[1] - limits[0] <= 1e-8 / getzq2kv()) return 0;
    qf5340_(&profile, limits, direction, out);
    if (*out && GetSurOfExtLimitFlag()) simplify_swept(out);
    return 0;
}

// Ruled body between two curves: orientation code 1 to 4 (bit 1 of code - 1 reverses the first
// section, bit 0 the second), alignment 1 or 2. The creation status.
extern "C" int zqof5350(tag_t curve1, tag_t curve2, int code, int alignment, tag_t *out)
{
    *out = 0;
    double tolerances[3] = {0, 0, 0.02};
    QF_MODL_ask_distance_tolerance(&tolerances[0]);
    QF_MODL_ask_angle_tolerance(&tolerances[1]);
    tolerances[1] *= 0.017453292519943295;
    QF_STRING_t spine, sections;
    QF_MODL_init_string_list(&spine);
    QF_MODL_create_string_list(2, 2, &sections);
    sections.string[0] = sections.string[1] = 1;
    sections.dir[0] = ((code - 1) & 2) ? -1 : 1;
    sections.dir[1] = ((code - 1) & 1) ? -1 : 1;
    sections.id[0] = curve1;
    sections.id[1] = curve2;
    double values[6] = {0, 0, 0, 0, 0, 0};
    int a = 0, b = 0;
    int status =
        QF_MODL_create_ruled(&sections, &spine, &alignment, values, &a, &b, 0, tolerances, out);
    QF_MODL_free_string_list(&sections);
    QF_MODL_free_string_list(&spine);
    if (status == 0 && *out) {
        QF_list_p_t list = nullptr;
        if (QF_MODL_create_list(&list) == 0) {
            QF_MODL_put_list_item(list, *out);
            QF_MODL_delete_body_parms(list);
            QF_MODL_delete_list(&list);
        }
    }
    return status;
}

// The sense byte of a general-form conic record's standard form (0: the standard conic runs
// against the record's); a standard-form record leaves *sense as it was.
extern "C" int zqocheckconicsense(WFI_ENTITY *record, int16_t *sense)
{
    int n = 0;
    wfi305(record, WFI_DESC(9), &n);
    if (n != 6) return 0;
    WFI_XYZ *start = nullptr, *end = nullptr;
    int status = wfi_element<1>(record, 1, &start);
    if (status == 0) status = wfi_element<1>(record, 2, &end);
    if (status != 0) return status;
    QF_CURVE_conic_t s;
    unsigned char byte = 0;
    QF_CURVE_genconic_t g;
    status = crv_read_general_conic(record, &start->x, &end->x, &g);
    if (status != 0) return status;
    status = QF_CURVE_convert_conic_to_std(&g, &s, &byte);
    if (status == 0) *sense = byte;
    return status;
}

// Revolved body record: axis direction and point, two limits, the profile; the profile curve
// is deleted once the body is made.
extern "C" int zqo0190(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_XYZ *dir = nullptr, *pt = nullptr;
    double *a = nullptr, *b = nullptr;
    WFI_ENTITY_REF *profile = nullptr;
    if (wfi_element<1>(record, 1, &dir) != 0 || !dir || wfi_element<1>(record, 2, &pt) != 0 ||
        !pt || wfi_element<4>(record, 1, &a) != 0 || !a || wfi_element<4>(record, 2, &b) != 0 ||
        !b || wfi_element<111>(record, 1, &profile) != 0 || !profile || !profile->entity)
        return 1;
    int curve = 0;
    int status = curve_of(profile->entity, &curve);
    if (status != 0) return status;
    if (!usable(curve)) return 1;
    const double limits[2] = {*a, *b}, point[3] = {pt->x, pt->y, pt->z},
                 axis[3] = {dir->x, dir->y, dir->z};
    tag_t out = 0;
    status = zqof5330(curve, limits, point, axis, &out);
    if (status == 0) delete_curve(profile->entity, curve);
    *tag = out;
    return status;
}

// Extruded body record: the extrusion vector (or, when it is zero, the vector from the
// profile's start to the recorded point, whose length is the end limit), two limits, the profile.
extern "C" int zqo0200(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_XYZ *vec = nullptr;
    WFI_BYTES<8> *l0 = nullptr, *l1 = nullptr;
    WFI_ENTITY_REF *profile = nullptr;
    if (wfi_element<66>(record, 1, &l0) != 0 || !l0 || wfi_element<66>(record, 2, &l1) != 0 ||
        !l1 || wfi_element<111>(record, 1, &profile) != 0 || !profile || !profile->entity)
        return 1;
    double v[3] = {0, 0, 0};
    if (wfi_element<1>(record, 2, &vec) == 0 && vec) {
        v[0] = vec->x;
        v[1] = vec->y;
        v[2] = vec->z;
    }
    const double length = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    double limits[2];
    memcpy(&limits[0], l0->bytes, sizeof limits[0]);
    memcpy(&limits[1], l1->bytes, sizeof limits[1]);

    // Tag A the profile's whole curve, tag B the curve of the record the extrusion starts from.
    int type = 0, a = 0, b = 0, status = 0;
    wfi230(profile->entity, &type);
    WFI_ENTITY *first = profile->entity;
    if (type == WFI_TYPE_GROUP) {
        status = zqo0154(profile->entity, &a);
        WFI_ENTITY_REF *member = nullptr;
        if (status == 0 && wfi_element<111>(profile->entity, 1, &member) == 0 && member &&
            member->entity) {
            first = member->entity;
            status = om2000(first, &b);
        }
    } else {
        status = om2000(profile->entity, &a);
        b = a;
    }
    if (status != 0) return status;
    if (length == 0) {
        WFI_XYZ *p = nullptr;
        if (wfi_element<1>(record, 1, &p) != 0 || !p || !usable(b)) return 1;
        double t = 0;
        WFI_RANGE *r = nullptr;
        if (wfi_element<2>(first, 1, &r) == 0 && r) t = r->start;
        double q[3] = {0, 0, 0}, d[3];
        QF_MODL_evaluate_curve(b, t, 0, q, d);
        v[0] = p->x - q[0];
        v[1] = p->y - q[1];
        v[2] = p->z - q[2];
        limits[1] = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (limits[1] > 0)
            for (double &x : v) x /= limits[1];
    }
    // A group's member curve was wanted only for its start point.
    if (b != a && usable(b) && usable(a)) delete_curve(first, b);
    if (!usable(a)) return 1;
    tag_t out = 0;
    zqof5340(a, limits, v, &out);
    *tag = out;
    return delete_curve(profile->entity, a);
}

// Ruled body record: two section curves, the orientation code (turned when exactly one section
// is a reversed conic) and the alignment; both curves are deleted after.
extern "C" int zqo0210(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_ENTITY_REF *s1 = nullptr, *s2 = nullptr;
    const int st1 = wfi_element<112>(record, 1, &s1), st2 = wfi_element<112>(record, 2, &s2);
    if (st1 != 0 || !s1 || !s1->entity) return st1 != 0 ? st1 : 1;
    int c1 = 0, c2 = 0;
    bool reversed[2] = {false, false};
    WFI_ENTITY *sections[2] = {s1->entity, st2 == 0 && s2 ? s2->entity : nullptr};
    int curves[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        if (!sections[i]) {
            delete_curve(sections[0], curves[0]);
            return st2 != 0 ? st2 : 1;
        }
        int status = curve_of(sections[i], &curves[i]);
        int type = 0;
        wfi230(sections[i], &type);
        int16_t sense = 1;
        if (status == 0 && type == WFI_TYPE_CAD_CONIC)
            status = zqocheckconicsense(sections[i], &sense);
        reversed[i] = sense == 0;
        if (status != 0 || !usable(curves[i])) {
            delete_curve(sections[0], curves[0]);
            if (i == 1) delete_curve(sections[1], curves[1]);
            return status != 0 ? status : 1;
        }
    }
    c1 = curves[0];
    c2 = curves[1];
    int16_t *code_el = nullptr, *align_el = nullptr;
    int code = 1;
    if (wfi_element<38>(record, 1, &code_el) == 0 && code_el) {
        code = *code_el;
        if (reversed[0] != reversed[1]) code = code == 1 ? 2 : 1;
    }
    const int alignment =
        (wfi_element<38>(record, 2, &align_el) != 0 || !align_el || *align_el == 0) ? 2 : 1;
    tag_t out = 0;
    int status = zqof5350(c1, c2, code, alignment, &out);
    delete_curve(sections[0], c1);
    delete_curve(sections[1], c2);
    *tag = out;
    return status;
}
