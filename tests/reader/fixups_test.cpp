// Boundary-curve fix-ups: end matching and loop reordering, snapping of joints, flattening onto
// a plane, merging of collinear lines and the replacement of a curve by another.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "cadapi/qf_legacy.h"
#include "crv_fixups.h"
#include "reader_support.h"

using namespace readertest;

namespace {

// The helpers evaluate a curve at parameters 0 and 1, its two ends whatever its length or kind, so
// the tests can compare joints without knowing the curve type.
class Fixups : public ReaderTest {
protected:
    std::vector<double> start(tag_t c)
    {
        std::vector<double> p(3);
        eval_edge_or_curve_pt(c, 0.0, p.data());
        return p;
    }
    std::vector<double> end(tag_t c)
    {
        std::vector<double> p(3);
        eval_edge_or_curve_pt(c, 1.0, p.data());
        return p;
    }
    static double gap(const std::vector<double> &a, const std::vector<double> &b)
    {
        return sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                    (a[2] - b[2]) * (a[2] - b[2]));
    }
};

// Nine numbers for the axes, then three for the origin: here the plane z = 0 through the origin.
const double kXY[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

} // namespace

TEST_F(Fixups, MatchEndsTakesTheNearestPairingFirstInOrder)
{
    tag_t a = line(0, 0, 0, 1, 0, 0);
    // Curve a runs from (0,0) to (1,0). The code names the end of a first, then that of b. In the
    // first row b ends at (0,0.5), 0.5 from a's start, while its start at (2,0) is 1 from a's end,
    // so START_END wins. In the last row all four distances are sqrt(0.25 + 1), about 1.118.
    struct Row {
        double x0, y0, x1, y1;
        int code;
        double d;
    } rows[] = {
        {2, 0, 0, 0.5, CRV_START_END, 0.5},
        {0, 0.25, 3, 3, CRV_START_START, 0.25},
        {1, 0.125, 5, 5, CRV_END_START, 0.125},
        {5, 5, 1, 0.5, CRV_END_END, 0.5},
        // Both ends of b as far from either end of a: every pairing ties, the first is taken.
        {0.5, 1, 0.5, -1, CRV_START_END, sqrt(1.25)},
    };
    for (const Row &r : rows) {
        tag_t b = line(r.x0, r.y0, 0, r.x1, r.y1, 0);
        int code = -1;
        double d = -1;
        ASSERT_EQ(match_ends(a, b, &code, &d), 0);
        EXPECT_EQ(r.code, code);
        EXPECT_NEAR(r.d, d, 1e-12);
    }
}

TEST_F(Fixups, ReorderingStartsAfterTheGap)
{
    // The second curve ends at (1,1) and the third starts at (1,1.5). That gap of 0.5 is far above
    // the tolerance of 0.0001, so the loop is opened there and the order becomes third, fourth,
    // first, second.
    tag_t c[4] = {line(0, 0, 0, 1, 0, 0), line(1, 0, 0, 1, 1, 0), line(1, 1.5, 0, 0, 1.5, 0),
                  line(0, 1.5, 0, 0, 0, 0)};
    int open = -1;
    ASSERT_EQ(reorder_loop(4, c, 0.0001, &open), 0);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(es0001_(&c[0]), 3);
    EXPECT_NEAR(1.5, start(c[0])[1], 1e-12); // the third curve comes first
    EXPECT_NEAR(0.0, start(c[2])[1], 1e-12);
    // A closed loop stays as it was.
    tag_t closed[3] = {line(0, 0, 0, 1, 0, 0), line(1, 0, 0, 0, 1, 0), line(0, 1, 0, 0, 0, 0)};
    tag_t copy[3] = {closed[0], closed[1], closed[2]};
    ASSERT_EQ(reorder_loop(3, closed, 0.0001, &open), 0);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(copy[0], closed[0]);
    // One open curve.
    tag_t one = line(0, 0, 0, 1, 0, 0);
    // A single curve is compared with itself: its ends are 1 apart, so it counts as open.
    ASSERT_EQ(reorder_loop(1, &one, 0.0001, &open), 0);
    EXPECT_EQ(open, 1);
}

TEST_F(Fixups, SnappingClosesTheJointsOfALoop)
{
    // Each joint is off by 0.001 to about 0.0022, for example (10,0.001) against (10.002,0).
    tag_t c[3] = {line(0, 0, 0, 10, 0.001, 0), line(10.002, 0, 0, 0, 10, 0),
                  line(0, 10.001, 0, 0.001, 0.002, 0)};
    ASSERT_EQ(snap_ends(0, kXY, 3, c), 0);
    // The index wraps round, so the joint from the last curve back to the first is checked too.
    for (int k = 0; k < 3; ++k) EXPECT_LT(gap(end(c[k]), start(c[(k + 1) % 3])), 1e-9) << k;
    // The work coordinate system is the one there was before.
    tag_t wcs = 0;
    ASSERT_EQ(QF_CSYS_ask_wcs(&wcs), 0);
    double origin[3];
    tag_t m = 0;
    ASSERT_EQ(QF_CSYS_ask_csys_info(wcs, &m, origin), 0);
    EXPECT_EQ(origin[0], 0);
}

TEST_F(Fixups, FlatteningOntoAPlane)
{
    tag_t on = line(0, 0, 0, 1, 1, 0);
    // Runs from (0,0,1) to (2,0,3). Dropped onto the plane it keeps x and y and becomes (0,0,0) to
    // (2,0,0).
    tag_t above = line(0, 0, 1, 2, 0, 3);
    const tag_t curves[2] = {on, above};
    ASSERT_EQ(snap2plane(kXY, 2, curves), 0);
    QF_CURVE_line_t l;
    ASSERT_EQ(QF_CURVE_ask_line_data(on, &l), 0);
    // Compared exactly, since a line already in the plane should come out with the coordinates it
    // had.
    EXPECT_EQ(l.end_point[0], 1);
    EXPECT_EQ(l.end_point[1], 1);
    EXPECT_EQ(l.end_point[2], 0);
    ASSERT_EQ(QF_CURVE_ask_line_data(above, &l), 0);
    EXPECT_NEAR(0, l.start_point[2], 1e-12);
    EXPECT_NEAR(0, l.end_point[2], 1e-12);
    EXPECT_NEAR(2, l.end_point[0], 1e-12);
}

TEST_F(Fixups, CollinearLinesMerge)
{
    // Two lines end to end on one line: one from the outer end of the first to the outer end of
    // the second; a third line at an angle stays.
    tag_t *list = static_cast<tag_t *>(malloc(3 * sizeof(tag_t)));
    list[0] = line(0, 0, 0, 1, 0, 0);
    list[1] = line(1, 0, 0, 3, 0, 0);
    list[2] = line(3, 0, 0, 3, 2, 0);
    int n = 3;
    ASSERT_EQ(collinear(1, &n, &list), 0);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(0, start(list[0])[0], 1e-12);
    EXPECT_NEAR(3, end(list[0])[0], 1e-12);
    EXPECT_NEAR(2, end(list[1])[1], 1e-12);
    // Nothing to merge: the list stays.
    tag_t *kept = list;
    ASSERT_EQ(collinear(1, &n, &list), 0);
    // With nothing merged, the same array must come back. The test still owns whichever array the
    // pointer holds and frees it at the end.
    EXPECT_EQ(kept, list);
    EXPECT_EQ(n, 2);
    free(list);
}

TEST_F(Fixups, AReplacementTakesDisplayGroupAndAnyLengthOfName)
{
    tag_t old_line = line(0, 0, 0, 1, 0, 0);
    std::string name(100, 'N');
    ASSERT_EQ(QF_OBJ_set_name(old_line, name.c_str()), 0);
    ASSERT_EQ(QF_OBJ_set_layer(old_line, 7), 0);
    ASSERT_EQ(QF_OBJ_set_color(old_line, 33), 0);
    tag_t group = 0;
    ASSERT_EQ(QF_GROUP_create_group(&old_line, 1, &group), 0);
    tag_t replacement = line(0, 0, 0, 2, 0, 0);
    tag_t slot = old_line;
    // The slot is overwritten with the new tag. The old line is gone afterwards, so its name,
    // display and group have to be carried over before it is deleted.
    ASSERT_EQ(replc_ent(&slot, replacement), 0);
    EXPECT_EQ(replacement, slot);
    EXPECT_NE(QF_OBJ_ALIVE, QF_OBJ_ask_status(old_line));
    char got[QF_MAX_NAME_LEN + 1];
    ASSERT_EQ(QF_OBJ_ask_name(replacement, got), 0);
    EXPECT_EQ(name, got);
    QF_OBJ_disp_props_t d;
    ASSERT_EQ(QF_OBJ_ask_display_properties(replacement, &d), 0);
    EXPECT_EQ(d.layer, 7);
    EXPECT_EQ(d.color, 33);
    tag_t in = 0;
    ASSERT_EQ(QF_GROUP_ask_group_of_tag(replacement, &in), 0);
    EXPECT_EQ(group, in);
    // A null replacement is refused before anything is changed, with the same status from both
    // functions.
    EXPECT_EQ(replc_ent(&slot, 0), -19);
    EXPECT_EQ(trans_attr(slot, 0), -19);
}

TEST_F(Fixups, SplineAndArcEndsMoveOnlyWhenNear)
{
    // Three poles of order 3 make one rational arch from (0,0,0) to (2,0,0). The middle weight of
    // 2 differs from the others, so the curve is truly rational.
    const double poles[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    const double weights[3] = {1, 2, 1};
    const int order = 3, closed = 0, unused = 0, count = 3;
    tag_t spline = 0;
    int status = -1;
    qf5447_(&order, &closed, &unused, &count, poles, weights, &spline, &status);
    ASSERT_EQ(status, 0);
    const double near[3] = {0.00005, 0, 0}, far[3] = {0.5, 0, 0};
    // A target 0.5 away is refused with status 9, while one 0.00005 away is taken and the start
    // moves onto it exactly.
    EXPECT_EQ(snap_to_intrsct(spline, CRV_START, 0, far), 9);
    EXPECT_EQ(snap_to_intrsct(spline, CRV_START, 0, near), 0);
    EXPECT_NEAR(0.00005, start(spline)[0], 1e-12);
    int last = 3;
    double pole[4];
    ASSERT_EQ(es0915_(&spline, &last, pole), 0);
    EXPECT_EQ(pole[3], 1); // weights are kept
    tag_t moved = spline;
    // Unlike the call above, this one has no limit on distance here: the end moves from x = 2 to x
    // = 0.5.
    EXPECT_EQ(snap_to_point(&moved, CRV_END, far), 0);
    EXPECT_NEAR(0.5, end(spline)[0], 1e-12);
}
