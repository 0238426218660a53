// Promoted solids collected before the root part is read: up to 1000 are kept; more, or a
// failed enquiry, drop the promotions with message 516 and leave the solids in their parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadapi/test_hooks.h"
#include "reader_support.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

using namespace readertest;

namespace {

// Records promotions through a test hook, lets process_promotions collect them, and then asks the
// check functions what was kept. instance_of_child must run before promote, because it sets base,
// the child's point that each promotion refers to. The hook's list, the collected arrays and the
// status flag live outside the fixture, so TearDown clears all three to keep one test from
// affecting the next.
class Promotions : public ReaderTest {
protected:
    void TearDown() override
    {
        QF_TEST_add_promotion(0, 0, 0);
        reset_prom_arrays();
        set_prom_exist_status(0);
        ReaderTest::TearDown();
    }

    // An instance of a saved child part in the work part.
    tag_t instance_of_child()
    {
        tag_t work = QF_ASSEM_ask_work_part();
        tag_t child = 0;
        std::string path = dir + "/child.prt";
        EXPECT_EQ(QF_PART_new(path.c_str(), QF_PART_METRIC, &child), 0);
        // The base point is made while the child is the work part; displaying the first part again
        // puts the instance and the later points there.
        base = point(0, 0, 0);
        EXPECT_EQ(QF_PART_save(), 0);
        EXPECT_EQ(QF_PART_set_display_part(work), 0);
        const double origin[3] = {0, 0, 0}, axes[6] = {1, 0, 0, 0, 1, 0};
        tag_t instance = 0;
        QF_PART_load_status_t status;
        EXPECT_EQ(QF_ASSEM_add_part_to_assembly(work, path.c_str(), "", "C", origin, axes, -1,
                                                &instance, &status),
                  0);
        QF_PART_free_load_status(&status);
        return instance;
    }

    // n objects of the work part recorded as promoted through the instance.
    std::vector<tag_t> promote(int n, tag_t instance)
    {
        std::vector<tag_t> solids;
        for (int i = 0; i < n; ++i) {
            solids.push_back(point(i, 0, 0));
            EXPECT_EQ(QF_TEST_add_promotion(solids.back(), instance, base), 0);
        }
        return solids;
    }

    tag_t base = 0;
};

} // namespace

TEST_F(Promotions, NamesOfPromotionSetsCountFromOneAndCutTheSetNameTo20)
{
    // The counter is the run's: this is the first promotion set this program names.
    char name[64];
    zqi_next_prom_refset_name("MODEL", name, sizeof name);
    EXPECT_STREQ("MODEL_PROM_0001", name);
    // The number goes on to 0002 under a different set name, so one counter serves both names. Of
    // the 25 letters the first 20, A to T, are kept.
    zqi_next_prom_refset_name("ABCDEFGHIJKLMNOPQRSTUVWXY", name, sizeof name);
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRST_PROM_0002", name);
}

TEST_F(Promotions, AThousandPromotedSolidsAreKept)
{
    tag_t instance = instance_of_child();
    // 1000 is the largest number kept; the next test starts at 1001.
    std::vector<tag_t> solids = promote(1000, instance);
    process_promotions();
    EXPECT_EQ(get_prom_exist_status(), 1);
    EXPECT_EQ(seen("Promoted solids cannot be handled"), 0);
    // The first and last solids are asked for, so a list cut short at either end would show.
    EXPECT_EQ(check_if_entity_prom(solids.front()), 1);
    EXPECT_EQ(check_if_entity_prom(solids.back()), 1);
    EXPECT_EQ(check_if_inst_has_prom(instance), 1);
    EXPECT_EQ(check_prom_base_inst(instance, solids[7], base, 0), 1);
    // The base point in the child is the source of the promotions and does not count as promoted
    // itself.
    EXPECT_EQ(check_if_entity_prom(base), 0);
}

TEST_F(Promotions, OverAThousandOrAFailedEnquiryDropThePromotionsButKeepTheSolids)
{
    tag_t instance = instance_of_child();
    struct Row {
        const char *what;
        int n;
        const char *failing;
    } rows[] = {{"1001 solids", 1001, nullptr},
                {"path enquiry fails", 3, "QF_MODL_ask_promotion_path"},
                {"mapping fails", 3, "QF_MODL_prom_map_object_down"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Zeros empty the hook's list. Otherwise the 1001 solids of the first row would still be
        // there, and the later rows would fail on the limit instead of on their enquiry.
        QF_TEST_add_promotion(0, 0, 0);
        std::vector<tag_t> solids = promote(row.n, instance);
        if (row.failing) QF_TEST_fail_call(row.failing, 1, 1, QF_ERR_BAD_TAG);
        // The message count grows over the rows, so only the increase by one is checked.
        int before = seen("Promoted solids cannot be handled");
        process_promotions();
        // The failure is switched off before the checks and the next row.
        QF_TEST_fail_call(nullptr, 0, 0, 0);
        EXPECT_EQ(before + 1, seen("Promoted solids cannot be handled"));
        EXPECT_EQ(get_prom_exist_status(), 0);
        EXPECT_EQ(check_if_entity_prom(solids.front()), 0);
        EXPECT_EQ(check_if_inst_has_prom(instance), 0);
        for (tag_t s : solids) ASSERT_EQ(QF_OBJ_ask_status(s), QF_OBJ_ALIVE);
        // Dropping the promotions is checked first; the arrays are then reset for the next row.
        reset_prom_arrays();
    }
}

TEST_F(Promotions, NoPromotionsLeaveTheStatusOff)
{
    process_promotions();
    EXPECT_EQ(get_prom_exist_status(), 0);
    EXPECT_EQ(check_if_entity_prom(point(0, 0, 0)), 0);
}
