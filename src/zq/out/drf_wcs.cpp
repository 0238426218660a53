// Coordinate systems of records 450, the temporary work coordinate system of the drafting
// creators, the hand-over of new drafting objects and the text slots of the legacy calls.
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_orient.h"
#include "cadapi/draft.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "drf_common.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The orientation of a drafting record: the matrix record its descriptor 102 names, its own
// descriptor 16, that of the record its descriptor 109 names, else none.
const WFI_MATRIX *record_orientation(WFI_ENTITY *record)
{
    WFI_ENTITY_REF *ref = nullptr;
    WFI_MATRIX *m = nullptr;
    if (wfi_element<102>(record, 1, &ref) == 0 && ref && ref->entity &&
        wfi_element<16>(ref->entity, 1, &m) == 0 && m)
        return m;
    if (wfi_element<16>(record, 1, &m) == 0 && m) return m;
    WFI_VIEW_MEMBER *link = nullptr;
    if (wfi_element<109>(record, 1, &link) == 0 && link && link->record &&
        wfi_element<16>(link->record, 1, &m) == 0 && m)
        return m;
    return nullptr;
}

} // namespace

bool drf_is_cad_tag(intptr_t tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

std::vector<char> drf_slots(const std::vector<std::string> &texts)
{
    size_t n = texts.empty() ? 1 : texts.size();
    std::vector<char> slots(n * QF_DRF_TEXT_SLOT, ' ');
    for (size_t i = 0; i < n; ++i) {
        char *slot = &slots[i * QF_DRF_TEXT_SLOT];
        if (i < texts.size())
            memcpy(slot, texts[i].data(), strnlen(texts[i].c_str(), QF_DRF_TEXT_LEN));
        slot[QF_DRF_TEXT_LEN] = '\0';
    }
    return slots;
}

std::vector<std::string> drf_note_lines(char **lines, int count, bool *cut)
{
    std::vector<std::string> out;
    *cut = false;
    size_t used = 0;
    for (int i = 0; i < count; ++i) {
        std::string line =
            lines[i] ? std::string(lines[i], strnlen(lines[i], QF_DRF_TEXT_LEN)) : "";
        size_t counted = (line.size() + 3) / 4 * 4 + 4;
        if (used + counted > 600) {
            *cut = true;
            break;
        }
        used += counted;
        out.push_back(line);
    }
    return out;
}

extern "C" int zqo0450a(WFI_ENTITY *record, int, int *saved_wcs, int *temp_csys)
{
    *saved_wcs = 0;
    *temp_csys = 0;
    tag_t wcs = 0;
    QF_CSYS_ask_wcs(&wcs);
    *saved_wcs = wcs;
    const WFI_MATRIX *m = record_orientation(record);
    double rows[9];
    memcpy(rows, m ? m->m : kIdentity, sizeof rows);
    const double origin[3] = {0, 0, 0};
    int csys = 0;
    if (zqof5035(origin, rows, &csys) == 0 && csys) {
        QF_CSYS_set_wcs((tag_t)csys);
        *temp_csys = csys;
    }
    return 0;
}

extern "C" int zqo0450b(int saved_wcs, int temp_csys)
{
    if (saved_wcs) QF_CSYS_set_wcs((tag_t)saved_wcs);
    if (temp_csys) QF_OBJ_delete_object((tag_t)temp_csys);
    return 0;
}

extern "C" int zqo0600a(int *tag)
{
    if (!tag || !drf_is_cad_tag(*tag)) return 0;
    tag_t object = (tag_t)*tag;
    tag_t view = es0152_(&object);
    es0159_(&view, &object);
    return 0;
}

// Record 450: a coordinate system at its origin with its orientation (descriptor 16, else the
// matrix record of descriptor 102), made the work one when descriptor 8 or 38 says so.
extern "C" int zqo0450(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    double origin[3] = {0, 0, 0}, rows[9];
    memcpy(rows, kIdentity, sizeof rows);
    WFI_XYZ *o = nullptr;
    if (wfi_element<1>(record, 1, &o) == 0 && o) {
        origin[0] = o->x;
        origin[1] = o->y;
        origin[2] = o->z;
    }
    WFI_MATRIX *m = nullptr;
    WFI_ENTITY_REF *ref = nullptr;
    if (wfi_element<16>(record, 1, &m) == 0 && m)
        memcpy(rows, m->m, sizeof rows);
    else if (wfi_element<102>(record, 1, &ref) == 0 && ref && ref->entity &&
             wfi_element<16>(ref->entity, 1, &m) == 0 && m)
        memcpy(rows, m->m, sizeof rows);
    int status = zqof5035(origin, rows, tag);
    int32_t *flag8 = nullptr;
    int16_t *flag38 = nullptr;
    bool make_work = (wfi_element<8>(record, 1, &flag8) == 0 && flag8 && *flag8 == 1) ||
                     (wfi_element<38>(record, 1, &flag38) == 0 && flag38 && *flag38 == 1);
    if (make_work && *tag) QF_CSYS_set_wcs((tag_t)*tag);
    return status;
}
