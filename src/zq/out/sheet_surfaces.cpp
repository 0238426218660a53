// Untrimmed sheets of free kernel surface records: the surface is built in the kernel, a sheet
// body made of it over a parameter box chosen per kind of surface, and the body becomes a CAD
// object. Cylinders, cones, spheres, tori, surfaces of revolution, extrusions and B-surfaces.
#include <math.h>
#include <setjmp.h>

#include <utility>

#include "bld_orient.h"
#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "kv_bsurface.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kv_surfaces.h"
#include "solid_repair.h"
#include "kvkernel/kvb.h"
#include "kvkernel/vk.h"
#include "wfi.h"
#include "xlf_math.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

extern "C" int repair_sheet(int body, int map_option, double tolerance) __attribute__((weak));

namespace {

constexpr double kTwoPi = 6.283185307169586;

// A parameter box of up to two entries for the sheet maker.
struct SheetBox {
    int count = 0;
    int codes[2] = {0, 0};
    double ranges[2][2] = {{0, 0}, {0, 0}};
};

void box_add(SheetBox *box, int code, double a, double b)
{
    box->codes[box->count] = code;
    box->ranges[box->count][0] = a;
    box->ranges[box->count][1] = b;
    box->count++;
}

// crbyge_ over the box, its lists made for the call and deleted after it; the kernel status.
int make_sheet(int32_t surface, const SheetBox &box, int list_position, int32_t *body)
{
    int32_t lists[2] = {0, 0};
    int status = 0;
    for (int i = 0; i < box.count && status == 0; i++) {
        status = KI_crlist(10002, &lists[i]);
        if (status == 0) status = KI_ptrlli(lists[i], list_position, 2, box.ranges[i]);
    }
    *body = 0;
    if (status == 0) crbyge_(&surface, &box.count, box.codes, lists, body, &status);
    for (int i = 0; i < box.count; i++)
        if (lists[i]) {
            int ignored = 0;
            delist_(&lists[i], &ignored);
        }
    return status;
}

// Deletes the kernel surface when it is still a live entity.
void drop_surface(int32_t surface)
{
    if (surface && VK_ENTITY_is(surface)) KI_delent(surface);
}

// The CAD object of a new sheet body; on failure the object made (if any) and the kernel body
// are deleted and *tag is 0. The interface's status.
int sheet_object(int32_t body, int *tag)
{
    tag_t out = 0;
    int status = QF_KV_create_obj_from_kv_tag(body, &out);
    if (status == 0 && out != 0) {
        *tag = (int)out;
        return 0;
    }
    if (out != 0) {
        QF_MODL_update();
        QF_OBJ_delete_object(out);
    }
    // A body left without its object would stay in the kernel for good.
    if (body && VK_ENTITY_is(body)) VK_ENTITY_delete(1, &body);
    *tag = 0;
    return status != 0 ? status : 1;
}

// A new kernel undo partition, made current.
int32_t new_partition(void)
{
    int32_t partition = 0;
    if (UNDO_KV_create_partition(&partition) == 0) UNDO_KV_set_current_partition(partition);
    return partition;
}

void use_partition(int32_t partition)
{
    if (partition) UNDO_KV_set_current_partition(partition);
}

// The box of a swept surface (extrusion or revolution): the recorded ranges mapped through the
// builder's transform (v scaled by v_factor first) and clamped to the kernel's own bounds; the
// kernel's bounds alone when a range is missing.
int swept_box(int32_t surface, WFI_ENTITY *record, const double map[12], double v_factor,
              SheetBox *box)
{
    double u[2], v[2];
    int kinds[4], status = 0;
    ensupa_(&surface, u, v, kinds, &status);
    if (status != 0) return status;
    double ru[2], rv[2];
    if (!kvg_range(record, 1, ru) || !kvg_range(record, 2, rv)) {
        if (kinds[0] == CLASSIC_BOUND_UNBOUNDED) u[0] = 0.0;
        if (kinds[1] == CLASSIC_BOUND_UNBOUNDED) u[1] = 1.0;
        if (kinds[2] == CLASSIC_BOUND_UNBOUNDED) v[0] = 0.0;
        if (kinds[3] == CLASSIC_BOUND_UNBOUNDED) v[1] = 1.0;
    } else {
        double a[3] = {ru[0], v_factor * rv[0], 0}, b[3] = {ru[1], v_factor * rv[1], 0};
        CVU_TRANSFORM_POINT(map, a);
        CVU_TRANSFORM_POINT(map, b);
        double ulo = a[0], uhi = b[0], vlo = a[1], vhi = b[1];
        if (map[0] < 0 || (map[0] == 0 && map[3] < 0)) std::swap(ulo, uhi);
        if (map[4] < 0 || (map[4] == 0 && map[1] < 0)) std::swap(vlo, vhi);
        const double lo[2] = {ulo, vlo}, hi[2] = {uhi, vhi};
        double *range[2] = {u, v};
        for (int d = 0; d < 2; d++) {
            const int klo = kinds[2 * d], khi = kinds[2 * d + 1];
            double *r = range[d];
            // A side collapsed to a point is bounded all the same.
            const bool blo = klo == CLASSIC_BOUND_BOUNDED || klo == CLASSIC_BOUND_DEGENERATE;
            const bool bhi = khi == CLASSIC_BOUND_BOUNDED || khi == CLASSIC_BOUND_DEGENERATE;
            if (!blo || r[0] < lo[d]) r[0] = lo[d];
            if (!bhi || r[1] > hi[d]) r[1] = hi[d];
            if (klo == CLASSIC_BOUND_PERIODIC && r[1] - r[0] > kTwoPi) r[1] = r[0] + 2 * M_PI;
        }
    }
    box_add(box, CLASSIC_RANGE_U, u[0], u[1]);
    box_add(box, CLASSIC_RANGE_V, v[0], v[1]);
    return 0;
}

// The steps the analytic sheets share: surface built by make, box chosen by choose, sheet,
// CAD object. 0 and the tag, or 1.
template <class Make, class Choose> int analytic_sheet(int *tag, Make make, Choose choose)
{
    *tag = 0;
    int32_t partition = new_partition();
    int surface = 0, ifail = 0;
    double map[12];
    make(&surface, map, &ifail);
    use_partition(partition);
    if (ifail != 0 || surface == 0) {
        drop_surface(surface);
        return 1;
    }
    SheetBox box;
    if (choose(surface, &box) != 0) {
        drop_surface(surface);
        return 1;
    }
    int32_t body = 0;
    if (make_sheet(surface, box, 0, &body) != 0 || body == 0) {
        drop_surface(surface);
        return 1;
    }
    return sheet_object(body, tag) == 0 ? 0 : 1;
}

// Runs the simplification of a revolved sheet under a failure frame; a caught error is cleared.
void simplify_in_place(int32_t body)
{
    KVB_BODY_simplify_geom_o_t o{3, 1, 1, 1, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
    int count = 0;
    KVB_simplify_result_t *results = nullptr;
    if (kv_framed([&] { return KVB_BODY_simplify_geom(body, &o, &count, &results); }) != 0)
        clear_last_VK_failure();
    VK_MEMORY_free(results);
}

} // namespace

// Cylinder sheet (2760): v from the second range (a length, in kernel units), else {0, 1}; u whole.
extern "C" int zqo2760(WFI_ENTITY *record, int *tag)
{
    const double f = getzq2kv();
    return analytic_sheet(
        tag,
        [&](int *s, double *map, int *ifail) {
            create_kaveltrin_cylindrical_surface(record, f, s, map, ifail);
        },
        [&](int32_t, SheetBox *box) {
            double u[2], v[2];
            if (kvg_range(record, 1, u) && kvg_range(record, 2, v))
                box_add(box, CLASSIC_RANGE_V, f * v[0], f * v[1]);
            else
                box_add(box, CLASSIC_RANGE_V, 0.0, 1.0);
            return 0;
        });
}

// Cone sheet (2770): both ranges (v a length), else v from the kernel's low bound (0 when
// unbounded) to 1.
extern "C" int zqo2770(WFI_ENTITY *record, int *tag)
{
    const double f = getzq2kv();
    return analytic_sheet(
        tag,
        [&](int *s, double *map, int *ifail) {
            create_kaveltrin_conical_surface(record, f, s, map, ifail);
        },
        [&](int32_t surface, SheetBox *box) {
            double u[2], v[2];
            if (kvg_range(record, 1, u) && kvg_range(record, 2, v)) {
                box_add(box, CLASSIC_RANGE_U, u[0], u[1]);
                box_add(box, CLASSIC_RANGE_V, f * v[0], f * v[1]);
                return 0;
            }
            double ku[2], kv[2];
            int kinds[4], status = 0;
            ensupa_(&surface, ku, kv, kinds, &status);
            if (status != 0) return status;
            box_add(box, CLASSIC_RANGE_V, kinds[2] == CLASSIC_BOUND_UNBOUNDED ? 0.0 : kv[0], 1.0);
            return 0;
        });
}

// The box of a sphere or torus: both recorded ranges (angles), else the whole surface.
static int both_ranges_or_whole(WFI_ENTITY *record, SheetBox *box)
{
    double u[2], v[2];
    if (kvg_range(record, 1, u) && kvg_range(record, 2, v)) {
        box_add(box, CLASSIC_RANGE_U, u[0], u[1]);
        box_add(box, CLASSIC_RANGE_V, v[0], v[1]);
    }
    return 0;
}

// Sphere sheet (2780).
extern "C" int zqo2780(WFI_ENTITY *record, int *tag)
{
    const double f = getzq2kv();
    return analytic_sheet(
        tag,
        [&](int *s, double *map, int *ifail) {
            create_kaveltrin_spherical_surface(record, f, s, map, ifail);
        },
        [&](int32_t, SheetBox *box) { return both_ranges_or_whole(record, box); });
}

// Torus sheet (2920).
extern "C" int zqo2920(WFI_ENTITY *record, int *tag)
{
    const double f = getzq2kv();
    return analytic_sheet(
        tag,
        [&](int *s, double *map, int *ifail) {
            create_kaveltrin_toroidal_surface(record, f, s, map, ifail);
        },
        [&](int32_t, SheetBox *box) { return both_ranges_or_whole(record, box); });
}

// Extruded-surface sheet (2800): the recorded box mapped and clamped, v lengths scaled to
// kernel units; a failure is reported with 37132.
extern "C" int zqo2800(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    const double f = getzq2kv();
    int32_t partition = new_partition();
    int surface = 0, ifail = 0;
    double tolerance = 1.01e-8, map[12];
    create_kaveltrin_extruded_surface(record, f, GetSurOfExtLimitFlag() ? 1 : 0, &surface,
                                      &tolerance, map, &ifail);
    use_partition(partition);
    if (ifail != 0 || surface == 0) {
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "extruded surface",
                             ifail != 0 ? ifail : -1);
        drop_surface(surface);
        return 1;
    }
    SheetBox box;
    int32_t body = 0;
    int status = swept_box(surface, record, map, f, &box);
    if (status == 0) status = make_sheet(surface, box, 0, &body);
    if (status != 0 || body == 0) {
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "extruded surface",
                             status != 0 ? status : -1);
        drop_surface(surface);
        return 1;
    }
    return sheet_object(body, tag);
}

// Surface-of-revolution sheet (2790): failure 141 is retried with interface parameter 10 off;
// the box is the recorded angles mapped and clamped; the sheet is simplified when asked.
extern "C" int zqo2790(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    const double f = getzq2kv();
    int32_t partition = new_partition();
    int surface = 0, ifail = 0, sense = 1;
    double tolerance = 1.01e-8, map[12];
    create_kaveltrin_surface_of_revolution(record, f, 0, &surface, &tolerance, map, &sense, &ifail);
    if (ifail == 141) {
        xlfui_processMessage(ZQ_MSG_KERNEL_PROBLEM_GOING_ON, 0, "SURFACE", 141);
        drop_surface(surface);
        surface = 0;
        const double zero[2] = {0, 0};
        int off = 0, on = 1, st = 0, ten = 10;
        seintp_(&ten, &off, zero, &st);
        use_partition(partition);
        ifail = 0;
        create_kaveltrin_surface_of_revolution(record, f, 0, &surface, &tolerance, map, &sense,
                                               &ifail);
        const int id = kvg_source_id(record);
        if (ifail != 0 && id != 0) xlfui_processMessage(ZQ_MSG_GEOMETRY_PROBLEM_REMAINS, 0, id);
        seintp_(&ten, &on, zero, &st);
    }
    use_partition(partition);
    if ((ifail != 0 && !(ifail == 141 && surface != 0)) || surface == 0) {
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "revolved surface",
                             ifail != 0 ? ifail : -1);
        drop_surface(surface);
        return 1;
    }
    SheetBox box;
    int32_t body = 0;
    int status = swept_box(surface, record, map, 1.0, &box);
    if (status == 0) status = make_sheet(surface, box, 0, &body);
    if (status != 0 || body == 0) {
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "revolved surface",
                             status != 0 ? status : -1);
        drop_surface(surface);
        return 1;
    }
    if (GetSurOfRevLimitFlag()) simplify_in_place(body);
    return sheet_object(body, tag) == 0 ? 0 : 1;
}

// B-surface sheet (2990): the recorded box (or the kernel's range mapped back) taken inside the
// kernel's bounds, low kept at or below high; status 999 is retried once (37166). The kernel's
// self-intersection and continuity checks are off for the call.
extern "C" int zqo2990(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    const double f = getzq2kv();
    double tolerance = GetGeometryFixupTol() / f;
    int self_int = 1, continuity = 1;
    VK_SESSION_ask_check_self_int(&self_int);
    VK_SESSION_ask_check_continuity(&continuity);
    VK_SESSION_set_check_continuity(0);
    VK_SESSION_set_check_self_int(0);
    int32_t partition = new_partition();
    int surface = 0, ifail = 0;
    double map[12];
    create_kaveltrin_bsurface(record, f, &surface, &tolerance, map, &ifail);
    VK_SESSION_set_check_self_int(self_int);
    use_partition(partition);

    int status = -1;
    int32_t body = 0;
    if (ifail == 0 && surface != 0) {
        double u[2], v[2];
        int kinds[4];
        ensupa_(&surface, u, v, kinds, &status);
        if (status == 0) {
            double ru[2], rv[2];
            if (!kvg_range(record, 1, ru)) app_inv_parm_trans(map, 0, u[0], u[1], ru);
            if (!kvg_range(record, 2, rv)) app_inv_parm_trans(map, 1, v[0], v[1], rv);
            double a[3] = {ru[0], rv[0], 0}, b[3] = {ru[1], rv[1], 0};
            CVU_TRANSFORM_POINT(map, a);
            CVU_TRANSFORM_POINT(map, b);
            // A reversing map gives its ends the other way round.
            if (a[0] > b[0]) std::swap(a[0], b[0]);
            if (a[1] > b[1]) std::swap(a[1], b[1]);
            if (a[0] >= u[0]) u[0] = a[0];
            if (b[0] <= u[1]) u[1] = b[0];
            if (a[1] >= v[0]) v[0] = a[1];
            if (b[1] <= v[1]) v[1] = b[1];
            SheetBox box;
            box_add(&box, CLASSIC_RANGE_U, u[0], u[1]);
            box_add(&box, CLASSIC_RANGE_V, v[0], v[1]);
            status = make_sheet(surface, box, 1, &body);
            if (status == 999) {
                status = make_sheet(surface, box, 1, &body);
                if (status == 0) xlfui_processMessage(ZQ_MSG_SPLINE_STATE_14, 0, 0, "<unknown>");
            }
        }
    }
    if (status == 0 && body != 0 && repair_sheet) repair_sheet(body, GetBSurfaceMap(), 1e-5);
    VK_SESSION_set_check_self_int(self_int);
    VK_SESSION_set_check_continuity(continuity);
    if (status != 0 || body == 0) {
        drop_surface(surface);
        return 1;
    }
    return sheet_object(body, tag) == 0 ? 0 : 1;
}
