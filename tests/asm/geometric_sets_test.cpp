// The members of the geometric sets of one wireframe representation as records of a node.
#include "asm_support.h"
#include "exp_driver.h"

namespace {

using asmtest::AsmTest;

// Both points belong to the same set, but just #1 is new. The import therefore counts one record
// for the node, while #2 keeps its earlier record and only changes status.
TEST_F(AsmTest, SetMembersBecomeRecordsOfTheNodeOrStandAloneWhenMappedBefore)
{
    ASSERT_TRUE(read_text(
        asmtest::p21(std::string(asmtest::kMmContext) +
                     "#1=CARTESIAN_POINT('a',(1.,2.,3.));\n"
                     "#2=CARTESIAN_POINT('b',(4.,5.,6.));\n"
                     "#3=GEOMETRIC_CURVE_SET('set',(#1,#2));\n"
                     "#4=GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION('w',(#3),#93);\n")));
    // The lists, part file, node and instance map are made by hand here because
    // import_geometric_sets is called directly, without run_passes.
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
    // The status is set explicitly so that the final check for WFI_STATUS_ALONE proves a change
    // made by the import.
    ASSERT_EQ(wfi241(before, WFI_STATUS_USED_BY_OTHERS), 0);

    EXPECT_EQ(import_geometric_sets(inst(4), f, "w"), 1);
    ASSERT_EQ(node->curve_items.count, 1);
    WFI_ENTITY *a = static_cast<WFI_ENTITY *>(node->item3_at(0));
    EXPECT_EQ(type_of(a), 2620);
    EXPECT_EQ(main_of<2620>(a)->position.x, 1.0);
    EXPECT_EQ(status_of(before), WFI_STATUS_ALONE);
    design_->end_traversal();
}

} // namespace
