// Kernel curves through the CAD curves of composite, offset and fitted-spline records: the body
// builder gets a kernel curve where it used to get failure 999.
#include <gtest/gtest.h>

#include <math.h>

#include "ccv_curves.h"
#include "curves_support.h"
#include "kv_surfaces.h"
#include "kvkernel/vk.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

class KernelCurves : public solidtest::SolidTest {};

// The kernel curve's point at parameter t, in millimetres.
std::vector<double> kernel_point(int curve, double t)
{
    double p[3] = {0, 0, 0};
    EXPECT_EQ(VK_CURVE_eval(curve, t, 0, p), 0);
    return {p[0] * 1000, p[1] * 1000, p[2] * 1000};
}

TEST_F(KernelCurves, CompositeOffsetAndFittedRecordsGiveKernelCurves)
{
    double map[12];
    // A composite of two lines: one B-curve from (0, 0, 0) over the corner to (3, 4, 0).
    WFI_ENTITY *a = line30(0, 0, 0, 3, 0, 0), *b = line30(3, 0, 0, 3, 4, 0);
    make_dependent(a);
    make_dependent(b);
    WFI_ENTITY *c = entity(WFI_TYPE_COMPOSITE_CURVE);
    add<111>(c)->entity = a;
    add<111>(c)->entity = b;
    int tag = 0, ifail = -1;
    create_kaveltrin_from_group(c, 0.001, 0.001, &tag, map, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_NE(0, tag);
    double iv[2];
    ASSERT_EQ(VK_CURVE_ask_interval(tag, iv), 0);
    std::vector<double> e = kernel_point(tag, iv[1]);
    EXPECT_NEAR(3, e[0], 1e-9);
    EXPECT_NEAR(4, e[1], 1e-9);

    // The offset of an arc: a kernel circle of the offset radius, by the arc's angle.
    WFI_ENTITY *arc = entity(WFI_TYPE_CAD_ARC);
    *add<1>(arc) = WFI_XYZ{0, 0, 0};
    *add<3>(arc) = 5.0;
    *add<4>(arc) = 0.0;
    *add<4>(arc) = M_PI / 2;
    add<102>(arc)->entity = matrix_record();
    make_dependent(arc);
    WFI_ENTITY *off = entity(1131);
    *add<51>(off) = 1.0;
    add<111>(off)->entity = arc;
    *add<1>(off) = WFI_XYZ{0, 0, 1};
    *add<8>(off) = 1;
    *add<6>(off) = 0.2;
    tag = 0;
    ifail = -1;
    create_kaveltrin_from_group(off, 0.001, 0.001, &tag, map, &ifail);
    ASSERT_EQ(ifail, 0);
    std::vector<double> q = kernel_point(tag, M_PI / 4);
    EXPECT_NEAR(4.0, hypot(q[0], q[1]), 1e-9); // normal x tangent points to the centre
    EXPECT_NEAR(q[0], q[1], 1e-9);

    // A fitted spline through four points.
    WFI_ENTITY *fit = entity(WFI_TYPE_FITTED_SPLINE);
    add<26>(fit)->order = 4;
    for (double x : {0.0, 1.0, 2.0, 3.0}) *add<19>(fit) = WFI_POLE{x, x * x, 0, 1};
    tag = 0;
    ifail = -1;
    create_kaveltrin_from_fit_points(fit, 0.001, 0.001, &tag, map, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(VK_CURVE_ask_interval(tag, iv), 0);
    e = kernel_point(tag, iv[1]);
    EXPECT_NEAR(3, e[0], 1e-9);
    EXPECT_NEAR(9, e[1], 1e-9);
}

// An extrusion stored without a direction takes the one from its point record to the start of
// its directrix; for a group, the start of the member it names, read at the member's range.
TEST_F(KernelCurves, ExtrusionOfAGroupTakesItsDirectionFromTheNamedMember)
{
    struct Case {
        bool member_range;
        double x, y, z; // the unit direction expected
    } cases[] = {{false, 0, 0, 1}, {true, 0, 0.8, 0.6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member_range ? "member range" : "member start");
        WFI_ENTITY *a = line30(2, 0, 0, 2, 5, 0), *b = line30(2, 5, 0, 7, 5, 0);
        make_dependent(a);
        make_dependent(b);
        if (c.member_range) *add<2>(a) = WFI_RANGE{0.8, 1.0}; // the point (2, 4, 0)
        WFI_ENTITY *group = entity(WFI_TYPE_GROUP);
        add<111>(group)->entity = a;
        add<111>(group)->entity = b;
        make_dependent(group);
        WFI_ENTITY *ext = entity(WFI_TYPE_KV_EXTRUSION);
        WFI_EXTRUSION *x = add<WFI_TYPE_KV_EXTRUSION>(ext);
        x->profile = group;
        x->direction = WFI_XYZ{0, 0, 0};
        *add<1>(ext) = WFI_XYZ{2, 0, -3};
        int tag = 0, ifail = -1;
        double tolerance = 1e-5, map[12];
        create_kaveltrin_extruded_surface(ext, 0.001, 0, &tag, &tolerance, map, &ifail);
        EXPECT_EQ(ifail, 0);
        EXPECT_NE(0, tag);
        EXPECT_NEAR(c.x, x->direction.x, 1e-12);
        EXPECT_NEAR(c.y, x->direction.y, 1e-12);
        EXPECT_NEAR(c.z, x->direction.z, 1e-12);
    }
}

} // namespace
