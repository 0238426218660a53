// Views and layouts of a part: named objects, a layout listing its views, the current layout
// and the work view.
#include <cstring>

#include "cadapi/drafting.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/views.h"
#include "model.h"

using namespace cad;

// Makes, finds and selects the named views and layouts of the work part. Lookup by name walks the
// part's objects in order and returns the first of the given type whose name matches exactly.
// uc6460 builds a layout and links its views as members, making those that do not exist yet.
// uc6467 then makes a layout current and its first view the work view, while uc6432 changes the
// work view alone. The choice is kept in the part's layout and work_view tags, which the calls
// given an empty name fall back on.
Object *cad::named_object(Part *p, int type, const std::string &name)
{
    for (tag_t t : p->order) {
        Object *o = find_object(t, type);
        if (o && o->name == name) return o;
    }
    return nullptr;
}

namespace {

constexpr size_t kViewNameLen = 30;

Object *named(Part *p, int type, const std::string &name) { return named_object(p, type, name); }

// Finds the view, or makes it when make is true. The length of the name is not tested here, so
// callers that make views check it first.
Object *view_of(Part *p, const std::string &name, bool make)
{
    if (Object *v = named(p, QF_view_type, name)) return v;
    if (!make) return nullptr;
    Object *v = new_object(p, QF_view_type, 0);
    v->name = name;
    return v;
}

int views_of_arrangement(int arrangement)
{
    // Arrangement 5 holds six views; the result 0 marks an unknown arrangement, which uc6460
    // refuses.
    switch (arrangement) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4: return 4;
        case 5: return 6;
        default: return 0;
    }
}

} // namespace

extern "C" {

int uc6460(const char *layout_name, int arrangement, const char *view_names, int, int, int)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        int n = views_of_arrangement(arrangement);
        if (!layout_name || !*layout_name || !view_names || n == 0) return QF_ERR_BAD_ARGUMENT;
        if (std::strlen(layout_name) > kViewNameLen) return QF_ERR_NAME_TOO_LONG;
        if (named(p, QF_layout_type, layout_name)) return QF_ERR_NAME_IN_USE;
        // All names are read and checked before the layout is made, so a bad one leaves the part
        // without a half-built layout.
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            // Names lie in slots of 31 characters, so those of arrangement 3 start at offsets 0,
            // 31 and 62. strnlen keeps the read inside a slot that has no terminator.
            const char *slot = view_names + 31 * i;
            std::string v(slot, strnlen(slot, 31));
            while (!v.empty() && v.back() == ' ') v.pop_back();
            // Trailing blanks are already gone, so this refuses a slot whose 31 characters are all
            // used up to a non-blank last one.
            if (v.size() > kViewNameLen) return QF_ERR_NAME_TOO_LONG;
            names.push_back(v);
        }
        Object *l = new_object(p, QF_layout_type, arrangement);
        l->name = layout_name;
        // A blank slot is skipped, so the layout may have fewer members than its arrangement
        // allows. A view that already has the name is shared, not copied.
        for (const std::string &v : names)
            if (!v.empty()) link_member(l, view_of(p, v, true));
        return QF_OK;
    });
}

int uc6467(const char *layout_name)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *l = (!layout_name || !*layout_name) ? find_object(p->layout, QF_layout_type)
                                                    : named(p, QF_layout_type, layout_name);
        // The fallback applies only when no name was given; a name that matches no layout is an
        // error.
        if (!l && (!layout_name || !*layout_name)) {
            // No current layout yet: the last one made.
            for (tag_t t : p->order)
                if (Object *o = find_object(t, QF_layout_type)) l = o;
        }
        if (!l) return QF_ERR_NOT_FOUND;
        p->layout = l->tag;
        // The first member becomes the work view; a layout without members leaves the work view as
        // it was.
        if (!l->members.empty()) p->work_view = l->members.front();
        touch(p);
        return QF_OK;
    });
}

int uc6432(const char *view_name, int)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *v = nullptr;
        // Without a name the first view of the current layout is taken, not the present work view.
        if (view_name && *view_name) {
            v = view_of(p, view_name, false);
        } else if (Object *l = find_object(p->layout, QF_layout_type)) {
            if (!l->members.empty()) v = find_object(l->members.front(), QF_view_type);
        }
        if (!v) return QF_ERR_NOT_FOUND;
        p->work_view = v->tag;
        touch(p);
        return QF_OK;
    });
}

int uc6450(const char *view_name, const char *new_name, int, int)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // A new name takes precedence: a view of that name is found or made, and view_name is not
        // looked at. Otherwise the call only reports whether the named view, or the work view,
        // exists.
        if (new_name && *new_name) {
            if (std::strlen(new_name) > kViewNameLen) return QF_ERR_NAME_TOO_LONG;
            view_of(p, new_name, true);
            return QF_OK;
        }
        if (view_name && *view_name) return view_of(p, view_name, false) ? QF_OK : QF_ERR_NOT_FOUND;
        return find_object(p->work_view, QF_view_type) ? QF_OK : QF_ERR_NOT_FOUND;
    });
}

int QF_VIEW_ask_tag_of_view_name(const char *name, tag_t *view)
{
    CAD_NEED_SESSION();
    if (!name || !view) return QF_ERR_BAD_ARGUMENT;
    *view = 0;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *v = named(p, QF_view_type, name);
        if (!v) return QF_ERR_NOT_FOUND;
        *view = v->tag;
        return QF_OK;
    });
}

int QF_VIEW_ask_type(tag_t view, int *type, int *subtype)
{
    CAD_NEED_SESSION();
    if (!type || !subtype) return QF_ERR_BAD_ARGUMENT;
    *type = *subtype = 0;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    // A drawing's own view is named after it with "@0"; a placed view is a member of a drawing.
    size_t at = v->name.rfind("@0");
    // The suffix must end the name: in "SH1@0" it is found at 3, and 3 + 2 equals the length 5, so
    // the drawing "SH1" is looked for. Without such a drawing the view is treated like the others.
    if (at != std::string::npos && at + 2 == v->name.size()) {
        Part *p = find_part(v->part);
        // The drawing is sought in the view's own part, which need not be the work part.
        if (p && named_object(p, QF_drawing_type, v->name.substr(0, at))) {
            *type = QF_VIEW_DRAWING_KIND;
            return QF_OK;
        }
    }
    // A view that no drawing holds keeps type 0.
    for (tag_t h : v->holders)
        if (find_object(h, QF_drawing_type)) *type = QF_VIEW_PLACED_KIND;
    return QF_OK;
}

int LAYOUT_ask_num_views_in_layout(tag_t layout, int *n_views)
{
    CAD_NEED_SESSION();
    if (!n_views) return QF_ERR_BAD_ARGUMENT;
    *n_views = 0;
    Object *l = find_object(layout, QF_layout_type);
    if (!l) return QF_ERR_BAD_TAG;
    *n_views = static_cast<int>(l->members.size());
    return QF_OK;
}

int LAYOUT_ask_nth_view(tag_t layout, int n, tag_t *view)
{
    CAD_NEED_SESSION();
    if (!view) return QF_ERR_BAD_ARGUMENT;
    *view = 0;
    Object *l = find_object(layout, QF_layout_type);
    if (!l) return QF_ERR_BAD_TAG;
    // The index starts at 0, and the sign is tested before the conversion to an unsigned type.
    if (n < 0 || static_cast<size_t>(n) >= l->members.size()) return QF_ERR_BAD_LIST;
    *view = l->members[n];
    return QF_OK;
}

tag_t uc0640(const char *name, int)
{
    if (!session().initialized || !name) return 0;
    Part *p = work_part();
    if (!p) return 0;
    try {
        // A view takes precedence over a layout of the same name.
        if (Object *v = named(p, QF_view_type, name)) return v->tag;
        if (Object *l = named(p, QF_layout_type, name)) return l->tag;
    } catch (...) {}
    // The result is a tag, not an error code, so each failure gives 0.
    return 0;
}

} // extern "C"
