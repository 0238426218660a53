// Text routines: character removal and replacement, comparisons, the file-name filter and the
// glob matcher. All work in place.
#include <ctype.h>
#include <string.h>

#include "xlf_check.h"
#include "xlf_strings.h"

namespace {

int lower(char c) { return tolower((unsigned char)c); }

// The same letter in either case counts as one character.
bool same_letter(char a, char b)
{
    return a == b || (isalpha((unsigned char)a) && lower(a) == lower(b));
}

bool unix_file_char(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c && strchr(" $%+,-.[]_~", c));
}

} // namespace

extern "C" {

char *xlfstrRemoveChar(char *s, char c)
{
    if (!s) return nullptr;
    char *w = s;
    for (char *r = s; *r; ++r)
        if (*r != c) *w++ = *r;
    *w = '\0';
    return s;
}

char *xlfstrRemoveLeadChar(char *s, char c)
{
    if (!s) return nullptr;
    size_t skip = 0;
    while (s[skip] && s[skip] == c) ++skip;
    if (skip) memmove(s, s + skip, strlen(s + skip) + 1);
    return s;
}

void xlfstrRemoveTrailChar(char *s, char c)
{
    if (!s) return;
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == c) s[--n] = '\0';
}

char *xlfstrRemoveRepeatChar(char *s, char c)
{
    if (!s) return nullptr;
    char *w = s;
    for (char *r = s; *r; ++r)
        if (!(*r == c && w > s && w[-1] == c)) *w++ = *r;
    *w = '\0';
    return s;
}

char *xlfstrSwapChar(char *s, char a, char b)
{
    if (!s) return nullptr;
    for (char *p = s; *p; ++p)
        if (*p == a) *p = b;
    return s;
}

int xlfstrStrCmpIgnoreCase(const char *s1, const char *s2)
{
    bool ok = XLF_REQUIRE(s1 != 0, "s1 != 0");
    ok = XLF_REQUIRE(s2 != 0, "s2 != 0") && ok;
    if (!ok) { // a missing text compares as an empty one
        if (!s1) s1 = "";
        if (!s2) s2 = "";
    }
    size_t i = 0;
    while (s1[i] && lower(s1[i]) == lower(s2[i])) ++i;
    return lower(s1[i]) - lower(s2[i]);
}

int xlfstrStrCmpLib(const char **a, const char **b)
{
    int d = strcmp(*a, *b);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int xlfstrStrCmpLibIgnoreCase(char **a, char **b) { return xlfstrStrCmpIgnoreCase(*a, *b); }

int cvu_strcmp(const char *a, const char *b)
{
    if (!a) a = "";
    if (!b) b = "";
    while (*a && *b && same_letter(*a, *b)) {
        ++a;
        ++b;
    }
    // Both ended (equal), or the first unequal pair; an ended text gives its NUL, so a proper
    // prefix compares below the longer text.
    if (!*a && !*b) return 0;
    return (unsigned char)*a - (unsigned char)*b;
}

char *RemoveNonUnixFileChar(char *s)
{
    if (!s) return nullptr;
    for (char *p = s; *p; ++p)
        if (!unix_file_char((unsigned char)*p)) *p = '_';
    return s;
}

// Iterative matching with a return to the latest star: linear in the text for one star and never
// exponential, with the same answer as trying every suffix after each star.
int regexpr(const char *pattern, const char *text)
{
    if (!pattern || !text) return 0;
    const char *p = pattern, *t = text;
    const char *star = nullptr, *resume = nullptr;
    while (*t) {
        if (*p == '*') {
            star = p++;
            resume = t;
        } else if (*p && (*p == '?' || *p == *t)) {
            ++p;
            ++t;
        } else if (star) {
            p = star + 1;
            t = ++resume;
        } else {
            return 0;
        }
    }
    while (*p == '*') ++p;
    return *p ? 0 : -1;
}

} // extern "C"
