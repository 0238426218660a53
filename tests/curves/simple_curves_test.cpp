// Points, lines, arcs and conics from their neutral records: parameter normalisation, the
// general-form conversion with its scale, the kernel circle trimmed to its range, and records
// that cannot make a curve.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "bld_dispatch.h"
#include "cadapi/qf_legacy.h"
#include "crv_curves.h"
#include "curves_support.h"
#include "kvkernel/vkx.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

const double kTwoPi = 2 * M_PI;

class SimpleCurves : public solidtest::SolidTest {};

// An arc record 50 about the origin of radius 2.
WFI_ENTITY *arc50(double start, double end)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_ARC);
    *add<1>(e) = WFI_XYZ{0, 0, 0};
    *add<3>(e) = 2.0;
    *add<4>(e) = start;
    *add<4>(e) = end;
    add<102>(e)->entity = matrix_record();
    return e;
}

// A standard-form conic record 60 of the kind with parameters start and end.
WFI_ENTITY *conic60(int kind, double start, double end)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_CONIC);
    *add<8>(e) = kind;
    *add<4>(e) = 0.0;
    *add<4>(e) = start;
    *add<4>(e) = end;
    *add<1>(e) = WFI_XYZ{0, 0, 0};
    *add<9>(e) = 3.0;
    *add<9>(e) = 2.0;
    add<102>(e)->entity = matrix_record();
    return e;
}

// The general form of the ellipse x^2/9 + y^2/4 = 1 from (3, 0) to (0, 2), scaled by scale.
WFI_ENTITY *general60(int coefficients, double scale)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_CONIC);
    const double c[6] = {4, 0, 9, 0, 0, -36};
    for (int i = 0; i < coefficients; i++) *add<9>(e) = c[i];
    *add<1>(e) = WFI_XYZ{3, 0, 0};
    *add<1>(e) = WFI_XYZ{0, 2, 0};
    *add<1>(e) = WFI_XYZ{0, 0, 0};
    add<102>(e)->entity = matrix_record();
    if (scale != 0) *add<18>(e) = scale;
    return e;
}

double element4(WFI_ENTITY *e, int i)
{
    double *v = nullptr;
    EXPECT_EQ(wfi_element<4>(e, i, &v), 0);
    return *v;
}

TEST_F(SimpleCurves, PointsAndLinesOfBothRecordKinds)
{
    WFI_ENTITY *p = entity(WFI_TYPE_CAD_POINT);
    *add<1>(p) = WFI_XYZ{1, 2, 3};
    WFI_ENTITY *kp = entity(2620);
    add<2620>(kp)->position = WFI_XYZ{4, 5, 6};
    WFI_ENTITY *kl = entity(2630);
    WFI_LINE *l = add<2630>(kl);
    l->start = WFI_XYZ{0, 0, 0};
    l->end = WFI_XYZ{3, 4, 0};
    l->direction = WFI_XYZ{0.6, 0.8, 0};
    double c[3];
    int t = build(p);
    ASSERT_EQ(QF_point_type, object_type(t));
    QF_CURVE_ask_point_data(t, c);
    EXPECT_EQ(c[2], 3);
    t = build(kp);
    QF_CURVE_ask_point_data(t, c);
    EXPECT_EQ(c[2], 6);
    t = build(kl);
    ASSERT_EQ(QF_line_type, object_type(t));
    EXPECT_NEAR(5.0, length_of(t), 1e-12);
    EXPECT_NEAR(5.0, length_of(build(line30(0, 0, 0, 0, 0, 5))), 1e-12);
}

TEST_F(SimpleCurves, ArcParametersAreNormalised)
{
    // An arc whose end is not past its start gains a full turn, in the record too.
    WFI_ENTITY *full = arc50(1.0, 1.0);
    int t = build(full);
    ASSERT_EQ(QF_circle_type, object_type(t));
    QF_CURVE_arc_t a;
    ASSERT_EQ(QF_CURVE_ask_arc_data(t, &a), 0);
    EXPECT_DOUBLE_EQ(1.0 + kTwoPi, a.end_angle);
    EXPECT_DOUBLE_EQ(1.0 + kTwoPi, element4(full, 2));
    EXPECT_NEAR(2 * kTwoPi, length_of(t), 1e-9);
    // A quarter arc keeps its angles.
    t = build(arc50(0, M_PI / 2));
    EXPECT_NEAR(M_PI, length_of(t), 1e-9);
}

TEST_F(SimpleCurves, StandardConicParametersByKind)
{
    struct Case {
        int kind;
        double start, end, want_start, want_end;
    } cases[] = {
        {QF_CONIC_ELLIPSE, -0.5, 7.0, kTwoPi - 0.5, 7.0},
        {QF_CONIC_ELLIPSE, 1e-7, kTwoPi - 1e-7, 0.0, kTwoPi},
        {QF_CONIC_HYPERBOLA, -5.0, -4.0, -5.0 + kTwoPi, -4.0 + kTwoPi},
        {QF_CONIC_PARABOLA, -5.0, 2.0, -5.0, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        WFI_ENTITY *e = conic60(c.kind, c.start, c.end);
        int t = build(e);
        ASSERT_EQ(QF_conic_type, object_type(t));
        EXPECT_NEAR(c.want_start, element4(e, 2), 1e-12);
        EXPECT_NEAR(c.want_end, element4(e, 3), 1e-12);
        QF_CURVE_conic_t d;
        ASSERT_EQ(QF_CURVE_ask_conic_data(t, &d), 0);
        EXPECT_NEAR(c.want_start, d.start_param, 1e-12);
        EXPECT_EQ(c.kind, d.conic_type);
    }
}

TEST_F(SimpleCurves, GeneralConicConvertsAndScalesOnlyBeyondItsThreshold)
{
    WFI_ENTITY *e = general60(6, 0);
    int t = build(e);
    ASSERT_EQ(QF_conic_type, object_type(t));
    std::vector<double> a = point_at(t, 0), b = point_at(t, 1);
    EXPECT_NEAR(3, a[0], 1e-9);
    EXPECT_NEAR(2, b[1], 1e-9);
    // Built again, the record keeps one range element.
    ASSERT_EQ(QF_OBJ_delete_object(t), 0);
    build(e);
    int ranges = 0;
    wfi305(e, WFI_DESC(2), &ranges);
    EXPECT_EQ(ranges, 1);
    // Five coefficients: read as a standard conic, which this record is not.
    EXPECT_EQ(build(general60(5, 0)), 0);
    struct Case {
        double scale, want_x;
    } cases[] = {{1.0 + 1e-12, 3.0}, {1.0 + 1e-10, 3.0 * (1.0 + 1e-10)}, {2.0, 6.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        int s = build(general60(6, c.scale));
        ASSERT_NE(0, s);
        EXPECT_DOUBLE_EQ(c.want_x, point_at(s, 0)[0]);
    }
}

TEST_F(SimpleCurves, KernelEllipseNeedsItsPlacementAndTrimsByPoints)
{
    WFI_ENTITY *e = entity(2660);
    WFI_ELLIPSE *el = add<2660>(e);
    el->semi_axis1 = 3;
    el->semi_axis2 = 2;
    el->start = 0;
    el->end = M_PI;
    EXPECT_EQ(build(e), 0);

    e = entity(2660);
    el = add<2660>(e);
    el->semi_axis1 = 3;
    el->semi_axis2 = 2;
    el->trim_start = WFI_XYZ{0, 2, 0};
    el->trim_end = WFI_XYZ{-3, 0, 0};
    el->trimmed_by_points = 1;
    add<102>(e)->entity = matrix_record();
    *add<54>(e) = 1;
    int t = build(e);
    ASSERT_EQ(QF_conic_type, object_type(t));
    QF_CURVE_conic_t d;
    ASSERT_EQ(QF_CURVE_ask_conic_data(t, &d), 0);
    EXPECT_NEAR(M_PI / 2, d.start_param, 1e-6);
    EXPECT_NEAR(M_PI, d.end_param, 1e-6);
}

TEST_F(SimpleCurves, AFailedPlacementIsNeverTakenAsAMatrix)
{
    WFI_ENTITY *m = matrix_record();
    EXPECT_EQ(wfi256(m, WFI_TAG_FAILED), 0);
    WFI_ENTITY *e = arc50(0, 1);
    WFI_ENTITY_REF *ref = nullptr;
    ASSERT_EQ(wfi_element<102>(e, 1, &ref), 0);
    ref->entity = m;
    // The arc keeps the work coordinate system's matrix: the failed placement gives it none.
    int t = build(e);
    QF_CURVE_arc_t a;
    ASSERT_EQ(QF_CURVE_ask_arc_data(t, &a), 0);
    EXPECT_NE(WFI_TAG_FAILED, a.matrix_tag);
    EXPECT_EQ(QF_matrix_type, object_type(a.matrix_tag));
    EXPECT_NE(0, build(conic60(QF_CONIC_ELLIPSE, 0, 1))); // with a placement of its own
    WFI_ENTITY *c = conic60(QF_CONIC_ELLIPSE, 0, 1);
    ASSERT_EQ(wfi_element<102>(c, 1, &ref), 0);
    ref->entity = m;
    EXPECT_EQ(build(c), 0);
}

// A kernel circle record 2650 of radius 5 about (1, 1, 0) over a range.
WFI_ENTITY *circle2650(double start, double end)
{
    WFI_ENTITY *e = solidtest::circle_record({1, 1, 0}, 5);
    WFI_CIRCLE *c = nullptr;
    EXPECT_EQ(wfi_element<2650>(e, 1, &c), 0);
    c->start_angle = start;
    c->end_angle = end;
    return e;
}

TEST_F(SimpleCurves, KernelCircleIsTrimmedToItsRangeAndNeverWidenedToAFullCircle)
{
    int t = build(circle2650(0, M_PI / 2));
    ASSERT_EQ(QF_circle_type, object_type(t));
    EXPECT_NEAR(5 * M_PI / 2, length_of(t), 1e-9);
    std::vector<double> a = point_at(t, 0);
    EXPECT_NEAR(6, a[0], 1e-9);

    // Trimmed by points: the range from the points nearest to the two trim points.
    WFI_ENTITY *byp = circle2650(0, 0);
    WFI_CIRCLE *c = nullptr;
    ASSERT_EQ(wfi_element<2650>(byp, 1, &c), 0);
    c->trim_start = WFI_XYZ{1, 6, 0};
    c->trim_end = WFI_XYZ{-4, 1, 0};
    c->trimmed_by_points = 1;
    t = build(byp);
    ASSERT_NE(0, t);
    EXPECT_NEAR(5 * M_PI / 2, length_of(t), 1e-6);

    // A trim the kernel refuses: a message, and no full circle in its place.
    WFI_ENTITY *bad = circle2650(0, 1);
    solidtest::set_source_id(bad, 77);
    log();
    VKX_fault_set("VK_TRCURVE_create", 1, 1057, 0);
    EXPECT_EQ(build(bad), 0);
    VKX_fault_clear();
    std::string out = log();
    EXPECT_EQ(count_of(out, "Entity #77: circle trimmed to its range failed"), 1);
    EXPECT_EQ(count_of(out, "STEP #77: no object was created."), 1);
}

TEST_F(SimpleCurves, MissingElementsMakeNothing)
{
    WFI_ENTITY *arc = entity(WFI_TYPE_CAD_ARC);
    *add<1>(arc) = WFI_XYZ{0, 0, 0};
    *add<3>(arc) = 1.0;
    *add<4>(arc) = 0.0;
    WFI_ENTITY *line = entity(WFI_TYPE_CAD_LINE);
    *add<1>(line) = WFI_XYZ{0, 0, 0};
    WFI_ENTITY *conic = entity(WFI_TYPE_CAD_CONIC);
    *add<8>(conic) = 2;
    for (WFI_ENTITY *e : {arc, line, conic}) {
        int tag = 0;
        EXPECT_NE(0, om2000(e, &tag));
        EXPECT_EQ(tag, 0);
        EXPECT_EQ(tag_word(e), WFI_TAG_FAILED);
    }
}

// A record 2691 as the STEP side writes it: kind, rotation 0, the two parameters, the local
// centre and the two constants.
WFI_ENTITY *open_conic2691(int kind, double t0, double t1, double k1, double k2)
{
    WFI_ENTITY *e = entity(2691);
    *add<8>(e) = kind;
    for (double v : {0.0, t0, t1}) *add<4>(e) = v;
    *add<1>(e) = WFI_XYZ{1, 2, 0};
    *add<9>(e) = k1;
    *add<9>(e) = k2;
    add<102>(e)->entity = matrix_record();
    return e;
}

TEST_F(SimpleCurves, HyperbolaAndParabolaRunByTheParametersTheStepSideGives)
{
    // A hyperbola of semi-axes 2 and 1 from u = -1 to 1.5, its parameters stored as angles
    // atan(sinh u); a parabola of focal distance 0.5 (k = 2) from y = -3 to 1.
    int h = build(open_conic2691(QF_CONIC_HYPERBOLA, atan(sinh(-1.0)), atan(sinh(1.5)), 2, 1));
    ASSERT_EQ(QF_conic_type, object_type(h));
    std::vector<double> a = point_at(h, 0), b = point_at(h, 1);
    EXPECT_NEAR(1 + 2 * cosh(-1.0), a[0], 1e-12);
    EXPECT_NEAR(2 + sinh(-1.0), a[1], 1e-12);
    EXPECT_NEAR(1 + 2 * cosh(1.5), b[0], 1e-12);
    int p = build(open_conic2691(QF_CONIC_PARABOLA, -3, 1, 2, 0.5));
    ASSERT_EQ(QF_conic_type, object_type(p));
    a = point_at(p, 0);
    EXPECT_NEAR(1 + 9.0 / 2, a[0], 1e-12);
    EXPECT_NEAR(2 - 3.0, a[1], 1e-12);
    // Their lengths match the curves integrated by their STEP parameters.
    double lh = 0, lp = 0;
    for (int i = 0; i < 200000; i++) {
        double u = -1.0 + 2.5 * (i + 0.5) / 200000, y = -3.0 + 4.0 * (i + 0.5) / 200000;
        lh += hypot(2 * sinh(u), cosh(u)) * 2.5 / 200000;
        lp += hypot(y, 1.0) * 4.0 / 200000; // x = y^2 / 2
    }
    EXPECT_NEAR(lh, length_of(h), 1e-7 * lh);
    EXPECT_NEAR(lp, length_of(p), 1e-7 * lp);
}

TEST_F(SimpleCurves, ThreePointCurveTakesItsPlacement)
{
    WFI_ENTITY *e = entity(WFI_TYPE_THREE_POINT_CURVE);
    *add<1>(e) = WFI_XYZ{1, 0, 0};
    *add<1>(e) = WFI_XYZ{0, 1, 0};
    *add<1>(e) = WFI_XYZ{-1, 0, 0};
    *add<38>(e) = 1;
    int t = build(e);
    ASSERT_EQ(QF_circle_type, object_type(t));
    EXPECT_NEAR(M_PI, length_of(t), 1e-9);
}

} // namespace
