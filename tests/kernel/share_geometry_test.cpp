// Sharing of equal geometry between a body's edges and between its faces: which entity each
// comes to refer to, and how many were shared.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace kvt;

namespace {

int32_t line_at(double x, double y, double z, std::array<double, 3> d)
{
    double p[3] = {x, y, z};
    int32_t t = 0;
    VK_LINE_create(p, d.data(), &t);
    return t;
}

int32_t plane_frame(std::array<double, 3> loc, std::array<double, 3> n, std::array<double, 3> x)
{
    VK_AXIS2_sf_t b{};
    for (int i = 0; i < 3; i++) {
        b.location[i] = loc[i];
        b.axis[i] = n[i];
        b.ref_direction[i] = x[i];
    }
    int32_t t = 0;
    VK_PLANE_create(&b, &t);
    return t;
}

int32_t curve_of_edge(int32_t edge)
{
    int32_t c = 0;
    VK_EDGE_ask_curve(edge, &c);
    return c;
}

int32_t surface_of_face(int32_t face)
{
    int32_t s = 0;
    VK_FACE_ask_surf(face, &s);
    return s;
}

} // namespace

// Each edge of a block gets a line (whether it fits the block does not matter here); the
// table says, by edge id, which edge's original line it refers to after the sharing.
TEST(ShareGeometry, EdgesComeToTheFirstEqualLineKept)
{
    Block blk{1, 1, 1};
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    blk.attach(b);
    const std::array<double, 3> X{1, 0, 0}, Y{0, 1, 0};
    int32_t a = line_at(0, 0, 0, X);
    struct Case {
        int edge;
        int32_t line;
        int shares_with; // edge id whose line it refers to afterwards
    };
    std::vector<Case> cases = {
        {11, a, 11},                              // the first line kept
        {12, a, 11},                              // the same entity: nothing to share
        {13, line_at(0, 0, 0, X), 11},            // an equal line
        {14, line_at(0.5e-12, 0, 0, X), 11},      // within 1e-12 of the first
        {15, line_at(1.5e-12, 0, 0, X), 15},      // beyond it: kept as a second line
        {16, line_at(0.75e-12, 0, 0, X), 11},     // near both kept: the first kept wins
        {17, line_at(2.2e-12, 0, 0, X), 15},      // near the second only
        {18, line_at(0, 0, 0, Y), 18},            // another direction
        {19, line_at(0, 0, 0, {1, 1e-9, 0}), 19}, // a direction off by more than 1e-12
        {20, line_at(1e6, 0, 0, X), 20},          // far from the origin
        {21, line_at(1e6, 0, 0, X), 20},          // equal there too
        {22, line_at(1e6, 1e-11, 0, X), 22},      // off in y only
    };
    for (const Case &c : cases) ASSERT_EQ(VKX_attach_geometry(b.tag.at(c.edge), c.line, 1), 0);
    int shared = -1;
    ASSERT_EQ(VKX_share_geometry(b.body, &shared), 0);
    int expected = 0;
    for (const Case &c : cases) {
        const Case *owner = nullptr;
        for (const Case &o : cases)
            if (o.edge == c.shares_with) owner = &o;
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(curve_of_edge(b.tag.at(c.edge)), owner->line) << "edge " << c.edge;
        if (c.line != owner->line) expected++;
    }
    // The block's six planes are all different.
    EXPECT_EQ(shared, expected);
    EXPECT_EQ(expected, 5);
}

TEST(ShareGeometry, FacesShareEqualPlanesOnly)
{
    Block blk{1, 1, 1};
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    blk.attach(b);
    int32_t p = plane_frame({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    struct Case {
        int face;
        int32_t plane;
        int shares_with;
    };
    std::vector<Case> cases = {
        {41, p, 41},
        {42, plane_frame({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), 41},     // equal
        {43, plane_frame({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), 43},     // another x direction
        {44, plane_frame({0, 0, 1e-13}, {0, 0, 1}, {1, 0, 0}), 41}, // within 1e-12
        {45, plane_frame({0, 0, 1e-9}, {0, 0, 1}, {1, 0, 0}), 45},  // beyond it
        {46, plane_frame({0, 0, 0}, {0, 0, -1}, {1, 0, 0}), 46},    // turned over
    };
    for (const Case &c : cases) ASSERT_EQ(VKX_attach_geometry(b.tag.at(c.face), c.plane, 1), 0);
    int shared = -1;
    ASSERT_EQ(VKX_share_geometry(b.body, &shared), 0);
    for (const Case &c : cases) {
        int32_t want = 0;
        for (const Case &o : cases)
            if (o.face == c.shares_with) want = o.plane;
        EXPECT_EQ(surface_of_face(b.tag.at(c.face)), want) << "face " << c.face;
    }
    // Two faces' planes were shared; the block's own lines are all different.
    EXPECT_EQ(shared, 2);
}
