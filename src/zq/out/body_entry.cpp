// Body entry: body kind to builder, sheet fall-back and outcome messages.
#include "body_entry.h"

#include <string.h>

#include "kv_fail.h"
#include "solid_body.h"
#include "solid_repair.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

extern "C" int is_trim_base_type(int type)
{
    switch (type) {
        case WFI_TYPE_SOLID_CYLINDER:
        case WFI_TYPE_SOLID_CONE:
        case WFI_TYPE_SOLID_SPHERE:
        case WFI_TYPE_REVOLVED_BODY:
        case WFI_TYPE_EXTRUDED_BODY:
        case WFI_TYPE_RULED_SURFACE:
        case WFI_TYPE_BOUNDED_PLANE:
        case WFI_TYPE_THREE_CURVE_SURFACE:
        case WFI_TYPE_CAD_BSURFACE:
        case WFI_TYPE_FACE_OFFSET_SURFACE: return 1;
    }
    return 0;
}

extern "C" int zqo2530(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    int flag = 0, solid_kind = 0;
    WFI_TOPO_LISTS *lists = nullptr;
    if (wfi_element<127>(record, 1, &lists) == 0 && lists) {
        int status = 0;
        wfi240(record, &status);
        const char *kind_word = nullptr;
        switch (lists->body_kind) {
            case 1:
                zqofsheetbody(record, status, lists->types, lists->labels, lists->children,
                              lists->entities, tag, &flag);
                break;
            case 2:
            case 3:
            case 4:
            case 5:
                solid_kind = lists->body_kind - 1;
                kind_word = solid_kind >= 3 ? "solid" : "sheet";
                zqofsolidbody(record, solid_kind, status, lists->types, lists->labels,
                              lists->children, lists->entities, tag, &flag);
                if (*tag == 0) {
                    xlfui_processMessage(ZQ_MSG_BUILT_AS_SHEET, 0, kind_word, kind_word);
                    flag = 0;
                    zqofsheetbody(record, status, lists->types, lists->labels, lists->children,
                                  lists->entities, tag, &flag);
                    kind_word = "sheet";
                }
                break;
            default: return 0;
        }
        if (*tag != 0 && flag == 1) {
            WFI_TEXT_REF *name = nullptr;
            const char *text = "Unnamed";
            if (wfi_element<30>(record, 1, &name) == 0 && name && name->text) text = name->text;
            xlfui_processMessage(solid_kind == 4 ? ZQ_MSG_CREATED_WITH_FAULTS_ABOVE
                                                 : ZQ_MSG_CREATED_WITH_FAULTS,
                                 0, kind_word, text);
        }
    }
    if (*tag == 0) primitive_failure_occurred(0, 10, 0);
    return 0;
}
