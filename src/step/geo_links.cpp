// Links of the geometry mappers to the entity dispatch, options, diagnostics, and the common
// steps of making records and writing instances.
#include "geo_links.h"

#include <ctype.h>
#include <string.h>

#include <unordered_map>

#include "dispatch.h"
#include "pd_styles.h"
#include "ps_structure.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// State for mapping single instances outside the import passes. One object serves the whole file:
// geo_lookup reads its map, geo_map fills it and geo_current_part reports its part, while the
// switch sends the same calls to the dispatch when off. The map is keyed by instance address, so
// its entries mean nothing once those instances are gone.
struct OwnLinks {
    bool on = false;
    int part = WFI_PART_MAIN;
    std::unordered_map<const Instance *, WFI_ENTITY *> map;
    // Twelve zeros, not an identity frame. Every mapper called by geo_map gets this same array, so
    // whatever one writes into it stays for the next.
    double frame[12] = {};
};
OwnLinks own;

bool use_own() { return own.on; }

} // namespace

// Switching does not clear the map: entries from an earlier stretch are found again until
// geo_links_reset is called.
void geo_links_use_own(bool on, int part)
{
    own.on = on;
    own.part = part;
}

// Drops the pointers only; the records themselves are not deleted.
void geo_links_reset(void) { own.map.clear(); }

int geo_lookup(STEP_INST *inst, WFI_ENTITY **out)
{
    *out = nullptr;
    if (!inst) return 0;
    if (!use_own()) return lookup_mapped_instance(inst, out);
    auto it = own.map.find(inst);
    if (it == own.map.end()) return 0;
    *out = it->second;
    return 1;
}

// With the own map on, the return value is 1 even when no mapper exists or the mapper fails, so
// callers must test *out. Nothing is looked up first: a second call for the same instance runs the
// mapper again, which is why geo_record_of tries geo_lookup before coming here.
int geo_map(STEP_INST *inst, WFI_ENTITY **out)
{
    *out = nullptr;
    if (!inst) return 1;
    if (!use_own()) return map_step_instance(inst, out);
    // The pass-1 mapper of the instance's row, without the module filter and the pass.
    step_entity_map *row = find_step_entity_row(inst->type_name());
    step_mapper mapper = row ? row->mapper[1] : nullptr;
    if (!mapper) return 1;
    WFI_ENTITY *e = nullptr;
    if (mapper(inst, own.frame, &e) != 0) return 1;
    if (e) {
        // emplace keeps an entry that is already there, so the first record mapped for an instance
        // stays the one geo_lookup finds.
        own.map.emplace(inst, e);
        void *info = nullptr;
        // The instance id is passed on only when the record gives no info of its own, so info set
        // by the mapper is kept.
        if (wfi265(e, &info) != 0 || !info) wfi264((int)inst->id(), 0, 0, e);
        *out = e;
    }
    return 1;
}

void geo_name(STEP_INST *inst, WFI_ENTITY *e)
{
    if (!inst || !e) return;
    if (!use_own()) {
        name_neutral_from_step(inst, e);
        return;
    }
    const char *name = inst->string("name");
    if (!name) return;
    const char *p = name;
    while (*p == ' ') ++p;
    // Blank names and "none" in any letter case leave the record unnamed. The skipping of spaces
    // serves this test only; the name is passed on below with its leading spaces.
    if (!*p || strcasecmp(name, "none") == 0) return;
    int count = 0;
    // A name element is added only when there is none, so naming a record twice goes to element 1
    // again instead of adding a second.
    if (wfi305(e, WFI_DESC(30), &count) != 0 || count == 0) {
        if (wfi300(e, WFI_DESC(30), 1) != 0) return;
    }
    WFI_TEXT_REF *ref = nullptr;
    if (wfi_element<30>(e, 1, &ref) != 0) return;
    wfi901(name, &ref->text);
}

int geo_current_part(void)
{
    if (!use_own()) return get_current_part();
    return own.part;
}

bool geo_export_degrees(void) { return xlfui_isChooseField_str("ANG_UNITS", "Degrees", nullptr); }

void geo_problem(uint32_t id, std::initializer_list<const char *> lines)
{
    xlfui_processMessage(GEO_MSG_PROBLEM, 0, (int)id);
    for (const char *line : lines) xlfui_processMessage(GEO_MSG_TEXT, 0, line);
    xlfui_processMessage(GEO_MSG_TEXT, 0, "");
}

void geo_no_record(uint32_t id) { xlfui_processMessage(GEO_MSG_NO_RECORD, 0, (int)id); }

int geo_new_record(int type, WFI_ENTITY **e, void **main)
{
    *e = nullptr;
    *main = nullptr;
    WFI_ENTITY *n = nullptr;
    int status = wfi200(type, &n);
    if (status != 0) return status;
    const WFI_RECORD_DESC *d = wfi_record_desc(type);
    if (!d) {
        // The entity already exists here, so each failure from this point on has to unlink it
        // before returning.
        wfi201(n);
        return WFI_NO_ARRAY;
    }
    status = wfi300(n, d, 1);
    void *p = nullptr;
    // The statuses are or-ed, so after two failures the result is a mix of both codes; test it for
    // nonzero, not for a particular code.
    status |= wfi310(n, d, 1, &p);
    if (status != 0 || !p) {
        wfi201(n);
        return status ? status : WFI_NO_ARRAY;
    }
    *e = n;
    *main = p;
    return 0;
}

int geo_add(WFI_ENTITY *e, int id, int n, void **first)
{
    if (first) *first = nullptr;
    const WFI_RECORD_DESC *d = wfi_record_desc(id);
    if (!d) return WFI_NO_ARRAY;
    int before = 0;
    wfi305(e, d, &before);
    int status = wfi300(e, d, n);
    if (status != 0) return status;
    // Elements count from 1. With 2 present and n = 3, the new ones are 3 to 5 and the first is 2
    // + 1 = 3.
    if (first) return wfi310(e, d, before + 1, first);
    return 0;
}

int geo_finish(STEP_INST *inst, WFI_ENTITY *e)
{
    int status = wfi115(geo_current_part(), e);
    // The instance is marked even when the move fails; the caller learns of that from the status
    // alone.
    if (inst) inst->mark();
    return status;
}

// For callers that take the values out of the sub-instance themselves, as conic_position does with
// the location. Unlike geo_record_of it never maps, so null is a normal result.
WFI_ENTITY *geo_use_sub(STEP_INST *sub)
{
    if (!sub) return nullptr;
    WFI_ENTITY *r = nullptr;
    if (geo_lookup(sub, &r) && r) {
        wfi241(r, WFI_STATUS_USED_BY_OTHERS);
        return r;
    }
    sub->mark();
    return nullptr;
}

WFI_ENTITY *geo_record_of(STEP_INST *sub)
{
    if (!sub) return nullptr;
    WFI_ENTITY *r = nullptr;
    if (geo_lookup(sub, &r) && r) {
        wfi241(r, WFI_STATUS_USED_BY_OTHERS);
        return r;
    }
    // The return value says nothing about success, so r decides: it stays null when no record was
    // made.
    geo_map(sub, &r);
    return r;
}

bool geo_point(STEP_INST *p, double *xyz)
{
    // Zeroed before any test, so a caller may ignore the result and get the origin. A
    // two-coordinate point (3, 4) with factor 1000 gives (3000, 4000, 0).
    xyz[0] = xyz[1] = xyz[2] = 0.0;
    if (!p) return false;
    Aggregate c = p->aggregate("coordinates");
    if (!c) return false;
    double f = get_length_factor();
    for (size_t k = 0; k < 3 && k < c.size(); ++k) xyz[k] = c.real_at(k) * f;
    return true;
}

// No length factor and no normalizing. True says only that the list is present, not that the
// vector has unit length.
bool geo_ratios(STEP_INST *d, double *xyz)
{
    xyz[0] = xyz[1] = xyz[2] = 0.0;
    if (!d) return false;
    Aggregate c = d->aggregate("direction_ratios");
    if (!c) return false;
    for (size_t k = 0; k < 3 && k < c.size(); ++k) xyz[k] = c.real_at(k);
    return true;
}

double *geo_doubles(int n)
{
    void *p = nullptr;
    // A count of zero or less still asks for one double.
    wfi005((int)(sizeof(double) * (size_t)(n > 0 ? n : 1)), &p);
    memset(p, 0, sizeof(double) * (size_t)(n > 0 ? n : 1));
    return static_cast<double *>(p);
}

// Gives the record's own text pointer, not a copy, so the caller must not free it.
char *geo_record_name(WFI_ENTITY *e)
{
    int count = 0;
    if (!e || wfi305(e, WFI_DESC(30), &count) != 0 || count < 1) return nullptr;
    WFI_TEXT_REF *ref = nullptr;
    if (wfi_element<30>(e, 1, &ref) != 0 || !ref) return nullptr;
    return ref->text;
}

// A failed read also gives the default, so the caller cannot tell it from a record without a
// sense.
int geo_record_sense(WFI_ENTITY *e, int dflt)
{
    int count = 0;
    if (!e || wfi305(e, WFI_DESC(54), &count) != 0 || count < 1) return dflt;
    int16_t *s = nullptr;
    if (wfi_element<54>(e, 1, &s) != 0 || !s) return dflt;
    return *s;
}

stepkit::Design *geo_design(void) { return stepkit::Design::current(); }

// Writes the coordinates as given, without undoing the length factor geo_point applies, so any
// conversion is the caller's. Each call makes a new instance, even for equal coordinates; null
// means there is no current design.
STEP_INST *geo_new_point(const double *xyz)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    Instance *p = d->create("cartesian_point");
    p->set_string("name", "");
    Aggregate c = p->new_aggregate("coordinates");
    for (int k = 0; k < 3; ++k) c.append_real(xyz[k]);
    return p;
}

STEP_INST *geo_new_direction(const double *xyz)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    Instance *p = d->create("direction");
    p->set_string("name", "");
    Aggregate c = p->new_aggregate("direction_ratios");
    for (int k = 0; k < 3; ++k) c.append_real(xyz[k]);
    return p;
}

STEP_INST *geo_new_placement(const double *origin, const double *axis, const double *ref)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    Instance *a = d->create("axis2_placement_3d");
    a->set_string("name", "");
    a->set_ref("location", geo_new_point(origin));
    a->set_ref("axis", geo_new_direction(axis));
    a->set_ref("ref_direction", geo_new_direction(ref));
    return a;
}

STEP_INST *geo_new_parameter_trim(STEP_INST *basis, const char *name, double s, double e)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    Instance *t = d->create("trimmed_curve");
    t->set_string("name", name ? name : "");
    t->set_ref("basis_curve", basis);
    t->new_aggregate("trim_1").append_typed_real("parameter_value", s);
    t->new_aggregate("trim_2").append_typed_real("parameter_value", e);
    // With the sense true the curve runs from s to e along the basis, so both values must already
    // be in the basis curve's own parameter.
    t->set_logical("sense_agreement", stepkit::kTrue);
    t->set_enum("master_representation", "parameter");
    return t;
}

STEP_INST *geo_new_edge(STEP_INST *curve, const char *name)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    Instance *e = d->create("edge_curve");
    e->set_string("name", name ? name : "");
    e->set_ref("edge_geometry", curve);
    return e;
}

STEP_INST *geo_new_face(STEP_INST *surface, const char *name, int sense)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    Instance *f = d->create("advanced_face");
    f->set_string("name", name ? name : "");
    f->new_aggregate("bounds");
    f->set_ref("face_geometry", surface);
    // Any nonzero sense counts as true, -1 included; only 0 reverses the face.
    f->set_logical("same_sense", sense ? stepkit::kTrue : stepkit::kFalse);
    return f;
}

int geo_edge_of(geo_curve_writer writer, WFI_ENTITY *e, STEP_INST **edge)
{
    *edge = nullptr;
    STEP_INST *curve = nullptr;
    char *name = nullptr;
    int status = writer(e, &curve, &name);
    // A writer may return 0 and give no curve, as for a record type it does not handle; the edge
    // then stays null with a good status, so callers must check both.
    if (curve) *edge = geo_new_edge(curve, name);
    return status;
}

int geo_face_of(geo_surface_writer writer, WFI_ENTITY *e, STEP_INST **face)
{
    *face = nullptr;
    STEP_INST *surface = nullptr;
    // Stays 1, the same sense as the surface, for a writer that does not set it.
    int sense = 1;
    char *name = nullptr;
    int status = writer(e, &surface, &sense, &name);
    if (surface) *face = geo_new_face(surface, name, sense);
    if (*face) collect_record_colour(*face, e);
    return status;
}

// Run-length coding of the knots: 0 0 0 0 1 2 2 2 2 becomes knots 0 1 2 with multiplicities 4 1 4.
// Equal knots must be adjacent, and values differing in the last bit count as distinct.
void geo_put_knots(STEP_INST *inst, const char *mult_attr, const char *knots_attr,
                   const double *knots, int count)
{
    Aggregate m = inst->new_aggregate(mult_attr);
    Aggregate k = inst->new_aggregate(knots_attr);
    int run = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && knots[i] == knots[i - 1]) {
            ++run;
            continue;
        }
        // A run's length is known only when the next distinct knot arrives, so each multiplicity
        // is appended one knot late.
        if (i > 0) m.append_integer(run);
        k.append_real(knots[i]);
        run = 1;
    }
    // The last run has no knot after it to close it; an empty vector leaves both lists empty.
    if (count > 0) m.append_integer(run);
}
