// Checks asked again of an unchanged model: the last findings are given again without checking,
// a change of the body (or of a check setting) is checked again and its new faults found, a
// roll-back gives back the findings of the state it restores, and selectors that found nothing
// are left out of a later check that asks them with others.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace kvt;

namespace {

struct Counts {
    int made = 0, recalled = 0, narrowed = 0;
};

Counts counts()
{
    Counts c;
    VKX_check_counts(&c.made, &c.recalled, &c.narrowed);
    return c;
}

// Checks made, answered without checking and narrowed since the counts given.
Counts since(const Counts &before)
{
    Counts now = counts();
    return {now.made - before.made, now.recalled - before.recalled, now.narrowed - before.narrowed};
}

// The values of a detail list (tags or reals), for comparing findings list by list.
std::vector<double> detail_values(int32_t list)
{
    std::vector<double> out;
    int kind = 0, n = 0;
    if (!list || VKX_list_kind(list, &kind) != 0 || VKX_list_count(list, &n) != 0) return out;
    out.resize(size_t(n));
    if (kind == VK_LIST_REAL) {
        VKX_list_get_reals(list, 1, n, out.data());
    } else {
        std::vector<int32_t> ints(out.size());
        VKX_list_get_ints(list, 1, n, ints.data());
        std::copy(ints.begin(), ints.end(), out.begin());
    }
    return out;
}

void expect_same_findings(const Faults &a, const Faults &b)
{
    ASSERT_EQ(a.n, b.n);
    EXPECT_EQ(a.codes, b.codes);
    EXPECT_EQ(a.entities, b.entities);
    for (int i = 0; i < a.n; i++) {
        EXPECT_EQ(a.details[i] != 0, b.details[i] != 0) << "fault " << i;
        EXPECT_EQ(detail_values(a.details[i]), detail_values(b.details[i])) << "fault " << i;
    }
}

class CheckMemo : public ::testing::Test {
public:
    void SetUp() override { VKX_session_reset(); }
    void TearDown() override
    {
        VKX_fault_clear();
        VK_SESSION_set_check_continuity(1);
        VKX_session_reset();
    }
    // A unit block, with vertex 8 moved off its three edges when asked.
    Built block(bool vertex_off = false)
    {
        Built b = build(blk.topo, VKX_BODY_SOLID);
        EXPECT_EQ(b.state, VKX_TOPOL_OK);
        blk.attach(b);
        if (vertex_off) move_vertex(b, 1e-6);
        return b;
    }
    void move_vertex(Built &b, double d)
    {
        VKX_attach_geometry(b.tag.at(8), point(1 + d, 1 + d, 1 + d), 1);
    }
    Block blk{1, 1, 1};
};

} // namespace

TEST_F(CheckMemo, AnUnchangedBodyGivesItsLastFindingsWithoutACheck)
{
    Built b = block(true);
    Faults first = check(b.body, {16603});
    ASSERT_EQ(first.n, 3);
    // Enquiries hand entities out without changing them.
    for (auto &[id, tag] : b.tag) {
        double t = 0;
        VKX_tolerance_ask(tag, &t);
    }
    Counts before = counts();
    Faults again = check(b.body, {16603});
    Counts c = since(before);
    EXPECT_EQ(c.made, 0);
    EXPECT_EQ(c.recalled, 1);
    expect_same_findings(first, again);
    // The lists given again are the caller's own: new lists, which it may delete.
    EXPECT_NE(again.details[0], first.details[0]);
    EXPECT_EQ(VKX_list_delete(again.details[0]), 0);
    EXPECT_EQ(detail_values(first.details[0]).size(), 1u);
}

// A body saved lets go of the findings kept: the check after the save is made again, and finds
// what the check before it found.
TEST_F(CheckMemo, ASavedBodyIsCheckedAgainAndFindsTheSame)
{
    Built b = block(true);
    Faults first = check(b.body, {16603});
    ASSERT_EQ(first.n, 3);
    char *bytes = nullptr;
    size_t n = 0;
    ASSERT_EQ(VKX_body_save(b.body, &bytes, &n), 0);
    free(bytes);
    Counts before = counts();
    Faults again = check(b.body, {16603});
    EXPECT_EQ(since(before).made, 1);
    EXPECT_EQ(since(before).recalled, 0);
    expect_same_findings(first, again);
    // Kept again from there on.
    before = counts();
    expect_same_findings(first, check(b.body, {16603}));
    EXPECT_EQ(since(before).recalled, 1);
}

TEST_F(CheckMemo, AChangedBodyIsCheckedAgainAndItsNewFaultFound)
{
    Built b = block();
    EXPECT_EQ(check(b.body, {16603}).n, 0);
    struct Step {
        const char *what;
        void (*change)(CheckMemo &, Built &);
        int faults;
    };
    const Step steps[] = {
        {"vertex moved off its edges", [](CheckMemo &m, Built &bb) { m.move_vertex(bb, 1e-6); }, 3},
        {"vertex tolerance covering it",
         [](CheckMemo &, Built &bb) { VKX_tolerance_set(bb.tag.at(8), 1e-5, nullptr); }, 0},
        {"vertex moved further", [](CheckMemo &m, Built &bb) { m.move_vertex(bb, 1e-5); }, 3},
        {"vertex tolerance raised again",
         [](CheckMemo &, Built &bb) { VKX_tolerance_set(bb.tag.at(8), 1e-4, nullptr); }, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change(*this, b);
        Counts before = counts();
        Faults f = check(b.body, {16603});
        EXPECT_EQ(since(before).made, 1);
        EXPECT_EQ(since(before).recalled, 0);
        EXPECT_EQ(f.n, s.faults);
        if (s.faults) {
            EXPECT_EQ(f.codes[0], VKX_FAULT_VERTEX_OFF_CURVE);
        }
    }
}

TEST_F(CheckMemo, ACheckSettingChangedIsCheckedAgain)
{
    Built b = block();
    check(b.body, {16604});
    ASSERT_EQ(VK_SESSION_set_check_continuity(0), 0);
    Counts before = counts();
    check(b.body, {16604});
    EXPECT_EQ(since(before).made, 1);
    EXPECT_EQ(since(before).recalled, 0);
}

TEST_F(CheckMemo, ARollBackGivesBackTheFindingsOfTheStateItRestores)
{
    Built b = block(true);
    Faults off = check(b.body, {16603});
    ASSERT_EQ(off.n, 3);
    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);
    ASSERT_EQ(VKX_tolerance_set(b.tag.at(8), 1e-5, nullptr), 0);
    Counts before = counts();
    EXPECT_EQ(check(b.body, {16603}).n, 0);
    EXPECT_EQ(since(before).made, 1);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    before = counts();
    Faults back = check(b.body, {16603});
    EXPECT_EQ(since(before).recalled, 1);
    expect_same_findings(off, back);
    // The tried state is remembered too: the same tolerance again finds it clean unchecked.
    ASSERT_EQ(VKX_tolerance_set(b.tag.at(8), 1e-5, nullptr), 0);
    before = counts();
    EXPECT_EQ(check(b.body, {16603}).n, 0);
    EXPECT_EQ(since(before).recalled, 1);
    VK_MARK_delete(mark);
}

TEST_F(CheckMemo, AFaultForcedByATestBelongsToItsCheckAlone)
{
    Built b = block();
    EXPECT_EQ(check(b.body, {16603}).n, 0);
    ASSERT_EQ(VKX_fault_set("VKX_check", 1, VKX_FAULT_NOT_G1, 0), 0);
    Faults forced = check(b.body, {16603});
    EXPECT_TRUE(has(forced, VKX_FAULT_NOT_G1));
    VKX_fault_clear();
    Counts before = counts();
    EXPECT_EQ(check(b.body, {16603}).n, 0);
    EXPECT_EQ(since(before).recalled, 1);
}

// What leaving out clean selectors rests on: on a block broken in several ways at once, a
// check of several selectors finds what the checks of each alone find on its twin.
TEST_F(CheckMemo, SelectorsFindTheirFaultsOneByOne)
{
    auto broken = [&]() {
        Built b = block(true);
        int32_t e = b.tag.at(blk.edge_of.at({1, 2}));
        VKX_attach_geometry(e, line(blk.xyz[2].data(), blk.xyz[1].data()), 1);
        int32_t s = 0;
        VKX_ask_geometry(b.tag.at(44), &s, nullptr);
        VKX_attach_geometry(b.tag.at(44), s, -1);
        VKX_attach_geometry(b.tag.at(42), plane({0, 0, 1.001}, {0, 0, 1}), 1);
        return b;
    };
    Built one = broken(), twin = broken();
    const std::vector<int> each = {16601, 16602, 16603, 16604, 16605, 16606, 16607, 16609};
    Counts before = counts();
    std::vector<int32_t> together = check(twin.body, each).codes;
    EXPECT_EQ(since(before).made, 1);
    EXPECT_EQ(since(before).narrowed, 0);
    std::vector<int32_t> alone;
    for (int sel : each)
        for (int32_t c : check(one.body, {sel}).codes) alone.push_back(c);
    ASSERT_GT(alone.size(), 3u);
    std::sort(alone.begin(), alone.end());
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, alone);
}

TEST_F(CheckMemo, SelectorsThatFoundNothingAreLeftOutOfALaterCheck)
{
    Built b = block(true);
    Built twin = block(true);
    const std::vector<int> several = {16602, 16603, 16605, 16606};
    Faults fresh = check(twin.body, several);
    ASSERT_EQ(fresh.n, 3);
    for (int sel : {16602, 16605, 16606}) EXPECT_EQ(check(b.body, {sel}).n, 0);
    Counts before = counts();
    Faults narrowed = check(b.body, several);
    Counts c = since(before);
    EXPECT_EQ(c.made, 1);
    EXPECT_EQ(c.narrowed, 1);
    EXPECT_EQ(narrowed.codes, fresh.codes);
    // Every selector found nothing: no check at all.
    before = counts();
    EXPECT_EQ(check(b.body, {16605, 16602}).n, 0);
    c = since(before);
    EXPECT_EQ(c.made, 0);
    EXPECT_EQ(c.recalled, 1);
    // A face checked alone is not a body: its own check is made.
    before = counts();
    check(b.tag.at(41), {16602});
    EXPECT_EQ(since(before).made, 1);
}
