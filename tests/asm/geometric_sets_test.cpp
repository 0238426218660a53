// The members of the geometric sets of one wireframe representation as records of a node.
#include "asm_support.h"
#include "exp_driver.h"

namespace {

using asmtest::AsmTest;

TEST_F(AsmTest, SetMembersBecomeRecordsOfTheNodeOrStandAloneWhenMappedBefore)
{
    ASSERT_TRUE(read_text(
        asmtest::p21(std::string(asmtest::kMmContext) +
                     "#1=CARTESIAN_POINT('a',(1.,2.,3.));\n"
                     "#2=CARTESIAN_POINT('b',(4.,5.,6.));\n"
                     "#3=GEOMETRIC_CURVE_SET('set',(#1,#2));\n"
                     "#4=GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION('w',(#3),#93);\n")));
    create_part_lists();
    design_->begin_traversal();
    PartFile *f = PartFile::create("p.prt", 2, inst(4));
    part_file_list->append(f);
    PartNode *node = PartNode::create("w");
    f->add_node(node);
    alloc_part_instance_maps(1);
    select_part_instance_map(2);
    set_current_part(2, nullptr);
    set_pass_geometry();
    // #2 was met before, as a record used only by others.
    WFI_ENTITY *before = nullptr;
    map_step_instance(inst(2), &before);
    ASSERT_NE(nullptr, before);
    ASSERT_EQ(0, wfi241(before, WFI_STATUS_USED_BY_OTHERS));

    EXPECT_EQ(1, import_geometric_sets(inst(4), f, "w"));
    ASSERT_EQ(1, node->curve_items.count);
    WFI_ENTITY *a = static_cast<WFI_ENTITY *>(node->item3_at(0));
    EXPECT_EQ(2620, type_of(a));
    EXPECT_EQ(1.0, main_of<2620>(a)->position.x);
    EXPECT_EQ(WFI_STATUS_ALONE, status_of(before));
    design_->end_traversal();
}

} // namespace
