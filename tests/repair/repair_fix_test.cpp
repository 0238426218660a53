// Check-fault repair on kernel blocks broken in known ways: the tolerance search, each repair
// strategy, the stage programme, and faults the kernel refuses to repair (through its
// fault-injection table).
#include <math.h>
#include <setjmp.h>

#include <string>

#include "kernel_fixtures.hpp"
#include "cadapi/classic.h"
#include "rep_fix.h"
#include "solid_repair.h"
#include "body_entry.h"
#include "platsys/error.h"
#include "solid_stats.h"
#include "solid_support.h"

using namespace solidtest;

namespace {

class Repair : public SolidTest {
protected:
    void SetUp() override
    {
        SolidTest::SetUp();
        VKX_fault_clear();
    }
    void TearDown() override
    {
        VKX_fault_clear();
        free_lists();
        SolidTest::TearDown();
    }
    // The solid builder's first check (vertices off curves and edge senses), then the repair.
    int repair(int32_t body, double topology_tol = 1e-7)
    {
        int value = 0, one = 1, sel = 16603, f = 0;
        free_lists();
        chcken_(&body, &value, &one, &sel, &count_, &codes_, &entities_, &details_, &f);
        EXPECT_EQ(f, 0);
        first_ = count_;
        first_codes_ = codes();
        zqof_fix_ferr(topology_tol, body, 4, nullptr, 0, &count_, &codes_, &entities_, &details_);
        return count_;
    }
    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> v((size_t)count_);
        if (count_) VKX_list_get_ints(codes_, 1, count_, v.data());
        return v;
    }
    void free_lists()
    {
        for (int32_t *l : {&codes_, &entities_, &details_})
            if (*l) VKX_list_delete(*l), *l = 0;
    }
    int count_ = 0, first_ = 0;
    int32_t codes_ = 0, entities_ = 0, details_ = 0;
    std::vector<int32_t> first_codes_;
};

double tol(int32_t t)
{
    double v = 0;
    VKX_tolerance_ask(t, &v);
    return v;
}

kvt::Built block_body(kvt::Block &b)
{
    kvt::Built bt = kvt::build(b.topo, VKX_BODY_SOLID);
    EXPECT_EQ(bt.state, VKX_TOPOL_OK);
    b.attach(bt);
    return bt;
}

bool contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// The block with its edge from vertex 1 to 2 given a line that runs from 2 to 1.
kvt::Built reversed_edge_block(kvt::Block &b, int32_t *edge)
{
    kvt::Built bt = block_body(b);
    *edge = bt.tag.at(b.edge_of.at({1, 2}));
    VKX_detach_geometry(*edge);
    VKX_attach_geometry(*edge, kvt::line(b.xyz[2].data(), b.xyz[1].data()), 1);
    return bt;
}

// The search narrows to the tolerances it looks between, and leaves the entity as it was.
TEST_F(Repair, ToleranceSearchFindsValuesAtTheScaleOfItsRange)
{
    kvt::Block b(10, 10, 10);
    kvt::Built bt = block_body(b);
    int32_t v = bt.tag.at(1), e = bt.tag.at(11);
    struct Case {
        int32_t entity;
        double low, high;
        int mode;
        double expect_low, expect_high; // bounds of the value found
    } cases[] = {
        // Smallest accepted value above 1.01e-8: the search reaches down near the low end.
        {v, 1.01e-8, 2.5e-7, 1, 1.01e-8, 1.2e-8},
        {e, 1.01e-8, 2.5e-7, 1, 1.01e-8, 1.2e-8},
        // Largest value below a high end above the cap of 0.001.
        {e, 1.01e-8, 5.0, 0, 0.99e-3, 1.0e-3},
    };
    for (const Case &c : cases) {
        double low = c.low, high = c.high, before = tol(c.entity);
        double r = get_edge(&low, &high, c.entity, c.mode);
        EXPECT_GE(r, c.expect_low) << c.low << " " << c.high;
        EXPECT_LE(r, c.expect_high) << c.low << " " << c.high;
        EXPECT_LE(high, 1e-3);
        EXPECT_EQ(before, tol(c.entity)) << "a trial stayed on the entity";
    }
    // On a small block a fifth of the shortest edge bounds what the kernel accepts.
    kvt::Block s(0.001, 0.001, 0.001);
    kvt::Built st = block_body(s);
    double low = 1.01e-8, high = 1e-3;
    double r = get_edge(&low, &high, st.tag.at(11), 0);
    EXPECT_NEAR(2e-4, r, 2e-6);
    EXPECT_EQ(tol(st.tag.at(11)), 5e-9);
}

TEST_F(Repair, CleanBlockRunsEveryStageAndStaysClean)
{
    kvt::Block b(10, 20, 30);
    kvt::Built bt = block_body(b);
    EXPECT_EQ(repair(bt.body), 0);
    std::string l = log();
    for (const char *stage :
         {"checking for any vertex off surface faults", "checking for any edge off surface faults",
          "checking for any remaining non-G1 continuous Bspline faults",
          "checking for any self-intersecting, invalid and/or degenerate edges",
          "checking for any self-intersecting topology faults",
          "checking for any inconsistent loop faults",
          "checking for any remaining faults at this point",
          "checking for any face-face inconsistency faults",
          "doing final check of body to report any remaining faults"})
        EXPECT_TRUE(contains(l, stage)) << stage << "\n" << l;
    EXPECT_FALSE(contains(l, "trying to fix")) << l;
    EXPECT_NEAR(6000.0, kvt::body_volume(bt.body), 1e-6);
}

// A clean block goes through every stage unchanged: the stages' checks of what an earlier check
// found clean are answered from it (the second check of vertices and edges on their surfaces;
// of the check of the eight selectors only the selectors no earlier stage asked are looked at).
// A block changed by the first pass is checked again by the next stage and found mended.
TEST_F(Repair, ChecksOfAnUnchangedBodyAreNotMadeAgain)
{
    struct Counts {
        int made = 0, recalled = 0, narrowed = 0;
    };
    auto counts = [] {
        Counts c;
        VKX_check_counts(&c.made, &c.recalled, &c.narrowed);
        return c;
    };
    kvt::Block b(10, 20, 30);
    kvt::Built clean = block_body(b);
    Counts before = counts();
    EXPECT_EQ(repair(clean.body), 0);
    Counts after = counts();
    EXPECT_GE(after.recalled - before.recalled, 1);
    EXPECT_EQ(after.narrowed - before.narrowed, 1);

    kvt::Built moved = block_body(b);
    VKX_attach_geometry(moved.tag.at(8), kvt::point(10 + 1e-6, 20, 30), 1);
    before = counts();
    EXPECT_EQ(repair(moved.body), 0);
    after = counts();
    ASSERT_GT(first_, 0);
    EXPECT_EQ(first_codes_[0], 13818);
    // The builder's check and the first stage's check of the mended block are both made.
    EXPECT_GE(after.made - before.made, 2);
    EXPECT_GT(tol(moved.tag.at(8)), 1e-6);
}

TEST_F(Repair, FaceFaceStageSwitchedOffSaysSo)
{
    set_option("FIX_FACE_TO_FACE_INCONSISTENCIES", "Off");
    kvt::Block b(10, 20, 30);
    kvt::Built bt = block_body(b);
    EXPECT_EQ(repair(bt.body), 0);
    std::string l = log();
    EXPECT_TRUE(contains(l, "Face-face check is switched off.")) << l;
    EXPECT_FALSE(contains(l, "checking for any face-face inconsistency faults")) << l;
}

// A vertex moved off its edges by 1e-6 is given a tolerance that covers it, and the raise is
// said when it passes the topology tolerance.
TEST_F(Repair, VertexOffCurveTakesATolerance)
{
    kvt::Block b(10, 10, 10);
    kvt::Built bt = kvt::build(b.topo, VKX_BODY_SOLID);
    b.attach(bt);
    VKX_detach_geometry(bt.tag.at(8));
    VKX_attach_geometry(bt.tag.at(8), kvt::point(10 + 1e-6, 10, 10), 1);
    EXPECT_EQ(repair(bt.body, 1e-7), 0);
    ASSERT_GT(first_, 0);
    EXPECT_EQ(first_codes_[0], 13818);
    EXPECT_GT(tol(bt.tag.at(8)), 1e-6);
    EXPECT_LT(tol(bt.tag.at(8)), 1e-5);
    std::string l = log();
    EXPECT_TRUE(contains(l, "a vertex (a vertex off its curve) in the solid: vertex")) << l;
    EXPECT_TRUE(contains(l, "Largest local tolerance")) << l;
}

// An edge whose curve runs against it is given the reversed curve.
TEST_F(Repair, ReversedEdgeCurveIsTurned)
{
    kvt::Block b(10, 10, 10);
    int32_t e = 0;
    kvt::Built bt = reversed_edge_block(b, &e);
    EXPECT_EQ(repair(bt.body), 0);
    ASSERT_GT(first_, 0);
    EXPECT_EQ(first_codes_[0], 13819);
    EXPECT_EQ(kvt::check(e, {16603}).n, 0);
    EXPECT_NEAR(1000.0, kvt::body_volume(bt.body), 1e-6);
}

// A reversal the kernel refuses is undone, and the fault stays for the report: the body is
// not passed as repaired.
TEST_F(Repair, RefusedReversalLeavesTheFault)
{
    kvt::Block b(10, 10, 10);
    int32_t e = 0;
    kvt::Built bt = reversed_edge_block(b, &e);
    VKX_fault_set("VKX_negate", 1, 911, 1);
    VKX_fault_set("VKX_mend", 1, 911, 1);
    VKX_fault_set("VK_EDGE_repair", 1, 911, 1);
    int left = repair(bt.body);
    EXPECT_GT(VKX_fault_calls("VKX_negate"), 0);
    ASSERT_GT(left, 0);
    bool reversed = false;
    for (int32_t c : codes()) reversed |= c == 13819;
    EXPECT_TRUE(reversed);
    int32_t curve = 0;
    int sense = 0;
    ASSERT_EQ(VKX_ask_geometry(e, &curve, &sense), 0);
    EXPECT_NE(0, curve) << "the edge lost its curve";
    EXPECT_TRUE(contains(log(), "911")) << "the refusal is reported";
}

// Loops running against their faces: the faces are turned or the loops made consistent.
TEST_F(Repair, InconsistentLoopsAreRepaired)
{
    kvt::Block b(10, 10, 10, true);
    kvt::Built bt = kvt::build(b.topo, VKX_BODY_SOLID);
    ASSERT_EQ(bt.state, VKX_TOPOL_OK);
    b.attach(bt, true);
    kvt::Faults before = kvt::check(bt.body);
    ASSERT_GT(before.n, 0);
    EXPECT_EQ(repair(bt.body), 0) << log();
    EXPECT_EQ(kvt::check(bt.body).n, 0);
    EXPECT_NEAR(1000.0, fabs(kvt::body_volume(bt.body)), 1e-6);
}

// A face that has lost its surface cannot be repaired: missing geometry stays and every
// repair that would hide it is rolled back.
TEST_F(Repair, MissingGeometryStays)
{
    kvt::Block b(10, 10, 10);
    kvt::Built bt = kvt::build(b.topo, VKX_BODY_SOLID);
    b.attach(bt);
    VKX_detach_geometry(bt.tag.at(42));
    int value = 0, none = 0, f = 0;
    free_lists();
    chcken_(&bt.body, &value, &none, nullptr, &count_, &codes_, &entities_, &details_, &f);
    ASSERT_GT(count_, 0);
    zqof_fix_ferr(1e-7, bt.body, 4, nullptr, 0, &count_, &codes_, &entities_, &details_);
    kvt::Faults after = kvt::check(bt.body);
    EXPECT_TRUE(kvt::has(after, 13803));
}

// Simplification after the fix-up on a block with a flat B-surface top: the result is checked
// again, and a clean simplified body keeps its volume.
TEST_F(Repair, SimplificationAfterFixupIsCheckedAgain)
{
    set_option("DO_IMPORT_BSPLINE_SIMPLIFICATION_BEFORE_OR_AFTER_FAULT_FIXUP", "AfterFixup");
    kvt::Block b(1, 1, 1);
    kvt::Built bt = kvt::build(b.topo, VKX_BODY_SOLID);
    b.attach(bt, false, kvt::dome_bsurf(1, 1, 1, 1));
    EXPECT_EQ(repair(bt.body), 0) << log();
    std::string l = log();
    EXPECT_TRUE(contains(l, "trying to simplify Bsplines to analytics")) << l;
    EXPECT_EQ(kvt::check(bt.body).n, 0);
    EXPECT_NEAR(1.0, kvt::body_volume(bt.body), 1e-6);
}

// Whatever kernel operation of a stage fails, the repair ends, the failure is undone and
// the body keeps its geometry and volume; each operation is reached on a block with a vertex
// off its edges and a backwards edge, with reduction and late simplification switched on.
TEST_F(Repair, EveryStageSurvivesItsKernelOperationFailing)
{
    set_option("REDUCE_NUMBER_OF_TOLERANT_EDGES_ON_IMPORT", "On");
    set_option("DO_IMPORT_BSPLINE_SIMPLIFICATION_BEFORE_OR_AFTER_FAULT_FIXUP", "AfterFixup");
    const char *routines[] = {"VKX_tolerance_set",     "VKX_negate",
                              "VKX_attach_geometry",   "VKX_merge_faces",
                              "VKX_share_geometry",    "KVB_BODY_simplify_geom",
                              "VKX_simplify_geometry", "VK_MARK_create",
                              "VKX_delete_orphans",    "VKX_check"};
    for (const char *routine : routines) {
        SCOPED_TRACE(routine);
        VKX_fault_clear();
        kvt::Block b(10, 10, 10);
        int32_t e = 0;
        kvt::Built bt = reversed_edge_block(b, &e);
        VKX_detach_geometry(bt.tag.at(8));
        VKX_attach_geometry(bt.tag.at(8), kvt::point(10 + 1e-6, 10, 10), 1);
        // The first check of the builder runs clean; failures start with the repair.
        int value = 0, one = 1, sel = 16603, f = 0;
        free_lists();
        chcken_(&bt.body, &value, &one, &sel, &count_, &codes_, &entities_, &details_, &f);
        ASSERT_GT(count_, 0);
        VKX_fault_set(routine, 1, 911, 1);
        zqof_fix_ferr(1e-7, bt.body, 4, nullptr, 0, &count_, &codes_, &entities_, &details_);
        EXPECT_GT(VKX_fault_calls(routine), 0) << "the stage never reached it";
        VKX_fault_clear();
        kvt::Faults after = kvt::check(bt.body);
        EXPECT_FALSE(kvt::has(after, 13803));
        EXPECT_NEAR(1000.0, kvt::body_volume(bt.body), 1e-3);
        log();
    }
}

// Runs the repair inside an armed failure frame, as the builder's dispatcher does; true when a
// kernel failure escaped the repair into that frame.
bool repair_raises_out(int32_t body, int *count, int32_t *codes, int32_t *entities,
                       int32_t *details)
{
    static jmp_buf frame;
    static volatile int handle;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        zqof_fix_ferr(1e-7, body, 4, nullptr, 0, count, codes, entities, details);
        ERROR_cancel_handler(handle);
        return false;
    }
    ERROR_acknowledge_handled();
    return true;
}

// A kernel routine of the repair that fails under an armed frame raises its failure; the repair
// keeps each such failure to the one operation, so the body comes back whole and the caller's
// frame never sees the failure. The block's top plane lies 2e-6 above its vertices and edges,
// which takes the repair through its vertex tolerances and the edge work list.
TEST_F(Repair, KernelFailuresRaisedInsideTheRepairStayInIt)
{
    const char *routines[] = {"VK_EDGE_repair", "VK_MARK_create", "VK_GEOM_range_vector",
                              "VK_VERTEX_ask_point"};
    for (const char *routine : routines) {
        SCOPED_TRACE(routine);
        VKX_fault_clear();
        kvt::Block b(10, 10, 10);
        kvt::Built bt = kvt::build(b.topo, VKX_BODY_SOLID);
        ASSERT_EQ(bt.state, VKX_TOPOL_OK);
        b.attach(bt, false, kvt::plane({0, 0, 10 + 2e-6}, {0, 0, 1}));
        ASSERT_TRUE(kvt::has(kvt::check(bt.body, {16604}), 13823));
        free_lists();
        count_ = 0;
        VKX_fault_set(routine, 1, 911, 1);
        EXPECT_FALSE(repair_raises_out(bt.body, &count_, &codes_, &entities_, &details_));
        EXPECT_GT(VKX_fault_calls(routine), 0) << "the repair never reached it";
        VKX_fault_clear();
        EXPECT_FALSE(kvt::has(kvt::check(bt.body), 13803));
        EXPECT_NEAR(1000.0, kvt::body_volume(bt.body), 1e-2);
        log();
    }
}

} // namespace

namespace {

// Through body entry: a block record whose first edge's line runs from its second vertex to
// its first. Repaired, the solid counts good; when the kernel refuses every reversal and
// mend, the fault is reported by its code and the solid counts bad.
class RepairEntry : public SolidTest {
protected:
    void TearDown() override
    {
        VKX_fault_clear();
        SolidTest::TearDown();
    }
    WFI_ENTITY *reversed_edge_record()
    {
        Body b = block(10, 10, 10);
        EXPECT_EQ(b.types[8], 5002);
        EXPECT_EQ(b.labels[8], 11);
        EXPECT_EQ((std::vector<int>{1, 3}), b.kids[8]);
        b.geometry[8] = line_record({0, 10, 0}, {0, 0, 0});
        return b.record();
    }
};

TEST_F(RepairEntry, RepairedBodyCountsGoodAndUnrepairedBodyIsReportedAndCountedBad)
{
    int tag = 0;
    ASSERT_EQ(zqo2530(reversed_edge_record(), &tag), 0);
    EXPECT_NE(0, tag);
    EXPECT_EQ(get_numpostsolids_good(), 1);
    EXPECT_NEAR(1000.0, volume_mm3(tag), 1e-6);
    std::string l = log();
    EXPECT_FALSE(contains(l, "check fault")) << l;

    initialize_post_numsolids();
    WFI_ENTITY *rec = reversed_edge_record();
    for (const char *routine : {"VKX_negate", "VKX_mend", "VK_EDGE_repair"})
        VKX_fault_set(routine, 1, 911, 1);
    tag = 0;
    zqo2530(rec, &tag);
    l = log();
    EXPECT_TRUE(contains(l, "solid check fault 13819: RTSTER: Edge reversed.")) << l;
    EXPECT_EQ(get_numpostsolids_good(), 0);
    EXPECT_EQ(get_numpostsolids_bad() + get_numpostsolids_to_sheets(), 1) << l;
    EXPECT_EQ(get_numpostsolids_bad(), 1) << l;
}

} // namespace
