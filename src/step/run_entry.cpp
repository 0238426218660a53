// Run entry of the translator: the chain of run steps from the start of the CAD interface to
// its end, the trap for unhandled CAD exceptions around the middle of the chain, and the
// mapping of the run's result code to a text on standard error and the exit status.
#include "run_entry.h"

#include <ctype.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/qf.h"
#include "platsys/error.h"
#include "im_actions.h"
#include "run_loop.h"
#include "run_road.h"
#include "run_state.h"
#include "stepkit/stepkit.h"
#include "ui_clocale.h"
#include "xlf_recovery.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"

namespace {

// Run-level state.
int data_manager = 0;              // set by slot 1, read by slots 2 and 8
// Either a heap copy or the constant kNoMemoryForText, so it must be compared with the constant
// before it is freed.
char *exception_text = nullptr;    // printed with code 12
char *table_file_path = nullptr;   // handed to the export set-up
char *input_module_name = nullptr; // owned here, handed to the CAD object builder
char *translator_name = nullptr;
char *translator_home = nullptr;
// Filled by setjmp in run_translator and usable only while that call is active, which is why the
// handler is cancelled before the normal return.
jmp_buf run_trap;

const char kNoMemoryForText[] = "Could not allocate memory to access ZQ Message.";
const char kCadStartText[] = "Error - The ZQ interface could not be started.";

// A new text made with a printf format; NULL when no memory is left.
char *compose(const char *format, ...)
{
    // The first pass only measures and the second writes. The argument list is started anew for
    // the second, since the first has used it up. For "%s%s" with "step203" and "zq" n is 9, and
    // 10 bytes are allocated to hold the final zero.
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) return nullptr;
    char *text = (char *)malloc((size_t)n + 1);
    if (!text) return nullptr;
    va_start(ap, format);
    vsnprintf(text, (size_t)n + 1, format, ap);
    va_end(ap);
    return text;
}

// Clearing the pointer lets set-up and clean-up call this repeatedly, or on a text that was never
// made, without a double free.
void forget(char **text)
{
    free(*text);
    *text = nullptr;
}

} // namespace

// ---- Table ----------------------------------------------------------------------------------

extern "C" int run_step_zero(void) { return 0; }
extern "C" int run_step_zero_args(int, char **) { return 0; }

// Fills in every slot and format with the defaults. A variant then replaces single entries, so
// this has to run before set_run_file_formats or it would undo the changes.
extern "C" void init_run_steps(run_step_table *t)
{
    t->slot0 = run_step_zero;
    t->slot1 = start_cad_interface;
    t->slot2 = set_translator_files;
    t->slot3 = set_input_module_name_single;
    t->slot4 = run_preprocessing;
    t->slot5 = apply_command_line_fields;
    t->slot6 = run_step_zero;
    t->slot7 = run_main_loop_step;
    t->slot8 = end_cad_interface;
    t->slot9 = run_step_zero;
    t->slot10 = run_step_zero_args;
    t->formats[RUN_FMT_HOME_VAR] = "%sto%s%s";
    t->formats[RUN_FMT_DEF_FILE] = "%s%sto%s.def";
    t->formats[RUN_FMT_MENU_FILE] = "%s%sto%s.bin";
    t->formats[RUN_FMT_TABLE_FILE] = "%s%sto%s.tbl";
    t->formats[RUN_FMT_TRANSLATOR] = "%sto%s";
}

// This translator joins its side names without "to": step203zq, STEP203ZQ_DIR, step203zq.bin.
extern "C" void set_run_file_formats(run_step_table *t)
{
    // Each replacement format takes as many strings as the default it replaces, because the
    // compose calls in set_translator_files pass the same arguments for either set.
    t->slot3 = set_input_module_name;
    t->formats[RUN_FMT_HOME_VAR] = "%s%s%s";
    t->formats[RUN_FMT_DEF_FILE] = "%s%s%s.def";
    t->formats[RUN_FMT_MENU_FILE] = "%s%s%s.bin";
    t->formats[RUN_FMT_TABLE_FILE] = "%s%s%s.tbl";
    t->formats[RUN_FMT_TRANSLATOR] = "%s%s";
}

// ---- The chain ------------------------------------------------------------------------------

extern "C" int run_translator(int argc, char **argv)
{
    XLF_set_exit_system(0);
    XLF_set_in_ui(0);
    XLF_set_main_menu(nullptr);
    XLF_init_message_ptr();

    run_step_table table;
    init_run_steps(&table);
    set_run_file_formats(&table);
    run_args args;
    memset(&args, 0, sizeof args);
    args.argc = argc;
    args.argv = argv;
    args.table = &table;
    args.formats = table.formats;

    // These three steps run before the handler is set, as the CAD interface is only started by
    // slot 1. If one fails there is no interface to end, so slot 8 is left out and only slot 9
    // runs.
    int result = table.slot0();
    if (result == 0) result = table.slot10(argc, argv);
    if (result == 0) result = table.slot1(argc, argv);
    if (result != 0) {
        table.slot9();
        return result;
    }

    // The trap: a CAD exception anywhere in slots 2 to 8 lands here. Nothing with a destructor
    // lives in this frame, and the chain's state is kept in memory that the jump leaves alone.
    static volatile int trap_handle;
    static volatile int chain_result;
    // setjmp gives 0 when called directly and the chain goes on below; a jump from the handler
    // returns here with another value and takes this branch.
    if (setjmp(run_trap) != 0) {
        char fallback[48];
        // The text is fetched while the failure is still the current one, and copied, because
        // fallback is a buffer of this block.
        keep_exception_text(XLF_failure_text(ERROR_ask_failure_code(), fallback, sizeof fallback));
        ERROR_acknowledge_handled();
        // A pair's recovery point armed below the trap belongs to a frame that is gone.
        if (XLF_ask_stack_frame_armed()) XLF_set_stack_frame_armed(0);
        // The ending's own result is dropped: the caller is to learn of the exception, not of how
        // the clean-up went.
        table.slot8();
        table.slot9();
        return RUN_CAD_EXCEPTION;
    }
    // Set only after setjmp has filled run_trap; a jump through an unfilled buffer would be
    // undefined.
    trap_handle = ERROR_set_handler(ERROR__default_handler, run_trap);

    // The first step that gives a nonzero code decides the result. Slot 2 gets the address of args
    // because it fills them in, while slot 5 gets a copy whose texts it uses up. Slot 3 is missing
    // here since set_translator_files calls it.
    chain_result = table.slot2(&args);
    if (chain_result == 0) chain_result = table.slot4();
    if (chain_result == 0) chain_result = table.slot5(args);
    if (chain_result == 0) chain_result = table.slot6();
    if (chain_result == 0) chain_result = table.slot7(args.mode);
    if (chain_result == 0) chain_result = table.slot8();

    ERROR_cancel_handler(trap_handle);
    table.slot9();
    return chain_result;
}

// ---- Slot 1 ---------------------------------------------------------------------------------

// True when an argument holds an at sign followed by D and B in either case.
static int names_data_manager(const char *arg)
{
    // Only the first at sign counts: "@db/x" matches, "a@x@DB" does not. The tests run left to
    // right, so an at sign at the end of the text stops the check before at[2] is read.
    const char *at = strchr(arg, '@');
    return at && toupper((unsigned char)at[1]) == 'D' && at[1] &&
           toupper((unsigned char)at[2]) == 'B';
}

// Chooses between the plain and the data-manager start. The choice stays in data_manager, as
// end_cad_interface must end the interface in the same way it was started.
extern "C" int start_cad_interface(int argc, char **argv)
{
    data_manager = 0;
    // The match is exact: "yes" or "1" does not switch the data manager on, though an argument
    // still can.
    const char *env = getenv("XLATOR_USE_ZQMANAGER");
    if (env && strcmp(env, "YES") == 0) data_manager = 1;
    for (int i = 1; i < argc && !data_manager; ++i)
        if (argv[i] && names_data_manager(argv[i])) data_manager = 1;

    QF_MISC_set_program_name("step203zq");
    int rc = data_manager ? QF_ZQMGR_initialize(argc, argv) : QF_initialize();
    int result = RUN_OK;
    if (rc != 0) {
        char text[QF_FAIL_MESSAGE_SIZE] = "";
        // This prints the interface's own reason; run_exit_status later adds the general text and
        // turns the code into status 2.
        QF_get_fail_message(rc, text);
        fprintf(stderr, "\n\n%s\n\n", text);
        result = RUN_CAD_START;
    }
    QF_TEXT_set_text_mode(1);
    return result;
}

// ---- Slot 2 and 3 ---------------------------------------------------------------------------

extern "C" int set_kit_environment(char **side_name)
{
    // Without the variable the toolkit's settings stay as the environment has them, and the
    // missing home is reported later by set_translator_files.
    const char *home = getenv("STEP203ZQ_DIR");
    if (home) {
        // setenv copies, so the toolkit's settings outlive this frame.
        setenv("ROSE", home, 1);
        setenv("ROSE_DB", home, 1);
    }
    // The side name is a fresh copy that the caller frees.
    if (side_name) *side_name = ui_strdup("step203");
    return 0;
}

extern "C" int get_cad_side_name(char **side_name)
{
    if (side_name) *side_name = ui_strdup("zq");
    return 0;
}

static int has_directory(const char *path) { return strchr(path, '/') || strchr(path, '\\'); }

// Works out the names, home, menu, table and definition files and reads the command line into
// args. Each stage needs the one before: the side names give the variable, the variable gives the
// home, and the home is the prefix of the files.
extern "C" int set_translator_files(run_args *args)
{
    const char **fmt = args->formats;
    ZQO_set_XLF_INPUT_MOD(nullptr);
    forget(&input_module_name);
    forget(&translator_home);
    forget(&translator_name);
    XLF_set_default_dir(nullptr);
    XLF_set_ex_name(nullptr);

    // Everything freed at the label is declared and set to NULL before the first goto that could
    // reach it, since C++ forbids jumping over an initialisation. The inner blocks further down
    // keep their own variables out of reach of the jumps for the same reason.
    char *side1 = nullptr, *side2 = nullptr;
    set_kit_environment(&side1);
    get_cad_side_name(&side2);
    int result = RUN_OK;
    char *variable = nullptr;
    char *menu_path = nullptr;
    if (!side1 || !side2) {
        result = RUN_NO_MEMORY;
        goto done;
    }
    result = args->table->slot3(side1, side2);
    if (result != 0) goto done;

    translator_name = compose(fmt[RUN_FMT_TRANSLATOR], side1, side2);
    if (!translator_name) {
        result = RUN_NO_MEMORY;
        goto done;
    }
    XLF_set_ex_name(translator_name);

    // "step203", "zq" and "_DIR" join to "step203zq_DIR", which the loop turns into STEP203ZQ_DIR,
    // the variable set_kit_environment reads too.
    variable = compose(fmt[RUN_FMT_HOME_VAR], side1, side2, "_DIR");
    if (!variable) {
        result = RUN_NO_MEMORY;
        goto done;
    }
    for (char *p = variable; *p; ++p) *p = (char)toupper((unsigned char)*p);
    // The default directory holds the variable's name during the lookup; afterwards it is either
    // cleared or replaced by the home itself.
    XLF_set_default_dir(variable);
    {
        char *value = nullptr;
        if (QF_translate_variable(variable, &value) != 0 || !value) {
            fprintf(stderr, "\n Error - Unable to retrieve environment variable %s \n", variable);
            XLF_set_default_dir(nullptr);
            result = RUN_NO_HOME;
            goto done;
        }
        // The home is a plain prefix: file names are glued to it, so it ends with a separator.
        translator_home = ui_strdup(value);
    }
    XLF_set_default_dir(translator_home);
    if (!translator_home) {
        result = RUN_NO_MEMORY;
        goto done;
    }

    // With the home "/opt/x/" this gives "/opt/x/step203zq.bin".
    menu_path = compose(fmt[RUN_FMT_MENU_FILE], translator_home, side1, side2);
    if (!menu_path) {
        result = RUN_NO_HOME;
        goto done;
    }
    if (ui9130(menu_path) != 0) {
        result = RUN_NO_MENU_FILE;
        goto done;
    }
    // end_cad_interface does not free this path, so get_table_file_path still answers after the
    // chain; the next set-up replaces it.
    forget(&table_file_path);
    table_file_path = compose(fmt[RUN_FMT_TABLE_FILE], translator_home, side1, side2);

    {
        // Starts as interactive and is passed by address, so the parser can change it. The process
        // mode is stored before the parser's result is looked at, hence also for a bad command
        // line.
        int interactive = 1;
        int rc =
            mm0120(translator_name, args->argc, args->argv, &interactive, &args->mode,
                   &args->definition_file, &args->output_name, &args->log_file, &args->step_file,
                   &args->start_file, &args->refset_mode, &args->refset_name, &args->part_file);
        XLF_set_process_mode(interactive);
        if (rc != 0) {
            result = RUN_BAD_COMMAND_LINE;
            goto done;
        }
    }

    // A data-manager part name is written "@DB/...": the two letters are made upper case.
    if (args->part_file) {
        // The slash is required here, unlike in names_data_manager: "@db/part" becomes "@DB/part",
        // while "@dbpart" stays as typed. The length doesn't change, so the text is edited in
        // place.
        char *at = strchr(args->part_file, '@');
        if (at && toupper((unsigned char)at[1]) == 'D' && at[1] &&
            toupper((unsigned char)at[2]) == 'B' && at[3] == '/') {
            at[1] = 'D';
            at[2] = 'B';
        }
    }

    // Definition file: the home's default, a path as given, or a bare name taken from the home.
    if (!args->definition_file) {
        // With the home "/opt/x/", no name gives "/opt/x/step203zq.def" and "my.def" gives
        // "/opt/x/my.def", while "./my.def" holds a separator and is kept.
        args->definition_file = compose(fmt[RUN_FMT_DEF_FILE], translator_home, side1, side2);
        if (!args->definition_file) result = RUN_NO_MEMORY;
    } else if (!has_directory(args->definition_file)) {
        char *joined = compose("%s%s", translator_home, args->definition_file);
        if (!joined) {
            result = RUN_NO_MEMORY;
        } else {
            // The old name is freed only now because compose has just read it. Either way the
            // field holds an allocated text, which apply_command_line_fields frees.
            free(args->definition_file);
            args->definition_file = joined;
        }
    }

// Success and failure both end here; free accepts the pointers that are still NULL. The texts in
// args are not touched, as the later steps own them.
done:
    free(menu_path);
    free(variable);
    free(side1);
    free(side2);
    return result;
}

// The default for slot 3: the module is named by the first side alone, and the second is ignored.
extern "C" int set_input_module_name_single(const char *side1, const char *)
{
    forget(&input_module_name);
    input_module_name = side1 ? ui_strdup(side1) : nullptr;
    if (!input_module_name) return RUN_NO_MEMORY;
    ZQO_set_XLF_INPUT_MOD(input_module_name);
    return 0;
}

// Joins both sides, here to "step203zq". The old name is freed before the new one is made, so when
// memory runs out no name is left.
extern "C" int set_input_module_name(const char *side1, const char *side2)
{
    forget(&input_module_name);
    input_module_name = compose("%s%s", side1, side2);
    if (!input_module_name) return RUN_NO_MEMORY;
    ZQO_set_XLF_INPUT_MOD(input_module_name);
    return 0;
}

// ---- Slot 4 ---------------------------------------------------------------------------------

extern "C" int preprocess_input_module(void)
{
    int rc = im8000();
    // Once per process; the toolkit's informational messages are not printed.
    stepkit::initialize();
    // Quiet mode is set after the toolkit has started, and both happen even when im8000 failed;
    // its code is kept and returned afterwards.
    stepkit::set_quiet(true);
    return rc;
}

extern "C" int output_module_preprocess(void) { return 0; }

// A failure of the input side ends the step, so the output side is not prepared and the code names
// the input.
extern "C" int run_preprocessing(void)
{
    if (preprocess_input_module() != 0) return RUN_INPUT_PREPROCESS;
    if (output_module_preprocess() != 0) return RUN_OUTPUT_PREPROCESS;
    return 0;
}

// ---- Slot 5 ---------------------------------------------------------------------------------

// The text holder of a string field of the main menu, NULL when there is none.
static char **string_field(const char *keyword)
{
    // Gives the address of the field's pointer rather than the text, so that give_text can replace
    // the text in place. A field of another type is refused because its value has a different
    // layout.
    ui_menu *menu = XLF_ask_main_menu();
    ui_field *f = menu ? xlfui_findField(menu, keyword) : nullptr;
    if (!f || f->type != UI_FIELD_STRING || !f->value) return nullptr;
    return &((ui_string_value *)f->value)->text;
}

// The field takes the text over (its old text is freed); 1 when taken, 0 when the field is
// absent (the text is freed then).
static int give_text(const char *keyword, char *text)
{
    // The caller gives the text up in both outcomes and must not use or free it after the call.
    char **holder = string_field(keyword);
    if (!holder) {
        free(text);
        return 0;
    }
    free(*holder);
    *holder = text;
    return 1;
}

static void prepare_main_menu(void) { ui0000(UI_KEY_SETUP, XLF_ask_main_menu(), nullptr); }

// The command line's output name becomes the one output name of INDIVIDUAL_LIST.
static void give_output_name(char *output)
{
    // Takes output over as give_text does: it is freed when the field is absent or unfit, and
    // otherwise once the new list has been built from it.
    ui_menu *menu = XLF_ask_main_menu();
    ui_field *f = menu ? xlfui_findField(menu, "INDIVIDUAL_LIST") : nullptr;
    if (!f || f->type != UI_FIELD_MENUCALL || !f->value) {
        free(output);
        return;
    }
    ui_menucall_value *call = (ui_menucall_value *)f->value;
    char ***state = XLF_ask_output_part_names();
    char **old = XLF_ask_output_part_names_pt();
    // The run state's list goes first and its pointer is cleared, so that nothing can reach the
    // freed names.
    ui0455(&old);
    XLF_set_output_part_names_pt(nullptr);
    char **fresh = nullptr;
    ui0440(&fresh, output);
    free(output);
    // A field that has no list of its own yet gets the storage inside its value.
    if (!call->second) call->second = &call->own_second;
    // When the field shares the run state's list, that list was already freed above; freeing it
    // through the field as well would be a double free.
    if (call->second != state) ui0455(call->second);
    *call->second = fresh;
}

// Moves the command line's texts into the menu fields. The struct is a copy but its pointers are
// not, so after this step the caller's args name texts that were handed over or freed.
extern "C" int apply_command_line_fields(run_args args)
{
    // The definition file is read before any field is filled in, as the functions below look the
    // fields up in the main menu.
    int started = ui0001(args.definition_file, translator_home);
    free(args.definition_file); // read now; nothing keeps the name
    if (started != 0) return RUN_UI_INIT;

    // Start file and reference set are taken only when the program's name or path contains "c4x"
    // or "iges", in lower case; for any other program the three texts are freed unused.
    const char *program = args.argc > 0 && args.argv[0] ? args.argv[0] : "";
    if (strstr(program, "c4x") || strstr(program, "iges")) {
        if (args.start_file) {
            give_text("START_FILE_NAME", args.start_file);
            prepare_main_menu();
        }
        // Only the first letter counts, in either case: "single" or "S" chooses 0, "multi" or "m"
        // chooses 1, and another letter leaves the field as it was.
        if (args.refset_mode) {
            char first = (char)toupper((unsigned char)args.refset_mode[0]);
            if (first == 'S') xlfui_setChooseField_num("REFSET_MODE", 0);
            if (first == 'M') xlfui_setChooseField_num("REFSET_MODE", 1);
            free(args.refset_mode);
        }
        if (args.refset_name) give_text("REFSET_NAME", args.refset_name);
    } else {
        free(args.start_file);
        free(args.refset_mode);
        free(args.refset_name);
    }

    // FILE_NAME is preferred and FILE_FILTER is the fallback. The holder is looked up first
    // because a failed give_text would already have freed the text.
    if (args.part_file) {
        if (string_field("FILE_NAME"))
            give_text("FILE_NAME", args.part_file);
        else
            give_text("FILE_FILTER", args.part_file);
        prepare_main_menu();
    }
    if (args.output_name) give_output_name(args.output_name);
    // The log is renamed only if the field took the name, so the holder passed on is not NULL.
    if (args.log_file && give_text("LOG_FILE", args.log_file))
        mm_rename_log(-6, string_field("LOG_FILE"));
    if (args.step_file) {
        give_text("PRE_STEP_FILE", args.step_file);
        prepare_main_menu();
    }
    return 0;
}

// ---- Slot 7 and 8 ---------------------------------------------------------------------------

extern "C" int run_main_loop_step(int mode)
{
    // Any nonzero result of the loop becomes the one code RUN_TRANSLATION; the loop's own number
    // is not passed on.
    return run_conversion_loop(mode) != 0 ? RUN_TRANSLATION : 0;
}

extern "C" int input_module_cleanup(void) { return 0; }
extern "C" int output_module_cleanup(void) { return 0; }

// Reached from the normal end of the chain and from the exception trap, perhaps before all names
// were made, so it has to cope with texts that are still NULL.
extern "C" int end_cad_interface(void)
{
    ui0009();
    int result = 0;
    if (input_module_cleanup() != 0 || output_module_cleanup() != 0) result = RUN_CLEANUP;
    // Each name is withdrawn from its user before it is freed, so no one is left holding a pointer
    // to freed memory. Keep the pairs in this order.
    ZQO_set_XLF_INPUT_MOD(nullptr);
    forget(&input_module_name);
    XLF_set_ex_name(nullptr);
    forget(&translator_name);
    XLF_set_default_dir(nullptr);
    forget(&translator_home);
    if (data_manager)
        QF_ZQMGR_terminate();
    else
        QF_terminate();
    ui9510();
    return result;
}

// ---- Texts and exit status ------------------------------------------------------------------

extern "C" void keep_exception_text(const char *text)
{
    // The constant was not allocated and must not reach free. The old text goes before the new one
    // is copied, so the argument must not be the text that get_run_status_text returned.
    if (exception_text != kNoMemoryForText) free(exception_text);
    exception_text = ui_strdup(text);
    if (!exception_text) exception_text = (char *)kNoMemoryForText;
}

// Never NULL, so it can be printed with "%s" even when no exception was kept.
extern "C" const char *get_run_status_text(void) { return exception_text ? exception_text : ""; }

// The code is the index, so the texts must stay in the order of the RUN_ codes, from 0 for success
// to 14 for the failed check. A new code needs its text at the same place.
extern "C" const char *run_result_text(int code)
{
    static const char *const texts[] = {
        "Translation Completed Successful",
        "Error - Platform Initialization Failure",
        kCadStartText,
        "Error - No memory for attempted operation.",
        "Error - Translator could not translate program logical.",
        "Error - Translator could not read Bin file.",
        "Error - Translator could not parse the command line.",
        "Error - Input Module Preprocessing error.",
        "Error - Output Module Preprocessing error.",
        "Error - User interface initialization error.",
        "Error - Translation failure.",
        "Error - Translator Clean Up error",
        "Error - Unhandled ZQ exception caught.",
        "Check Option ran OK.",
        "Check Option Failed.",
    };
    // Codes outside the table give NULL, which a caller must test before printing.
    return code >= 0 && code <= RUN_CHECK_FAILED ? texts[code] : nullptr;
}

// Turns a result into the process status: 0 for success and a passed check, 2 when the CAD
// interface did not start, 1 for the other known failures.
extern "C" int run_exit_status(int code)
{
    switch (code) {
        case RUN_OK:
        case RUN_CHECK_OK: return 0;
        case RUN_PLATFORM_INIT:
        case RUN_NO_MEMORY:
        case RUN_NO_MENU_FILE:
        case RUN_INPUT_PREPROCESS:
        case RUN_OUTPUT_PREPROCESS:
        case RUN_UI_INIT:
        case RUN_TRANSLATION: fprintf(stderr, "\n\n%s\n\n", run_result_text(code)); return 1;
        case RUN_CAD_START: fprintf(stderr, "\n\n%s\n\n", kCadStartText); return 2;
        // These end with status 1 and no text from here; a failed lookup of the home variable has
        // already printed its own message.
        case RUN_NO_HOME:
        case RUN_BAD_COMMAND_LINE:
        case RUN_CLEANUP:
        case RUN_CHECK_FAILED: return 1;
        case RUN_CAD_EXCEPTION:
            fprintf(stderr, "\n\n%s", run_result_text(code));
            fprintf(stderr, "\nWith the following message <%s>.", get_run_status_text());
            fprintf(stderr, "\nPlease reference syslog for more detailed information.\n\n");
            return 1;
        default: return 0; // codes outside the run's vocabulary, negative ones included
    }
}

extern "C" int libstepmap_main(int argc, char **argv)
{
    return run_exit_status(run_translator(argc, argv));
}

// ---- Run-level state ------------------------------------------------------------------------

extern "C" int run_is_data_manager(void) { return data_manager; }
// NULL until set_translator_files has composed the path. The text stays owned here, so callers
// must not free it.
extern "C" const char *get_table_file_path(void) { return table_file_path; }
// NULL again once end_cad_interface has run, and a pointer fetched earlier is no longer valid
// then.
extern "C" const char *run_input_module_name(void) { return input_module_name; }
