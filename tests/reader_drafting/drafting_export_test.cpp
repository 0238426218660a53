// A part with drafting objects exported by the translator: the STEP export's masks admit no
// drafting aid or dimension, so none is counted as read or as not read; the curves a label and a
// dimension are attached to are read as the part's own objects.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "../e2e/program_runner.h"
#include "cadapi/draft.h"
#include "cadapi/qf.h"
#include "drf_common.h"
#include "zq_test_support.h"

// One test builds a metric part in this process with a note, a label, a dimension and the two
// lines they refer to, then runs the translator as a separate program on the saved file. The part
// has to be saved, its parts closed and the session terminated before that run, because the
// program reads the part from disk. The checks read only the exit status and the printed summary.
// The fixture's temporary directory holds the part, the settings file and the output.
extern "C" int zqof5530(int subtype, int object1, int s2a, int s2b, int object2, int s3a, int s3b,
                        const char *text, int n_lines, const char *lines, const double origin[3],
                        int *tag);

namespace {

class DraftingExport : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so the check here stops
        // this one from going on.
        if (HasFatalFailure()) return;
        work = e2e::make_temp_dir("drafting_export");
        ASSERT_FALSE(work.empty());
    }
    void TearDown() override
    {
        e2e::remove_tree(work);
        zqtest::SessionTest::TearDown();
    }
    std::string work;
};

TEST_F(DraftingExport, TheSummaryListsNoDraftingObjectAsNotRead)
{
    ASSERT_EQ(QF_initialize(), 0);
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new((work + "/drafts").c_str(), QF_PART_METRIC, &part), 0);
    const double p[3] = {1, 2, 0};
    int note = 0, label = 0, dimension = 0;
    char *text[] = {const_cast<char *>("NOTE")};
    zqof5540(text, 1, p, &note, 0);
    QF_CURVE_line_t a = {{0, 0, 0}, {10, 0, 0}}, b = {{0, 5, 0}, {10, 5, 0}};
    tag_t la = 0, lb = 0;
    ASSERT_EQ(QF_CURVE_create_line(&a, &la), 0);
    ASSERT_EQ(QF_CURVE_create_line(&b, &lb), 0);
    zqof5541(text, 1, p, 1, la, p, &label);
    std::vector<char> main(QF_DRF_TEXT_SLOT, 0), more(QF_DRF_TEXT_SLOT, 0);
    strcpy(main.data(), "10");
    zqof5530(1, la, 1, 0, lb, 1, 100, main.data(), 1, more.data(), p, &dimension);
    ASSERT_NE(note, 0);
    ASSERT_NE(label, 0);
    ASSERT_NE(dimension, 0);
    ASSERT_EQ(QF_PART_save(), 0);
    QF_PART_close_all();
    QF_terminate();

    e2e::write_file(work + "/export.def", "CHOOSE_DIRECTION = ZQ part to STEP AP203\n");
    e2e::Outcome o = e2e::run_program(work,
                                      {"D=" + work + "/export.def", "O=" + work + "/drafts.stp",
                                       "M=ONLINE", work + "/drafts.prt"},
                                      {{"STEP203ZQ_DIR", e2e::build_home()}}, 120);
    EXPECT_EQ(o.status, 0) << o.all();
    // The position is asserted first because substr throws when it is given npos.
    size_t summary = o.out.find("Objects read from part");
    ASSERT_NE(summary, std::string::npos) << o.out;
    std::string counts = o.out.substr(summary);
    // The trailing space keeps a longer number, such as 250, from matching.
    EXPECT_EQ(counts.find("CAD type 25 "), std::string::npos) << counts;
    EXPECT_EQ(counts.find("CAD type 26 "), std::string::npos) << counts;
    // The two lines are la and lb, and the spaces must match the summary's column width.
    EXPECT_NE(counts.find("Lines                              2"), std::string::npos) << counts;
}

} // namespace
