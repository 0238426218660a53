// The face-split list keeps pairs of piece records whole (pointer size) and gives the pair added
// last first.
#include <gtest/gtest.h>

#include <stdint.h>

#include "wfi.h"
#include "zqi_switches.h"

// Adds three pairs over three records and looks each record up; the answer is the partner in the
// newest pair that starts with it, or 0. The list outlives a call, so it is emptied before and
// after.
TEST(FaceSplitList, RecordPairsComeBackWholeAndTheLastAddedWins)
{
    static WFI_ENTITY *pieces[3];
    int64_t slots[3];
    // Addresses of distinct slots serve as full-width pointer values; the test never reads through
    // them.
    for (int i = 0; i < 3; i++) pieces[i] = reinterpret_cast<WFI_ENTITY *>(&slots[i]);
    init_face_split();
    const intptr_t last = reinterpret_cast<intptr_t>(pieces[2]);
    EXPECT_EQ(ask_face_split(last), 0);
    ASSERT_EQ(add_face_split(last, reinterpret_cast<intptr_t>(pieces[1])), 0);
    ASSERT_EQ(add_face_split(reinterpret_cast<intptr_t>(pieces[1]),
                             reinterpret_cast<intptr_t>(pieces[0])),
              0);
    ASSERT_EQ(add_face_split(last, reinterpret_cast<intptr_t>(pieces[0])), 0);
    EXPECT_EQ(ask_face_split(last), reinterpret_cast<intptr_t>(pieces[0])) << "the pair added last";
    EXPECT_EQ(ask_face_split(reinterpret_cast<intptr_t>(pieces[1])),
              reinterpret_cast<intptr_t>(pieces[0]));
    // This record was only ever second in a pair, and lookup does not run backwards.
    EXPECT_EQ(ask_face_split(reinterpret_cast<intptr_t>(pieces[0])), 0);
    init_face_split();
    EXPECT_EQ(ask_face_split(last), 0);
}
