// The three action tables that menu files name their actions and item functions from.
//
// The routines are those of the main-menu, input-module and output-module actions.
#include <string.h>

#include "frame_actions.h"
#include "im_actions.h"
#include "xlfui_menu.h"

// Resolves action names to the routines that carry them out. One linear search, lookup, serves the
// three constant tables; mm8100, im8100 and om8100 each bind it to one of them, and ui9310 tries
// those in the order main, input, output. A search stops at the entry with a null name, so each
// table must end with one.
static const ui_action_entry main_table[] = {
    {"SAVE_DEFAULT_FILE", mm1010},      {"RECALL_DEFAULT_FILE", mm1000},
    {"SET_LOG_MASK", mm1040},           {"SET_DISPLAY_MASK", mm1050},
    {"RENAME_LOG_FILE", mm_rename_log}, {"TRANSLATE_PART", mm1030},
    {"EXIT_TRANSLATOR", mm1020},        {nullptr, nullptr},
};

// Several names may share a routine: the IGES and STEP forms of GET_INPUT_FILES both lead to
// im0200. A row placed after the null entry would not be reached.
static const ui_action_entry input_table[] = {
    {"CREATE_OUTPUT_FILE_LIST", im0110},
    {"DISPLAY_START_SECTION", im0300},
    {"ENTER_START_SECTION", im0320},
    {"GET_TODAY_DATE", im0250},
    {"GET_INPUT_FILES", im0240},
    {"IGES_CREATE_OUTPUT_FILE_LIST", im0210},
    {"IGES_GET_INPUT_FILES", im0200},
    {"IGESPOST_LAYER_ENABLE_PROCESSING", igespost_layer_enable},
    {"IGESPOST_LAYER_DISABLE_PROCESSING", igespost_layer_disable},
    {"LAYER_ENABLE_PROCESSING", im0330},
    {"LAYER_DISABLE_PROCESSING", im0332},
    {"READ_START_SECTION", im0310},
    {"STEP_CREATE_OUTPUT_FILE_LIST", im0210},
    {"STEP_GET_INPUT_FILES", im0200},
    {"TRANSLATOR_DIRECTION", im0220},
    {nullptr, nullptr},
};

static const ui_action_entry output_table[] = {
    {"UPDATE_GLOBAL_LIST", om9030},
    {"ADD_RENAME_TO_LIST", om9020},
    {"IGES_UPDATE_GLOBAL_LIST", om0230},
    {"IGES_ADD_RENAME_TO_LIST", om0220},
    {"STEP_UPDATE_GLOBAL_LIST", om0230},
    {"STEP_ADD_RENAME_TO_LIST", om0220},
    {nullptr, nullptr},
};

// Exact, case-sensitive lookup; the out function gets the match or none.
static ui_action_fn lookup(const ui_action_entry *table, const char *name, ui_action_fn *function)
{
    // Stays null for a null or unknown name, and that null is also written to the out pointer,
    // replacing what was there.
    ui_action_fn found = nullptr;
    if (name)
        for (const ui_action_entry *e = table; e->name; ++e)
            if (strcmp(e->name, name) == 0) {
                found = e->function;
                break;
            }
    if (function) *function = found;
    return found;
}

extern "C" ui_action_fn mm8100(const char *name, ui_action_fn *function)
{
    return lookup(main_table, name, function);
}
extern "C" ui_action_fn im8100(const char *name, ui_action_fn *function)
{
    return lookup(input_table, name, function);
}
extern "C" ui_action_fn om8100(const char *name, ui_action_fn *function)
{
    return lookup(output_table, name, function);
}

extern "C" ui_action_fn ui9310(const char *name, ui_action_fn *function)
{
    // The first table that knows the name wins, so a name added to two tables would resolve to the
    // main one before the input one, and to the input one before the output one.
    ui_action_fn fn = mm8100(name, function);
    if (!fn) fn = im8100(name, function);
    if (!fn) fn = om8100(name, function);
    if (function) *function = fn;
    return fn;
}
