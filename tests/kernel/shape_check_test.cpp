// What the modelling libraries' shape checker finds in a body reaches the body check as its
// faults: a face turned against the faces round it, and loops that do not close on their
// surface; the findings follow the body as it changes between checks.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

using namespace kvt;

namespace {

// The faces that a check's faults of the code are on.
std::set<int32_t> faces_with(const Faults &f, int code)
{
    std::set<int32_t> out;
    for (int i = 0; i < f.n; i++)
        if (f.codes[i] == code) out.insert(f.entities[i]);
    return out;
}

} // namespace

TEST(ShapeChecker, AFaceTurnedAgainstItsNeighboursIsALoopFault)
{
    // The top face of a block turned round, loops and normal together: on its own it is a good
    // face (its loop runs round its normal), but in the shell it faces into the block, and
    // each of its edges is run the same way by it and by the side face across the edge. The
    // volume stays positive, so only the shell's orientation tells it.
    Block blk(2, 3, 5);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    blk.attach(b);
    EXPECT_EQ(check(b.body).n, 0);

    const int32_t top = b.tag.at(42), bottom = b.tag.at(41);
    ASSERT_EQ(VKX_negate(top), 0);
    Faults turned = check(b.body, {16606});
    std::set<int32_t> faulty = faces_with(turned, VKX_FAULT_LOOPS);
    EXPECT_EQ(turned.n, int(faulty.size())) << "one loop fault per face";
    EXPECT_TRUE(faulty.count(top));
    EXPECT_FALSE(faulty.count(bottom)) << "the bottom shares no edge with the top";
    // Another check of the unchanged body works on its kept shape: the shells' findings made on
    // it are given again.
    EXPECT_EQ(faces_with(check(b.body, {16606, 16604}), VKX_FAULT_LOOPS), faulty);
    EXPECT_GT(check(b.body).n, 0);
    // The face alone is still good.
    EXPECT_EQ(check(top, {16606}).n, 0);

    // Turned back, the body is clean again: nothing found before is kept.
    ASSERT_EQ(VKX_negate(top), 0);
    EXPECT_EQ(check(b.body).n, 0);
    VK_ENTITY_delete(1, &b.body);
}

TEST(ShapeChecker, FindingsFollowTheFacesAsTheyChange)
{
    // The top face moved off its edges and back, checked after each change: its faults come
    // and go with it, and the unchanged side faces keep their verdict.
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    blk.attach(b);
    const int32_t top = b.tag.at(42);
    int32_t plane_at_1 = 0;
    VKX_ask_geometry(top, &plane_at_1, nullptr);
    EXPECT_EQ(check(b.body).n, 0);
    VKX_attach_geometry(top, plane({0, 0, 1.001}, {0, 0, 1}), 1);
    Faults moved = check(b.body, {16604});
    EXPECT_TRUE(faces_with(moved, VKX_FAULT_EDGE_OFF_SURF).count(top));
    EXPECT_TRUE(has(moved, VKX_FAULT_VERTEX_OFF_SURF));
    VKX_attach_geometry(top, plane_at_1, 1);
    EXPECT_EQ(check(b.body).n, 0);
    VK_ENTITY_delete(1, &b.body);
}

TEST(ShapeChecker, ASphereCapThroughItsPoleClosesThere)
{
    // The cap of the unit sphere below latitude -45 degrees, its loop as a file gives it: down
    // the seam meridian from the rim (edge 11) to the south pole, back up the seam, and round
    // the rim (edge 12) with the cap on its left. In the sphere's parameters the loop closes
    // only along the pole, where the file has no edge: the shape takes one, so the loop is
    // good and the cap keeps its area.
    const double s = std::sqrt(0.5);
    Topo t;
    t.add(VK_CLASS_VERTEX, 1, {});
    t.add(VK_CLASS_VERTEX, 2, {});
    t.add(VK_CLASS_EDGE, 11, {2, 1});
    t.add(VK_CLASS_EDGE, 12, {2});
    t.add(VK_CLASS_LOOP, 31, {11, -11, -12});
    t.add(VK_CLASS_FACE, 41, {31});
    t.add(VK_CLASS_SHELL, 51, {41});
    t.add(VK_CLASS_BODY, 61, {51});
    Built b = build(t, VKX_BODY_SHEET);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    VKX_attach_geometry(b.tag.at(1), point(0, 0, -1), 1);
    VKX_attach_geometry(b.tag.at(2), point(s, 0, -s), 1);
    // The meridian (cos t, 0, -sin t) runs from the rim at t = pi/4 to the pole at pi/2.
    VK_CIRCLE_sf_t meridian{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 1.0};
    VK_CIRCLE_sf_t rim{z_axes(-s), s};
    int32_t m = 0, r = 0, sphere = 0;
    VK_CIRCLE_create(&meridian, &m);
    VK_CIRCLE_create(&rim, &r);
    VK_AXIS2_sf_t ax = z_axes();
    VK_SPHERE_create(&ax, 1.0, &sphere);
    VKX_attach_geometry(b.tag.at(11), m, 1);
    VKX_attach_geometry(b.tag.at(12), r, 1);
    VKX_attach_geometry(b.tag.at(41), sphere, 1);
    Faults f = check(b.body);
    EXPECT_EQ(f.n, 0) << (f.n > 0 ? f.codes[0] : 0);
    double v = 0, a = 0, c[3];
    ASSERT_EQ(VKX_body_mass_props(b.body, &v, &a, c), 0);
    EXPECT_NEAR(a, 2 * M_PI * (1 - s), 1e-6);

    // Saved and loaded again, the body has its own two edges, not the pole's, and is as good.
    char *bytes = nullptr;
    size_t n = 0;
    ASSERT_EQ(VKX_body_save(b.body, &bytes, &n), 0);
    int32_t loaded = 0;
    ASSERT_EQ(VKX_body_load(bytes, n, &loaded), 0);
    free(bytes);
    int faces = 0, edges = 0;
    ASSERT_EQ(VKX_body_counts(loaded, &faces, &edges, nullptr, nullptr), 0);
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(edges, 2);
    EXPECT_EQ(check(loaded).n, 0);
    ASSERT_EQ(VKX_body_mass_props(loaded, &v, &a, c), 0);
    EXPECT_NEAR(a, 2 * M_PI * (1 - s), 1e-6);
    VK_ENTITY_delete(1, &loaded);
    VK_ENTITY_delete(1, &b.body);
}

TEST(ShapeChecker, VerdictsFollowTheTolerancesOfAMovedFace)
{
    // The top face lifted half a thousandth off its edges, then its edges and vertices given a
    // thousandth of tolerance, then their tolerances taken back: every check of the body and of
    // the face alone reads the body as it stands after each change.
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    blk.attach(b);
    const int32_t top = b.tag.at(42);
    std::vector<int32_t> rim;
    for (int v : {5, 6, 7, 8}) rim.push_back(b.tag.at(v));
    for (auto key : {std::pair{5, 6}, std::pair{6, 8}, std::pair{7, 8}, std::pair{5, 7}})
        rim.push_back(b.tag.at(blk.edge_of.at(key)));
    EXPECT_EQ(check(b.body).n, 0);
    VKX_attach_geometry(top, plane({0, 0, 1.0005}, {0, 0, 1}), 1);
    auto off = [&](int32_t entity) {
        Faults f = check(entity, {16604});
        return faces_with(f, VKX_FAULT_VERTEX_OFF_SURF).count(top) +
               faces_with(f, VKX_FAULT_EDGE_OFF_SURF).count(top);
    };
    EXPECT_EQ(off(b.body), 2u);
    EXPECT_EQ(off(top), 2u);

    for (int32_t t : rim) ASSERT_EQ(VKX_tolerance_set(t, 1e-3, nullptr), 0);
    EXPECT_EQ(off(top), 0u);
    EXPECT_EQ(check(b.body).n, 0);

    for (int32_t t : rim) ASSERT_EQ(VKX_tolerance_reset(t), 0);
    EXPECT_EQ(off(b.body), 2u);
    EXPECT_EQ(off(top), 2u);
    VK_ENTITY_delete(1, &b.body);
}

TEST(ShapeChecker, ALoopMadeToCrossItselfIsFoundAgainAfterEachChange)
{
    // A unit square sheet whose second and third corners are swapped and back: its loop crosses
    // itself only while swapped. Raising an edge's tolerance changes the face, which is checked
    // again from kept intersections of the same curves, and the crossing is still found; checked
    // again unchanged, its kept fault is reported.
    Built b = build(quad_topo(), VKX_BODY_SHEET);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    auto corners = [&](std::array<std::array<double, 3>, 4> p) {
        for (int i = 0; i < 4; i++)
            VKX_attach_geometry(b.tag.at(1 + i), point(p[i][0], p[i][1], p[i][2]), 1);
        for (int i = 0; i < 4; i++)
            VKX_attach_geometry(b.tag.at(11 + i), line(p[i].data(), p[(i + 1) % 4].data()), 1);
    };
    const std::array<std::array<double, 3>, 4> square{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const std::array<std::array<double, 3>, 4> bow{{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}};
    corners(square);
    VKX_attach_geometry(b.tag.at(41), plane({0, 0, 0}, {0, 0, 1}), 1);
    const int32_t face = b.tag.at(41);
    auto crossing = [&] {
        return faces_with(check(b.body, {16605}), VKX_FAULT_SELF_INT_TOPOL).count(face) == 1;
    };
    EXPECT_FALSE(crossing());
    corners(bow);
    EXPECT_TRUE(crossing());
    EXPECT_TRUE(crossing()) << "kept while unchanged";
    ASSERT_EQ(VKX_tolerance_set(b.tag.at(12), 1e-4, nullptr), 0);
    EXPECT_TRUE(crossing()) << "after a tolerance change";
    ASSERT_EQ(VKX_tolerance_reset(b.tag.at(12)), 0);
    corners(square);
    EXPECT_FALSE(crossing());
    VK_ENTITY_delete(1, &b.body);
}
