// The reader road: opening a part with its assembly under the load options, the walk over a
// part's objects with its report, and the error handlers with their limit.
#include <gtest/gtest.h>

#include <setjmp.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "cadapi/qf_codes.h"
#include "cadapi/test_hooks.h"
#include "fake_readers.h"
#include "platsys/error.h"
#include "reader_support.h"
#include "xlfui_menu.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_road.h"

using namespace readertest;

namespace {

// Raises code in a failure frame and calls the handler in the catching branch, as the road's
// frames do.
void caught(int code, const std::function<void()> &handler)
{
    static jmp_buf frame;
    // setjmp returns 0 the first time and the error is raised inside the branch. The jump then
    // comes back here with a nonzero value, the branch is skipped and the handler runs. Keep
    // objects with destructors out of the branch, since a longjmp past them is undefined
    // behaviour.
    if (setjmp(frame) == 0) {
        ERROR_set_handler(ERROR__default_handler, frame);
        ERROR_raise(code);
    }
    handler();
}

std::string fail_text(int code)
{
    // Expected messages are built with the text the CAD library gives for the code, so the tests
    // do not depend on its wording. The buffer starts empty, so a call that writes nothing yields
    // "".
    char text[QF_FAIL_MESSAGE_SIZE] = "";
    QF_get_fail_message(code, text);
    return text;
}

class Road : public ReaderTest {
protected:
    // The work part saved under name in the test folder; its path.
    std::string save_work(const char *name)
    {
        std::string path = dir + "/" + name;
        EXPECT_EQ(QF_PART_save_as(path.c_str()), 0);
        return path;
    }
};

} // namespace

TEST_F(Road, HandlersSendTheirMessageWithTheDecodedError)
{
    std::string text = fail_text(QF_ERR_BAD_TAG);
    tag_t p = point(1, 2, 3);
    char work[QF_MAX_FSPEC_LEN + 1] = "";
    QF_PART_ask_part_name(QF_ASSEM_ask_work_part(), work);
    // The log is kept over the whole loop, so an expected text has to be found in its own row's
    // message and in no other, or the count of 1 fails. An empty part name stands for the work
    // part's own full name. For 987654, which is no object of the part, the message leaves out
    // type and subtype.
    struct Row {
        const char *what;
        std::function<void()> handler;
        std::string expected;
    } rows[] = {
        {"520", [] { partRetreivalExHndlr("a.prt"); }, "Error while opening part a.prt: " + text},
        {"521", [] { cycleEntityExHndlr(); }, "Error while reading the part: " + text},
        {"522", [&] { entityProcessingExHndlr(p, "b.prt"); },
         "Error on object " + std::to_string(p) + " (type 2, subtype 0) of part b.prt: " + text},
        {"522 work part", [&] { entityProcessingExHndlr(p, ""); },
         "of part " + std::string(work) + ": " + text},
        {"523", [] { entityProcessingExHndlr(987654, "c.prt"); },
         "Error on object 987654 of part c.prt: " + text},
        {"524", [] { processEntityAttributesExHndlr(); },
         "Error while reading view erasures: " + text},
        {"525", [] { processCurrentPartExHndlr(); }, "Error while processing the part: " + text},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        caught(QF_ERR_BAD_TAG, row.handler);
        EXPECT_EQ(seen(row.expected), 1);
        // One caught error adds exactly one to the count, whichever handler takes it.
        EXPECT_EQ(++n, zqi_ask_error_count());
        // No failure frame may be left behind, or a later raise would jump into a call that has
        // already returned.
        EXPECT_EQ(ERROR_ask_frame_count(), 0);
    }
    // A code without a text.
    caught(424242, [] { cycleEntityExHndlr(); });
    // The code 424242 has no message of its own, so the handler puts in a fixed phrase.
    EXPECT_EQ(seen("Error while reading the part: Cannot determine error"), 1);
}

TEST_F(Road, TheFiftyFirstCaughtErrorEndsTheRunNotTheFiftieth)
{
    for (int i = 0; i < 50; ++i) caught(QF_ERR_BAD_TAG, [] { cycleEntityExHndlr(); });
    EXPECT_EQ(zqi_ask_error_count(), 50);
    // The statement runs in a child process, so the exit ends that process and not the test run.
    // The fifty-first error is counted there, and the parent still stands at 50 until the reset
    // below.
    EXPECT_EXIT(
        {
            log_.detach();
            caught(QF_ERR_BAD_TAG, [] { cycleEntityExHndlr(); });
        },
        testing::ExitedWithCode(1), "");
    resetZQErrorCount();
    EXPECT_EQ(zqi_ask_error_count(), 0);
}

TEST_F(Road, CaughtErrorsOfTheWalkAreReportedAndTheWalkGoesOn)
{
    tag_t first = point(0, 0, 0);
    tag_t second = point(1, 0, 0);
    // The first point's display word (asked inside its conversion) fails: 522, and the second
    // point is read all the same.
    initialize_hash_server();
    zqi_reset_read_counts();
    // The third argument is the number of calls that fail: 1 strikes the first point and leaves
    // the second alone, while -1 further down goes on failing until it is cleared.
    QF_TEST_fail_call("QF_OBJ_ask_display_properties", 0, 1, QF_ERR_BAD_TAG);
    WFI_ENTITY *record = nullptr;
    // A caught error comes back as 1 from the conversion, and an object that was read gives 0.
    EXPECT_EQ(im2000(first, 1, &record), 1);
    EXPECT_EQ(seen("Error on object " + std::to_string(first) + " (type 2, subtype 0)"), 1);
    EXPECT_EQ(im2000(second, 1, &record), 0);
    EXPECT_NE(nullptr, record);
    EXPECT_EQ(zqi_ask_error_count(), 1);

    // Every object of the walk failing: each is reported, the part is still summarised.
    resetZQErrorCount();
    QF_TEST_fail_call("QF_OBJ_ask_display_properties", 0, -1, QF_ERR_BAD_TAG);
    EXPECT_EQ(im1200(1, "walk.prt"), 0);
    EXPECT_GE(zqi_ask_error_count(), 2);
    // The second point was read without error above, so its single message must come from this
    // walk. The first point would already have two.
    EXPECT_EQ(seen("Error on object " + std::to_string(second) + " (type 2, subtype 0)"), 1);
    EXPECT_EQ(seen("Objects read from part walk.prt:"), 1);
    QF_TEST_fail_call(nullptr, 0, 0, 0);

    // A failing cycle ends the walk with 521.
    QF_TEST_fail_call("QF_OBJ_cycle_all", 0, 1, QF_ERR_BAD_TAG);
    tag_t object = 0;
    // A failed cycle returns 1 and leaves the object at 0, so the caller cannot go on with an old
    // tag.
    EXPECT_EQ(zqifgetentity(QF_ASSEM_ask_work_part(), &object), 1);
    EXPECT_EQ(object, 0);
    EXPECT_EQ(seen("Error while reading the part: "), 1);
}

TEST_F(Road, APartWithNothingReadStillSendsItsSummary)
{
    // Every part holds a font table, which is always read: the summary of a part where nothing
    // was read is the report of cleared counts.
    zqi_reset_read_counts();
    // The counts are reported straight after being cleared, with no walk between. The heading and
    // a total of 0 must still appear, and the sentence about objects not read must not.
    zqi_report_read_counts("empty.prt");
    EXPECT_EQ(seen("Objects read from part empty.prt:"), 1);
    EXPECT_EQ(seen("Total: 0"), 1);
    EXPECT_EQ(seen("were not read"), 0);
}

TEST_F(Road, ReadCountsGoByTypeWithTheirNames)
{
    point(0, 0, 0);
    point(1, 0, 0);
    // A datum axis has no reader.
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
    tag_t axis = 0;
    ASSERT_EQ(QF_MODL_create_fixed_daxis(a, b, &axis), 0);
    EXPECT_EQ(im1200(1, "count.prt"), 0);
    EXPECT_EQ(zqi_ask_read_count(2), 2);
    // The whole text is needed here, because the order of its parts is checked: heading, then the
    // type names, then the total. The searches start at the heading so that earlier log text
    // cannot match. The expected total is the two points plus the six part objects listed below, 2
    // + 6 = 8.
    std::string text = (logged += log());
    size_t heading = text.find("Objects read from part count.prt:");
    size_t points = text.find("Points", heading);
    // the WCS, its matrix, the part attributes, the font and colour tables and the part-units
    // object
    size_t total = text.find("Total: 8", heading);
    ASSERT_NE(std::string::npos, heading);
    EXPECT_LT(heading, points);
    EXPECT_LT(points, total);
    // Every fixture of the part has a reader: nothing is reported as not read.
    EXPECT_EQ(text.find("were not read", total), std::string::npos) << text;
}

TEST_F(Road, OpeningAPartThatIsMissingOrRaises)
{
    std::string missing = dir + "/missing.prt";
    // A missing file is an ordinary error return and gives the "cannot be opened" message. The
    // damaged part below is an error raised during the open, which goes through the handler and
    // gives "Error while opening" instead.
    int rc = im8300(missing.c_str(), 1);
    EXPECT_NE(0, rc);
    EXPECT_EQ(seen("Part " + missing + " cannot be opened: " + fail_text(QF_ERR_FILE_NOT_FOUND)),
              1);

    std::string path = save_work("open.prt");
    QF_TEST_fail_call("QF_PART_open", 0, 1, QF_ERR_PART_DAMAGED);
    rc = im8300(path.c_str(), 1);
    // Only the lowest bit of the result is checked, as the sign of failure.
    EXPECT_EQ(rc & 1, 1);
    EXPECT_EQ(seen("Error while opening part " + path + ": " + fail_text(QF_ERR_PART_DAMAGED)), 1);

    // The forced failure covered a single call, so the same part now opens: the failed attempt
    // leaves nothing behind that blocks a second one.
    EXPECT_EQ(im8300(path.c_str(), 1), 0);
}

TEST_F(Road, SearchDirectoryFailuresSayHowManyAndDropTheLoadOption)
{
    std::string path = save_work("opts.prt");
    set_option("ZQI_PROC_ASSEM", "Yes");
    set_option("ZQI_LOAD_OPTION", "From search directories");
    struct Row {
        const char *dirs;
        int code; // failure of QF_ASSEM_set_search_directories, 0 none
        const char *word;
    } rows[] = {{"", 0, "One"},
                {" , ", 0, "One"},
                {"/a /b", 2, "All"},
                {"/a,/b", QF_ERR_BAD_ARGUMENT, "Some"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dirs);
        ASSERT_EQ(xlfui_setStringField_str("ZQI_SEARCH_DIRS", row.dirs), 0);
        if (row.code) QF_TEST_fail_call("QF_ASSEM_set_search_directories", 0, 1, row.code);
        // Trouble with the directories does not stop the part from opening. The load option falls
        // back to 0 instead of the 1 that was chosen.
        EXPECT_EQ(im8300(path.c_str(), 1), 0);
        EXPECT_EQ(seen(std::string(row.word) + " of the search directories could not be set"), 1);
        QF_ASSEM_options_t options;
        ASSERT_EQ(QF_ASSEM_ask_assem_options(&options), 0);
        EXPECT_EQ(options.load_options, 0);
        // The first two rows expect the same sentence once each, so the text gathered so far is
        // dropped before the next row.
        logged.clear();
    }
    // Directories that are set keep the load option.
    ASSERT_EQ(xlfui_setStringField_str("ZQI_SEARCH_DIRS", dir.c_str()), 0);
    EXPECT_EQ(im8300(path.c_str(), 1), 0);
    QF_ASSEM_options_t options;
    ASSERT_EQ(QF_ASSEM_ask_assem_options(&options), 0);
    EXPECT_EQ(options.load_options, 1);
    EXPECT_EQ(seen("search directories could not be set"), 0);

    // Failing to read the assembly options, and below it failing to set them, is reported but the
    // open still returns 0.
    QF_TEST_fail_call("QF_ASSEM_ask_assem_options", 0, 1, QF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(im8300(path.c_str(), 1), 0);
    EXPECT_EQ(seen("Assembly load options cannot be read"), 1);
    QF_TEST_fail_call("QF_ASSEM_set_assem_options", 0, 1, QF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(im8300(path.c_str(), 1), 0);
    EXPECT_EQ(seen("Assembly load options cannot be set."), 1);
}

TEST_F(Road, AComponentThatDidNotLoadIsReportedAndTheReadGoesOn)
{
    std::string child = save_work("child.prt");
    tag_t parent = 0;
    std::string parent_path = dir + "/parent.prt";
    ASSERT_EQ(QF_PART_new(parent_path.c_str(), QF_PART_METRIC, &parent), 0);
    double origin[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
    tag_t instance = 0;
    QF_PART_load_status_t status;
    ASSERT_EQ(QF_ASSEM_add_part_to_assembly(parent, child.c_str(), "", "C1", origin, m, -1,
                                            &instance, &status),
              0);
    QF_PART_free_load_status(&status);
    ASSERT_EQ(QF_PART_save(), 0);
    // Both parts are saved and closed before the child's file is removed. A child still in memory
    // could satisfy the component without its file, and nothing would fail to load.
    ASSERT_EQ(QF_PART_close_all(), 0);
    std::filesystem::remove(child);

    EXPECT_EQ(im8300(parent_path.c_str(), 1), 0);
    EXPECT_EQ(seen("Some components of the part did not load:"), 1);
    EXPECT_EQ(seen("child.prt: "), 1);
    // The missing component does not spoil the parent: its own objects are still walked and
    // summarised.
    EXPECT_EQ(im1200(1, "parent.prt"), 0);
    EXPECT_EQ(seen("Objects read from part parent.prt:"), 1);
}

TEST_F(Road, SetLevelGivesBackTheValueAndTheComponentsReadAtLevelZero)
{
    EXPECT_EQ(XLF_set_set_level(1), 1);
    EXPECT_EQ(XLF_set_set_level(7), 7);
    // The level was 7 just before, so the 0 found afterwards is set by this call.
    EXPECT_EQ(im1100(), 0);
    EXPECT_EQ(XLF_ask_set_level(), 0);
}

TEST_F(Road, LoadOptionReadersTakeTheirChoice)
{
    // Option and reader are paired by row, and the reader is called after its option is set.
    // GetZQLoadOpt has three results; its 1 for search directories is the value the
    // search-directory test finds in load_options.
    struct Row {
        const char *keyword, *choice;
        int (*reader)(void);
        int expected;
    } rows[] = {
        {"ZQI_PROC_ASSEM", "No", GetZQProcAssem, 0},
        {"ZQI_PROC_ASSEM", "Yes", GetZQProcAssem, 1},
        {"ZQI_LOAD_OPTION", "As saved", GetZQLoadOpt, 0},
        {"ZQI_LOAD_OPTION", "From search directories", GetZQLoadOpt, 1},
        {"ZQI_LOAD_OPTION", "From part's folder", GetZQLoadOpt, 2},
        {"ZQI_COMP_FAIL", "Stop", GetZQCompFail, 1},
        {"ZQI_LOAD_COMP", "Yes", GetZQLoadComp, 1},
        {"ZQI_LOAD_COMP", "No", GetZQLoadComp, 0},
        {"ZQI_LOAD_VER", "Latest", GetZQLoadVer, 1},
        {"ZQI_COMP_SUB", "Yes", GetZQCompSub, 1},
        {"ZQI_COMP_SUB", "No", GetZQCompSub, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.keyword) + " " + row.choice);
        set_option(row.keyword, row.choice);
        EXPECT_EQ(row.expected, row.reader());
    }
}

TEST_F(Road, APartOpenedFromItsOwnFileIsLookedForInThePatternDirectoryFirst)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/patterns");
    // The same name in the pattern directory and beside the run: the pattern directory's wins.
    std::string in_patterns = save_work("patterns/shape.prt");
    // The added point goes into the second copy alone. Both files have the same name, and the path
    // of the opened part tells which one was taken.
    point(5, 5, 5); // the copy beside the run differs
    std::string here = save_work("shape.prt");
    ASSERT_EQ(QF_PART_close_all(), 0);
    int part = -1;
    ASSERT_EQ(wfi102("shape.prt", &part), 0);
    // The kind marks the part as one opened from its own file, the case in which the pattern
    // directory is tried before the plain name.
    ASSERT_EQ(wfi162(part, ZQI_KIND_OWN_FILE), 0);
    std::string old_cwd = fs::current_path();
    // In this folder the plain name would also be found, so the test shows which place comes
    // first. Folder and environment variable belong to the whole process, so both are restored
    // before the result is checked: an ASSERT that failed earlier would return and leave them
    // changed for later tests.
    fs::current_path(dir);
    setenv("ZQII_PATDIR", (dir + "/patterns").c_str(), 1);
    int rc = im8300("shape.prt", part);
    unsetenv("ZQII_PATDIR");
    fs::current_path(old_cwd);
    EXPECT_EQ(rc, 0);
    char name[QF_MAX_FSPEC_LEN + 1] = "";
    ASSERT_EQ(QF_PART_ask_part_name(QF_ASSEM_ask_work_part(), name), 0);
    EXPECT_NE(std::string::npos, std::string(name).find("patterns/shape.prt")) << name;
    // The copy beside the run must not have been opened as well.
    EXPECT_EQ(QF_PART_ask_num_parts(), 1);

    // Without the variable the plain name is opened.
    ASSERT_EQ(QF_PART_close_all(), 0);
    fs::current_path(dir);
    rc = im8300("shape.prt", part);
    fs::current_path(old_cwd);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(QF_PART_ask_part_name(QF_ASSEM_ask_work_part(), name), 0);
    EXPECT_EQ(std::string::npos, std::string(name).find("patterns")) << name;
}

TEST_F(Road, AComponentPartIsReadOnlyWhenItCanBeMadeCurrent)
{
    point(0, 0, 0);
    int part = -1;
    ASSERT_EQ(wfi102("component.prt", &part), 0);
    ASSERT_EQ(wfi162(part, ZQI_KIND_COMPONENT), 0);
    // The refusal tested below applies where the change of part is not available. GTEST_SKIP
    // returns from the test, so none of the checks run in a build that has it.
    if (change_context) GTEST_SKIP() << "the change of part is in this build";
    EXPECT_NE(0, im1200(part, "component.prt"));
    EXPECT_EQ(seen("Component part component.prt cannot be made the display part."), 1);
    // The refusal has to come before the walk, so no summary is sent for the component.
    EXPECT_EQ(seen("Objects read from part component.prt"), 0);
    WFI_ENTITY *e = nullptr;
    EXPECT_NE(0, wfi130(part, &e)); // nothing was read into it
}
