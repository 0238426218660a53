// The kernel's routines reached through the table loaded on first use, by a program that does
// not link against the kernel library.
#include "kvkernel/vk_table.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(KernelTable, LoadsOnFirstUseAndCallsThrough)
{
    const VK_table_t *k = VKL_table();
    ASSERT_NE(k, nullptr) << VKL_error();
    EXPECT_EQ(VKL_table(), k); // resolved once
    VK_CIRCLE_sf_t c{};
    c.basis_set.location[0] = 1;
    c.basis_set.axis[2] = 1;
    c.basis_set.ref_direction[0] = 1;
    c.radius = 2;
    VK_tag_t circle = 0;
    ASSERT_EQ(k->VK_CIRCLE_create(&c, &circle), 0);
    double p[6];
    ASSERT_EQ(k->VK_CURVE_eval(circle, M_PI / 2, 1, p), 0);
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 2, 1e-12);
    EXPECT_NEAR(p[3], -2, 1e-12);
    // Failures come back through the table's error routines as well.
    int32_t cls = 0;
    EXPECT_EQ(k->VK_ENTITY_ask_class(123456789, &cls), VK_ERR_BAD_TAG);
    int has = 0;
    VK_ERROR_sf_t err;
    k->VK_ERROR_ask_last(&has, &err);
    EXPECT_EQ(has, 1);
    EXPECT_STREQ(err.routine, "VK_ENTITY_ask_class");
    EXPECT_NE(k->KVB_BODY_simplify_geom, nullptr);
}
