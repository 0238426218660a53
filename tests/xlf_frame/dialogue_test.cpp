// Console start, terminal types, the key tables and the console-line menu dialogue driven by
// typed keys.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_actions.h"
#include "frame_fixture.h"
#include "frame_settings.h"
#include "winsys/winsys.h"
#include "xlfui_runstate.h"

using namespace frame_test;

namespace {

TEST(TerminalType, FromTermByPrefix)
{
    struct {
        const char *term;
        int type;
    } const cases[] = {{"vt100", 1}, {"vt100-color", 1}, {"xterm-256color", 1}, {"dtterm", 1},
                       {"vt420", 1}, {"ntconsole", 5},   {"hpterm", 6},         {"hp", 6},
                       {"sun", 6},   {"linux", 6},       {"screen", 6},         {nullptr, 6}};
    for (const auto &c : cases) {
        if (c.term != nullptr)
            setenv("TERM", c.term, 1);
        else
            unsetenv("TERM");
        EXPECT_EQ(ui_ask_terminal_type(), c.type) << (c.term != nullptr ? c.term : "(unset)");
    }
}

// The key codes that typed bytes give on each kind of terminal.
TEST(KeyTables, BytesBecomeKeys)
{
    struct Case {
        int type;
        const char *bytes;
        std::vector<int> keys;
    } const cases[] = {
        // Plain console: a byte that starts no sequence is itself.
        {6, "a\r", {'a', UI_K_FCMP}},
        {6,
         "\x07"
         "3\x07"
         "c\x07"
         "F\x07n",
         {-103, -112, UI_K_HLPF, UI_K_NXTS}},
        {6,
         "\x12\x14\x17\x05\x01\x7f",
         {UI_K_REJ, UI_K_TERM, UI_K_REF, UI_K_MCMP, UI_K_ALTA, UI_K_DELC}},
        {6, "\x07z", {7, 'z'}},
        // VT: escape sequences of the cursor, function and keypad keys.
        {1, "\x1b[A\x1b[B\x1b[C\x1b[D", {UI_K_CUP, UI_K_CDWN, UI_K_CRIGHT, UI_K_CLEFT}},
        {1, "\x1bOP\x1bOQ\x1bOR\x1bOS", {UI_K_MCMP, UI_K_REJ, UI_K_TERM, UI_K_ALTA}},
        {1, "\x1bOq\x1bOy\x1bOp\x1bOm", {-101, -109, -110, -114}},
        {1,
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[28~\x1b[29~",
         {UI_K_INS, UI_K_DELC, UI_K_PRVS, UI_K_NXTS, UI_K_HLPM, UI_K_MCMP}},
        {1, "\x07\x1b[A\x07\x1b[D\x07\x1bOS\x07\t", {UI_K_SOF, UI_K_SOL, UI_K_SFUNC, UI_K_PRVF}},
        {1, "x\t\x04\r", {'x', UI_K_NXTF, UI_K_CLR, UI_K_FCMP}},
        // A sequence that matches nothing: its first byte is no key, the rest is read again.
        {1, "\x1b[Zq", {UI_K_NONE, '[', 'Z', 'q'}},
        // Windows console: key events by virtual key code.
        {5, "aZ!;:", {'a', 'Z', '!', ';', ':'}},
        {5,
         "\x01\x04\x05\x12\x14\x17",
         {UI_K_ALTA, UI_K_CLR, UI_K_MCMP, UI_K_REJ, UI_K_TERM, UI_K_REF}},
        {5,
         "\x07"
         "f\x07"
         "N\x07\t",
         {UI_K_HLPF, UI_K_NXTS, UI_K_PRVF}},
        {5,
         "\x1b[5~\x1b[6~\x1b[A\x1bOq\x1bOp\x1bOm\r\x7f",
         {UI_K_PRVS, UI_K_NXTS, UI_K_CUP, -101, -110, -114, UI_K_FCMP, UI_K_DELC}},
    };
    for (const Case &c : cases) {
        XLF_set_terminal_type(c.type);
        std::string b = c.bytes;
        WinsysConsoleScript(b.data(), b.size());
        ui_key_reset();
        XLF_set_exit_system(0);
        std::vector<int> got;
        for (size_t i = 0; i < c.keys.size(); ++i) got.push_back(ui8370());
        EXPECT_EQ(got, c.keys) << "type " << c.type << " bytes " << b;
        // When the input is used up the key is <Rej> and the run is asked to exit.
        EXPECT_EQ(ui8370(), UI_K_REJ);
        EXPECT_EQ(XLF_ask_exit_system(), 1);
        EXPECT_EQ(ui_key_input_ended(), 1);
    }
    WinsysConsoleScript(nullptr, 0);
    ui_key_reset();
    XLF_set_exit_system(0);
    XLF_set_terminal_type(6);
}

const char kUp = '\x05'; // Ctrl-E: <MCmp> on the plain console and VT tables

int leave_calls = 0;
int exit_action(int key, void *)
{
    if (key == UI_KEY_SETUP) return UI_KEY_LEAVE_MENU;
    ++leave_calls;
    XLF_set_exit_system(1);
    return UI_KEY_LEAVE_ALL;
}

class Dialogue : public FrameTest {
protected:
    ui_menu *main_menu()
    {
        ui_menu *m = ui_menu_create("Main title", "Main subtitle", 1);
        add_string(m, "Name", "NAME", "old");
        add_integer(m, "Count", "COUNT", 3, 0, 10);
        add_choose(m, "Mode", "MODE", {"On", "Off", "Auto"});
        add_select(m, "Kinds", "KINDS", {"Solids", "Surfaces", "Wireframe"}, {0});
        ui_menu *sub = ui_menu_create("Sub title", "Sub subtitle", 0);
        add_string(sub, "Inner", "INNER", "in");
        add_action(sub, "Quit", exit_action);
        add_submenu(m, "More", sub);
        add_action(m, "Exit", exit_action);
        add_string(m, "", "HIDDEN", "never shown");
        return m;
    }
    // Runs the main menu with these keys; gives the console output.
    std::string run(const std::string &keys, int *result = nullptr)
    {
        type_keys(keys);
        testing::internal::CaptureStdout();
        int r = ui0000(UI_K_INTER, XLF_ask_main_menu(), nullptr);
        if (result != nullptr) *result = r;
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Dialogue, ShowsMenuEditsFieldsAndLeaves)
{
    set_menu(main_menu());
    ASSERT_EQ(start_console(true, "dumb"), 0);
    int r = 0;
    std::string out = run("1\rnew name\r2\r7\r3\r2\r6\r", &r);
    ui_menu *m = XLF_ask_main_menu();
    EXPECT_STREQ(string_of(m, "NAME"), "new name");
    EXPECT_EQ(static_cast<ui_integer_value *>(xlfui_findField(m, "COUNT")->value)->value, 7);
    EXPECT_EQ(static_cast<ui_choose_value *>(xlfui_findField(m, "MODE")->value)->chosen, 1);
    EXPECT_EQ(r, UI_K_LEAVE_ALL);
    EXPECT_EQ(leave_calls > 0, true);
    // Heading and numbered fields, up to the first field without label.
    EXPECT_NE(out.find("\nMain title \nMain subtitle \n"), std::string::npos) << out;
    EXPECT_NE(out.find("1. Name : old  \n"), std::string::npos) << out;
    EXPECT_NE(out.find("4. Kinds : Solids  \n"), std::string::npos) << out;
    EXPECT_EQ(out.find("never shown"), std::string::npos) << out;
    EXPECT_NE(out.find("Select by number"), std::string::npos) << out;
    EXPECT_NE(out.find("(1-6):"), std::string::npos) << out;
    EXPECT_NE(out.find("\n Name  old  :"), std::string::npos) << out;
}

TEST_F(Dialogue, RejectedValuesAndWrongNumbers)
{
    set_menu(main_menu());
    ASSERT_EQ(start_console(true, "dumb"), 0);
    // 0 and letters are out of range, a number too long for an int is too large, 99 names no
    // field; the count refuses 11 and then takes 4.
    std::string out = run(std::string("0\rx\r99999999999\r2\r11\r4\r") + kUp + "6\r");
    EXPECT_NE(out.find("Number out of range."), std::string::npos) << out;
    EXPECT_NE(out.find("Number too large."), std::string::npos) << out;
    EXPECT_NE(out.find("Value out of range."), std::string::npos) << out;
    EXPECT_EQ(static_cast<ui_integer_value *>(xlfui_findField(XLF_ask_main_menu(), "COUNT")->value)
                  ->value,
              4);
}

TEST_F(Dialogue, SelectPickerOffersAllAndNone)
{
    set_menu(main_menu());
    ASSERT_EQ(start_console(true, "dumb"), 0);
    // Field 4 (select, no maximum): entry 3 toggles Wireframe on, 5 ("None") clears, 4 ("All")
    // chooses all, 2 removes Surfaces; <MCmp> ends the picker.
    std::string out = run(std::string("4\r3\r5\r4\r2\r") + kUp + "6\r");
    EXPECT_NE(out.find("All"), std::string::npos) << out;
    EXPECT_NE(out.find("None"), std::string::npos) << out;
    auto *sv = static_cast<ui_select_value *>(xlfui_findField(XLF_ask_main_menu(), "KINDS")->value);
    EXPECT_EQ(sv->chosen[0], 0);
    EXPECT_EQ(sv->chosen[1], 2);
    EXPECT_EQ(sv->chosen[2], -1);
}

TEST_F(Dialogue, SelectWithSmallerMaximumHasNoAllOrNone)
{
    ui_menu *m = ui_menu_create("T", "S", 1);
    add_select(m, "Two of three", "PICK", {"Red", "Green", "Blue"}, {}, 2);
    add_action(m, "Exit", exit_action);
    set_menu(m);
    ASSERT_EQ(start_console(true, "dumb"), 0);
    std::string out = run(std::string("1\r1\r2\r3\r") + kUp + "2\r");
    EXPECT_EQ(out.find("All"), std::string::npos) << out;
    EXPECT_NE(out.find("Maximum number of values selected"), std::string::npos) << out;
    auto *sv = static_cast<ui_select_value *>(xlfui_findField(m, "PICK")->value);
    EXPECT_EQ(sv->chosen[0], 0);
    EXPECT_EQ(sv->chosen[1], 1);
    EXPECT_EQ(sv->chosen[2], -1);
}

// An action chosen in a sub-menu that leaves all menus ends the whole dialogue.
TEST_F(Dialogue, ExitInSubMenuLeavesEveryMenu)
{
    set_menu(main_menu());
    ASSERT_EQ(start_console(true, "dumb"), 0);
    int r = 0;
    std::string out = run("5\r2\r", &r);
    EXPECT_EQ(r, UI_K_LEAVE_ALL);
    EXPECT_NE(out.find("Sub title"), std::string::npos) << out;
}

// <Term> leaves a sub-menu whose terminal flag is 0 and shows a terminal menu again; <MCmp>
// leaves the sub-menu too. Keys: into More, <Term>, into More, edit Inner, <MCmp>, Exit.
TEST_F(Dialogue, TerminalFlagDecidesWhereTermStops)
{
    set_menu(main_menu());
    ASSERT_EQ(start_console(true, "dumb"), 0);
    int r = 0;
    std::string out = run(std::string("5\r\x14") + "5\r1\rdeep\r" + kUp + "6\r", &r);
    EXPECT_EQ(r, UI_K_LEAVE_ALL);
    EXPECT_STREQ(string_of(XLF_ask_main_menu(), "INNER"), "deep");
    size_t first = out.find("Main title");
    EXPECT_NE(out.find("Main title", first + 1), std::string::npos)
        << "the main menu is shown again";
}

TEST_F(Dialogue, OneShownFieldIsEditedDirectly)
{
    ui_menu *m = ui_menu_create("Single", "", 1);
    add_string(m, "Only", "ONLY", "a");
    set_menu(m);
    ASSERT_EQ(start_console(true, "dumb"), 0);
    std::string out = run("b\r");
    EXPECT_EQ(out.find("Select by number"), std::string::npos) << out;
    EXPECT_STREQ(string_of(m, "ONLY"), "b");
}

TEST_F(Dialogue, MenuWithoutShownFieldsShowsItsHeadingOnly)
{
    ui_menu *m = ui_menu_create("Empty heading", "nothing", 0);
    add_string(m, "", "HIDDEN", "x");
    set_menu(m);
    ASSERT_EQ(start_console(true, "dumb"), 0);
    int r = 0;
    std::string out = run("", &r);
    EXPECT_NE(out.find("Empty heading"), std::string::npos);
    EXPECT_EQ(r, UI_K_MCMP);
}

TEST_F(Dialogue, ListFieldEditedLineByLine)
{
    ui_menu *m = ui_menu_create("Lists", "", 1);
    add_list(m, "Lines", "LINES", {"one", "two"});
    add_action(m, "Exit", exit_action);
    set_menu(m);
    ASSERT_EQ(start_console(true, "dumb"), 0);
    // Keep line 1, replace line 2, add line 3, end with an empty line.
    std::string out = run("1\r\rTWO\rthree\r\r2\r");
    EXPECT_NE(out.find("\n Lines line 2\nOLD> two\nNEW> "), std::string::npos) << out;
    char **e = static_cast<ui_list_value *>(xlfui_findField(m, "LINES")->value)->entries;
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e[0], "one");
    EXPECT_STREQ(e[1], "TWO");
    EXPECT_STREQ(e[2], "three");
    EXPECT_EQ(e[3], nullptr);
}

// Without input the dialogue never waits: it leaves every menu and the run is asked to exit.
TEST_F(Dialogue, NoInputLeavesAtOnce)
{
    set_menu(main_menu());
    ASSERT_EQ(start_console(true, "xterm"), 0);
    EXPECT_EQ(XLF_ask_terminal_type(), 1);
    // VT terminals show their menus in console lines.
    EXPECT_EQ(XLF_ask_ui_window(UI_WIN_DISPLAY)->kind, UI_KIND_CONSOLE);
    int r = 0;
    WinsysConsoleScript(nullptr, 0);
    ui_key_reset();
    testing::internal::CaptureStdout();
    r = ui0000(UI_K_INTER, XLF_ask_main_menu(), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, UI_K_REJ);
    EXPECT_EQ(XLF_ask_exit_system(), 1);
}

// The screen-window kind (Windows console type) draws through the placeholder layer.
TEST_F(Dialogue, ScreenKindUsesPlaceholderLayer)
{
    set_menu(main_menu());
    testing::internal::CaptureStderr();
    ASSERT_EQ(start_console(true, "ntconsole"), 0);
    EXPECT_EQ(XLF_ask_ui_window(UI_WIN_DISPLAY)->kind, UI_KIND_SCREEN);
    type_keys("\x1bOq"
              "abc\r"
              "\x05"); // keypad 1 enters field 1, type, <FCmp>, then <MCmp>
    ui0000(UI_K_INTER, XLF_ask_main_menu(), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Called initscr.\n"), std::string::npos);
    EXPECT_NE(err.find("Called newwin.\n"), std::string::npos);
    EXPECT_NE(err.find("Called mvwaddscr.\n"), std::string::npos);
    EXPECT_STREQ(string_of(XLF_ask_main_menu(), "NAME"), "oldabc");
}

TEST_F(Dialogue, SetUpWalkCallsActionsItemFunctionsAndCallback)
{
    static std::vector<std::string> calls;
    calls.clear();
    ui_menu *m = ui_menu_create("T", "", 1);
    ui_field *f = add_string(m, "A", "A", "x");
    f->item = [](int key, void *) {
        calls.push_back("item " + std::to_string(key));
        return key;
    };
    add_action(m, "Act", [](int key, void *) {
        calls.push_back("action " + std::to_string(key));
        return key;
    });
    m->callback = [](int key, void *) {
        calls.push_back("callback " + std::to_string(key));
        return 17;
    };
    set_menu(m);
    EXPECT_EQ(ui9020(m, nullptr), 17);
    EXPECT_EQ(calls, (std::vector<std::string>{"item -28", "action -28", "callback -28"}));
}

TEST_F(Dialogue, BatchStartReadsDefinitionFileAndWaitsForNoKey)
{
    ui_menu *m = ui_menu_create("T", "", 1);
    add_string(m, "Log", "LOG_FILE", "first.log");
    add_string(m, "Name", "NAME", "old");
    set_menu(m);
    write_file("run.def", "NAME = from file\nLOG_FILE = batch.log\n");
    ASSERT_EQ(start_console(false, "xterm", "run.def"), 0);
    EXPECT_EQ(XLF_ask_terminal_type(), 6);
    EXPECT_STREQ(string_of(m, "NAME"), "from file");
    // The log is opened after the definition file is applied.
    EXPECT_NE(XLF_ask_log_file(), nullptr);
    EXPECT_TRUE(std::filesystem::exists("batch.log"));
}

TEST_F(Dialogue, BatchStartFailsOnUnreadableDefinitionFile)
{
    ui_menu *m = ui_menu_create("T", "", 1);
    add_string(m, "Log", "LOG_FILE", "never.log");
    set_menu(m);
    testing::internal::CaptureStdout();
    EXPECT_EQ(start_console(false, "dumb", "missing.def"), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(XLF_ask_log_file(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("never.log"));
}

// A definition path inside the home is looked for by its name in the current directory first.
TEST_F(Dialogue, DefinitionInHomeIsShadowedByCurrentDirectory)
{
    ui_menu *m = ui_menu_create("T", "", 1);
    add_string(m, "Name", "NAME", "old");
    set_menu(m);
    write_file("step203zq.def", "NAME = current directory\n");
    ASSERT_EQ(start_console(false, "dumb", (home_dir() + "step203zq.def").c_str()), 0);
    EXPECT_STREQ(string_of(m, "NAME"), "current directory");
}

} // namespace

namespace {

// Random typing never leaves a dialogue waiting: on every terminal type and window kind the
// menus are left once the typed keys are used up, whatever the keys did before.
TEST_F(Dialogue, RandomKeysAlwaysEndWithTheInput)
{
    const char *const pieces[] = {"\r",
                                  "\x05",
                                  "\x12",
                                  "\x14",
                                  "\x01",
                                  "\x04",
                                  "\x07",
                                  "\t",
                                  "\x7f",
                                  "\x17",
                                  "\x1b[A",
                                  "\x1b[B",
                                  "\x1b[C",
                                  "\x1b[D",
                                  "\x1bOq",
                                  "\x1bOs",
                                  "\x1bOP",
                                  "\x1b[2~",
                                  "\x1b[5~",
                                  "\x1b[6~",
                                  "\x1b",
                                  "1",
                                  "2",
                                  "3",
                                  "5",
                                  "9",
                                  "0",
                                  "x",
                                  " ",
                                  "-",
                                  ",",
                                  "\x07"
                                  "f",
                                  "\x07"
                                  "h",
                                  "\x07"
                                  "n",
                                  "\x07"
                                  "3"};
    const size_t n_pieces = sizeof pieces / sizeof pieces[0];
    for (const char *term : {"dumb", "xterm", "ntconsole"}) {
        ASSERT_EQ(ui9130((home_dir() + "step203zq.bin").c_str()), 0);
        set_menu(main_menu());
        testing::internal::CaptureStderr();
        ASSERT_EQ(start_console(true, term), 0);
        unsigned state = 12345;
        for (int run = 0; run < 60; ++run) {
            std::string keys;
            for (int i = 0; i < 120; ++i) {
                state = state * 1103515245u + 12345u;
                keys += pieces[(state >> 16) % n_pieces];
            }
            type_keys(keys);
            testing::internal::CaptureStdout();
            int rounds = 0;
            while (!ui_key_input_ended() && rounds < 500) {
                XLF_set_exit_system(0);
                ui0000(UI_K_INTER, XLF_ask_main_menu(), nullptr);
                ++rounds;
            }
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(ui_key_input_ended(), 1) << term << " run " << run;
        }
        ui0009();
        testing::internal::GetCapturedStderr();
        started = false;
    }
}

} // namespace
