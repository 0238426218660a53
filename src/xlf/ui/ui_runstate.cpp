// The process-wide run state of the framework, with its ask and set routines.
#include <stdlib.h>
#include <string.h>

#include "platsys/text.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"

// Settings live in static variables that other code reaches through ask and set pairs; a setter
// returns the value it has just stored. Pointers are kept as given, without a copy, so the
// caller's data must stay valid while it can still be asked for. The two conversion options are
// filled by set_conv_flags from the main menu, which therefore has to be loaded first.
static const char *ex_name = nullptr;
static const char *default_dir = nullptr;
static int exit_system = 0;
static int translate = 0;
// At 0, ui0400 strips UI_SCROLL from its flags; at 1, console line ends on a terminal also get a
// carriage return.
static int process_mode = 0;
// Points to the variable that holds the list, so a list replaced through the holder is seen by
// everyone sharing it.
static char ***output_part_names = nullptr;

extern "C" const char *XLF_ask_ex_name(void) { return ex_name; }
extern "C" const char *XLF_set_ex_name(const char *name) { return ex_name = name; }
extern "C" const char *XLF_ask_default_dir(void) { return default_dir; }
extern "C" const char *XLF_set_default_dir(const char *dir) { return default_dir = dir; }
extern "C" int XLF_ask_exit_system(void) { return exit_system; }
extern "C" int XLF_set_exit_system(int value) { return exit_system = value; }
extern "C" int XLF_ask_translate(void) { return translate; }
extern "C" int XLF_set_translate(int value) { return translate = value; }
extern "C" int XLF_ask_process_mode(void) { return process_mode; }
extern "C" int XLF_set_process_mode(int value) { return process_mode = value; }
extern "C" char ***XLF_ask_output_part_names(void) { return output_part_names; }
extern "C" char ***XLF_set_output_part_names(char ***holder) { return output_part_names = holder; }

extern "C" char **XLF_ask_output_part_names_pt(void)
{
    return output_part_names ? *output_part_names : nullptr;
}

extern "C" char **XLF_set_output_part_names_pt(char **names)
{
    // Without a holder nothing is stored, yet names is still returned.
    if (output_part_names) *output_part_names = names;
    return names;
}

extern "C" void XLFSetArgs(int argc, char **argv) { ARG_init_module(argc, argv); }
extern "C" const char *XLFGetFullImage(void) { return ARG_get_argument(0); }

// ---- Two conversion options that nothing in this system reads ----

static int attr_source = 0;
static int isoparm_lines = 1;

// The first word of the field's value as a number; 0 when the field is missing.
static int first_word(const char *keyword, int *value)
{
    // Both failure returns leave *value untouched, which lets the caller's earlier value stand.
    ui_field *f = xlfui_findField(XLF_ask_main_menu(), keyword);
    if (!f) return 0;
    char *text = ui9010(f);
    if (!text) return 0;
    *value = atoi(text);
    // ui9010 returns a new string, owned here.
    free(text);
    return 1;
}

extern "C" void set_conv_flags(void)
{
    if (!first_word("ZQ_ATTR_OR_CATIA_DEFAULT_ATTR", &attr_source))
        xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0, "invalid response in menu to option: ",
                             "ZQ attributes or Catia default Attributes...",
                             "Default value 'ZQ' used.");
    // If the field is missing, isoparm_lines keeps its initial 1 on a first call, matching the
    // message.
    if (!first_word("CATIA_DEFAULT_ISOPARM_DRESSUP", &isoparm_lines))
        xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0, "invalid response in menu to option: ",
                             "Number of Catia isoparm dressup lines ...",
                             "Default value '1' used.");
}

extern "C" int XLF_ask_attr_source(void) { return attr_source; }
extern "C" int XLF_ask_isoparm_lines(void) { return isoparm_lines; }
