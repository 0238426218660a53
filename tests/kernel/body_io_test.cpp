// Whole-body services: blocks, counts, mass properties and serialisation.
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// Checks whole-body calls on freshly made blocks, where a zero return means success and results
// come back through pointers. One test compares counts and mass properties with hand-computed
// values, one reads back the recorded error after failed calls, and one sends a block with a face
// attribute through save and load. ASSERT guards the calls whose results later lines use.
TEST(BodyIo, BlockCountsAndMass)
{
    int32_t b = 0;
    ASSERT_EQ(VKX_make_block(2, 3, 4, &b), 0);
    int f, e, v, solid;
    ASSERT_EQ(VKX_body_counts(b, &f, &e, &v, &solid), 0);
    EXPECT_EQ(f, 6);
    EXPECT_EQ(e, 12);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(solid, 1);
    double vol, area, c[3];
    ASSERT_EQ(VKX_body_mass_props(b, &vol, &area, c), 0);
    EXPECT_NEAR(vol, 24.0, 24.0 * 1e-9);
    EXPECT_NEAR(area, 52.0, 52.0 * 1e-9);
    EXPECT_NEAR(c[0], 1.0, 1e-9);
    EXPECT_NEAR(c[1], 1.5, 1e-9);
    EXPECT_NEAR(c[2], 2.0, 1e-9);
}

TEST(BodyIo, BadArguments)
{
    int32_t b = 7;
    EXPECT_NE(VKX_make_block(0, 1, 1, &b), 0);
    // Starting from 7 shows that the failed call itself writes zero to the output tag.
    EXPECT_EQ(b, 0);
    EXPECT_NE(VKX_body_counts(123456, nullptr, nullptr, nullptr, nullptr), 0);
    int has = 0;
    VK_ERROR_sf_t err;
    VK_ERROR_ask_last(&has, &err);
    EXPECT_EQ(has, 1);
    EXPECT_STREQ(err.routine, "VKX_body_counts");
    EXPECT_EQ(err.code, VK_ERR_BAD_TAG);
    VK_ERROR_clear_last();
    VK_ERROR_ask_last(&has, &err);
    EXPECT_EQ(has, 0);
}

TEST(BodyIo, SaveLoadKeepsShapeAndFaceAttributes)
{
    int32_t b = 0;
    ASSERT_EQ(VKX_make_block(1, 2, 3, &b), 0);
    int n = 0;
    int32_t *faces = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(b, &n, &faces), 0);
    ASSERT_EQ(n, 6);
    int32_t def = 0;
    int32_t owners[] = {VK_CLASS_FACE};
    int32_t fields[] = {VK_ATTRIB_FIELD_INT};
    VK_ATTDEF_sf_t d{"zq body id", VK_ATTRIB_CLASS_1, 1, owners, 1, fields};
    // An unknown name still returns 0, so a zero def, not the status, tells that the definition
    // must be created.
    ASSERT_EQ(VK_ATTDEF_find("zq body id", &def), 0);
    if (!def) {
        ASSERT_EQ(VK_ATTDEF_create(&d, &def), 0);
    }
    int32_t a = 0;
    // The attribute is looked up on index 4 again after loading, so the test also relies on save
    // and load keeping the face order.
    ASSERT_EQ(VK_ATTRIB_create_empty(faces[4], def, &a), 0);
    int ids[2] = {17, 5};
    ASSERT_EQ(VK_ATTRIB_set_ints(a, 0, 2, ids), 0);
    VK_MEMORY_free(faces);

    char *bytes = nullptr;
    size_t len = 0;
    ASSERT_EQ(VKX_body_save(b, &bytes, &len), 0);
    ASSERT_GT(len, 100u);
    int32_t c = 0;
    ASSERT_EQ(VKX_body_load(bytes, len, &c), 0);
    EXPECT_NE(c, b);
    double vol, area, cg[3];
    ASSERT_EQ(VKX_body_mass_props(c, &vol, &area, cg), 0);
    EXPECT_NEAR(vol, 6.0, 6e-9);
    ASSERT_EQ(VK_BODY_ask_faces(c, &n, &faces), 0);
    int32_t got = 0;
    ASSERT_EQ(VK_ENTITY_ask_first_attrib(faces[4], def, &got), 0);
    ASSERT_NE(got, 0);
    int m = 0;
    int *vals = nullptr;
    ASSERT_EQ(VK_ATTRIB_ask_ints(got, 0, &m, &vals), 0);
    ASSERT_EQ(m, 2);
    EXPECT_EQ(vals[0], 17);
    EXPECT_EQ(vals[1], 5);
    VK_MEMORY_free(vals);
    VK_MEMORY_free(faces);

    // A truncated or foreign buffer is refused without making a body.
    int32_t d2 = 99;
    // Since len is over 100, a third of it still leaves at least 33 bytes of genuine data before
    // the cut.
    EXPECT_NE(VKX_body_load(bytes, len / 3, &d2), 0);
    EXPECT_EQ(d2, 0);
    EXPECT_NE(VKX_body_load("hello", 5, &d2), 0);
    std::free(bytes);
}
