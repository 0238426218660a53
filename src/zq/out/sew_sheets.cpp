// Sewing of the sheet bodies of the work part: the sheets are collected (not occurrences, not
// in a group of untrimmed sheets) and handed to the sewing engine with the run's settings.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/qf.h"
#include "platsys/sm.h"
#include "sew.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

enum { ROOM_STEP = 200, BODY_TYPE = 70 };

// 1 when the object belongs to a group whose name begins with "UNTRIMMED" in any case (the
// groups of untrimmed fallback sheets are named "Untrimmed_sheet#n").
bool in_untrimmed_group(tag_t object)
{
    tag_t group = 0;
    if (QF_GROUP_ask_group_of_tag(object, &group) != 0 || !group) return false;
    char name[QF_MAX_NAME_LEN + 1] = "";
    if (QF_OBJ_ask_name(group, name) != 0) return false;
    return strncasecmp(name, "UNTRIMMED", 9) == 0;
}

// 0 and the sheet test of one body object, or the failing enquiry's status.
int is_sewable_sheet(tag_t object, bool *sheet)
{
    *sheet = false;
    int type = 0, subtype = 0, body_type = 0;
    int rc = QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (rc != 0 || subtype != 0 || QF_ASSEM_is_occurrence(object)) return rc;
    if ((rc = QF_MODL_ask_body_type(object, &body_type)) != 0) return rc;
    *sheet = body_type == QF_MODL_SHEET_BODY && !in_untrimmed_group(object);
    return 0;
}

// The sheets of the work part into an SM_alloc'ed list; 0 or the failing enquiry's status.
int collect_sheets(int32_t **list, int *count)
{
    *list = nullptr;
    *count = 0;
    int room = 0;
    const tag_t part = QF_ASSEM_ask_work_part();
    tag_t object = 0;
    for (;;) {
        int rc = QF_OBJ_cycle_objs_in_part(part, BODY_TYPE, &object);
        if (rc != 0) return rc;
        if (!object) return 0;
        bool sheet = false;
        if ((rc = is_sewable_sheet(object, &sheet)) != 0) return rc;
        if (!sheet) continue;
        if (*count == room) {
            int32_t *grown =
                (int32_t *)SM_realloc(*list, sizeof(int32_t) * (size_t)(room + ROOM_STEP));
            if (!grown) return 0; // the sheets collected so far are sewn
            *list = grown;
            room += ROOM_STEP;
        }
        (*list)[(*count)++] = object;
    }
}

} // namespace

extern "C" int sew_all_sheets(const char *part_name, void (*callback)(void), sew_stats *stats)
{
    clear_sew_stats(stats);
    const sew_params params = {0.0001, 0.0001, 100.0, 4, 0};
    int32_t *sheets = nullptr;
    int count = 0;
    int status = collect_sheets(&sheets, &count);
    if (status != 0 || count < 2) {
        SM_free(sheets);
        return status;
    }
    const char *name = part_name ? part_name : "";
    xlfui_processMessage(ZQ_MSG_SEWING_SHEETS, 0, "", name);
    int n_new = 0, n_kept = 0;
    int32_t *made = nullptr, *kept = nullptr;
    status =
        sew_list_of_sheets(count, sheets, &params, callback, &n_new, &made, &n_kept, &kept, stats);
    SM_free(made);
    SM_free(kept);
    SM_free(sheets);
    return status;
}
