// Pool exhaustion lands in the armed recovery point; with none armed the run ends with a message.
#include <setjmp.h>

#include <string>

#include "platsys/error.h"
#include "store_fixture.h"
#include "xlf_recovery.h"
#include "xlf_lists.h"

namespace {

using Recovery = StoreTest;

// Fills the store until the pool limit stops it; returns how many entities were made, or -1
// when the recovery point was not reached. No object with a destructor lives in this frame.
int fill_until_exhausted(volatile int *made)
{
    *made = 0;
    if (setjmp(*GetStackFrame()) == 0) {
        XLF_set_stack_frame_armed(1);
        for (;;) {
            WFI_ENTITY *e = nullptr;
            wfi200(2620, &e);
            wfi300(e, WFI_DESC(2620), 1);
            *made = *made + 1;
        }
    }
    return *made;
}

TEST_F(Recovery, ExhaustionJumpsIntoTheArmedPoint)
{
    WFI_SetPoolLimit(3 * WFI_BLOCK_SIZE);
    volatile int made = 0;
    int n = fill_until_exhausted(&made);
    EXPECT_GT(n, 1000);
    EXPECT_EQ(XLF_ask_stack_frame_armed(), 0); // the jump disarmed it
    EXPECT_EQ(LL_GetListSize(WFI_GetWFIBlockList()), 3);
    EXPECT_LE(WFI_AskPoolBytes(), (size_t)3 * WFI_BLOCK_SIZE);
    // The abandoned store is released as a whole and a new one works.
    EXPECT_EQ(wfi001(), 0);
    WFI_SetPoolLimit(0);
    ASSERT_EQ(wfi000(), 0);
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(20, &e), 0);
}

TEST_F(Recovery, JumpDisarmsFailureFramesArmedInsideThePair)
{
    WFI_SetPoolLimit(2 * WFI_BLOCK_SIZE);
    int outer_depth = ERROR_ask_frame_count();
    volatile int reached = 0;
    if (setjmp(*GetStackFrame()) == 0) {
        XLF_set_stack_frame_armed(1);
        jmp_buf kernel_call;
        ERROR_set_handler(ERROR__default_handler, kernel_call); // a frame the jump leaves
        void *p;
        for (;;) wfi005(100000, &p);
    } else {
        reached = 1;
    }
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(ERROR_ask_frame_count(), outer_depth);
}

TEST_F(Recovery, LargeRequestBeyondTheLimitJumpsToo)
{
    WFI_SetPoolLimit(2 * WFI_BLOCK_SIZE);
    volatile int reached = 0;
    if (setjmp(*GetStackFrame()) == 0) {
        XLF_set_stack_frame_armed(1);
        void *p;
        wfi005(3 * WFI_BLOCK_SIZE, &p);
        XLF_set_stack_frame_armed(0);
    } else {
        reached = 1;
    }
    EXPECT_EQ(reached, 1);
}

TEST_F(Recovery, NegativeRequestIsReportedAndTakesTheExhaustionRoad)
{
    volatile int reached = 0;
    testing::internal::CaptureStderr();
    if (setjmp(*GetStackFrame()) == 0) {
        XLF_set_stack_frame_armed(1);
        void *p;
        wfi005(-16, &p);
        XLF_set_stack_frame_armed(0);
    } else {
        reached = 1;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reached, 1);
    EXPECT_NE(err.find("pool request of -16 bytes"), std::string::npos);
}

TEST(RecoveryDeathTest, ExhaustionWithNoArmedPointEndsTheRun)
{
    EXPECT_EXIT(
        {
            wfi000();
            WFI_SetPoolLimit(WFI_BLOCK_SIZE);
            XLF_set_stack_frame_armed(0);
            void *p;
            wfi005(100, &p);
            wfi005(WFI_BLOCK_SIZE, &p); // needs a second block
        },
        testing::ExitedWithCode(1), "Neutral store memory exhausted: no recovery point is armed");
}

TEST(RecoveryDeathTest, AllocationWithNoStoreEndsTheRun)
{
    EXPECT_EXIT(
        {
            wfi001();
            XLF_set_stack_frame_armed(0);
            WFI_ENTITY *e;
            wfi200(20, &e);
        },
        testing::ExitedWithCode(1), "no recovery point is armed");
}

// A caught failure is described by its registered text, else by its code.
TEST(RecoveryPoint, FailureTextIsTheRegisteredTextOrTheCode)
{
    char buffer[48] = "";
    ASSERT_EQ(ERROR_register_text(917001, "kernel says no"), 0);
    EXPECT_STREQ(XLF_failure_text(917001, buffer, sizeof buffer), "kernel says no");
    EXPECT_STREQ(buffer, ""); // a registered text leaves the buffer alone
    EXPECT_STREQ(XLF_failure_text(917002, buffer, sizeof buffer), "failure code 917002");
    char small[8];
    EXPECT_STREQ(XLF_failure_text(917002, small, sizeof small), "failure"); // cut, still ended
}

TEST(RecoveryPoint, OneProcessWideBuffer)
{
    EXPECT_EQ(GetStackFrame(), GetStackFrame());
    XLF_set_stack_frame_armed(1);
    EXPECT_EQ(XLF_ask_stack_frame_armed(), 1);
    XLF_set_stack_frame_armed(0);
    EXPECT_EQ(XLF_ask_stack_frame_armed(), 0);
}

} // namespace
