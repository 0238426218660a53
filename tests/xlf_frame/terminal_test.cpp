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

std::string quote(const std::string &s) {
    char *q = ui_shell_quote(s.c_str());
    std::string out = q;
    std::free(q);
    return out;
}

std::string run(const std::string &command) { return zqtest::command_output(command + " 2>/dev/null"); }

class Terminal : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        static int count = 0;
        socket = "xlf_frame_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    }
    void TearDown() override {
        if (!socket.empty()) {
            std::string path = run(tmux("display-message -p '#{socket_path}'"));
            run(tmux("kill-server"));
            while (!path.empty() && path.back() == '\n') path.pop_back();
            if (!path.empty()) fs::remove(path);
        }
        FrameTest::TearDown();
    }
    std::string tmux(const std::string &args) const { return "tmux -L " + socket + " -f /dev/null " + args; }
    void keys(const std::string &args) { run(tmux("send-keys -t demo " + args)); }
    std::string screen() { return run(tmux("capture-pane -p -S -200 -t demo")); }
    // Waits (at most ten seconds) until the pane shows text; gives what it shows.
    std::string wait_for(const std::string &text) {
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
    static std::string number_of(const std::string &shown, const std::string &label) {
        size_t at = shown.rfind(". " + label + " :");
        if (at == std::string::npos) return "";
        size_t start = shown.find_last_not_of("0123456789", at - 1);
        start = start == std::string::npos ? 0 : start + 1;
        return shown.substr(start, at - start);
    }
    std::string socket;
};

TEST_F(Terminal, ShowsTheMainMenuEditsAFieldAndLeaves) {
    std::string home = home_dir();
    std::string command = "cd " + quote(dir.string()) + " && TERM=xterm-256color " + quote(FRAME_DEMO) + " " +
                          quote(home + "step203zq.bin") + " " + quote(home) + " out.def " +
                          quote(home + "step203zq.def") + "; echo \"demo status $?\"; stty -a > stty.txt; sleep 30";
    ASSERT_EQ(std::system(tmux("new-session -d -s demo -x 120 -y 50 " + quote(command)).c_str()), 0);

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
TEST_F(Terminal, BatchStartWaitsForNoKey) {
    write_file((dir / "run.def").string(), "PRE_STEP_FILE = from the file\n");
    std::string home = home_dir();
    std::string command = "cd " + quote(dir.string()) + " && " + quote(FRAME_DEMO) + " --batch " +
                          quote(home + "step203zq.bin") + " " + quote(home) + " out.def run.def; echo \"demo status $?\"; sleep 30";
    ASSERT_EQ(std::system(tmux("new-session -d -s demo -x 120 -y 50 " + quote(command)).c_str()), 0);
    std::string s = wait_for("demo status 0");
    EXPECT_EQ(s.find("Select by number"), std::string::npos) << s;
    EXPECT_NE(read_file("out.def").find("PRE_STEP_FILE = from the file\n"), std::string::npos) << read_file("out.def");
}

}  // namespace
