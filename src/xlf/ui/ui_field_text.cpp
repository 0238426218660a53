// A field's value as text and from text (definition files and the console editor), and the
// matching of a text against a field's options.
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ui_clocale.h"
#include "xlfui_menu.h"

// Entries joined by the protected comma.
static char *join(char **list)
{
    // Starts at 1 for the terminator and adds one byte per entry for a separator. "ab" and "c"
    // reserve 6 bytes and use 5, as no separator follows the last entry. A null list gives an
    // empty text.
    size_t total = 1;
    int n = ui_list_count(list);
    for (int i = 0; i < n; ++i) total += strlen(list[i]) + 1;
    char *out = (char *)malloc(total);
    if (!out) return nullptr;
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        if (i) out[at++] = UI_PROTECTED_COMMA;
        size_t k = strlen(list[i]);
        memcpy(out + at, list[i], k);
        at += k;
    }
    out[at] = '\0';
    return out;
}

// Cut a text at every protected comma: an empty text gives no entries, a trailing separator adds
// no empty entry, two in a row give an empty entry. *offsets (optional) gets each entry's start.
static char **cut(const char *text, int **offsets)
{
    char **list = (char **)calloc(1, sizeof(char *));
    int *offs = nullptr;
    int n = 0;
    if (!list) return nullptr;
    size_t len = strlen(text);
    size_t start = 0;
    // With S for the separator, "abSScS" gives "ab", "" and "c" at offsets 0, 3 and 4; start then
    // reaches 6, the length, and the loop ends without an entry for the trailing separator.
    while (start < len) {
        const char *sep = strchr(text + start, UI_PROTECTED_COMMA);
        size_t end = sep ? (size_t)(sep - text) : len;
        char *entry = (char *)malloc(end - start + 1);
        // Room for the new entry and the closing null pointer.
        char **grown = (char **)realloc(list, sizeof(char *) * (size_t)(n + 2));
        int *grown_offs = (int *)realloc(offs, sizeof(int) * (size_t)(n + 1));
        // A successful realloc has already released the old block, so its result is taken over
        // before the failure test. On failure the entries cut so far are returned, still ended by
        // null.
        if (grown) list = grown;
        if (grown_offs) offs = grown_offs;
        if (!entry || !grown || !grown_offs) {
            free(entry);
            break;
        }
        memcpy(entry, text + start, end - start);
        entry[end - start] = '\0';
        offs[n] = (int)start;
        list[n++] = entry;
        list[n] = nullptr;
        start = end + 1;
    }
    // The offsets pass to the caller, who frees them; for an empty text the pointer is null.
    if (offsets)
        *offsets = offs;
    else
        free(offs);
    return list;
}

// The sign of the precision picks the notation and its size the number of decimals. Precision 100
// gives 2 decimals, so 3.14159 becomes "3.14"; -100 gives exponent form, so 1234.5 becomes
// "1.23e+03". Zero, and sizes whose rounded-up logarithm is negative, such as 0.01, fall back to 6
// decimals.
static char *format_real(const ui_real_value *v)
{
    double p = v->precision;
    int decimals = 6;
    if (p != 0.0) {
        decimals = (int)ceil(log10(fabs(p)));
        if (decimals < 0) decimals = 6;
    }
    char buffer[512];
    ui_snprintf_c(buffer, sizeof buffer, p >= 0.0 ? "%.*f" : "%.*e", decimals, v->value);
    return ui_strdup(buffer);
}

// Returns a new text that the caller frees; null means that memory ran out. A missing field or
// value gives an empty text. Lists, selections and menu calls come out joined by the protected
// comma, the form that ui9040 cuts apart again.
extern "C" char *ui9010(ui_field *field)
{
    if (!field || !field->value) return ui_strdup("");
    switch (field->type) {
        case UI_FIELD_STRING: return ui_strdup(((ui_string_value *)field->value)->text);
        case UI_FIELD_LIST: return join(((ui_list_value *)field->value)->entries);
        case UI_FIELD_INTEGER: {
            // The longest 32-bit value, -2147483648, takes 11 characters and the terminator.
            char buffer[16];
            ui_snprintf_c(buffer, sizeof buffer, "%d", ((ui_integer_value *)field->value)->value);
            return ui_strdup(buffer);
        }
        case UI_FIELD_REAL: return format_real((ui_real_value *)field->value);
        case UI_FIELD_CHOOSE: {
            ui_choose_value *v = (ui_choose_value *)field->value;
            int n = ui_list_count(v->options);
            // An index outside the options, such as a negative one for no choice, gives an empty
            // text.
            return ui_strdup(v->chosen >= 0 && v->chosen < n ? v->options[v->chosen] : "");
        }
        case UI_FIELD_SELECT: {
            ui_select_value *v = (ui_select_value *)field->value;
            int options = ui_list_count(v->options), n = 0;
            while (v->chosen && v->chosen[n] != -1) ++n;
            // Sized for all the chosen indices. Those outside the options are skipped, and the
            // zeroed slots left over keep the list ended by null.
            char **texts = (char **)calloc((size_t)n + 1, sizeof(char *));
            if (!texts) return nullptr;
            int at = 0;
            for (int i = 0; i < n; ++i)
                if (v->chosen[i] >= 0 && v->chosen[i] < options)
                    texts[at++] = v->options[v->chosen[i]];
            char *out = join(texts);
            // Frees the array alone; the texts in it still belong to the field's options.
            free(texts);
            return out;
        }
        case UI_FIELD_SUBMENU: return ui_strdup(((ui_submenu_value *)field->value)->text);
        case UI_FIELD_ACTION: return ui_strdup(((ui_action_value *)field->value)->text);
        case UI_FIELD_MENUCALL: {
            ui_menucall_value *v = (ui_menucall_value *)field->value;
            return join(v->second ? *v->second : nullptr);
        }
        default: return ui_strdup("");
    }
}

// Returns 0 for an exact or a single abbreviated match, 1 for none and 3 for an ambiguous
// abbreviation. With RED, REAL and BLUE, "B" gives 0, index 2 and matched 1; "RE" gives 3 with
// index 0, the first candidate; "REX" gives 1 with matched 2 and leaves the index alone.
extern "C" int ui9030(const char *text, char **options, int *index, int *matched)
{
    int result = 1, length = 0, found = -1;
    int abbreviation = 0;
    size_t tlen = text ? strlen(text) : 0;
    if (!text) text = "";
    if (options) {
        for (int i = 0; options[i]; ++i) {
            const char *o = options[i];
            // Tested for each option even after abbreviations were found, so with ABC, ABD and AB
            // the text "AB" picks the third instead of being ambiguous. An empty text begins every
            // option, so it selects a sole option.
            if (strcmp(o, text) == 0) { // exact: chosen at once
                if (index) *index = i;
                if (matched) *matched = (int)tlen;
                return 0;
            }
            if (strncmp(o, text, tlen) == 0) { // the option begins with the whole text
                if (!abbreviation) {
                    abbreviation = 1;
                    found = i;
                    length = (int)tlen;
                    result = 0;
                } else {
                    result = 3;
                }
            } else if (!abbreviation) {
                // Tracks the longest beginning shared with some option; callers turn it into the
                // position of the first wrong character.
                int k = 0;
                while (o[k] && text[k] && o[k] == text[k]) ++k;
                if (k > length) length = k;
            }
        }
    }
    if (found >= 0 && index) *index = found;
    if (matched) *matched = length;
    return result;
}

// Whether a number read from text up to end has only blanks after it; when not, *position
// is where the offending character stands (0 when no number was read at all).
static bool only_blanks_after(const char *text, const char *end, int *position)
{
    // strtol and strtod leave end at the start when they find no number, which covers empty and
    // all-blank texts.
    if (end == text) {
        *position = 0;
        return false;
    }
    // Only the blank character is skipped, so a tab after the number is refused. For "12 x" the
    // position becomes 3.
    const char *p = end;
    while (*p == ' ') ++p;
    if (*p) {
        *position = (int)(p - text);
        return false;
    }
    return true;
}

// Decimal integer with only trailing blanks after it.
static int parse_integer(const char *text, ui_integer_value *v, int *position)
{
    // strtol sets errno on overflow but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    char *end = nullptr;
    long n = strtol(text, &end, 10);
    if (!only_blanks_after(text, end, position)) return 1;
    // long may be wider than 32 bits, so the value is tested before the cast below can cut it;
    // ERANGE covers texts too large even for long.
    if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) {
        *position = 0;
        return 1;
    }
    // Code 2 means a well-formed number outside the field's limits. The field keeps its old value.
    if (n < v->min || n > v->max) return 2;
    v->value = (int32_t)n;
    return 0;
}

// Uses the same return codes as parse_integer: 1 for text that gives no usable number, 2 for one
// outside the limits.
static int parse_real(const char *text, ui_real_value *v, int *position)
{
    errno = 0;
    char *end = nullptr;
    double d = ui_strtod_c(text, &end);
    if (!only_blanks_after(text, end, position)) return 1;
    // strtod also accepts "inf" and "nan"; isfinite turns them away.
    if (errno == ERANGE || !isfinite(d)) {
        *position = 0;
        return 1;
    }
    if (d < v->min || d > v->max) return 2;
    v->value = d;
    return 0;
}

// Builds a new index array ended by -1 and swaps it in at the end. With options RED and BLUE, the
// pieces "RED" and "BL" give 0, 1, -1. A piece named twice is stored twice and counts twice
// towards the limit.
static int set_select(const char *text, ui_select_value *v, int *position)
{
    int options = ui_list_count(v->options);
    int32_t *chosen = (int32_t *)malloc(sizeof(int32_t));
    if (!chosen) return 1;
    chosen[0] = -1;
    int result = 0;
    if (*text) {
        int *offsets = nullptr;
        char **pieces = cut(text, &offsets);
        int n = ui_list_count(pieces);
        int taken = 0;
        for (int i = 0; i < n; ++i) {
            // A max of zero or less means no limit. The position is the start of the first piece
            // too many.
            if (v->max > 0 && taken >= v->max) {
                result = 4;
                *position = offsets[i];
                break;
            }
            int index = -1, matched = 0;
            // A bad piece is located within the whole text: if it starts at offset 4 and its first
            // 2 characters match an option, the position is 6.
            int rc = ui9030(pieces[i], v->options, &index, &matched);
            if (rc != 0 || index < 0 || index >= options) {
                result = rc != 0 ? rc : 1;
                *position = offsets[i] + matched;
                break;
            }
            int32_t *grown = (int32_t *)realloc(chosen, sizeof(int32_t) * (size_t)(taken + 2));
            if (!grown) {
                result = 1;
                break;
            }
            chosen = grown;
            chosen[taken++] = index;
            chosen[taken] = -1;
        }
        free(offsets);
        ui_free_list(pieces);
        if (result != 0) chosen[0] = -1; // any failure leaves an empty choice
    }
    // The old choice is replaced even when a piece failed, so after a bad text the field has
    // nothing chosen, unlike a choose field, which keeps its value.
    free(v->chosen);
    v->chosen = chosen;
    return result;
}

// Stores a text in the field according to its type. Returns 0 when accepted, 1 for text that does
// not fit, a missing field or value or lack of memory, 2 outside the limits, 3 for an ambiguous
// option and 4 for too many choices.
extern "C" int ui9040(const char *text, ui_field *field, int *position)
{
    int pos = 0;
    // The local stands in for a missing position, so the branches below can write through the
    // pointer without testing it.
    if (!position) position = &pos;
    *position = 0;
    if (!field) return 1;
    if (!text) text = "";
    // A field of this type takes any text and stores nothing.
    if (field->type == UI_FIELD_NONE) return 0;
    if (!field->value) return 1;
    switch (field->type) {
        case UI_FIELD_STRING: {
            ui_string_value *v = (ui_string_value *)field->value;
            // Copied before the old text is freed: a failed copy then leaves the field as it was,
            // and text may be the field's own value.
            char *copy = ui_strdup(text);
            if (!copy) return 1;
            free(v->text);
            v->text = copy;
            return 0;
        }
        case UI_FIELD_LIST: {
            ui_list_value *v = (ui_list_value *)field->value;
            char **list = cut(text, nullptr);
            if (!list) return 1;
            ui_free_list(v->entries);
            v->entries = list;
            return 0;
        }
        case UI_FIELD_MENUCALL: {
            ui_menucall_value *v = (ui_menucall_value *)field->value;
            char **list = cut(text, nullptr);
            if (!list) return 1;
            // A menu call without a list holder is pointed at its own one, so the entries have a
            // place to live.
            if (!v->second) v->second = &v->own_second;
            ui_free_list(*v->second);
            *v->second = list;
            return 0;
        }
        case UI_FIELD_INTEGER:
            return parse_integer(text, (ui_integer_value *)field->value, position);
        case UI_FIELD_REAL: return parse_real(text, (ui_real_value *)field->value, position);
        case UI_FIELD_CHOOSE: {
            ui_choose_value *v = (ui_choose_value *)field->value;
            int index = -1, matched = 0;
            int rc = ui9030(text, v->options, &index, &matched);
            // On failure the earlier choice stays, and the position is the number of leading
            // characters that matched.
            if (rc == 0 && index >= 0) {
                v->chosen = index;
                return 0;
            }
            *position = matched;
            return rc ? rc : 1;
        }
        case UI_FIELD_SELECT: return set_select(text, (ui_select_value *)field->value, position);
        case UI_FIELD_SUBMENU:
        case UI_FIELD_ACTION: {
            char **holder = field->type == UI_FIELD_SUBMENU
                                ? &((ui_submenu_value *)field->value)->text
                                : &((ui_action_value *)field->value)->text;
            char *copy = ui_strdup(text);
            if (!copy) return 1;
            free(*holder);
            *holder = copy;
            return 0;
        }
        default: return 1;
    }
}
