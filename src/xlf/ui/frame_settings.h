/* Settings files (keyword lines) and definition files (saved menu values). */
#ifndef FRAME_SETTINGS_H
#define FRAME_SETTINGS_H

#include "xlfui_menu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One line of a settings file, in file order, in the process-wide store. */
typedef struct TRANS_setting {
    char *key; /* NULL for a line without key */
    char *value;
    char *comment;
    int continues; /* 1 when the value goes on in the next record */
    struct TRANS_setting *next;
} TRANS_setting;

/* Settings store: 0 done; -3 path not a valid file name; -1 not opened; -2 close failed. */
int TRANS_setting_readsettingfile(const char *path);
int TRANS_setting_writesettingfile(const char *path);
/* 0 and a new text (SM_alloc) with the joined value of the record whose key is this key; 1 none. */
int TRANS_setting_getsetting(const char *key, char **value);
int TRANS_setting_updatesetting(const char *key, const char *value);
int TRANS_setting_deletesetting(const char *key);
void TRANS_setting_cleanupsetting(void);
/* Next record with a key (continue 0: from the first): 0, or -1 when none is left. Key and value
 * are new texts (SM_alloc), the value in list form unless the key holds free text. */
int TRANS_setting_getnextitem(int cont, char **key, char **value);

/* Steps of the store, exported for their own tests. */
void TRANS_setting_splitline(const char *line, int continuing, TRANS_setting *record);
int TRANS_setting_continues(char *value);
void TRANS_setting_restorecommas(char *text);
void TRANS_setting_protectcommas(char *text);
int TRANS_setting_findsetting(const char *key, TRANS_setting **record);
TRANS_setting *TRANS_setting_newrecord(void);
void TRANS_setting_trimright(char *text);
const char *TRANS_setting_skipblanks(const char *text);
/* The head of the store (NULL when empty). */
TRANS_setting *TRANS_setting_ask_store(void);

/* A definition value: keyword and value text. A value list is a NULL-ended array of pairs. */
typedef struct ui_def_pair {
    char *keyword;
    char *value;
} ui_def_pair;

/* Reads a definition file into the value list: 0 read, 1 not (message 32620 when report is set). */
int ui5040(ui_def_pair ***holder, const char *path, int report);
/* Applies the value list to the menu's fields: 0, or 1 for an empty list or no menu. */
int ui5050(ui_def_pair ***holder, ui_menu *menu);
/* Adds a {keyword, value text} pair for each field of the menu to the value list. */
void ui5030(ui_def_pair ***holder, ui_menu *menu);
/* Writes the value list as a definition file. */
void ui5100(ui_def_pair **list, const char *path);
/* A new pair with copies of keyword and value; 1 when either is NULL. */
int ui5020(ui_def_pair **pair, const char *keyword, const char *value);
/* Puts the pair into the list, replacing a pair of the same keyword; 0. */
int ui5000(ui_def_pair ***holder, ui_def_pair *pair);
/* A copy of the run frame's value for keyword: 1 found, 0 not. */
int ui5025(const char *keyword, char **value);
/* A new zero-ended copy of a zero-ended array with value appended (caller frees). */
int *ui5010(const int *array, int value);

/* The run frame's definition value list (filled by reads, extended by collections). */
ui_def_pair ***ui_def_list_holder(void);
/* Free a value list and empty its holder. */
void ui_def_list_free(ui_def_pair ***holder);
/* Keys whose commas stay commas, and keys written one list entry per line. */
int ui_def_is_free_text_key(const char *key);
int ui_def_is_multiline_key(const char *key);

#ifdef __cplusplus
}
#endif

#endif
