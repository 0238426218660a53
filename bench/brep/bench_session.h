// What the import benchmarks set up once per process: an empty neutral store, the translator's
// own menu file (options and message texts) and a log that goes nowhere.
#pragma once

#include <stdio.h>

#include "wfi.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace benchgen {

struct Session {
    // The log takes what a user's log usually takes: no trace and debug lines (with them, every
    // mapped instance writes and flushes a line).
    ui_window log_window{UI_WIN_LOG, UI_KIND_LOG, 1, 0x7fff & ~(UI_TRACE | UI_DEBUG)};
    FILE *log = nullptr;
    bool ok = false;
    explicit Session(const char *menu_file)
    {
        if (wfi000() != 0) return;
        if (ui9130(menu_file) != 0) return;
        log = fopen("/dev/null", "w");
        XLF_set_log_dsp(&log_window, 0, ui_subwindow{0, 0, 0});
        XLF_set_log_file(log);
        ok = true;
    }
};

// The process's session, made at the first call.
inline Session &session()
{
    static Session s(BENCH_MENU);
    return s;
}

} // namespace benchgen
