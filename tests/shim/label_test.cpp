// Label creation for the CAD system: leader kinds, origins mapped into drawing views, texts
// that fail to convert, platform errors caught by the routine's own frame, and what is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cadapi/drafting.h"
#include "cadapi/qf_legacy.h"
#include "platsys/error.h"
#include "shim.h"
#include "zq_test_dir.h"
#include "zq_test_text.h"

namespace {

class Label : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QF_initialize(), 0);
        dir_ = zqtest::make_temp_dir("shimlabel");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(QF_PART_new((dir_ + "/sheet").c_str(), QF_PART_METRIC, &part_), 0);
    }
    void TearDown() override
    {
        QF_terminate();
        zqtest::remove_temp_dir(dir_);
    }
    // A view of the work part, placed on a new drawing at xy when placed.
    static tag_t view(const char *name, bool placed, double x = 0, double y = 0)
    {
        EXPECT_EQ(uc6450("", name, 0, 0), 0);
        tag_t v = 0;
        EXPECT_EQ(QF_VIEW_ask_tag_of_view_name(name, &v), 0);
        if (placed) {
            double size[2] = {297, 420}, xy[2] = {x, y};
            std::string sheet = std::string("SHEET_") + name;
            EXPECT_EQ(uc6478(sheet.c_str(), QF_PART_METRIC, 0, size), 0);
            tag_t d = 0, pv = 0;
            EXPECT_EQ(QF_DRAW_ask_current_drawing(&d), 0);
            int opts[5] = {1, 0, 1, 1, 0};
            EXPECT_EQ(QF_DRAW_import_view(d, v, xy, opts, &pv), 0);
            EXPECT_EQ(pv, v);
        }
        return v;
    }
    static QF_DRF_label_info_t info(tag_t label)
    {
        QF_DRF_label_info_t i;
        EXPECT_EQ(QF_DRF_ask_label_info(label, &i), 0);
        return i;
    }
    static int labels()
    {
        int n = 0;
        for (tag_t t = QF_OBJ_cycle_all(QF_PART_ask_display_part(), 0); t;
             t = QF_OBJ_cycle_all(QF_PART_ask_display_part(), t)) {
            int type = 0, sub = 0;
            QF_OBJ_ask_type_and_subtype(t, &type, &sub);
            if (type == QF_drafting_entity_type) ++n;
        }
        return n;
    }
    std::string dir_;
    tag_t part_ = 0;
};

TEST_F(Label, NotInitialisedGivesItsCodeAndNoLabel)
{
    QF_terminate();
    const char *t[] = {"A"};
    double o[3] = {0, 0, 0};
    tag_t l = 77;
    EXPECT_EQ(zqcloned_QF_DRF_create_label(1, t, 0, 2, nullptr, o, &l), ZQCLONED_NOT_INITIALIZED);
    EXPECT_EQ(l, 0);
    ASSERT_EQ(QF_initialize(), 0);
}

// Kind 2 needs no leader data and keeps its origin; any other kind without data is refused.
TEST_F(Label, LeaderKinds)
{
    tag_t v = view("FRONT", true, 100, 50);
    const char *t[] = {"NOTE 1", "SECOND LINE"};
    double o[3] = {110, 60, 0};
    tag_t l = 0;
    ASSERT_EQ(zqcloned_QF_DRF_create_label(2, t, 0, 2, nullptr, o, &l), 0);
    ASSERT_NE(l, 0);
    QF_DRF_label_info_t i = info(l);
    EXPECT_EQ(i.no_leader, 1);
    EXPECT_EQ(i.view, 0);
    EXPECT_EQ(i.origin[0], 110);
    EXPECT_EQ(i.origin[1], 60);
    ASSERT_EQ(i.n_texts, 2);
    EXPECT_STREQ(i.texts[1], "SECOND LINE");
    EXPECT_EQ(i.regenerated, 1);
    QF_free_string_array(i.n_texts, i.texts);

    l = 5;
    EXPECT_EQ(zqcloned_QF_DRF_create_label(2, t, 0, 1, nullptr, o, &l), QF_ERR_DRF_NO_LEADER);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(labels(), 1);

    // With leader data: the origin is mapped from the drawing into the view.
    double p[3] = {1, 2, 3};
    tag_t pt = 0;
    ASSERT_EQ(QF_CURVE_create_point(p, &pt), 0);
    zqcloned_leader_t lead{pt, v};
    ASSERT_EQ(zqcloned_QF_DRF_create_label(1, t, 0, 1, &lead, o, &l), 0);
    i = info(l);
    EXPECT_EQ(i.no_leader, 0);
    EXPECT_EQ(i.leader_object, pt);
    EXPECT_EQ(i.view, v);
    EXPECT_DOUBLE_EQ(i.origin[0], 10);
    EXPECT_DOUBLE_EQ(i.origin[1], 10);
    QF_free_string_array(i.n_texts, i.texts);
    EXPECT_EQ(ERROR_ask_frame_count(), 0);
}

TEST_F(Label, ViewInNoDrawingKeepsOriginAndZeroLinesMakeAnEmptyLabel)
{
    tag_t v = view("LOOSE", false);
    double o[3] = {-4, 7.5, 2};
    zqcloned_leader_t lead{0, v};
    tag_t l = 0;
    ASSERT_EQ(zqcloned_QF_DRF_create_label(0, nullptr, 0, 1, &lead, o, &l), 0);
    QF_DRF_label_info_t i = info(l);
    EXPECT_EQ(i.n_texts, 0);
    EXPECT_EQ(i.origin[0], -4);
    EXPECT_EQ(i.origin[1], 7.5);
    EXPECT_EQ(i.origin[2], 2);
}

// The text angle is taken in the WCS plane.
TEST_F(Label, PlacementFollowsTheAngle)
{
    const char *t[] = {"X"};
    double o[3] = {0, 0, 0};
    tag_t l = 0;
    ASSERT_EQ(zqcloned_QF_DRF_create_label(1, t, 90, 2, nullptr, o, &l), 0);
    QF_DRF_label_info_t i = info(l);
    const double want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(i.placement[k], want[k], 1e-12) << k;
    QF_free_string_array(i.n_texts, i.texts);
}

// A text that cannot be converted and a platform error both give their code, make nothing and
// leave no frame armed.
TEST_F(Label, FailuresGiveTheirCodesAndMakeNothing)
{
    const char *t[] = {"GOOD", nullptr, "GOOD TOO"};
    double o[3] = {0, 0, 0};
    tag_t l = 9;
    EXPECT_EQ(zqcloned_QF_DRF_create_label(3, t, 0, 2, nullptr, o, &l), QF_ERR_DRF_NO_TEXT);
    EXPECT_EQ(l, 0);
    zqcloned_leader_t lead{0, 999999}; // no such view
    EXPECT_EQ(zqcloned_QF_DRF_create_label(1, t, 0, 1, &lead, o, &l), QF_ERR_BAD_TAG);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(labels(), 0);
    EXPECT_EQ(ERROR_ask_frame_count(), 0);
    EXPECT_EQ(ERROR_ask_failure_code(), 0);
}

// Labels, drawings and placed views are kept in the part file and shown by the dump.
TEST_F(Label, SavedAndDumped)
{
    tag_t v = view("TOP", true, -20, 5);
    const char *t[] = {"SEE \"A\"", ""};
    double o[3] = {0, 0, 0};
    zqcloned_leader_t lead{0, v};
    tag_t l = 0;
    ASSERT_EQ(zqcloned_QF_DRF_create_label(2, t, 0, 3, &lead, o, &l), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    int status = -1;
    std::string out =
        zqtest::command_output(std::string(PRTDUMP) + " --json " + dir_ + "/sheet.prt", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\"SEE \\\"A\\\"\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"label\": {"), std::string::npos) << out;
    EXPECT_NE(out.find("\"origin\": [20, -5, 0]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"no_leader\": 0"), std::string::npos) << out;
    EXPECT_NE(out.find("\"size\": [297, 420]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"position\": [-20, 5]"), std::string::npos) << out;

    // Read back: the label's view is the placed view again.
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t p = 0;
    QF_PART_load_status_t st;
    ASSERT_EQ(QF_PART_open((dir_ + "/sheet.prt").c_str(), &p, &st), 0);
    QF_PART_free_load_status(&st);
    tag_t back = 0;
    ASSERT_EQ(QF_VIEW_ask_tag_of_view_name("TOP", &back), 0);
    tag_t d = 0;
    ASSERT_EQ(DWG_ask_drawing_of_view(back, &d), 0);
    EXPECT_NE(d, 0);
    int found = 0;
    for (tag_t t2 = QF_OBJ_cycle_all(p, 0); t2; t2 = QF_OBJ_cycle_all(p, t2)) {
        QF_DRF_label_info_t i;
        if (QF_DRF_ask_label_info(t2, &i) != 0) continue;
        ++found;
        EXPECT_EQ(i.view, back);
        EXPECT_EQ(i.n_texts, 2);
        EXPECT_EQ(i.regenerated, 1);
        QF_free_string_array(i.n_texts, i.texts);
    }
    EXPECT_EQ(found, 1);
}

} // namespace
