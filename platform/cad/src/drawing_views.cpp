// Drawings and their views by name: drawings and placed views named in turn, sheet size,
// positions and bounds of placed views, the current layout, work view and drawing, and the
// mapping of model points onto a drawing.
#include <cmath>
#include <cstring>

#include "cadapi/drafting.h"
#include "cadapi/views.h"
#include "model.h"

using namespace cad;

namespace {

// Looks up and edits the drawings, placed views and layouts of the work part, mostly by name.
// Entry points check the session and arguments, then turn names into objects through the helpers
// below before reading or changing anything. The name listings keep no cursor between calls: the
// caller's buffer carries the last name in and the next one out. The current layout, work view and
// drawing are held on the part as tags and looked up again when read, and calls that change the
// model end with touch.
Object *drawing_named(Part *p, const char *name)
{
    // Accepting a null part lets callers pass work_part() straight in; for them a missing work
    // part then shows up as QF_ERR_NOT_FOUND.
    if (!p || !name || !*name) return nullptr;
    return named_object(p, QF_drawing_type, name);
}

// The placed view of that name on the drawing, or nullptr.
Object *placed_view(Object *drawing, const char *view_name)
{
    if (!view_name) return nullptr;
    // Members that do not resolve to a view are passed over, and the first view with the name
    // wins.
    for (tag_t t : drawing->members)
        if (Object *v = find_object(t, QF_view_type); v && v->name == view_name) return v;
    return nullptr;
}

// Copies the name into a buffer of QF_VIEW_NAME_SIZE bytes.
int give_name(const std::string &name, char *out) { return copy_out(name, out, QF_VIEW_NAME_SIZE); }

// The name following prev among the names of objects ("" the first; "" after the last).
template <typename List> int next_name(const List &tags, int type, char *name)
{
    // The name must be copied first, because the same buffer receives the answer.
    std::string prev = name;
    bool take = prev.empty();
    // With A, B, C and prev "B", A is passed over, B sets take and C is returned. The previous
    // name is matched at its first occurrence, so the walk relies on names being unique within the
    // list.
    for (tag_t t : tags) {
        Object *o = find_object(t, type);
        if (!o) continue;
        if (take) return give_name(o->name, name);
        if (o->name == prev) take = true;
    }
    name[0] = '\0';
    // If take is set here, prev was the last name or there was nothing to list, which is a normal
    // end. Otherwise prev was not among the objects, for example because it was renamed between
    // calls.
    return take ? QF_OK : QF_ERR_NOT_FOUND;
}

// Runs f with the named drawing and placed view of the work part.
template <typename F> int with_placed(const char *drawing_name, const char *view_name, F f)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *d = drawing_named(p, drawing_name);
        if (!d) return QF_ERR_NOT_FOUND;
        Object *v = placed_view(d, view_name);
        if (!v) return QF_ERR_NOT_FOUND;
        // The callback runs only with all three pointers set, so the lambdas use them unchecked,
        // and its return code becomes the result of the call.
        return f(p, d, v);
    });
}

// NaN compares false with everything, so a test such as size[0] <= 0 would let it through; this
// check catches both NaN and infinities.
bool finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

} // namespace

extern "C" {

// The caller starts with an empty string and passes each result back until an empty string
// returns. Drawings come in the order of the part's object list.
int uc6497(char name[QF_VIEW_NAME_SIZE])
{
    CAD_NEED_SESSION();
    if (!name) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    return guard([&] { return next_name(p->order, QF_drawing_type, name); });
}

// Counts the members as stored, while uc6499 names only those that resolve to a view.
int uc6498(const char *drawing_name, int *n_views)
{
    CAD_NEED_SESSION();
    if (!n_views) return QF_ERR_BAD_ARGUMENT;
    *n_views = 0;
    Object *d = drawing_named(work_part(), drawing_name);
    if (!d) return QF_ERR_NOT_FOUND;
    *n_views = static_cast<int>(d->members.size());
    return QF_OK;
}

int uc6499(const char *drawing_name, char view_name[QF_VIEW_NAME_SIZE])
{
    CAD_NEED_SESSION();
    if (!view_name) return QF_ERR_BAD_ARGUMENT;
    Object *d = drawing_named(work_part(), drawing_name);
    if (!d) {
        // An emptied buffer also stops a caller that loops until the name is empty.
        view_name[0] = '\0';
        return QF_ERR_NOT_FOUND;
    }
    return guard([&] { return next_name(d->members, QF_view_type, view_name); });
}

int uc6479(const char *drawing_name, int *units, double size[2])
{
    CAD_NEED_SESSION();
    if (!units || !size) return QF_ERR_BAD_ARGUMENT;
    Object *d = drawing_named(work_part(), drawing_name);
    // A drawing without a sheet counts as not found, and the outputs are then left untouched.
    if (!d || !d->sheet) return QF_ERR_NOT_FOUND;
    *units = d->sheet->units;
    size[0] = d->sheet->size[0];
    size[1] = d->sheet->size[1];
    return QF_OK;
}

int uc6480(const char *drawing_name, int units, int, const double size[2])
{
    CAD_NEED_SESSION();
    if (!size || !finite(size, 2) || size[0] <= 0 || size[1] <= 0 ||
        (units != QF_PART_METRIC && units != QF_PART_ENGLISH))
        return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    Object *d = drawing_named(p, drawing_name);
    if (!d || !d->sheet) return QF_ERR_NOT_FOUND;
    // Only the sheet changes; placed views keep their positions and bounds, even if they now lie
    // outside it.
    d->sheet->units = units;
    d->sheet->size[0] = size[0];
    d->sheet->size[1] = size[1];
    touch(p);
    return QF_OK;
}

int uc6483(const char *drawing_name, const char *view_name, double xy[2])
{
    // Arguments are tested before with_placed checks the session, so a null xy is reported even
    // without one.
    if (!xy) return QF_ERR_BAD_ARGUMENT;
    return with_placed(drawing_name, view_name, [&](Part *, Object *, Object *v) {
        xy[0] = v->view_xy[0];
        xy[1] = v->view_xy[1];
        return QF_OK;
    });
}

int uc6484(const char *drawing_name, const char *view_name, const double xy[2])
{
    if (!xy || !finite(xy, 2)) return QF_ERR_BAD_ARGUMENT;
    return with_placed(drawing_name, view_name, [&](Part *p, Object *, Object *v) {
        // Its bounds on the sheet move with it.
        double *b = view_data(v).bounds;
        // Even entries are x and odd ones y. Moving a view from (10, 20) to (15, 18) adds 5 to
        // b[0] and b[2] and takes 2 from b[1] and b[3]. This must run before view_xy is
        // overwritten, since the shift is measured from the old position.
        for (int i = 0; i < 4; ++i) b[i] += xy[i % 2] - v->view_xy[i % 2];
        v->view_xy[0] = xy[0];
        v->view_xy[1] = xy[1];
        touch(p);
        return QF_OK;
    });
}

int uc6486(const char *drawing_name, const char *view_name, const double bounds[4])
{
    if (!bounds || !finite(bounds, 4)) return QF_ERR_BAD_ARGUMENT;
    return with_placed(drawing_name, view_name, [&](Part *p, Object *, Object *v) {
        // The four values replace the bounds as given, with no check of their order, and the
        // view's position stays put.
        std::memcpy(view_data(v).bounds, bounds, 4 * sizeof(double));
        touch(p);
        return QF_OK;
    });
}

int uc6489(const char *drawing_name, const char *view_name, int mode)
{
    if (mode != 2) return QF_ERR_BAD_ARGUMENT;
    return with_placed(drawing_name, view_name, [](Part *, Object *, Object *) { return QF_OK; });
}

int QF_DRAW_ask_view_borders(tag_t view, double borders[4])
{
    CAD_NEED_SESSION();
    if (!borders) return QF_ERR_BAD_ARGUMENT;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    return guard([&] {
        std::memcpy(borders, view_data(v).bounds, 4 * sizeof(double));
        return QF_OK;
    });
}

// The state is preset to 1, so the caller has a usable value even when there is no work part.
int QF_DRAW_ask_display_state(int *state)
{
    CAD_NEED_SESSION();
    if (!state) return QF_ERR_BAD_ARGUMENT;
    *state = 1;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    *state = p->display_state;
    return QF_OK;
}

int QF_DRAW_open_drawing(tag_t drawing)
{
    CAD_NEED_SESSION();
    Object *d = find_object(drawing, QF_drawing_type);
    if (!d) return QF_ERR_BAD_TAG;
    Part *p = find_part(d->part);
    // The current drawing is stored per part, so a drawing of another part cannot be opened here.
    if (!p || p != work_part()) return QF_ERR_NOT_SAME_PART;
    p->drawing = d->tag;
    // State 2 is what makes uc6448 answer with the drawing's own view instead of the work view.
    p->display_state = 2;
    touch(p);
    return QF_OK;
}

int QF_VIEW_map_model_to_drawing(tag_t view, const double point[3], double xy[2])
{
    CAD_NEED_SESSION();
    if (!point || !xy || !finite(point, 3)) return QF_ERR_BAD_ARGUMENT;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    return guard([&] {
        const ViewData &d = view_data(v);
        // The offset is taken from the view's centre, so the centre itself lands exactly on
        // view_xy.
        double rel[3] = {point[0] - d.centre[0], point[1] - d.centre[1], point[2] - d.centre[2]};
        // Only the first two matrix rows are used, which drops the depth. With an identity matrix,
        // scale 2, view_xy (100, 50) and rel (3, 2, 0), the result is (106, 54).
        for (int i = 0; i < 2; ++i)
            xy[i] =
                v->view_xy[i] + d.scale * (d.matrix[3 * i] * rel[0] + d.matrix[3 * i + 1] * rel[1] +
                                           d.matrix[3 * i + 2] * rel[2]);
        return QF_OK;
    });
}

int uc6466(char layout_name[QF_VIEW_NAME_SIZE], char view_name[QF_VIEW_NAME_SIZE])
{
    CAD_NEED_SESSION();
    if (!layout_name || !view_name) return QF_ERR_BAD_ARGUMENT;
    layout_name[0] = view_name[0] = '\0';
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        // Either lookup may fail on its own; that name then stays empty and the call still
        // succeeds.
        if (Object *l = find_object(p->layout, QF_layout_type)) give_name(l->name, layout_name);
        if (Object *v = find_object(p->work_view, QF_view_type)) give_name(v->name, view_name);
        return QF_OK;
    });
}

int uc6468(const char *layout_name, int, double)
{
    CAD_NEED_SESSION();
    if (!layout_name || !*layout_name) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        Object *l = named_object(p, QF_layout_type, layout_name);
        if (!l) return QF_ERR_NOT_FOUND;
        p->layout = l->tag;
        // The layout's first member becomes the work view; a layout without members leaves the
        // work view as it was.
        if (!l->members.empty()) p->work_view = l->members.front();
        touch(p);
        return QF_OK;
    });
}

int uc6464(const char *, const char *, const char *view_name)
{
    CAD_NEED_SESSION();
    if (!view_name || !*view_name) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        // The view is sought in the whole part, not just in the current layout, and the first two
        // parameters are ignored.
        Object *v = named_object(p, QF_view_type, view_name);
        if (!v) return QF_ERR_NOT_FOUND;
        p->work_view = v->tag;
        touch(p);
        return QF_OK;
    });
}

int uc6448(char view_name[QF_VIEW_NAME_SIZE])
{
    CAD_NEED_SESSION();
    if (!view_name) return QF_ERR_BAD_ARGUMENT;
    view_name[0] = '\0';
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        // If the stored drawing no longer resolves, control falls through to the work view.
        if (p->display_state == 2)
            if (Object *d = find_object(p->drawing, QF_drawing_type)) {
                // The suffix must match the one uc6478 gives the sheet view: drawing "S1" has the
                // view "S1@0".
                Object *own = named_object(p, QF_view_type, d->name + "@0");
                // There is no fallback to the work view here. A drawing whose name was too long to
                // take the suffix may have no such view.
                if (!own) return QF_ERR_NOT_FOUND;
                return give_name(own->name, view_name);
            }
        Object *v = find_object(p->work_view, QF_view_type);
        if (!v) return QF_ERR_NOT_FOUND;
        return give_name(v->name, view_name);
    });
}

} // extern "C"
