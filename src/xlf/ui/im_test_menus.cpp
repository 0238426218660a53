// Test menus of the framework: two built-in menus, made once and run through the dialogue, whose
// field texts are the menus' own copies (freed with the menu like every field text).
#include <stdlib.h>

#include "frame_console.h"
#include "im_actions.h"
#include "ui_clocale.h"

namespace {

ui_menu *conversion_menu = nullptr;
ui_menu *translation_menu = nullptr;

void set_text(ui_field *field, const char *text)
{
    ui_string_value *v = (ui_string_value *)field->value;
    if (char *copy = ui_strdup(text)) {
        free(v->text);
        v->text = copy;
    }
}

ui_menu *make_conversion_menu(void)
{
    ui_menu *m = ui_menu_create("**TEST**", "Conversion Control", 1);
    if (!m) return nullptr;
    ui_field *tol = ui_menu_add_field(m, UI_FIELD_REAL, "Surface tolerance", "SURFACE_TOLERANCE");
    ui_field *width = ui_menu_add_field(m, UI_FIELD_CHOOSE, "Text width control", "TEXT_WIDTH");
    if (!tol || !width) {
        ui9999(&m);
        return nullptr;
    }
    ui_real_value *r = (ui_real_value *)tol->value;
    r->min = 1e-05;
    r->max = 1.0;
    r->precision = 1e-05;
    ui_choose_value *c = (ui_choose_value *)width->value;
    free(c->options);
    c->options = (char **)calloc(5, sizeof(char *));
    const char *options[] = {"None", "Spacing only", "Size only", "Spacing and Size"};
    for (int i = 0; c->options && i < 4; ++i) c->options[i] = ui_strdup(options[i]);
    return m;
}

ui_menu *make_translation_menu(void)
{
    ui_menu *m = ui_menu_create("**TEST**", "Translation Control", 1);
    if (!m) return nullptr;
    if (!ui_menu_add_field(m, UI_FIELD_STRING, "Conversion table", "CONVERSION_TABLE") ||
        !ui_menu_add_field(m, UI_FIELD_STRING, "Dump file", nullptr)) {
        ui9999(&m);
        return nullptr;
    }
    m->callback = cc0001;
    return m;
}

} // namespace

extern "C" {

int cc0100(int key, void *value)
{
    if (!conversion_menu) conversion_menu = make_conversion_menu();
    if (!conversion_menu) return key;
    if (key == UI_KEY_SETUP) {
        ((ui_real_value *)conversion_menu->fields[0]->value)->value = 0.01;
        ((ui_choose_value *)conversion_menu->fields[1]->value)->chosen = 1;
    }
    return ui0000(key, conversion_menu, value);
}

int cc0000(int key, void *value)
{
    if (!translation_menu) translation_menu = make_translation_menu();
    if (!translation_menu) return key;
    if (key == UI_KEY_SETUP) {
        set_text(translation_menu->fields[0], "TEMP.TBL");
        set_text(translation_menu->fields[1], "DUMP.DAT");
    }
    return ui0000(key, translation_menu, value);
}

// The translation menu's callback: on set-up the holder gets a copy of the conversion table,
// otherwise the conversion table a copy of the holder's text.
int cc0001(int key, void *holder)
{
    char **text = (char **)holder;
    if (!text || !translation_menu) return key;
    ui_string_value *table = (ui_string_value *)translation_menu->fields[0]->value;
    if (key == UI_KEY_SETUP) {
        if (char *copy = ui_strdup(table->text)) {
            free(*text);
            *text = copy;
        }
    } else if (*text) {
        set_text(translation_menu->fields[0], *text);
    }
    return key;
}

} // extern "C"
