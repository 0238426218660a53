// Bounded-surface export: every face of a body written as its own curve_bounded_surface, the
// face's surface cut by one boundary_curve per loop, each a chain of composite curve segments
// whose parents are bounded surface curves on that surface. No topology is written and the
// surfaces share nothing. A face whose surface or curves the export cannot write, or that has a
// vertex loop, is left out and reported; a face without loops goes out as its bare surface.
#include <math.h>

#include <vector>

#include "brep_export.h"
#include "dispatch.h"
#include "exp_driver.h"
#include "geo_links.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"
#include "xlfui_message.h"

using stepkit::Instance;

namespace {

BrepTopoCopy topo;
std::vector<int32_t> entries; // the signed edge labels of the loop being written

// The signed edge labels of a loop child into entries: a fin's edges, or an edge itself. False
// for any other child (a vertex of a vertex loop) or one not found.
bool append_entries(int32_t child)
{
    int32_t k = topo.find(child < 0 ? -child : child, true);
    if (k < 0) return false;
    if (topo.kinds[k] == BREP_EDGE) {
        entries.push_back(child);
        return true;
    }
    if (topo.kinds[k] != BREP_FIN) return false;
    for (int j = 0; j < topo.child_count[k]; ++j) entries.push_back(topo.children_of(k)[j]);
    return true;
}

bool has_point(int32_t label)
{
    int32_t k = topo.find(label, true);
    return k >= 0 && topo.record_type(k) == WFI_TYPE_KV_POINT;
}

// The entries of every loop of the face name edges with a curve the export writes (and points
// at both ends of a two-vertex edge).
bool face_writable(int32_t f)
{
    if (!brep_export_surface_writable(topo.record(f))) return false;
    for (int l = 0; l < topo.child_count[f]; ++l) {
        int32_t loop = topo.find(topo.children_of(f)[l], true);
        if (loop < 0) return false;
        entries.clear();
        for (int c = 0; c < topo.child_count[loop]; ++c)
            if (!append_entries(topo.children_of(loop)[c])) return false;
        for (int32_t e : entries) {
            int32_t edge = topo.find(e < 0 ? -e : e, true);
            if (edge < 0 || !brep_export_curve_writable(topo.record(edge))) return false;
            if (topo.child_count[edge] == 2 &&
                (!has_point(topo.children_of(edge)[0]) || !has_point(topo.children_of(edge)[1])))
                return false;
        }
    }
    return true;
}

Instance *point_of(int32_t label)
{
    Instance *p = nullptr;
    make_cartesian_point(topo.record(topo.find(label, true)), &p);
    return p;
}

// The 3D parent curve of one segment: the edge's curve between its vertices, or its whole
// closed length for an edge of one vertex.
Instance *segment_curve(stepkit::Design *d, int32_t edge, Instance *curve)
{
    if (topo.child_count[edge] == 2) {
        Instance *t = d->create("trimmed_curve");
        t->set_string("name", "");
        t->set_ref("basis_curve", curve);
        t->new_aggregate("trim_1").append_ref(point_of(topo.children_of(edge)[0]));
        t->new_aggregate("trim_2").append_ref(point_of(topo.children_of(edge)[1]));
        t->set_logical("sense_agreement", stepkit::kTrue);
        t->set_enum("master_representation", "cartesian");
        return t;
    }
    if (curve->isa("bounded_curve")) return curve;
    double end = 1.0;
    if (curve->isa("circle") || curve->isa("ellipse"))
        end = geo_export_degrees() ? 360.0 : 2 * M_PI;
    return geo_new_parameter_trim(curve, "", 0.0, end);
}

// One boundary_curve of the loop's entries on the surface; a face of sense 0 runs its loops
// backwards.
Instance *write_boundary(stepkit::Design *d, int32_t loop, Instance *surface, int sense,
                         int *status)
{
    entries.clear();
    int n = topo.child_count[loop];
    for (int c = 0; c < n; ++c) append_entries(topo.children_of(loop)[sense ? c : n - 1 - c]);
    Instance *boundary = d->create("boundary_curve");
    boundary->set_string("name", "");
    stepkit::Aggregate segments = boundary->new_aggregate("segments");
    for (int32_t e : entries) {
        int32_t edge = topo.find(e < 0 ? -e : e, true);
        Instance *curve = nullptr;
        char *name = nullptr;
        *status = export_edge_curve_geometry(topo.record(edge), &curve, &name);
        if (!curve) continue;
        Instance *parent = d->create("bounded_curve_and_surface_curve");
        parent->set_string("name", name ? name : "");
        parent->set_ref("curve_3d", segment_curve(d, edge, curve));
        parent->new_aggregate("associated_geometry").append_ref(surface);
        parent->set_enum("master_representation", "curve_3d");
        Instance *segment = d->create("composite_curve_segment");
        segment->set_enum("transition", "continuous");
        bool same = (e >= 0) == (sense != 0);
        segment->set_logical("same_sense", same ? stepkit::kTrue : stepkit::kFalse);
        segment->set_ref("parent_curve", parent);
        segments.append_ref(segment);
    }
    boundary->set_logical("self_intersect", stepkit::kFalse);
    return boundary;
}

} // namespace

extern "C" int export_body_as_bounded_surfaces(WFI_ENTITY *solid, Instance **out, int value)
{
    if (out) *out = nullptr;
    WFI_ENTITY *body = nullptr;
    if (int status = brep_export_body_record(solid, &body, nullptr)) return status;
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return WFI_BAD_OBJECT;
    if (int status = topo.load(body)) return status;
    int part_index = brep_export_part_index(value), source = brep_export_source_id(solid);
    int faces = 0;
    for (int32_t k = 0; k < topo.size(); ++k) faces += topo.kinds[k] == BREP_FACE;
    char *text = nullptr;
    get_neutral_name(solid, &text);
    const char *name = faces == 1 && text ? text : "";

    int status = 0;
    for (int32_t f = 0; f < topo.size(); ++f) {
        if (topo.kinds[f] != BREP_FACE) continue;
        if (!face_writable(f)) {
            xlfui_processMessage(BREP_EXPORT_MSG_FACE_LEFT_OUT, 0, source, topo.labels[f]);
            continue;
        }
        Instance *surface = nullptr;
        int sense = 1;
        char *surface_name = nullptr;
        status = export_face_surface(topo.record(f), &surface, &sense, &surface_name);
        if (!surface) continue;
        surface->set_string("name", surface_name ? surface_name : "");
        // A boundary set may not be empty: a face without loops is its whole surface.
        if (topo.child_count[f] == 0) {
            add_exported_item_to_shape(part_index, surface, solid);
            continue;
        }
        Instance *bounded = d->create("curve_bounded_surface");
        bounded->set_string("name", name);
        bounded->set_ref("basis_surface", surface);
        stepkit::Aggregate boundaries = bounded->new_aggregate("boundaries");
        for (int l = 0; l < topo.child_count[f]; ++l)
            boundaries.append_ref(write_boundary(d, topo.find(topo.children_of(f)[l], true),
                                                 surface, sense, &status));
        bounded->set_logical("implicit_outer", stepkit::kFalse);
        add_exported_item_to_shape(part_index, bounded, solid);
    }
    return status;
}
