// Solid body building from a neutral B-rep body record.
#include "solid_body.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "body_fixups.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_bsurface.h"
#include "cadapi/classic.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kv_journal.h"
#include "kv_surfaces.h"
#include "kvkernel/kvb.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "solid_repair.h"
#include "solid_stats.h"
#include "topo_lists.h"
#include "wfi.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqo_options.h"

namespace {

enum { T_VERTEX = 5001, T_EDGE = 5002, T_FACE = 5004 };
enum { BODY_SOLID = 15201, BODY_SHEET = 15202, TOPOL_OK = 15101 };
const char NAME_ATTRIBUTE[] = "QMR/TYSA_NAME";
const char COLOUR_ATTRIBUTE[] = "QMR/TYSA_COLOUR";

const char *topology_text(int state)
{
    switch (state) {
    case 15102: return "Bad body identifier.";
    case 15103: return "Duplicate id. : %d";
    case 15104: return "Undefined child.: %d";
    case 15105: return "Duplicate child. : %d";
    case 15106: return "Wrong type of children. : %d";
    case 15107: return "Too few children. : %d";
    case 15108: return "Too many children. : %d";
    case 15109: return "Wrong type of parents. : %d";
    case 15110: return "Too few parents. : %d";
    case 15111: return "Too many parents. : %d";
    case 15112: return "Disconnected Wire. : %d";
    case 15113: return "Invalid Loop. : %d";
    case 15114: return "Connected Shells. : %d";
    case 15115: return "Disjoint Shell. : %d";
    case 15116: return "Non-manifold Vertex. : %d";
    }
    return "Return Code UNKNOWN.";
}

void delete_orphans(void)
{
    int c1 = 1001, c2 = 6002, ifail = 0;
    kid_dlorph_(&c1, &ifail);
    kid_dlorph_(&c2, &ifail);
}

// 1 when the choose field is missing or chooses the text.
int option_unset_or(const char *keyword, const char *text)
{
    char *choice = nullptr;
    int st = xlfui_getChooseField_str(keyword, &choice);
    if (st == 2) return 1;
    return st == 0 && choice && strcmp(choice, text) == 0;
}

bool option_unset(const char *keyword)
{
    char *choice = nullptr;
    return xlfui_getChooseField_str(keyword, &choice) == 2;
}

int32_t item_of(int32_t list, int i)
{
    int32_t v = 0;
    int one = 1, ifail = 0;
    kid_gttgli_(&list, &i, &one, &v, &ifail);
    return ifail ? 0 : v;
}

std::vector<WFI_VALUE> values_of(WFI_LIST *l)
{
    std::vector<WFI_VALUE> v;
    int n = 0;
    if (l) wfi810(l, &n);
    for (int i = 1; i <= n; i++) {
        WFI_VALUE x = 0;
        wfi813(l, i, &x);
        v.push_back(x);
    }
    return v;
}

// A kernel attribute definition of one string field (names) or three reals (colours) on faces
// and edges, made the first time it is wanted.
VK_tag_t attribute_definition(const char *name, bool colour)
{
    VK_tag_t def = 0;
    VK_ATTDEF_find(name, &def);
    if (def) return def;
    static const int32_t owners[] = {VK_CLASS_FACE, VK_CLASS_EDGE};
    const int32_t field = colour ? VK_ATTRIB_FIELD_REAL : VK_ATTRIB_FIELD_STRING;
    VK_ATTDEF_sf_t sf{name, VK_ATTRIB_CLASS_1, colour ? 1 : 2, owners, 1, &field};
    if (VK_ATTDEF_create(&sf, &def) != 0) {
        clear_last_VK_failure();
        def = 0;
    }
    return def;
}

bool is_surface_type(int t) { return t == 460 || (t >= 2692 && t <= 2990); }
bool is_curve_type(int t) { return t == 30 || (t >= 2621 && t <= 2691); }

// Faces of the body whose surface is a B-surface, with their check for self-intersection.
struct BsurfFace {
    VK_tag_t face;
    bool self_intersecting;
    int source_id;
};

int source_of(const std::vector<topo_geom_entry> &map, VK_tag_t topol)
{
    const topo_geom_entry *lo = map.data(), *hi = map.data() + map.size();
    const topo_geom_entry *it = std::lower_bound(lo, hi, topol, [](const topo_geom_entry &e, int32_t k) { return e.topol < k; });
    if (it != hi && it->topol == topol && it->source_id) return it->source_id;
    return topol;
}

std::vector<BsurfFace> bsurface_faces(VK_tag_t body, const std::vector<topo_geom_entry> &map)
{
    std::vector<BsurfFace> out;
    int n = 0;
    VK_tag_t *faces = nullptr;
    if (VK_BODY_ask_faces(body, &n, &faces) != 0) return out;
    for (int i = 0; i < n; i++) {
        VK_tag_t surf = 0;
        int32_t cls = 0;
        if (VK_FACE_ask_surf(faces[i], &surf) != 0 || !surf || VK_ENTITY_ask_class(surf, &cls) != 0 ||
            cls != VK_TYPE_BSURF)
            continue;
        int nf = 0, value = 0, one = 1, sel = 16611, ifail = 0;
        int32_t codes = 0, ents = 0, dets = 0;
        bool si = false;
        kid_chcken_(&surf, &value, &one, &sel, &nf, &codes, &ents, &dets, &ifail);
        for (int k = 1; k <= nf && !ifail; k++) {
            int32_t c = 0;
            int f = 0;
            gtinli_(&codes, &k, &one, &c, &f);
            if (c == 13805) si = true;
        }
        if (codes) delist_(&codes, &ifail);
        if (ents) delist_(&ents, &ifail);
        if (dets) delist_(&dets, &ifail);
        out.push_back({faces[i], si, source_of(map, faces[i])});
    }
    VK_MEMORY_free(faces);
    return out;
}

void simplify(VK_tag_t body)
{
    VK_tag_t mark = 0;
    if (VK_MARK_create(&mark) != 0) {
        clear_last_VK_failure();
        mark = 0;
    }
    int n = 0;
    int rc = VKX_simplify_geometry(body, 9.5e-6, &n, nullptr);
    if (rc != 0 && mark) {
        clear_last_VK_failure();
        VK_MARK_goto(mark);
    } else {
        KVB_BODY_simplify_geom_o_t o{3, 1, 1, 0, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
        int count = 0;
        KVB_simplify_result_t *results = nullptr;
        if (KVB_BODY_simplify_geom(body, &o, &count, &results) != 0) clear_last_VK_failure();
        VK_MEMORY_free(results);
        int shared = 0;
        if (VKX_share_geometry(body, &shared) != 0) clear_last_VK_failure();
    }
    if (mark) VK_MARK_delete(mark);
}

// The settings one body may change for its own build, put back for the next.
struct SavedSettings {
    double geometry_tol, topology_tol, angle_tol;
    int ip1, ip10, ip12;
};

}  // namespace

extern "C" int get_solid_correction(void)
{
    return option_unset_or("SOLID_CORRECTION", "Tolerant Modelling");
}

extern "C" int zqofsolidbody(WFI_ENTITY *record, int solid_kind, int status, WFI_LIST *types, WFI_LIST *labels,
                             WFI_LIST *children, WFI_LIST *entities, int *tag, int *faults)
{
    *tag = 0;
    int result = 0;
    const bool internal = status != 2;
    WFI_ENTITY *group = internal ? find_ngroup("CAT_INTERNAL") : nullptr;
    int members = 0;
    if (group) wfi305(group, WFI_DESC(111), &members);
    std::vector<int32_t> internal_tags((size_t)members + 1, 0);
    int internal_found = 0;

    SavedSettings saved{GetGeometryFixupTol(), GetTopologyFixupTol(), ask_smooth_ang_tol(), 0, 0, 0};
    pxsesf_();
    const double scale = pxsfac_()[0];
    WFI_SOLID_INFO *info = nullptr;
    if (wfi_element<128>(record, 1, &info) == 0 && info) {
        SetGeometryFixupTol(info->max_tolerance);
        SetTopologyFixupTol(info->max_tolerance);
        set_smooth_ang_tol(0.1);
    }
    // This body's tolerances are its own: the next body starts from the run's settings.
    auto restore_tolerances = [&] {
        SetGeometryFixupTol(saved.geometry_tol);
        SetTopologyFixupTol(saved.topology_tol);
        set_smooth_ang_tol(saved.angle_tol);
    };
    const double geometry_tol = GetGeometryFixupTol() / scale;
    const char *kind_word = solid_kind >= 3 ? "solid" : "sheet";
    const char *title = solid_kind >= 3 ? "SOLID_BODY" : "SHEET BODY";
    int body_type = solid_kind >= 3 ? BODY_SOLID : BODY_SHEET;

    int32_t ktypes = 0, kids = 0, kchildren = 0;
    int count = 0, added = 0;
    auto build_lists = [&] {
        if (solid_kind >= 3)
            return build_solid_topo_lists(types, labels, children, &ktypes, &kids, &kchildren, &count, &added);
        return build_sheet_topo_lists(solid_kind, types, labels, children, &ktypes, &kids, &kchildren, &count, &added);
    };
    if (build_lists() != 0) {
        restore_tolerances();
        return 1;
    }

    VK_tag_t previous_partition = 0, partition = 0;
    VK_PARTITION_ask_current(&previous_partition);
    UNDO_KV_create_partition(&partition);
    UNDO_KV_set_current_partition(partition);
    auto leave = [&](int rc) {
        restore_tolerances();
        if (previous_partition) UNDO_KV_set_current_partition(previous_partition);
        return rc;
    };

    const int source_id = kvg_source_id(record);
    if (source_id) xlfui_processMessage(37186, 0, kind_word, source_id);

    // Topology.
    char text[132] = "";
    int32_t created = 0;
    int state = 0, offending = 0, ifail = 0;
    crtoby_(&body_type, &ktypes, &kids, &kchildren, &created, &state, &offending, &ifail);
    auto count_lost = [&] {
        if (solid_kind >= 3) count_postsolid_to_sheets();
    };
    if (ifail) {
        xlfui_processMessage(37130, 0, ifail, "");
        delete_orphans();
        count_lost();
        return leave(ifail);
    }
    if (state != TOPOL_OK) {
        snprintf(text, sizeof text, topology_text(state), offending);
        bool retry = false;
        if (solid_kind == 1 && state == 15115) {
            solid_kind = 3;
            body_type = BODY_SOLID;
            retry = true;
        } else if (state == 15113 && invalid_loop_fixup(types, labels, children)) {
            retry = true;
        }
        if (!retry) {
            xlfui_processMessage(37130, 0, state, text);
            delete_orphans();
            count_lost();
            return leave(state);
        }
        delete_orphans();
        if (build_lists() != 0) return leave(1);
        int state2 = 0;
        ifail = 0;
        crtoby_(&body_type, &ktypes, &kids, &kchildren, &created, &state2, &offending, &ifail);
        if (ifail || state2 != TOPOL_OK) {
            xlfui_processMessage(37130, 0, state, text);
            delete_orphans();
            count_lost();
            return leave(state);
        }
        if (state == 15115) {
            xlfui_processMessage(37175, 0, title, "processing open_shell as solid", source_id);
            kind_word = "solid";
            title = "SOLID_BODY";
        } else {
            xlfui_processMessage(37175, 0, title, "invalid loop topology failure fixed", source_id);
        }
    }
    // The body is the item of type 5006; its position is found among the kernel types.
    VK_tag_t kbody = 0;
    {
        std::vector<WFI_VALUE> tv = values_of(types);
        for (size_t i = 0; i < tv.size() && !kbody; i++)
            if (tv[i] == 5006) kbody = item_of(created, (int)i + 1);
        if (!kbody) kbody = item_of(created, 1);
    }

    // Geometry.
    intptr_t *internal_ids = nullptr;
    int internal_count = 0;
    if (internal && group) read_internal(group, &internal_ids, &internal_count);
    saved.ip12 = kvg_iparam(12);
    saved.ip10 = kvg_iparam(10);
    saved.ip1 = kvg_iparam(1);
    kvg_set_iparam(12, 1);
    kvg_set_iparam(10, 0);
    kvg_set_iparam(1, 1);
    auto restore_iparams = [&] {
        kvg_set_iparam(12, saved.ip12);
        kvg_set_iparam(10, saved.ip10);
        kvg_set_iparam(1, saved.ip1);
    };
    std::vector<topo_geom_entry> map((size_t)count, topo_geom_entry{0, 0, 0});
    const int extrusion_flag = GetSurOfExtLimitFlag() ? 1 : 0;
    bool said_extrusion = false, said_revolution = false;
    std::vector<deferred_edge> deferred;
    int attach_failures = 0, creation_failures = 0, overruns = 0, fault_count = 0;
    VK_tag_t name_def = 0, colour_def = 0;
    const std::vector<WFI_VALUE> tv = values_of(types), ev = values_of(entities);

    for (int i = 1; i <= count && i <= (int)tv.size(); i++) {
        text[0] = '\0';
        const int kind = (int)tv[(size_t)i - 1];
        if (kind != T_FACE && kind != T_EDGE && kind != T_VERTEX) continue;
        WFI_ENTITY *g = i <= (int)ev.size() ? (WFI_ENTITY *)ev[(size_t)i - 1] : nullptr;
        if (g && !WFI_IsEntityRecord(g)) g = nullptr;
        int geom = 0, code = 0, gtype = 0;
        double tol = geometry_tol;
        double m[12];
        int check_first = 0;
        if (!g) {
            code = 19;
        } else {
            wfi230(g, &gtype);
            switch (gtype) {
            case 20: {
                snprintf(text, sizeof text, "POINT");
                WFI_XYZ *p = nullptr;
                if (wfi_element<1>(g, 1, &p) == 0 && p) {
                    double x = p->x * scale, y = p->y * scale, z = p->z * scale;
                    crcapo_(&x, &y, &z, &geom, &code);
                } else code = 19;
                break;
            }
            case 30: {
                snprintf(text, sizeof text, "LINE");
                WFI_XYZ *p1 = nullptr, *p2 = nullptr;
                if (wfi_element<1>(g, 1, &p1) == 0 && wfi_element<1>(g, 2, &p2) == 0 && p1 && p2) {
                    double a[3] = {p1->x * scale, p1->y * scale, p1->z * scale};
                    double d[3] = {(p2->x - p1->x) * scale, (p2->y - p1->y) * scale, (p2->z - p1->z) * scale};
                    crlicu_(a, d, &geom, &code);
                } else code = 19;
                break;
            }
            case 60:
                snprintf(text, sizeof text, "CONIC");
                create_kaveltrin_piecewise_bcurve(g, scale, scale, nullptr, nullptr, &geom, m, &code);
                break;
            case 460: {
                snprintf(text, sizeof text, "PLANE");
                WFI_XYZ *p = nullptr;
                WFI_MATRIX *o = nullptr;
                if (wfi_element<1>(g, 1, &p) == 0 && wfi_element<16>(g, 1, &o) == 0 && p && o) {
                    double a[3] = {p->x * scale, p->y * scale, p->z * scale};
                    crplsu_(a, o->m + 6, &geom, &code);
                } else code = 19;
                break;
            }
            case 2620: snprintf(text, sizeof text, "POINT"); create_kaveltrin_point(g, scale, &geom, m, &code); break;
            case 2630: snprintf(text, sizeof text, "LINE"); create_kaveltrin_line(g, scale, &geom, m, &code); break;
            case 2650: snprintf(text, sizeof text, "CIRCLE"); create_kaveltrin_circle(g, scale, &geom, m, &code); break;
            case 2660: snprintf(text, sizeof text, "ELLIPSE"); create_kaveltrin_ellipse(g, scale, &geom, m, &code); break;
            case 2690: snprintf(text, sizeof text, "BCURVE"); create_kaveltrin_bcurve(g, scale, &geom, &tol, m, &code); break;
            case 2691: {
                snprintf(text, sizeof text, "OPEN_CONIC");
                // The start and end vertices come through the edge's child list.
                WFI_ENTITY *sv = nullptr, *evx = nullptr;
                std::vector<WFI_VALUE> cv = values_of(children);
                WFI_LIST *ch = i <= (int)cv.size() ? (WFI_LIST *)cv[(size_t)i - 1] : nullptr;
                int nch = 0;
                if (ch) wfi810(ch, &nch);
                for (int k = 1; k <= 2 && nch > 0; k++) {
                    WFI_VALUE lab = 0;
                    wfi813(ch, nch >= k ? k : 1, &lab);
                    int pos = 0;
                    WFI_VALUE ent = 0;
                    if (wfi817(labels, lab, &pos) == 0 && pos > 0 && pos <= (int)ev.size()) ent = ev[(size_t)pos - 1];
                    (k == 1 ? sv : evx) = (WFI_ENTITY *)ent;
                }
                create_kaveltrin_piecewise_bcurve(g, scale, scale, sv, evx, &geom, m, &code);
                break;
            }
            case 2760: snprintf(text, sizeof text, "CYLINDER"); create_kaveltrin_cylindrical_surface(g, scale, &geom, m, &code); break;
            case 2770: snprintf(text, sizeof text, "CONE"); create_kaveltrin_conical_surface(g, scale, &geom, m, &code); break;
            case 2780: snprintf(text, sizeof text, "SPHERE"); create_kaveltrin_spherical_surface(g, scale, &geom, m, &code); break;
            case 2790: {
                snprintf(text, sizeof text, "SWUNG");
                kvg_set_iparam(10, 1);
                int limit = GetSurOfRevLimitFlag() ? 1 : 0, sense = 1;
                if (limit && !said_revolution) {
                    xlfui_processMessage(37184, 0, "simplifying surfaces_of_revolution to analytics");
                    said_revolution = true;
                }
                create_kaveltrin_surface_of_revolution(g, scale, limit, &geom, &tol, m, &sense, &code);
                if (code == 141 && !limit) {
                    kvg_set_iparam(10, 0);
                    create_kaveltrin_surface_of_revolution(g, scale, 1, &geom, &tol, m, &sense, &code);
                }
                if (code == 141) {
                    xlfui_processMessage(37175, 0, title, "self-intersecting surface of revolution", source_id);
                    int sid = kvg_source_id(g);
                    if (sid) xlfui_processMessage(37302, 0, sid);
                }
                kvg_set_iparam(10, 0);
                break;
            }
            case 2800:
                snprintf(text, sizeof text, "SWEPT");
                if (extrusion_flag && !said_extrusion) {
                    xlfui_processMessage(37184, 0, "simplifying surfaces_of_linear_extrusion to analytics");
                    said_extrusion = true;
                }
                create_kaveltrin_extruded_surface(g, scale, extrusion_flag, &geom, &tol, m, &code);
                break;
            case 2810: {
                snprintf(text, sizeof text, "OFFSET");
                int sense = 1;
                create_kaveltrin_offset_surface(g, scale, 1, &geom, &tol, m, &sense, &code);
                break;
            }
            case 2920: snprintf(text, sizeof text, "TORUS"); create_kaveltrin_toroidal_surface(g, scale, &geom, m, &code); break;
            case 2960: snprintf(text, sizeof text, "PLANE"); create_kaveltrin_plane(g, scale, &geom, m, &code); break;
            case 2990: snprintf(text, sizeof text, "BSURFACE"); create_kaveltrin_bsurface(g, scale, &geom, &tol, m, &code); break;
            default: code = 19; break;
            }
        }
        UNDO_KV_set_current_partition(partition);
        if (code == 0 && geom == 0) code = 19;
        const int sid = g ? kvg_source_id(g) : 0;
        if (code != 0) {
            xlfui_processMessage(37132, 0, solid_kind >= 3 ? "SOLID" : "SHEET", text, code);
            creation_failures++;
            if (sid) xlfui_processMessage(37301, 0, sid);
            continue;
        }
        const VK_tag_t topol = item_of(created, i);
        map[(size_t)i - 1] = topo_geom_entry{topol, geom, sid};
        if (sid) {
            if (is_surface_type(gtype)) xlfui_processMessage(37300, 0, sid, 70, 2);
            else if (is_curve_type(gtype)) xlfui_processMessage(37300, 0, sid, 70, 3);
        }
        if (gtype == 2690 || gtype == 2990) {
            int nf = 0, value = 0, one = 1, sel = 16611, f = 0;
            int32_t codes = 0, ents = 0, dets = 0;
            kid_chcken_(&geom, &value, &one, &sel, &nf, &codes, &ents, &dets, &f);
            if (!f && nf > 0) {
                int first = 1;
                gtinli_(&codes, &first, &one, &check_first, &f);
                if (check_first == 13805 && gtype == 2690)
                    xlfui_processMessage(37175, 0, title, "self-intersecting B-spline curve", source_id);
                else if (check_first == 13806)
                    xlfui_processMessage(37175, 0, title, "degenerate B-spline geometry", source_id);
                else if (check_first == 13808)
                    xlfui_processMessage(37175, 0, title, "invalid B-spline geometry", source_id);
                if (sid) xlfui_processMessage(37302, 0, sid);
            }
            if (codes) delist_(&codes, &f);
            if (ents) delist_(&ents, &f);
            if (dets) delist_(&dets, &f);
        }
        if (tol > geometry_tol && tol * scale > 1e-8) {
            if (sid) xlfui_processMessage(37148, 0, sid, kind_word);
            overruns++;
        }
        // Curve creators already turned a curve that runs against its record; a face takes its
        // record's sense (0: against the surface).
        int sense = 1;
        if (kind == T_FACE) {
            int s = kvg_sense(g);
            sense = s > 0 ? 1 : -1;
        }
        int af = 0;
        kid_attgeo_(&topol, &geom, &sense, &af);
        if (af) {
            clear_last_VK_failure();
            if (gtype == 2690 && check_first == 13806) {
                deferred.push_back(deferred_edge{topol, sid});
                attach_failures++;
            } else {
                xlfui_processMessage(37131, 0, af);
                if (sid) xlfui_processMessage(37301, 0, sid);
                attach_failures++;
                continue;
            }
        }
        if (gtype == 30 && internal && group)
            check_internal(g, topol, internal_tags.data(), &internal_found, internal_ids, internal_count);
        if (kind == T_FACE || kind == T_EDGE) {
            WFI_TEXT_REF *name = nullptr;
            if (wfi_element<30>(g, 1, &name) == 0 && name && name->text) {
                if (!name_def) name_def = attribute_definition(NAME_ATTRIBUTE, false);
                VK_tag_t a = 0;
                if (name_def && VK_ATTRIB_create_empty(topol, name_def, &a) == 0)
                    VK_ATTRIB_set_string(a, 0, name->text);
                else
                    clear_last_VK_failure();
            }
        }
        if (kind == T_FACE) {
            WFI_COLOUR *c = nullptr;
            if (wfi_element<1002>(g, 1, &c) == 0 && c) {
                if (!colour_def) colour_def = attribute_definition(COLOUR_ATTRIBUTE, true);
                VK_tag_t a = 0;
                double rgb[3] = {c->red, c->green, c->blue};
                if (colour_def && VK_ATTRIB_create_empty(topol, colour_def, &a) == 0)
                    VK_ATTRIB_set_doubles(a, 0, 3, rgb);
                else
                    clear_last_VK_failure();
            }
        }
    }
    if (solid_kind == 1) {
        int n = 0, f = 0;
        colist_(&created, &n, &f);
        VK_tag_t cap = f ? 0 : item_of(created, n);
        if (!cap) {
            attach_failures = 1;
        } else {
            int rc = VKX_pierce_face(cap);
            if (rc) {
                failure_occurred(rc);
                clear_last_VK_failure();
                attach_failures = 1;
            }
        }
    }
    kvg_set_iparam(1, 0);
    if (!deferred.empty() && creation_failures == 0)
        attach_edge_geometry((int)deferred.size(), deferred.data(), &attach_failures);
    if (overruns == 1) xlfui_processMessage(37144, 0, 1, "entity", kind_word);
    else if (overruns > 1) xlfui_processMessage(37144, 0, overruns, "entities", kind_word);
    delete_orphans();
    std::sort(map.begin(), map.end(), [](const topo_geom_entry &a, const topo_geom_entry &b) { return a.topol < b.topol; });

    int32_t fault_codes = 0, fault_entities = 0, fault_positions = 0;
    if (attach_failures == 0 && creation_failures == 0) {
        kvg_set_iparam(12, 0);
        kvg_set_iparam(10, 1);
        const bool simplify_before = option_unset_or("DO_IMPORT_BSPLINE_SIMPLIFICATION_BEFORE_OR_AFTER_FAULT_FIXUP", "BeforeFixup");
        if (get_solid_correction() == 1) {
            xlfui_processMessage(37184, 0, "removing any duplicate geometry");
            int shared = 0;
            if (VKX_share_geometry(kbody, &shared) != 0) clear_last_VK_failure();
            fix_cone_orientation(kbody);
            if (simplify_before) {
                xlfui_processMessage(37184, 0, "trying to simplify Bsplines to analytics");
                simplify(kbody);
            }
            delete_orphans();
            if (option_unset_or("CALL_VK_FACE_MAKE_VALID_FACES", "On")) {
                xlfui_processMessage(37184, 0, "trying to fix self-intersecting and/or non-G1 continuous Bsurfaces");
                for (const BsurfFace &bf : bsurface_faces(kbody, map)) {
                    int ne = 0;
                    VK_tag_t *edges = nullptr;
                    VK_FACE_ask_edges(bf.face, &ne, &edges);
                    VK_tag_t mark = 0;
                    if (VK_MARK_create(&mark) != 0) clear_last_VK_failure();
                    VK_EDGE_repair_o_t eo{2, 1, 0.001, 0};
                    int nr = 0;
                    VK_tag_t *rep = nullptr;
                    bool edge_failed = VK_EDGE_repair(ne, edges, &eo, &nr, &rep) != 0;
                    VK_MEMORY_free(rep);
                    VK_MEMORY_free(edges);
                    if (edge_failed) {
                        clear_last_VK_failure();
                        if (mark) VK_MARK_goto(mark);
                        if (bf.self_intersecting) {
                            xlfui_processMessage(37175, 0, title, "self-intersecting B-spline surface", bf.source_id);
                            xlfui_processMessage(37173, 0, bf.source_id, "edge repair", kind_word, kind_word);
                        }
                    } else {
                        VK_FACE_repair_o_t fo{1, 1, 1};
                        nr = 0;
                        rep = nullptr;
                        if (VK_FACE_repair(bf.face, &fo, &nr, &rep) != 0) {
                            clear_last_VK_failure();
                            if (bf.self_intersecting) {
                                xlfui_processMessage(37175, 0, title, "self-intersecting B-spline surface", bf.source_id);
                                xlfui_processMessage(37173, 0, bf.source_id, "face repair", kind_word, kind_word);
                            }
                            if (mark) VK_MARK_goto(mark);
                        }
                        VK_MEMORY_free(rep);
                    }
                    if (mark) VK_MARK_delete(mark);
                }
                delete_orphans();
                int shared = 0;
                if (VKX_share_geometry(kbody, &shared) != 0) clear_last_VK_failure();
                if (simplify_before) simplify(kbody);
                delete_orphans();
            } else {
                for (const BsurfFace &bf : bsurface_faces(kbody, map))
                    if (bf.self_intersecting)
                        xlfui_processMessage(37175, 0, title, "self-intersecting B-spline surface", bf.source_id);
                xlfui_processMessage(37174, 0);
            }
            if (option_unset_or("DO_IMPORT_MERGING_REDUNDANT_TOPOLOGY", "On") ||
                (!option_unset("DO_IMPORT_MERGING_REDUNDANT_TOPOLOGY") && !deferred.empty())) {
                xlfui_processMessage(37184, 0, "removing any unnecessary topology");
                VK_tag_t mark = 0;
                if (VK_MARK_create(&mark) != 0) clear_last_VK_failure();
                int merged = 0;
                int rc = VKX_merge_faces(kbody, &merged);
                if (rc != 0) {
                    clear_last_VK_failure();
                    if (rc != 48 && mark) VK_MARK_goto(mark);
                }
                if (mark) VK_MARK_delete(mark);
            }
            delete_orphans();
            kvg_set_iparam(12, 1);
            kvg_set_iparam(10, 0);
            xlfui_processMessage(37154, 0, kind_word, kind_word, kind_word);
            xlfui_processMessage(37184, 0, "checking for any vertex off curve and/or edge reversed faults");
            int value = 0, one = 1, sel = 16603, f = 0;
            kid_chcken_(&kbody, &value, &one, &sel, &fault_count, &fault_codes, &fault_entities, &fault_positions, &f);
            if (!f && fault_count > 0)
                xlfui_processMessage(37171, 0, "trying to fix any vertex off curve and/or edge reversed faults");
            zqof_fix_ferr(GetTopologyFixupTol(), kbody, solid_kind, map.data(), (int)map.size(), &fault_count,
                          &fault_codes, &fault_entities, &fault_positions);
        } else {
            for (const BsurfFace &bf : bsurface_faces(kbody, map))
                if (bf.self_intersecting)
                    xlfui_processMessage(37175, 0, title, "self-intersecting B-spline surface", bf.source_id);
            xlfui_processMessage(37153, 0, kind_word, kind_word);
            int value = 0, none = 0, f = 0;
            kid_chcken_(&kbody, &value, &none, nullptr, &fault_count, &fault_codes, &fault_entities, &fault_positions, &f);
            if (f) {
                failure_occurred(f);
                fault_count = 0;
            }
        }

        // The CAD body.
        int no_body = 0;
        if (fault_count > 0) {
            zqof_analyze_ferr(fault_count, fault_codes, fault_entities, &no_body, solid_kind);
            *faults = 1;
        }
        delete_orphans();
        if (!no_body) {
            tag_t object = 0;
            int rc = QF_KV_create_obj_from_kv_tag(kbody, &object);
            if (rc != 0) {
                if (object) QF_OBJ_delete_object(object);
                *tag = 0;
                result = 914;
            } else {
                *tag = object;
                UPDATE_do_update();
                if (name_def) {
                    for (int pass = 0; pass < 2; pass++) {
                        QF_list_p_t list = nullptr;
                        int n = 0;
                        if ((pass == 0 ? QF_MODL_ask_body_faces(object, &list) : QF_MODL_ask_body_edges(object, &list)) != 0)
                            continue;
                        QF_MODL_ask_list_count(list, &n);
                        for (int k = 0; k < n; k++) {
                            tag_t item = 0;
                            QF_MODL_ask_list_item(list, k, &item);
                            VK_tag_t kv = QF_KV_ask_kv_tag_of_object(item), a = 0;
                            if (!kv || VK_ENTITY_ask_first_attrib(kv, name_def, &a) != 0 || !a) continue;
                            char *s = nullptr;
                            if (VK_ATTRIB_ask_string(a, 0, &s) == 0 && s) {
                                char cut[31];
                                snprintf(cut, sizeof cut, "%s", s);
                                QF_OBJ_set_name(item, cut);
                                VK_MEMORY_free(s);
                            }
                            int gone = 0;
                            VK_ENTITY_delete_attribs(kv, name_def, &gone);
                        }
                        QF_MODL_delete_list(&list);
                    }
                }
            }
        }
    }
    if (fault_codes) delist_(&fault_codes, &ifail);
    if (fault_entities) delist_(&fault_entities, &ifail);
    if (fault_positions) delist_(&fault_positions, &ifail);

    // Outcome.
    if (solid_kind >= 3) {
        if (*tag == 0) count_postsolid_to_sheets();
        else if (fault_count == 0) count_postsolid_good();
        else count_postsolid_bad();
    }
    if (members > 0 && internal && group) {
        int object = 0;
        create_internal(internal_found, internal_tags.data(), &object);
    }
    restore_iparams();
    delete_orphans();
    free(internal_ids);

    WFI_SOLID_VALIDATION *val = nullptr;
    if (wfi_element<161>(record, 1, &val) == 0 && val) zqof_validation_values(record, *tag, scale);
    return leave(result);
}
