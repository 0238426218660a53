/* Numbered messages and output routing of the run frame.
 *
 * A caller names a message by its code and passes printf-style values; the text comes from the
 * message table of the compiled menu file, and every line goes to the log file and the console
 * windows whose severity masks accept the message's flags. */
#ifndef XLFUI_MESSAGE_H
#define XLFUI_MESSAGE_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#include "xlfui_msg_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Severity bits: flags of a message and masks of the output windows. */
#define UI_FATAL       0x1
#define UI_SEVERE      0x2
#define UI_ERROR       0x4
#define UI_WARNING     0x8
#define UI_INFORMATION 0x10
#define UI_STATUS      0x20
#define UI_SUMMARY     0x40
#define UI_HELP        0x80
#define UI_PROMPT      0x100
#define UI_RESPONSE    0x200
#define UI_PREFIX      0x400
#define UI_INTERACTIVE 0x800
#define UI_SCROLL      0x1000
#define UI_TRACE       0x2000
#define UI_DEBUG       0x4000

/* Window kinds. */
#define UI_KIND_SCREEN   1
#define UI_KIND_CONSOLE  4
#define UI_KIND_LOG      8
#define UI_KIND_CONSOLE2 16

/* Window ids of the windows made at console start. */
#define UI_WIN_MESSAGE 1
#define UI_WIN_LOG     2
#define UI_WIN_HELP    4
#define UI_WIN_ERROR   8
#define UI_WIN_DISPLAY 16

/* One message of the table: code, severity flags, NULL-ended text lines (printf fragments). */
typedef struct ui_message {
    int32_t code;
    int32_t flags;
    char **lines;
} ui_message;

/* An output window record. */
typedef struct ui_window {
    int32_t id;
    int32_t kind;  /* 1 screen, 4 console lines, 8 log file, 16 like 4 */
    int32_t state; /* 0 closed, 1 open */
    int32_t mask;  /* severity mask */
} ui_window;

/* A screen sub-window opened for a channel of kind 1. */
typedef struct ui_subwindow {
    int32_t rows;
    int32_t columns;
    intptr_t handle; /* handle of the screen layer, 0 when none */
} ui_subwindow;

/* What output goes through: the window, a console position word and the screen sub-window. */
typedef struct ui_channel {
    ui_window *window;
    intptr_t position;
    ui_subwindow sub;
} ui_channel;

/* Format the message of that code with the values that follow and route its lines. A non-zero
 * interactive argument gives the last line the SCROLL bit. Returns 0. */
int xlfui_processMessage(int code, int interactive, ...);
int xlfui_vProcessMessage(int code, int interactive, va_list args);
/* Older form with a buffer of 264 characters per '%'. */
int ui4070(int code, int interactive, ...);

/* The line array of a message (owned by the table): 0, or 2 when the code is unknown. */
int xlfui_getMessagePtr(int code, char ***lines);
/* The line array of a message, NULL when the code is unknown (used for name lists). */
char **ui4095(int code);
/* Line index (from 0) of that message's name list, or NULL past its end or for an unknown code. */
const char *ui4095_line(int code, int index);
/* The formatted text of a message (caller frees) and its flags. */
char *ui4090(int code, int *flags, ...);

/* The message table: a NULL-ended array of message records. */
ui_message **XLF_ask_message_ptr(void);
void XLF_set_message_ptr(ui_message **table);
void XLF_init_message_ptr(void);
void uifreemema(void);
/* Free one table (records, lines and array). */
void ui_free_message_table(ui_message **table);

/* Output of free text: split into lines, expand tabs, route each line. Returns 0. */
int ui0400(int flags, const char *text);
/* Route one line to the log, the message window, the error window and the prompt line. */
int ui4010(int flags, const char *line);
/* 1 when ui0400 with these flags would hand a line to some target (the log, the message window,
   the error window or the prompt line, or standard error before any of them exists), else 0. */
int ui_flags_are_shown(int flags);
/* The line behind its ten-character severity prefix (new string). */
char *ui4000(int flags, const char *line);

/* Masks of the error, message and log windows from the DSP_MASK and MSG_MASK fields. */
void ui0020(void);
/* Mask from the chosen indices (ended by -1) of a severity select field. */
void ui9060(int *mask, const int *chosen);

/* Open a channel: the log window opens the log file, a screen window its sub-window. */
void ui8360(ui_channel *channel, int rows, int columns, int row0, int column0);

/* The console printer. */
int UIPRINTF(const char *format, ...);
void UIPRINTF_END(void);
int UIPUTCH(int c);

/* Log state. */
FILE *XLF_ask_log_file(void);
void XLF_set_log_file(FILE *file);
void XLF_ask_log_dsp(ui_channel *channel);
void XLF_set_log_dsp(ui_window *window, intptr_t position, ui_subwindow sub);
int XLF_ask_in_ui(void);
int XLF_set_in_ui(int value);

/* The output windows that routing looks at (NULL: that target does not exist yet). The console
 * start makes them; tests may set their own. */
ui_window *XLF_ask_ui_window(int id);
void XLF_set_ui_window(int id, ui_window *window);
/* Make a window record: kind, id and mask kept, state 0 (the title is not kept). */
ui_window *ui0010(int kind, int id, int mask, const char *title);

/* Message-window scroll list (screen kind only). */
char **XLF_ask_scroll_list(void);
/* Frees the message-window scroll list. */
void ui0410(void);
/* Draws the scroll list by the message window's kind (the console kinds print its last entry). */
void ui8340(int flags, char **scroll);

/* The screen layer behind windows of kind 1: shows the message window's scroll list (and pages
 * it when flags hold SCROLL), writes a line into the error window, and opens a sub-window for a
 * channel. Unset hooks show nothing, as the placeholder layer does. */
typedef struct ui_screen_hooks {
    void (*message)(int flags, char **scroll);
    void (*error)(const char *line);
    void (*open)(ui_channel *channel, int rows, int columns, int row0, int column0);
} ui_screen_hooks;
void XLF_set_screen_hooks(const ui_screen_hooks *hooks);

#ifdef __cplusplus
}
#endif

#endif
