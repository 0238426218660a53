// Set expressions: texts such as 1-256, ~5, 3-, -3 or * that masks are entered and saved as,
// parsed into sets and printed back from them.
//
// An expression is read left to right into a set that starts empty. Items are a star (the first
// member to the expression size), a number lo, or a range lo-hi with either bound left out; they
// are joined by commas. A tilde before an item fills the set and turns that item and all later
// ones into removals, so ~5 is everything but 5.
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "xlf_set.h"

namespace {

int expr_size = 1024;
int first_member = 1;

char *print_buffer = nullptr;
size_t print_capacity = 0;

const char *skip_blanks(const char *p)
{
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Reads a run of decimal digits (none read as 0); the value saturates far above any member.
const char *read_number(const char *p, long long *value)
{
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 1000000000LL) v = v * 10 + (*p - '0');
        ++p;
    }
    *value = v;
    return p;
}

// Adds (or removes) members lo to hi; nothing when lo is above hi.
void apply_range(XlfSet *set, long long lo, long long hi, bool removing)
{
    for (long long m = lo; m <= hi; ++m) {
        if (removing)
            XlfSetRemoveMember(set, (int)m);
        else
            XlfSetAddMember(set, (int)m);
    }
}

// Parses one number or range item at p; the position after it and its comma, or NULL when the
// item is invalid.
const char *parse_item(XlfSet *set, const char *p, bool removing)
{
    long long lo = 0, hi = 0;
    p = read_number(p, &lo);
    p = skip_blanks(p);
    bool range = *p == '-';
    if (range) {
        p = skip_blanks(p + 1);
        p = read_number(p, &hi);
        if (hi == 0 || hi > expr_size) hi = expr_size;
        p = skip_blanks(p);
    }
    if (*p != ',' && *p != '\0') return nullptr;
    if (*p == ',') ++p;
    if (lo == 0 && !range && first_member != 0) return nullptr;
    if (lo < 1) lo = first_member;
    if (range) {
        apply_range(set, lo, hi, removing);
        return p;
    }
    // A single number may lie beyond the expression size and grows the set, within a bound
    // that keeps a mistyped number from growing a set to a size no mask needs.
    long long limit = expr_size > XLF_SET_EXPR_NUMBER_MAX ? expr_size : XLF_SET_EXPR_NUMBER_MAX;
    if (lo > limit) return nullptr;
    if (removing) {
        XlfSetRemoveMember(set, (int)lo);
        return p;
    }
    return XlfSetAddMember(set, (int)lo) ? p : nullptr;
}

int digit_count(int n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Makes the print buffer hold at least n bytes, keeping its text; false when it cannot.
bool reserve(size_t n)
{
    if (n <= print_capacity) return true;
    char *buffer = (char *)malloc(n);
    if (!buffer) return false;
    if (print_buffer) memcpy(buffer, print_buffer, print_capacity);
    free(print_buffer);
    print_buffer = buffer;
    print_capacity = n;
    return true;
}

} // namespace

extern "C" {

int XlfSetExprDefaultSize(int n)
{
    if (n >= 0) expr_size = n;
    return 1;
}

int XlfGetExprDefaultSize(void) { return expr_size; }

int XlfSetFirstLayer(int n)
{
    first_member = n;
    return n;
}

int XlfGetFirstLayer(void) { return first_member; }

int XlfSetExprMakeFull(XlfSet *set)
{
    if (!set) return 0;
    XlfSetMakeFull(set);
    if (first_member != 0) XlfSetRemoveMember(set, 0);
    return 1;
}

XlfSet *XlfSetExprFromString(const char *text)
{
    if (!text) return nullptr;
    XlfSet *set = XlfSetCreate(expr_size + 1);
    if (!set) return nullptr;
    bool removing = false;
    const char *p = text;
    for (;;) {
        p = skip_blanks(p);
        if (*p == '\0') break;
        if (*p == '~') {
            XlfSetExprMakeFull(set);
            removing = true;
            ++p;
            continue;
        }
        if (*p == '*') {
            apply_range(set, first_member, expr_size, removing);
            ++p;
            continue;
        }
        p = parse_item(set, p, removing);
        if (!p) {
            XlfSetDestroy(set);
            return nullptr;
        }
    }
    return set;
}

const char *XlfSetExprPrint(XlfSet *set)
{
    if (!set) return nullptr;
    int domain = set->domain;
    size_t need = (size_t)((domain + 3) / 3) * (size_t)(digit_count(domain) + 1) * 2;
    if (!reserve(need < 1024 ? 1024 : need)) return nullptr;
    size_t used = 0;
    print_buffer[0] = '\0';
    for (int m = 0; m < domain; ++m) {
        if (!XlfSetIsMember(set, m)) continue;
        int f = m;
        while (m + 1 < domain && XlfSetIsMember(set, m + 1)) ++m;
        int e = m;
        char item[32];
        if (e < domain - 1)
            snprintf(item, sizeof item, f == e ? "%d" : "%d-%d", f, e);
        else if (f == first_member)
            snprintf(item, sizeof item, "*");
        else
            snprintf(item, sizeof item, f == e ? "%d" : "%d-%d", f, domain - 1);
        size_t n = strlen(item) + (used ? 1 : 0);
        if (used + n + 1 > print_capacity && !reserve((used + n + 1) * 2)) return nullptr;
        used += snprintf(print_buffer + used, print_capacity - used, "%s%s", used ? "," : "", item);
    }
    if (used == 0) snprintf(print_buffer, print_capacity, "~*");
    return print_buffer;
}

} // extern "C"
