// Keyword access to the fields of a menu tree: the depth-first search, copies of values, the
// typed getters and setters on the main menu and the older wrappers.
#include <stdlib.h>
#include <string.h>

#include "platsys/error.h"
#include "platsys/sm.h"
#include "ui_clocale.h"
#include "xlf_strings.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

// Finds the fields of a menu tree by keyword and reads or writes their values after checking the
// type. Lookups run through the recursive search; typed applies it to the main menu held here and
// checks the type for most of the getters and setters. The main menu must be set first, since
// without one those lookups find no field. Lists and the texts from ui0460 are new copies that the
// caller frees, while the typed string and choose getters lend pointers into the field.
static ui_menu *main_menu = nullptr;

extern "C" ui_menu *XLF_ask_main_menu(void) { return main_menu; }
// Swaps the pointer and returns the new menu; the former one is not freed here.
extern "C" ui_menu *XLF_set_main_menu(ui_menu *menu) { return main_menu = menu; }

// Depth-first in display order: the sub-menu of a menu call and of a sub-menu field is searched
// before the field itself is compared; action fields are skipped.
static ui_field *search(ui_menu *menu, const char *keyword)
{
    if (!menu || !menu->fields) return nullptr;
    for (ui_field **fp = menu->fields; *fp; ++fp) {
        ui_field *f = *fp;
        if (f->type == UI_FIELD_MENUCALL && f->value) {
            ui_field *hit = search(((ui_menucall_value *)f->value)->menu, keyword);
            if (hit) return hit;
        } else if (f->type == UI_FIELD_SUBMENU) {
            if (f->value) {
                ui_field *hit = search(((ui_submenu_value *)f->value)->menu, keyword);
                if (hit) return hit;
            }
            // A sub-menu field just leads deeper: its own keyword is not compared, whereas a menu
            // call goes on to the test below.
            continue;
        } else if (f->type == UI_FIELD_ACTION) {
            continue;
        }
        // The first match in this order wins, so a keyword inside a nested menu hides the same
        // keyword on a later field.
        if (f->keyword && strcmp(f->keyword, keyword) == 0) return f;
    }
    return nullptr;
}

extern "C" ui_field *xlfui_findField(ui_menu *menu, const char *keyword)
{
    if (!menu || !keyword) return nullptr;
    return search(menu, keyword);
}

// Gives raw access: value points at the field's own data, whose layout follows from type. Both
// outputs are cleared first, so a failed call leaves 0 and null. A missing menu raises a message,
// while an unknown keyword just returns 1.
extern "C" int ui0499(ui_menu *menu, const char *keyword, int *type, void **value)
{
    if (type) *type = 0;
    if (value) *value = nullptr;
    if (!menu) {
        xlfui_processMessage(XLF_MSG_NO_MENU, 0);
        return 1;
    }
    ui_field *f = keyword ? search(menu, keyword) : nullptr;
    if (!f || f->type == UI_FIELD_NONE) return 1;
    if (type) *type = f->type;
    if (value) *value = f->value;
    return 0;
}

extern "C" int ui_list_count(char **list)
{
    int n = 0;
    if (list)
        while (list[n]) ++n;
    return n;
}

static char **empty_list(void) { return (char **)calloc(1, sizeof(char *)); }

// The texts are duplicated along with the array, so freeing the copy does not touch the field.
static char **copy_list(char **list)
{
    int n = ui_list_count(list);
    char **out = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (!out) return nullptr;
    for (int i = 0; i < n; ++i) out[i] = ui_strdup(list[i]);
    return out;
}

// The chosen option text of a choose field; NULL when the index is outside the options.
static char *chosen_option(ui_choose_value *v)
{
    if (!v || !v->options || v->chosen < 0 || v->chosen >= ui_list_count(v->options))
        return nullptr;
    return v->options[v->chosen];
}

// Gives a new text that the caller frees. An absent keyword, another type and an empty value all
// give "", so a caller who must tell them apart needs the typed getters.
extern "C" char *ui0460(ui_menu *menu, const char *keyword)
{
    ui_field *f = xlfui_findField(menu, keyword);
    if (f && f->value) {
        if (f->type == UI_FIELD_STRING) return ui_strdup(((ui_string_value *)f->value)->text);
        if (f->type == UI_FIELD_CHOOSE)
            return ui_strdup(chosen_option((ui_choose_value *)f->value));
    }
    return ui_strdup("");
}

// Gives a new list for the caller to release with ui_free_list or ui0455. An absent keyword or a
// field of another type yields a list without entries; null means that memory ran out.
extern "C" char **ui0450(ui_menu *menu, const char *keyword)
{
    ui_field *f = xlfui_findField(menu, keyword);
    if (f && f->value) {
        if (f->type == UI_FIELD_LIST) return copy_list(((ui_list_value *)f->value)->entries);
        if (f->type == UI_FIELD_MENUCALL) {
            ui_menucall_value *v = (ui_menucall_value *)f->value;
            return copy_list(v->second ? *v->second : nullptr);
        }
        if (f->type == UI_FIELD_SELECT) {
            ui_select_value *v = (ui_select_value *)f->value;
            // Turns the indices, ended by -1, into option texts. Indices outside the options are
            // dropped, so with 2 options the choice 0, 5, 1 gives two texts.
            int options = ui_list_count(v->options), n = 0;
            if (v->chosen)
                while (v->chosen[n] != -1) ++n;
            char **out = (char **)calloc((size_t)n + 1, sizeof(char *));
            if (!out) return nullptr;
            int at = 0;
            for (int i = 0; i < n; ++i)
                if (v->chosen[i] >= 0 && v->chosen[i] < options)
                    out[at++] = ui_strdup(v->options[v->chosen[i]]);
            return out;
        }
    }
    return empty_list();
}

// Frees the texts as well as the array, so each entry must be a malloc'd text owned by the list.
extern "C" void ui_free_list(char **list)
{
    if (!list) return;
    for (char **p = list; *p; ++p) free(*p);
    free(list);
}

// Clears the caller's pointer after freeing, so a second call returns 1 instead of freeing the
// list again.
extern "C" int ui0455(char ***holder)
{
    if (!holder || !*holder) return 1;
    ui_free_list(*holder);
    *holder = nullptr;
    return 0;
}

// Appends a copy of text. The new array has room for one more entry and the closing null; if it
// cannot be allocated the list stays as it was. A null text adds no entry but still turns a null
// list into an empty one.
extern "C" void ui0440(char ***holder, const char *text)
{
    if (!holder) return;
    int n = ui_list_count(*holder);
    char **out = (char **)calloc((size_t)n + 2, sizeof(char *));
    if (!out) return;
    // The entries move over as pointers, which is why just the old array is freed below.
    for (int i = 0; i < n; ++i) out[i] = (*holder)[i];
    if (text) out[n] = ui_strdup(text);
    free(*holder);
    *holder = out;
}

// ---- Typed getters on the main menu ----

// The field of the main menu with that keyword and type: 0, 1 (another type) or 2 (absent).
static int typed(const char *keyword, int type, ui_field **out)
{
    ui_field *f = xlfui_findField(main_menu, keyword);
    if (!f) return 2;
    // A field of the right type but without a value also gives 1. The out pointer is set for 0
    // alone, so callers must test the code before using the field.
    if (f->type != type || !f->value) return 1;
    *out = f;
    return 0;
}

// The text still belongs to the field: the caller must not free it, and it goes stale once the
// field is set again.
extern "C" int xlfui_getStringField_str(const char *keyword, char **text)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_STRING, &f);
    if (rc == 0 && text) *text = ((ui_string_value *)f->value)->text;
    return rc;
}

// Lends the option's own text, which the caller must not free.
extern "C" int xlfui_getChooseField_str(const char *keyword, char **text)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_CHOOSE, &f);
    if (rc != 0) return rc;
    char *chosen = chosen_option((ui_choose_value *)f->value);
    if (!chosen) return 2; // a choose field without options holds no value
    if (text) *text = chosen;
    return 0;
}

// The comparison is case-sensitive. A result of 0 may mean another choice or a failed lookup;
// status tells the two apart.
extern "C" int xlfui_isChooseField_str(const char *keyword, const char *text, int *status)
{
    char *chosen = nullptr;
    int rc = xlfui_getChooseField_str(keyword, &chosen);
    if (status) *status = rc;
    return rc == 0 && chosen && text && strcmp(chosen, text) == 0;
}

// Gives the index as stored, without comparing it with the options, so it can succeed where
// xlfui_getChooseField_str returns 2.
extern "C" int xlfui_getChooseField_num(const char *keyword, int *index)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_CHOOSE, &f);
    if (rc == 0 && index) *index = ((ui_choose_value *)f->value)->chosen;
    return rc;
}

extern "C" int xlfui_getIntegerField_num(const char *keyword, int *value)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_INTEGER, &f);
    if (rc == 0 && value) *value = ((ui_integer_value *)f->value)->value;
    return rc;
}

// The lower limit that xlfui_setIntegerField_num enforces.
extern "C" int xlfui_getIntegerField_min(const char *keyword, int *value)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_INTEGER, &f);
    if (rc == 0 && value) *value = ((ui_integer_value *)f->value)->min;
    return rc;
}

extern "C" int xlfui_getIntegerField_max(const char *keyword, int *value)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_INTEGER, &f);
    if (rc == 0 && value) *value = ((ui_integer_value *)f->value)->max;
    return rc;
}

extern "C" int xlfui_getFloatField_num(const char *keyword, double *value)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_REAL, &f);
    if (rc == 0 && value) *value = ((ui_real_value *)f->value)->value;
    return rc;
}

// On success the list has at least one entry and belongs to the caller. A field with nothing
// selected gives 2 and a null list, while an absent keyword or another type returns before the
// list pointer is written.
extern "C" int xlfui_getSelectField_list(const char *keyword, char ***list)
{
    ui_field *f = xlfui_findField(main_menu, keyword);
    if (!f) return 2;
    if (f->type != UI_FIELD_LIST && f->type != UI_FIELD_SELECT && f->type != UI_FIELD_MENUCALL)
        return 1;
    char **texts = ui0450(main_menu, keyword);
    if (!texts || !texts[0]) {
        // Even a list without entries is an allocated array, so it is released here.
        ui0455(&texts);
        if (list) *list = nullptr;
        return 2;
    }
    if (list)
        *list = texts;
    else
        ui0455(&texts);
    return 0;
}

// qsort and bsearch pass the addresses of the elements, so each argument is a pointer to a text
// pointer.
static int compare_texts(const void *a, const void *b)
{
    return xlfstrStrCmpLibIgnoreCase((char **)a, (char **)b);
}

extern "C" int xlfui_IsMemberSelected(const char *keyword, const char *text, int *chosen)
{
    if (MACH__checking_level) {
        if (!keyword)
            ERROR_internal("xlf\\ui\\ind\\xlfui_interface", 714, "Assertion failed: %s",
                           "listField != 0");
        if (!text)
            ERROR_internal("xlf\\ui\\ind\\xlfui_interface", 715, "Assertion failed: %s",
                           "fieldStr != 0");
        if (!chosen)
            ERROR_internal("xlf\\ui\\ind\\xlfui_interface", 716, "Assertion failed: %s",
                           "fieldSelected != 0");
    }
    // Applies whatever the checking level is, so a null argument gives 2 when the assertions above
    // are off.
    if (!keyword || !text || !chosen) return 2;
    char **texts = ui0450(main_menu, keyword);
    int n = ui_list_count(texts);
    // With nothing selected the result is 2 and the chosen flag is not written, so callers must
    // look at the return value first.
    if (n == 0) {
        ui0455(&texts);
        return 2;
    }
    // Sorts a private copy, so the field keeps its own order. bsearch needs the order made by the
    // same comparison, which ignores case.
    qsort(texts, (size_t)n, sizeof(char *), compare_texts);
    // The comparison expects the address of a text pointer, so the key is passed as the address of
    // this variable.
    char *key = (char *)text;
    *chosen = bsearch(&key, texts, (size_t)n, sizeof(char *), compare_texts) ? 1 : 0;
    ui0455(&texts);
    return 0;
}

// ---- Typed setters on the main menu ----

extern "C" int xlfui_setField_text(const char *keyword, const char *text, int *position)
{
    ui_field *f = xlfui_findField(main_menu, keyword);
    // A value of its own for an absent keyword, distinct from the codes 1 to 4 of ui9040. Sub-menu
    // and action fields end up here as well, since the search does not return them.
    if (!f) return -2;
    int pos = 0;
    int rc = ui9040(text ? text : "", f, &pos);
    if (position) *position = pos;
    return rc;
}

// Returns 3 when memory runs out, with the old text kept. A null text stores null, which ui0460
// later reads as "".
extern "C" int xlfui_setStringField_str(const char *keyword, const char *text)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_STRING, &f);
    if (rc != 0) return rc;
    ui_string_value *v = (ui_string_value *)f->value;
    // Copied before the old text is freed, so a pointer lent by xlfui_getStringField_str may be
    // passed in.
    char *copy = text ? ui_strdup(text) : nullptr;
    if (text && !copy) return 3;
    free(v->text);
    v->text = copy;
    return 0;
}

extern "C" int xlfui_setChooseField_num(const char *keyword, int index)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_CHOOSE, &f);
    if (rc != 0) return rc;
    ui_choose_value *v = (ui_choose_value *)f->value;
    // Code 3 refuses the index and keeps the old choice. With three options 0 to 2 are accepted;
    // without options each index is refused.
    if (index < 0 || index >= ui_list_count(v->options)) return 3;
    v->chosen = index;
    return 0;
}

extern "C" int xlfui_setIntegerField_num(const char *keyword, int value)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_INTEGER, &f);
    if (rc != 0) return rc;
    ui_integer_value *v = (ui_integer_value *)f->value;
    // Both limits are allowed values; beyond them the field stays unchanged.
    if (value < v->min || value > v->max) return 3;
    v->value = value;
    return 0;
}

extern "C" int xlfui_setFloatField_num(const char *keyword, double value)
{
    ui_field *f;
    int rc = typed(keyword, UI_FIELD_REAL, &f);
    if (rc != 0) return rc;
    ui_real_value *v = (ui_real_value *)f->value;
    // Written as a negated range test so that NaN is refused: its comparisons are false, whereas
    // testing for below min or above max would let it through.
    if (!(value >= v->min && value <= v->max)) return 3;
    v->value = value;
    return 0;
}

// ---- Older wrappers ----

extern "C" char **call_ui_get_menu_list(const char *keyword) { return ui0450(main_menu, keyword); }
// The caller frees the returned text, which is a copy even when the keyword is absent.
extern "C" char *call_ui_get_menu_string(const char *keyword) { return ui0460(main_menu, keyword); }

// These take the first value word of the field; unlike the old form they check the field's type,
// so a value of another kind is never read as an integer or a double.
extern "C" void call_ui_get_menu_field_int(const char *keyword, int *value)
{
    ui_field *f = xlfui_findField(main_menu, keyword);
    // On failure the caller's variable is left untouched and nothing is returned, so it should
    // hold a default beforehand.
    if (!f || !f->value || !value) return;
    if (f->type == UI_FIELD_INTEGER) *value = ((ui_integer_value *)f->value)->value;
    if (f->type == UI_FIELD_CHOOSE) *value = ((ui_choose_value *)f->value)->chosen;
}

// Shares the integer reader, so it also accepts an integer field, just as the integer form accepts
// a choose field.
extern "C" void call_ui_get_menu_field_choose(const char *keyword, int *value)
{
    call_ui_get_menu_field_int(keyword, value);
}

extern "C" void call_ui_get_menu_field_float(const char *keyword, double *value)
{
    ui_field *f = xlfui_findField(main_menu, keyword);
    if (!f || !f->value || !value) return;
    // An integer field is not converted: the variable keeps its earlier content.
    if (f->type == UI_FIELD_REAL) *value = ((ui_real_value *)f->value)->value;
}
