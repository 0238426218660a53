// What the kernel keeps between calls (the adjacency of a body, the partition's list of what it
// made) must answer as a fresh computation would after every kind of change: topology removed,
// reordered or rolled back, tolerances tried and undone.
#include <gtest/gtest.h>

#include "kernel_fixtures.hpp"

using namespace kvt;

namespace {

// The faces or fins of an edge as the kernel lists them.
std::vector<int32_t> edge_list(int (*ask)(VK_tag_t, int *, VK_tag_t **), int32_t edge)
{
    int n = 0;
    int32_t *f = nullptr;
    if (ask(edge, &n, &f) != 0) return {-1};
    std::vector<int32_t> v(f, f + n);
    VK_MEMORY_free(f);
    return v;
}
std::vector<int32_t> edge_faces(int32_t edge) { return edge_list(VK_EDGE_ask_faces, edge); }
std::vector<int32_t> edge_fins(int32_t edge) { return edge_list(VK_EDGE_ask_fins, edge); }

// The block built in a partition of its own, made current (marks roll back one partition).
Built block_in_new_partition(const Block &blk)
{
    int32_t part = 0;
    VK_PARTITION_create(&part);
    VK_PARTITION_set_current(part);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b);
    return b;
}

} // namespace

TEST(KeptTables, EdgeFacesFollowPiercingAndRollBack)
{
    Block blk(1, 2, 3);
    Built b = block_in_new_partition(blk);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    // The edge from vertex 1 to 2 bounds the bottom face (41) and the front face (43).
    int32_t e = b.tag[blk.edge_of.at({1, 2})];
    EXPECT_EQ(edge_faces(e), (std::vector<int32_t>{b.tag[41], b.tag[43]}));

    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);
    ASSERT_EQ(VKX_pierce_face(b.tag[43]), 0);
    EXPECT_EQ(edge_faces(e), (std::vector<int32_t>{b.tag[41]}));
    EXPECT_EQ(edge_fins(e).size(), 1u);

    // A tolerance tried and undone changes no topology; the piercing undone does.
    double needed = 0;
    int32_t other = b.tag[blk.edge_of.at({5, 6})];
    ASSERT_EQ(VKX_tolerance_set(other, 1e-5, &needed), 0);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(edge_faces(e), (std::vector<int32_t>{b.tag[41], b.tag[43]}));
    EXPECT_EQ(edge_fins(e).size(), 2u);
    int32_t mark2 = 0;
    ASSERT_EQ(VK_MARK_create(&mark2), 0);
    ASSERT_EQ(VKX_tolerance_set(other, 1e-5, &needed), 0);
    ASSERT_EQ(VK_MARK_goto(mark2), 0);
    EXPECT_EQ(edge_faces(e), (std::vector<int32_t>{b.tag[41], b.tag[43]}));
    double tol = 0;
    VKX_tolerance_ask(other, &tol);
    EXPECT_EQ(tol, 5e-9);
    VK_MARK_delete(mark2);
    VK_MARK_delete(mark);
    VK_PARTITION_set_current(0);
}

TEST(KeptTables, SeamFinsFollowAFaceTurned)
{
    Built b = build(cylinder_topo(), VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    attach_cylinder(b, 1, 2);
    int32_t seam = b.tag[13];
    std::vector<int32_t> before = edge_fins(seam);
    ASSERT_EQ(before.size(), 2u);
    // Turning the side face reverses its loop: the seam's two fins come in the other order.
    ASSERT_EQ(VKX_negate(b.tag[43]), 0);
    EXPECT_EQ(edge_fins(seam), (std::vector<int32_t>{before[1], before[0]}));
    ASSERT_EQ(VKX_negate(b.tag[43]), 0);
    EXPECT_EQ(edge_fins(seam), before);
    EXPECT_EQ(check(b.body).n, 0);
}

TEST(KeptTables, MarksRollBackAfterManyDeadEntities)
{
    Block blk(1, 2, 3);
    Built b = block_in_new_partition(blk);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    // Many lists made and dropped, as checks do, with marks made between them.
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 200; i++) {
            int32_t l = 0;
            VKX_list_create(VK_LIST_INT, &l);
            VKX_list_delete(l);
        }
        int32_t m = 0;
        ASSERT_EQ(VK_MARK_create(&m), 0);
        VK_MARK_delete(m);
    }
    int32_t kept = 0;
    VKX_list_create(VK_LIST_INT, &kept);
    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);
    int32_t made = point(4, 4, 4);
    ASSERT_EQ(VKX_pierce_face(b.tag[42]), 0);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(VK_ENTITY_is(made), 0);
    EXPECT_EQ(VK_ENTITY_is(kept), 1);
    EXPECT_EQ(VK_ENTITY_is(b.tag[42]), 1);
    EXPECT_EQ(check(b.body).n, 0);
    // What dies after the mark is swept by orphans as before.
    int n = 0;
    ASSERT_EQ(VKX_delete_orphans(VK_CLASS_LIST, &n), 0);
    EXPECT_EQ(VK_ENTITY_is(kept), 0);
    VK_MARK_delete(mark);
    VK_PARTITION_set_current(0);
}
