// Building CAD parts from the neutral store.
#include "build_parts.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "bld_dispatch.h"
#include "bld_parts.h"
#include "bld_prefs.h"
#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "frame_actions.h"
#include "frame_cadif.h"
#include "opt_flags.h"
#include "run_entry.h"
#include "sew.h"
#include "step_msg_codes.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_cvt.h"
#include "xlfui_message.h"
#include "zqo_options.h"

namespace {

const char kProduct[] = "Brindlemark QV V2.0";
// These bound the subtype counts that are zeroed and reported for each part.
enum { DRAFTING_REPORTED = 7, DIMENSIONS_REPORTED = 15 };

// "%sTO%s %s" of the two side names and the product, upper case.
std::string program_name()
{
    // Either name may stay null and then counts as empty. Sides "step" and "qv" give "STEPTOQV",
    // followed by a space and the product in capitals.
    char *step_side = nullptr, *cad_side = nullptr;
    set_kit_environment(&step_side);
    get_cad_side_name(&cad_side);
    std::string name = std::string(step_side ? step_side : "") + "TO" + (cad_side ? cad_side : "") +
                       " " + kProduct;
    free(step_side);
    free(cad_side);
    // The cast is needed because toupper is undefined for negative char values other than EOF.
    for (char &c : name) c = (char)toupper((unsigned char)c);
    return name;
}

// Line `index` (from 0) of a name-list message, or null.
const char *name_line(int code, int index) { return ui4095_line(code, index); }

void hide_cleared_layers(int part)
{
    WFI_ENTITY *header = nullptr;
    // Without a header or a layer mask no layer is touched.
    if (wfi135(part, WFI_TYPE_PART_HEADER, &header) != 0 || !header) return;
    WFI_LAYER_MASK *mask = nullptr;
    if (wfi_element<22>(header, 1, &mask) != 0 || !mask) return;
    for (int n = 1; n <= 256; ++n) {
        // Layer n is bit n - 1 in sixteen-bit groups: layer 17 is bit 0 of word 1, and layer 256
        // is bit 15 of word 15. Layers whose bit is set are left as they are, not switched on.
        int bit = n - 1;
        if (!(mask->words[bit / 16] & (1u << (bit % 16)))) QF_LAYER_set_status(n, QF_LAYER_HIDDEN);
    }
}

void sew_part(const char *name)
{
    if (!GetSewingFlag()) return;
    sew_stats stats;
    // The statistics are cleared for each part, so the messages below describe this run alone.
    clear_sew_stats(&stats);
    sew_all_sheets(name, sew_retry_message, &stats);
    xlfui_processMessage(STEP_MSG_SEWING_SUMMARY, 0, stats.inputs, stats.solids, stats.kept,
                         stats.start_tolerance, stats.last_tolerance, stats.tolerance_factor);
    for (const sew_fault_count &f : stats.faults) {
        // A zero code marks a slot without a fault.
        if (f.code == 0) continue;
        char pair[64];
        snprintf(pair, sizeof pair, "       %d   %d", f.code, f.count);
        xlfui_processMessage(STEP_MSG_FAULT_COUNTS, 0, pair);
    }
    const sew_cycle_stats &m = stats.main_cycle, &r = stats.readd_cycle;
    xlfui_processMessage(STEP_MSG_SEWING_ROW, 0, "main cycle", m.sew_failures_821041,
                         m.other_sew_failures, m.problem_sheets, m.problem_cycles, m.rollbacks,
                         m.accepted_cycles);
    xlfui_processMessage(STEP_MSG_SEWING_ROW, 0, "re-add cycle", r.sew_failures_821041,
                         r.other_sew_failures, r.problem_sheets, r.problem_cycles, r.rollbacks,
                         r.accepted_cycles);
}

void report_created(const int *labels)
{
    int32_t *types = XLF_ask_Entities_Created();
    int32_t *aids = XLF_ask_Drafting_Aids();
    int32_t *dims = XLF_ask_Dimensions();
    const char *other = name_line(203, 0);
    xlfui_processMessage(STEP_MSG_OBJECTS_HEADING, 0);
    int total = 0;
    for (int t = 0; t < BLD_TYPE_SLOTS; ++t) {
        if (types[t] <= 0) continue;
        // A type with a negative label position, or whose line is missing, is reported under the
        // general name from message 203, or an empty one when that is missing too.
        const char *label = labels[t] >= 0 ? name_line(204, labels[t]) : nullptr;
        if (!label) label = other ? other : "";
        xlfui_processMessage(STEP_MSG_OBJECT_COUNT, 0, label, types[t]);
        // The drafting and dimension rows below break down a count already added here, so they
        // stay out of the total.
        total += types[t];
        if (t == QF_drafting_entity_type)
            for (int s = 0; s < DRAFTING_REPORTED; ++s)
                if (aids[s] > 0)
                    xlfui_processMessage(STEP_MSG_OBJECT_COUNT, 0,
                                         name_line(205, s) ? name_line(205, s) : "", aids[s]);
        if (t == QF_dimension_type)
            for (int s = 0; s < DIMENSIONS_REPORTED; ++s)
                if (dims[s] > 0)
                    xlfui_processMessage(STEP_MSG_OBJECT_COUNT, 0,
                                         name_line(206, s) ? name_line(206, s) : "", dims[s]);
    }
    xlfui_processMessage(STEP_MSG_OBJECT_TOTAL, 0, total);
}

} // namespace

extern "C" void sew_retry_message(void)
{
    xlfui_processMessage(STEP_MSG_SEWING_SHEETS, 0, "Retry ", "");
}

extern "C" int build_cad_part_from_neutral(int part, const char *name)
{
    // A null name is refused before any message is given or counter cleared.
    if (!name) return WFI_BAD_OBJECT;
    char date[32] = "", time[32] = "";
    get_stamp(date, time);
    xlfui_processMessage(STEP_MSG_BUILDING_PART, 0, date, time);

    const int *labels = get_olab_pos();
    // The counters are shared by all parts built in the run. Without this reset the report at the
    // end would include objects of the parts built before.
    memset(XLF_ask_Entities_Created(), 0, sizeof(int32_t) * BLD_TYPE_SLOTS);
    memset(XLF_ask_Drafting_Aids(), 0, sizeof(int32_t) * DRAFTING_REPORTED);
    memset(XLF_ask_Dimensions(), 0, sizeof(int32_t) * DIMENSIONS_REPORTED);
    bld_reset_missing_creators();

    // The temporary string lives until the end of this statement, so its pointer is valid for the
    // duration of the call.
    QF_MISC_set_program_name(program_name().c_str());

    // A part that cannot be opened ends here: its entities must not go into whatever part was
    // the work part before, and nothing is saved under its name.
    int opened = isEmptyComp(name) ? om8301(name) : om8300(part);
    if (opened != 0) return opened;

    QF_DRF_ask_preferences(XLF_ask_impi_pt(), XLF_ask_impr_pt(), XLF_ask_irsym(), XLF_ask_idsym());
    qf5523_(XLF_ask_idpi(), XLF_ask_idpr());

    hide_cleared_layers(part);
    zqompre(part, name);

    int count = 0;
    wfi110(part, &count);
    intializeEntitycountParameters(count);
    WFI_ENTITY *e = nullptr;
    // The iteration ends at the first non-zero status or null entity.
    for (int s = wfi130(part, &e); s == 0 && e; s = wfi131(part, &e)) {
        int status = 0;
        // Records marked as used by others, such as the curves and surfaces of a body, are not
        // built on their own. An entity whose status cannot be read is passed over as well.
        if (wfi240(e, &status) == 0 && status < WFI_STATUS_USED_BY_OTHERS) {
            int tag = 0;
            // The result is not looked at, so an entity that fails does not stop the rest of the
            // part.
            om2000(e, &tag);
        } else {
            printStatus();
        }
    }

    // Sewing needs the finished sheets, so it follows the entity loop, and it precedes the save so
    // that its result is stored.
    sew_part(name);
    if (part == WFI_PART_MAIN) om1300();
    zqompost(part, name);
    int result = om8310(name);
    // The name is registered after a successful save; the counts are reported either way.
    if (result == 0) addExistingComp(name);

    report_created(labels);
    bld_report_missing_creators();
    return result;
}

extern "C" int build_parts_by_level(void)
{
    int first = -1, number = 0;
    wfi150(&first, &number);
    if (number <= 0) return 0;
    // If no part holds entities this stays -1 and the level loop does not run.
    int highest = -1;
    for (int p = first; p < first + number; ++p) {
        int entities = 0, level = 0;
        if (wfi110(p, &entities) != 0 || entities <= 0) continue;
        if (wfi145(p, &level) == 0 && level > highest) highest = level;
    }
    // The parts are scanned again for each level, which keeps index order within a level. Parts 2,
    // 3 and 4 at levels 1, 0 and 1 are built as 3, 2, 4.
    for (int level = 0; level <= highest; ++level) {
        for (int p = first; p < first + number; ++p) {
            int entities = 0, l = 0;
            if (wfi110(p, &entities) != 0 || entities <= 0) continue;
            if (wfi145(p, &l) != 0 || l != level) continue;
            char name[WFI_PART_NAME_MAX + 1] = "";
            if (wfi125(p, name) != 0) continue;
            // The result is dropped, so one part that cannot be built does not keep the others
            // from being tried.
            build_cad_part_from_neutral(p, name);
        }
    }
    return 0;
}

extern "C" int build_cad_parts(char *output)
{
    int keep_open = 0;
    qf3192_(&keep_open);
    zqo_set_default_behavior();
    set_cad_fixup_options();
    // Each buffer must have room for seven characters: six blanks and the terminator.
    strcpy(XLF_ask_irsym(), "      ");
    strcpy(XLF_ask_idsym(), "      ");
    initCompCntl();
    // Saving is deferred before the first part is built and ended below after the last, so the
    // extra parts and the main part are committed together.
    zqo_defer_saves();
    build_parts_by_level();
    int result = build_cad_part_from_neutral(WFI_PART_MAIN, output ? output : "");
    cleanupCompCntl();
    if (keep_open == 0) QF_PART_close_all();
    // Every part file is on disk before the pair reports its result; a failed commit fails it.
    int committed = zqo_end_deferred_saves();
    // An error from building the main part wins over a commit error: 3 and 5 give 3, while 0 and 5
    // give 5.
    if (result == 0) result = committed;
    return result;
}
