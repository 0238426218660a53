// Shared pieces of the drafting reader tests: element counts and a reader session whose masks
// admit what the default options admit.
#pragma once

#include "cadapi/draft.h"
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

// The parts of a draft aid made of parts, each group empty.
struct PartsAid {
    QF_DRF_assortpart_arc_t arcs;
    QF_DRF_assortpart_arrow_t arrows;
    QF_DRF_assortpart_line_t lines;
    QF_DRF_assortpart_text_t texts;
    PartsAid()
    {
        QF_DRF_init_assortpart_arc(&arcs);
        QF_DRF_init_assortpart_arrow(&arrows);
        QF_DRF_init_assortpart_line(&lines);
        QF_DRF_init_assortpart_text(&texts);
    }
    // The draft aid in the work part; 0 when it cannot be made.
    tag_t make()
    {
        tag_t aid = 0;
        return QF_DRF_create_assortpart_dim(&arcs, &arrows, &lines, &texts, &aid) == 0 ? aid : 0;
    }
};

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
