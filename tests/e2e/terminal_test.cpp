// An on-line run in a real terminal: the translator runs without arguments in a tmux pane of its
// own tmux server; keys are typed as a user types them: the main menu is shown, the file filter
// of the import files is edited, the menu's translate action translates the file found, and the
// exit action ends the run. Every wait is bounded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "program_runner.h"

using namespace e2e;

namespace {

std::string quote(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string shell(const std::string &command)
{
    return zqtest::command_output(command + " 2>/dev/null");
}

class Terminal : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed";
        work = make_temp_dir("tty");
        home = make_temp_dir("ttyhome") + "/";
        ASSERT_TRUE(exists(build_home() + "step203zq.bin"));
        std::filesystem::copy_file(build_home() + "step203zq.bin", home + "step203zq.bin");
        // The seed parts that new CAD parts are made from.
        for (const char *seed : {"nullqv20_mm.prt", "nullqv20_in.prt"})
            if (exists(build_home() + seed))
                std::filesystem::copy_file(build_home() + seed, home + seed);
        write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
        std::filesystem::copy_file(std::string(ZQ_SOURCE_DIR) + "/examples/bracket_assembly.stp",
                                   work + "/bracket.stp");
        std::filesystem::copy_file(std::string(ZQ_SOURCE_DIR) + "/examples/bracket_assembly.stp",
                                   work + "/other.stp");
        socket = "step203zq_e2e_" + std::to_string(getpid());
    }
    void TearDown() override
    {
        if (!socket.empty()) shell(tmux("kill-server"));
        remove_tree(work);
        remove_tree(home);
    }
    std::string tmux(const std::string &args) const
    {
        return "tmux -L " + socket + " -f /dev/null " + args;
    }
    void keys(const std::string &args) { shell(tmux("send-keys -t run " + args)); }
    std::string screen() { return shell(tmux("capture-pane -p -J -S -400 -t run")); }
    // Waits (at most a minute, for a loaded machine) until the pane shows text at least count
    // times; gives what it shows.
    std::string wait_for(const std::string &text, int count = 1)
    {
        std::string s;
        for (int i = 0; i < 1200; ++i) {
            s = screen();
            if (occurrences(s, text) >= count) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the terminal never showed \"" << text << "\" " << count << " times:\n"
                      << s;
        return s;
    }
    static int occurrences(const std::string &s, const std::string &text)
    {
        int n = 0;
        for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + text.size()))
            ++n;
        return n;
    }

    std::string work, home, socket;
};

TEST_F(Terminal, OnLineRunShowsTheMenuEditsAFieldTranslatesAndExits)
{
    std::string command = "cd " + quote(work) +
                          " && TERM=xterm-256color STEP203ZQ_DIR=" + quote(home) + " " +
                          quote(program_path()) + "; echo \"run status $?\"; sleep 60";
    ASSERT_EQ(std::system(tmux("new-session -d -s run -x 160 -y 60 " + quote(command)).c_str()), 0);

    std::string s = wait_for("Select by number");
    EXPECT_NE(s.find("STEP AP203 translator"), std::string::npos) << s;
    EXPECT_NE(s.find("1. Direction : STEP AP203 to ZQ part"), std::string::npos) << s;
    EXPECT_NE(s.find("5. Translate"), std::string::npos) << s;
    EXPECT_NE(s.find("6. Exit"), std::string::npos) << s;
    // The import direction shows the import sub-menus only.
    EXPECT_EQ(s.find("Parts to export"), std::string::npos) << s;

    // The file filter starts as the current directory's STEP files: both files are found.
    keys("3 Enter");
    s = wait_for("STEP files and the parts they become");
    EXPECT_NE(s.find("1. File filter : " + work + "/*.stp"), std::string::npos) << s;
    EXPECT_NE(s.find("3. Output names : bracket.prt,other.prt"), std::string::npos) << s;
    // Field 1: a filter that finds one of them; the sub-menu shown again holds the new value.
    keys("1 Enter");
    wait_for(" File filter  " + work + "/*.stp  :"); // the field's prompt with its value
    keys("-l " + quote(work + "/b*.stp"));
    keys("Enter");
    wait_for("Select by number", 3);
    keys("C-e");
    wait_for("Select by number", 4);
    keys("3 Enter");
    s = wait_for("1. File filter : " + work + "/b*.stp");
    std::string shown = s.substr(s.rfind("1. File filter : "));
    EXPECT_NE(shown.find("2. Input files : " + work + "/bracket.stp"), std::string::npos) << shown;
    EXPECT_NE(shown.find("3. Output names : bracket.prt "), std::string::npos) << shown;

    // Back to the main menu and its translate action: the one file found is translated.
    keys("C-e");
    wait_for("Select by number", 6);
    keys("5 Enter");
    s = wait_for("Translation finished:");
    EXPECT_NE(s.find("Input: " + work + "/bracket.stp"), std::string::npos) << s;
    EXPECT_EQ(s.find("Input: " + work + "/other.stp"), std::string::npos) << s;
    bool made = exists(work + "/bracket.prt");
    EXPECT_TRUE(made || s.find("This input cannot be translated yet:") != std::string::npos) << s;

    // The menu comes back; its exit action ends the run.
    wait_for("Select by number", 7);
    keys("6 Enter");
    s = wait_for("run status 0");
}

} // namespace
