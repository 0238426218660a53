// Validation properties on import: the volume, surface area and centroid a STEP file gives for a
// part (onto its part file, then as part attributes) and for each solid (a validation record on
// the body).
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "asm_import.h"
#include "geo.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"

namespace {

const double kMmPerInch = 25.4;

struct Values {
    double area = 0, volume = 0, x = 0, y = 0, z = 0;
};

// The property definition representations whose definition leads nowhere (unset, not a property
// definition, or a property definition without a definition): they belong to every part. Kept
// per design.
struct Orphans {
    // Design, instance count and largest id together tell whether the list is still good: an
    // instance added to the design changes the count, and the list is then built again.
    const stepkit::Design *design = nullptr;
    size_t count = 0;
    uint32_t largest = 0;
    std::vector<stepkit::Instance *> list;
} orphans;

// Returns the kept list itself, which a later call may clear and refill. A caller that wants to
// add to it or hold on to it needs a copy, as representations_of makes.
const std::vector<stepkit::Instance *> &orphan_representations(stepkit::Design *d)
{
    if (orphans.design == d && orphans.count == d->instance_count() &&
        orphans.largest == d->largest_id())
        return orphans.list;
    orphans.design = d;
    orphans.count = d->instance_count();
    orphans.largest = d->largest_id();
    orphans.list.clear();
    for (stepkit::Instance *pdr : d->instances_of("property_definition_representation")) {
        stepkit::Instance *pd = pdr->ref("definition");
        if (!pd || !pd->isa("property_definition") || !pd->is_set("definition"))
            orphans.list.push_back(pdr);
    }
    return orphans.list;
}

// The representations whose property definition is defined by target, with the orphans, in
// design order (instance ids).
std::vector<stepkit::Instance *> representations_of(stepkit::Instance *target)
{
    stepkit::Design *d = target->design();
    std::vector<stepkit::Instance *> out = orphan_representations(d);
    for (stepkit::Instance *pd : d->users_of(target)) {
        // An instance can use the target through some other attribute, so the definition is
        // compared as well; the same goes for the join below.
        if (!pd->isa("property_definition") || pd->ref("definition") != target) continue;
        for (stepkit::Instance *pdr : d->users_of(pd))
            if (pdr->isa("property_definition_representation") && pdr->ref("definition") == pd)
                out.push_back(pdr);
    }
    // The order decides the result, because in read_properties a later value replaces an earlier
    // one of the same kind: the highest id wins. Sorting also brings duplicates together, which
    // unique needs to drop them.
    std::sort(out.begin(), out.end(),
              [](stepkit::Instance *a, stepkit::Instance *b) { return a->id() < b->id(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

stepkit::Instance *first_item(stepkit::Instance *pdr)
{
    stepkit::Instance *rep = pdr ? pdr->ref("used_representation") : nullptr;
    return rep ? rep->aggregate("items").ref_at(0) : nullptr;
}

// The measure's unit as a derived unit: its first element's unit with the element's exponent.
bool derived_unit_of(stepkit::Instance *measure, stepkit::Instance **unit, double *exponent)
{
    // Only the first element counts, and a missing exponent is read as 1. A measure with a plain
    // unit or none gives false, and read_measure then ignores it.
    stepkit::Instance *derived = measure->ref("unit_component");
    if (!derived || !derived->isa("derived_unit")) return false;
    stepkit::Instance *element = derived->aggregate("elements").ref_at(0);
    if (!element) return false;
    *unit = element->ref("unit");
    *exponent = element->real("exponent", 1.0);
    return *unit != nullptr;
}

// Looks inside a typed value for the number and falls back to the value itself; a measure without
// a value gives 0.
double measure_value(stepkit::Instance *measure, const char **type)
{
    const stepkit::Value *v = measure->find("value_component");
    *type = v ? v->typed_name() : nullptr;
    const stepkit::Value *inner = v ? v->typed_value() : nullptr;
    return inner ? inner->as_real() : v ? v->as_real() : 0.0;
}

// Volume or area of one measure item; solid_level picks the per-solid conversion to the part's
// length unit, else values are taken to millimetres.
void read_measure(stepkit::Instance *measure, bool solid_level, Values &out)
{
    stepkit::Instance *unit = nullptr;
    double exponent = 1.0;
    if (!derived_unit_of(measure, &unit, &exponent)) return;
    int code = 0, angle = 0;
    double factor = 1.0;
    map_length_and_angle_units(unit, &code, &angle, &factor);
    if (!solid_level) {
        // For a cubic inch with a mapped factor of 1, the length factor becomes 25.4 and the power
        // below makes it 25.4 * 25.4 * 25.4 = 16387.064 cubic millimetres.
        if (code == 2) factor *= kMmPerInch;
    } else {
        int part_code = get_length_unit_code();
        if (code == 2 && part_code != 2) factor *= kMmPerInch;
        // The opposite case, millimetre values in an inch part: an area of 645.16 is multiplied by
        // (1 / 25.4) squared and becomes 1 square inch.
        if (code == 1 && part_code != 1) factor *= 1.0 / kMmPerInch;
    }
    // The factor so far is for a length, so the power has to come after the inch conversion and
    // not before it.
    factor = pow(factor, exponent);
    const char *type = nullptr;
    double value = measure_value(measure, &type);
    if (type && strcmp(type, "volume_measure") == 0)
        out.volume = value * factor;
    else
        out.area = value * factor;
}

void read_point(stepkit::Instance *point, double scale, Values &out)
{
    stepkit::Aggregate c = point->aggregate("coordinates");
    out.x = c.real_at(0) * scale;
    out.y = c.real_at(1) * scale;
    out.z = c.real_at(2) * scale;
}

// Fills only the values it finds and leaves the rest of out as the caller set it. Centroids are
// scaled here for solids only; those of a part stay in file units until
// store_validation_attributes.
void read_properties(stepkit::Instance *target, bool solid_level, Values &out)
{
    for (stepkit::Instance *pdr : representations_of(target)) {
        stepkit::Instance *item = first_item(pdr);
        if (!item) continue;
        if (item->isa("cartesian_point"))
            read_point(item, solid_level ? get_length_factor() : 1.0, out);
        else if (item->isa("measure_representation_item"))
            read_measure(item, solid_level, out);
    }
}

// Stores the number as text, so 1234.5 becomes 1.234500e+03. The first nonzero status ends the
// work and is returned, and the attribute is attached to the part only at the end.
int add_attribute(int part, const char *title, double value)
{
    WFI_ENTITY *e = nullptr;
    if (int status = wfi200(WFI_TYPE_PART_ATTRIBUTES, &e)) return status;
    char text[64];
    snprintf(text, sizeof text, "%e", value);
    WFI_TEXT_ATTRIBUTE *a = nullptr;
    if (int status = wfi300(e, WFI_DESC(234), 1)) return status;
    if (int status = wfi_element<234>(e, 1, &a)) return status;
    if (int status = wfi901(title, &a->title)) return status;
    if (int status = wfi901(text, &a->value)) return status;
    return wfi115(part, e);
}

} // namespace

// Gives 2 for an inch part and 1 otherwise, also when the part has no readable units entity, so
// callers need no failure case.
extern "C" int asm_part_length_code(int part)
{
    WFI_ENTITY *units = nullptr;
    uint8_t *code = nullptr;
    if (wfi135(part, WFI_TYPE_PART_UNITS, &units) != 0 || !units ||
        wfi_element<23>(units, 1, &code) != 0 || !code)
        return 1;
    return *code == 2 ? 2 : 1;
}

// Starts from what the part file already holds, so a value the shape does not give is kept. Area
// and volume arrive in millimetre units, the centroid unscaled.
extern "C" void map_part_validation_properties(PartFile *part_file, stepkit::Instance *instance)
{
    if (!part_file || !instance || !instance->isa("product_definition_shape")) return;
    Values v;
    v.area = part_file->area, v.volume = part_file->volume;
    v.x = part_file->centroid_x, v.y = part_file->centroid_y, v.z = part_file->centroid_z;
    read_properties(instance, false, v);
    part_file->set_area(v.area);
    part_file->set_volume(v.volume);
    part_file->set_centroid_x(v.x);
    part_file->set_centroid_y(v.y);
    part_file->set_centroid_z(v.z);
}

// Goes from the solid through the representation that has it as item 0 to the shape aspect, whose
// properties are then read. Returns 0 both when the record is written and when there is nothing to
// write.
extern "C" int map_solid_validation_properties(stepkit::Instance *solid, WFI_ENTITY *body)
{
    if (!solid || !body || !solid->isa("manifold_solid_brep")) return 0;
    stepkit::Design *d = solid->design();
    stepkit::Instance *aspect = nullptr;
    for (stepkit::Instance *rep : d->users_of(solid)) {
        if (!rep->isa("representation") || rep->aggregate("items").ref_at(0) != solid) continue;
        for (stepkit::Instance *sdr : d->users_of(rep)) {
            if (!sdr->isa("shape_definition_representation") ||
                sdr->ref("used_representation") != rep)
                continue;
            stepkit::Instance *pd = sdr->ref("definition");
            stepkit::Instance *target =
                pd && pd->isa("property_definition") ? pd->ref("definition") : nullptr;
            if (target && target->isa("shape_aspect")) aspect = target;
        }
        if (aspect) break;
    }
    if (!aspect) return 0;
    Values v;
    read_properties(aspect, true, v);
    if (v.area == 0 && v.volume == 0) return 0;
    if (int status = wfi300(body, WFI_DESC(161), 1)) return status;
    // The count after the row was added is the index of the new row, so records already on the
    // body are not overwritten.
    int n = 0;
    wfi305(body, WFI_DESC(161), &n);
    WFI_SOLID_VALIDATION *r = nullptr;
    if (int status = wfi_element<161>(body, n, &r)) return status;
    *r = {v.area, v.volume, v.x, v.y, v.z};
    return 0;
}

extern "C" void store_validation_attributes(PartFile *part_file)
{
    if (!part_file || (part_file->area == 0 && part_file->volume == 0)) return;
    int part = part_file->part_index;
    // Area and volume are kept in millimetre units, so an inch part divides by 25.4 once per
    // dimension: 16387.064 becomes 1. The centroid was kept as read and takes the length factor
    // instead.
    double f = asm_part_length_code(part) == 1 ? 1.0 : 1.0 / kMmPerInch;
    double g = get_length_factor();
    add_attribute(part, "dea_area", part_file->area * f * f);
    add_attribute(part, "dea_volume", part_file->volume * f * f * f);
    add_attribute(part, "dea_cofgx", part_file->centroid_x * g);
    add_attribute(part, "dea_cofgy", part_file->centroid_y * g);
    add_attribute(part, "dea_cofgz", part_file->centroid_z * g);
}
