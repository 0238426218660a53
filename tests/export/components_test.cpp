// Component instances and reference sets on export: occurrences, the child's nodes, each
// reference set's content written once, nested components, the parent's own records after a
// component, and reference sets the child does not have.
#include <string>
#include <vector>

#include "export_support.h"
#include "wfi_types.h"

namespace {

using exporttest::ExportTest;
using stepkit::Instance;

// A child part "bolt" with a point and a line, and the reference sets BODY {point} (moved by 5)
// and ALL {point, line}.
class Components : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the bolt would be built on part lists that may not exist.
        if (HasFatalFailure()) return;
        child_ = add_child_part("bolt");
        pin_ = point(1, 1, 1, child_);
        rod_ = line(child_);
        // The shift of 5 differs from the component offsets used below (0, 10 and 20), so a
        // placement taken from the wrong record shows up in its x value.
        reference_set(child_, "BODY", {pin_}, 5);
        reference_set(child_, "ALL", {pin_, rod_});
        child_file_ = find_part_file(child_);
    }
    std::vector<ComponentOccurrence *> occurrences_of(PartFile *child)
    {
        std::vector<ComponentOccurrence *> v;
        // occurrence_list holds occurrences of different children and parents, so the loop keeps
        // those whose child matches. List order is kept: in the first test uses[0] belongs to the
        // component made first.
        for (ListItem *p = occurrence_list->head; p; p = p->next)
            if (static_cast<ComponentOccurrence *>(p)->child == child)
                v.push_back(static_cast<ComponentOccurrence *>(p));
        return v;
    }
    std::vector<Instance *> curves_of(PartFile *f, const char *node_name)
    {
        PartNode *node = f->find_node_by_name(node_name);
        return node ? words(node->curve_items) : std::vector<Instance *>{};
    }
    static double x_of(Instance *placement)
    {
        // -1 stands for no placement; the tests expect 0, 5, 10 or 20, so a null pointer cannot
        // pass as a match.
        return placement ? placement->ref("location")->aggregate("coordinates").real_at(0) : -1;
    }

    int child_ = 0;
    WFI_ENTITY *pin_ = nullptr, *rod_ = nullptr;
    PartFile *child_file_ = nullptr;
};

TEST_F(Components, InstancesOfOneReferenceSetShareOneExportOfTheContent)
{
    WFI_ENTITY *first = component(WFI_PART_EXPORT, child_, "BODY", {pin_}, 10);
    WFI_ENTITY *second = component(WFI_PART_EXPORT, child_, "BODY", {pin_}, 20);
    ASSERT_EQ(run_export(nullptr), 0);
    std::vector<ComponentOccurrence *> uses = occurrences_of(child_file_);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(first, uses[0]->instance_record);
    EXPECT_EQ(second, uses[1]->instance_record);
    EXPECT_EQ(main_, uses[0]->parent);
    EXPECT_STREQ("BODY", uses[1]->node_name);
    EXPECT_STREQ("instance", uses[1]->name);
    // The occurrence keeps the component's own offset, 10 or 20, while the node further down keeps
    // the reference set's 5; the two are not added up.
    EXPECT_EQ(x_of(uses[0]->placement), 10);
    EXPECT_EQ(x_of(uses[1]->placement), 20);
    ASSERT_EQ(child_file_->nodes.count, 1);
    PartNode *node = child_file_->find_node_by_name("BODY");
    EXPECT_TRUE(node->used);
    EXPECT_EQ(x_of(node->placement), 5); // placed by the reference set
    EXPECT_EQ(std::vector<Instance *>{cached(pin_)}, words(node->curve_items));
    EXPECT_EQ(cached(rod_), nullptr);
    size_t pins = 0; // the point's one instance in the design
    // The pin at (1, 1, 1) is told apart by z = 1, since the placement locations and the line's
    // ends have z = 0. Writing the content again for the second component would raise the count to
    // 2.
    for (Instance *i : out_->instances_of("cartesian_point"))
        if (i->aggregate("coordinates").real_at(2) == 1) ++pins;
    EXPECT_EQ(pins, 1u);
}

TEST_F(Components, EachReferenceSetGetsItsOwnNode)
{
    component(WFI_PART_EXPORT, child_, "BODY", {pin_});
    component(WFI_PART_EXPORT, child_, "ALL", {pin_, rod_});
    run_export(nullptr);
    EXPECT_EQ(occurrences_of(child_file_).size(), 2u);
    EXPECT_EQ(child_file_->nodes.count, 2);
    EXPECT_EQ(std::vector<Instance *>{cached(pin_)}, curves_of(child_file_, "BODY"));
    // The point made for BODY is filed under ALL too, beside the line: once each.
    EXPECT_EQ((std::vector<Instance *>{cached(pin_), cached(rod_)}), curves_of(child_file_, "ALL"));
    EXPECT_EQ(x_of(child_file_->find_node_by_name("ALL")->placement), 0);
}

TEST_F(Components, AnEmptyReferenceSetShowsNothing)
{
    // The name Empty decides this, not the member list: the pin is handed over, and still no
    // occurrence, node or pin instance comes out.
    component(WFI_PART_EXPORT, child_, "Empty", {pin_});
    run_export(nullptr);
    EXPECT_EQ(occurrence_list->count, 0);
    EXPECT_EQ(child_file_->nodes.count, 0);
    EXPECT_EQ(cached(pin_), nullptr);
}

TEST_F(Components, ANestedComponentIsWrittenOnce)
{
    int nut = add_child_part("nut");
    WFI_ENTITY *thread = point(7, 7, 7, nut);
    component(child_, nut, "", {thread}); // shows the whole nut: node "none"
    // Both uses show the bolt, under different node names, which gives the nested nut two chances
    // to be written; one occurrence with the bolt as parent must remain.
    component(WFI_PART_EXPORT, child_, "BODY", {pin_});
    component(WFI_PART_EXPORT, child_, "ALL", {pin_, rod_});
    run_export(nullptr);
    PartFile *nut_file = find_part_file(nut);
    std::vector<ComponentOccurrence *> nested = occurrences_of(nut_file);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(child_file_, nested[0]->parent);
    EXPECT_STREQ("none", nested[0]->node_name);
    EXPECT_EQ(std::vector<Instance *>{cached(thread)}, curves_of(nut_file, "none"));
    EXPECT_EQ(get_default_placement(), nut_file->find_node_by_name("none")->placement);
    EXPECT_EQ(std::string::npos, log().find("is not in the part")); // "none" needs no reference set
}

TEST_F(Components, ThePartsOwnRecordsStayUnderNoneAfterAComponent)
{
    component(WFI_PART_EXPORT, child_, "BODY", {pin_});
    // Made after the component, so if the node name BODY stayed current once the component is
    // done, this point would be filed under the wrong node.
    WFI_ENTITY *own = point(9, 9, 9);
    run_export(nullptr);
    EXPECT_EQ(main_->nodes.count, 1);
    EXPECT_EQ(std::vector<Instance *>{cached(own)}, curves_of(main_, "none"));
    EXPECT_EQ(main_->find_node_by_name("BODY"), nullptr);
    EXPECT_STREQ("none", get_current_node_name());
    EXPECT_EQ(std::string::npos, log().find("is not in the part"));
}

TEST_F(Components, AMissingReferenceSetIsReportedAndTakesTheDefaultPlacement)
{
    component(WFI_PART_EXPORT, child_, "NOSUCH", {pin_});
    run_export(nullptr);
    EXPECT_NE(std::string::npos, log().find("Reference set NOSUCH is not in the part"));
    PartNode *node = child_file_->find_node_by_name("NOSUCH");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(get_default_placement(), node->placement);
    EXPECT_EQ(std::vector<Instance *>{cached(pin_)}, words(node->curve_items));
}

TEST_F(Components, MembersThatCannotBeWrittenAreReported)
{
    WFI_ENTITY *attributes = record(WFI_TYPE_PART_ATTRIBUTES, child_);
    // Source 4242, type 11 and subtype 3 are stored in the record so that the log line below can
    // be matched to it.
    ASSERT_EQ(wfi264(4242, 11, 3, attributes), 0);
    // The record without an exporter comes first, so the pin's presence in BODY shows that the
    // failure does not end the work on the members.
    component(WFI_PART_EXPORT, child_, "BODY", {attributes, pin_});
    run_export(nullptr);
    EXPECT_NE(std::string::npos,
              log().find("No exporter for record from source 4242 (type 11, subtype 3)"));
    EXPECT_EQ(std::vector<Instance *>{cached(pin_)}, curves_of(child_file_, "BODY"));
}

TEST_F(Components, AWrittenChildGetsAnOccurrenceButNoContent)
{
    // The mark must be set before the walk: the occurrence is still made, but no node and no pin
    // instance.
    child_file_->mark_written();
    component(WFI_PART_EXPORT, child_, "BODY", {pin_});
    run_export(nullptr);
    EXPECT_EQ(occurrences_of(child_file_).size(), 1u);
    EXPECT_EQ(child_file_->nodes.count, 0);
    EXPECT_EQ(cached(pin_), nullptr);
}

} // namespace
