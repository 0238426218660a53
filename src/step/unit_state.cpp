// Units and uncertainty of a geometric representation context: the unit state every geometry
// mapper reads (length factor, angle unit), the part-units record, the model uncertainty, and
// the units and context written on export.
#include <math.h>
#include <string.h>

#include "geo_links.h"
#include "xlfui_message.h"

using stepkit::Aggregate;
using stepkit::Instance;
using stepkit::Value;

namespace {

const double kInchesPerMetre = 39.37007874015748;
const double kDegree = M_PI / 180.0;
// In metres, and the floor for the halved value kept in the unit state.
const double kMinUncertainty = 1e-8;

// Length code 1 means millimetres and 2 inches; length_factor turns a length of the file into that
// unit. Angle code 2 means that angles must be multiplied by angle_factor to give radians, 1 that
// they are radians already. The uncertainty is in metres.
struct UnitState {
    int length_code = 0;
    int angle_code = 0;
    double length_factor = 1.0;
    double angle_factor = 1.0;
    int has_uncertainty = 0;
    double model_uncertainty = kMinUncertainty;
    Instance *export_context = nullptr;
};
UnitState units;

const char *kMsgDefaultLength = "Defaulting to millimeter length units.";
const char *kMsgDefaultAngle = "Defaulting to radian angle units.";

void say(const char *text) { xlfui_processMessage(GEO_MSG_TEXT, 0, text); }

// No prefix and an unknown prefix both count as 1. The spelling must match what enum_value
// returns, as the comparison is exact.
double prefix_multiplier(const char *prefix)
{
    static const struct {
        const char *name;
        double value;
    } prefixes[] = {
        {"exa", 1e18},  {"peta", 1e15},  {"tera", 1e12},   {"giga", 1e9},
        {"mega", 1e6},  {"kilo", 1e3},   {"hecto", 1e2},   {"deca", 10},
        {"deci", 0.1},  {"centi", 0.01}, {"milli", 1e-3},  {"micro", 1e-6},
        {"nano", 1e-9}, {"pico", 1e-12}, {"femto", 1e-15}, {"atto", 1e-18},
    };
    if (!prefix) return 1.0;
    for (const auto &p : prefixes)
        if (strcmp(p.name, prefix) == 0) return p.value;
    return 1.0;
}

// The number of a measure_with_unit's value_component (typed or plain); `dflt` when absent.
double measure_value(Instance *m, double dflt)
{
    if (!m) return dflt;
    const Value *v = m->find("value_component");
    if (!v || !v->is_set()) return dflt;
    // Unwraps a typed value such as LENGTH_MEASURE(25.4) to the number inside. Anything that is
    // not a real or an integer then counts as absent.
    if (v->kind == stepkit::Kind::Typed) v = v->typed_value();
    if (!v || (v->kind != stepkit::Kind::Real && v->kind != stepkit::Kind::Integer)) return dflt;
    return v->as_real(dflt);
}

bool si_named(Instance *u, const char *name)
{
    const char *n = u ? u->enum_value("name") : nullptr;
    return n && strcmp(n, name) == 0;
}

// Metres per unit of a length unit: an SI metre with its prefix, or a conversion-based unit
// through its factor, followed down to the SI unit it rests on (a foot in inches, an inch in
// millimetres). False when the chain does not end in a metre.
bool metres_per_unit(Instance *u, double *metres, int depth = 0)
{
    // The depth limit ends a chain of units that leads back to itself; such a unit counts as
    // unknown.
    if (!u || depth > 8) return false;
    if (u->isa("si_unit")) {
        if (!si_named(u, "metre")) return false;
        *metres = prefix_multiplier(u->enum_value("prefix"));
        return true;
    }
    if (u->isa("conversion_based_unit")) {
        Instance *factor = u->ref("conversion_factor");
        if (!factor) return false;
        // Factor and base are marked as they are passed, even if the chain later turns out not to
        // end in a metre.
        factor->mark();
        double f = measure_value(factor, 1.0);
        // A factor of zero would make every length zero, so it is read as 1.
        if (f == 0.0) f = 1.0;
        Instance *base = factor->ref("unit_component");
        if (base) base->mark();
        double m = 0;
        // The inner call gives the size of the base, which is then multiplied by the factor. For a
        // foot of 12 inches: the inch gives 25.4 * 0.001 = 0.0254, the foot 12 * 0.0254 = 0.3048.
        if (!metres_per_unit(base, &m, depth + 1)) return false;
        *metres = f * m;
        return true;
    }
    return false;
}

// The rules for one unit, with the radians per angle unit.
void read_unit(Instance *unit, int *length_code, int *angle_code, double *factor,
               double *angle_factor)
{
    // The comparison is with the whole name of a combined type. A unit of any other type, such as
    // a solid angle, leaves all four outputs as they were.
    const char *type = unit->type_name();
    if (strcmp(type, "length_unit_and_si_unit") == 0) {
        *length_code = 1;
        *factor = 1.0;
        // The factor gives millimetres per unit: 1000 for a plain metre, 10 with centi, 1 with
        // milli. A unit that is not a metre keeps the factor 1 set above.
        if (!si_named(unit, "metre"))
            say(kMsgDefaultLength);
        else
            *factor = 1000.0 * prefix_multiplier(unit->enum_value("prefix"));
    } else if (strcmp(type, "conversion_based_unit_and_length_unit") == 0) {
        *factor = 1.0;
        const char *name = unit->string("name");
        double metres = 0;
        // Called before the name is looked at, so that the units of the chain are marked in every
        // case.
        bool known = metres_per_unit(unit, &metres);
        // The name decides here, whatever the conversion value says. Any other converted unit with
        // a known size is expressed in inches: a foot gives 0.3048 * 39.37007874 = 12, a unit of
        // 10 mm about 0.3937.
        if (name && strcmp(name, "MILLIMETRE") == 0) {
            *length_code = 1;
        } else if (!known || metres <= 0) {
            *length_code = 1;
            say(kMsgDefaultLength);
        } else {
            *length_code = 2;
            *factor = metres * kInchesPerMetre;
        }
    } else if (strcmp(type, "plane_angle_unit_and_si_unit") == 0) {
        *angle_code = 1;
        *angle_factor = 1.0;
        // Only the message depends on the name; code 1 and factor 1 hold either way.
        if (!si_named(unit, "radian")) say(kMsgDefaultAngle);
    } else if (strcmp(type, "conversion_based_unit_and_plane_angle_unit") == 0) {
        Instance *f = unit->ref("conversion_factor");
        Instance *base = f ? f->ref("unit_component") : nullptr;
        if (f) f->mark();
        if (base) base->mark();
        const char *name = unit->string("name");
        if (name && strcmp(name, "RADIAN") == 0) {
            *angle_code = 1;
            *angle_factor = 1.0;
        } else if (base && base->isa("si_unit") && si_named(base, "radian")) {
            // Radians per unit from the conversion value; a missing or unusable value is read
            // as the degree the unit almost always is.
            double v = measure_value(f, 0.0) * prefix_multiplier(base->enum_value("prefix"));
            // Written as a negated comparison so that NaN is caught too; isfinite catches
            // infinity.
            if (!(v > 0.0) || !isfinite(v)) v = kDegree;
            // Files often give the degree with few digits. 0.0174532925 is about 2e-11 away from
            // pi / 180, within the 1e-9 allowed below, so the exact value is used instead; a
            // grade, about 0.0157, keeps its own.
            if (v == 1.0) {
                *angle_code = 1;
                *angle_factor = 1.0;
            } else {
                *angle_code = 2;
                *angle_factor = fabs(v - kDegree) <= 1e-9 ? kDegree : v;
            }
        } else {
            *angle_code = 1;
            *angle_factor = 1.0;
            say(kMsgDefaultAngle);
        }
    }
}

} // namespace

// Codes and length factor go back through the pointers, while the angle factor goes straight into
// the unit state. It is loaded first so that a length unit leaves it unchanged.
int map_length_and_angle_units(STEP_INST *unit, int *length_code, int *angle_code, double *factor)
{
    if (!unit) return 0;
    double angle_factor = units.angle_factor;
    read_unit(unit, length_code, angle_code, factor, &angle_factor);
    units.angle_factor = angle_factor;
    return 0;
}

// Accepts the same two length types as read_unit, so an angle uncertainty in the list does not end
// up as a length.
int is_length_uncertainty(STEP_INST *measure)
{
    Instance *u = measure ? measure->ref("unit_component") : nullptr;
    if (!u) return 0;
    const char *t = u->type_name();
    return strcmp(t, "length_unit_and_si_unit") == 0 ||
           strcmp(t, "conversion_based_unit_and_length_unit") == 0;
}

// An uncertainty of 0.001 inch gives 0.001 * 0.0254 = 0.0000254. Without a unit the number is
// returned as it stands.
double uncertainty_in_metres(STEP_INST *measure)
{
    double v = measure_value(measure, 0.0);
    Instance *u = measure ? measure->ref("unit_component") : nullptr;
    if (!u) return v;
    if (u->isa("si_unit"))
        return si_named(u, "metre") ? v * prefix_multiplier(u->enum_value("prefix")) : v;
    double metres = 0;
    if (metres_per_unit(u, &metres)) return v * metres;
    // Reached when the chain does not lead to a metre: the first conversion factor, if there is
    // one, is all that is applied.
    Instance *f = u->ref("conversion_factor");
    return v * (f ? measure_value(f, 1.0) : 1.0);
}

// out is set only after the record has been attached to the current part. On a failure after
// creation the record goes to wfi201 and out stays null.
int map_part_units(WFI_ENTITY **out, int length_code)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    int status = wfi200(WFI_TYPE_PART_UNITS, &e);
    if (status != 0) return status;
    status = wfi300(e, WFI_DESC(23), 1);
    uint8_t *code = nullptr;
    // The two statuses are combined bit by bit, so a non-zero result tells that something failed
    // but not reliably which code it was.
    status |= wfi_element<23>(e, 1, &code);
    if (status != 0 || !code) {
        wfi201(e);
        // A zero status with no element still has to be reported as a failure, or the caller would
        // take the null record for a success.
        return status ? status : WFI_NO_ARRAY;
    }
    *code = (uint8_t)length_code;
    status = wfi115(geo_current_part(), e);
    if (status != 0) {
        wfi201(e);
        return status;
    }
    *out = e;
    return 0;
}

// Fills the unit state from the context, then makes the part-units record. The items of a
// representation rely on this having run before them.
int map_representation_context(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    if (!inst) return WFI_BAD_OBJECT;
    int length_code = 0, angle_code = 0;
    // Each context stands on its own: nothing of an earlier context or file carries over.
    units.length_factor = 1.0;
    units.angle_factor = 1.0;
    units.has_uncertainty = 0;
    units.model_uncertainty = kMinUncertainty;
    Aggregate list = inst->aggregate("units");
    // Uncertainties are read only from a context of exactly this combined type; others keep the
    // minimum and has_uncertainty 0.
    if (strcmp(inst->type_name(), "geometric_representation_context_and_global_uncertainty_"
                                  "assigned_context_and_global_unit_assigned_context") == 0) {
        Aggregate unc = inst->aggregate("uncertainty");
        for (size_t k = 0; k < unc.size(); ++k) {
            Instance *m = unc.ref_at(k);
            if (!m) continue;
            if (is_length_uncertainty(m)) {
                // Half the stated value is kept, the counterpart of the doubling in
                // get_export_uncertainty: 0.01 mm is 1e-5 m and becomes 5e-6. The negated
                // comparison also sends NaN to the minimum.
                double u = uncertainty_in_metres(m) / 2.0;
                if (!(u >= kMinUncertainty)) u = kMinUncertainty;
                // With several length uncertainties the last one stands.
                units.model_uncertainty = u;
                units.has_uncertainty = 1;
            }
            m->mark();
        }
    }
    if (!list || list.size() == 0) {
        say(kMsgDefaultLength);
        length_code = 1;
    } else {
        // The codes are shared by all units of the list, so a second length unit replaces the
        // first.
        for (size_t k = 0; k < list.size(); ++k) {
            Instance *u = list.ref_at(k);
            if (!u) continue;
            map_length_and_angle_units(u, &length_code, &angle_code, &units.length_factor);
            u->mark();
        }
        // No unit in the list was a length. length_factor still holds the 1.0 set above, which
        // fits millimetres.
        if (length_code == 0) {
            say(kMsgDefaultLength);
            length_code = 1;
        }
    }
    // Also covers an empty unit list, which therefore gives both messages.
    if (angle_code == 0) {
        angle_code = 1;
        units.angle_factor = 1.0;
        say(kMsgDefaultAngle);
    }
    // The state is complete before the record is made, so the factors hold even if map_part_units
    // fails.
    units.length_code = length_code;
    units.angle_code = angle_code;
    inst->mark();
    return map_part_units(out, length_code);
}

int get_length_unit_code(void) { return units.length_code; }
int get_angle_unit_code(void) { return units.angle_code; }
double get_length_factor(void) { return units.length_factor; }
// The stored factor counts only with code 2.
double get_angle_factor(void) { return units.angle_code == 2 ? units.angle_factor : 1.0; }
int context_has_uncertainty(void) { return units.has_uncertainty; }
double get_model_uncertainty(void) { return units.model_uncertainty; }
// Null until export_units has made a context, and again after reset_unit_state.
STEP_INST *get_export_context(void) { return units.export_context; }

// Also drops the export context, which map_representation_context leaves in place.
void reset_unit_state(void) { units = UnitState(); }

// Returns metres: twice the largest body tolerance of the record's part, from 2e-8 up to 0.0001. A
// tolerance of 0.00001 gives 0.00002, while 0.001 would give 0.002 and is cut to 0.0001.
double get_export_uncertainty(WFI_ENTITY *record)
{
    double t = kMinUncertainty;
    int part = 0;
    // Without a record or its part there are no bodies to ask, so the smallest value is returned.
    if (!record || wfi235(record, &part) != 0) return 2 * t;
    WFI_ENTITY *body = nullptr;
    for (int s = wfi135(part, WFI_TYPE_BREP_BODY, &body); s == 0 && body;
         s = wfi136(part, WFI_TYPE_BREP_BODY, &body)) {
        // A body without solid information has no tolerance to give; the others still count.
        int count = 0;
        // continue still runs the loop's step, so the next body is fetched.
        if (wfi305(body, WFI_DESC(128), &count) != 0 || count < 1) continue;
        WFI_SOLID_INFO *info = nullptr;
        if (wfi_element<128>(body, 1, &info) == 0 && info && info->max_tolerance > t)
            t = info->max_tolerance;
    }
    double u = 2 * t;
    return u > 0.0001 ? 0.0001 : u;
}

namespace {

// Length is 1 for a length unit and 0 for an angle; the other exponents are written as 0 because
// they are zero for both kinds.
Instance *new_exponents(stepkit::Design *d, double length)
{
    Instance *x = d->create("dimensional_exponents");
    x->set_real("length_exponent", length);
    for (const char *a : {"mass_exponent", "time_exponent", "electric_current_exponent",
                          "thermodynamic_temperature_exponent", "amount_of_substance_exponent",
                          "luminous_intensity_exponent"})
        x->set_real(a, 0.0);
    return x;
}

// Makes a unit that is value times base: the unit points to a measure, and the measure holds the
// number and points to base. base must exist already.
Instance *new_conversion_unit(stepkit::Design *d, const char *type, const char *name, double length,
                              const char *measure_type, const char *value_type, double value,
                              Instance *base)
{
    Instance *u = d->create(type);
    u->set_string("name", name);
    u->set_ref("dimensions", new_exponents(d, length));
    Instance *m = d->create(measure_type);
    m->set_typed_real("value_component", value_type, value);
    m->set_ref("unit_component", base);
    u->set_ref("conversion_factor", m);
    return u;
}

// The export units of a design, each made once per design and found again on later calls.
struct ExportUnits {
    Instance *mm = nullptr, *inch = nullptr, *radian = nullptr, *degree = nullptr,
             *steradian = nullptr;
};

// The first instance of exactly that type in the design whose text or enumeration attribute
// `attr` is `value`.
Instance *find_unit(stepkit::Design *d, const char *type, const char *attr, const char *value)
{
    // A schema without this type cannot hold such a unit, so the answer is null.
    const stepkit::TypeInfo *t = d->schema()->type_named(type);
    if (!t) return nullptr;
    stepkit::Cursor c = d->instances_of(t);
    while (Instance *i = c.next()) {
        // Tries the enumeration first and then the text, so one function finds both a prefix
        // "milli" and a name "INCH".
        const char *v = i->enum_value(attr);
        if (!v) v = i->string(attr);
        if (v && strcmp(v, value) == 0) return i;
    }
    return nullptr;
}

ExportUnits make_units(stepkit::Design *d, int code, bool degrees)
{
    ExportUnits u;
    // Needed even for an inch part, because the inch is defined as 25.4 of this unit.
    u.mm = find_unit(d, "length_unit_and_si_unit", "prefix", "milli");
    if (!u.mm) {
        u.mm = d->create("length_unit_and_si_unit");
        u.mm->set_enum("prefix", "milli");
        u.mm->set_enum("name", "metre");
    }
    if (code == 2 &&
        !(u.inch = find_unit(d, "conversion_based_unit_and_length_unit", "name", "INCH")))
        u.inch = new_conversion_unit(d, "conversion_based_unit_and_length_unit", "INCH", 1.0,
                                     "length_measure_with_unit", "length_measure", 25.4, u.mm);
    // Made before the degree for the same reason: the degree is defined through it.
    u.radian = find_unit(d, "plane_angle_unit_and_si_unit", "name", "radian");
    if (!u.radian) {
        u.radian = d->create("plane_angle_unit_and_si_unit");
        u.radian->set_enum("name", "radian");
    }
    // The short degree value is close enough to pi / 180 for read_unit to take it as the exact
    // degree when the file is read back.
    if (degrees &&
        !(u.degree = find_unit(d, "conversion_based_unit_and_plane_angle_unit", "name", "DEGREE")))
        u.degree = new_conversion_unit(d, "conversion_based_unit_and_plane_angle_unit", "DEGREE",
                                       0.0, "plane_angle_measure_with_unit", "plane_angle_measure",
                                       0.0174532925, u.radian);
    u.steradian = find_unit(d, "si_unit_and_solid_angle_unit", "name", "steradian");
    if (!u.steradian) {
        u.steradian = d->create("si_unit_and_solid_angle_unit");
        u.steradian->set_enum("name", "steradian");
    }
    return u;
}

} // namespace

// Reads the length code from element 1 of the record, the place where map_part_units puts it, and
// builds the context with its units and uncertainty. Nothing is created in the design until the
// code and the design are known.
int export_units(WFI_ENTITY *units_record, int, intptr_t, double *, int, STEP_INST **out)
{
    if (out) *out = nullptr;
    uint8_t *code_p = nullptr;
    int status = wfi_element<23>(units_record, 1, &code_p);
    if (status != 0 || !code_p) return status ? status : WFI_NO_ARRAY;
    int code = *code_p;
    double u = get_export_uncertainty(units_record);
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    bool degrees = geo_export_degrees();
    ExportUnits made = make_units(d, code, degrees);
    // From metres to millimetres, and on to inches for code 2, because the number must be in the
    // unit attached to it below. The upper limit of 0.0001 m is written as 0.1 mm or about
    // 0.003937 inch.
    u *= 1000.0;
    if (code == 2) u *= 0.03937007874015748;
    Instance *length = code == 2 ? made.inch : made.mm;
    Instance *m = d->create("uncertainty_measure_with_unit");
    m->set_typed_real("value_component", "length_measure", u);
    m->set_ref("unit_component", length);
    m->set_string("name", "DISTANCE_ACCURACY_VALUE");
    m->set_string("description", "Maximum Tolerance applied to model");
    // The same combined type that map_representation_context looks for, so the uncertainty is
    // found again on import.
    Instance *c = d->create("geometric_representation_context_and_global_uncertainty_assigned_"
                            "context_and_global_unit_assigned_context");
    c->set_string("context_identifier", "");
    c->set_string("context_type", "");
    c->set_integer("coordinate_space_dimension", 3);
    c->new_aggregate("uncertainty").append_ref(m);
    Aggregate set = c->new_aggregate("units");
    set.append_ref(length);
    set.append_ref(degrees ? made.degree : made.radian);
    set.append_ref(made.steradian);
    // Kept for get_export_context; a later call replaces it.
    units.export_context = c;
    if (out) *out = c;
    return 0;
}
