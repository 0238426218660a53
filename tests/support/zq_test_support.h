// Set-up shared by the translator's test suites: a fresh neutral store, the translator's
// compiled menu (message texts and option fields), and a log that collects the messages.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "xlfui_message.h"
#include "zq_test_text.h"

namespace zqtest {

// The translator's compiled menu from the build folder; 0 when loaded.
int load_menu();
// Frees the main menu and the message texts.
void free_menu();
// Sets a choose field of the menu by its option text.
void set_option(const char *keyword, const char *text);

// Routes the translator's log display and log file to a temporary file while attached.
class MessageLog {
public:
    MessageLog() = default;
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;
    ~MessageLog() { detach(); }

    void attach();
    void detach();
    // The messages logged since the last call.
    std::string take();

private:
    ui_window window_{UI_WIN_LOG, UI_KIND_LOG, 1, 0x7fff};
    FILE *file_ = nullptr;
    long pos_ = 0;
};

// A fresh neutral store, the menu and the message log for each test; the store is freed and
// the log detached after it.
class SessionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The messages logged since the last call.
    std::string log() { return log_.take(); }
    void set_option(const char *keyword, const char *text) { zqtest::set_option(keyword, text); }

    MessageLog log_;
};

} // namespace zqtest
