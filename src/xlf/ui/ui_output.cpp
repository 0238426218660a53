// Output routing: windows, the log file, the console printer and the severity masks.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "ui_clocale.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"

// ---- State ----

static ui_window *windows[32]; // by window id (1, 2, 4, 8, 16)
static ui_channel log_dsp;     // the log channel; its window is the log window
static FILE *log_file = nullptr;
static int last_log_flags = 0; // flags of the last line written to the log
static int in_ui = 0;
static char **scroll_list = nullptr;
static int scroll_count = 0;
static int scroll_unfinished = 0;
static ui_screen_hooks screen = {nullptr, nullptr, nullptr};

extern "C" ui_window *XLF_ask_ui_window(int id)
{
    if (id == UI_WIN_LOG) return log_dsp.window;
    return (id > 0 && id < 32) ? windows[id] : nullptr;
}

extern "C" void XLF_set_ui_window(int id, ui_window *window)
{
    if (id == UI_WIN_LOG) log_dsp.window = window;
    if (id > 0 && id < 32) windows[id] = window;
}

extern "C" ui_window *ui0010(int kind, int id, int mask, const char *title)
{
    (void)title; // the title is not kept
    ui_window *w = (ui_window *)calloc(1, sizeof(ui_window));
    if (!w) return nullptr;
    w->kind = kind;
    w->id = id;
    w->mask = mask;
    w->state = 0;
    return w;
}

extern "C" FILE *XLF_ask_log_file(void) { return log_file; }
extern "C" void XLF_set_log_file(FILE *file)
{
    log_file = file;
    last_log_flags = 0;
}

extern "C" void XLF_ask_log_dsp(ui_channel *channel)
{
    if (channel) *channel = log_dsp;
}

extern "C" void XLF_set_log_dsp(ui_window *window, intptr_t position, ui_subwindow sub)
{
    log_dsp.window = window;
    log_dsp.position = position;
    log_dsp.sub = sub;
    windows[UI_WIN_LOG] = window;
}

extern "C" int XLF_ask_in_ui(void) { return in_ui; }
extern "C" int XLF_set_in_ui(int value) { return in_ui = value; }

extern "C" void XLF_set_screen_hooks(const ui_screen_hooks *hooks)
{
    if (hooks)
        screen = *hooks;
    else
        screen = ui_screen_hooks{nullptr, nullptr, nullptr};
}

// ---- Console printer ----

static char *printer_buffer = nullptr;
static size_t printer_size = 0;

extern "C" int UIPUTCH(int c)
{
    fputc(c, stdout);
    if (c == '\n') {
        // The extra carriage return only matters on a real terminal in on-line mode.
        if (XLF_ask_process_mode() == 1 && isatty(fileno(stdout))) fputc('\r', stdout);
        fflush(stdout);
    }
    return c;
}

// The n characters of text as UIPUTCH puts them one by one: each line with its line end in one
// write to the stream, then the same carriage return and flush that UIPUTCH gives a line end.
static void put_text(const char *text, size_t n)
{
    while (n > 0) {
        const char *end = (const char *)memchr(text, '\n', n);
        size_t piece = end ? (size_t)(end - text) + 1 : n;
        fwrite(text, 1, piece, stdout);
        if (end) {
            if (XLF_ask_process_mode() == 1 && isatty(fileno(stdout))) fputc('\r', stdout);
            fflush(stdout);
        }
        text += piece;
        n -= piece;
    }
}

extern "C" int UIPRINTF(const char *format, ...)
{
    if (!format) return 0;
    va_list args, copy;
    va_start(args, format);
    // Formatted into the kept buffer at once when it is large enough, else again once grown.
    va_copy(copy, args);
    int n = ui_vsnprintf_c(printer_buffer, printer_buffer ? printer_size : 0, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(args);
        return 0;
    }
    if ((size_t)n + 1 > printer_size) {
        char *grown = (char *)realloc(printer_buffer, (size_t)n + 1);
        if (!grown) {
            va_end(args);
            return 0;
        }
        printer_buffer = grown;
        printer_size = (size_t)n + 1;
        ui_vsnprintf_c(printer_buffer, printer_size, format, args);
    }
    va_end(args);
    put_text(printer_buffer, (size_t)n);
    fflush(stdout);
    return n;
}

extern "C" void UIPRINTF_END(void)
{
    free(printer_buffer);
    printer_buffer = nullptr;
    printer_size = 0;
}

// ---- Prefixes ----

struct severity_name {
    int bit;
    const char *prefix;
};

// First set bit in this order chooses the prefix; every prefix is ten characters.
static const severity_name prefixes[] = {
    {UI_FATAL, "FATAL-    "},   {UI_SEVERE, "SEVERE-   "},      {UI_ERROR, "ERROR-    "},
    {UI_WARNING, "WARNING-  "}, {UI_INFORMATION, "INFO-     "}, {UI_STATUS, "STATUS-   "},
    {UI_SUMMARY, "SUMMARY-  "}, {UI_TRACE, "TRACE-    "},       {UI_DEBUG, "DEBUG-    "},
};

extern "C" char *ui4000(int flags, const char *line)
{
    if (!line) line = "";
    const char *prefix = "";
    for (const severity_name &s : prefixes)
        if (flags & s.bit) {
            prefix = s.prefix;
            break;
        }
    size_t a = strlen(prefix), b = strlen(line);
    char *out = (char *)malloc(a + b + 1);
    if (!out) return nullptr;
    memcpy(out, prefix, a);
    memcpy(out + a, line, b + 1);
    return out;
}

// A copy of the line, prefixed or not, with protected commas shown as commas.
static char *display_copy(int flags, const char *line, int prefixed)
{
    char *out = prefixed ? ui4000(flags, line) : ui_strdup(line);
    if (out)
        for (char *p = out; *p; ++p)
            if (*p == UI_PROTECTED_COMMA) *p = ',';
    return out;
}

// ---- Targets ----

static int log_open(void) { return log_dsp.window && log_dsp.window->state == 1 && log_file; }

static void write_log(int flags, const char *line)
{
    if (line[0] == '\n') return; // an empty line is not logged
    char *text = display_copy(flags, line, (log_dsp.window->mask & UI_PREFIX) != 0);
    if (!text) return;
    if ((last_log_flags & UI_RESPONSE) && !(flags & UI_RESPONSE)) fputs("\n", log_file);
    if (!(flags & UI_RESPONSE)) fputs("! ", log_file);
    fputs(text, log_file);
    fflush(log_file);
    last_log_flags = flags;
    free(text);
}

static void scroll_append(const char *line)
{
    size_t n = strlen(line);
    int finished = n > 0 && line[n - 1] == '\n';
    char *entry = ui_strdup(line);
    if (!entry) return;
    if (finished) entry[n - 1] = ' '; // the line's own line end becomes a blank
    if (scroll_unfinished && scroll_count > 0) {
        char *old = scroll_list[scroll_count - 1];
        size_t a = strlen(old);
        char *joined = (char *)realloc(old, a + n + 1);
        if (!joined) {
            free(entry);
            return;
        }
        memcpy(joined + a, entry, n + 1);
        scroll_list[scroll_count - 1] = joined;
        free(entry);
    } else {
        char **grown = (char **)realloc(scroll_list, sizeof(char *) * (size_t)(scroll_count + 2));
        if (!grown) {
            free(entry);
            return;
        }
        scroll_list = grown;
        scroll_list[scroll_count++] = entry;
        scroll_list[scroll_count] = nullptr;
    }
    scroll_unfinished = !finished;
}

extern "C" char **XLF_ask_scroll_list(void) { return scroll_list; }

extern "C" void ui0410(void)
{
    for (int i = 0; i < scroll_count; ++i) free(scroll_list[i]);
    free(scroll_list);
    scroll_list = nullptr;
    scroll_count = 0;
    scroll_unfinished = 0;
}

extern "C" void ui8340(int flags, char **scroll)
{
    ui_window *w = XLF_ask_ui_window(UI_WIN_MESSAGE);
    if (!w || !scroll || !scroll[0]) return;
    if (w->kind == UI_KIND_SCREEN) {
        if (screen.message) screen.message(flags, scroll);
        return;
    }
    if (w->kind == UI_KIND_CONSOLE || w->kind == UI_KIND_LOG || w->kind == UI_KIND_CONSOLE2) {
        int last = ui_list_count(scroll) - 1;
        UIPRINTF("\n %s", scroll[last]);
    }
}

static void show_message(ui_window *w, int flags, const char *line)
{
    int prefixed = strcmp(line, "\n") != 0 && (w->mask & UI_PREFIX);
    char *text = display_copy(flags, line, prefixed);
    if (!text) return;
    if (w->kind == UI_KIND_CONSOLE || w->kind == UI_KIND_CONSOLE2) {
        UIPRINTF("%s", text);
    } else if (w->kind == UI_KIND_SCREEN) {
        scroll_append(text);
        if (screen.message) screen.message(flags, scroll_list);
    }
    free(text);
}

static void show_error(ui_window *w, int flags, const char *line)
{
    char *text = display_copy(flags, line, (w->mask & UI_PREFIX) != 0);
    if (!text) return;
    if (w->kind == UI_KIND_SCREEN) {
        if (screen.error) screen.error(text);
    } else if (w->kind == UI_KIND_CONSOLE || w->kind == UI_KIND_LOG ||
               w->kind == UI_KIND_CONSOLE2) {
        UIPRINTF("\n \a %s", text);
    }
    free(text);
}

// Before the console start no window exists and no log is open, so nothing would show a
// failure; lines of the error severities then go to standard error instead of nowhere.
static void early_error(int flags, const char *line)
{
    if (!(flags & (UI_FATAL | UI_SEVERE | UI_ERROR)) || line[0] == '\n') return;
    char *text = display_copy(flags, line, 1);
    if (!text) return;
    fputs(text, stderr);
    if (!strchr(text, '\n')) fputc('\n', stderr);
    free(text);
}

extern "C" int ui_flags_are_shown(int flags)
{
    if (XLF_ask_process_mode() == 0) flags &= ~UI_SCROLL; // as ui0400 takes it away
    ui_window *msg = windows[UI_WIN_MESSAGE];
    ui_window *err = windows[UI_WIN_ERROR];
    // The targets of ui4010, in its order, by the flags alone.
    if (!msg && !err && !log_open()) return (flags & (UI_FATAL | UI_SEVERE | UI_ERROR)) != 0;
    if (log_open() && (flags & log_dsp.window->mask)) return 1;
    if (msg && !(flags & (UI_HELP | UI_PROMPT | UI_RESPONSE | UI_INTERACTIVE)) &&
        (flags & msg->mask))
        return 1;
    return err && (flags & UI_INTERACTIVE);
}

extern "C" int ui4010(int flags, const char *line)
{
    if (!line) return 1;
    ui_window *msg = windows[UI_WIN_MESSAGE];
    ui_window *err = windows[UI_WIN_ERROR];
    if (!msg && !err && !log_open()) {
        early_error(flags, line);
        return 1;
    }
    // 1. the log
    if (log_open() && (flags & log_dsp.window->mask)) write_log(flags, line);
    // 2. the message window
    if (msg && !(flags & (UI_HELP | UI_PROMPT | UI_RESPONSE | UI_INTERACTIVE)) &&
        (flags & msg->mask))
        show_message(msg, flags, line);
    // 3. the error window
    if (err && (flags & UI_INTERACTIVE) && !(flags & UI_PROMPT)) show_error(err, flags, line);
    // 4. the prompt line
    if (err && (flags & UI_INTERACTIVE) && (flags & UI_PROMPT)) {
        char *text = display_copy(flags, line, 0);
        if (text) {
            size_t n = strlen(text);
            if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
            UIPRINTF("\n %s", text);
            free(text);
        }
    }
    return 1;
}

extern "C" int ui0400(int flags, const char *text)
{
    if (!text) text = "";
    if (XLF_ask_process_mode() == 0) flags &= ~UI_SCROLL;
    size_t n = strlen(text);
    size_t tabs = 0;
    for (const char *t = text; (t = (const char *)memchr(t, '\t', n - (size_t)(t - text))); ++t)
        ++tabs;
    // A tab becomes six blanks; a line end is added unless the text is a response.
    char *copy = (char *)malloc(n + tabs * 5 + 2);
    if (!copy) return 0;
    size_t at = 0;
    if (tabs == 0) {
        memcpy(copy, text, n);
        at = n;
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (text[i] == '\t') {
                memcpy(copy + at, "      ", 6);
                at += 6;
            } else {
                copy[at++] = text[i];
            }
        }
    }
    if (!(flags & UI_RESPONSE)) copy[at++] = '\n';
    copy[at] = '\0';
    char *start = copy;
    for (char *p; (p = strchr(start, '\n'));) {
        char saved = p[1];
        p[1] = '\0';
        ui4010(flags, start);
        p[1] = saved;
        start = p + 1;
    }
    if (*start) ui4010(flags, start); // an unfinished line (responses only)
    free(copy);
    return 0;
}

// ---- Masks ----

static const severity_name mask_words[] = {
    {UI_FATAL, "FATAL"},
    {UI_SEVERE, "SEVERE"},
    {UI_ERROR, "ERROR"},
    {UI_WARNING, "WARNING"},
    {UI_INFORMATION, "INFORMATION"},
    {UI_STATUS, "STATUS"},
    {UI_SUMMARY, "SUMMARY"},
    {UI_HELP, "HELP"},
    {UI_PROMPT, "PROMPT"},
    {UI_RESPONSE, "RESPONSE"},
    {UI_PREFIX, "PREFIX"},
    {UI_INTERACTIVE, "INTERACTIVE"},
    {UI_SCROLL, "SCROLL"},
};

// Bits of the chosen texts of a select field; only the first `words` entries of the table count.
static int mask_from_texts(const char *keyword, int words)
{
    int mask = 0;
    char **texts = ui0450(XLF_ask_main_menu(), keyword);
    if (!texts) return 0;
    for (char **t = texts; *t; ++t)
        for (int i = 0; i < words; ++i)
            if (strcasecmp(*t, mask_words[i].prefix) == 0) mask |= mask_words[i].bit;
    ui0455(&texts);
    return mask;
}

extern "C" void ui0020(void)
{
    ui_window *err = windows[UI_WIN_ERROR];
    ui_window *msg = windows[UI_WIN_MESSAGE];
    ui_window *log = log_dsp.window;
    if (err) err->mask = 0;
    if (msg) msg->mask = 0;
    if (log) log->mask = 0;
    int display = mask_from_texts("DSP_MASK", 7); // FATAL to SUMMARY
    if (err) err->mask |= display;
    if (msg) msg->mask |= display;
    if (log) log->mask |= mask_from_texts("MSG_MASK", 13); // FATAL to SCROLL
}

extern "C" void ui9060(int *mask, const int *chosen)
{
    static const int by_index[13] = {UI_FATAL,  UI_SEVERE,   UI_ERROR,  UI_WARNING, UI_INFORMATION,
                                     UI_STATUS, UI_SUMMARY,  UI_PREFIX, UI_TRACE,   UI_DEBUG,
                                     UI_PROMPT, UI_RESPONSE, UI_HELP};
    if (!mask || !chosen) return;
    int m = 0;
    for (const int *c = chosen; *c != -1; ++c)
        if (*c >= 0 && *c < 13) m |= by_index[*c];
    *mask = m;
}

// ---- Opening a channel ----

static int try_open_log(const char *path, const char *direction)
{
    if (!path || !*path) return 0;
    FILE *f = fopen(path, "a");
    if (!f) return 0;
    if (log_file) fclose(log_file);
    XLF_set_log_file(f);
    log_dsp.window->state = 1;
    fprintf(f, "%s\n", direction);
    fflush(f);
    return 1;
}

extern "C" void ui8360(ui_channel *channel, int rows, int columns, int row0, int column0)
{
    if (!channel || !channel->window) return;
    ui_window *w = channel->window;
    if (w == log_dsp.window || w->kind == UI_KIND_LOG) {
        if (w != log_dsp.window) log_dsp.window = w;
        char *path = ui0460(XLF_ask_main_menu(), "LOG_FILE");
        char *direction = ui0460(XLF_ask_main_menu(), "CHOOSE_DIRECTION");
        // An existing log that cannot be opened is left alone (never removed); the run logs to
        // "UI.LOG" in the current directory instead.
        if (!try_open_log(path, direction ? direction : "")) {
            xlfui_processMessage(XLF_MSG_LOG_NOT_OPENED, 1, path ? path : "");
            if (!try_open_log("UI.LOG", direction ? direction : ""))
                xlfui_processMessage(XLF_MSG_LOG_NOT_OPENED, 0, "UI.LOG");
        }
        free(path);
        free(direction);
        return;
    }
    if (w->kind == UI_KIND_SCREEN && screen.open)
        screen.open(channel, rows, columns, row0, column0);
}
