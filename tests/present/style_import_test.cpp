// The look of imported items: body and face colours from (over-riding) styled items, and the
// colour, width, font, layer, blanking and grid counts import_item_style puts on a record.
#include "asm_support.h"
#include "pd_layers.h"
#include "pd_present.h"
#include "pd_styles.h"
#include "ps_structure.h"

namespace {

using asmtest::AsmTest;
using StyleImport = AsmTest;

// Makes a bare record of the given type and moves it into part 2, the part the import tests work
// in. Failures are only expectations, because gtest's fatal assertions need a void function, so a
// null record could still reach the caller.
WFI_ENTITY *record_of(int type)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(type, &e), 0);
    EXPECT_EQ(wfi115(2, e), 0);
    return e;
}

// Gives the first colour element, or null when the record has none. Callers therefore check the
// count or the pointer before they read a component.
WFI_COLOUR *colour_of(WFI_ENTITY *e)
{
    WFI_COLOUR *c = nullptr;
    return wfi_element<1002>(e, 1, &c) == 0 ? c : nullptr;
}

// A failing count query is read as zero, so "no colour" and "could not ask" look the same to a
// test.
int colour_count(WFI_ENTITY *e)
{
    int n = 0;
    return wfi305(e, WFI_DESC(1002), &n) == 0 ? n : 0;
}

// A face styled yellow by its body's styled item, over-ridden red; a face whose over-riding is
// on the negative side only; a face with a styled item of its own.
const char *const kFaces =
    "#1=DRAUGHTING_PRE_DEFINED_COLOUR('yellow');\n"
    "#2=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n"
    "#3=COLOUR_RGB('',0.25,0.5,0.75);\n"
    "#10=FILL_AREA_STYLE_COLOUR('',#2);\n#11=FILL_AREA_STYLE('',(#10));\n"
    "#12=SURFACE_STYLE_FILL_AREA(#11);\n#13=SURFACE_SIDE_STYLE('',(#12));\n"
    "#14=SURFACE_STYLE_USAGE(.BOTH.,#13);\n#15=PRESENTATION_STYLE_ASSIGNMENT((#14));\n"
    "#16=SURFACE_STYLE_USAGE(.NEGATIVE.,#13);\n#17=PRESENTATION_STYLE_ASSIGNMENT((#16));\n"
    "#20=FILL_AREA_STYLE_COLOUR('',#3);\n#21=FILL_AREA_STYLE('',(#20));\n"
    "#22=SURFACE_STYLE_FILL_AREA(#21);\n#23=SURFACE_SIDE_STYLE('',(#22));\n"
    "#24=SURFACE_STYLE_USAGE(.BOTH.,#23);\n#25=PRESENTATION_STYLE_ASSIGNMENT((#24));\n"
    "#30=PLANE('',#31);\n#31=AXIS2_PLACEMENT_3D('',#32,$,$);\n#32=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#40=FACE_SURFACE('red',(),#30,.T.);\n"
    "#41=FACE_SURFACE('negative',(),#30,.T.);\n"
    "#42=FACE_SURFACE('own',(),#30,.T.);\n"
    "#43=FACE_SURFACE('plain',(),#30,.T.);\n"
    "#50=STYLED_ITEM('',(#25),#30);\n"
    "#51=OVER_RIDING_STYLED_ITEM('',(#15),#40,#50);\n"
    "#52=OVER_RIDING_STYLED_ITEM('',(#17),#41,#50);\n"
    "#53=STYLED_ITEM('',(#25),#42);\n"
    "#54=STYLED_ITEM('',(#15),#42);\n";

// Every face lies on the same plane, #30, which has a styled item of its own, #50. Face 43 shows
// that the plane's colour does not reach a face that has no style itself.
TEST_F(StyleImport, FacesTakeTheColourOfTheirOwnStyles)
{
    ASSERT_TRUE(read_text(asmtest::p21(kFaces)));
    // Face 40 takes red through #51, #15 and #14, whose side is BOTH. Face 41 is styled only on
    // the NEGATIVE side and ends with no colour, not with the one from the over-ridden item. Face
    // 42 has two styled items, #53 with the RGB colour and #54 with red: the later one wins, and
    // the count of 1 shows that it replaces the first colour instead of adding a second.
    const struct {
        uint32_t id;
        int count;
        double rgb[3];
    } cases[] = {{40, 1, {1, 0, 0}}, {41, 0, {}}, {42, 1, {1, 0, 0}}, {43, 0, {}}};
    for (const auto &c : cases) {
        WFI_ENTITY *surface = record_of(2960);
        import_styled_items(inst(c.id), surface);
        ASSERT_EQ(c.count, colour_count(surface)) << "#" << c.id;
        // Without a colour element colour_of returns null, so the comparisons below must be
        // skipped.
        if (!c.count) continue;
        WFI_COLOUR *rgb = colour_of(surface);
        EXPECT_EQ(c.rgb[0], rgb->red) << "#" << c.id;
        EXPECT_EQ(c.rgb[1], rgb->green) << "#" << c.id;
        EXPECT_EQ(c.rgb[2], rgb->blue) << "#" << c.id;
    }
}

TEST_F(StyleImport, AMissingFillColourIsToldOnceAndReadsNoColour)
{
    // Both faces reach the same FILL_AREA_STYLE_COLOUR, #10, whose colour is unset. The message
    // belongs to that shared style, so a second face must not repeat it.
    ASSERT_TRUE(read_text(
        asmtest::p21("#10=FILL_AREA_STYLE_COLOUR('',$);\n#11=FILL_AREA_STYLE('',(#10));\n"
                     "#12=SURFACE_STYLE_FILL_AREA(#11);\n#13=SURFACE_SIDE_STYLE('',(#12));\n"
                     "#14=SURFACE_STYLE_USAGE(.BOTH.,#13);\n"
                     "#15=PRESENTATION_STYLE_ASSIGNMENT((#14));\n"
                     "#30=PLANE('',#31);\n#31=AXIS2_PLACEMENT_3D('',#32,$,$);\n"
                     "#32=CARTESIAN_POINT('',(0.,0.,0.));\n"
                     "#40=FACE_SURFACE('a',(),#30,.T.);\n#41=FACE_SURFACE('b',(),#30,.T.);\n"
                     "#50=STYLED_ITEM('',(#15),#40);\n#51=STYLED_ITEM('',(#15),#41);\n")));
    // The text read here is dropped, so that the later read is about the imports below and not
    // about reading the file.
    log();
    for (uint32_t id : {40u, 41u}) {
        WFI_ENTITY *surface = record_of(2960);
        import_styled_items(inst(id), surface);
        EXPECT_EQ(colour_count(surface), 0);
    }
    // Imports face 40 a second time into a fresh record, so the single message must also hold when
    // the same item is repeated.
    WFI_ENTITY *again = record_of(2960);
    import_styled_items(inst(40), again);
    std::string text = log();
    size_t first = text.find("STEP file has an invalid fill_colour attribute.");
    EXPECT_NE(std::string::npos, first) << text;
    // The search resumes one character after the first hit. If there was no hit, first + 1 wraps
    // to 0 and the whole text is searched again, so only the expectation above fails.
    EXPECT_EQ(std::string::npos,
              text.find("STEP file has an invalid fill_colour attribute.", first + 1))
        << text;
}

// A solid-like surface item with a styled item on a hidden layer and blanked, a curve with a
// thick dashed style, a point, and an item with no style at all.
const char *const kItems =
    "#1=DRAUGHTING_PRE_DEFINED_COLOUR('yellow');\n"
    "#2=DRAUGHTING_PRE_DEFINED_COLOUR('blue');\n"
    "#3=DRAUGHTING_PRE_DEFINED_CURVE_FONT('dashed');\n"
    "#4=CURVE_STYLE('',#3,POSITIVE_LENGTH_MEASURE(0.02),#2);\n"
    "#5=CURVE_STYLE('',#3,POSITIVE_LENGTH_MEASURE(1.),#2);\n"
    "#6=SURFACE_STYLE_BOUNDARY(#4);\n"
    "#7=SURFACE_STYLE_PARAMETER_LINE(#5,(U_DIRECTION_COUNT(3)));\n"
    "#10=FILL_AREA_STYLE_COLOUR('',#1);\n#11=FILL_AREA_STYLE('',(#10));\n"
    "#12=SURFACE_STYLE_FILL_AREA(#11);\n#13=SURFACE_SIDE_STYLE('',(#12,#6,#7));\n"
    "#14=SURFACE_STYLE_USAGE(.BOTH.,#13);\n#15=PRESENTATION_STYLE_ASSIGNMENT((#14));\n"
    "#16=PRESENTATION_STYLE_ASSIGNMENT((#5));\n"
    "#17=POINT_STYLE('',.PLUS.,POSITIVE_LENGTH_MEASURE(3.),$);\n"
    "#18=PRESENTATION_STYLE_ASSIGNMENT((#17));\n"
    "#30=PLANE('',#31);\n#31=AXIS2_PLACEMENT_3D('',#32,$,$);\n#32=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#33=LINE('',#32,#34);\n#34=VECTOR('',#35,1.);\n#35=DIRECTION('',(1.,0.,0.));\n"
    "#36=CARTESIAN_POINT('p',(1.,1.,1.));\n#37=CARTESIAN_POINT('q',(2.,2.,2.));\n"
    "#50=STYLED_ITEM('',(#15),#30);\n"
    "#51=STYLED_ITEM('',(#16),#33);\n"
    "#52=STYLED_ITEM('',(#18),#36);\n"
    "#53=STYLED_ITEM('',(#18),#36);\n"
    "#60=PRESENTATION_LAYER_ASSIGNMENT('4','',(#50));\n"
    "#61=PRESENTATION_LAYER_ASSIGNMENT('9','',(#33));\n"
    "#62=INVISIBILITY((#60,#50));\n";

TEST_F(StyleImport, ItemsTakeColourWidthFontLayerAndBlanking)
{
    ASSERT_TRUE(read_text(asmtest::p21(kItems)));
    // These three calls come before any item is styled: the layer and blanking checks below rely
    // on what they gather from #60, #61 and #62, which the items themselves do not refer to.
    set_current_part(2, nullptr);
    renumber_presentation_layers();
    import_layers_and_visibility();

    WFI_ENTITY *surface = record_of(2960);
    EXPECT_EQ(import_item_style(inst(30), surface), 0);
    WFI_DISPLAY_WORD d = wfi_unpack_display(pd_display_word(surface));
    // Layer 4 is assigned to the styled item #50, not to the plane, so the import has to go from
    // the plane to its styled item to find it. The blanking comes from #62, which lists both that
    // layer and #50.
    EXPECT_EQ(d.layer, 4);
    EXPECT_EQ(d.width, 2); // the boundary's thin width before the parameter lines' thick one
    EXPECT_EQ(d.font, 2);
    EXPECT_EQ(d.blanked, 1);
    EXPECT_EQ(d.colour, 0); // left to the builder, which picks it from the colour element
    WFI_COLOUR *c = colour_of(surface);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(c->red, 1.0);
    EXPECT_EQ(c->green, 1.0);
    EXPECT_EQ(c->blue, 0.0);
    WFI_GRID_COUNTS *grid = nullptr;
    ASSERT_EQ(wfi_element<25>(surface, 1, &grid), 0);
    EXPECT_EQ(grid->u, 3);
    // The parameter line style gives only U_DIRECTION_COUNT(3), so the count in v stays 0.
    EXPECT_EQ(grid->v, 0);

    WFI_ENTITY *curve = record_of(2630);
    EXPECT_EQ(import_item_style(inst(33), curve), 0);
    d = wfi_unpack_display(pd_display_word(curve));
    // Here the layer assignment #61 names the line itself, the other way an item can get its
    // layer. Its style #5 is 1 mm wide, hence width code 1 where the plane's 0.02 mm boundary gave
    // 2.
    EXPECT_EQ(d.layer, 9);
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.font, 2);
    EXPECT_EQ(d.blanked, 0);
    EXPECT_EQ(colour_of(curve)->blue, 1.0);
    // A curve style has no grid counts, so the lookup of element 25 has to fail.
    EXPECT_NE(0, wfi_element<25>(curve, 1, &grid));

    // The point's marker colour is missing: told once for both points' styles.
    log();
    WFI_ENTITY *point = record_of(2620);
    EXPECT_EQ(import_item_style(inst(36), point), 0);
    WFI_ENTITY *point2 = record_of(2620);
    EXPECT_EQ(import_item_style(inst(36), point2), 0);
    std::string text = log();
    size_t first = text.find("Invalid point_style entity reference to marker colour attribute.");
    EXPECT_NE(std::string::npos, first) << text;
    // The shorter text is enough to catch any second message of this kind, whatever its ending.
    EXPECT_EQ(std::string::npos, text.find("Invalid point_style entity reference", first + 1))
        << text;

    // No style at all: the default colour, nothing else changed.
    WFI_ENTITY *plain = record_of(2620);
    // Presets a display word that is not zero, so that the check after the import can tell an
    // untouched word from a cleared one.
    ASSERT_EQ(wfi246(plain, 0, 0, 0x0503), 0);
    EXPECT_EQ(import_item_style(inst(37), plain), 0);
    EXPECT_EQ(pd_display_word(plain), 0x0503);
    c = colour_of(plain);
    ASSERT_NE(nullptr, c);
    // The colour element is added even when the item has no style, so the caller can count on
    // finding one.
    EXPECT_EQ(c->red, 0.2784314);
    EXPECT_EQ(c->green, 0.6117647);
    EXPECT_EQ(c->blue, 0.1372549);

    // An instance that is not a representation item, here the INVISIBILITY #62, is refused with
    // the same status as a null one.
    EXPECT_EQ(import_item_style(inst(62), plain), -21);
    EXPECT_EQ(import_item_style(nullptr, plain), -21);
}

} // namespace
