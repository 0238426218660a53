// Attribute-name lists: names mapped to a literal text or to the name of a part attribute, kept
// sorted by name, read from and written to ".pd" files.
#pragma once

#include <stdint.h>

struct attribute_name {
    char *name;      // owned
    int32_t literal; // 1 a literal text, 0 the name of a part attribute
    char *value;     // owned
};

struct attribute_name_list {
    int32_t count;
    int32_t capacity;
    attribute_name *entries;
};

extern "C" {

// The process-wide list.
attribute_name_list *attribute_names(void);
// Byte order of names, exact.
int compare_attribute_names(const char *a, const char *b);
// 1 unless the kind is "part_attribute" or "0" (ignoring case); the kind word of a flag.
int is_literal_kind(const char *kind);
const char *attribute_kind_text(int literal);
// Frees every entry's texts and empties a list (its array stays).
void clear_attribute_names(attribute_name_list *list);
// Adds an entry at its sorted place, or replaces the kind and value of the entry of that name; 1.
int set_attribute_name(const char *name, const char *kind, const char *value);
// 1 and the entry's flag and value when found; else 0, flag 1 and no value.
int lookup_attribute_name(const char *name, int *literal, const char **value);
// Reads name + ".pd": 0, -1 when it cannot be opened, else the stream's error indicator.
int read_attribute_list_file(const char *name);
// Writes name + ".pd": 0 without writing for an empty list, -1 when it cannot be created,
// else the stream's error indicator after closing.
int write_attribute_list_file(const char *name);
// Empties the list, reads "default" (and "system" when that fails, its result in *fallback),
// then the named file, whose result it returns.
int reload_attribute_names(const char *name, int *fallback);
// When the list is empty: reads "default", and "system" when that fails (its result returned).
int load_attribute_names_once(void);

} // extern "C"
