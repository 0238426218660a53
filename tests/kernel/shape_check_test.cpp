// What the modelling libraries' shape checker finds in a body reaches the body check as its
// faults: a face turned against the faces round it, and loops that do not close on their
// surface; the findings follow the body as it changes between checks.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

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
