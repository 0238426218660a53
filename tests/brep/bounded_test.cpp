// Curve-bounded and rectangular trimmed surfaces to bodies of one face.
#include <math.h>

#include "brep_support.h"

namespace breptest {
namespace {

class BoundedTest : public BrepTest {
protected:
    // Only the status is checked and the record is dropped; what matters is the units, which hold
    // for the surfaces mapped afterwards until the next call.
    void map_context(uint32_t id)
    {
        WFI_ENTITY *e = nullptr;
        double frame[12] = {};
        ASSERT_EQ(map_representation_context(inst(id), frame, &e), 0);
    }
    WFI_UV_BOUNDS box_of(WFI_ENTITY *body)
    {
        WFI_UV_BOUNDS b = {};
        std::vector<Item> it = items(body);
        // A trimmed surface's body has three items: body, shell and face. EXPECT_* does not stop
        // the helper, so the test after it guards the index; on failure the box stays all zero.
        EXPECT_EQ(it.size(), 3u);
        if (it.size() < 3 || !it[2].entity) return b;
        EXPECT_EQ(count_of(it[2].entity, 56), 1);
        WFI_UV_BOUNDS *p = nullptr;
        if (wfi_element<56>(it[2].entity, 1, &p) == 0 && p) b = *p;
        return b;
    }
};

TEST_F(BoundedTest, CompositeBoundaryGivesOneEdgePerSegmentWithItsTrimPoints)
{
    read("bounded.stp");
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_curve_bounded_surface, 26, &body), 0);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(part_of(body), WFI_PART_MAIN);
    EXPECT_STREQ("plate", geo_record_name(body));
    int kind = 0;
    std::vector<Item> it = items(body, &kind);
    EXPECT_EQ(kind, BREP_KIND_BOUNDED_FACE);
    // The loop's signs give the direction of travel: edge 9 from point 1 to 2, edge 15 from 2 to
    // 3, and -21 takes edge {1, 3} backwards to close the boundary. Vertices follow each edge and
    // are repeated, unlike in the faceted bodies. The shell's child 26 is the mapped instance,
    // while the face item is labelled 7.
    expect_items(
        {
            {BREP_BODY, 0, {}, 0},
            {BREP_SHELL, 0, {26}, 0},
            {BREP_FACE, 7, {25}, WFI_TYPE_KV_PLANE},
            {BREP_LOOP, 25, {9, 15, -21}, WFI_TYPE_LOOP},
            {BREP_EDGE, 9, {1, 2}, WFI_TYPE_KV_LINE},
            {BREP_VERTEX, 1, {}, WFI_TYPE_KV_POINT},
            {BREP_VERTEX, 2, {}, WFI_TYPE_KV_POINT},
            {BREP_EDGE, 15, {2, 3}, WFI_TYPE_KV_LINE}, // parent: bounded curve and surface curve
            {BREP_VERTEX, 2, {}, WFI_TYPE_KV_POINT},
            {BREP_VERTEX, 3, {}, WFI_TYPE_KV_POINT},
            {BREP_EDGE, 21, {1, 3}, WFI_TYPE_KV_LINE},
            {BREP_VERTEX, 1, {}, WFI_TYPE_KV_POINT},
            {BREP_VERTEX, 3, {}, WFI_TYPE_KV_POINT},
        },
        it);
    // expect_items sees no difference between an absent child list and an empty one, so the
    // absence is checked here.
    EXPECT_FALSE(it[0].has_children);
    EXPECT_EQ(sense_of(it[2].entity), -1); // bounded faces carry no sense
    EXPECT_STREQ("base", geo_record_name(it[2].entity));
}

TEST_F(BoundedTest, UnsupportedParentIsReportedOncePerRun)
{
    read("bounded.stp");
    WFI_ENTITY *body = nullptr;
    // An unsupported parent curve costs a message, not the body: the status is still 0. The second
    // run adds no message, and the count starts afresh in each test because SetUp resets the
    // reports.
    EXPECT_EQ(run(map_curve_bounded_surface, 30, &body), 0);
    EXPECT_NE(nullptr, body);
    EXPECT_EQ(run(map_curve_bounded_surface, 31, &body), 0);
    EXPECT_NE(nullptr, body);
    std::string text = log();
    EXPECT_EQ(occurrences(text, "No current support for pcurve or composite_curve_on_surface."), 1);
    EXPECT_NE(std::string::npos, text.find("Problem in STEP instance #27:"));
    EXPECT_NE(std::string::npos,
              text.find("corresponding curve_bounded_surface entity as possible."));

    // No basis surface: no body.
    EXPECT_EQ(run(map_curve_bounded_surface, 32, &body), 1);
    // run clears the pointer before mapping, so the body of the run before cannot show up here.
    EXPECT_EQ(body, nullptr);
}

TEST_F(BoundedTest, RectangularTrimsBecomeParameterBoxes)
{
    read("trimmed.stp");
    map_context(6); // millimetre, degree
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_rectangular_trimmed_surface, 15, &body), 0);
    ASSERT_NE(nullptr, body);
    int kind = 0;
    std::vector<Item> it = items(body, &kind);
    EXPECT_EQ(kind, BREP_KIND_BOUNDED_FACE);
    ASSERT_EQ(it.size(), 3u);
    EXPECT_EQ((std::vector<int>{15}), it[1].children);
    EXPECT_EQ(it[2].label, 14);
    // There is no loop: the limits are in element 56 of the face's surface record.
    EXPECT_FALSE(it[2].has_children);
    EXPECT_EQ(type_of(it[2].entity), WFI_TYPE_KV_CYLINDER);
    WFI_UV_BOUNDS b = box_of(body);
    EXPECT_NEAR(0.0, b.u_start, 1e-12);
    EXPECT_NEAR(M_PI, b.u_end, 1e-12);
    EXPECT_NEAR(0.0, b.v_start, 1e-12);
    EXPECT_NEAR(10.0, b.v_end, 1e-12);

    // Surface of revolution: profile parameter first, then the angles (270 to 90 degrees run
    // through 360).
    ASSERT_EQ(run(map_rectangular_trimmed_surface, 21, &body), 0);
    ASSERT_NE(nullptr, body);
    b = box_of(body);
    EXPECT_NEAR(0.0, b.u_start, 1e-12);
    EXPECT_NEAR(10.0, b.u_end, 1e-12);
    EXPECT_NEAR(1.5 * M_PI, b.v_start, 1e-9);
    // 90 degrees plus a full turn is 450 degrees, or 2.5 pi, which keeps the end above the start.
    EXPECT_NEAR(2.5 * M_PI, b.v_end, 1e-9);

    // A plane in a metre file: its length parameters in the part's millimetres.
    map_context(8);
    ASSERT_EQ(run(map_rectangular_trimmed_surface, 23, &body), 0);
    ASSERT_NE(nullptr, body);
    b = box_of(body);
    EXPECT_NEAR(-1000.0, b.u_start, 1e-9);
    EXPECT_NEAR(1000.0, b.u_end, 1e-9);
    EXPECT_NEAR(-2000.0, b.v_start, 1e-9);
    EXPECT_NEAR(2000.0, b.v_end, 1e-9);

    // No basis surface: no body and nothing written.
    EXPECT_EQ(run(map_rectangular_trimmed_surface, 24, &body), 1);
    EXPECT_EQ(body, nullptr);
}

} // namespace
} // namespace breptest
