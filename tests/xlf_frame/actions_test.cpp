// Main-menu actions: saving and recalling definition files, the log and display masks, the log
// switch, translate and exit; the time stamps, the detached batch run and the abrupt exit.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "frame_actions.h"
#include "frame_fixture.h"
#include "frame_settings.h"
#include "ui_clocale.h"
#include "xlfui_runstate.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

void set_text(ui_menu *m, const char *keyword, const char *text)
{
    auto *sv = static_cast<ui_string_value *>(xlfui_findField(m, keyword)->value);
    std::free(sv->text);
    sv->text = ui_strdup(text);
}

// Every severity reaches the console, so that the tests see the messages.
void add_display_mask(ui_menu *m)
{
    add_select(m, "Console", "DSP_MASK",
               {"FATAL", "SEVERE", "ERROR", "WARNING", "INFORMATION", "STATUS"},
               {0, 1, 2, 3, 4, 5});
}

class Actions : public FrameTest {
protected:
    // The run-settings fields the actions read, with the item functions the menu file gives them.
    ui_menu *settings_menu()
    {
        ui_menu *m = ui_menu_create("Main", "", 1);
        add_choose(m, "Direction", "CHOOSE_DIRECTION",
                   {"STEP AP203 to ZQ part", "ZQ part to STEP AP203"});
        add_string(m, "Name", "NAME", "menu value");
        add_string(m, "Log", "LOG_FILE", "first.log")->item = mm_rename_log;
        add_select(m, "Log mask", "MSG_MASK", {"FATAL", "SEVERE", "ERROR", "WARNING"},
                   {0, 1, 2, 3});
        add_display_mask(m);
        add_string(m, "Save", "SAVE_DEF_FILE", "");
        add_string(m, "Recall", "RECALL_DEF_FILE", "");
        return m;
    }
    std::string call(ui_action_fn action, int key, int *result = nullptr)
    {
        testing::internal::CaptureStdout();
        int r = action(key, nullptr);
        if (result != nullptr) *result = r;
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Actions, SaveRemovesBlanksFromTheName)
{
    ui_menu *m = settings_menu();
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    set_text(m, "SAVE_DEF_FILE", " my options.def ");
    // The set-up call and a rejection write nothing.
    EXPECT_EQ(mm1010(UI_K_INIT, nullptr), UI_K_INIT);
    EXPECT_EQ(mm1010(UI_K_REJ, nullptr), UI_K_REJ);
    EXPECT_FALSE(fs::exists("myoptions.def"));
    EXPECT_EQ(mm1010(UI_K_FCMP, nullptr), UI_K_FCMP);
    EXPECT_STREQ(string_of(m, "SAVE_DEF_FILE"), "myoptions.def");
    std::string saved = read_file("myoptions.def");
    EXPECT_NE(saved.find("NAME = menu value\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SAVE_DEF_FILE = myoptions.def\n"), std::string::npos) << saved;
}

// Where a recalled name is looked for: the current directory before the home, and the home only
// by its full name when the path has a directory part.
TEST_F(Actions, RecallSearchOrder)
{
    fs::create_directories("home");
    fs::create_directories("elsewhere");
    std::string home = (dir / "home").string() + "/";
    XLF_set_default_dir(home.c_str());
    write_file("home/both.def", "NAME = from home\n");
    write_file("both.def", "NAME = from current directory\nRECALL_DEF_FILE = other.def\n");
    write_file("home/only.def", "NAME = only in home\n");
    write_file("elsewhere/only.def", "NAME = elsewhere\n");

    struct Case {
        std::string typed;
        const char *name;
    } const cases[] = {
        {"both.def", "from current directory"},
        {"only.def", "only in home"},
        {(dir / "elsewhere" / "only.def").string(), "elsewhere"},
        // A path inside the home: its name in the current directory comes first.
        {home + "both.def", "from current directory"},
        {home + "only.def", "only in home"},
        {"bo th.def", "from current directory"},
    };
    ui_menu *m = settings_menu();
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    for (const Case &c : cases) {
        set_text(m, "NAME", "unchanged");
        set_text(m, "RECALL_DEF_FILE", c.typed.c_str());
        call(mm1000, UI_K_FCMP);
        EXPECT_STREQ(string_of(m, "NAME"), c.name) << c.typed;
        // The field keeps the name as typed (blanks removed), whatever the file set it to.
        std::string typed = c.typed;
        typed.erase(std::remove(typed.begin(), typed.end(), ' '), typed.end());
        EXPECT_EQ(std::string(string_of(m, "RECALL_DEF_FILE")), typed);
    }
    // A name found nowhere is reported with the path looked at last and changes nothing.
    set_text(m, "NAME", "unchanged");
    set_text(m, "RECALL_DEF_FILE", "none.def");
    std::string out = call(mm1000, UI_K_FCMP);
    EXPECT_NE(out.find(home + "none.def"), std::string::npos) << out;
    EXPECT_STREQ(string_of(m, "NAME"), "unchanged");
    // The set-up call reads nothing.
    set_text(m, "RECALL_DEF_FILE", "both.def");
    EXPECT_EQ(mm1000(UI_K_INIT, nullptr), UI_K_INIT);
    EXPECT_STREQ(string_of(m, "NAME"), "unchanged");
}

TEST_F(Actions, MasksFromChosenIndices)
{
    ui_menu *m = settings_menu();
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    auto *log_mask = static_cast<ui_select_value *>(xlfui_findField(m, "MSG_MASK")->value);
    log_mask->chosen[0] = 0;
    log_mask->chosen[1] = 3;
    log_mask->chosen[2] = -1;
    EXPECT_EQ(mm1040(UI_K_INIT, nullptr), UI_K_INIT);
    EXPECT_EQ(XLF_ask_ui_window(UI_WIN_LOG)->mask, UI_FATAL | UI_WARNING);
    auto *dsp_mask = static_cast<ui_select_value *>(xlfui_findField(m, "DSP_MASK")->value);
    dsp_mask->chosen[0] = 2;
    dsp_mask->chosen[1] = -1;
    EXPECT_EQ(mm1050(UI_K_FCMP, nullptr), UI_K_FCMP);
    EXPECT_EQ(XLF_ask_ui_window(UI_WIN_MESSAGE)->mask, UI_ERROR);
    // A select field without a chosen list leaves the mask as it is.
    std::free(dsp_mask->chosen);
    dsp_mask->chosen = nullptr;
    mm1050(UI_K_FCMP, nullptr);
    EXPECT_EQ(XLF_ask_ui_window(UI_WIN_MESSAGE)->mask, UI_ERROR);
}

TEST_F(Actions, LogSwitch)
{
    ui_menu *m = settings_menu();
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    FILE *first = XLF_ask_log_file();
    ASSERT_NE(first, nullptr);
    // The path the set-up walk remembered: nothing is switched.
    std::string out = call(mm_rename_log, UI_K_FCMP);
    EXPECT_EQ(out.find("first.log"), std::string::npos) << out;
    EXPECT_EQ(XLF_ask_log_file(), first);

    // A new path: the new log starts empty with the direction text.
    write_file("second.log", "old content\n");
    set_text(m, "LOG_FILE", "second.log");
    out = call(mm_rename_log, UI_K_FCMP);
    EXPECT_NE(out.find("The log continues in second.log."), std::string::npos) << out;
    FILE *second = XLF_ask_log_file();
    EXPECT_NE(second, first);
    xlfui_processMessage(32652, 0, "a line for the log"); // a warning: the log mask takes it
    std::fflush(second);
    // Switching again to the same path opens it no second time.
    call(mm_rename_log, UI_K_FCMP);
    EXPECT_EQ(XLF_ask_log_file(), second);
    std::string log = read_file("second.log");
    EXPECT_EQ(log.rfind("STEP AP203 to ZQ part\n", 0), 0u) << log;
    EXPECT_EQ(log.find("old content"), std::string::npos) << log;
    EXPECT_NE(log.find("a line for the log"), std::string::npos) << log;

    // A path that cannot be opened keeps the current log.
    set_text(m, "LOG_FILE", "no/such/dir/x.log");
    out = call(mm_rename_log, UI_K_FCMP);
    EXPECT_NE(out.find("Log file no/such/dir/x.log cannot be opened."), std::string::npos) << out;
    EXPECT_EQ(XLF_ask_log_file(), second);

    // The set-up call only remembers the path.
    set_text(m, "LOG_FILE", "third.log");
    call(mm_rename_log, UI_K_INIT);
    EXPECT_FALSE(fs::exists("third.log"));
    call(mm_rename_log, UI_K_FCMP);
    EXPECT_FALSE(fs::exists("third.log"));
    EXPECT_EQ(XLF_ask_log_file(), second);
}

TEST_F(Actions, TranslateAndExit)
{
    XLF_set_translate(1);
    XLF_set_exit_system(1);
    EXPECT_EQ(mm1030(UI_K_INIT, nullptr), UI_K_MCMP);
    EXPECT_EQ(XLF_ask_translate(), 0);
    EXPECT_EQ(mm1020(UI_K_INIT, nullptr), UI_K_MCMP);
    EXPECT_EQ(XLF_ask_exit_system(), 0);
    EXPECT_EQ(mm1030(UI_K_FCMP, nullptr), UI_K_LEAVE_ALL);
    EXPECT_EQ(XLF_ask_translate(), 1);
    EXPECT_EQ(mm1020(UI_K_FCMP, nullptr), UI_K_LEAVE_ALL);
    EXPECT_EQ(XLF_ask_exit_system(), 1);
}

// The exit action chosen in a sub-menu leaves every menu.
TEST_F(Actions, ExitInSubMenuLeavesEveryMenu)
{
    ui_menu *m = ui_menu_create("Main", "", 1);
    add_string(m, "Name", "NAME", "x");
    ui_menu *sub = ui_menu_create("Sub", "", 0);
    add_string(sub, "Inner", "INNER", "y");
    ui_menu *deeper = ui_menu_create("Deeper", "", 0);
    add_string(deeper, "Deep", "DEEP", "z");
    add_action(deeper, "Exit", mm1020);
    add_submenu(sub, "Deeper", deeper);
    add_submenu(m, "More", sub);
    set_menu(m);
    ASSERT_EQ(start_console(true, "dumb"), 0);
    EXPECT_EQ(XLF_ask_exit_system(), 0);
    type_keys("2\r2\r2\r");
    testing::internal::CaptureStdout();
    int r = ui0000(UI_K_INTER, m, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, UI_K_LEAVE_ALL);
    EXPECT_EQ(XLF_ask_exit_system(), 1);
    EXPECT_EQ(ui_key_input_ended(), 0) << "the exit was chosen, not the end of input";
}

TEST(Stamps, TextsOfALocalTime)
{
    struct Case {
        int hour;
        const char *date, *time, *stamp;
    } const cases[] = {
        {17, "3-MAR-2026", "5:07:09 PM", "260303_050709PM"},
        {0, "3-MAR-2026", "12:07:09 AM", "260303_120709AM"},
        {12, "3-MAR-2026", "12:07:09 PM", "260303_120709PM"},
        {11, "3-MAR-2026", "11:07:09 AM", "260303_110709AM"},
    };
    for (const Case &c : cases) {
        struct tm when {};
        when.tm_year = 126;
        when.tm_mon = 2;
        when.tm_mday = 3;
        when.tm_hour = c.hour;
        when.tm_min = 7;
        when.tm_sec = 9;
        char date[16], time[16], stamp[16];
        ui_format_stamps(&when, date, time, stamp);
        EXPECT_STREQ(date, c.date);
        EXPECT_STREQ(time, c.time);
        EXPECT_STREQ(stamp, c.stamp);
    }
    char *now = nullptr;
    ASSERT_EQ(ui9080(&now), 0);
    EXPECT_EQ(std::strlen(now), 15u);
    std::free(now);
}

TEST(Stamps, ShellQuoting)
{
    struct Case {
        const char *text, *quoted;
    } const cases[] = {
        {"plain", "'plain'"},
        {"with space", "'with space'"},
        {"it's; rm -rf $HOME `x`", "'it'\\''s; rm -rf $HOME `x`'"},
        {"", "''"},
    };
    for (const Case &c : cases) {
        char *q = ui_shell_quote(c.text);
        EXPECT_STREQ(q, c.quoted);
        std::free(q);
    }
}

// The detached batch run: a definition file of the menu's values and a command file that starts
// the program with it and deletes it, all paths quoted. The program here is a script that waits
// until the test lets it go, so the test also sees that nothing waited for it.
TEST_F(Actions, DetachedBatchRun)
{
    fs::path work = dir / "a dir; with 'quote' $(x)";
    fs::create_directories(work);
    fs::current_path(work);
    fs::path program = dir / "fake program";
    fs::path go = dir / "go";
    fs::path marker = dir / "ran";
    write_file(program.string(), "#!/bin/sh\n"
                                 "i=0\n"
                                 "while [ ! -f '" +
                                     go.string() +
                                     "' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                                     "[ -f '" +
                                     go.string() +
                                     "' ] || exit 1\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                     marker.string() +
                                     "'\n"
                                     "pwd >> '" +
                                     marker.string() +
                                     "'\n"
                                     "cat \"${2#D=}\" >> '" +
                                     marker.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    std::string prog = program.string();
    char *argv[] = {prog.data(), nullptr};
    XLFSetArgs(1, argv);

    ui_menu *m = ui_menu_create("Main", "", 1);
    add_string(m, "Name", "NAME", "batch value");
    add_display_mask(m);
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    testing::internal::CaptureStdout();
    int r = mm0500(m);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r, 0) << out;
    EXPECT_FALSE(fs::exists(marker)) << "the batch run was waited for";

    fs::path def, cmd;
    for (const auto &e : fs::directory_iterator(work)) {
        if (e.path().extension() == ".def") def = e.path();
        if (e.path().extension() == ".cmd") cmd = e.path();
    }
    ASSERT_FALSE(cmd.empty()) << out;
    ASSERT_FALSE(def.empty()) << out;
    // The stamp of the command file keeps its case; that of the definition file is lower case.
    std::string stem = cmd.stem().string();
    ASSERT_EQ(stem.size(), 15u);
    EXPECT_TRUE(stem.substr(13) == "AM" || stem.substr(13) == "PM") << stem;
    EXPECT_EQ(def.filename().string(),
              stem.substr(0, 13) + (stem.substr(13) == "AM" ? "am" : "pm") + ".def");
    EXPECT_NE(out.find(def.string()), std::string::npos) << out;
    EXPECT_NE(out.find("Batch run started with " + cmd.string()), std::string::npos) << out;
    EXPECT_NE(read_file(def.string()).find("NAME = batch value\n"), std::string::npos);

    char *qprog = ui_shell_quote(prog.c_str());
    char *qdef = ui_shell_quote(def.string().c_str());
    EXPECT_EQ(read_file(cmd.string()), std::string("#!/bin/sh\n") + qprog + " M=ONLINE D=" + qdef +
                                           "\nrm -f -- " + qdef + "\n");
    std::free(qprog);
    std::free(qdef);

    write_file(go.string(), "");
    for (int i = 0; i < 100 && !(fs::exists(marker) && !fs::exists(def)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(marker)) << "the batch run did not start";
    std::string ran = read_file(marker.string());
    EXPECT_EQ(ran.rfind("M=ONLINE\nD=" + def.string() + "\n" + work.string() + "\n", 0), 0u) << ran;
    EXPECT_NE(ran.find("NAME = batch value"), std::string::npos) << ran;
    EXPECT_FALSE(fs::exists(def)) << "the command file removes the definition file";
    EXPECT_TRUE(fs::exists(cmd));
    fs::current_path(dir);
}

// A command file that cannot be created (here a directory stands under its name for the next
// few seconds' stamps) is reported and nothing is started.
TEST_F(Actions, BatchRunWithoutCommandFileStartsNothing)
{
    ui_menu *m = ui_menu_create("Main", "", 1);
    add_display_mask(m);
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    std::time_t now = std::time(nullptr);
    for (int i = 0; i < 5; ++i) {
        std::time_t t = now + i;
        struct tm local {};
        localtime_r(&t, &local);
        char stamp[16];
        ui_format_stamps(&local, nullptr, nullptr, stamp);
        fs::create_directories(std::string(stamp) + ".cmd");
    }
    testing::internal::CaptureStdout();
    int r = mm0500(m);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, 1);
    EXPECT_NE(out.find("cannot be created; no batch run is started."), std::string::npos) << out;
    EXPECT_EQ(out.find("Batch run started"), std::string::npos) << out;
}

// The abrupt exit reports the reason, shuts the console down (the log is closed with the report
// in it) and ends the process with a failure status.
TEST_F(Actions, AbruptExit)
{
    ui_menu *m = ui_menu_create("Main", "", 1);
    add_string(m, "Log", "LOG_FILE", "abrupt.log");
    add_select(m, "Log mask", "MSG_MASK", {"FATAL"}, {0});
    add_display_mask(m);
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    EXPECT_EXIT(
        {
            std::freopen("out.txt", "w", stdout);
            xlf_abrupt_exit("Internal Error Maximum Exceeded");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(read_file("out.txt").find("Translator stopped: Internal Error Maximum Exceeded"),
              std::string::npos)
        << read_file("out.txt");
    EXPECT_NE(read_file("abrupt.log").find("Translator stopped: Internal Error Maximum Exceeded"),
              std::string::npos)
        << read_file("abrupt.log");
}

} // namespace
