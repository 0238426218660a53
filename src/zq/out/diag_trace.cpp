// The trace list: entity numbers read once from CONTINUITY_DUMP_LIST, a flag saying whether the
// entity at hand is on it, and trace texts sent to the output router.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "diag.h"
#include "xlfui_message.h"

namespace {

enum { FIRST_ENTRIES = 10, GROWTH = 10, TRACE_TEXT = 256, TRACE_CLASS = 16 };

// The first ten entries live here; a longer list moves to a heap array grown ten at a time.
int first_entries[FIRST_ENTRIES];
int *entries = first_entries;
int capacity = FIRST_ENTRIES;
int count = 0;
bool started = false;
bool tracing = false;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Room for one more entry; false when no memory is left (the list read so far stays).
bool make_room()
{
    if (count < capacity) return true;
    int *grown = static_cast<int *>(malloc(sizeof(int) * (size_t)(capacity + GROWTH)));
    if (!grown) return false;
    memcpy(grown, entries, sizeof(int) * (size_t)count);
    if (entries != first_entries) free(entries);
    entries = grown;
    capacity += GROWTH;
    return true;
}

// Reads the numbers of the text into the list. A character that starts no number (a letter,
// a comma) is skipped, so that the reader always moves on and ends at the end of the text.
void read_list(const char *text)
{
    const char *p = skip_trace_blanks(text);
    while (*p) {
        const char *end = p;
        const int n = parse_trace_number(p, &end);
        if (end == p) {
            p = skip_trace_blanks(p + 1);
            continue;
        }
        if (!make_room()) return;
        entries[count++] = n;
        p = skip_trace_blanks(end);
    }
}

} // namespace

extern "C" const char *skip_trace_blanks(const char *text)
{
    while (is_blank(*text)) text++;
    return text;
}

extern "C" int parse_trace_number(const char *text, const char **end)
{
    const char *p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (!is_digit(*p)) {
        *end = text;
        return 0;
    }
    long long value = 0;
    for (; is_digit(*p); p++)
        if (value < 2147483648LL) value = value * 10 + (*p - '0');
    if (value > 2147483647LL) value = 2147483647LL; // a number too long for an entity stays large
    *end = p;
    return (int)(negative ? -value : value);
}

extern "C" void start_debug_trace(void)
{
    if (started) return;
    started = true;
    const char *text = getenv("CONTINUITY_DUMP_LIST");
    if (text) read_list(text);
}

extern "C" int set_debug_trace(int n)
{
    tracing = false;
    for (int i = 0; i < count && !tracing; i++) tracing = entries[i] == n;
    return tracing ? 1 : 0;
}

extern "C" int is_debug_trace(void) { return tracing ? 1 : 0; }

extern "C" void write_debug_trace(const char *format, ...)
{
    char text[TRACE_TEXT];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    ui0400(TRACE_CLASS, text);
}

extern "C" int ask_debug_trace_count(void) { return count; }

extern "C" int ask_debug_trace_entry(int i) { return i >= 0 && i < count ? entries[i] : 0; }

extern "C" void reset_debug_trace(void)
{
    if (entries != first_entries) free(entries);
    entries = first_entries;
    capacity = FIRST_ENTRIES;
    count = 0;
    started = tracing = false;
}
