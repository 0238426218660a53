// The console and file-search layer: key events from typed bytes, modes, no input without a
// terminal, wildcard search of a directory.
#include "winsys/winsys.h"
#include "zq_test_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An ascii of 0 means the character is left unchecked, as for arrows and function keys; vk and
// state are compared in every case.
struct KeyCase {
    const char *bytes;
    WORD vk;
    DWORD state; // Shift / Ctrl / Alt bits expected
    char ascii;
};

// The script outlives a single test, so an empty one is handed in after each, even when an ASSERT
// cut the body short. Otherwise unread bytes could become the next test's input.
class ConsoleScript : public ::testing::Test {
protected:
    void TearDown() override { WinsysConsoleScript(nullptr, 0); }
};

TEST_F(ConsoleScript, KeysBecomeKeyDownEvents)
{
    // Control bytes count from A, so 0x07 is expected as Ctrl+G. The 5 in "1;5C" is one plus 4 for
    // Ctrl. Two spellings of F4 must give the same key, VK_F1 + 3. A lone escape byte is the
    // Escape key, while escape followed by x is Alt+X. Byte 0x7f has to arrive as backspace with
    // character 8, not 127.
    const KeyCase cases[] = {
        {"a", 'A', 0, 'a'},
        {"A", 'A', SHIFT_PRESSED, 'A'},
        {"7", '7', 0, '7'},
        {"&", '7', SHIFT_PRESSED, '&'},
        {"?", VK_OEM_2, SHIFT_PRESSED, '?'},
        {",", VK_OEM_COMMA, 0, ','},
        {" ", VK_SPACE, 0, ' '},
        {"\r", VK_RETURN, 0, 13},
        {"\t", VK_TAB, 0, 9},
        {"\x7f", VK_BACK, 0, 8},
        {"\x01", 'A', LEFT_CTRL_PRESSED, 1},
        {"\x07", 'G', LEFT_CTRL_PRESSED, 7},
        {"\x1b[A", VK_UP, 0, 0},
        {"\x1b[D", VK_LEFT, 0, 0},
        {"\x1b[1;5C", VK_RIGHT, LEFT_CTRL_PRESSED, 0},
        {"\x1b[5~", VK_PRIOR, 0, 0},
        {"\x1b[6~", VK_NEXT, 0, 0},
        {"\x1b[2~", VK_INSERT, 0, 0},
        {"\x1b[3~", VK_DELETE, 0, 0},
        {"\x1b[4~", VK_END, 0, 0},
        {"\x1bOP", VK_F1, 0, 0},
        {"\x1bOS", VK_F1 + 3, 0, 0},
        {"\x1b[14~", VK_F1 + 3, 0, 0},
        {"\x1bOq", VK_NUMPAD0 + 1, 0, 0},
        {"\x1bOp", VK_NUMPAD0, 0, 0},
        {"\x1bOm", VK_SUBTRACT, 0, 0},
        {"\x1b", VK_ESCAPE, 0, 27},
        {"\x1bx", 'X', LEFT_ALT_PRESSED, 'x'},
    };
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    for (const KeyCase &c : cases) {
        std::string b(c.bytes);
        // The length is passed along, but b was built from a C string, so a case cannot hold a
        // zero byte.
        WinsysConsoleScript(b.data(), b.size());
        INPUT_RECORD r{};
        DWORD n = 0;
        ASSERT_TRUE(ReadConsoleInputA(in, &r, 1, &n)) << "bytes " << b;
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(r.EventType, KEY_EVENT);
        EXPECT_TRUE(r.Event.KeyEvent.bKeyDown);
        EXPECT_EQ(r.Event.KeyEvent.wVirtualKeyCode, c.vk) << "bytes " << b;
        EXPECT_EQ(r.Event.KeyEvent.dwControlKeyState, c.state) << "bytes " << b;
        if (c.ascii != 0) {
            EXPECT_EQ(r.Event.KeyEvent.uChar.AsciiChar, c.ascii) << "bytes " << b;
        }
        // One key was typed: the next read finds the end of the input.
        EXPECT_FALSE(ReadConsoleInputA(in, &r, 1, &n)) << "bytes " << b;
        EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    }
}

TEST_F(ConsoleScript, RawReadsOneByteLineModeReadsALine)
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const char typed[] = "ab\ncd";
    // The array has six bytes with its closing NUL; only the five typed ones are handed over.
    WinsysConsoleScript(typed, sizeof typed - 1);
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(in, &mode));
    EXPECT_EQ(mode, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    // Mode 0 drops line input, so the read returns the single byte "a" although the buffer has
    // room for 16. The old mode is kept in mode to be put back.
    ASSERT_TRUE(SetConsoleMode(in, 0));
    char buf[16];
    DWORD n = 0;
    ASSERT_TRUE(ReadConsoleA(in, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "a");
    // With line mode back, "b\ncd" is still waiting: the first read stops after the newline and
    // includes it, the second returns "cd" because the input ends there. Only the read after that
    // fails, with a count of 0.
    ASSERT_TRUE(SetConsoleMode(in, mode));
    ASSERT_TRUE(ReadConsoleA(in, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "b\n");
    ASSERT_TRUE(ReadConsoleA(in, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "cd");
    EXPECT_FALSE(ReadConsoleA(in, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
}

// With standard input that is not a terminal, nothing waits: every read fails at once.
TEST(ConsoleNoTerminal, ReadsFailAtOnceWithoutWaiting)
{
    // The body runs in a child process, so replacing standard input does not disturb the other
    // tests. Exit code 3 means the pipe could not be made, 1 that some call did not fail as
    // expected. n starts at 1 so that the check for 0 proves the failed read wrote it.
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::_Exit(3);
            dup2(fds[0], STDIN_FILENO); // a pipe whose writer stays open: a read would block
            HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
            DWORD mode = 0;
            char c;
            DWORD n = 1;
            INPUT_RECORD r;
            bool quiet = !GetConsoleMode(in, &mode) && !SetConsoleMode(in, 0) &&
                         !ReadConsoleA(in, &c, 1, &n, nullptr) && n == 0 &&
                         !ReadConsoleInputA(in, &r, 1, &n) && WinsysConsoleHasInput() == 0;
            std::_Exit(quiet ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FileSearch, WildcardMatchCases)
{
    // "*.*" also matches a name without a dot. A star may stand for nothing, as in "pt.prt", but a
    // question mark needs exactly one character, so "ac" fails.
    struct {
        const char *pattern;
        const char *name;
        int match;
    } const cases[] = {
        {"*.stp", "a.stp", 1},     {"*.stp", "A.STP", 1},     {"*.stp", "a.step", 0},
        {"*.stp", "a.stp.bak", 0}, {"a?c", "abc", 1},         {"a?c", "ac", 0},
        {"*", "anything", 1},      {"*.*", "noext", 1},       {"p*t*.prt", "part7.prt", 1},
        {"p*t*.prt", "pt.prt", 1}, {"p*t*.prt", "px.prt", 0}, {"exact.prt", "Exact.PRT", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WinsysWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(FileSearch, FindsMatchesInNameOrder)
{
    fs::path dir = zqtest::make_temp_dir("winsys_find");
    ASSERT_FALSE(dir.empty());
    // A directory with a matching name shows that the search returns directories as well as files.
    fs::create_directories(dir / "sub.stp");
    for (const char *n : {"b.stp", "a.STP", "c.prt", "d.stp"})
        std::fclose(std::fopen((dir / n).c_str(), "w"));
    {
        // Five bytes give d.stp a size to check; the other files stay empty.
        FILE *f = std::fopen((dir / "d.stp").c_str(), "w");
        std::fputs("12345", f);
        std::fclose(f);
    }
    std::vector<std::string> got;
    WIN32_FIND_DATAA fd;
    // Backslashes separate directories too.
    std::string pattern = dir.string() + "\\*.stp";
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FindFirstFileA has already filled fd with the first match, so the body runs before
    // FindNextFileA is asked.
    do {
        got.emplace_back(fd.cFileName);
        if (got.back() == "d.stp") {
            EXPECT_EQ(fd.nFileSizeLow, 5u);
        }
        if (got.back() == "sub.stp") {
            EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        }
    } while (FindNextFileA(h, &fd));
    // Read before FindClose, since a later call may replace the last error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    EXPECT_EQ(got, (std::vector<std::string>{"a.STP", "b.stp", "d.stp", "sub.stp"}));

    // No match in an existing directory and a missing directory give different errors.
    EXPECT_EQ(FindFirstFileA((dir.string() + "/*.igs").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir.string() + "/nodir/*.stp").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    zqtest::remove_temp_dir(dir.string());
}

TEST(FileSearch, CurrentDirectory)
{
    char buf[4096];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(buf, n), fs::current_path().string());
    char tiny[2];
    // On success the length excludes the NUL; a buffer too small yields the size needed with it,
    // so 4 becomes 5.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), n + 1);
}

} // namespace
