// Numbered messages: formatting, cutting into lines and routing by severity to the log and the
// console windows.
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "ui_support.h"

using namespace uitest;

namespace {

// Every severity and routing bit except PREFIX.
constexpr int all = 0x7fff & ~UI_PREFIX;

class Messages : public testing::Test {
protected:
    void SetUp() override
    {
        XLF_set_process_mode(1);
        XLF_set_in_ui(0);
        set_messages({
            {100, UI_WARNING, {"Part %s has %d faces."}},
            {101, UI_INFORMATION, {"first line", "second %d", ""}},
            {102, UI_ERROR, {}},
            {103, UI_RESPONSE, {"typed"}},
            {104, UI_STATUS, {"a\tb"}},
            {105, UI_WARNING, {"%s"}},
            {106, UI_HELP, {"help text"}},
            {107, UI_ERROR | UI_INTERACTIVE, {"bad value"}},
            {108, UI_PROMPT | UI_INTERACTIVE, {"Enter the value"}},
            {109, UI_INFORMATION, {"one", "two"}},
        });
    }
    void TearDown() override
    {
        no_windows();
        uifreemema();
    }
};

// Every severity gives its ten-character prefix in the log when the log mask has PREFIX.
TEST_F(Messages, LogPrefixBySeverity)
{
    struct Case {
        int flags;
        const char *expected;
    } cases[] = {
        {UI_FATAL, "! FATAL-    x\n"},
        {UI_SEVERE, "! SEVERE-   x\n"},
        {UI_ERROR, "! ERROR-    x\n"},
        {UI_WARNING, "! WARNING-  x\n"},
        {UI_INFORMATION, "! INFO-     x\n"},
        {UI_STATUS, "! STATUS-   x\n"},
        {UI_SUMMARY, "! SUMMARY-  x\n"},
        {UI_TRACE, "! TRACE-    x\n"},
        {UI_DEBUG, "! DEBUG-    x\n"},
        {UI_HELP, "! x\n"},
        {UI_ERROR | UI_WARNING, "! ERROR-    x\n"}, // the first bit in severity order wins
    };
    for (const Case &c : cases) {
        Windows w(0, 0, 0x7fff);
        capture([&] { ui0400(c.flags, "x"); });
        EXPECT_EQ(c.expected, w.log_text()) << std::hex << c.flags;
    }
}

// Which targets a line reaches, by its flags and the masks.
TEST_F(Messages, RoutingTable)
{
    struct Case {
        const char *what;
        int flags, message_mask, log_mask;
        const char *out; // console output
        const char *log;
    } cases[] = {
        {"warning everywhere", UI_WARNING, UI_WARNING, UI_WARNING, "x\n", "! x\n"},
        {"masks without the bit", UI_WARNING, UI_ERROR, UI_ERROR, "", ""},
        {"help reaches the log only", UI_HELP, 0x7fff, UI_HELP, "", "! x\n"},
        {"prompt not in the message window", UI_PROMPT, 0x7fff, 0, "", ""},
        {"prefixed message window", UI_ERROR, UI_ERROR | UI_PREFIX, 0, "ERROR-    x\n", ""},
        {"interactive error", UI_ERROR | UI_INTERACTIVE, 0x7fff, UI_ERROR, "\n \a x\n", "! x\n"},
        {"interactive prompt", UI_PROMPT | UI_INTERACTIVE, 0x7fff, 0, "\n x", ""},
        {"response kept on its line", UI_RESPONSE, 0x7fff, UI_RESPONSE, "", "x"},
    };
    for (const Case &c : cases) {
        Windows w(c.message_mask, 0x7fff & ~UI_PREFIX, c.log_mask);
        Captured got = capture([&] { ui0400(c.flags, "x"); });
        EXPECT_EQ(c.out, got.out) << c.what;
        EXPECT_EQ(c.log, w.log_text()) << c.what;
    }
}

// A numbered message reaches what its lines reach when routed as text (the first lines with the
// message's flags, the last with the scroll bit of an interactive message added): the messages
// that no target takes are left unformatted, and only those.
TEST_F(Messages, AMessageReachesWhatItsLinesReach)
{
    struct Case {
        const char *what;
        int flags;
        bool windows;
        int message_mask, log_mask, interactive, mode;
        bool shown;
    } cases[] = {
        {"trace masked out", UI_TRACE, true, all & ~UI_TRACE, all & ~UI_TRACE, 0, 1, false},
        {"trace to a log that takes it", UI_TRACE, true, 0, UI_TRACE, 0, 1, true},
        {"information to the console", UI_INFORMATION, true, UI_INFORMATION, 0, 0, 1, true},
        {"last line by its scroll bit", UI_INFORMATION, true, 0, UI_SCROLL, 1, 1, true},
        {"scroll bit taken away in batch", UI_INFORMATION, true, 0, UI_SCROLL, 1, 0, false},
        {"help not in the message window", UI_HELP, true, all, 0, 0, 1, false},
        {"interactive error window", UI_ERROR | UI_INTERACTIVE, true, 0, 0, 0, 1, true},
        {"failure before the console", UI_ERROR, false, 0, 0, 0, 1, true},
        {"warning before the console", UI_WARNING, false, 0, 0, 0, 1, false},
    };
    for (const Case &c : cases) {
        XLF_set_process_mode(c.mode);
        set_messages({{200, c.flags, {"one", "two %d"}}});
        auto run = [&](const std::function<void()> &fn, std::string &log) {
            if (!c.windows) {
                no_windows();
                return capture(fn);
            }
            Windows w(c.message_mask, 0, c.log_mask);
            Captured got = capture(fn);
            log = w.log_text();
            return got;
        };
        std::string log, lines_log;
        Captured got = run([&] { xlfui_processMessage(200, c.interactive, 5); }, log);
        Captured lines = run(
            [&] {
                ui0400(c.flags, "one");
                ui0400(c.flags | (c.interactive ? UI_SCROLL : 0), "two 5");
            },
            lines_log);
        EXPECT_EQ(lines.out, got.out) << c.what;
        EXPECT_EQ(lines.err, got.err) << c.what;
        EXPECT_EQ(lines_log, log) << c.what;
        EXPECT_EQ(c.shown, !(got.out + got.err + log).empty()) << c.what;
    }
}

// The first entry of a code in table order is the one shown, and a table set afresh is the one
// read, whatever the codes of the table before.
TEST_F(Messages, TheFirstEntryOfACodeInTheTableSetLastIsShown)
{
    Windows w(all, 0, 0);
    set_messages(
        {{300, UI_WARNING, {"first"}}, {300, UI_WARNING, {"second"}}, {50, UI_WARNING, {"low"}}});
    Captured got = capture([] {
        xlfui_processMessage(300, 0);
        xlfui_processMessage(50, 0);
    });
    EXPECT_EQ("first\nlow\n", got.out);
    set_messages({{300, UI_WARNING, {"replaced"}}, {51, UI_WARNING, {"new"}}});
    got = capture([] {
        xlfui_processMessage(300, 0);
        xlfui_processMessage(51, 0);
        xlfui_processMessage(50, 0);
    });
    EXPECT_EQ(0u, got.out.find("replaced\nnew\n"));
    EXPECT_NE(std::string::npos, got.out.find("Message Unknown, Code = 50"));
}

TEST_F(Messages, FormatsValuesAndCutsLines)
{
    Windows w(all, 0, all);
    Captured got = capture([] {
        xlfui_processMessage(100, 0, "bracket", 12);
        xlfui_processMessage(101, 0, 7);
    });
    EXPECT_EQ(got.out, "Part bracket has 12 faces.\nfirst line\nsecond 7\n\n");
    // The empty last piece is shown as an empty line but not logged.
    EXPECT_EQ(w.log_text(), "! Part bracket has 12 faces.\n! first line\n! second 7\n");
}

TEST_F(Messages, ResponseThenOrdinaryLineStartsNewLogLine)
{
    Windows w(0, 0, all);
    capture([] {
        xlfui_processMessage(103, 0);
        xlfui_processMessage(103, 0);
        xlfui_processMessage(109, 0);
    });
    EXPECT_EQ(w.log_text(), "typedtyped\n! one\n! two\n");
}

TEST_F(Messages, TabBecomesSixBlanksEverywhere)
{
    Windows w(all, 0, all);
    Captured got = capture([] { xlfui_processMessage(104, 0); });
    EXPECT_EQ(got.out, "a      b\n");
    EXPECT_EQ(w.log_text(), "! a      b\n");
}

TEST_F(Messages, ProtectedCommaShownAsComma)
{
    Windows w(all, 0, all);
    Captured got = capture([] { xlfui_processMessage(105, 0, "a\003b"); });
    EXPECT_EQ(got.out, "a,b\n");
    EXPECT_EQ(w.log_text(), "! a,b\n");
}

TEST_F(Messages, UnknownCodeAndMissingTable)
{
    Windows w(UI_ERROR, 0, UI_ERROR);
    Captured got = capture([] { xlfui_processMessage(4711, 0, "ignored"); });
    EXPECT_NE(std::string::npos, got.out.find("Message Unknown, Code = 4711"));
    EXPECT_NE(std::string::npos, w.log_text().find("Message Unknown, Code = 4711"));
    ui_message **table = XLF_ask_message_ptr();
    XLF_init_message_ptr(); // an empty table finds no code either
    got = capture([] { xlfui_processMessage(100, 0, "x", 1); });
    EXPECT_NE(std::string::npos, got.out.find("Message Unknown, Code = 100"));
    XLF_set_message_ptr(table);
}

TEST_F(Messages, MessageWithoutLinesGivesEmptyLine)
{
    Windows w(all, 0, all);
    Captured got = capture([] { xlfui_processMessage(102, 0); });
    EXPECT_EQ(got.out, "\n");
    EXPECT_EQ(w.log_text(), "");
}

// The interactive argument (or the in-menu flag) puts SCROLL on the last line only; batch mode
// takes SCROLL away again.
TEST_F(Messages, ScrollOnLastLine)
{
    struct Case {
        int mode, interactive, in_ui;
        const char *log;
    } cases[] = {
        {1, 1, 0, "! two\n"},
        {1, 0, 1, "! two\n"},
        {1, 0, 0, ""},
        {0, 1, 0, ""},
    };
    for (const Case &c : cases) {
        XLF_set_process_mode(c.mode);
        XLF_set_in_ui(c.in_ui);
        Windows w(0, 0, UI_SCROLL);
        capture([&] { xlfui_processMessage(109, c.interactive); });
        EXPECT_EQ(c.log, w.log_text()) << c.mode << c.interactive << c.in_ui;
    }
    XLF_set_in_ui(0);
}

// The buffer holds the joined length + 2 per line + 132 per '%': a longer result is cut.
TEST_F(Messages, LongValueIsCutAtTheBuffer)
{
    Windows w(0, 0, all);
    std::string big(1000, 'z');
    capture([&] { xlfui_processMessage(105, 0, big.c_str()); });
    std::string log = w.log_text();
    // "%s" is 2 characters, +2 for its line, +132 for the one '%' = 136 characters before the end.
    EXPECT_EQ("! " + std::string(136, 'z') + "\n", log);
}

TEST_F(Messages, TextOfMessageForDialogue)
{
    int flags = -1;
    char *text = ui4090(100, &flags, "p", 3);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("Part p has 3 faces.", text);
    EXPECT_EQ(flags, UI_WARNING);
    free(text);
    text = ui4090(9999, &flags);
    EXPECT_NE(nullptr, strstr(text, "Message Unknown, Code = 9999"));
    EXPECT_EQ(flags, 0);
    free(text);
    char **lines = nullptr;
    EXPECT_EQ(xlfui_getMessagePtr(109, &lines), 0);
    ASSERT_NE(nullptr, lines);
    EXPECT_STREQ("two", lines[1]);
    EXPECT_EQ(xlfui_getMessagePtr(9999, &lines), 2);
    EXPECT_EQ(lines, nullptr);
    EXPECT_EQ(ui4095(9999), nullptr);
}

// Before the console start no window exists; failures still reach standard error.
TEST_F(Messages, BeforeConsoleStartOnlyFailuresShow)
{
    no_windows();
    Captured got = capture([] {
        xlfui_processMessage(109, 0);
        ui0400(UI_ERROR, "broken");
    });
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "ERROR-    broken\n");
}

// Masks at console start come from the chosen texts of DSP_MASK and MSG_MASK; the menu actions
// map chosen indices through a fixed table.
TEST_F(Messages, MasksFromSelectFields)
{
    load_source(R"(
menu "m" "" terminal=1
  select DSP_MASK "d" max=0
    option* "error"
    option* "WARNING"
    option "STATUS"
    option* "TRACE"
  select MSG_MASK "l" max=0
    option* "FATAL"
    option* "PREFIX"
    option* "SCROLL"
    option* "DEBUG"
end
)");
    Windows w(0, 0, 0);
    ui0020();
    EXPECT_EQ(UI_ERROR | UI_WARNING, w.message.mask);
    EXPECT_EQ(UI_ERROR | UI_WARNING, w.error.mask);
    EXPECT_EQ(UI_FATAL | UI_PREFIX | UI_SCROLL, w.log.mask);
    struct Case {
        std::vector<int> chosen;
        int mask;
    } cases[] = {
        {{-1}, 0},
        {{0, 1, 2, -1}, UI_FATAL | UI_SEVERE | UI_ERROR},
        {{7, 8, 9, -1}, UI_PREFIX | UI_TRACE | UI_DEBUG},
        {{10, 11, 12, 13, 40, -1}, UI_PROMPT | UI_RESPONSE | UI_HELP},
    };
    for (const Case &c : cases) {
        int mask = -1;
        ui9060(&mask, c.chosen.data());
        EXPECT_EQ(c.mask, mask);
    }
    ui_menu *m = XLF_ask_main_menu();
    ui9999(&m);
}

// Opening the log channel: LOG_FILE is appended to and starts with the direction text; a path
// that cannot be opened gives message 32652 and the log "UI.LOG" in the current directory, and the
// unopenable path itself is left alone.
TEST_F(Messages, OpeningTheLog)
{
    std::string dir = temp_dir();
    std::string good = dir + "/run.log";
    std::string blocked = dir + "/blocked";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    struct Case {
        std::string path;
        std::string opened;
        bool reported;
    } cases[] = {
        {good, good, false},
        {blocked, dir + "/UI.LOG", true},
        {"", dir + "/UI.LOG", true},
    };
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const Case &c : cases) {
        load_source("menu \"m\" \"\" terminal=1\n  string LOG_FILE \"log\" value=\"" + c.path +
                    "\"\n  choose CHOOSE_DIRECTION \"d\"\n    option \"STEP to ZQ\"\nend\n"
                    "message 32652 flags=WARNING args=s \"Log file %s cannot be opened.\"\n");
        no_windows();
        ui_window msg{UI_WIN_MESSAGE, UI_KIND_CONSOLE, 0, 0x7fff};
        ui_window log{UI_WIN_LOG, UI_KIND_LOG, 0, 0x7fff};
        XLF_set_ui_window(UI_WIN_MESSAGE, &msg);
        XLF_set_log_dsp(&log, 0, ui_subwindow{0, 0, 0});
        ui_channel ch{&log, 0, {0, 0, 0}};
        Captured got = capture([&] { ui8360(&ch, 0, 0, 0, 0); });
        EXPECT_EQ(log.state, 1) << c.path;
        EXPECT_EQ(c.reported, got.out.find("cannot be opened") != std::string::npos) << c.path;
        no_windows(); // closes the log
        EXPECT_EQ(read_file(c.opened).substr(0, 11), "STEP to ZQ\n") << c.path;
        unlink(c.opened.c_str());
        ui_menu *m = XLF_ask_main_menu();
        ui9999(&m);
    }
    struct stat st;
    EXPECT_EQ(stat(blocked.c_str(), &st), 0); // never removed
    ASSERT_EQ(chdir(cwd), 0);
    rmdir(blocked.c_str());
    rmdir(dir.c_str());
}

} // namespace
