// Helpers of the run-frame tests: message tables and menus made in memory, captured output.
#pragma once

#include <string>
#include <vector>

#include "menuc.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"
#include "zq_test_text.h"

namespace uitest {

struct Msg {
    int code;
    int flags;
    std::vector<std::string> lines;
};

// Replace the message table with these messages.
void set_messages(const std::vector<Msg> &messages);

// Compile a menu source text (the tests' fixtures); fails the test on a source error.
std::vector<unsigned char> compile_source(const std::string &source);
// Compile and load a menu source: becomes the main menu and message table.
void load_source(const std::string &source);

// The windows routing looks at, made with the given masks (kind 4 console lines), and a log file
// open in a temporary file. Destroying the fixture removes them all.
struct Windows {
    ui_window message{UI_WIN_MESSAGE, UI_KIND_CONSOLE, 1, 0};
    ui_window error{UI_WIN_ERROR, UI_KIND_CONSOLE, 1, 0};
    ui_window log{UI_WIN_LOG, UI_KIND_LOG, 0, 0};
    FILE *log_file = nullptr;
    Windows(int message_mask, int error_mask, int log_mask);
    ~Windows();
    std::string log_text(); // all that was written to the log so far
};

// Remove every window and close the log (the state before the console start).
void no_windows();

// Runs fn with standard output and standard error captured.
struct Captured {
    std::string out, err;
};
template <typename F> Captured capture(F fn);

using zqtest::read_file;
std::string temp_dir();

} // namespace uitest

#include <gtest/gtest.h>

namespace uitest {
template <typename F> Captured capture(F fn)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    fflush(stdout);
    fflush(stderr);
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}
} // namespace uitest
