// Validation properties of a part read on import and handed on as part attributes.
#include <stdio.h>

#include "asm_support.h"

namespace {

using asmtest::AsmTest;

// One product; its shape carries the given validation items. unit: the context's length unit.
std::string part_with(const std::string &properties, const std::string &unit = "#90")
{
    // The unit argument replaces only the length unit of context #93. Derived units built on #90
    // stay in millimetres, so with #96, an inch of 25.4 times #90, the file has inch lengths but
    // millimetre areas and volumes.
    return std::string(asmtest::kProduct) +
           "#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
           "#91=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
           "#92=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
           "#94=DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n"
           "#95=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#90);\n"
           "#96=(CONVERSION_BASED_UNIT('INCH',#95)LENGTH_UNIT()NAMED_UNIT(#94));\n"
           "#93=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((" +
           unit +
           ",#91,#92))"
           "REPRESENTATION_CONTEXT('ctx','3D'));\n"
           "#20=CARTESIAN_POINT('o',(0.,0.,0.));\n"
           "#21=GEOMETRIC_CURVE_SET('s',(#20));\n"
           "#22=SHAPE_REPRESENTATION('shape',(#21),#93);\n"
           "#23=SHAPE_DEFINITION_REPRESENTATION(#10,#22);\n" +
           properties;
}

// A measure of value in the millimetre unit raised to exponent, as a validation property.
std::string measure(int id, const char *kind, double value, int exponent)
{
    // Takes the six ids from id to id + 5: 40 fills #40 to #45 and 50 fills #50 to #55, clear of
    // the centroid's #70 to #73 and the units from #90 on. The property hangs on #10, the shape
    // that part_with ties to #22.
    char text[800];
    snprintf(
        text, sizeof text,
        "#%d=DERIVED_UNIT_ELEMENT(#90,%d.);\n#%d=DERIVED_UNIT((#%d));\n"
        "#%d=MEASURE_REPRESENTATION_ITEM('m',%s(%g),#%d);\n#%d=REPRESENTATION('v',(#%d),#93);\n"
        "#%d=PROPERTY_DEFINITION('geometric_validation_property','',#10);\n"
        "#%d=PROPERTY_DEFINITION_REPRESENTATION(#%d,#%d);\n",
        id, exponent, id + 1, id, id + 2, kind, value, id + 1, id + 3, id + 2, id + 4, id + 5,
        id + 4, id + 3);
    return text;
}

// The point has no unit of its own; its coordinates are in the length unit of context #93.
const char *const kCentroid =
    "#70=CARTESIAN_POINT('c',(1.,2.,3.));\n#71=REPRESENTATION('c',(#70),#93);\n"
    "#72=PROPERTY_DEFINITION('geometric_validation_property','',#10);\n"
    "#73=PROPERTY_DEFINITION_REPRESENTATION(#72,#71);\n";

using Attributes = std::vector<std::pair<std::string, std::string>>;

TEST_F(AsmTest, PartValidationValuesBecomePartAttributes)
{
    struct {
        const char *schema;
        const char *unit;
        // The pairs are compared in order: area, volume, centroid, although the text gives the
        // volume before the area.
        Attributes expected;
    } cases[] = {
        {"'CONFIG_CONTROL_DESIGN','GEOMETRIC_VALIDATION_PROPERTIES_MIM'",
         "#90",
         {{"dea_area", "6.000000e+02"},
          {"dea_volume", "1.000000e+03"},
          {"dea_cofgx", "1.000000e+00"},
          {"dea_cofgy", "2.000000e+00"},
          {"dea_cofgz", "3.000000e+00"}}},
        {"'AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'",
         "#90",
         {{"dea_area", "6.000000e+02"},
          {"dea_volume", "1.000000e+03"},
          {"dea_cofgx", "1.000000e+00"},
          {"dea_cofgy", "2.000000e+00"},
          {"dea_cofgz", "3.000000e+00"}}},
        // An inch part: 600 mm2 and 1000 mm3 in square and cubic inches; the centroid is in the
        // file's (inch) lengths.
        {"'CONFIG_CONTROL_DESIGN'",
         "#96",
         {{"dea_area", "9.300019e-01"},
          {"dea_volume", "6.102374e-02"},
          {"dea_cofgx", "1.000000e+00"},
          {"dea_cofgy", "2.000000e+00"},
          {"dea_cofgz", "3.000000e+00"}}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.schema);
        SCOPED_TRACE(c.unit);
        // The checks read the head of part_file_list, so each case has to start without the part
        // of the case before.
        fresh_pair();
        std::string props = measure(40, "VOLUME_MEASURE", 1000, 3) +
                            measure(50, "AREA_MEASURE", 600, 2) + kCentroid;
        ASSERT_TRUE(read_text(asmtest::p21(part_with(props, c.unit), c.schema)));
        run_passes();
        PartFile *f = static_cast<PartFile *>(part_file_list->head);
        ASSERT_NE(nullptr, f);
        // The PartFile keeps millimetre values even for the inch case. Only the attributes are
        // converted: 600 / 25.4^2 = 0.9300019 and 1000 / 25.4^3 = 0.06102374, while the centroid,
        // already in inches, goes out unchanged.
        EXPECT_DOUBLE_EQ(1000.0, f->volume);
        EXPECT_DOUBLE_EQ(600.0, f->area);
        EXPECT_EQ(c.expected, attributes(2));
    }
}

TEST_F(AsmTest, CentroidAloneGivesNoAttributes)
{
    ASSERT_TRUE(read_text(asmtest::p21(part_with(kCentroid))));
    run_passes();
    PartFile *f = static_cast<PartFile *>(part_file_list->head);
    // The centroid has been read, so the empty list below comes from the handing on: without a
    // volume or an area, the coordinates are not written either.
    EXPECT_DOUBLE_EQ(2.0, f->centroid_y);
    EXPECT_TRUE(attributes(2).empty());
}

TEST_F(AsmTest, ValidationOfAnotherShapeIsNotThisPartsOwn)
{
    // The property's definition is a shape of another product definition: skipped.
    std::string other =
        "#80=PRODUCT_DEFINITION('q','',#5,#7);\n#81=PRODUCT_DEFINITION_SHAPE('','',#80);\n"
        "#82=DERIVED_UNIT_ELEMENT(#90,3.);\n#83=DERIVED_UNIT((#82));\n"
        "#84=MEASURE_REPRESENTATION_ITEM('m',VOLUME_MEASURE(5.),#83);\n#85=REPRESENTATION('v',(#84)"
        ",#93);\n"
        "#86=PROPERTY_DEFINITION('geometric_validation_property','',#81);\n"
        "#87=PROPERTY_DEFINITION_REPRESENTATION(#86,#85);\n";
    // The chain from #82 to #87 is what measure(82, "VOLUME_MEASURE", 5, 3) would write, except
    // that the property points to #81 instead of #10. That reference alone decides that the 5 is
    // not taken.
    ASSERT_TRUE(read_text(asmtest::p21(part_with(other))));
    run_passes();
    PartFile *f = static_cast<PartFile *>(part_file_list->head);
    EXPECT_EQ(f->volume, 0.0);
}

} // namespace
