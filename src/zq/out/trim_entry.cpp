// Trimmed-surface entry on import: a trimmed-surface record (710) becomes its base surface's CAD
// object, trimmed by the record's boundary loops when the trimming routines are linked in.
#include <stdio.h>

#include "bld_dispatch.h"
#include "body_entry.h"
#include "cadapi/qf_legacy.h"
#include "trim_sheets.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

// The trimming of a base of several faces lives with the sheet bodies; not linked into this
// build, it reads as null and its step is passed over.
extern "C" {
int Trim_multi_sheet(WFI_ENTITY *record, int base_tag, int loops, int word, const char *name)
    __attribute__((weak));
}

extern "C" int zqo0710(WFI_ENTITY *record, int *tag)
{
    // Names are held to 31 characters, as the CAD object's name slot takes them.
    char name[32] = "UNNAMED";
    WFI_TEXT_REF *text = nullptr;
    if (wfi_element<30>(record, 1, &text) == 0 && text && text->text)
        snprintf(name, sizeof name, "%s", text->text);
    const int single_faces = one_face_switch();
    int loops = 0;
    wfi305(record, WFI_DESC(124), &loops);

    WFI_ENTITY_REF *base_ref = nullptr;
    int status = wfi_element<123>(record, 1, &base_ref);
    if (status != 0) return status;
    if (!base_ref || !base_ref->entity) return 0;
    WFI_ENTITY *base = base_ref->entity;
    int base_type = 0;
    wfi230(base, &base_type);
    intptr_t base_tag = 0;
    const int tag_status = wfi255(base, &base_tag);
    if (base_tag == -99999) base_tag = 0;
    if (!is_trim_base_type(base_type)) {
        *tag = 0;
        return 1;
    }
    if (loops > 0 && single_faces && base_type == WFI_TYPE_CAD_BSURFACE) {
        int made = 0;
        int rc = Create_trim_bsrf(record, loops, name, base, &made);
        if (rc == 0) {
            *tag = made;
            return wfi256(base, made);
        }
        // The base object and the trimming routines take over; the base record stays as it is.
        xlfui_processMessage(ZQ_MSG_TRIMMED_BSURFACE_FAILED, 0, name);
        base_tag = 0;
    }
    if (base_tag == 0 && tag_status == 0) {
        int made = 0;
        status = om2000(base, &made);
        base_tag = made == -99999 ? 0 : made;
    }
    if (base_tag != 0) {
        int object = (int)base_tag, face = 0, code = -1, first = 0, second = 0;
        es7034_(&object, &face, &code);
        if (code == 0) {
            qf6546_(&object, &first, &second);
            xlfui_processMessage(ZQ_MSG_TRIM_BASE_CODE, 0, name, second);
        }
        if (loops > 0 && !single_faces) {
            if (code == 1)
                status = Trim_single_sheet(record, object, loops, first, name);
            else if (code != 1 && Trim_multi_sheet)
                status = Trim_multi_sheet(record, object, loops, first, name);
        }
    }
    *tag = base_tag != 0 ? (int)base_tag : -99999;
    return status;
}
