// Curves built out of other curves: the composite curve of record 154 (and of a group record 150
// given as a profile or boundary), which joins the curves of its members, and the offset curve
// of record 1131. A member or base record's own object is deleted only when the record is used
// only by others.
#include <string.h>

#include "bld_dispatch.h"
#include "cadapi/qf.h"
#include "crv_curves.h"
#include "kv_geom_util.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"

namespace {

// True when only other records use the entity (status 2): its object may go with its user.
bool dependent(WFI_ENTITY *e)
{
    int status = 0;
    return wfi240(e, &status) == 0 && status == 2;
}

// The record's range element, added when it has none yet.
WFI_RANGE *range_element(WFI_ENTITY *record)
{
    WFI_RANGE *r = nullptr;
    if (wfi_element<2>(record, 1, &r) == 0 && r) return r;
    r = nullptr;
    if (wfi_create_record_of_type(record, WFI_DESC(2), (void **)&r) != 0) return nullptr;
    return r;
}

// The composite takes over the one member's object, its range and its transform.
void take_single_member(WFI_ENTITY *record, WFI_ENTITY *member, WFI_RANGE *range)
{
    wfi256(member, 0);
    WFI_RANGE *mr = nullptr;
    if (range && wfi_element<2>(member, 1, &mr) == 0 && mr) *range = *mr;
    WFI_TFORM *t = nullptr, *mt = nullptr;
    if (wfi_element<85>(record, 1, &t) != 0 || !t) {
        t = nullptr;
        if (wfi_create_record_of_type(record, WFI_DESC(85), (void **)&t) != 0) t = nullptr;
    }
    if (t && wfi_element<85>(member, 1, &mt) == 0 && mt) memcpy(t->t, mt->t, sizeof t->t);
}

} // namespace

// Composite curve of record 154 (or group 150): the members' curves joined into one spline;
// one usable member is itself the result. A failed join leaves the members as they were.
extern "C" int zqo0154(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    QF_list_p_t list = nullptr;
    int status = QF_MODL_create_list(&list);
    if (status != 0) return status;
    int count = 0;
    wfi305(record, WFI_DESC(111), &count);
    WFI_ENTITY **joined = count > 0 ? new WFI_ENTITY *[count] : nullptr;
    int n = 0;
    for (int i = 1; i <= count; i++) {
        WFI_ENTITY_REF *ref = nullptr;
        if (wfi_element<111>(record, i, &ref) != 0 || !ref || !ref->entity) continue;
        int member = 0;
        if (om2000(ref->entity, &member) == 0 && crv_is_tag(member)) {
            QF_MODL_put_list_item(list, member);
            joined[n++] = ref->entity;
        }
    }
    WFI_RANGE *range = range_element(record);
    if (n == 0) {
        QF_MODL_delete_list(&list);
        delete[] joined;
        return 0;
    }
    if (n == 1) {
        tag_t only = 0;
        QF_MODL_ask_list_item(list, 0, &only);
        QF_MODL_delete_list(&list);
        take_single_member(record, joined[0], range);
        delete[] joined;
        *tag = only;
        return 0;
    }
    if (range) *range = WFI_RANGE{0.0, 1.0};
    tag_t curve = 0;
    int scratch = 0;
    status = QF_CURVE_create_joined_curve(list, 2, &curve, &scratch);
    QF_MODL_update();
    if (status == 0) {
        for (int i = 0; i < n; i++) {
            if (!dependent(joined[i])) continue;
            tag_t member = 0;
            QF_MODL_ask_list_item(list, i, &member);
            QF_OBJ_delete_object(member);
            wfi256(joined[i], 0);
        }
        *tag = curve;
    } else {
        crv_report_failure(kvg_source_id(record), "joining composite curve", status);
    }
    QF_MODL_delete_list(&list);
    delete[] joined;
    return status;
}

// Offset curve of record 1131: the base curve offset by the distance, to the side its reference
// direction gives; pieces of a string are joined into one curve.
int crv_offset_joined(QF_STRING_t *strings, double roughness, int offset_type, char *text,
                      bool keep_first, int *out)
{
    QF_CURVE_offset_data_t data;
    data.input_curves = strings;
    data.reserved = nullptr;
    data.roughness = roughness;
    data.tolerance = 0.0254;
    QF_MODL_ask_distance_tolerance(&data.tolerance);
    data.offset_type = offset_type;
    data.distance_text = &text;
    int n = 0;
    tag_t *curves = nullptr;
    int status = QF_CURVE_create_offset_curve(&data, &n, &curves);
    if (status == 0 && n == 1) {
        *out = curves[0];
    } else if (status == 0 && n > 1) {
        QF_list_p_t list = nullptr;
        QF_MODL_create_list(&list);
        for (int i = 0; i < n; i++) QF_MODL_put_list_item(list, curves[i]);
        tag_t joined = 0;
        int scratch = 0;
        int kept = -1;
        int joined_status = QF_CURVE_create_joined_curve(list, 2, &joined, &scratch);
        if (joined_status == 0) {
            *out = joined;
        } else {
            if (joined) QF_OBJ_delete_object(joined);
            if (keep_first) {
                *out = curves[0];
                kept = 0;
            } else {
                status = joined_status;
            }
        }
        // The pieces were made only to be joined.
        for (int i = 0; i < n; i++)
            if (i != kept) QF_OBJ_delete_object(curves[i]);
        QF_MODL_delete_list(&list);
    }
    if (n > 0) QF_free(curves);
    return status;
}

extern "C" int zqocreateoffsetcurve(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    double *distance = nullptr;
    int status = wfi_element<51>(record, 1, &distance);
    if (status != 0) return status;
    double d = *distance;
    QF_STRING_t strings;
    memset(&strings, 0, sizeof strings);
    bool made = QF_MODL_create_string_list(1, 1, &strings) == 0;
    WFI_ENTITY_REF *ref = nullptr;
    WFI_ENTITY *base = nullptr;
    int base_tag = 0;
    if (!made) status = QF_ERR_NO_MEMORY;
    if (status == 0) status = wfi_element<111>(record, 1, &ref);
    if (status == 0 && (!ref || !ref->entity)) status = WFI_NONE;
    if (status == 0) {
        base = ref->entity;
        int type = 0;
        wfi230(base, &type);
        status = type == WFI_TYPE_GROUP ? zqo0154(base, &base_tag) : om2000(base, &base_tag);
        if (status == 0 && !crv_is_tag(base_tag)) status = WFI_NONE;
    }
    double v1[3], v2[3], v3[3];
    if (status == 0) {
        strings.string[0] = 1;
        strings.dir[0] = 1;
        strings.id[0] = base_tag;
        status = QF_CURVE_ask_offset_direction(&strings, v1, v2, v3);
    }
    WFI_XYZ *direction = nullptr;
    int32_t *type = nullptr;
    double *roughness = nullptr;
    if (status == 0) status = wfi_element<1>(record, 1, &direction);
    if (status == 0) status = wfi_element<8>(record, 1, &type);
    if (status == 0) status = wfi_element<6>(record, 1, &roughness);
    if (status == 0) {
        double dot = 0;
        QF_VEC3_dot(v2, &direction->x, &dot);
        if (dot < 0) d = -d;
        char text[32];
        crv_distance_text(d, text);
        char *text_ptr = text;
        status = crv_offset_joined(&strings, *roughness, *type, text_ptr, false, tag);
    }
    if (base && crv_is_tag(base_tag) && dependent(base)) {
        QF_OBJ_delete_object(base_tag);
        wfi256(base, 0);
    }
    if (made) QF_MODL_free_string_list(&strings);
    return status;
}
