// The CAD layer's curve services: the spline fix and smoothing steps with their states, fitted
// splines, joined and offset curves, curve lengths, end extension, and the classic trimming
// and closest-point routines.
#include <vector>

#include "cad_fixture.h"
#include "cadapi/classic.h"
#include "kvkernel/vk.h"

namespace {

// Builds curves from plain data in a fresh metric part, runs one service on them and checks the
// result by values worked out by hand: lengths, end points, radii and evaluated points. The spline
// steps edit the caller's knots and poles in place and report what they did as a list of states,
// so later checks in a test work on data already changed. The CAD routines return their error
// code, while the by-reference ones hand it back through their last argument. The final test works
// on kernel entities directly, without CAD objects.
class CurveOps : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new(path("ops").c_str(), QF_PART_METRIC, &part), 0);
    }
};

// Receives the state array of a spline step through &n and &s and frees it at the end of the
// scope. It must not be copied, since both copies would free the same array.
struct States {
    int n = 0;
    QF_CURVE_state_t *s = nullptr;
    ~States() { QF_free(s); }
    int count(int code, int flags) const
    {
        int k = 0;
        // A state counts only if both its code and its flags match; each comparison adds 0 or 1.
        for (int i = 0; i < n; ++i) k += s[i].state_code == code && s[i].flags == flags;
        return k;
    }
};

TEST_F(CurveOps, FixRepairsSmallFaultsAndRefusesLargeOnes)
{
    // Knots running back by 1e-13, a range beyond the knots, weights of 2.
    double knots[8] = {0, 0, 0, 0.5, 0.5 - 1e-13, 1, 1, 1};
    // Poles are stored already multiplied by their weight: {4, 0, 0, 2} is the point (2, 0, 0).
    double poles[5][4] = {{0, 0, 0, 2}, {2, 2, 0, 2}, {4, 0, 0, 2}, {6, 2, 0, 2}, {8, 0, 0, 2}};
    QF_CURVE_spline_t s{5, 3, 0, knots, poles, -1, 1};
    States st;
    ASSERT_EQ(QF_CURVE_fix_spline_data(&s, 0, 0, &st.n, &st.s), 0);
    EXPECT_EQ(st.count(QF_SPLINE_STATE_KNOTS_EQUAL, 1), 1);
    EXPECT_EQ(st.count(QF_SPLINE_STATE_RANGE, 1), 1);
    EXPECT_EQ(st.count(QF_SPLINE_STATE_WEIGHTS, 1), 1);
    // Compared exactly: the two knots must become the same number, not merely close ones.
    EXPECT_EQ(knots[4], knots[3]);
    EXPECT_EQ(s.start_param, 0);
    EXPECT_EQ(poles[2][3], 1);
    EXPECT_EQ(poles[2][0], 2); // the point is unchanged: x w / w
    // Data that is already sound: no states.
    States none;
    // The first call repaired s and its arrays in place, so the same data now passes without a
    // change.
    ASSERT_EQ(QF_CURVE_fix_spline_data(&s, 0, 0, &none.n, &none.s), 0);
    EXPECT_EQ(none.n, 0);
    // Knots running back by more, or a weight that is not positive: refused.
    double back[8] = {0, 0, 0, 0.6, 0.5, 1, 1, 1};
    // The range and poles are sound here, so only the knots can cause the refusal. They fall by
    // 0.1, against 1e-13 above.
    QF_CURVE_spline_t b{5, 3, 0, back, poles, 0, 1};
    EXPECT_EQ(QF_CURVE_fix_spline_data(&b, 0, 0, nullptr, nullptr), QF_ERR_BAD_CURVE);
    poles[1][3] = 0;
    EXPECT_EQ(QF_CURVE_fix_spline_data(&s, 0, 0, nullptr, nullptr), QF_ERR_BAD_CURVE);
}

TEST_F(CurveOps, SmoothingRemovesOnlyBreaksWithinItsTolerances)
{
    // Two quadratic pieces meeting at (2, 1, 0): a C1 joint, then a corner of 90 degrees.
    struct Case {
        // The last two poles set the direction in which the second piece leaves the joint. The
        // first piece arrives along (1, 0). In case one the next pole is (3, 1), again (1, 0), so
        // one pole can go. In case two it is (2, 2), giving (0, 1) and a corner that must stay.
        double p3[2], p4[2];
        int poles_after, smoothed, left;
    } cases[] = {{{3, 1}, {4, 0}, 4, 1, 0}, {{2, 2}, {2, 3}, 5, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p4[1]);
        double knots[8] = {0, 0, 0, 1, 1, 2, 2, 2};
        double poles[5][4] = {{0, 0, 0, 1},
                              {1, 1, 0, 1},
                              {2, 1, 0, 1},
                              {c.p3[0], c.p3[1], 0, 1},
                              {c.p4[0], c.p4[1], 0, 1}};
        QF_CURVE_spline_t s{5, 3, 0, knots, poles, 0, 2};
        States st;
        ASSERT_EQ(QF_CURVE_smooth_spline_data(&s, 1, 1e-6, 0.01, &st.n, &st.s), 0);
        EXPECT_EQ(s.num_poles, c.poles_after);
        EXPECT_EQ(st.count(QF_SPLINE_STATE_BREAK_SMOOTHED, 0), c.smoothed);
        EXPECT_EQ(st.count(QF_SPLINE_STATE_BREAK_LEFT, 0), c.left);
        if (c.left) {
            // The angle is read by position, as the second state, so the order of the states
            // matters here as well as their number.
            ASSERT_EQ(st.count(QF_SPLINE_STATE_BREAK_VALUES, 0), 1);
            EXPECT_NEAR(st.s[1].value[1], M_PI / 2, 1e-12);
            EXPECT_EQ(st.s[1].value[0], 1.0);
        }
        // The curve is the same curve: the first piece's middle (1, 0.75) at a quarter of it.
        tag_t t = 0;
        // Building a curve from the edited data also shows that poles and knots still fit
        // together: 4 poles of order 3 need 7 knots, 5 need 8.
        ASSERT_EQ(QF_CURVE_create_spline(&s, &t, nullptr, nullptr), 0);
        double p[3], d[3];
        // A quarter of the range 0 to 2 is the knot value 0.5. There the first three poles weigh
        // 1/4, 1/2 and 1/4, so x = 0.5 + 0.5 = 1 and y = 0.5 + 0.25 = 0.75.
        ASSERT_EQ(QF_MODL_evaluate_curve(t, 0.25, 0, p, d), 0);
        EXPECT_NEAR(p[0], 1, 1e-12);
        EXPECT_NEAR(p[1], 0.75, 1e-12);
        ASSERT_EQ(QF_MODL_evaluate_curve(t, 1, 0, p, d), 0);
        EXPECT_NEAR(p[0], c.p4[0], 1e-12);
        EXPECT_NEAR(p[1], c.p4[1], 1e-12);
    }
}

TEST_F(CurveOps, FittedSplineInterpolatesAndMergesRepeatedPoints)
{
    // The second and third points are both (1, 2, 0). Merging them leaves four points, just enough
    // for degree 3.
    double pts[] = {0, 0, 0, 1, 2, 0, 1, 2, 0, 3, 1, 0, 4, 4, 1};
    QF_MODL_fit_data_t f{pts, nullptr, nullptr, nullptr, 0, 5, 3};
    double err = -1;
    int at = -1;
    tag_t t = 0;
    // The code is a warning, not a failure: a usable curve must still come back, as the next check
    // requires.
    EXPECT_EQ(QF_MODL_create_fitted_spline(&f, &err, &at, &t), QF_WARN_FIT_POINTS_MERGED);
    ASSERT_NE(t, 0);
    EXPECT_LT(err, 1e-12);
    double p[3], d[3];
    ASSERT_EQ(QF_MODL_evaluate_curve(t, 1, 0, p, d), 0);
    // Only the last point has a z other than 0, so z = 1 shows that the curve ends there.
    EXPECT_NEAR(p[2], 1, 1e-12);
    // Too high a degree for the points: refused.
    QF_MODL_fit_data_t g{pts, nullptr, nullptr, nullptr, 0, 2, 3};
    EXPECT_EQ(QF_MODL_create_fitted_spline(&g, nullptr, nullptr, &t), QF_ERR_BAD_ARGUMENT);
}

TEST_F(CurveOps, LengthsOfEveryCurveKind)
{
    tag_t mx = make_matrix();
    QF_CURVE_line_t l{{0, 0, 0}, {3, 4, 0}};
    tag_t line = 0, arc = 0, ellipse = 0, spline = 0;
    ASSERT_EQ(QF_CURVE_create_line(&l, &line), 0);
    QF_CURVE_arc_t a{mx, 0, M_PI, {0, 0, 0}, 2};
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    QF_CURVE_conic_t c{mx, QF_CONIC_ELLIPSE, 0, 0, 2 * M_PI, {0, 0, 0}, 3, 1};
    ASSERT_EQ(QF_CURVE_create_conic(&c, &ellipse), 0);
    // An exact quarter of the unit circle as a rational quadratic. The middle pole is the point
    // (1, 1) with weight w, stored multiplied as (w, w, 0, w).
    double knots[6] = {0, 0, 0, 1, 1, 1}, w = M_SQRT1_2;
    double poles[3][4] = {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}};
    QF_CURVE_spline_t s{3, 3, 0, knots, poles, 0, 1};
    ASSERT_EQ(QF_CURVE_create_spline(&s, &spline, nullptr, nullptr), 0);
    // The bounds a and b are fractions of the whole curve: the line is 5 long, so 0.2 to 0.6
    // covers 0.4 x 5 = 2.
    struct Case {
        tag_t curve;
        double a, b, want;
    } cases[] = {{line, 0, 1, 5},
                 {line, 0.2, 0.6, 2},
                 {arc, 0, 1, 2 * M_PI},
                 {ellipse, 0, 1, 13.364893220555258}, // perimeter of the 3 x 1 ellipse
                 {spline, 0, 1, M_PI / 2}};
    for (const Case &k : cases) {
        double len = 0;
        ASSERT_EQ(QF_CURVE_ask_arc_length(k.curve, k.a, k.b, &len), 0);
        // The tolerance grows with the expected length, so long and short curves are held to the
        // same relative accuracy.
        EXPECT_NEAR(len, k.want, 1e-9 * k.want) << k.curve;
    }
    double len = 0;
    EXPECT_EQ(QF_CURVE_ask_arc_length(mx, 0, 1, &len), QF_ERR_WRONG_TYPE);
}

TEST_F(CurveOps, EndsExtendAndShortenByALength)
{
    tag_t mx = make_matrix();
    QF_CURVE_line_t l{{0, 0, 0}, {10, 0, 0}};
    tag_t line = 0, arc = 0;
    ASSERT_EQ(QF_CURVE_create_line(&l, &line), 0);
    QF_CURVE_arc_t a{mx, 0, M_PI / 2, {0, 0, 0}, 2};
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    int kind = 1, start = 1, end = 2, st = -1;
    double work[16], plus = 1, minus = -2;
    qf5903_(&line, &kind, &plus, &end, work, &st);
    EXPECT_EQ(st, 0);
    // A negative length shortens. The start moves from 0 to 2, while the end has already moved
    // from 10 to 11.
    qf5903_(&line, &kind, &minus, &start, work, &st);
    QF_CURVE_ask_line_data(line, &l);
    EXPECT_DOUBLE_EQ(l.start_point[0], 2);
    EXPECT_DOUBLE_EQ(l.end_point[0], 11);
    qf5903_(&arc, &kind, &plus, &end, work, &st);
    QF_CURVE_ask_arc_data(arc, &a);
    // A length of 1 along an arc of radius 2 is an angle of 1 / 2 radian.
    EXPECT_DOUBLE_EQ(a.end_angle, M_PI / 2 + 0.5);
    // The line now runs from 2 to 11 and is 9 long, so taking off 20 would leave nothing.
    double too_much = -20;
    qf5903_(&line, &kind, &too_much, &end, work, &st);
    EXPECT_EQ(st, QF_ERR_BAD_CURVE);
}

TEST_F(CurveOps, JoinedCurveRunsThroughItsMembersInListOrder)
{
    tag_t mx = make_matrix();
    QF_CURVE_line_t l1{{-3, 0, 0}, {0, 0, 0}}, l2{{2, 3, 0}, {2, 2, 0}};
    QF_CURVE_arc_t a{mx, -M_PI / 2, 0, {0, 2, 0}, 2}; // (0, 0) to (2, 2) about (0, 2)
    tag_t c1 = 0, c2 = 0, c3 = 0;
    ASSERT_EQ(QF_CURVE_create_line(&l1, &c1), 0);
    ASSERT_EQ(QF_CURVE_create_arc(&a, &c2), 0);
    ASSERT_EQ(QF_CURVE_create_line(&l2, &c3), 0); // runs back towards the arc
    QF_list_p_t list = nullptr;
    ASSERT_EQ(QF_MODL_create_list(&list), 0);
    for (tag_t t : {c1, c2, c3}) QF_MODL_put_list_item(list, t);
    tag_t joined = 0;
    int scratch = -1;
    ASSERT_EQ(QF_CURVE_create_joined_curve(list, 2, &joined, &scratch), 0);
    double len = 0;
    QF_CURVE_ask_arc_length(joined, 0, 1, &len);
    // The first line gives 3, the quarter arc of radius 2 gives 2 x pi / 2 = pi, and the last line
    // gives 1.
    EXPECT_NEAR(len, 3 + M_PI + 1, 1e-9);
    double p[3], d[3];
    QF_MODL_evaluate_curve(joined, 1, 0, p, d);
    // The end at y = 3 is the start point of l2, so that line was turned round to continue the
    // chain.
    EXPECT_NEAR(p[1], 3, 1e-12);
    EXPECT_EQ(QF_OBJ_ask_status(c2), QF_OBJ_ALIVE); // the members stay
    // A member that does not meet the chain: refused.
    QF_CURVE_line_t far{{9, 9, 0}, {10, 9, 0}};
    tag_t c4 = 0;
    QF_CURVE_create_line(&far, &c4);
    QF_MODL_put_list_item(list, c4);
    EXPECT_EQ(QF_CURVE_create_joined_curve(list, 2, &joined, &scratch), QF_ERR_BAD_CURVE);
    // joined still held the first curve's tag before this call, so a failure must reset it to 0.
    EXPECT_EQ(joined, 0);
    QF_MODL_delete_list(&list);
}

TEST_F(CurveOps, OffsetsOfLinesAndArcsAreExact)
{
    tag_t mx = make_matrix();
    QF_CURVE_arc_t a{mx, 0, M_PI, {0, 0, 0}, 3};
    tag_t arc = 0;
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    QF_STRING_t s{};
    ASSERT_EQ(QF_MODL_create_string_list(1, 1, &s), 0);
    s.string[0] = 1;
    s.dir[0] = 1;
    s.id[0] = arc;
    double off[3], n[3], t[3];
    ASSERT_EQ(QF_CURVE_ask_offset_direction(&s, off, n, t), 0);
    EXPECT_NEAR(off[0], -1, 1e-12); // at (3, 0) running up: the side towards the centre
    EXPECT_NEAR(n[2], 1, 1e-12);
    char text[] = "0.5";
    char *tp = text;
    // The data points at tp, not at the text, so setting tp to another string below changes the
    // distance without rebuilding the data.
    QF_CURVE_offset_data_t data{&s, nullptr, 0.2, 0.001, 1, &tp};
    int count = 0;
    tag_t *curves = nullptr;
    ASSERT_EQ(QF_CURVE_create_offset_curve(&data, &count, &curves), 0);
    ASSERT_EQ(count, 1);
    QF_CURVE_ask_arc_data(curves[0], &a);
    // The offset goes towards the centre, so the radius becomes 3 - 0.5 = 2.5. A distance of 4
    // would make it negative, which is why that one is refused below.
    EXPECT_DOUBLE_EQ(a.radius, 2.5);
    QF_free(curves);
    char bad[] = "0,5";
    tp = bad;
    EXPECT_EQ(QF_CURVE_create_offset_curve(&data, &count, &curves), QF_ERR_BAD_ARGUMENT);
    char inside[] = "4";
    tp = inside;
    EXPECT_EQ(QF_CURVE_create_offset_curve(&data, &count, &curves), QF_ERR_BAD_CURVE);
    QF_MODL_free_string_list(&s);
}

TEST_F(CurveOps, ClassicTrimDeleteAndClosestPoint)
{
    VK_CIRCLE_sf_t c{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, 2};
    int32_t circle = 0, trimmed = 0;
    ASSERT_EQ(VK_CIRCLE_create(&c, &circle), 0);
    int ifail = -1;
    // The parameters of a circle are angles in radians. The range 0.5 to 2.0 holds pi / 2, so the
    // point nearest to (0, 5, 0) is (0, 2, 0), inside the trimmed part and 3 away.
    double a = 0.5, b = 2.0;
    crtrcu_(&circle, &a, &b, &trimmed, &ifail);
    ASSERT_EQ(ifail, 0);
    double pt[3] = {0, 5, 0}, near[3], dist = 0, t = 0, t2 = 0;
    int zero = 0, found = 0;
    clpten_(pt, &trimmed, &zero, nullptr, nullptr, &zero, near, &dist, &t, &t2, &found, &ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(t, M_PI / 2, 1e-9);
    EXPECT_NEAR(dist, 3, 1e-9);
    // An empty range is refused through ifail, not raised.
    int32_t none = 0;
    crtrcu_(&circle, &a, &a, &none, &ifail);
    EXPECT_NE(ifail, 0);
    EXPECT_EQ(none, 0);
    // The trimmed curve takes its circle with it.
    delent_(&trimmed, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_FALSE(VK_ENTITY_is(trimmed));
    EXPECT_FALSE(VK_ENTITY_is(circle));
    // The tag is already dead, and deleting it again must report failure through ifail.
    delsen_(&trimmed, &ifail);
    EXPECT_NE(ifail, 0);
}

} // namespace
