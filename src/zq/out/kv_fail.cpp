// Kernel failure reporting. The classic interface's error texts come from the kernel's last-error
// record when it holds the code asked about (the kernel records every failure it reports), else
// from the platform's registered texts.
#include "kv_fail.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "platsys/error.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

// Turns kernel failure codes into messages for the user and keeps failures raised by the kernel
// from leaving the call that caused them. The three reporters return 0 for code 0 and 1 after
// posting, and take the wording of positive codes from oulerr_text. The enquiries work on the
// kernel's single last-error record, so it must be read before clear_last_VK_failure empties it.
// kv_in_failure_frame supplies the recovery point that the mark functions run inside.
enum { SEL_ROUTINE = 13101, SEL_TEXT = 13103 };

// Truncates to size - 1 characters and returns the length actually stored, so a 5-character text
// in a buffer of 4 gives 3. A null source becomes an empty text.
static int copy_text(const char *src, char *text, int size)
{
    if (!text || size <= 0) return 0;
    snprintf(text, (size_t)size, "%s", src ? src : "");
    return (int)strlen(text);
}

extern "C" int oulerr_text(int code, int selector, char *text, int size, int *found)
{
    int has = 0;
    VK_ERROR_sf_t last;
    memset(&last, 0, sizeof last);
    VK_ERROR_ask_last(&has, &last);
    if (found) *found = code;
    // The record describes just the latest failure, so its texts count only when the codes agree.
    if (has && last.code == code)
        return copy_text(selector == SEL_ROUTINE ? last.routine : last.message, text, size);
    if (selector == SEL_ROUTINE) return copy_text("kernel", text, size);
    const char *decoded = ERROR_decode(code);
    if (decoded) return copy_text(decoded, text, size);
    if (has && found) {
        // The kernel's record holds another failure: the caller may fall back to it.
        *found = last.code;
    }
    char buf[64];
    snprintf(buf, sizeof buf, "no text for failure %d", code);
    return copy_text(buf, text, size);
}

extern "C" int failure_occurred(int code)
{
    if (code == 0) return 0;
    char t1[64], t2[200], t3[300];
    snprintf(t1, sizeof t1, "Failure code: %d ", code);
    // Negative codes are the application's own and are not looked up in the kernel's texts.
    if (code < 0) {
        snprintf(t2, sizeof t2, "Application error code ");
        snprintf(t3, sizeof t3, "Message: Report failure code to developers ");
    } else {
        char name[133], msg[257];
        oulerr_text(code, SEL_ROUTINE, name, sizeof name, nullptr);
        oulerr_text(code, SEL_TEXT, msg, sizeof msg, nullptr);
        snprintf(t2, sizeof t2, "Routine: %s /", name);
        snprintf(t3, sizeof t3, "Message: %s ", msg);
    }
    xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0, t1, t2, t3);
    return 1;
}

static const char *const primitive_names[] = {"CUBOID", "SPHERE",  "CYLINDER",   "CONE", "TORUS",
                                              "PRISM",  "PYRAMID", "SOLID PIPE", "VASE"};

extern "C" int primitive_failure_occurred(int code, int kind, int object)
{
    if (code == 0) return 0;
    char text[257];
    if (code < 0)
        snprintf(text, sizeof text, "Application error code");
    else
        oulerr_text(code, SEL_TEXT, text, sizeof text, nullptr);
    xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE, 0, code, text);
    // Kinds count from 1, so kind 3 picks entry 2, CYLINDER; a kind outside 1 to 9 just drops this
    // message.
    if (kind >= 1 && kind <= 9)
        xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE_MAKING, 0, primitive_names[kind - 1]);
    if (object != 0) {
        // An object that has no name, or whose name cannot be read, is reported by its tag
        // instead.
        char name[QF_MAX_NAME_LEN + 1] = "";
        if (QF_OBJ_ask_name(object, name) != 0) name[0] = '\0';
        if (name[0])
            xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE_OBJECT_NAME, 0, name);
        else
            xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE_OBJECT, 0, object);
    }
    return 1;
}

// Indexed by the operation itself, from 0: operation 2 is SUBTRACTION.
static const char *const boolean_names[] = {"UNION", "INTERSECTION", "SUBTRACTION", "FRONT SPLIT",
                                            "BACK SPLIT"};

extern "C" int boolean_failure_occurred(int code, short operation, int first, int second,
                                        const char *operation_text)
{
    if (code == 0) return 0;
    char text[257];
    if (code < 0) {
        snprintf(text, sizeof text, "Unknown boolean failure code");
    } else {
        int found = code;
        oulerr_text(code, SEL_TEXT, text, sizeof text, &found);
        // oulerr_text had no text for code and pointed at another recorded failure; that failure's
        // message replaces the placeholder, while the number shown stays code.
        if (found != code) {
            // The interface's own last error describes what happened.
            int has = 0;
            VK_ERROR_sf_t last;
            memset(&last, 0, sizeof last);
            VK_ERROR_ask_last(&has, &last);
            if (has) copy_text(last.message, text, sizeof text);
        }
    }
    xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE, 0, code, text);
    // A caller's own wording takes the place of both the operation name and the operand tags.
    if (operation_text) {
        xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE_OPERATION, 0, operation_text);
        return 1;
    }
    xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE_OPERATION, 0,
                         operation >= 0 && operation <= 4 ? boolean_names[operation] : "UNKNOWN");
    xlfui_processMessage(ZQ_MSG_KERNEL_FAILURE_OPERANDS, 0, first, second);
    return 1;
}

extern "C" int get_VK_failure_code(void)
{
    int has = 0;
    VK_ERROR_sf_t last;
    memset(&last, 0, sizeof last);
    VK_ERROR_ask_last(&has, &last);
    return has ? last.code : 0;
}

extern "C" void print_VK_failure_message(void)
{
    int has = 0;
    VK_ERROR_sf_t last;
    memset(&last, 0, sizeof last);
    VK_ERROR_ask_last(&has, &last);
    if (!has) return;
    char t1[64], t2[200], t3[300];
    snprintf(t1, sizeof t1, "Failure code: %d ", last.code);
    snprintf(t2, sizeof t2, "Routine: %s /", last.routine);
    snprintf(t3, sizeof t3, "Message: %s ", last.message);
    xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0, t1, t2, t3);
}

extern "C" void clear_last_VK_failure(void)
{
    int has = 0;
    VK_ERROR_sf_t last;
    VK_ERROR_ask_last(&has, &last);
    if (has) VK_ERROR_clear_last();
}

// Nothing with a destructor lives between the recovery point and the call.
extern "C" int kv_in_failure_frame(int (*call)(void *arg), void *arg)
{
    jmp_buf frame;
    volatile int handle = 0;
    if (setjmp(frame) == 0) {
        // Installed only after setjmp has filled frame, since the handler jumps back to it.
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        int rc = call(arg);
        // The handler must go before this function returns, because frame dies with it and a later
        // jump would land in a dead stack frame.
        ERROR_cancel_handler(handle);
        return rc;
    }
    // Reached by the jump back: the code is taken before the record is cleared and the failure
    // acknowledged.
    int code = ERROR_ask_failure_code();
    clear_last_VK_failure();
    ERROR_acknowledge_handled();
    // A raised failure without a code still has to differ from success.
    return code != 0 ? code : 1;
}

// The marks are made, used and deleted inside failure frames: a kernel that refuses one raises
// nothing into the caller's frame.
extern "C" int32_t kv_mark_create(void)
{
    VK_tag_t m = 0;
    // A returned status and a raised failure both arrive here as non-zero and give mark 0.
    if (kv_framed([&] { return VK_MARK_create(&m); }) != 0) {
        clear_last_VK_failure();
        return 0;
    }
    return m;
}

extern "C" void kv_mark_goto(int32_t mark)
{
    if (mark && kv_framed([&] { return VK_MARK_goto(mark); }) != 0) clear_last_VK_failure();
}

extern "C" void kv_mark_delete(int32_t mark)
{
    if (mark && kv_framed([&] { return VK_MARK_delete(mark); }) != 0) clear_last_VK_failure();
}

extern "C" int zq_ftn_qf5006(int *layer, int *status)
{
    if (!layer || !status) return QF_ERR_BAD_ARGUMENT;
    return QF_LAYER_set_status(*layer, *status);
}

// Works element by element, so source and destination may be the same array.
extern "C" int crdkvd(const double source[3], double destination[3])
{
    const double s = pxsfac_()[0];
    for (int i = 0; i < 3; i++) destination[i] = source[i] * s;
    return 0;
}
