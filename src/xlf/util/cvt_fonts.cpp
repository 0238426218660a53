// The drafting font tables: the display part's fonts with the header values the width
// estimators use, the map from a part's own font numbers to them, and the part's font table as a
// neutral record 270.
#include <ctype.h>
#include <string.h>

#include "cadapi/drafting.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_cvt.h"

namespace {

int font_count = 0;
cvt_font fonts[CVT_MAX_FONTS + 1]; // slot 0 unused
int part_fonts[CVT_MAX_FONTS + 1]; // part font number -> display-part slot

// The name upper-cased into a slot of 16 characters and a NUL.
void upper_name(const char *name, char out[CVT_FONT_NAME_MAX + 1])
{
    size_t n = 0;
    for (; name && name[n] && n < CVT_FONT_NAME_MAX; ++n)
        out[n] = (char)toupper((unsigned char)name[n]);
    out[n] = '\0';
}

int16_t word_at(const unsigned char *h, int offset)
{
    int16_t v;
    memcpy(&v, h + offset, sizeof v);
    return v;
}

double double_at(const unsigned char *h, int offset)
{
    double v;
    memcpy(&v, h + offset, sizeof v);
    return v;
}

// The first font table object of the part, or 0.
tag_t font_table_of(tag_t part)
{
    tag_t table = 0;
    if (QF_OBJ_cycle_objs_in_part(part, QF_font_table_type, &table) != 0) return 0;
    return table;
}

// The first display-part slot above 0 whose name starts with the name (0 when none).
int slot_by_prefix(const char *name)
{
    size_t n = strlen(name);
    for (int slot = 1; slot <= font_count; ++slot)
        if (strncmp(fonts[slot].name, name, n) == 0) return slot;
    return 0;
}

} // namespace

extern "C" {

// Loads the display part's font table.
int cv0270a(void)
{
    font_count = 0;
    memset(fonts, 0, sizeof fonts);
    memset(part_fonts, 0, sizeof part_fonts);
    tag_t table = font_table_of(QF_PART_ask_display_part());
    int n = 0;
    if (!table || QF_ZQFONT_ask_num_fonts(table, &n) != 0) return 0;
    if (n > CVT_MAX_FONTS) n = CVT_MAX_FONTS;
    for (int i = 1; i <= n; ++i) {
        char *name = nullptr;
        unsigned char header[QF_ZQFONT_HEADER_SIZE];
        memset(header, 0, sizeof header);
        QF_ZQFONT_ask_font_name(table, i, &name);
        QF_ZQFONT_ask_font_header(table, i, header);
        cvt_font &f = fonts[i];
        upper_name(name, f.name);
        QF_free(name);
        f.height_factor = double_at(header, 40);
        f.width_factor = double_at(header, 48);
        f.height = (int16_t)(word_at(header, 4) - word_at(header, 12));
        f.chars[0] = word_at(header, 8);
        f.spacing = word_at(header, 24);
    }
    font_count = n;
    return 0;
}

int cv0270get(const char *name)
{
    if (!name) return -1;
    char key[CVT_FONT_NAME_MAX + 1];
    upper_name(name, key);
    for (int slot = 1; slot <= font_count; ++slot)
        if (strcmp(fonts[slot].name, key) == 0) return slot;
    return -1;
}

int cv0270_count(void) { return font_count; }

const cvt_font *cv0270_font(int slot)
{
    return slot >= 1 && slot <= font_count ? &fonts[slot] : nullptr;
}

int cv0270_part_font(int font) { return font >= 1 && font <= CVT_MAX_FONTS ? part_fonts[font] : 0; }

// The part's font names as a record 270; each font maps to the display-part font its name
// begins.
int zqi0270(tag_t table, int part, WFI_ENTITY **record)
{
    (void)part;
    *record = nullptr;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_FONT_TABLE, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)table);
    *record = e;
    int n = 0;
    if (QF_ZQFONT_ask_num_fonts(table, &n) != 0 || n <= 0) return 0;
    if (n > CVT_MAX_FONTS) n = CVT_MAX_FONTS;
    memset(part_fonts, 0, sizeof part_fonts);
    rc = wfi300(e, WFI_DESC(30), n);
    if (rc != 0) return rc;
    for (int i = 1; i <= n; ++i) {
        char *name = nullptr;
        char upper[CVT_FONT_NAME_MAX + 1] = "";
        if (QF_ZQFONT_ask_font_name(table, i, &name) == 0) upper_name(name, upper);
        QF_free(name);
        part_fonts[i] = slot_by_prefix(upper);
        WFI_TEXT_REF *slot = nullptr;
        if ((rc = wfi_element<30>(e, i, &slot)) != 0) return rc;
        if ((rc = wfi901(upper, &slot->text)) != 0) return rc;
    }
    return 0;
}

} // extern "C"
