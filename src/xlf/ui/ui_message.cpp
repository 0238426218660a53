// Numbered messages: the message table, formatting a message and cutting it into routed lines.
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui_clocale.h"
#include "xlfui_message.h"

static ui_message **message_table = nullptr;

// The table's entries by code, the first entry of each code, in code order: made on the first
// lookup after the table was set, so that a message costs a bisection rather than a read of the
// whole table. Entries are kept by pointer, so their flags and lines are read as they are now.
static std::vector<std::pair<int32_t, ui_message *>> by_code;
static bool by_code_made = false;

static void forget_codes(void)
{
    by_code.clear();
    by_code_made = false;
}

static void make_codes(void)
{
    by_code.clear();
    if (message_table)
        for (ui_message **m = message_table; *m; ++m) by_code.emplace_back((*m)->code, *m);
    // A stable sort keeps the table order among entries of one code, so the first comes first.
    std::stable_sort(by_code.begin(), by_code.end(),
                     [](const std::pair<int32_t, ui_message *> &a,
                        const std::pair<int32_t, ui_message *> &b) { return a.first < b.first; });
    by_code_made = true;
}

static const char unknown_format[] = "\a\a\aMessage Unknown, Code = %d\n";

extern "C" ui_message **XLF_ask_message_ptr(void) { return message_table; }
extern "C" void XLF_set_message_ptr(ui_message **table)
{
    message_table = table;
    forget_codes();
}
extern "C" void XLF_init_message_ptr(void)
{
    message_table = nullptr;
    forget_codes();
}

extern "C" void ui_free_message_table(ui_message **table)
{
    if (!table) return;
    if (table == message_table) forget_codes();
    for (ui_message **m = table; *m; ++m) {
        if ((*m)->lines) {
            for (char **l = (*m)->lines; *l; ++l) free(*l);
            free((*m)->lines);
        }
        free(*m);
    }
    free(table);
}

extern "C" void uifreemema(void)
{
    ui_free_message_table(message_table);
    message_table = nullptr;
    forget_codes();
}

// The first entry of the table with this code (in table order).
static ui_message *find_message(int code)
{
    if (!message_table) return nullptr;
    if (!by_code_made) make_codes();
    auto at = std::lower_bound(
        by_code.begin(), by_code.end(), code,
        [](const std::pair<int32_t, ui_message *> &e, int c) { return e.first < c; });
    return at != by_code.end() && at->first == code ? at->second : nullptr;
}

extern "C" int xlfui_getMessagePtr(int code, char ***lines)
{
    ui_message *m = find_message(code);
    if (lines) *lines = m ? m->lines : nullptr;
    return m ? 0 : 2;
}

extern "C" char **ui4095(int code)
{
    ui_message *m = find_message(code);
    return m ? m->lines : nullptr;
}

extern "C" const char *ui4095_line(int code, int index)
{
    char **lines = ui4095(code);
    if (!lines || index < 0) return nullptr;
    for (int i = 0; i < index; ++i)
        if (!lines[i]) return nullptr;
    return lines[index];
}

// The message's lines joined into one format: each line followed by "\n", the last "\n" dropped.
// *length_out gets the joined length with two extra characters per line, *percent_out the number
// of '%' characters.
static char *join_lines(const ui_message *m, size_t *length_out, size_t *percent_out)
{
    size_t total = 0, lines = 0;
    if (m->lines)
        for (char **l = m->lines; *l; ++l, ++lines) total += strlen(*l) + 1;
    char *format = (char *)malloc(total + 1);
    if (!format) return nullptr;
    size_t at = 0;
    if (m->lines)
        for (char **l = m->lines; *l; ++l) {
            size_t n = strlen(*l);
            memcpy(format + at, *l, n);
            at += n;
            format[at++] = '\n';
        }
    if (at > 0) --at; // drop the final line end
    format[at] = '\0';
    size_t percent = 0;
    for (const char *p = format; *p; ++p)
        if (*p == '%') ++percent;
    *length_out = total + lines; // each line counted with two extra characters
    *percent_out = percent;
    return format;
}

// Format the message into a bounded buffer of joined length + per_percent per '%' + 1.
static char *format_message(const ui_message *m, size_t per_percent, va_list args)
{
    size_t length = 0, percent = 0;
    char *format = join_lines(m, &length, &percent);
    if (!format) return nullptr;
    size_t size = length + per_percent * percent + 1;
    char *text = (char *)malloc(size);
    if (text) {
        va_list copy;
        va_copy(copy, args);
        ui_vsnprintf_c(text, size, format, copy); // a longer result is cut, always terminated
        va_end(copy);
        text[size - 1] = '\0';
    }
    free(format);
    return text;
}

// Send every line of a formatted text: each '\n' closes a line; the piece after the last one is
// sent with the extra flags of the last line.
static void route_text(char *text, int flags, int last_extra)
{
    char *start = text;
    for (char *p = text; *p; ++p) {
        if (*p == '\n') {
            *p = '\0';
            ui0400(flags, start);
            start = p + 1;
        }
    }
    ui0400(flags | last_extra, start);
}

static void report_unknown(int code)
{
    char line[96];
    ui_snprintf_c(line, sizeof line, unknown_format, code);
    ui0400(UI_ERROR | UI_SCROLL, line);
}

static int process(int code, int interactive, size_t per_percent, va_list args)
{
    ui_message *m = find_message(code);
    if (!m) {
        report_unknown(code);
        return 0;
    }
    int last_extra = (interactive != 0 || XLF_ask_in_ui() != 0) ? UI_SCROLL : 0;
    // A message that no window, log or fallback takes under its flags (a trace with the trace
    // severity masked out) is not formatted: its lines would be cut and dropped unseen.
    if (!ui_flags_are_shown(m->flags) && !ui_flags_are_shown(m->flags | last_extra)) return 0;
    char *text = format_message(m, per_percent, args);
    if (!text) return 0;
    route_text(text, m->flags, last_extra);
    free(text);
    return 0;
}

extern "C" int xlfui_vProcessMessage(int code, int interactive, va_list args)
{
    return process(code, interactive, 132, args);
}

extern "C" int xlfui_processMessage(int code, int interactive, ...)
{
    va_list args;
    va_start(args, interactive);
    process(code, interactive, 132, args);
    va_end(args);
    return 0;
}

extern "C" int ui4070(int code, int interactive, ...)
{
    va_list args;
    va_start(args, interactive);
    process(code, interactive, 264, args);
    va_end(args);
    return 0;
}

extern "C" char *ui4090(int code, int *flags, ...)
{
    ui_message *m = find_message(code);
    if (!m) {
        if (flags) *flags = 0;
        char *line = (char *)malloc(96);
        if (line) ui_snprintf_c(line, 96, unknown_format, code);
        return line;
    }
    va_list args;
    va_start(args, flags);
    char *text = format_message(m, 500, args);
    va_end(args);
    if (flags) *flags = m->flags | (XLF_ask_in_ui() ? UI_SCROLL : 0);
    return text;
}
