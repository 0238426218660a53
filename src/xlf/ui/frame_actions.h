/* Main-menu actions, the detached batch run, time stamps and the abrupt exit. */
#ifndef FRAME_ACTIONS_H
#define FRAME_ACTIONS_H

#include <time.h>

#include "xlfui_menu.h"

#ifdef __cplusplus
extern "C" {
#endif

int mm1010(int key, void *value);        /* SAVE_DEFAULT_FILE */
int mm1000(int key, void *value);        /* RECALL_DEFAULT_FILE */
int mm1040(int key, void *value);        /* SET_LOG_MASK */
int mm1050(int key, void *value);        /* SET_DISPLAY_MASK */
int mm_rename_log(int key, void *value); /* RENAME_LOG_FILE */
int mm1030(int key, void *value);        /* TRANSLATE_PART */
int mm1020(int key, void *value);        /* EXIT_TRANSLATOR */

/* Detached batch run with the menu's values: a definition file and a command file in the
 * current directory, the command file started as a detached process. 0 when started. */
int mm0500(ui_menu *menu);

/* Current local date "21-DEC-2026" and time "5:07:09 PM" (buffers of 16 characters or NULL). */
void get_stamp(char *date, char *time);
/* A new text "261221_050709PM" (two-digit year, month, day; 12-hour time and AM or PM). */
int ui9080(char **text);
/* The three texts of a given local time (any of the buffers may be NULL; 16 characters each). */
void ui_format_stamps(const struct tm *when, char *date, char *time, char *stamp);

/* Free the store, report 31011 with the text, shut the console down and end the process (status 1). */
[[noreturn]] void xlf_abrupt_exit(const char *text);

/* A text as one single-quoted word of the POSIX shell (new text, caller frees). */
char *ui_shell_quote(const char *text);

#ifdef __cplusplus
}
#endif

#endif
