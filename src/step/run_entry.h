// Run entry of the translator: the chain of run steps, the words handed from step to step and the
// run's result codes. The run-level state other modules read is in run_state.h.
#pragma once

// Result codes of a run (0 = go on).
enum {
    RUN_OK = 0,
    RUN_PLATFORM_INIT = 1,
    RUN_CAD_START = 2,
    RUN_NO_MEMORY = 3,
    RUN_NO_HOME = 4,
    RUN_NO_MENU_FILE = 5,
    RUN_BAD_COMMAND_LINE = 6,
    RUN_INPUT_PREPROCESS = 7,
    RUN_OUTPUT_PREPROCESS = 8,
    RUN_UI_INIT = 9,
    RUN_TRANSLATION = 10,
    RUN_CLEANUP = 11,
    RUN_CAD_EXCEPTION = 12,
    RUN_CHECK_OK = 13,
    RUN_CHECK_FAILED = 14,
};

struct run_step_table;

// The thirteen words handed from step to step. Text values are allocated copies made by the
// command-line parser; the fields take them over.
struct run_args {
    int argc;
    char **argv;
    int mode;              // M=: 0 none, 1 batch, 2 on-line
    char *part_file;       // bare argument or I=
    char *definition_file; // D=
    char *output_name;     // O=
    char *log_file;        // L=
    char *step_file;       // P=
    char *start_file;      // S=
    char *refset_mode;     // text given to Mode_for_ref
    char *refset_name;     // R=
    run_step_table *table;
    const char **formats;
};

typedef int (*run_step_plain)(void);
typedef int (*run_step_argv)(int argc, char **argv);
typedef int (*run_step_files)(run_args *args);
typedef int (*run_step_names)(const char *side1, const char *side2);
typedef int (*run_step_fields)(run_args args);
typedef int (*run_step_mode)(int mode);

enum { RUN_FORMATS = 5 };
enum {
    RUN_FMT_HOME_VAR = 0,
    RUN_FMT_DEF_FILE = 1,
    RUN_FMT_MENU_FILE = 2,
    RUN_FMT_TABLE_FILE = 3,
    RUN_FMT_TRANSLATOR = 4
};

// Eleven step slots and five name formats.
struct run_step_table {
    run_step_plain slot0;  // nothing
    run_step_argv slot1;   // start the CAD interface
    run_step_files slot2;  // names, translator home, menu file, command line
    run_step_names slot3;  // input-module name (called from slot 2)
    run_step_plain slot4;  // prepare the input and output sides
    run_step_fields slot5; // console start, command-line values into fields
    run_step_plain slot6;  // nothing
    run_step_mode slot7;   // the conversion loop
    run_step_plain slot8;  // close the console, free names, end the CAD interface
    run_step_plain slot9;  // final step on every way out
    run_step_argv slot10;  // nothing
    const char *formats[RUN_FORMATS];
};

extern "C" {

// Exported: runs the translator and gives the exit status (0, 1 or 2).
__attribute__((visibility("default"))) int libstepmap_main(int argc, char **argv);
// The step chain; returns the run's result code.
int run_translator(int argc, char **argv);
void init_run_steps(run_step_table *table);
void set_run_file_formats(run_step_table *table);

// Slots.
int run_step_zero(void);
int run_step_zero_args(int argc, char **argv);
int start_cad_interface(int argc, char **argv);
int set_translator_files(run_args *args);
int set_input_module_name_single(const char *side1, const char *side2);
int set_input_module_name(const char *side1, const char *side2);
int run_preprocessing(void);
int preprocess_input_module(void);
int output_module_preprocess(void);
int apply_command_line_fields(run_args args);
int run_main_loop_step(int mode);
int end_cad_interface(void);
int input_module_cleanup(void);
int output_module_cleanup(void);

// Side names: a new "step203" (and the STEP toolkit's environment set from the translator
// home) and a new "zq"; 0, with *name NULL when no memory is left.
int set_kit_environment(char **side_name);
int get_cad_side_name(char **side_name);

// The text printed with code 12.
void keep_exception_text(const char *text);
const char *get_run_status_text(void);
// The text printed for a result code (NULL for codes without one).
const char *run_result_text(int code);
// Exit status and standard-error report of a result code.
int run_exit_status(int code);

} // extern "C"
