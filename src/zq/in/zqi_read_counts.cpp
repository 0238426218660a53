// The read-object counters of one part: objects read by CAD type, bodies by subtype, and the
// drafting-aid and dimension counts shared with the builder; beside them the objects that
// passed the masks but were not read, by CAD type. im1200 zeroes them and reports them.
#include <string.h>

#include <unordered_set>

#include "bld_dispatch.h"
#include "cadapi/draft.h"
#include "cadapi/draft_objects.h"
#include "cadapi/drafting.h"
#include "xlf_cvt.h"
#include "xlfui_message.h"
#include "zqi_msg_codes.h"
#include "zqi_road.h"

namespace {

int32_t read_by_type[ZQI_READ_TYPE_SLOTS];
int32_t body_subtypes[ZQI_BODY_SUBTYPE_SLOTS];
int32_t not_read_by_type[ZQI_READ_TYPE_SLOTS];
std::unordered_set<tag_t> not_read_objects;

const char *name_line(int code, int index) { return ui4095_line(code, index); }

// The name of a CAD type from the type-name list, or the name of a type without one.
const char *type_name(int type)
{
    const int *labels = get_olab_pos();
    const char *name = labels[type] >= 0 ? name_line(ZQI_NAMES_TYPES, labels[type]) : nullptr;
    if (!name) name = name_line(ZQI_NAMES_UNNAMED_TYPE, 0);
    return name ? name : "";
}

// Message 209 with the type's name, then 201 per subtype slot above 0.
void report_slots(int type, const int32_t *slots, int n, int names)
{
    xlfui_processMessage(ZQI_MSG_READ_GROUP, 0, type_name(type));
    for (int s = 0; s < n; ++s) {
        if (slots[s] <= 0) continue;
        const char *name = name_line(names, s);
        xlfui_processMessage(ZQI_MSG_READ_COUNT, 0, name ? name : "", slots[s]);
    }
}

bool in_range(int type) { return type >= 0 && type < ZQI_READ_TYPE_SLOTS; }

} // namespace

extern "C" {

// Zeroes the part's counters.
void zqi_reset_read_counts(void)
{
    memset(read_by_type, 0, sizeof read_by_type);
    memset(body_subtypes, 0, sizeof body_subtypes);
    memset(not_read_by_type, 0, sizeof not_read_by_type);
    not_read_objects.clear();
    memset(XLF_ask_Drafting_Aids(), 0, BLD_DRAFTING_SLOTS * sizeof(int32_t));
    memset(XLF_ask_Dimensions(), 0, BLD_DIMENSION_SLOTS * sizeof(int32_t));
}

// Counts one object read: its type, and the subtype slot of drafting aids, dimensions, bodies
// and tabular notes.
void zqi_count_read(int type, int subtype)
{
    if (!in_range(type)) return;
    ++read_by_type[type];
    if (type == 25 && subtype >= 1 && subtype <= BLD_DRAFTING_SLOTS)
        ++XLF_ask_Drafting_Aids()[subtype - 1];
    else if (type == QF_dimension_type && subtype >= 1 && subtype <= BLD_DIMENSION_SLOTS)
        ++XLF_ask_Dimensions()[subtype - 1];
    else if (type == QF_solid_type && subtype >= 0 && subtype < ZQI_BODY_SUBTYPE_SLOTS)
        ++body_subtypes[subtype];
    else if (type == QF_tabular_note_type)
        ++XLF_ask_Drafting_Aids()[6];
}

// Counts one object that passed the masks but was not read.
void zqi_count_not_read(int type, tag_t object)
{
    if (in_range(type) && not_read_objects.insert(object).second) ++not_read_by_type[type];
}

int zqi_ask_read_count(int type) { return in_range(type) ? read_by_type[type] : 0; }

int zqi_ask_not_read_count(int type) { return in_range(type) ? not_read_by_type[type] : 0; }

int zqi_ask_body_subtype_count(int subtype)
{
    return subtype >= 0 && subtype < ZQI_BODY_SUBTYPE_SLOTS ? body_subtypes[subtype] : 0;
}

// The part's summary: 210, the counts by type (209 and 201 by subtype for drafting aids,
// dimensions and bodies), 202 with the total; then 37305 per type of objects not read.
void zqi_report_read_counts(const char *part_name)
{
    xlfui_processMessage(ZQI_MSG_READ_HEADING, 0, part_name ? part_name : "");
    int total = 0;
    for (int t = 0; t < ZQI_READ_TYPE_SLOTS; ++t) {
        if (read_by_type[t] <= 0) continue;
        total += read_by_type[t];
        if (t == QF_drafting_entity_type)
            report_slots(t, XLF_ask_Drafting_Aids(), BLD_DRAFTING_SLOTS, ZQI_NAMES_DRAFTING_AIDS);
        else if (t == QF_dimension_type)
            report_slots(t, XLF_ask_Dimensions(), BLD_DIMENSION_SLOTS, ZQI_NAMES_DIMENSIONS);
        else if (t == QF_solid_type)
            report_slots(t, body_subtypes, ZQI_BODY_SUBTYPE_SLOTS, ZQI_NAMES_BODY_SUBTYPES);
        else
            xlfui_processMessage(ZQI_MSG_READ_COUNT, 0, type_name(t), read_by_type[t]);
    }
    xlfui_processMessage(ZQI_MSG_READ_TOTAL, 0, total);
    for (int t = 0; t < ZQI_READ_TYPE_SLOTS; ++t)
        if (not_read_by_type[t] > 0)
            xlfui_processMessage(ZQI_MSG_OBJECTS_NOT_READ, 0, not_read_by_type[t], t, type_name(t));
}

} // extern "C"
