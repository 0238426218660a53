/*
 * Gives the console tests a known starting state and a way to build menus in memory. The add_
 * builders create a field through ui_menu_add_field and then fill the value record it carries, so
 * a test can hand the finished tree to set_menu. SetUp loads the compiled menu file first;
 * set_menu then swaps in the test's own tree before start_console runs on it. TearDown picks its
 * clean-up path by the started flag.
 */
#include "frame_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

#include "frame_settings.h"
#include "ui_clocale.h"
#include "winsys/winsys.h"
#include "xlfui_runstate.h"
#include "zq_test_dir.h"

namespace fs = std::filesystem;

namespace frame_test {

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string home_dir() { return std::string(ZQ_BINARY_DIR) + "/home/"; }

// The extra zeroed slot from calloc ends the list: {"On", "Off"} gives three slots, the last one
// null. An empty list still gives an array, holding just the null.
static char **make_list(std::initializer_list<const char *> texts)
{
    auto **list = static_cast<char **>(std::calloc(texts.size() + 1, sizeof(char *)));
    size_t i = 0;
    for (const char *t : texts) list[i++] = ui_strdup(t);
    return list;
}

ui_field *add_string(ui_menu *m, const char *label, const char *keyword, const char *text)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_STRING, label, keyword);
    static_cast<ui_string_value *>(f->value)->text = text != nullptr ? ui_strdup(text) : nullptr;
    return f;
}

ui_field *add_integer(ui_menu *m, const char *label, const char *keyword, int value, int min,
                      int max)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_INTEGER, label, keyword);
    auto *v = static_cast<ui_integer_value *>(f->value);
    *v = ui_integer_value{value, min, max};
    return f;
}

ui_field *add_real(ui_menu *m, const char *label, const char *keyword, double value, double min,
                   double max, double precision)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_REAL, label, keyword);
    auto *v = static_cast<ui_real_value *>(f->value);
    *v = ui_real_value{value, min, max, precision};
    return f;
}

ui_field *add_choose(ui_menu *m, const char *label, const char *keyword,
                     std::initializer_list<const char *> options, int chosen)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_CHOOSE, label, keyword);
    auto *v = static_cast<ui_choose_value *>(f->value);
    std::free(v->options);
    v->options = make_list(options);
    v->chosen = chosen;
    return f;
}

ui_field *add_select(ui_menu *m, const char *label, const char *keyword,
                     std::initializer_list<const char *> options, std::initializer_list<int> chosen,
                     int max)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_SELECT, label, keyword);
    auto *v = static_cast<ui_select_value *>(f->value);
    ui0455(&v->options);
    v->options = make_list(options);
    std::free(v->chosen);
    // One slot more than the choices holds the -1 that ends the list, since 0 is itself a valid
    // option index: {2, 0} is stored as 2, 0, -1.
    v->chosen = static_cast<int32_t *>(std::malloc((chosen.size() + 1) * sizeof(int32_t)));
    size_t i = 0;
    for (int c : chosen) v->chosen[i++] = c;
    v->chosen[i] = -1;
    v->max = max;
    return f;
}

ui_field *add_list(ui_menu *m, const char *label, const char *keyword,
                   std::initializer_list<const char *> entries)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_LIST, label, keyword);
    // A list without entries is a null pointer here, not an array with only its end mark.
    static_cast<ui_list_value *>(f->value)->entries =
        entries.size() > 0 ? make_list(entries) : nullptr;
    return f;
}

ui_field *add_submenu(ui_menu *m, const char *label, ui_menu *sub)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_SUBMENU, label, nullptr);
    // The pointer is stored without a copy, so sub must stay valid as long as the parent menu uses
    // it.
    static_cast<ui_submenu_value *>(f->value)->menu = sub;
    return f;
}

ui_field *add_action(ui_menu *m, const char *label, ui_action_fn action)
{
    ui_field *f = ui_menu_add_field(m, UI_FIELD_ACTION, label, nullptr);
    static_cast<ui_action_value *>(f->value)->action = action;
    return f;
}

const char *string_of(ui_menu *m, const char *keyword)
{
    ui_field *f = xlfui_findField(m, keyword);
    // The type is checked before the cast because value fits a different record for each field
    // type. The text returned still belongs to the field, so callers must not free it.
    if (f == nullptr || f->type != UI_FIELD_STRING) return nullptr;
    return static_cast<ui_string_value *>(f->value)->text;
}

void FrameTest::SetUp()
{
    // Standard input is no terminal during a test, even when the tests are started from one:
    // keys come from scripts, and a test without a script must see a console without input.
    saved_stdin = dup(STDIN_FILENO);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        close(null);
    }
    // Saved before the first assertion, because TearDown runs even when SetUp fails and needs a
    // directory to return to.
    old_cwd = fs::current_path();
    dir = zqtest::make_temp_dir("xlf_frame");
    ASSERT_FALSE(dir.empty());
    fs::current_path(dir);
    XLF_set_exit_system(0);
    XLF_set_translate(0);
    XLF_set_in_ui(0);
    XLF_set_process_mode(0);
    XLF_set_ex_name("step203zq");
    XLF_set_default_dir(home_dir().c_str());
    XLF_init_message_ptr();
    ASSERT_EQ(ui9130((home_dir() + "step203zq.bin").c_str()), 0)
        << "the compiled menu file is missing";
}

void FrameTest::set_menu(ui_menu *menu)
{
    ui_menu *old = XLF_ask_main_menu();
    // The old tree is freed here, so menu must not be the current main menu.
    if (old != nullptr) ui9999(&old);
    XLF_set_main_menu(menu);
}

int FrameTest::start_console(bool online, const char *term, const char *definition)
{
    if (term != nullptr)
        setenv("TERM", term, 1);
    else
        unsetenv("TERM");
    XLF_set_process_mode(online ? 1 : 0);
    // Set before the start is tried, so a start that fails is also shut down through ui0009.
    started = true;
    return ui0001(definition, home_dir().c_str());
}

void FrameTest::type_keys(const std::string &keys)
{
    WinsysConsoleScript(keys.data(), keys.size());
    ui_key_reset();
}

void FrameTest::TearDown()
{
    WinsysConsoleScript(nullptr, 0);
    if (started) {
        ui0009();
    } else {
        ui_menu *m = XLF_ask_main_menu();
        if (m != nullptr) ui9999(&m);
        // Cleared so that the next test's set-up does not meet a pointer to the freed tree.
        XLF_set_main_menu(nullptr);
        uifreemema();
        // Tests can fill this list through ui5040 without ever starting the console.
        ui_def_list_free(ui_def_list_holder());
    }
    XLF_set_process_mode(0);
    // Leaves the scratch directory before it is removed.
    fs::current_path(old_cwd);
    zqtest::remove_temp_dir(dir);
    if (saved_stdin >= 0) {
        dup2(saved_stdin, STDIN_FILENO);
        close(saved_stdin);
        saved_stdin = -1;
    }
}

} // namespace frame_test
