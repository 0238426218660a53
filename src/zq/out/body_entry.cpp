// Body entry: body kind to builder, sheet fall-back and outcome messages.
#include "body_entry.h"

#include <string.h>

#include <setjmp.h>

#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "platsys/error.h"
#include "sheet_body.h"
#include "zqo_options.h"
#include "solid_body.h"
#include "solid_repair.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

// Builds the body of a topology record; a separate test tells from a fixed list whether a record
// type is a trim base. zqo2530 lets body_kind choose the builder: 1 goes straight to
// zqofsheetbody, 2 to 5 go to the solid builder through framed_solid, with the sheet builder as
// second try when no tag results. After an escaped failure framed_solid puts the shared
// tolerances, kernel parameters and partition back, so the second try starts from the earlier
// settings. The outcome is in *tag, as zqo2530 returns 0 on every path.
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

namespace {

// The settings the solid builder changes for a body and gives back when it returns.
struct SolidSettings {
    double geometry_tol, topology_tol, angle_tol;
    int ip1, ip10, ip12;
    VK_tag_t partition;
};

// The solid builder inside a failure frame: a kernel or CAD failure that escapes it leaves no
// object (so the sheet fall-back runs) and the settings it had changed are given back.
// Nothing with a destructor lives in the frame.
void framed_solid(WFI_ENTITY *record, int solid_kind, int status, WFI_TOPO_LISTS *lists, int *tag,
                  int *flag)
{
    // Everything in s is read before setjmp and not changed afterwards, so its values are still
    // defined after the jump back.
    SolidSettings s = {GetGeometryFixupTol(),
                       GetTopologyFixupTol(),
                       ask_smooth_ang_tol(),
                       kvg_iparam(1),
                       kvg_iparam(10),
                       kvg_iparam(12),
                       0};
    VK_PARTITION_ask_current(&s.partition);
    jmp_buf frame;
    volatile int handle = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        zqofsolidbody(record, solid_kind, status, lists->types, lists->labels, lists->children,
                      lists->entities, tag, flag);
        // The handler must go before this function returns, or a later failure would jump into a
        // frame that no longer exists.
        ERROR_cancel_handler(handle);
        return;
    }
    // The code is fetched before the failure is acknowledged and cleared, then passed on to
    // failure_occurred.
    const int code = ERROR_ask_failure_code();
    ERROR_acknowledge_handled();
    clear_last_VK_failure();
    failure_occurred(code);
    *tag = 0;
    *flag = 0;
    SetGeometryFixupTol(s.geometry_tol);
    SetTopologyFixupTol(s.topology_tol);
    set_smooth_ang_tol(s.angle_tol);
    kvg_set_iparam(1, s.ip1);
    kvg_set_iparam(10, s.ip10);
    kvg_set_iparam(12, s.ip12);
    // The partition stays 0 when the enquiry gave none, and then there is nothing to set.
    if (s.partition) VK_PARTITION_set_current(s.partition);
}

} // namespace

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
                // Kinds 2 to 5 become 1 to 4: kind 3 gives 2, a "sheet", and kind 4 gives 3, a
                // "solid".
                solid_kind = lists->body_kind - 1;
                kind_word = solid_kind >= 3 ? "solid" : "sheet";
                framed_solid(record, solid_kind, status, lists, tag, &flag);
                if (*tag == 0) {
                    xlfui_processMessage(ZQ_MSG_BUILT_AS_SHEET, 0, kind_word, kind_word);
                    // A solid try that returned without a tag may have left the flag set; it must
                    // speak for the sheet builder alone.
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
            // solid_kind keeps its value through the fall-back, so a body_kind of 5 takes the
            // first message whichever builder made the body.
            xlfui_processMessage(solid_kind == 4 ? ZQ_MSG_CREATED_WITH_FAULTS_ABOVE
                                                 : ZQ_MSG_CREATED_WITH_FAULTS,
                                 0, kind_word, text);
        }
    }
    // Covers a record without topology lists as well as builders that made nothing.
    if (*tag == 0) primitive_failure_occurred(0, 10, 0);
    return 0;
}
