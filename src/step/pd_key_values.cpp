// Values of the attribute key table: looking a key up with its default, filling the values from
// a part's attribute records or a component's "O_" attributes, and the per-part arrays and entry
// points through which an export writes the product data of parts and component occurrences.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "opt_flags.h"
#include "pd_attribute_keys.h"
#include "pd_export.h"
#include "ps_structure.h"
#include "wfi_records.h"
#include "wfi_types.h"

namespace {

// The row of a key (bisection by the table's own comparison), null when absent.
attribute_key *find_row(const char *key, const attribute_key *table, int count)
{
    if (!key || !table || count <= 0) return nullptr;
    attribute_key probe = {key, nullptr, 0};
    return (attribute_key *)bsearch(&probe, table, (size_t)count, sizeof *table,
                                    compare_attribute_keys);
}

// Sets the row of title (when the table has one) to value; the value stays borrowed.
void take_value(const char *title, const char *value, attribute_key *table, int count)
{
    if (attribute_key *row = find_row(title, table, count)) row->value = value;
}

} // namespace

extern "C" const char *lookup_attribute_key(const char *key, const attribute_key *table, int count)
{
    const attribute_key *row = find_row(key, table, count);
    if (!row) {
        // Every caller asks for keys of the table only; anything else is a fault of the build.
        fprintf(stderr, "attribute key %s is not in the key table\n", key ? key : "(none)");
        exit(1);
    }
    if (row->value) return row->value;
    if (row->default_code == ATTR_DEFAULT_BLANK) return " ";
    if (row->default_code == ATTR_DEFAULT_EMPTY) return "";
    return nullptr;
}

extern "C" void clear_attribute_key_values(attribute_key *table, int count)
{
    for (int i = 0; table && i < count; ++i) table[i].value = nullptr;
}

extern "C" void fill_keys_from_part_attributes(int part, attribute_key *table, int count)
{
    clear_attribute_key_values(table, count);
    if (is_product_data_enabled()) {
        WFI_ENTITY *e = nullptr;
        for (int s = wfi135(part, WFI_TYPE_PART_ATTRIBUTES, &e); s == 0 && e;
             s = wfi136(part, WFI_TYPE_PART_ATTRIBUTES, &e)) {
            int n = 0;
            if (wfi305(e, WFI_DESC(234), &n) != 0) continue;
            for (int i = 1; i <= n; ++i) {
                WFI_TEXT_ATTRIBUTE *a = nullptr;
                if (wfi_element<234>(e, i, &a) == 0 && a && a->title)
                    take_value(a->title, a->value, table, count);
            }
        }
    }
    // The product is named after its part file when the part does not name it.
    const PartFile *f = find_part_file(part);
    const char *file_name = f ? f->name : nullptr;
    for (const char *key : {"PRDCT_ID", "PRDCT_NAME"}) {
        attribute_key *row = find_row(key, table, count);
        if (row && !row->value) row->value = file_name;
    }
}

extern "C" void fill_keys_from_override_attributes(WFI_ENTITY *component, attribute_key *table,
                                                   int count)
{
    clear_attribute_key_values(table, count);
    int n = 0;
    if (!component || wfi305(component, WFI_DESC(234), &n) != 0) return;
    for (int i = 1; i <= n; ++i) {
        WFI_TEXT_ATTRIBUTE *a = nullptr;
        if (wfi_element<234>(component, i, &a) != 0 || !a || !a->title) continue;
        if (strncmp(a->title, "O_", 2) == 0) take_value(a->title + 2, a->value, table, count);
    }
}

extern "C" int alloc_part_arrays(stepkit::Instance ***definitions, stepkit::Instance ***shapes)
{
    size_t slots = (size_t)XLF_ask_WFI_PART_HEADER().count + 1;
    stepkit::Instance **d = (stepkit::Instance **)calloc(slots, sizeof *d);
    stepkit::Instance **s = (stepkit::Instance **)calloc(slots, sizeof *s);
    if (!d || !s) {
        free(d);
        free(s);
        d = s = nullptr;
    }
    if (definitions) *definitions = d;
    if (shapes) *shapes = s;
    return d ? 0 : 1;
}

extern "C" void export_part_keys(int part, attribute_key *table, int count,
                                 stepkit::Instance **definitions, stepkit::Instance **shapes)
{
    if (!table || part < 0) return;
    fill_keys_from_part_attributes(part, table, count);
    stepkit::Instance *shape = nullptr;
    stepkit::Instance *definition = export_part_product_data(table, count, &shape);
    if (definitions) definitions[part] = definition;
    if (shapes) shapes[part] = shape;
}

extern "C" void export_component_keys(stepkit::Instance *nauo, WFI_ENTITY *component,
                                      attribute_key *table, int count)
{
    if (!table) return;
    fill_keys_from_override_attributes(component, table, count);
    export_component_product_data(table, count, nauo);
}
