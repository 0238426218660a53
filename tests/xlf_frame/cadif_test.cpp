// CAD-interface wrappers, kernel journaling from the options, progress counting, the JAMA-IS
// switch and the date routines.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "frame_cadif.h"
#include "frame_fixture.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

// The tests below read their results from captured standard output, so a severity missing here
// would make a message seem never sent. STATUS is index 5 in this list.
void add_display_mask(ui_menu *m)
{
    add_select(m, "Console", "DSP_MASK",
               {"FATAL", "SEVERE", "ERROR", "WARNING", "INFORMATION", "STATUS"},
               {0, 1, 2, 3, 4, 5});
}

class CadInterface : public FrameTest {};

// The percentages reported over a walk of total entities, and at which entity each came.
std::vector<std::pair<int, int>> progress_of(int total)
{
    std::vector<std::pair<int, int>> reports;
    // Starts a new count, so that one test can walk several totals one after another.
    intializeEntitycountParameters(total);
    for (int i = 1; i <= total; ++i) {
        // Capturing each call on its own ties a percentage to the entity that caused it; one
        // capture around the loop would lose that link.
        testing::internal::CaptureStdout();
        printStatus();
        std::string out = testing::internal::GetCapturedStdout();
        size_t done = out.find("% done");
        if (done == std::string::npos) continue;
        // Steps back over the digits before the percent sign. In " 40% done" the sign is at 3, the
        // last non-digit at 0, so start is 1 and atoi reads 40. With no character before the
        // digits, npos + 1 wraps to 0, which is again the first digit.
        size_t start = out.find_last_not_of("0123456789", done - 1) + 1;
        reports.emplace_back(i, std::atoi(out.c_str() + start));
    }
    return reports;
}

// Pins how the reporting step depends on the total: a single report for 50 entities, tenths for
// 1000 and single percents for 20000.
TEST_F(CadInterface, ProgressReports)
{
    ui_menu *m = ui_menu_create("Main", "", 1);
    add_string(m, "Log", "LOG_FILE", "progress.log");
    // STATUS is chosen for the log too, so the later check that the log holds no progress text
    // does not pass just because that severity was left out.
    add_select(m, "Log mask", "MSG_MASK", {"FATAL", "STATUS"}, {0, 1});
    add_display_mask(m);
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);

    EXPECT_EQ(progress_of(50), (std::vector<std::pair<int, int>>{{50, 100}}));
    std::vector<std::pair<int, int>> tenths;
    // Ten percent of 1000 is 100 entities, so p = 30 is expected at entity 300.
    for (int p = 10; p <= 90; p += 10) tenths.emplace_back(p * 10, p);
    tenths.emplace_back(1000, 100);
    EXPECT_EQ(progress_of(1000), tenths);
    std::vector<std::pair<int, int>> hundredths;
    // One percent of 20000 is 200 entities, so p = 99 is expected at entity 19800.
    for (int p = 1; p <= 99; ++p) hundredths.emplace_back(p * 200, p);
    hundredths.emplace_back(20000, 100);
    EXPECT_EQ(progress_of(20000), hundredths);
    // A total that the step does not divide: the last tenth is the final report.
    std::vector<std::pair<int, int>> odd = progress_of(105);
    // A tenth of 105 is 10 in whole numbers. The remainder of 5 goes into the last step and adds
    // no eleventh report.
    ASSERT_EQ(odd.size(), 10u);
    EXPECT_EQ(odd.front(), (std::pair<int, int>{10, 10}));
    EXPECT_EQ(odd.back(), (std::pair<int, int>{105, 100}));

    // Progress reaches the console only, never the log.
    std::fflush(XLF_ask_log_file());
    // read_file opens the log anew and sees only what has left the stream's buffer, hence the
    // flush just before.
    EXPECT_EQ(read_file("progress.log").find("done"), std::string::npos)
        << read_file("progress.log");
    EXPECT_EQ(XLF_ask_ui_window(UI_WIN_LOG)->state, 1) << "the log is open again after a report";
}

TEST_F(CadInterface, JournalingFromTheOptionOrTheEnvironment)
{
    ui_menu *m = ui_menu_create("Main", "", 1);
    ui_field *journal = add_choose(m, "Journal", "KAVE_JOURNAL", {"Off", "On"}, 1);
    add_display_mask(m);
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    int state = -1;
    char *name = nullptr;

    testing::internal::CaptureStdout();
    set_kaveltrin_journaling();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(QF_KV_ask_journal_data(&state, &name), 0);
    EXPECT_EQ(state, 1);
    // Built as a separate string because name is filled again by the later queries, while this
    // path is needed until the file is gone.
    std::string companion = std::string(name) + ".jnl_txt";
    EXPECT_NE(out.find("Kernel journal text: " + companion), std::string::npos) << out;

    // While journaling is on, the journal text stays.
    write_file(companion, "journal");
    delete_kaveltrin_journalfile();
    EXPECT_TRUE(fs::exists(companion));

    // Index 0 is "Off". The value is changed in place, and the next set_kaveltrin_journaling call
    // picks it up.
    static_cast<ui_choose_value *>(journal->value)->chosen = 0;
    testing::internal::CaptureStdout();
    set_kaveltrin_journaling();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Kernel journal"), std::string::npos) << out;
    ASSERT_EQ(QF_KV_ask_journal_data(&state, &name), 0);
    EXPECT_EQ(state, 0);
    // The same call that kept the file above now removes it, since the state is 0.
    delete_kaveltrin_journalfile();
    EXPECT_FALSE(fs::exists(companion));

    // Without the field the environment decides.
    ui_menu *bare = ui_menu_create("Main", "", 1);
    add_display_mask(bare);
    XLF_set_main_menu(bare);
    ui9999(&m);
    setenv("IGES_KAVELTRIN_JOURNAL", "1", 1);
    testing::internal::CaptureStdout();
    set_kaveltrin_journaling();
    testing::internal::GetCapturedStdout();
    QF_KV_ask_journal_data(&state, &name);
    EXPECT_EQ(state, 1);
    // A variable that is set but empty counts as off.
    setenv("IGES_KAVELTRIN_JOURNAL", "", 1);
    set_kaveltrin_journaling();
    QF_KV_ask_journal_data(&state, &name);
    EXPECT_EQ(state, 0);
    // The environment belongs to the whole process, so the variable must not stay for later tests.
    unsetenv("IGES_KAVELTRIN_JOURNAL");
}

TEST_F(CadInterface, JamaModeIsSetOnlyByOn)
{
    ui_menu *m = ui_menu_create("Main", "", 1);
    ui_field *jama = add_choose(m, "JAMA", "JAMA", {"off", "on", "On"}, 0);
    // Another field holding "on" must not switch the mode; the keyword has to match as well.
    add_string(m, "Text", "TEXT", "on");
    set_menu(m);
    // Needs a process in which nothing has switched the mode on yet.
    EXPECT_EQ(IsJamaMode(), 0);
    EXPECT_NE(SetTransMode(), 0);
    EXPECT_EQ(IsJamaMode(), 0);
    static_cast<ui_choose_value *>(jama->value)->chosen = 2; // "On" is not "on"
    EXPECT_NE(SetTransMode(), 0);
    EXPECT_EQ(IsJamaMode(), 0);
    static_cast<ui_choose_value *>(jama->value)->chosen = 1;
    EXPECT_EQ(SetTransMode(), 0);
    EXPECT_EQ(IsJamaMode(), 1);
    // The flag is never cleared.
    static_cast<ui_choose_value *>(jama->value)->chosen = 0;
    SetTransMode();
    EXPECT_EQ(IsJamaMode(), 1);
    // The getter's result for a field of another type, or none.
    ui_menu *other = ui_menu_create("Main", "", 1);
    add_string(other, "JAMA", "JAMA", "on");
    set_menu(other);
    EXPECT_EQ(SetTransMode(), 1);
    set_menu(ui_menu_create("Main", "", 1));
    EXPECT_EQ(SetTransMode(), 2);
}

TEST(C4xDates, ConvertDate)
{
    // The century changes between 69 and 70: 70 gives 1970 and 69 gives 2069. One-digit months and
    // days are padded with a zero. A null out marks a case that must fail.
    struct Case {
        const char *date, *suffix;
        int result;
        const char *out;
    } const cases[] = {
        {"12/31/99", "12:00", 0, "1999/12/31-12:00"},
        {"1/5/03", "12:00", 0, "2003/01/05-12:00"},
        {"1/5/70", "12:00", 0, "1970/01/05-12:00"},
        {"1/5/69", "12:00", 0, "2069/01/05-12:00"},
        {"12/31/1999", "12:00", -1, nullptr},
        {"12/31", "12:00", -1, nullptr},
        {"a/b/c", "12:00", -1, nullptr},
        {"12/31/-1", "12:00", -1, nullptr},
        {"12/31/99", "12:00:00", -1, nullptr},          // 19 characters: too long
        {"12/31/99", "12:00:00 and more", -1, nullptr}, // longer than the buffer
        {"123/31/99", "12:00", -1, nullptr},
    };
    for (const Case &c : cases) {
        char out[32];
        // The fill shows whether anything was written, and the terminator keeps out a valid C
        // string for EXPECT_STREQ in either case.
        std::memset(out, 'x', sizeof out);
        out[31] = '\0';
        EXPECT_EQ(C4xConvertDate(c.date, c.suffix, out), c.result) << c.date << " " << c.suffix;
        if (c.out != nullptr)
            EXPECT_STREQ(out, c.out);
        else
            EXPECT_EQ(out[0], 'x') << "nothing is copied out on failure";
    }
    // Starts at a value other than 0, so that reading 0 afterwards proves the call stored it.
    int version = 7;
    EXPECT_EQ(C4xReadVersion(&version), 0);
    EXPECT_EQ(version, 0);
}

} // namespace
