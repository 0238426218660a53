// Internal entity category: a neutral group named "CAT_INTERNAL" lists entities that stay marked
// as internal in the CAD part. The solid builder notes the kernel edges made from its members
// and links them to one CAD object of that name.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cadapi/qf.h"
#include "solid_repair.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {
const char *const CATEGORY = "CAT_INTERNAL";
}

extern "C" WFI_ENTITY *find_ngroup(const char *name)
{
    if (!name) return nullptr;
    WFI_ENTITY *e = nullptr;
    for (int st = wfi135(WFI_PART_MAIN, WFI_TYPE_GROUP, &e); st == 0 && e;
         st = wfi136(WFI_PART_MAIN, WFI_TYPE_GROUP, &e)) {
        WFI_TEXT_REF *n = nullptr;
        if (wfi_element<30>(e, 1, &n) == 0 && n && n->text && strcmp(n->text, name) == 0) return e;
    }
    return nullptr;
}

extern "C" int count_internal(WFI_ENTITY **group, int *count)
{
    *count = 0;
    if (!*group) *group = find_ngroup(CATEGORY);
    if (!*group) return 0;
    return wfi305(*group, WFI_DESC(111), count);
}

// The member handles in descending order; equal handles keep their reading order. The handles
// are kept whole (pointer width), so that members compare as the entities they are.
extern "C" int read_internal(WFI_ENTITY *group, intptr_t **ids, int *count)
{
    *ids = nullptr;
    *count = 0;
    int n = 0, st = count_internal(&group, &n);
    if (st != 0 || !group || n <= 0) return st;
    std::vector<intptr_t> v;
    v.reserve((size_t)n);
    for (int i = 1; i <= n; i++) {
        WFI_ENTITY_REF *r = nullptr;
        if (wfi_element<111>(group, i, &r) != 0 || !r) continue;
        intptr_t value = (intptr_t)r->entity;
        // Insert before the first smaller value, after any equal ones.
        size_t at = v.size();
        while (at > 0 && (uintptr_t)v[at - 1] < (uintptr_t)value) at--;
        v.insert(v.begin() + (ptrdiff_t)at, value);
    }
    if (v.empty()) return 0;
    *ids = (intptr_t *)malloc(sizeof(intptr_t) * v.size());
    if (!*ids) return 0;
    memcpy(*ids, v.data(), sizeof(intptr_t) * v.size());
    *count = (int)v.size();
    return 0;
}

extern "C" int check_internal(WFI_ENTITY *record, int32_t edge, int32_t *tags, int *found,
                              const intptr_t *ids, int count)
{
    const uintptr_t value = (uintptr_t)record;
    int low = 0, high = count - 1;
    while (ids && low <= high) {
        int middle = (low + high) / 2;
        uintptr_t m = (uintptr_t)ids[middle];
        if (m == value) {
            tags[*found] = edge;
            (*found)++;
            break;
        }
        if (value > m)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return 0;
}

// The CAD object named "CAT_INTERNAL" is looked for in the work part. The CAD layer has no
// user-defined objects to create one or to link to, so without it the links cannot be made
// and message 37135 says so.
extern "C" int create_internal(int found, const int32_t *tags, int *object)
{
    (void)tags;
    tag_t o = 0;
    if (QF_OBJ_cycle_by_name(CATEGORY, &o) != 0) o = 0;
    *object = (int)o;
    if (!o) {
        xlfui_processMessage(ZQ_MSG_INTERNAL_OBJECT_NOT_CREATED, 0, CATEGORY);
        return 0;
    }
    if (found > 0) xlfui_processMessage(ZQ_MSG_LINK_NOT_ADDED, 0, CATEGORY, "UNKNOWN RETURN CODE");
    return 0;
}
