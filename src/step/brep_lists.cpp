// The body record under construction, the edge classification and the small steps the
// topology mappers share.
#include "brep_lists.h"

#include <math.h>
#include <string.h>

#include "geo.h"
#include "geo_links.h"
#include "pd_styles.h"
#include "wfi_types.h"
#include "xlfui_message.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// Compared with distances in millimetres, so points first go through brep_point_mm with a factor
// such as the one from brep_mm_factor.
const double kResolutionMm = 0.00001;

double distance(const double *a, const double *b)
{
    double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return sqrt(dx * dx + dy * dy + dz * dz);
}

// The eight B-spline curve forms whose closedness and degeneracy are judged by their poles.
bool is_b_spline_name(const char *t)
{
    static const char *const names[] = {
        "b_spline_curve_with_knots",
        "b_spline_curve_with_knots_and_rational_b_spline_curve",
        "bezier_curve",
        "bezier_curve_and_rational_b_spline_curve",
        "quasi_uniform_curve",
        "quasi_uniform_curve_and_rational_b_spline_curve",
        "uniform_curve",
        "rational_b_spline_curve_and_uniform_curve",
    };
    if (!t) return false;
    for (const char *n : names)
        if (strcmp(t, n) == 0) return true;
    return false;
}

} // namespace

// ---- The body record ----------------------------------------------------------------------

int BrepBody::create(bool keep_on_failure)
{
    // Cleared first, and record is set only when everything has succeeded, so after a failure
    // record is null and discard does nothing.
    record = nullptr;
    types = labels = children = entities = nullptr;
    status = 0;
    WFI_ENTITY *e = nullptr;
    int s = wfi200(WFI_TYPE_BREP_BODY, &e);
    if (s != 0) return s;
    int combined = 0;
    if (context_has_uncertainty()) {
        combined |= wfi300(e, WFI_DESC(128), 1);
        WFI_SOLID_INFO *info = nullptr;
        combined |= wfi_element<128>(e, 1, &info);
        if (info) info->max_tolerance = get_model_uncertainty();
    }
    combined |= wfi300(e, WFI_DESC(127), 1);
    WFI_TOPO_LISTS *tl = nullptr;
    combined |= wfi_element<127>(e, 1, &tl);
    combined |= wfi800(&types);
    combined |= wfi800(&labels);
    combined |= wfi800(&children);
    combined |= wfi800(&entities);
    // The array pointer can be missing although no call reported an error; WFI_NO_ARRAY is then
    // the result. With keep_on_failure the new entity is not deleted, though record does not point
    // to it.
    if (combined != 0 || !tl) {
        if (!keep_on_failure) wfi201(e);
        types = labels = children = entities = nullptr;
        return combined ? combined : WFI_NO_ARRAY;
    }
    record = e;
    return 0;
}

// The four lists are parallel: entry i of each describes one item. add_head and add_tail have to
// be called in pairs, or every later row joins a label to the wrong children and entity.
void BrepBody::add(int kind, int32_t label, WFI_LIST *child, WFI_VALUE entity)
{
    add_head(kind, label);
    add_tail(child, entity);
}

void BrepBody::add_head(int kind, int32_t label)
{
    status |= wfi811(types, kind);
    status |= wfi811(labels, label);
}

void BrepBody::add_tail(WFI_LIST *child, WFI_VALUE entity)
{
    status |= wfi811(children, (WFI_VALUE)child);
    status |= wfi811(entities, entity);
}

// A failure is noted in status and not reported otherwise; append_child accepts a null list, so
// callers can go on without a check.
WFI_LIST *BrepBody::new_child_list()
{
    WFI_LIST *l = nullptr;
    status |= wfi800(&l);
    return l;
}

void BrepBody::append_child(WFI_LIST *child, int32_t label)
{
    if (child) status |= wfi811(child, label);
}

WFI_ENTITY *BrepBody::new_loop_record()
{
    WFI_ENTITY *loop = nullptr;
    int s = wfi200(WFI_TYPE_LOOP, &loop);
    if (s != 0) {
        status |= s;
        return nullptr;
    }
    s |= wfi300(loop, WFI_DESC(38), 1);
    int16_t *word = nullptr;
    s |= wfi_element<38>(loop, 1, &word);
    if (word) *word = 0;
    s |= wfi115(geo_current_part(), loop);
    status |= s;
    return loop;
}

void BrepBody::write(int kind)
{
    WFI_TOPO_LISTS *tl = nullptr;
    status |= wfi_element<127>(record, 1, &tl);
    if (!tl) return;
    tl->types = types;
    tl->labels = labels;
    tl->children = children;
    tl->entities = entities;
    tl->body_kind = kind;
}

int BrepBody::move_to_part()
{
    int part = geo_current_part();
    int s = wfi115(part, record);
    s |= wfi815(part, types);
    s |= wfi815(part, labels);
    s |= wfi815(part, children);
    s |= wfi815(part, entities);
    return s;
}

void BrepBody::discard()
{
    if (record) wfi201(record);
    record = nullptr;
}

void BrepCandidates::fix(BrepBody &body) const
{
    if (closed_pairs.empty() && degenerate.empty()) return;
    fix_imported_topology(body.types, body.labels, body.children, body.entities,
                          closed_pairs.data(), (int)closed_pairs.size(), degenerate.data(),
                          (int)degenerate.size());
}

// ---- Edge classification -----------------------------------------------------------------

double brep_mm_factor(void)
{
    // With a length factor of 1 and unit code 2, a file coordinate of 2 becomes 50.8 mm.
    double f = get_length_factor();
    return get_length_unit_code() == 2 ? f * 25.4 : f;
}

bool brep_point_mm(Instance *point, double mm_factor, double *xyz)
{
    // Set before any check, so xyz is defined even when the result is false, and a point with two
    // coordinates gets z = 0.
    xyz[0] = xyz[1] = xyz[2] = 0.0;
    if (!point) return false;
    Aggregate c = point->aggregate("coordinates");
    if (!c) return false;
    for (size_t k = 0; k < 3 && k < c.size(); ++k) xyz[k] = c.real_at(k) * mm_factor;
    return true;
}

// Judges an edge by its curve and by the distance d between its end points: the curve sets closed
// and degenerate, then d picks the list. A circle whose two vertex instances coincide goes to
// closed_pairs, a line with ends 0.000004 mm apart goes to degenerate, and a line with ends 5 mm
// apart goes to neither. The edge itself must not be null.
void brep_classify_edge(Instance *edge, Instance *g, const char *type, double mm_factor,
                        const BrepClassifyRules &rules, BrepCandidates &out)
{
    bool closed = false, degenerate = false;
    if (g && type) {
        if (strcmp(type, "circle") == 0 || strcmp(type, "ellipse") == 0) {
            closed = true;
        } else if (is_b_spline_name(type)) {
            Aggregate poles = g->aggregate("control_points_list");
            size_t n = poles.size();
            std::vector<double> xyz(3 * n);
            for (size_t k = 0; k < n; ++k) brep_point_mm(poles.ref_at(k), mm_factor, &xyz[3 * k]);
            if (n < 2) {
                degenerate = rules.short_spline_degenerate;
            } else {
                // The poles count as collapsed only if every step from one to the next is within
                // the resolution; the first longer step ends the test.
                degenerate = true;
                for (size_t k = 1; k < n && degenerate; ++k)
                    if (distance(&xyz[3 * (k - 1)], &xyz[3 * k]) > kResolutionMm)
                        degenerate = false;
            }
            if (!degenerate) {
                int flag = g->logical("closed_curve");
                // An unknown flag counts as closed. That alone puts nothing into closed_pairs,
                // which also needs end points at a distance of exactly zero.
                closed = flag == stepkit::kTrue || flag == stepkit::kUnknown;
                if (!closed && rules.control_point_closed_test && n >= 2)
                    closed = distance(&xyz[0], &xyz[3 * (n - 1)]) <= kResolutionMm;
            }
        }
    }
    Instance *start = edge->ref("edge_start");
    Instance *end = edge->ref("edge_end");
    // A closed curve with one shared vertex instance needs no fix-up. An open curve with a shared
    // vertex goes on, gets d = 0 and is listed as degenerate.
    if (start == end && closed) return;
    double a[3], b[3];
    Instance *pa = start ? start->ref("vertex_geometry") : nullptr;
    Instance *pb = end ? end->ref("vertex_geometry") : nullptr;
    if (!brep_point_mm(pa, mm_factor, a) || !brep_point_mm(pb, mm_factor, b)) return;
    double d = distance(a, b);
    int32_t label = (int32_t)edge->id();
    bool small = rules.upper_band_inclusive ? d <= kResolutionMm : d < kResolutionMm;
    if (d == 0.0) {
        if (closed) {
            out.closed_pairs.push_back(label);
            // With the label in both lists, fix_imported_topology first cuts the edge to one
            // vertex and then takes it out of loops that have other edges.
            if (degenerate) out.degenerate.push_back(label);
        } else {
            out.degenerate.push_back(label);
        }
    } else if (small) {
        out.degenerate.push_back(label);
    } else if (degenerate) {
        out.degenerate.push_back(label);
    }
}

// ---- Small steps ---------------------------------------------------------------------------

WFI_ENTITY *brep_map(Instance *inst)
{
    WFI_ENTITY *r = nullptr;
    if (inst) geo_map(inst, &r);
    return r;
}

WFI_ENTITY *brep_lookup_or_map(Instance *inst)
{
    WFI_ENTITY *r = nullptr;
    if (!inst) return nullptr;
    // A record made earlier is reused, so a point shared by several vertices is not mapped again.
    if (geo_lookup(inst, &r) && r) return r;
    geo_map(inst, &r);
    return r;
}

void brep_used(WFI_ENTITY *record)
{
    if (record) wfi241(record, WFI_STATUS_USED_BY_OTHERS);
}

int brep_set_sense(WFI_ENTITY *record, int sense)
{
    void *p = nullptr;
    int s = geo_add(record, 54, 1, &p);
    // Any non-zero sense is stored as 1, -1 included.
    if (p) *static_cast<int16_t *>(p) = (int16_t)(sense ? 1 : 0);
    return s;
}

void brep_name(Instance *inst, WFI_ENTITY *record) { geo_name(inst, record); }

void brep_problem(uint32_t id, std::initializer_list<const char *> lines)
{
    geo_problem(id, lines);
}

void brep_no_record(uint32_t id) { geo_no_record(id); }

Instance *brep_face_of(Instance *element, bool *orientation)
{
    *orientation = true;
    if (!element) return nullptr;
    if (element->isa("oriented_face")) {
        *orientation = element->logical("orientation") != stepkit::kFalse;
        return element->ref("face_element");
    }
    return element;
}

// The row is added even when the point cannot be mapped, with a null entity, so that edges and
// loops naming the label still find it; unnecessary_vertices passes over such a row.
void brep_add_vertex(BrepBody &body, Instance *vertex)
{
    Instance *point = vertex->ref("vertex_geometry");
    WFI_ENTITY *r = brep_lookup_or_map(point);
    if (r)
        brep_used(r);
    else
        brep_no_record(point ? point->id() : vertex->id());
    body.add(BREP_VERTEX, (int32_t)vertex->id(), nullptr, (WFI_VALUE)r);
    vertex->mark();
}

// Not the opposite of brep_false: for an unknown value or a null instance both return false.
bool brep_true(Instance *inst, const char *attr)
{
    return inst && inst->logical(attr) == stepkit::kTrue;
}

bool brep_false(const Instance *inst, const char *attr)
{
    return inst && inst->logical(attr) == stepkit::kFalse;
}

// A surface that cannot be mapped is reported and returned as null without a change to
// body.status, so the caller has to test the result.
WFI_ENTITY *brep_face_surface(BrepBody &body, Instance *face, Instance *geometry, int sense,
                              bool styled)
{
    WFI_ENTITY *surface = brep_map(geometry);
    if (!surface) {
        brep_no_record(geometry ? geometry->id() : face->id());
        return nullptr;
    }
    brep_used(surface);
    brep_name(face, surface);
    if (styled) import_styled_items(face, surface);
    body.status |= brep_set_sense(surface, sense);
    return surface;
}

// Starts from the bound's orientation, where anything but an explicit false counts as true, and
// flips it for sigma -1 and again for omega false. Two flips cancel: orientation true, sigma -1
// and omega false give true.
bool brep_bound_direction(const Instance *bound, int sigma, bool omega)
{
    bool e = !brep_false(bound, "orientation");
    if (sigma == -1) e = !e;
    if (!omega) e = !e;
    return e;
}

// The row carries the id of the bound, not of the loop, and its single child is a vertex label
// where other loops hold edge labels.
void brep_add_vertex_loop(BrepBody &body, Instance *bound, Instance *loop)
{
    Instance *vertex = loop->ref("loop_vertex");
    WFI_LIST *child = body.new_child_list();
    if (vertex) body.append_child(child, (int32_t)vertex->id());
    body.add(BREP_LOOP, (int32_t)bound->id(), child, (WFI_VALUE)body.new_loop_record());
    // brep_add_vertex marks the vertex, so one that already has a row does not get a second.
    if (vertex && !vertex->visited()) brep_add_vertex(body, vertex);
}
