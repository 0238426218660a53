// The pair's recovery point and the one jump into it.
#include "xlf_recovery.h"

#include <stdio.h>
#include <stdlib.h>

#include "platsys/error.h"

namespace {
jmp_buf stack_frame;
int armed = 0;
int frames_at_arming = 0;
} // namespace

extern "C" const char *XLF_failure_text(int code, char *buffer, size_t size)
{
    const char *text = ERROR_decode(code);
    if (text) return text;
    snprintf(buffer, size, "failure code %d", code);
    return buffer;
}

extern "C" jmp_buf *GetStackFrame(void) { return &stack_frame; }

extern "C" void XLF_set_stack_frame_armed(int on)
{
    armed = on ? 1 : 0;
    if (armed) frames_at_arming = ERROR_ask_frame_count();
}

extern "C" int XLF_ask_stack_frame_armed(void) { return armed; }

extern "C" void XLF_jump_to_stack_frame(int value, const char *why)
{
    if (!armed) {
        fprintf(stderr, "\n\n%s: no recovery point is armed; the run ends.\n\n",
                why ? why : "Recovery jump");
        fflush(stderr);
        exit(1);
    }
    armed = 0;
    // Failure frames armed inside the pair belong to frames the jump leaves.
    ERROR_cancel_to_depth(frames_at_arming);
    longjmp(stack_frame, value ? value : 1);
}
