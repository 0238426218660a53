// Section lines of the work part: display data and segments, each segment an entry of its own
// that names its kind and curve.
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "cadapi/draft_objects.h"
#include "model.h"

using namespace cad;

namespace {

struct Segment {
    int kind;
    tag_t curve;
};

// The segments are tags in the order of creation, and each is a key into the map of segments,
// where its kind and curve are kept.
struct SectionLine {
    int type;
    QF_DRAW_sxline_display_t display;
    std::vector<tag_t> segments;
};

std::map<tag_t, SectionLine> lines;
std::map<tag_t, Segment> segments;

// The tag must name a section line object in the session as well as an entry in the map, so an
// entry alone is not enough. The pointer is borrowed from the map.
const SectionLine *line_of(tag_t tag)
{
    if (!session().initialized || !find_object(tag, QF_section_line_type)) return nullptr;
    auto it = lines.find(tag);
    return it == lines.end() ? nullptr : &it->second;
}

int segments_of(tag_t sxline, int type, int *n, tag_t **out)
{
    if (!n || !out) return QF_ERR_BAD_ARGUMENT;
    *n = 0;
    *out = nullptr;
    const SectionLine *s = line_of(sxline);
    if (!s) return QF_ERR_WRONG_TYPE;
    // The four enquiries by type differ only in the type they pass, and asking a section line of
    // another type is an error, not an empty list.
    if (s->type != type) return QF_ERR_WRONG_TYPE;
    // A section line without segments succeeds with a null array and 0, so there is nothing to
    // release.
    if (s->segments.empty()) return QF_OK;
    *out = static_cast<tag_t *>(std::malloc(s->segments.size() * sizeof(tag_t)));
    if (!*out) return QF_ERR_NO_MEMORY;
    std::memcpy(*out, s->segments.data(), s->segments.size() * sizeof(tag_t));
    *n = static_cast<int>(s->segments.size());
    return QF_OK;
}

} // namespace

extern "C" {

int QF_DRAW_create_sxline(int type, const QF_DRAW_sxline_display_t *display, int n,
                          const int *kinds, const tag_t *curves, tag_t *sxline)
{
    CAD_NEED_SESSION();
    if (!sxline || !display || n < 0 || (n > 0 && (!kinds || !curves))) return QF_ERR_BAD_ARGUMENT;
    *sxline = 0;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // The curves are all checked before the object is made, so a bad one leaves neither an
        // object nor segment entries behind.
        for (int i = 0; i < n; ++i)
            if (!find_object(curves[i])) return QF_ERR_BAD_ARGUMENT;
        Object *o = new_object(p, QF_section_line_type, 0);
        // The display data is copied, so the caller's structure need not outlive the call.
        SectionLine s{type, *display, {}};
        // Each segment entry takes a tag of the session's, never an object's.
        for (int i = 0; i < n; ++i) {
            tag_t seg = next_tag();
            segments[seg] = Segment{kinds[i], curves[i]};
            s.segments.push_back(seg);
        }
        lines[o->tag] = s;
        *sxline = o->tag;
        return QF_OK;
    });
}

int QF_DRAW_ask_sxline_display(tag_t sxline, QF_DRAW_sxline_display_t *display, int *status)
{
    const SectionLine *s = line_of(sxline);
    if (!display || !status) return QF_ERR_BAD_ARGUMENT;
    if (!s) return QF_ERR_WRONG_TYPE;
    *display = s->display;
    *status = 0;
    return QF_OK;
}

int QF_DRAW_ask_sxline_type(tag_t sxline, int *type)
{
    const SectionLine *s = line_of(sxline);
    if (!type) return QF_ERR_BAD_ARGUMENT;
    if (!s) return QF_ERR_WRONG_TYPE;
    *type = s->type;
    return QF_OK;
}

int QF_DRAW_ask_simple_sxline(tag_t sxline, int *n, tag_t **segments)
{
    // The parameter hides the map of the same name; here it is the caller's output array.
    return segments_of(sxline, QF_DRAW_SIMPLE_SXLINE, n, segments);
}

int QF_DRAW_ask_stepped_sxline(tag_t sxline, int *n, tag_t **segments)
{
    return segments_of(sxline, QF_DRAW_STEPPED_SXLINE, n, segments);
}

int QF_DRAW_ask_revolved_sxline(tag_t sxline, int *n, tag_t **segments)
{
    return segments_of(sxline, QF_DRAW_REVOLVED_SXLINE, n, segments);
}

int QF_DRAW_ask_half_sxline(tag_t sxline, int *n, tag_t **segments)
{
    return segments_of(sxline, QF_DRAW_HALF_SXLINE, n, segments);
}

int QF_DRAW_ask_sxline_sxseg(tag_t segment, int *kind, tag_t *curve)
{
    if (!kind || !curve) return QF_ERR_BAD_ARGUMENT;
    // Only segment tags are keys here, so the tag of a section line or a curve gives not found.
    auto it = segments.find(segment);
    if (it == segments.end()) return QF_ERR_NOT_FOUND;
    *kind = it->second.kind;
    *curve = it->second.curve;
    return QF_OK;
}

} // extern "C"
