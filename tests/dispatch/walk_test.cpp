// The walk over a design: order, the marks that decide revisits, the pass-2 descent through
// filtered instances, reference cycles and deep chains, and the instance counts.
#include <string>

#include "dispatch_support.h"
#include "ps_structure.h"

namespace {

std::vector<uint32_t> visits;

int record_and_mark(stepkit::Instance *instance, intptr_t, intptr_t)
{
    visits.push_back(instance->id());
    instance->mark();
    return 1;
}

// Marks only the instances whose id is odd.
int record_mark_odd(stepkit::Instance *instance, intptr_t, intptr_t)
{
    visits.push_back(instance->id());
    if (instance->id() % 2) instance->mark();
    return 1;
}

class Walk : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtest::load_menu(dtest::standard_fields());
        visits.clear();
        dtest::calls.clear();
    }
    void TearDown() override
    {
        set_pass_assembly();
        dtest::set_modules(false, false, false, false);
    }
};

// Callback first, then the referenced instances in attribute order (through lists), each once
// when the callback marks it.
TEST_F(Walk, VisitsDepthFirstInAttributeOrder)
{
    dtest::Text t("#1=CLOSED_SHELL('',(#2,#3));\n"
                  "#2=VERTEX_POINT('',#4);\n"
                  "#3=VERTEX_POINT('',#4);\n"
                  "#4=CARTESIAN_POINT('',(0.,0.,0.));\n"
                  "#5=CARTESIAN_POINT('',(1.,0.,0.));\n");
    EXPECT_EQ(walk_design_instances(record_and_mark, 0, 0), 1);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 4, 3, 5}), visits);
}

// An unmarked instance is visited, callback and descent, each time it is reached.
TEST_F(Walk, UnmarkedInstancesAreVisitedEachTimeTheyAreReached)
{
    dtest::Text t("#1=VERTEX_POINT('',#4);\n"
                  "#3=VERTEX_POINT('',#4);\n"
                  "#4=POLYLINE('',(#5));\n"
                  "#5=CARTESIAN_POINT('',(0.,0.,0.));\n");
    walk_design_instances(record_mark_odd, 0, 0);
    // #4 is reached from #1, from #3 and by the loop; #5 only once (it is marked).
    EXPECT_EQ((std::vector<uint32_t>{1, 4, 5, 3, 4, 4}), visits);
}

// Wireframe only, product-data pass: a solid is skipped unmarked and the walk goes on into its
// shells and faces; geometry with cc2 is marked without a mapper and not visited again.
TEST_F(Walk, ProductDataPassDescendsThroughFilteredInstances)
{
    dtest::Text t("#1=MANIFOLD_SOLID_BREP('',#2);\n"
                  "#2=CLOSED_SHELL('',(#3));\n"
                  "#3=ADVANCED_FACE('',(),#4,.T.);\n"
                  "#4=PLANE('',#5);\n"
                  "#5=AXIS2_PLACEMENT_3D('',#6,$,$);\n"
                  "#6=CARTESIAN_POINT('',(0.,0.,0.));\n"
                  "#7=FACE_SURFACE('',(),#4,.T.);\n");
    dtest::set_modules(false, false, true, false);
    set_pass_product_data();
    dtest::MapperSwap plane("plane", 2, dtest::recording_mapper_no_record);
    dtest::MapperSwap point("cartesian_point", 2, dtest::recording_mapper_no_record);
    EXPECT_EQ(map_all_step_instances(), 1);
    // Each reached once: the plane is taken at its first meeting (the unrelated face #7 reaches it
    // again, already marked).
    ASSERT_EQ(dtest::calls.size(), 2u);
    EXPECT_EQ(dtest::calls[0].id, 4u);
    EXPECT_EQ(dtest::calls[1].id, 6u);
    EXPECT_FALSE(t.at(1)->visited());
    EXPECT_FALSE(t.at(3)->visited()); // advanced_face: cc4, cc6, neither wanted
}

TEST_F(Walk, AReferenceCycleIsReportedAndNotFollowed)
{
    dtest::Log log;
    dtest::Text t("#1=LOOSE_THING_A(#2);\n"
                  "#2=LOOSE_THING_B(#1);\n"
                  "#3=LOOSE_THING_C(#3);\n");
    EXPECT_EQ(walk_design_instances(record_mark_odd, 0, 0), 1);
    // #1 (marked) -> #2 (unmarked) -> #1 marked: passed over; the loop meets #2 again:
    // #2 -> #1 marked. #3 refers to itself but is marked by its visit.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 2, 3}), visits);
    EXPECT_EQ(log.count("cycle"), 0);

    visits.clear();
    auto record_only = [](stepkit::Instance *instance, intptr_t, intptr_t) {
        visits.push_back(instance->id());
        return 1;
    };
    walk_design_instances(record_only, 0, 0);
    // Nothing is marked: #1 -> #2 -> back to #1 stops; then #2 -> #1 -> back to #2 stops; #3 -> #3.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 2, 1, 3}), visits);
    EXPECT_EQ(log.count("cycle #2 to #1"), 1);
    EXPECT_EQ(log.count("cycle #1 to #2"), 1);
    EXPECT_EQ(log.count("cycle #3 to #3"), 1);
}

// A chain of references far deeper than a call stack could follow.
TEST_F(Walk, DeepChainsDoNotExhaustTheStack)
{
    const int n = 200000;
    std::string data;
    data.reserve((size_t)n * 32);
    for (int k = 1; k < n; ++k)
        data += "#" + std::to_string(k) + "=LOOSE_LINK(#" + std::to_string(k + 1) + ");\n";
    data += "#" + std::to_string(n) + "=LOOSE_LINK($);\n";
    dtest::Text t(data);
    ASSERT_NE(nullptr, t.design);
    walk_design_instances(record_and_mark, 0, 0);
    ASSERT_EQ((size_t)n, visits.size());
    EXPECT_EQ(visits.front(), 1u);
    EXPECT_EQ((uint32_t)n, visits.back());
}

TEST_F(Walk, CountsPerRowAreReadInTableOrder)
{
    dtest::Text t("#1=CARTESIAN_POINT('',(0.,0.,0.));\n"
                  "#2=CARTESIAN_POINT('',(1.,0.,0.));\n"
                  "#3=LINE('',#1,#4);\n"
                  "#4=VECTOR('',#5,1.);\n"
                  "#5=DIRECTION('',(1.,0.,0.));\n"
                  "#6=LOOSE_THING(#1);\n"
                  "#7=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n");
    reset_entity_counts();
    EXPECT_EQ(count_step_instances(), 1);
    std::vector<std::pair<std::string, int>> got;
    int row = 0;
    const char *name = nullptr;
    for (int count; (count = next_counted_entity_type(&row, &name)) != 0; ++row)
        got.emplace_back(name, count);
    std::vector<std::pair<std::string, int>> want = {{"cartesian_point", 2},
                                                     {"direction", 1},
                                                     {"length_unit_and_si_unit", 1},
                                                     {"line", 1},
                                                     {"vector", 1}};
    EXPECT_EQ(want, got);
    reset_entity_counts();
    row = 0;
    EXPECT_EQ(next_counted_entity_type(&row, &name), 0);
}

// A cycle met deeper than the chain is read through is found by the chain's set: each instance
// is reported once, and the walk still ends.
TEST_F(Walk, ACycleDeeperThanTheChainScanIsReportedAndNotFollowed)
{
    dtest::Log log;
    const int n = 40;
    std::string data;
    for (int k = 1; k <= n; ++k)
        data += "#" + std::to_string(k) + "=LOOSE_LINK(#" + std::to_string(k % n + 1) + ");\n";
    dtest::Text t(data);
    auto record_only = [](stepkit::Instance *instance, intptr_t, intptr_t) {
        visits.push_back(instance->id());
        return 1;
    };
    walk_design_instances(record_only, 0, 0);
    // Nothing is marked: from each top the walk goes once round the ring and stops where it
    // comes back to the top.
    ASSERT_EQ((size_t)(n * n), visits.size());
    for (int k = 0; k < n; ++k) EXPECT_EQ((uint32_t)(k + 1), visits[(size_t)k]);
    // The second round: #2 to #40, then #1, which is off the chain now, and back to #2.
    EXPECT_EQ(2u, visits[(size_t)n]);
    EXPECT_EQ((uint32_t)n, visits[(size_t)(2 * n - 2)]);
    EXPECT_EQ(1u, visits[(size_t)(2 * n - 1)]);
    EXPECT_EQ(log.count("cycle"), n);
    EXPECT_EQ(log.count("cycle #40 to #1"), 1);
    EXPECT_EQ(log.count("cycle #1 to #2"), 1);
}

// The one-pass count of a design as read gives the walk's counts and marks: shared and listed
// references, a complex instance, a type the table has no row for, an instance left out for its
// id used again (references to that id reach the one kept).
TEST_F(Walk, TheCountOfADesignAsReadIsTheWalks)
{
    dtest::Text t("#1=CARTESIAN_POINT('',(0.,0.,0.));\n"
                  "#2=CARTESIAN_POINT('',(1.,0.,0.));\n"
                  "#3=LINE('',#1,#4);\n"
                  "#4=VECTOR('',#5,1.);\n"
                  "#5=DIRECTION('',(1.,0.,0.));\n"
                  "#5=DIRECTION('',(0.,1.,0.));\n"
                  "#6=POLYLINE('',(#1,#2,#1));\n"
                  "#7=LOOSE_THING(#3);\n"
                  "#8=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
                  "#9=VERTEX_POINT('',#2);\n"
                  "#10=VERTEX_POINT('',#2);\n");
    ASSERT_NE(nullptr, t.design);
    auto counts = [] {
        std::vector<std::pair<std::string, int>> got;
        int row = 0;
        const char *name = nullptr;
        for (int count; (count = next_counted_entity_type(&row, &name)) != 0; ++row)
            got.emplace_back(name, count);
        return got;
    };
    reset_entity_counts();
    EXPECT_EQ(count_read_instances(), 1);
    std::vector<std::pair<std::string, int>> read = counts();
    std::vector<bool> marked;
    for (uint32_t id = 1; id <= 10; ++id) marked.push_back(t.at(id) && t.at(id)->visited());
    reset_entity_counts();
    count_step_instances();
    EXPECT_EQ(counts(), read);
    std::vector<std::pair<std::string, int>> want = {{"cartesian_point", 2},
                                                     {"direction", 1},
                                                     {"length_unit_and_si_unit", 1},
                                                     {"line", 1},
                                                     {"polyline", 1},
                                                     {"vector", 1},
                                                     {"vertex_point", 2}};
    EXPECT_EQ(want, read);
    EXPECT_EQ(std::vector<bool>(10, true), marked);
    reset_entity_counts();
}

TEST_F(Walk, LabelPairsGiveTheFirstInstanceOfALabel)
{
    dtest::Text t("#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=CARTESIAN_POINT('',(1.,0.,0.));\n");
    reset_pair_list();
    stepkit::Instance *found = nullptr;
    EXPECT_EQ(lookup_int_pointer_pair(7, &found), 0);
    add_int_pointer_pair(7, t.at(1));
    add_int_pointer_pair(7, t.at(2));
    add_int_pointer_pair(8, t.at(2));
    EXPECT_EQ(lookup_int_pointer_pair(7, &found), 1);
    EXPECT_EQ(t.at(1), found);
    EXPECT_EQ(lookup_int_pointer_pair(8, &found), 1);
    EXPECT_EQ(t.at(2), found);
    reset_entity_counts(); // empties the pair list too
    EXPECT_EQ(lookup_int_pointer_pair(7, &found), 0);
    EXPECT_EQ(found, nullptr);
}

} // namespace
