// The console dialogue in a real terminal: the small console program runs in a tmux pane with
// the translator's compiled menu file; keys are typed into the pane as a user would type them.
// Every wait is bounded, and the tmux server of the test is its own and is ended with it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "frame_actions.h"
#include "frame_fixture.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

std::string quote(const std::string &s)
{
    char *q = ui_shell_quote(s.c_str());
    std::string out = q;
    std::free(q);
    return out;
}

std::string run(const std::string &command)
{
    return zqtest::command_output(command + " 2>/dev/null");
}

class Terminal : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (std::system("command -v tmux >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed";
        static int count = 0;
        socket = "xlf_frame_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    }
    void TearDown() override
    {
        if (!socket.empty()) {
            std::string path = run(tmux("display-message -p '#{socket_path}'"));
            run(tmux("kill-server"));
            while (!path.empty() && path.back() == '\n') path.pop_back();
            if (!path.empty()) fs::remove(path);
        }
        FrameTest::TearDown();
    }
    std::string tmux(const std::string &args) const
    {
        return "tmux -L " + socket + " -f /dev/null " + args;
    }
    void keys(const std::string &args) { run(tmux("send-keys -t demo " + args)); }
    std::string screen() { return run(tmux("capture-pane -p -S -200 -t demo")); }
    // Waits (at most ten seconds) until the pane shows text; gives what it shows.
    std::string wait_for(const std::string &text)
    {
        std::string s;
        for (int i = 0; i < 200; ++i) {
            s = screen();
            if (s.find(text) != std::string::npos) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the terminal never showed \"" << text << "\":\n" << s;
        return s;
    }
    // The number a menu shows before a label ("4. Label : ..."), as text; "" when not shown.
    static std::string number_of(const std::string &shown, const std::string &label)
    {
        size_t at = shown.rfind(". " + label + " :");
        if (at == std::string::npos) return "";
        size_t start = shown.find_last_not_of("0123456789", at - 1);
        start = start == std::string::npos ? 0 : start + 1;
        return shown.substr(start, at - start);
    }
    std::string socket;
};

TEST_F(Terminal, ShowsTheMainMenuEditsAFieldAndLeaves)
{
    std::string home = home_dir();
    std::string command = "cd " + quote(dir.string()) + " && TERM=xterm-256color " +
                          quote(FRAME_DEMO) + " " + quote(home + "step203zq.bin") + " " +
                          quote(home) + " out.def " + quote(home + "step203zq.def") +
                          "; echo \"demo status $?\"; stty -a > stty.txt; sleep 30";
    ASSERT_EQ(std::system(tmux("new-session -d -s demo -x 120 -y 50 " + quote(command)).c_str()),
              0);

    std::string s = wait_for("Select by number");
    EXPECT_NE(s.find("STEP AP203 translator"), std::string::npos) << s;
    EXPECT_NE(s.find("1. Direction : STEP AP203 to ZQ part"), std::string::npos) << s;
    std::string settings = number_of(s, "Run settings");
    std::string exit = number_of(s, "Exit");
    ASSERT_FALSE(settings.empty()) << s;
    ASSERT_EQ(exit.size(), 1u) << s;

    // Into the run settings, the pre-STEP file: type a name and complete it.
    keys(settings + " Enter");
    s = wait_for("Mode, data, log and option files");
    std::string pre_step = number_of(s, "Pre-STEP file (product structure)");
    ASSERT_FALSE(pre_step.empty()) << s;
    keys(pre_step + " Enter");
    wait_for("Pre-STEP file (product structure)  ");
    keys("-l pre.stp");
    keys("Enter");
    wait_for(":pre.stp\n Select by number");
    // Ctrl-E leaves the sub-menu; the keypad key of the exit's number (the start put the keypad
    // into its application mode) chooses the exit field directly.
    keys("C-e");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keys("KP" + exit);
    s = wait_for("demo status 0");
    EXPECT_NE(s.find("demo done"), std::string::npos) << s;

    std::string saved = read_file("out.def");
    EXPECT_NE(saved.find("PRE_STEP_FILE = pre.stp\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("LOG_FILE = step203zq.log\n"), std::string::npos) << saved;
    // The terminal is given back in its line mode with echo.
    for (int i = 0; i < 100 && read_file("stty.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string modes = read_file("stty.txt");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
}

// In batch mode the console start reads the definition file and the program ends without a key,
// even with a terminal at hand.
TEST_F(Terminal, BatchStartWaitsForNoKey)
{
    write_file((dir / "run.def").string(), "PRE_STEP_FILE = from the file\n");
    std::string home = home_dir();
    std::string command = "cd " + quote(dir.string()) + " && " + quote(FRAME_DEMO) + " --batch " +
                          quote(home + "step203zq.bin") + " " + quote(home) +
                          " out.def run.def; echo \"demo status $?\"; sleep 30";
    ASSERT_EQ(std::system(tmux("new-session -d -s demo -x 120 -y 50 " + quote(command)).c_str()),
              0);
    std::string s = wait_for("demo status 0");
    EXPECT_EQ(s.find("Select by number"), std::string::npos) << s;
    EXPECT_NE(read_file("out.def").find("PRE_STEP_FILE = from the file\n"), std::string::npos)
        << read_file("out.def");
}

// The file-selection and layer actions on line: an empty filter finds the directory's STEP files
// and their part names, an export output is renamed through the menu-call editor, and layer
// changes are merged into the export layer mask.
TEST_F(Terminal, FileSelectionRenameAndLayerEditsOnLine)
{
    for (const char *name : {"a.stp", "b.stp", "part7.prt"}) write_file((dir / name).string(), "x");
    std::string home = home_dir();
    std::string command = "cd " + quote(dir.string()) + " && TERM=xterm-256color " +
                          quote(FRAME_DEMO) + " " + quote(home + "step203zq.bin") + " " +
                          quote(home) + " out.def " + quote(home + "step203zq.def") +
                          "; echo \"demo status $?\"; sleep 30";
    ASSERT_EQ(std::system(tmux("new-session -d -s demo -x 160 -y 50 " + quote(command)).c_str()),
              0);
    const std::string d = fs::canonical(dir).string();
    // Chooses the field of that label in the menu on screen and waits for what it leads to.
    auto choose = [&](const std::string &shown, const std::string &label, const std::string &then) {
        std::string n = number_of(shown, label);
        EXPECT_FALSE(n.empty()) << label << "\n" << shown;
        keys(n + " Enter");
        return wait_for(then);
    };
    auto type_line = [&](const std::string &text, const std::string &then) {
        keys("-l " + quote(text));
        keys("Enter");
        return wait_for(then);
    };

    std::string s = wait_for("Select by number");
    s = choose(s, "Files to import (STEP)", "STEP files and the parts they become");
    s = wait_for("Output names : a.prt,b.prt");
    EXPECT_NE(s.find("File filter : " + d + "/*.stp"), std::string::npos) << s;
    EXPECT_NE(s.find("Input files : " + d + "/a.stp," + d + "/b.stp"), std::string::npos) << s;
    keys("C-e");
    s = wait_for("6. Exit");
    s = choose(s, "Direction", "(K2) ZQ part to STEP AP203");
    keys("2 Enter");
    s = wait_for("Direction : ZQ part to STEP AP203");
    s = choose(s, "Parts to export (ZQ)", "Output names : part7.stp");

    // Renaming the output: a name without extension, then a part-file name.
    s = choose(s, "Output names", " (1-1):");
    keys("1 Enter");
    wait_for("New output name  part7.stp  :");
    s = type_line("newname", "       newname.stp");
    keys("1 Enter");
    wait_for("New output name  newname.stp  :");
    type_line("part7.prt", "Output:\n       part7.stp");
    keys("C-e");
    s = wait_for("ZQ parts and the STEP files they become");
    keys("C-e");
    s = wait_for("Direction : ZQ part to STEP AP203\n");

    // Layer edits of the part reading filters; each edit shows the menu again with the new mask.
    auto edit_layers = [&](const std::string &label, const std::string &text,
                           const std::string &mask) {
        std::string shown = choose(s, label, label + "  ");
        keys("-l " + quote(text));
        keys("Enter");
        std::string echo = ":" + text + "\n";
        for (int i = 0; i < 200; ++i) {
            shown = screen();
            size_t at = shown.rfind(echo);
            if (at != std::string::npos &&
                shown.find("Layers to export : " + mask + "\n", at) != std::string::npos)
                return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << label << " " << text << " did not give the mask " << mask << ":\n"
                      << shown;
        return shown;
    };
    s = choose(s, "Export options", "How ZQ parts are written as STEP files");
    s = choose(s, "Part reading filters", "Objects of the part that are exported");
    s = choose(s, "Layers to export", "Layers to export  1-256  :");
    s = type_line("1-4", ":1-4\n");
    s = edit_layers("Add layers", "5-9", "1-9");
    s = edit_layers("Add layers", "*", "1-256");
    s = edit_layers("Remove layers", "10-256", "1-9");
    // Back to the main menu: the last menu shown is the one whose last field is the exit.
    std::string exit;
    for (int i = 0; i < 4 && exit.empty(); ++i) {
        keys("C-e");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::string shown = screen();
        size_t select = shown.rfind("Select by number"), last = shown.rfind(". Exit :");
        if (last != std::string::npos && select > last && select - last < 40)
            exit = number_of(shown, "Exit");
    }
    ASSERT_EQ(exit.size(), 1u) << screen();
    keys("KP" + exit);
    s = wait_for("demo status 0");
    std::string saved = read_file("out.def");
    EXPECT_NE(saved.find("ZQI_LAYER_MASK = 1-9\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ZQI_LAYERE_MASK = \n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("FILE_FILTER = " + d + "/*.prt\n"), std::string::npos) << saved;
}

} // namespace
