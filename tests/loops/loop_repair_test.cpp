// The loop repairs of a face on a bounded surface: border completion kept by its acceptance
// rule, a completion that crosses another loop refused with that loop's previous list back,
// loops made forward, the outer loop chosen by area, and a face whose closing fails for two
// loops left as it was.
#include <gtest/gtest.h>

#include <vector>

#include "cadapi/classic.h"
#include "face_loops.h"
#include "kvkernel/vk.h"
#include "loop_repair.h"
#include "loops.h"
#include "loops_support.h"
#include "wfi.h"
#include "wfi_types.h"

using namespace looptest;

namespace {

using LoopRepair = LoopTest;

WFI_ENTITY *loop_record(int as_given, int32_t list, int32_t previous = 0)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(WFI_TYPE_LOOP, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    set_loop_word(e, LOOP_WORD_MODE, 0);
    set_loop_word(e, LOOP_WORD_AS_GIVEN, as_given);
    set_loop_word(e, LOOP_WORD_TRIED, 0);
    set_loop_list(e, LOOP_LIST_SPCURVES, list);
    set_loop_list(e, LOOP_LIST_REPLACED, previous);
    return e;
}

// One face (item 2) whose loops are the records given.
struct Face {
    solidtest::Body body;
    wf_topo_lists lists;
    Face(const std::vector<WFI_ENTITY *> &loops)
    {
        std::vector<int> kids;
        for (size_t k = 0; k < loops.size(); k++) kids.push_back(21 + (int)k);
        body.add(5006, 51, {41});
        body.add(5005, 41, {31});
        body.add(5004, 31, kids, solidtest::plane_record({0, 0, 0}, {0, 0, 1}));
        for (size_t k = 0; k < loops.size(); k++) body.add(5003, 21 + (int)k, {}, loops[k]);
        WFI_ENTITY *rec = body.record(1);
        WFI_TOPO_LISTS *tl = nullptr;
        EXPECT_EQ(wfi_element<127>(rec, 1, &tl), 0);
        EXPECT_EQ(build_wf_topo_lists(tl->types, tl->labels, tl->children, tl->entities, &lists),
                  0);
    }
    ~Face() { free_wf_topo_lists(&lists); }
};

int count(int32_t list)
{
    int n = 0;
    if (list) KI_colist(list, &n);
    return n;
}

// The surface [0, 10] x [0, 5] trimmed by the box [0, 10] x [1, 5].
const double kBox[4] = {0, 10, 1, 5};

TEST_F(LoopRepair, RetrimCompletesAnOpenLoopAlongTheBorder)
{
    const int32_t s = bsurface();
    const int32_t open = tag_list({sp_line(s, 10, 3, 6, 1)});
    WFI_ENTITY *a = loop_record(1, open);
    Face f({a});
    double smallest = 0, largest = 0;
    retrim_loops(&f.lists, 2, s, kBox, 1e-6, 2, &smallest, &largest);
    EXPECT_EQ(count(loop_list(a, LOOP_LIST_SPCURVES)), 3);
    EXPECT_EQ(open, loop_list(a, LOOP_LIST_REPLACED));
    EXPECT_LT(largest, 1e-6);
    EXPECT_EQ(smallest, largest);
    EXPECT_EQ(loop_word(a, LOOP_WORD_FAILED_0), 0);
}

TEST_F(LoopRepair, ClosedLoopIsOnlyMadeForward)
{
    const int32_t s = bsurface();
    // A closed triangle whose second side runs backwards; its sense is checked (word 2 = 0).
    const int32_t tri =
        tag_list({sp_line(s, 1, 2, 3, 2), sp_line(s, 2, 3, 3, 2), sp_line(s, 2, 3, 1, 2)});
    WFI_ENTITY *a = loop_record(0, tri);
    Face f({a});
    double smallest = 0, largest = 0;
    retrim_loops(&f.lists, 2, s, kBox, 1e-6, 2, &smallest, &largest);
    EXPECT_EQ(tri, loop_list(a, LOOP_LIST_SPCURVES));
    EXPECT_EQ(loop_list(a, LOOP_LIST_REPLACED), 0);
    std::array<double, 4> second = uv_ends(tags_of(tri)[1]);
    EXPECT_NEAR(3, second[0], 1e-9);
    EXPECT_NEAR(2, second[1], 1e-9);
}

TEST_F(LoopRepair, CompletionCrossingAnotherLoopIsRefusedAndThatLoopRestored)
{
    const int32_t s = bsurface();
    const int32_t open = tag_list({sp_line(s, 10, 3, 6, 1)});
    // A triangle across the box bottom, where the +1 completion runs; it was repaired before.
    const int32_t before = tag_list({sp_line(s, 7.5, 1.5, 8.5, 1.5), sp_line(s, 8.5, 1.5, 8, 0.5),
                                     sp_line(s, 8, 0.5, 7.5, 1.5)});
    const int32_t after = tag_list(tags_of(before));
    WFI_ENTITY *a = loop_record(1, open), *b = loop_record(1, after, before);
    Face f({a, b});
    double smallest = 0, largest = 0;
    retrim_loops(&f.lists, 2, s, kBox, 1e-6, 2, &smallest, &largest);
    EXPECT_EQ(before, loop_list(b, LOOP_LIST_SPCURVES));
    EXPECT_EQ(loop_list(b, LOOP_LIST_REPLACED), 0);
    // The loop went round the other way instead.
    const int32_t done = loop_list(a, LOOP_LIST_SPCURVES);
    EXPECT_NE(open, done);
    EXPECT_GT(count(done), 3);
    int other = 0;
    EXPECT_EQ(intersect_loops(&f.lists, 2, open, done, &other), 0);
}

TEST_F(LoopRepair, ClosingPicksTheLargestLoopAsOuter)
{
    const int32_t s = bsurface();
    const int32_t big = tag_list({sp_line(s, 10, 3, 6, 1)});
    const int32_t small =
        tag_list({sp_line(s, 2, 2, 3, 2), sp_line(s, 3, 2, 2, 3), sp_line(s, 2, 3, 2, 2)});
    WFI_ENTITY *a = loop_record(1, big), *b = loop_record(1, small);
    Face f({a, b});
    int hard = 0;
    close_loops(&f.lists, 2, s, kBox, 1e-6, &hard);
    EXPECT_EQ(hard, 0);
    EXPECT_EQ(loop_kind(a), LOOP_KIND_OUTER);
    EXPECT_NE(LOOP_KIND_OUTER, loop_kind(b));
    EXPECT_NE(big, loop_list(a, LOOP_LIST_SPCURVES));
}

TEST_F(LoopRepair, TwoFailedLoopsLeaveTheFaceAsItWas)
{
    // A's completion crosses B, which fails both; C would be completed and turned into a hole
    // if the second pass went on without an outer loop.
    const int32_t s = bsurface();
    const int32_t open_a = tag_list({sp_line(s, 10, 3, 6, 1)});
    const int32_t tri = tag_list({sp_line(s, 7.5, 1.5, 8.5, 1.5), sp_line(s, 8.5, 1.5, 8, 0.5),
                                  sp_line(s, 8, 0.5, 7.5, 1.5)});
    const int32_t open_c = tag_list({sp_line(s, 0, 4, 1, 5)});
    WFI_ENTITY *a = loop_record(1, open_a), *b = loop_record(1, tri), *c = loop_record(1, open_c);
    Face f({a, b, c});
    int hard = 0;
    close_loops(&f.lists, 2, s, kBox, 1e-6, &hard);
    EXPECT_EQ(open_c, loop_list(c, LOOP_LIST_SPCURVES));
    EXPECT_EQ(open_a, loop_list(a, LOOP_LIST_SPCURVES));
    for (WFI_ENTITY *r : {a, b, c}) EXPECT_NE(LOOP_KIND_OUTER, loop_kind(r));
}

TEST_F(LoopRepair, ReversingAllLoops)
{
    const int32_t s = bsurface();
    const int32_t tri =
        tag_list({sp_line(s, 1, 2, 3, 2), sp_line(s, 3, 2, 2, 3), sp_line(s, 2, 3, 1, 2)});
    WFI_ENTITY *a = loop_record(1, tri);
    Face f({a});
    int hard = 0;
    reverse_face_loops(&f.lists, 2, s, 1e-6, &hard);
    EXPECT_EQ(hard, 0);
    std::vector<int32_t> items = tags_of(loop_list(a, LOOP_LIST_SPCURVES));
    ASSERT_EQ(items.size(), 3u);
    std::array<double, 4> first = uv_ends(items[0]);
    EXPECT_NEAR(1, first[0], 1e-9);
    EXPECT_NEAR(2, first[1], 1e-9);
    EXPECT_NEAR(2, first[2], 1e-9);
    EXPECT_NEAR(3, first[3], 1e-9);
}

} // namespace
