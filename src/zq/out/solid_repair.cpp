// The least behaviour of the routines the solid builder calls whose full forms come later.
#include "solid_repair.h"

#include <math.h>

#include "cadapi/classic.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

// Supplies weak definitions, so a strong definition of the same name linked into the program takes
// their place. Two of them work as a pair: the repair routine checks a body and fills kernel lists
// with its faults, and the analysis routine reads the code list, sends messages and flags missing
// geometry. The surface of revolution builds a kernel curve from the profile record and spins it
// about the axis. The rest do nothing or give an empty result, which the piecewise curve reports
// as 999.
extern "C" __attribute__((weak)) int zqof_fix_ferr(double tolerance, int32_t body, int solid_kind,
                                                   topo_geom_entry *map, int map_count,
                                                   int *fault_count, int32_t *codes,
                                                   int32_t *entities, int32_t *positions)
{
    (void)tolerance;
    (void)solid_kind;
    (void)map;
    (void)map_count;
    // The final check of every stage but face-face consistency.
    const int *selectors = ZQ_CHECKS_BUT_FACE_FACE;
    // n must equal the length of the selector array, which has 8 entries.
    int value = 0, n = 8, ifail = 0, none = 0;
    // The old lists are deleted before their handles are zeroed, since the handle is the one way
    // to reach a list; a handle of 0 means there is none.
    if (*codes) delist_(codes, &none);
    if (*entities) delist_(entities, &none);
    if (*positions) delist_(positions, &none);
    *codes = *entities = *positions = 0;
    chcken_(&body, &value, &n, selectors, fault_count, codes, entities, positions, &ifail);
    // When the check itself fails, the count is forced to 0, so a caller looping over the faults
    // reads nothing.
    if (ifail) {
        *fault_count = 0;
        failure_occurred(ifail);
    }
    return ifail;
}

extern "C" __attribute__((weak)) int
zqof_analyze_ferr(int fault_count, int32_t codes, int32_t entities, int *no_body, int solid_kind)
{
    (void)entities;
    const char *kind = solid_kind >= 3 ? "solid" : "sheet";
    // Kernel list positions start at 1, so the loop runs from 1 to fault_count inclusive.
    for (int i = 1; i <= fault_count; i++) {
        int32_t code = 0;
        int one = 1, ifail = 0;
        gtinli_(&codes, &i, &one, &code, &ifail);
        if (ifail) break;
        xlfui_processMessage(solid_kind == 4 ? ZQ_MSG_SOLID_CHECK_FAULT : ZQ_MSG_SHEET_CHECK_FAULT,
                             0, kind, code, "body check fault");
        // The flag is raised here and not cleared, so the caller must set it to 0 beforehand.
        if (code == VKX_FAULT_NO_GEOMETRY) *no_body = 1;
    }
    return 0;
}

extern "C" __attribute__((weak)) WFI_ENTITY *find_ngroup(const char *name)
{
    (void)name;
    return nullptr;
}

extern "C" __attribute__((weak)) int read_internal(WFI_ENTITY *group, intptr_t **ids, int *count)
{
    (void)group;
    *ids = nullptr;
    *count = 0;
    return 0;
}

extern "C" __attribute__((weak)) int check_internal(WFI_ENTITY *record, int32_t edge, int32_t *tags,
                                                    int *found, const intptr_t *ids, int count)
{
    (void)record;
    (void)edge;
    (void)tags;
    (void)found;
    (void)ids;
    (void)count;
    return 0;
}

extern "C" __attribute__((weak)) int create_internal(int found, const int32_t *tags, int *object)
{
    (void)found;
    (void)tags;
    *object = 0;
    return 0;
}

extern "C" __attribute__((weak)) int zqof_validation_values(WFI_ENTITY *record, int body,
                                                            double scale)
{
    (void)record;
    (void)body;
    (void)scale;
    return 0;
}

extern "C" __attribute__((weak)) void
create_kaveltrin_surface_of_revolution(WFI_ENTITY *e, double scale, int limit, int *tag,
                                       double *tolerance, double map[12], int *sense, int *ifail)
{
    (void)limit;
    *tag = 0;
    *sense = 1;
    kvg_map_identity(map, 0.0);
    WFI_REVOLUTION *r = kvg_main<WFI_TYPE_KV_REVOLUTION>(e);
    // Without a record or a profile, *tag stays 0 and *ifail keeps the value the caller gave it.
    if (!r || !r->profile) return;
    int type = 0, curve = 0, fail = 0;
    double local[12];
    wfi230(r->profile, &type);
    switch (type) {
        case WFI_TYPE_KV_LINE:
            create_kaveltrin_line(r->profile, scale, &curve, local, &fail);
            break;
        case WFI_TYPE_KV_CIRCLE:
            create_kaveltrin_circle(r->profile, scale, &curve, local, &fail);
            break;
        case WFI_TYPE_KV_ELLIPSE:
            create_kaveltrin_ellipse(r->profile, scale, &curve, local, &fail);
            break;
        case WFI_TYPE_KV_BCURVE:
            create_kaveltrin_bcurve(r->profile, scale, &curve, tolerance, local, &fail);
            break;
        default: *ifail = 999; return;
    }
    // A constructor that reports success but makes no curve counts as a failure: fail 0 with curve
    // 0 gives 999, while fail 914 is passed on as 914.
    if (fail || !curve) {
        *ifail = fail ? fail : 999;
        return;
    }
    // The axis point is a position and takes the scale; the direction is not scaled, just brought
    // to unit length.
    double p[3] = {r->axis_point.x * scale, r->axis_point.y * scale, r->axis_point.z * scale};
    double d[3] = {r->axis_direction.x, r->axis_direction.y, r->axis_direction.z};
    kvg_unit(d);
    *ifail = kvg_retry_911([&] { return VK_SPUN_create(curve, p, d, tag); });
    if (*ifail) {
        clear_last_VK_failure();
        *tag = 0;
    }
    failure_occurred(*ifail);
}

extern "C" __attribute__((weak)) void
create_kaveltrin_piecewise_bcurve(WFI_ENTITY *e, double factor1, double factor2,
                                  WFI_ENTITY *start_vertex, WFI_ENTITY *end_vertex, int *tag,
                                  double map[12], int *ifail)
{
    (void)e;
    (void)factor1;
    (void)factor2;
    (void)start_vertex;
    (void)end_vertex;
    *tag = 0;
    kvg_map_identity(map, 0.0);
    *ifail = 999;
}
