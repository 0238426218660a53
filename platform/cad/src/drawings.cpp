// Drawings of a part: named sheets with a size and units, the current drawing, views placed on
// a drawing at a position, and the mapping of drawing points into a placed view.
#include <cmath>
#include <cstring>

#include "cadapi/drafting.h"
#include "model.h"
#include "platsys/error.h"

using namespace cad;

namespace {

// Creates drawings in the work part, places views on them, and answers by tag about sheets,
// positions and which drawing holds a view. That last link is read from the view's holders, and
// QF_DRAW_import_view unlinks the old drawing before linking the new one. A new drawing becomes
// the part's current one, and the stored tag is checked again whenever it is asked for. Some entry
// points pass their errors through raise_into_frame, while the others return the code directly.
// The limit here applies to drawing names and to the sheet view names derived from them.
constexpr size_t kDrawingNameLen = 30;

// The drawing a view is placed on, or nullptr.
Object *drawing_of(const Object *view)
{
    // Holders of other types are skipped, so a view that is held but not by a drawing counts as
    // unplaced.
    for (tag_t h : view->holders)
        if (Object *d = find_object(h, QF_drawing_type)) return d;
    return nullptr;
}

} // namespace

extern "C" {

// All checks come before new_object, so a refused call leaves no half-built drawing in the part.
// The third parameter is ignored.
int uc6478(const char *name, int units, int, const double size[2])
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        if (!name || !*name || !size || (units != QF_PART_METRIC && units != QF_PART_ENGLISH))
            return QF_ERR_BAD_ARGUMENT;
        if (std::strlen(name) > kDrawingNameLen) return QF_ERR_NAME_TOO_LONG;
        if (!(std::isfinite(size[0]) && std::isfinite(size[1])) || size[0] <= 0 || size[1] <= 0)
            return QF_ERR_BAD_ARGUMENT;
        // Only drawings are compared, so an object of another type may already carry the name.
        for (tag_t t : p->order)
            if (Object *o = find_object(t, QF_drawing_type); o && o->name == name)
                return QF_ERR_NAME_IN_USE;
        Object *d = new_object(p, QF_drawing_type, 0);
        d->name = name;
        // The sheet must exist before the drawing is used: size queries treat a drawing without
        // one as an error.
        d->sheet = std::make_unique<Sheet>();
        d->sheet->units = units;
        d->sheet->size[0] = size[0];
        d->sheet->size[1] = size[1];
        // The drawing's own sheet view, named after it, for what is drawn on the sheet itself.
        std::string own = std::string(name) + "@0";
        // A 28-character name gives a 30-character view name, which fits; from 29 on the drawing
        // is made without a view of its own. A view that already has the name is kept rather than
        // doubled.
        if (own.size() <= kDrawingNameLen && !named_object(p, QF_view_type, own))
            new_object(p, QF_view_type, 0)->name = own;
        p->drawing = d->tag;
        touch(p);
        return QF_OK;
    });
}

int QF_DRAW_ask_current_drawing(tag_t *drawing)
{
    CAD_NEED_SESSION();
    if (!drawing) return QF_ERR_BAD_ARGUMENT;
    *drawing = 0;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    // A stored tag that no longer resolves is reported as 0 with QF_OK, the same as having no
    // current drawing.
    if (find_object(p->drawing, QF_drawing_type)) *drawing = p->drawing;
    return QF_OK;
}

int QF_DRAW_set_display_state(int state)
{
    CAD_NEED_SESSION();
    // State 2 is accepted even without a current drawing; uc6448 then falls back to the work view.
    if (state != 1 && state != 2) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    p->display_state = state;
    return QF_OK;
}

int QF_DRAW_import_view(tag_t drawing, tag_t view, const double xy[2], const int *, tag_t *placed)
{
    if (!session().initialized) return raise_into_frame(QF_ERR_NOT_INITIALIZED);
    // Cleared ahead of the argument checks, so every later failure leaves the caller with 0.
    if (placed) *placed = 0;
    if (!xy || !placed || !std::isfinite(xy[0]) || !std::isfinite(xy[1]))
        return raise_into_frame(QF_ERR_BAD_ARGUMENT);
    Object *d = find_object(drawing, QF_drawing_type);
    Object *v = find_object(view, QF_view_type);
    if (!d || !v) return raise_into_frame(QF_ERR_BAD_TAG);
    if (d->part != v->part) return raise_into_frame(QF_ERR_NOT_SAME_PART);
    int rc = guard([&] {
        // A view sits on one drawing: placing it again moves it there.
        if (Object *old = drawing_of(v); old && old != d) unlink_member(old, v);
        link_member(d, v);
        v->view_xy[0] = xy[0];
        v->view_xy[1] = xy[1];
        touch(find_part(d->part));
        *placed = v->tag;
        return QF_OK;
    });
    return raise_into_frame(rc);
}

int DWG_ask_drawing_of_view(tag_t view, tag_t *drawing)
{
    CAD_NEED_SESSION();
    if (!drawing) return QF_ERR_BAD_ARGUMENT;
    *drawing = 0;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    // An unplaced view is not an error here: the answer is 0 with QF_OK.
    if (Object *d = drawing_of(v)) *drawing = d->tag;
    return QF_OK;
}

int MAP_drawing_part_units_point_to_view(tag_t view, const double drawing_point[3],
                                         double view_point[3])
{
    if (!session().initialized) return raise_into_frame(QF_ERR_NOT_INITIALIZED);
    if (!drawing_point || !view_point) return raise_into_frame(QF_ERR_BAD_ARGUMENT);
    Object *v = find_object(view, QF_view_type);
    if (!v) return raise_into_frame(QF_ERR_BAD_TAG);
    Object *d = drawing_of(v);
    // Without a drawing there is no position to measure from, so an unplaced view is an error.
    if (!d) return raise_into_frame(QF_ERR_NOT_FOUND);
    // The point is in the part's units; the view's origin sits at its drawing position.
    view_point[0] = drawing_point[0] - v->view_xy[0];
    // With the view at (100, 50), drawing point (120, 80, 0) becomes (20, 30, 0). It is a shift
    // only, so the view's scale and matrix play no part. Each component is read before it is
    // written, so both pointers may name the same array.
    view_point[1] = drawing_point[1] - v->view_xy[1];
    view_point[2] = drawing_point[2];
    return QF_OK;
}

int QF_DRAW_ask_drawing_info(tag_t drawing, double size[2], int *units, tag_t **views, int *n_views)
{
    CAD_NEED_SESSION();
    if (!size || !units || !views || !n_views) return QF_ERR_BAD_ARGUMENT;
    *views = nullptr;
    *n_views = 0;
    Object *d = find_object(drawing, QF_drawing_type);
    if (!d || !d->sheet) return QF_ERR_BAD_TAG;
    size[0] = d->sheet->size[0];
    size[1] = d->sheet->size[1];
    *units = d->sheet->units;
    // Size and units are already filled in at this point, so they are set even if handing out the
    // tags fails.
    return guard([&] { return give_tags(d->members, views, n_views); });
}

int QF_DRAW_ask_view_position(tag_t view, double xy[2])
{
    CAD_NEED_SESSION();
    if (!xy) return QF_ERR_BAD_ARGUMENT;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    // Whether the view is placed is not checked; the stored position is returned either way.
    xy[0] = v->view_xy[0];
    xy[1] = v->view_xy[1];
    return QF_OK;
}

} // extern "C"
