/* Command line and the process-wide run state of the framework. */
#ifndef XLFUI_RUNSTATE_H
#define XLFUI_RUNSTATE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Modes given by the M= key. */
#define MM_MODE_NONE   0
#define MM_MODE_BATCH  1
#define MM_MODE_ONLINE 2

/* Parse the command line into the run values (new copies, owned by the caller). 0 when accepted,
 * 1 when at least one error was reported on standard error (the usage text then follows). */
int mm0120(const char *program, int argc, char **argv, int *interactive, int *mode,
           char **definition_file, char **output_name, char **log_file, char **step_file,
           char **start_file, char **refset_mode, char **refset_name, char **part_file);
/* Error and usage writer of mm0120: kind 0 an error text, kind 1 the usage text. */
int mm0120_report(int kind, const char *program, const char *text);
/* Forget which command-line errors were already reported (a new parse in the same process). */
void mm0120_reset(void);

void XLFSetArgs(int argc, char **argv);
const char *XLFGetFullImage(void);

/* Run state: each set routine stores what it is given and returns it. */
const char *XLF_ask_ex_name(void);
const char *XLF_set_ex_name(const char *name);
const char *XLF_ask_default_dir(void);
const char *XLF_set_default_dir(const char *dir);
int XLF_ask_exit_system(void);
int XLF_set_exit_system(int value);
int XLF_ask_translate(void);
int XLF_set_translate(int value);
int XLF_ask_process_mode(void);
int XLF_set_process_mode(int value);
char ***XLF_ask_output_part_names(void);
char ***XLF_set_output_part_names(char ***holder);
char **XLF_ask_output_part_names_pt(void);
char **XLF_set_output_part_names_pt(char **names);

/* Two option values read from the main menu; nothing in this system reads them. */
void set_conv_flags(void);
int XLF_ask_attr_source(void);
int XLF_ask_isoparm_lines(void);

#ifdef __cplusplus
}
#endif

#endif
