// What the STEP toolkit says while a file is read, told through the translator's numbered
// messages so that it reaches the log and the console: one message per kind with its count,
// then the first few messages of that kind with their line and instance id. The input itself is
// checked first, so that a folder, a device, an empty or unreadable file gets a plain reason.
#include "run_read_report.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "step_msg_codes.h"
#include "stepkit/stepkit.h"
#include "xlfui_message.h"

namespace {

// Messages of each kind shown after its count line.
constexpr size_t kShownPerKind = 3;
// The translator's message for each kind of toolkit message; a kind not in the table goes to
// STEP_MSG_READER_OTHER with its number.
struct KindMessage {
    int code, message;
};
constexpr KindMessage kKindMessages[] = {
    {stepkit::kMsgCannotOpen, STEP_MSG_READER_CANNOT_OPEN},
    {stepkit::kMsgNotExchange, STEP_MSG_READER_NOT_STEP},
    {stepkit::kMsgSyntax, STEP_MSG_READER_SYNTAX},
    {stepkit::kMsgUnterminated, STEP_MSG_READER_UNTERMINATED},
    {stepkit::kMsgDuplicateId, STEP_MSG_READER_DUPLICATE_ID},
    {stepkit::kMsgDanglingRef, STEP_MSG_READER_DANGLING_REFERENCE},
    {stepkit::kMsgAttrCount, STEP_MSG_READER_ATTRIBUTE_COUNT},
    {stepkit::kMsgUnknownEntity, STEP_MSG_READER_UNKNOWN_ENTITY},
    {stepkit::kMsgNumber, STEP_MSG_READER_NUMBER},
    {stepkit::kMsgNesting, STEP_MSG_READER_NESTING},
    {stepkit::kMsgHeader, STEP_MSG_READER_HEADER},
    {stepkit::kMsgSchema, STEP_MSG_READER_SCHEMA},
    {stepkit::kMsgTruncated, STEP_MSG_READER_TRUNCATED},
    {stepkit::kMsgComplex, STEP_MSG_READER_COMPLEX},
};

int kind_message(int code)
{
    for (const KindMessage &k : kKindMessages)
        if (k.code == code) return k.message;
    return 0;
}

struct Kind {
    int code = 0;
    bool error = false;
    int count = 0;
    std::vector<std::string> shown;
};

struct Gathered {
    std::vector<Kind> kinds; // in the order first met
    std::string refusal;     // the text of the first "cannot be opened" or "not STEP" message
};
Gathered gathered;

Kind &kind_of(int code)
{
    for (Kind &k : gathered.kinds)
        if (k.code == code) return k;
    gathered.kinds.push_back(Kind{});
    gathered.kinds.back().code = code;
    return gathered.kinds.back();
}

void take(const stepkit::Message &m, void *)
{
    Kind &k = kind_of(m.code);
    ++k.count;
    if (m.severity == stepkit::Severity::Error) k.error = true;
    if (k.shown.size() < kShownPerKind) {
        char where[64] = "";
        if (m.line && m.id)
            snprintf(where, sizeof where, "line %u, #%u: ", m.line, m.id);
        else if (m.line)
            snprintf(where, sizeof where, "line %u: ", m.line);
        else if (m.id)
            snprintf(where, sizeof where, "#%u: ", m.id);
        k.shown.push_back(std::string(where) + m.text);
    }
    if (gathered.refusal.empty() && m.code == stepkit::kMsgCannotOpen)
        gathered.refusal = std::string(m.file) + " cannot be read: " + m.text + ".";
    if (gathered.refusal.empty() && m.code == stepkit::kMsgNotExchange)
        gathered.refusal =
            std::string(m.file) + " is not a STEP file (it does not begin with ISO-10303-21;).";
}

bool has_directory(const char *path) { return strpbrk(path, "/\\") != nullptr; }

} // namespace

std::string step_input_refusal(const char *path)
{
    struct stat st;
    std::string name(path);
    if (stat(path, &st) != 0) {
        if (errno == ENOENT && !has_directory(path)) return "";
        return name + (errno == ENOENT ? " does not exist."
                                       : " cannot be read: " + std::string(strerror(errno)) + ".");
    }
    if (S_ISDIR(st.st_mode)) return name + " is a folder, not a file.";
    if (!S_ISREG(st.st_mode)) return name + " is not a regular file.";
    int fd = open(path, O_RDONLY);
    if (fd < 0) return name + " cannot be read: " + strerror(errno) + ".";
    close(fd);
    if (st.st_size == 0) return name + " is empty.";
    return "";
}

void step_read_report_begin(void)
{
    gathered = Gathered{};
    stepkit::set_message_handler(take, nullptr);
}

std::string step_read_report_end(bool report)
{
    stepkit::set_message_handler(nullptr, nullptr);
    if (report) {
        for (const Kind &k : gathered.kinds) {
            if (int message = kind_message(k.code))
                xlfui_processMessage(message, 0, k.count);
            else
                xlfui_processMessage(STEP_MSG_READER_OTHER, 0, k.count, k.code);
            for (const std::string &line : k.shown)
                xlfui_processMessage(k.error ? STEP_MSG_READER_ERROR_LINE
                                             : STEP_MSG_READER_WARNING_LINE,
                                     0, line.c_str());
        }
    }
    std::string refusal = gathered.refusal;
    gathered = Gathered{};
    return refusal;
}
