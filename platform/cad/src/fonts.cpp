// The drafting font table of a part: the standard fonts that every part holds, their headers,
// and fonts added in the session.
#include <string.h>

#include "cadapi/drafting.h"
#include "model.h"

using namespace cad;

namespace {

// A standard font: its name and the header values the drafting routines read.
struct StandardFont {
    const char *name;
    int16_t cap, first, base, spacing;
    double height_factor, width_factor;
};

const StandardFont kStandard[] = {
    {"STANDARD", 21, 32, 0, 30, 1.0, 0.65}, {"STANDARD-MONO", 21, 32, 0, 30, 1.0, 0.8},
    {"SLANTED", 21, 32, 0, 30, 1.0, 0.6},   {"HEAVY", 24, 32, 2, 32, 1.0, 0.75},
    {"SYMBOLS", 20, 33, 0, 28, 1.0, 0.7},
};

Object *font_table(tag_t tag) { return find_object(tag, QF_font_table_type); }

bool valid(const Object *t, int font)
{
    // Font numbers start at 1, so number n is stored at index n - 1. A null table is refused here
    // too.
    return t && font >= 1 && font <= static_cast<int>(t->fonts.size());
}

// The header of a font: a standard font's values, those of the first standard font for an
// added one.
void fill_header(const std::string &name, unsigned char *h)
{
    // The first entry is the fallback: a name that matches no standard font exactly, case
    // included, keeps its values.
    const StandardFont *f = &kStandard[0];
    for (const StandardFont &s : kStandard)
        if (name == s.name) f = &s;
    // Zeroed first so that the bytes between the fields below are defined.
    memset(h, 0, QF_ZQFONT_HEADER_SIZE);
    // The fields sit at fixed byte offsets in the machine's own byte order; memcpy is used because
    // a byte buffer need not be aligned for them.
    memcpy(h + 4, &f->cap, sizeof f->cap);
    memcpy(h + 8, &f->first, sizeof f->first);
    memcpy(h + 12, &f->base, sizeof f->base);
    memcpy(h + 24, &f->spacing, sizeof f->spacing);
    memcpy(h + 40, &f->height_factor, sizeof f->height_factor);
    memcpy(h + 48, &f->width_factor, sizeof f->width_factor);
}

} // namespace

void cad::give_standard_fonts(Object *table)
{
    // Emptied first, so a repeated call does not add the fonts twice and they keep the numbers 1
    // to 5.
    table->fonts.clear();
    for (const StandardFont &f : kStandard) table->fonts.push_back(f.name);
}

Object *cad::new_font_table(Part *part)
{
    Object *t = new_object(part, QF_font_table_type, 0);
    give_standard_fonts(t);
    return t;
}

extern "C" {

int QF_ZQFONT_ask_num_fonts(tag_t table, int *n)
{
    CAD_NEED_SESSION();
    if (!n) return QF_ERR_BAD_ARGUMENT;
    *n = 0;
    Object *t = font_table(table);
    if (!t) return QF_ERR_BAD_TAG;
    *n = static_cast<int>(t->fonts.size());
    return QF_OK;
}

int QF_ZQFONT_ask_font_name(tag_t table, int font, char **name)
{
    CAD_NEED_SESSION();
    if (!name) return QF_ERR_BAD_ARGUMENT;
    *name = nullptr;
    Object *t = font_table(table);
    if (!t) return QF_ERR_BAD_TAG;
    if (!valid(t, font)) return QF_ERR_NOT_FOUND;
    return guard([&] {
        *name = dup_string(t->fonts[font - 1]);
        // The caller receives its own copy of the name, not a pointer into the table, which may
        // move its strings when a font is added.
        return *name ? QF_OK : QF_ERR_NO_MEMORY;
    });
}

int QF_ZQFONT_ask_font_header(tag_t table, int font, unsigned char header[QF_ZQFONT_HEADER_SIZE])
{
    CAD_NEED_SESSION();
    if (!header) return QF_ERR_BAD_ARGUMENT;
    Object *t = font_table(table);
    if (!t) return QF_ERR_BAD_TAG;
    if (!valid(t, font)) return QF_ERR_NOT_FOUND;
    fill_header(t->fonts[font - 1], header);
    return QF_OK;
}

int QF_ZQFONT_add_font(tag_t table, const char *name, int *font)
{
    CAD_NEED_SESSION();
    if (!name || !*name || !font) return QF_ERR_BAD_ARGUMENT;
    // A name of 30 bytes is accepted and one of 31 refused.
    if (strlen(name) > 30) return QF_ERR_NAME_TOO_LONG;
    Object *t = font_table(table);
    if (!t) return QF_ERR_BAD_TAG;
    return guard([&] {
        // The new font's number is the table's new size, so the first one added after the five
        // standard fonts is 6. Names are not compared, so adding one twice gives two numbers.
        t->fonts.push_back(name);
        *font = static_cast<int>(t->fonts.size());
        return QF_OK;
    });
}

} // extern "C"
