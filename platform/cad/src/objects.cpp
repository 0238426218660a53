// Objects: status, type, cycling, names, display properties, deletion; attributes; layers
// and layer categories; the colour palette and the model bounds.
#include <cmath>
#include <cstring>

#include "cadapi/qf_legacy.h"
#include "model.h"

using namespace cad;

namespace {

// Types shown on the screen, and types that carry an orientation matrix.
bool displayable(int type)
{
    // QF_LAYER_cycle_by_layer filters by this list too, so a type added here also starts to appear
    // in cycles by layer.
    switch (type) {
        case QF_point_type:
        case QF_line_type:
        case QF_circle_type:
        case QF_conic_type:
        case 7:
        case QF_spline_type:
        case 10:
        case 25:
        case 26:
        case 43:
        case QF_coordinate_system_type:
        case 46:
        case QF_component_type:
        case QF_solid_type:
        case 196:
        case 197: return true;
        default: return false;
    }
}

bool has_matrix(int type)
{
    // Each type listed here is also in the displayable list.
    switch (type) {
        case QF_circle_type:
        case QF_conic_type:
        case 25:
        case 26:
        case QF_coordinate_system_type: return true;
        default: return false;
    }
}

Object *live(tag_t tag) { return find_object(tag); }

// Common path of the display setters. field is a pointer to member that picks which int of Display
// is written, lo and hi are both allowed values, and code is returned for a value outside them.
// The tag is checked first, so a dead tag with a bad value gives QF_ERR_BAD_TAG.
int set_disp(tag_t tag, int lo, int hi, int value, int Display::*field, int code)
{
    CAD_NEED_SESSION();
    Object *o = live(tag);
    if (!o) return QF_ERR_BAD_TAG;
    if (value < lo || value > hi) return code;
    o->disp.*field = value;
    touch(find_part(o->part));
    return QF_OK;
}

} // namespace

extern "C" {

// The answer is a status, not an error code, so without a session everything counts as deleted.
// Objects are tried before parts, and a loaded part is reported as alive.
int QF_OBJ_ask_status(tag_t object)
{
    if (!session().initialized) return QF_OBJ_DELETED;
    if (Object *o = live(object)) return o->status;
    if (find_part(object)) return QF_OBJ_ALIVE;
    return QF_OBJ_DELETED;
}

int QF_OBJ_ask_type_and_subtype(tag_t object, int *type, int *subtype)
{
    CAD_NEED_SESSION();
    if (!type || !subtype) return QF_ERR_BAD_ARGUMENT;
    *type = *subtype = 0;
    // Parts are looked up apart from objects. A part tag is answered here with QF_part_type and
    // subtype 0.
    if (find_part(object)) {
        *type = QF_part_type;
        return QF_OK;
    }
    Object *o = live(object);
    if (!o) return QF_ERR_BAD_TAG;
    *type = o->type;
    *subtype = o->subtype;
    return QF_OK;
}

int QF_OBJ_ask_owning_part(tag_t object, tag_t *part)
{
    CAD_NEED_SESSION();
    if (!part) return QF_ERR_BAD_ARGUMENT;
    *part = 0;
    Object *o = live(object);
    if (!o) return QF_ERR_BAD_TAG;
    *part = o->part;
    return QF_OK;
}

// Pass 0 to start, then the tag last returned; 0 comes back at the end. position gives the index
// of a tag in order, so resuming needs no search. With order 11, 0, 13, the call after 11 starts
// at index 1, skips the empty slot and returns 13.
tag_t QF_OBJ_cycle_all(tag_t part, tag_t object)
{
    if (!session().initialized) return 0;
    if (injected_failure("QF_OBJ_cycle_all")) return 0;
    Part *p = find_part(part);
    if (!p) return 0;
    size_t i = 0;
    if (object) {
        auto it = p->position.find(object);
        // A tag this part does not hold ends the cycle, and the caller cannot tell this from a
        // normal end.
        if (it == p->position.end()) return 0;
        i = it->second + 1;
    }
    for (; i < p->order.size(); ++i)
        if (p->order[i]) return p->order[i];
    return 0;
}

// object is both input and output: the tag to continue after, or 0 to start, and on return the
// next object of the type. The end is reported as QF_OK with a tag of 0, so callers must test the
// tag and not the return code.
int QF_OBJ_cycle_objs_in_part(tag_t part, int type, tag_t *object)
{
    CAD_NEED_SESSION();
    if (!object) return QF_ERR_BAD_ARGUMENT;
    if (!find_part(part)) return QF_ERR_BAD_TAG;
    tag_t t = *object;
    // The cycle moves on before the type is tested, so the object passed in is not returned again.
    while ((t = QF_OBJ_cycle_all(part, t)) != 0)
        if (live(t)->type == type) break;
    *object = t;
    return QF_OK;
}

int QF_OBJ_is_type_displayable(int type, logical *out)
{
    if (!out) return QF_ERR_BAD_ARGUMENT;
    *out = displayable(type) ? 1 : 0;
    return QF_OK;
}

int QF_OBJ_can_type_have_matrix(int type, logical *out)
{
    if (!out) return QF_ERR_BAD_ARGUMENT;
    *out = has_matrix(type) ? 1 : 0;
    return QF_OK;
}

int QF_OBJ_set_name(tag_t object, const char *name)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Object *o = live(object);
        if (!o) return QF_ERR_BAD_TAG;
        // A null name is taken as an empty one and clears the name. Exactly QF_MAX_NAME_LEN bytes
        // are still accepted; the old name stays when the new one is too long.
        size_t n = name ? std::strlen(name) : 0;
        if (n > QF_MAX_NAME_LEN) return QF_ERR_NAME_TOO_LONG;
        o->name.assign(name ? name : "", n);
        touch(find_part(o->part));
        return QF_OK;
    });
}

int QF_OBJ_ask_name(tag_t object, char name[QF_MAX_NAME_LEN + 1])
{
    CAD_NEED_SESSION();
    if (!name) return QF_ERR_BAD_ARGUMENT;
    // The buffer is made an empty string before anything else can fail, so it is terminated on the
    // error returns below.
    name[0] = '\0';
    if (int rc = injected_failure("QF_OBJ_ask_name")) return rc;
    Object *o = live(object);
    if (!o) return QF_ERR_BAD_TAG;
    return copy_out(o->name, name, QF_MAX_NAME_LEN + 1);
}

int QF_OBJ_set_layer(tag_t object, int layer)
{
    // An object can be put on layers 1 to 256 only, while QF_OBJ_modify_defaults also accepts 0.
    return set_disp(object, 1, 256, layer, &Display::layer, QF_ERR_BAD_LAYER);
}

int QF_OBJ_set_color(tag_t object, int color)
{
    // QF_DISP_COLOR_COUNT is one past the highest colour number, hence the - 1; colour 0 is
    // refused.
    return set_disp(object, 1, QF_DISP_COLOR_COUNT - 1, color, &Display::color, QF_ERR_BAD_DISPLAY);
}

int QF_OBJ_set_blank_status(tag_t object, int blank)
{
    return set_disp(object, 0, 1, blank, &Display::blank, QF_ERR_BAD_ARGUMENT);
}

int QF_OBJ_set_line_width(tag_t object, int width)
{
    return set_disp(object, 0, 2, width, &Display::width, QF_ERR_BAD_DISPLAY);
}

int QF_OBJ_set_font(tag_t object, int font)
{
    return set_disp(object, 1, 7, font, &Display::font, QF_ERR_BAD_DISPLAY);
}

// The structure is cleared before the lookup, so a bad tag leaves zeroes in it and not values from
// an earlier object.
int QF_OBJ_ask_display_properties(tag_t object, QF_OBJ_disp_props_t *props)
{
    CAD_NEED_SESSION();
    if (int rc = injected_failure("QF_OBJ_ask_display_properties")) return rc;
    if (!props) return QF_ERR_BAD_ARGUMENT;
    *props = QF_OBJ_disp_props_t{};
    Object *o = live(object);
    if (!o) return QF_ERR_BAD_TAG;
    props->layer = o->disp.layer;
    props->color = o->disp.color;
    props->blank_status = o->disp.blank;
    props->line_width = o->disp.width;
    props->font = o->disp.font;
    return QF_OK;
}

// Defaults work as a stack: the present ones are pushed, and QF_OBJ_return_prev_defaults brings
// them back. All checks come before the push, so a refused call must not be paired with a return,
// or an outer caller's defaults would be popped.
int QF_OBJ_modify_defaults(const QF_OBJ_defaults_t *d)
{
    CAD_NEED_SESSION();
    if (!d) return QF_ERR_BAD_ARGUMENT;
    if (d->layer < 0 || d->layer > 256) return QF_ERR_BAD_LAYER;
    if (d->color < 1 || d->color >= QF_DISP_COLOR_COUNT || d->line_width < 0 || d->line_width > 2 ||
        d->font < 1 || d->font > 7)
        return QF_ERR_BAD_DISPLAY;
    return guard([&] {
        Session &s = session();
        // The push comes before the assignments below; it has to save the old values, and if it
        // throws, the defaults are still unchanged.
        s.pushed_defaults.push_back(s.defaults);
        // Four fields are replaced. The blank flag has no counterpart in these checks or
        // assignments and keeps its present value.
        s.defaults.color = d->color;
        s.defaults.layer = d->layer;
        s.defaults.width = d->line_width;
        s.defaults.font = d->font;
        return QF_OK;
    });
}

int QF_OBJ_return_prev_defaults(void)
{
    CAD_NEED_SESSION();
    Session &s = session();
    // More returns than pushes give QF_ERR_NOT_FOUND and leave the current defaults in force.
    if (s.pushed_defaults.empty()) return QF_ERR_NOT_FOUND;
    s.defaults = s.pushed_defaults.back();
    s.pushed_defaults.pop_back();
    return QF_OK;
}

int QF_OBJ_ask_defaults(QF_OBJ_defaults_t *d)
{
    CAD_NEED_SESSION();
    if (!d) return QF_ERR_BAD_ARGUMENT;
    // The values are passed by position below, so colour, layer, width and font must stay in the
    // field order of QF_OBJ_defaults_t.
    const Display &v = session().defaults;
    *d = QF_OBJ_defaults_t{v.color, v.layer, v.width, v.font};
    return QF_OK;
}

int QF_OBJ_delete_object(tag_t object)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Object *o = live(object);
        if (!o) return QF_ERR_BAD_TAG;
        if (is_member_occurrence(object)) return QF_ERR_WRONG_TYPE; // delete the prototype
        Part *p = find_part(o->part);
        // The part refers to these objects by tag, and deleting one would leave that tag pointing
        // at nothing. The model bounds object is not in the list because
        // QF_DISP_ask_model_bounds_tag makes a new one when its tag no longer resolves.
        if (p && (p->part_attr == object || p->wcs == object || p->units_obj == object ||
                  p->font_table == object || p->colour_table == object))
            return QF_ERR_WRONG_TYPE;
        destroy_object(o);
        return QF_OK;
    });
}

// This marks the object and does not destroy it: it can still be found and cycled, and
// QF_OBJ_ask_status returns the condemned status.
int RM_condemn_entity(tag_t object)
{
    CAD_NEED_SESSION();
    Object *o = live(object);
    if (!o) return QF_ERR_BAD_TAG;
    o->status = QF_OBJ_CONDEMNED;
    touch(find_part(o->part));
    return QF_OK;
}

// ---- attributes ------------------------------------------------------------------------

int QF_ATTR_ask_part_attribute(tag_t *attribute_object)
{
    CAD_NEED_SESSION();
    if (!attribute_object) return QF_ERR_BAD_ARGUMENT;
    *attribute_object = 0;
    // Part attributes are kept on an object inside the part. Its tag goes to the other attribute
    // calls like that of any object, and delete refuses to remove it.
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    *attribute_object = p->part_attr;
    return QF_OK;
}

// Kind and title together identify an attribute. An integer and a string may share the title A,
// but a second integer A replaces the first.
int QF_ATTR_assign(tag_t object, QF_ATTR_value_t value)
{
    CAD_NEED_SESSION();
    return guard([&] {
        Object *o = live(object);
        if (!o) return QF_ERR_BAD_TAG;
        // The range test relies on QF_ATTR_integer being the lowest kind and QF_ATTR_string the
        // highest. A new kind outside that range would be refused here.
        if (value.type < QF_ATTR_integer || value.type > QF_ATTR_string) return QF_ERR_BAD_ARGUMENT;
        if (!value.title || !*value.title) return QF_ERR_BAD_ARGUMENT;
        if (std::strlen(value.title) > QF_MAX_NAME_LEN) return QF_ERR_NAME_TOO_LONG;
        if (value.type == QF_ATTR_string && !value.value.string) return QF_ERR_BAD_ARGUMENT;
        // The new attribute is complete before the list is searched, so the list is never left
        // with a partly filled entry.
        Attribute a;
        a.kind = value.type;
        a.title = value.title;
        switch (value.type) {
            case QF_ATTR_integer: a.integer = value.value.integer; break;
            case QF_ATTR_real: a.real = value.value.real; break;
            case QF_ATTR_time:
                a.time[0] = value.value.time[0];
                a.time[1] = value.value.time[1];
                break;
            case QF_ATTR_string: a.string = value.value.string; break;
            default: break;
        }
        for (Attribute &old : o->attrs)
            if (old.kind == a.kind && old.title == a.title) {
                // Replacing in place keeps the attribute's position, so the numbering seen by
                // QF_ATTR_ask_nth does not change.
                old = std::move(a);
                touch(find_part(o->part));
                return QF_OK;
            }
        o->attrs.push_back(std::move(a));
        touch(find_part(o->part));
        return QF_OK;
    });
}

// Type 0 counts attributes of every kind. With the same type, QF_ATTR_ask_nth accepts n from 0 to
// count - 1.
int QF_ATTR_count_attributes(tag_t object, int type, int *count)
{
    CAD_NEED_SESSION();
    if (!count) return QF_ERR_BAD_ARGUMENT;
    *count = 0;
    Object *o = live(object);
    if (!o) return QF_ERR_BAD_TAG;
    for (const Attribute &a : o->attrs)
        if (type == 0 || a.kind == type) ++*count;
    return QF_OK;
}

// Fills a value for the caller. The title and a string value are duplicated, so the caller does
// not hold pointers into the object's own attribute, which a later assign or delete may change.
static void give_value(const Attribute &a, QF_ATTR_value_t *v)
{
    v->type = a.kind;
    v->title = dup_string(a.title);
    switch (a.kind) {
        case QF_ATTR_integer: v->value.integer = a.integer; break;
        case QF_ATTR_real: v->value.real = a.real; break;
        case QF_ATTR_time:
            v->value.time[0] = a.time[0];
            v->value.time[1] = a.time[1];
            break;
        case QF_ATTR_string: v->value.string = dup_string(a.string); break;
        default: break;
    }
}

// n counts from 0 and only over attributes of the wanted type. With kinds integer, string, integer
// and type integer, n = 1 passes the first, skips the string without counting it and returns the
// third. A negative n matches nothing and gives QF_ERR_NOT_FOUND.
int QF_ATTR_ask_nth(tag_t object, int type, int n, QF_ATTR_value_t *value)
{
    CAD_NEED_SESSION();
    if (!value) return QF_ERR_BAD_ARGUMENT;
    // Zeroing the value first leaves null pointers in it when the attribute is not found, in place
    // of whatever the caller had there.
    std::memset(value, 0, sizeof *value);
    return guard([&] {
        Object *o = live(object);
        if (!o) return QF_ERR_BAD_TAG;
        int k = 0;
        for (const Attribute &a : o->attrs) {
            if (type != 0 && a.kind != type) continue;
            if (k++ == n) {
                give_value(a, value);
                return QF_OK;
            }
        }
        return QF_ERR_NOT_FOUND;
    });
}

// The kind must match exactly; type 0 does not stand for any kind here as it does in
// QF_ATTR_ask_nth.
int QF_ATTR_read_value(tag_t object, const char *title, int type, QF_ATTR_value_t *value)
{
    CAD_NEED_SESSION();
    if (!value || !title) return QF_ERR_BAD_ARGUMENT;
    std::memset(value, 0, sizeof *value);
    return guard([&] {
        Object *o = live(object);
        if (!o) return QF_ERR_BAD_TAG;
        for (const Attribute &a : o->attrs)
            if (a.kind == type && a.title == title) {
                give_value(a, value);
                return QF_OK;
            }
        return QF_ERR_NOT_FOUND;
    });
}

int QF_ATTR_delete(tag_t object, int type, const char *title)
{
    CAD_NEED_SESSION();
    if (!title) return QF_ERR_BAD_ARGUMENT;
    Object *o = live(object);
    if (!o) return QF_ERR_BAD_TAG;
    for (size_t i = 0; i < o->attrs.size(); ++i)
        if (o->attrs[i].kind == type && o->attrs[i].title == title) {
            // The loop must stop after the erase, since the indices have shifted. Later attributes
            // move down by one, so a caller that deletes while stepping with QF_ATTR_ask_nth has
            // to ask for the same n again or go from the last to the first.
            o->attrs.erase(o->attrs.begin() + i);
            touch(find_part(o->part));
            return QF_OK;
        }
    return QF_ERR_NOT_FOUND;
}

// ---- layers ----------------------------------------------------------------------------

int QF_LAYER_set_status(int layer, int status)
{
    CAD_NEED_SESSION();
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    // Layer numbers index layer_status directly, without subtracting one, so index 256 is in use.
    // The status test relies on the order of the constants from selectable to hidden.
    if (layer < 1 || layer > 256 || status < QF_LAYER_SELECTABLE || status > QF_LAYER_HIDDEN)
        return QF_ERR_BAD_LAYER;
    if (status == QF_LAYER_WORK) {
        // The former work layer falls back to selectable, so two layers do not both carry the work
        // status. With work layer 1, making 5 the work layer sets layer 1 to selectable, then
        // work_layer to 5, then the status of 5 below.
        if (p->work_layer != layer) p->layer_status[p->work_layer] = QF_LAYER_SELECTABLE;
        p->work_layer = layer;
    }
    // Another status on the work layer changes what is shown; new objects still go there.
    p->layer_status[layer] = status;
    touch(p);
    return QF_OK;
}

int QF_LAYER_ask_status(int layer, int *status)
{
    CAD_NEED_SESSION();
    if (!status) return QF_ERR_BAD_ARGUMENT;
    *status = 0;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    if (layer < 1 || layer > 256) return QF_ERR_BAD_LAYER;
    *status = p->layer_status[layer];
    return QF_OK;
}

int QF_LAYER_ask_work_layer(int *layer)
{
    CAD_NEED_SESSION();
    if (!layer) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    *layer = p->work_layer;
    return QF_OK;
}

int QF_LAYER_create_category(const char *name, const char *description,
                             const logical layer_mask[256], tag_t *category)
{
    CAD_NEED_SESSION();
    return guard([&] {
        // The output is cleared before the other arguments are checked, so it holds 0 on every
        // error return.
        if (category) *category = 0;
        if (!name || !*name || !layer_mask || !category) return QF_ERR_BAD_ARGUMENT;
        if (std::strlen(name) > QF_MAX_NAME_LEN ||
            (description && std::strlen(description) > QF_MAX_NAME_LEN))
            return QF_ERR_NAME_TOO_LONG;
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // The object is created only after all checks have passed, so a refused call leaves no
        // unfinished category in the part.
        Object *o = new_object(p, QF_layer_category_type, 0);
        o->name = name;
        o->description = description ? description : "";
        o->layers.assign(256, 0);
        // Any nonzero entry is stored as 1, so QF_LAYER_ask_category_info hands back only 0 or 1
        // for categories made here.
        for (int l = 0; l < 256; ++l) o->layers[l] = layer_mask[l] ? 1 : 0;
        *category = o->tag;
        return QF_OK;
    });
}

// Each output may be null when the caller does not want it. The text buffers need QF_MAX_NAME_LEN
// + 1 bytes and the mask 256 entries.
int QF_LAYER_ask_category_info(tag_t category, char name[QF_MAX_NAME_LEN + 1],
                               char description[QF_MAX_NAME_LEN + 1], logical layer_mask[256])
{
    CAD_NEED_SESSION();
    Object *o = find_object(category, QF_layer_category_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (name) copy_out(o->name, name, QF_MAX_NAME_LEN + 1);
    if (description) copy_out(o->description, description, QF_MAX_NAME_LEN + 1);
    if (layer_mask)
        for (int l = 0; l < 256; ++l) layer_mask[l] = o->layers[l];
    return QF_OK;
}

// Steps through the work part with QF_OBJ_cycle_all, starting at 0 and ending with 0. Types that
// are not displayable are passed over, and layer 0 accepts every layer.
tag_t QF_LAYER_cycle_by_layer(int layer, tag_t object)
{
    Part *p = work_part();
    if (!p) return 0;
    tag_t t = object;
    while ((t = QF_OBJ_cycle_all(p->tag, t)) != 0) {
        Object *o = live(t);
        if (!displayable(o->type)) continue;
        if (layer == 0 || o->disp.layer == layer) return t;
    }
    return 0;
}

// ---- display ---------------------------------------------------------------------------

int QF_DISP_set_display(int on)
{
    // The flag belongs to the session and not to a part. Any nonzero argument is kept as 1.
    session().display_on = on ? 1 : 0;
    return QF_OK;
}

int QF_DISP_ask_display(int *on)
{
    if (!on) return QF_ERR_BAD_ARGUMENT;
    *on = session().display_on;
    return QF_OK;
}

int QF_DISP_ask_system_parameters(QF_DISP_system_params_t *params)
{
    if (!params) return QF_ERR_BAD_ARGUMENT;
    // Only the view status follows QF_DISP_set_display; the other two values are constant.
    params->view_display_status = session().display_on;
    params->line_width_display = 1;
    params->font_display = 1;
    return QF_OK;
}

int QF_DISP_ask_color(int color, int model, double rgb[3])
{
    if (!rgb || model != 0 || color < 1 || color >= QF_DISP_COLOR_COUNT) return QF_ERR_BAD_DISPLAY;
    // The colour number less one is read as three base-6 digits for red, green and blue, each
    // divided by 5 to give 0 to 1. Colour 44 gives c = 43, digits 1, 1, 1 and so 0.2 for each
    // component.
    int c = color - 1;
    rgb[0] = (c / 36) / 5.0;
    rgb[1] = ((c / 6) % 6) / 5.0;
    rgb[2] = (c % 6) / 5.0;
    return QF_OK;
}

int QF_DISP_ask_color_name(int color, char **name)
{
    if (!name) return QF_ERR_BAD_ARGUMENT;
    *name = nullptr;
    if (color < 1 || color >= QF_DISP_COLOR_COUNT) return QF_ERR_BAD_DISPLAY;
    int c = color - 1;
    char text[32];
    // The two ends of the palette have names of their own; the others are named by their base-6
    // digits, so colour 44 is "RGB 1 1 1".
    if (color == 1)
        std::snprintf(text, sizeof text, "Black");
    else if (color == QF_DISP_COLOR_COUNT - 1)
        std::snprintf(text, sizeof text, "White");
    else
        std::snprintf(text, sizeof text, "RGB %d %d %d", c / 36, (c / 6) % 6, c % 6);
    // text lives on the stack of this call, so the caller is given a duplicate.
    return guard([&] {
        *name = dup_string(text);
        return QF_OK;
    });
}

// Tries every palette colour and keeps the smallest squared distance, which ranks colours like the
// true distance and needs no square root. Only model 0 and method 1 are accepted.
int QF_DISP_ask_closest_color(int model, const double rgb[3], int method, int *color)
{
    if (!rgb || !color || model != 0 || method != 1) return QF_ERR_BAD_ARGUMENT;
    *color = 0;
    int best = 1;
    double best_d = 1e300;
    for (int c = 1; c < QF_DISP_COLOR_COUNT; ++c) {
        double p[3];
        // The result needs no test, as c stays within the range QF_DISP_ask_color accepts.
        QF_DISP_ask_color(c, 0, p);
        double d = 0;
        for (int k = 0; k < 3; ++k) d += (p[k] - rgb[k]) * (p[k] - rgb[k]);
        // The strict comparison gives a tie to the lower colour number.
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    *color = best;
    return QF_OK;
}

int QF_DISP_ask_model_bounds_tag(tag_t *bounds)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!bounds) return QF_ERR_BAD_ARGUMENT;
        *bounds = 0;
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // The bounds object is made on first request and again if the stored tag no longer
        // resolves, for example after a deletion. Asking for the tag can therefore add an object
        // to the part.
        if (!find_object(p->bounds))
            p->bounds = new_object(p, QF_units_type, QF_model_bounds_subtype)->tag;
        *bounds = p->bounds;
        return QF_OK;
    });
}

int QF_DISP_set_model_bounds(tag_t bounds, const double values[6])
{
    CAD_NEED_SESSION();
    Object *o = find_object(bounds, QF_units_type);
    // Other objects may share QF_units_type, so the subtype is what identifies a bounds object.
    if (!o || o->subtype != QF_model_bounds_subtype) return QF_ERR_BAD_TAG;
    if (!values) return QF_ERR_BAD_ARGUMENT;
    std::memcpy(o->bounds, values, sizeof o->bounds);
    touch(find_part(o->part));
    return QF_OK;
}

int rm403_(const tag_t *object, const int *code, const int *count, double *values)
{
    CAD_NEED_SESSION();
    if (!object || !code || !count || !values || *count < 1) return QF_ERR_BAD_ARGUMENT;
    Object *o = find_object(*object, QF_units_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (o->subtype != QF_model_bounds_subtype || *code != RM_MODEL_BOUNDS_CODE)
        return QF_ERR_WRONG_TYPE;
    // The same six values are written once for each count, so values needs room for 6 * count
    // doubles: a count of 2 fills indices 0 to 5 and 6 to 11.
    for (int i = 0; i < *count; ++i) std::memcpy(values + 6 * i, o->bounds, sizeof o->bounds);
    return QF_OK;
}

int QF_DISP_ask_model_bounds(tag_t bounds, double values[6])
{
    CAD_NEED_SESSION();
    Object *o = find_object(bounds, QF_units_type);
    if (!o || o->subtype != QF_model_bounds_subtype) return QF_ERR_BAD_TAG;
    if (!values) return QF_ERR_BAD_ARGUMENT;
    std::memcpy(values, o->bounds, sizeof o->bounds);
    return QF_OK;
}

} // extern "C"
