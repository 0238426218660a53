// Readers of a part's structural objects: patterns (record 100, which also registers the
// pattern's part to be read after the root part), the part-attributes object (record 110),
// layer categories (record 120) and groups (record 150 with their members).
#include <stdint.h>
#include <string.h>

#include "cadapi/part_tables.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_structure.h"

namespace {

enum {
    MSG_PATTERN_UNREADABLE = 505,
    NO_PATTERN_DATA = 43,
    NO_RECORD_3 = 41,
    N_LAYERS = 256,
};

// A blank-filled text of the pattern data as a trimmed C string.
void pattern_text(const char in[QF_PATTERN_TEXT_LEN], char out[QF_PATTERN_TEXT_LEN + 1])
{
    memcpy(out, in, QF_PATTERN_TEXT_LEN);
    out[QF_PATTERN_TEXT_LEN] = '\0';
    zqi_trim_name(out, QF_PATTERN_TEXT_LEN + 1);
}

// The elements of record 100 from the pattern data.
int fill_pattern(WFI_ENTITY *e, const char *name, const char *file, int value1, int value2,
                 const double values[13])
{
    int rc = 0;
    if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(name, &t->text);
    if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(file, &t->text);
    if (double *scale = zqi_append<18>(e, &rc)) *scale = values[12];
    if (WFI_XYZ *o = zqi_append<1>(e, &rc)) *o = {values[9], values[10], values[11]};
    if (WFI_MATRIX *m = zqi_append<16>(e, &rc)) memcpy(m->m, values, sizeof m->m);
    if (int16_t *v = zqi_append<38>(e, &rc)) *v = (int16_t)value1;
    if (int32_t *v = zqi_append<8>(e, &rc)) *v = value2;
    return rc;
}

// The pattern's part registered for reading: its index, kept as a component part when it is
// one already, else marked to be opened from its own file.
int register_pattern_part(const char *file, int *index)
{
    int rc = wfi102(file, index);
    if (rc != 0 && rc != WFI_EXISTS) return rc;
    int kind = 0;
    wfi161(*index, &kind);
    if (kind != ZQI_KIND_COMPONENT) wfi162(*index, ZQI_KIND_OWN_FILE);
    return 0;
}

} // namespace

extern "C" {

// A pattern: record 100 with its names, placement and values, and its part registered.
int zqi0100(tag_t pattern, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    char raw_name[QF_PATTERN_TEXT_LEN], raw_file[QF_PATTERN_TEXT_LEN];
    int value1 = 0, value2 = 0;
    double values[13] = {0};
    if (uc5822(pattern, raw_name, raw_file, &value1, &value2, values) != 0) {
        xlfui_processMessage(MSG_PATTERN_UNREADABLE, 0, (int)pattern);
        return NO_PATTERN_DATA;
    }
    char name[QF_PATTERN_TEXT_LEN + 1], file[QF_PATTERN_TEXT_LEN + 1];
    pattern_text(raw_name, name);
    pattern_text(raw_file, file);
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_PATTERN, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)pattern);
    *record = e;
    rc = fill_pattern(e, name, file, value1, value2, values);
    int index = -1;
    if (rc == 0) rc = register_pattern_part(file, &index);
    if (rc != 0) return rc;
    if (int16_t *p = zqi_append<41>(e, &rc)) *p = (int16_t)index;
    return rc != 0 ? rc : wfi115(part, e);
}

// The part-attributes object: record 110 with the extra preference values of the part's
// record 3 (its attributes and name follow from the road).
int zqi0110(tag_t object, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_PART_ATTRIBUTES, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)object);
    *record = e;
    WFI_ENTITY *prefs = nullptr;
    if (wfi135(part, WFI_TYPE_DRAFTING_PARAMETERS, &prefs) != 0 || !prefs) {
        wfi115(part, e);
        return NO_RECORD_3;
    }
    const int copied[2] = {216, 217};
    for (int id : copied) {
        int n = 0;
        if (wfi305(prefs, wfi_record_desc(id), &n) == 0 && n > 0)
            rc |= wfi315(prefs, e, wfi_record_desc(id));
    }
    return rc | wfi115(part, e);
}

// A layer category with a name and its layers in ascending order; none without either.
int zqi0120(tag_t category, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    char name[QF_MAX_NAME_LEN + 1] = "";
    if (QF_OBJ_ask_name(category, name) != 0 || !name[0]) return 0;
    int flags[N_LAYERS] = {0};
    if (uc5008(name, (int)strlen(name), flags) != 0) return 0;
    int layers[N_LAYERS], count = 0;
    for (int n = 1; n <= N_LAYERS; ++n)
        if (flags[n - 1] == 1) layers[count++] = n;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_LAYER_CATEGORY, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)category);
    WFI_LAYER_CATEGORY *c = zqi_append<73>(e, &rc);
    if (!c) return rc;
    rc |= wfi901(name, &c->name);
    void *array = nullptr;
    if (count > 0) rc |= wfi005((int)(count * sizeof(int32_t)), &array);
    if (rc != 0) return rc;
    c->count = count;
    c->layers = static_cast<int32_t *>(array);
    for (int i = 0; i < count; ++i) c->layers[i] = layers[i];
    rc = wfi115(part, e);
    if (rc == 0) *record = e;
    return rc;
}

// A group with its members; left out of the neutral part when no member was read.
int zqi0150(tag_t group, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    tag_t *members = nullptr;
    int n = 0;
    QF_GROUP_ask_group_data(group, &members, &n);
    QF_free(members);
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_GROUP, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)group);
    rc = XlfGetMembers(group, part, e, 1);
    if (rc == 0) rc = wfi115(part, e);
    if (rc == 0) *record = e;
    return rc;
}

} // extern "C"
