// The symbol font of user-defined symbols and the stand-alone symbols drawn from it.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cadapi/draft.h"
#include "cadapi/draft_read.h"
#include "cadapi/drafting.h"
#include "draft_internal.h"

using namespace cad;

namespace {

// Bit 15 lies above both 7-bit coordinates, so a stroke carries the pen-up move and its point in
// one integer; a stroke without it draws from the previous point.
constexpr int32_t kMove = 0x8000;

// Packs x into bits 7 to 13 and y into bits 0 to 6, so both must stay within 0 to 127: at(127,
// 110) is 127 * 128 + 110 = 16366, and a move to (0, 127) is 32768 + 127 = 32895.
constexpr int32_t at(int x, int y, bool move = false) { return (x << 7) | y | (move ? kMove : 0); }

struct Symbol {
    const char *name; // 8 characters, blank-padded
    // Each pair holds two packed points without the move flag.
    int32_t anchor[2], extent[2];
    std::vector<int32_t> strokes;
};

// A symbol's number is its position in this table plus one, so inserting or reordering entries
// renumbers the symbols. Drafts store the name and look the number up again.
const std::vector<Symbol> &font()
{
    static const std::vector<Symbol> symbols = {
        {"SQUARE  ",
         {at(0, 0), at(127, 0)},
         {at(0, 0), at(127, 127)},
         {at(0, 0, true), at(127, 0), at(127, 127), at(0, 127), at(0, 0)}},
        {"CROSS   ",
         {at(0, 64), at(127, 64)},
         {at(0, 0), at(127, 127)},
         {at(0, 0, true), at(127, 127), at(0, 127, true), at(127, 0)}},
        {"TRIANGLE",
         {at(0, 0), at(127, 0)},
         {at(0, 0), at(127, 110)},
         {at(0, 0, true), at(127, 0), at(64, 110), at(0, 0)}},
    };
    return symbols;
}

// Numbers count from 1; a null or out-of-range number gives null, which the callers turn into
// zeros.
const Symbol *symbol_of(const int *number)
{
    if (!number || *number < 1 || *number > static_cast<int>(font().size())) return nullptr;
    return &font()[*number - 1];
}

// The font's number of a symbol name, blank-padded to 8 characters; 0 for none.
int number_of(const char *name)
{
    char padded[9];
    std::memset(padded, ' ', 8);
    padded[8] = '\0';
    // Looking at nine characters is enough to tell a name that is too long from one of exactly
    // eight.
    size_t n = strnlen(name, 9);
    if (n > 8) return 0;
    // Case is ignored: "cross" becomes "CROSS   " and gives 2.
    for (size_t i = 0; i < n; ++i) padded[i] = (char)std::toupper((unsigned char)name[i]);
    for (size_t i = 0; i < font().size(); ++i)
        if (std::memcmp(font()[i].name, padded, 8) == 0) return static_cast<int>(i) + 1;
    return 0;
}

const Draft *symbol_draft(tag_t tag)
{
    if (!session().initialized) return nullptr;
    Object *o = find_draft(tag);
    return (o && o->type == QF_drafting_entity_type && o->subtype == QF_symbol_subtype)
               ? o->draft.get()
               : nullptr;
}

} // namespace

extern "C" {

// The name is a fixed field of eight characters that needs no terminator. An unknown, blank or
// null name gives number -1 and size 0.
void et9402_(const char name[8], int *size, int *number)
{
    if (!size || !number) return;
    char text[9];
    std::memcpy(text, name ? name : "        ", 8);
    text[8] = '\0';
    // Drops the blank padding from the end; number_of pads the name again before comparing.
    for (int i = 7; i >= 0 && text[i] == ' '; --i) text[i] = '\0';
    int n = number_of(text);
    *number = n ? n : -1;
    *size = n ? 1 : 0;
}

void et9403_(const int *number, int32_t extent[2])
{
    const Symbol *s = symbol_of(number);
    if (!extent) return;
    extent[0] = s ? s->extent[0] : 0;
    extent[1] = s ? s->extent[1] : 0;
}

void et9404_(const int *number, int32_t anchor[2], int32_t *strokes, int capacity)
{
    const Symbol *s = symbol_of(number);
    if (!anchor || !strokes || capacity < 1) return;
    anchor[0] = s ? s->anchor[0] : 0;
    anchor[1] = s ? s->anchor[1] : 0;
    // One element of the capacity goes to the count in strokes[0], so the 5 strokes of SQUARE with
    // capacity 4 are cut to 3.
    int n = s ? std::min(static_cast<int>(s->strokes.size()), capacity - 1) : 0;
    strokes[0] = n;
    for (int i = 0; i < n; ++i) strokes[i + 1] = s->strokes[i];
}

char *CMSG_convert_c_to_cmsg(const char *text)
{
    // The CAD encoding of this layer is the text's own.
    return text ? dup_string(text) : nullptr;
}

int QF_DRF_create_symbol(const char *name, const double origin[3], const double direction[3],
                         int flags, double angle, double length, double height, tag_t *symbol)
{
    CAD_NEED_SESSION();
    if (!symbol) return QF_ERR_BAD_ARGUMENT;
    *symbol = 0;
    // The negated comparisons also reject NaN, which a plain length <= 0 would let through.
    if (!name || !origin || !direction || !std::isfinite(angle) || !(length > 0) || !(height > 0) ||
        !number_of(name))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *o = new_draft(p, QF_drafting_entity_type, QF_symbol_subtype);
        Draft &d = *o->draft;
        // The name is kept in the caller's spelling and case. The two ask functions rely on this
        // layout: direction in point2, flags in settings[0], then angle, length and height in
        // reals.
        d.texts = {name};
        std::memcpy(d.origin, origin, sizeof d.origin);
        std::memcpy(d.point2, direction, sizeof d.point2);
        d.settings = {flags};
        d.reals = {angle, length, height};
        *symbol = o->tag;
        return QF_OK;
    });
}

int QF_DRF_ask_symbol_data(tag_t symbol, double origin[3], double direction[3], char name[9])
{
    const Draft *d = symbol_draft(symbol);
    if (!origin || !direction || !name) return QF_ERR_BAD_ARGUMENT;
    if (!d || d->texts.empty()) return QF_ERR_WRONG_TYPE;
    std::memcpy(origin, d->origin, sizeof d->origin);
    std::memcpy(direction, d->point2, sizeof d->point2);
    // Blanks go in first so that a name shorter than eight characters comes back padded; the
    // caller's buffer needs nine bytes.
    std::memset(name, ' ', 8);
    name[8] = '\0';
    std::memcpy(name, d->texts[0].data(), std::min<size_t>(d->texts[0].size(), 8));
    return QF_OK;
}

int ANN_USRSYM_ask_symbol_parameters(tag_t symbol, int *number, int *flags, double *angle,
                                     double *length, double *height)
{
    const Draft *d = symbol_draft(symbol);
    if (!number || !flags || !angle || !length || !height) return QF_ERR_BAD_ARGUMENT;
    if (!d || d->texts.empty() || d->settings.empty() || d->reals.size() < 3)
        return QF_ERR_WRONG_TYPE;
    *number = number_of(d->texts[0].c_str());
    *flags = d->settings[0];
    *angle = d->reals[0];
    *length = d->reals[1];
    *height = d->reals[2];
    // A stored name that the font lacks yields number 0 and this error, with the other outputs
    // already filled.
    return *number ? QF_OK : QF_ERR_NOT_FOUND;
}

} // extern "C"
