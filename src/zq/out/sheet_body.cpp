// Trimmed sheet bodies from a neutral body record, one per face: each face in a partition of its
// own, its surface made, its loops built and the surface trimmed by them (a second time in the
// other mode when the first fails); a face that cannot be trimmed stays as an untrimmed sheet
// grouped with its edge curves. The caller receives the one sheet or a group of all sheets.
#include "sheet_body.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <initializer_list>

#include "bld_dispatch.h"
#include "bld_display.h"
#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "platsys/error.h"
#include "sheet_face_surface.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

enum { T_FACE = 5004, CHECK_SINGLE = 16611, PARAM_REVOLUTION = 10 };

int dump_flag()
{
    static int flag = -1;
    if (flag < 0) {
        const char *v = getenv("SHEET_DUMP_FLAG");
        flag = v ? atoi(v) : 0;
    }
    return flag;
}

// What a body keeps while its faces are made: the interface parameters and tolerances it
// changes, to be given back on every way out.
struct Saved {
    int ip12, ip1, ip10;
    double geometry_tol, topology_tol, angle_tol;
};

struct BodyState {
    WFI_ENTITY *record;
    wf_topo_lists lists;
    double scale, kernel_tol;
    int colour;
    int sheets;
    int *tag;
};

int body_colour(WFI_ENTITY *record)
{
    WFI_COLOUR *rgb = nullptr;
    if (wfi_element<1002>(record, 1, &rgb) == 0 && rgb) {
        const double c[3] = {rgb->red, rgb->green, rgb->blue};
        return ask_closest_rgb_color(c);
    }
    int selector = 0, value = 0, word = 0;
    if (wfi245(record, &selector, &value, &word) == 0 && selector == 0) return (word >> 8) & 0xff;
    return 0;
}

// The check of a new B-surface or ruled surface; its faults are reported and the face goes on.
void check_surface(WFI_ENTITY *e, int32_t surface)
{
    int value = 0, one = 1, faults = 0, ifail = 0;
    const int selectors[1] = {CHECK_SINGLE};
    int32_t codes = 0, ents = 0, details = 0;
    chcken_(&surface, &value, &one, selectors, &faults, &codes, &ents, &details, &ifail);
    if (ifail == 0 && faults > 0) {
        int32_t code = 0;
        int pos = 1, fail = 0;
        gtinli_(&codes, &pos, &one, &code, &fail);
        xlfui_processMessage(ZQ_MSG_KERNEL_PROBLEM_GOING_ON, 0, "SHEET BODY", code);
        if (int id = kvg_source_id(e)) xlfui_processMessage(ZQ_MSG_GEOMETRY_PROBLEM_REMAINS, 0, id);
    }
    for (int32_t l : {codes, ents, details})
        if (l) KI_delist(l);
}

// The loop direction passed to trimming: the face's same-sense flag against the creator's.
int loop_direction(WFI_ENTITY *surface_entity, int sense)
{
    int16_t *flag = nullptr;
    if (wfi_element<54>(surface_entity, 1, &flag) != 0 || !flag) return sense;
    if ((*flag && sense >= 0) || (!*flag && sense < 0)) return 1;
    return -1;
}

// The group's members asked (and freed): their number, -1 on failure.
int member_count(tag_t group)
{
    tag_t *members = nullptr;
    int n = 0;
    if (QF_GROUP_ask_group_data(group, &members, &n) != 0) return -1;
    QF_free(members);
    return n;
}

// A trimmed sheet counted into the body's result, with the face's colour and name.
void take_sheet(BodyState &b, tag_t sheet, WFI_ENTITY *surface_entity)
{
    b.sheets++;
    if (b.sheets == 1) {
        *b.tag = (int)sheet;
    } else {
        if (b.sheets == 2) {
            tag_t group = 0;
            const tag_t first = (tag_t)*b.tag;
            if (QF_GROUP_create_group(&first, 1, &group) == 0 && group) *b.tag = (int)group;
        }
        QF_GROUP_add_member_to_group(sheet, (tag_t)*b.tag);
    }
    WFI_COLOUR *rgb = nullptr;
    int colour = 0;
    if (wfi_element<1002>(surface_entity, 1, &rgb) == 0 && rgb) {
        const double c[3] = {rgb->red, rgb->green, rgb->blue};
        colour = ask_closest_rgb_color(c);
    } else if (b.colour > 0) {
        colour = b.colour;
    }
    if (colour > 0) QF_OBJ_set_color(sheet, colour);
    WFI_TEXT_REF *name = nullptr;
    if (wfi_element<30>(surface_entity, 1, &name) == 0 && name && name->text)
        QF_OBJ_set_name(sheet, name->text);
}

void name_untrimmed(tag_t group, int id)
{
    char name[48];
    snprintf(name, sizeof name, "Untrimmed_sheet#%d", id);
    QF_OBJ_set_name(group, name);
}

// A face that could not be trimmed: its surface as an untrimmed sheet, grouped with the curves
// of its loop edges; not part of the body's result.
void keep_untrimmed(BodyState &b, int face, WFI_ENTITY *surface_entity, int32_t surface, int status)
{
    xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "trimmed sheet body", status);
    const int source = kvg_source_id(surface_entity);
    if (source) xlfui_processMessage(ZQ_MSG_NO_OBJECT_CREATED, 0, source);
    int object = 0;
    om2000(surface_entity, &object);
    tag_t sheet = object > 0 ? (tag_t)object : 0;
    if (sheet) {
        xlfui_processMessage(ZQ_MSG_TRIMMED_BSURFACE_FAILED, 0, "(Unnamed)");
    } else if (surface) {
        int32_t body = 0;
        int none = 0, ifail = 0;
        crbyge_(&surface, &none, nullptr, nullptr, &body, &ifail);
        if (ifail == 0 && body) {
            if (QF_KV_create_obj_from_kv_tag(body, &sheet) != 0) {
                if (sheet) {
                    QF_MODL_update();
                    QF_OBJ_delete_object(sheet);
                }
                sheet = 0;
            } else {
                xlfui_processMessage(ZQ_MSG_TRIMMED_BSURFACE_FAILED, 0, "(Unnamed)");
            }
        }
    }
    if (!sheet) return;
    tag_t group = 0;
    if (QF_GROUP_create_group(&sheet, 1, &group) != 0 || !group) {
        if (group) QF_OBJ_delete_object(group);
        return;
    }
    const int rc = make_face_edge_curves(&b.lists, face, (int)group, 0);
    if (member_count(group) < 0 || rc != 0) {
        QF_OBJ_delete_object(group);
        return;
    }
    name_untrimmed(group, source ? source : kvg_source_id(b.record));
}

// A trimmed sheet: alone it joins the body's result; with the curves of loops that could be
// built in neither mode it stays in an "Untrimmed_sheet" group of its own.
void place_sheet(BodyState &b, int face, WFI_ENTITY *surface_entity, tag_t sheet)
{
    tag_t group = 0;
    if (QF_GROUP_create_group(&sheet, 1, &group) != 0 || !group) {
        if (group) QF_OBJ_delete_object(group);
        QF_OBJ_delete_object(sheet);
        return;
    }
    int error = 0;
    const int32_t *loops = b.lists.children[face];
    for (int k = 1; loops && k <= loops[0]; k++) {
        if (loops[k] == -1) continue;
        const int l = loops[k] < 0 ? -loops[k] : loops[k];
        WFI_ENTITY *rec = b.lists.entities[l];
        if (!loop_word(rec, LOOP_WORD_FAILED_0) || !loop_word(rec, LOOP_WORD_FAILED_1)) continue;
        const int32_t *kids = b.lists.children[l];
        for (int p = 1; kids && p <= kids[0]; p++) {
            int same = 0, fin = 0, edge = 0;
            WFI_ENTITY *v0 = nullptr, *v1 = nullptr;
            get_edge_curve(&b.lists, p, l, &same, &fin, &edge, &v0, &v1);
            if (edge < 0 || !b.lists.entities[edge]) continue;
            int curve = 0;
            if (int rc = om2000(b.lists.entities[edge], &curve)) error = rc;
            if (curve > 0)
                if (int rc = QF_GROUP_add_member_to_group((tag_t)curve, group)) error = rc;
        }
    }
    const int n = member_count(group);
    if (error || n < 0) {
        QF_OBJ_delete_object(group);
        return;
    }
    if (n == 1) {
        QF_GROUP_ungroup_top(group);
        take_sheet(b, sheet, surface_entity);
    } else {
        name_untrimmed(group, kvg_source_id(surface_entity));
    }
}

// One face, from its surface to its sheet.
void build_face(BodyState &b, int face)
{
    WFI_ENTITY *surface_entity = b.lists.entities[face];
    VK_tag_t partition = 0;
    if (UNDO_KV_create_partition(&partition) == 0) UNDO_KV_set_current_partition(partition);
    // The limit of the swept creators holds for an offset face whose edges all resolve, and for
    // that face only.
    int type = 0;
    if (surface_entity) wfi230(surface_entity, &type);
    const int limit =
        type == WFI_TYPE_KV_OFFSET_SURFACE && face_has_edge_curves(&b.lists, face) ? 1 : 0;
    int32_t surface = 0;
    int sense = 1, status = 1;
    const char *name = "";
    double map[12];
    kvg_map_identity(map, 0.0);
    if (surface_entity)
        sheet_face_surface(surface_entity, b.scale, b.kernel_tol, limit, &surface, map, &sense,
                           &status, &name);
    if (partition) UNDO_KV_set_current_partition(partition);
    if (status != 0) {
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", name, status);
        if (int id = kvg_source_id(surface_entity))
            xlfui_processMessage(ZQ_MSG_NO_OBJECT_CREATED, 0, id);
        return;
    }
    if (type == WFI_TYPE_KV_BSURFACE || type == WFI_TYPE_RULED_SURFACE)
        check_surface(surface_entity, surface);
    if (int id = kvg_source_id(surface_entity))
        xlfui_processMessage(ZQ_MSG_BECAME_OBJECT, 0, id, 70, 2);
    int32_t loop_lists = 0;
    KI_crlist(VK_LIST_TAG, &loop_lists);
    const int direction = loop_direction(surface_entity, sense);
    double gap = 0;
    int sheet = 0;
    int32_t first = 0, second = 0;
    status =
        create_face_loops(&b.lists, surface_entity, &surface, b.scale, map, face, 0, sense, &gap);
    if (status == 0)
        status = trim_sheet_face(&b.lists, face, surface_entity, surface, &sheet, b.scale, map,
                                 direction, &first, &second, type, gap);
    if (status != 0) {
        delete_loop_lists(loop_lists, first, second);
        KI_crlist(VK_LIST_TAG, &loop_lists);
        status = create_face_loops(&b.lists, surface_entity, &surface, b.scale, map, face, 1, sense,
                                   &gap);
        if (status == 0) {
            first = second = 0;
            status = trim_sheet_face(&b.lists, face, surface_entity, surface, &sheet, b.scale, map,
                                     direction, &first, &second, type, gap);
        }
    }
    delete_loop_lists(loop_lists, first, second);
    if (status != 0 || !sheet) {
        keep_untrimmed(b, face, surface_entity, surface, status ? status : 1);
        return;
    }
    place_sheet(b, face, surface_entity, (tag_t)sheet);
}

struct FaceCall {
    BodyState *b;
    int face;
};

// One face inside a failure frame of its own: a kernel failure passed on out of the face's
// trimming loses that face only.
int framed_face(FaceCall &c)
{
    jmp_buf frame;
    volatile int handle = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        build_face(*c.b, c.face);
        ERROR_cancel_handler(handle);
        return 0;
    }
    const int code = ERROR_ask_failure_code();
    ERROR_acknowledge_handled();
    clear_last_VK_failure();
    return code ? code : 1;
}

void restore(const Saved &s)
{
    kvg_set_iparam(12, s.ip12);
    kvg_set_iparam(1, s.ip1);
    kvg_set_iparam(PARAM_REVOLUTION, s.ip10);
    SetGeometryFixupTol(s.geometry_tol);
    SetTopologyFixupTol(s.topology_tol);
    set_smooth_ang_tol(s.angle_tol);
}

} // namespace

extern "C" int zqofsheetbody(WFI_ENTITY *record, int status, WFI_LIST *types, WFI_LIST *labels,
                             WFI_LIST *children, WFI_LIST *entities, int *tag, int *kind)
{
    (void)status;
    *tag = 0;
    *kind = 0;
    dump_flag();
    Saved saved = {kvg_iparam(12),        kvg_iparam(1),         kvg_iparam(PARAM_REVOLUTION),
                   GetGeometryFixupTol(), GetTopologyFixupTol(), ask_smooth_ang_tol()};
    kvg_set_iparam(12, 1);
    kvg_set_iparam(1, 0);
    pxsesf_();
    BodyState b;
    b.record = record;
    b.scale = pxsfac_()[0];
    b.sheets = 0;
    b.tag = tag;
    WFI_SOLID_INFO *info = nullptr;
    if (wfi_element<128>(record, 1, &info) == 0 && info) {
        SetGeometryFixupTol(info->max_tolerance);
        SetTopologyFixupTol(info->max_tolerance);
        set_smooth_ang_tol(0.1);
    }
    b.kernel_tol = GetGeometryFixupTol() / b.scale;
    int n = 0;
    if (types) wfi810(types, &n);
    if (dump_flag() & 2) dump_WF_topo("trimmed sheet", n, types, entities, labels, children);
    if (build_wf_topo_lists(types, labels, children, entities, &b.lists) != 0) {
        xlfui_processMessage(ZQ_MSG_TOPOLOGY_LISTS_DIFFER, 0);
        restore(saved);
        return 0;
    }
    b.colour = body_colour(record);
    for (int i = 0; i < b.lists.n; i++) {
        if (b.lists.types[i] != T_FACE) continue;
        FaceCall c = {&b, i};
        framed_face(c);
    }
    restore(saved);
    const int orphans[2] = {1001, 6002};
    int rc = 0;
    for (int cls : orphans) dlorph_(&cls, &rc);
    free_wf_topo_lists(&b.lists);
    return rc;
}
