// Symbols embedded in the lines and arcs of a drafting object's annotation: where they sit and
// how they are drawn, and the line and arc data readers place them by.
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "cadapi/draft.h"
#include "cadapi/draft_read.h"
#include "draft_internal.h"

using namespace cad;

namespace {

// The index counts lines or arcs from 1, with kind 1 for a line and 2 for an arc. The number is
// what et9402_ gave for the symbol's name.
struct Embedded {
    int kind, index, number, percent, flags;
    double length, height;
};

// The symbols are held here by object tag and not in the Draft itself, so nothing in the payload
// tells that an object has any.
std::map<tag_t, std::vector<Embedded>> embedded;

const Draft *draft_of(tag_t tag)
{
    if (!session().initialized) return nullptr;
    Object *o = find_draft(tag);
    return o ? o->draft.get() : nullptr;
}

// The symbols on line (kind 1) or arc (kind 2) i of the object.
std::vector<Embedded> on(tag_t object, int kind, int i)
{
    std::vector<Embedded> out;
    auto it = embedded.find(object);
    // Entries under a tag that no longer names a drafting object count as none. The loop below
    // keeps the order of embedding, which gives j its meaning in
    // ANN_USRSYM_ask_embedded_symbol_data.
    if (it == embedded.end() || !draft_of(object)) return out;
    for (const Embedded &e : it->second)
        if (e.kind == kind && e.index == i) out.push_back(e);
    return out;
}

// Arcs are numbered from 1 with five numbers each, so arc 2 starts at element 5. The result points
// into the object's own vector and must not be kept across a change to its arcs.
const double *arc_of(const tag_t *object, const int *arc)
{
    const Draft *d = object && arc ? draft_of(*object) : nullptr;
    if (!d || *arc < 1 || *arc > static_cast<int>(d->arcs.size() / 5)) return nullptr;
    return &d->arcs[5 * (*arc - 1)];
}

} // namespace

extern "C" {

int QF_DRF_embed_symbol(tag_t object, int kind, int index, const char *name, int percent, int flags,
                        double length, double height)
{
    const Draft *d = draft_of(object);
    if (!d) return QF_ERR_WRONG_TYPE;
    int lines = static_cast<int>(d->lines.size() / 4), arcs = static_cast<int>(d->arcs.size() / 5);
    char padded[9] = "        ";
    if (!name || std::strlen(name) > 8) return QF_ERR_BAD_ARGUMENT;
    // The NUL is left out of the copy so that the blanks stay behind the name: "ABC" becomes "ABC"
    // and five blanks.
    std::memcpy(padded, name, std::strlen(name));
    int size = 0, number = -1;
    et9402_(padded, &size, &number);
    // A number below 1, including the initial -1, means the name gave no symbol. Writing the sizes
    // as !(length > 0) also refuses NaN, which a test for length <= 0 would let through.
    if (number < 1 || (kind != 1 && kind != 2) || index < 1 || index > (kind == 1 ? lines : arcs) ||
        percent < 0 || percent > 100 || !(length > 0) || !(height > 0))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        embedded[object].push_back(Embedded{kind, index, number, percent, flags, length, height});
        return QF_OK;
    });
}

// An unknown object gives 0 lines and 0 arcs, so a caller looping over the counts does nothing.
void es2682_(const tag_t *object, int counts[2])
{
    const Draft *d = object ? draft_of(*object) : nullptr;
    if (!counts) return;
    counts[0] = d ? static_cast<int>(d->lines.size() / 4) : 0;
    counts[1] = d ? static_cast<int>(d->arcs.size() / 5) : 0;
}

// The object itself is returned as the embedding tag, which is what
// ANN_USRSYM_ask_embedded_symbol_data expects. A line number out of range is no error and gives a
// count of 0.
int ANN_LINE_ask_num_embedded_symbols(tag_t object, int line, tag_t *embedding, int *count)
{
    if (!embedding || !count) return QF_ERR_BAD_ARGUMENT;
    if (!draft_of(object)) return QF_ERR_WRONG_TYPE;
    *embedding = object;
    *count = static_cast<int>(on(object, 1, line).size());
    return QF_OK;
}

void es265d_(const tag_t *object, const int *arc, int *count)
{
    if (count) *count = (object && arc) ? static_cast<int>(on(*object, 2, *arc).size()) : 0;
}

int ANN_USRSYM_ask_embedded_symbol_data(tag_t embedding, int kind, int index, int j, int *number,
                                        int *percent, int *flags, double *length, double *height)
{
    if (!number || !percent || !flags || !length || !height) return QF_ERR_BAD_ARGUMENT;
    std::vector<Embedded> v = on(embedding, kind, index);
    if (j < 1 || j > static_cast<int>(v.size())) return QF_ERR_NOT_FOUND;
    const Embedded &e = v[j - 1];
    *number = e.number;
    *percent = e.percent;
    *flags = e.flags;
    *length = e.length;
    *height = e.height;
    return QF_OK;
}

void es2611_(const tag_t *object, const int *line, double e0[3], double e1[3])
{
    const Draft *d = object && line ? draft_of(*object) : nullptr;
    if (!e0 || !e1) return;
    // Clearing both ends first sets the third coordinates, which the stored lines do not have, and
    // leaves zeros for a bad object or line number.
    std::memset(e0, 0, 3 * sizeof(double));
    std::memset(e1, 0, 3 * sizeof(double));
    if (!d || *line < 1 || *line > static_cast<int>(d->lines.size() / 4)) return;
    const double *l = &d->lines[4 * (*line - 1)];
    e0[0] = l[0], e0[1] = l[1], e1[0] = l[2], e1[1] = l[3];
}

void es2621_(const tag_t *object, const int *arc, double centre[3])
{
    const double *a = arc_of(object, arc);
    if (!centre) return;
    centre[0] = a ? a[0] : 0;
    centre[1] = a ? a[1] : 0;
    centre[2] = 0;
}

void es2622_(const tag_t *object, const int *arc, double angles[2])
{
    const double *a = arc_of(object, arc);
    if (!angles) return;
    angles[0] = a ? a[3] : 0;
    angles[1] = a ? a[4] : 0;
}

void es2623_(const tag_t *object, const int *arc, double *radius)
{
    const double *a = arc_of(object, arc);
    if (radius) *radius = a ? a[2] : 0;
}

} // extern "C"
