// Bodies: the bridge between body objects and kernel bodies, the face and edge objects of a
// body, face grid counts, and the lists in which such objects are handed out.
#include <charconv>
#include <cmath>
#include <cstring>

#include "kernel_bridge.h"
#include "model.h"

using namespace cad;

// Keeps solid-type objects in step with kernel entities and hands out their tags. A kernel body
// becomes an object through QF_KV_create_obj_from_kv_tag, which reuses the object already found
// for it in the session's by_kernel map. Face and edge objects are made only when a body is asked
// for them: body_parts reads the kernel's current entities, matches the stored tags to them, makes
// what is lacking and returns the tags in a new list. That list belongs to the caller, who
// releases it with QF_MODL_delete_list.
struct QF_list_s {
    std::vector<tag_t> items;
};

namespace {

// Face and edge objects share QF_solid_type with bodies, so the type alone is not enough; only an
// object that carries body data passes.
Object *body_object(tag_t tag)
{
    Object *o = find_object(tag, QF_solid_type);
    return (o && o->body) ? o : nullptr;
}

// After an edit of the body (a face divided, faces merged) each face or edge object stays with
// its kernel entity wherever the kernel now lists it; objects whose entity went take the places
// of new entities in turn, and the rest of them go.
void follow_kernel_entities(Object *b, bool faces, const std::vector<int32_t> &ents,
                            std::vector<tag_t> &objs)
{
    int subtype = faces ? QF_solid_face_subtype : QF_solid_edge_subtype;
    std::vector<tag_t> next(ents.size(), 0);
    std::vector<bool> used(objs.size(), false);
    std::unordered_map<tag_t, size_t> slot;
    for (size_t j = 0; j < objs.size(); ++j) slot[objs[j]] = j;
    // First pass: an object found through by_kernel keeps its entity only if it is in this body's
    // list, has the right subtype and is not already placed. Order does not matter here, so an
    // entity that moved in the kernel's list takes its tag along.
    for (size_t i = 0; i < ents.size(); ++i) {
        auto it = session().by_kernel.find(ents[i]);
        if (it == session().by_kernel.end()) continue;
        auto s = slot.find(it->second);
        Object *o = find_object(it->second);
        if (s == slot.end() || !o || o->bpart.body != b->tag || o->subtype != subtype ||
            used[s->second])
            continue;
        next[i] = it->second;
        used[s->second] = true;
    }
    size_t spare = 0;
    // Second pass: places still empty take unused live objects in list order. With entities {11,
    // 12, 13} and objects A on 11, B on a vanished 10 and C on 13, the first pass gives {A, 0, C}
    // and this one {A, B, C}. B is still bound to 10 until body_parts rebinds it.
    for (size_t i = 0; i < ents.size(); ++i) {
        if (next[i]) continue;
        while (spare < objs.size() && (used[spare] || !find_object(objs[spare]))) ++spare;
        // With more entities than objects the remaining places stay 0, and body_parts makes
        // objects for them.
        if (spare == objs.size()) break;
        next[i] = objs[spare];
        used[spare] = true;
    }
    // Must run after both passes, since an object unmatched in the first may still be reused in
    // the second.
    for (size_t j = 0; j < objs.size(); ++j)
        if (!used[j])
            if (Object *o = find_object(objs[j])) destroy_object(o);
    for (size_t i = 0; i < ents.size(); ++i)
        if (Object *o = find_object(next[i])) o->bpart.ordinal = static_cast<int>(i);
    objs = std::move(next);
}

// Face or edge objects of a body, made for the kernel's entities not yet shown.
int body_parts(tag_t body, bool faces, QF_list_p_t *list)
{
    CAD_NEED_SESSION();
    if (!list) return QF_ERR_BAD_ARGUMENT;
    *list = nullptr;
    return guard([&] {
        Object *b = body_object(body);
        if (!b) return QF_ERR_BAD_TAG;
        std::vector<int32_t> ents;
        if (!kernel_body_entities(b->body->kernel, faces, &ents)) return QF_ERR_KERNEL;
        Part *p = find_part(b->part);
        auto &objs = faces ? b->body->faces : b->body->edges;
        // Afterwards objs has exactly one place for each entity, which is what lets the loop below
        // index it by i.
        follow_kernel_entities(b, faces, ents, objs);
        // Held by a unique_ptr until complete, so an exception midway frees it and the caller's
        // pointer stays null.
        auto l = std::make_unique<QF_list_s>();
        for (size_t i = 0; i < ents.size(); ++i) {
            Object *o = find_object(objs[i]);
            if (!o) {
                o = new_object(p, QF_solid_type,
                               faces ? QF_solid_face_subtype : QF_solid_edge_subtype);
                o->bpart.body = b->tag;
                o->bpart.ordinal = static_cast<int>(i);
                o->disp = b->disp;
                objs[i] = o->tag;
            }
            // Covers both newly made objects and reused ones that still point at their former
            // entity.
            if (o->bpart.kernel != ents[i]) bind_kernel(o, ents[i]);
            l->items.push_back(o->tag);
        }
        *list = l.release();
        return QF_OK;
    });
}

} // namespace

namespace cad {

// A size text read whatever the locale: leading and trailing blanks allowed, nothing else.
bool size_text_value(const char *text, double *value)
{
    if (!text) return false;
    while (*text == ' ') text++;
    const char *end = text + std::strlen(text);
    while (end > text && end[-1] == ' ') end--;
    // Comparing r.ptr with end refuses partly read text: "2.5 mm" stops after 2.5 and fails, as
    // does "1,5". from_chars also accepts "inf" and "nan", hence the isfinite test. *value may
    // have been overwritten even when the result is false.
    std::from_chars_result r = std::from_chars(text, end, *value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(*value);
}

// The new kernel body made a body object of the work part; the body is deleted when no object
// can be made of it.
int new_body_object(int32_t kv, tag_t *out)
{
    // Takes over kv: after a failure the kernel body is gone and the caller must not use its tag
    // again.
    int rc = QF_KV_create_obj_from_kv_tag(kv, out);
    if (rc != QF_OK) kernel_body_delete(kv);
    return rc;
}

} // namespace cad

extern "C" {

int QF_MODL_create_list(QF_list_p_t *list)
{
    if (!list) return QF_ERR_BAD_ARGUMENT;
    *list = new (std::nothrow) QF_list_s;
    return *list ? QF_OK : QF_ERR_NO_MEMORY;
}

int QF_MODL_put_list_item(QF_list_p_t list, tag_t item)
{
    if (!list) return QF_ERR_BAD_ARGUMENT;
    // push_back can throw when memory runs out, so it runs inside guard.
    return guard([&] {
        list->items.push_back(item);
        return QF_OK;
    });
}

int QF_MODL_ask_list_count(QF_list_p_t list, int *count)
{
    if (!list || !count) return QF_ERR_BAD_ARGUMENT;
    *count = static_cast<int>(list->items.size());
    return QF_OK;
}

int QF_MODL_ask_list_item(QF_list_p_t list, int index, tag_t *item)
{
    if (!list || !item) return QF_ERR_BAD_ARGUMENT;
    *item = 0;
    // Indices start at 0, so a list of three accepts 0 to 2. The negative test comes first because
    // the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= list->items.size()) return QF_ERR_BAD_LIST;
    *item = list->items[index];
    return QF_OK;
}

int QF_MODL_delete_list(QF_list_p_t *list)
{
    if (!list) return QF_ERR_BAD_ARGUMENT;
    // Deleting a null list does nothing, and the caller's pointer is cleared, so a second call
    // through the same pointer is harmless.
    delete *list;
    *list = nullptr;
    return QF_OK;
}

int QF_KV_create_obj_from_kv_tag(int32_t kv_body, tag_t *body)
{
    if (int rc = injected_failure("QF_KV_create_obj_from_kv_tag")) return rc;
    CAD_NEED_SESSION();
    return guard([&] {
        if (!body) return QF_ERR_BAD_ARGUMENT;
        *body = 0;
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        if (!kernel_is_body(kv_body)) return QF_ERR_KERNEL;
        tag_t existing = 0;
        // Asking twice for the same kernel body gives the same tag. A failed lookup is the normal
        // case for a new body and simply leads on to making one.
        if (QF_KV_ask_object_of_kv_tag(kv_body, &existing) == 0 && existing) {
            *body = existing;
            return QF_OK;
        }
        Object *o = new_object(p, QF_solid_type, QF_solid_body_subtype);
        o->body = std::make_unique<Body>();
        bind_kernel(o, kv_body);
        PX_ask_default_face_grid_counts(&o->body->grid_u, &o->body->grid_v);
        *body = o->tag;
        return QF_OK;
    });
}

int32_t QF_KV_ask_kv_tag_of_object(tag_t object)
{
    Object *o = find_object(object, QF_solid_type);
    if (!o) return 0;
    // A body keeps its kernel tag in its body data, a face or edge in bpart; 0 means no such
    // object.
    if (o->body) return o->body->kernel;
    return o->bpart.kernel;
}

int QF_KV_ask_object_of_kv_tag(int32_t kv_tag, tag_t *object)
{
    CAD_NEED_SESSION();
    if (!object) return QF_ERR_BAD_ARGUMENT;
    *object = 0;
    if (kv_tag == 0) return QF_ERR_BAD_ARGUMENT;
    auto it = session().by_kernel.find(kv_tag);
    // An entry whose object can no longer be found counts as not found, so a stale tag is not
    // handed out.
    if (it == session().by_kernel.end() || !find_object(it->second)) return QF_ERR_NOT_FOUND;
    *object = it->second;
    return QF_OK;
}

int QF_MODL_ask_body_type(tag_t body, int *body_type)
{
    CAD_NEED_SESSION();
    if (!body_type) return QF_ERR_BAD_ARGUMENT;
    *body_type = 0;
    Object *b = body_object(body);
    if (!b) return QF_ERR_BAD_TAG;
    int solid = 0;
    if (kernel_body_counts(b->body->kernel, nullptr, nullptr, nullptr, &solid) != 0)
        return QF_ERR_KERNEL;
    *body_type = solid ? QF_MODL_SOLID_BODY : QF_MODL_SHEET_BODY;
    return QF_OK;
}

int QF_MODL_ask_body_faces(tag_t body, QF_list_p_t *faces) { return body_parts(body, true, faces); }

int QF_MODL_ask_body_edges(tag_t body, QF_list_p_t *edges)
{
    return body_parts(body, false, edges);
}

int QF_MODL_edit_face_grid_count(tag_t body, int u_count, int v_count)
{
    CAD_NEED_SESSION();
    Object *b = body_object(body);
    if (!b) return QF_ERR_BAD_TAG;
    // Zero is accepted. Both counts are checked before either is stored, so a refused call changes
    // nothing.
    if (u_count < 0 || v_count < 0) return QF_ERR_BAD_ARGUMENT;
    b->body->grid_u = u_count;
    b->body->grid_v = v_count;
    touch(find_part(b->part));
    return QF_OK;
}

int QF_MODL_ask_face_grid_count(tag_t body, int *u_count, int *v_count)
{
    CAD_NEED_SESSION();
    Object *b = body_object(body);
    if (!b) return QF_ERR_BAD_TAG;
    if (!u_count || !v_count) return QF_ERR_BAD_ARGUMENT;
    *u_count = b->body->grid_u;
    *v_count = b->body->grid_v;
    return QF_OK;
}

} // extern "C"
