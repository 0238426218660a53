// The attribute key table: the titles of the part attributes that carry product data on
// export, each with the value found for the current part and a default; its filling from a
// part's attributes or a component's "O_" attributes, and the per-part arrays of an export.
#pragma once
#include <stdint.h>

#include "wfi.h"

namespace stepkit {
class Instance;
} // namespace stepkit

// What a lookup yields for a key without a value.
enum { ATTR_DEFAULT_BLANK = 0, ATTR_DEFAULT_EMPTY = 1, ATTR_DEFAULT_NONE = 2 };

struct attribute_key {
    const char *key;   // static text, not owned; none in the pre-STEP-file table
    const char *value; // borrowed from a part-attribute record, or none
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

// The text of a key: its value when set, else its default (" ", "" or none). A key that is not
// in the table is a fault of the caller: the process ends with exit status 1.
const char *lookup_attribute_key(const char *key, const attribute_key *table, int count);
// Every value back to none.
void clear_attribute_key_values(attribute_key *table, int count);
// The values from the part-attribute records (110) of a neutral part, the last one read winning,
// when the Product Data module is on; PRDCT_ID and PRDCT_NAME default to the part file's name.
void fill_keys_from_part_attributes(int part, attribute_key *table, int count);
// The values from the "O_" attributes of a component's record, the prefix taken off.
void fill_keys_from_override_attributes(WFI_ENTITY *component, attribute_key *table, int count);

// Two zeroed arrays with one slot per neutral part plus one: the main product_definition and
// the product_definition_shape made for each part (the caller frees both with free); 0, or 1
// when no memory is left (both none).
int alloc_part_arrays(stepkit::Instance ***definitions, stepkit::Instance ***shapes);
// The keys of a part, then its product data; its definition and shape go into its slots.
void export_part_keys(int part, attribute_key *table, int count, stepkit::Instance **definitions,
                      stepkit::Instance **shapes);
// The keys of a component occurrence, then the occurrence's own product data.
void export_component_keys(stepkit::Instance *nauo, WFI_ENTITY *component, attribute_key *table,
                           int count);

} // extern "C"
