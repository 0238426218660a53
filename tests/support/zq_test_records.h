// Filling neutral records in tests: elements appended to a record's attached arrays.
#pragma once

#include <gtest/gtest.h>

#include "wfi.h"

namespace zqtest {

// Appends n elements of descriptor ID to a record; the first of the new ones.
template <int ID> typename wfi_layout<ID>::element *add_elements(WFI_ENTITY *e, int n = 1)
{
    EXPECT_EQ(wfi300(e, WFI_DESC(ID), n), 0);
    int count = 0;
    wfi305(e, WFI_DESC(ID), &count);
    typename wfi_layout<ID>::element *p = nullptr;
    EXPECT_EQ(wfi_element<ID>(e, count - n + 1, &p), 0);
    return p;
}

} // namespace zqtest
