// The debug part: a CAD part named by DEBUG_PART ("name" or "name:width") into which diagnostic
// geometry is put, opened beside the application part in its assembly, then saved and closed,
// or removed from the assembly again. The application part and the kernel partition in force
// before the open are put back afterwards.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cadapi/qf.h"
#include "diag.h"

namespace {

struct DebugPart {
    char base[QF_MAX_FSPEC_LEN + 1]; // base name from DEBUG_PART ("" until it is read)
    int width;                       // digits of the number suffix; below 1 none
    int suffix;
    char last_file[QF_MAX_FSPEC_LEN + 1];
    tag_t part;     // the open debug part, 0 when none
    int layer;      // the layer the debug geometry goes to
    tag_t app_part; // the application's work part before the open, 0 when none was saved
    int32_t app_partition;
};

DebugPart dp;

// Reads DEBUG_PART into the base name and width; false when it names nothing (or a name too
// long for a part file name, which is refused rather than cut).
bool read_debug_part_variable()
{
    const char *value = getenv("DEBUG_PART");
    if (!value) return false;
    const char *colon = strchr(value, ':');
    const size_t n = colon ? (size_t)(colon - value) : strlen(value);
    if (n == 0 || n >= sizeof dp.base) return false;
    memcpy(dp.base, value, n);
    dp.base[n] = '\0';
    dp.width = colon ? atoi(colon + 1) : 0;
    return true;
}

// The occurrences directly under parent of the part, or of its file (an occurrence made before
// the part was last closed still names the file).
std::vector<tag_t> occurrences_of(tag_t parent, tag_t part, const char *file)
{
    std::vector<tag_t> found;
    tag_t occ = 0;
    while (QF_OBJ_cycle_objs_in_part(parent, QF_component_type, &occ) == 0 && occ != 0) {
        if (!QF_ASSEM_is_occurrence(occ)) continue;
        char name[QF_MAX_FSPEC_LEN + 1] = "", refset[QF_MAX_NAME_LEN + 1],
                                     inst[QF_MAX_NAME_LEN + 1];
        double origin[3], matrix[9], transform[4][4];
        QF_ASSEM_ask_component_data(occ, name, refset, inst, origin, matrix, transform);
        if (QF_ASSEM_ask_prototype_of_occ(occ) == part || strcmp(name, file) == 0)
            found.push_back(occ);
    }
    return found;
}

// A new part of the application part's units under the file name, made the work part.
int new_debug_part(const char *file)
{
    int units = QF_PART_METRIC;
    if (dp.app_part) QF_PART_ask_units(dp.app_part, &units);
    return QF_PART_new(file, units, &dp.part);
}

// Opens the file as the debug part, or makes a new part under its name when it does not open.
// An existing file is never deleted: the part opened from it is added to the assembly instead.
int open_or_create(const char *file)
{
    QF_PART_load_status_t status{0, 0, nullptr, nullptr};
    dp.part = 0;
    const int rc = QF_PART_open(file, &dp.part, &status);
    QF_PART_free_load_status(&status);
    if (rc == 0 && dp.part != 0) return 0;
    dp.part = 0;
    return new_debug_part(file);
}

// Adds the debug part to the application part's assembly at the origin, unless it is there.
int add_to_assembly(const char *file)
{
    if (!dp.app_part || !occurrences_of(dp.app_part, dp.part, file).empty()) return 0;
    const double origin[3] = {0, 0, 0};
    const double axes[6] = {1, 0, 0, 0, 1, 0};
    tag_t instance = 0;
    QF_PART_load_status_t status{0, 0, nullptr, nullptr};
    const int rc = QF_ASSEM_add_part_to_assembly(dp.app_part, file, nullptr, nullptr, origin, axes,
                                                 -1, &instance, &status);
    QF_PART_free_load_status(&status);
    return rc;
}

} // namespace

extern "C" int DP_part_file_name(const char *base, int width, int suffix, char *out, int size)
{
    if (!base || !out || size < 1) return -1;
    const int n = width < 1 ? snprintf(out, (size_t)size, "%s_%d.prt", base, suffix)
                            : snprintf(out, (size_t)size, "%s_%0*d.prt", base, width, suffix);
    return n >= 0 && n < size ? 0 : -1;
}

extern "C" int DP_set_debug_suffix(int suffix)
{
    dp.suffix = suffix;
    return 0;
}

extern "C" int DP_open_part(void)
{
    if (!dp.base[0] && !read_debug_part_variable()) return -1;
    char file[QF_MAX_FSPEC_LEN + 1];
    if (DP_part_file_name(dp.base, dp.width, dp.suffix, file, sizeof file) != 0) return -1;
    if (dp.part && strcmp(file, dp.last_file) == 0) {
        if (int rc = QF_ASSEM_set_work_part(dp.part)) return rc;
        dp.layer++;
        return QF_LAYER_set_status(dp.layer, QF_LAYER_WORK);
    }
    if (dp.part) DP_close_part();
    dp.app_part = QF_ASSEM_ask_work_part();
    UNDO_KV_ask_current_partition(&dp.app_partition);
    if (int rc = open_or_create(file)) return rc;
    if (int rc = add_to_assembly(file)) return rc;
    snprintf(dp.last_file, sizeof dp.last_file, "%s", file);
    dp.layer = 1;
    return QF_LAYER_set_status(dp.layer, QF_LAYER_WORK);
}

extern "C" int DP_restore_app_part(void)
{
    if (!dp.app_part) return 0;
    QF_ASSEM_options_t options{}, quiet{};
    int rc = QF_ASSEM_ask_assem_options(&options);
    quiet = options;
    quiet.apply_to_all_levels = 0;
    rc |= QF_ASSEM_set_assem_options(&quiet);
    rc |= QF_PART_set_display_part(dp.app_part);
    rc |= QF_ASSEM_set_assem_options(&options);
    rc |= UNDO_KV_set_current_partition(dp.app_partition);
    return rc;
}

extern "C" int DP_close_part(void)
{
    if (!dp.part) return DP_restore_app_part();
    int rc = QF_ASSEM_set_work_part(dp.part);
    rc |= QF_PART_save();
    rc |= QF_PART_close(dp.part, 0, 1);
    dp.part = 0;
    return rc | DP_restore_app_part();
}

extern "C" int DP_delete_part(void)
{
    if (dp.app_part && dp.part)
        for (tag_t occ : occurrences_of(dp.app_part, dp.part, dp.last_file))
            QF_ASSEM_remove_instance(QF_ASSEM_ask_inst_of_part_occ(occ));
    const int rc = dp.part ? QF_PART_close(dp.part, 0, 1) : 0;
    dp.part = 0;
    // The application part is the work part again, as after DP_close_part.
    DP_restore_app_part();
    return rc;
}

extern "C" void DP_forget_debug_part(void) { dp = DebugPart{}; }
