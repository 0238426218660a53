// Failure frames: a stack of armed recovery points, the current failure code, code texts, and the
// internal-error report. One thread; the stack lives in plain module memory so that a long jump
// over it leaves nothing to destroy.
#include "platsys/error.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// jmp_buf is an array type, so buf points into the caller's own buffer and holds no copy: the
// function that called setjmp must not have returned while its frame is armed.
struct Frame {
    int handle;
    ERROR_handler_t handler;
    ERROR_jmp_ref buf;
};

Frame *frames = nullptr;
int frame_count = 0;
int frame_room = 0;
// Counts up and is not wound back when frames go, so a handle kept from a popped frame does not
// match a newer one in the same slot.
int last_handle = 0;
int failure_code = 0;
int internal_count = 0;

struct CodeText {
    int code;
    char *text;
};
CodeText *texts = nullptr;
int text_count = 0;
int text_room = 0;

// Grows a malloc'ed array to hold one more element; false when memory runs out.
bool grow(void **array, int count, int *room, size_t elem)
{
    if (count < *room) return true;
    // Room goes 16, 32, 64 and so on. The array and its room change only after realloc succeeds,
    // so a failure leaves the old elements usable. Elements may move, so no pointer into the array
    // may be held across a call.
    int room2 = *room ? *room * 2 : 16;
    void *p = realloc(*array, (size_t)room2 * elem);
    if (!p) return false;
    *array = p;
    *room = room2;
    return true;
}

[[noreturn]] void unhandled(int code)
{
    const char *text = ERROR_decode(code);
    fprintf(stderr,
            "\n\nPlatform error %d%s%s raised with no failure frame armed; the run ends.\n\n", code,
            text ? ": " : "", text ? text : "");
    fflush(stderr);
    exit(1);
}

} // namespace

extern "C" int ERROR__default_handler(int) { return 0; }

extern "C" int ERROR_set_handler(ERROR_handler_t handler, jmp_buf buf)
{
    if (!buf) return 0;
    if (!grow((void **)&frames, frame_count, &frame_room, sizeof(Frame))) return 0;
    Frame &f = frames[frame_count++];
    f.handle = ++last_handle;
    f.handler = handler;
    f.buf = buf;
    return f.handle;
}

extern "C" int ERROR_cancel_handler(int handle)
{
    // Searched from the newest frame down; cutting the count to i drops the match and what lies
    // above it. With handles 1, 2, 3 armed, cancelling 2 stops at i = 1 and leaves only handle 1.
    for (int i = frame_count - 1; i >= 0; --i) {
        if (frames[i].handle == handle) {
            frame_count = i;
            return 0;
        }
    }
    return 1;
}

extern "C" void ERROR_raise(int code)
{
    // 0 is the value that stands for no pending failure, so it cannot be carried as a code.
    if (code == 0) code = ERROR_CODE_UNKNOWN;
    failure_code = code;
    if (frame_count == 0) unhandled(code);
    // Copied and popped before the handler runs: a raise from the handler goes to the next older
    // frame, and a frame the handler arms may reuse this slot or move the array.
    Frame f = frames[--frame_count];
    if (f.handler) f.handler(code);
    longjmp(f.buf, 1);
}

// After ERROR_acknowledge_handled the code is 0, so this would raise ERROR_CODE_UNKNOWN; reraise
// before acknowledging.
extern "C" void ERROR_reraise(void) { ERROR_raise(failure_code); }

extern "C" int ERROR_ask_failure_code(void) { return failure_code; }

extern "C" void ERROR_acknowledge_handled(void) { failure_code = 0; }

extern "C" const char *ERROR_decode(int code)
{
    for (int i = 0; i < text_count; ++i)
        if (texts[i].code == code) return texts[i].text;
    return nullptr;
}

extern "C" int ERROR_register_text(int code, const char *text)
{
    if (code == 0 || !text) return -1;
    // Copied before the old text is freed: a failed copy keeps the old text, and text may itself
    // be the pointer ERROR_decode gave for this code.
    char *copy = strdup(text);
    if (!copy) return -1;
    for (int i = 0; i < text_count; ++i) {
        if (texts[i].code == code) {
            free(texts[i].text);
            texts[i].text = copy;
            return 0;
        }
    }
    if (!grow((void **)&texts, text_count, &text_room, sizeof(CodeText))) {
        free(copy);
        return -1;
    }
    texts[text_count].code = code;
    texts[text_count].text = copy;
    ++text_count;
    return 0;
}

extern "C" int ERROR_ask_frame_count(void) { return frame_count; }

extern "C" void ERROR_cancel_to_depth(int depth)
{
    if (depth < 0) depth = 0;
    if (depth < frame_count) frame_count = depth;
}

extern "C" void ERROR_internal(const char *file, int line, const char *format, ...)
{
    ++internal_count;
    fprintf(stderr, "Internal error at %s:%d: ", file ? file : "?", line);
    if (format) {
        va_list ap;
        va_start(ap, format);
        vfprintf(stderr, format, ap);
        va_end(ap);
    }
    fputc('\n', stderr);
    fflush(stderr);
}

extern "C" int ERROR_ask_internal_count(void) { return internal_count; }
