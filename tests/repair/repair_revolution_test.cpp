// Surfaces of revolution: with the surface limited to the generatrix range, the record's
// parameters (u along the generatrix, v the angle about the axis) are matched to the kernel's,
// so that the kernel surface at the mapped parameters is the generatrix point turned by v.
#include <math.h>

#include <array>

#include "kvkernel/vk.h"
#include "solid_repair.h"
#include "solid_support.h"
#include "wfi.h"

using namespace solidtest;

namespace {

class Revolution : public SolidTest {};

WFI_ENTITY *revolution(WFI_ENTITY *profile, std::array<double, 3> point, std::array<double, 3> dir)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(2790, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(2790), &p), 0);
    WFI_REVOLUTION *r = static_cast<WFI_REVOLUTION *>(p);
    r->profile = profile;
    r->axis_point = WFI_XYZ{point[0], point[1], point[2]};
    r->axis_direction = WFI_XYZ{dir[0], dir[1], dir[2]};
    return e;
}

void set_range(WFI_ENTITY *e, double a, double b)
{
    void *p = nullptr;
    ASSERT_EQ(wfi_create_record_of_type(e, WFI_DESC(2), &p), 0);
    *static_cast<WFI_RANGE *>(p) = WFI_RANGE{a, b};
}

// q turned by angle a about the unit axis d through c.
std::array<double, 3> turned(std::array<double, 3> q, std::array<double, 3> c,
                             std::array<double, 3> d, double a)
{
    double v[3] = {q[0] - c[0], q[1] - c[1], q[2] - c[2]};
    double k = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    double x[3] = {d[1] * v[2] - d[2] * v[1], d[2] * v[0] - d[0] * v[2], d[0] * v[1] - d[1] * v[0]};
    std::array<double, 3> out;
    for (int i = 0; i < 3; i++)
        out[i] = c[i] + v[i] * cos(a) + x[i] * sin(a) + d[i] * k * (1 - cos(a));
    return out;
}

TEST_F(Revolution, RecordParametersMapOntoTheKernelSurface)
{
    struct Case {
        const char *what;
        WFI_ENTITY *profile;
        std::array<double, 3> axis_point, axis;
        double t0, t1;
        std::array<double, 3> (*at)(double t); // generatrix point at record parameter t
    };
    auto line_at = [](double t) { return std::array<double, 3>{2, 0, 3 * t}; };
    auto arc_at = [](double t) { return std::array<double, 3>{5 + cos(t), sin(t), 0}; };
    WFI_ENTITY *line1 = line_record({2, 0, 0}, {2, 0, 3}),
               *line2 = line_record({2, 0, 0}, {2, 0, 3});
    WFI_ENTITY *arc = circle_record({5, 0, 0}, 1);
    Case cases[] = {
        {"bounded line about z", line1, {0, 0, 0}, {0, 0, 1}, 0, 1, line_at},
        {"bounded line about -z", line2, {0, 0, 0}, {0, 0, -1}, 0, 1, line_at},
        {"half circle about y", arc, {0, 0, 0}, {0, 1, 0}, 0, M_PI, arc_at},
    };
    set_range(line1, 0, 1);
    set_range(line2, 0, 1);
    set_range(arc, 0, M_PI);
    const double scale = 1.0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WFI_ENTITY *e = revolution(c.profile, c.axis_point, c.axis);
        int tag = 0, sense = 0, ifail = -1;
        double tol = 1e-6, map[12];
        create_kaveltrin_surface_of_revolution(e, scale, 1, &tag, &tol, map, &sense, &ifail);
        ASSERT_EQ(ifail, 0);
        ASSERT_NE(0, tag);
        EXPECT_EQ(map[8], 1.0);
        for (double fu : {0.0, 0.3, 1.0})
            for (double v : {0.0, 0.5, 2.0}) {
                double u = c.t0 + fu * (c.t1 - c.t0);
                double k0 = u * map[0] + v * map[3] + map[9],
                       k1 = u * map[1] + v * map[4] + map[10];
                double p[3];
                ASSERT_EQ(VK_SURF_eval(tag, k0, k1, 0, 0, p), 0);
                std::array<double, 3> want = turned(c.at(u), c.axis_point, c.axis, v);
                for (int i = 0; i < 3; i++)
                    EXPECT_NEAR(want[i], p[i], 1e-7) << "u " << u << " v " << v;
            }
        // The sense says whether the record's normal (along u, then v) runs against the kernel's.
        double u = c.t0 + 0.3 * (c.t1 - c.t0), v = 0.5, h = 1e-5;
        auto kernel_point = [&](double uu, double vv, double out[3]) {
            VK_SURF_eval(tag, uu * map[0] + vv * map[3] + map[9],
                         uu * map[1] + vv * map[4] + map[10], 0, 0, out);
        };
        double a[3], bu[3], bv[3], ev[12]; // point, d/dv, d/du, d2/dudv
        kernel_point(u, v, a);
        kernel_point(u + h, v, bu);
        kernel_point(u, v + h, bv);
        ASSERT_EQ(VK_SURF_eval(tag, u * map[0] + v * map[3] + map[9],
                               u * map[1] + v * map[4] + map[10], 1, 1, ev),
                  0);
        double du[3], dv[3];
        for (int i = 0; i < 3; i++) du[i] = bu[i] - a[i], dv[i] = bv[i] - a[i];
        double rn[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2],
                        du[0] * dv[1] - du[1] * dv[0]};
        // Kernel derivatives: ev holds the point, d/dv, d/du, d2/dudv (v fastest).
        double *kv = ev + 3, *ku = ev + 6;
        double kn[3] = {ku[1] * kv[2] - ku[2] * kv[1], ku[2] * kv[0] - ku[0] * kv[2],
                        ku[0] * kv[1] - ku[1] * kv[0]};
        double dot = rn[0] * kn[0] + rn[1] * kn[1] + rn[2] * kn[2];
        EXPECT_EQ(dot > 0 ? 1 : -1, sense);
    }
}

TEST_F(Revolution, WithoutLimitNoParametersAreMatched)
{
    WFI_ENTITY *line = line_record({2, 0, 0}, {2, 0, 3});
    WFI_ENTITY *e = revolution(line, {0, 0, 0}, {0, 0, 1});
    int tag = 0, sense = 0, ifail = -1;
    double tol = 1e-6, map[12];
    create_kaveltrin_surface_of_revolution(e, 1.0, 0, &tag, &tol, map, &sense, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NE(0, tag);
    EXPECT_EQ(sense, 1);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; i++) EXPECT_EQ(identity[i], map[i]) << i;
    // A generatrix of a kind no creator makes gives no surface and a failure.
    WFI_ENTITY *none = revolution(plane_record({0, 0, 0}, {0, 0, 1}), {0, 0, 0}, {0, 0, 1});
    tag = 7;
    ifail = 0;
    create_kaveltrin_surface_of_revolution(none, 1.0, 1, &tag, &tol, map, &sense, &ifail);
    EXPECT_EQ(tag, 0);
    EXPECT_NE(0, ifail);
}

} // namespace
