// A fresh neutral store for each test.
#pragma once
#include <gtest/gtest.h>

#include "message_standin.h"
#include "wfi.h"

class StoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(wfi000(), 0);
        sent_messages().clear();
    }
    void TearDown() override
    {
        wfi001();
        WFI_SetPoolLimit(0);
    }
    // A new entity of type, moved into part (0: left in part 0).
    static WFI_ENTITY *entity(int type, int part = 0)
    {
        WFI_ENTITY *e = nullptr;
        EXPECT_EQ(wfi200(type, &e), 0);
        if (part) {
            EXPECT_EQ(wfi115(part, e), 0);
        }
        return e;
    }
};
