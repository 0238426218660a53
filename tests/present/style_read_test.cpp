// The style readers of an import: colours, curve fonts by name and by pattern count, curve
// widths in millimetres as width codes, and surface styles with their grid counts.
#include "asm_support.h"
#include "pd_styles.h"

namespace {

using asmtest::AsmTest;
using StyleRead = AsmTest;

TEST_F(StyleRead, CurveWidthsBecomeWidthCodesByTheirPoints)
{
    ASSERT_TRUE(read_text(
        asmtest::p21("#1=CURVE_STYLE('',$,POSITIVE_LENGTH_MEASURE(0.7055555555555555),$);\n"
                     "#2=CURVE_STYLE('',$,POSITIVE_LENGTH_MEASURE(0.2),$);\n"
                     "#3=CURVE_STYLE('',$,POSITIVE_LENGTH_MEASURE(0.35277777777777775),$);\n"
                     "#4=CURVE_STYLE('',$,$,$);\n"
                     "#5=CURVE_STYLE('',$,POSITIVE_LENGTH_MEASURE(0.6),$);\n")));
    // One point is 25.4 / 72 = 0.3528 mm. So #1 is 2 points and gets code 1, #3 is exactly 1 point
    // and gets 0, #2 is about 0.57 points and gets 2, and #5 is about 1.7 points and gets 1. The
    // codes do not rise with the width: 2 is the thinnest. An unset width, #4, reads as 0, like
    // one point.
    const struct {
        uint32_t id;
        int code;
    } cases[] = {{1, 1}, {2, 2}, {3, 0}, {4, 0}, {5, 1}};
    for (const auto &c : cases) {
        // Starts from a value that is no width code, so the 0 expected for #4 must have been
        // written by the reader.
        int code = -1;
        import_curve_width(inst(c.id)->find("curve_width"), &code);
        EXPECT_EQ(c.code, code) << "#" << c.id;
    }
}

TEST_F(StyleRead, CurveFontsByNameAndByPatternCount)
{
    ASSERT_TRUE(
        read_text(asmtest::p21("#1=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n"
                               "#2=DRAUGHTING_PRE_DEFINED_CURVE_FONT('chain');\n"
                               "#3=DRAUGHTING_PRE_DEFINED_CURVE_FONT('chain double dash');\n"
                               "#4=DRAUGHTING_PRE_DEFINED_CURVE_FONT('dashed');\n"
                               "#5=DRAUGHTING_PRE_DEFINED_CURVE_FONT('dotted');\n"
                               "#6=DRAUGHTING_PRE_DEFINED_CURVE_FONT('wavy');\n"
                               "#10=CURVE_STYLE_FONT_PATTERN(2.,0.);\n"
                               "#11=CURVE_STYLE_FONT_PATTERN(2.,1.);\n"
                               "#20=CURVE_STYLE_FONT('none',());\n"
                               "#21=CURVE_STYLE_FONT('solid',(#10));\n"
                               "#22=CURVE_STYLE_FONT('dash',(#11));\n"
                               "#23=CURVE_STYLE_FONT('two',(#10,#11));\n"
                               "#24=CURVE_STYLE_FONT('three',(#10,#11,#10));\n")));
    // Instances 1 to 6 are looked up by name, 20 to 24 by their list of patterns. No pattern gives
    // 1, two give 4 and three give 3. A single pattern depends on its gap: #10 has a gap of 0 and
    // counts as solid, code 1, while #11 has a gap of 1 and counts as dashed, code 2.
    const struct {
        uint32_t id;
        int code;
    } cases[] = {{1, 1},  {2, 4},  {3, 3},  {4, 2},  {5, 5}, {6, 7},
                 {20, 1}, {21, 1}, {22, 2}, {23, 4}, {24, 3}};
    for (const auto &c : cases) {
        int code = 7; // an unknown name leaves the code as it was
        import_curve_font(inst(c.id), &code);
        EXPECT_EQ(c.code, code) << "#" << c.id;
    }
}

TEST_F(StyleRead, ColoursByPaletteNameOrValuesAndGreenOtherwise)
{
    ASSERT_TRUE(read_text(asmtest::p21("#1=DRAUGHTING_PRE_DEFINED_COLOUR('magenta');\n"
                                       "#2=DRAUGHTING_PRE_DEFINED_COLOUR('orange');\n"
                                       "#3=COLOUR_RGB('teal',0.1,0.5,0.5);\n"
                                       "#4=CARTESIAN_POINT('',(0.,0.,0.));\n")));
    // A name outside the palette, such as 'orange', falls back to green but is still kept as the
    // colour's name. An instance that is no colour at all, the point #4, also gives green, but
    // without a name.
    const struct {
        uint32_t id;
        double rgb[3];
        const char *name;
    } cases[] = {{1, {1, 0, 1}, "magenta"},
                 {2, {0, 1, 0}, "orange"},
                 {3, {0.1, 0.5, 0.5}, "teal"},
                 {4, {0, 1, 0}, nullptr}};
    for (const auto &c : cases) {
        // A fresh, zeroed colour for each case keeps the name of the case before from showing up
        // in the last one.
        WFI_COLOUR out{};
        import_colour(inst(c.id), &out);
        EXPECT_EQ(c.rgb[0], out.red) << "#" << c.id;
        EXPECT_EQ(c.rgb[1], out.green) << "#" << c.id;
        EXPECT_EQ(c.rgb[2], out.blue) << "#" << c.id;
        if (c.name)
            EXPECT_STREQ(c.name, out.name) << "#" << c.id;
        else
            EXPECT_EQ(out.name, nullptr);
    }
}

TEST_F(StyleRead, SurfaceStyleReadsLinesThenBoundariesThenFills)
{
    // The two curve styles are red and the fill is blue, so the final colour tells which was read
    // last. The boundary style #5 is 1 mm wide and the parameter line style #4 0.1 mm, so the two
    // width codes cannot be mixed up unnoticed either.
    ASSERT_TRUE(read_text(asmtest::p21(
        "#1=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n"
        "#2=DRAUGHTING_PRE_DEFINED_COLOUR('blue');\n"
        "#3=DRAUGHTING_PRE_DEFINED_CURVE_FONT('dashed');\n"
        "#4=CURVE_STYLE('',#3,POSITIVE_LENGTH_MEASURE(0.1),#1);\n"
        "#5=CURVE_STYLE('',$,POSITIVE_LENGTH_MEASURE(1.),#1);\n"
        "#6=SURFACE_STYLE_PARAMETER_LINE(#4,(U_DIRECTION_COUNT(4),V_DIRECTION_COUNT(7)));\n"
        "#7=SURFACE_STYLE_BOUNDARY(#5);\n"
        "#8=FILL_AREA_STYLE_COLOUR('',#2);\n"
        "#9=FILL_AREA_STYLE('',(#8));\n"
        "#10=SURFACE_STYLE_FILL_AREA(#9);\n"
        // The fill comes first in the list but is read last.
        "#11=SURFACE_SIDE_STYLE('',(#10,#7,#6));\n"
        "#12=SURFACE_STYLE_USAGE(.BOTH.,#11);\n")));
    WFI_COLOUR colour{};
    // The widths start at -1 because 0 is a valid width code.
    int bw = -1, bf = 0, lw = -1, lf = 0, u = 0, v = 0;
    import_surface_style(inst(12), &colour, &bw, &bf, &lw, &lf, &u, &v);
    // Lines, boundaries and fills all write to this one colour, and the last writer wins. Blue
    // without red therefore proves that the fill came after both curve styles, although it stands
    // first in the list.
    EXPECT_EQ(colour.red, 0.0);
    EXPECT_EQ(colour.blue, 1.0);
    EXPECT_EQ(bw, 1);
    EXPECT_EQ(lw, 2);
    EXPECT_EQ(lf, 2);
    EXPECT_EQ(u, 4);
    EXPECT_EQ(v, 7);
}

} // namespace
