// The six line fonts of the drafting system as dash patterns: per segment its kind, where it
// starts and ends in the pattern (hundredths of a millimetre), its text and its pen.
#include <cstdio>
#include <cstring>

#include "cadapi/part_tables.h"
#include "model.h"

using namespace cad;

namespace {

// One stretch of a pattern, with start and end measured from the beginning of the pattern, not
// from the segment before.
struct Segment {
    // At most 8 characters, as the caller's slot is 9 bytes and longer text would be cut.
    const char *text;
    int kind; // 0 gap, 1 dash, 2 dot
    int start, end;
};

struct LineFont {
    const char *name;
    // Equals the end of the last segment; 0 for SOLID, which has no repeat.
    int length;
    // Entries of segments from count on have a null text, so loops must stop here.
    int count;
    Segment segments[4];
};

// The position is the font number less one, so reordering would change what the numbers mean.
// Segments join without holes: CENTERLINE runs 0, 1000, 1150, 1250, 1400. A dot has no length.
const LineFont kFonts[QF_LINE_FONT_COUNT] = {
    {"SOLID", 0, 1, {{"LINE", 1, 0, 0}}},
    {"DASHED", 600, 2, {{"DASH", 1, 0, 400}, {"GAP", 0, 400, 600}}},
    {"PHANTOM",
     1600,
     4,
     {{"DASH", 1, 0, 1000},
      {"GAP", 0, 1000, 1200},
      {"DASH", 1, 1200, 1400},
      {"GAP", 0, 1400, 1600}}},
    {"CENTERLINE",
     1400,
     4,
     {{"LONG", 1, 0, 1000},
      {"GAP", 0, 1000, 1150},
      {"SHORT", 1, 1150, 1250},
      {"GAP", 0, 1250, 1400}}},
    {"DOTTED", 200, 2, {{"DOT", 2, 0, 0}, {"GAP", 0, 0, 200}}},
    {"LONG DASHED", 1200, 2, {{"DASH", 1, 0, 1000}, {"GAP", 0, 1000, 1200}}},
};

} // namespace

// Every output is required, and none is written when the call fails. Only the first n_segments
// entries of the arrays are filled.
extern "C" int QF_DRF_get_line_font_pattern(int font, int *n_segments,
                                            int values[QF_LINE_FONT_MAX_SEGMENTS],
                                            int pairs[QF_LINE_FONT_MAX_SEGMENTS][2],
                                            char texts[QF_LINE_FONT_MAX_SEGMENTS][9],
                                            int extra[QF_LINE_FONT_MAX_SEGMENTS],
                                            char name[QF_MAX_NAME_LEN + 1], int *length)
{
    CAD_NEED_SESSION();
    if (!n_segments || !values || !pairs || !texts || !extra || !name || !length)
        return QF_ERR_BAD_ARGUMENT;
    if (int rc = injected_failure("QF_DRF_get_line_font_pattern")) return rc;
    // Fonts count from 1, so this check also keeps the index font - 1 inside the table.
    if (font < 1 || font > QF_LINE_FONT_COUNT) return QF_ERR_BAD_DISPLAY;
    const LineFont &f = kFonts[font - 1];
    *n_segments = f.count;
    *length = f.length;
    std::snprintf(name, QF_MAX_NAME_LEN + 1, "%s", f.name);
    for (int i = 0; i < f.count; ++i) {
        values[i] = f.segments[i].kind;
        pairs[i][0] = f.segments[i].start;
        pairs[i][1] = f.segments[i].end;
        std::snprintf(texts[i], 9, "%s", f.segments[i].text);
        // The same for every segment of every font, so the table has no field for it.
        extra[i] = 1;
    }
    return QF_OK;
}
