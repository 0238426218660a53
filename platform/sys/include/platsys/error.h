// Platform failure frames and the internal-error service.
//
// A failure frame is a recovery point armed by the caller:
//
//     jmp_buf jb;
//     int h = 0;
//     if (setjmp(jb) == 0) {
//         h = ERROR_set_handler(ERROR__default_handler, jb);
//         ... calls that may raise ...
//         ERROR_cancel_handler(h);
//     } else {
//         int code = ERROR_ask_failure_code();
//         const char *text = ERROR_decode(code);   // NULL when the code has no text
//         ERROR_acknowledge_handled();             // or ERROR_reraise() to pass it on
//     }
//
// ERROR_raise (code) long-jumps (value 1) to the newest armed frame after popping it, so the
// catching branch owns no frame; cancelling a handle that is no longer armed is harmless.
// ERROR_cancel_handler also pops any newer frames that were left armed. A raise with no frame
// armed ends the process with a message on standard error and exit status 1.
// Between setjmp and the raise keep no object with a non-trivial destructor on the stack.
#pragma once
#include <setjmp.h>
#include <type_traits>

typedef int (*ERROR_handler_t)(int code);
// What a jmp_buf decays to as a parameter: the form in which frames keep their buffer.
typedef std::decay_t<jmp_buf> ERROR_jmp_ref;

// A code that ERROR_raise never carries: raising 0 raises ERROR_CODE_UNKNOWN instead.
#define ERROR_CODE_UNKNOWN 1

extern "C" {

// The handler given to every frame in this system: called with the code before the jump; does nothing.
int ERROR__default_handler(int code);

// Arms a frame on buf; returns its handle (> 0), or 0 when buf is NULL or no memory is left.
int ERROR_set_handler(ERROR_handler_t handler, jmp_buf buf);

// Disarms the frame of handle and every newer frame. 0 done; 1 when handle names no armed frame.
int ERROR_cancel_handler(int handle);

// Records code as the current failure and long-jumps to the newest frame (see above).
[[noreturn]] void ERROR_raise(int code);

// Raises the current failure again, to the frame that is now the newest.
[[noreturn]] void ERROR_reraise(void);

// The current failure's code (0 when none is pending).
int ERROR_ask_failure_code(void);

// Clears the current failure after a caught raise.
void ERROR_acknowledge_handled(void);

// The text of a code registered with ERROR_register_text, or NULL when nothing decodes.
const char *ERROR_decode(int code);

// Gives code a text (copied; a later registration replaces it). 0 done, -1 for code 0 or NULL text.
int ERROR_register_text(int code, const char *text);

// Number of armed frames.
int ERROR_ask_frame_count(void);

// Disarms the newest frames until depth frames are left (nothing when fewer are armed). A
// recovery point that a long jump reaches past frames armed after it uses this, so that no
// frame of a dead stack stays armed.
void ERROR_cancel_to_depth(int depth);

// Reports an internal error (an assertion that failed) on standard error as
// "Internal error at <file>:<line>: <formatted message>" and returns; the caller decides what
// follows (the system's callers answer as if nothing was found).
void ERROR_internal(const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Number of internal errors reported in this process.
int ERROR_ask_internal_count(void);

} // extern "C"
