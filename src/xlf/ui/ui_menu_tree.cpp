// Building menu trees in code and freeing them.
#include <stdlib.h>
#include <string.h>

#include "ui_clocale.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

// Starts a menu with no fields: the field array holds a single null, because its length is never
// stored and is found by walking to that null. ui_menu_add_field then appends fields one at a
// time, and ui9999 frees the finished tree, sub-menus included. The texts are duplicated, and a
// null title or subtitle stays null.
extern "C" ui_menu *ui_menu_create(const char *title, const char *subtitle, int terminal)
{
    ui_menu *m = (ui_menu *)calloc(1, sizeof(ui_menu));
    if (!m) return nullptr;
    m->title = title ? ui_strdup(title) : nullptr;
    m->subtitle = subtitle ? ui_strdup(subtitle) : nullptr;
    m->terminal = terminal;
    m->fields = (ui_field **)calloc(1, sizeof(ui_field *));
    return m;
}

static size_t value_size(int type)
{
    switch (type) {
        case UI_FIELD_STRING: return sizeof(ui_string_value);
        case UI_FIELD_LIST: return sizeof(ui_list_value);
        case UI_FIELD_INTEGER: return sizeof(ui_integer_value);
        case UI_FIELD_REAL: return sizeof(ui_real_value);
        case UI_FIELD_CHOOSE: return sizeof(ui_choose_value);
        case UI_FIELD_SELECT: return sizeof(ui_select_value);
        case UI_FIELD_SUBMENU: return sizeof(ui_submenu_value);
        case UI_FIELD_ACTION: return sizeof(ui_action_value);
        case UI_FIELD_MENUCALL: return sizeof(ui_menucall_value);
        // Zero tells ui_menu_add_field to leave the field's value null, as for a field that
        // carries no data.
        default: return 0;
    }
}

extern "C" ui_field *ui_menu_add_field(ui_menu *menu, int type, const char *label,
                                       const char *keyword)
{
    if (!menu || type < 1 || type > 10) return nullptr;
    int n = 0;
    while (menu->fields && menu->fields[n]) ++n;
    // Room for the n present fields, the new one and the closing null: with 3 fields, 5 pointers,
    // the new field going to index 3 and the null to index 4.
    ui_field **grown = (ui_field **)realloc(menu->fields, sizeof(ui_field *) * (size_t)(n + 2));
    if (!grown) return nullptr;
    // Stored at once, since realloc may have moved the array and the old pointer must not be used
    // even if the next allocation fails.
    menu->fields = grown;
    ui_field *f = (ui_field *)calloc(1, sizeof(ui_field));
    if (!f) {
        // When the menu had no array, realloc returned uninitialised memory, so the closing null
        // has to be written here.
        menu->fields[n] = nullptr;
        return nullptr;
    }
    f->type = type;
    f->label = ui_strdup(label);
    f->keyword = keyword ? ui_strdup(keyword) : nullptr;
    size_t size = value_size(type);
    if (size) f->value = calloc(1, size);
    if (type == UI_FIELD_SELECT && f->value) {
        ui_select_value *v = (ui_select_value *)f->value;
        v->chosen = (int32_t *)malloc(sizeof(int32_t));
        // Chosen options are kept as zero-based indexes ended by -1, so options 0 and 2 would be
        // stored as 0, 2, -1; here nothing is chosen yet.
        if (v->chosen) v->chosen[0] = -1;
        v->options = (char **)calloc(1, sizeof(char *));
    }
    if (type == UI_FIELD_CHOOSE && f->value)
        ((ui_choose_value *)f->value)->options = (char **)calloc(1, sizeof(char *));
    if (type == UI_FIELD_MENUCALL && f->value) {
        ui_menucall_value *v = (ui_menucall_value *)f->value;
        // The holder starts inside the value block itself; free_value compares against this
        // address to tell it from a holder set elsewhere.
        v->second = &v->own_second;
    }
    menu->fields[n] = f;
    menu->fields[n + 1] = nullptr;
    return f;
}

// Declared early because free_value and free_menu call each other to descend through nested menus.
static void free_menu(ui_menu *menu);

static void free_value(ui_field *f)
{
    void *v = f->value;
    if (!v) return;
    switch (f->type) {
        case UI_FIELD_STRING: free(((ui_string_value *)v)->text); break;
        case UI_FIELD_LIST: ui_free_list(((ui_list_value *)v)->entries); break;
        case UI_FIELD_INTEGER:
        case UI_FIELD_REAL: break;
        case UI_FIELD_CHOOSE: ui_free_list(((ui_choose_value *)v)->options); break;
        case UI_FIELD_SELECT:
            ui_free_list(((ui_select_value *)v)->options);
            free(((ui_select_value *)v)->chosen);
            break;
        case UI_FIELD_SUBMENU:
            free_menu(((ui_submenu_value *)v)->menu);
            free(((ui_submenu_value *)v)->text);
            break;
        case UI_FIELD_ACTION: free(((ui_action_value *)v)->text); break;
        case UI_FIELD_MENUCALL: {
            ui_menucall_value *m = (ui_menucall_value *)v;
            free_menu(m->menu);
            free(m->first_text);
            free(m->second_text);
            ui_free_list(m->first_list);
            // The current values: the list in the holder, whichever holder the field was given.
            if (m->second) {
                ui_free_list(*m->second);
                *m->second = nullptr;
            }
            // With the default holder, this list was already released through second; only a
            // separate or null holder leaves it to be freed here.
            if (m->second != &m->own_second) ui_free_list(m->own_second);
            break;
        }
        default: break;
    }
    free(v);
}

static void free_menu(ui_menu *menu)
{
    if (!menu) return;
    if (menu->fields) {
        for (ui_field **fp = menu->fields; *fp; ++fp) {
            ui_field *f = *fp;
            // The menu file reader gives a field type -1 until its type has been read, so a
            // truncated file can bring such a field here, its value still null.
            if (f->type < 1 || f->type > 10)
                UIPRINTF("\n Unknown Field Type %d Found When Deleting Menu ", f->type);
            else
                free_value(f);
            free(f->label);
            ui_free_list(f->help);
            free(f->keyword);
            free(f);
        }
        free(menu->fields);
    }
    free(menu->title);
    free(menu->subtitle);
    ui_free_list(menu->help);
    free(menu);
}

// Frees a whole tree and nulls the caller's pointer. A null holder is ignored silently, while a
// holder containing null reports XLF_MSG_NO_MENU.
extern "C" void ui9999(ui_menu **holder)
{
    if (!holder || !*holder) {
        if (holder) xlfui_processMessage(XLF_MSG_NO_MENU, 0);
        return;
    }
    // Unregistered before freeing, so that the main menu pointer doesn't refer to released memory.
    if (*holder == XLF_ask_main_menu()) XLF_set_main_menu(nullptr);
    free_menu(*holder);
    *holder = nullptr;
}
