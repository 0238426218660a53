// The view dependency of a converted object and its edits in views: the object and its view
// are linked both ways (descriptor 106), an erasure over the whole object links it as erased
// in the view (descriptor 107 both ways), and other edits become spans (descriptor 42 on the
// view record, with a back link 108 on the object) that, view by view, cover the object's
// range 0 to 1, the gaps taking the object's own display.
#include <string.h>

#include <vector>

#include "cadapi/qf.h"
#include "cadapi/view_enquiries.h"
#include "cadapi/views.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_structure.h"
#include "zqi_views.h"

namespace {

enum { NO_TAG = 44, DRAWING_VIEW = 2 };

// The record of a view that passes the masks (none otherwise).
WFI_ENTITY *view_record(tag_t view, int part)
{
    if (!view || !zqi_mask(view)) return nullptr;
    WFI_ENTITY *record = nullptr;
    im2000(view, part, &record);
    return record;
}

// Object and view linked both ways; a tolerance label in a drawing's own view is flagged.
int link_dependent_view(tag_t object, int part, WFI_ENTITY *record)
{
    int dependent = 0;
    char name[QF_VIEW_NAME_SIZE] = "";
    if (uc6409(object, &dependent, name) != 0 || !dependent) return 0;
    tag_t view = 0;
    if (QF_VIEW_ask_tag_of_view_name(name, &view) != 0) return 0;
    WFI_ENTITY *v = view_record(view, part);
    if (!v) return 0;
    int rc = 0;
    if (WFI_OWNER_LINK *l = zqi_append<106>(record, &rc)) *l = {v, 0};
    if (WFI_OWNER_LINK *l = zqi_append<106>(v, &rc)) *l = {record, 0};
    int type = 0, subtype = 0, view_type = 0, view_subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type == 25 && subtype == 4 && QF_VIEW_ask_type(view, &view_type, &view_subtype) == 0 &&
        view_type == DRAWING_VIEW)
        if (int16_t *flag = zqi_append<38>(record, &rc)) *flag = 1;
    return rc;
}

int span_count(WFI_ENTITY *view)
{
    int n = 0;
    wfi305(view, WFI_DESC(42), &n);
    return n;
}

WFI_SPAN *span_at(WFI_ENTITY *view, int i)
{
    WFI_SPAN *s = nullptr;
    return wfi_element<42>(view, i, &s) == 0 ? s : nullptr;
}

// Where a span of the object ending at end goes: after the last of its spans on the view whose
// end does not exceed end, else before its first one (or at the end when it has none).
int span_position(WFI_ENTITY *view, WFI_ENTITY *record, double end)
{
    int n = span_count(view), after = 0, first = 0;
    for (int i = 1; i <= n; ++i) {
        WFI_SPAN *s = span_at(view, i);
        if (!s || s->entity != record) continue;
        if (!first) first = i;
        if (s->end <= end) after = i;
    }
    if (after) return after + 1;
    return first ? first : n + 1;
}

// Fills the gaps of the object's spans on the view so that they cover 0 to 1.
int fill_gaps(WFI_ENTITY *record, WFI_ENTITY *view, const WFI_DISPLAY_WORD &own)
{
    int rc = 0, last = 0;
    double covered = 0.0;
    for (int i = 1; i <= span_count(view) && rc == 0; ++i) {
        WFI_SPAN *s = span_at(view, i);
        if (!s || s->entity != record) continue;
        if (s->start > covered) {
            double start = s->start;
            rc = zqies0600_insert_span(record, view, i, own.colour, own.font, own.width, covered,
                                       start);
            ++i; // the span moved up by one
            s = span_at(view, i);
        }
        if (s && s->end > covered) covered = s->end;
        last = i;
    }
    if (rc == 0 && last && covered < 1.0)
        rc = zqies0600_insert_span(record, view, last + 1, own.colour, own.font, own.width, covered,
                                   1.0);
    return rc;
}

// The object's edits in views (a face's are its body's) as erasures and spans.
int read_edits(tag_t object, int part, WFI_ENTITY *record)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    tag_t holder = object;
    if (type == 70 && subtype == 2) QF_MODL_ask_face_body(object, &holder);
    int n = 0;
    QF_VIEW_vde_data_t *edits = nullptr;
    if (QF_VIEW_ask_vde_data(holder, &n, &edits) != 0) n = 0;
    int rc = 0;
    std::vector<WFI_ENTITY *> spanned;
    for (int i = 0; i < n && rc == 0; ++i) {
        const QF_VIEW_vde_data_t &d = edits[i];
        WFI_ENTITY *view = view_record(d.view, part);
        if (!view) continue;
        if (d.font == 0 && d.start == 0.0 && d.end == 1.0) {
            rc = XlfProcessErasuresRecord(view, record);
            continue;
        }
        if (d.end <= d.start) continue;
        rc = zqies0600_insert_span(record, view, span_position(view, record, d.end), d.color,
                                   d.font, d.width, d.start, d.end);
        bool seen = false;
        for (WFI_ENTITY *v : spanned) seen = seen || v == view;
        if (!seen) spanned.push_back(view);
    }
    QF_free(edits);
    if (rc != 0 || spanned.empty()) return rc;
    int selector = 0, value = 0, word = 0;
    wfi245(record, &selector, &value, &word);
    const WFI_DISPLAY_WORD own = wfi_unpack_display(word);
    for (WFI_ENTITY *view : spanned)
        if (rc == 0) rc = fill_gaps(record, view, own);
    return rc;
}

} // namespace

extern "C" {

int zqies0600(tag_t object, int part, WFI_ENTITY *record)
{
    if (!record) return 0;
    if (object == 0) return NO_TAG;
    int rc = link_dependent_view(object, part, record);
    return rc | read_edits(object, part, record);
}

int zqies0600_insert_span(WFI_ENTITY *record, WFI_ENTITY *view, int position, int colour, int font,
                          int width, double start, double end)
{
    int rc = 0;
    if (WFI_ENTITY_REF *back = zqi_append<108>(record, &rc)) back->entity = view;
    if (rc != 0 || !zqi_append<42>(view, &rc)) return rc;
    int n = span_count(view);
    if (position < 1 || position > n) position = n;
    for (int i = n; i > position; --i) {
        WFI_SPAN *to = span_at(view, i), *from = span_at(view, i - 1);
        if (to && from) *to = *from;
    }
    WFI_SPAN *s = span_at(view, position);
    if (!s) return WFI_NO_ARRAY;
    *s = WFI_SPAN{};
    s->entity = record;
    s->start = start;
    s->end = end;
    s->colour = (int16_t)colour;
    s->font = (int16_t)font;
    s->width = (int16_t)width;
    return 0;
}

int XlfProcessErasuresRecord(WFI_ENTITY *view, WFI_ENTITY *record)
{
    int rc = 0;
    if (WFI_ENTITY_REF *r = zqi_append<107>(view, &rc)) r->entity = record;
    if (WFI_ENTITY_REF *r = zqi_append<107>(record, &rc)) r->entity = view;
    return rc;
}

} // extern "C"
