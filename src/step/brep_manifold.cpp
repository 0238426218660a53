// B-rep solids (manifold_solid_brep, brep_with_voids) to body records of kind 4, and the walk
// over the faces of one shell that the solids and the shell-based surface models share.
#include <string.h>

#include "brep_lists.h"
#include "geo.h"
#include "geo_links.h"
#include "pd_styles.h"
#include "xlfui_message.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// A raised radius is 1% above the limit, so it fails the range test when the same instance is met
// again and is not changed a second time.
const double kResolutionMm = 0.00001;
const double kReplacementRadiusMm = 0.0000101;

// Each string becomes its own message, so a caller's closing empty string comes out as an empty
// line.
void note(std::initializer_list<const char *> lines)
{
    for (const char *line : lines) xlfui_processMessage(BREP_MSG_NOTE, 0, line);
}

// A radius the kernel cannot resolve (0 < r <= 1e-5 mm) is set just above the resolution in
// the STEP instance itself, so that every record made from it agrees.
bool raise_tiny_radius(Instance *inst, double mm_factor)
{
    // The radius is stored in file units but compared in millimetres. With inches (factor 25.4),
    // 0.0000003 becomes 0.00000762 mm, which is in range, and the instance then receives 0.0000101
    // / 25.4, about 0.000000398 inch.
    double r = inst->real("radius");
    double mm = r * mm_factor;
    // Zero and negative radii stay as they are. The negated test also turns away a NaN, and the
    // factor test keeps the division below from running on a zero factor.
    if (!(mm > 0.0 && mm <= kResolutionMm) || mm_factor <= 0.0) return false;
    inst->set_real("radius", kReplacementRadiusMm / mm_factor);
    return true;
}

// Vertex loops carry a face only on these surfaces (a cone apex, a pole).
bool keeps_vertex_loop(const Instance *geometry, bool solid)
{
    // A cone keeps its vertex loops in both modes; the two surfaces tested last keep them in
    // solids alone.
    if (!geometry) return false;
    if (brep_exactly(geometry, "conical_surface")) return true;
    if (!solid) return false;
    return brep_exactly(geometry, "b_spline_surface_with_knots_and_rational_b_spline_surface") ||
           brep_exactly(geometry, "surface_of_revolution");
}

// The face's sense against its surface record.
int face_sense(Instance *face, Instance *geometry, int sigma, bool omega)
{
    // An unset same_sense counts as true, because just an explicit FALSE starts the sense
    // reversed. Each later condition toggles the result, so two of them cancel: same_sense TRUE in
    // a shell with sigma -1 gives 0, but on a surface_of_revolution it is flipped back to 1.
    bool sense = !brep_false(face, "same_sense");
    if (sigma == -1) sense = !sense;
    if (!omega) sense = !sense;
    if (geometry) {
        if (brep_exactly(geometry, "surface_of_revolution")) sense = !sense;
        // UNKNOWN or unset select_outer flips the sense just as FALSE does, since brep_true
        // accepts TRUE alone.
        if (brep_exactly(geometry, "degenerate_toroidal_surface") &&
            !brep_true(geometry, "select_outer"))
            sense = !sense;
        if (brep_exactly(geometry, "toroidal_surface") && geometry->real("major_radius") < 0.0)
            sense = !sense;
    }
    return sense ? 1 : 0;
}

// The signed edge labels of an edge loop in the order of traversal.
WFI_LIST *edge_loop_children(BrepBody &body, Instance *loop, bool e)
{
    // Running a loop backwards needs both a reversed order and a changed sign on each label. A
    // list of +10, -20, +30 with e false is read from the end and gives -30, +20, -10.
    WFI_LIST *child = body.new_child_list();
    Aggregate edges = loop->aggregate("edge_list");
    size_t n = edges.size();
    for (size_t k = 0; k < n; ++k) {
        Instance *oe = edges.ref_at(e ? k : n - 1 - k);
        if (!oe) continue;
        Instance *edge = oe->ref("edge_element");
        if (!edge) continue;
        int32_t label = (int32_t)edge->id();
        if (brep_false(oe, "orientation")) label = -label;
        if (!e) label = -label;
        body.append_child(child, label);
    }
    return child;
}

// The edge items of an edge loop's edges not yet visited, each followed by its new vertices.
void walk_edges(BrepShellWalk &walk, Instance *loop)
{
    // The items follow the file's edge_list order whatever direction the loop is run in; the
    // direction lives in the signed labels from edge_loop_children.
    BrepBody &body = *walk.body;
    // The values follow the field order of BrepClassifyRules. A distance of exactly 0.00001 mm is
    // therefore degenerate in a solid but not in a surface model.
    static const BrepClassifyRules solid_rules = {true, true, true};
    static const BrepClassifyRules model_rules = {false, false, false};
    Aggregate edges = loop->aggregate("edge_list");
    for (size_t k = 0; k < edges.size(); ++k) {
        Instance *oe = edges.ref_at(k);
        if (!oe) continue;
        Instance *edge = oe->ref("edge_element");
        // An edge shared by two faces gets its item from the first loop that reaches it. The
        // second loop still names it by label in its own child list.
        if (!edge || edge->visited()) continue;
        Instance *start = edge->ref("edge_start");
        Instance *end = edge->ref("edge_end");
        WFI_LIST *child = body.new_child_list();
        // A closed edge whose two ends carry the same id lists that vertex once: start and end
        // both 12 give the child list 12, not 12, 12.
        if (start) body.append_child(child, (int32_t)start->id());
        if (end && (!start || end->id() != start->id()))
            body.append_child(child, (int32_t)end->id());

        Instance *g = edge->ref("edge_geometry");
        const char *type = g ? g->type_name() : nullptr;
        // A surface_curve stands for its 3D curve, which is what gets mapped. If curve_3d is
        // unset, g becomes null while type keeps the outer name for the classification.
        if (g && g->isa("surface_curve")) {
            g = g->ref("curve_3d");
            if (g) type = g->type_name();
        }
        // The radius must be raised before brep_map, or the curve record would be made from the
        // old value.
        if (walk.solid && brep_exactly(g, "circle") && raise_tiny_radius(g, walk.mm_factor))
            note({"circle radius greater than 0 but less than Kaveltrin",
                  "linear resolution of 0.00001 mm.  radius set to",
                  "0.0000101 mm which is slightly larger than Kaveltrin", "linear resolution", ""});
        WFI_ENTITY *curve = brep_map(g);
        if (curve) {
            brep_used(curve);
            brep_name(edge, curve);
            body.status |= brep_set_sense(curve, brep_false(edge, "same_sense") ? 0 : 1);
        } else if (walk.solid) {
            // The message carries the id of the curve when there is one, else that of the edge.
            xlfui_processMessage(BREP_MSG_NO_RECORD, 0, (int)(g ? g->id() : edge->id()));
            xlfui_processMessage(BREP_MSG_TEXT, 0,
                                 "Probable invalid STEP file where edge either does not directly");
            xlfui_processMessage(BREP_MSG_TEXT, 0,
                                 "reference a curve or does not indirectly reference a curve");
            xlfui_processMessage(BREP_MSG_TEXT, 0,
                                 "through a surface_curve, seam_curve or intersection_curve.");
            xlfui_processMessage(BREP_MSG_TEXT, 0, "");
        } else {
            brep_no_record(g ? g->id() : edge->id());
        }
        // The item is added even when no curve was made, with a null entity, so that the labels in
        // the loop child lists still find their edge.
        body.add(BREP_EDGE, (int32_t)edge->id(), child, (WFI_VALUE)curve);
        brep_classify_edge(edge, g, type, walk.mm_factor, walk.solid ? solid_rules : model_rules,
                           *walk.candidates);
        // Vertex items come after the edge that first uses them. brep_add_vertex marks the vertex,
        // so later edges meeting at the same point skip it.
        if (start && !start->visited()) brep_add_vertex(body, start);
        if (end && end != start && end->id() != (start ? start->id() : 0) && !end->visited())
            brep_add_vertex(body, end);
        edge->mark();
        oe->mark();
    }
}

void first_poly_loop(BrepShellWalk &walk, Instance *face)
{
    brep_problem(face->id(), {"Shell_based_surface_model face bounded by at least one poly_loop.",
                              "Attempting to process the poly_loop data anyway."});
    // The edge table and point table start afresh before any poly loop of the walk is mapped. The
    // new edge numbers share the label space with instance ids, so they must start above those
    // ids, or an edge could be taken for a face or bound.
    reset_edge_table();
    brep_edge_numbers_above(face);
    int sum = 0;
    // The sum over the shell sets the room reserved; the table itself holds each point once and
    // may end up smaller.
    count_poly_loop_points(walk.shell, &sum);
    walk.points->clear();
    walk.points->reserve(sum);
}

void walk_face(BrepShellWalk &walk, Instance *element)
{
    BrepBody &body = *walk.body;
    bool omega = true;
    // For an oriented_face the underlying face is what gets labelled and marked, while omega keeps
    // the wrapper's orientation for the sense and loop direction below.
    Instance *face = brep_face_of(element, &omega);
    if (!face || face->visited()) return;
    Instance *geometry = face->ref("face_geometry");
    bool vertex_loops = keeps_vertex_loop(geometry, walk.solid);

    // The bounds the face lists: edge loops (and poly loops in surface models), vertex loops on
    // the surfaces that need them.
    Aggregate bounds = face->aggregate("bounds");
    // The list is created at the first listed bound. A face with none, such as a spherical_surface
    // bounded by a single vertex loop, keeps a null child list.
    WFI_LIST *child = nullptr;
    for (size_t k = 0; k < bounds.size(); ++k) {
        Instance *bound = bounds.ref_at(k);
        Instance *loop = bound ? bound->ref("bound") : nullptr;
        if (!loop) continue;
        bool listed;
        if (loop->isa("vertex_loop"))
            listed = vertex_loops;
        else if (walk.solid)
            listed = true;
        else
            listed = loop->isa("edge_loop") || loop->isa("poly_loop");
        if (!listed) continue;
        if (!child) child = body.new_child_list();
        body.append_child(child, (int32_t)bound->id());
    }

    // As with circles, the raise has to come before brep_face_surface makes the record.
    if (walk.solid && brep_exactly(geometry, "cylindrical_surface") &&
        raise_tiny_radius(geometry, walk.mm_factor))
        note({"cylindrical surface radius greater than 0 but less than",
              "Kaveltrin linear resolution of 0.00001 mm.  radius set",
              "to 0.0000101 mm which is slightly larger than Kaveltrin", "linear resolution", ""});
    WFI_ENTITY *surface = brep_face_surface(body, face, geometry,
                                            face_sense(face, geometry, walk.sigma, omega), true);
    body.add(BREP_FACE, (int32_t)face->id(), child, (WFI_VALUE)surface);

    // The second pass over the bounds runs after the face item is added, so a face precedes its
    // loops, and a loop its edges and vertices.
    for (size_t k = 0; k < bounds.size(); ++k) {
        Instance *bound = bounds.ref_at(k);
        if (!bound || bound->visited()) continue;
        Instance *loop = bound->ref("bound");
        bool e = brep_bound_direction(bound, walk.sigma, omega);
        // A bound without a loop, or with a vertex loop the surface does not keep, adds no item
        // but is still marked.
        if (!loop) {
        } else if (loop->isa("vertex_loop")) {
            if (vertex_loops) brep_add_vertex_loop(body, bound, loop);
        } else if (loop->isa("poly_loop") && !walk.solid && walk.points) {
            // The item is left half built here: map_poly_loop supplies its child list and loop
            // record. Nothing may append to the body in between, or the four lists would fall out
            // of step; first_poly_loop is not given the body.
            body.add_head(BREP_LOOP, (int32_t)bound->id());
            if (!walk.poly_met) {
                walk.poly_met = true;
                first_poly_loop(walk, face);
            }
            int count = 0;
            body.status |= map_poly_loop(loop, body, *walk.points, e ? 1 : 0, &count);
            loop->mark();
        } else {
            body.add(BREP_LOOP, (int32_t)bound->id(), edge_loop_children(body, loop, e),
                     (WFI_VALUE)body.new_loop_record());
            walk_edges(walk, loop);
            loop->mark();
        }
        bound->mark();
    }
    face->mark();
}

} // namespace

void brep_walk_shell(BrepShellWalk &walk, Instance *shell)
{
    // The shell's child list is finished before any face is walked, so it names faces already
    // visited too, though walk_face adds no second item for them.
    BrepBody &body = *walk.body;
    Aggregate faces = shell->aggregate("cfs_faces");
    WFI_LIST *child = body.new_child_list();
    for (size_t k = 0; k < faces.size(); ++k) {
        bool omega = true;
        Instance *face = brep_face_of(faces.ref_at(k), &omega);
        if (face) body.append_child(child, (int32_t)face->id());
    }
    body.add(BREP_SHELL, (int32_t)shell->id(), child, 0);
    // first_poly_loop counts points over this shell, so it must be set before the faces are
    // walked.
    walk.shell = shell;
    for (size_t k = 0; k < faces.size(); ++k) walk_face(walk, faces.ref_at(k));
    shell->mark();
}

// Resolves the outer shell and voids to closed shells with signs, walks each into one body record,
// then repairs, writes and moves that record. Validation properties are handled on each way out,
// with a null record when no body was made.
extern "C" int map_manifold_solid_brep(Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    // The function is a weak symbol, so its address must be tested before the call.
    auto validation = [instance](WFI_ENTITY *record) {
        if (map_solid_validation_properties) map_solid_validation_properties(instance, record);
    };
    if (instance->visited()) {
        validation(nullptr);
        return 0;
    }
    double mm_factor = brep_mm_factor();

    // The shells: the outer one and the voids, with their signs.
    struct Shell {
        Instance *shell;
        int sign;
    };
    std::vector<Shell> shells;
    Instance *outer = instance->ref("outer");
    // The aggregate stays empty for a plain manifold_solid_brep, so the void loop below does
    // nothing.
    Aggregate voids;
    bool with_voids = brep_exactly(instance, "brep_with_voids");
    if (with_voids) {
        voids = instance->aggregate("voids");
        if (voids.size() == 0)
            brep_problem(instance->id(),
                         {"Invalid brep_with_voids definition.",
                          "No void shells specified.  Attempting to process the outer shell."});
    }
    int outer_sign = 1;
    // An outer shell given as an oriented closed shell has no faces of its own: its closed shell
    // element is walked with the shell's orientation.
    if (outer && outer->isa("oriented_closed_shell")) {
        outer_sign = brep_false(outer, "orientation") ? -1 : 1;
        outer = outer->ref("closed_shell_element");
    }
    if (!outer || !outer->isa("closed_shell")) {
        brep_problem(instance->id(),
                     {"Manifold_solid_brep or brep_with_voids violates STEP Part 42.",
                      "Outer attribute does not point to a closed_shell.",
                      "Can not process this solid.", "Problem must be fixed by sending system."});
        // An unusable outer shell is reported by message alone: the status is 0 and out stays
        // null.
        validation(nullptr);
        return 0;
    }

    BrepBody body;
    int status = body.create();
    if (status != 0) {
        validation(nullptr);
        return status;
    }
    brep_name(instance, body.record);
    // The list is handed to the body item while still empty and filled through the same handle
    // afterwards, which keeps the body item first and the outer shell's label ahead of the voids.
    WFI_LIST *shell_labels = body.new_child_list();
    body.add(BREP_BODY, (int32_t)instance->id(), shell_labels, 0);
    body.append_child(shell_labels, (int32_t)outer->id());
    shells.push_back({outer, outer_sign});
    int dropped = 0;
    for (size_t k = 0; k < voids.size(); ++k) {
        Instance *v = voids.ref_at(k);
        Instance *element =
            v && v->isa("oriented_closed_shell") ? v->ref("closed_shell_element") : nullptr;
        // A void of another type is counted and left out. With three voids of which one is bad,
        // the body lists the outer shell and two voids, and one message covers the dropped ones.
        if (!element) {
            ++dropped;
            continue;
        }
        shells.push_back({element, brep_false(v, "orientation") ? -1 : 1});
        body.append_child(shell_labels, (int32_t)element->id());
    }
    if (dropped)
        brep_problem(instance->id(),
                     {"Invalid brep_with_voids definition.",
                      "All void shells are not of type oriented closed shell.  Attempting",
                      "to process the outer shell and as many correctly defined voids (if",
                      "any) as possible."});

    // The clearing is finished for all shells before the first walk, because the walks rely on the
    // visited marks to give a shared item one entry.
    for (const Shell &s : shells) clear_closed_shell_marks(s.shell);

    BrepCandidates candidates;
    for (const Shell &s : shells) {
        // A shell named twice is walked once, with the sign of its first entry.
        if (s.shell->visited()) continue;
        BrepShellWalk walk;
        walk.body = &body;
        // One candidate set gathers the edges of all shells, so that the fix-up runs once over the
        // whole body.
        walk.candidates = &candidates;
        walk.sigma = s.sign;
        walk.solid = true;
        walk.mm_factor = mm_factor;
        brep_walk_shell(walk, s.shell);
    }
    instance->mark();
    // The fix-up works on the body, so it runs before the lists are written into the record and
    // moved. After that, out is set even when the combined status is not 0.
    candidates.fix(body);
    body.write(BREP_KIND_SOLID);
    status = body.status | body.move_to_part();
    *out = body.record;
    validation(body.record);
    return status;
}
