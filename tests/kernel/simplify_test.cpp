// Simplification replaces a B-curve or B-surface only by a line or plane of the same shape: a
// spline that is a line or plane to round-off becomes one, while one that really bows stays,
// even when its bow is far inside the distance tolerance.
#include "kernel_fixtures.hpp"
#include "kvkernel/kvb.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kvt;

namespace {

// The class of the geometry each simplified entity got, by entity.
std::vector<std::pair<int32_t, int32_t>> simplified(int32_t body)
{
    KVB_BODY_simplify_geom_o_t o{3, 1, 1, 1, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
    int n = 0;
    KVB_simplify_result_t *r = nullptr;
    EXPECT_EQ(KVB_BODY_simplify_geom(body, &o, &n, &r), 0);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int i = 0; i < n; i++) {
        int32_t cls = 0;
        VK_ENTITY_ask_class(r[i].new_geom, &cls);
        out.push_back({r[i].topol, cls});
    }
    VK_MEMORY_free(r);
    return out;
}

bool replaced_by(const std::vector<std::pair<int32_t, int32_t>> &got, int32_t topol, int32_t cls)
{
    for (auto &[t, c] : got)
        if (t == topol) return c == cls;
    return false;
}

bool replaced(const std::vector<std::pair<int32_t, int32_t>> &got, int32_t topol)
{
    for (auto &[t, c] : got)
        if (t == topol) return true;
    return false;
}

} // namespace

TEST(Simplify, OnlySplinesOfTheSameShapeBecomeLinesAndPlanes)
{
    struct Case {
        const char *what;
        double a, dy, dz, bump;
        bool line, plane;
    };
    // Every bow below is inside the 9.5e-6 distance tolerance: the pole moves at most 8e-6.
    const Case cases[] = {
        {"a line and a plane as splines", 1, 0, 0, 0, true, true},
        {"a line off by round-off", 1, 3e-17, -2e-16, 0, true, true},
        // A 0.2 mm edge bowing 1 um in its top face: an arc of 5 mm radius.
        {"a short slight arc", 2e-4, 2e-6, 0, 0, false, true},
        {"a long slight arc out of the top face", 1, 0, 8e-6, 0, false, true},
        // The dome's pole 8e-6 up bulges the unit face by 2e-6.
        {"a slightly domed face", 1, 0, 0, 8e-6, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bowed bw(c.a, c.dy, c.dz, c.bump);
        auto got = simplified(bw.b.body);
        if (c.line)
            EXPECT_TRUE(replaced_by(got, bw.edge, VK_TYPE_LINE));
        else
            EXPECT_FALSE(replaced(got, bw.edge));
        if (c.plane)
            EXPECT_TRUE(replaced_by(got, bw.top, VK_TYPE_PLANE));
        else
            EXPECT_FALSE(replaced(got, bw.top));
    }
}

TEST(Simplify, TheClassicCallKeepsASlightArcToo)
{
    // The classic entry has no angle argument; it holds B-curves to the same shape.
    Bowed arc(2e-4, 2e-6, 0, 0);
    int n = 0;
    int32_t changed = 0;
    ASSERT_EQ(VKX_simplify_geometry(arc.edge, 9.5e-6, &n, &changed), 0);
    EXPECT_EQ(n, 0);
    Bowed line(2e-4, 0, 0, 0);
    ASSERT_EQ(VKX_simplify_geometry(line.edge, 9.5e-6, &n, &changed), 0);
    EXPECT_EQ(n, 1);
    int32_t g = 0, cls = 0;
    VKX_ask_geometry(line.edge, &g, nullptr);
    VK_ENTITY_ask_class(g, &cls);
    EXPECT_EQ(cls, VK_TYPE_LINE);
}
