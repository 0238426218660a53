// Validation properties on export: sums over a part's bodies and placed components, units, and
// the properties written per part and per solid.
#include "asm_support.h"

namespace {

using asmtest::AsmTest;

// Element 23 of this type 1 record holds the part's unit code; in the tests below, code 1 leads to
// millimetre units and code 2 to inches.
WFI_ENTITY *units_record(int part, int code)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(1, &e), 0);
    if (uint8_t *c = geotest::add_elements<23>(e)) *c = (uint8_t)code;
    EXPECT_EQ(wfi115(part, e), 0);
    return e;
}

// The braces fill WFI_SOLID_VALIDATION by position: area, volume, then the centroid. The helper
// returns a value, so it reports with EXPECT_*; ASSERT_* needs a void function.
WFI_ENTITY *body(int part, double area, double volume, double x, double y, double z)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(2530, &e), 0);
    if (WFI_SOLID_VALIDATION *v = geotest::add_elements<161>(e)) *v = {area, volume, x, y, z};
    EXPECT_EQ(wfi115(part, e), 0);
    return e;
}

// A component of child, turned 90 degrees about z and moved by (10, 0, 0).
void component(int part, int child)
{
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(wfi200(630, &e), 0);
    // The first three numbers are the image of the x axis, so (1, 0, 0) turns to (0, 1, 0). The
    // transposed matrix would turn it to (0, -1, 0).
    WFI_MATRIX *m = geotest::add_elements<16>(e);
    ASSERT_NE(nullptr, m);
    *m = {{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    WFI_XYZ *o = geotest::add_elements<1>(e);
    ASSERT_NE(nullptr, o);
    *o = {10, 0, 0};
    int16_t *c = geotest::add_elements<41>(e);
    ASSERT_NE(nullptr, c);
    *c = (int16_t)child;
    ASSERT_EQ(wfi115(part, e), 0);
}

int new_part()
{
    int k = 0;
    EXPECT_EQ(wfi100(WFI_PART_FURTHER, &k), 0);
    return k;
}

TEST_F(AsmTest, PartSumsWeighTheCentroidsOfBodiesAndPlacedComponents)
{
    int child = new_part(), empty = new_part();
    body(1, 100, 1000, 0, 0, 0);
    body(1, 50, 0, 99, 99, 99); // no volume: not counted at all
    body(child, 600, 1000, 1, 0, 0);
    body(empty, 40, 0, 5, 5, 5);
    component(1, child);
    // This child has area 40 but no volume, so a component of it must add neither area nor
    // centroid to the sums.
    component(1, empty);
    double x, y, z, area, volume;
    sum_solid_validation_values(1, &x, &y, &z, &area, &volume);
    // The child's centroid (1, 0, 0) turned to (0, 1, 0) and moved to (10, 1, 0); equal volumes.
    EXPECT_DOUBLE_EQ(2000, volume);
    // 100 + 600; the areas 50 and 40 stay out. Weighted by volume, x is (0 * 1000 + 10 * 1000) /
    // 2000 = 5 and y is 1 * 1000 / 2000 = 0.5.
    EXPECT_DOUBLE_EQ(700, area);
    EXPECT_DOUBLE_EQ(5, x);
    EXPECT_DOUBLE_EQ(0.5, y);
    EXPECT_DOUBLE_EQ(0, z);
}

TEST_F(AsmTest, ExportedPropertiesNameTheirPartAndSolid)
{
    stepkit::Design *d = stepkit::Design::new_design("vp_export");
    ASSERT_NE(nullptr, d);
    stepkit::Instance *product = d->create("product");
    product->set_string("id", "P1");
    stepkit::Instance *formation = d->create("product_definition_formation");
    formation->set_ref("of_product", product);
    stepkit::Instance *pd = d->create("product_definition");
    pd->set_ref("formation", formation);
    stepkit::Instance *shape = d->create("product_definition_shape");
    // P1 is set only on the product, which the shape reaches through definition, formation and
    // of_product.
    shape->set_ref("definition", pd);
    stepkit::Instance *context = d->create("representation_context");
    stepkit::Instance *solid = d->create("manifold_solid_brep");
    solid->set_string("name", "s");

    units_record(1, 1);
    WFI_ENTITY *b = body(1, 600, 1000, 1, 2, 3);
    // Units are kept between calls, so those of an earlier design have to be dropped first.
    reset_validation_units();
    // This call gets neither the context nor the product's shape; the part's call below gets both,
    // with the solid in its list, and so comes second.
    export_solid_validation_properties(b, solid);
    ItemList solids;
    solids.init();
    InstanceItem item;
    item.init(solid);
    solids.append(&item);
    export_part_validation_properties(1, shape, context, &solids);

    std::string text;
    d->write_to(text);
    // The quotes belong to the search texts: without the opening one, solid in P1 would also be
    // found inside volume of solid in P1.
    for (const char *what :
         {"'volume of P1'", "'surface area of P1'", "'centroid of P1'", "'solid in P1'",
          "'volume of solid in P1'", "'surface area of solid in P1'", "'centroid of solid in P1'",
          "'shape for validation of solid'", "'CUBIC MILLIMETRE'", "'SQUARE MILLIMETRE'"})
        EXPECT_EQ(asmtest::occurrences(text, what), 1) << what << "\n" << text;
    EXPECT_EQ(asmtest::occurrences(text, "'geometric_validation_property'"), 6) << text;
    // The solid stays in its validation shape only; the measures got their units and context.
    int holding = 0;
    for (stepkit::Instance *r : d->instances_of("representation"))
        if (r->aggregate("items").contains(solid)) ++holding;
    EXPECT_EQ(holding, 1);
    for (stepkit::Instance *m : d->instances_of("measure_representation_item"))
        EXPECT_TRUE(m->is_set("unit_component"));
    for (stepkit::Instance *r : d->instances_of("representation", false))
        EXPECT_EQ(context, r->ref("context_of_items"));
    stepkit::Design::destroy(d);
}

TEST_F(AsmTest, InchPartsShareOneSetOfUnits)
{
    stepkit::Design *d = stepkit::Design::new_design("vp_inch");
    int other = new_part();
    units_record(1, 2);
    units_record(other, 2);
    reset_validation_units();
    stepkit::Instance *v1 = nullptr, *a1 = nullptr, *v2 = nullptr, *a2 = nullptr;
    // The parts differ but their unit code is the same, so the second call must hand back the
    // first call's instances.
    make_validation_units(1, &v1, &a1);
    make_validation_units(other, &v2, &a2);
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(a1, a2);
    EXPECT_NE(v1, a1);
    int inches = 0;
    for (stepkit::Instance *u : d->instances_of("conversion_based_unit")) {
        ++inches;
        EXPECT_STREQ("INCH", u->string("name"));
    }
    EXPECT_EQ(inches, 1);
    std::string text;
    d->write_to(text);
    EXPECT_EQ(asmtest::occurrences(text, "'CUBIC INCH'"), 1);
    EXPECT_EQ(asmtest::occurrences(text, "'SQUARE INCH'"), 1);
    // A new export makes its own.
    reset_validation_units();
    stepkit::Design *next = stepkit::Design::new_design("vp_next");
    stepkit::Instance *v3 = nullptr;
    // The first design is still alive, so v1 cannot share its address with a new instance and the
    // comparison below means something. The area unit is not wanted here, hence the null.
    make_validation_units(1, &v3, nullptr);
    EXPECT_NE(v1, v3);
    EXPECT_EQ(next, v3->design());
    stepkit::Design::destroy(next);
    stepkit::Design::destroy(d);
}

} // namespace
