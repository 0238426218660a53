// Display attributes of created objects.
#include "bld_display.h"

#include <stdint.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "bld_records.h"
#include "wfi.h"

namespace {

AttributeValue attribute(int kind, const char *title)
{
    AttributeValue v{};
    v.kind = kind;
    v.title = title;
    return v;
}

// Face colours that the kernel body carries as attributes, where they differ from the body's.
void colour_faces(tag_t body, int body_colour)
{
    VK_tag_t attdef = 0;
    if (VK_ATTDEF_find("QMR/TYSA_COLOUR", &attdef) != 0 || attdef == 0) return;
    QF_list_p_t faces = nullptr;
    if (QF_MODL_ask_body_faces(body, &faces) != 0 || !faces) return;
    int count = 0;
    QF_MODL_ask_list_count(faces, &count);
    for (int i = 0; i < count; ++i) {
        tag_t face = 0;
        if (QF_MODL_ask_list_item(faces, i, &face) != 0 || face == 0) continue;
        VK_tag_t kv_face = QF_KV_ask_kv_tag_of_object(face);
        VK_tag_t attrib = 0;
        if (kv_face == 0 || VK_ENTITY_ask_first_attrib(kv_face, attdef, &attrib) != 0 ||
            attrib == 0)
            continue;
        int n = 0;
        double *values = nullptr;
        if (VK_ATTRIB_ask_doubles(attrib, 0, &n, &values) == 0 && values && n >= 3) {
            int c = 0;
            if (QF_DISP_ask_closest_color(0, values, 1, &c) == 0 && c != body_colour)
                QF_OBJ_set_color(face, c);
        }
        if (values) VK_MEMORY_free(values);
    }
    QF_MODL_delete_list(&faces);
}

} // namespace

extern "C" int AssignAttribute(int *tag, AttributeValue value)
{
    if (!tag || value.kind < 0 || value.kind > 4) return 0;
    if (!value.title) return 0; // an attribute without a title cannot be assigned
    QF_ATTR_value_t a{};
    a.title = value.title;
    switch (value.kind) {
        case 0: a.type = QF_ATTR_null; break;
        case 1:
            a.type = QF_ATTR_integer;
            a.value.integer = value.integer;
            break;
        case 2:
            a.type = QF_ATTR_real;
            a.value.real = value.real;
            break;
        case 3:
            a.type = QF_ATTR_string;
            a.value.string = value.string ? value.string : "";
            break;
        case 4:
            a.type = QF_ATTR_time;
            if (!value.date || !value.time || uc4583(value.date, value.time, a.value.time) != 0)
                return 0;
            break;
    }
    return QF_ATTR_assign((tag_t)*tag, a);
}

extern "C" int zqof5029(int *tag, const char *name)
{
    if (tag) QF_OBJ_set_name((tag_t)*tag, name);
    return 0;
}

extern "C" int ask_closest_rgb_color(const double rgb[3])
{
    int c = 0;
    if (QF_DISP_ask_closest_color(0, rgb, 1, &c) != 0) return 0;
    return c;
}

extern "C" int om3000(WFI_ENTITY *entity, int *tag)
{
    if (!tag) return 0;
    int selector = 0, value = 0, word = 0;
    if (wfi245(entity, &selector, &value, &word) != 0 || selector) return 0;
    tag_t object = (tag_t)*tag;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);

    QF_OBJ_set_layer(object, (word & 0xff) + 1);

    WFI_COLOUR *rgb = nullptr;
    if (wfi_element<1002>(entity, 1, &rgb) == 0 && rgb) {
        double c3[3] = {rgb->red, rgb->green, rgb->blue};
        int c = 0;
        if (QF_DISP_ask_closest_color(0, c3, 1, &c) == 0)
            word = (word & ~0xff00) | ((c & 0xff) << 8);
    }
    int colour = (word >> 8) & 0xff;
    if (colour != 0) QF_OBJ_set_color(object, colour);
    if (word & (1 << 21)) QF_OBJ_set_blank_status(object, 1);
    int width = (word >> 16) & 0x3;
    if (width != 0) QF_OBJ_set_line_width(object, width);
    int font = (word >> 18) & 0x7;
    if (font != 0) QF_OBJ_set_font(object, font);

    WFI_TEXT_REF *name = nullptr;
    if (wfi_element<30>(entity, 1, &name) == 0 && name && name->text)
        QF_OBJ_set_name(object, name->text);

    bool solid_body = type == QF_solid_type && subtype == QF_solid_body_subtype;
    if (solid_body) {
        WFI_GRID_COUNTS *grid = nullptr;
        if (wfi_element<25>(entity, 1, &grid) == 0 && grid) {
            QF_MODL_edit_face_grid_count(object, grid->u, grid->v);
        } else {
            int u = 0, v = 0;
            if (PX_ask_default_face_grid_counts(&u, &v) == 0)
                QF_MODL_edit_face_grid_count(object, u, v);
        }
    }

    bld_each_element<200>(entity, [&](const WFI_STRING_ATTRIBUTE &a) {
        AttributeValue v = attribute(3, a.title);
        v.string = a.value;
        AssignAttribute(tag, v);
    });
    bld_each_element<234>(entity, [&](const WFI_TEXT_ATTRIBUTE &a) {
        if (!a.title || !a.value) return;
        AttributeValue v = attribute(3, a.title);
        v.string = a.value;
        AssignAttribute(tag, v);
    });
    bld_each_element<231>(entity, [&](const WFI_REAL_ATTRIBUTE &a) {
        if (!a.title) return;
        AttributeValue v = attribute(2, a.title);
        v.real = a.value;
        AssignAttribute(tag, v);
    });
    bld_each_element<230>(entity, [&](const WFI_INT_ATTRIBUTE &a) {
        if (!a.title) return;
        AttributeValue v = attribute(1, a.title);
        v.integer = a.value;
        AssignAttribute(tag, v);
    });
    bld_each_element<233>(entity, [&](const WFI_NULL_ATTRIBUTE &a) {
        if (a.title) AssignAttribute(tag, attribute(0, a.title));
    });
    bld_each_element<232>(entity, [&](const WFI_TIME_ATTRIBUTE &a) {
        if (!a.title) return;
        AttributeValue v = attribute(4, a.title);
        v.date = a.date;
        v.time = a.time_text;
        AssignAttribute(tag, v);
    });

    if (solid_body) colour_faces(object, colour);
    return 0;
}
