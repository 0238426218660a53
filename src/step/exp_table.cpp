// The exporter table: a registry slot per neutral record type, filled by the registration
// routines of the exported types, and the flat table built from it, which makes the dispatch
// of a record a direct index by type and form. An override file can give cells another
// registered exporter and a data block; the blocks live in the exporter data list until the
// export ends.
#include <stdlib.h>
#include <string.h>

#include "exp_driver.h"

namespace {

const ExporterSlot *registry[EXPORTER_TYPES];
ExporterCell table[EXPORTER_TYPES][EXPORTER_FORMS];
WFI_LIST *data_list = nullptr;

// Reads n native int32 words; false at the end of the file.
bool read_words(FILE *file, int32_t *words, int32_t n)
{
    return n == 0 || fread(words, sizeof(int32_t), (size_t)n, file) == (size_t)n;
}

// A count of words that follows in an override record: 0 to a bound no real record reaches.
bool read_count(FILE *file, int32_t *count)
{
    return read_words(file, count, 1) && *count >= 0 && *count <= 4096;
}

// What one override record asks for, its data block aside. Sub-type lists longer than any pair
// has are counted but not kept: no pair can match them.
enum { OVERRIDE_IDS_MAX = 32 };
struct OverrideRecord {
    int32_t type;
    unsigned forms; // bit f for form f
    int32_t nids;
    int32_t ids[OVERRIDE_IDS_MAX];
    int32_t size;
};

// The words of one record after its type; false for a short or malformed record.
bool read_override(FILE *file, OverrideRecord *r)
{
    int32_t nforms = 0, word = 0;
    r->forms = 0;
    if (!read_count(file, &nforms)) return false;
    for (int32_t k = 0; k < nforms; ++k) {
        if (!read_words(file, &word, 1)) return false;
        if (word >= 0 && word < EXPORTER_FORMS) r->forms |= 1u << word;
    }
    if (!read_count(file, &r->nids)) return false;
    for (int32_t k = 0; k < r->nids; ++k) {
        if (!read_words(file, &word, 1)) return false;
        if (k < OVERRIDE_IDS_MAX) r->ids[k] = word;
    }
    return read_words(file, &r->size, 1);
}

// The pair's sub-type ids are all among the ids given and exactly as many.
bool pair_matches(const ExporterPair &pair, const OverrideRecord &r)
{
    if (r.nids > OVERRIDE_IDS_MAX) return false;
    int32_t n = 0;
    for (const int32_t *p = pair.subtypes; *p != -1; ++p, ++n) {
        bool found = false;
        for (int32_t k = 0; k < r.nids; ++k) found = found || r.ids[k] == *p;
        if (!found) return false;
    }
    return n == r.nids;
}

} // namespace

extern "C" int set_exporter_slot(int type, const ExporterSlot *slot)
{
    if (type < 0 || type >= EXPORTER_TYPES) return EXPORT_BAD_TYPE;
    registry[type] = slot;
    return 0;
}

extern "C" const ExporterSlot *get_exporter_slot(int type)
{
    return type < 0 || type >= EXPORTER_TYPES ? nullptr : registry[type];
}

// The registry of one export: every exported record type with its exporter.
extern "C" int register_exporters(void)
{
    memset(registry, 0, sizeof registry);
    register_point_exporter();
    register_line_exporter();
    register_circle_exporter();
    register_conic_exporter();
    register_b_curve_exporter();
    register_b_surface_exporter();
    register_component_instance_exporter();
    register_reference_set_exporter();
    if (register_body_exporter) register_body_exporter();
    return 0;
}

extern "C" int build_exporter_table(void)
{
    memset(table, 0, sizeof table);
    for (int type = 0; type < EXPORTER_TYPES; ++type) {
        if (!registry[type]) continue;
        for (int form = 0; form < EXPORTER_FORMS; ++form)
            if (const ExporterPair *entry = registry[type]->forms[form])
                table[type][form].exporter = entry->exporter;
    }
    return 0;
}

extern "C" int find_exporter(int type, int form, geo_exporter_fn *exporter, intptr_t *data)
{
    if (exporter) *exporter = nullptr;
    if (type < 0 || type >= EXPORTER_TYPES) return EXPORT_BAD_TYPE;
    if (form < 0 || form >= EXPORTER_FORMS) return EXPORT_BAD_FORM;
    if (exporter) *exporter = table[type][form].exporter;
    if (data && *data == 0) *data = table[type][form].data;
    return 0;
}

extern "C" int init_exporters(const char *)
{
    wfi800(&data_list);
    register_exporters();
    build_exporter_table();
    return 0;
}

// Each record: type; form count and forms; sub-type id count and ids; data size and data.
extern "C" int load_exporter_overrides(FILE *file)
{
    int status = 0;
    if (!file) return WFI_NO_MEMORY;
    if (!data_list && wfi800(&data_list) != 0) return WFI_NO_MEMORY;
    for (;;) {
        OverrideRecord r;
        if (!read_words(file, &r.type, 1)) return WFI_NO_MEMORY;
        if (r.type == -1) return status;
        if (!read_override(file, &r)) return WFI_NO_MEMORY;
        void *block = nullptr;
        if (r.size > 0) {
            block = malloc((size_t)r.size);
            if (!block) return WFI_NO_MEMORY;
            if (fread(block, 1, (size_t)r.size, file) != (size_t)r.size) {
                free(block);
                return WFI_NO_MEMORY;
            }
            status = wfi811(data_list, (WFI_VALUE)block);
            if (status != 0) {
                free(block);
                continue;
            }
        }
        const ExporterSlot *slot = get_exporter_slot(r.type);
        if (!slot) continue;
        for (int form = 0; form < EXPORTER_FORMS; ++form) {
            if (!(r.forms & (1u << form)) || !slot->forms[form]) continue;
            for (const ExporterPair *pair = slot->forms[form]; pair->subtypes; ++pair) {
                if (!pair_matches(*pair, r)) continue;
                table[r.type][form] = ExporterCell{pair->exporter, (intptr_t)block};
                break;
            }
        }
    }
}

extern "C" int free_exporter_list(void)
{
    if (!data_list) return 0;
    int count = 0;
    wfi810(data_list, &count);
    for (int pos = count; pos >= 1; --pos) {
        WFI_VALUE block = 0;
        if (wfi813(data_list, pos, &block) == 0) free((void *)block);
    }
    int status = wfi801(data_list);
    data_list = nullptr;
    // The cells that pointed at the blocks no longer may.
    for (auto &row : table)
        for (ExporterCell &cell : row) cell.data = 0;
    return status;
}
