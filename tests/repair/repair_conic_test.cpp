// Kernel curves of conic records made through a CAD conic: the ellipse, parabola and
// hyperbola of a standard-form record lie where the record puts them, the parameters of an
// ellipse are brought into one turn, and a record without a placement makes no curve.
#include <math.h>

#include "cadapi/qf.h"
#include "ccv_curves.h"
#include "kvkernel/vk.h"
#include "solid_repair.h"
#include "solid_support.h"
#include "wfi.h"
#include "wfi_types.h"

using namespace solidtest;

namespace {

// The fixture adds nothing to SolidTest. Its name only groups the tests that build a conic or
// composite record, hand it to a curve maker and then look at both the kernel curve and what the
// call wrote back onto the record.
class Conic : public SolidTest {};

// Records of one type are later read back by their position, counted from 1, so the order of the
// add calls for one ID matters. The returned pointer is the record's own data, typed by its
// layout, and the caller assigns the value through it.
template <int ID> typename wfi_layout<ID>::element *add(WFI_ENTITY *e)
{
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(ID), &p), 0);
    return static_cast<typename wfi_layout<ID>::element *>(p);
}

// The first type 4 record is a plain 0.0, so the start parameter is element 2 and the end
// parameter element 3. In the same way k1 is the first type 9 record and k2 the second.
WFI_ENTITY *conic_record(int kind, double k1, double k2, double t0, double t1, bool placed = true)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(60, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    *add<8>(e) = kind;
    *add<4>(e) = 0.0;
    *add<4>(e) = t0;
    *add<4>(e) = t1;
    for (int i = 0; i < 3; i++) *add<1>(e) = WFI_XYZ{0, 0, 0};
    *add<9>(e) = k1;
    *add<9>(e) = k2;
    *add<54>(e) = 1;
    // Only the reference to a matrix makes a record placed. With placed false the type 102 record
    // is left out altogether, which is what the test without a placement depends on.
    if (placed) {
        WFI_ENTITY *m = nullptr;
        EXPECT_EQ(wfi200(WFI_TYPE_MATRIX, &m), 0);
        EXPECT_EQ(wfi115(WFI_PART_MAIN, m), 0);
        // With the identity matrix the conic's axes are the part's x and y, so the expected
        // equations can be written directly in x and y, and z must stay 0.
        const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        memcpy(add<16>(m)->m, id, sizeof id);
        add<102>(e)->entity = m;
    }
    return e;
}

TEST_F(Conic, CurvesLieOnTheirConics)
{
    struct Case {
        const char *what;
        int kind;
        double k1, k2, t0, t1;
        // Lambdas without captures convert to this plain function pointer. For the ellipse with k1
        // = 3 and k2 = 2, the point (3, 0) gives 9/9 + 0 - 1 = 0.
        double (*residual)(double x, double y); // 0 on the conic, in part units
    } cases[] = {
        {"ellipse", 2, 3, 2, 0, M_PI, [](double x, double y) { return x * x / 9 + y * y / 4 - 1; }},
        {"parabola", 3, 4, 0, -1, 2,
         [](double x, double y) { return y * y - 4 * x; }}, // k1 = 4 focal
        {"hyperbola", 4, 2, 1, -1, 1, [](double x, double y) { return x * x / 4 - y * y - 1; }},
    };
    const double scale = 0.001; // millimetre part: kernel metres
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WFI_ENTITY *e = conic_record(c.kind, c.k1, c.k2, c.t0, c.t1);
        // The failure code starts at -1, so a 0 afterwards shows that the call set it.
        int tag = 0, ifail = -1;
        double map[12];
        create_kaveltrin_piecewise_bcurve(e, scale, scale, nullptr, nullptr, &tag, map, &ifail);
        ASSERT_EQ(ifail, 0);
        ASSERT_NE(0, tag);
        // Both ends and two uneven inner points are tried. For the parabola from -1 to 2, the
        // fraction 0.3 gives t = -0.1.
        for (double f : {0.0, 0.3, 0.7, 1.0}) {
            double t = c.t0 + f * (c.t1 - c.t0), p[3];
            // The kernel curve may have its own parameter: map[0] is the factor and map[9] the
            // shift that take a record parameter to it.
            ASSERT_EQ(VK_CURVE_eval(tag, map[0] * t + map[9], 0, p), 0);
            EXPECT_NEAR(0, c.residual(p[0] / scale, p[1] / scale), 1e-9) << t;
            EXPECT_NEAR(0, p[2], 1e-12);
        }
        // conic_record adds no range of its own, so this one checks what the call leaves on the
        // record: the record's own parameters, not the mapped ones.
        WFI_RANGE *r = nullptr;
        ASSERT_EQ(wfi_element<2>(e, 1, &r), 0);
        EXPECT_DOUBLE_EQ(c.t0, r->start);
        EXPECT_DOUBLE_EQ(c.t1, r->end);
    }
}

TEST_F(Conic, EllipseParametersAreBroughtIntoOneTurn)
{
    // A negative start moves both ends up by one turn: -0.5 to 1.0 becomes about 5.783 to 7.283,
    // still 1.5 long. Equal ends mean a full turn, so 1.0 to 1.0 ends at about 7.283. A span over
    // one turn is cut at the end: 0 to 9 becomes 0 to about 6.283.
    struct Case {
        double t0, t1, want0, want1;
    } cases[] = {
        {-0.5, 1.0, -0.5 + 2 * M_PI, 1.0 + 2 * M_PI},
        {1.0, 1.0, 1.0, 1.0 + 2 * M_PI},
        {0.0, 9.0, 0.0, 2 * M_PI},
    };
    for (const Case &c : cases) {
        WFI_ENTITY *e = conic_record(2, 3, 2, c.t0, c.t1);
        int tag = 0, ifail = -1;
        double map[12];
        create_kaveltrin_piecewise_bcurve(e, 0.001, 0.001, nullptr, nullptr, &tag, map, &ifail);
        EXPECT_EQ(ifail, 0);
        double *t0 = nullptr, *t1 = nullptr;
        ASSERT_EQ(wfi_element<4>(e, 2, &t0), 0);
        ASSERT_EQ(wfi_element<4>(e, 3, &t1), 0);
        EXPECT_NEAR(c.want0, *t0, 1e-12) << c.t0;
        EXPECT_NEAR(c.want1, *t1, 1e-12) << c.t0;
    }
}

TEST_F(Conic, NoPlacementMakesNoCurveAndSaysSo)
{
    WFI_ENTITY *e = conic_record(2, 3, 2, 0, 1, false);
    // Both start at the opposite of the expected result, so a call that returned without setting
    // them would fail the test.
    int tag = 5, ifail = 0;
    double map[12];
    create_kaveltrin_piecewise_bcurve(e, 0.001, 0.001, nullptr, nullptr, &tag, map, &ifail);
    EXPECT_EQ(tag, 0);
    EXPECT_NE(0, ifail);
}

} // namespace

// The CAD object builder's composite curve, here a straight cubic spline from (0,0,0) to
// (30,0,0) in part units, as the test's own builder.
extern "C" int zqo0154(WFI_ENTITY *, int *tag)
{
    // Four equal knots at each end make the cubic start at its first pole and end at its last.
    // With the poles evenly spaced, x is simply 30t.
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    double poles[4][4] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {20, 0, 0, 1}, {30, 0, 0, 1}};
    QF_CURVE_spline_t s{4, 4, 0, knots, poles, 0, 1};
    tag_t t = 0;
    int rc = QF_CURVE_create_spline(&s, &t, nullptr, nullptr);
    *tag = (int)t;
    return rc;
}

namespace {

TEST_F(Conic, CompositeCurveThroughItsCadCurve)
{
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(wfi200(154, &e), 0);
    ASSERT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    *add<54>(e) = 1;
    int tag = 0, ifail = -1;
    double map[12];
    create_kaveltrin_from_group(e, 0.001, 0.001, &tag, map, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_NE(0, tag);
    WFI_RANGE *r = nullptr;
    ASSERT_EQ(wfi_element<2>(e, 1, &r), 0);
    EXPECT_EQ(r->start, 0.0);
    EXPECT_EQ(r->end, 1.0);
    EXPECT_EQ(map[8], 0.0);
    double p[3];
    ASSERT_EQ(VK_CURVE_eval(tag, 1.0, 0, p), 0);
    // The end pole at 30 part units times 0.001 is 0.030 in kernel metres.
    EXPECT_NEAR(0.030, p[0], 1e-12);
    intptr_t word = -1;
    wfi255(e, &word);
    EXPECT_EQ(word, 0) << "no deleted CAD curve left on the record";
    // Unequal factors scale the kernel curve.
    WFI_ENTITY *f = nullptr;
    ASSERT_EQ(wfi200(154, &f), 0);
    ASSERT_EQ(wfi115(WFI_PART_MAIN, f), 0);
    // The first factor now decides the size: 30 times 0.002 is 0.060, twice the length of the
    // first curve.
    create_kaveltrin_from_group(f, 0.002, 0.001, &tag, map, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(VK_CURVE_eval(tag, 1.0, 0, p), 0);
    EXPECT_NEAR(0.060, p[0], 1e-12);
    // An offset curve, whose builder is absent here, makes nothing.
    WFI_ENTITY *o = nullptr;
    ASSERT_EQ(wfi200(1131, &o), 0);
    ASSERT_EQ(wfi115(WFI_PART_MAIN, o), 0);
    // The tag still holds the second curve here, so the 0 expected below must be written by the
    // failing call.
    create_kaveltrin_from_group(o, 0.001, 0.001, &tag, map, &ifail);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(ifail, 999);
}

} // namespace
