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
#include "kv_gaps_ahead.h"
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
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

// Short names for the kernel numbers. The T_ values are compared with the entries of the types
// list, so they must stay equal to the kernel's class numbers.
enum { T_VERTEX = VK_CLASS_VERTEX, T_EDGE = VK_CLASS_EDGE, T_FACE = VK_CLASS_FACE };
enum { BODY_SOLID = VKX_BODY_SOLID, BODY_SHEET = VKX_BODY_SHEET, TOPOL_OK = VKX_TOPOL_OK };
// Definitions are looked up by these names before being made, so changing one leaves attributes
// stored under the old name unfound.
const char NAME_ATTRIBUTE[] = "QMR/TYSA_NAME";
const char COLOUR_ATTRIBUTE[] = "QMR/TYSA_COLOUR";

// The text of message 37130 for each topology state of crtoby_ (%d: the offending id).
const struct {
    // The texts serve as printf formats in build_topology with one integer argument, so an entry
    // may hold one %d or none, and a literal percent sign would have to be doubled.
    int state;
    const char *text;
} TOPOLOGY_TEXTS[] = {
    {VKX_TOPOL_BAD_BODY_ID, "Bad body identifier."},
    {VKX_TOPOL_DUPLICATE_ID, "Duplicate id. : %d"},
    {VKX_TOPOL_UNDEFINED_CHILD, "Undefined child.: %d"},
    {VKX_TOPOL_DUPLICATE_CHILD, "Duplicate child. : %d"},
    {VKX_TOPOL_WRONG_CHILD, "Wrong type of children. : %d"},
    {VKX_TOPOL_FEW_CHILDREN, "Too few children. : %d"},
    {VKX_TOPOL_MANY_CHILDREN, "Too many children. : %d"},
    {VKX_TOPOL_WRONG_PARENT, "Wrong type of parents. : %d"},
    {VKX_TOPOL_FEW_PARENTS, "Too few parents. : %d"},
    {VKX_TOPOL_MANY_PARENTS, "Too many parents. : %d"},
    {VKX_TOPOL_DISCONNECTED, "Disconnected Wire. : %d"},
    {VKX_TOPOL_INVALID_LOOP, "Invalid Loop. : %d"},
    {VKX_TOPOL_CONNECTED_SHELLS, "Connected Shells. : %d"},
    {VKX_TOPOL_DISJOINT_SHELL, "Disjoint Shell. : %d"},
    {VKX_TOPOL_NONMANIFOLD_VERTEX, "Non-manifold Vertex. : %d"},
};

const char *topology_text(int state)
{
    for (const auto &t : TOPOLOGY_TEXTS)
        if (t.state == state) return t.text;
    // An unlisted state still gets a text, so the caller can use the result as a format without
    // testing it.
    return "Return Code UNKNOWN.";
}

// Run after each stage that can leave unattached items behind. The two classes are deleted in
// separate calls and the failure codes are not looked at, so trouble with the first does not hold
// up the second.
void delete_orphans(void)
{
    int c1 = 1001, c2 = 6002, ifail = 0;
    kid_dlorph_(&c1, &ifail);
    kid_dlorph_(&c2, &ifail);
}

// 1 when the choose field is missing or chooses the text.
int option_unset_or(const char *keyword, const char *text)
{
    int st = 0;
    int same = xlfui_isChooseField_str(keyword, text, &st);
    // Status 2 means the field does not exist, which makes the given text the default. For "On", a
    // missing field and a field set to "On" both give 1, and a field set to "Off" gives 0.
    return st == 2 || same;
}

// Tells a missing field from one set to another value, a difference that option_unset_or hides
// when it gives 0.
bool option_unset(const char *keyword)
{
    char *choice = nullptr;
    return xlfui_getChooseField_str(keyword, &choice) == 2;
}

// Positions count from 1 as in the kernel's lists. 0 stands for a failed read.
int32_t item_of(int32_t list, int i)
{
    int32_t v = 0;
    int one = 1, ifail = 0;
    kid_gttgli_(&list, &i, &one, &v, &ifail);
    return ifail ? 0 : v;
}

// Copies a list that counts from 1 into a vector that counts from 0, so item i is found at i - 1.
// A null list gives an empty vector.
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
    kv_framed([&] { return VK_ATTDEF_find(name, &def); });
    if (def) return def;
    static const int32_t owners[] = {VK_CLASS_FACE, VK_CLASS_EDGE};
    const int32_t field = colour ? VK_ATTRIB_FIELD_REAL : VK_ATTRIB_FIELD_STRING;
    // The owner count decides who may carry the attribute: 1 takes just the face from owners, for
    // colours, and 2 takes face and edge, for names. The order of the owners array therefore
    // matters.
    VK_ATTDEF_sf_t sf{name, VK_ATTRIB_CLASS_1, colour ? 1 : 2, owners, 1, &field};
    // A failure is cleared and given back as 0; callers then leave out the name or colour and the
    // body is still built.
    if (kv_framed([&] { return VK_ATTDEF_create(&sf, &def); }) != 0) {
        clear_last_VK_failure();
        def = 0;
    }
    return def;
}

// Surface records (the CAD plane and the kernel surfaces) and curve records (the CAD line and
// the kernel curves) by type number.
bool is_surface_type(int t)
{
    // These tests rely on the order of the type numbers: the kernel curves lie after the point up
    // to the conic, and the kernel surfaces after the conic up to the B-surface.
    return t == WFI_TYPE_CAD_PLANE || (t > WFI_TYPE_KV_CONIC && t <= WFI_TYPE_KV_BSURFACE);
}
bool is_curve_type(int t)
{
    return t == WFI_TYPE_CAD_LINE || (t > WFI_TYPE_KV_POINT && t <= WFI_TYPE_KV_CONIC);
}

// Faces of the body whose surface is a B-surface, with their check for self-intersection.
struct BsurfFace {
    VK_tag_t face;
    bool self_intersecting;
    int source_id;
};

// A binary search, so the map must be sorted by topology tag, which build_geometry does as its
// last step. A face without a source record is reported under its own kernel tag.
int source_of(const std::vector<topo_geom_entry> &map, VK_tag_t topol)
{
    const topo_geom_entry *lo = map.data(), *hi = map.data() + map.size();
    const topo_geom_entry *it = std::lower_bound(
        lo, hi, topol, [](const topo_geom_entry &e, int32_t k) { return e.topol < k; });
    if (it != hi && it->topol == topol && it->source_id) return it->source_id;
    return topol;
}

// Lists the B-surface faces and runs a single-geometry check on each surface. A face whose surface
// or class cannot be asked is left out, and a body whose faces cannot be asked gives an empty
// list.
std::vector<BsurfFace> bsurface_faces(VK_tag_t body, const std::vector<topo_geom_entry> &map)
{
    std::vector<BsurfFace> out;
    int n = 0;
    VK_tag_t *faces = nullptr;
    if (kv_framed([&] { return VK_BODY_ask_faces(body, &n, &faces); }) != 0) return out;
    for (int i = 0; i < n; i++) {
        VK_tag_t surf = 0;
        int32_t cls = 0;
        if (kv_framed([&] { return VK_FACE_ask_surf(faces[i], &surf); }) != 0 || !surf ||
            kv_framed([&] { return VK_ENTITY_ask_class(surf, &cls); }) != 0 || cls != VK_TYPE_BSURF)
            continue;
        int nf = 0, value = 0, one = 1, sel = VKX_CHECK_SINGLE_GEOMETRY, ifail = 0;
        int32_t codes = 0, ents = 0, dets = 0;
        bool si = false;
        kid_chcken_(&surf, &value, &one, &sel, &nf, &codes, &ents, &dets, &ifail);
        for (int k = 1; k <= nf && !ifail; k++) {
            int32_t c = 0;
            int f = 0;
            gtinli_(&codes, &k, &one, &c, &f);
            // The kernel may report several faults for one surface; just self-intersection is
            // remembered.
            if (c == VKX_FAULT_SELF_INT_GEOM) si = true;
        }
        if (codes) delist_(&codes, &ifail);
        if (ents) delist_(&ents, &ifail);
        if (dets) delist_(&dets, &ifail);
        out.push_back({faces[i], si, source_of(map, faces[i])});
    }
    VK_MEMORY_free(faces);
    return out;
}

// Two simplifiers run in turn. If the first fails, the body goes back to the mark and the second
// is not tried. If the second fails, its failure is cleared and what the first achieved is kept;
// geometry that became equal is then shared.
void simplify(VK_tag_t body)
{
    int32_t mark = kv_mark_create();
    int n = 0;
    int rc = VKX_simplify_geometry(body, 9.5e-6, &n, nullptr);
    if (rc != 0 && mark) {
        clear_last_VK_failure();
        kv_mark_goto(mark);
    } else {
        KVB_BODY_simplify_geom_o_t o{3, 1, 1, 0, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
        int count = 0;
        KVB_simplify_result_t *results = nullptr;
        if (kv_framed([&] { return KVB_BODY_simplify_geom(body, &o, &count, &results); }) != 0)
            clear_last_VK_failure();
        VK_MEMORY_free(results);
        int shared = 0;
        if (VKX_share_geometry(body, &shared) != 0) clear_last_VK_failure();
    }
    kv_mark_delete(mark);
}

// The settings one body may change for its own build, put back for the next.
struct SavedSettings {
    // The tolerances are read when the build starts and put back on each way out. The three
    // parameters are read after the topology step, just before they are first changed, and put
    // back at the end.
    double geometry_tol, topology_tol, angle_tol;
    int ip1, ip10, ip12;
};

// The state of one body's build, shared by its steps.
struct SolidBuild {
    WFI_ENTITY *record = nullptr;
    // 3 and above means a solid, below that a sheet. With 1 the last created item is a cap face to
    // be pierced. build_topology may raise 1 to 3, so later steps must read this field and not the
    // caller's argument.
    int solid_kind = 0;
    WFI_LIST *types = nullptr, *labels = nullptr, *children = nullptr, *entities = nullptr;
    // scale takes record lengths to kernel lengths. geometry_tol is the fix-up tolerance divided
    // by it, so it is in record units: 0.01 with scale 1000 gives 1e-05.
    double scale = 1, geometry_tol = 0;
    const char *kind_word = "", *title = "";
    int body_type = 0;
    int source_id = 0;
    // Kernel lists of the topology and what crtoby_ made of them.
    int32_t ktypes = 0, kids = 0, kchildren = 0, created = 0;
    // count is the number of items that build_geometry walks and the size it gives the map.
    int count = 0, added = 0;
    VK_tag_t partition = 0, kbody = 0;
    // Geometry.
    std::vector<WFI_VALUE> tv, ev;
    // Item i sits at i - 1 while the geometry is built; afterwards the entries are in order of
    // topology tag and that link is gone.
    std::vector<topo_geom_entry> map;
    // Edges whose degenerate B-curve could not be attached. They get their curve after all the
    // other items have theirs.
    std::vector<deferred_edge> deferred;
    // An attach or creation failure keeps the CAD body from being made. Overruns of the tolerance
    // are just counted and reported.
    int attach_failures = 0, creation_failures = 0, overruns = 0;
    int extrusion_flag = 0;
    bool said_extrusion = false, said_revolution = false;
    VK_tag_t name_def = 0, colour_def = 0;
    // Internal category.
    bool internal = false;
    WFI_ENTITY *group = nullptr;
    std::vector<int32_t> internal_tags;
    int internal_found = 0;
    // Filled by read_internal and released with free at the end of zqofsolidbody, unlike the
    // vectors, which release themselves.
    intptr_t *internal_ids = nullptr;
    int internal_count = 0;
    // Counted as not built when it reached the builder, until it has an outcome.
    bool provisional = false;
    // The last body check.
    int fault_count = 0;
    // Kernel lists from the last body check. They are handed to the fault repair and the fault
    // report and deleted by zqofsolidbody after that.
    int32_t fault_codes = 0, fault_entities = 0, fault_positions = 0;
    char text[132] = "";
};

// Reads solid_kind afresh, so the retry of build_topology gets solid lists once it has raised the
// kind to 3.
int build_lists(SolidBuild &b)
{
    if (b.solid_kind >= 3)
        return build_solid_topo_lists(b.types, b.labels, b.children, &b.ktypes, &b.kids,
                                      &b.kchildren, &b.count, &b.added);
    return build_sheet_topo_lists(b.solid_kind, b.types, b.labels, b.children, &b.ktypes, &b.kids,
                                  &b.kchildren, &b.count, &b.added);
}

// A requested solid is counted as not built as soon as it reaches the builder, and moved to its
// outcome when it has one: a kernel failure that escapes the build still leaves it counted as
// input and as failed.
void count_provisionally(SolidBuild &b)
{
    // The flag makes a second call harmless: build_topology calls this again when a sheet turns
    // into a solid.
    if (b.solid_kind < 3 || b.provisional) return;
    count_postsolid_to_sheets();
    b.provisional = true;
}

void settle_provisional(SolidBuild &b)
{
    // Takes the provisional count back, so that the outcome can be added without counting the body
    // twice.
    if (b.provisional) uncount_postsolid_to_sheets();
    b.provisional = false;
}

// A requested solid that made no body.
void count_lost(SolidBuild &b)
{
    // Taking the provisional count back and adding a final one leaves the solid counted once: +1,
    // -1, +1.
    settle_provisional(b);
    if (b.solid_kind >= 3) count_postsolid_to_sheets();
}

// Topology: the body from the kernel lists in one call, with one retry of a disjoint shell
// given as a sheet and of an invalid loop that the loop fix-up changed. 0, or the result to
// return (the state or failure code, 1 when the lists could not be made again).
int build_topology(SolidBuild &b)
{
    int state = 0, offending = 0, ifail = 0;
    crtoby_(&b.body_type, &b.ktypes, &b.kids, &b.kchildren, &b.created, &state, &offending, &ifail);
    if (ifail) {
        xlfui_processMessage(ZQ_MSG_TOPOLOGY_NOT_ACCEPTED, 0, ifail, "");
        delete_orphans();
        count_lost(b);
        return ifail;
    }
    if (state == TOPOL_OK) return 0;
    // The text is formatted from the first state and kept. If the retry fails as well, the message
    // and the result still tell of this first state, not of the second.
    snprintf(b.text, sizeof b.text, topology_text(state), offending);
    bool retry = false;
    // A sheet whose shell is disjoint is tried as a solid. Kind, body type and statistics must
    // change before the lists are made again, because the list builder and the second crtoby_ call
    // read them.
    if (b.solid_kind == 1 && state == VKX_TOPOL_DISJOINT_SHELL) {
        b.solid_kind = 3;
        b.body_type = BODY_SOLID;
        count_provisionally(b);
        retry = true;
    } else if (state == VKX_TOPOL_INVALID_LOOP &&
               invalid_loop_fixup(b.types, b.labels, b.children)) {
        retry = true;
    }
    if (!retry) {
        xlfui_processMessage(ZQ_MSG_TOPOLOGY_NOT_ACCEPTED, 0, state, b.text);
        delete_orphans();
        count_lost(b);
        return state;
    }
    // What the refused call left behind has to go before the second try creates its own topology.
    delete_orphans();
    if (build_lists(b) != 0) {
        count_lost(b);
        return 1;
    }
    int state2 = 0;
    ifail = 0;
    crtoby_(&b.body_type, &b.ktypes, &b.kids, &b.kchildren, &b.created, &state2, &offending,
            &ifail);
    if (ifail || state2 != TOPOL_OK) {
        xlfui_processMessage(ZQ_MSG_TOPOLOGY_NOT_ACCEPTED, 0, state, b.text);
        delete_orphans();
        count_lost(b);
        return state;
    }
    if (state == VKX_TOPOL_DISJOINT_SHELL) {
        xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title, "processing open_shell as solid",
                             b.source_id);
        // From here on the messages call the body a solid, in line with the changed kind.
        b.kind_word = "solid";
        b.title = "SOLID_BODY";
    } else {
        xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title, "invalid loop topology failure fixed",
                             b.source_id);
    }
    return 0;
}

// The body is the item of type 5006; its position is found among the kernel types.
VK_tag_t body_of_created(const SolidBuild &b)
{
    std::vector<WFI_VALUE> tv = values_of(b.types);
    for (size_t i = 0; i < tv.size(); i++)
        if (tv[i] == VK_CLASS_BODY) {
            // The created list runs parallel to the types list: a body type at index 4 of the
            // vector means item 5 of the created list.
            VK_tag_t body = item_of(b.created, (int)i + 1);
            if (body) return body;
        }
    return item_of(b.created, 1);
}

// One geometry creator: the record into *geom, with *tol the smoothing tolerance in and the
// tolerance needed out, the parameter map and the failure code.
struct Creation {
    SolidBuild &b;
    WFI_ENTITY *g;
    // Position of the item counted from 1, needed to find an edge's child list.
    int item;
    int *geom;
    double *tol;
    double *m;
    int *code;
};
// A creator reports success with code 0 and a geometry tag. item_geometry treats a tag of 0 as a
// failure too, so a creator that makes nothing need not set a code of its own.
typedef void (*creator_fn)(Creation &c);

// Missing record data gives 19, the same code item_geometry uses for an item without a usable
// record. The coordinates are scaled here, as crcapo_ is given no scale.
void make_cad_point(Creation &c)
{
    WFI_XYZ *p = nullptr;
    if (wfi_element<1>(c.g, 1, &p) != 0 || !p) {
        *c.code = 19;
        return;
    }
    double x = p->x * c.b.scale, y = p->y * c.b.scale, z = p->z * c.b.scale;
    crcapo_(&x, &y, &z, c.geom, c.code);
}

void make_cad_line(Creation &c)
{
    WFI_XYZ *p1 = nullptr, *p2 = nullptr;
    if (wfi_element<1>(c.g, 1, &p1) != 0 || wfi_element<1>(c.g, 2, &p2) != 0 || !p1 || !p2) {
        *c.code = 19;
        return;
    }
    const double s = c.b.scale;
    double a[3] = {p1->x * s, p1->y * s, p1->z * s};
    // The direction is the difference of the two end points and is passed without being
    // normalised.
    double d[3] = {(p2->x - p1->x) * s, (p2->y - p1->y) * s, (p2->z - p1->z) * s};
    crlicu_(a, d, c.geom, c.code);
}

void make_cad_conic(Creation &c)
{
    // No end points are passed, unlike in make_open_conic, so the creator has just the record to
    // go by.
    create_kaveltrin_piecewise_bcurve(c.g, c.b.scale, c.b.scale, nullptr, nullptr, c.geom, c.m,
                                      c.code);
}

void make_cad_plane(Creation &c)
{
    WFI_XYZ *p = nullptr;
    WFI_MATRIX *o = nullptr;
    if (wfi_element<1>(c.g, 1, &p) != 0 || wfi_element<16>(c.g, 1, &o) != 0 || !p || !o) {
        *c.code = 19;
        return;
    }
    double a[3] = {p->x * c.b.scale, p->y * c.b.scale, p->z * c.b.scale};
    // The three values from m[6] give the plane's direction. They are not scaled, since a
    // direction has no length unit; the point is.
    crplsu_(a, o->m + 6, c.geom, c.code);
}

// An open conic is made between its edge's start and end vertices, found through the edge's
// child list (the first label twice when there is only one).
void make_open_conic(Creation &c)
{
    WFI_ENTITY *ends[2] = {nullptr, nullptr};
    std::vector<WFI_VALUE> cv = values_of(c.b.children);
    WFI_LIST *ch = c.item <= (int)cv.size() ? (WFI_LIST *)cv[(size_t)c.item - 1] : nullptr;
    int nch = 0;
    if (ch) wfi810(ch, &nch);
    // Each label leads to its position in the labels list, and the same position in ev gives the
    // vertex record. A label that is not found leaves that end null.
    for (int k = 1; k <= 2 && nch > 0; k++) {
        WFI_VALUE lab = 0;
        wfi813(ch, nch >= k ? k : 1, &lab);
        int pos = 0;
        WFI_VALUE ent = 0;
        if (wfi817(c.b.labels, lab, &pos) == 0 && pos > 0 && pos <= (int)c.b.ev.size())
            ent = c.b.ev[(size_t)pos - 1];
        ends[k - 1] = (WFI_ENTITY *)ent;
    }
    create_kaveltrin_piecewise_bcurve(c.g, c.b.scale, c.b.scale, ends[0], ends[1], c.geom, c.m,
                                      c.code);
}

// A surface of revolution, made again limited when it self-intersects (failure 141).
void make_revolution(Creation &c)
{
    // The first try runs with parameter 10 set to 1 and the retry with 0; it is 0 on leaving in
    // either case. If the failure is still 141 it stays in the code, so item_geometry counts the
    // surface as not created after the messages here.
    SolidBuild &b = c.b;
    kvg_set_iparam(10, 1);
    int limit = GetSurOfRevLimitFlag() ? 1 : 0, sense = 1;
    if (limit && !b.said_revolution) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "simplifying surfaces_of_revolution to analytics");
        b.said_revolution = true;
    }
    create_kaveltrin_surface_of_revolution(c.g, b.scale, limit, c.geom, c.tol, c.m, &sense, c.code);
    if (*c.code == 141 && !limit) {
        kvg_set_iparam(10, 0);
        create_kaveltrin_surface_of_revolution(c.g, b.scale, 1, c.geom, c.tol, c.m, &sense, c.code);
    }
    if (*c.code == 141) {
        xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title,
                             "self-intersecting surface of revolution", b.source_id);
        int sid = kvg_source_id(c.g);
        if (sid) xlfui_processMessage(ZQ_MSG_GEOMETRY_PROBLEM_REMAINS, 0, sid);
    }
    kvg_set_iparam(10, 0);
}

void make_extrusion(Creation &c)
{
    SolidBuild &b = c.b;
    // The flag was read once for the whole body, and the message is given for the first extrusion
    // alone.
    if (b.extrusion_flag && !b.said_extrusion) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "simplifying surfaces_of_linear_extrusion to analytics");
        b.said_extrusion = true;
    }
    create_kaveltrin_extruded_surface(c.g, b.scale, b.extrusion_flag, c.geom, c.tol, c.m, c.code);
}

void make_offset(Creation &c)
{
    int sense = 1;
    create_kaveltrin_offset_surface(c.g, c.b.scale, 1, c.geom, c.tol, c.m, &sense, c.code);
}

// Creators of the exported family that take (record, scale, tag, map, ifail).
template <void (*F)(WFI_ENTITY *, double, int *, double *, int *)> void make_simple(Creation &c)
{
    F(c.g, c.b.scale, c.geom, c.m, c.code);
}

// Ruled and foreign surfaces, made as CAD objects first and their kernel surface copied.
template <void (*F)(WFI_ENTITY *, int *, double *, int *)> void make_through_cad(Creation &c)
{
    // This family of creators has no scale argument, so none is passed on.
    F(c.g, c.geom, c.m, c.code);
}

// Passes the tolerance by address: the creator may raise it, and item_geometry then compares it
// with the model's.
void make_bcurve(Creation &c)
{
    create_kaveltrin_bcurve(c.g, c.b.scale, c.geom, c.tol, c.m, c.code);
}
void make_bsurface(Creation &c)
{
    create_kaveltrin_bsurface(c.g, c.b.scale, c.geom, c.tol, c.m, c.code);
}

// The geometry creator and kind name of each neutral record type a face, edge or vertex uses.
struct CreatorRow {
    int type;
    const char *kind;
    creator_fn make;
};
// A new record type needs a row here and, for the message that it became an object, a place in the
// number ranges of is_surface_type or is_curve_type. A type without a row fails with 19.
const CreatorRow CREATORS[] = {
    {WFI_TYPE_CAD_POINT, "POINT", make_cad_point},
    {WFI_TYPE_CAD_LINE, "LINE", make_cad_line},
    {WFI_TYPE_CAD_CONIC, "CONIC", make_cad_conic},
    {WFI_TYPE_CAD_PLANE, "PLANE", make_cad_plane},
    {WFI_TYPE_KV_POINT, "POINT", make_simple<create_kaveltrin_point>},
    {WFI_TYPE_KV_LINE, "LINE", make_simple<create_kaveltrin_line>},
    {WFI_TYPE_KV_CIRCLE, "CIRCLE", make_simple<create_kaveltrin_circle>},
    {WFI_TYPE_KV_ELLIPSE, "ELLIPSE", make_simple<create_kaveltrin_ellipse>},
    {WFI_TYPE_KV_BCURVE, "BCURVE", make_bcurve},
    {WFI_TYPE_KV_CONIC, "OPEN_CONIC", make_open_conic},
    {WFI_TYPE_KV_CYLINDER, "CYLINDER", make_simple<create_kaveltrin_cylindrical_surface>},
    {WFI_TYPE_KV_CONE, "CONE", make_simple<create_kaveltrin_conical_surface>},
    {WFI_TYPE_KV_SPHERE, "SPHERE", make_simple<create_kaveltrin_spherical_surface>},
    {WFI_TYPE_KV_REVOLUTION, "SWUNG", make_revolution},
    {WFI_TYPE_KV_EXTRUSION, "SWEPT", make_extrusion},
    {WFI_TYPE_KV_OFFSET_SURFACE, "OFFSET", make_offset},
    {WFI_TYPE_KV_TORUS, "TORUS", make_simple<create_kaveltrin_toroidal_surface>},
    {WFI_TYPE_KV_PLANE, "PLANE", make_simple<create_kaveltrin_plane>},
    {WFI_TYPE_KV_BSURFACE, "BSURFACE", make_bsurface},
    {WFI_TYPE_RULED_SURFACE, "ruled surface",
     make_through_cad<create_kaveltrin_from_ruled_surface>},
    {WFI_TYPE_FOREIGN_SURFACE, "foreign surface",
     make_through_cad<create_kaveltrin_from_foreign_surface>},
};

const CreatorRow *creator_of(int type)
{
    for (const CreatorRow &r : CREATORS)
        if (r.type == type) return &r;
    return nullptr;
}

// The kernel check of a new B-curve or B-surface: the first fault code (0 when none), with the
// messages that name it.
int check_new_bspline(const SolidBuild &b, int geom, int gtype, int sid)
{
    // Reports and does not reject: the geometry is still attached. The returned code matters
    // later, when a degenerate curve that will not attach is put off instead of being given up.
    int nf = 0, value = 0, one = 1, sel = VKX_CHECK_SINGLE_GEOMETRY, f = 0, first_code = 0;
    int32_t codes = 0, ents = 0, dets = 0;
    kid_chcken_(&geom, &value, &one, &sel, &nf, &codes, &ents, &dets, &f);
    if (!f && nf > 0) {
        int first = 1;
        gtinli_(&codes, &first, &one, &first_code, &f);
        // The message is limited to curves here. Self-intersecting surfaces are reported later,
        // face by face, by the correction or the plain check.
        if (first_code == VKX_FAULT_SELF_INT_GEOM && gtype == WFI_TYPE_KV_BCURVE)
            xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title, "self-intersecting B-spline curve",
                                 b.source_id);
        else if (first_code == VKX_FAULT_DEGENERATE)
            xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title, "degenerate B-spline geometry",
                                 b.source_id);
        else if (first_code == VKX_FAULT_INVALID_GEOM)
            xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title, "invalid B-spline geometry",
                                 b.source_id);
        if (sid) xlfui_processMessage(ZQ_MSG_GEOMETRY_PROBLEM_REMAINS, 0, sid);
    }
    if (codes) delist_(&codes, &f);
    if (ents) delist_(&ents, &f);
    if (dets) delist_(&dets, &f);
    return first_code;
}

// The record's name on a face or edge and its colour on a face, as kernel attributes.
void attach_name_and_colour(SolidBuild &b, int kind, WFI_ENTITY *g, VK_tag_t topol)
{
    if (kind == T_FACE || kind == T_EDGE) {
        WFI_TEXT_REF *name = nullptr;
        if (wfi_element<30>(g, 1, &name) == 0 && name && name->text) {
            // The definition is fetched for the first item that has a name and then reused. Its
            // being set also tells make_cad_body that there are names to copy.
            if (!b.name_def) b.name_def = attribute_definition(NAME_ATTRIBUTE, false);
            VK_tag_t a = 0;
            if (b.name_def &&
                kv_framed([&] { return VK_ATTRIB_create_empty(topol, b.name_def, &a); }) == 0)
                kv_framed([&] { return VK_ATTRIB_set_string(a, 0, name->text); });
            else
                clear_last_VK_failure();
        }
    }
    if (kind == T_FACE) {
        WFI_COLOUR *c = nullptr;
        if (wfi_element<1002>(g, 1, &c) == 0 && c) {
            if (!b.colour_def) b.colour_def = attribute_definition(COLOUR_ATTRIBUTE, true);
            VK_tag_t a = 0;
            double rgb[3] = {c->red, c->green, c->blue};
            // Both the definition and the empty attribute must succeed before the values are set.
            // Otherwise the failure is cleared and the face merely stays without colour.
            if (b.colour_def &&
                kv_framed([&] { return VK_ATTRIB_create_empty(topol, b.colour_def, &a); }) == 0)
                kv_framed([&] { return VK_ATTRIB_set_doubles(a, 0, 3, rgb); });
            else
                clear_last_VK_failure();
        }
    }
}

// Geometry of item i (a face, edge or vertex): created, checked, attached and named.
void item_geometry(SolidBuild &b, int i)
{
    // The order matters: create the geometry, go back to this body's partition, record it in the
    // map, check it, attach it, then name the topology. Items that are not a face, edge or vertex
    // return at once.
    b.text[0] = '\0';
    const int kind = (int)b.tv[(size_t)i - 1];
    if (kind != T_FACE && kind != T_EDGE && kind != T_VERTEX) return;
    WFI_ENTITY *g = i <= (int)b.ev.size() ? (WFI_ENTITY *)b.ev[(size_t)i - 1] : nullptr;
    if (g && !WFI_IsEntityRecord(g)) g = nullptr;
    int geom = 0, code = 0, gtype = 0;
    double tol = b.geometry_tol;
    double m[12];
    if (!g) {
        code = 19;
    } else {
        wfi230(g, &gtype);
        const CreatorRow *row = creator_of(gtype);
        if (row) {
            snprintf(b.text, sizeof b.text, "%s", row->kind);
            Creation c{b, g, i, &geom, &tol, m, &code};
            row->make(c);
        } else {
            code = 19;
        }
    }
    // Whatever partition a creator left current, the check and the attachment that follow must
    // work in this body's own.
    UNDO_KV_set_current_partition(b.partition);
    if (code == 0 && geom == 0) code = 19;
    const int sid = g ? kvg_source_id(g) : 0;
    if (code != 0) {
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, b.solid_kind >= 3 ? "SOLID" : "SHEET", b.text,
                             code);
        b.creation_failures++;
        if (sid) xlfui_processMessage(ZQ_MSG_NO_OBJECT_CREATED, 0, sid);
        return;
    }
    const VK_tag_t topol = item_of(b.created, i);
    // Entered before the attachment, so the link to the source record is there even if attaching
    // fails.
    b.map[(size_t)i - 1] = topo_geom_entry{topol, geom, sid};
    if (sid) {
        if (is_surface_type(gtype))
            xlfui_processMessage(ZQ_MSG_BECAME_OBJECT, 0, sid, 70, 2);
        else if (is_curve_type(gtype))
            xlfui_processMessage(ZQ_MSG_BECAME_OBJECT, 0, sid, 70, 3);
    }
    int check_first = 0;
    if (gtype == WFI_TYPE_KV_BCURVE || gtype == WFI_TYPE_KV_BSURFACE)
        check_first = check_new_bspline(b, geom, gtype, sid);
    // tol holds what the creator needed. With geometry_tol 1e-05 and scale 1000, a result of 2e-05
    // is 0.02 after scaling, so it counts; one that scales to 1e-8 or less is ignored.
    if (tol > b.geometry_tol && tol * b.scale > 1e-8) {
        if (sid) xlfui_processMessage(ZQ_MSG_ENTITY_TOLERANCE_ABOVE_MODEL, 0, sid, b.kind_word);
        b.overruns++;
    }
    // Curve creators already turned a curve that runs against its record; a face takes its
    // record's sense (0: against the surface).
    int sense = 1;
    if (kind == T_FACE) sense = kvg_sense(g) > 0 ? 1 : -1;
    int af = 0;
    kid_attgeo_(&topol, &geom, &sense, &af);
    if (af) {
        clear_last_VK_failure();
        b.attach_failures++;
        // A put-off edge stays counted as a failure for now; attach_edge_geometry is given the
        // counter's address. Unlike other failures it does not return, so the edge still gets its
        // name.
        if (gtype == WFI_TYPE_KV_BCURVE && check_first == VKX_FAULT_DEGENERATE) {
            b.deferred.push_back(deferred_edge{topol, sid});
        } else {
            xlfui_processMessage(ZQ_MSG_GEOMETRY_NOT_ATTACHED, 0, af);
            if (sid) xlfui_processMessage(ZQ_MSG_NO_OBJECT_CREATED, 0, sid);
            return;
        }
    }
    if (gtype == WFI_TYPE_CAD_LINE && b.internal && b.group)
        check_internal(g, topol, b.internal_tags.data(), &b.internal_found, b.internal_ids,
                       b.internal_count);
    attach_name_and_colour(b, kind, g, topol);
}

// Geometry: every face, edge and vertex item gets its kernel geometry; the cap face of a
// single face is pierced; degenerate edges take a neighbour's curve; the map is sorted.
void build_geometry(SolidBuild &b)
{
    b.map.assign((size_t)b.count, topo_geom_entry{0, 0, 0});
    // Read once here, so all extrusions of the body are made the same way.
    b.extrusion_flag = GetSurOfExtLimitFlag() ? 1 : 0;
    b.tv = values_of(b.types);
    b.ev = values_of(b.entities);
    for (int i = 1; i <= b.count && i <= (int)b.tv.size(); i++) item_geometry(b, i);
    if (b.solid_kind == 1) {
        int n = 0, f = 0;
        colist_(&b.created, &n, &f);
        VK_tag_t cap = f ? 0 : item_of(b.created, n);
        if (!cap) {
            // Any nonzero value is enough to stop the CAD body, so the count is set and not added
            // to.
            b.attach_failures = 1;
        } else {
            int rc = VKX_pierce_face(cap);
            if (rc) {
                failure_occurred(rc);
                clear_last_VK_failure();
                b.attach_failures = 1;
            }
        }
    }
    kvg_set_iparam(1, 0);
    // With a creation failure the body is given up anyway, so the put-off edges are not worked on.
    if (!b.deferred.empty() && b.creation_failures == 0)
        attach_edge_geometry((int)b.deferred.size(), b.deferred.data(), &b.attach_failures);
    if (b.overruns == 1)
        xlfui_processMessage(ZQ_MSG_TOLERANCES_ABOVE_MODEL, 0, 1, "entity", b.kind_word);
    else if (b.overruns > 1)
        xlfui_processMessage(ZQ_MSG_TOLERANCES_ABOVE_MODEL, 0, b.overruns, "entities", b.kind_word);
    delete_orphans();
    // Must come after the items are done, since they address the map by position, and before
    // source_of, which searches it by tag.
    std::sort(b.map.begin(), b.map.end(),
              [](const topo_geom_entry &x, const topo_geom_entry &y) { return x.topol < y.topol; });
}

// B-surface faces: their edges and then the face repaired under one mark, each failure said
// for a self-intersecting surface and rolled back.
void repair_bsurface_faces(const SolidBuild &b)
{
    // The edges' gaps are measured ahead for all the faces at once, on several threads; before
    // that, the projections of edges onto faces that the faces' repairs will ask for are begun
    // on other threads, to go on while the gaps are measured and the first faces repaired.
    const std::vector<BsurfFace> faces = bsurface_faces(b.kbody, b.map);
    std::vector<VK_tag_t> tags;
    for (const BsurfFace &bf : faces) tags.push_back(bf.face);
    if (!faces.empty() && VKX_project_ahead(b.kbody) != 0) clear_last_VK_failure();
    // Lives until the end of the function, so that the gaps measured ahead are there for all the
    // repairs in the loop.
    const GapsAhead ahead(tags);
    for (const BsurfFace &bf : faces) {
        int ne = 0;
        VK_tag_t *edges = nullptr;
        kv_framed([&] { return VK_FACE_ask_edges(bf.face, &ne, &edges); });
        // One mark covers both repairs: if the face repair fails, the edge repair done just before
        // it is rolled back as well, and the face keeps the state it had on entry.
        int32_t mark = kv_mark_create();
        VK_EDGE_repair_o_t eo{2, 1, 0.001, 0};
        int nr = 0;
        VK_tag_t *rep = nullptr;
        bool edge_failed =
            kv_framed([&] { return VK_EDGE_repair(ne, edges, &eo, &nr, &rep); }) != 0;
        VK_MEMORY_free(rep);
        VK_MEMORY_free(edges);
        if (edge_failed) {
            clear_last_VK_failure();
            kv_mark_goto(mark);
            // A failed repair is reported just for surfaces found self-intersecting; for others
            // the rollback is silent.
            if (bf.self_intersecting) {
                xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title,
                                     "self-intersecting B-spline surface", bf.source_id);
                xlfui_processMessage(ZQ_MSG_FACE_REPAIR_FAILED, 0, bf.source_id, "edge repair",
                                     b.kind_word, b.kind_word);
            }
        } else {
            VK_FACE_repair_o_t fo{1, 1, 1};
            nr = 0;
            rep = nullptr;
            if (kv_framed([&] { return VK_FACE_repair(bf.face, &fo, &nr, &rep); }) != 0) {
                clear_last_VK_failure();
                if (bf.self_intersecting) {
                    xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title,
                                         "self-intersecting B-spline surface", bf.source_id);
                    xlfui_processMessage(ZQ_MSG_FACE_REPAIR_FAILED, 0, bf.source_id, "face repair",
                                         b.kind_word, b.kind_word);
                }
                kv_mark_goto(mark);
            }
            VK_MEMORY_free(rep);
        }
        kv_mark_delete(mark);
    }
}

// Self-intersecting B-surfaces said without repairing them.
void say_self_intersecting_bsurfaces(const SolidBuild &b)
{
    for (const BsurfFace &bf : bsurface_faces(b.kbody, b.map))
        if (bf.self_intersecting)
            xlfui_processMessage(ZQ_MSG_BODY_FAULT, 0, b.title,
                                 "self-intersecting B-spline surface", bf.source_id);
}

void merge_redundant_topology(VK_tag_t body)
{
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0, "removing any unnecessary topology");
    int32_t mark = kv_mark_create();
    int merged = 0;
    int rc = VKX_merge_faces(body, &merged);
    if (rc != 0) {
        clear_last_VK_failure();
        // Result 48 is cleared like other failures, but what was merged up to then is kept. Other
        // failures go back to the mark.
        if (rc != 48) kv_mark_goto(mark);
    }
    kv_mark_delete(mark);
}

// Correction: duplicate geometry shared, cones turned, B-splines simplified, B-surface faces
// made valid, redundant topology merged, then the first check and the check-fault repair.
void correct_body(SolidBuild &b)
{
    // Decides whether B-splines are simplified before the face repair. If so, they are simplified
    // once more after it, on the repaired geometry.
    const bool simplify_before = option_unset_or(
        "DO_IMPORT_BSPLINE_SIMPLIFICATION_BEFORE_OR_AFTER_FAULT_FIXUP", "BeforeFixup");
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0, "removing any duplicate geometry");
    int shared = 0;
    if (VKX_share_geometry(b.kbody, &shared) != 0) clear_last_VK_failure();
    fix_cone_orientation(b.kbody);
    if (simplify_before) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "trying to simplify Bsplines to analytics");
        simplify(b.kbody);
    }
    delete_orphans();
    if (option_unset_or("CALL_VK_FACE_MAKE_VALID_FACES", "On")) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "trying to fix self-intersecting and/or non-G1 continuous Bsurfaces");
        repair_bsurface_faces(b);
        delete_orphans();
        if (VKX_share_geometry(b.kbody, &shared) != 0) clear_last_VK_failure();
        if (simplify_before) simplify(b.kbody);
        delete_orphans();
    } else {
        say_self_intersecting_bsurfaces(b);
        xlfui_processMessage(ZQ_MSG_BSURFACE_REPAIR_OFF, 0);
    }
    // Runs when the option is missing or "On". When it is set to something else, merging still
    // runs if some edges had degenerate curves: "Off" with an empty deferred list skips it, "Off"
    // with one deferred edge does not.
    if (option_unset_or("DO_IMPORT_MERGING_REDUNDANT_TOPOLOGY", "On") ||
        (!option_unset("DO_IMPORT_MERGING_REDUNDANT_TOPOLOGY") && !b.deferred.empty()))
        merge_redundant_topology(b.kbody);
    delete_orphans();
    kvg_set_iparam(12, 1);
    kvg_set_iparam(10, 0);
    xlfui_processMessage(ZQ_MSG_CORRECTING, 0, b.kind_word, b.kind_word, b.kind_word);
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                         "checking for any vertex off curve and/or edge reversed faults");
    int value = 0, one = 1, sel = VKX_CHECK_ON_CURVES, f = 0;
    // Leaves its count and lists in b, and the repair below gets their addresses, so make_cad_body
    // judges what the repair leaves there.
    kid_chcken_(&b.kbody, &value, &one, &sel, &b.fault_count, &b.fault_codes, &b.fault_entities,
                &b.fault_positions, &f);
    if (!f && b.fault_count > 0)
        xlfui_processMessage(ZQ_MSG_INDENTED_TEXT, 0,
                             "trying to fix any vertex off curve and/or edge reversed faults");
    zqof_fix_ferr(GetTopologyFixupTol(), b.kbody, b.solid_kind, b.map.data(), (int)b.map.size(),
                  &b.fault_count, &b.fault_codes, &b.fault_entities, &b.fault_positions);
}

// Without correction the body is only checked.
void check_only(SolidBuild &b)
{
    say_self_intersecting_bsurfaces(b);
    xlfui_processMessage(ZQ_MSG_ONLY_CHECKED, 0, b.kind_word, b.kind_word);
    int value = 0, none = 0, f = 0;
    kid_chcken_(&b.kbody, &value, &none, nullptr, &b.fault_count, &b.fault_codes, &b.fault_entities,
                &b.fault_positions, &f);
    // A check that failed to run has no usable count, so it is set to 0 and the body goes on as
    // one without reported faults.
    if (f) {
        failure_occurred(f);
        b.fault_count = 0;
    }
}

// The names kept as kernel attributes become the names of the CAD body's faces and edges.
void copy_names(VK_tag_t name_def, tag_t object)
{
    // The first pass does the faces and the second the edges. Items without a kernel tag or
    // without the attribute are passed over and keep the name they have.
    for (int pass = 0; pass < 2; pass++) {
        QF_list_p_t list = nullptr;
        int n = 0;
        if ((pass == 0 ? QF_MODL_ask_body_faces(object, &list)
                       : QF_MODL_ask_body_edges(object, &list)) != 0)
            continue;
        QF_MODL_ask_list_count(list, &n);
        for (int k = 0; k < n; k++) {
            tag_t item = 0;
            QF_MODL_ask_list_item(list, k, &item);
            VK_tag_t kv = QF_KV_ask_kv_tag_of_object(item), a = 0;
            if (!kv ||
                kv_framed([&] { return VK_ENTITY_ask_first_attrib(kv, name_def, &a); }) != 0 || !a)
                continue;
            char *s = nullptr;
            if (kv_framed([&] { return VK_ATTRIB_ask_string(a, 0, &s); }) == 0 && s) {
                // Room for 30 characters and the closing null; a longer name is cut by snprintf.
                char cut[31];
                snprintf(cut, sizeof cut, "%s", s);
                QF_OBJ_set_name(item, cut);
                VK_MEMORY_free(s);
            }
            // Once copied, the attribute is removed from the kernel entity, so the name does not
            // stay in two places.
            int gone = 0;
            kv_framed([&] { return VK_ENTITY_delete_attribs(kv, name_def, &gone); });
        }
        QF_MODL_delete_list(&list);
    }
}

// The CAD body of the kernel body, unless the fault report finds it must not be made. The
// status: 0, or 914 when the CAD body could not be created.
int make_cad_body(SolidBuild &b, int *tag, int *faults)
{
    int no_body = 0;
    if (b.fault_count > 0) {
        zqof_analyze_ferr(b.fault_count, b.fault_codes, b.fault_entities, &no_body, b.solid_kind);
        *faults = 1;
    }
    delete_orphans();
    // Not an error: the status is 0 and the tag stays 0, which count_outcome then counts as a
    // solid without a body.
    if (no_body) return 0;
    tag_t object = 0;
    if (QF_KV_create_obj_from_kv_tag(b.kbody, &object) != 0) {
        if (object) QF_OBJ_delete_object(object);
        *tag = 0;
        return 914;
    }
    *tag = object;
    UPDATE_do_update();
    // name_def is set when some face or edge record had a name, so bodies without names skip the
    // walk.
    if (b.name_def) copy_names(b.name_def, object);
    return 0;
}

// The outcome of a requested solid in the solid statistics.
void count_outcome(SolidBuild &b, int tag)
{
    // The provisional count goes first. A solid then counts as good without faults, as bad with
    // faults, and as not built with tag 0. A sheet that was retried as a solid counts here too,
    // because solid_kind is 3 by now.
    settle_provisional(b);
    if (b.solid_kind < 3) return;
    if (tag == 0)
        count_postsolid_to_sheets();
    else if (b.fault_count == 0)
        count_postsolid_good();
    else
        count_postsolid_bad();
}

} // namespace

extern "C" int get_solid_correction(void)
{
    // The logical or behind this gives exactly 0 or 1, which the comparison with 1 in
    // zqofsolidbody relies on.
    return option_unset_or("SOLID_CORRECTION", "Tolerant Modelling");
}

// Builds lists, topology, geometry and CAD body in that order, stopping early if lists or topology
// fail. A result of 0 can come with tag 0, when geometry failed or the faults ruled a body out, so
// callers must look at both. faults is written just when faults were found, so it has to be set
// beforehand.
extern "C" int zqofsolidbody(WFI_ENTITY *record, int solid_kind, int status, WFI_LIST *types,
                             WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities, int *tag,
                             int *faults)
{
    *tag = 0;
    int result = 0;
    SolidBuild b;
    b.record = record;
    b.solid_kind = solid_kind;
    b.types = types;
    b.labels = labels;
    b.children = children;
    b.entities = entities;
    b.internal = status != WFI_STATUS_USED_BY_OTHERS;
    b.group = b.internal ? find_ngroup("CAT_INTERNAL") : nullptr;
    int members = 0;
    if (b.group) wfi305(b.group, WFI_DESC(111), &members);
    // One entry more than the members, so the array is not empty even without a group.
    b.internal_tags.assign((size_t)members + 1, 0);

    // Set-up.
    SavedSettings saved{
        GetGeometryFixupTol(), GetTopologyFixupTol(), ask_smooth_ang_tol(), 0, 0, 0};
    pxsesf_();
    b.scale = pxsfac_()[0];
    WFI_SOLID_INFO *info = nullptr;
    if (wfi_element<128>(record, 1, &info) == 0 && info) {
        // The record's own largest tolerance replaces the run's geometry and topology tolerances
        // for this body. It has to happen before geometry_tol is worked out below.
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
    b.geometry_tol = GetGeometryFixupTol() / b.scale;
    b.kind_word = solid_kind >= 3 ? "solid" : "sheet";
    b.title = solid_kind >= 3 ? "SOLID_BODY" : "SHEET BODY";
    b.body_type = solid_kind >= 3 ? BODY_SOLID : BODY_SHEET;
    // Done before anything that can fail, so a failure that leaves this function early still finds
    // the solid counted.
    count_provisionally(b);
    if (build_lists(b) != 0) {
        count_lost(b);
        restore_tolerances();
        return 1;
    }
    VK_tag_t previous_partition = 0;
    kv_framed([&] { return VK_PARTITION_ask_current(&previous_partition); });
    UNDO_KV_create_partition(&b.partition);
    UNDO_KV_set_current_partition(b.partition);
    // The way out once the partition has been changed. It puts back the tolerances and the
    // caller's partition; returns before this point put back the tolerances alone.
    auto leave = [&](int rc) {
        restore_tolerances();
        if (previous_partition) UNDO_KV_set_current_partition(previous_partition);
        return rc;
    };
    b.source_id = kvg_source_id(record);
    if (b.source_id) xlfui_processMessage(ZQ_MSG_BUILDING_FROM, 0, b.kind_word, b.source_id);

    // Topology.
    if (int rc = build_topology(b)) return leave(rc);
    b.kbody = body_of_created(b);

    // Geometry.
    if (b.internal && b.group) read_internal(b.group, &b.internal_ids, &b.internal_count);
    // Read after the topology step, whose early return therefore need not put these parameters
    // back.
    saved.ip12 = kvg_iparam(12);
    saved.ip10 = kvg_iparam(10);
    saved.ip1 = kvg_iparam(1);
    kvg_set_iparam(12, 1);
    kvg_set_iparam(10, 0);
    // Parameter 1 stays set while the items are made; build_geometry clears it before the put-off
    // edges are handled.
    kvg_set_iparam(1, 1);
    build_geometry(b);

    // Correction or check, and the CAD body.
    if (b.attach_failures == 0 && b.creation_failures == 0) {
        kvg_set_iparam(12, 0);
        kvg_set_iparam(10, 1);
        if (get_solid_correction() == 1)
            correct_body(b);
        else
            check_only(b);
        result = make_cad_body(b, tag, faults);
    }
    int ifail = 0;
    // The lists may come from the first check or from the repair. They are no longer needed, as
    // the outcome is judged by the count alone.
    if (b.fault_codes) delist_(&b.fault_codes, &ifail);
    if (b.fault_entities) delist_(&b.fault_entities, &ifail);
    if (b.fault_positions) delist_(&b.fault_positions, &ifail);

    // Outcome.
    count_outcome(b, *tag);
    // Uses the tags that check_internal gathered while the lines were attached, so it has to
    // follow build_geometry.
    if (members > 0 && b.internal && b.group) {
        int object = 0;
        create_internal(b.internal_found, b.internal_tags.data(), &object);
    }
    kvg_set_iparam(12, saved.ip12);
    kvg_set_iparam(10, saved.ip10);
    kvg_set_iparam(1, saved.ip1);
    delete_orphans();
    free(b.internal_ids);

    // Runs for a record that carries validation data even when no body was made, and the tag
    // passed is then 0.
    WFI_SOLID_VALIDATION *val = nullptr;
    if (wfi_element<161>(record, 1, &val) == 0 && val)
        zqof_validation_values(record, *tag, b.scale);
    return leave(result);
}
