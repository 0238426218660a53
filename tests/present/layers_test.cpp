// Layer assignments of a read file renumbered to layer indexes; the layer an imported item takes
// from its own assignment, its styled item's, its geometric set's or its faces'; hidden layers
// cleared in the part's layer mask.
#include "asm_support.h"
#include "pd_layers.h"
#include "pd_present.h"
#include "ps_structure.h"
#include "xlfui_menu.h"

namespace {

using asmtest::AsmTest;
using Layers = AsmTest;

// The description of each assignment after renumbering.
std::vector<std::string> renumbered(stepkit::Design *design)
{
    renumber_presentation_layers();
    std::vector<std::string> out;
    for (stepkit::Instance *a : design->instances_of("presentation_layer_assignment"))
        out.push_back(a->string("description"));
    return out;
}

std::string layers_of(const std::vector<const char *> &names)
{
    std::string text = "#1=CARTESIAN_POINT('',(0.,0.,0.));\n";
    int id = 10;
    for (const char *n : names)
        text +=
            "#" + std::to_string(id++) + "=PRESENTATION_LAYER_ASSIGNMENT('" + n + "','',(#1));\n";
    return asmtest::p21(text);
}

TEST_F(Layers, NamesAreRenumberedToIndexes)
{
    const struct {
        std::vector<const char *> names;
        std::vector<std::string> descriptions;
    } cases[] = {
        {{"LAYER 5", "5", "0005"}, {"ZQ Layer   4", "ZQ Layer   4", "ZQ Layer   4"}},
        {{"300"}, {"ZQ Layer  43"}},
        {{"257", "512"}, {"ZQ Layer   0", "ZQ Layer 255"}},
        {{"WIRES", "BODY"}, {"ZQ Layer   1", "ZQ Layer   0"}},
        {{"BODY", "1", "3"}, {"ZQ Layer   1", "ZQ Layer   0", "ZQ Layer   2"}},
        // 10 sorts before 2, and 1 is free for the name without a number.
        {{"2", "X", "10"}, {"ZQ Layer   1", "ZQ Layer   0", "ZQ Layer   9"}},
        // A run too long for any integer folds as its value does: 10^30 + 1 folds to 1 + (10^30 mod 256).
        {{"1000000000000000000000000000001"}, {"ZQ Layer   0"}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(read_text(layers_of(c.names)));
        EXPECT_EQ(c.descriptions, renumbered(design_)) << c.names.front();
    }
}

TEST_F(Layers, AFoldedLongRunTakesTheIndexOfItsValue)
{
    // 10^30 = 2^30 * 5^30; mod 256 it is 0, so 10^30 + 1 folds to ((1 - 1) mod 256) + 1 = 1.
    // 10^20 + 7: 10^20 mod 256 = 0 again, so it folds to 7, index 6.
    ASSERT_TRUE(read_text(layers_of({"100000000000000000007"})));
    EXPECT_EQ(std::vector<std::string>{"ZQ Layer   6"}, renumbered(design_));
    EXPECT_STREQ("7", design_->find(10)->string("name"));
}

TEST_F(Layers, LayerZeroGoesToTheDefaultLayer)
{
    ASSERT_EQ(xlfui_setIntegerField_num("ZERO_LAYER_DEFAULT", 1), 0);
    ASSERT_TRUE(read_text(layers_of({"0", "7"})));
    EXPECT_EQ((std::vector<std::string>{"ZQ Layer   0", "ZQ Layer   6"}), renumbered(design_));
    ASSERT_EQ(xlfui_setIntegerField_num("ZERO_LAYER_DEFAULT", 7), 0);
    ASSERT_TRUE(read_text(layers_of({"0", "7"})));
    EXPECT_EQ((std::vector<std::string>{"ZQ Layer   6", "ZQ Layer   6"}), renumbered(design_));
    ASSERT_EQ(xlfui_setIntegerField_num("ZERO_LAYER_DEFAULT", 1), 0);
}

TEST(LayerNames, DigitsSortFirstThenBytes)
{
    EXPECT_LT(compare_layer_names("9", "A"), 0);
    EXPECT_GT(compare_layer_names("A", "10"), 0);
    EXPECT_LT(compare_layer_names("10", "2"), 0);
    EXPECT_LT(compare_layer_names("BODY", "WIRES"), 0);
    EXPECT_EQ(compare_layer_names("5", "5"), 0);
}

// Items of every kind of holder: an assignment of the item, of its styled item, of its
// geometric set, of all faces of a shell; a hidden layer; an item on no layer.
const char *const kHolders = "#1=CARTESIAN_POINT('own',(0.,0.,0.));\n"
                             "#2=CARTESIAN_POINT('styled',(1.,0.,0.));\n"
                             "#3=CARTESIAN_POINT('in set',(2.,0.,0.));\n"
                             "#4=CARTESIAN_POINT('loose',(3.,0.,0.));\n"
                             "#5=GEOMETRIC_SET('set',(#3));\n"
                             "#6=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n"
                             "#7=POINT_STYLE('',.PLUS.,POSITIVE_LENGTH_MEASURE(3.),#6);\n"
                             "#8=PRESENTATION_STYLE_ASSIGNMENT((#7));\n"
                             "#9=STYLED_ITEM('',(#8),#2);\n"
                             "#20=FACE_SURFACE('f1',(),#30,.T.);\n"
                             "#21=FACE_SURFACE('f2',(),#30,.T.);\n"
                             "#22=OPEN_SHELL('',(#20,#21));\n"
                             "#23=OPEN_SHELL('',(#20,#24));\n"
                             "#24=FACE_SURFACE('f3',(),#30,.T.);\n"
                             "#30=PLANE('',#31);\n"
                             "#31=AXIS2_PLACEMENT_3D('',#1,$,$);\n"
                             "#40=PRESENTATION_LAYER_ASSIGNMENT('3','',(#1));\n"
                             "#41=PRESENTATION_LAYER_ASSIGNMENT('LAYER 8','',(#9));\n"
                             "#42=PRESENTATION_LAYER_ASSIGNMENT('12','',(#5));\n"
                             "#43=PRESENTATION_LAYER_ASSIGNMENT('HIDDEN','',(#20,#21));\n"
                             "#44=PRESENTATION_LAYER_ASSIGNMENT('20','',(#24));\n"
                             "#45=INVISIBILITY((#43));\n";

TEST_F(Layers, ItemsTakeTheLayerOfWhatHoldsThem)
{
    ASSERT_TRUE(read_text(asmtest::p21(kHolders)));
    set_current_part(2, nullptr);
    renumber_presentation_layers();
    import_layers_and_visibility();
    const struct {
        uint32_t id;
        int index;
    } cases[] = {{1, 2}, {2, 7}, {3, 11}, {4, -1}, {22, 0}, {23, -1}};
    for (const auto &c : cases) {
        int index = -1;
        find_item_layer_number(inst(c.id), &index);
        EXPECT_EQ(c.index, index) << "#" << c.id;
    }
    // The shell's layer is hidden: its index is cleared in part 2's mask, the others stay set.
    WFI_ENTITY *header = nullptr;
    ASSERT_EQ(wfi135(2, WFI_TYPE_PART_HEADER, &header), 0);
    WFI_LAYER_MASK *mask = nullptr;
    ASSERT_EQ(wfi_element<22>(header, 1, &mask), 0);
    EXPECT_EQ(mask->words[0], 0xfffe);
    for (int w = 1; w < 17; ++w) EXPECT_EQ(mask->words[w], 0xffff) << w;
}

} // namespace
