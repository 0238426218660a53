// Attributes the sewing engine keeps on kernel bodies and faces: "zq body id" {source CAD tag,
// current kernel body} on bodies and faces, and "problem reason" {code} on bodies. The
// definitions are made in the kernel session on first use; one that is already there (for
// instance from a loaded part) is taken as it is.
#include "kvkernel/vk.h"
#include "sew.h"

namespace {

const char kBodyId[] = "zq body id";
const char kReason[] = "problem reason";

int32_t body_id_def = 0;
int32_t reason_def = 0;

// The definition of that name in the kernel session, 0 when there is none. A kept tag that the
// kernel no longer knows (a new session) is looked up again.
int32_t find_def(int32_t &kept, const char *name)
{
    if (kept && VK_ENTITY_is(kept)) return kept;
    VK_tag_t def = 0;
    kept = VK_ATTDEF_find(name, &def) == 0 ? def : 0;
    return kept;
}

// The definition of that name, created with one or two integer fields when missing.
int32_t find_or_create(int32_t &kept, const char *name, int n_owners, int n_fields)
{
    if (find_def(kept, name)) return kept;
    VK_tag_t def = 0;
    static const int32_t owners[2] = {VK_CLASS_BODY, VK_CLASS_FACE};
    static const int32_t fields[2] = {VK_ATTRIB_FIELD_INT, VK_ATTRIB_FIELD_INT};
    VK_ATTDEF_sf_t sf = {name, VK_ATTRIB_CLASS_1, n_owners, owners, n_fields, fields};
    if (VK_ATTDEF_create(&sf, &def) == 0) kept = def;
    return kept;
}

// The entity's first attribute of the definition, 0 when none.
int32_t first_attrib(int32_t entity, int32_t def)
{
    int n = 0;
    VK_tag_t *attribs = nullptr;
    if (VK_ENTITY_ask_attribs(entity, def, &n, &attribs) != 0) return 0;
    const int32_t first = n > 0 ? attribs[0] : 0;
    if (attribs) VK_MEMORY_free(attribs);
    return first;
}

// The integers of an attribute into values (at most room); their number.
int ints_of(int32_t attrib, int *values, int room)
{
    int n = 0;
    int *v = nullptr;
    if (VK_ATTRIB_ask_ints(attrib, 0, &n, &v) != 0) return 0;
    for (int i = 0; i < n && i < room; i++) values[i] = v[i];
    if (v) VK_MEMORY_free(v);
    return n;
}

// "zq body id" of one entity set from the pair.
void set_pair(int32_t entity, int32_t def, const int pair[2])
{
    const int32_t attrib = first_attrib(entity, def);
    if (!attrib) {
        VK_tag_t made = 0;
        if (VK_ATTRIB_create_empty(entity, def, &made) == 0 && made)
            VK_ATTRIB_set_ints(made, 0, 2, pair);
        return;
    }
    int v[2] = {0, 0};
    if (ints_of(attrib, v, 2) < 2) return;
    for (int i = 0; i < 2; i++)
        if (pair[i] != 0) v[i] = pair[i];
    VK_ATTRIB_set_ints(attrib, 0, 2, v);
}

} // namespace

extern "C" int32_t find_or_create_body_id_attdef(void)
{
    return find_or_create(body_id_def, kBodyId, 2, 2);
}

extern "C" void set_body_attr_kv(int32_t body, const int pair[2])
{
    if (!VK_ENTITY_is(body)) return;
    const int32_t def = find_or_create_body_id_attdef();
    if (def) set_pair(body, def, pair);
}

extern "C" int set_face_attr_kv(int32_t body, const int pair[2])
{
    if (!VK_ENTITY_is(body)) return 0;
    const int32_t def = find_or_create_body_id_attdef();
    int n = 0;
    VK_tag_t *faces = nullptr;
    if (!def || VK_BODY_ask_faces(body, &n, &faces) != 0) return 0;
    for (int i = 0; i < n; i++) set_pair(faces[i], def, pair);
    if (faces) VK_MEMORY_free(faces);
    return 0;
}

extern "C" int ask_attr_value(int32_t entity, int index)
{
    if (index < 0 || !VK_ENTITY_is(entity)) return 0;
    const int32_t def = find_def(body_id_def, kBodyId);
    const int32_t attrib = def ? first_attrib(entity, def) : 0;
    if (!attrib) return 0;
    int v[2] = {0, 0};
    return index < ints_of(attrib, v, 2) && index < 2 ? v[index] : 0;
}

extern "C" void delete_face_attr_kv(int32_t body)
{
    if (!VK_ENTITY_is(body)) return;
    const int32_t def = find_def(body_id_def, kBodyId);
    if (!def) return;
    VK_ENTITY_delete_attribs(body, def, nullptr);
    int n = 0;
    VK_tag_t *faces = nullptr;
    if (VK_BODY_ask_faces(body, &n, &faces) != 0) return;
    for (int i = 0; i < n; i++) VK_ENTITY_delete_attribs(faces[i], def, nullptr);
    if (faces) VK_MEMORY_free(faces);
}

extern "C" void add_prob_reason(int32_t entity, int reason)
{
    if (!VK_ENTITY_is(entity)) return;
    const int32_t def = find_or_create(reason_def, kReason, 1, 1);
    if (!def) return;
    int32_t attrib = first_attrib(entity, def);
    if (!attrib && (VK_ATTRIB_create_empty(entity, def, &attrib) != 0 || !attrib)) return;
    VK_ATTRIB_set_ints(attrib, 0, 1, &reason);
}

extern "C" int ask_prob_reason(int32_t entity)
{
    if (!VK_ENTITY_is(entity)) return -1;
    const int32_t def = find_def(reason_def, kReason);
    const int32_t attrib = def ? first_attrib(entity, def) : 0;
    int v = -1;
    if (!attrib || ints_of(attrib, &v, 1) < 1) return -1;
    return v;
}
