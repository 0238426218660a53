// Break-up of the B-splines of boundary loops in a millimetre part: straight splines become
// lines carrying the spline's display, group and name; order-2 splines are cut at their knots;
// splines that turn at a knot of multiplicity order - 1 are divided there.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "bspln_brkup.h"
#include "sew_support.h"

using namespace sewtest;

namespace {

// Builds small splines, sends them through bspln_brkup, bcrvdvd and rplc_sgmt, and checks the
// type, position and attributes of what comes back. The helpers carry the data: spline turns flat
// points into weighted poles, break_up passes a heap list in and copies the result out, and
// type_of and at question the resulting tags. Replacement may delete the source spline, so later
// checks use the returned tags. The expected positions lie on corners or ends of simple shapes,
// where they follow directly from the poles.
class BsplineBreakup : public SewTest {};

// A spline of the order through the poles (x, y; z 0, weight 1) over the knots.
tag_t spline(int order, const std::vector<std::array<double, 2>> &xy, std::vector<double> knots)
{
    // Each pole takes four doubles, so three points give twelve, while the count passed on stays
    // the number of points. EXPECT is used because a gtest ASSERT cannot return from a function
    // that yields a value.
    std::vector<double> poles;
    for (const auto &p : xy) poles.insert(poles.end(), {p[0], p[1], 0, 1});
    tag_t s = 0;
    EXPECT_EQ(QF_MODL_create_spline((int)xy.size(), order, knots.data(), poles.data(), &s), 0);
    return s;
}

int type_of(tag_t object)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type;
}

std::array<double, 3> at(tag_t curve, double t)
{
    std::array<double, 3> p{}, d{};
    QF_MODL_evaluate_curve(curve, t, 0, p.data(), d.data());
    return p;
}

// The loop through bspln_brkup: the curves it gives back (the list freed).
std::vector<tag_t> break_up(std::vector<tag_t> loop, int mode, int *status = nullptr)
{
    // The call gets the address of both the list pointer and the count, so it can swap in a longer
    // list. The list therefore comes from malloc, and whatever pointer stands there afterwards is
    // the one copied and freed.
    int *list = (int *)malloc(sizeof(int) * loop.size());
    for (size_t i = 0; i < loop.size(); i++) list[i] = loop[i];
    int n = (int)loop.size();
    const int rc = bspln_brkup(&list, &n, mode);
    if (status) *status = rc;
    // Copied with the count after the call, which can differ from the loop's size: one order-2
    // spline comes back as two lines.
    std::vector<tag_t> out(list, list + n);
    free(list);
    return out;
}

} // namespace

TEST_F(BsplineBreakup, AStraightSplineBecomesALineWithItsAttributes)
{
    // Four evenly spaced poles on the x axis make x = 3t, so the end checked below is 3.
    const tag_t s = spline(4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    ASSERT_EQ(QF_OBJ_set_layer(s, 17), 0);
    ASSERT_EQ(QF_OBJ_set_color(s, 6), 0);
    ASSERT_EQ(QF_OBJ_set_blank_status(s, 1), 0);
    ASSERT_EQ(QF_OBJ_set_name(s, "EDGE_7"), 0);
    tag_t group = 0;
    ASSERT_EQ(QF_GROUP_create_group(&s, 1, &group), 0);
    int status = -1;
    std::vector<tag_t> out = break_up({s}, 0, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(type_of(out[0]), QF_line_type);
    // The spline is gone after the replacement, so its layer, colour, name and group must have
    // been carried over to the new tag.
    EXPECT_FALSE(alive(s));
    QF_OBJ_disp_props_t p{};
    ASSERT_EQ(QF_OBJ_ask_display_properties(out[0], &p), 0);
    EXPECT_EQ(p.layer, 17);
    EXPECT_EQ(p.color, 6);
    EXPECT_EQ(p.blank_status, 1);
    EXPECT_EQ(name_of(out[0]), "EDGE_7");
    tag_t in = 0;
    EXPECT_EQ(QF_GROUP_ask_group_of_tag(out[0], &in), 0);
    EXPECT_EQ(in, group);
    EXPECT_NEAR(at(out[0], 1)[0], 3.0, 1e-12);

    // Mode 1 replaces nothing by a line.
    const tag_t t = spline(4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    out = break_up({t}, 1);
    EXPECT_EQ(out, std::vector<tag_t>{t});
    EXPECT_EQ(type_of(t), QF_spline_type);
}

TEST_F(BsplineBreakup, OrderTwoSplinesAreCutAtTheirKnotsIntoLines)
{
    struct Case {
        // Three poles of order 2 need five knots, and the single inner knot belongs to the middle
        // pole (1, 0). Cutting there gives (0, 0)-(1, 0) and (1, 0)-(1, 1).
        const char *what;
        std::vector<double> knots;
    } cases[] = {
        {"knots on 0 to 1", {0, 0, 0.5, 1, 1}},
        {"knots on 0 to 10: taken as normalised parameters", {0, 0, 5, 10, 10}},
    };
    for (const Case &c : cases) {
        const tag_t s = spline(2, {{0, 0}, {1, 0}, {1, 1}}, c.knots);
        std::vector<tag_t> out = break_up({s}, 0);
        ASSERT_EQ(out.size(), 2u) << c.what;
        // The last segment made comes first.
        EXPECT_EQ(type_of(out[0]), QF_line_type) << c.what;
        EXPECT_EQ(type_of(out[1]), QF_line_type) << c.what;
        EXPECT_NEAR(at(out[1], 1)[0], 1.0, 1e-12) << c.what;
        EXPECT_NEAR(at(out[1], 1)[1], 0.0, 1e-12) << c.what;
        EXPECT_NEAR(at(out[0], 1)[1], 1.0, 1e-12) << c.what;
        EXPECT_FALSE(alive(s)) << c.what;
    }
}

TEST_F(BsplineBreakup, SplinesAreDividedWhereTheyTurnAtAKnot)
{
    struct Case {
        const char *what;
        std::vector<std::array<double, 2>> poles;
        std::vector<double> knots;
        // With no turn the result is 0 and no pieces. For the corner, the legs at (2, 0) run along
        // x and then y; in the smooth case both run along x.
        int result, pieces;
    } cases[] = {
        {"a corner at a double knot",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}},
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         0,
         2},
        {"smooth through a double knot",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}},
         {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         0,
         0},
        {"a knot of full multiplicity",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 3}},
         {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1},
         1,
         0},
    };
    for (const Case &c : cases) {
        const tag_t s = spline(3, c.poles, c.knots);
        tag_t *pieces = nullptr;
        int count = -1;
        EXPECT_EQ(bcrvdvd(s, &pieces, &count), c.result) << c.what;
        EXPECT_EQ(count, c.pieces) << c.what;
        if (c.pieces == 2) {
            // The pieces meet at the corner.
            EXPECT_NEAR(at(pieces[0], 1)[0], 2.0, 1e-9) << c.what;
            EXPECT_NEAR(at(pieces[0], 1)[1], 0.0, 1e-9) << c.what;
            EXPECT_NEAR(at(pieces[1], 0)[0], 2.0, 1e-9) << c.what;
            EXPECT_NEAR(at(pieces[1], 1)[1], 2.0, 1e-9) << c.what;
        }
        free(pieces);
    }
}

TEST_F(BsplineBreakup, ASegmentOverTheFullRangeThatIsNeitherLineNorArcIsTheCurve)
{
    const tag_t s = spline(4, {{0, 0}, {1, 2}, {2, -2}, {3, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    tag_t out = 0;
    EXPECT_EQ(rplc_sgmt(s, 0, 1, 1, &out), 0);
    EXPECT_EQ(out, s);
    // Half of it is a B-spline piece of its own.
    EXPECT_EQ(rplc_sgmt(s, 0, 0.5, 1, &out), 0);
    EXPECT_NE(out, s);
    EXPECT_EQ(type_of(out), QF_spline_type);
    // The piece runs over its own 0 to 1, so its end at 1 matches the source at 0.5.
    EXPECT_NEAR(at(out, 1)[0], at(s, 0.5)[0], 1e-9);
    // A quarter circle as a rational quadratic becomes an arc.
    std::vector<double> poles = {10, 0,  0, 1, 10 * M_SQRT1_2, 10 * M_SQRT1_2, 0, M_SQRT1_2,
                                 0,  10, 0, 1};
    // Poles are stored multiplied by their weight: the middle pole (10, 10) with weight 0.7071 is
    // written as 7.071, 7.071, 0, 0.7071.
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    tag_t quarter = 0;
    ASSERT_EQ(QF_MODL_create_spline(3, 3, knots, poles.data(), &quarter), 0);
    EXPECT_EQ(rplc_sgmt(quarter, 0, 1, 1, &out), 0);
    EXPECT_EQ(type_of(out), QF_circle_type);
    int max = 0;
    get_max_poles_(&max);
    EXPECT_EQ(max, 2147483600);
}
