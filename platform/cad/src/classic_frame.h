// The failure frame of the classic by-reference routines: one kernel call runs in a frame of its
// own, so that a classic routine reports a failure through its ifail word and never raises it.
#pragma once

#include <setjmp.h>

#include "kvkernel/vk.h"
#include "platsys/error.h"

namespace cad {

// Stores a classic routine's result in its ifail word, when the caller gave one.
inline void put(int *ifail, int code)
{
    if (ifail) *ifail = code;
}

// The call's result, or the code of a failure raised while it ran (the failure acknowledged
// and the kernel's last error cleared). Nothing with a destructor lives in the frame.
template <typename F> int quietly(F call)
{
    jmp_buf frame;
    volatile int handle = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        int rc = call();
        ERROR_cancel_handler(handle);
        return rc;
    }
    int code = ERROR_ask_failure_code();
    ERROR_acknowledge_handled();
    VK_ERROR_clear_last();
    return code != 0 ? code : VK_ERR_BAD_ARG;
}

// Scribes the curve onto a minor body between the points as an edge of its own: *result a new
// tag list holding the edge; 0, VKX_SCRIBE_NOTHING or a kernel failure.
int scribe_minor_body(int32_t body, int32_t curve, const double start[3], const double end[3],
                      int32_t *result);

} // namespace cad
