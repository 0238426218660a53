// Shared set-up of the run-frame tests: a scratch directory, the product's message table,
// menus built in memory, and a started console.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "frame_console.h"
#include "xlfui_menu.h"
#include "zq_test_text.h"

namespace frame_test {

using zqtest::read_file;
void write_file(const std::string &path, const std::string &text);
std::string home_dir();

// Menu builders: each adds a field to the menu and gives it back.
ui_field *add_string(ui_menu *m, const char *label, const char *keyword, const char *text);
ui_field *add_integer(ui_menu *m, const char *label, const char *keyword, int value, int min,
                      int max);
ui_field *add_real(ui_menu *m, const char *label, const char *keyword, double value, double min,
                   double max, double precision);
ui_field *add_choose(ui_menu *m, const char *label, const char *keyword,
                     std::initializer_list<const char *> options, int chosen = 0);
ui_field *add_select(ui_menu *m, const char *label, const char *keyword,
                     std::initializer_list<const char *> options, std::initializer_list<int> chosen,
                     int max = 0);
ui_field *add_list(ui_menu *m, const char *label, const char *keyword,
                   std::initializer_list<const char *> entries);
ui_field *add_submenu(ui_menu *m, const char *label, ui_menu *sub);
ui_field *add_action(ui_menu *m, const char *label, ui_action_fn action);
const char *string_of(ui_menu *m, const char *keyword);

// A test in its own scratch directory with the product's messages loaded; the main menu is the
// test's own once set_menu is called. The console is shut down afterwards.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes menu the main menu (the menu file's own tree is freed).
    void set_menu(ui_menu *menu);
    // Starts the console: on line with a TERM value, or in batch; keys come from script.
    int start_console(bool online, const char *term = "dumb", const char *definition = nullptr);
    void type_keys(const std::string &keys);

    std::filesystem::path dir;
    std::filesystem::path old_cwd;
    bool started = false;
    int saved_stdin = -1;
};

} // namespace frame_test
