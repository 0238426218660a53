// The pair's recovery point: one process-wide jump buffer that the run frame arms around the
// translation of a pair, and into which the neutral store jumps when its pool is exhausted.
//
// Arming (the owner of the pair, with no object that has a non-trivial destructor alive in the
// frame between setjmp and the jump):
//
//     if (setjmp(*GetStackFrame()) == 0) {
//         XLF_set_stack_frame_armed(1);
//         ... translate the pair ...
//         XLF_set_stack_frame_armed(0);
//     } else {
//         // landed here: the point is disarmed already; report the phase, then wfi001()
//     }
//
// The owner disarms before its frame returns. XLF_jump_to_stack_frame lands only in an armed
// point; with none armed it ends the run with a message on standard error (exit status 1)
// instead of jumping into a frame that has returned.
#pragma once
#include <setjmp.h>
#include <stddef.h>

extern "C" {

// The address of the one recovery jump buffer of the process.
jmp_buf *GetStackFrame(void);

// Marks the buffer armed (1, after setjmp returned 0) or not (0). Arming also notes how many
// platform failure frames are armed, so that a jump disarms the ones armed after it.
void XLF_set_stack_frame_armed(int armed);
// 1 when the buffer is armed.
int XLF_ask_stack_frame_armed(void);

// Disarms the point and long-jumps to it with value (1 when 0 is given); with none armed,
// writes "<why>: no recovery point is armed; the run ends." on standard error and exits with 1.
[[noreturn]] void XLF_jump_to_stack_frame(int value, const char *why);

// The text that describes a platform failure code caught in a failure frame: its registered text,
// else "failure code <code>" written into buffer.
const char *XLF_failure_text(int code, char *buffer, size_t size);

} // extern "C"
