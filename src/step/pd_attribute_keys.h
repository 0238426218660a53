// The attribute key table: the titles of the part attributes that carry product data on
// export, each with the value found for the current part and a default.
#pragma once
#include <stdint.h>

// What a lookup yields for a key without a value.
enum { ATTR_DEFAULT_BLANK = 0, ATTR_DEFAULT_EMPTY = 1, ATTR_DEFAULT_NONE = 2 };

struct attribute_key {
    const char *key;    // static text, not owned; none in the pre-STEP-file table
    const char *value;  // borrowed from a part-attribute record, or none
    int32_t default_code;
};

enum { ATTRIBUTE_KEY_COUNT = 205 };

extern "C" {

// A new table (the caller frees it with free), also given through *table, and its row count
// through *count: the 205 keys with no values, sorted by key in byte order; in the pre-STEP-file
// mode a single row whose key and value are none. NULL and count 0 when no memory is left.
attribute_key *build_attribute_key_table(attribute_key **table, int *count);

// Byte-order comparison of two rows by key (a row without a key sorts first).
int compare_attribute_keys(const void *a, const void *b);

}  // extern "C"
