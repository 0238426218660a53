// The seven main-menu actions (save and recall definition files, log and display masks, log
// switch, translate, exit), the detached batch run, time stamps and the abrupt exit.
#include "frame_actions.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "frame_console.h"
#include "frame_settings.h"
#include "ui_clocale.h"
#include "winsys/winsys.h"
#include "xlf_paths.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"

// As a weak symbol its address is null when nothing linked in defines it, which is why
// xlf_abrupt_exit tests it before the call.
extern "C" int wfi001(void) __attribute__((weak));

namespace {

char *remembered_log = nullptr;

// Copies a stamp text into a caller's buffer of 16 characters.
void copy16(char *dst, const char *src)
{
    // A longer text is cut to 15 characters, which leaves room for the terminator in the caller's
    // 16.
    size_t n = std::strlen(src);
    if (n > 15) n = 15;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

const char *const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The string field of the main menu, or NULL when there is none of that keyword and type.
ui_string_value *string_field(const char *keyword)
{
    ui_field *f = xlfui_findField(XLF_ask_main_menu(), keyword);
    if (f == nullptr || f->type != UI_FIELD_STRING || f->value == nullptr) return nullptr;
    return static_cast<ui_string_value *>(f->value);
}

// Works in place and takes out inner blanks too, so "my file.def" becomes "myfile.def". Tabs are
// kept.
void remove_blanks(char *text)
{
    if (text == nullptr) return;
    char *out = text;
    for (char *p = text; *p != '\0'; ++p)
        if (*p != ' ') *out++ = *p;
    *out = '\0';
}

// The mask from the chosen indices of a severity select field, into a window's mask.
void mask_from_select(const char *keyword, int window_id)
{
    int type = 0;
    void *value = nullptr;
    if (ui0499(XLF_ask_main_menu(), keyword, &type, &value) != 0 || type != UI_FIELD_SELECT ||
        value == nullptr)
        return;
    auto *sv = static_cast<ui_select_value *>(value);
    if (sv->chosen == nullptr) return;
    ui_window *w = XLF_ask_ui_window(window_id);
    if (w == nullptr) return;
    int mask = 0;
    ui9060(&mask, sv->chosen);
    w->mask = mask;
}

int read_definition(const char *path, int report)
{
    return ui5040(ui_def_list_holder(), path, report);
}

void start_detached(const char *command_file)
{
    // Empties the output buffers before the fork, so that the child processes do not carry copies
    // of unwritten text.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        // The intermediate process starts a new session and leaves at once, so that the run is
        // adopted by init and never waited for here; the run has no console.
        setsid();
        pid_t run = fork();
        if (run == 0) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                // If a standard stream was closed, open may itself return 0, 1 or 2; closing that
                // would take away the stream just set up.
                if (null > STDERR_FILENO) close(null);
            }
            execl("/bin/sh", "sh", command_file, static_cast<char *>(nullptr));
            _exit(127);
        }
        _exit(run < 0 ? 1 : 0);
    }
    int status = 0;
    // Waits only for the intermediate process, which ends at once, so that it does not remain as a
    // zombie. A wait broken by a signal is repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

} // namespace

extern "C" {

// Inside single quotes the shell takes each character literally except the quote itself, which is
// written by closing, escaping and reopening: it's becomes 'it'\''s'. Null gives an empty word.
// The caller frees the result.
char *ui_shell_quote(const char *text)
{
    std::string q = "'";
    for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\'')
            q += "'\\''";
        else
            q += *p;
    }
    q += "'";
    return ui_strdup(q.c_str());
}

int mm1010(int key, void *)
{
    if (key == UI_K_INIT || key == UI_K_REJ) return key;
    ui_string_value *sv = string_field("SAVE_DEF_FILE");
    if (sv == nullptr || sv->text == nullptr) return key;
    remove_blanks(sv->text);
    if (sv->text[0] == '\0') return key;
    ui_def_pair ***holder = ui_def_list_holder();
    // The holder is passed by address, so the call can replace the list; *holder is therefore read
    // only afterwards.
    ui5030(holder, XLF_ask_main_menu());
    ui5100(*holder, sv->text);
    return key;
}

// Tries up to two places for the file and reports a failure only on the last try. A bare name is
// tried as typed, then in the default directory: with /defs, x.def becomes /defs/x.def.
int mm1000(int key, void *)
{
    if (key == UI_K_INIT || key == UI_K_REJ) return key;
    ui_string_value *sv = string_field("RECALL_DEF_FILE");
    if (sv == nullptr || sv->text == nullptr) return key;
    remove_blanks(sv->text);
    if (sv->text[0] == '\0') return key;
    std::string typed = sv->text;
    const char *home = XLF_ask_default_dir();
    std::string home_text = home != nullptr ? home : "";
    int r;
    const char *leaf = xlf_path_leaf(typed.c_str());
    if (leaf != typed.c_str()) {
        // A path outside the default directory is read just as typed. One that contains that
        // directory is first tried by its leaf alone, then in full.
        if (home_text.empty() || typed.find(home_text) == std::string::npos) {
            r = read_definition(typed.c_str(), 1);
        } else {
            r = read_definition(leaf, 0);
            if (r != 0) r = read_definition(typed.c_str(), 1);
        }
    } else {
        r = read_definition(typed.c_str(), 0);
        if (r != 0) {
            std::string in_home = home_text;
            if (!in_home.empty() && in_home.back() != '/' && in_home.back() != '\\') in_home += '/';
            r = read_definition((in_home + typed).c_str(), 1);
        }
    }
    if (r == 0) ui5050(ui_def_list_holder(), XLF_ask_main_menu());
    // The field keeps the name as typed, whatever the file set it to.
    if ((sv = string_field("RECALL_DEF_FILE")) != nullptr) {
        std::free(sv->text);
        sv->text = ui_strdup(typed.c_str());
    }
    return key;
}

// Has no early return for UI_K_INIT, unlike save and recall, so the selection the menu starts with
// takes effect as well.
int mm1040(int key, void *)
{
    mask_from_select("MSG_MASK", UI_WIN_LOG);
    return key;
}

int mm1050(int key, void *)
{
    mask_from_select("DSP_MASK", UI_WIN_MESSAGE);
    return key;
}

int mm_rename_log(int key, void *)
{
    char *path = nullptr;
    if (xlfui_getStringField_str("LOG_FILE", &path) != 0 || path == nullptr || *path == '\0')
        return key;
    // Opening the same name again would empty the log that is being written.
    if (remembered_log != nullptr && std::strcmp(remembered_log, path) == 0) return key;
    std::string target = path; // the field may change while messages run
    // At start the name is only remembered and no file is opened, so a later call with that name
    // changes nothing.
    if (key == UI_K_INIT) {
        std::free(remembered_log);
        remembered_log = ui_strdup(target.c_str());
        return key;
    }
    char *direction = ui0460(XLF_ask_main_menu(), "CHOOSE_DIRECTION");
    std::string dir = direction != nullptr ? direction : "";
    std::free(direction);
    if (dir.empty()) {
        const char *name = XLF_ask_ex_name();
        std::string n = name != nullptr ? name : "";
        if (n == "dxftozq")
            dir = "DXF to ZQ";
        else if (n == "zqtodxf")
            dir = "ZQ to DXF";
        else if (n == "cattozq")
            dir = "CATIA to ZQ";
        else if (n == "zqtocat")
            dir = "ZQ to CATIA";
    }
    xlfui_processMessage(XLF_MSG_LOG_CONTINUES, 0, target.c_str());
    // The new file is opened before the old one is closed, so after a failure the old log stays in
    // use. The name is not remembered then and can be tried again.
    FILE *f = std::fopen(target.c_str(), "w");
    if (f == nullptr) {
        xlfui_processMessage(XLF_MSG_LOG_NOT_OPENED, 0, target.c_str());
        return key;
    }
    if (FILE *old = XLF_ask_log_file()) std::fclose(old);
    XLF_set_log_file(f);
    if (ui_window *w = XLF_ask_ui_window(UI_WIN_LOG)) w->state = 1;
    std::fprintf(f, "%s\n", dir.c_str());
    std::fflush(f);
    std::free(remembered_log);
    remembered_log = ui_strdup(target.c_str());
    return key;
}

// The initial call only clears the flag. A real selection sets it and returns the key for leaving
// all menus; mm1020 does the same with the exit flag.
int mm1030(int key, void *)
{
    if (key == UI_K_INIT) {
        XLF_set_translate(0);
        return UI_K_MCMP;
    }
    XLF_set_translate(1);
    return UI_K_LEAVE_ALL;
}

int mm1020(int key, void *)
{
    if (key == UI_K_INIT) {
        XLF_set_exit_system(0);
        return UI_K_MCMP;
    }
    XLF_set_exit_system(1);
    return UI_K_LEAVE_ALL;
}

void ui_format_stamps(const struct tm *when, char *date, char *time, char *stamp)
{
    // Twelve-hour clock: hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
    int hour = when->tm_hour % 12;
    if (hour == 0) hour = 12;
    const char *half = when->tm_hour < 12 ? "AM" : "PM";
    int year = when->tm_year + 1900;
    // A month out of range falls back to January, which keeps the index inside kMonths.
    int month = when->tm_mon >= 0 && when->tm_mon < 12 ? when->tm_mon : 0;
    char buf[96];
    if (date != nullptr) {
        std::snprintf(buf, sizeof buf, "%d-%s-%d%02d", when->tm_mday, kMonths[month], year / 100,
                      year % 100);
        copy16(date, buf);
    }
    if (time != nullptr) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour, when->tm_min, when->tm_sec, half);
        copy16(time, buf);
    }
    if (stamp != nullptr) {
        // Six digits, an underscore, six digits and AM or PM make 15 characters, which just fills
        // the caller's 16 with the terminator.
        std::snprintf(buf, sizeof buf, "%02d%02d%02d_%02d%02d%02d%s", year % 100, month + 1,
                      when->tm_mday, hour, when->tm_min, when->tm_sec, half);
        copy16(stamp, buf);
    }
}

void get_stamp(char *date, char *time)
{
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    ui_format_stamps(&local, date, time, nullptr);
}

// The text is a new copy that the caller frees, as mm0500 does.
int ui9080(char **text)
{
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[16];
    ui_format_stamps(&local, nullptr, nullptr, stamp);
    if (text != nullptr) *text = ui_strdup(stamp);
    return 0;
}

// Saves the menu's options under a time stamp in the current directory, writes a shell script that
// runs this program on them, and starts it detached. Returns 1 when the script cannot be written;
// the outcome of the run itself is not known here.
int mm0500(ui_menu *menu)
{
    char *stamp = nullptr;
    ui9080(&stamp);
    std::string lower = stamp != nullptr ? stamp : "";
    std::string upper = lower;
    std::free(stamp);
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char cwd[257] = "";
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    if (n == 0 || n >= sizeof cwd) cwd[0] = '\0';
    std::string dir = cwd;
    dir += '/';
    // Only the stamp is lower-cased: the directory names a place on a case-sensitive system.
    std::string def = dir + lower + ".def";
    std::string cmd = dir + upper + ".cmd";

    xlfui_processMessage(XLF_MSG_SAVING_BATCH_OPTIONS, 0, def.c_str());
    ui_def_pair ***holder = ui_def_list_holder();
    ui5030(holder, menu);
    ui5100(*holder, def.c_str());

    xlfui_processMessage(XLF_MSG_WRITING_COMMAND_FILE, 0, cmd.c_str());
    FILE *f = std::fopen(cmd.c_str(), "w");
    if (f == nullptr) {
        xlfui_processMessage(XLF_MSG_COMMAND_FILE_NOT_CREATED, 1, cmd.c_str());
        return 1;
    }
    // Every path is one quoted shell word, so no character of a path can change the command.
    const char *program = XLFGetFullImage();
    char *qprog = ui_shell_quote(program != nullptr ? program : "");
    char *qdef = ui_shell_quote(def.c_str());
    std::fprintf(f, "#!/bin/sh\n");
    std::fprintf(f, "%s M=ONLINE D=%s\n", qprog, qdef);
    // The script deletes the options file after the run, whatever its result, while the script
    // itself stays.
    std::fprintf(f, "rm -f -- %s\n", qdef);
    std::free(qprog);
    std::free(qdef);
    // Buffered text may reach the disk only at the close, so a full disk can show up here first;
    // an incomplete script is not started.
    if (std::fclose(f) != 0) {
        xlfui_processMessage(XLF_MSG_COMMAND_FILE_NOT_CREATED, 1, cmd.c_str());
        return 1;
    }
    xlfui_processMessage(XLF_MSG_BATCH_STARTED, 0, cmd.c_str());
    // Comes after the close, so that the shell finds the whole script. The file is an argument to
    // sh and needs no execute permission.
    start_detached(cmd.c_str());
    return 0;
}

void xlf_abrupt_exit(const char *text)
{
    if (wfi001 != nullptr) wfi001();
    xlfui_processMessage(XLF_MSG_TRANSLATOR_STOPPED, 0, text != nullptr ? text : "");
    ui0009();
    // A run stopped by a fatal condition has not succeeded: its status says so.
    ExitProcess(1);
    // Ends the process even if the call above should return, without running exit handlers or
    // static destructors.
    std::_Exit(1);
}

} // extern "C"
