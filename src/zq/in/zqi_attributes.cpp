// What every converted object carries onto its record: the display word, its user attributes
// in five kinds, its name and the link to the record of its matrix.
#include <string.h>

#include "bld_orient.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "dsp_check.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_readers.h"

namespace {

// The body of a face, or 0 when the object is no face or its body cannot be asked.
tag_t body_of_face(tag_t object)
{
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0) return 0;
    if (type != 70 || subtype != 2) return 0;
    tag_t body = 0;
    if (QF_MODL_ask_face_body(object, &body) != 0) return 0;
    return body;
}

// Appends one element of the descriptor and gives its address.
template <int ID> typename wfi_layout<ID>::element *append(WFI_ENTITY *record, int *rc)
{
    void *p = nullptr;
    int s = wfi_create_record_of_type(record, WFI_DESC(ID), &p);
    if (s != 0) {
        *rc |= s;
        return nullptr;
    }
    return static_cast<typename wfi_layout<ID>::element *>(p);
}

// The attributes of one object, kind by kind, appended to the record.
int copy_attributes(tag_t object, WFI_ENTITY *record)
{
    int rc = 0;
    char title[QF_MAX_NAME_LEN + 1];
    int count = 0;
    if (QF_ATTR_count_attributes(object, QF_ATTR_integer, &count) == 0)
        for (int n = 1; n <= count; ++n) {
            int value = 0;
            if (uc5114(object, n, title, &value) != 0) continue;
            if (WFI_INT_ATTRIBUTE *a = append<230>(record, &rc)) {
                rc |= wfi901(title, &a->title);
                a->value = value;
            }
        }
    count = 0;
    if (QF_ATTR_count_attributes(object, QF_ATTR_real, &count) == 0)
        for (int n = 1; n <= count; ++n) {
            double value = 0;
            if (uc5118(object, n, title, &value) != 0) continue;
            if (WFI_REAL_ATTRIBUTE *a = append<231>(record, &rc)) {
                rc |= wfi901(title, &a->title);
                a->value = value;
            }
        }
    count = 0;
    if (QF_ATTR_count_attributes(object, QF_ATTR_time, &count) == 0)
        for (int n = 1; n <= count; ++n) {
            int value[2] = {0, 0};
            if (uc5126(object, n, title, value) != 0) continue;
            char date[10] = "", time[9] = "";
            uc4582(value, 1, date, time);
            if (WFI_TIME_ATTRIBUTE *a = append<232>(record, &rc)) {
                rc |= wfi901(title, &a->title);
                a->time[0] = value[0];
                a->time[1] = value[1];
                rc |= wfi901(date, &a->date);
                rc |= wfi901(time, &a->time_text);
            }
        }
    count = 0;
    if (QF_ATTR_count_attributes(object, QF_ATTR_null, &count) == 0)
        for (int n = 1; n <= count; ++n) {
            if (uc5122(object, n, title) != 0) continue;
            if (WFI_NULL_ATTRIBUTE *a = append<233>(record, &rc)) rc |= wfi901(title, &a->title);
        }
    count = 0;
    if (QF_ATTR_count_attributes(object, QF_ATTR_string, &count) == 0)
        for (int n = 1; n <= count; ++n) {
            if (uc5104(object, n, title) != 0) continue;
            QF_ATTR_value_t value;
            memset(&value, 0, sizeof value);
            if (QF_ATTR_read_value(object, title, QF_ATTR_string, &value) != 0) {
                QF_free((void *)value.title);
                continue;
            }
            if (WFI_TEXT_ATTRIBUTE *a = append<234>(record, &rc)) {
                rc |= wfi901(title, &a->title);
                rc |= wfi901(value.value.string, &a->value);
            }
            QF_free((void *)value.value.string);
            QF_free((void *)value.title);
        }
    return rc;
}

} // namespace

extern "C" {

// Display word, user attributes, name and view dependency of the object onto its record.
int ProcessAttributes(tag_t object, int part, WFI_ENTITY *record)
{
    if (object == 0) return ZQI_NULL_TAG;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (!record || type == QF_instance_type) return 0;
    if (dspchk(type)) im3000(object, record);
    zqif5100(object, record);
    int rc = zqif5027(object, record);
    if (zqies0600) rc |= zqies0600(object, part, record);
    return rc;
}

// The packed display word: layer - 1 (a layer above 256 counts as 256), colour, width, font
// and blank status.
int im3000(tag_t object, WFI_ENTITY *record)
{
    QF_OBJ_disp_props_t props;
    memset(&props, 0, sizeof props);
    QF_OBJ_ask_display_properties(object, &props);
    WFI_DISPLAY_WORD d;
    d.layer = props.layer > 256 ? 256 : props.layer;
    d.colour = props.color;
    d.width = props.line_width;
    d.font = props.font;
    d.blanked = props.blank_status;
    return wfi246(record, 0, 0, wfi_pack_display(d));
}

// The user attributes, a face's body's first.
int zqif5100(tag_t object, WFI_ENTITY *record)
{
    int rc = 0;
    if (tag_t body = body_of_face(object)) rc |= copy_attributes(body, record);
    return rc | copy_attributes(object, record);
}

// The object's name, or for a face without one its body's name.
int zqif5027(tag_t object, WFI_ENTITY *record)
{
    char name[QF_MAX_NAME_LEN + 1] = "";
    QF_OBJ_ask_name(object, name);
    if (!name[0])
        if (tag_t body = body_of_face(object)) QF_OBJ_ask_name(body, name);
    if (!name[0]) return 0;
    int rc = 0;
    WFI_TEXT_REF *slot = append<30>(record, &rc);
    if (!slot) return rc;
    return wfi901(name, &slot->text);
}

// The record of the object's matrix, when its type carries one.
int zqif5032(tag_t object, int part, WFI_ENTITY *record)
{
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0 || !mtxchk(type)) return 0;
    tag_t matrix = 0;
    if (QF_CSYS_ask_matrix_of_object(object, &matrix) != 0 || matrix == 0) return 0;
    WFI_ENTITY *matrix_record = nullptr;
    int rc = im2000(matrix, part, &matrix_record);
    if (!matrix_record) return rc;
    WFI_ENTITY_REF *slot = append<102>(record, &rc);
    if (slot) slot->entity = matrix_record;
    return rc;
}

} // extern "C"
