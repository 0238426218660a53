/*
 * Puts messages, menus and windows into the run frame's shared state for a test and takes the
 * windows out again. Menu text goes through parse and compile to bytes, which are then loaded from
 * memory. A Windows object registers its own members, so one should be live at a time: its
 * destructor clears whatever is registered.
 */
#include "ui_support.h"
#include "zq_test_dir.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace uitest {

void set_messages(const std::vector<Msg> &messages)
{
    uifreemema();
    // The extra zeroed slot ends the table with a null pointer, as does the one in each line
    // array: two messages take three slots, and a message without lines gets an array holding just
    // the null.
    ui_message **table = (ui_message **)calloc(messages.size() + 1, sizeof(ui_message *));
    for (size_t i = 0; i < messages.size(); ++i) {
        ui_message *m = (ui_message *)calloc(1, sizeof(ui_message));
        m->code = messages[i].code;
        m->flags = messages[i].flags;
        m->lines = (char **)calloc(messages[i].lines.size() + 1, sizeof(char *));
        for (size_t k = 0; k < messages[i].lines.size(); ++k)
            m->lines[k] = strdup(messages[i].lines[k].c_str());
        table[i] = m;
    }
    XLF_set_message_ptr(table);
}

std::vector<unsigned char> compile_source(const std::string &source)
{
    menuc::Source parsed;
    std::vector<std::string> errors;
    // A parse error fails the test without stopping it; compile still runs on what was parsed.
    bool ok = menuc::parse(source, "fixture", parsed, errors);
    std::string all;
    for (auto &e : errors) all += e + "\n";
    EXPECT_TRUE(ok) << all;
    return menuc::compile(parsed);
}

void load_source(const std::string &source)
{
    std::vector<unsigned char> bytes = compile_source(source);
    // ASSERT_EQ returns from this helper only, so the calling test carries on after a failed load.
    ASSERT_EQ(ui9130_buffer(bytes.data(), bytes.size(), "fixture"), 0);
}

Windows::Windows(int message_mask, int error_mask, int log_mask)
{
    message.mask = message_mask;
    error.mask = error_mask;
    log.mask = log_mask;
    log.state = 1;
    log_file = tmpfile();
    XLF_set_ui_window(UI_WIN_MESSAGE, &message);
    XLF_set_ui_window(UI_WIN_ERROR, &error);
    XLF_set_log_dsp(&log, 0, ui_subwindow{0, 0, 0});
    XLF_set_log_file(log_file);
}

Windows::~Windows() { no_windows(); }

std::string Windows::log_text() { return zqtest::text_from(log_file, 0); }

void no_windows()
{
    XLF_set_ui_window(UI_WIN_MESSAGE, nullptr);
    XLF_set_ui_window(UI_WIN_ERROR, nullptr);
    // Fetched before the setters below clear it, or the handle would be lost; null on a repeated
    // call, which then closes nothing.
    FILE *f = XLF_ask_log_file();
    XLF_set_log_dsp(nullptr, 0, ui_subwindow{0, 0, 0});
    XLF_set_log_file(nullptr);
    if (f) fclose(f);
}

std::string temp_dir()
{
    std::string d = zqtest::make_temp_dir("xlfui_test");
    return d.empty() ? std::string("/tmp") : d;
}

} // namespace uitest
