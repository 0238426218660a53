// C-locale formatting and conversion of numbers for the run frame.
#include "ui_clocale.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Formats and parses numbers with a decimal point whatever locale the process runs in. The C
// locale object is made on first use and kept; formatting switches to it for one call, and parsing
// passes it along. If it cannot be made, the current locale is used.
static locale_t c_locale(void)
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}

extern "C" int ui_vsnprintf_c(char *buffer, size_t size, const char *format, va_list args)
{
    locale_t loc = c_locale();
    // uselocale changes the calling thread alone and returns the previous locale, which must be
    // put back after formatting.
    locale_t old = loc ? uselocale(loc) : (locale_t)0;
    int n = vsnprintf(buffer, size, format, args);
    if (loc) uselocale(old);
    return n;
}

extern "C" int ui_snprintf_c(char *buffer, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = ui_vsnprintf_c(buffer, size, format, args);
    va_end(args);
    return n;
}

extern "C" double ui_strtod_c(const char *text, char **end)
{
    locale_t loc = c_locale();
    if (loc) return strtod_l(text, end, loc);
    return strtod(text, end);
}

extern "C" char *ui_vasprintf_c(const char *format, va_list args)
{
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // real pass.
    va_copy(copy, args);
    // With size 0 nothing is written and the needed length comes back: "%d" with 42 gives 2, so 3
    // bytes are allocated.
    int n = ui_vsnprintf_c(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) n = 0;
    char *out = (char *)malloc((size_t)n + 1);
    if (!out) return nullptr;
    ui_vsnprintf_c(out, (size_t)n + 1, format, args);
    return out;
}

extern "C" char *ui_strdup(const char *text)
{
    if (!text) text = "";
    size_t n = strlen(text);
    char *out = (char *)malloc(n + 1);
    if (out) memcpy(out, text, n + 1);
    return out;
}
