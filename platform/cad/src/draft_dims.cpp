// Dimensions (type 26) attached to objects, ordinate origins, margins and dimensions, and draft
// aids made of loose lines, arcs, arrows and texts.
#include <cmath>
#include <cstring>

#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "draft_internal.h"

using namespace cad;

namespace {

// One NaN or infinity among the n values fails the whole test, so the creators below can refuse a
// position before storing it.
bool finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A dimension of the subtype attached to the objects (0 entries skipped), with its main text,
// appended lines and settings.
int make_dimension(int subtype, std::vector<tag_t> objects, std::vector<int> settings,
                   const char *text, int n_lines, const char *lines, const double origin[3],
                   tag_t *out)
{
    CAD_NEED_SESSION();
    if (!out) return QF_ERR_BAD_ARGUMENT;
    *out = 0;
    // The null test on origin has to come before finite, which reads through the pointer. A null
    // lines is accepted as long as n_lines is 0, because slot_texts then reads nothing.
    if (!text || !origin || !finite(origin, 3) || n_lines < 0 || (n_lines > 0 && !lines))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // Every tag is checked before new_draft runs, so a dead tag or one from another part
        // returns its code with no object created and *out still 0.
        for (tag_t t : objects)
            if (int rc = check_target(p, t)) return rc;
        Object *o = new_draft(p, QF_dimension_type, subtype);
        Draft &d = *o->draft;
        // The main text is the single entry of texts, while the extra lines go to appended, so
        // QF_DRF_ask_draft_info can hand the two back apart.
        d.texts.push_back(slot_text(text, QF_DRF_TEXT_SLOT));
        d.appended = slot_texts(lines, n_lines);
        // Zero tags are dropped rather than stored, so an entry's place in assoc does not tell
        // which argument it came from: objects {0, 57} leave 57 as assoc[0].
        for (tag_t t : objects)
            if (t) d.assoc.push_back(t);
        d.settings = std::move(settings);
        std::memcpy(d.origin, origin, sizeof d.origin);
        *out = o->tag;
        return QF_OK;
    });
}

} // namespace

extern "C" {

// The caller's subtype, 1 to 4, becomes the object's subtype unchanged and is kept again as
// settings[0], ahead of the two pairs of settings in argument order.
int uc5530(int16_t subtype, tag_t object1, int16_t s2a, int16_t s2b, tag_t object2, int16_t s3a,
           int16_t s3b, const char *text, int n_lines, const char *lines, const double origin[3],
           tag_t *dimension)
{
    // This return comes before make_dimension has cleared *dimension, so callers must go by the
    // code and not by the tag.
    if (subtype < 1 || subtype > 4) return QF_ERR_BAD_ARGUMENT;
    return make_dimension(subtype, {object1, object2}, {subtype, s2a, s2b, s3a, s3b}, text, n_lines,
                          lines, origin, dimension);
}

// The subtype is fixed at 5, so unlike uc5530 nothing about it goes into settings, which hold just
// s3a and s3b.
int uc5531(tag_t object1, tag_t object2, int16_t s3a, int16_t s3b, const char *text, int n_lines,
           const char *lines, const double origin[3], tag_t *dimension)
{
    return make_dimension(5, {object1, object2}, {s3a, s3b}, text, n_lines, lines, origin,
                          dimension);
}

int uc5532(int16_t setting, tag_t object1, int16_t s2b, tag_t object2, int16_t s3b,
           const char *text, int n_lines, const char *lines, const double origin[3],
           tag_t *dimension)
{
    return make_dimension(6, {object1, object2}, {setting, s2b, s3b}, text, n_lines, lines, origin,
                          dimension);
}

// The kinds 1 to 4 are shifted by 6 onto subtypes 7 to 10, clear of the 1 to 6 used by the
// creators above; kind 3, for example, gives subtype 9. The unshifted kind is kept as settings[0].
int uc5533(int16_t kind, tag_t object1, const char *text, int n_lines, const char *lines,
           const double origin[3], tag_t *dimension)
{
    if (kind < 1 || kind > 4) return QF_ERR_BAD_ARGUMENT;
    return make_dimension(kind + 6, {object1}, {kind}, text, n_lines, lines, origin, dimension);
}

// Either object may be 0, in which case the dimension is attached to the other one alone. The
// settings stay empty, so readers must not expect a settings[0] on subtype 11.
int uc5534(tag_t object1, tag_t object2, const char *text, int n_lines, const char *lines,
           const double origin[3], tag_t *dimension)
{
    return make_dimension(11, {object1, object2}, {}, text, n_lines, lines, origin, dimension);
}

int QF_DRF_create_ordorigin(const QF_DRF_object_t *object, int k2, int k3, int k4, const char *,
                            tag_t *origin)
{
    CAD_NEED_SESSION();
    if (!origin) return QF_ERR_BAD_ARGUMENT;
    *origin = 0;
    if (!object) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // An origin must have an object, and check_target lets 0 through as "no object", so the
        // zero tag has to be refused separately.
        if (!object->object) return QF_ERR_BAD_TAG;
        if (int rc = check_target(p, object->object)) return rc;
        Object *o = new_draft(p, QF_drafting_entity_type, QF_ordinate_origin_subtype);
        o->draft->assoc.push_back(object->object);
        o->draft->settings = {object->assoc_type, object->assoc_modifier, k2, k3, k4};
        *origin = o->tag;
        return QF_OK;
    });
}

int QF_DRF_create_ordmargin(int kind, tag_t origin, const QF_DRF_object_t *object, int a, int b,
                            double offset, tag_t *margin)
{
    CAD_NEED_SESSION();
    if (!margin) return QF_ERR_BAD_ARGUMENT;
    *margin = 0;
    if (!object || !std::isfinite(offset)) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // The margin can hang only on an ordinate origin, so both the payload and the subtype are
        // tested before anything is created.
        Object *org = find_draft(origin);
        if (!org || org->subtype != QF_ordinate_origin_subtype) return QF_ERR_WRONG_TYPE;
        if (int rc = check_target(p, object->object)) return rc;
        Object *o = new_draft(p, QF_drafting_entity_type, QF_ordinate_margin_subtype);
        // The origin goes in first, so assoc[0] is the origin and the optional object, when its
        // tag is not 0, is assoc[1].
        o->draft->assoc.push_back(origin);
        if (object->object) o->draft->assoc.push_back(object->object);
        // The kind must stay first in this list: QF_DRF_create_orddimension reads settings[0] of
        // the margin to choose its own subtype.
        o->draft->settings = {kind, object->assoc_type, object->assoc_modifier, a, b};
        o->draft->reals = {offset};
        *margin = o->tag;
        return QF_OK;
    });
}

int QF_DRF_create_orddimension(tag_t margin, int k1, const QF_DRF_object_t *object, double value1,
                               double value2, const QF_DRF_text_t *text, int k6,
                               const double origin[3], tag_t *dimension)
{
    CAD_NEED_SESSION();
    if (!dimension) return QF_ERR_BAD_ARGUMENT;
    *dimension = 0;
    if (!object || !text || !text->text || !origin || !finite(origin, 3) ||
        !std::isfinite(value1) || !std::isfinite(value2) || text->n_lines < 0 ||
        (text->n_lines > 0 && !text->lines))
        return QF_ERR_BAD_ARGUMENT;
    // The margin is looked up here because its settings decide the subtype, which make_dimension
    // needs as an argument. That the margin belongs to the work part is tested later, by
    // check_target inside make_dimension.
    Object *m = find_draft(margin);
    if (!m || m->subtype != QF_ordinate_margin_subtype) return QF_ERR_WRONG_TYPE;
    // A margin of kind 1 gives subtype 13 and one of any other kind gives 14.
    int subtype = (!m->draft->settings.empty() && m->draft->settings[0] == 1) ? 13 : 14;
    // The margin leads the object list and is known not to be 0, so it ends up as assoc[0],
    // followed by the object if there is one.
    int rc = make_dimension(subtype, {margin, object->object},
                            {k1, object->assoc_type, object->assoc_modifier, k6}, text->text,
                            text->n_lines, text->lines, origin, dimension);
    // The two values are added afterwards because make_dimension takes no reals. On QF_OK
    // *dimension is the tag of the object just made, so the lookup succeeds.
    if (rc == QF_OK) find_draft(*dimension)->draft->reals = {value1, value2};
    return rc;
}

// Zeroing sets n to 0, so a structure passed on untouched adds nothing to the object. It clears
// one structure, not an array of them; the three routines below work the same way.
void QF_DRF_init_assortpart_arc(QF_DRF_assortpart_arc_t *arcs)
{
    if (arcs) std::memset(arcs, 0, sizeof *arcs);
}

void QF_DRF_init_assortpart_arrow(QF_DRF_assortpart_arrow_t *arrows)
{
    if (arrows) std::memset(arrows, 0, sizeof *arrows);
}

void QF_DRF_init_assortpart_line(QF_DRF_assortpart_line_t *lines)
{
    if (lines) std::memset(lines, 0, sizeof *lines);
}

void QF_DRF_init_assortpart_text(QF_DRF_assortpart_text_t *texts)
{
    if (texts) std::memset(texts, 0, sizeof *texts);
}

int QF_DRF_create_assortpart_dim(const QF_DRF_assortpart_arc_t *arcs,
                                 const QF_DRF_assortpart_arrow_t *arrows,
                                 const QF_DRF_assortpart_line_t *lines,
                                 const QF_DRF_assortpart_text_t *texts, tag_t *object)
{
    CAD_NEED_SESSION();
    if (!object) return QF_ERR_BAD_ARGUMENT;
    *object = 0;
    // All four structures are required even when a kind is not wanted; a zeroed one stands for
    // "none".
    if (!arcs || !arrows || !lines || !texts) return QF_ERR_BAD_ARGUMENT;
    // The counts index the fixed arrays of the structures in the loops below, so each is held to
    // its array's capacity before any element is read.
    if (arcs->n < 0 || arcs->n > QF_DRF_ASSORT_ARCS || arrows->n < 0 ||
        arrows->n > QF_DRF_ASSORT_ARROWS || lines->n < 0 || lines->n > QF_DRF_ASSORT_LINES ||
        texts->n_groups < 0 || texts->n_groups > QF_DRF_ASSORT_TEXTS || texts->n_lines < 0 ||
        texts->n_lines > QF_DRF_ASSORT_TEXTS)
        return QF_ERR_BAD_ARGUMENT;
    int in_groups = 0;
    for (int i = 0; i < texts->n_groups; ++i) {
        if (texts->line_counts[i] < 0) return QF_ERR_BAD_ARGUMENT;
        in_groups += texts->line_counts[i];
    }
    // The text lines are stored as one flat list that the group counts divide up, so the counts
    // must add up exactly: groups of 2 and 1 lines need n_lines to be 3.
    if (in_groups != texts->n_lines) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *o = new_draft(p, QF_drafting_entity_type, QF_assorted_parts_subtype);
        Draft &d = *o->draft;
        for (int i = 0; i < lines->n; ++i) {
            // Each line takes four consecutive numbers, so line i starts at 4 * i, and es2611_
            // relies on that stride. The segment count goes to counts, one entry per line.
            d.lines.insert(d.lines.end(), lines->lines[i], lines->lines[i] + 4);
            d.counts.push_back(lines->segments[i]);
        }
        // Each arc takes five numbers, which the readers es2621_, es2623_ and es2622_ take as
        // centre x and y, radius and two angles.
        for (int i = 0; i < arcs->n; ++i)
            d.arcs.insert(d.arcs.end(), arcs->arcs[i], arcs->arcs[i] + 5);
        for (int i = 0; i < arrows->n; ++i) {
            d.arrows.insert(d.arrows.end(), arrows->arrows[i], arrows->arrows[i] + 3);
            // The type follows its arrow's three numbers as a fourth element, which gives the
            // stride of 4 by which QF_DRF_ask_draft_info counts arrows.
            d.arrows.push_back(arrows->types[i]);
        }
        for (int i = 0; i < texts->n_groups; ++i) {
            d.text_positions.insert(d.text_positions.end(), texts->positions[i],
                                    texts->positions[i] + 2);
            d.text_line_counts.push_back(texts->line_counts[i]);
        }
        for (int i = 0; i < texts->n_lines; ++i)
            d.texts.push_back(slot_text(texts->lines[i], QF_DRF_TEXT_SLOT));
        *object = o->tag;
        return QF_OK;
    });
}

} // extern "C"
