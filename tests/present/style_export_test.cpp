// Styles of exported items: colours from the exported part's colour table, shared pre-defined
// colours, curve fonts and widths, styled items with their layer assignments and invisibility,
// and over-riding styles for faces whose colour is not the body's.
#include <string.h>

#include "export_support.h"
#include "opt_flags.h"
#include "pd_layers.h"
#include "pd_present.h"
#include "pd_styles.h"
#include "ps_structure.h"
#include "wfi_types.h"

namespace {

using exporttest::ExportTest;

// Exports colours, curve styles and item styles and checks the presentation instances this creates
// in the output design. SetUp empties the colour and style caches, which are not part of the
// fixture, so that no test meets instances cached by an earlier one; it then makes the
// representation that collects styled items and the colour table record. Tests fill the table with
// table_colour, pass records from styled_record to the export calls and gather the results with
// all. Two tests also read exported styles back through the import functions.
class StyleExport : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before main_ is used.
        if (HasFatalFailure()) return;
        clear_colour_cache();
        clear_style_cache();
        new_styled_representation(nullptr, &main_->presentation_items);
        table_ = record(WFI_TYPE_COLOUR_TABLE);
    }
    // Colour n of the colour table, with its name.
    void table_colour(int n, double r, double g, double b, const char *text)
    {
        int have = 0;
        wfi305(table_, WFI_DESC(32), &have);
        // The table grows only when n lies past its end: with 3 colours present and n = 7, four
        // elements are added. Colours and names are parallel lists, so both must grow by the same
        // number.
        if (have < n) {
            ASSERT_EQ(wfi300(table_, WFI_DESC(32), n - have), 0);
            ASSERT_EQ(wfi300(table_, WFI_DESC(30), n - have), 0);
        }
        WFI_RGB *c = nullptr;
        WFI_TEXT_REF *t = nullptr;
        // Elements are counted from 1 and fetched after the growth, since element n may not exist
        // before it.
        ASSERT_EQ(wfi_element<32>(table_, n, &c), 0);
        ASSERT_EQ(wfi_element<30>(table_, n, &t), 0);
        *c = {r, g, b};
        wfi901(text, &t->text);
    }
    // Makes a record of the given type with its display attributes packed into one value, in the
    // order layer, colour, width, font, blanked.
    WFI_ENTITY *styled_record(int type, int layer, int colour, int width, int font, int blanked)
    {
        WFI_ENTITY *e = record(type);
        wfi246(e, 0, 0, wfi_pack_display({layer, colour, width, font, blanked}));
        return e;
    }
    std::vector<stepkit::Instance *> all(const char *type) const
    {
        std::vector<stepkit::Instance *> out;
        // The false leaves out subtypes. In the last test "styled_item" therefore gives one
        // instance, although three over-riding styled items exist beside it.
        for (stepkit::Instance *i : out_->instances_of(type, false)) out.push_back(i);
        return out;
    }
    WFI_ENTITY *table_ = nullptr;
};

TEST_F(StyleExport, ColoursComeFromTheTableAndPaletteColoursAreShared)
{
    // Colours 3 and 7 have equal components but different names. The match goes by components, so
    // both become the one pre-defined "blue" and their own names are dropped. Colour 8 matches no
    // pre-defined colour and keeps its name in a colour_rgb.
    table_colour(3, 0, 0, 1, "ocean");
    table_colour(7, 0, 0, 1, "navy");
    table_colour(8, 1, 0.5, 0, "orange");
    stepkit::Instance *c3 = nullptr, *c7 = nullptr, *c8 = nullptr, *none = nullptr,
                      *beyond = nullptr;
    export_colour(3, &c3);
    export_colour(7, &c7);
    export_colour(8, &c8);
    export_colour(0, &none);
    // The table ends at 8, so 9 has no entry; like 0, it leaves the result null.
    export_colour(9, &beyond);
    ASSERT_NE(nullptr, c3);
    EXPECT_EQ(c3, c7);
    EXPECT_TRUE(c3->is_exactly("draughting_pre_defined_colour"));
    EXPECT_STREQ("blue", c3->string("name"));
    ASSERT_NE(nullptr, c8);
    EXPECT_TRUE(c8->is_exactly("colour_rgb"));
    EXPECT_STREQ("orange", c8->string("name"));
    EXPECT_EQ(c8->real("green"), 0.5);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(beyond, nullptr);
    stepkit::Instance *again = nullptr;
    export_colour(8, &again);
    // A second export of the same number gives back the first instance.
    EXPECT_EQ(c8, again);
}

TEST_F(StyleExport, ColourNumbersPastTheCacheStillGetTheirColour)
{
    table_colour(230, 0.2, 0.3, 0.4, "slate");
    stepkit::Instance *a = nullptr, *b = nullptr;
    export_colour(230, &a);
    export_colour(230, &b);
    // Only the contents are checked: for a number past the cache, the two calls need not give the
    // same instance.
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_STREQ("slate", a->string("name"));
    EXPECT_EQ(b->real("blue"), 0.4);
}

TEST_F(StyleExport, WidthsAndFontsOfCurveStyles)
{
    // Code 1 is twice the width of code 0, and code 2 is half of it.
    EXPECT_EQ(export_curve_width(1), 0.7055555555555555);
    EXPECT_EQ(export_curve_width(2), 0.17638888888888887);
    EXPECT_EQ(export_curve_width(0), 0.35277777777777775);
    // Several codes share a font: 0 and 1 are continuous, 2 and 6 dashed, 4 and 7 chain. Such a
    // code cannot be told from its twin when read back, so the round trip below uses 5, whose
    // "dotted" occurs once.
    const char *names[] = {"continuous", "continuous", "dashed", "chain double dash",
                           "chain",      "dotted",     "dashed", "chain"};
    for (int code = 0; code < 8; ++code) {
        stepkit::Instance *font = nullptr;
        export_curve_font(code, &font);
        ASSERT_NE(nullptr, font);
        EXPECT_STREQ(names[code], font->string("name")) << code;
    }
    // What is exported reads back as the same codes.
    table_colour(2, 1, 0, 0, "red");
    stepkit::Instance *style = nullptr;
    export_curve_style(wfi_pack_display({1, 2, 1, 5, 0}), &style);
    ASSERT_NE(nullptr, style);
    WFI_COLOUR colour{};
    // The start values differ from the expected ones, so a width or font the import failed to set
    // would show.
    int width = -1, font = 0;
    import_curve_style(style, &colour, &width, &font);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(font, 5);
    EXPECT_EQ(colour.red, 1.0);
}

TEST_F(StyleExport, StyledItemsGoToLayerAssignmentsAndTheInvisibility)
{
    table_colour(4, 1, 1, 0, "yellow");
    // Layer 3 hidden in the part: its mask clears index 2.
    WFI_ENTITY *header = record(WFI_TYPE_PART_HEADER);
    void *element = nullptr;
    ASSERT_EQ(wfi_create_record_of_type(header, WFI_DESC(22), &element), 0);
    WFI_LAYER_MASK *mask = static_cast<WFI_LAYER_MASK *>(element);
    for (uint16_t &w : mask->words) w = 0xffff;
    // Layer n has bit n - 1, so layer 3 is bit 2 of the first word, which goes from 0xffff to
    // 0xfffb. A cleared bit means hidden, which is why all words are filled with ones first.
    mask->words[0] &= ~(1u << 2);

    stepkit::Design *d = out_;
    stepkit::Instance *curve = d->create("line");
    stepkit::Instance *shown_point = d->create("cartesian_point");
    stepkit::Instance *hidden_point = d->create("cartesian_point");
    stepkit::Instance *blanked_curve = d->create("line");
    stepkit::Instance *placement = d->create("axis2_placement_3d");
    // The four items lie on layers 1, 3, 1 and 3, which must give two assignments with two items
    // each. Both items on layer 3 are hidden by the mask, and the last curve is also blanked by
    // its own flag.
    export_item_style(styled_record(2630, 1, 4, 1, 2, 0), curve, 1);
    export_item_style(styled_record(2620, 3, 4, 0, 0, 0), hidden_point, 1);
    export_item_style(styled_record(2620, 1, 4, 0, 0, 0), shown_point, 1);
    export_item_style(styled_record(2630, 3, 4, 0, 0, 1), blanked_curve, 1);
    // A placement takes no style: the call gives 0, and the counts below stay at four.
    EXPECT_EQ(export_item_style(styled_record(2620, 1, 4, 0, 0, 0), placement, 1), 0);

    std::vector<stepkit::Instance *> styled = all("styled_item");
    ASSERT_EQ(styled.size(), 4u);
    EXPECT_EQ(main_->presentation_items->aggregate("items").size(), 4u);
    std::vector<stepkit::Instance *> layers = all("presentation_layer_assignment");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_STREQ("1", layers[0]->string("name"));
    EXPECT_STREQ("Layer 1", layers[0]->string("description"));
    EXPECT_EQ(layers[0]->aggregate("assigned_items").size(), 2u);
    EXPECT_STREQ("3", layers[1]->string("name"));
    EXPECT_STREQ("Layer 3", layers[1]->string("description"));
    // The assignment lists the geometry itself, while the invisibility below refers to the styled
    // item of the blanked curve.
    EXPECT_TRUE(layers[1]->aggregate("assigned_items").contains(hidden_point));
    EXPECT_TRUE(layers[1]->aggregate("assigned_items").contains(blanked_curve));

    std::vector<stepkit::Instance *> invisible = all("invisibility");
    ASSERT_EQ(invisible.size(), 1u);
    stepkit::Aggregate items = invisible[0]->aggregate("invisible_items");
    // The hidden layer enters as a single item that stands for everything on it. Only the blanked
    // curve is listed separately, so hidden_point has no entry of its own.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(layers[1], items.ref_at(0));
    EXPECT_EQ(blanked_curve, items.ref_at(1)->ref("item"));

    // The curve style of the first curve: thick, dashed, yellow pre-defined.
    stepkit::Instance *style =
        styled[0]->aggregate("styles").ref_at(0)->aggregate("styles").ref_at(0);
    ASSERT_TRUE(style->isa("curve_style"));
    // The width is stored as a typed value, so it has to be unwrapped before it can be read as a
    // number.
    EXPECT_EQ(style->find("curve_width")->typed_value()->as_real(), 0.7055555555555555);
    EXPECT_STREQ("dashed", style->ref("curve_font")->string("name"));
    EXPECT_STREQ("yellow", style->ref("curve_colour")->string("name"));
    // The presentation instances are complete; only the bare geometry made here is not.
    for (const stepkit::CheckProblem &p : out_->check()) {
        // Instances created bare by this test lack attributes and are bound to be reported. A
        // problem in any instance outside this list fails the test and prints its id and type.
        stepkit::Instance *x = out_->find(p.id);
        EXPECT_TRUE(x == curve || x == shown_point || x == hidden_point || x == blanked_curve ||
                    x == placement || x == main_->presentation_items)
            << "#" << p.id << " " << x->type_name() << ": " << p.text;
    }
}

TEST_F(StyleExport, FacesOfAnotherColourGetOverRidingStyles)
{
    table_colour(4, 1, 1, 0, "yellow");
    table_colour(6, 0, 0, 0, "ink");
    stepkit::Design *d = out_;
    stepkit::Instance *solid = d->create("manifold_solid_brep");
    // The numbers 9, 11 and 12 lie past the six colours of the table, so these faces can only be
    // coloured from the components in their own records. The first face equals the body's yellow,
    // and the second and fourth are both black.
    struct Face {
        stepkit::Instance *face;
        double rgb[3];
        int number;
        const char *name;
    } faces[] = {{d->create("advanced_face"), {1, 1, 0}, 9, "other yellow"},
                 {d->create("advanced_face"), {0, 0, 0}, 6, "ink"},
                 {d->create("advanced_face"), {0.5, 0.5, 0.5}, 11, "grey"},
                 {d->create("advanced_face"), {0, 0, 0}, 12, "coal"}};
    set_colour_layer_extension();
    for (Face &f : faces) {
        WFI_ENTITY *surface = record(2960);
        void *element = nullptr;
        ASSERT_EQ(wfi_create_record_of_type(surface, WFI_DESC(1002), &element), 0);
        WFI_COLOUR *c = static_cast<WFI_COLOUR *>(element);
        c->red = f.rgb[0], c->green = f.rgb[1], c->blue = f.rgb[2], c->number = f.number;
        wfi901(f.name, &c->name);
        collect_record_colour(f.face, surface);
    }
    // The faces are collected before this call because their over-riding styles refer to the
    // styled item of the body, which is created here.
    export_item_style(styled_record(2530, 1, 4, 0, 0, 0), solid, 1);

    std::vector<stepkit::Instance *> over = all("over_riding_styled_item");
    // The yellow face, though named otherwise, has the body's colour and needs no over-riding.
    ASSERT_EQ(over.size(), 3u);
    std::vector<stepkit::Instance *> body = all("styled_item");
    ASSERT_EQ(body.size(), 1u);
    // "ink" and "coal" come back as "black", since a pre-defined colour carries its own name; grey
    // matches none and keeps the name from its record.
    const char *expected[] = {"black", "grey", "black"};
    for (size_t k = 0; k < 3; ++k) {
        // The yellow face at index 0 has no over-riding style, so entry k belongs to face k + 1.
        EXPECT_EQ(faces[k + 1].face, over[k]->ref("item"));
        EXPECT_EQ(body[0], over[k]->ref("over_ridden_style"));
        WFI_COLOUR read{};
        int bw = -1, bf = 0, lw = -1, lf = 0, u = 0, v = 0;
        import_surface_style(over[k]->aggregate("styles").ref_at(0)->aggregate("styles").ref_at(0),
                             &read, &bw, &bf, &lw, &lf, &u, &v);
        EXPECT_STREQ(expected[k], read.name) << k;
        EXPECT_EQ(faces[k + 1].rgb[0], read.red) << k;
    }
    // Both black faces share one pre-defined colour.
    EXPECT_EQ(all("draughting_pre_defined_colour").size() - 1, 1u);
    // One styled item for the body and three over-riding ones for the faces.
    EXPECT_EQ(main_->presentation_items->aggregate("items").size(), 4u);
    // The setting is not part of the fixture, so it is taken back for the tests that follow.
    clear_colour_layer_extension();
}

} // namespace
