// Text and font tables: the display part's font table and a part's own font table as record
// 270, the drafting text widths, the DXF text widths and encodings, the line-thickness table.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "cadapi/drafting.h"
#include "reader_support.h"
#include "wfi_types.h"
#include "xlf_cvt.h"

using namespace readertest;

namespace {

class Fonts : public ReaderTest {
protected:
    tag_t table()
    {
        tag_t t = 0;
        EXPECT_EQ(QF_OBJ_cycle_objs_in_part(QF_ASSEM_ask_work_part(), QF_font_table_type, &t), 0);
        return t;
    }
    double factor(int slot) { return cv0270_font(slot)->width_factor; }
};

} // namespace

TEST_F(Fonts, EveryPartHasAFontTableThatBecomesRecord270)
{
    tag_t t = table();
    ASSERT_NE(0, t);
    ASSERT_EQ(cv0270a(), 0);
    ASSERT_GT(cv0270_count(), 1);
    EXPECT_EQ(cv0270get("standard"), 1);
    EXPECT_EQ(cv0270get("NOSUCH"), -1);
    EXPECT_GT(cv0270_font(1)->height, 0);

    WFI_ENTITY *record = nullptr;
    ASSERT_EQ(zqi0270(t, WFI_PART_EXPORT, &record), 0);
    ASSERT_NE(nullptr, record);
    int type = 0, part = -1, n = 0;
    wfi230(record, &type);
    wfi235(record, &part);
    EXPECT_EQ(type, WFI_TYPE_FONT_TABLE);
    EXPECT_EQ(part, WFI_PART_NEW); // the part index is not used
    ASSERT_EQ(wfi305(record, WFI_DESC(30), &n), 0);
    EXPECT_EQ(cv0270_count(), n);
    WFI_TEXT_REF *name = nullptr;
    ASSERT_EQ(wfi_element<30>(record, 1, &name), 0);
    EXPECT_STREQ("STANDARD", name->text);
    EXPECT_EQ(cv0270_part_font(1), 1);
}

TEST_F(Fonts, APartTableOfTwentyFontsGivesFourteenNamesMappedByPrefix)
{
    tag_t t = table();
    ASSERT_EQ(cv0270a(), 0);
    int have = 0;
    ASSERT_EQ(QF_ZQFONT_ask_num_fonts(t, &have), 0);
    for (int i = have; i < 20; ++i) {
        int font = 0;
        std::string name = i == have ? "heav" : "extra" + std::to_string(i);
        ASSERT_EQ(QF_ZQFONT_add_font(t, name.c_str(), &font), 0);
    }
    WFI_ENTITY *record = nullptr;
    ASSERT_EQ(zqi0270(t, WFI_PART_EXPORT, &record), 0);
    int n = 0;
    ASSERT_EQ(wfi305(record, WFI_DESC(30), &n), 0);
    EXPECT_EQ(n, CVT_MAX_FONTS);
    WFI_TEXT_REF *name = nullptr;
    ASSERT_EQ(wfi_element<30>(record, have + 1, &name), 0);
    EXPECT_STREQ("HEAV", name->text);
    EXPECT_EQ(cv0270get("HEAVY"), cv0270_part_font(have + 1)); // "HEAV" begins "HEAVY"
    EXPECT_EQ(cv0270_part_font(have + 2), 0);                  // no font is named EXTRA...
}

TEST_F(Fonts, DraftingTextWidths)
{
    ASSERT_EQ(cv0270a(), 0);
    WFI_ENTITY *record = nullptr;
    ASSERT_EQ(zqi0270(table(), 1, &record), 0);
    double size = 2.0, cw1 = size * factor(1);
    struct Row {
        const char *text;
        double width;
        int count;
    } rows[] = {
        {"", 0, 0},
        {"A", 2.0 - cw1, 1},    // one character width is taken off every measured text
        {"AB", 4.0, 2},         // 2 sizes and a gap, less the trailing gap
        {"A$<B", 6.0 + cw1, 3}, // "$" takes the next character with it
        {"A$", 4.0, 2},         // a "$" at the end takes nothing past it
        {"A<O>", 4.0, 2},
        {"<O", 2.0 + cw1 - cw1, 1},  // an unterminated sequence ends with the text
        {"A<H>B<L>C", 5.0 + cw1, 3}, // B at half size
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        double w = -1, cw = -1;
        int n = -1;
        ASSERT_EQ(cv0250b(r.text, 1, size, 1.0, &w, &n, &cw), 0);
        EXPECT_NEAR(r.width, w, 1e-9);
        EXPECT_EQ(r.count, n);
        EXPECT_NEAR(cw1, cw, 1e-12);
    }
    double w, cw;
    int n;
    EXPECT_EQ(cv0250b("A", 15, size, 1.0, &w, &n, &cw), -1);
    EXPECT_EQ(cv0250b("A", 0, size, 1.0, &w, &n, &cw), -1);
    EXPECT_EQ(cv0250b("A", 1, 0.0, 1.0, &w, &n, &cw), -2);
    // Fractions and composites, cut short or whole, stay within the text.
    for (const char *t :
         {"<Q1!2>", "<R12!3>", "<V1!234>", "<T1!<Q3!4>>", "<Q1!", "<T<Q", "<F3>A<F>B"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(cv0250b(t, 1, size, 1.0, &w, &n, &cw), 0);
        EXPECT_TRUE(std::isfinite(w));
        EXPECT_GE(w, 0);
    }
}

TEST_F(Fonts, FittingPrefixesASpacingSequenceUnlessThereIsOneCharacter)
{
    ASSERT_EQ(cv0270a(), 0);
    WFI_ENTITY *record = nullptr;
    ASSERT_EQ(zqi0270(table(), 1, &record), 0);
    char *one = nullptr;
    ASSERT_EQ(wfi901("A", &one), 0);
    char *before = one;
    cv0250a(&one, 1, 2.0, 1.0, 50.0);
    EXPECT_EQ(before, one);
    EXPECT_STREQ("A", one);

    char *text = nullptr;
    ASSERT_EQ(wfi901("ABC", &text), 0);
    double cw = 2.0 * factor(1);
    double w0 = 3 * 2.0 + 2 * cw - cw; // as cv0250b measures it
    double wanted = w0 + 2 * cw;       // one more character width between each pair
    cv0250a(&text, 1, 2.0, 1.0, wanted);
    double e = (wanted - (w0 - 2 * cw)) / 2 / cw;
    char expected[64];
    snprintf(expected, sizeof expected, "<G%07.4f>ABC", e);
    EXPECT_STREQ(expected, text);

    // A text that already fits is left alone.
    char *fits = nullptr;
    ASSERT_EQ(wfi901("ABC", &fits), 0);
    cv0250a(&fits, 1, 2.0, 1.0, w0);
    EXPECT_STREQ("ABC", fits);
}

TEST_F(Fonts, DxfTextWidthsAndControlCodes)
{
    double w = 0;
    // "complex": height 21; a text of height 21 measures in font units.
    ASSERT_EQ(cv0250dxfd(" ", "complex", 21.0, &w), 0);
    EXPECT_DOUBLE_EQ(21 - 4, w);
    ASSERT_EQ(cv0250dxfd("1!", "complex", 21.0, &w), 0);
    EXPECT_DOUBLE_EQ(20 + 11 - 4, w);
    double degree = 0, plain = 0;
    ASSERT_EQ(cv0250dxfd("%%d", "complex", 21.0, &degree), 0);
    ASSERT_EQ(cv0250dxfd("%%127", "complex", 21.0, &plain), 0);
    EXPECT_DOUBLE_EQ(degree, plain); // %%d is code 127 of the font
    ASSERT_EQ(cv0250dxfd("A%%%", "complex", 21.0, &w), 0);
    ASSERT_EQ(cv0250dxfd("A%%o", "complex", 21.0, &plain), 0);
    double a = 0;
    ASSERT_EQ(cv0250dxfd("A", "complex", 21.0, &a), 0);
    EXPECT_DOUBLE_EQ(a, plain); // %%o adds nothing
    // Unknown or missing fonts are "txt" (height 6, trailing spacing 2).
    ASSERT_EQ(cv0250dxfd("AB", nullptr, 6.0, &w), 0);
    EXPECT_DOUBLE_EQ(6 + 6 - 2, w);
    ASSERT_EQ(cv0250dxfd("AB", "nosuch", 6.0, &plain), 0);
    EXPECT_DOUBLE_EQ(w, plain);
    // A multibyte character counts 7.4 font units.
    ASSERT_EQ(cv0250dxfd("\\M+18260", "complex", 21.0, &w), 0);
    EXPECT_DOUBLE_EQ(7.4 - 4, w);
    ASSERT_EQ(cv0250dxfd("\x82\xa0", "complex", 21.0, &plain), 0); // Shift-JIS
    EXPECT_DOUBLE_EQ(w, plain);

    struct Bad {
        const char *text;
        int result;
    } bad[] = {{"%x", -2},    {"%", -2},     {"%%", -2}, {"%%1", -2}, {"%%12", -2},
               {"%%1a3", -2}, {"%%200", -2}, {"", -1},   {"%%o", -1}, {"\\M+1", 0}};
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(b.result, cv0250dxfd(b.text, "complex", 21.0, &w));
    }
}

TEST_F(Fonts, EncodingDetection)
{
    struct Row {
        const char *text;
        int code;
    } rows[] = {
        {"plain text", 7},   {"\x1b$B", 1},       {"\x1b$@", 2},   {"\x1bK", 3},    {"\xf0\xa1", 4},
        {"\x82\xa0", 5},     {"\x8e\x40", 5},     {"\x8e\xa1", 6}, {"\xa4\xa2", 6}, {"\xa4\xf1", 4},
        {"\xa4\x41", 5},     {"\xe0\x41", 5},     {"\xe0\xfd", 4}, {"\xe0\xa1", 6}, {"\xb0", 7},
        {"\xa4\xe0\x90", 5}, {"\xa4\xe0\xfe", 4}, {"", 7},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.code, dxf_kanji(r.text));
    }
}

TEST_F(Fonts, LineThicknessTable)
{
    double v = 0;
    ASSERT_EQ(lthk_table_data(0, &v, 0), 0);
    ASSERT_EQ(lthk_table_data(1, &v, 5), 0);
    EXPECT_DOUBLE_EQ(1.0, v);
    v = 0.35;
    ASSERT_EQ(lthk_table_data(2, &v, 3), 0);
    v = 9;
    EXPECT_EQ(lthk_table_data(2, &v, 6), -1);
    EXPECT_EQ(lthk_table_data(1, &v, -1), -1);
    EXPECT_EQ(lthk_table_data(3, &v, 0), -1);
    ASSERT_EQ(lthk_table_data(1, &v, 3), 0);
    EXPECT_DOUBLE_EQ(0.35, v);
    ASSERT_EQ(lthk_table_data(0, &v, 0), 0);
    ASSERT_EQ(lthk_table_data(1, &v, 3), 0);
    EXPECT_DOUBLE_EQ(1.0, v);
}

TEST_F(Fonts, TheFontTableStaysWithThePartThroughSavingAndCannotBeDeleted)
{
    tag_t t = table();
    EXPECT_NE(0, QF_OBJ_delete_object(t));
    std::string path = dir + "/fonts.prt";
    ASSERT_EQ(QF_PART_save_as(path.c_str()), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t part = 0;
    ASSERT_EQ(QF_PART_open(path.c_str(), &part, nullptr), 0);
    int tables = 0;
    for (tag_t o = 0; QF_OBJ_cycle_objs_in_part(part, QF_font_table_type, &o) == 0 && o;) ++tables;
    EXPECT_EQ(tables, 1);
    int n = 0;
    ASSERT_EQ(QF_ZQFONT_ask_num_fonts(table(), &n), 0);
    EXPECT_EQ(n, 5);
}
