// Kernel failure reporting: numbered messages for failures of the kernel's classic routines
// (a code returned through ifail) and of its VK_ routines (the kernel's last-error record).
#pragma once
#include <stdint.h>

extern "C" {

// 0 for code 0; else message 37108 with the code, the reporting routine and the text; 1.
int failure_occurred(int code);
// 0 for code 0; else messages 37100, 37101 (primitive kinds 1 to 9) and 37117 or 37102 (object
// tag non-zero); 1.
int primitive_failure_occurred(int code, int primitive_kind, int object);
// 0 for code 0; else messages 37100 and 37103, and 37104 when no operation text is given; 1.
int boolean_failure_occurred(int code, short operation, int first, int second,
                             const char *operation_text);
// The kernel error code of the recorded last error, 0 when none is recorded.
int get_VK_failure_code(void);
// Message 37108 with the recorded last error; nothing when none is recorded.
void print_VK_failure_message(void);
// Clears the recorded last error when there is one.
void clear_last_VK_failure(void);
// Runs call(arg) inside a failure frame: a failure that the kernel raises while it runs ends
// that call alone, with the kernel's last error cleared and the failure acknowledged. The call's
// own result, or the raised failure code.
int kv_in_failure_frame(int (*call)(void *arg), void *arg);
// Kernel marks for rolling one risky operation back: a failure to make a mark is cleared from
// the last-error record and gives 0, and going to or deleting mark 0 does nothing (a failure of
// either is cleared too), so a caller needs no check of its own.
int32_t kv_mark_create(void);
void kv_mark_goto(int32_t mark);
void kv_mark_delete(int32_t mark);
// QF_LAYER_set_status by reference.
int zq_ftn_qf5006(int *layer, int *status);
// destination = source times the kernel scale factor; 0.
int crdkvd(const double source[3], double destination[3]);

// Error-text enquiry of the classic interface: selector 13101 the name of the routine that
// reports code, 13103 its message text. Copies at most size - 1 characters into text; gives
// their length, and in *found the code the text belongs to.
int oulerr_text(int code, int selector, char *text, int size, int *found);

} // extern "C"

// kv_in_failure_frame for any callable that returns an int status; the callable keeps nothing
// with a destructor of its own while the kernel call runs.
template <class F> int kv_framed(F &&call)
{
    return kv_in_failure_frame([](void *f) { return (*static_cast<decltype(&call)>(f))(); }, &call);
}
