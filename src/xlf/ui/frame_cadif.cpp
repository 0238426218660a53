// Thin wrappers of the CAD interface's start and end, kernel journaling from the options, the
// progress counter of long walks, the JAMA-IS switch and two date routines.
#include "frame_cadif.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cadapi/qf.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace {

// Forwards a few calls to the CAD interface, chooses and cleans up the kernel journal, counts
// entities for percentage reports and converts dates. The progress record is shared:
// intializeEntitycountParameters must fill it before a walk, and printStatus then advances it once
// per call. The journal routines also form a pair, since delete_kaveltrin_journalfile rebuilds the
// companion name that set_kaveltrin_journaling announces.
struct Progress {
    int total;
    int count;
    int step;
    int next;
    int percent;
    int increment;
} progress = {0, 0, 0, 0, 0, 0};

int jama_mode = 0;

// Progress goes to the console only: the log window is marked closed while it is reported.
void report_progress(int percent)
{
    ui_window *log = XLF_ask_ui_window(UI_WIN_LOG);
    int state = log != nullptr ? log->state : 0;
    if (log != nullptr) log->state = 0;
    xlfui_processMessage(XLF_MSG_PERCENT_DONE, 0, percent);
    if (log != nullptr) log->state = state;
}

} // namespace

extern "C" {

int XLF_qf_initialize(void) { return QF_initialize(); }
int XLF_qf_terminate(void) { return QF_terminate(); }
int XLF_qf_set_program_name(const char *name) { return QF_MISC_set_program_name(name); }
int XLF_qf_get_fail_message(int code, char *message) { return QF_get_fail_message(code, message); }

// The menu field wins over the environment variable, of which only being non-empty counts. A field
// value other than exactly "Off" switches the journal on.
void set_kaveltrin_journaling(void)
{
    const char *wish = nullptr;
    char *chosen = nullptr;
    if (xlfui_getChooseField_str("KAVE_JOURNAL", &chosen) == 0 && chosen != nullptr) {
        wish = chosen;
    } else {
        const char *env = std::getenv("IGES_KAVELTRIN_JOURNAL");
        wish = (env != nullptr && *env != '\0') ? "On" : "Off";
    }
    if (std::strcmp(wish, "Off") == 0) {
        QF_KV_set_journal_state(0);
        return;
    }
    QF_KV_set_journal_state(1);
    int state = 0;
    char *name = nullptr;
    if (QF_KV_ask_journal_data(&state, &name) == 0 && name != nullptr) {
        std::string text = std::string(name) + "." + "jnl_txt";
        xlfui_processMessage(XLF_MSG_KERNEL_JOURNAL_TEXT, 0, text.c_str());
    }
}

void delete_kaveltrin_journalfile(void)
{
    int state = 0;
    char *name = nullptr;
    // State 0 means journaling is off; in any other state the text companion is left in place.
    if (QF_KV_ask_journal_data(&state, &name) != 0 || state != 0 || name == nullptr ||
        *name == '\0')
        return;
    std::string text = std::string(name) + "." + "jnl_txt";
    std::remove(text.c_str());
}

// With 250 entities the step is 25, so 10 percent comes at 25, 90 at 225 and 100 at 250. With
// 20000 the step is 200 and each report adds 1.
void intializeEntitycountParameters(int total)
{
    progress.total = total;
    if (total < 100) {
        progress.step = 1000; // never reached: only the final report comes
    } else if (total <= 10000) {
        progress.increment = 10;
        progress.step = total / 10;
    } else {
        progress.increment = 1;
        progress.step = total / 100;
    }
    progress.next = progress.step;
    progress.percent = progress.increment;
    progress.count = 0;
}

void printStatus(void)
{
    ++progress.count;
    if (progress.count == progress.total) {
        report_progress(100);
    } else if (progress.count == progress.next && progress.percent <= 100 - progress.increment) {
        report_progress(progress.percent);
        progress.next += progress.step;
        progress.percent += progress.increment;
    }
}

// Returns 0 when the field reads exactly "on". A failed lookup returns its own code and leaves the
// mode as it was.
int SetTransMode(void)
{
    char *text = nullptr;
    int r = xlfui_getChooseField_str("JAMA", &text);
    if (r != 0) return r;
    int cmp = std::strcmp(text != nullptr ? text : "", "on");
    if (cmp == 0) jama_mode = 1;
    return cmp;
}

int IsJamaMode(void) { return jama_mode == 1 ? 1 : 0; }

int C4xReadVersion(int *version)
{
    if (version != nullptr) *version = 0;
    return 0;
}

int C4xConvertDate(const char *date, const char *suffix, char *out)
{
    int first = 0, second = 0, year = 0;
    if (date == nullptr || std::sscanf(date, "%d/%d/%d", &first, &second, &year) != 3) return -1;
    if (year < 0 || year > 99) return -1;
    // Two-digit years split at 70: 70 becomes 1970, 69 becomes 2069.
    int full = year >= 70 ? 1900 + year : 2000 + year;
    char buf[20];
    int n = std::snprintf(buf, sizeof buf, "%d/%02d/%02d-%s", full, first, second,
                          suffix != nullptr ? suffix : "");
    // snprintf returns the uncut length, so a suffix that is too long is refused too. "3/7/26"
    // with "ABCDE" gives "2026/03/07-ABCDE", 16 characters; out needs 17 bytes for the ending
    // zero.
    if (n != 16) return -1;
    if (out != nullptr) std::memcpy(out, buf, 17);
    return 0;
}

} // extern "C"
