// Geometrically bounded surfaces to body records of kind 1 holding one face: a
// curve_bounded_surface with one loop per boundary curve and one edge per segment, a
// rectangular_trimmed_surface with a parameter box (descriptor 56) on its basis surface record.
#include <math.h>
#include <string.h>

#include "brep_lists.h"
#include "geo.h"
#include "geo_links.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// Each diagnostic of the curve-bounded mapper is given once per run.
enum {
    REPORT_PARENT_MISSING,
    REPORT_PARENT_TYPE,
    REPORT_BOUNDED_SURFACE_CURVE,
    REPORT_SURFACE_CURVE,
    REPORT_UNSUPPORTED_PARENT,
    REPORT_BOUNDARY,
    // Stays last, because it sizes the reported array that the values above index.
    REPORT_COUNT
};
// Shared by the segments of every curve_bounded_surface mapped; a flag stays set until
// reset_bounded_surface_reports clears it.
bool reported[REPORT_COUNT];

// The flag belongs to the kind of diagnostic, not to the instance: the id given is that of the
// first instance to meet it, and later ones with the same fault stay silent.
void report_once(int which, uint32_t id, std::initializer_list<const char *> lines)
{
    if (reported[which]) return;
    reported[which] = true;
    brep_problem(id, lines);
}

// Serves two flags with one text, so the same lines can appear twice in a run: once for a missing
// parent curve and once for a parent of another type.
void parent_diagnostic(int which, uint32_t id)
{
    report_once(which, id,
                {"At least one instance of an invalid composite_curve_segment",
                 "definition.  Incorrectly specified parent curve entity.",
                 "Will try to process as much of the data associated with the",
                 "corresponding curve_bounded_surface entity as possible."});
}

// The last cartesian_point among the trimming selects of a trim set.
Instance *trim_point(Instance *trimmed, const char *attr)
{
    // Yields null when no select is a cartesian_point; boundary_segment then drops the point of
    // the other end too.
    Aggregate set = trimmed->aggregate(attr);
    Instance *point = nullptr;
    for (size_t k = 0; k < set.size(); ++k) {
        Instance *p = set.ref_at(k);
        if (p && p->isa("cartesian_point")) point = p;
    }
    return point;
}

// Starts a bounded-surface body: the body item and the shell item naming the instance.
int start_body(Instance *instance, BrepBody &body)
{
    // A failed create returns before the instance is marked and without going through finish_body.
    int status = body.create();
    if (status != 0) return status;
    WFI_LIST *shell_child = body.new_child_list();
    body.append_child(shell_child, (int32_t)instance->id());
    body.add(BREP_BODY, 0, nullptr, 0);
    body.add(BREP_SHELL, 0, shell_child, 0);
    brep_name(instance, body.record);
    return 0;
}

// Hands the body on when nothing failed; else 1 with no record (left where nothing builds it).
int finish_body(Instance *instance, BrepBody &body, bool failed, WFI_ENTITY **out)
{
    // Marked on failure as well, so a second call for the same instance returns 0 with no record
    // instead of building the body again.
    instance->mark();
    body.write(BREP_KIND_BOUNDED_FACE);
    // Tested after the write, so the mapper's own failure and any error gathered in body.status
    // both keep *out null.
    if (failed || body.status != 0) return 1;
    if (body.move_to_part() != 0) return 1;
    *out = body.record;
    return 0;
}

// Adds one segment to the loop: its signed label in loop_child, an edge item, and two vertex items
// when the segment is trimmed by points. A segment without a mapped curve adds none of these, and
// the remaining segments still go through.
void boundary_segment(BrepBody &body, WFI_LIST *loop_child, Instance *boundary, Instance *segment,
                      bool rev)
{
    if (!segment) {
        report_once(REPORT_BOUNDARY, boundary->id(),
                    {"At least one instance of an invalid boundary_curve",
                     "definition.  Incorrectly specified segment in list of segments.",
                     "Will try to process as much of the data associated with the",
                     "corresponding curve_bounded_surface entity as possible."});
        return;
    }
    // Anything other than a plain true, an unset value included, counts as reversed. With rev the
    // result is turned once more: same_sense true on a surface_of_revolution gives -1, so curve 57
    // enters the loop as -57.
    int sign = segment->logical("same_sense") == stepkit::kTrue ? 1 : -1;
    if (rev) sign = -sign;
    Instance *parent = segment->ref("parent_curve");
    if (!parent) {
        parent_diagnostic(REPORT_PARENT_MISSING, segment->id());
        return;
    }
    Instance *curve = parent;
    if (brep_exactly(parent, "bounded_curve_and_surface_curve") ||
        brep_exactly(parent, "surface_curve") || brep_exactly(parent, "bounded_surface_curve")) {
        // The edge is built on the 3D curve, while its name is still taken from the parent further
        // down.
        curve = parent->ref("curve_3d");
        if (!curve) {
            if (brep_exactly(parent, "surface_curve"))
                report_once(REPORT_SURFACE_CURVE, parent->id(),
                            {"At least one instance of an invalid surface_curve definition.",
                             "Incorrectly specified parent curve entity.",
                             "Will try to process as much of the data associated with the",
                             "corresponding curve_bounded_surface entity as possible."});
            else
                report_once(REPORT_BOUNDED_SURFACE_CURVE, parent->id(),
                            {"At least one instance of an invalid bounded_curve and surface_curve.",
                             "construct definition.  Incorrectly specified parent curve entity.",
                             "Will try to process as much of the data associated with the",
                             "corresponding curve_bounded_surface entity as possible."});
            // Falls back to the parent itself, so brep_map still gets a curve to try.
            curve = parent;
        }
    } else if (brep_exactly(parent, "pcurve") ||
               brep_exactly(parent, "composite_curve_on_surface")) {
        // Only reports: curve is still the parent, and the brep_map call below decides whether an
        // edge comes out.
        report_once(REPORT_UNSUPPORTED_PARENT, parent->id(),
                    {"At least one instance of a composite_curve_segment parent",
                     "curve entity type not supported.",
                     "No current support for pcurve or composite_curve_on_surface.",
                     "Will try to process as much of the data associated with the",
                     "corresponding curve_bounded_surface entity as possible."});
    } else {
        parent_diagnostic(REPORT_PARENT_TYPE, segment->id());
    }

    // A segment trimmed by two points: its basis curve between two vertices.
    Instance *p1 = nullptr, *p2 = nullptr;
    WFI_ENTITY *r1 = nullptr, *r2 = nullptr;
    if (brep_exactly(curve, "trimmed_curve")) {
        const char *master = curve->enum_value("master_representation");
        // An absent master_representation is treated like a preference for points; only
        // "parameter" leaves the trimmed curve whole, without vertices.
        if (!master || strcmp(master, "parameter") != 0) {
            p1 = trim_point(curve, "trim_1");
            p2 = trim_point(curve, "trim_2");
            if (p1 && p2) {
                r1 = brep_map(p1);
                r2 = brep_map(p2);
                brep_used(r1);
                brep_used(r2);
                // Peels nested trims down to the first curve that is not a trimmed_curve, or to
                // one lacking a basis_curve. The vertices remain those of the outermost trim.
                while (brep_exactly(curve, "trimmed_curve") && curve->ref("basis_curve"))
                    curve = curve->ref("basis_curve");
            } else {
                // One point alone cannot give an edge both ends, so both are cleared and the
                // trimmed curve is mapped as it stands.
                p1 = p2 = nullptr;
            }
        }
    }
    WFI_ENTITY *record = brep_map(curve);
    // Leaves before the label is appended, so the loop never names an edge that has no item.
    if (!record) return;
    // Must use the id of the curve left after the unwrapping above, since the edge item below
    // carries that same id as its label.
    body.append_child(loop_child, (int32_t)curve->id() * sign);
    brep_used(record);
    curve->mark();
    brep_name(parent, record);
    // Stays null without two trim points, which makes an edge with no vertices; otherwise it holds
    // start, then end.
    WFI_LIST *child = nullptr;
    if (p1 && p2) {
        child = body.new_child_list();
        body.append_child(child, (int32_t)p1->id());
        body.append_child(child, (int32_t)p2->id());
    }
    body.add(BREP_EDGE, (int32_t)curve->id(), child, (WFI_VALUE)record);
    if (p1 && p2) {
        body.add(BREP_VERTEX, (int32_t)p1->id(), nullptr, (WFI_VALUE)r1);
        body.add(BREP_VERTEX, (int32_t)p2->id(), nullptr, (WFI_VALUE)r2);
    }
}

double from_degrees(double a) { return a * M_PI / 180.0; }

} // namespace

extern "C" void reset_bounded_surface_reports(void)
{
    for (bool &r : reported) r = false;
}

extern "C" int map_curve_bounded_surface(Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    // An instance already handled gives 0 with *out null, so callers must not take 0 as proof of a
    // record.
    if (instance->visited()) return 0;
    BrepBody body;
    int status = start_body(instance, body);
    if (status != 0) return status;

    Instance *basis = instance->ref("basis_surface");
    // Takes off one level of trimming only. The trim's u and v limits are not read here; the
    // boundary curves alone bound the face.
    if (brep_exactly(basis, "rectangular_trimmed_surface")) basis = basis->ref("basis_surface");
    Aggregate boundaries = instance->aggregate("boundaries");
    if (!basis || !boundaries) return finish_body(instance, body, true, out);
    // Read after the unwrapping, so a trimmed surface of revolution also turns its segments.
    bool rev = brep_exactly(basis, "surface_of_revolution");
    WFI_ENTITY *surface = brep_map(basis);
    if (!surface) return finish_body(instance, body, true, out);
    brep_used(surface);
    basis->mark();
    // No boundaries means a null child list: a face without loops.
    WFI_LIST *face_child = boundaries.size() ? body.new_child_list() : nullptr;
    body.add(BREP_FACE, (int32_t)basis->id(), face_child, (WFI_VALUE)surface);
    brep_name(basis, surface);

    for (size_t k = 0; k < boundaries.size(); ++k) {
        Instance *boundary = boundaries.ref_at(k);
        // Skipped before its label is appended, so the face lists no loop that lacks an item.
        if (!boundary) continue;
        body.append_child(face_child, (int32_t)boundary->id());
        WFI_LIST *loop_child = body.new_child_list();
        // The loop item is added while loop_child is still empty; the segments below fill it
        // through the same pointer, just as face_child is filled after the face item.
        body.add(BREP_LOOP, (int32_t)boundary->id(), loop_child, (WFI_VALUE)body.new_loop_record());
        Aggregate segments = boundary->aggregate("segments");
        for (size_t s = 0; s < segments.size(); ++s)
            boundary_segment(body, loop_child, boundary, segments.ref_at(s), rev);
    }
    // Skipped segments do not fail the body; from here only body.status or the move to the part
    // can.
    return finish_body(instance, body, false, out);
}

extern "C" int map_rectangular_trimmed_surface(Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    if (instance->visited()) return 0;
    BrepBody body;
    int status = start_body(instance, body);
    if (status != 0) return status;

    Instance *basis = instance->ref("basis_surface");
    WFI_ENTITY *surface = brep_map(basis);
    if (!surface) return finish_body(instance, body, true, out);
    void *p = nullptr;
    // An error is kept in body.status and the mapping runs on; finish_body then returns 1.
    body.status |= geo_add(surface, 56, 1, &p);
    WFI_UV_BOUNDS *box = static_cast<WFI_UV_BOUNDS *>(p);

    double u1 = instance->real("u1"), u2 = instance->real("u2");
    double v1 = instance->real("v1"), v2 = instance->real("v2");
    // Code 2 is handled as degrees; with other codes the angles are used as they are.
    bool degrees = get_angle_unit_code() == 2;
    double values[4];
    if (brep_exactly(basis, "surface_of_revolution")) {
        // The neutral surface of revolution has its profile parameter first, its angle second.
        if (degrees) {
            u1 = from_degrees(u1);
            u2 = from_degrees(u2);
        }
        while (u1 < 0.0) u1 += 2.0 * M_PI;
        while (u2 < 0.0) u2 += 2.0 * M_PI;
        double a, b;
        // Only an explicit false reverses the angular range. Both angles are non-negative by now,
        // and the end is raised by a turn when it lies below the start: -90 to 90 degrees has
        // become 270 and 90, giving 270 to 450.
        if (instance->logical("usense") != stepkit::kFalse) {
            a = u1;
            b = u2;
            if (u1 > u2) b += 2.0 * M_PI;
        } else {
            // Runs from u2 up to u1: 90 and 270 degrees give 270 to 450, the part of the circle
            // that the forward case leaves out.
            a = u2;
            b = u1;
            if (u1 < u2) b += 2.0 * M_PI;
        }
        values[0] = v1;
        values[1] = v2;
        values[2] = a;
        values[3] = b;
    } else {
        values[0] = u1;
        values[1] = u2;
        values[2] = v1;
        values[3] = v2;
        bool cyl =
            brep_exactly(basis, "conical_surface") || brep_exactly(basis, "cylindrical_surface");
        bool round =
            brep_exactly(basis, "spherical_surface") || brep_exactly(basis, "toroidal_surface");
        // Here u is an angle; v is one too only on spheres and tori. A cylinder in degrees with u
        // 0 to 90, v 0 to 10 and a length factor of 25.4 gets u 0 to 1.5708 and v 0 to 254.
        if (degrees && (cyl || round)) {
            values[0] = from_degrees(values[0]);
            values[1] = from_degrees(values[1]);
        }
        if (degrees && round) {
            values[2] = from_degrees(values[2]);
            values[3] = from_degrees(values[3]);
        }
        // Length parameters go into part units, as the surface record's geometry does.
        double f = get_length_factor();
        // All four limits of a plane are lengths. Surfaces matching none of these tests keep their
        // parameters unscaled.
        if (brep_exactly(basis, "plane")) {
            for (double &v : values) v *= f;
        } else if (cyl) {
            values[2] *= f;
            values[3] *= f;
        }
    }
    // Null when geo_add handed back no element.
    if (box) {
        box->u_start = values[0];
        box->u_end = values[1];
        box->v_start = values[2];
        box->v_end = values[3];
    }
    brep_name(basis, surface);
    brep_used(surface);
    basis->mark();
    // The null child list is intended: the face has no loops and its parameter box alone limits
    // it.
    body.add(BREP_FACE, (int32_t)basis->id(), nullptr, (WFI_VALUE)surface);
    return finish_body(instance, body, false, out);
}
