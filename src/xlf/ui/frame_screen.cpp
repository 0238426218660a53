// The screen-window variant of the menu dialogue: window primitives that dispatch by window
// kind, full-screen forms drawn in sub-windows, and the placeholder screen layer, whose routines
// only report on standard error that they were called.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_common.h"
#include "frame_console.h"
#include "ui_clocale.h"
#include "xlfui_runstate.h"

namespace {

// Returns what fprintf returns, the number of characters written, and open_sub uses this value as
// a window handle.
int called(const char *name) { return std::fprintf(stderr, "Called %s.\n", name); }

// Shared by the text fields: <Ins> toggles it in ui1210, ui1340 reads it, and it therefore lasts
// from one field to the next until ui_screen_start.
bool insert_mode = false;
ui_channel message_channel{}; // message sub-window of the screen kind
ui_channel error_channel{};   // one-line error sub-window
// Tells whether the error sub-window exists. ui1110 opens it once and reuses it; ui1140 and
// ui_screen_close_subwindows clear the flag when they close it.
bool error_open = false;

// A missing channel or window counts as kind 0, for which the primitives below return -1.
int kind_of(const ui_channel *c)
{
    return (c != nullptr && c->window != nullptr) ? c->window->kind : 0;
}
// Kinds for which the window primitives succeed without drawing.
bool console_kind(int k)
{
    return k == UI_KIND_CONSOLE || k == UI_KIND_LOG || k == UI_KIND_CONSOLE2;
}

void open_sub(ui_channel *c, int rows, int columns, int row0, int column0)
{
    if (c->window == nullptr) return;
    // A size of 0 means the rest of the screen. With 24 rows, 80 columns and origin 0, 0 the
    // sub-window gets 22 rows and 79 columns.
    int r = rows != 0 ? rows : ui_ask_screen_rows() - row0 - 2;
    int k = columns != 0 ? columns : ui_ask_screen_columns() - column0 - 1;
    // The placeholder returns the length of its report, 15 for "Called newwin.", so the handle is
    // not 0 and the sub-window counts as open. An old handle in the channel is overwritten here,
    // so close it with ui8010 first.
    intptr_t handle = newwin();
    c->sub = ui_subwindow{r, k, handle};
    c->window->state = handle != 0 ? 1 : 0;
}

// Screen hooks of the output routing: the message window's scroll list, the error line and the
// sub-window of a channel.
void hook_message(int flags, char **scroll) { ui1140(flags, scroll); }
void hook_error(const char *line) { ui1110(line); }
void hook_open(ui_channel *c, int rows, int columns, int row0, int column0)
{
    open_sub(c, rows, columns, row0, column0);
}

} // namespace

extern "C" {

/* ---- Placeholder screen layer ---- */
int initscr(void) { return called("initscr"); }
int newwin(void) { return called("newwin"); }
int addstr(void) { return called("addscr"); }
int delwin(void) { return called("delwin"); }
int endwin(void) { return called("endwin"); }
int initscr32(void) { return called("initscr32"); }
int stdscr(void) { return called("stdscr"); }
int touchwin(void) { return called("touchwin"); }
int wgetch(void) { return called("wgetch"); }
int wstandend(void) { return called("wstandend"); }
int wstandout(void) { return called("wstandout"); }
int wrefresh(void) { return called("wrefresh"); }
int wmove(void) { return called("wmove"); }
int waddstr(void) { return called("waddstr"); }
int werase(void) { return called("werase"); }
int wattron(void) { return called("wattron"); }
int wattroff(void) { return called("wattroff"); }
int w32attron(void) { return called("w32attron"); }
int w32attroff(void) { return called("w32attroff"); }
int mvwaddstr(void) { return called("mvwaddscr"); }

int ui_ask_insert_mode(void) { return insert_mode ? 1 : 0; }

void ui_screen_start(void)
{
    initscr();
    // Static, because its address is handed to XLF_set_screen_hooks and has to stay valid after
    // this function returns.
    static const ui_screen_hooks hooks = {hook_message, hook_error, hook_open};
    XLF_set_screen_hooks(&hooks);
    insert_mode = false;
}

void ui_screen_close_subwindows(void)
{
    // The message sub-window is known to be open by its handle, the error one by its flag.
    if (message_channel.sub.handle != 0) ui8010(&message_channel);
    if (error_open) ui8010(&error_channel);
    error_open = false;
}

/* ---- Window primitives ---- */

int ui8010(ui_channel *c)
{
    // The primitives from here to ui8210 share one pattern: work for the screen kind, 0 for
    // console kinds, and kind - 1 for other kinds, which is -1 when the channel has no window.
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        if (c->sub.handle != 0) delwin();
        // With the handle at 0 a second close does nothing, and ui1140 sees that it has to open
        // the sub-window again.
        c->sub.handle = 0;
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8020(ui_channel *c, int row, int column, const char *text)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        (void)row;
        (void)column;
        // Null and empty text are skipped, so callers may pass optional strings such as a missing
        // title.
        if (text != nullptr && *text != '\0') mvwaddstr();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8040(ui_channel *c, const char *text)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        if (text != nullptr && *text != '\0') waddstr();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8050(ui_channel *c)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        werase();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8060(ui_channel *c, int row, int column)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        wmove();
        return 0;
    }
    if (console_kind(k)) {
        // Console kinds only remember the position, the row in the upper bits and the column in
        // the lower 16: row 3, column 5 is stored as 3 * 65536 + 5 = 196613.
        c->position = (static_cast<intptr_t>(row) << 16) | (column & 0xffff);
        return 0;
    }
    return k - 1;
}

int ui8070(ui_channel *c, const char *format, ...)
{
    // Formats into a local buffer of 300 bytes and hands it to ui8040, whose status is the return
    // value; the text length is not reported.
    char text[300];
    va_list args;
    va_start(args, format);
    ui_vsnprintf_c(text, sizeof text, format, args);
    va_end(args);
    return ui8040(c, text);
}

int ui8080(ui_channel *c)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        wrefresh();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8090(ui_channel *c)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        wstandout();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8095(ui_channel *c)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        wstandend();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8096(ui_channel *c, int)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        wattron();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8097(ui_channel *c, int)
{
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        wattroff();
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui8210(ui_channel *c, int rows, int columns, int row0, int column0)
{
    // Only the screen kind gets a sub-window; for console kinds c->sub keeps its old content while
    // the call still returns 0.
    int k = kind_of(c);
    if (k == UI_KIND_SCREEN) {
        open_sub(c, rows, columns, row0, column0);
        return 0;
    }
    return console_kind(k) ? 0 : k - 1;
}

int ui1010(ui_channel *c, int row, int column, const char *text)
{
    return ui8020(c, row, column, text);
}
int ui1020(ui_channel *c, const char *text) { return ui8040(c, text); }

int ui9070(ui_channel *c, ui_menu *menu)
{
    // The erase comes first, then title and fields, and the refresh last, so that the form appears
    // in one go.
    ui8050(c);
    ui1160(c, menu);
    ui1130(c, menu);
    if (kind_of(c) == UI_KIND_SCREEN) touchwin();
    return ui8080(c);
}

/* ---- Forms ---- */

void ui1160(ui_channel *c, ui_menu *menu)
{
    ui8020(c, 1, 1, menu->title);
    ui8020(c, 2, 1, menu->subtitle);
}

void ui1130(ui_channel *c, ui_menu *menu)
{
    // Draws one row per shown field, starting at row 4. ui1230 passes the same 4 + index to the
    // editor, so both places must change together.
    int n = frame::shown_count(menu);
    for (int i = 0; i < n; ++i) {
        ui_field *f = menu->fields[i];
        char number[16];
        // In a form with ten or more fields the numbers below 10 get a leading blank: " 3. " lines
        // up with "12. ".
        std::snprintf(number, sizeof number, (n >= 10 && i + 1 < 10) ? " %-1d. " : "%-1d. ", i + 1);
        ui8020(c, 4 + i, 1, number);
        ui8020(c, 4 + i, 5, f->label);
        // The value starts one column behind the label, and ui1320 repeats this arithmetic for
        // editing. On 80 columns a label of 10 characters puts the value at column 16 with a width
        // of 62.
        int label = static_cast<int>(std::strlen(f->label));
        int offset = 0;
        std::string v = frame::value_text(f);
        ui1150(c, 4 + i, 5 + label + 1, ui_ask_screen_columns() - label - 3 - 5, v.c_str(), 0,
               &offset, 1);
    }
}

void ui1150(ui_channel *c, int row, int column, int width, const char *text, int cursor,
            int *offset, int redraw)
{
    // Works on a copy, because the protected commas become real ones only for display; the
    // caller's text keeps them.
    std::string s = text != nullptr ? text : "";
    for (char &ch : s)
        if (ch == UI_PROTECTED_COMMA) ch = ',';
    // Keeps one column behind the value free for the right-hand marker. For column 16 in a
    // sub-window of 79 columns the width is at most 62.
    int room = c->sub.columns > 0 ? c->sub.columns - column - 1 : width;
    if (width > room) width = room;
    if (width < 1) width = 1;
    int off = offset != nullptr ? *offset : 0;
    // Scrolls just far enough to show the cursor: with width 10, offset 0 and cursor 12 the offset
    // becomes 3, which shows positions 3 to 12.
    if (cursor < off) off = cursor;
    if (cursor >= off + width) off = cursor - width + 1;
    if (off < 0) off = 0;
    // Handed back even without a redraw, so the next call goes on from the same part of the text.
    if (offset != nullptr) *offset = off;
    if (!redraw) return;
    // Guards substr, which throws when the start lies behind the end of the string.
    std::string visible = off < static_cast<int>(s.size())
                              ? s.substr(static_cast<size_t>(off), static_cast<size_t>(width))
                              : "";
    ui8020(c, row, column, visible.c_str());
    // A highlighted ">" or "<" shows that text is hidden on that side. Otherwise a blank is
    // written, which wipes out a marker from an earlier draw.
    bool left = off > 0;
    bool right = static_cast<int>(s.size()) > off + width;
    if (left) ui8090(c);
    ui8020(c, row, column - 1, left ? ">" : " ");
    if (left) ui8095(c);
    if (right) ui8090(c);
    ui8020(c, row, column + width, right ? "<" : " ");
    if (right) ui8095(c);
    // Done last because the writes above moved the cursor: column 16, cursor 12 and offset 3 give
    // column 25.
    ui8060(c, row, column + cursor - off);
}

int ui1210(ui_channel *c, ui_menu *menu, ui_field *field, int *key)
{
    // Keys that mean the same in each dialogue (scroll list, redraw, insert mode, help) are dealt
    // with here and the loop reads on. Other keys go back as a class, with the exact code in *key.
    for (;;) {
        ui8080(c);
        int k = ui8370();
        // An error line stays until the next key arrives and is then erased, while its sub-window
        // remains open for the next error.
        if (error_open) {
            ui8050(&error_channel);
            ui8080(&error_channel);
        }
        if (key != nullptr) *key = k;
        if (k == UI_K_NONE) continue;
        if (k == UI_K_SFUNC) {
            ui1140(UI_SCROLL, XLF_ask_scroll_list());
            continue;
        }
        if (k == UI_K_REF) {
            // The pickers pass no menu, so for them this key has no effect.
            if (menu != nullptr) ui9070(c, menu);
            continue;
        }
        if (k == UI_K_INS) {
            insert_mode = !insert_mode;
            continue;
        }
        if (k == UI_K_HLPF) {
            // Without a field the key is ignored; a field without help text gets a message
            // instead.
            if (field == nullptr) continue;
            if (field->help == nullptr || field->help[0] == nullptr)
                xlfui_processMessage(XLF_MSG_NO_FIELD_HELP, 1);
            else
                ui8320(field->help);
            continue;
        }
        if (k == UI_K_HLPM) {
            if (menu == nullptr || menu->help == nullptr || menu->help[0] == nullptr)
                xlfui_processMessage(XLF_MSG_NO_MENU_HELP, 1);
            else
                ui8320(menu->help);
            continue;
        }
        // The class lets callers decide on groups of keys. A code that fits none of the tests
        // below falls out of the chain, and the next key is read.
        if (frame::field_key_number(k) > 0 || k == UI_K_PRVF || k == UI_K_NXTF)
            return UI_CLASS_FIELD;
        if (k == UI_K_PRVS || k == UI_K_NXTS || k == UI_K_ALTA || k == UI_K_FCMP)
            return UI_CLASS_MOVE;
        // A range test that relies on the order of the key codes: by the name table of the key
        // layer these are -16 for <CLeft> down to -23 for <SOF>, with the other cursor keys
        // between them.
        if (k <= UI_K_CLEFT && k >= UI_K_SOF) return UI_CLASS_CURSOR;
        if (k == UI_K_RES || k == UI_K_CLR || k == UI_K_DELC) return UI_CLASS_EDIT;
        if (k == UI_K_TERM || k == UI_K_REJ || k == UI_K_MCMP) return UI_CLASS_END;
        if (k >= 32 && k <= 126) return UI_CLASS_CHAR;
    }
}

int ui1340(ui_channel *c, ui_menu *menu, ui_field *field, int row, int column, int width,
           char **text, int max_length, int *key)
{
    // Edits a copy, so the caller's string changes only when a key ends the loop. The second copy
    // is what <Res> brings back.
    std::string s = (text != nullptr && *text != nullptr) ? *text : "";
    std::string original = s;
    // Editing starts behind the value, so that typing extends it.
    int cursor = static_cast<int>(s.size()), offset = 0;
    for (;;) {
        ui1150(c, row, column, width, s.c_str(), cursor, &offset, 1);
        int k = 0;
        int cls = ui1210(c, menu, field, &k);
        if (cls == UI_CLASS_CHAR) {
            // Overwriting does not lengthen the text, so the limit concerns only inserting and
            // appending. With a limit of 5 and "abcde", typing at position 2 replaces the c, but
            // in insert mode it gives a message. A limit of 0 means none.
            bool overwrite = !insert_mode && cursor < static_cast<int>(s.size());
            if (!overwrite && max_length > 0 && static_cast<int>(s.size()) >= max_length) {
                xlfui_processMessage(XLF_MSG_MAXIMUM_REACHED, 1);
                continue;
            }
            if (overwrite)
                s[static_cast<size_t>(cursor)] = static_cast<char>(k);
            else
                s.insert(s.begin() + cursor, static_cast<char>(k));
            ++cursor;
            continue;
        }
        if (k == UI_K_DELC) {
            // Erases the character before the cursor and moves the cursor back with it; at
            // position 0 nothing happens.
            if (cursor > 0) s.erase(static_cast<size_t>(--cursor), 1);
            continue;
        }
        if (k == UI_K_CLR) {
            s.clear();
            cursor = 0;
            continue;
        }
        if (k == UI_K_RES) {
            s = original;
            cursor = 0;
            continue;
        }
        if (k == UI_K_CLEFT) {
            if (cursor == 0)
                xlfui_processMessage(XLF_MSG_AT_START, 1);
            else
                --cursor;
            continue;
        }
        if (k == UI_K_CRIGHT) {
            if (cursor >= static_cast<int>(s.size()))
                xlfui_processMessage(XLF_MSG_CANNOT_MOVE, 1);
            else
                ++cursor;
            continue;
        }
        if (k == UI_K_SOL || k == UI_K_SOF) {
            cursor = 0;
            continue;
        }
        if (k == UI_K_EOL || k == UI_K_EOF) {
            cursor = static_cast<int>(s.size());
            continue;
        }
        // Reached by any key not handled above, among them field keys, up and down, and <Rej>. The
        // edited text is stored each time and the caller judges by the key whether to use it.
        // *text is freed, so it must be null or come from malloc.
        if (text != nullptr) {
            std::free(*text);
            *text = ui_strdup(s.c_str());
        }
        if (key != nullptr) *key = k;
        return k;
    }
}

int ui1310(ui_channel *c, const char *label, char **options, int32_t **chosen, int max)
{
    // The picker gathers the choice in pick.picked, and *chosen is written only after the loop.
    frame::Picker pick(options, chosen != nullptr ? *chosen : nullptr, max,
                       ui_ask_screen_rows() - 6);
    // Leaves before the sub-window is opened, so nothing has to be closed.
    if (pick.n == 0) {
        xlfui_processMessage(XLF_MSG_NOTHING_TO_CHOOSE, 1);
        return UI_K_REJ;
    }
    // A channel of its own on the same window, so that opening the list does not overwrite the
    // sub-window stored in c.
    ui_channel win{};
    win.window = c->window;
    ui8210(&win, 0, 0, 0, 0);
    // The result when an entry picked by its field key ends the dialogue; an end key replaces it
    // below.
    int result = UI_K_MCMP;
    for (;;) {
        xlfui_processMessage(XLF_MSG_PICKER_KEYS, 1);
        ui8050(&win);
        ui8020(&win, 1, 1, label);
        for (int i = 0; i < pick.on_page(); ++i) {
            int e = pick.first() + i;
            char buf[256];
            // Two numbers are shown: the place in the whole list and the key for this page. If the
            // page starts at index 12, its third line reads "15." and "(K3)".
            std::snprintf(buf, sizeof buf, "%d.", e + 1);
            ui8020(&win, 3 + i, 1, buf);
            if (pick.is_chosen(e)) ui8020(&win, 3 + i, 10, "->");
            std::snprintf(buf, sizeof buf, "(K%d) %s", i + 1, pick.text(options, e));
            ui8020(&win, 3 + i, 13, buf);
        }
        int k = 0;
        int cls = ui1210(&win, nullptr, nullptr, &k);
        // A negative entry means that the key has no line on this page, and the loop goes on. When
        // act returns true the dialogue is finished.
        if (int num = frame::field_key_number(k); num > 0) {
            int entry = pick.entry_for_key(num, ui1110);
            if (entry >= 0 && pick.act(entry, ui1110)) break;
        } else if (pick.turn(k)) {
            continue;
        } else if (k == UI_K_ALTA) {
            // The ranges dialogue gets the current choice as a temporary list, and what it leaves
            // there becomes the new choice.
            int32_t *work = nullptr;
            frame::store_chosen(&work, pick.picked);
            ui1330(&win, options, pick.n, &work, max);
            pick.picked = frame::chosen_list(work);
            std::free(work);
        } else if (cls == UI_CLASS_END) {
            result = k;
            break;
        }
    }
    ui8010(&win);
    // A single choice with nothing picked leaves the old list as it is. In other cases the list is
    // stored whichever key ended the loop.
    if (chosen != nullptr && !(pick.single && pick.picked.empty()))
        frame::store_chosen(chosen, pick.picked);
    return result;
}

int ui1220(ui_channel *c, const char *label, char **options, int32_t *chosen)
{
    int32_t *work = nullptr;
    // Wraps the single index in a list for ui1310 and takes its first entry back. A null pointer
    // or a negative first entry leaves the caller's value unchanged.
    frame::store_chosen(&work, {chosen != nullptr ? *chosen : 0});
    int r = ui1310(c, label, options, &work, -1);
    if (work != nullptr && work[0] >= 0 && chosen != nullptr) *chosen = work[0];
    std::free(work);
    return r;
}

int ui1330(ui_channel *c, char **options, int count, int32_t **chosen, int max)
{
    (void)c;
    (void)options;
    // The built-in ranges menu: one string field of at most 50 characters.
    int flags = 0;
    char *title = ui4090(XLF_MSG_RANGES_TITLE, &flags);
    char *label = ui4090(XLF_MSG_RANGES_PROMPT, &flags);
    ui_menu *ranges = ui_menu_create(title != nullptr ? title : "", "", 1);
    std::free(title);
    int r = UI_K_REJ;
    if (ranges != nullptr) {
        ui_field *f =
            ui_menu_add_field(ranges, UI_FIELD_STRING, label != nullptr ? label : "", nullptr);
        if (f != nullptr) static_cast<ui_string_value *>(f->value)->max_length = 50;
        // The menu is run in two steps, first <Init> and then <Inter>; the result of the second
        // one counts.
        ui0000(UI_K_INIT, ranges, nullptr);
        r = ui0000(UI_K_INTER, ranges, nullptr);
        // After <Rej> the caller's list stays untouched. Otherwise the ranges are applied to a
        // copy, with count as the number of entries, before the list is stored.
        if (r != UI_K_REJ && f != nullptr) {
            std::vector<int> picked = frame::chosen_list(chosen != nullptr ? *chosen : nullptr);
            frame::apply_ranges(static_cast<ui_string_value *>(f->value)->text, count, picked, max,
                                ui1110);
            if (chosen != nullptr) frame::store_chosen(chosen, picked);
        }
        // Has to come after the field's text was used, since f belongs to this menu.
        ui9999(&ranges);
    }
    std::free(label);
    return r;
}

int ui1390(ui_channel *c, const char *label, ui_menucall_value *call)
{
    // A missing call or list is refused silently, while a list that exists but is empty also gives
    // a message.
    if (call == nullptr || call->first_list == nullptr || call->first_list[0] == nullptr) {
        if (call != nullptr && call->first_list != nullptr)
            xlfui_processMessage(XLF_MSG_NOTHING_TO_CHOOSE, 1);
        return UI_K_REJ;
    }
    int n = ui_list_count(call->first_list);
    // The loop below reads second[e] for each entry of the first list, so the second one has to
    // exist with n places.
    if (frame::ensure_second_list(call, n) == nullptr) return UI_K_REJ;
    // An entry takes four rows: its two captions and the value under each. On 24 rows (24 - 4) / 4
    // = 5 entries fit, the last one on rows 19 to 22.
    int per_page = (ui_ask_screen_rows() - 4) / 4;
    int page = 0;
    for (;;) {
        // Looked up anew in each round, so a list replaced while an entry ran is the one drawn.
        char **second = call->second != nullptr ? *call->second : call->own_second;
        ui8050(c);
        ui8020(c, 1, 1, label);
        int first = page * per_page;
        for (int i = 0; i < per_page && first + i < n; ++i) {
            int e = first + i;
            ui8020(c, 3 + 4 * i, 9, call->first_text);
            ui8020(c, 4 + 4 * i, 11, call->first_list[e]);
            ui8020(c, 5 + 4 * i, 9, call->second_text);
            ui8020(c, 6 + 4 * i, 11, second[e]);
        }
        int k = 0;
        int cls = ui1210(c, nullptr, nullptr, &k);
        if (int num = frame::field_key_number(k); num > 0) {
            // The key counts within the page: on the second page of 5, key 3 means index 5 + 3 - 1
            // = 7. The second test catches places beyond a short last page.
            if (num > per_page || first + num - 1 >= n)
                xlfui_processMessage(XLF_MSG_NO_SUCH_KEY, 1);
            else
                frame::run_menucall_entry(call, first + num - 1);
        } else if (k == UI_K_PRVS) {
            if (page > 0) --page;
        } else if (k == UI_K_NXTS) {
            if (first + per_page < n) ++page;
        } else if (cls == UI_CLASS_END) {
            return k;
        }
    }
}

int ui1320(ui_channel *c, ui_menu *menu, ui_field *field, int row, int result, ui_kept_list *kept)
{
    // Indexed by field type, with 0 for types without a hint, so a new type needs a place here and
    // a wider range in the test below.
    static const int hints[] = {0,
                                XLF_MSG_STRING_FIELD_HINT,
                                XLF_MSG_LIST_FIELD_HINT,
                                0,
                                0,
                                XLF_MSG_CHOOSE_FIELD_HINT,
                                XLF_MSG_SELECT_FIELD_HINT,
                                XLF_MSG_MENU_FIELD_HINT,
                                XLF_MSG_ACTION_FIELD_HINT,
                                0,
                                XLF_MSG_MENU_FIELD_HINT};
    int type = field->type;
    if (type >= 1 && type <= 10 && hints[type] != 0) {
        if (type == UI_FIELD_CHOOSE) xlfui_processMessage(XLF_MSG_ENTER_VALUE, 1);
        if (type == UI_FIELD_SELECT) xlfui_processMessage(XLF_MSG_CHOOSE_VALUES, 1);
        xlfui_processMessage(hints[type], 1);
    }
    // The same layout as in ui1130, so that the editor works exactly over the drawn value.
    int label = static_cast<int>(std::strlen(field->label));
    int column = 5 + label + 1;
    int width = ui_ask_screen_columns() - label - 3 - 5;
    int r = result;
    int key = 0;
    switch (type) {
        case UI_FIELD_STRING:
        case UI_FIELD_INTEGER:
        case UI_FIELD_REAL: {
            int max_length = type == UI_FIELD_STRING
                                 ? static_cast<ui_string_value *>(field->value)->max_length
                                 : 0;
            char *text = ui9010(field);
            // Repeats until ui9040 accepts the text. Its codes 1 to 4 refuse it and choose one of
            // the four messages behind XLF_MSG_CANNOT_MOVE; the typed text is kept for correction.
            // <Rej> and <Term> get out even with a refused text.
            for (;;) {
                key = ui1340(c, menu, field, row, column, width, &text, max_length, &key);
                int position = 0;
                int rc = ui9040(text != nullptr ? text : "", field, &position);
                if (rc >= 1 && rc <= 4 && key != UI_K_REJ && key != UI_K_TERM) {
                    xlfui_processMessage(XLF_MSG_CANNOT_MOVE + rc, 1);
                    continue;
                }
                break;
            }
            std::free(text);
            r = key;
            break;
        }
        case UI_FIELD_LIST: {
            auto *lv = static_cast<ui_list_value *>(field->value);
            std::vector<std::string> entries;
            // Each round edits one new line on the same row. Only <FCmp> with some text adds it
            // and asks for the next; an empty line or another key ends the input.
            for (int line = 1;; ++line) {
                if (lv->max_entries > 0 && static_cast<int>(entries.size()) >= lv->max_entries) {
                    xlfui_processMessage(XLF_MSG_MAXIMUM_REACHED, 1);
                    break;
                }
                char prompt[64];
                std::snprintf(prompt, sizeof prompt, "%s %d", "Enter Line", line);
                ui0400(UI_INTERACTIVE, prompt);
                char *text = nullptr;
                int width72 = width < 72 ? width : 72;
                key =
                    ui1340(c, menu, field, row, column, width72, &text, lv->max_entry_length, &key);
                std::string t = text != nullptr ? text : "";
                std::free(text);
                if (key == UI_K_FCMP && !t.empty()) {
                    entries.push_back(t);
                    continue;
                }
                break;
            }
            // The lines entered replace the old list as a whole, unless the input was given up.
            // The extra place from calloc is the null that ends the list, and the old entries are
            // released only once the new array exists.
            if (key != UI_K_REJ && key != UI_K_TERM) {
                auto **list = static_cast<char **>(std::calloc(entries.size() + 1, sizeof(char *)));
                if (list != nullptr) {
                    for (size_t i = 0; i < entries.size(); ++i)
                        list[i] = ui_strdup(entries[i].c_str());
                    ui0455(&lv->entries);
                    lv->entries = list;
                }
            }
            r = key;
            break;
        }
        case UI_FIELD_CHOOSE: {
            auto *cv = static_cast<ui_choose_value *>(field->value);
            int n = ui_list_count(cv->options);
            // Left and right step through the options and wrap round: with 3 options, left from
            // index 0 gives (0 + 3 - 1) % 3 = 2. <AltA> opens the picker instead, and other
            // non-character keys leave the field.
            for (;;) {
                int offset = 0;
                ui1150(c, row, column, width, n > 0 ? cv->options[cv->chosen] : "", 0, &offset, 1);
                int cls = ui1210(c, menu, field, &key);
                if (key == UI_K_CLEFT && n > 0)
                    cv->chosen = (cv->chosen + n - 1) % n;
                else if (key == UI_K_CRIGHT && n > 0)
                    cv->chosen = (cv->chosen + 1) % n;
                else if (key == UI_K_ALTA)
                    ui1220(c, field->label, cv->options, &cv->chosen);
                else if (cls == UI_CLASS_CHAR || key == UI_K_DELC)
                    xlfui_processMessage(XLF_MSG_NOT_TYPED_INTO, 1);
                else
                    break;
            }
            r = key;
            break;
        }
        default: {
            // A field reached by its field key arrives with <FCmp> as result and is opened at
            // once, without waiting for another key.
            int cls = result == UI_K_FCMP ? UI_CLASS_MOVE : ui1210(c, menu, field, &key);
            if (result == UI_K_FCMP) key = UI_K_FCMP;
            while (cls == UI_CLASS_CHAR || key == UI_K_DELC) {
                xlfui_processMessage(XLF_MSG_NOT_TYPED_INTO, 1);
                cls = ui1210(c, menu, field, &key);
            }
            r = key;
            // Only <FCmp> opens what lies behind the field, and the result then comes from there.
            // An action field without a function keeps <FCmp>, so the form moves on.
            if (key == UI_K_FCMP) {
                if (type == UI_FIELD_SUBMENU) {
                    auto *sv = static_cast<ui_submenu_value *>(field->value);
                    r = ui8230(sv->menu, &sv->text, kept);
                } else if (type == UI_FIELD_ACTION) {
                    auto *av = static_cast<ui_action_value *>(field->value);
                    if (av->action != nullptr) r = av->action(key, &av->text);
                } else if (type == UI_FIELD_MENUCALL) {
                    r = ui1390(c, field->label, static_cast<ui_menucall_value *>(field->value));
                } else if (type == UI_FIELD_SELECT) {
                    auto *sv = static_cast<ui_select_value *>(field->value);
                    r = ui1310(c, field->label, sv->options, &sv->chosen, sv->max);
                }
            }
            break;
        }
    }
    // Ending an inner dialogue must not end this form as well: <Rej> and <MCmp> become <SFld>, for
    // which ui1230 stays on the field, and <Term> becomes <STerm>.
    if (r == UI_K_TERM)
        r = UI_K_STERM;
    else if (r == UI_K_REJ || r == UI_K_MCMP)
        r = UI_K_SFLD;
    // The field's own function has the last word on the result. It gets the address of the text
    // for submenu and action fields, null for others.
    if (field->item != nullptr) {
        void *holder = nullptr;
        if (type == UI_FIELD_SUBMENU) holder = &static_cast<ui_submenu_value *>(field->value)->text;
        if (type == UI_FIELD_ACTION) holder = &static_cast<ui_action_value *>(field->value)->text;
        r = field->item(r, holder);
    }
    // The field may have drawn its own list or menu over the form, so the form is drawn again
    // before returning.
    ui9070(c, menu);
    return r;
}

int ui1230(ui_channel *c, ui_menu *menu, ui_kept_list *kept)
{
    int shown = frame::shown_count(menu);
    if (shown == 0) return UI_K_MCMP;
    int current = 0;
    // Carries <FCmp> into a single ui1320 call, so a field chosen by its key opens directly; it is
    // reset right after that call.
    int enter = 0;
    for (;;) {
        ui_field *f = menu->fields[current];
        int r = ui1320(c, menu, f, 4 + current, enter, kept);
        enter = 0;
        // A field turns <Rej> into "stay on the field"; once the console has no input left the
        // form ends instead of asking again for ever.
        if (ui_key_input_ended()) return UI_K_REJ;
        int num = frame::field_key_number(r);
        // Field keys count from 1 and the array from 0, so key 3 selects index 2. A key beyond the
        // shown fields gives a message and the current field is entered again.
        if (num > 0) {
            if (num > shown) {
                xlfui_processMessage(XLF_MSG_NO_SUCH_KEY, 1);
            } else {
                current = num - 1;
                enter = UI_K_FCMP;
            }
            continue;
        }
        switch (r) {
            case UI_K_NXTF:
            // Moving wraps round at both ends: with 5 fields index 4 goes on to 0, and backwards 0
            // goes to (0 + 5 - 1) % 5 = 4.
            case UI_K_CDWN: current = (current + 1) % shown; break;
            case UI_K_PRVF:
            case UI_K_CUP: current = (current + shown - 1) % shown; break;
            case UI_K_FCMP:
                // <FCmp> on the last field completes the form. Submenu and action fields are
                // excepted, since there it follows from opening them, and the form wraps to its
                // first field.
                if (current == shown - 1 && f->type != UI_FIELD_SUBMENU &&
                    f->type != UI_FIELD_ACTION)
                    return UI_K_MCMP;
                current = (current + 1) % shown;
                break;
            case UI_K_LEAVE_ALL:
            case UI_K_STERM:
            case UI_K_SFUNC:
            case UI_K_TERM:
            case UI_K_REJ:
            case UI_K_MCMP: return r;
            // <SFld> ends up here, which leaves the current field unchanged for the next round.
            default: break;
        }
    }
}

int ui1120(char **help)
{
    ui_channel h{};
    h.window = XLF_ask_ui_window(UI_WIN_HELP);
    ui8210(&h, ui_ask_screen_rows() - 2, 80, 0, 0);
    int n = ui_list_count(help);
    // Equal to the height of the sub-window opened above, so the lines drawn just fill it.
    int page = ui_ask_screen_rows() - 2;
    int top = 0;
    int k = 0;
    for (;;) {
        ui8050(&h);
        for (int i = top; i < n && i < top + page; ++i) ui8020(&h, i - top, 0, help[i]);
        ui8080(&h);
        xlfui_processMessage(XLF_MSG_HELP_PAGER_KEYS, 1);
        // Four keys close the help, and the one pressed is returned. Others go to page_top, which
        // may move the first line before the redraw.
        k = ui8370();
        if (k == UI_K_MCMP || k == UI_K_FCMP || k == UI_K_REJ || k == UI_K_TERM) break;
        frame::page_top(k, n, page, &top);
    }
    ui8010(&h);
    return k;
}

void ui1110(const char *line)
{
    error_channel.window = XLF_ask_ui_window(UI_WIN_ERROR);
    // Opened on the first error and then reused. On 24 rows the line is row 22, below the 21 rows
    // of the message sub-window.
    if (!error_open) {
        ui8210(&error_channel, 1, 80, ui_ask_screen_rows() - 2, 0);
        error_open = true;
    }
    ui8050(&error_channel);
    ui8090(&error_channel);
    ui8020(&error_channel, 0, 0, line);
    ui8095(&error_channel);
    ui8080(&error_channel);
}

void ui1140(int flags, char **scroll)
{
    message_channel.window = XLF_ask_ui_window(UI_WIN_MESSAGE);
    int rows = ui_ask_screen_rows() - 3;
    // Opening the message sub-window first closes the error line and clears its flag, so the next
    // ui1110 opens a new one.
    if (message_channel.sub.handle == 0) {
        if (error_open) {
            ui8010(&error_channel);
            error_open = false;
        }
        ui8210(&message_channel, rows, 0, 0, 0);
    }
    int n = ui_list_count(scroll);
    // Starts with the newest lines: 50 entries on 21 rows give a top of 29, which shows indexes 29
    // to 49.
    int top = n > rows ? n - rows : 0;
    // Captures by reference, so each call uses the top that the key loop has just set.
    auto draw = [&]() {
        ui8050(&message_channel);
        for (int i = top; i < n && i < top + rows; ++i)
            ui8020(&message_channel, i - top, 0, scroll[i]);
        ui8080(&message_channel);
    };
    draw();
    // Without UI_SCROLL the list is only shown, and the sub-window stays open for the next
    // message.
    if (!(flags & UI_SCROLL)) return;
    xlfui_processMessage(XLF_MSG_HELP_PAGER_KEYS, 1);
    for (;;) {
        int k = ui8370();
        // The largest useful top, which keeps the last page full. Paging moves by rows - 1, so one
        // line stays in view: from 29 with 21 rows <PrvS> goes to 9, and once more to 0.
        int last = n > rows ? n - rows : 0;
        if (k == UI_K_MCMP || k == UI_K_FCMP || k == UI_K_REJ || k == UI_K_TERM) break;
        if (k == UI_K_PRVS)
            top = top - (rows - 1) > 0 ? top - (rows - 1) : 0;
        else if (k == UI_K_NXTS)
            top = top + (rows - 1) < last ? top + (rows - 1) : last;
        else if (k == UI_K_SOF)
            top = 0;
        else if (k == UI_K_EOF)
            top = last;
        else if (k == UI_K_CUP)
            top = top > 0 ? top - 1 : 0;
        else if (k == UI_K_CDWN)
            top = top < last ? top + 1 : last;
        else
            continue;
        draw();
    }
    // Within the dialogue the sub-window is closed so that the form can be used again; outside it
    // stays open and later calls draw into it.
    if (XLF_ask_in_ui()) ui8010(&message_channel);
}

} // extern "C"
