// Spun surfaces: a straight profile beside the axis sweeps a cylinder whose points, parameter
// directions and normal can be worked out by hand. The normal runs along the profile's tangent
// crossed with the direction of turning about the given axis, so a profile running along the
// axis gives a surface that faces the axis. Faces built on spun surfaces and the parameter
// matching of surfaces of revolution depend on it.
#include "kvkernel/vk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A profile from (1, 0, z0) along (0, 0, dz) over [0, 1] (a line's parameter is its length),
// spun about the z axis pointing az.
int32_t spun_line(double z0, double dz, double az)
{
    double loc[3] = {1, 0, z0}, dir[3] = {0, 0, dz}, o[3] = {0, 0, 0}, axis[3] = {0, 0, az};
    int32_t line = 0, profile = 0, spun = 0;
    EXPECT_EQ(VK_LINE_create(loc, dir, &line), 0);
    EXPECT_EQ(VK_TRCURVE_create(line, 0, 1, &profile), 0);
    EXPECT_EQ(VK_SPUN_create(profile, o, axis, &spun), 0);
    return spun;
}

} // namespace

TEST(SpunSurface, NormalIsProfileCrossedWithTurning)
{
    // Each case: the profile's direction along z, the axis direction, and whether the normal then
    // faces the axis: tangent x (axis x radius) is -radius when tangent and axis agree.
    struct Case {
        double dz, az;
        bool inward;
    } cases[] = {{1, 1, true}, {-1, 1, false}, {1, -1, false}, {-1, -1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "profile dz " << c.dz << " axis " << c.az);
        int32_t spun = spun_line(c.dz > 0 ? 0 : 1, c.dz, c.az);
        ASSERT_NE(spun, 0);
        for (double a : {0.0, 1.0, 2.5, 4.0}) {
            double xyz[3] = {std::cos(a), std::sin(a), 0.25}, uv[2], p[3], n[3];
            ASSERT_EQ(VK_SURF_parameterise_vector(spun, xyz, uv), 0);
            ASSERT_EQ(VK_SURF_eval_with_normal(spun, uv[0], uv[1], p, n), 0);
            for (int i = 0; i < 3; i++) EXPECT_NEAR(p[i], xyz[i], 1e-9);
            const double radial[3] = {std::cos(a), std::sin(a), 0};
            EXPECT_NEAR(dot(n, radial), c.inward ? -1.0 : 1.0, 1e-9) << "angle " << a;
        }
    }
}

TEST(SpunSurface, ParametersFollowTheProfileAndTheAngle)
{
    // Profile (1, 0, t), t in [0, 1], about +z: the profile parameter is the curve's own, its
    // derivative the profile's tangent (0, 0, 1); the angle parameter has period 2 pi, its
    // derivative is tangent to the circle of radius 1; and the derivatives' cross product is the
    // normal, facing the axis.
    int32_t spun = spun_line(0, 1, 1);
    ASSERT_NE(spun, 0);
    VK_PARAM_sf_t pu{}, pv{};
    ASSERT_EQ(VK_SURF_ask_params(spun, &pu, &pv), 0);
    const double a = 1.0;
    double xyz[3] = {std::cos(a), std::sin(a), 0.75}, uv[2];
    ASSERT_EQ(VK_SURF_parameterise_vector(spun, xyz, uv), 0);
    double ev[12]; // point, d/dv, d/du, d2/dudv
    ASSERT_EQ(VK_SURF_eval(spun, uv[0], uv[1], 1, 1, ev), 0);
    const double *dv = ev + 3;
    const double *du = ev + 6;
    const double tangent[3] = {0, 0, 1}, turning[3] = {-std::sin(a), std::cos(a), 0};
    // Which parameter follows the profile: the one whose derivative is the profile's tangent.
    const bool u_is_profile = std::fabs(dot(du, tangent)) > std::fabs(dot(dv, tangent));
    const double *dprofile = u_is_profile ? du : dv;
    const double *dangle = u_is_profile ? dv : du;
    const VK_PARAM_sf_t &angle_param = u_is_profile ? pv : pu;
    EXPECT_NEAR(uv[u_is_profile ? 0 : 1], 0.75, 1e-9); // z = t
    for (int i = 0; i < 3; i++) EXPECT_NEAR(dprofile[i], tangent[i], 1e-9);
    EXPECT_NEAR(std::fabs(dot(dangle, turning)), 1.0, 1e-9); // radius 1: unit speed in angle
    EXPECT_NEAR(dot(dangle, tangent), 0.0, 1e-9);
    EXPECT_NEAR(angle_param.period, 2 * M_PI, 1e-9);
    // The normal along (d/du x d/dv) faces the axis, whichever parameter is which.
    double n[3];
    cross(du, dv, n);
    const double radial[3] = {std::cos(a), std::sin(a), 0};
    EXPECT_NEAR(dot(n, radial), -1.0, 1e-9);
    // The profile parameter runs the curve's interval.
    const VK_PARAM_sf_t &profile_param = u_is_profile ? pu : pv;
    EXPECT_NEAR(profile_param.interval[0], 0.0, 1e-9);
    EXPECT_NEAR(profile_param.interval[1], 1.0, 1e-9);
}

TEST(SpunSurface, AskGivesTheAxisAsGiven)
{
    for (double az : {1.0, -1.0}) {
        int32_t spun = spun_line(0, 1, az);
        ASSERT_NE(spun, 0);
        int32_t curve = 0;
        double loc[3], dir[3];
        ASSERT_EQ(VK_SPUN_ask(spun, &curve, loc, dir), 0);
        EXPECT_NE(curve, 0);
        EXPECT_NEAR(dir[0], 0.0, 1e-12);
        EXPECT_NEAR(dir[1], 0.0, 1e-12);
        EXPECT_NEAR(dir[2], az, 1e-12);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(loc[i], 0.0, 1e-12);
    }
}
