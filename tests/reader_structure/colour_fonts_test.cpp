// The presentation tables of a part read for export: the colour table (record 280) and the
// six line fonts (record 281 linking the records 282).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "cadapi/part_tables.h"
#include "cadapi/test_hooks.h"
#include "reader_support.h"
#include "records.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_readers.h"

// Reads the tables and compares each element with what the QF enquiry returns for the same index,
// so most expected values come from the running library. The first three tests call one reader
// directly for part 1, and the last runs zqimprtinit and counts the records it leaves. Colours,
// fonts and segments are numbered from 1 in the records, while the C++ arrays and vectors start at
// 0.
extern "C" int zqilinefonts(int part, WFI_ENTITY **record);

using namespace readertest;
using namespace structtest;

namespace {

class ColourFonts : public ReaderTest {};

// A text that fills the whole field need not end in a null, so the length is bounded by the
// field's size.
std::string segment_text(const WFI_PATTERN_SEGMENT *s)
{
    return std::string(s->text, strnlen(s->text, sizeof s->text));
}

} // namespace

TEST_F(ColourFonts, TheColourTableHasANameAndValuesPerColour)
{
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0280(0, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(part_of(e), 1);
    // Element i holds colour i and colour 0 has no element, so n is both the element count and the
    // index of the last colour.
    const int n = QF_DISP_COLOR_COUNT - 1;
    ASSERT_EQ(count_of_desc(e, 30), n);
    ASSERT_EQ(count_of_desc(e, 32), n);
    for (int i : {1, 2, 100, n}) {
        SCOPED_TRACE(i);
        double rgb[3];
        char *name = nullptr;
        ASSERT_EQ(QF_DISP_ask_color(i, 0, rgb), 0);
        ASSERT_EQ(QF_DISP_ask_color_name(i, &name), 0);
        EXPECT_EQ(text_of(e, i), name);
        // The enquiry hands over an allocated name, which is freed only after the comparison has
        // used it.
        QF_free(name);
        WFI_RGB *c = nullptr;
        ASSERT_EQ(wfi_element<32>(e, i, &c), 0);
        EXPECT_EQ(c->red, rgb[0]);
        EXPECT_EQ(c->green, rgb[1]);
        EXPECT_EQ(c->blue, rgb[2]);
    }
    EXPECT_EQ(text_of(e, 1), "Black");
    EXPECT_EQ(text_of(e, n), "White");
}

TEST_F(ColourFonts, TheSixLineFontsAreLinkedInOrderWithTheirSegments)
{
    WFI_ENTITY *table = nullptr;
    ASSERT_EQ(zqilinefonts(1, &table), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(type_of(table), WFI_TYPE_LINE_FONT1);
    EXPECT_EQ(part_of(table), 1);
    std::vector<WFI_ENTITY *> fonts = members_of(table);
    ASSERT_EQ(fonts.size(), 6u);
    // The records lie in the part in the same order as the table's links, pointer for pointer.
    EXPECT_EQ(records_of(1, WFI_TYPE_LINE_FONT2), fonts);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        // Room for eight segments per font, each with a text of eight characters and its null.
        int n = 0, values[8], pairs[8][2], extra[8], length = 0;
        char texts[8][9], name[QF_MAX_NAME_LEN + 1];
        ASSERT_EQ(QF_DRF_get_line_font_pattern(k, &n, values, pairs, texts, extra, name, &length),
                  0);
        WFI_ENTITY *font = fonts[k - 1];
        EXPECT_EQ(text_of(font, 1), name);
        ASSERT_EQ(count_of_desc(font, 72), n);
        for (int i = 0; i < n; ++i) {
            WFI_PATTERN_SEGMENT *s = nullptr;
            ASSERT_EQ(wfi_element<72>(font, i + 1, &s), 0);
            EXPECT_EQ(segment_text(s), texts[i]);
            EXPECT_EQ(s->a, values[i]);
            EXPECT_EQ(s->b, pairs[i][0]);
            EXPECT_EQ(s->c, pairs[i][1]);
            EXPECT_EQ(s->d, extra[i]);
        }
    }
    // Fonts differ: the dashed font has a dash and a gap.
    EXPECT_EQ(count_of_desc(fonts[1], 72), 2);
}

TEST_F(ColourFonts, AFontThatCannotBeReadEndsTheTableWithTheFontsBeforeIt)
{
    // Three calls succeed and the fourth fails, so fonts 1 to 3 are read, font 4 is not, and the
    // reader returns -4.
    QF_TEST_fail_call("QF_DRF_get_line_font_pattern", 3, 1, QF_ERR_NOT_FOUND);
    WFI_ENTITY *table = nullptr;
    EXPECT_EQ(zqilinefonts(1, &table), -4);
    ASSERT_NE(table, nullptr);
    std::vector<WFI_ENTITY *> fonts = members_of(table);
    // The table keeps six link elements even after the failure; those from the failed font on stay
    // null.
    ASSERT_EQ(fonts.size(), 6u);
    for (int k = 0; k < 3; ++k) EXPECT_NE(fonts[k], nullptr) << k;
    for (int k = 3; k < 6; ++k) EXPECT_EQ(fonts[k], nullptr) << k;
    EXPECT_EQ(records_of(1, WFI_TYPE_LINE_FONT2).size(), 3u);
}

TEST_F(ColourFonts, EveryPartReadStartsWithItsColourTableAndFonts)
{
    ASSERT_EQ(zqimprtinit("", 1), 0);
    EXPECT_EQ(records_of(1, WFI_TYPE_COLOUR_TABLE).size(), 1u);
    std::vector<WFI_ENTITY *> tables = records_of(1, WFI_TYPE_LINE_FONT1);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(records_of(1, WFI_TYPE_LINE_FONT2).size(), 6u);
}
