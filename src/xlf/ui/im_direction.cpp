// The direction switch of the main menu. On the first call the import and the export file and
// option sub-menus are set aside; each later call places the set of the chosen direction into
// the menu and prepares its sub-menus, so that keyword searches see only that direction's
// fields.
#include "im_actions.h"
#include "im_internal.h"
#include "frame_console.h"

namespace {

// The shaped menu and the fields set aside, by role (1 to 3; role 1 only for "iges").
ui_menu *shaped = nullptr;
int shaped_count = 0;
ui_field *import_set[4] = {nullptr, nullptr, nullptr, nullptr};
ui_field *export_set[4] = {nullptr, nullptr, nullptr, nullptr};

int field_count(ui_menu *menu)
{
    int n = 0;
    while (menu->fields[n]) ++n;
    return n;
}

// Sets the fields aside when the menu has the known shape of the translator; true when it did.
bool shape(ui_menu *menu, int n)
{
    ui_field **f = menu->fields;
    ImTranslator kind = im_translator();
    if (kind == IM_IGES && n == 10) {
        for (int role = 1; role <= 3; ++role) {
            import_set[role] = f[role];
            export_set[role] = f[9 - role];
        }
        f[6] = f[9];
        f[7] = f[8] = f[9] = nullptr;
        shaped_count = 7;
    } else if (kind == IM_STEP && n == 8) {
        import_set[1] = export_set[1] = nullptr;
        for (int role = 2; role <= 3; ++role) {
            import_set[role] = f[role];
            export_set[role] = f[9 - role];
        }
        f[6] = f[7] = nullptr;
        shaped_count = 6;
    } else {
        return false;
    }
    shaped = menu;
    return true;
}

// Whether the menu is the one shaped here, as shaped. A menu read anew, even at the same address,
// has its full shape again and is shaped anew; the placed fields must be of the sets.
bool is_shaped(ui_menu *menu, int n)
{
    if (menu != shaped || n != shaped_count) return false;
    ui_field *placed = menu->fields[2];
    return placed == import_set[2] || placed == export_set[2];
}

} // namespace

// Puts the fields set aside back at the end of the menu, so that freeing the menu frees them.
extern "C" void im_unshape_main_menu(ui_menu *menu)
{
    if (!menu || !menu->fields || !is_shaped(menu, field_count(menu))) return;
    ui_field **aside = menu->fields[2] == import_set[2] ? export_set : import_set;
    int n = shaped_count;
    for (int role = 1; role <= 3; ++role)
        if (aside[role]) menu->fields[n++] = aside[role];
    menu->fields[n] = nullptr;
    shaped = nullptr;
}

extern "C" int im0220(int key, void *)
{
    ui_menu *menu = XLF_ask_main_menu();
    if (!menu || !menu->fields) return key;
    int n = field_count(menu);
    if (shape(menu, n)) return key;
    if (!is_shaped(menu, n)) return key;
    int d = 0;
    if (xlfui_getChooseField_num("CHOOSE_DIRECTION", &d) == 2) return key;
    ui_field **set = d == 0 ? import_set : export_set;
    int roles[3] = {1, 3, 2};
    for (int role : roles) {
        if (role == 1 && im_translator() != IM_IGES) continue;
        menu->fields[role] = set[role];
    }
    // The walk runs with the main menu in place, so that the sub-menus' actions find the
    // direction and the other fields of the tree by keyword.
    for (int role : roles) {
        ui_field *f = set[role];
        if (f && f->type == UI_FIELD_SUBMENU && f->value) {
            ui_submenu_value *sub = (ui_submenu_value *)f->value;
            ui9020(sub->menu, &sub->text);
        }
    }
    return key;
}
