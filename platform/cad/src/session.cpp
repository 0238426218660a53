// The session: the tag allocator, the tables of loaded parts and live objects, start and end
// of the interface, failure texts and environment translation.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "kernel_bridge.h"
#include "model.h"
#include "partfile_commit.h"
#include "partfile_kept.h"
#include "partfile_writer.h"
#include "platsys/error.h"

namespace cad {

namespace {
// The last tag handed out. The first tag is 1, which leaves 0 to mean no object, and end_session
// does not reset the counter, so tags of an earlier session in the same process do not come back.
tag_t g_last_tag = 0;
}

Session &session()
{
    // Made on first use and kept until the process ends; end_session empties it but does not
    // replace it.
    static Session s;
    return s;
}

tag_t next_tag() { return ++g_last_tag; }

Part::Part()
{
    // Layer numbers are used as indexes directly, so the array runs from 0 to 256. Layer 1 then
    // becomes the work layer.
    for (int i = 0; i <= 256; ++i) layer_status[i] = QF_LAYER_SELECTABLE;
    layer_status[1] = QF_LAYER_WORK;
    for (int &v : drf_int) v = 0;
    for (double &v : drf_real) v = 0.0;
    std::strcpy(drf_rsym, "R");
    std::strcpy(drf_dsym, "DIA");
    for (int &v : drf_int2) v = 0;
    for (double &v : drf_real2) v = 0.0;
}

// The pointer belongs to the session's list of parts and is good until destroy_part; 0 and unknown
// tags give null.
Part *find_part(tag_t tag)
{
    if (tag == 0) return nullptr;
    auto &m = session().part_by_tag;
    auto it = m.find(tag);
    return it == m.end() ? nullptr : it->second;
}

// Finds the live object for a tag. For an occurrence it gives the prototype, so the tag of the
// result may differ from the one asked for; use the object's own tag when storing links. The
// search ends once prototype_or_self gives back the tag it was given.
Object *find_object(tag_t tag)
{
    if (tag == 0) return nullptr;
    auto &objs = session().objects;
    auto it = objs.find(tag);
    if (it != objs.end()) return it->second.get();
    // An object occurrence stands for its prototype.
    tag_t prototype = prototype_or_self(tag);
    return prototype != tag ? find_object(prototype) : nullptr;
}

Object *find_object(tag_t tag, int type)
{
    // For an occurrence the type compared is that of its prototype.
    Object *o = find_object(tag);
    return (o && o->type == type) ? o : nullptr;
}

Part *work_part() { return find_part(session().work); }

void touch(Part *part)
{
    if (part) part->dirty = true;
}

// Makes an object with the session's display defaults and enters it in the part's order and
// position tables and the session's object table. The session owns it and the returned pointer is
// borrowed. The part must not be null, and it is marked as changed.
Object *new_object(Part *part, int type, int subtype)
{
    auto obj = std::make_unique<Object>();
    obj->tag = next_tag();
    obj->type = type;
    obj->subtype = subtype;
    obj->part = part->tag;
    obj->disp = session().defaults;
    // A default layer of 0 means that none was chosen, and the object then goes on the part's work
    // layer.
    if (obj->disp.layer == 0) obj->disp.layer = part->work_layer;
    Object *raw = obj.get();
    // The position is the index the tag is about to get, so it must be taken before the push: in a
    // list of 5 slots the new object gets position 5.
    part->position[raw->tag] = part->order.size();
    part->order.push_back(raw->tag);
    session().objects.emplace(raw->tag, std::move(obj));
    touch(part);
    return raw;
}

static void erase_tag(std::vector<tag_t> &v, tag_t t)
{
    // The index moves on only when nothing was erased, because the next element slides into the
    // freed place. Each occurrence of the tag is removed.
    for (size_t i = 0; i < v.size();)
        if (v[i] == t)
            v.erase(v.begin() + i);
        else
            ++i;
}

// Group membership is kept apart from the other kinds of holder, so linking and unlinking must
// both pick the member's list through this function.
static std::vector<tag_t> &back_links(Object *holder, Object *member)
{
    return holder->type == QF_group_type ? member->groups : member->holders;
}

// Links both ways: the member's back link and the holder's member list are always written
// together. Duplicates are looked for on the member's side, and linking again changes nothing, not
// even the order of the members.
void link_member(Object *holder, Object *member)
{
    std::vector<tag_t> &back = back_links(holder, member);
    for (tag_t t : back)
        if (t == holder->tag) return;
    back.push_back(holder->tag);
    holder->members.push_back(member->tag);
}

void unlink_member(Object *holder, Object *member)
{
    erase_tag(holder->members, member->tag);
    erase_tag(back_links(holder, member), holder->tag);
}

// Ties an object to a kernel entity, after taking away its old entry in the map. A kernel value of
// 0 removes that entry and leaves the object's own field unchanged.
void bind_kernel(Object *obj, int32_t kernel)
{
    unbind_kernel(obj);
    if (!kernel) return;
    if (obj->body)
        obj->body->kernel = kernel;
    else
        obj->bpart.kernel = kernel;
    // When two objects are bound to the same entity, the map leads to the one bound last.
    session().by_kernel[kernel] = obj->tag;
}

// Removes the map entry only; the object keeps its kernel number, which destroy_object still needs
// to delete the kernel body.
void unbind_kernel(Object *obj)
{
    int32_t k = obj->body ? obj->body->kernel : obj->bpart.kernel;
    if (!k) return;
    auto &m = session().by_kernel;
    auto it = m.find(k);
    // The entity may have been bound to another object since, and that object's entry must stay.
    if (it != m.end() && it->second == obj->tag) m.erase(it);
}

// Cuts the object's links to holders and members of other parts than its own.
static void cut_foreign_links(Object *obj)
{
    // Copies, since unlink_member shortens the very lists being walked.
    std::vector<tag_t> hs = obj->groups;
    hs.insert(hs.end(), obj->holders.begin(), obj->holders.end());
    for (tag_t h : hs) {
        Object *ho = find_object(h);
        if (ho && ho->part != obj->part) unlink_member(ho, obj);
    }
    std::vector<tag_t> ms = obj->members;
    for (tag_t m : ms) {
        Object *mo = find_object(m);
        if (mo && mo->part != obj->part) unlink_member(obj, mo);
    }
}

static void move_one(Object *obj, Part *from, Part *to)
{
    auto it = from->position.find(obj->tag);
    if (it != from->position.end()) {
        // The slot is emptied, not removed, so the positions of the other objects stay right:
        // moving 8 out of {7, 8, 9} leaves {7, 0, 9}, with 9 still at index 2. Whoever walks the
        // order list must expect zeros.
        from->order[it->second] = 0;
        from->position.erase(it);
    }
    obj->part = to->tag;
    to->position[obj->tag] = to->order.size();
    to->order.push_back(obj->tag);
}

// Moves an object with what cannot stay behind: a body takes its faces and edges, and a component
// or instance takes its counterpart. Nothing happens when the object's part is not loaded or is
// already the target.
void move_object(Object *obj, Part *to)
{
    Part *from = find_part(obj->part);
    if (!from || from == to) return;
    std::vector<Object *> moved{obj};
    if (obj->body)
        for (auto *list : {&obj->body->faces, &obj->body->edges})
            for (tag_t t : *list)
                if (Object *o = find_object(t)) moved.push_back(o);
    if (obj->comp) {
        // Component and instance name each other, each through a different field, so either one
        // brings the other along.
        tag_t mate = obj->type == QF_component_type ? obj->comp->instance : obj->comp->occurrence;
        if (Object *o = find_object(mate)) moved.push_back(o);
    }
    for (Object *o : moved) move_one(o, from, to);
    // A matrix that moves leaves a copy behind for the objects that stay and use it.
    if (obj->type == QF_matrix_type) {
        Object *copy = nullptr;
        for (tag_t t : from->order) {
            Object *o = find_object(t);
            if (!o || o->matrix != obj->tag) continue;
            if (!copy) copy = new_matrix(from, obj->m);
            o->matrix = copy->tag;
        }
    }
    // Runs after the whole set has changed parts. Links between objects that moved together then
    // count as links within one part and survive; those to objects left behind are cut.
    for (Object *o : moved) {
        cut_foreign_links(o);
        // A matrix left in the old part is copied: an object's matrix is always of its own part.
        Object *mx = find_object(o->matrix);
        if (mx && mx->part != to->tag) o->matrix = new_matrix(to, mx->m)->tag;
    }
    touch(from);
    touch(to);
}

// Removes an object with its dependents, its links both ways, the part's references to it and its
// kernel entity. The object is freed on the way, so the caller's pointer is dead afterwards.
void destroy_object(Object *obj)
{
    Session &s = session();
    tag_t tag = obj->tag;
    Part *part = find_part(obj->part);
    // Dependent objects go with it.
    std::vector<tag_t> dependents;
    // The dependents are gathered as tags now, because the lists go with the object; they are
    // destroyed at the end, when it is no longer found.
    if (obj->body) {
        dependents.insert(dependents.end(), obj->body->faces.begin(), obj->body->faces.end());
        dependents.insert(dependents.end(), obj->body->edges.begin(), obj->body->edges.end());
    }
    // A component takes its instance with it and an instance its component. The recursion ends
    // because the first of the two has already left the object table when the second looks for it.
    if (obj->comp && obj->type == QF_component_type && obj->comp->instance)
        dependents.push_back(obj->comp->instance);
    if (obj->comp && obj->type == QF_instance_type && obj->comp->occurrence)
        dependents.push_back(obj->comp->occurrence);
    drop_view_edits(obj);
    // Memberships, both ways, through the back links.
    std::vector<tag_t> hs = obj->groups;
    // Both kinds of holder are collected into one copy, since unlinking changes the original
    // lists.
    hs.insert(hs.end(), obj->holders.begin(), obj->holders.end());
    for (tag_t h : hs)
        if (Object *ho = find_object(h)) unlink_member(ho, obj);
    std::vector<tag_t> ms = obj->members;
    for (tag_t m : ms)
        if (Object *mo = find_object(m)) unlink_member(obj, mo);
    if (part) {
        auto it = part->position.find(tag);
        if (it != part->position.end()) {
            part->order[it->second] = 0;
            part->position.erase(it);
        }
        // The part names some of its objects by tag; each such field goes back to 0 so that it
        // does not name a dead object.
        if (part->wcs == tag) part->wcs = 0;
        if (part->units_obj == tag) part->units_obj = 0;
        if (part->font_table == tag) part->font_table = 0;
        if (part->colour_table == tag) part->colour_table = 0;
        if (part->bounds == tag) part->bounds = 0;
        if (part->layout == tag) part->layout = 0;
        if (part->work_view == tag) part->work_view = 0;
        touch(part);
    }
    // A face or edge object leaves its body's list.
    if (obj->bpart.body) {
        // When the body itself is being destroyed it is already gone from the table, so this finds
        // nothing. When a single face or edge dies, its place in the body's list becomes 0 and the
        // others keep theirs.
        if (Object *b = find_object(obj->bpart.body)) {
            if (b->body) {
                for (auto *list : {&b->body->faces, &b->body->edges})
                    for (auto &t : *list)
                        if (t == tag) t = 0;
            }
        }
    }
    unbind_kernel(obj);
    // Uses the kernel number that unbind_kernel left in the body.
    if (obj->body) kernel_body_delete(obj->body->kernel);
    // This frees the object. From here on only the copied tag list may be used, and zeros or tags
    // already gone in it are not found.
    s.objects.erase(tag);
    for (tag_t d : dependents)
        if (Object *o = find_object(d)) destroy_object(o);
}

// Makes an empty part and enters it in the session, without making it the work or display part.
// The objects a new part starts with come from make_part_fixtures.
Part *new_part(const std::string &name, const std::string &path, int units)
{
    auto p = std::make_unique<Part>();
    p->tag = next_tag();
    p->name = name;
    p->path = path;
    p->units = units;
    p->created = p->modified = p->loaded = static_cast<int64_t>(std::time(nullptr));
    Part *raw = p.get();
    // The tag table holds a plain pointer and the parts list owns the part, so both entries must
    // be removed together, as destroy_part does.
    session().part_by_tag[raw->tag] = raw;
    session().parts.push_back(std::move(p));
    return raw;
}

// Closes a part: its objects leave the tables, their kernel bodies are deleted and the part is
// freed. Nothing is saved and the dirty flag is not asked.
void destroy_part(Part *part)
{
    Session &s = session();
    // Components elsewhere that show this part lose their prototype.
    for (auto &kv : s.objects) {
        Object *o = kv.second.get();
        if (o->comp && o->comp->child == part->tag) o->comp->child = 0;
    }
    for (tag_t t : part->order) {
        if (!t) continue;
        Object *o = find_object(t);
        if (!o) continue;
        unbind_kernel(o);
        if (o->body) kernel_body_delete(o->body->kernel);
        s.objects.erase(t);
    }
    // The session's references are cleared while the part still exists, since its tag is read for
    // the comparison.
    if (s.work == part->tag) s.work = 0;
    if (s.display == part->tag) s.display = 0;
    s.part_by_tag.erase(part->tag);
    for (size_t i = 0; i < s.parts.size(); ++i)
        if (s.parts[i].get() == part) {
            // Erasing frees the part, so the loop must end here and the pointer must not be used
            // again.
            s.parts.erase(s.parts.begin() + i);
            break;
        }
    // When the work part was closed, the last remaining part becomes both work and display part;
    // without any part both stay as they are.
    if (s.work == 0 && !s.parts.empty()) s.work = s.display = s.parts.back()->tag;
}

void identity(double m[9])
{
    // Indexes 0, 4 and 8 are the diagonal of the 3 by 3 matrix.
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

Object *new_matrix(Part *part, const double m[9])
{
    Object *o = new_object(part, QF_matrix_type, 0);
    std::memcpy(o->m, m, sizeof o->m);
    return o;
}

// Gives a new part the objects it starts with. They are made in a fixed order and so get rising
// tags; the matrix must come before the coordinate system that refers to it.
void make_part_fixtures(Part *part)
{
    double m[9];
    identity(m);
    Object *mx = new_matrix(part, m);
    Object *cs = new_object(part, QF_coordinate_system_type, 0);
    cs->matrix = mx->tag;
    part->wcs = cs->tag;
    part->part_attr = new_object(part, QF_part_attribute_type, 0)->tag;
    part->units_obj = new_object(part, QF_units_type, QF_part_units_subtype)->tag;
    part->font_table = new_font_table(part)->tag;
    part->colour_table = new_object(part, 28, 0)->tag;
    // new_object marked the part as changed; a part holding only these objects counts as
    // unchanged, so this has to be the last step.
    part->dirty = false;
}

// Copies a text with its closing null and cuts it when it does not fit: "ABCD" into a buffer of 4
// gives "ABC" and QF_ERR_NAME_TOO_LONG. The buffer is usable after that code, so a caller may
// ignore it.
int copy_out(const std::string &text, char *buffer, size_t size)
{
    if (!buffer || size == 0) return QF_ERR_BAD_ARGUMENT;
    size_t n = text.size();
    int rc = 0;
    if (n >= size) {
        n = size - 1;
        rc = QF_ERR_NAME_TOO_LONG;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return rc;
}

char *dup_string(const std::string &text)
{
    // Allocated with malloc because callers outside release it with QF_free. Running out of memory
    // is thrown, not returned as null.
    char *p = static_cast<char *>(std::malloc(text.size() + 1));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

// Hands a tag list out in memory to be released with QF_free. An empty list gives null and 0 with
// QF_OK, and when memory runs out the count stays 0, so the two outputs always agree.
int give_tags(const std::vector<tag_t> &v, tag_t **out, int *n)
{
    *out = nullptr;
    *n = 0;
    if (v.empty()) return QF_OK;
    *out = static_cast<tag_t *>(std::malloc(v.size() * sizeof(tag_t)));
    if (!*out) return QF_ERR_NO_MEMORY;
    std::memcpy(*out, v.data(), v.size() * sizeof(tag_t));
    *n = static_cast<int>(v.size());
    return QF_OK;
}

} // namespace cad

using namespace cad;

namespace {

struct CodeText {
    int code;
    const char *text;
};

// Serves both QF_get_fail_message and the platform's error frames, so a new code needs its text
// here once. The search takes the first match.
const CodeText kTexts[] = {
    {QF_OK, "No error"},
    {QF_ERR_NOT_INITIALIZED, "The CAD interface has not been started"},
    {QF_ERR_BAD_TAG, "The tag does not name a live object"},
    {QF_ERR_WRONG_TYPE, "The object is of the wrong type for this operation"},
    {QF_ERR_BAD_ARGUMENT, "An argument is missing or out of range"},
    {QF_ERR_NO_MEMORY, "No memory left for the operation"},
    {QF_ERR_NO_WORK_PART, "There is no work part"},
    {QF_ERR_NOT_SUPPORTED, "The operation is not available"},
    {QF_ERR_NAME_TOO_LONG, "A name is longer than its limit"},
    {QF_ERR_BAD_LAYER, "Invalid layer number or layer status"},
    {QF_ERR_NOT_SAME_PART, "The objects belong to different parts"},
    {QF_ERR_KERNEL, "The modelling kernel refused the body"},
    {QF_ERR_PART_MODIFIED, "The part is modified and was not closed"},
    {QF_ERR_BAD_CURVE, "The curve data do not define a valid curve"},
    {QF_ERR_BAD_DISPLAY, "Invalid colour, font or line width"},
    {QF_ERR_NOT_FOUND, "No such attribute, member or component"},
    {QF_ERR_BAD_LIST, "List index out of range"},
    {QF_ERR_DEGENERATE_LINE, "The two ends of the line coincide"},
    {QF_ERR_FILE_NOT_FOUND, "File not found"},
    {QF_ERR_NOT_A_PART_FILE, "The file is not a part file"},
    {QF_ERR_PART_DAMAGED, "The part file is damaged"},
    {QF_ERR_PART_TOO_NEW, "The part file was written by a newer version"},
    {QF_ERR_WRITE_FAILED, "The part file could not be written"},
    {QF_ERR_NAME_IN_USE, "Another loaded part has that file name"},
    {QF_ERR_FILE_ACCESS, "The file or its directory cannot be accessed"},
    {QF_LOAD_OK, "Part loaded"},
    {QF_IMPORT_PARTIAL, "Part imported, some objects were not merged"},
    {QF_ERR_MATRIX_NOT_ORTHO, "Matrix is not orthogonal"},
};

int start_session(bool manager)
{
    Session &s = session();
    // Starting twice is allowed and changes nothing; the manager flag stays as the first start set
    // it.
    if (s.initialized) return QF_OK;
    s.initialized = true;
    s.manager = manager;
    // The platform's error frames decode this layer's codes too.
    for (const CodeText &t : kTexts)
        if (t.code != QF_OK) ERROR_register_text(t.code, t.text);
    s.assem_options = QF_ASSEM_options_t{};
    s.defaults = Display{};
    // Layer 0 lets new_object take the part's work layer until a default layer is chosen.
    s.defaults.layer = 0;
    s.pushed_defaults.clear();
    s.display_on = 1;
    return QF_OK;
}

int end_session()
{
    Session &s = session();
    if (!s.initialized) return QF_OK;
    while (!s.parts.empty()) destroy_part(s.parts.back().get());
    // Pending commits are finished before the kept reader and the writer's database are closed.
    cad::pf::finish_commits(); // a session that ends has nobody to tell of a failed commit
    cad::pf::close_kept_reader();
    cad::pf::close_part_writer();
    // Takes away objects that were in no part's order list, after the parts have removed their
    // own.
    s.objects.clear();
    s.by_kernel.clear();
    // Ends the life of the strings that QF_translate_variable handed out.
    s.variables.clear();
    s.search_dirs.clear();
    s.work = s.display = 0;
    s.initialized = false;
    s.manager = false;
    s.program = "STEP203ZQ"; // a name set before the next start holds for that session
    return QF_OK;
}

} // namespace

extern "C" {

int QF_initialize(void)
{
    return guard([] { return start_session(false); });
}

int QF_terminate(void)
{
    return guard([] { return end_session(); });
}

// The arguments are ignored; the difference from QF_initialize is the manager flag, and both share
// the same session.
int QF_ZQMGR_initialize(int, char **)
{
    return guard([] { return start_session(true); });
}

int QF_ZQMGR_terminate(void) { return QF_terminate(); }

int QF_is_zqmanager_active(logical *active)
{
    if (!active) return QF_ERR_BAD_ARGUMENT;
    *active = session().initialized && session().manager ? 1 : 0;
    return QF_OK;
}

// Returns 0 for a known code and 1 otherwise. An unknown code still fills the message with its
// number, so the text can be shown either way; only a null buffer gets nothing.
int QF_get_fail_message(int code, char message[QF_FAIL_MESSAGE_SIZE])
{
    if (!message) return 1;
    for (const CodeText &t : kTexts)
        if (t.code == code) {
            std::snprintf(message, QF_FAIL_MESSAGE_SIZE, "%s", t.text);
            return 0;
        }
    std::snprintf(message, QF_FAIL_MESSAGE_SIZE, "Unknown error code %d", code);
    return 1;
}

int QF_MISC_set_program_name(const char *name)
{
    return guard([&] {
        if (!name) return QF_ERR_BAD_ARGUMENT;
        // Needs no running session, so the name can be set before the start, which leaves it
        // alone.
        session().program = name;
        return QF_OK;
    });
}

int QF_TEXT_set_text_mode(int mode)
{
    session().text_mode = mode;
    return QF_OK;
}

int QF_translate_variable(const char *name, char **value)
{
    return guard([&] {
        if (!name || !value) return QF_ERR_BAD_ARGUMENT;
        *value = nullptr;
        const char *v = std::getenv(name);
        // An unset variable is no error: the result is QF_OK with a null value, which the caller
        // must test for.
        if (!v) return QF_OK;
        // The text is kept in the session, so the pointer must not be given to QF_free. It holds
        // until the same name is translated again or the session ends.
        std::string &kept = session().variables[name];
        kept = v;
        *value = kept.data();
        return QF_OK;
    });
}

// For memory handed out by functions such as give_tags and dup_string, which use malloc.
void QF_free(void *data) { std::free(data); }

// Frees each string and then the array itself; n must be the count that came with it.
void QF_free_string_array(int n, char **strings)
{
    if (!strings) return;
    for (int i = 0; i < n; ++i) std::free(strings[i]);
    std::free(strings);
}

int QF_KV_set_journal_state(int state)
{
    if (state != 0 && state != 1) return QF_ERR_BAD_ARGUMENT;
    session().journal_state = state;
    return QF_OK;
}

// The file name points into the session's own string, so the caller must not free it.
int QF_KV_ask_journal_data(int *state, char **file_name)
{
    if (!state || !file_name) return QF_ERR_BAD_ARGUMENT;
    *state = session().journal_state;
    *file_name = session().journal_name.data();
    return QF_OK;
}

// Nothing is deferred to this call; it reports success at once.
int UPDATE_do_update(void) { return QF_OK; }

// Answers 0 for both counts, whatever the session holds.
int PX_ask_default_face_grid_counts(int *u_count, int *v_count)
{
    if (!u_count || !v_count) return QF_ERR_BAD_ARGUMENT;
    *u_count = 0;
    *v_count = 0;
    return QF_OK;
}

} // extern "C"
