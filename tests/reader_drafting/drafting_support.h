// Shared pieces of the drafting reader tests: element counts and a reader session whose masks
// admit what the default options admit.
#pragma once

#include "reader_support.h"
#include "wfi.h"
#include "zqi_masks.h"

namespace draftingtest {

// Number of elements of descriptor id on the record (0 when none).
inline int count(WFI_ENTITY *e, int id)
{
    int n = 0;
    if (wfi305(e, wfi_record_desc(id), &n) != 0) return 0;
    return n;
}

class DraftingTest : public readertest::ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        if (HasFatalFailure()) return;
        zqi_mask_const();
    }
};

} // namespace draftingtest
