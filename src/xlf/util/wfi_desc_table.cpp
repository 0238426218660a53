// The shared record descriptor table: ids in ascending order, element sizes from the layouts.
#include "wfi_records.h"

// Rows, index and order check all expand the one WFI_RECORD_LAYOUTS list, so a layout added there
// reaches all three. The element size comes from sizeof(type), not from the size32 column.
extern "C" const WFI_RECORD_DESC wfi_record_desc_table[WFI_RECORD_DESC_COUNT] = {
#define WFI_TABLE_ROW(id, size32, kind, type) {id, (uint16_t)sizeof(type), 0, {0, 0, 0}},
    WFI_RECORD_LAYOUTS(WFI_TABLE_ROW)
#undef WFI_TABLE_ROW
};

namespace {

// Row by id: 0 for an id outside the table, else row + 1.
struct DescIndex {
    int16_t row[WFI_RECORD_DESC_MAX_ID + 1];
};

constexpr DescIndex make_index()
{
    // Zeroing first leaves 0 for ids that have no row; the first listed id then gets 1, the second
    // 2.
    DescIndex x{};
    int i = 0;
#define WFI_INDEX_ROW(id, size32, kind, type) x.row[id] = (int16_t)(++i);
    WFI_RECORD_LAYOUTS(WFI_INDEX_ROW)
#undef WFI_INDEX_ROW
    return x;
}

constexpr DescIndex desc_index = make_index();

// Starting last at 0 forces the first id to be at least 1, and the strict comparison rejects
// duplicates.
constexpr bool ascending()
{
    int last = 0, n = 0;
#define WFI_ORDER_ROW(id, size32, kind, type)                                                      \
    if (id <= last) return false;                                                                  \
    last = id;                                                                                     \
    ++n;
    WFI_RECORD_LAYOUTS(WFI_ORDER_ROW)
#undef WFI_ORDER_ROW
    return n == WFI_RECORD_DESC_COUNT;
}
static_assert(ascending(), "the descriptor table holds 293 ids in ascending order");

} // namespace

extern "C" const WFI_RECORD_DESC *wfi_record_desc(int id)
{
    // The range test must come first, since id indexes the row array directly.
    if (id < 1 || id > WFI_RECORD_DESC_MAX_ID || desc_index.row[id] == 0) return nullptr;
    return &wfi_record_desc_table[desc_index.row[id] - 1];
}
