// Attribute-name lists and their ".pd" files: three columns per line (name, kind, value), the
// list kept sorted by name so that a lookup is a binary search.
#include "pd_attribute_names.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

namespace {

attribute_name_list names_list;

enum { LINE_MAX_CHARS = 255, GROWTH = 30 };

char *copy_text(const char *text) { return strdup(text ? text : ""); }

// The position of a name, or where it would go (with *found clear).
int find_position(const char *name, bool *found)
{
    int lo = 0, hi = names_list.count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = compare_attribute_names(names_list.entries[mid].name, name);
        if (c == 0) {
            *found = true;
            return mid;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = false;
    return lo;
}

bool grow(void)
{
    int capacity = names_list.capacity + GROWTH;
    attribute_name *entries =
        static_cast<attribute_name *>(calloc((size_t)capacity, sizeof(attribute_name)));
    if (!entries) return false;
    if (names_list.entries)
        memcpy(entries, names_list.entries, sizeof(attribute_name) * (size_t)names_list.count);
    free(names_list.entries);
    names_list.entries = entries;
    names_list.capacity = capacity;
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line of a file: the name, the kind and the rest of the line as the value.
void parse_line(char *line)
{
    char *p = line;
    while (is_blank(*p)) ++p;
    if (*p == '#' || *p == '\0' || *p == '\n') return;
    char *name = p;
    while (*p && !is_blank(*p) && *p != '\n') ++p;
    if (*p) *p++ = '\0';
    while (is_blank(*p)) ++p;
    char *kind = p;
    while (*p && !is_blank(*p) && *p != '\n') ++p;
    if (*p == '\n')
        *p = '\0';
    else if (*p)
        *p++ = '\0';
    while (is_blank(*p)) ++p;
    char *value = p;
    size_t n = strlen(value);
    if (n && value[n - 1] == '\n') value[n - 1] = '\0';
    set_attribute_name(name, kind, value);
}

std::string file_name(const char *name) { return std::string(name ? name : "") + ".pd"; }

} // namespace

extern "C" attribute_name_list *attribute_names(void) { return &names_list; }

extern "C" int compare_attribute_names(const char *a, const char *b) { return strcmp(a, b); }

extern "C" int is_literal_kind(const char *kind)
{
    if (!kind) return 1;
    return strcasecmp(kind, "part_attribute") == 0 || strcmp(kind, "0") == 0 ? 0 : 1;
}

extern "C" const char *attribute_kind_text(int literal)
{
    return literal ? "literal" : "part_attribute";
}

extern "C" void clear_attribute_names(attribute_name_list *list)
{
    for (int i = 0; i < list->count; ++i) {
        free(list->entries[i].name);
        free(list->entries[i].value);
        list->entries[i] = attribute_name{};
    }
    list->count = 0;
}

extern "C" void free_attribute_names(void) { clear_attribute_names(&names_list); }

extern "C" int set_attribute_name(const char *name, const char *kind, const char *value)
{
    if (!name) return 1;
    bool found = false;
    int k = find_position(name, &found);
    if (found) {
        attribute_name &e = names_list.entries[k];
        free(e.value);
        e.literal = is_literal_kind(kind);
        e.value = copy_text(value);
        return 1;
    }
    if (names_list.count == names_list.capacity && !grow()) return 1;
    memmove(&names_list.entries[k + 1], &names_list.entries[k],
            sizeof(attribute_name) * (size_t)(names_list.count - k));
    names_list.entries[k] = {copy_text(name), is_literal_kind(kind), copy_text(value)};
    ++names_list.count;
    return 1;
}

extern "C" int lookup_attribute_name(const char *name, int *literal, const char **value)
{
    bool found = false;
    int k = name ? find_position(name, &found) : 0;
    if (literal) *literal = found ? names_list.entries[k].literal : 1;
    if (value) *value = found ? names_list.entries[k].value : nullptr;
    return found ? 1 : 0;
}

extern "C" int read_attribute_list_file(const char *name)
{
    FILE *f = fopen(file_name(name).c_str(), "r");
    if (!f) return -1;
    char line[LINE_MAX_CHARS + 2];
    while (fgets(line, sizeof line, f)) {
        size_t n = strlen(line);
        // A line longer than the limit keeps its first characters; the rest is skipped, so that
        // it never reads as a line of its own.
        if (n == sizeof line - 1 && line[n - 1] != '\n') {
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {}
            line[LINE_MAX_CHARS] = '\0';
        }
        parse_line(line);
    }
    int status = ferror(f);
    fclose(f);
    return status;
}

extern "C" int write_attribute_list_file(const char *name)
{
    if (names_list.count == 0) return 0;
    FILE *f = fopen(file_name(name).c_str(), "w");
    if (!f) return -1;
    for (int i = 0; i < names_list.count; ++i) {
        const attribute_name &e = names_list.entries[i];
        // Names of 24 characters or more keep one blank before the kind word, so that the line
        // reads back as the same entry.
        fprintf(f, strlen(e.name) < 24 ? "%-24s%-16s%s\n" : "%s %-16s%s\n", e.name,
                attribute_kind_text(e.literal), e.value ? e.value : "");
    }
    int status = ferror(f);
    if (fclose(f) != 0 && status == 0) status = 1;
    return status;
}

extern "C" int reload_attribute_names(const char *name, int *fallback)
{
    free_attribute_names();
    if (fallback) *fallback = 0;
    if (read_attribute_list_file("default") != 0) {
        int r = read_attribute_list_file("system");
        if (fallback) *fallback = r;
    }
    return read_attribute_list_file(name);
}

extern "C" int load_attribute_names_once(void)
{
    if (names_list.count != 0) return 0;
    if (read_attribute_list_file("default") == 0) return 0;
    return read_attribute_list_file("system");
}
