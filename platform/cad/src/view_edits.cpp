// View-dependent objects and view edits. A view holds the objects that depend on it as its
// members (so a deleted object leaves it through the member back links); an object holds its
// own edits in views, and each view keeps back links to the objects edited in it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/views.h"
#include "model.h"

using namespace cad;

// Records which view an object depends on and how its display is edited in single views.
// Dependence is a member link: the object is a member of the view, and dependent_view returns the
// first holder that is a view, or 0. Edits are stored in the object, while the view's edited list
// holds the tags of the objects edited in it. add_edit and remove_edits change both sides
// together, and drop_view_edits clears them for an object or for a view. Erasing in a view is
// itself an edit, with font 0 over the whole range.
tag_t cad::dependent_view(const Object *obj)
{
    for (tag_t h : obj->holders)
        if (find_object(h, QF_view_type)) return h;
    return 0;
}

namespace {

void forget_back_link(Object *view, tag_t object)
{
    // A view without a record has no back links, and testing for it here avoids making an empty
    // record.
    if (!view->view) return;
    auto &e = view->view->edited;
    e.erase(std::remove(e.begin(), e.end(), object), e.end());
}

// Removes obj's edits in view; a view left without edits of obj loses its back link.
void remove_edits(Object *obj, Object *view)
{
    auto &e = obj->edits;
    e.erase(
        std::remove_if(e.begin(), e.end(), [&](const ViewEdit &x) { return x.view == view->tag; }),
        e.end());
    forget_back_link(view, obj->tag);
}

void add_edit(Object *obj, Object *view, const ViewEdit &edit)
{
    // An object may have several edits in one view but gets one back link there: ranges 0 to 0.3
    // and 0.5 to 0.8 give two edits and a single tag in the list.
    obj->edits.push_back(edit);
    auto &back = view_data(view).edited;
    if (std::find(back.begin(), back.end(), obj->tag) == back.end()) back.push_back(obj->tag);
}

// Runs f with the object, which must be of the work part (f finds the view).
template <typename F> int with_view_object(const char *, tag_t object, F f)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *o = find_object(object);
        if (!o) return QF_ERR_BAD_TAG;
        // The object has to be in the work part because view_named searches only there, so both
        // ends of a link or edit share a part.
        if (o->part != p->tag) return QF_ERR_NOT_SAME_PART;
        int rc = f(o);
        if (rc == QF_OK) touch(p);
        return rc;
    });
}

} // namespace

// Handles both roles: first obj as an object edited in views, then obj as a view in which others
// are edited.
void cad::drop_view_edits(Object *obj)
{
    for (const ViewEdit &e : obj->edits)
        if (Object *v = find_object(e.view)) forget_back_link(v, obj->tag);
    obj->edits.clear();
    if (obj->view) {
        for (tag_t t : obj->view->edited)
            if (Object *o = find_object(t)) {
                // The edits are removed directly rather than through remove_edits, which would
                // erase from the edited list while this loop walks it.
                auto &e = o->edits;
                e.erase(std::remove_if(e.begin(), e.end(),
                                       [&](const ViewEdit &x) { return x.view == obj->tag; }),
                        e.end());
            }
        obj->view->edited.clear();
    }
}

extern "C" {

int uc6400(const char *view_name, tag_t object)
{
    return with_view_object(view_name, object, [&](Object *o) {
        Object *v = view_named(view_name);
        if (!v) return QF_ERR_NOT_FOUND;
        // Earlier edits in this view are dropped first, so the erasure replaces them and a
        // repeated call still leaves one edit.
        remove_edits(o, v);
        ViewEdit e;
        e.view = v->tag;
        // Font 0 over 0 to 1 is the pattern ES_VDE_is_erased_in_view looks for.
        e.start = 0;
        e.end = 1;
        e.font = 0;
        add_edit(o, v, e);
        return QF_OK;
    });
}

int uc6401(const char *view_name, tag_t object)
{
    return with_view_object(view_name, object, [&](Object *o) {
        // A name given here is the one view whose link is kept; with a null or empty name the
        // object leaves every view that holds it.
        Object *keep = (view_name && *view_name) ? view_named(view_name) : nullptr;
        if (view_name && *view_name && !keep) return QF_ERR_NOT_FOUND;
        // The loop walks a copy, because unlinking changes the object's list of holders.
        std::vector<tag_t> hs = o->holders;
        for (tag_t h : hs)
            if (Object *v = find_object(h, QF_view_type); v && v != keep) unlink_member(v, o);
        return QF_OK;
    });
}

int uc6402(const char *view_name, tag_t object)
{
    return with_view_object(view_name, object, [&](Object *o) {
        // An empty name is refused here, although view_named would take it as the work view.
        if (!view_name || !*view_name) return QF_ERR_BAD_ARGUMENT;
        Object *v = view_named(view_name);
        if (!v) return QF_ERR_NOT_FOUND;
        // Views, layouts and drawings hold members themselves and may not become dependent on a
        // view.
        if (o->type == QF_view_type || o->type == QF_layout_type || o->type == QF_drawing_type)
            return QF_ERR_WRONG_TYPE;
        std::vector<tag_t> hs = o->holders;
        // The object leaves its other views before it joins this one, so it depends on one view at
        // a time.
        for (tag_t h : hs)
            if (Object *other = find_object(h, QF_view_type); other && other != v)
                unlink_member(other, o);
        link_member(v, o);
        return QF_OK;
    });
}

int uc6403(const char *view_name, tag_t object)
{
    return with_view_object(view_name, object, [&](Object *o) {
        Object *v = view_named(view_name);
        if (!v) return QF_ERR_NOT_FOUND;
        // Removes the edits only; a dependence on the view stays.
        remove_edits(o, v);
        return QF_OK;
    });
}

int uc6406(const char *view_name, tag_t object, const double range[2], int16_t color, int16_t font,
           int16_t width)
{
    if (!range || !std::isfinite(range[0]) || !std::isfinite(range[1])) return QF_ERR_BAD_ARGUMENT;
    // An empty or reversed range, or one outside the curve, changes nothing anywhere.
    if (!(range[0] >= 0 && range[1] <= 1 && range[0] < range[1])) return QF_ERR_BAD_ARGUMENT;
    // Each attribute may be -1; otherwise colour runs from 1 to QF_DISP_COLOR_COUNT - 1, font from
    // 0 to 7 and width from 0 to 2.
    if ((color != -1 && (color < 1 || color >= QF_DISP_COLOR_COUNT)) ||
        (font != -1 && (font < 0 || font > 7)) || (width != -1 && (width < 0 || width > 2)))
        return QF_ERR_BAD_DISPLAY;
    return with_view_object(view_name, object, [&](Object *o) {
        Object *v = view_named(view_name);
        if (!v) return QF_ERR_NOT_FOUND;
        ViewEdit e;
        e.view = v->tag;
        e.start = range[0];
        e.end = range[1];
        e.colour = color;
        e.font = font;
        e.width = width;
        // The edit is added to those already there, so separate ranges of one curve can be edited
        // by successive calls.
        add_edit(o, v, e);
        return QF_OK;
    });
}

int QF_VIEW_ask_vde_data(tag_t object, int *n_edits, QF_VIEW_vde_data_t **edits)
{
    CAD_NEED_SESSION();
    if (!n_edits || !edits) return QF_ERR_BAD_ARGUMENT;
    *n_edits = 0;
    *edits = nullptr;
    Object *o = find_object(object);
    if (!o) return QF_ERR_BAD_TAG;
    // An object without edits is a success with a null array and a count of 0.
    if (o->edits.empty()) return QF_OK;
    // The array comes from malloc and passes to the caller.
    auto *out = static_cast<QF_VIEW_vde_data_t *>(
        std::malloc(o->edits.size() * sizeof(QF_VIEW_vde_data_t)));
    if (!out) return QF_ERR_NO_MEMORY;
    for (size_t i = 0; i < o->edits.size(); ++i) {
        const ViewEdit &e = o->edits[i];
        // The values are matched by position, so their order must follow the fields of
        // QF_VIEW_vde_data_t.
        out[i] = QF_VIEW_vde_data_t{e.view, e.start, e.end, e.colour, e.font, e.width};
    }
    *edits = out;
    *n_edits = static_cast<int>(o->edits.size());
    return QF_OK;
}

int es0009_(const tag_t *object)
{
    if (!session().initialized || !object) return 0;
    Object *o = find_object(*object);
    return (o && dependent_view(o)) ? 1 : 0;
}

tag_t es0152_(const tag_t *object)
{
    if (!session().initialized || !object) return 0;
    Object *o = find_object(*object);
    return o ? dependent_view(o) : 0;
}

logical ES_VDE_is_modified(tag_t object)
{
    if (!session().initialized) return 0;
    Object *o = find_object(object);
    return (o && !o->edits.empty()) ? 1 : 0;
}

logical ES_VDE_is_erased_in_view(tag_t object, tag_t view)
{
    if (!session().initialized) return 0;
    Object *o = find_object(object);
    if (!o) return 0;
    // The edit must cover the whole range: font 0 over 0 to 1 counts as erased, even when set
    // through uc6406, but font 0 over 0 to 0.5 does not.
    for (const ViewEdit &e : o->edits)
        if (e.view == view && e.font == 0 && e.start <= 0 && e.end >= 1) return 1;
    return 0;
}

void es0159_(const tag_t *view, const tag_t *object)
{
    if (!session().initialized || !view || !object || !*view) return;
    Object *v = find_object(*view, QF_view_type);
    Object *o = find_object(*object);
    // Nothing happens when the two are in different parts or the object already depends on this
    // view.
    if (!v || !o || v->part != o->part || dependent_view(o) == v->tag) return;
    // The function has no result to carry an error, so exceptions end here instead of crossing the
    // C interface.
    try {
        if (tag_t old = dependent_view(o))
            if (Object *ov = find_object(old)) unlink_member(ov, o);
        link_member(v, o);
        touch(find_part(o->part));
    } catch (...) {}
}

} // extern "C"
