// B-spline, fitted and pole-defined curves from their records, the spline state report, and the
// item-set object of record 70.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "crv_curves.h"
#include "curves_support.h"
#include "wfi_types.h"
#include "zqo_options.h"

using namespace curvetest;

namespace {

class SplineCurves : public solidtest::SolidTest {};

// A record 90 of order k with the poles {x, y, z, w} and knots given.
WFI_ENTITY *bcurve90(int k, const std::vector<WFI_POLE> &poles, const std::vector<double> &knots)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_BCURVE);
    add<26>(e)->order = (int16_t)k;
    for (double v : knots) *add<27>(e) = v;
    for (const WFI_POLE &p : poles) *add<19>(e) = p;
    return e;
}

QF_CURVE_spline_t spline_of(int tag)
{
    QF_CURVE_spline_t s{};
    EXPECT_EQ(QF_CURVE_ask_spline_data(tag, &s), 0);
    return s;
}

void free_spline(QF_CURVE_spline_t &s)
{
    QF_free(s.knots);
    QF_free(s.poles);
}

TEST_F(SplineCurves, RecordNinetyTakesItsRangeFromTheKnotsWhenItHasNone)
{
    WFI_ENTITY *e = bcurve90(4, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, -1, 0, 1}, {3, 0, 0, 1}},
                             {0, 0, 0, 0.25, 0.75, 1, 1, 1});
    int t = build(e);
    ASSERT_EQ(QF_spline_type, object_type(t));
    QF_CURVE_spline_t s = spline_of(t);
    EXPECT_EQ(s.start_param, 0.25); // knot[3]
    EXPECT_EQ(s.end_param, 0.75);   // knot[4]
    free_spline(s);
    // A knot count other than poles + order: a message and no curve, nothing read beyond.
    WFI_ENTITY *bad = bcurve90(4, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, -1, 0, 1}, {3, 0, 0, 1}},
                               {0, 0, 0, 0, 1, 1, 1});
    solidtest::set_source_id(bad, 12);
    log();
    EXPECT_EQ(build(bad), 0);
    EXPECT_EQ(count_of(log(), "Entity #12: B-spline curve failed: the knot count is not the "
                              "pole count plus the order"),
              1);
}

// A kernel B-curve record of dimension 4: a quarter of the unit circle, weights 1, 1/sqrt 2, 1.
WFI_ENTITY *quarter_circle(int dimension)
{
    const double w = M_SQRT1_2;
    WFI_ENTITY *e = solidtest::bcurve_record({1, 0, 0, 1, 1, 0, 0, 1, 0}, 3, {0, 0, 0, 1, 1, 1});
    WFI_BCURVE *b = nullptr;
    EXPECT_EQ(wfi_element<2690>(e, 1, &b), 0);
    static double poles[12];
    const double v[12] = {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1};
    memcpy(poles, v, sizeof v);
    b->dimension = dimension;
    b->poles = poles;
    return e;
}

TEST_F(SplineCurves, RationalKernelCurveKeepsItsWeightsAndRadius)
{
    int t = build(quarter_circle(4));
    ASSERT_EQ(QF_spline_type, object_type(t));
    for (double u : {0.1, 0.37, 0.5, 0.9}) {
        std::vector<double> p = point_at(t, u);
        EXPECT_NEAR(1.0, sqrt(p[0] * p[0] + p[1] * p[1]), 1e-12) << u;
    }
    EXPECT_NEAR(M_PI / 2, length_of(t), 1e-9);
    QF_CURVE_spline_t s = spline_of(t);
    EXPECT_EQ(s.is_rational, 1);
    free_spline(s);
    // A dimension that is neither 3 nor 4: a message and no curve.
    WFI_ENTITY *bad = quarter_circle(5);
    solidtest::set_source_id(bad, 13);
    log();
    EXPECT_EQ(build(bad), 0);
    EXPECT_EQ(
        count_of(log(), "Entity #13: B-spline curve failed: the pole dimension is neither 3 nor 4"),
        1);
}

// A cubic record 2690 of two Bezier pieces meeting at (3, 0, 0) with a tangent break of the
// angle given (radians), poles of one piece spaced evenly so that the join is C1 at angle 0.
WFI_ENTITY *two_pieces(double angle)
{
    double c = cos(angle), s = sin(angle);
    std::vector<double> poles = {0, 0,     0, 1, 0,         0,     2, 0,         0,     3, 0,
                                 0, 3 + c, s, 0, 3 + 2 * c, 2 * s, 0, 3 + 3 * c, 3 * s, 0};
    return solidtest::bcurve_record(poles, 4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2});
}

int poles_of(int tag)
{
    QF_CURVE_spline_t s = spline_of(tag);
    int n = s.num_poles;
    free_spline(s);
    return n;
}

TEST_F(SplineCurves, SmoothingTakesItsTolerancesFromTheOptionsOnlyWhenSwitchedOn)
{
    const double fixup = GetGeometryFixupTol(), angle = ask_smooth_ang_tol();
    const int smooth = GetBSurfaceSmoothFlag();
    SetGeometryFixupTol(1e-3); // kernel metres: 1 mm in this millimetre part
    set_smooth_ang_tol(0.1);
    // Off: distance and angle tolerance 1e-8, a break of 1e-3 radians stays.
    SetBSurfaceSmoothFlag(0);
    log();
    EXPECT_EQ(poles_of(build(two_pieces(1e-3))), 7);
    EXPECT_EQ(count_of(log(), "Spline, U direction: values 0.001 and 0."), 1);
    // A joint that is C1 already loses its knot even with the tight tolerances.
    EXPECT_EQ(poles_of(build(two_pieces(0))), 6);
    // On: the options' tolerances remove the small break.
    SetBSurfaceSmoothFlag(1);
    EXPECT_EQ(poles_of(build(two_pieces(1e-3))), 6);
    // A corner beyond the angle tolerance stays, and is reported.
    log();
    EXPECT_EQ(poles_of(build(two_pieces(0.5))), 7);
    EXPECT_EQ(count_of(log(), "Spline, U direction: values 0.5 and 0."), 1);
    SetGeometryFixupTol(fixup);
    set_smooth_ang_tol(angle);
    SetBSurfaceSmoothFlag(smooth);
}

TEST_F(SplineCurves, StateReportTable)
{
    struct Case {
        int code, flags;
        const char *message;
    } cases[] = {
        {5, 1, "data adjusted (state 5a)"},   {5, 0, "data adjusted (state 5):"},
        {8, 1, "data adjusted (state 8)"},    {14, 0, "(state 14 or second"},
        {55, 1, "data adjusted (state 55a)"}, {55, 0, "data adjusted (state 55):"},
        {58, 1, "data adjusted (state 58)"},  {61, 1, "data adjusted (state 61)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        log();
        QF_CURVE_state_t *s = (QF_CURVE_state_t *)malloc(sizeof(QF_CURVE_state_t));
        *s = QF_CURVE_state_t{c.code, c.flags, {1.5, 2.5, 3.5}};
        report_states(31, 1, s);
        std::string out = log();
        EXPECT_EQ(count_of(out, c.message), 1) << out;
        EXPECT_EQ(count_of(out, "#31"), 1) << out;
    }
    // Flags that the table does not report: nothing.
    for (Case c : std::vector<Case>{
             {8, 0, ""}, {14, 1, ""}, {58, 0, ""}, {61, 0, ""}, {6, 0, ""}, {99, 1, ""}}) {
        log();
        QF_CURVE_state_t *s = (QF_CURVE_state_t *)malloc(sizeof(QF_CURVE_state_t));
        *s = QF_CURVE_state_t{c.code, c.flags, {1, 2, 3}};
        report_states(31, 1, s);
        EXPECT_EQ(log(), "") << c.code;
    }
}

TEST_F(SplineCurves, BreakValuesAreReportedOnceForTheNotedKnot)
{
    // States: a break left at 0.5 (U), the break values of a knot, then a second set of values
    // for 0.5; with smoothed, a smoothed break too.
    struct Case {
        double knot;
        int flags;
        bool smoothed;
        int first, second;
    } cases[] = {
        {0.5 + 1e-12, 0, false, 1, 0},
        {0.5 + 1e-10, 0, false, 0, 1},
        {0.5, 0, true, 0, 0},
        {0.5, 2, false, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.knot);
        std::vector<QF_CURVE_state_t> v = {
            {0, 0, {0.5, 0, 0}}, {6, c.flags, {c.knot, 0.25, 0.125}}, {6, 0, {0.5, 9, 8}}};
        if (c.smoothed) v.push_back({1, 0, {0.7, 0, 0}});
        QF_CURVE_state_t *s = (QF_CURVE_state_t *)malloc(v.size() * sizeof(QF_CURVE_state_t));
        memcpy(s, v.data(), v.size() * sizeof(QF_CURVE_state_t));
        log();
        report_states(0, (int)v.size(), s);
        std::string out = log();
        EXPECT_EQ(c.first, count_of(out, "Spline, U direction: values 0.25 and 0.125.")) << out;
        EXPECT_EQ(c.second, count_of(out, "Spline, U direction: values 9 and 8.")) << out;
    }
    report_states(0, 0, nullptr); // nothing to report, nothing to free
}

// A fitted-spline record 96 of order k through the points.
WFI_ENTITY *fitted96(int k, const std::vector<WFI_XYZ> &points)
{
    WFI_ENTITY *e = entity(WFI_TYPE_FITTED_SPLINE);
    add<26>(e)->order = (int16_t)k;
    for (const WFI_XYZ &p : points) *add<19>(e) = WFI_POLE{p.x, p.y, p.z, 1.0};
    return e;
}

TEST_F(SplineCurves, FittedSplinePassesThroughItsPointsAndClosesWithinItsTolerance)
{
    std::vector<WFI_XYZ> pts = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    int t = build(fitted96(4, pts));
    ASSERT_EQ(QF_spline_type, object_type(t));
    EXPECT_NEAR(4.0, point_at(t, 1)[0], 1e-9);
    QF_CURVE_spline_t s = spline_of(t);
    EXPECT_EQ(s.order, 4);
    free_spline(s);
    // Three points and order 6: degree 2.
    t = build(fitted96(6, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
    s = spline_of(t);
    EXPECT_EQ(s.order, 3);
    free_spline(s);
    // Closed when the ends agree within 1e-10: the curve ends where it starts, with one tangent.
    struct Case {
        double gap;
        bool closed;
    } cases[] = {{1e-11, true}, {1e-9, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gap);
        int r = build(
            fitted96(4, {{1, 0, 0}, {0, 1, 0}, {-1, 0.2, 0}, {0.3, -1, 0}, {1 + c.gap, 0, 0}}));
        ASSERT_NE(0, r);
        double p0[3], d0[3], p1[3], d1[3];
        QF_MODL_evaluate_curve(r, 0, 1, p0, d0);
        QF_MODL_evaluate_curve(r, 1, 1, p1, d1);
        double cosine =
            (d0[0] * d1[0] + d0[1] * d1[1]) / (hypot(d0[0], d0[1]) * hypot(d1[0], d1[1]));
        EXPECT_NEAR(c.closed ? 0.0 : c.gap, hypot(p1[0] - p0[0], p1[1] - p0[1]), 1e-13);
        if (c.closed)
            EXPECT_NEAR(1.0, cosine, 1e-9);
        else
            EXPECT_LT(cosine, 0.9999);
    }
    // Under three points: a message and no curve.
    WFI_ENTITY *two = fitted96(4, {{0, 0, 0}, {1, 0, 0}});
    solidtest::set_source_id(two, 14);
    log();
    EXPECT_EQ(build(two), 0);
    EXPECT_EQ(count_of(log(), "Entity #14: fitted spline failed"), 1);
}

// A record 253 of n poles along X, the values of descriptors 8, 28 and 40 given.
WFI_ENTITY *poles253(int order, int closed, int n, int held)
{
    WFI_ENTITY *e = entity(WFI_TYPE_POLE_SPLINE);
    *add<40>(e) = 0;
    *add<40>(e) = n;
    *add<28>(e) = (int16_t)closed;
    *add<8>(e) = order;
    for (int i = 0; i < held; i++) *add<1>(e) = WFI_XYZ{(double)i, i % 2 ? 1.0 : 0.0, 0};
    return e;
}

TEST_F(SplineCurves, PoleSplineNeedsAllItsPoles)
{
    int t = build(poles253(3, 0, 4, 4));
    ASSERT_EQ(QF_spline_type, object_type(t));
    EXPECT_NEAR(3.0, point_at(t, 1)[0], 1e-12);
    t = build(poles253(3, 1, 4, 4));
    EXPECT_NEAR(0.0, point_at(t, 1)[0], 1e-12); // closed: back at the first pole
    WFI_ENTITY *short_of = poles253(3, 0, 6, 4);
    solidtest::set_source_id(short_of, 15);
    log();
    EXPECT_EQ(build(short_of), 0);
    EXPECT_EQ(count_of(log(), "Entity #15: B-spline curve failed: the record holds fewer poles"),
              1);
    // A record without its values makes nothing and reports only the missing object.
    WFI_ENTITY *bare = entity(WFI_TYPE_POLE_SPLINE);
    EXPECT_EQ(build(bare), 0);
}

TEST_F(SplineCurves, ItemSetOfRecordSeventyIsWholeOrNotAtAll)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_TYPE7);
    *add<28>(e) = 4;
    *add<47>(e) = WFI_REAL5{{1, 2, 3, 4, 5}};
    *add<47>(e) = WFI_REAL5{{6, 7, 8, 9, 10}};
    int t = build(e);
    int type = 0, subtype = 0;
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(t, &type, &subtype), 0);
    EXPECT_EQ(QF_item_set_type, type);
    EXPECT_EQ(subtype, 5);
    // An item the interface refuses: the object made for it is deleted again.
    WFI_ENTITY *bad = entity(WFI_TYPE_CAD_TYPE7);
    *add<47>(bad) = WFI_REAL5{{1, 2, 3, 4, 5}};
    *add<47>(bad) = WFI_REAL5{{NAN, 2, 3, 4, 5}};
    int before = 0, after = 0;
    for (tag_t o = QF_OBJ_cycle_all(QF_ASSEM_ask_work_part(), 0); o;
         o = QF_OBJ_cycle_all(QF_ASSEM_ask_work_part(), o))
        ++before;
    EXPECT_EQ(build(bad), 0);
    for (tag_t o = QF_OBJ_cycle_all(QF_ASSEM_ask_work_part(), 0); o;
         o = QF_OBJ_cycle_all(QF_ASSEM_ask_work_part(), o))
        ++after;
    EXPECT_EQ(before, after);
}

} // namespace
