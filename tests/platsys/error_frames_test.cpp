// Failure frames: raise lands in the newest armed frame, cancel pops, reraise passes outward.
#include <gtest/gtest.h>
#include <setjmp.h>

#include "platsys/error.h"

namespace {

// Exercises the stack of failure frames, the texts registered for error codes and the
// internal-error report. A test that catches a raise pairs setjmp with ERROR_set_handler: the
// first return of setjmp leads to the raise, and the second one reads the failure code and
// acknowledges it. Armed frames and the pending code belong to the error module and not to a test.
// Each test therefore has to leave no frame behind, as several of them compare the frame count
// with fixed numbers such as 0, 1 or 100.
int handler_seen = 0;
// The handler gets nothing but the code, so it reports back through a global.
int note_handler(int code)
{
    handler_seen = code;
    return 0;
}

// Runs raise_code inside one frame; returns the caught code (0 when nothing was raised).
int catch_one(int raise_code)
{
    // The jump buffer dies with this call, so the frame that uses it must be gone before either
    // return. The cancel removes it on the quiet path, and the raise itself on the other.
    jmp_buf jb;
    // A plain local changed after setjmp has no defined value once longjmp has come back; volatile
    // keeps it defined.
    volatile int h = 0;
    if (setjmp(jb) == 0) {
        h = ERROR_set_handler(ERROR__default_handler, jb);
        // A raise does not return here: control comes back out of setjmp with a nonzero value and
        // skips the cancel.
        if (raise_code) ERROR_raise(raise_code);
        ERROR_cancel_handler(h);
        return 0;
    }
    // Read before the acknowledgement, which sets the pending code back to 0.
    int code = ERROR_ask_failure_code();
    ERROR_acknowledge_handled();
    return code;
}

TEST(ErrorFrames, RaiseLandsInFrameAndPopsIt)
{
    int before = ERROR_ask_frame_count();
    EXPECT_EQ(catch_one(820999), 820999);
    EXPECT_EQ(ERROR_ask_frame_count(), before);
    EXPECT_EQ(ERROR_ask_failure_code(), 0);
    EXPECT_EQ(catch_one(0), 0); // no raise: cancel leaves the stack as it was
    EXPECT_EQ(ERROR_ask_frame_count(), before);
}

TEST(ErrorFrames, RaiseOfZeroCarriesUnknownCode)
{
    jmp_buf jb;
    if (setjmp(jb) == 0) {
        ERROR_set_handler(nullptr, jb);
        // Zero is what ERROR_ask_failure_code gives when nothing has failed, so a raise of 0 has
        // to arrive under another code.
        ERROR_raise(0);
    }
    EXPECT_EQ(ERROR_ask_failure_code(), ERROR_CODE_UNKNOWN);
    ERROR_acknowledge_handled();
}

TEST(ErrorFrames, InnerFrameCatchesAndReraiseReachesOuter)
{
    jmp_buf outer;
    // Set to 1 after setjmp(outer) and read after the jump to outer, so it must be volatile to
    // keep that value.
    volatile int path = 0;
    handler_seen = 0;
    if (setjmp(outer) == 0) {
        int ho = ERROR_set_handler(note_handler, outer);
        jmp_buf inner;
        if (setjmp(inner) == 0) {
            ERROR_set_handler(ERROR__default_handler, inner);
            EXPECT_EQ(ERROR_ask_frame_count(), 2);
            ERROR_raise(17);
        } else {
            path = 1;
            EXPECT_EQ(ERROR_ask_failure_code(), 17);
            EXPECT_EQ(ERROR_ask_frame_count(), 1); // the inner frame is gone
            // The raise has already popped the inner frame, which makes outer the newest one. The
            // code 17 is not acknowledged yet and is what travels on.
            ERROR_reraise();
        }
        ERROR_cancel_handler(ho);
        path = 99; // not reached
    } else {
        EXPECT_EQ(path, 1);
        EXPECT_EQ(handler_seen, 17); // the outer frame's handler saw the code
        EXPECT_EQ(ERROR_ask_failure_code(), 17);
        EXPECT_EQ(ERROR_ask_frame_count(), 0);
        ERROR_acknowledge_handled();
        path = 2;
    }
    EXPECT_EQ(path, 2);
}

TEST(ErrorFrames, CancelPopsNewerFramesAndIgnoresStaleHandles)
{
    // No setjmp fills these buffers, so nothing may raise while the three frames are armed.
    jmp_buf a, b, c;
    int ha = ERROR_set_handler(ERROR__default_handler, a);
    int hb = ERROR_set_handler(ERROR__default_handler, b);
    int hc = ERROR_set_handler(ERROR__default_handler, c);
    // Handles are positive and grow with each frame, which leaves 0 free to report a refused call.
    EXPECT_TRUE(ha > 0 && hb > ha && hc > hb);
    EXPECT_EQ(ERROR_cancel_handler(hb), 0); // b and the forgotten c go
    EXPECT_EQ(ERROR_ask_frame_count(), 1);
    EXPECT_EQ(ERROR_cancel_handler(hc), 1); // already gone
    EXPECT_EQ(ERROR_ask_frame_count(), 1);
    EXPECT_EQ(ERROR_cancel_handler(ha), 0);
    EXPECT_EQ(ERROR_ask_frame_count(), 0);
    EXPECT_EQ(ERROR_set_handler(ERROR__default_handler, nullptr), 0);
    EXPECT_EQ(ERROR_ask_frame_count(), 0);
}

TEST(ErrorFrames, CancelToDepthDropsFramesOfADeadStack)
{
    jmp_buf a, b, c;
    ERROR_set_handler(ERROR__default_handler, a);
    ERROR_set_handler(ERROR__default_handler, b);
    int hc = ERROR_set_handler(ERROR__default_handler, c);
    ERROR_cancel_to_depth(5); // fewer armed: nothing
    EXPECT_EQ(ERROR_ask_frame_count(), 3);
    // The argument is the number of frames to keep, counted from the oldest: of three frames, a
    // stays while b and c go.
    ERROR_cancel_to_depth(1);
    EXPECT_EQ(ERROR_ask_frame_count(), 1);
    EXPECT_EQ(ERROR_cancel_handler(hc), 1);
    // A negative depth acts as 0 and drops what is left.
    ERROR_cancel_to_depth(-2);
    EXPECT_EQ(ERROR_ask_frame_count(), 0);
}

TEST(ErrorFrames, ManyNestedFramesGrowTheStack)
{
    static jmp_buf bufs[100];
    int handles[100];
    for (int i = 0; i < 100; ++i) handles[i] = ERROR_set_handler(ERROR__default_handler, bufs[i]);
    EXPECT_EQ(ERROR_ask_frame_count(), 100);
    // The frame was armed before setjmp filled its buffer, so the jump works only if the frame
    // refers to bufs[99] itself and not to an earlier copy.
    if (setjmp(bufs[99]) == 0) ERROR_raise(5);
    EXPECT_EQ(ERROR_ask_frame_count(), 99);
    // Cancelling the oldest handle takes the 98 newer frames with it, from 99 down to 0.
    EXPECT_EQ(ERROR_cancel_handler(handles[0]), 0);
    EXPECT_EQ(ERROR_ask_frame_count(), 0);
    ERROR_acknowledge_handled();
}

TEST(ErrorFramesDeathTest, RaiseWithNoFrameEndsTheRunWithAMessage)
{
    ERROR_register_text(424242, "no such object");
    // The statement runs in a child process, so its exit with status 1 does not end the test
    // program. The expected text is matched as a pattern against the child's stderr.
    EXPECT_EXIT(ERROR_raise(424242), testing::ExitedWithCode(1),
                "Platform error 424242: no such object raised with no failure frame armed");
}

TEST(ErrorText, DecodeRegisteredCodes)
{
    // Holds only as long as no other test in the program registers this code.
    EXPECT_EQ(ERROR_decode(777001), nullptr);
    EXPECT_EQ(ERROR_register_text(777001, "first"), 0);
    EXPECT_STREQ(ERROR_decode(777001), "first");
    EXPECT_EQ(ERROR_register_text(777001, "second"), 0);
    EXPECT_STREQ(ERROR_decode(777001), "second");
    EXPECT_EQ(ERROR_register_text(0, "x"), -1);
    EXPECT_EQ(ERROR_register_text(5, nullptr), -1);
    // Forty further codes make the table grow; the last one added and the earlier 777001 must both
    // still be found.
    for (int i = 0; i < 40; ++i) ERROR_register_text(800000 + i, "many");
    EXPECT_STREQ(ERROR_decode(800039), "many");
    EXPECT_STREQ(ERROR_decode(777001), "second");
}

TEST(ErrorInternal, ReportsFileLineAndMessageAndCounts)
{
    int before = ERROR_ask_internal_count();
    testing::internal::CaptureStderr();
    // The call reports and then returns, unlike a raise, so the captured output can be checked
    // afterwards.
    ERROR_internal("xlf/util/lists.cpp", 42, "Assertion failed: %s", "name != 0");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Internal error at xlf/util/lists.cpp:42: Assertion failed: name != 0\n");
    EXPECT_EQ(ERROR_ask_internal_count(), before + 1);
}

} // namespace
