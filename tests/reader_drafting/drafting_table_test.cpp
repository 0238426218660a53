// Tabular notes read as border lines numbered in drawing order and cell texts.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "cadapi/draft_objects.h"
#include "drafting_support.h"
#include "wfi.h"
#include "zqi_drafting.h"
#include "zqi_entity.h"

extern "C" int zqi0165(tag_t object, int part, WFI_ENTITY **record);

using draftingtest::count;

namespace {

// A table of one section at (0, 100) with the given columns, rows, header rows and merges;
// cell texts by row (header rows first), "" for none.
struct TableLayout {
    std::vector<double> widths;
    int header_rows = 0;
    int rows = 1;
    std::vector<QF_TABNOT_merge_t> merges;
    std::vector<const char *> texts;
    int header_location = 1;
};

class DraftingTable : public draftingtest::DraftingTest {
protected:
    tag_t make(const TableLayout &s)
    {
        int all = s.header_rows + s.rows, n = (int)s.widths.size();
        std::vector<double> heights(all, 5.0);
        std::vector<int> sections(s.rows, 0);
        std::vector<QF_TABNOT_cell_spec_t> cells(all * n);
        for (size_t i = 0; i < cells.size(); ++i) {
            memset(&cells[i], 0, sizeof cells[i]);
            cells[i].text = i < s.texts.size() ? s.texts[i] : "";
            cells[i].prefs.text_position[0] = 1;
            cells[i].prefs.text_position[1] = -4;
        }
        const double origins[1][3] = {{0, 100, 0}};
        const int locations[1] = {s.header_location};
        QF_TABNOT_layout_t layout = {n,
                                     s.widths.data(),
                                     1,
                                     origins,
                                     locations,
                                     s.header_rows,
                                     s.rows,
                                     heights.data(),
                                     sections.data(),
                                     cells.data(),
                                     (int)s.merges.size(),
                                     s.merges.data(),
                                     0};
        tag_t t = 0;
        EXPECT_EQ(QF_TABNOT_create(&layout, &t), 0);
        return t;
    }
    WFI_ENTITY *read(tag_t t)
    {
        WFI_ENTITY *e = nullptr;
        EXPECT_EQ(im2000(t, WFI_PART_EXPORT, &e), 0);
        return e;
    }
};

TEST_F(DraftingTable, BordersPerCellRowAndColumn)
{
    struct Case {
        const char *what;
        TableLayout layout;
        int lines;
    };
    std::vector<double> sixteen(16, 2.0);
    std::vector<QF_TABNOT_merge_t> columns_down;
    for (int c = 0; c < 16; ++c) columns_down.push_back({0, c, 1, c});
    const Case cases[] = {
        // Per row two tops, two lefts and the right border; a bottom border per column.
        {"2 by 2", {{10, 20}, 0, 2, {}, {}}, 12},
        {"one header row above", {{10, 20}, 1, 1, {}, {}}, 12},
        {"a cell merged over 2 by 2", {{10, 20}, 0, 2, {{0, 0, 1, 1}}, {}}, 8},
        {"a merge over two columns", {{10, 20}, 0, 2, {{0, 0, 0, 1}}, {}}, 11},
        // Sixteen merges open at once: none is lost, no inner top border is drawn.
        {"sixteen open merges", {sixteen, 0, 2, columns_down, {}}, 66},
    };
    for (const Case &c : cases) {
        WFI_ENTITY *e = read(make(c.layout));
        ASSERT_NE(e, nullptr) << c.what;
        int32_t *kind = nullptr;
        ASSERT_EQ(wfi_element<8>(e, 1, &kind), 0);
        EXPECT_EQ(*kind, 7) << c.what;
        ASSERT_EQ(count(e, 209), c.lines) << c.what;
        for (int i = 1; i <= c.lines; ++i) {
            WFI_DRAFT_LINE *l = nullptr;
            ASSERT_EQ(wfi_element<209>(e, i, &l), 0);
            EXPECT_EQ(l->number, i - 1) << c.what;
            EXPECT_EQ(l->kind, 10) << c.what;
        }
    }
}

TEST_F(DraftingTable, TheFirstRowStartsAtTheSectionOrigin)
{
    WFI_ENTITY *e = read(make({{10, 20}, 0, 1, {}, {}}));
    ASSERT_NE(e, nullptr);
    WFI_XYZ *o = nullptr;
    ASSERT_EQ(wfi_element<1>(e, 1, &o), 0);
    EXPECT_EQ(o->y, 100);
    WFI_DRAFT_LINE *top = nullptr, *right = nullptr, *bottom = nullptr;
    ASSERT_EQ(wfi_element<209>(e, 1, &top), 0);
    ASSERT_EQ(wfi_element<209>(e, 5, &right), 0);
    ASSERT_EQ(wfi_element<209>(e, 7, &bottom), 0);
    EXPECT_EQ(top->x2, 10);
    EXPECT_EQ(top->y1, 100);
    EXPECT_EQ(right->x1, 30);
    EXPECT_EQ(right->y2, 95);
    EXPECT_EQ(bottom->y1, 95);
    EXPECT_EQ(bottom->x1, 10);
    EXPECT_EQ(bottom->x2, 30);
}

TEST_F(DraftingTable, CellTextsAreTextSegmentsWithoutLengths)
{
    WFI_ENTITY *e = read(make({{10, 20}, 0, 1, {}, {"A1", ""}}));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(count(e, 211), 1);
    EXPECT_EQ(count(e, 6), 1);
    EXPECT_EQ(count(e, 40), 0);
    WFI_TEXT_SEGMENT *t = nullptr;
    ASSERT_EQ(wfi_element<211>(e, 1, &t), 0);
    EXPECT_STREQ(t->text, "A1");
    EXPECT_EQ(t->words[0], 0); // no text block
    // Left aligned at the top: half the text width to the right, half a character down.
    EXPECT_GT(t->x, 1.0);
    EXPECT_LT(t->y, 96.0);
    // The temporary note is gone again.
    int notes = 0;
    tag_t o = 0;
    while (QF_OBJ_cycle_objs_in_part(QF_ASSEM_ask_work_part(), 25, &o) == 0 && o) ++notes;
    EXPECT_EQ(notes, 0);
}

} // namespace
