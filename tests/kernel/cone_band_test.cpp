// Faces on cones cut from half a turn of a conical band: the face keeps the area between its
// two arcs whichever way the cone's axis and the arcs' axes point.
#include <gtest/gtest.h>

#include <math.h>

#include "kernel_fixtures.hpp"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"

namespace {

int32_t circle(double y, double r, double axis_y)
{
    VK_CIRCLE_sf_t c{};
    c.basis_set.location[1] = y;
    c.basis_set.axis[1] = axis_y;
    c.basis_set.ref_direction[0] = 1;
    c.radius = r;
    int32_t t = 0;
    VK_CIRCLE_create(&c, &t);
    return t;
}

// Half a conical band between the arc of radius 3.1 at y = 0 and the arc of radius 3.0 at
// y = 0.1, on the side z < 0, as a chamfer of a file gives it: the cone at y = 0.05 (radius
// 3.05), its axis given as +y or -y. Area of the face, or NaN when the body is not made.
double half_band_area(double cone_axis_y, bool clean)
{
    kvt::Topo t;
    for (int v = 1; v <= 4; v++) t.add(VK_CLASS_VERTEX, v, {});
    t.add(VK_CLASS_EDGE, 11, {1, 3}); // A -> C
    t.add(VK_CLASS_EDGE, 12, {1, 2}); // arc A -> B
    t.add(VK_CLASS_EDGE, 13, {4, 2}); // D -> B
    t.add(VK_CLASS_EDGE, 14, {4, 3}); // arc D -> C
    t.add(VK_CLASS_LOOP, 31, {-11, 12, -13, 14});
    t.add(VK_CLASS_FACE, 41, {31});
    t.add(VK_CLASS_SHELL, 51, {41});
    t.add(VK_CLASS_BODY, 61, {51});
    kvt::Built bt = kvt::build(t, VKX_BODY_SHEET);
    if (bt.state != VKX_TOPOL_OK) return NAN;
    const double P[5][3] = {{0, 0, 0}, {3.1, 0, 0}, {-3.1, 0, 0}, {3.0, 0.1, 0}, {-3.0, 0.1, 0}};
    for (int v = 1; v <= 4; v++)
        VKX_attach_geometry(bt.tag.at(v), kvt::point(P[v][0], P[v][1], P[v][2]), 1);
    VKX_attach_geometry(bt.tag.at(11), kvt::line(P[1], P[3]), 1);
    VKX_attach_geometry(bt.tag.at(12), circle(0, 3.1, 1), 1);
    VKX_attach_geometry(bt.tag.at(13), kvt::line(P[4], P[2]), 1);
    VKX_attach_geometry(bt.tag.at(14), circle(0.1, 3.0, -1), 1);
    VK_AXIS2_sf_t ax{};
    ax.location[1] = 0.05;
    ax.axis[1] = cone_axis_y;
    ax.ref_direction[0] = 1;
    // Radius 3.05 at the placement; the radius shrinks along the kernel's cone axis.
    int32_t cone = 0;
    VK_CONE_create(&ax, 3.05, M_PI / 4, &cone);
    VKX_attach_geometry(bt.tag.at(41), cone, 1);
    const kvt::Faults f = kvt::check(bt.body, {VKX_CHECK_ON_SURFACES, VKX_CHECK_LOOPS});
    EXPECT_EQ(clean, f.n == 0) << "axis " << cone_axis_y;
    if (!clean) {
        EXPECT_TRUE(kvt::has(f, VKX_FAULT_EDGE_OFF_SURF));
        // Its edges project onto one line of the cone the other way round: no area is left.
        EXPECT_TRUE(kvt::has(f, VKX_FAULT_LOOPS));
    }
    double volume = 0, area = 0, c[3];
    if (VKX_body_mass_props(bt.body, &volume, &area, c) != 0) return NAN;
    return area;
}

// The kernel's cone axis points at the apex (here +y: the radius shrinks from 3.1 at y = 0 to
// 3.0 at y = 0.1), the reverse of the axis a STEP file gives the same cone. The face lies on the
// cone with its edges on it and has its area; on the cone the other way round its edges lie
// off the surface, it encloses no area, and the body check says both.
TEST(ConeBand, HalfATurnOfAConicalBandLiesOnTheConeWhoseAxisPointsAtTheApex)
{
    const double expected = M_PI * (3.1 + 3.0) * 0.1 * sqrt(2.0) / 2;
    EXPECT_NEAR(expected, half_band_area(+1, true), 1e-9 * expected);
    EXPECT_FALSE(std::isnan(half_band_area(-1, false)));
}

} // namespace
