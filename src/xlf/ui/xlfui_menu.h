/* Menu tree, option fields, keyword access and the compiled menu file reader.
 *
 * Every option of a run is a field of the main menu. Code reads an option by the field's keyword:
 * a depth-first search of the tree finds the first field with that exact keyword, and the typed
 * getters hand out its value. */
#ifndef XLFUI_MENU_H
#define XLFUI_MENU_H

#include <stddef.h>
#include <stdint.h>

#include "xlfui_message.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Field types. */
#define UI_FIELD_STRING   1
#define UI_FIELD_LIST     2
#define UI_FIELD_INTEGER  3
#define UI_FIELD_REAL     4
#define UI_FIELD_CHOOSE   5
#define UI_FIELD_SELECT   6
#define UI_FIELD_SUBMENU  7
#define UI_FIELD_ACTION   8
#define UI_FIELD_NONE     9
#define UI_FIELD_MENUCALL 10

/* The protected comma: separates the entries of a list value while it travels as one text. */
#define UI_PROTECTED_COMMA '\003'

/* Keys the dialogue and the actions pass around. */
#define UI_KEY_SETUP      (-28)
#define UI_KEY_DIALOGUE   (-29)
#define UI_KEY_LEAVE_ALL  (-30)
#define UI_KEY_LEAVE_MENU (-5)
#define UI_KEY_REJECT     (-7)

/* An action, item function or menu callback: (key, value) -> the dialogue's next result. The
 * value is the field's text holder (char **) or, for the rename actions, an output-name slot. */
typedef int (*ui_action_fn)(int key, void *value);

typedef struct ui_field ui_field;

/* A menu block. */
typedef struct ui_menu {
    char *title;
    char *subtitle;
    char **help;       /* NULL-ended, or NULL */
    ui_field **fields; /* NULL-ended */
    int32_t terminal;  /* 0 or 1; -1 on the root before reading */
    ui_action_fn callback;
} ui_menu;

/* One field. value points to the value record of its type (NULL for type 9). */
struct ui_field {
    char *label; /* "" for fields not shown in menus */
    char **help; /* NULL-ended, or NULL */
    int32_t type;
    char *keyword; /* or NULL */
    void *value;
    ui_action_fn item; /* called after the field is edited, or NULL */
};

/* Value records by field type. */
typedef struct ui_string_value { /* 1 */
    char *text;                  /* may be NULL */
    int32_t max_length;          /* below 1: no limit */
} ui_string_value;

typedef struct ui_list_value { /* 2 */
    char **entries;            /* NULL-ended, NULL = empty */
    int32_t max_entry_length;
    int32_t max_entries;
} ui_list_value;

typedef struct ui_integer_value { /* 3 */
    int32_t value;
    int32_t min;
    int32_t max;
} ui_integer_value;

typedef struct ui_real_value { /* 4 */
    double value;
    double min;
    double max;
    double precision;
} ui_real_value;

typedef struct ui_choose_value { /* 5 */
    int32_t chosen;              /* 0-based */
    char **options;              /* NULL-ended */
} ui_choose_value;

typedef struct ui_select_value { /* 6 */
    int32_t *chosen;             /* chosen option indices, ended by -1 */
    char **options;              /* NULL-ended */
    int32_t max;                 /* 0 = no limit */
} ui_select_value;

typedef struct ui_submenu_value { /* 7 */
    ui_menu *menu;
    char *text; /* text holder, empty at load */
} ui_submenu_value;

typedef struct ui_action_value { /* 8 */
    ui_action_fn action;
    char *text; /* text holder, empty at load */
} ui_action_value;

typedef struct ui_menucall_value { /* 10 */
    char *first_text;
    char *second_text;
    char **first_list; /* NULL-ended or NULL */
    char ***second;    /* holder of the second list (the current values); points to own_second
                            unless an action hands the field another holder */
    char **own_second;
    ui_menu *menu;
    ui_action_fn action;
} ui_menucall_value;

/* ---- Compiled menu file ---- */

/* Read the menu file: the tree becomes the main menu and the table the message table. 0 when
 * read; 1 when the path is NULL, the file cannot be opened, or it is damaged (a clear line is
 * printed and nothing of the file is kept). */
int ui9130(const char *path);
/* Read a menu file held in memory (same rules; name is used in the messages). */
int ui9130_buffer(const unsigned char *data, size_t size, const char *name);
/* Look an action name up in the main-menu, input-module and output-module tables. */
ui_action_fn ui9310(const char *name, ui_action_fn *function);

/* The three action tables: {name, function}, ended by a NULL name. */
typedef struct ui_action_entry {
    const char *name;
    ui_action_fn function;
} ui_action_entry;
/* The main-menu action of that name (also in *function), or none. */
ui_action_fn mm8100(const char *name, ui_action_fn *function);
/* The input-module action of that name (also in *function), or none. */
ui_action_fn im8100(const char *name, ui_action_fn *function);
/* The output-module action of that name (also in *function), or none. */
ui_action_fn om8100(const char *name, ui_action_fn *function);

/* ---- Search and generic access ---- */

/* Depth-first search of a field by keyword: its type and value record; 0 found, 1 not. */
int ui0499(ui_menu *menu, const char *keyword, int *type, void **value);
/* The field itself (NULL when absent); the same search as ui0499. */
ui_field *xlfui_findField(ui_menu *menu, const char *keyword);
/* A new copy of a string field's text or a choose field's chosen option (else ""). */
char *ui0460(ui_menu *menu, const char *keyword);
/* A new NULL-ended copy of the texts of a list, select or menu-call field (else empty). */
char **ui0450(ui_menu *menu, const char *keyword);
/* Frees the array in the holder and sets it to NULL; 1 when it held none. */
int ui0455(char ***holder);
/* Appends a copy of text to the NULL-ended array in the holder. */
void ui0440(char ***holder, const char *text);
/* A new string: the field's value as text. */
char *ui9010(ui_field *field);
/* Sets the field's value from text: 0, or 1 to 4 (invalid, out of range, ambiguous, too many). */
int ui9040(const char *text, ui_field *field, int *position);
/* Matches text against the option texts: the index and the length matched. */
int ui9030(const char *text, char **options, int *index, int *matched);

/* The main menu. */
ui_menu *XLF_ask_main_menu(void);
/* Makes menu the main menu. */
ui_menu *XLF_set_main_menu(ui_menu *menu);

/* ---- Typed getters on the main menu: 0 done, 1 another type, 2 no such keyword ---- */

/* The string field's own text. */
int xlfui_getStringField_str(const char *keyword, char **text);
/* The chosen option's own text of a choose field. */
int xlfui_getChooseField_str(const char *keyword, char **text);
/* 1 when the choose field chooses exactly text, else 0; *status (when given) the getter's code. */
int xlfui_isChooseField_str(const char *keyword, const char *text, int *status);
/* The chosen index (from 0) of a choose field. */
int xlfui_getChooseField_num(const char *keyword, int *index);
/* The value of an integer field. */
int xlfui_getIntegerField_num(const char *keyword, int *value);
/* The minimum of an integer field. */
int xlfui_getIntegerField_min(const char *keyword, int *value);
/* The maximum of an integer field. */
int xlfui_getIntegerField_max(const char *keyword, int *value);
/* The value of a real field. */
int xlfui_getFloatField_num(const char *keyword, double *value);
/* A new array of the texts of a list, select or menu-call field (2 when empty). */
int xlfui_getSelectField_list(const char *keyword, char ***list);
/* Whether a list-valued field holds text, ignoring case (2 when it holds nothing). */
int xlfui_IsMemberSelected(const char *keyword, const char *text, int *chosen);

/* Typed setters on the main menu (through ui9040 for text): 0 done, 1 another type, 2 no such
 * keyword, 3 value not taken. */
/* Sets a string field's text. */
int xlfui_setStringField_str(const char *keyword, const char *text);
/* Sets the chosen index of a choose field. */
int xlfui_setChooseField_num(const char *keyword, int index);
/* Sets the value of an integer field. */
int xlfui_setIntegerField_num(const char *keyword, int value);
/* Sets the value of a real field. */
int xlfui_setFloatField_num(const char *keyword, double value);
/* Set any field of the main menu from text; the result of ui9040, or -2 for no such keyword. */
int xlfui_setField_text(const char *keyword, const char *text, int *position);

/* Older wrappers on the main menu. */
/* As ui0450 on the main menu. */
char **call_ui_get_menu_list(const char *keyword);
/* As ui0460 on the main menu. */
char *call_ui_get_menu_string(const char *keyword);
/* An integer field's value (out value untouched when absent). */
void call_ui_get_menu_field_int(const char *keyword, int *value);
/* A choose field's index (out value untouched when absent). */
void call_ui_get_menu_field_choose(const char *keyword, int *value);
/* A real field's value (out value untouched when absent). */
void call_ui_get_menu_field_float(const char *keyword, double *value);

/* ---- String lists ---- */

/* The runs of text between delimiters as a new NULL-ended array (NULL when none). */
char **ui_parse_string(const char *delimiters, const char *text);
/* The names of a file, one a line, joined by character 3 into one new text. */
int ui_expand_file(const char *path, char **text);
/* A new holder of a new array with copies of every text. */
char ***ui_copy_olist(char ***holder);
/* Trims blanks and tabs at both ends; those inside become '_'. */
void ui_trim_blanks(char *text);
/* Fills a template: \I the integer, \D the double, \S the text (cut at 132 characters). */
void ui4080(const char *templ, int ivalue, double dvalue, const char *text, char *out);
/* Number of entries of a NULL-ended list (0 for NULL). */
int ui_list_count(char **list);
/* Free a NULL-ended list of malloc'ed texts and the list itself (NULL does nothing). */
void ui_free_list(char **list);

/* ---- Building and freeing trees ---- */

/* A new empty menu. */
ui_menu *ui_menu_create(const char *title, const char *subtitle, int terminal);
/* Append a field of the given type with a zeroed value record of that type; returns the field. */
ui_field *ui_menu_add_field(ui_menu *menu, int type, const char *label, const char *keyword);
/* Frees the menu tree in the holder and sets it to NULL. */
void ui9999(ui_menu **holder);

#ifdef __cplusplus
}
#endif

#endif
