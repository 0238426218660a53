// The conversion loop and the frame of one translation pair.
//
// Each pair gets a fresh neutral store and a recovery point: when the store's pool runs out it
// jumps back into run_one_pair, which reports how far the pair had got, releases the store,
// prints the summary and goes on with the next pair. The pair's state is kept in file-scope
// storage, so that the jump finds it as it was; no object with a destructor lives between the
// setjmp and the end of the pair.
#include "run_loop.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "bld_parts.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "presolid_stats.h"
#include "run_pair.h"
#include "run_road.h"
#include "solid_stats.h"
#include "step_msg_codes.h"
#include "ui_clocale.h"
#include "wfi.h"
#include "xlf_recovery.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"

namespace {

enum { NO_DIRECTION = -1 };

struct pair_state {
    int result;    // starts as the status of creating the store
    int phase;     // 0 to 3
    int exhausted; // set when the recovery point was reached by a jump
    int direction; // NO_DIRECTION, 0 import, 1 export
};
volatile pair_state pair;
char *pair_names[2] = {nullptr, nullptr}; // input, output

void stamp_message(int code)
{
    char date[32] = "", time[32] = "";
    get_stamp(date, time);
    xlfui_processMessage(code, 0, date, time);
}

// The file name of extra neutral part first + k ("" when it has no name).
void extra_part_file(int part, char *file, size_t size)
{
    WFI_PART *p = nullptr;
    file[0] = '\0';
    if (wfi106(part, &p) == 0 && p && p->name[0]) snprintf(file, size, "%s.prt", p->name);
}

// Which part files of the extra neutral parts were there before the pair's output step; taken
// just before that step. Plain malloc memory, so that a jump to the pair's recovery point
// leaves nothing behind that a destructor should end.
char *existed_before = nullptr;
int existed_count = -1; // -1: not taken (the output step was not reached)

void note_existing_part_files(void)
{
    free(existed_before);
    existed_before = nullptr;
    existed_count = -1;
    int first = 0, count = 0;
    if (wfi150(&first, &count) != 0) return;
    existed_before = (char *)calloc((size_t)count + 1, 1);
    if (!existed_before) return;
    for (int k = 0; k < count; ++k) {
        char file[WFI_PART_NAME_MAX + 8];
        extra_part_file(first + k, file, sizeof file);
        existed_before[k] = file[0] && access(file, F_OK) == 0;
    }
    existed_count = count;
}

// With the assembly-map switch on, the part files of the extra neutral parts that the output
// step wrote are removed afterwards, except the one that carries the output name. A file that
// was there before the output step is the user's and stays, and nothing is removed when the
// output step was not reached.
void delete_extra_part_files(const char *output)
{
    int first = 0, count = 0;
    if (existed_count >= 0 && wfi150(&first, &count) == 0) {
        for (int k = 0; k < count; ++k) {
            if (k < existed_count && existed_before[k]) continue;
            char file[WFI_PART_NAME_MAX + 8];
            extra_part_file(first + k, file, sizeof file);
            if (file[0] && (!output || strcmp(file, output) != 0)) remove(file);
        }
    }
    free(existed_before);
    existed_before = nullptr;
    existed_count = -1;
}

void import_summary(void)
{
    int good = get_numpostsolids_good(), bad = get_numpostsolids_bad(),
        sheets = get_numpostsolids_to_sheets();
    xlfui_processMessage(
        STEP_MSG_SUMMARY_COUNT, 0,
        "Total number of solids input for this translation       :  ", good + bad + sheets);
    xlfui_processMessage(STEP_MSG_SUMMARY_COUNT, 0,
                         "Number of solids created without body validation faults :  ", good);
    xlfui_processMessage(STEP_MSG_SUMMARY_COUNT, 0,
                         "Number of solids created with body validation fault(s)  :  ", bad);
    xlfui_processMessage(STEP_MSG_SUMMARY_COUNT, 0,
                         "Number of solids ending up as sheet bodies              :  ", sheets);
    // A solid of the file that became neither a solid nor a sheet was lost on the way.
    int in_file = step_file_solid_count();
    if (in_file > good + bad + sheets)
        xlfui_processMessage(STEP_MSG_SOLIDS_LOST, 0, in_file - (good + bad + sheets), in_file);
}

void export_summary(void)
{
    double tolerance = 0.0;
    xlfui_getFloatField_num("PA_EDGE_FACE_BSPLINE_APPROX_TOL", &tolerance);
    xlfui_processMessage(STEP_MSG_SUMMARY_VALUE, 0, "User interface/default file",
                         "Bspline aprx. value in effect for this translation :", tolerance);
    int good = get_numpresolids_good(), bad = get_numpresolids_bad(),
        sheets = get_numpresolids_to_sheets();
    xlfui_processMessage(
        STEP_MSG_SUMMARY_COUNT, 0,
        "Total number of solids input for this translation  :", good + bad + sheets);
    xlfui_processMessage(STEP_MSG_SUMMARY_COUNT, 0,
                         "Number of solids processed without problems        :", good);
    xlfui_processMessage(STEP_MSG_SUMMARY_COUNT, 0,
                         "Number of solids with problems output as sheets    :", sheets);
    xlfui_processMessage(STEP_MSG_SUMMARY_COUNT, 0,
                         "Number of solids not processed                     :", bad);
}

// The exhausted store: say how far the pair had got; open parts are closed when the session
// lets them be.
void report_exhaustion(void)
{
    int keep_open = 0;
    qf3192_(&keep_open);
    switch (pair.phase) {
        case 0:
            xlfui_processMessage(STEP_MSG_NO_MEMORY_OPENING, 0);
            if (keep_open == 0) QF_PART_close_all();
            break;
        case 1: xlfui_processMessage(STEP_MSG_NO_MEMORY_PASSES, 0); break;
        case 2:
            xlfui_processMessage(STEP_MSG_NO_MEMORY_OUTPUT, 0);
            if (keep_open == 0) QF_PART_close_all();
            break;
        default: xlfui_processMessage(STEP_MSG_NO_MEMORY_AFTER_OUTPUT, 0); break;
    }
}

// One pair. output is the address of the pair's entry in the output-name list (the import
// passes may replace it).
int run_one_pair(const char *input, char **output, const char *file_name)
{
    pair.result = wfi000();
    pair.phase = 0;
    pair.exhausted = 0;
    pair.direction = NO_DIRECTION;

    xlfui_processMessage(STEP_MSG_RULE, 0);
    stamp_message(STEP_MSG_TRANSLATION_STARTED);
    if (file_name && file_name[0]) xlfui_processMessage(STEP_MSG_FILE, 0, file_name);
    xlfui_processMessage(STEP_MSG_INPUT, 0, input);
    set_pair_file_name(0, input);
    set_pair_file_name(1, *output);

    if (setjmp(*GetStackFrame()) != 0) {
        pair.result = 1;
        pair.exhausted = 1;
    } else {
        XLF_set_stack_frame_armed(1);
    }
    if (pair.exhausted) report_exhaustion();

    if (pair.result == 0 && (!*output || !(*output)[0])) {
        xlfui_processMessage(STEP_MSG_NO_OUTPUT_NAME, 0, input);
        pair.result = 1;
    }
    if (pair.result == 0) {
        initialize_pre_numsolids();
        initialize_post_numsolids();
        pair.result = open_translation_input(*output, pair_names[0]);
        pair.phase = 1;
    }
    if (pair.result == 0) {
        stamp_message(STEP_MSG_INPUT_OPENED);
        int direction = 0;
        pair.result = xlfui_getChooseField_num("CHOOSE_DIRECTION", &direction);
        if (pair.result == 0) {
            pair.direction = direction == 0 ? 0 : 1;
            pair.result = run_translation_passes(output, direction);
        }
        pair.phase = 2;
        if (pair.result == 0) {
            xlfui_processMessage(STEP_MSG_MAKING_OUTPUT, 0);
            if (pair.direction == 0 && GetAssemblyMap() == 1) note_existing_part_files();
            pair.result = run_chosen_direction(*output);
            pair.phase = 3;
        }
    }
    if (XLF_ask_stack_frame_armed()) XLF_set_stack_frame_armed(0);
    // An output step cut short by the exhausted store may leave saves still being committed:
    // they end before any file is removed and before the summary.
    if (pair.direction == 0 && zqo_end_deferred_saves() != 0) pair.result = 1;

    delete_extra_part_files(*output);
    release_pass_lists();
    release_pair_design();
    free_pair_file_names();
    pair.result = pair.result | wfi001();

    if (pair.direction == 0) import_summary();
    if (pair.direction == 1) export_summary();
    stamp_message(STEP_MSG_TRANSLATION_FINISHED);
    delete_kaveltrin_journalfile();
    return pair.result;
}

} // namespace

extern "C" int run_pair_phase(void) { return pair.phase; }

extern "C" int run_part_list(void)
{
    ui_menu *menu = XLF_ask_main_menu();
    char **inputs = ui0450(menu, "PROCESS_PART_LIST");
    if (!inputs || !inputs[0]) {
        xlfui_processMessage(XLF_MSG_NOTHING_TO_CHOOSE, 1);
        ui0455(&inputs);
        return 0;
    }
    char **outputs = ui0450(menu, "INDIVIDUAL_LIST");
    char *file_name = ui0460(menu, "FILE_NAME");
    int outputs_count = ui_list_count(outputs);
    int result = 0;
    for (int i = 0; inputs[i]; ++i) {
        // An input beyond the output-name list has no output name: the pair says so and is
        // skipped.
        char *none = nullptr;
        char **output = i < outputs_count ? &outputs[i] : &none;
        result = run_one_pair(inputs[i], output, file_name);
    }
    ui0455(&inputs);
    ui0455(&outputs);
    free(file_name);
    return result;
}

extern "C" int run_conversion_loop(int mode)
{
    XLF_set_exit_system(0);
    do {
        int translate = 1;
        if (XLF_ask_process_mode() == 1) {
            translate = 0;
            XLF_set_in_ui(1);
            ui0000(UI_KEY_DIALOGUE, XLF_ask_main_menu(), nullptr);
            translate = XLF_ask_translate();
            XLF_set_translate(0);
        }
        XLF_set_in_ui(0);
        if (translate) {
            set_kaveltrin_journaling();
            int cnv_mode = 0;
            int rc = xlfui_getChooseField_num("CNV_MODE", &cnv_mode);
            if (rc != 0) return rc;
            if (mode == 2 || (cnv_mode != 1 && mode != 1))
                run_part_list();
            else
                mm0500(XLF_ask_main_menu());
        } else if (ui_key_input_ended()) {
            // A console with no input left would never give a translate or an exit: the run
            // ends.
            break;
        }
    } while (!XLF_ask_exit_system() && XLF_ask_process_mode() == 1);
    return 0;
}

// ---- The pair's file names ------------------------------------------------------------------

extern "C" int get_pair_file_name(int which, char **copy)
{
    if (which != 0 && which != 1) return 0;
    if (!copy || !pair_names[which]) return 0;
    *copy = ui_strdup(pair_names[which]);
    return *copy ? 1 : 0;
}

extern "C" void set_pair_file_name(int which, const char *name)
{
    if (which != 0 && which != 1) return;
    free(pair_names[which]);
    pair_names[which] = name ? ui_strdup(name) : nullptr;
}

extern "C" void free_pair_file_names(void)
{
    for (char *&name : pair_names) {
        free(name);
        name = nullptr;
    }
}
