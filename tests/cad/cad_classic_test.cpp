// The kernel's classic by-reference routines of the CAD layer: lists, topology enquiry of a
// block, and the bases the surface creators give.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cadapi/classic.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The tags of a classic tag list, read 1-based, and the list deleted.
std::vector<int32_t> take_list(int32_t list, int count)
{
    std::vector<int32_t> v((size_t)count);
    int pos = 1, ifail = -1;
    if (count > 0) gttgli_(&list, &pos, &count, v.data(), &ifail);
    delist_(&list, &ifail);
    return v;
}

TEST(CadClassic, ListsAppendReadCountAndDelete)
{
    const int kind = VK_LIST_INT;
    int32_t list = 0;
    int ifail = -1;
    crlist_(&kind, &list, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_NE(list, 0);

    const int32_t values[3] = {7, -2, 40};
    const int append = 0, three = 3;
    ptinli_(&list, &append, &three, values, &ifail);
    EXPECT_EQ(ifail, 0);
    int count = -1;
    colist_(&list, &count, &ifail);
    EXPECT_EQ(count, 3);

    int32_t back[2] = {0, 0};
    const int from = 2, two = 2;
    gtinli_(&list, &from, &two, back, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(back[0], -2);
    EXPECT_EQ(back[1], 40);

    // Reading past the end fails through ifail and does not touch the list.
    const int past = 3;
    gtinli_(&list, &past, &two, back, &ifail);
    EXPECT_NE(ifail, 0);

    delist_(&list, &ifail);
    EXPECT_EQ(ifail, 0);
    colist_(&list, &count, &ifail);
    EXPECT_NE(ifail, 0);
}

TEST(CadClassic, ConnectedEntitiesOfABlock)
{
    int32_t body = 0;
    ASSERT_EQ(VKX_make_block(1, 2, 3, &body), 0);
    int count = 0, ifail = -1;
    int32_t list = 0;

    const int face_cls = VK_CLASS_FACE, edge_cls = VK_CLASS_EDGE, vertex_cls = VK_CLASS_VERTEX,
              loop_cls = VK_CLASS_LOOP;
    idcoen_(&body, &face_cls, &count, &list, &ifail);
    ASSERT_EQ(ifail, 0);
    std::vector<int32_t> faces = take_list(list, count);
    ASSERT_EQ(faces.size(), 6u);

    idcoen_(&faces[0], &edge_cls, &count, &list, &ifail);
    EXPECT_EQ(ifail, 0);
    std::vector<int32_t> edges = take_list(list, count);
    ASSERT_EQ(edges.size(), 4u);
    idcoen_(&faces[0], &vertex_cls, &count, &list, &ifail);
    EXPECT_EQ(take_list(list, count).size(), 4u); // each corner once, not once per edge

    idcoen_(&edges[0], &vertex_cls, &count, &list, &ifail);
    EXPECT_EQ(take_list(list, count).size(), 2u);
    idcoen_(&edges[0], &loop_cls, &count, &list, &ifail);
    std::vector<int32_t> loops = take_list(list, count);
    ASSERT_EQ(loops.size(), 2u);
    idcoen_(&loops[0], &edge_cls, &count, &list, &ifail);
    EXPECT_EQ(take_list(list, count).size(), 4u);

    // A class the entity has no connection to fails and gives no list.
    const int body_cls = VK_CLASS_BODY;
    idcoen_(&edges[0], &body_cls, &count, &list, &ifail);
    EXPECT_NE(ifail, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, 0);

    int32_t words[3] = {0, 0, 0};
    const int wanted = 2;
    enenty_(&faces[0], &wanted, &count, words, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(words[1], VK_CLASS_FACE);
    EXPECT_EQ(words[2], 0); // only the words asked for are written

    int32_t surface = 0;
    int sense = 0;
    idsoff_(&faces[0], &surface, &sense, &ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NE(surface, 0);
    EXPECT_TRUE(sense == 1 || sense == -1);
}

TEST(CadClassic, CreatorsGiveUnitAxesAndPerpendicularReferences)
{
    int32_t tag = 0;
    int ifail = -1;
    const double origin[3] = {1, 2, 3};

    const double direction[3] = {0, 0, 5};
    crlicu_(origin, direction, &tag, &ifail);
    ASSERT_EQ(ifail, 0);
    double loc[3], dir[3];
    ASSERT_EQ(VK_LINE_ask(tag, loc, dir), 0);
    EXPECT_NEAR(dir[2], 1.0, 1e-12);

    // Axes along and across the coordinate axes: the reference is a unit vector across the axis.
    const double axes[][3] = {{0, 0, 2}, {3, 0, 0}, {1, 1, 1}, {0, -4, 0.5}};
    for (const auto &axis : axes) {
        crplsu_(origin, axis, &tag, &ifail);
        ASSERT_EQ(ifail, 0);
        VK_AXIS2_sf_t b;
        ASSERT_EQ(VK_PLANE_ask(tag, &b), 0);
        EXPECT_NEAR(dot(b.axis, b.axis), 1.0, 1e-12);
        EXPECT_NEAR(dot(b.ref_direction, b.ref_direction), 1.0, 1e-12);
        EXPECT_NEAR(dot(b.axis, b.ref_direction), 0.0, 1e-12);
        double l = std::sqrt(dot(axis, axis));
        for (int i = 0; i < 3; i++) EXPECT_NEAR(b.axis[i], axis[i] / l, 1e-12);
    }

    const double radius = 2.5;
    const double z[3] = {0, 0, 1};
    crcysu_(origin, z, &radius, &tag, &ifail);
    ASSERT_EQ(ifail, 0);
    VK_AXIS2_sf_t b;
    double r = 0;
    ASSERT_EQ(VK_CYL_ask(tag, &b, &r), 0);
    EXPECT_DOUBLE_EQ(r, 2.5);

    crspsu_(origin, &radius, &tag, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(VK_SPHERE_ask(tag, &b, &r), 0);
    EXPECT_NEAR(b.axis[2], 1.0, 1e-12); // a sphere's axis is the z axis
    EXPECT_NEAR(b.location[0], 1.0, 1e-12);

    const double zero = 0;
    crcysu_(origin, z, &zero, &tag, &ifail);
    EXPECT_NE(ifail, 0); // a cylinder without radius is refused through ifail
}

TEST(CadClassic, InterfaceParametersReadBackWhatIsSet)
{
    const int number = 1;
    int saved = 0, ifail = -1;
    double rsaved = 0;
    ouintp_(&number, &saved, &rsaved, &ifail);
    ASSERT_EQ(ifail, 0);
    const int flipped = saved ? 0 : 1;
    const double rzero = 0;
    seintp_(&number, &flipped, &rzero, &ifail);
    EXPECT_EQ(ifail, 0);
    int now = -1;
    ouintp_(&number, &now, nullptr, &ifail);
    EXPECT_EQ(now, flipped);
    seintp_(&number, &saved, &rsaved, &ifail);
}

} // namespace
