// Layouts of record 610: up to six member views arranged by their number, made current when the
// record says so, else the layout that was current stays current.
#include <stdio.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_records.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/views.h"
#include "drf_common.h"
#include "vw_common.h"
#include "wfi.h"
#include "xlfui_message.h"

namespace {

enum { MAX_VIEWS = 6, KIND_NOT_PLACED = 2 };

int arrangement_of(int count)
{
    switch (count) {
        case 1:
        case 2: return count;
        case 3:
        case 4: return 4;
        case 5:
        case 6: return 5;
        default: return 1;
    }
}

const char *record_name(WFI_ENTITY *record)
{
    WFI_TEXT_REF *name = nullptr;
    return (wfi_element<30>(record, 1, &name) == 0 && name && name->text) ? name->text : "";
}

} // namespace

extern "C" int zqof6100(int *tag, const char *name, const char names[][31], int count)
{
    *tag = 0;
    int arrangement = arrangement_of(count);
    char slots[MAX_VIEWS][31];
    memset(slots, 0, sizeof slots);
    for (int i = 0; i < count && i < MAX_VIEWS; ++i) memcpy(slots[i], names[i], 31);
    int status = uc6460(name, arrangement, slots[0], 1, 0, 0);
    if (status != 0) return status;
    uc6467(name);
    *tag = uc0640(name, 1);
    return 0;
}

extern "C" int zqo0610(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    char layout[QF_VIEW_NAME_SIZE] = "", view_name[QF_VIEW_NAME_SIZE] = "";
    uc6466(layout, view_name);
    const char *name = record_name(record);
    if (!*name) return 0;
    int members = 0;
    if (wfi305(record, WFI_DESC(109), &members) != 0) members = 0;
    if (members > MAX_VIEWS) {
        xlfui_processMessage(DRF_MSG_LAYOUT_TOO_MANY, 0, name);
        members = MAX_VIEWS;
    }
    char names[MAX_VIEWS][31];
    memset(names, 0, sizeof names);
    int count = 0, status = 0;
    for (int i = 1; i <= members; ++i) {
        WFI_VIEW_MEMBER *m = nullptr;
        if (wfi_element<109>(record, i, &m) != 0 || !m || !m->record) continue;
        int32_t *kind = nullptr;
        if (wfi_element<8>(m->record, 1, &kind) == 0 && kind && *kind == KIND_NOT_PLACED) {
            xlfui_processMessage(DRF_MSG_VIEW_LEFT_OUT, 0, record_name(m->record), name);
            continue;
        }
        int view = 0;
        status |= om2000(m->record, &view);
        char view_text[QF_MAX_NAME_LEN + 1] = "";
        if (drf_is_cad_tag(view) && QF_OBJ_ask_name((tag_t)view, view_text) == 0)
            snprintf(names[count], 31, "%s", view_text);
        ++count;
    }
    status |= zqof6100(tag, name, names, count);
    int16_t *current = nullptr;
    if (wfi_element<38>(record, 1, &current) == 0 && current && *current != 0) {
        uc6468(name, 2, 1.0);
    } else {
        vw_restore_layout(layout, view_name);
    }
    return status;
}

extern "C" void vw_restore_layout(const char *layout, const char *view)
{
    if (!layout[0] || !view[0]) return;
    char now_layout[QF_VIEW_NAME_SIZE] = "", now_view[QF_VIEW_NAME_SIZE] = "";
    uc6466(now_layout, now_view);
    if (strncmp(now_layout, layout, 30) != 0 || strncmp(now_view, view, 30) != 0)
        uc6468(layout, 2, 1.0);
}
