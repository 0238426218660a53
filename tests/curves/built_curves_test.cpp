// Curves built out of other curves: composite curves of one and of several members, offset
// curves with their side, widened curves with their offsets, caps and group, and the distance
// texts handed to the CAD interface.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "crv_curves.h"
#include "curves_support.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

class BuiltCurves : public solidtest::SolidTest {};

WFI_ENTITY *composite(const std::vector<WFI_ENTITY *> &members)
{
    WFI_ENTITY *e = entity(WFI_TYPE_COMPOSITE_CURVE);
    for (WFI_ENTITY *m : members) add<111>(e)->entity = m;
    return e;
}

// A line record that cannot be built (one point only).
WFI_ENTITY *broken_line()
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_LINE);
    *add<1>(e) = WFI_XYZ{0, 0, 0};
    return e;
}

bool alive(int tag) { return tag && QF_OBJ_ask_status(tag) == QF_OBJ_ALIVE; }

TEST_F(BuiltCurves, CompositeOfOneMemberIsThatMember)
{
    WFI_ENTITY *line = line30(0, 0, 0, 4, 0, 0);
    *add<2>(line) = WFI_RANGE{0.25, 0.75};
    WFI_TFORM *t = add<85>(line);
    t->t[0] = 4;
    t->t[9] = 0.5;
    WFI_ENTITY *c = composite({broken_line(), line});
    int tag = build(c);
    ASSERT_EQ(QF_line_type, object_type(tag));
    EXPECT_EQ(tag_word(line), 0); // the composite owns the line now
    EXPECT_EQ(tag, tag_word(c));
    WFI_RANGE *r = nullptr;
    ASSERT_EQ(wfi_element<2>(c, 1, &r), 0);
    EXPECT_EQ(r->start, 0.25);
    EXPECT_EQ(r->end, 0.75);
    WFI_TFORM *ct = nullptr;
    ASSERT_EQ(wfi_element<85>(c, 1, &ct), 0);
    EXPECT_EQ(ct->t[0], 4);
    EXPECT_EQ(ct->t[9], 0.5);
    // No usable member: no object, no range beyond the one element.
    EXPECT_EQ(build(composite({broken_line()})), 0);
}

TEST_F(BuiltCurves, CompositeOfThreeJoinsTheTwoThatBuildAndKeepsFreeStandingMembers)
{
    WFI_ENTITY *a = line30(0, 0, 0, 3, 0, 0), *b = line30(3, 4, 0, 3, 0, 0); // b runs backwards
    make_dependent(a);
    int b_tag = build(b); // b stands alone and was built before
    WFI_ENTITY *c = composite({a, broken_line(), b});
    int tag = build(c);
    ASSERT_EQ(QF_spline_type, object_type(tag));
    EXPECT_NEAR(7.0, length_of(tag), 1e-9);
    std::vector<double> s = point_at(tag, 0), e = point_at(tag, 1);
    EXPECT_NEAR(0, s[0], 1e-12);
    EXPECT_NEAR(3, e[0], 1e-12);
    EXPECT_NEAR(4, e[1], 1e-12);
    // The dependent member's line went with the join; the free-standing one stays as it was.
    EXPECT_EQ(tag_word(a), 0);
    EXPECT_EQ(b_tag, tag_word(b));
    EXPECT_TRUE(alive(b_tag));
    WFI_RANGE *r = nullptr;
    ASSERT_EQ(wfi_element<2>(c, 1, &r), 0);
    EXPECT_EQ(r->start, 0.0);
    EXPECT_EQ(r->end, 1.0);
}

TEST_F(BuiltCurves, CompositeOfCurvesThatDoNotMeetLeavesItsMembers)
{
    WFI_ENTITY *a = line30(0, 0, 0, 1, 0, 0), *b = line30(5, 5, 0, 6, 5, 0);
    make_dependent(a);
    make_dependent(b);
    WFI_ENTITY *c = composite({a, b});
    solidtest::set_source_id(c, 21);
    log();
    EXPECT_EQ(build(c), 0);
    std::string out = log();
    EXPECT_EQ(count_of(out, "Entity #21: joining composite curve failed"), 1) << out;
    EXPECT_TRUE(alive((int)tag_word(a)));
    EXPECT_TRUE(alive((int)tag_word(b)));
}

TEST_F(BuiltCurves, CompositeOfAnArcAndALineIsOneSplineOfBothLengths)
{
    WFI_ENTITY *arc = entity(WFI_TYPE_CAD_ARC);
    *add<1>(arc) = WFI_XYZ{0, 0, 0};
    *add<3>(arc) = 2.0;
    *add<4>(arc) = 0.0;
    *add<4>(arc) = M_PI / 2;
    add<102>(arc)->entity = matrix_record();
    WFI_ENTITY *line = line30(0, 2, 0, -5, 2, 0);
    int tag = build(composite({line, arc})); // the line first, running away from the arc
    ASSERT_EQ(QF_spline_type, object_type(tag));
    EXPECT_NEAR(5.0 + M_PI, length_of(tag), 1e-9);
    for (double u : {0.8, 0.9, 0.95}) {
        std::vector<double> p = point_at(tag, u);
        EXPECT_NEAR(2.0, hypot(p[0], p[1]), 1e-9) << u; // the arc's part keeps its radius
    }
}

// Offset record 1131 of a base record by d, reference direction ref.
WFI_ENTITY *offset1131(WFI_ENTITY *base, double d, WFI_XYZ ref)
{
    WFI_ENTITY *e = entity(1131);
    *add<51>(e) = d;
    add<111>(e)->entity = base;
    *add<1>(e) = ref;
    *add<8>(e) = 1;
    *add<6>(e) = 0.2;
    return e;
}

TEST_F(BuiltCurves, OffsetCurveTakesItsSideFromTheReferenceDirection)
{
    struct Case {
        double z;
        double want_y;
    } cases[] = {{1, 1.5}, {-1, -1.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.z);
        WFI_ENTITY *base = line30(0, 0, 0, 10, 0, 0);
        make_dependent(base);
        int tag = build(offset1131(base, 1.5, WFI_XYZ{0, 0, c.z}));
        ASSERT_EQ(QF_line_type, object_type(tag));
        EXPECT_NEAR(c.want_y, point_at(tag, 0.5)[1], 1e-12);
        EXPECT_EQ(tag_word(base), 0); // the dependent base curve went
    }
    // A base that stands alone keeps its curve.
    WFI_ENTITY *base = line30(0, 0, 0, 10, 0, 0);
    int base_tag = build(base);
    ASSERT_NE(0, build(offset1131(base, 1.0, WFI_XYZ{0, 0, 1})));
    EXPECT_TRUE(alive(base_tag));
    // A spline base: every point of the offset lies at the distance from the base.
    WFI_ENTITY *spline =
        solidtest::bcurve_record({0, 0, 0, 5, 5, 0, 10, 0, 0}, 3, {0, 0, 0, 1, 1, 1});
    int s_tag = build(spline);
    int o_tag = build(offset1131(spline, 0.5, WFI_XYZ{0, 0, 1}));
    ASSERT_EQ(QF_spline_type, object_type(o_tag));
    for (double u : {0.0, 0.3, 0.5, 0.77, 1.0}) {
        std::vector<double> q = point_at(o_tag, u);
        // The nearest base point by a fine search.
        double best = 1e9;
        for (int i = 0; i <= 2000; i++) {
            std::vector<double> p = point_at(s_tag, i / 2000.0);
            best = fmin(best, hypot(q[0] - p[0], q[1] - p[1]));
        }
        EXPECT_NEAR(0.5, best, 2e-3) << u;
    }
    // Missing values: nothing, and a missing distance leaves the base unbuilt.
    WFI_ENTITY *no_distance = entity(1131);
    WFI_ENTITY *unbuilt = line30(0, 0, 0, 1, 0, 0);
    add<111>(no_distance)->entity = unbuilt;
    EXPECT_EQ(build(no_distance), 0);
    EXPECT_EQ(tag_word(unbuilt), 0);
}

TEST_F(BuiltCurves, OffsetPicksItsDistanceTextFromTheSideAgainstMinusX)
{
    // Along +Y the side is -X: the distance as given; along -Y the side is +X: its negative.
    struct Case {
        double y0, y1;
    } cases[] = {{0, 10}, {10, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y1);
        int base = build(line30(0, c.y0, 0, 0, c.y1, 0));
        int out = 0;
        ASSERT_EQ(offset(base, 2.0, &out), 0);
        EXPECT_NEAR(-2.0, point_at(out, 0.5)[0], 1e-12);
    }
}

TEST_F(BuiltCurves, DistanceTextsReadBackToTheSameDouble)
{
    for (double d : {0.1 + 0.2, 1.0 / 3.0, -2.5e-7, 123456.789012345, 1e300}) {
        char text[32];
        crv_distance_text(d, text);
        EXPECT_EQ(d, strtod(text, nullptr)) << text;
        EXPECT_EQ(strchr(text, ','), nullptr);
    }
}

// Widened curve record 4065 of a base line along X of length 10.
WFI_ENTITY *widened(double w, double v, int cap, int mode, int side, bool dependent_base = true)
{
    WFI_ENTITY *base = line30(0, 0, 0, 10, 0, 0);
    if (dependent_base) make_dependent(base);
    WFI_ENTITY *e = entity(4065);
    *add<7>(e) = w;
    *add<7>(e) = v;
    for (int code : {0, cap, mode, side}) *add<38>(e) = (int16_t)code;
    add<111>(e)->entity = base;
    return e;
}

// Members of a group.
std::vector<tag_t> members_of(int group)
{
    tag_t *m = nullptr;
    int n = 0;
    EXPECT_EQ(QF_GROUP_ask_group_data(group, &m, &n), 0);
    std::vector<tag_t> out(m, m + n);
    QF_free(m);
    return out;
}

TEST_F(BuiltCurves, WidenedCurveOffsetsBySideAndIsItsGroup)
{
    struct Case {
        int side;
        double y1, y2;
    } cases[] = {{0, 1, -1}, {1, 0, -2}, {2, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        WFI_ENTITY *e = widened(2, 0, 1, 1, c.side);
        solidtest::set_source_id(e, 40 + c.side);
        log();
        int group = build(e);
        ASSERT_EQ(QF_group_type, object_type(group));
        EXPECT_EQ(count_of(log(), "no object was created"), 0);
        std::vector<tag_t> m = members_of(group);
        ASSERT_EQ(m.size(), 4u);
        // The two offsets, on the base line's left (+Y) for positive distances.
        EXPECT_NEAR(c.y1, point_at(m[0], 0.5)[1], 1e-12);
        EXPECT_NEAR(c.y2, point_at(m[1], 0.5)[1], 1e-12);
        // Straight caps: two lines across the ends.
        EXPECT_EQ(QF_line_type, object_type(m[2]));
        EXPECT_EQ(QF_line_type, object_type(m[3]));
        EXPECT_NEAR(2.0, length_of(m[2]), 1e-12);
    }
}

TEST_F(BuiltCurves, WidenedCurveArcCapsAreHalfCirclesOfHalfTheWidth)
{
    // End mode 1 with arc caps: the ends stay as they are.
    int group = build(widened(2, 0, 0, 1, 0));
    ASSERT_EQ(QF_group_type, object_type(group));
    std::vector<tag_t> m = members_of(group);
    ASSERT_EQ(m.size(), 4u);
    for (int i : {2, 3}) {
        ASSERT_EQ(QF_circle_type, object_type(m[i]));
        QF_CURVE_arc_t a;
        ASSERT_EQ(QF_CURVE_ask_arc_data(m[i], &a), 0);
        EXPECT_NEAR(1.0, a.radius, 1e-9);
        EXPECT_NEAR(M_PI, a.end_angle - a.start_angle, 1e-9);
    }
    // End mode 0 shortens both ends by W/2 before the offsets are made.
    group = build(widened(2, 0, 0, 0, 0));
    m = members_of(group);
    ASSERT_GE(m.size(), 2u);
    EXPECT_NEAR(8.0, length_of(m[0]), 1e-9);
}

TEST_F(BuiltCurves, WidenedCurveLeavesAFreeStandingBaseAsItWas)
{
    WFI_ENTITY *e = widened(2, 0, 1, 0, 0, false);
    WFI_ENTITY_REF *ref = nullptr;
    ASSERT_EQ(wfi_element<111>(e, 1, &ref), 0);
    int base = build(ref->entity);
    ASSERT_NE(0, build(e));
    EXPECT_TRUE(alive(base));
    EXPECT_NEAR(10.0, length_of(base), 1e-12); // not shortened by the end treatment
    // A dependent base is used up.
    WFI_ENTITY *d = widened(2, 0, 1, 0, 0, true);
    ASSERT_EQ(wfi_element<111>(d, 1, &ref), 0);
    ASSERT_NE(0, build(d));
    EXPECT_EQ(tag_word(ref->entity), 0);
}

} // namespace
