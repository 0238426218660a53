// The two presentation tables of a part read for export: the colour table of the display
// (record 280, one name and one colour per colour number) and the six line fonts of the
// drafting system (record 281 linking one record 282 per font read).
#include <stdint.h>
#include <string.h>

#include "cadapi/part_tables.h"
#include "cadapi/qf.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

extern "C" int zqilinefonts(int part, WFI_ENTITY **record);

namespace {

enum { FONT_UNREADABLE = -4, SEGMENT_TEXT = 8 };

// Name and values of colour i into its elements; an unreadable colour gets an empty name.
int put_colour(WFI_ENTITY *e, int i)
{
    WFI_TEXT_REF *name = nullptr;
    WFI_RGB *rgb = nullptr;
    int rc = wfi_element<30>(e, i, &name) | wfi_element<32>(e, i, &rgb);
    if (rc != 0) return rc;
    double values[3] = {0, 0, 0};
    char *text = nullptr;
    if (QF_DISP_ask_color(i, 0, values) == 0 && QF_DISP_ask_color_name(i, &text) == 0) {
        *rgb = {values[0], values[1], values[2]};
        rc = wfi901(text ? text : "", &name->text);
    } else {
        rc = wfi901("", &name->text);
    }
    QF_free(text);
    return rc;
}

// Record 282 of one font pattern, moved into the part.
int font_record(int part, const char *name, int n, const int *values, const int (*pairs)[2],
                const char (*texts)[9], const int *extra, WFI_ENTITY **out)
{
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_LINE_FONT2, &e);
    if (rc != 0) return rc;
    if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(name, &t->text);
    for (int i = 0; i < n && rc == 0; ++i)
        if (WFI_PATTERN_SEGMENT *s = zqi_append<72>(e, &rc)) {
            memset(s->text, 0, sizeof s->text);
            memcpy(s->text, texts[i], strnlen(texts[i], SEGMENT_TEXT));
            s->a = values[i];
            s->b = pairs[i][0];
            s->c = pairs[i][1];
            s->d = extra[i];
        }
    if (rc == 0) rc = wfi115(part, e);
    *out = rc == 0 ? e : nullptr;
    return rc;
}

} // namespace

extern "C" {

// The colour table: colours 1 to n-1 of the display as names and colour values.
int zqi0280(tag_t word, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_COLOUR_TABLE, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)word);
    *record = e;
    int n = 0;
    rc = QF_DISP_ask_color_count(&n);
    if (rc == 0 && n >= 2) {
        rc = wfi300(e, WFI_DESC(30), n - 1) | wfi300(e, WFI_DESC(32), n - 1);
        for (int i = 1; i < n && rc == 0; ++i) rc = put_colour(e, i);
    }
    return rc | wfi115(part, e);
}

// The line fonts: record 281 with one link per font 1 to 6 to its record 282; reading stops
// at the first font that cannot be asked (-4), keeping the fonts before it.
int zqilinefonts(int part, WFI_ENTITY **record)
{
    *record = nullptr;
    WFI_ENTITY *table = nullptr;
    int rc = wfi200(WFI_TYPE_LINE_FONT1, &table);
    if (rc != 0) return rc;
    rc = wfi300(table, WFI_DESC(111), QF_LINE_FONT_COUNT);
    int unreadable = 0;
    for (int k = 1; k <= QF_LINE_FONT_COUNT && rc == 0; ++k) {
        int n = 0, values[QF_LINE_FONT_MAX_SEGMENTS], pairs[QF_LINE_FONT_MAX_SEGMENTS][2];
        int extra[QF_LINE_FONT_MAX_SEGMENTS], length = 0;
        char texts[QF_LINE_FONT_MAX_SEGMENTS][9], name[QF_MAX_NAME_LEN + 1] = "";
        if (QF_DRF_get_line_font_pattern(k, &n, values, pairs, texts, extra, name, &length) != 0 ||
            n < 0 || n > QF_LINE_FONT_MAX_SEGMENTS) {
            unreadable = FONT_UNREADABLE;
            break;
        }
        WFI_ENTITY *font = nullptr;
        WFI_ENTITY_REF *link = nullptr;
        rc = font_record(part, name, n, values, pairs, texts, extra, &font);
        if (rc == 0) rc = wfi_element<111>(table, k, &link);
        if (rc == 0) link->entity = font;
    }
    if (rc == 0) rc = wfi115(part, table);
    if (rc != 0) {
        wfi201(table);
        return rc | unreadable;
    }
    *record = table;
    return unreadable;
}

} // extern "C"
