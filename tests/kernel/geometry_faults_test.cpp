// The faults of a single curve or surface are kept by the geometry's values: the same values
// on a new object give the same faults, reported on the new object; other tests asked, or a
// geometry changed in place, are looked at afresh.
#include "kernel_fixtures.hpp"
#include "kv_model.hpp"

#include <Geom_BSplineCurve.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace kvt;

namespace {

// A check's faults of one curve or surface: code, entity and position, in order.
struct Found {
    int32_t code, entity;
    std::vector<double> at;
    bool operator==(const Found &o) const
    {
        return code == o.code && entity == o.entity && at == o.at;
    }
};

std::vector<Found> faults_of(int32_t geom)
{
    Faults f = check(geom, {16602, 16604, 16611});
    EXPECT_GE(f.n, 0);
    std::vector<Found> out;
    for (int i = 0; i < f.n; i++) {
        Found x{f.codes[i], f.entities[i], {}};
        int n = 0;
        if (f.details[i] && VKX_list_count(f.details[i], &n) == 0 && n > 0) {
            x.at.resize(n);
            VKX_list_get_reals(f.details[i], 1, n, x.at.data());
        }
        out.push_back(x);
    }
    return out;
}

// The same faults reported on another entity.
std::vector<Found> on(std::vector<Found> f, int32_t entity)
{
    for (Found &x : f) x.entity = entity;
    return f;
}

} // namespace

TEST(GeometryFaults, EqualValuesOnANewObjectGiveTheSameFaultsOnIt)
{
    struct Case {
        const char *name;
        std::function<int32_t()> make;
        int code;       // a fault expected among those found, or 0 for none
        int absent = 0; // a fault that must not be found
    };
    const std::vector<Case> cases = {
        {"figure of eight",
         [] {
             return clamped_bcurve({0, 0, 0, 1, 1, 0, 2, 0, 0, 1, -1, 0, 0, 0.0, 0, 0, 0.5, 0}, 1);
         },
         VKX_FAULT_SELF_INT_GEOM},
        {"kinked",
         [] {
             return clamped_bcurve({0, 0, 0, 1, 0, 0, 1, 1, 0}, 1);
         },
         VKX_FAULT_NOT_G1},
        {"smooth",
         [] {
             return clamped_bcurve({0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 0}, 3);
         },
         0},
        {"coincident poles",
         [] {
             return clamped_bcurve({0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 1, 0}, 3);
         },
         VKX_FAULT_DEGENERATE},
        {"folded surface", [] { return roof_bsurf(); }, VKX_FAULT_NOT_G1},
        // A degenerate curve is not tested for continuity, though it has a kink.
        {"coincident poles at a kink",
         [] {
             return clamped_bcurve({0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0}, 1);
         },
         VKX_FAULT_DEGENERATE, VKX_FAULT_NOT_G1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t first = c.make(), second = c.make();
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        const std::vector<Found> a = faults_of(first), b = faults_of(second);
        if (c.code) {
            ASSERT_FALSE(a.empty());
            EXPECT_TRUE(std::any_of(a.begin(), a.end(), [&](const Found &x) {
                return x.code == c.code && x.entity == first;
            }));
        } else {
            EXPECT_TRUE(a.empty());
        }
        EXPECT_FALSE(
            std::any_of(a.begin(), a.end(), [&](const Found &x) { return x.code == c.absent; }));
        EXPECT_EQ(b, on(a, second));
    }
}

TEST(GeometryFaults, ContinuitySwitchedOffIsNotAnsweredFromAnEarlierCheck)
{
    const int32_t kink = clamped_bcurve({0, 0, 0, 1, 0, 0, 1, 1, 0}, 1);
    ASSERT_EQ(faults_of(kink).size(), 1u);
    ASSERT_EQ(VK_SESSION_set_check_continuity(0), 0);
    EXPECT_TRUE(faults_of(kink).empty());
    ASSERT_EQ(VK_SESSION_set_check_continuity(1), 0);
    EXPECT_EQ(faults_of(kink).size(), 1u);
}

TEST(GeometryFaults, ACurveChangedInPlaceIsCheckedAgain)
{
    // A smooth curve is checked, then its second pole is moved onto its first in the curve
    // object itself. Another entity made since tells the check that the model changed; the
    // curve's faults must come from its new values.
    const int32_t t = clamped_bcurve({0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 0}, 3);
    ASSERT_NE(t, 0);
    EXPECT_TRUE(faults_of(t).empty());
    kv::Entity *e = kv::get(t);
    ASSERT_NE(e, nullptr);
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(e->curve);
    ASSERT_FALSE(b.IsNull());
    b->SetPole(2, gp_Pnt(0, 0, 0));
    ASSERT_NE(point(9, 9, 9), 0);
    std::vector<Found> f = faults_of(t);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].code, VKX_FAULT_DEGENERATE);
    EXPECT_EQ(f[0].entity, t);

    // Moved back, it is clean again.
    b->SetPole(2, gp_Pnt(1, 0, 0));
    ASSERT_NE(point(8, 8, 8), 0);
    EXPECT_TRUE(faults_of(t).empty());
}
