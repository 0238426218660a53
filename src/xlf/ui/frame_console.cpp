// Console start and shutdown, the set-up walk, running a menu with its kept channels, the
// output routing of the dialogue by window kind, and the debugging aids.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "frame_console.h"
#include "frame_settings.h"
#include "im_actions.h"
#include "ui_clocale.h"
#include "winsys/winsys.h"
#include "xlf_paths.h"
#include "xlfui_runstate.h"

namespace {

// Starts and ends the text console, runs menus as dialogues and sends their output to screen
// windows or plain console lines. ui0001 makes the windows, picks their kind from the terminal
// type, initialises the main menu and then applies a definition file; ui0009 takes all this down
// again. ui0000 is the entry for a menu: it either walks it with UI_K_INIT or lets ui8230 show it
// and read keys until a result ends it. The ui83xx and ui8220 routines choose by window kind
// between the ui1xxx screen versions and the ui2xxx console versions. Window kinds and the list of
// kept channels are the state that ties these steps together.
const int kAllBits = 0x7fff;
const int kRows = 20;
const int kColumns = 79;

// The second display window: made with the others, used by nothing but freed with them.
ui_window *display_two = nullptr;
// Set when ui8380 has switched the keypad, so that ui0009 switches it back only in that case.
bool keypad_sent = false;

// The log window is left out because it keeps its own kind, UI_KIND_LOG, whatever the terminal.
const int kScreenSideWindows[] = {UI_WIN_ERROR, UI_WIN_HELP, UI_WIN_MESSAGE, UI_WIN_DISPLAY};
const int kAllWindows[] = {UI_WIN_ERROR, UI_WIN_HELP, UI_WIN_MESSAGE, UI_WIN_DISPLAY, UI_WIN_LOG};

// A missing window counts as a console, so output still has a route.
int kind_of(const ui_window *w) { return w != nullptr ? w->kind : UI_KIND_CONSOLE; }

void free_windows()
{
    for (int id : kAllWindows) {
        ui_window *w = XLF_ask_ui_window(id);
        // The slot is cleared before the window is freed, and for the log the channel is reset
        // too, so neither keeps a pointer to freed memory.
        XLF_set_ui_window(id, nullptr);
        if (id == UI_WIN_LOG) XLF_set_log_dsp(nullptr, 0, ui_subwindow{0, 0, 0});
        std::free(w);
    }
    std::free(display_two);
    display_two = nullptr;
}

void make_windows()
{
    // Frees the windows of an earlier start first, so a second start does not leak them.
    free_windows();
    XLF_set_ui_window(UI_WIN_ERROR,
                      ui0010(UI_KIND_CONSOLE, UI_WIN_ERROR, kAllBits & ~UI_PREFIX, "error"));
    XLF_set_ui_window(UI_WIN_HELP, ui0010(UI_KIND_CONSOLE, UI_WIN_HELP, kAllBits, "help"));
    XLF_set_ui_window(UI_WIN_MESSAGE, ui0010(UI_KIND_CONSOLE, UI_WIN_MESSAGE, kAllBits, "message"));
    XLF_set_ui_window(UI_WIN_DISPLAY, ui0010(UI_KIND_CONSOLE, UI_WIN_DISPLAY, kAllBits, "display"));
    display_two = ui0010(UI_KIND_CONSOLE, UI_WIN_DISPLAY, kAllBits, "display");
    XLF_set_log_dsp(ui0010(UI_KIND_LOG, UI_WIN_LOG, kAllBits, "log"), 0, ui_subwindow{0, 0, 0});
}

void set_screen_kind(int kind)
{
    for (int id : kScreenSideWindows)
        if (ui_window *w = XLF_ask_ui_window(id)) w->kind = kind;
    if (display_two != nullptr) display_two->kind = kind;
}

// Reads a definition file and applies it to the main menu: 0 when read.
int read_and_apply(const char *path, int report)
{
    ui_def_pair ***holder = ui_def_list_holder();
    int r = ui5040(holder, path, report);
    // Values reach the main menu only after a successful read. The list stays in the holder until
    // ui0009 frees it.
    if (r == 0) ui5050(holder, XLF_ask_main_menu());
    return r;
}

// Closes the channels in reverse order of opening. Without free_them the entries and the count
// stay, so ui0000 can still release the memory at the end.
void close_kept(ui_kept_list *kept, bool free_them)
{
    for (int i = kept->count - 1; i >= 0; --i) {
        ui8010(kept->channels[i]);
        if (free_them) {
            std::free(kept->channels[i]);
            kept->channels[i] = nullptr;
        }
    }
    if (free_them) kept->count = 0;
}

// Only sub-menu and action fields have a text slot of their own; other types give NULL, which
// their item callback receives during set-up.
void *text_holder(ui_field *f)
{
    if (f->value == nullptr) return nullptr;
    if (f->type == UI_FIELD_SUBMENU) return &static_cast<ui_submenu_value *>(f->value)->text;
    if (f->type == UI_FIELD_ACTION) return &static_cast<ui_action_value *>(f->value)->text;
    return nullptr;
}

} // namespace

extern "C" void ui_screen_start(void);
extern "C" void ui_screen_close_subwindows(void);

extern "C" {

int ui_ask_screen_rows(void) { return kRows; }
int ui_ask_screen_columns(void) { return kColumns; }

void ui9510(void) {}
void ui9530(void) {}

void ui8380(void)
{
    ui9530();
    int type = XLF_ask_terminal_type();
    // The sequence is written only to a real terminal, so redirected output gets no control
    // characters.
    if ((type == 1 || type == 2) && isatty(STDOUT_FILENO) == 1) {
        std::fputs("\033[1l\033=", stdout);
        std::fflush(stdout);
        keypad_sent = true;
    }
}

int ui0001(const char *definition_file, const char *home)
{
    // The windows come first because the later steps set their kind and may report messages.
    make_windows();
    ui0020();
    ui0410();
    ui_key_reset();

    // Only process mode 1 asks for the terminal type; other modes take 6, plain console lines.
    int type = XLF_ask_process_mode() == 1 ? ui_ask_terminal_type() : 6;
    XLF_set_terminal_type(type);
    switch (type) {
        case 1:
        case 2:
            // VT terminals keep their key table but show their menus in console lines.
            set_screen_kind(UI_KIND_CONSOLE);
            break;
        case 4:
        case 5:
            set_screen_kind(UI_KIND_SCREEN);
            ui_screen_start();
            if (type == 5 && isatty(STDOUT_FILENO) == 1) {
                std::fputs("\033[H\033[2J", stdout);
                std::fflush(stdout);
            }
            break;
        case 3:
        case 6: set_screen_kind(UI_KIND_CONSOLE); break;
        default:
            xlfui_processMessage(XLF_MSG_UNKNOWN_TERMINAL, 0);
            set_screen_kind(UI_KIND_CONSOLE);
            break;
    }

    ui8380();
    // Set-up runs before the definition file is read, so values from the file are applied over
    // what the set-up callbacks stored.
    ui0000(UI_K_INIT, XLF_ask_main_menu(), nullptr);

    if (definition_file != nullptr && *definition_file != '\0') {
        int r = 1;
        // A file under home is first looked for by its bare name in the current directory, without
        // a report. With home "/opt/xlf", "/opt/xlf/a.def" tries "a.def" first. The pointer
        // comparison is false for a name without a directory part, which goes straight to the full
        // read.
        if (home != nullptr && *home != '\0' && xlf_path_leaf(definition_file) != definition_file &&
            std::strstr(definition_file, home) != nullptr)
            r = read_and_apply(xlf_path_leaf(definition_file), 0);
        if (r != 0) r = read_and_apply(definition_file, 1);
        // In process mode 1 a file that cannot be read does not stop the start; other modes return
        // the read error and skip the log step.
        if (r != 0 && XLF_ask_process_mode() != 1) return r;
    }

    ui_channel log{};
    XLF_ask_log_dsp(&log);
    if (log.window != nullptr) ui8360(&log, 0, 0, 0, 0);
    return 0;
}

void ui0009(void)
{
    ui_window *display = XLF_ask_ui_window(UI_WIN_DISPLAY);
    // The display window still has to exist here, since its kind tells whether curses needs
    // ending. The terminal is restored before menus and windows are freed.
    if (display != nullptr && display->kind == UI_KIND_SCREEN) endwin();
    if (keypad_sent && isatty(STDOUT_FILENO) == 1) {
        std::fputs("\033>", stdout); // keypad back to numeric mode
        std::fflush(stdout);
    }
    keypad_sent = false;
    ui9510();
    ui_menu *menu = XLF_ask_main_menu();
    if (menu != nullptr) {
        // The menu is unshaped while it still exists, then freed, and the main-menu pointer is
        // cleared so nothing reaches the freed menu.
        im_unshape_main_menu(menu);
        ui9999(&menu);
        XLF_set_main_menu(nullptr);
    }
    if (FILE *f = XLF_ask_log_file()) {
        std::fclose(f);
        XLF_set_log_file(nullptr);
    }
    free_windows();
    XLF_set_screen_hooks(nullptr);
    UIPRINTF_END();
    ui0410();
    uifreemema();
    ui_def_list_free(ui_def_list_holder());
    im_free_input_file_list();
}

// Walks the menu depth first: sub-menus are set up before the menu's own callback runs. Results
// from below are dropped, so the caller sees only this menu's callback result, or UI_K_MCMP
// without one.
int ui9020(ui_menu *menu, void *value)
{
    if (menu == nullptr) return UI_K_MCMP;
    for (ui_field **fp = menu->fields; fp != nullptr && *fp != nullptr; ++fp) {
        ui_field *f = *fp;
        if (f->type == UI_FIELD_SUBMENU && f->value != nullptr) {
            auto *sv = static_cast<ui_submenu_value *>(f->value);
            ui9020(sv->menu, &sv->text);
        } else if (f->type == UI_FIELD_ACTION && f->value != nullptr) {
            auto *av = static_cast<ui_action_value *>(f->value);
            if (av->action != nullptr) av->action(UI_K_INIT, &av->text);
        }
        if (f->item != nullptr) f->item(UI_K_INIT, text_holder(f));
    }
    if (menu->callback != nullptr) return menu->callback(UI_K_INIT, value);
    return UI_K_MCMP;
}

int ui0000(int key, ui_menu *menu, void *value)
{
    ui_menu *before = XLF_ask_main_menu();
    if (key == UI_K_INIT) {
        // The menu is the main menu during its set-up, so callbacks that ask for it get this one.
        // The previous one returns afterwards; if there was none, this menu stays.
        XLF_set_main_menu(menu);
        int r = ui9020(menu, value);
        if (before != nullptr) XLF_set_main_menu(before);
        return r;
    }
    // Nested menus may leave their channels in this list; they are closed and freed together once
    // the whole dialogue is over.
    ui_kept_list kept{};
    int r = ui8230(menu, value, &kept);
    ui_screen_close_subwindows();
    close_kept(&kept, true);
    if (before != nullptr) XLF_set_main_menu(before);
    return r;
}

int ui8230(ui_menu *menu, void *value, ui_kept_list *kept)
{
    if (menu == nullptr) return UI_K_REJ;
    auto *channel = static_cast<ui_channel *>(std::calloc(1, sizeof(ui_channel)));
    if (channel == nullptr) return UI_K_REJ;
    channel->window = XLF_ask_ui_window(UI_WIN_DISPLAY);
    if (kind_of(channel->window) == UI_KIND_SCREEN) ui8210(channel, 0, 0, 0, 0);
    int r;
    for (;;) {
        // Channels kept from the previous pass are closed before the menu is drawn again. They
        // stay listed, because ui0000 frees them later.
        if (kept != nullptr) close_kept(kept, false);
        ui8350(channel, menu);
        ui8330(channel, menu);
        r = ui8220(channel, menu, kept);
        ui8050(channel);
        if (r == UI_K_LEAVE_ALL || r == UI_K_REJ || r == UI_K_MCMP) break;
        // Without input the menu is never shown again: every menu is left.
        if (ui_key_input_ended()) {
            r = UI_K_REJ;
            break;
        }
        // A terminating key leaves only a menu whose terminal field is 0; otherwise the loop shows
        // the menu again, as it does for other results.
        if ((r == UI_K_STERM || r == UI_K_TERM) && menu->terminal == 0) break;
    }
    // The callback may change the result, so it runs before the decision below on keeping the
    // channel.
    if (menu->callback != nullptr) r = menu->callback(r, value);
    // A rejected or completed menu gives up its channel at once, as does one without a list or
    // with a full one. Otherwise the list takes over ownership.
    if (r == UI_K_REJ || r == UI_K_MCMP || kept == nullptr || kept->count >= UI_KEPT_MAX) {
        ui8010(channel);
        std::free(channel);
    } else {
        kept->channels[kept->count++] = channel;
    }
    return r;
}

/* ---- Output routing by window kind ---- */

void ui4610(ui_menu *menu)
{
    char *t = ui_strdup(menu->title);
    char *s = ui_strdup(menu->subtitle);
    char line[1024];
    // Titles longer than the buffer are cut by snprintf.
    std::snprintf(line, sizeof line, "%s ", t != nullptr ? t : "");
    ui0400(UI_PROMPT, line);
    std::snprintf(line, sizeof line, "%s ", s != nullptr ? s : "");
    ui0400(UI_PROMPT, line);
    ui0400(UI_PROMPT, "");
    std::free(t);
    std::free(s);
}

void ui4600(ui_menu *menu)
{
    for (int i = 0; menu->fields != nullptr && menu->fields[i] != nullptr; ++i) {
        ui_field *f = menu->fields[i];
        // Stops at the first empty label, the same rule as frame::shown_count, so the numbers
        // match the fields shown.
        if (f->label == nullptr || f->label[0] == '\0') break;
        char *v = ui9010(f);
        for (char *p = v; p != nullptr && *p != '\0'; ++p)
            if (*p == UI_PROTECTED_COMMA) *p = ',';
        // The 32 extra bytes cover the number (up to 10 digits), the 6 characters of punctuation
        // and blanks, and the ending zero, 17 in all.
        size_t n = std::strlen(f->label) + (v != nullptr ? std::strlen(v) : 0) + 32;
        char *line = static_cast<char *>(std::malloc(n));
        if (line != nullptr) {
            std::snprintf(line, n, "%d. %s : %s ", i + 1, f->label, v != nullptr ? v : "");
            ui0400(UI_PROMPT, line);
            std::free(line);
        }
        std::free(v);
    }
}

void ui4500(char **help)
{
    // A NULL help list skips the loop and writes just the closing blank line.
    for (int i = 0; help != nullptr && help[i] != nullptr; ++i) ui0400(UI_HELP, help[i]);
    ui0400(UI_HELP, " \n ");
}

void ui8350(ui_channel *channel, ui_menu *menu)
{
    // The title goes out through ui0400 for both window kinds; only the drawing after it depends
    // on the kind.
    ui4610(menu);
    if (kind_of(channel->window) == UI_KIND_SCREEN)
        ui1160(channel, menu);
    else
        ui2160(menu);
}

void ui8330(ui_channel *channel, ui_menu *menu)
{
    ui4600(menu);
    if (kind_of(channel->window) == UI_KIND_SCREEN)
        ui1130(channel, menu);
    else
        ui2130(menu);
}

int ui8220(ui_channel *channel, ui_menu *menu, ui_kept_list *kept)
{
    if (kind_of(channel->window) == UI_KIND_SCREEN) return ui1230(channel, menu, kept);
    return ui2230(menu, kept);
}

int ui8320(char **help)
{
    ui4500(help);
    if (kind_of(XLF_ask_ui_window(UI_WIN_HELP)) == UI_KIND_SCREEN) return ui1120(help);
    return ui2120(help);
}

void ui8310(const char *line)
{
    if (kind_of(XLF_ask_ui_window(UI_WIN_ERROR)) == UI_KIND_SCREEN)
        ui1110(line);
    else
        UIPRINTF("\n \a %s", line != nullptr ? line : "");
}

/* ---- Debugging aids and text blocks ---- */

void Dopen(void)
{
    static bool opened = false;
    if (opened) return;
    // Set before the attempt, so a console that cannot be opened is not tried again on each call.
    opened = true;
    if (AllocConsole()) {
        // The console's own output device, where standard output may have been redirected away.
        if (std::FILE *tty = std::fopen("/dev/tty", "w")) {
            // This first open is only a trial. freopen closes the old stdout even when it fails,
            // so it is called only after the device has opened once.
            std::fclose(tty);
            std::freopen("/dev/tty", "w", stdout);
        }
    }
    std::printf("Console window opened for stdout...\n\n");
    std::printf("Console window opened for stdout...\n\n");
}

void opo(int tag)
{
    Dopen();
    std::printf("object %d\n", tag);
}

void opto(int tag)
{
    Dopen();
    std::printf("tagged object %d\n", tag);
}

// Makes count lines of blanks, ended by NULL: 2 and 3 give two lines of three blanks. Negative
// sizes count as 0.
char **ui0700(int count, int length)
{
    if (count < 0) count = 0;
    if (length < 0) length = 0;
    auto **block =
        static_cast<char **>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char *)));
    if (block == nullptr) return nullptr;
    for (int i = 0; i < count; ++i) {
        block[i] = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
        // After a failed allocation the zeroed slots from calloc end the list early, so the block
        // is shorter but still ends in NULL for ui0710.
        if (block[i] == nullptr) break;
        std::memset(block[i], ' ', static_cast<size_t>(length));
        block[i][length] = '\0';
    }
    return block;
}

void ui0710(char **block)
{
    for (int i = 0; block != nullptr && block[i] != nullptr; ++i) std::printf("%s\n", block[i]);
}

} // extern "C"
