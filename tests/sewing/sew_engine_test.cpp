// The sewing engine on CAD sheet bodies of a millimetre part: sheets that close become one solid
// with their majority display properties and are deleted; sheets left over stay and count as
// kept; problems roll a cycle back and sew again without the blamed sheet; kernel failures of
// the sew call are counted or end the run.
#include <gtest/gtest.h>

#include <math.h>

#include "cadapi/test_hooks.h"
#include "sew_support.h"

using namespace sewtest;

namespace {

class SewEngine : public SewTest {};

int alive_count(const std::vector<tag_t> &objects)
{
    int n = 0;
    for (tag_t t : objects) n += alive(t);
    return n;
}

std::vector<int> main_cycle(const sew_stats &s)
{
    const sew_cycle_stats &m = s.main_cycle;
    return {m.sew_failures_821041, m.other_sew_failures, m.problem_sheets,
            m.problem_cycles,      m.rollbacks,          m.accepted_cycles};
}

QF_OBJ_disp_props_t display_of(tag_t object)
{
    QF_OBJ_disp_props_t p{};
    EXPECT_EQ(QF_OBJ_ask_display_properties(object, &p), 0);
    return p;
}

// The three faces of a block at one corner as one sheet (sewn by the kernel), and the other
// three as another.
std::vector<int32_t> block_halves(double a, double b, double c)
{
    const double k = 0.001;
    kvt::Block blk(a * k, b * k, c * k);
    std::vector<int32_t> halves;
    for (const std::vector<int> &faces : {std::vector<int>{0, 2, 4}, std::vector<int>{1, 3, 5}}) {
        std::vector<int32_t> sheets;
        for (int f : faces) sheets.push_back(kvt::block_face_sheet(blk, f));
        VK_BODY_sew_bodies_o_t o{4, 0, 0, 0, 1, 1, VK_SEW_METHOD_TOLERANT, VK_SEW_ORDER_ANY, 1, 0};
        int ns = 0, nu = 0, ng = 0;
        VK_tag_t *s = nullptr, *u = nullptr;
        VK_sew_problem_group_t *g = nullptr;
        EXPECT_EQ(VK_BODY_sew_bodies(3, sheets.data(), 1e-7, &o, &ns, &s, &nu, &u, &ng, &g), 0);
        EXPECT_EQ(ns, 1);
        if (ns == 1) halves.push_back(s[0]);
        for (int i = 0; i < ng; i++) VK_MEMORY_free(g[i].edges);
        VK_MEMORY_free(g);
        VK_MEMORY_free(s);
        VK_MEMORY_free(u);
    }
    return halves;
}

} // namespace

TEST_F(SewEngine, SixFacesOfABoxBecomeOneSolidAndTheSheetsGo)
{
    std::vector<tag_t> sheets = block_sheets(10, 20, 30);
    const std::vector<tag_t> inputs = sheets;
    SewRun r = sew(sheets);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(body_type(r.made[0]), QF_MODL_SOLID_BODY);
    EXPECT_NEAR(volume_mm3(r.made[0]), 6000.0, 6000.0 * 1e-6);
    EXPECT_TRUE(r.kept.empty());
    EXPECT_EQ(alive_count(inputs), 0);
    EXPECT_EQ(r.stats.inputs, 6);
    EXPECT_EQ(r.stats.solids, 1);
    EXPECT_EQ(r.stats.sheets, 0);
    EXPECT_EQ(r.stats.kept, 0);
    EXPECT_EQ(main_cycle(r.stats), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(r.stats.start_tolerance, 0.0001);
    EXPECT_EQ(r.stats.last_tolerance, 0.0001);
    EXPECT_EQ(r.stats.tolerance_factor, 100.0);
    EXPECT_EQ(sew_stats_fault_count(&r.stats), 0);
    EXPECT_EQ(name_of(r.made[0]), "");
}

TEST_F(SewEngine, ANewBodyTakesTheMajorityDisplayOfItsSheets)
{
    // Per face of the sources: five colours 5 against one 7; fonts 3 against 2 on a tie of
    // three each goes to the lower value; and so on.
    std::vector<Display> d(6);
    for (int f = 0; f < 6; f++) {
        d[f].colour = f == 5 ? 7 : 5;
        d[f].font = f < 3 ? 3 : 2;
        d[f].width = f < 2 ? 2 : 1;
        d[f].layer = f < 4 ? 40 : 12;
        d[f].blank = f == 0 ? 1 : 0;
    }
    SewRun six = sew(block_sheets(10, 20, 30, {}, d));
    ASSERT_EQ(six.made.size(), 1u);
    QF_OBJ_disp_props_t p = display_of(six.made[0]);
    EXPECT_EQ(p.color, 5);
    EXPECT_EQ(p.font, 2);
    EXPECT_EQ(p.line_width, 1);
    EXPECT_EQ(p.layer, 40);
    EXPECT_EQ(p.blank_status, 0);

    // Two sheets of three faces each: every property ties, and the lower value wins.
    std::vector<int32_t> halves = block_halves(10, 20, 30);
    ASSERT_EQ(halves.size(), 2u);
    Display a{9, 4, 2, 30, 1}, b{6, 5, 0, 31, 0};
    std::vector<tag_t> two = {cad_sheet(halves[0], a), cad_sheet(halves[1], b)};
    SewRun r = sew(two);
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(r.stats.solids, 1);
    EXPECT_NEAR(volume_mm3(r.made[0]), 6000.0, 6e-3);
    p = display_of(r.made[0]);
    EXPECT_EQ(p.color, 6);
    EXPECT_EQ(p.font, 4);
    EXPECT_EQ(p.line_width, 0);
    EXPECT_EQ(p.layer, 30);
    EXPECT_EQ(p.blank_status, 0);
    EXPECT_EQ(alive_count(two), 0);
}

TEST_F(SewEngine, AFarSheetIsKeptBesideTheSolid)
{
    std::vector<tag_t> sheets = block_sheets(10, 20, 30);
    const tag_t far = block_sheets(10, 20, 30, {500, 0, 0})[0];
    sheets.push_back(far);
    SewRun r = sew(sheets);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stats.solids, 1);
    EXPECT_EQ(r.stats.kept, 1);
    EXPECT_EQ(r.kept, std::vector<tag_t>{far});
    EXPECT_TRUE(alive(far));
    EXPECT_EQ(name_of(far), ""); // kept without a problem: not named
}

TEST_F(SewEngine, AClassOneCheckFaultRollsBackAndTheBlamedSheetIsKept)
{
    std::vector<tag_t> sheets = block_sheets(10, 20, 30);
    const std::vector<tag_t> inputs = sheets;
    // Checks 1 to 6 are those of the inputs; the 7th is that of the sewn solid.
    ASSERT_EQ(VKX_fault_set("VK_BODY_check", 7, 13817, 0), 0);
    SewRun r = sew(sheets);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(main_cycle(r.stats), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    // The next cycle sews the five others into an open sheet.
    ASSERT_EQ(r.made.size(), 1u);
    EXPECT_EQ(body_type(r.made[0]), QF_MODL_SHEET_BODY);
    EXPECT_EQ(r.stats.solids, 0);
    EXPECT_EQ(r.stats.sheets, 1);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(alive_count(inputs), 1);
    EXPECT_TRUE(alive(r.kept[0]));
    EXPECT_EQ(r.stats.faults[0].code, 13817);
    EXPECT_EQ(r.stats.faults[0].count, 1);
    EXPECT_EQ(r.stats.faults[1].code, 0);
}

TEST_F(SewEngine, TheFaceProbeSetsASheetAsideAsProb18061)
{
    // Two squares in one plane with a gap of 0.005 mm between them: too wide to sew, near enough
    // to be a problem.
    const double k = 0.001;
    int32_t f = 0;
    std::vector<tag_t> sheets = {
        cad_sheet(kvt::quad_sheet(
            {{{0, 0, 0}, {10 * k, 0, 0}, {10 * k, 10 * k, 0}, {0, 10 * k, 0}}}, {0, 0, 1}, &f)),
        cad_sheet(kvt::quad_sheet({{{10.005 * k, 0, 0},
                                    {20.005 * k, 0, 0},
                                    {20.005 * k, 10 * k, 0},
                                    {10.005 * k, 10 * k, 0}}},
                                  {0, 0, 1}, &f))};
    const std::vector<tag_t> inputs = sheets;
    SewRun r = sew(sheets);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.made.empty());
    EXPECT_EQ(r.stats.kept, 2);
    EXPECT_EQ(alive_count(inputs), 2);
    // Rolled back in the problem step and again for the retry; the second cycle sews the one
    // sheet left and is accepted.
    EXPECT_EQ(main_cycle(r.stats), (std::vector<int>{0, 0, 0, 0, 2, 1}));
    std::vector<std::string> names = {name_of(inputs[0]), name_of(inputs[1])};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "PROB_18061"}));
}

TEST_F(SewEngine, SewCallFailuresAreCountedOrEndTheRun)
{
    struct Case {
        int code, status;
        std::vector<int> cycle;
    } cases[] = {
        {821041, 0, {1, 0, 0, 0, 0, 1}},      // counted; the cycle sewed nothing
        {902, 0, {0, 1, 0, 0, 0, 1}},         // any other code: counted apart
        {825055, 825055, {0, 1, 0, 0, 0, 0}}, // counted, and ends the cycles with that status
        {820945, 820945, {0, 0, 0, 0, 0, 0}}, // ends the engine
    };
    for (const Case &c : cases) {
        std::vector<tag_t> sheets = block_sheets(10, 20, 30);
        const std::vector<tag_t> inputs = sheets;
        ASSERT_EQ(VKX_fault_set("VK_BODY_sew_bodies", 1, c.code, 0), 0);
        SewRun r = sew(sheets);
        EXPECT_EQ(r.status, c.status) << c.code;
        EXPECT_EQ(main_cycle(r.stats), c.cycle) << c.code;
        EXPECT_TRUE(r.made.empty()) << c.code;
        EXPECT_EQ(alive_count(inputs), 6) << c.code;
        EXPECT_EQ(r.kept.size(), c.code == 820945 ? 0u : 6u) << c.code;
        VKX_fault_clear();
    }
}

TEST_F(SewEngine, ASheetThatTakesNoPartStaysInThePart)
{
    std::vector<tag_t> sheets = block_sheets(10, 20, 30);
    const tag_t first = sheets[0];
    // The first sheet's check fails: it takes no part, and the five others sew into a sheet.
    ASSERT_EQ(VKX_fault_set("VK_BODY_check", 1, 911, 0), 0);
    SewRun r = sew(sheets);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stats.sheets, 1);
    EXPECT_TRUE(alive(first));
    EXPECT_EQ(r.kept, std::vector<tag_t>{first});
    EXPECT_EQ(r.stats.kept, 1);
}

TEST_F(SewEngine, ANewBodyThatCannotBeMadeKeepsItsSources)
{
    std::vector<tag_t> sheets = block_sheets(10, 20, 30);
    const std::vector<tag_t> inputs = sheets;
    QF_TEST_fail_call("QF_KV_create_obj_from_kv_tag", 0, 1, QF_ERR_KERNEL);
    SewRun r = sew(sheets);
    QF_TEST_fail_call(nullptr, 0, 0, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.made.empty());
    EXPECT_EQ(r.stats.solids, 0);
    EXPECT_EQ(r.stats.kept, 6);
    EXPECT_EQ(alive_count(inputs), 6);
    EXPECT_NE(log().find("Sewing: the CAD body of sewn sheets failed"), std::string::npos);
}

TEST_F(SewEngine, TheWorkPartsSheetsAreSewnButNotThoseOfUntrimmedGroups)
{
    // One sheet alone: nothing to sew, the statistics stay zero.
    const kvt::Block blk(0.01, 0.02, 0.03);
    const tag_t lone = cad_sheet(kvt::block_face_sheet(blk, 0, {0.9, 0, 0}));
    sew_stats stats;
    stats.inputs = 99;
    EXPECT_EQ(sew_all_sheets("lone", nullptr, &stats), 0);
    EXPECT_EQ(stats.inputs, 0);
    EXPECT_EQ(stats.start_tolerance, 0.0);
    EXPECT_TRUE(alive(lone));

    // A box, and a sheet in a group of untrimmed fallback sheets (named in mixed case).
    std::vector<tag_t> box = block_sheets(10, 20, 30);
    const tag_t untrimmed = cad_sheet(kvt::block_face_sheet(blk, 0, {0, 0, 0.5}));
    tag_t group = 0;
    ASSERT_EQ(QF_GROUP_create_group(&untrimmed, 1, &group), 0);
    ASSERT_EQ(QF_OBJ_set_name(group, "Untrimmed_sheet#1"), 0);
    EXPECT_EQ(sew_all_sheets("box", nullptr, &stats), 0);
    EXPECT_EQ(stats.inputs, 7); // the box's six and the lone sheet
    EXPECT_EQ(stats.solids, 1);
    EXPECT_EQ(stats.kept, 1);
    EXPECT_TRUE(alive(untrimmed));
    EXPECT_TRUE(alive(lone));
    EXPECT_EQ(alive_count(box), 0);
    EXPECT_NE(log().find("Sewing sheet bodies box"), std::string::npos);
}
