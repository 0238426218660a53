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
  UI_K_HLPM = -1, UI_K_HLPF = -2, UI_K_NXTF = -3, UI_K_PRVF = -4, UI_K_MCMP = -5, UI_K_FCMP = -6,
  UI_K_REJ = -7, UI_K_TERM = -8, UI_K_ALTA = -9, UI_K_INS = -10, UI_K_REF = -11, UI_K_SFUNC = -12,
  UI_K_DELC = -13, UI_K_CLR = -14, UI_K_RES = -15, UI_K_CLEFT = -16, UI_K_CRIGHT = -17,
  UI_K_CUP = -18, UI_K_CDWN = -19, UI_K_EOL = -20, UI_K_SOL = -21, UI_K_EOF = -22, UI_K_SOF = -23,
  UI_K_NXTS = -24, UI_K_PRVS = -25, UI_K_SFLD = -26, UI_K_STERM = -27, UI_K_INIT = -28,
  UI_K_INTER = -29, UI_K_LEAVE_ALL = -30,
  UI_K_FLD01 = -101, UI_K_FLD14 = -114,
  UI_K_NONE = -999
};

/* Key classes of the dialogues. */
enum { UI_CLASS_MOVE = 0, UI_CLASS_CHAR = 1, UI_CLASS_CURSOR = 2, UI_CLASS_EDIT = 3,
       UI_CLASS_FIELD = 4, UI_CLASS_END = 5, UI_CLASS_HELP = 6 };

/* ---- Console start and shutdown ---- */
int ui0001(const char *definition_file, const char *home);
void ui0009(void);
int ui0000(int key, ui_menu *menu, void *value);
int ui9020(ui_menu *menu, void *value);
/* Kept-channel list of a dialogue: channels of menus that stay on screen while a sub-menu runs. */
#define UI_KEPT_MAX 99
typedef struct ui_kept_list {
  ui_channel *channels[UI_KEPT_MAX];
  int count;
} ui_kept_list;
int ui8230(ui_menu *menu, void *value, ui_kept_list *kept);
void ui9510(void);
void ui9530(void);
void ui8380(void);
void ui0002(void);
int ui_ask_terminal_type(void);
/* The terminal type in use and the fixed screen size. */
int XLF_ask_terminal_type(void);
void XLF_set_terminal_type(int type);
int ui_ask_screen_rows(void);
int ui_ask_screen_columns(void);

/* ---- Key layer ---- */
int ui8370(void);
int ui9520(void);
int uis001(void);
int uiv001(void);
int uin001(void);
void ui4700(int key);
/* Name of a key code ("<FCmp>"), or NULL for a printable character. */
const char *ui_key_name(int key);
/* Forget buffered key bytes (a new run of the dialogue, tests). */
void ui_key_reset(void);
/* 1 once the console has had no input left (the run then leaves its menus and exits). */
int ui_key_input_ended(void);

/* ---- Console dialogue (console-line windows) ---- */
int ui2210(int *key);
int ui2230(ui_menu *menu, ui_kept_list *kept);
int ui2330(ui_menu *menu, int shown, int *number);
int ui2320(ui_menu *menu, ui_field *field, int result, ui_kept_list *kept);
int ui2310(const char *label, char **options, int32_t **chosen, int max);
int ui2220(const char *label, char **options, int32_t *chosen);
int ui2360(char **options, int count, int32_t **chosen, int max);
int ui2340(int page_size, int *number, int *key);
int ui2350(char **text, int *key);
int ui2390(const char *label, ui_menucall_value *call);
void ui2160(ui_menu *menu);
void ui2130(ui_menu *menu);
int ui2120(char **help);
int ui9050(const char *text, int *number);

/* ---- Output routing by window kind ---- */
void ui8350(ui_channel *channel, ui_menu *menu);
void ui8330(ui_channel *channel, ui_menu *menu);
int ui8220(ui_channel *channel, ui_menu *menu, ui_kept_list *kept);
int ui8320(char **help);
void ui8310(const char *line);
void ui4610(ui_menu *menu);
void ui4600(ui_menu *menu);
void ui4500(char **help);

/* ---- Debugging aids and text blocks ---- */
void Dopen(void);
void opo(int tag);
void opto(int tag);
char **ui0700(int count, int length);
void ui0710(char **block);

/* ---- Screen-window layer (placeholders) ---- */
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
int ui8010(ui_channel *channel);
int ui8020(ui_channel *channel, int row, int column, const char *text);
int ui8040(ui_channel *channel, const char *text);
int ui8050(ui_channel *channel);
int ui8060(ui_channel *channel, int row, int column);
int ui8070(ui_channel *channel, const char *format, ...);
int ui8080(ui_channel *channel);
int ui8090(ui_channel *channel);
int ui8095(ui_channel *channel);
int ui8096(ui_channel *channel, int attribute);
int ui8097(ui_channel *channel, int attribute);
int ui8210(ui_channel *channel, int rows, int columns, int row0, int column0);
int ui1010(ui_channel *channel, int row, int column, const char *text);
int ui1020(ui_channel *channel, const char *text);
int ui9070(ui_channel *channel, ui_menu *menu);

/* ---- Screen-window forms ---- */
void ui1160(ui_channel *channel, ui_menu *menu);
void ui1130(ui_channel *channel, ui_menu *menu);
void ui1150(ui_channel *channel, int row, int column, int width, const char *text, int cursor, int *offset,
            int redraw);
int ui1210(ui_channel *channel, ui_menu *menu, ui_field *field, int *key);
int ui1230(ui_channel *channel, ui_menu *menu, ui_kept_list *kept);
int ui1320(ui_channel *channel, ui_menu *menu, ui_field *field, int row, int result, ui_kept_list *kept);
int ui1340(ui_channel *channel, ui_menu *menu, ui_field *field, int row, int column, int width, char **text,
           int max_length, int *key);
int ui1310(ui_channel *channel, const char *label, char **options, int32_t **chosen, int max);
int ui1220(ui_channel *channel, const char *label, char **options, int32_t *chosen);
int ui1330(ui_channel *channel, char **options, int count, int32_t **chosen, int max);
int ui1390(ui_channel *channel, const char *label, ui_menucall_value *call);
int ui1120(char **help);
void ui1110(const char *line);
void ui1140(int flags, char **scroll);
/* Insert mode of the screen editor (off at start). */
int ui_ask_insert_mode(void);

#ifdef __cplusplus
}
#endif

#endif
