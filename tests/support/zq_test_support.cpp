/*
 * Builds the state a translator test runs in: store, menu, then log, released in reverse order.
 * Messages go to a temporary file that is read back from the last position.
 */
#include "zq_test_support.h"

#include "wfi.h"
#include "xlfui_menu.h"

namespace zqtest {

int load_menu() { return ui9130(ZQ_BINARY_DIR "/home/step203zq.bin"); }

void free_menu()
{
    ui_menu *m = XLF_ask_main_menu();
    if (m) ui9999(&m);
    uifreemema();
}

void set_option(const char *keyword, const char *text)
{
    int position = 0;
    ASSERT_EQ(xlfui_setField_text(keyword, text, &position), 0) << keyword;
}

void MessageLog::attach()
{
    // Attaching again discards the earlier file with its unread messages.
    detach();
    file_ = tmpfile();
    ASSERT_NE(nullptr, file_);
    XLF_set_log_dsp(&window_, 0, ui_subwindow{0, 0, 0});
    XLF_set_log_file(file_);
    pos_ = 0;
}

void MessageLog::detach()
{
    if (!file_) return;
    // The log lets go of the window and file before the file is closed.
    XLF_set_log_dsp(nullptr, 0, ui_subwindow{0, 0, 0});
    XLF_set_log_file(nullptr);
    fclose(file_);
    file_ = nullptr;
    pos_ = 0;
}

std::string MessageLog::take()
{
    if (!file_) return "";
    std::string s = text_from(file_, pos_);
    pos_ = ftell(file_);
    return s;
}

void SessionTest::SetUp()
{
    ASSERT_EQ(wfi000(), 0);
    ASSERT_EQ(load_menu(), 0);
    log_.attach();
}

void SessionTest::TearDown()
{
    log_.detach();
    free_menu();
    wfi001();
}

} // namespace zqtest
