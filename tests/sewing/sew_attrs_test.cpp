// The sewing attributes on kernel bodies and faces, and the tag-list helpers of the engine.
#include <gtest/gtest.h>

#include <vector>

#include "kernel_fixtures.hpp"
#include "sew.h"

namespace {

class SewAttrs : public testing::Test {
protected:
    void SetUp() override
    {
        VKX_session_reset();
        kvt::Block blk(1, 2, 3);
        body = kvt::block_face_sheet(blk, 0, {0, 0, 0}, &face);
        ASSERT_NE(0, body);
    }
    void TearDown() override { VKX_session_reset(); }
    int32_t body = 0, face = 0;
};

std::vector<int> pair_of(int32_t entity)
{
    return {ask_attr_value(entity, 0), ask_attr_value(entity, 1)};
}

} // namespace

TEST_F(SewAttrs, BodyIdKeepsTheValuesThatThePairLeavesZero)
{
    struct Case {
        std::vector<int> first, second, expected;
    } cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},   // a new attribute takes the pair even when it is {0, 0}
        {{7, 9}, {0, 0}, {7, 9}},   // {0, 0} leaves an existing one as it is
        {{7, 9}, {0, 12}, {7, 12}}, // the faces' step after sewing: source kept, body replaced
        {{7, 9}, {5, 0}, {5, 9}},
    };
    for (const Case &c : cases) {
        SetUp();
        set_body_attr_kv(body, c.first.data());
        set_body_attr_kv(body, c.second.data());
        EXPECT_EQ(pair_of(body), c.expected);
    }
}

TEST_F(SewAttrs, FaceIdsFollowTheBodyAndGoAway)
{
    const int source[2] = {41, body}, sewn[2] = {0, 777};
    EXPECT_EQ(set_face_attr_kv(body, source), 0);
    EXPECT_EQ(pair_of(face), (std::vector<int>{41, body}));
    set_face_attr_kv(body, sewn);
    EXPECT_EQ(pair_of(face), (std::vector<int>{41, 777}));
    EXPECT_EQ(pair_of(body), (std::vector<int>{0, 0})); // the faces' pairs leave the body alone

    set_body_attr_kv(body, source);
    delete_face_attr_kv(body);
    EXPECT_EQ(pair_of(face), (std::vector<int>{0, 0}));
    EXPECT_EQ(pair_of(body), (std::vector<int>{0, 0}));
}

TEST_F(SewAttrs, EnquiriesOfWhatIsNotThereGiveTheirDefaults)
{
    const int pair[2] = {3, 4};
    set_body_attr_kv(body, pair);
    struct Case {
        int32_t entity;
        int index, expected;
    } cases[] = {
        {body, 0, 3}, {body, 1, 4}, {body, 2, 0},   {body, -1, 0},
        {face, 0, 0}, {0, 0, 0},    {999999, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ask_attr_value(c.entity, c.index), c.expected) << c.entity << " " << c.index;
    EXPECT_EQ(ask_prob_reason(body), -1);
    EXPECT_EQ(ask_prob_reason(0), -1);
    add_prob_reason(body, SEW_REASON_GAP);
    add_prob_reason(body, SEW_REASON_PERMANENT); // replaces the first reason
    EXPECT_EQ(ask_prob_reason(body), SEW_REASON_PERMANENT);
    add_prob_reason(0, SEW_REASON_GAP); // not an entity: nothing happens
}

TEST_F(SewAttrs, ADefinitionAlreadyInTheSessionIsTaken)
{
    // A definition made before this process looked for one (as a loaded part brings it).
    VKX_session_reset();
    const int32_t before =
        kvt::attdef("zq body id", {VK_CLASS_BODY, VK_CLASS_FACE}, VK_ATTRIB_FIELD_INT);
    kvt::Block blk(1, 2, 3);
    body = kvt::block_face_sheet(blk, 0, {0, 0, 0}, &face);
    EXPECT_EQ(find_or_create_body_id_attdef(), before);
    const int pair[2] = {11, 12};
    set_face_attr_kv(body, pair);
    EXPECT_EQ(pair_of(face), (std::vector<int>{11, 12}));
}

TEST(SewTagLists, SubtractionAndUnionAreSortedUnsigned)
{
    struct Case {
        std::vector<int32_t> list, other, minus, merged;
    } cases[] = {
        {{5, 3, 9, 3}, {3}, {3, 5, 9}, {3, 3, 5, 9}}, // one removal takes one entry away
        {{5, 3}, {}, {5, 3}, {3, 5}},                 // no removals: copied unsorted
        {{}, {4, 2}, {}, {4, 2}},                     // empty list: additions as they stand
        {{-1, 2}, {7}, {2, -1}, {2, 7, -1}},          // -1 is the largest unsigned tag
        {{1, 2, 3}, {1, 2, 3, 4}, {}, {1, 2, 3, 4}},  // an entry in both is written once
    };
    for (const Case &c : cases) {
        std::vector<int32_t> list = c.list, other = c.other, out(c.list.size() + 1);
        int n = -1;
        subtract_tag_lists((int)list.size(), list.data(), other.data(), (int)other.size(),
                           out.data(), &n);
        EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + n), c.minus);
        // The union is of sorted lists.
        std::vector<int32_t> a = c.list, b = c.other;
        if (!a.empty()) {
            std::sort(a.begin(), a.end(),
                      [](int32_t x, int32_t y) { return (uint32_t)x < (uint32_t)y; });
            std::sort(b.begin(), b.end(),
                      [](int32_t x, int32_t y) { return (uint32_t)x < (uint32_t)y; });
        }
        std::vector<int32_t> u(a.size() + b.size() + 1);
        merge_tag_lists(a.data(), u.data(), (int)a.size(), b.data(), (int)b.size(), &n);
        EXPECT_EQ(std::vector<int32_t>(u.begin(), u.begin() + n), c.merged);
    }
    const int32_t l[3] = {4, 8, 4};
    EXPECT_EQ(find_tag_index(3, 4, l), 0);
    EXPECT_EQ(find_tag_index(3, 5, l), -1);
}

TEST(SewTagLists, HistogramMaximumIsTheFirstGreatest)
{
    struct Case {
        std::vector<int> counts;
        int expected;
    } cases[] = {{{0, 0, 0}, -1}, {{0, 2, 2}, 1}, {{1, 0, 3}, 2}, {{}, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(histogram_max((int)c.counts.size(), c.counts.data()), c.expected);
    int h[4] = {1, 2, 3, 4};
    histogram_init(4, h);
    EXPECT_EQ(histogram_max(4, h), -1);
}
