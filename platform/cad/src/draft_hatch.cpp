// Crosshatch areas: bounded by curves in one call, or built in steps from boundary segments
// through a work buffer, with their box, pattern and material; and an object's matrix.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "draft_internal.h"

using namespace cad;

namespace {

// The curve limit holds for all boundaries of an area together: two boundaries of 600 curves each
// are refused, though neither alone goes over 1024.
constexpr int kMaxBoundaries = 1024, kMaxCurves = 1024;

bool is_curve(const Object *o)
{
    switch (o->type) {
        case QF_line_type:
        case QF_circle_type:
        case QF_conic_type:
        case QF_spline_type: return true;
        default: return false;
    }
}

// The crosshatch area being built, or nullptr.
Object *area_of(const tag_t *area)
{
    if (!session().initialized || !area) return nullptr;
    Object *o = find_draft(*area);
    return (o && o->subtype == QF_crosshatch_subtype) ? o : nullptr;
}

} // namespace

extern "C" {

// The curves come as one list that counts divides up: counts {4, 1} make the first four curves one
// boundary and the fifth another. There is no return code, so a refused call shows only as *object
// being 0.
void qf5546_(const int *n_boundaries, const int *counts, const tag_t *curves, tag_t *object)
{
    if (!object) return;
    *object = 0;
    if (!session().initialized || !n_boundaries || !counts || !curves) return;
    int nb = *n_boundaries;
    if (nb < 1 || nb > kMaxBoundaries) return;
    int total = 0;
    for (int i = 0; i < nb; ++i) {
        if (counts[i] < 1) return;
        total += counts[i];
        if (total > kMaxCurves) return;
    }
    Part *p = work_part();
    if (!p) return;
    // All curves are checked before the object is made, so one that is missing, in another part or
    // not a curve leaves the part without a new area.
    for (int i = 0; i < total; ++i) {
        Object *c = find_object(curves[i]);
        if (!c || c->part != p->tag || !is_curve(c)) return;
    }
    guard([&] {
        Object *o = new_draft(p, QF_drafting_entity_type, QF_crosshatch_subtype);
        o->draft->counts.assign(counts, counts + nb);
        o->draft->assoc.assign(curves, curves + total);
        *object = o->tag;
        return QF_OK;
    });
}

// This starts an area built in steps: es2590_ clears the buffer, es2510_ opens a boundary in it
// and es2511_ adds segments; es2560_ and es2581_ set the box and pattern, and es2598_ comes last.
void es2500_(const int *type, const int kind[2], const int *, tag_t *area)
{
    if (!area) return;
    *area = 0;
    if (!session().initialized || !type || !kind || *type != QF_drafting_entity_type ||
        kind[0] != QF_crosshatch_subtype)
        return;
    Part *p = work_part();
    if (!p) return;
    guard([&] {
        Object *o = new_draft(p, QF_drafting_entity_type, QF_crosshatch_subtype);
        o->draft->settings.clear();
        *area = o->tag;
        return QF_OK;
    });
}

// Element 0 of the buffer holds the area's tag and element 1 the mark of an open boundary.
// Clearing removes that mark, so es2510_ has to be called after this before es2511_ takes
// segments.
void es2590_(const tag_t *area, const int *, int buffer[QF_AREA_BUFFER_SIZE])
{
    if (!buffer) return;
    std::memset(buffer, 0, QF_AREA_BUFFER_SIZE * sizeof(int));
    if (area_of(area)) buffer[0] = *area;
}

void es2510_(const tag_t *area, const int *, const int *, const int *,
             int buffer[QF_AREA_BUFFER_SIZE])
{
    if (!buffer || !area_of(area)) return;
    buffer[0] = *area;
    buffer[1] = 1; // a boundary is open
}

// The area is found through the tag in the buffer, not through an argument. Unless es2510_ has set
// the open mark, the segment is dropped without notice.
void es2511_(int buffer[QF_AREA_BUFFER_SIZE], const double *x1, const double *y1, const double *x2,
             const double *y2)
{
    if (!buffer || !x1 || !y1 || !x2 || !y2 || buffer[1] != 1) return;
    tag_t t = buffer[0];
    Object *o = area_of(&t);
    if (!o) return;
    double v[4] = {*x1, *y1, *x2, *y2};
    // All four numbers are tested before any is stored, so lines keeps a length that is a multiple
    // of 4.
    for (double x : v)
        if (!std::isfinite(x)) return;
    guard([&] {
        o->draft->lines.insert(o->draft->lines.end(), v, v + 4);
        return QF_OK;
    });
}

void es2560_(const tag_t *area, const int *, const double box[4], const double point[3])
{
    Object *o = area_of(area);
    if (!o || !box || !point) return;
    std::memcpy(o->draft->box, box, 4 * sizeof(double));
    // The point is kept twice: behind the four box numbers as elements 4 to 6, and as the origin,
    // where qf5552_ finds it.
    std::memcpy(o->draft->box + 4, point, 3 * sizeof(double));
    std::memcpy(o->draft->origin, point, 3 * sizeof(double));
}

void es2581_(const tag_t *area, const int integers[9], const double reals[13], const char *material)
{
    Object *o = area_of(area);
    if (!o || !integers || !reals) return;
    guard([&] {
        // Both lists are replaced, not extended, so a second call leaves 9 integers and 13 reals
        // again. A null material clears the earlier one.
        o->draft->settings.assign(integers, integers + 9);
        o->draft->reals.assign(reals, reals + 13);
        o->draft->material = material ? slot_text(material, QF_DRF_TEXT_SLOT) : "";
        return QF_OK;
    });
}

// The steps that add segments, box and pattern do not call touch themselves; this closing step
// does it for the area's part.
void es2598_(const tag_t *area, const int *, const int *, const int *)
{
    if (Object *o = area_of(area)) touch(find_part(o->part));
}

void es0029_(const tag_t *object, const tag_t *matrix)
{
    if (!session().initialized || !object || !matrix) return;
    Object *o = find_draft(*object);
    Object *m = find_object(*matrix, QF_matrix_type);
    if (!o || !m || m->part != o->part) return;
    // The object refers to the matrix by tag and takes no copy of its values, so several objects
    // can share one matrix. Both must be in the same part.
    o->matrix = m->tag;
    touch(find_part(o->part));
}

// The copy includes the NUL, comes from malloc and belongs to the caller. Null comes back both for
// null input and when memory runs out.
char *cmsg_ftn_convert_char_to_cmsg_(const char *text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

} // extern "C"
