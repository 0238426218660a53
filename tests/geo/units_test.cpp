// Units and uncertainty of representation contexts, and the units written on export.
#include <math.h>
#include <string.h>

#include "geo_support.h"

using namespace geotest;
using stepkit::Instance;

namespace {

class Units : public GeoTest {};

// The byte in e's type 23 element, or 0 when there is none. The tests expect 1 for millimetres and
// 2 for inches, so 0 matches neither.
uint8_t units_code(WFI_ENTITY *e)
{
    uint8_t *c = nullptr;
    EXPECT_EQ(wfi_element<23>(e, 1, &c), 0);
    return c ? *c : 0;
}

TEST_F(Units, ContextsGiveLengthAndAngleUnits)
{
    read("units.stp");
    struct Case {
        uint32_t context;
        int length_code;
        // Multiplies a file length into the unit of length_code: a foot is 12 inches, a metre 1000
        // millimetres. The angle factor leads to radians in the same way.
        double factor;
        int angle_code;
        double angle_factor;
    } cases[] = {
        {8, 2, 1.0, 1, 1.0},         // inch of 25.4 milli metre
        {30, 1, 1000.0, 1, 1.0},     // metre
        {31, 1, 10.0, 1, 1.0},       // centi metre
        {32, 2, 12.0, 1, 1.0},       // foot of 0.3048 metre
        {33, 2, 12.0, 1, 1.0},       // foot of 12 inches
        {34, 1, 1.0, 1, 1.0},        // "MILLIMETRE" whatever its factor
        {35, 1, 1.0, 2, M_PI / 180}, // degree
        {36, 1, 1.0, 2, M_PI / 200}, // grad, from its conversion value
        {44, 1, 1.0, 1, 1.0},        // an SI length unit that is not a metre
    };
    // The contexts are mapped one after another in a single design, so each row also shows that
    // nothing stays from the row before: after the grad of 36, context 44 must give an angle
    // factor of 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        WFI_ENTITY *e = map(c.context);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(type_of(e), WFI_TYPE_PART_UNITS);
        EXPECT_EQ(part_of(e), WFI_PART_MAIN);
        // The code is held both in the record and in the state behind the get_ functions, and the
        // two must agree.
        EXPECT_EQ(c.length_code, units_code(e));
        EXPECT_EQ(c.length_code, get_length_unit_code());
        EXPECT_NEAR(c.factor, get_length_factor(), 1e-12 * c.factor);
        EXPECT_EQ(c.angle_code, get_angle_unit_code());
        EXPECT_NEAR(c.angle_factor, get_angle_factor(), 1e-15);
        EXPECT_TRUE(inst(c.context)->visited());
    }
}

TEST_F(Units, InchContextCarriesHalfItsUncertaintyInMetres)
{
    read("units.stp");
    ASSERT_NE(nullptr, map(8));
    EXPECT_EQ(context_has_uncertainty(), 1);
    // 0.001 inch is 2.54e-5 m, and half of that, 1.27e-5 m, is kept.
    EXPECT_NEAR(0.001 * 0.0254 / 2, get_model_uncertainty(), 1e-18);
    EXPECT_TRUE(inst(7)->visited());
    EXPECT_EQ(is_length_uncertainty(inst(7)), 1);
    EXPECT_EQ(is_length_uncertainty(inst(42)), 0);
    // This function gives the whole value, 0.001 mm = 1e-6 m; the halving belongs to the mapping
    // of the context.
    EXPECT_NEAR(0.001 * 0.001, uncertainty_in_metres(inst(41)), 1e-18);
    EXPECT_EQ(log(), ""); // nothing to default
}

TEST_F(Units, UncertaintyHasAFloorAndDoesNotCarryOver)
{
    read("units.stp");
    map(40);
    EXPECT_NEAR(5e-7, get_model_uncertainty(), 1e-20);
    map(38);
    EXPECT_DOUBLE_EQ(1e-8, get_model_uncertainty());
    // Context 40 is mapped again before 43 because 38 leaves the floor value of 1e-8, which is
    // also the default. Straight after 38, a value carried over could not be told from a fresh
    // one.
    map(40);
    map(43); // an angle uncertainty only: no length uncertainty, nothing kept from before
    EXPECT_EQ(context_has_uncertainty(), 0);
    EXPECT_DOUBLE_EQ(1e-8, get_model_uncertainty());
}

TEST_F(Units, ContextWithoutUnitsDefaultsAndKeepsNothingOfTheLastOne)
{
    read("units.stp");
    // Metre and degree come first so that a leftover factor of 1000 or pi / 180 would show in the
    // defaults checked below.
    map(30); // metre
    map(35); // degree
    log();
    WFI_ENTITY *e = map(37);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(units_code(e), 1);
    EXPECT_DOUBLE_EQ(1.0, get_length_factor());
    EXPECT_EQ(get_angle_unit_code(), 1);
    EXPECT_DOUBLE_EQ(1.0, get_angle_factor());
    std::string text = log();
    EXPECT_NE(std::string::npos, text.find("Defaulting to millimeter length units.")) << text;
    EXPECT_NE(std::string::npos, text.find("Defaulting to radian angle units.")) << text;
    // An SI length unit other than the metre is not used either, and falls back to millimetres
    // with the same message.
    map(44);
    EXPECT_NE(std::string::npos, log().find("Defaulting to millimeter length units."));
}

TEST_F(Units, ExportWritesInchMillimetreAndUncertaintyFromTheBodies)
{
    new_design();
    set_option("ANG_UNITS", "Degrees");
    WFI_ENTITY *units = nullptr;
    geo_links_use_own(true, WFI_PART_EXPORT);
    ASSERT_EQ(map_part_units(&units, 2), 0);
    // Two bodies: one without solid information, one with a tolerance of 1e-6 m.
    WFI_ENTITY *b1 = nullptr, *b2 = nullptr;
    ASSERT_EQ(wfi200(WFI_TYPE_BREP_BODY, &b1), 0);
    ASSERT_EQ(wfi115(WFI_PART_EXPORT, b1), 0);
    ASSERT_EQ(wfi200(WFI_TYPE_BREP_BODY, &b2), 0);
    WFI_SOLID_INFO *info = add_elements<128>(b2);
    ASSERT_NE(nullptr, info);
    info->max_tolerance = 1e-6;
    ASSERT_EQ(wfi115(WFI_PART_EXPORT, b2), 0);
    // Twice the largest tolerance, 2 x 1e-6 m, which mirrors the halving on import. The body
    // without solid information does not change the result.
    EXPECT_DOUBLE_EQ(2e-6, get_export_uncertainty(units));

    Instance *ctx = nullptr;
    ASSERT_EQ(export_units(units, 0, 0, nullptr, 0, &ctx), 0);
    ASSERT_NE(nullptr, ctx);
    EXPECT_EQ(ctx, get_export_context());
    EXPECT_STREQ("geometric_representation_context_and_global_uncertainty_assigned_context_and_"
                 "global_unit_assigned_context",
                 ctx->type_name());
    EXPECT_EQ(ctx->integer("coordinate_space_dimension"), 3);
    stepkit::Aggregate set = ctx->aggregate("units");
    ASSERT_EQ(set.size(), 3u);
    Instance *inch = set.ref_at(0);
    EXPECT_STREQ("conversion_based_unit_and_length_unit", inch->type_name());
    EXPECT_STREQ("INCH", inch->string("name"));
    Instance *factor = inch->ref("conversion_factor");
    EXPECT_DOUBLE_EQ(25.4, factor->find("value_component")->typed_value()->as_real());
    EXPECT_STREQ("length_unit_and_si_unit", factor->ref("unit_component")->type_name());
    EXPECT_STREQ("milli", factor->ref("unit_component")->enum_value("prefix"));
    EXPECT_STREQ("DEGREE", set.ref_at(1)->string("name"));
    EXPECT_STREQ("si_unit_and_solid_angle_unit", set.ref_at(2)->type_name());
    Instance *m = ctx->aggregate("uncertainty").ref_at(0);
    EXPECT_STREQ("DISTANCE_ACCURACY_VALUE", m->string("name"));
    // The uncertainty is given in the same inch instance that the context lists, so 2e-6 m is
    // written as 0.002 mm / 25.4, about 7.87e-5.
    EXPECT_EQ(inch, m->ref("unit_component"));
    EXPECT_NEAR(0.002 * 0.03937007874015748, m->find("value_component")->typed_value()->as_real(),
                1e-15);

    // A second export in the same design reuses the units.
    Instance *again = nullptr;
    ASSERT_EQ(export_units(units, 0, 0, nullptr, 0, &again), 0);
    EXPECT_EQ(inch, again->aggregate("units").ref_at(0));

    // What is written reads back as the same units.
    std::string text;
    design_->write_to(text);
    stepkit::Design *back =
        stepkit::Design::read_buffer(text.data(), text.size(), "units_back.stp");
    ASSERT_NE(nullptr, back);
    back->begin_traversal();
    // The reset makes the checks below depend on the context read back, not on unit state set
    // earlier in the test.
    reset_unit_state();
    WFI_ENTITY *rec = nullptr;
    // The context is looked up by the id it had in the written design, so ids must survive writing
    // and reading.
    ASSERT_EQ(map_representation_context(back->find(ctx->id()), nullptr, &rec), 0);
    EXPECT_EQ(get_length_unit_code(), 2);
    EXPECT_NEAR(1.0, get_length_factor(), 1e-9);
    EXPECT_EQ(get_angle_unit_code(), 2);
    stepkit::Design::destroy(back);
}

TEST_F(Units, ExportUncertaintyIsCapped)
{
    new_design();
    geo_links_use_own(true, WFI_PART_EXPORT);
    WFI_ENTITY *units = nullptr, *body = nullptr;
    ASSERT_EQ(map_part_units(&units, 1), 0);
    ASSERT_EQ(wfi200(WFI_TYPE_BREP_BODY, &body), 0);
    WFI_SOLID_INFO *info = add_elements<128>(body);
    ASSERT_NE(nullptr, info);
    info->max_tolerance = 1e-3;
    ASSERT_EQ(wfi115(WFI_PART_EXPORT, body), 0);
    Instance *ctx = nullptr;
    ASSERT_EQ(export_units(units, 0, 0, nullptr, 0, &ctx), 0);
    Instance *m = ctx->aggregate("uncertainty").ref_at(0);
    // Twice 1e-3 m would be 2 mm; the cap holds the written value at 0.1 mm.
    EXPECT_NEAR(0.1, m->find("value_component")->typed_value()->as_real(), 1e-12);
    stepkit::Aggregate set = ctx->aggregate("units");
    // For millimetres the length unit is a plain SI unit, without the conversion factor that an
    // inch needs.
    EXPECT_STREQ("length_unit_and_si_unit", set.ref_at(0)->type_name());
    EXPECT_STREQ("radian", set.ref_at(1)->enum_value("name")); // ANG_UNITS not "Degrees"
}

} // namespace
