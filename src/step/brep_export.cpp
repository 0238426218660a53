// Body export: the exporter of solid records (700) writes the body record they refer to as a
// manifold_solid_brep or brep_with_voids of advanced faces, as a shell_based_surface_model of
// closed shells (solids "as Top. Bounded Surfaces") or open shells (sheets), or hands it to the
// bounded-surface export. Edges and vertices are shared inside a shell through the
// label-instance pairs.
//
// Every face of every shell is checked before anything is written. A body with a face the
// export cannot write, or a shell it cannot find, goes out as one surface model per writable
// face (each reported face left out), so that no shell is written without an item that refers
// to it and no solid is written without its voids.
#include <string.h>

#include <vector>

#include "asm_import.h"
#include "brep_export.h"
#include "dispatch.h"
#include "exp_driver.h"
#include "geo_links.h"
#include "opt_flags.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

using stepkit::Instance;

namespace {

// Scratch of the body being written (kept between bodies).
BrepTopoCopy topo;
std::vector<uint8_t> face_bad;       // by item index: the face cannot be written
std::vector<int32_t> shell_index;    // by shell position: its item, -1 when not found
std::vector<Instance *> shell_faces; // the faces of the shell being written
std::vector<Instance *> face_bounds; // the bounds of the face being written

struct BodyRun {
    WFI_ENTITY *solid;
    stepkit::Design *design;
    int source;
    int part_index;
    int status; // of the last face maker
};

bool has_point(int32_t k)
{
    return k >= 0 && topo.kinds[k] == BREP_VERTEX && topo.record_type(k) == WFI_TYPE_KV_POINT;
}

// An edge the writer can make: found, with a curve it writes and its one or two vertices.
bool edge_writable(int32_t label)
{
    int32_t e = topo.find(label < 0 ? -label : label);
    if (e < 0 || topo.kinds[e] != BREP_EDGE) return false;
    if (!brep_export_curve_writable(topo.record(e))) return false;
    int n = topo.child_count[e];
    if (n < 1 || n > 2) return false;
    for (int k = 0; k < n; ++k)
        if (!has_point(topo.find(topo.children_of(e)[k]))) return false;
    return true;
}

bool loop_writable(int32_t label)
{
    int32_t l = topo.find(label);
    if (l < 0 || topo.child_count[l] < 1) return false;
    const int32_t *c = topo.children_of(l);
    int32_t first = topo.find(c[0]);
    if (first < 0) return false;
    if (topo.kinds[first] == BREP_VERTEX) return has_point(first);
    for (int k = 0; k < topo.child_count[l]; ++k) {
        int32_t fin = topo.find(c[k]);
        if (fin < 0 || topo.kinds[fin] != BREP_FIN || topo.child_count[fin] < 1) return false;
        if (!edge_writable(topo.children_of(fin)[0])) return false;
    }
    return true;
}

// A face the writer can make: found, on a surface it writes, with loops it writes; a face
// without loops only on a sphere or torus, which get a bound at their pole.
bool face_writable(int32_t f)
{
    if (f < 0 || topo.kinds[f] != BREP_FACE) return false;
    WFI_ENTITY *surface = topo.record(f);
    if (!brep_export_surface_writable(surface)) return false;
    if (topo.child_count[f] == 0) {
        int type = topo.record_type(f);
        return type == WFI_TYPE_KV_SPHERE || type == WFI_TYPE_KV_TORUS;
    }
    for (int k = 0; k < topo.child_count[f]; ++k)
        if (!loop_writable(topo.children_of(f)[k])) return false;
    return true;
}

// Finds every shell of the body item and checks every face of each; false when a shell is
// missing or a face cannot be written (each such face reported).
bool check_body(const BodyRun &run, int32_t body)
{
    bool ok = true;
    int32_t missing = 0;
    face_bad.assign((size_t)topo.size(), 0);
    shell_index.clear();
    for (int m = 0; m < topo.child_count[body]; ++m) {
        int32_t label = topo.children_of(body)[m];
        int32_t s = topo.find(label);
        if (s < 0 || topo.kinds[s] != BREP_SHELL) {
            s = -1;
            if (ok) missing = label;
            ok = false;
        }
        shell_index.push_back(s);
        for (int k = 0; s >= 0 && k < topo.child_count[s]; ++k) {
            int32_t face_label = topo.children_of(s)[k];
            int32_t f = topo.find(face_label);
            if (face_writable(f)) continue;
            if (f >= 0) face_bad[f] = 1;
            xlfui_processMessage(BREP_EXPORT_MSG_FACE_LEFT_OUT, 0, run.source, face_label);
            if (ok) missing = label;
            ok = false;
        }
    }
    if (!ok) xlfui_processMessage(BREP_EXPORT_MSG_FACES_SINGLY, 0, run.source, missing);
    return ok;
}

// The vertex_point of a vertex label, made once per shell.
Instance *vertex_of(const BodyRun &run, int32_t label)
{
    Instance *v = nullptr;
    if (lookup_int_pointer_pair(label, &v)) return v;
    Instance *point = nullptr;
    make_cartesian_point(topo.record(topo.find(label)), &point);
    v = run.design->create("vertex_point");
    v->set_string("name", "");
    v->set_ref("vertex_geometry", point);
    add_int_pointer_pair(label, v);
    return v;
}

int make_edge_of(WFI_ENTITY *curve, Instance **edge)
{
    int type = 0;
    wfi230(curve, &type);
    switch (type) {
        case WFI_TYPE_KV_LINE: return make_line_edge(curve, edge);
        case WFI_TYPE_KV_CIRCLE: return make_circle_edge(curve, edge);
        case WFI_TYPE_KV_ELLIPSE: return make_ellipse_edge(curve, edge);
        default: {
            WFI_BCURVE *b = nullptr;
            wfi_element<WFI_TYPE_KV_BCURVE>(curve, 1, &b);
            return b && b->dimension == 4 ? make_rational_b_spline_edge(curve, edge)
                                          : make_b_spline_edge(curve, edge);
        }
    }
}

// The edge_curve of an edge label (unsigned), made once per shell with its vertices. Its sense
// is the curve record's (descriptor 54) when the reader gave one, else along the curve.
Instance *edge_of(const BodyRun &run, int32_t label)
{
    Instance *edge = nullptr;
    if (lookup_int_pointer_pair(label, &edge)) return edge;
    int32_t e = topo.find(label);
    WFI_ENTITY *curve = topo.record(e);
    make_edge_of(curve, &edge);
    if (!edge) return nullptr;
    const int32_t *v = topo.children_of(e);
    Instance *start = vertex_of(run, v[0]);
    edge->set_ref("edge_start", start);
    edge->set_ref("edge_end", topo.child_count[e] == 2 ? vertex_of(run, v[1]) : start);
    edge->set_logical("same_sense", geo_record_sense(curve, 1) ? stepkit::kTrue : stepkit::kFalse);
    add_int_pointer_pair(label, edge);
    return edge;
}

Instance *new_bound(const BodyRun &run, const char *type, Instance *loop, bool orientation)
{
    Instance *b = run.design->create(type);
    b->set_string("name", "");
    b->set_ref("bound", loop);
    b->set_logical("orientation", orientation ? stepkit::kTrue : stepkit::kFalse);
    return b;
}

Instance *vertex_bound(const BodyRun &run, Instance *vertex)
{
    Instance *loop = run.design->create("vertex_loop");
    loop->set_string("name", "");
    loop->set_ref("loop_vertex", vertex);
    return new_bound(run, "face_bound", loop, true);
}

// The bounds of a face into face_bounds; inverted bounds run against their loops.
void make_bounds(const BodyRun &run, int32_t f, bool inverted)
{
    face_bounds.clear();
    int loops = topo.child_count[f];
    int outer_codes = 0;
    for (int k = 0; k < loops; ++k)
        if (topo.entities[topo.find(topo.children_of(f)[k])] == BREP_OUTER_LOOP_CODE) ++outer_codes;
    for (int k = 0; k < loops; ++k) {
        int32_t l = topo.find(topo.children_of(f)[k]);
        const int32_t *c = topo.children_of(l);
        int32_t first = topo.find(c[0]);
        if (topo.kinds[first] == BREP_VERTEX) {
            face_bounds.push_back(vertex_bound(run, vertex_of(run, c[0])));
            continue;
        }
        Instance *loop = run.design->create("edge_loop");
        loop->set_string("name", "");
        stepkit::Aggregate list = loop->new_aggregate("edge_list");
        for (int j = 0; j < topo.child_count[l]; ++j) {
            int32_t signed_label = topo.children_of(topo.find(c[j]))[0];
            Instance *oriented = run.design->create("oriented_edge");
            oriented->set_string("name", "");
            oriented->set_ref("edge_element",
                              edge_of(run, signed_label < 0 ? -signed_label : signed_label));
            oriented->set_logical("orientation",
                                  signed_label >= 0 ? stepkit::kTrue : stepkit::kFalse);
            list.append_ref(oriented);
        }
        bool outer = loops == 1 || (topo.entities[l] == BREP_OUTER_LOOP_CODE && outer_codes == 1);
        face_bounds.push_back(
            new_bound(run, outer ? "face_outer_bound" : "face_bound", loop, !inverted));
    }
    if (loops == 0) {
        Instance *pole = nullptr;
        make_pole_point(topo.record(f), &pole);
        Instance *v = run.design->create("vertex_point");
        v->set_string("name", "");
        v->set_ref("vertex_geometry", pole);
        face_bounds.push_back(vertex_bound(run, v));
    }
}

int make_face_of(WFI_ENTITY *surface, Instance **face)
{
    int type = 0;
    wfi230(surface, &type);
    switch (type) {
        case WFI_TYPE_KV_CYLINDER: return make_cylindrical_face(surface, face);
        case WFI_TYPE_KV_CONE: return export_oriented_cone(surface, face);
        case WFI_TYPE_KV_SPHERE: return make_spherical_face(surface, face);
        case WFI_TYPE_KV_REVOLUTION: return make_revolution_face(surface, face);
        case WFI_TYPE_KV_EXTRUSION: return make_extrusion_face(surface, face);
        case WFI_TYPE_KV_TORUS: return make_toroidal_face(surface, face);
        case WFI_TYPE_KV_PLANE: return make_plane_face(surface, face);
        default: {
            WFI_BSURFACE *b = nullptr;
            wfi_element<WFI_TYPE_KV_BSURFACE>(surface, 1, &b);
            return b && b->dimension == 4 ? make_rational_b_spline_face(surface, face)
                                          : make_b_spline_face(surface, face);
        }
    }
}

// One advanced_face with its bounds (the face maker also collects its colour); inverted for
// the faces of a void, whose shell is written against the solid's material.
Instance *write_face(BodyRun &run, int32_t f, bool inverted)
{
    make_bounds(run, f, inverted);
    Instance *face = nullptr;
    run.status = make_face_of(topo.record(f), &face);
    if (!face) return nullptr;
    stepkit::Aggregate bounds = face->aggregate("bounds");
    if (!bounds) bounds = face->new_aggregate("bounds");
    for (Instance *b : face_bounds) bounds.append_ref(b);
    if (inverted)
        face->set_logical("same_sense", face->logical("same_sense") == stepkit::kTrue
                                            ? stepkit::kFalse
                                            : stepkit::kTrue);
    return face;
}

Instance *new_shell(const BodyRun &run, const char *type)
{
    Instance *shell = run.design->create(type);
    shell->set_string("name", "");
    stepkit::Aggregate faces = shell->new_aggregate("cfs_faces");
    for (Instance *f : shell_faces) faces.append_ref(f);
    return shell;
}

// The body's writable faces, each as its own surface model filed under the part; written as
// the reader gave them (a void's face is not turned).
void write_faces_singly(BodyRun &run)
{
    for (int32_t s : shell_index) {
        for (int k = 0; s >= 0 && k < topo.child_count[s]; ++k) {
            int32_t f = topo.find(topo.children_of(s)[k]);
            if (f < 0 || face_bad[f]) continue;
            reset_pair_list();
            Instance *face = write_face(run, f, false);
            if (!face) continue;
            shell_faces.assign(1, face);
            Instance *shell = new_shell(run, "open_shell");
            Instance *model = run.design->create("shell_based_surface_model");
            model->set_string("name", "");
            model->new_aggregate("sbsm_boundary").append_ref(shell);
            add_exported_item_to_shape(run.part_index, model, run.solid);
        }
    }
    reset_pair_list();
}

// The body's shells assembled into its one item: a solid (full) or a surface model.
Instance *write_shells(BodyRun &run, int kind, bool full, const char *name)
{
    bool solid = kind == BREP_KIND_SOLID;
    Instance *outer = nullptr;
    Instance *item = nullptr;
    stepkit::Aggregate voids, shells;
    if (solid && full) {
        if (shell_index.size() > 1) {
            item = run.design->create("brep_with_voids");
            voids = item->new_aggregate("voids");
        } else if (!shell_index.empty()) {
            item = run.design->create("manifold_solid_brep");
        }
    } else if (!shell_index.empty()) {
        item = run.design->create("shell_based_surface_model");
        shells = item->new_aggregate("sbsm_boundary");
    }
    for (size_t m = 0; m < shell_index.size(); ++m) {
        int32_t s = shell_index[m];
        bool is_void = solid && full && m > 0;
        reset_pair_list();
        shell_faces.clear();
        for (int k = 0; k < topo.child_count[s]; ++k)
            if (Instance *face = write_face(run, topo.find(topo.children_of(s)[k]), is_void))
                shell_faces.push_back(face);
        Instance *shell = new_shell(run, solid ? "closed_shell" : "open_shell");
        if (!(solid && full)) {
            shells.append_ref(shell);
        } else if (m == 0) {
            outer = shell;
        } else {
            Instance *oriented = run.design->create("oriented_closed_shell");
            oriented->set_string("name", "");
            oriented->set_ref("closed_shell_element", shell);
            oriented->set_logical("orientation", stepkit::kFalse);
            voids.append_ref(oriented);
        }
    }
    reset_pair_list();
    if (!item) return nullptr;
    item->set_string("name", name);
    if (outer) item->set_ref("outer", outer);
    return item;
}

bool option_is(const char *field, const char *value)
{
    return xlfui_isChooseField_str(field, value, nullptr) != 0;
}

} // namespace

// The exporter of type 700. *out: the solid or surface model written, none when the body went
// out face by face or as bounded surfaces (those are filed here).
extern "C" int export_body(WFI_ENTITY *solid, int, intptr_t, double *, int value, Instance **out)
{
    if (out) *out = nullptr;
    WFI_ENTITY *body = nullptr;
    WFI_TOPO_LISTS *lists = nullptr;
    if (int status = brep_export_body_record(solid, &body, &lists)) return status;
    BodyRun run{solid, stepkit::Design::current(), brep_export_source_id(solid),
                brep_export_part_index(value), 0};
    if (!run.design) return WFI_BAD_OBJECT;
    char *text = nullptr;
    get_neutral_name(solid, &text);
    const char *name = text ? text : "";
    int kind = lists->body_kind;
    bool full = true;
    const char *field = kind == BREP_KIND_SOLID ? "SOL_OUTPUT_TYPE" : "SURF_OUTPUT_TYPE";
    if (option_is(field, "as Geom. Bounded Surfaces")) {
        Instance *none = nullptr;
        return export_body_as_bounded_surfaces(solid, &none, value);
    }
    if (kind == BREP_KIND_SOLID && option_is(field, "as Top. Bounded Surfaces")) full = false;

    if (int status = topo.load(body)) return status;
    int32_t body_item = topo.body_item();
    if (body_item < 0) return 0;
    if (!check_body(run, body_item)) {
        write_faces_singly(run);
        return run.status;
    }
    Instance *item = write_shells(run, kind, full, name);
    if (out) *out = item;
    if (item && full && (is_ap214_is() || is_ap214_dis() || !is_ap214_cd()) &&
        option_is("EXPORT_VALPROPS", "On"))
        export_solid_validation_properties(body, item);
    return run.status;
}

extern "C" int make_pole_point(WFI_ENTITY *surface, Instance **out)
{
    *out = nullptr;
    int type = 0;
    if (!surface || wfi230(surface, &type) != 0) return 0;
    if (type == WFI_TYPE_KV_SPHERE) return make_sphere_pole_point(surface, out);
    if (type == WFI_TYPE_KV_TORUS) return make_torus_pole_point(surface, out);
    return 0;
}

EXPORTER_REGISTRATION(register_body_exporter, WFI_TYPE_SOLID, export_body, WFI_TYPE_SOLID)
