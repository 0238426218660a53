// Validation properties on export: the volume, surface area and centroid of each solid body and
// of each part (its bodies and its placed components), with the derived units they are given in.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "asm_import.h"
#include "ps_export.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"

namespace {

// The units of the current export: [0] millimetre parts, [1] inch parts.
struct Units {
    stepkit::Instance *volume = nullptr, *area = nullptr;
} units[2];

// Tells whether a kept unit can still be used. The test reads the instance itself, so the pointer
// must be null or still valid; reset_validation_units drops the kept pointers.
bool current(stepkit::Instance *i)
{
    return i && !i->trashed() && i->design() == stepkit::Design::current();
}

// Builds a power of a length as one element with the length unit and the exponent: millimetre with
// 3.0 gives cubic millimetre. If an instance is not made, the result is null or a unit without
// elements.
stepkit::Instance *derived_unit(stepkit::Design *d, stepkit::Instance *length, double exponent,
                                const char *name)
{
    stepkit::Instance *element = d->create("derived_unit_element");
    stepkit::Instance *unit = d->create("derived_unit");
    stepkit::Instance *label = d->create("name_attribute");
    if (!element || !unit || !label) return unit;
    element->set_ref("unit", length);
    element->set_real("exponent", exponent);
    unit->new_aggregate("elements").append_ref(element);
    label->set_string("attribute_value", name);
    label->set_ref("named_item", unit);
    return unit;
}

stepkit::Instance *millimetre(stepkit::Design *d)
{
    stepkit::Instance *mm = d->create("length_unit_and_si_unit");
    if (mm) {
        mm->set_enum("prefix", "milli");
        mm->set_enum("name", "metre");
    }
    return mm;
}

// Defines the inch through a factor in millimetres, so 2 inches read as 2 * 25.4 = 50.8 mm. Of the
// seven dimensional exponents only the length is 1.
stepkit::Instance *inch(stepkit::Design *d)
{
    stepkit::Instance *factor = d->create("length_measure_with_unit");
    stepkit::Instance *dims = d->create("dimensional_exponents");
    stepkit::Instance *in = d->create("conversion_based_unit_and_length_unit");
    if (!factor || !dims || !in) return in;
    factor->set_typed_real("value_component", "length_measure", 25.4);
    factor->set_ref("unit_component", millimetre(d));
    const char *exponents[] = {"length_exponent",
                               "mass_exponent",
                               "time_exponent",
                               "electric_current_exponent",
                               "thermodynamic_temperature_exponent",
                               "amount_of_substance_exponent",
                               "luminous_intensity_exponent"};
    for (int k = 0; k < 7; ++k) dims->set_real(exponents[k], k == 0 ? 1.0 : 0.0);
    in->set_string("name", "INCH");
    in->set_ref("conversion_factor", factor);
    in->set_ref("dimensions", dims);
    return in;
}

struct Sums {
    double x = 0, y = 0, z = 0, area = 0, volume = 0;
    // Adds a volume, area and centroid: the centroid moves only with a volume.
    void add(double v, double a, double cx, double cy, double cz)
    {
        // The centroid is a volume-weighted mean, and the test keeps a first empty addition from
        // giving 0 / 0. With volume 3 at x = 4, adding volume 1 at x = 0 gives (0 + 12) / 4 = 3.
        if (v != 0) {
            x = (v * cx + volume * x) / (v + volume);
            y = (v * cy + volume * y) / (v + volume);
            z = (v * cz + volume * z) / (v + volume);
        }
        area += a;
        // Has to come after the centroid, whose formulas need the volume as it was before this
        // addition.
        volume += v;
    }
};

// Adds the part's own bodies, then calls itself for the part under each component and adds that
// result as one lump, moved into this part's coordinates. Callers start at depth 0; beyond depth
// 64 bodies still count but components are not entered, which ends the recursion.
void sum_part(int part, Sums &s, int depth)
{
    for (WFI_ENTITY *body = nullptr; (body ? wfi136(part, WFI_TYPE_BREP_BODY, &body)
                                           : wfi135(part, WFI_TYPE_BREP_BODY, &body)) == 0 &&
                                     body;) {
        WFI_SOLID_VALIDATION *v = nullptr;
        int n = 0;
        if (wfi305(body, WFI_DESC(161), &n) != 0 || n == 0 || wfi_element<161>(body, 1, &v) != 0 ||
            !v)
            continue;
        // A record with volume 0 is left out together with its area, whereas Sums::add itself
        // takes an area without a volume.
        if (v->volume != 0) s.add(v->volume, v->area, v->cx, v->cy, v->cz);
    }
    // A component part holding itself, directly or further down, is not followed again.
    if (depth > 64) return;
    for (WFI_ENTITY *r = nullptr;
         (r ? wfi136(part, WFI_TYPE_COMPONENT, &r) : wfi135(part, WFI_TYPE_COMPONENT, &r)) == 0 &&
         r;) {
        int16_t *child = nullptr;
        if (wfi_element<41>(r, 1, &child) != 0 || !child) continue;
        // Kept apart from s, because this centroid is in the child's coordinates and must be
        // turned and shifted before it is weighed with the others.
        Sums c;
        sum_part(*child, c, depth + 1);
        double x = c.x, y = c.y, z = c.z;
        WFI_MATRIX *m = nullptr;
        int n = 0;
        if (wfi305(r, WFI_DESC(16), &n) == 0 && n > 0 && wfi_element<16>(r, 1, &m) == 0 && m) {
            // The centroid is multiplied as a row vector, so m[0] to m[2] tell where the child's x
            // axis points in this part. With (0, 1, 0) there, a centroid (2, 0, 0) becomes (0, 2,
            // 0). Without a matrix it stays unturned.
            x = c.x * m->m[0] + c.y * m->m[3] + c.z * m->m[6];
            y = c.x * m->m[1] + c.y * m->m[4] + c.z * m->m[7];
            z = c.x * m->m[2] + c.y * m->m[5] + c.z * m->m[8];
        }
        // The shift comes after the turn: with an origin of (10, 0, 0) the centroid (0, 2, 0) ends
        // at (10, 2, 0). Without an origin there is no shift.
        WFI_XYZ *o = nullptr;
        if (wfi305(r, WFI_DESC(1), &n) == 0 && n > 0 && wfi_element<1>(r, 1, &o) == 0 && o)
            x += o->x, y += o->y, z += o->z;
        s.add(c.volume, c.area, x, y, z);
    }
}

stepkit::Instance *new_point(stepkit::Design *d, const char *name, double x, double y, double z)
{
    stepkit::Instance *p = d->create("cartesian_point");
    if (!p) return nullptr;
    p->set_string("name", name);
    stepkit::Aggregate c = p->new_aggregate("coordinates");
    c.append_real(x), c.append_real(y), c.append_real(z);
    return p;
}

// The type name stored with the value is what later tells a volume from an area, here and on
// import. A null unit leaves unit_component unset, to be filled in later.
stepkit::Instance *new_measure(stepkit::Design *d, const char *name, const char *type, double value,
                               stepkit::Instance *unit)
{
    stepkit::Instance *m = d->create("measure_representation_item");
    if (!m) return nullptr;
    m->set_string("name", name);
    m->set_typed_real("value_component", type, value);
    if (unit) m->set_ref("unit_component", unit);
    return m;
}

// Follows the references from the shape to its product. A break anywhere in the chain gives an
// empty text instead of a failure.
std::string product_id(stepkit::Instance *shape)
{
    stepkit::Instance *pd = shape ? shape->ref("definition") : nullptr;
    stepkit::Instance *formation = pd ? pd->ref("formation") : nullptr;
    stepkit::Instance *product = formation ? formation->ref("of_product") : nullptr;
    const char *id = product ? product->string("id") : nullptr;
    return id ? id : "";
}

} // namespace

extern "C" void sum_solid_validation_values(int part, double *x, double *y, double *z, double *area,
                                            double *volume)
{
    Sums s;
    sum_part(part, s, 0);
    if (x) *x = s.x;
    if (y) *y = s.y;
    if (z) *z = s.z;
    if (area) *area = s.area;
    if (volume) *volume = s.volume;
}

extern "C" void reset_validation_units(void) { units[0] = units[1] = Units(); }

extern "C" void make_validation_units(int part, stepkit::Instance **volume_unit,
                                      stepkit::Instance **area_unit)
{
    stepkit::Design *d = stepkit::Design::current();
    int k = asm_part_length_code(part) == 2 ? 1 : 0;
    Units &u = units[k];
    // Both units are rebuilt when either is no longer usable, so that the pair rests on one length
    // instance.
    if (d && (!current(u.volume) || !current(u.area))) {
        stepkit::Instance *length = k == 0 ? millimetre(d) : inch(d);
        u.volume = derived_unit(d, length, 3.0, k == 0 ? "CUBIC MILLIMETRE" : "CUBIC INCH");
        u.area = derived_unit(d, length, 2.0, k == 0 ? "SQUARE MILLIMETRE" : "SQUARE INCH");
    }
    if (volume_unit) *volume_unit = u.volume;
    if (area_unit) *area_unit = u.area;
}

// Makes the property, the representation with its items and the join between them, which is
// returned. Without a definition the property stays unset there, and
// trash_incomplete_validation_properties knows it by that mark.
extern "C" stepkit::Instance *make_validation_property(stepkit::Instance *item,
                                                       stepkit::Instance *definition,
                                                       stepkit::Instance *context,
                                                       stepkit::Instance *extra,
                                                       const char *description, const char *name)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return nullptr;
    stepkit::Instance *property = d->create("property_definition");
    stepkit::Instance *rep = d->create("representation");
    stepkit::Instance *join = d->create("property_definition_representation");
    if (!property || !rep || !join) return nullptr;
    property->set_string("name", "geometric_validation_property");
    property->set_string("description", description ? description : "");
    if (definition) property->set_ref("definition", definition);
    rep->set_string("name", name ? name : "");
    stepkit::Aggregate items = rep->new_aggregate("items");
    // The places matter: the value is read back as item 0, and export_part_validation_properties
    // finds a solid's properties by the solid being item 1.
    items.append_ref(item);
    if (extra) items.append_ref(extra);
    if (context) rep->set_ref("context_of_items", context);
    join->set_ref("definition", property);
    join->set_ref("used_representation", rep);
    return join;
}

// Writes a body's three values with the solid as second item, but without definition, unit or
// context. export_part_validation_properties fills these in, so it has to run later than this for
// the same solid.
extern "C" void export_solid_validation_properties(WFI_ENTITY *body, stepkit::Instance *solid)
{
    stepkit::Design *d = stepkit::Design::current();
    WFI_SOLID_VALIDATION *v = nullptr;
    int n = 0;
    if (!d || !body || wfi305(body, WFI_DESC(161), &n) != 0 || n == 0 ||
        wfi_element<161>(body, 1, &v) != 0 || !v)
        return;
    make_validation_property(new_measure(d, "volume measure", "volume_measure", v->volume, nullptr),
                             nullptr, nullptr, solid, "", "volume");
    make_validation_property(
        new_measure(d, "surface area measure", "area_measure", v->area, nullptr), nullptr, nullptr,
        solid, "", "surface area");
    make_validation_property(new_point(d, "centre point", v->cx, v->cy, v->cz), nullptr, nullptr,
                             solid, "", "centroid");
}

extern "C" void export_part_validation_properties(int part, stepkit::Instance *shape,
                                                  stepkit::Instance *context, ItemList *solids)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d || !shape) return;
    Sums s;
    sum_part(part, s, 0);
    // Returning here skips the solids too, whose properties then stay without a definition.
    if (s.area <= 0 && s.volume <= 0) return;
    stepkit::Instance *volume_unit = nullptr, *area_unit = nullptr;
    make_validation_units(part, &volume_unit, &area_unit);
    std::string id = product_id(shape);
    make_validation_property(
        new_measure(d, "volume measure", "volume_measure", s.volume, volume_unit), shape, context,
        nullptr, ("volume of " + id).c_str(), "volume");
    make_validation_property(
        new_measure(d, "surface area measure", "area_measure", s.area, area_unit), shape, context,
        nullptr, ("surface area of " + id).c_str(), "surface area");
    make_validation_property(new_point(d, "centre point", s.x, s.y, s.z), shape, context, nullptr,
                             ("centroid of " + id).c_str(), "centroid");
    if (!solids) return;
    for (ListItem *p = solids->head; p; p = p->next) {
        auto *solid = static_cast<stepkit::Instance *>(static_cast<InstanceItem *>(p)->word);
        if (!solid) continue;
        // The aspect stands for the solid within the part's shape. Property and join tie it to a
        // representation with the solid as item 0, and map_solid_validation_properties walks that
        // chain back from the solid.
        stepkit::Instance *aspect = d->create("shape_aspect");
        stepkit::Instance *rep = d->create("shape_representation");
        stepkit::Instance *property = d->create("property_definition");
        stepkit::Instance *join = d->create("shape_definition_representation");
        if (!aspect || !rep || !property || !join) return;
        aspect->set_string("name", "");
        aspect->set_string("description", ("solid in " + id).c_str());
        aspect->set_ref("of_shape", shape);
        aspect->set_logical("product_definitional", stepkit::kFalse);
        rep->set_string("name", "");
        rep->new_aggregate("items").append_ref(solid);
        if (context) rep->set_ref("context_of_items", context);
        property->set_string("name", "");
        property->set_string("description", "shape for validation of solid");
        property->set_ref("definition", aspect);
        join->set_ref("definition", property);
        join->set_ref("used_representation", rep);

        // The solid's own properties (made by the body export): representations whose second
        // item is the solid.
        std::vector<stepkit::Instance *> representations;
        // Collected first, because the loop below takes the solid out of these representations and
        // so changes its users. The representation made just above has the solid as item 0 and
        // does not match.
        for (stepkit::Instance *r : d->users_of(solid))
            if (r->isa("representation") && r->aggregate("items").ref_at(1) == solid)
                representations.push_back(r);
        for (stepkit::Instance *r : representations) {
            stepkit::Instance *item = r->aggregate("items").ref_at(0);
            for (stepkit::Instance *pdr : d->users_of(r)) {
                if (!pdr->isa("property_definition_representation") ||
                    pdr->ref("used_representation") != r)
                    continue;
                stepkit::Instance *pd = pdr->ref("definition");
                if (!pd || !item) continue;
                if (item->isa("cartesian_point")) {
                    pd->set_string("description", ("centroid of solid in " + id).c_str());
                } else {
                    // An item that is not a point is taken for a measure, and a type other than
                    // volume_measure counts as an area.
                    stepkit::Value *value = item->find("value_component");
                    const char *type = value ? value->typed_name() : nullptr;
                    bool volume = type && strcmp(type, "volume_measure") == 0;
                    pd->set_string(
                        "description",
                        ((volume ? "volume of solid in " : "surface area of solid in ") + id)
                            .c_str());
                    item->set_ref("unit_component", volume ? volume_unit : area_unit);
                }
                // With a definition set, the property is no longer incomplete, and the import
                // reaches it through the aspect.
                pd->set_ref("definition", aspect);
            }
            // The solid served only as the link from the body export; without it the
            // representation holds just its value.
            r->aggregate("items").remove(solid);
            if (context) r->set_ref("context_of_items", context);
        }
    }
}

// Removes the properties that no part has completed. It belongs after the last
// export_part_validation_properties, since earlier it would also take those still waiting for
// their part.
extern "C" void trash_incomplete_validation_properties(void)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return;
    std::vector<stepkit::Instance *> incomplete;
    // The matches are listed before the first one is trashed, so that the walk does not run over a
    // changing set.
    for (stepkit::Instance *pd : d->instances_of("property_definition", false)) {
        const char *name = pd->string("name");
        if (!pd->is_set("definition") && name && strcmp(name, "geometric_validation_property") == 0)
            incomplete.push_back(pd);
    }
    for (stepkit::Instance *pd : incomplete) {
        std::vector<stepkit::Instance *> users = d->users_of(pd);
        for (stepkit::Instance *pdr : users) trash_unshared(d, pdr);
        trash_unshared(d, pd);
    }
}
