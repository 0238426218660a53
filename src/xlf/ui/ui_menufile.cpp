// Reader of the compiled menu file: tagged sections holding the menu tree and the message table.
//
// Every integer is a signed 32-bit little-endian word, every real an 8-byte little-endian IEEE
// double, a string an int32 size followed by that many bytes (the terminating NUL included).
// The file is read whole into memory and every size and count is checked against what is left of
// it, so a truncated or damaged file stops the reader with a message naming the fault and the
// byte offset; nothing of such a file is kept.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui_clocale.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace {

// Deeper nesting of sub-menus than this is taken as a damaged file (it would only exhaust the
// stack); real menus nest a few levels.
constexpr int max_depth = 64;

struct reader {
    const unsigned char *data;
    size_t size;
    size_t pos;
    const char *name;
    int failed;
    char why[160];
};

void fail(reader *r, const char *what)
{
    if (r->failed) return;
    r->failed = 1;
    ui_snprintf_c(r->why, sizeof r->why, "%s at byte %zu", what, r->pos);
}

size_t left(const reader *r) { return r->size - r->pos; }

int32_t read_int(reader *r)
{
    if (r->failed) return 0;
    if (left(r) < 4) {
        fail(r, "file ends inside a number");
        return 0;
    }
    const unsigned char *p = r->data + r->pos;
    uint32_t u =
        (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
    r->pos += 4;
    int32_t v;
    memcpy(&v, &u, 4);
    return v;
}

double read_double(reader *r)
{
    if (r->failed) return 0.0;
    if (left(r) < 8) {
        fail(r, "file ends inside a real number");
        return 0.0;
    }
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | r->data[r->pos + (size_t)i];
    r->pos += 8;
    double d;
    memcpy(&d, &u, 8);
    return d;
}

// A string: NULL for size 0 (absent). The bytes are copied and terminated here, so a string
// without its own NUL cannot run past its end.
char *read_string(reader *r)
{
    int32_t size = read_int(r);
    if (r->failed) return nullptr;
    if (size < 0) {
        fail(r, "negative text size");
        return nullptr;
    }
    if ((size_t)size > left(r)) {
        fail(r, "text size beyond the end of the file");
        return nullptr;
    }
    if (size == 0) return nullptr;
    const char *src = (const char *)(r->data + r->pos);
    size_t n = strnlen(src, (size_t)size);
    char *s = (char *)malloc(n + 1);
    if (!s) {
        fail(r, "no memory for a text");
        return nullptr;
    }
    memcpy(s, src, n);
    s[n] = '\0';
    r->pos += (size_t)size;
    return s;
}

// A count of items that each take at least min_bytes of the file.
int32_t read_count(reader *r, size_t min_bytes, const char *what)
{
    int32_t n = read_int(r);
    if (r->failed) return 0;
    if (n < 0) {
        fail(r, what);
        return 0;
    }
    if ((size_t)n > left(r) / min_bytes) {
        fail(r, what);
        return 0;
    }
    return n;
}

// count + strings; NULL when the count is 0 (or on failure).
char **read_string_list(reader *r, const char *what)
{
    int32_t n = read_count(r, 4, what);
    if (r->failed || n == 0) return nullptr;
    char **list = (char **)calloc((size_t)n + 1, sizeof(char *));
    if (!list) {
        fail(r, "no memory for a list");
        return nullptr;
    }
    for (int32_t i = 0; i < n && !r->failed; ++i) {
        char *s = read_string(r);
        list[i] = s ? s : ui_strdup("");
    }
    if (r->failed) {
        ui_free_list(list);
        return nullptr;
    }
    return list;
}

void read_menu(reader *r, ui_menu *menu, int depth);

ui_menu *new_menu(void)
{
    ui_menu *m = (ui_menu *)calloc(1, sizeof(ui_menu));
    if (m) m->terminal = -1;
    return m;
}

ui_menu *read_submenu(reader *r, int depth)
{
    if (depth >= max_depth) {
        fail(r, "sub-menus nested too deeply");
        return nullptr;
    }
    ui_menu *m = new_menu();
    if (!m) {
        fail(r, "no memory for a menu");
        return nullptr;
    }
    read_menu(r, m, depth + 1);
    return m;
}

ui_action_fn resolve(const char *name)
{
    ui_action_fn fn = nullptr;
    if (name) ui9310(name, &fn);
    return fn;
}

// The value part of a field by its type.
void read_value(reader *r, ui_field *f, int depth)
{
    switch (f->type) {
        case UI_FIELD_STRING: {
            ui_string_value *v = (ui_string_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->max_length = read_int(r);
            v->text = read_string(r);
            return;
        }
        case UI_FIELD_LIST: {
            ui_list_value *v = (ui_list_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->max_entry_length = read_int(r);
            v->max_entries = read_int(r);
            return;
        }
        case UI_FIELD_INTEGER: {
            ui_integer_value *v = (ui_integer_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->min = read_int(r);
            v->max = read_int(r);
            char *text = read_string(r);
            v->value = text ? (int32_t)strtol(text, nullptr, 10) : 0;
            free(text);
            return;
        }
        case UI_FIELD_REAL: {
            ui_real_value *v = (ui_real_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->min = read_double(r);
            v->max = read_double(r);
            v->precision = read_double(r);
            char *text = read_string(r);
            v->value = text ? ui_strtod_c(text, nullptr) : 0.0;
            free(text);
            return;
        }
        case UI_FIELD_CHOOSE: {
            ui_choose_value *v = (ui_choose_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->chosen = 0;
            v->options = read_string_list(r, "bad option count");
            if (!r->failed && !v->options) {
                v->options = (char **)calloc(1, sizeof(char *));
                if (!v->options) fail(r, "no memory for a field");
            }
            return;
        }
        case UI_FIELD_SELECT: {
            ui_select_value *v = (ui_select_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->max = read_int(r);
            int32_t n = read_count(r, 8, "bad option count");
            v->options = (char **)calloc((size_t)n + 1, sizeof(char *));
            v->chosen = (int32_t *)malloc(sizeof(int32_t) * ((size_t)n + 1));
            if (!v->options || !v->chosen) return fail(r, "no memory for a field");
            int32_t taken = 0;
            for (int32_t i = 0; i < n && !r->failed; ++i) {
                int32_t flag = read_int(r);
                char *s = read_string(r);
                v->options[i] = s ? s : ui_strdup("");
                if (flag == 1) v->chosen[taken++] = i;
            }
            v->chosen[taken] = -1;
            return;
        }
        case UI_FIELD_SUBMENU: {
            ui_submenu_value *v = (ui_submenu_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->menu = read_submenu(r, depth);
            return;
        }
        case UI_FIELD_ACTION: {
            ui_action_value *v = (ui_action_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            char *name = read_string(r);
            v->action = resolve(name);
            free(name);
            return;
        }
        case UI_FIELD_NONE: return;
        case UI_FIELD_MENUCALL: {
            ui_menucall_value *v = (ui_menucall_value *)calloc(1, sizeof *v);
            f->value = v;
            if (!v) return fail(r, "no memory for a field");
            v->second = &v->own_second;
            v->menu = read_submenu(r, depth);
            v->first_text = read_string(r);
            v->second_text = read_string(r);
            char *name = read_string(r);
            v->action = resolve(name);
            free(name);
            v->first_list = read_string_list(r, "bad list count");
            v->own_second = read_string_list(r, "bad list count");
            return;
        }
    }
}

// One field record. Returns NULL when nothing could be made.
ui_field *read_field(reader *r, int depth)
{
    ui_field *f = (ui_field *)calloc(1, sizeof(ui_field));
    if (!f) {
        fail(r, "no memory for a field");
        return nullptr;
    }
    f->type = -1;
    int32_t type = read_int(r);
    if (r->failed) return f;
    if (type < 1 || type > 10) {
        UIPRINTF("\nError Invalid field type %d ", type);
        r->pos -= 4;
        fail(r, "invalid field type");
        f->type = UI_FIELD_NONE; // holds nothing but the common members
        return f;
    }
    f->type = type;
    f->label = read_string(r);
    if (!f->label && !r->failed) f->label = ui_strdup("");
    f->help = read_string_list(r, "bad help line count");
    f->keyword = read_string(r);
    char *item = read_string(r);
    f->item = resolve(item);
    free(item);
    if (!r->failed) read_value(r, f, depth);
    return f;
}

void read_menu(reader *r, ui_menu *menu, int depth)
{
    // A field record takes at least 20 bytes (type, label, help count, keyword, item function).
    int32_t n = read_count(r, 20, "bad field count");
    int32_t terminal = read_int(r);
    if (r->failed) return;
    if (terminal != 0 && terminal != 1) {
        fprintf(stderr, "\nError: Invalid terminal value (%d) read from bin file.\n", terminal);
        r->pos -= 4;
        fail(r, "invalid terminal value");
        return;
    }
    menu->terminal = terminal;
    menu->title = read_string(r);
    menu->subtitle = read_string(r);
    menu->help = read_string_list(r, "bad help line count");
    menu->fields = (ui_field **)calloc((size_t)n + 1, sizeof(ui_field *));
    if (!menu->fields) return fail(r, "no memory for a menu");
    // Labelled fields fill the array from the front in file order, fields with an empty label
    // fill it from the back, so they end up after the labelled ones in reverse file order.
    int32_t front = 0, back = n - 1;
    for (int32_t i = 0; i < n && !r->failed; ++i) {
        ui_field *f = read_field(r, depth);
        if (!f) break;
        if (f->label && f->label[0] == '\0')
            menu->fields[back--] = f;
        else
            menu->fields[front++] = f;
    }
    // On failure the array may have a gap between front and back: close it so that the NULL-ended
    // array is whole for freeing.
    if (r->failed && front <= back) {
        int32_t at = front;
        for (int32_t i = back + 1; i < n; ++i) menu->fields[at++] = menu->fields[i];
        menu->fields[at] = nullptr;
    }
}

ui_message **read_messages(reader *r)
{
    // A message takes at least 12 bytes (code, flags, line count).
    int32_t m = read_count(r, 12, "bad message count");
    if (r->failed) return nullptr;
    ui_message **table = (ui_message **)calloc((size_t)m + 1, sizeof(ui_message *));
    if (!table) {
        fail(r, "no memory for the message table");
        return nullptr;
    }
    for (int32_t i = 0; i < m && !r->failed; ++i) {
        ui_message *msg = (ui_message *)calloc(1, sizeof(ui_message));
        if (!msg) {
            fail(r, "no memory for a message");
            break;
        }
        table[i] = msg;
        msg->code = read_int(r);
        msg->flags = read_int(r);
        int32_t lines = read_count(r, 4, "bad message line count");
        msg->lines = (char **)calloc((size_t)lines + 1, sizeof(char *));
        if (!msg->lines) {
            fail(r, "no memory for a message");
            break;
        }
        for (int32_t k = 0; k < lines && !r->failed; ++k) {
            char *s = read_string(r);
            msg->lines[k] = s ? s : ui_strdup("");
        }
    }
    return table;
}

} // namespace

extern "C" int ui9130_buffer(const unsigned char *data, size_t size, const char *name)
{
    reader r = {data, size, 0, name ? name : "", 0, {0}};
    ui_menu *tree = nullptr;
    ui_message **table = nullptr;
    int ended = 0;
    while (!r.failed && !ended) {
        if (left(&r) == 0) {
            fail(&r, "file ends before its end mark");
            break;
        }
        int32_t tag = read_int(&r);
        if (r.failed) break;
        switch (tag) {
            case 0: { // the menu tree; a second one replaces the first
                ui_menu *m = new_menu();
                if (!m) {
                    fail(&r, "no memory for a menu");
                    break;
                }
                read_menu(&r, m, 0);
                if (tree) ui9999(&tree);
                tree = m;
                break;
            }
            case 1: { // the message table
                ui_message **t = read_messages(&r);
                ui_free_message_table(table);
                table = t;
                break;
            }
            case 2: // spare: two words
                read_int(&r);
                read_int(&r);
                break;
            case -1: ended = 1; break;
            default: // any other tag is skipped
                break;
        }
    }
    if (r.failed) {
        UIPRINTF("The menu file %s is damaged (%s); it is not used.\n", r.name, r.why);
        if (tree) ui9999(&tree);
        ui_free_message_table(table);
        return 1;
    }
    if (tree) {
        ui_menu *old = XLF_ask_main_menu();
        if (old && old != tree) ui9999(&old);
        XLF_set_main_menu(tree);
    }
    if (table) {
        uifreemema();
        XLF_set_message_ptr(table);
    }
    return 0;
}

extern "C" int ui9130(const char *path)
{
    if (!path) {
        UIPRINTF("The Menu File Name has not been Initialized");
        return 1;
    }
    FILE *f = fopen(path, "rb");
    if (!f) {
        UIPRINTF("Unable to open %s\n", path);
        return 1;
    }
    unsigned char *data = nullptr;
    size_t size = 0, cap = 0;
    int bad = 0;
    for (;;) {
        if (size == cap) {
            size_t grown_cap = cap ? cap * 2 : 65536;
            unsigned char *grown = (unsigned char *)realloc(data, grown_cap);
            if (!grown) {
                bad = 1;
                break;
            }
            data = grown;
            cap = grown_cap;
        }
        size_t n = fread(data + size, 1, cap - size, f);
        size += n;
        if (n == 0) {
            if (ferror(f)) bad = 1;
            break;
        }
    }
    fclose(f);
    if (bad) {
        free(data);
        UIPRINTF("Unable to open %s\n", path);
        return 1;
    }
    int rc = ui9130_buffer(data, size, path);
    free(data);
    return rc;
}
