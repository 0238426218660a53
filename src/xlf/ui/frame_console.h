/* Console start and shutdown, the key layer, the console menu dialogue and the screen-window
 * variant with its placeholder screen layer. */
#ifndef FRAME_CONSOLE_H
#define FRAME_CONSOLE_H

#include "xlfui_menu.h"
#include "xlfui_message.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Named keys (printable characters are their own codes 32 to 126). */
enum {
    UI_K_HLPM = -1,
    UI_K_HLPF = -2,
    UI_K_NXTF = -3,
    UI_K_PRVF = -4,
    UI_K_MCMP = -5,
    UI_K_FCMP = -6,
    UI_K_REJ = -7,
    UI_K_TERM = -8,
    UI_K_ALTA = -9,
    UI_K_INS = -10,
    UI_K_REF = -11,
    UI_K_SFUNC = -12,
    UI_K_DELC = -13,
    UI_K_CLR = -14,
    UI_K_RES = -15,
    UI_K_CLEFT = -16,
    UI_K_CRIGHT = -17,
    UI_K_CUP = -18,
    UI_K_CDWN = -19,
    UI_K_EOL = -20,
    UI_K_SOL = -21,
    UI_K_EOF = -22,
    UI_K_SOF = -23,
    UI_K_NXTS = -24,
    UI_K_PRVS = -25,
    UI_K_SFLD = -26,
    UI_K_STERM = -27,
    UI_K_INIT = -28,
    UI_K_INTER = -29,
    UI_K_LEAVE_ALL = -30,
    UI_K_FLD01 = -101,
    UI_K_FLD14 = -114,
    UI_K_NONE = -999
};

/* Key classes of the dialogues. */
enum {
    UI_CLASS_MOVE = 0,
    UI_CLASS_CHAR = 1,
    UI_CLASS_CURSOR = 2,
    UI_CLASS_EDIT = 3,
    UI_CLASS_FIELD = 4,
    UI_CLASS_END = 5,
    UI_CLASS_HELP = 6
};

/* ---- Console start and shutdown ---- */
/* Console start: windows, terminal type, set-up walk, definition file, log; 0 or the batch read failure. */
int ui0001(const char *definition_file, const char *home);
/* Console shutdown: ends the screen layer, frees the menus, windows and tables, closes the log. */
void ui0009(void);
/* Key -28 runs the set-up walk over the menu; any other key runs it as a dialogue and closes its windows. */
int ui0000(int key, ui_menu *menu, void *value);
/* Set-up walk: every field's sub-menu, action and item function, then the menu callback, with -28. */
int ui9020(ui_menu *menu, void *value);
/* Kept-channel list of a dialogue: channels of menus that stay on screen while a sub-menu runs. */
#define UI_KEPT_MAX 99
typedef struct ui_kept_list {
    ui_channel *channels[UI_KEPT_MAX];
    int count;
} ui_kept_list;
/* Runs one menu until it is left; its channel stays in the kept list unless rejected or completed. */
int ui8230(ui_menu *menu, void *value, ui_kept_list *kept);
/* Shutdown hook of the screen layer (empty). */
void ui9510(void);
/* Start hook of the screen layer (empty). */
void ui9530(void);
/* Runs the start hook and sends the keypad escape for the VT terminal types. */
void ui8380(void);
/* Sets the terminal type from TERM. */
void ui0002(void);
/* The terminal type that TERM names (the table alone). */
int ui_ask_terminal_type(void);
/* The terminal type in use and the fixed screen size. */
int XLF_ask_terminal_type(void);
void XLF_set_terminal_type(int type);
int ui_ask_screen_rows(void);
int ui_ask_screen_columns(void);

/* ---- Key layer ---- */
/* The next key code, read by the terminal type's key table and echoed to the log. */
int ui8370(void);
/* One character from the console in raw mode. */
int ui9520(void);
/* The next key of the plain console's key table. */
int uis001(void);
/* The next key of the VT key table. */
int uiv001(void);
/* The next key of the Windows console's key table. */
int uin001(void);
/* Echoes a key to the log as a RESPONSE line (its name, or the character). */
void ui4700(int key);
/* Name of a key code ("<FCmp>"), or NULL for a printable character. */
const char *ui_key_name(int key);
/* Forget buffered key bytes (a new run of the dialogue, tests). */
void ui_key_reset(void);
/* 1 once the console has had no input left (the run then leaves its menus and exits). */
int ui_key_input_ended(void);

/* ---- Console dialogue (console-line windows) ---- */
/* Reads keys until one falls in a key class; gives the class and the key. */
int ui2210(int *key);
/* Item loop: asks for a field number and edits that field until the menu is left. */
int ui2230(ui_menu *menu, ui_kept_list *kept);
/* Number entry of a field: the number, and as result the key that ended the entry. */
int ui2330(ui_menu *menu, int shown, int *number);
/* Edits one field by its kind; the item function's result, or the key's. */
int ui2320(ui_menu *menu, ui_field *field, int result, ui_kept_list *kept);
/* Option picker: toggles options into the chosen list (max -1: a single choice). */
int ui2310(const char *label, char **options, int32_t **chosen, int max);
/* Single choice through the option picker. */
int ui2220(const char *label, char **options, int32_t *chosen);
/* Choice by number ranges such as 1-3,5, toggling each option named. */
int ui2360(char **options, int count, int32_t **chosen, int max);
/* Number entry of the option picker; gives the number and the key that ended it. */
int ui2340(int page_size, int *number, int *key);
/* Reads one line of text; gives the key that ended it. */
int ui2350(char **text, int *key);
/* Menu-call editor: runs the sub-menu for a chosen entry, then calls the action. */
int ui2390(const char *label, ui_menucall_value *call);
/* Prints the menu heading (title and subtitle). */
void ui2160(ui_menu *menu);
/* Prints the numbered field list with the values. */
void ui2130(ui_menu *menu);
/* Help pager: ten lines a page until the pager is left. */
int ui2120(char **help);
/* The leading decimal number of a text (0 when none); 1 when it is too large for an int, else 0. */
int ui9050(const char *text, int *number);

/* ---- Output routing by window kind ---- */
/* Shows the menu heading by window kind and logs it. */
void ui8350(ui_channel *channel, ui_menu *menu);
/* Shows the field list by window kind and logs it. */
void ui8330(ui_channel *channel, ui_menu *menu);
/* Runs the item loop by window kind. */
int ui8220(ui_channel *channel, ui_menu *menu, ui_kept_list *kept);
/* Shows help lines by window kind and logs them. */
int ui8320(char **help);
/* Shows an error line by window kind. */
void ui8310(const char *line);
/* Logs a menu heading as PROMPT lines. */
void ui4610(ui_menu *menu);
/* Logs the shown fields as PROMPT lines, one per field. */
void ui4600(ui_menu *menu);
/* Logs help lines as HELP lines. */
void ui4500(char **help);

/* ---- Debugging aids and text blocks ---- */
/* Opens a console window for standard output, once per process. */
void Dopen(void);
/* Prints an object through the platform's object printer. */
void opo(int tag);
/* Prints a tagged object through the platform's object printer. */
void opto(int tag);
/* A block of count lines of length blanks. */
char **ui0700(int count, int length);
/* Prints the lines of a text block. */
void ui0710(char **block);

/* ---- Screen-window layer (placeholders) ---- */
/* Each only prints "Called <name>." on standard error and returns the characters printed. */
int initscr(void);
int newwin(void);
int addstr(void);
int delwin(void);
int endwin(void);
int initscr32(void);
int stdscr(void);
int touchwin(void);
int wgetch(void);
int wstandend(void);
int wstandout(void);
int wrefresh(void);
int wmove(void);
int waddstr(void);
int werase(void);
int wattron(void);
int wattroff(void);
int w32attron(void);
int w32attroff(void);
int mvwaddstr(void);

/* ---- Window primitives (channel first) ---- */
/* Closes the channel's sub-window. */
int ui8010(ui_channel *channel);
/* Writes text at a row and column. */
int ui8020(ui_channel *channel, int row, int column, const char *text);
/* Writes text at the cursor. */
int ui8040(ui_channel *channel, const char *text);
/* Erases the sub-window. */
int ui8050(ui_channel *channel);
/* Moves the cursor (console kinds record the position). */
int ui8060(ui_channel *channel, int row, int column);
/* Writes formatted text (at most 299 characters) at the cursor. */
int ui8070(ui_channel *channel, const char *format, ...);
/* Refreshes the sub-window. */
int ui8080(ui_channel *channel);
/* Highlighting on. */
int ui8090(ui_channel *channel);
/* Highlighting off. */
int ui8095(ui_channel *channel);
/* An attribute on. */
int ui8096(ui_channel *channel, int attribute);
/* An attribute off. */
int ui8097(ui_channel *channel, int attribute);
/* Opens a screen sub-window of rows and columns at an origin. */
int ui8210(ui_channel *channel, int rows, int columns, int row0, int column0);
/* Writes text at a row and column through the screen layer. */
int ui1010(ui_channel *channel, int row, int column, const char *text);
/* Writes text at the cursor through the screen layer. */
int ui1020(ui_channel *channel, const char *text);
/* Redraws a form: erase, heading, field list, touch and refresh. */
int ui9070(ui_channel *channel, ui_menu *menu);

/* ---- Screen-window forms ---- */
/* Draws the menu heading of a form. */
void ui1160(ui_channel *channel, ui_menu *menu);
/* Draws the numbered field list of a form. */
void ui1130(ui_channel *channel, ui_menu *menu);
/* Writes a value through a view scrolled to keep the cursor inside the width. */
void ui1150(ui_channel *channel, int row, int column, int width, const char *text, int cursor,
            int *offset, int redraw);
/* Reads keys until one falls in a key class, handling redraw, insert mode and help itself. */
int ui1210(ui_channel *channel, ui_menu *menu, ui_field *field, int *key);
/* Item loop of a form: edits each field on its row until the menu is left. */
int ui1230(ui_channel *channel, ui_menu *menu, ui_kept_list *kept);
/* Edits one field of a form in place by its kind. */
int ui1320(ui_channel *channel, ui_menu *menu, ui_field *field, int row, int result,
           ui_kept_list *kept);
/* Edits one line of text in place; gives the key that ended it. */
int ui1340(ui_channel *channel, ui_menu *menu, ui_field *field, int row, int column, int width,
           char **text, int max_length, int *key);
/* Option picker of a form. */
int ui1310(ui_channel *channel, const char *label, char **options, int32_t **chosen, int max);
/* Single choice through the option picker of a form. */
int ui1220(ui_channel *channel, const char *label, char **options, int32_t *chosen);
/* Choice by number ranges through the built-in ranges menu. */
int ui1330(ui_channel *channel, char **options, int count, int32_t **chosen, int max);
/* Menu-call editor of a form. */
int ui1390(ui_channel *channel, const char *label, ui_menucall_value *call);
/* Help window: pages of help lines until it is closed. */
int ui1120(char **help);
/* Writes a line in the error line window. */
void ui1110(const char *line);
/* Shows the scroll list in the message window (paged when flags ask for it). */
void ui1140(int flags, char **scroll);
/* Insert mode of the screen editor (off at start). */
int ui_ask_insert_mode(void);

#ifdef __cplusplus
}
#endif

#endif
