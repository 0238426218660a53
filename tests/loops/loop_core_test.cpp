// The loaded loop on small kernel fixtures: closure and its pairings, periodic shifts, the
// parameter-space tolerance, retrimming, sense and area, reversal, and completion against the
// parameter box.
#include <gtest/gtest.h>

#include <math.h>

#include "cadapi/classic.h"
#include "kvkernel/vk.h"
#include "loops.h"
#include "loops_support.h"

using namespace looptest;

namespace {

using LoopCore = LoopTest;

// The square [0, 1]^2 in the parameter plane, counter-clockwise (or clockwise).
int32_t square(int32_t s, bool ccw = true)
{
    // Both orders start at (0, 0) and run head to tail, so each side ends where the next begins.
    // The clockwise list is drawn afresh with its own lines and is not the reverse of the other.
    if (ccw)
        return tag_list({sp_line(s, 0, 0, 1, 0), sp_line(s, 1, 0, 1, 1), sp_line(s, 1, 1, 0, 1),
                         sp_line(s, 0, 1, 0, 0)});
    return tag_list({sp_line(s, 0, 0, 0, 1), sp_line(s, 0, 1, 1, 1), sp_line(s, 1, 1, 1, 0),
                     sp_line(s, 1, 0, 0, 0)});
}

TEST_F(LoopCore, OneCurveLoopMeasuresItsOwnEndsAndKeepsItsDirection)
{
    // A unit circle in the z = 0 plane, trimmed to stop 0.5 radians short of a full turn. The ends
    // then lie a chord of 2 sin(0.5 / 2), about 0.495, apart.
    VK_CIRCLE_sf_t c = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, 1.0};
    int32_t circle = 0, arc = 0;
    ASSERT_EQ(VK_CIRCLE_create(&c, &circle), 0);
    ASSERT_EQ(KI_crtrcu(circle, 0.0, 2 * M_PI - 0.5, &arc), 0);
    const int32_t s = plane(), list = tag_list({arc});
    const double chord = 2 * sin(0.25);
    for (int ps : {0, 1}) {
        SCOPED_TRACE(ps);
        // The loop state is shared between calls, so it is emptied before the same list is
        // measured in the other mode.
        LoopCleanup();
        double gap = -1;
        LoopClosure(s, list, 1e-6, ps, &gap);
        // Also in parameter-space mode the gap of one curve is its 3-D chord.
        EXPECT_NEAR(chord, gap, 1e-9);
        EXPECT_EQ(loop_state()->state, LOOP_STATE_OPEN);
        int reversed = -1;
        // The flag starts at -1, so a 0 here shows that the call wrote it.
        EXPECT_EQ(LoopIsCurveReversed(s, list, 0, &reversed), 0);
        EXPECT_EQ(reversed, 0);
    }
}

TEST_F(LoopCore, TiesKeepStartStartBeforeTheOtherPairings)
{
    // Two curves from P to Q: start-start and end-end both meet at distance 0.
    const int32_t s = plane();
    // Two separate curves with the same ends. Pairing start with start turns the first round: (1,
    // 0) to (0, 0), then (0, 0) to (1, 0). Pairing end with end would turn the second instead, so
    // the flags below tell which of the two equal pairings won.
    int32_t a = sp_line(s, 0, 0, 1, 0), b = sp_line(s, 0, 0, 1, 0);
    const int32_t list = tag_list({a, b});
    double gap = -1;
    LoopClosure(s, list, 1e-6, 0, &gap);
    EXPECT_EQ(loop_state()->state, LOOP_STATE_CLOSED);
    EXPECT_NEAR(0, gap, 1e-12);
    int first = 0, second = 0;
    LoopIsCurveReversed(s, list, 0, &first);
    LoopIsCurveReversed(s, list, 1, &second);
    EXPECT_EQ(first, 1);  // code 1 reverses the first curve
    EXPECT_EQ(second, 0); // and keeps the second
}

TEST_F(LoopCore, PeriodicEndsMatchAcrossTheSeamWithAShiftOfOneSpan)
{
    // On the cylinder u is the angle, so u = 0 and u = 2 pi are the same line on the surface.
    const int32_t s = cylinder();
    int status = -1;
    LoopLoadSurface(s, &status);
    ASSERT_EQ(status, 0);
    const double span = 2 * M_PI;
    EXPECT_NEAR(span, loop_state()->u_span, 1e-12);
    // The points lie 0.001 on either side of the seam: 0.002 apart across it, but 2 pi - 0.002
    // apart as plain numbers.
    const double a[3] = {0.001, 0.5, 0}, b[3] = {span - 0.001, 0.5, 0};
    LoopEndPairing p;
    LoopEndDistance(a, b, 1, &p);
    // Parameter distances are fractions of the span, here 0.002 / 6.283, or about 0.00032. The
    // shift is reported in plain u units, not as a fraction.
    EXPECT_NEAR(0.002 / span, p.distance, 1e-12);
    EXPECT_NEAR(span, p.u_shift, 1e-12);
    EXPECT_EQ(p.v_shift, 0);
    // In 3-D mode the same numbers are plain coordinates.
    LoopEndDistance(a, b, 0, &p);
    EXPECT_NEAR(span - 0.002, p.distance, 1e-12);
    EXPECT_EQ(p.u_shift, 0);
}

TEST_F(LoopCore, ZeroSpanNeverDivides)
{
    const int32_t s = bsurface();
    int status = -1;
    LoopLoadSurface(s, &status);
    // The span is overwritten after loading, because loading the surface sets it. With a zero span
    // the u difference must stay as it is: 1.5 - 1 = 0.5, where a span of 10 would give 0.05.
    loop_state()->u_span = 0;
    const double a[3] = {1, 1, 0}, b[3] = {1.5, 1, 0};
    LoopEndPairing p;
    LoopEndDistance(a, b, 1, &p);
    EXPECT_TRUE(isfinite(p.distance));
    EXPECT_NEAR(0.5, p.distance, 1e-12);
    LoopCurveEntry e = {};
    // The overlap test meets the same zero span and must still tell points half a unit apart from
    // each other.
    EXPECT_FALSE(points_overlap(1, &e, a, b, 0.02));
}

TEST_F(LoopCore, ParameterSpaceModeUsesItsOwnTolerance)
{
    // A square with a gap of 0.005 in u at one corner: 0.01 of the plane's span of 0.5.
    const int32_t s = plane();
    const int32_t list = tag_list({sp_line(s, 0, 0, 1, 0), sp_line(s, 1.005, 0, 1, 1),
                                   sp_line(s, 1, 1, 0, 1), sp_line(s, 0, 1, 0, 0)});
    double gap = -1;
    // The gap of 0.01 is far above the 1e-9 passed in, yet the loop counts as closed: in this mode
    // the argument does not decide. The 3-D run below does use it, and 0.005 is then too wide.
    LoopClosure(s, list, 1e-9, 1, &gap);
    EXPECT_EQ(loop_state()->state, LOOP_STATE_CLOSED);
    EXPECT_NEAR(0.01, gap, 1e-9);
    LoopCleanup();
    LoopClosure(s, list, 1e-9, 0, &gap);
    EXPECT_EQ(loop_state()->state, LOOP_STATE_OPEN);
}

TEST_F(LoopCore, RetrimLeavesALoopClosedWithinTheToleranceAlone)
{
    const int32_t s = plane(), list = square(s);
    int32_t fresh = -1;
    // A result of 0 means that no new list was made and the caller keeps its own. Starting from -1
    // shows that the 0 was written.
    LoopRetrim(s, list, 1e-6, 2, &fresh);
    EXPECT_EQ(fresh, 0);
}

TEST_F(LoopCore, RetrimCutsOvershootingCurvesAtTheirIntersection)
{
    // The first side overshoots the corner (1, 0) by 0.2 and the second starts below it.
    const int32_t s = plane();
    // The facing ends (1.2, 0) and (1, -0.2) are about 0.28 apart, well outside the tolerance, but
    // the two lines cross at (1, 0). Both are cut there, so the new list still has four curves and
    // none is put in between.
    const int32_t list = tag_list({sp_line(s, 0, 0, 1.2, 0), sp_line(s, 1, -0.2, 1, 1),
                                   sp_line(s, 1, 1, 0, 1), sp_line(s, 0, 1, 0, 0)});
    int32_t fresh = 0;
    LoopRetrim(s, list, 1e-6, 2, &fresh);
    ASSERT_NE(0, fresh);
    std::vector<int32_t> items = tags_of(fresh);
    ASSERT_EQ(items.size(), 4u);
    std::array<double, 4> first = uv_ends(items[0]), second = uv_ends(items[1]);
    EXPECT_NEAR(1.0, first[2], 1e-7);
    EXPECT_NEAR(0.0, first[3], 1e-7);
    EXPECT_NEAR(1.0, second[0], 1e-7);
    EXPECT_NEAR(0.0, second[1], 1e-7);
}

TEST_F(LoopCore, SenseAndAreaOfSquares)
{
    const int32_t s = plane();
    // An area of -1 marks a case whose area is not checked. The bow-tie turns by -135, -135, +135
    // and +135 degrees, which sum to 0, hence sense 0. The clockwise square expects +1.0, since
    // the area carries no sign and only the sense tells the direction.
    struct Case {
        int32_t list;
        int sense;
        double area;
    } cases[] = {
        {square(s, true), 1, 1.0},
        {square(s, false), -1, 1.0},
        // A bow-tie whose turns cancel.
        {tag_list({sp_line(s, 0, 0, 1, 1), sp_line(s, 1, 1, 1, 0), sp_line(s, 1, 0, 0, 1),
                   sp_line(s, 0, 1, 0, 0)}),
         0, -1},
    };
    for (const Case &c : cases) {
        LoopCleanup();
        int sense = 99;
        EXPECT_EQ(LoopSense(s, c.list, 1e-6, &sense), 0);
        EXPECT_EQ(c.sense, sense);
        if (c.area < 0) continue;
        // Sense and area each start from an empty state, so neither result can lean on what the
        // other loaded.
        LoopCleanup();
        double area = 0;
        EXPECT_EQ(LoopArea(s, c.list, 1e-6, &area), 0);
        EXPECT_NEAR(c.area, area, 1e-9);
    }
}

TEST_F(LoopCore, ReversedCurvesAreFoundAndTurnedForward)
{
    const int32_t s = plane();
    // The second side runs backwards.
    const int32_t list = tag_list({sp_line(s, 0, 0, 1, 0), sp_line(s, 1, 1, 1, 0),
                                   sp_line(s, 1, 1, 0, 1), sp_line(s, 0, 1, 0, 0)});
    int flag = -1;
    // The answer comes from the loaded loop, not from the list passed in, so the backward side
    // goes unseen until LoopClosure has run.
    LoopAnyReversed(s, list, 1e-6, &flag);
    EXPECT_EQ(flag, 0); // nothing loaded yet
    double gap = 0;
    LoopClosure(s, list, 1e-6, 1, &gap);
    LoopAnyReversed(s, list, 1e-6, &flag);
    EXPECT_EQ(flag, 1);
    LoopMakeForward(s, list);
    // The tags are read again from the same list, because LoopMakeForward changes its content in
    // place. The side (1, 1) to (1, 0) must now run (1, 0) to (1, 1).
    std::array<double, 4> second = uv_ends(tags_of(list)[1]);
    EXPECT_NEAR(1, second[0], 1e-9);
    EXPECT_NEAR(0, second[1], 1e-9);
    EXPECT_NEAR(1, second[2], 1e-9);
    EXPECT_NEAR(1, second[3], 1e-9);
    LoopAnyReversed(s, list, 1e-6, &flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(LoopCore, ReversalGivesReversedCopiesLastFirst)
{
    const int32_t s = plane();
    const int32_t a = sp_line(s, 0, 0, 1, 0), b = sp_line(s, 1, 0, 1, 1),
                  c = sp_line(s, 1, 1, 0, 0);
    int32_t rev = 0;
    int status = -1;
    LoopReverse(tag_list({a, b, c}), &rev, &status);
    EXPECT_EQ(status, 0);
    std::vector<int32_t> items = tags_of(rev);
    ASSERT_EQ(items.size(), 3u);
    // The last curve, (1, 1) to (0, 0), comes first and turned round as (0, 0) to (1, 1). Swapping
    // both the order and the ends keeps the chain head to tail.
    const std::array<double, 4> want[3] = {{0, 0, 1, 1}, {1, 1, 1, 0}, {1, 0, 0, 0}};
    for (int k = 0; k < 3; k++) {
        std::array<double, 4> got = uv_ends(items[k]);
        for (int m = 0; m < 4; m++) EXPECT_NEAR(want[k][m], got[m], 1e-9) << k << " " << m;
    }
}

// The start and end of every piece of the boundary table, in order.
std::vector<std::array<double, 4>> pieces()
{
    // The ends are copied out, so the result outlives a later LoopDeleteBound.
    std::vector<std::array<double, 4>> out;
    const LoopState *st = loop_state();
    for (int k = 0; k < st->n_pieces; k++) out.push_back(uv_ends(st->pieces[k].trimmed));
    return out;
}

TEST_F(LoopCore, BoxPiecesRunRoundTheBoxSplitAtDiscontinuities)
{
    const int32_t flat = bsurface();
    int status = -1;
    // The box and the knots are loaded before the boundary is built, since the pieces follow the
    // box and are split at the breaks.
    LoopSetBox(&status, flat, 0, 10, 0, 5);
    LoopLoadKnots(&status, flat);
    LoopBuildBoundary(flat, 1);
    const std::vector<std::array<double, 4>> ccw = {
        {0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 0, 5}, {0, 5, 0, 0}};
    std::vector<std::array<double, 4>> got = pieces();
    ASSERT_EQ(ccw.size(), got.size());
    for (size_t k = 0; k < got.size(); k++)
        for (int m = 0; m < 4; m++) EXPECT_NEAR(ccw[k][m], got[k][m], 1e-9) << k;
    // The table is emptied first, so that the clockwise pieces are counted on their own.
    LoopDeleteBound();
    LoopBuildBoundary(flat, -1);
    got = pieces();
    ASSERT_EQ(ccw.size(), got.size());
    for (size_t k = 0; k < got.size(); k++) {
        // Clockwise piece k is counter-clockwise piece 3 - k with its ends swapped. For k = 0 that
        // is (0, 5) to (0, 0) turned into (0, 0) to (0, 5), so both directions start at the
        // origin.
        const std::array<double, 4> &w = ccw[ccw.size() - 1 - k];
        const std::array<double, 4> rev = {w[2], w[3], w[0], w[1]};
        for (int m = 0; m < 4; m++) EXPECT_NEAR(rev[m], got[k][m], 1e-9) << k;
    }
    LoopCleanup();

    // A tangent break across u = 4 splits the bottom and the top.
    const int32_t creased = bsurface(4);
    int32_t list = 0;
    const double u[2] = {0, 10}, v[2] = {0, 5};
    // One call does the whole job of box, knots and pieces. The bottom and the top each give two
    // pieces and the sides one each, six in all.
    LoopOuterBoundary(creased, u, v, &list, &status);
    ASSERT_NE(0, list);
    std::vector<int32_t> items = tags_of(list);
    const std::vector<std::array<double, 4>> split = {{0, 0, 4, 0},  {4, 0, 10, 0}, {10, 0, 10, 5},
                                                      {10, 5, 4, 5}, {4, 5, 0, 5},  {0, 5, 0, 0}};
    ASSERT_EQ(split.size(), items.size());
    for (size_t k = 0; k < items.size(); k++) {
        std::array<double, 4> e = uv_ends(items[k]);
        for (int m = 0; m < 4; m++) EXPECT_NEAR(split[k][m], e[m], 1e-9) << k;
    }
    // The pieces handed out stay; the table is empty.
    EXPECT_EQ(loop_state()->n_pieces, 0);
    EXPECT_EQ(VK_ENTITY_is(items[0]), 1);
}

TEST_F(LoopCore, EmptyBoxRangeTakesTheSurfacesOwn)
{
    int status = 0;
    // A narrow box on another surface goes in first, so the full range found below cannot be a
    // leftover or a starting value.
    LoopSetBox(&status, bsurface(), 2, 3, 1, 2);
    EXPECT_EQ(loop_state()->box_u[0], 2);
    const int32_t other = bsurface();
    LoopSetBox(&status, other, 0, 0, 0, 0);
    EXPECT_EQ(loop_state()->box_u[0], 0);
    EXPECT_EQ(loop_state()->box_u[1], 10);
    EXPECT_EQ(loop_state()->box_v[0], 0);
    EXPECT_EQ(loop_state()->box_v[1], 5);
}

TEST_F(LoopCore, BorderCompletesALoopOpenAtOneJoint)
{
    // One curve from the right side (10, 2) to the bottom (6, 0).
    const int32_t s = bsurface();
    const int32_t list = tag_list({sp_line(s, 10, 2, 6, 0)});
    const double u[2] = {0, 10}, v[2] = {0, 5};
    int32_t fresh = -1;
    EXPECT_EQ(LoopCompleteBorder(s, u, v, list, 1, 1e-6, 1, &fresh), 0);
    ASSERT_NE(0, fresh);
    std::vector<int32_t> items = tags_of(fresh);
    ASSERT_EQ(items.size(), 3u);
    // Counter-clockwise from (6, 0) the way back takes two pieces through the corner (10, 0). The
    // other way round would take four, through (0, 0), (0, 5) and (10, 5).
    const std::array<double, 4> want[2] = {{6, 0, 10, 0}, {10, 0, 10, 2}};
    for (int k = 0; k < 2; k++) {
        std::array<double, 4> e = uv_ends(items[k + 1]);
        for (int m = 0; m < 4; m++) EXPECT_NEAR(want[k][m], e[m], 1e-7) << k;
    }
    // A closed loop is not completed.
    LoopCleanup();
    // fresh still holds the list from the first completion, so the 0 below shows that the call
    // resets it.
    EXPECT_EQ(LoopCompleteBorder(s, u, v, square(s), 1, 1e-6, 1, &fresh), 0);
    EXPECT_EQ(fresh, 0);
}

TEST_F(LoopCore, ChamferBridgesAGap)
{
    const int32_t s = bsurface();
    const int32_t list = tag_list({sp_line(s, 0, 0, 5, 0), sp_line(s, 6, 1, 5, 5),
                                   sp_line(s, 5, 5, 0, 5), sp_line(s, 0, 5, 0, 0)});
    int32_t fresh = 0;
    // Success is 1 here, whereas LoopCompleteBorder returns 0 after completing a loop. The ends
    // (5, 0) and (6, 1) are joined by one straight line, placed between the two curves as a fifth
    // item.
    EXPECT_EQ(LoopCompleteChamfer(s, list, 0.02, &fresh), 1);
    ASSERT_NE(0, fresh);
    std::vector<int32_t> items = tags_of(fresh);
    ASSERT_EQ(items.size(), 5u);
    std::array<double, 4> line = uv_ends(items[1]);
    EXPECT_NEAR(5, line[0], 1e-9);
    EXPECT_NEAR(0, line[1], 1e-9);
    EXPECT_NEAR(6, line[2], 1e-9);
    EXPECT_NEAR(1, line[3], 1e-9);
}

TEST_F(LoopCore, BorderTestSeesLoopsAlongTheBoxEdge)
{
    const int32_t s = bsurface();
    const double u[2] = {0, 10}, v[2] = {0, 5};
    int result = -1;
    const int32_t along = tag_list({sp_line(s, 0, 0, 10, 0), sp_line(s, 10, 0, 10, 5),
                                    sp_line(s, 10, 5, 0, 5), sp_line(s, 0, 5, 0, 0)});
    EXPECT_EQ(LoopIsBorder(s, along, u, v, &result), 1);
    LoopCleanup();
    // This triangle stays at least 1 away from each side of the box.
    const int32_t inside =
        tag_list({sp_line(s, 1, 1, 9, 1), sp_line(s, 9, 1, 9, 4), sp_line(s, 9, 4, 1, 1)});
    EXPECT_EQ(LoopIsBorder(s, inside, u, v, &result), 0);
}

} // namespace
