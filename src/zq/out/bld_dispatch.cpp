// The import dispatcher and the created-object counters.
#include "bld_dispatch.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_display.h"
#include "bld_prefs.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "dsp_check.h"
#include "frame_cadif.h"
#include "platsys/error.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_recovery.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

int32_t entities_created[BLD_TYPE_SLOTS];
int32_t drafting_aids[BLD_DRAFTING_SLOTS];
int32_t dimensions[BLD_DIMENSION_SLOTS];

enum { MAX_NEUTRAL_TYPE = 4650 };
int32_t missing_creators[MAX_NEUTRAL_TYPE + 1];

// What the dispatch table says about a neutral type.
enum Row { ROW_UNSUPPORTED, ROW_REFUSED, ROW_CREATOR };

Row creator_of(int type, bld_creator *out)
{
    bld_creator c = nullptr;
    switch (type) {
        case WFI_TYPE_MODEL_BOUNDS: c = zqo0002; break;
        case WFI_TYPE_CAD_POINT: c = zqo0020; break;
        case WFI_TYPE_CAD_LINE: c = zqo0030; break;
        case WFI_TYPE_CAD_ARC: c = zqo0050; break;
        case WFI_TYPE_THREE_POINT_CURVE: c = zqo0051; break;
        case WFI_TYPE_CAD_CONIC: c = zqo0060; break;
        case WFI_TYPE_CAD_TYPE7: c = zqo0070; break;
        case WFI_TYPE_CAD_BCURVE: c = zqo0090; break;
        case WFI_TYPE_FITTED_SPLINE: c = zqo0096; break;
        case WFI_TYPE_PART_ATTRIBUTES: c = zqo0110; break;
        case WFI_TYPE_LAYER_CATEGORY: c = zqolayercategory; break;
        case WFI_TYPE_GROUP: c = zqo0150; break;
        case WFI_TYPE_COMPOSITE_CURVE: c = zqo0154; break;
        case WFI_TYPE_SOLID_CYLINDER: c = zqo0160; break;
        case WFI_TYPE_SOLID_CONE: c = zqo0170; break;
        case WFI_TYPE_SOLID_SPHERE: c = zqo0180; break;
        case WFI_TYPE_REVOLVED_BODY: c = zqo0190; break;
        case WFI_TYPE_DATUM_AXIS: c = zqo0196; break;
        case WFI_TYPE_EXTRUDED_BODY: c = zqo0200; break;
        case WFI_TYPE_RULED_SURFACE: c = zqo0210; break;
        case WFI_TYPE_BOUNDED_PLANE: c = zqo0220; break;
        case WFI_TYPE_THREE_CURVE_SURFACE: return ROW_REFUSED;
        case WFI_TYPE_NOTE: c = zqo0250; break;
        case WFI_TYPE_PARAGRAPH_NOTE: c = zqo0251; break;
        case WFI_TYPE_POLE_SPLINE: c = zqo0253; break;
        case WFI_TYPE_CROSSHATCH: c = zqo0256; break;
        case WFI_TYPE_DIMENSION: c = zqo0260; break;
        case WFI_TYPE_CAD_BSURFACE: c = zqo0430; break;
        case WFI_TYPE_CSYS: c = zqo0450; break;
        case WFI_TYPE_CAD_PLANE: c = zqo0460; break;
        case WFI_TYPE_MATRIX: c = zqo0550; break;
        case WFI_TYPE_VIEW: c = zqo0600; break;
        case WFI_TYPE_LAYOUT: c = zqo0610; break;
        case WFI_TYPE_DRAWING: c = zqo0620; break;
        case WFI_TYPE_COMPONENT: c = zqo0630; break;
        case WFI_TYPE_REFERENCE_SET: c = zqo0640; break;
        case WFI_TYPE_FACE_OFFSET_SURFACE: c = zqo0650; break;
        case WFI_TYPE_FOREIGN_SURFACE: c = zqo0660; break;
        case WFI_TYPE_TRIMMED_FACE: c = zqo0710; break;
        case WFI_TYPE_OFFSET_CURVE: c = zqocreateoffsetcurve; break;
        case WFI_TYPE_BREP_BODY: c = zqo2530; break;
        case WFI_TYPE_KV_POINT: c = zqo2620; break;
        case WFI_TYPE_KV_LINE: c = zqo2630; break;
        case WFI_TYPE_KV_CIRCLE: c = zqo2650; break;
        case WFI_TYPE_KV_ELLIPSE: c = zqo2660; break;
        case WFI_TYPE_KV_BCURVE: c = zqo2690; break;
        case WFI_TYPE_KV_CONIC: c = zqo2691; break;
        case WFI_TYPE_KV_CYLINDER: c = zqo2760; break;
        case WFI_TYPE_KV_CONE: c = zqo2770; break;
        case WFI_TYPE_KV_SPHERE: c = zqo2780; break;
        case WFI_TYPE_KV_REVOLUTION: c = zqo2790; break;
        case WFI_TYPE_KV_EXTRUSION: c = zqo2800; break;
        case WFI_TYPE_KV_TORUS: c = zqo2920; break;
        case WFI_TYPE_KV_PLANE: c = zqo2960; break;
        case WFI_TYPE_KV_BSURFACE: c = zqo2990; break;
        case WFI_TYPE_WIDENED_CURVE: c = zqowidenconic; break;
        default: return ROW_UNSUPPORTED;
    }
    *out = c; // null when the creator is not in this build
    return ROW_CREATOR;
}

bool is_cad_tag(intptr_t tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

// The STEP instance number of the entity, when it has source information.
bool source_id(WFI_ENTITY *e, int *id)
{
    void *info = nullptr;
    if (wfi265(e, &info) != 0 || !info) return false;
    *id = static_cast<WFI_SOURCE_INFO *>(info)->id;
    return true;
}

// Runs a step of the creation (the creator, the display attributes) inside a failure frame of
// its own: a CAD or kernel failure raised inside it and not caught there ends that step only
// (reported with message 37169), not the translation. *raised says whether it happened.
// Nothing with a destructor lives in this frame.
int run_guarded(bld_creator step, WFI_ENTITY *entity, int *tag, int id, const char *what,
                bool *raised)
{
    *raised = false;
    jmp_buf frame;
    volatile int handle = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        int status = step(entity, tag);
        ERROR_cancel_handler(handle);
        return status;
    }
    int code = ERROR_ask_failure_code();
    char fallback[48];
    const char *text = XLF_failure_text(code, fallback, sizeof fallback);
    ERROR_acknowledge_handled();
    xlfui_processMessage(ZQ_MSG_ENTITY_STEP_FAILED, 0, id, "", what, text);
    *raised = true;
    return code != 0 ? code : 1;
}

} // namespace

extern "C" int32_t *XLF_ask_Entities_Created(void) { return entities_created; }
extern "C" int32_t *XLF_ask_Drafting_Aids(void) { return drafting_aids; }
extern "C" int32_t *XLF_ask_Dimensions(void) { return dimensions; }

extern "C" void bld_reset_missing_creators(void)
{
    memset(missing_creators, 0, sizeof missing_creators);
}

extern "C" int bld_missing_creator_count(int type)
{
    return (type >= 0 && type <= MAX_NEUTRAL_TYPE) ? missing_creators[type] : 0;
}

extern "C" int bld_report_missing_creators(void)
{
    int total = 0;
    for (int type = 0; type <= MAX_NEUTRAL_TYPE; ++type) {
        if (missing_creators[type] <= 0) continue;
        xlfui_processMessage(ZQ_MSG_BUILDER_NOT_IN_BUILD, 0, missing_creators[type], type);
        total += missing_creators[type];
    }
    return total;
}

extern "C" int om2000(WFI_ENTITY *entity, int *tag)
{
    int dummy = 0;
    if (!tag) tag = &dummy;
    *tag = 0;
    intptr_t word = 0;
    if (wfi255(entity, &word) != 0) return WFI_BAD_OBJECT;
    if (word == WFI_TAG_FAILED) {
        *tag = WFI_TAG_FAILED;
        return 0;
    }
    if (word != 0) {
        int status = QF_OBJ_ask_status((tag_t)word);
        if (status == QF_OBJ_CONDEMNED || status == QF_OBJ_ALIVE) {
            *tag = (int)word;
            return 0;
        }
    }

    int result = 0;
    int saved_ints[100], saved_ints2[10];
    double saved_reals[70], saved_reals2[5];
    char saved_radius[8], saved_diameter[8];
    memcpy(saved_radius, "      ", 7);
    memcpy(saved_diameter, "      ", 7);
    int changed = om2005(entity, saved_ints, saved_reals, saved_radius, saved_diameter, saved_ints2,
                         saved_reals2);

    int id = 0;
    bool has_id = source_id(entity, &id);
    bool unsupported = false;
    int type = 0;
    if (wfi230(entity, &type) == 0) {
        bld_creator creator = nullptr;
        switch (creator_of(type, &creator)) {
            case ROW_CREATOR:
                if (creator) {
                    bool raised = false;
                    result = run_guarded(creator, entity, tag, id, "creation", &raised);
                    if (raised) *tag = 0; // whatever it made is not known to be whole
                } else {
                    // The creator of this type comes with a module that is not linked in.
                    if (type >= 0 && type <= MAX_NEUTRAL_TYPE) ++missing_creators[type];
                    unsupported = true;
                    *tag = 0;
                }
                break;
            case ROW_REFUSED:
                xlfui_processMessage(ZQ_MSG_TYPE_230_UNSUPPORTED, 0);
                unsupported = true;
                *tag = 0;
                break;
            case ROW_UNSUPPORTED:
                unsupported = true;
                *tag = 0;
                break;
        }
        printStatus();
    }

    if (changed)
        result |= om2006(saved_ints, saved_reals, saved_radius, saved_diameter, saved_ints2,
                         saved_reals2);

    if (is_cad_tag(*tag)) {
        tag_t object = (tag_t)*tag;
        int cad_type = es0001_(&object);
        int qf_type = 0, subtype = 0;
        if (cad_type != QF_solid_type) {
            QF_OBJ_ask_type_and_subtype(object, &qf_type, &subtype);
            cad_type = qf_type;
        }
        if (dspchk(cad_type) == 1 && cad_type != QF_part_attribute_type &&
            cad_type != QF_component_type && cad_type != QF_reference_set_type) {
            bool raised = false;
            int display_tag = *tag;
            result |= run_guarded(om3000, entity, &display_tag, id, "display attributes", &raised);
        }
        if (cad_type == QF_component_type) {
            int selector = 0, value = 0, display = 0;
            int s = wfi245(entity, &selector, &value, &display);
            result |= s;
            if (s == 0 && !selector && (display & (1 << 21)))
                result |= QF_OBJ_set_blank_status(object, 1);
        }
        if (cad_type >= 0 && cad_type < BLD_TYPE_SLOTS) ++entities_created[cad_type];
        qf_type = 0;
        subtype = 0;
        QF_OBJ_ask_type_and_subtype(object, &qf_type, &subtype);
        if (qf_type == 25 && subtype >= 1 && subtype <= BLD_DRAFTING_SLOTS)
            ++drafting_aids[subtype - 1];
        if (qf_type == 26 && subtype >= 1 && subtype <= BLD_DIMENSION_SLOTS)
            ++dimensions[subtype - 1];
        if (has_id) xlfui_processMessage(ZQ_MSG_BECAME_OBJECT, 0, id, qf_type, subtype);
        wfi256(entity, *tag);
    } else {
        if (!unsupported && has_id) xlfui_processMessage(ZQ_MSG_NO_OBJECT_CREATED, 0, id);
        *tag = 0;
        wfi256(entity, WFI_TAG_FAILED);
    }
    return result;
}
