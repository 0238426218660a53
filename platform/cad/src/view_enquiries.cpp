// Enquiries of the part reader about views, layouts and drawings, answered from the views'
// data, the layouts' member lists and the drawings of the work part.
#include <cstring>

#include "cadapi/drafting.h"
#include "cadapi/view_enquiries.h"
#include "model.h"

using namespace cad;

namespace {

// Runs f on the named view: 0, or the code of a missing session, part or view.
template <typename F> int with_view(const char *name, F f)
{
    CAD_NEED_SESSION();
    // f receives the view object as well as its record, and an enquiry does not touch the part.
    return guard([&] {
        if (!work_part()) return QF_ERR_NO_WORK_PART;
        Object *v = view_named(name);
        if (!v) return QF_ERR_NOT_FOUND;
        return f(v, view_data(v));
    });
}

} // namespace

extern "C" {

int uc6477(int *mode) { return QF_DRAW_ask_display_state(mode); }

int uc6476(int mode) { return QF_DRAW_set_display_state(mode); }

int QF_DRAW_ask_num_drawings(int *n_drawings)
{
    CAD_NEED_SESSION();
    if (!n_drawings) return QF_ERR_BAD_ARGUMENT;
    *n_drawings = 0;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    // Drawings are counted by walking the part's objects; a tag of another type is not found under
    // QF_drawing_type and is passed over.
    for (tag_t t : p->order)
        if (find_object(t, QF_drawing_type)) ++*n_drawings;
    return QF_OK;
}

int uc6438(const char *view_name, double *value)
{
    if (!value) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](Object *, ViewData &d) {
        *value = d.real_value;
        return QF_OK;
    });
}

int uc6436(const char *view_name, int values[4], int16_t flags[2])
{
    if (!values || !flags) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](Object *, ViewData &d) {
        std::memcpy(values, d.clip_values, sizeof d.clip_values);
        // The stored 2 and 3 become 1 and 0, so flags set as {2, 3} through uc6437 read back as
        // {1, 0}.
        for (int i = 0; i < 2; ++i) flags[i] = d.clip_flags[i] == 2 ? 1 : 0;
        return QF_OK;
    });
}

int uc6446(const char *view_name, int flags[256])
{
    if (!flags) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](Object *, ViewData &d) {
        for (int l = 0; l < 256; ++l) flags[l] = d.layers[l] ? 1 : 0;
        return QF_OK;
    });
}

int uc6440(const char *view_name, int *kind)
{
    if (!kind) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](Object *v, ViewData &) {
        // QF_VIEW_ask_type refuses a null subtype, so a local takes the value and is dropped.
        int subtype = 0;
        return QF_VIEW_ask_type(v->tag, kind, &subtype);
    });
}

int uc6444(const char *view_name, int values[6])
{
    if (!values) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](Object *v, ViewData &d) {
        // The six values are the setting, the number of dependents and then the four clip values
        // at indexes 2 to 5.
        values[0] = d.setting;
        int dependents = 0;
        // Members whose object can no longer be found are left out of the count.
        for (tag_t m : v->members)
            if (find_object(m)) ++dependents;
        values[1] = dependents;
        std::memcpy(values + 2, d.clip_values, sizeof d.clip_values);
        return QF_OK;
    });
}

int LAYOUT_ask_nth_view_bounds(tag_t layout, int n, double bounds[4])
{
    CAD_NEED_SESSION();
    if (!bounds) return QF_ERR_BAD_ARGUMENT;
    Object *l = find_object(layout, QF_layout_type);
    if (!l) return QF_ERR_BAD_TAG;
    // n counts from 0, so a layout of four views accepts 0 to 3.
    if (n < 0 || static_cast<size_t>(n) >= l->members.size()) return QF_ERR_BAD_LIST;
    Object *v = find_object(l->members[n], QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    return guard([&] {
        // The bounds are the view's XY clip, as set by QF_VIEW_set_xy_clip.
        std::memcpy(bounds, view_data(v).clip, sizeof view_data(v).clip);
        return QF_OK;
    });
}

int uc6488(const char *drawing_name, const char *view_name, int *value)
{
    CAD_NEED_SESSION();
    if (!drawing_name || !view_name || !value) return QF_ERR_BAD_ARGUMENT;
    *value = 0;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    Object *d = named_object(p, QF_drawing_type, drawing_name);
    if (!d) return QF_ERR_NOT_FOUND;
    // The view name must match exactly, and an empty one does not stand for the work view. A
    // missing drawing and a view that is not on the drawing both give QF_ERR_NOT_FOUND with the
    // value 0.
    for (tag_t m : d->members)
        if (Object *v = find_object(m, QF_view_type); v && v->name == view_name) {
            *value = 1;
            return QF_OK;
        }
    return QF_ERR_NOT_FOUND;
}

int uc6492(char drawing_name[QF_VIEW_NAME_SIZE])
{
    CAD_NEED_SESSION();
    if (!drawing_name) return QF_ERR_BAD_ARGUMENT;
    // The name is cleared first, so the later failures leave an empty string.
    drawing_name[0] = '\0';
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    Object *d = find_object(p->drawing, QF_drawing_type);
    if (!d) return QF_ERR_NOT_FOUND;
    return copy_out(d->name, drawing_name, QF_VIEW_NAME_SIZE);
}

int uc6457(const char *view_name, int code, tag_t *object)
{
    if (!object) return QF_ERR_BAD_ARGUMENT;
    // The argument is both input and output: it brings in the object returned last, or 0 to start,
    // and must be read before it is cleared.
    tag_t after = *object;
    *object = 0;
    return with_view(view_name, [&](Object *v, ViewData &) {
        // Any other code succeeds with object 0, the same answer as at the end of the list.
        if (code != 3) return QF_OK;
        // With members 11, 12 and 13, an input of 0 gives 11, 11 gives 12, and 13 gives 0. A tag
        // that is not among the members also gives 0.
        bool past = after == 0;
        for (tag_t m : v->members) {
            if (!find_object(m)) continue;
            if (past) {
                *object = m;
                return QF_OK;
            }
            // Set after the test above, so the object passed in is not returned again.
            past = m == after;
        }
        return QF_OK;
    });
}

int uc6409(tag_t object, int *dependent, char view_name[QF_VIEW_NAME_SIZE])
{
    CAD_NEED_SESSION();
    if (!dependent || !view_name) return QF_ERR_BAD_ARGUMENT;
    *dependent = 0;
    view_name[0] = '\0';
    Object *o = find_object(object);
    if (!o) return QF_ERR_BAD_TAG;
    // An object that depends on no view is not an error: the call succeeds with dependent 0 and an
    // empty name.
    Object *v = find_object(dependent_view(o), QF_view_type);
    if (!v) return QF_OK;
    *dependent = 1;
    return copy_out(v->name, view_name, QF_VIEW_NAME_SIZE);
}

} // extern "C"
