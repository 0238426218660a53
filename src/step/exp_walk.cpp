// The export walk of one pair: the exporter table is set up, every free-standing record of
// neutral part 1 goes to its exporter (dimension records after all others) with progress in
// percent, and each record's top instance is cached in its tag word and filed under the node of
// its part, so that a record several others use is written once.
#include "exp_driver.h"
#include "frame_cadif.h"
#include "wfi_types.h"
#include "xlfui_message.h"

namespace {

double unit_transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// The record's status and type, when both can be read.
bool status_and_type(WFI_ENTITY *e, int *status, int *type)
{
    return wfi240(e, status) == 0 && wfi230(e, type) == 0;
}

void export_walked_record(WFI_ENTITY *e)
{
    stepkit::Instance *out = nullptr;
    export_record_cached(e, 0, 0, unit_transform, 2, &out);
}

} // namespace

extern "C" double *unit_export_transform(void) { return unit_transform; }

extern "C" int run_export(const char *table_path)
{
    init_exporters(table_path);
    reset_exported_item_filing();
    exporter_pre_run_hook();
    run_exporters();
    return free_exporter_list();
}

// Dimension records are counted when they are exported, after the others, so that the final
// message comes when the last record is done.
extern "C" void run_exporters(void)
{
    int total = 0;
    wfi110(WFI_PART_EXPORT, &total);
    intializeEntitycountParameters(total);
    WFI_ENTITY *e = nullptr;
    for (int s = wfi130(WFI_PART_EXPORT, &e); s == 0 && e; s = wfi131(WFI_PART_EXPORT, &e)) {
        int status = 0, type = 0;
        bool readable = status_and_type(e, &status, &type);
        if (readable && type == WFI_TYPE_DIMENSION) continue;
        if (readable && status != WFI_STATUS_USED_BY_OTHERS) export_walked_record(e);
        printStatus();
    }
    for (int s = wfi135(WFI_PART_EXPORT, WFI_TYPE_DIMENSION, &e); s == 0 && e;
         s = wfi136(WFI_PART_EXPORT, WFI_TYPE_DIMENSION, &e)) {
        int status = 0;
        if (wfi240(e, &status) == 0 && status != WFI_STATUS_USED_BY_OTHERS) export_walked_record(e);
        printStatus();
    }
}

extern "C" int export_record(WFI_ENTITY *record, int form, intptr_t data, double *transform,
                             int value, stepkit::Instance **out)
{
    int type = 0;
    wfi230(record, &type);
    geo_exporter_fn exporter = nullptr;
    void *info = nullptr;
    if (find_exporter(type, form, &exporter, &data) != 0 || wfi265(record, &info) != 0) {
        xlfui_processMessage(EXPORT_MSG_RECORD, 0, 0, 0, 0);
        return EXPORT_NO_EXPORTER;
    }
    if (!exporter) return EXPORT_NO_EXPORTER;
    if (info) {
        const WFI_SOURCE_INFO *source = static_cast<const WFI_SOURCE_INFO *>(info);
        xlfui_processMessage(EXPORT_MSG_RECORD, 0, source->id, source->type, source->subtype);
    }
    int result = exporter(record, form, data, transform, value, out);
    if (result == 0 && form == 0) result = wfi256(record, (intptr_t)(out ? *out : nullptr));
    return result;
}

extern "C" int export_record_cached(WFI_ENTITY *record, int form, int force, double *transform,
                                    int value, stepkit::Instance **out)
{
    stepkit::Instance *made = nullptr;
    int result = 0;
    if (form == 0) {
        intptr_t tag = 0;
        result = wfi255(record, &tag);
        made = reinterpret_cast<stepkit::Instance *>(tag);
    }
    if ((form != 0 || !made) && (force || is_part_file_pending(WFI_PART_EXPORT)))
        result = export_record(record, form, force, transform, value, &made);
    if (!force && made) add_exported_item_to_shape(WFI_PART_EXPORT, made, record);
    if (out) *out = made;
    return result;
}
