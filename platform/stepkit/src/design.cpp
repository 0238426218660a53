// Designs: creation, naming, current design, instances and their extents, cursors,
// traversals, reverse references and trash; process settings, hooks and messages.
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "internal.h"
#include "platsys/path.h"

namespace stepkit {

// ---------------------------------------------------------------------------------------------
// Process settings, hooks and messages.

namespace {
// State shared by the whole process, without locks. The hooks and the message handler stay null
// until somebody sets them, and emit() then falls back to stderr.
Settings g_settings;
bool g_initialized = false;
FileSchemaReaderHook g_reader_hook = nullptr;
FileSchemaWriterHook g_writer_hook = nullptr;
MessageHandler g_handler = nullptr;
void *g_handler_data = nullptr;
} // namespace

// Takes the home folder and the search path from the environment; an unset variable gives an empty
// string, not null. A second call reads both again and leaves quiet and short_names as they are.
void initialize()
{
    g_initialized = true;
    const char *r = std::getenv("ROSE");
    g_settings.home = r ? r : "";
    r = std::getenv("ROSE_DB");
    g_settings.db_path = r ? r : "";
}

// Entry points start the layer when nobody has.
static void ensure_initialized()
{
    if (!g_initialized) initialize();
}

const Settings &settings()
{
    // Without this a caller that comes first would see empty home and db_path even when the
    // environment sets them.
    ensure_initialized();
    return g_settings;
}
void set_quiet(bool on)
{
    ensure_initialized();
    g_settings.quiet = on;
}
void set_short_names(bool on)
{
    ensure_initialized();
    g_settings.short_names = on;
}
void set_file_schema_reader_hook(FileSchemaReaderHook h) { g_reader_hook = h; }
void set_file_schema_writer_hook(FileSchemaWriterHook h) { g_writer_hook = h; }
FileSchemaReaderHook file_schema_reader_hook() { return g_reader_hook; }
FileSchemaWriterHook file_schema_writer_hook() { return g_writer_hook; }
void set_message_handler(MessageHandler h, void *data)
{
    g_handler = h;
    g_handler_data = data;
}

bool message_handler_set() { return g_handler != nullptr; }

// Formats once, then hands the message either to the handler or to stderr, not to both. A line or
// id of 0 means that there is none.
void emit(int code, Severity sev, const char *file, uint32_t line, uint32_t id, const char *fmt,
          ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    // Longer texts are cut to 511 characters and the closing null.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    Message m{code, sev, file ? file : "", line, id, text};
    // The handler comes before the quiet test, so it receives Info messages in quiet mode too;
    // quiet silences Info on stderr alone.
    if (g_handler) {
        g_handler(m, g_handler_data);
        return;
    }
    if (sev == Severity::Info && g_settings.quiet) return;
    std::string where = m.file;
    if (line) where += ":" + std::to_string(line);
    if (id) where += ": #" + std::to_string(id);
    std::fprintf(stderr, "stepkit %d: %s: %s\n", code, where.c_str(), text);
}

// The list of living designs, kept by the constructor and destructor of Design. Being a local
// static, it is built at first use, whatever the order in which other statics start.
std::vector<Design *> &designs()
{
    static std::vector<Design *> d;
    return d;
}
// Gives a reference so that callers can assign the current design as well as read it; null when
// there is none.
Design *&current_design()
{
    static Design *d = nullptr;
    return d;
}

std::string directory_of(const char *path) { return path ? platsys::path_directory(path) : "."; }

// True for a regular file, also through a symbolic link; a folder, a device or a null path gives
// false.
bool file_exists(const char *path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Small requests go to malloc, larger ones are aligned to and rounded up to 2 MiB, so that huge
// pages can back them. Both kinds are released with free(). Null means failure and nothing else,
// since a request for 0 bytes asks for 1.
void *big_alloc(size_t n)
{
    constexpr size_t kHuge = size_t(2) << 20;
    if (n < kHuge) return std::malloc(n ? n : 1);
    // Rounds up to a multiple of kHuge, which works because it is a power of two: 3 MiB becomes 4
    // MiB, and 4 MiB stays 4 MiB.
    n = (n + kHuge - 1) & ~(kHuge - 1);
    void *p = nullptr;
    if (::posix_memalign(&p, kHuge, n) != 0) return nullptr;
    ::madvise(p, n, MADV_HUGEPAGE); // a hint: without huge pages all works the same
    return p;
}

// Starts a new block with room for at least n bytes. What was left of the previous block is not
// used any more, but the block stays in blocks_, so pointers into it keep working.
void Arena::refill(size_t n)
{
    // A request larger than the usual block gets a block of just its own size.
    size_t sz = n > block_ ? n : block_;
    char *b = (char *)big_alloc(sz);
    if (!b) std::abort(); // the process cannot go on without memory
    blocks_.push_back(b);
    p_ = b;
    end_ = b + sz;
    total_ += sz;
}

// ---------------------------------------------------------------------------------------------
// DesignImpl

Instance *DesignImpl::new_instance(const TypeInfo *t, uint32_t id)
{
    Instance *i = (Instance *)arena.alloc(sizeof(Instance));
    size_t n = t->slots().size();
    i->type_ = t;
    // At least one Value is reserved, so attrs_ has storage even for a type without slots.
    i->attrs_ = (Value *)arena.alloc(sizeof(Value) * (n ? n : 1));
    i->design_ = self;
    i->id_ = id;
    i->mark_ = 0;
    i->flags_ = 0;
    for (size_t k = 0; k < n; ++k) {
        i->attrs_[k] = Value{};
        // Derived slots carry their own kind from the start; the setters in Instance refuse to
        // write them, which keeps it so.
        if (t->slots()[k].derived) i->attrs_[k].kind = Kind::Derived;
    }
    return i;
}

// Files the instance under its exact type and counts it as live. Ids must be added in rising
// order: find(), position_of() and the merge in Cursor::next() rely on both lists being sorted by
// id.
void DesignImpl::add_instance(Instance *inst)
{
    all.push_back(inst);
    uint32_t k = inst->type()->index();
    // Extents are indexed by type index and grow on demand: with 3 extents, a type of index 5
    // makes it 6, the ones between being empty.
    if (extents.size() <= k) extents.resize(k + 1);
    extents[k].push_back(inst);
    if (inst->id() > largest_id) largest_id = inst->id();
    ++live;
}

// Files every instance of `all` again by its present type, in the order of `all`, so each extent
// is sorted by id if `all` is. The live count and the largest id are not touched.
void DesignImpl::rebuild_extents()
{
    for (auto &e : extents) e.clear();
    // Counting first lets each extent be reserved once at its final size instead of growing step
    // by step.
    std::vector<uint32_t> counts;
    for (Instance *i : all) {
        uint32_t k = i->type()->index();
        if (counts.size() <= k) counts.resize(k + 1, 0);
        ++counts[k];
    }
    if (extents.size() < counts.size()) extents.resize(counts.size());
    for (size_t k = 0; k < counts.size(); ++k) extents[k].reserve(counts[k]);
    for (Instance *i : all) extents[i->type()->index()].push_back(i);
}

// Adds a reference made after the index was built. Before that nothing needs noting, as
// build_users() reads the attributes themselves.
void DesignImpl::note_reference(Instance *user, const Instance *target)
{
    if (!users_built || !target) return;
    // Repeats are dropped when the list is asked for, so that a target with many users costs
    // nothing more per new reference.
    auto &v = users[target];
    // Looking at the last entry alone catches the cheap case, one user referring to the same
    // target several times in a row.
    if (v.empty() || v.back() != user) v.push_back(user);
}

// Header instances get id 0 and are not passed to add_instance(), so they appear in no cursor, no
// count and no search by id. The order of the names fixes the index in header[], and
// Design::header() must use the same order.
void DesignImpl::make_header()
{
    const Schema *h = Schema::find("header_section_schema");
    static const char *const names[3] = {"file_description", "file_name", "file_schema"};
    for (int k = 0; k < 3; ++k) header[k] = new_instance(h->simple_type(h->entity(names[k])), 0);
}

// ---------------------------------------------------------------------------------------------
// Design

Design::Design() : impl_(new DesignImpl)
{
    // Must be set before any instance is made, since new_instance() copies it into the instance as
    // its design.
    impl_->self = this;
    designs().push_back(this);
}

// Takes the design out of the list and out of the current place before its data goes, so neither
// is left pointing at it. No other design becomes current instead.
Design::~Design()
{
    auto &d = designs();
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
    if (current_design() == this) current_design() = nullptr;
    delete impl_;
}

// A null schema name means config_control_design. An unknown one gives null before anything is
// made, so the current design stays what it was; on success the new design becomes current.
Design *Design::new_design(const char *name, const char *schema)
{
    ensure_initialized();
    const Schema *s = Schema::find(schema ? schema : "config_control_design");
    if (!s) return nullptr;
    Design *d = new Design();
    d->impl_->schema = s;
    d->impl_->name = name ? name : "";
    d->impl_->schemas.push_back(s->name());
    d->impl_->make_header();
    d->make_current();
    return d;
}

Design *Design::current() { return current_design(); }
void Design::make_current() { current_design() = this; }
void Design::destroy(Design *d) { delete d; }
// Only sets a flag; the design is deleted at the next empty_trash_all().
void Design::mark_for_deletion() { impl_->marked_for_deletion = true; }

const char *Design::name() const { return impl_->name.c_str(); }
void Design::set_name(const char *n) { impl_->name = n ? n : ""; }
const char *Design::directory() const { return impl_->dir.empty() ? "." : impl_->dir.c_str(); }
void Design::set_directory(const char *d) { impl_->dir = d ? d : ""; }
const char *Design::extension() const { return impl_->ext.c_str(); }
void Design::set_extension(const char *e)
{
    impl_->ext = e ? e : "";
    // path() puts in the dot itself, so one leading dot is dropped: both ".stp" and "stp" are kept
    // as "stp".
    if (!impl_->ext.empty() && impl_->ext[0] == '.') impl_->ext.erase(0, 1);
}
const char *Design::format() const { return impl_->format.c_str(); }
void Design::set_format(const char *f) { impl_->format = f ? f : "step"; }
// Joins directory, name and extension. With no directory set, name "part" and extension "stp" give
// "./part.stp"; an empty extension adds no dot.
std::string Design::path() const
{
    std::string p = directory();
    if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
    p += impl_->name;
    if (!impl_->ext.empty()) p += "." + impl_->ext;
    return p;
}

bool Design::save() { return write_design(impl_, path().c_str()); }
// A null name saves under the present one. The new name stays even when writing fails; directory
// and extension are not changed.
bool Design::save_as(const char *name)
{
    if (name) impl_->name = name;
    return save();
}

const Schema *Design::schema() const { return impl_->schema; }
size_t Design::schema_count() const { return impl_->schemas.size(); }
const char *Design::schema_name(size_t k) const
{
    return k < impl_->schemas.size() ? impl_->schemas[k].c_str() : nullptr;
}
// Adds a name to the list in lower case, once. The schema that types are looked up in stays the
// one the design was made with.
void Design::add_schema(const char *name)
{
    if (!name) return;
    std::string n = lower_copy(name, std::strlen(name));
    for (auto &s : impl_->schemas)
        if (s == n) return;
    impl_->schemas.push_back(n);
}

// The name must match exactly, case included; other names and null give null.
Instance *Design::header(const char *entity) const
{
    static const char *const names[3] = {"file_description", "file_name", "file_schema"};
    for (int k = 0; k < 3; ++k)
        if (entity && std::strcmp(entity, names[k]) == 0) return impl_->header[k];
    return nullptr;
}

// The new id is one above the largest ever used: after 41 comes 42. Emptying the trash does not
// lower largest_id, so the id of a deleted instance is not given out again, and `all` stays
// sorted.
Instance *Design::create(const char *type_name)
{
    const TypeInfo *t = type_name ? impl_->schema->type_named(type_name) : nullptr;
    if (!t) return nullptr;
    Instance *i = impl_->new_instance(t, impl_->largest_id + 1);
    impl_->add_instance(i);
    return i;
}

// Each name must be an entity of the schema; one unknown name gives null before any instance is
// made or id used.
Instance *Design::create_complex(const std::vector<const char *> &entities)
{
    std::vector<const EntityDef *> ents;
    for (const char *n : entities) {
        const EntityDef *e = impl_->schema->entity(n);
        if (!e) return nullptr;
        ents.push_back(e);
    }
    const TypeInfo *t = impl_->schema->complex_type(ents);
    if (!t) return nullptr;
    Instance *i = impl_->new_instance(t, impl_->largest_id + 1);
    impl_->add_instance(i);
    return i;
}

// Binary search over `all`. A trashed instance is still in the list until the trash is emptied,
// but is answered as missing.
Instance *Design::find(uint32_t id) const
{
    auto &a = impl_->all;
    auto it = std::lower_bound(a.begin(), a.end(), id,
                               [](const Instance *i, uint32_t v) { return i->id() < v; });
    if (it == a.end() || (*it)->id() != id || (*it)->trashed()) return nullptr;
    return *it;
}

uint32_t Design::largest_id() const { return impl_->largest_id; }
// Counts neither trashed instances nor those of the header.
size_t Design::instance_count() const { return impl_->live; }
size_t Design::arena_bytes() const { return impl_->arena.bytes(); }

// ---------------------------------------------------------------------------------------------
// Cursors

Cursor Design::instances() const
{
    Cursor c;
    c.d_ = this;
    c.all_ = true;
    return c;
}

// A type of another schema gives an empty cursor, because its index would name an unrelated extent
// here. The extent need not exist yet; next() checks that at each call.
Cursor Design::instances_of(const TypeInfo *exact) const
{
    Cursor c;
    c.d_ = this;
    if (exact && exact->schema() == impl_->schema) {
        c.types_.push_back(exact->index());
        c.pos_.push_back(0);
    }
    return c;
}

Cursor Design::instances_of(const char *entity, bool with_subtypes) const
{
    const Schema *s = impl_->schema;
    const EntityDef *e = entity ? s->entity(entity) : nullptr;
    if (!e) {
        // A complex type name: exact type only.
        const TypeInfo *t = entity ? s->type_named(entity) : nullptr;
        if (t && (!with_subtypes || t->kind() == InstanceKind::Complex)) return instances_of(t);
        Cursor c;
        c.d_ = this;
        return c;
    }
    return instances_of(e, with_subtypes);
}

// The types to walk are chosen now, from extents that hold something. Instances added later to a
// chosen type are still met, but a subtype whose first instance comes after this call is not.
Cursor Design::instances_of(const EntityDef *e, bool with_subtypes) const
{
    Cursor c;
    c.d_ = this;
    const Schema *s = impl_->schema;
    if (!e || e->schema != s) return c;
    if (!with_subtypes) return instances_of(s->simple_type(e));
    // Extents may be fewer than the types, since they grow only when an instance is filed.
    size_t n = std::min(s->type_count(), impl_->extents.size());
    for (size_t k = 0; k < n; ++k)
        if (!impl_->extents[k].empty() && s->type_at(k)->isa(e)) {
            c.types_.push_back((uint32_t)k);
            c.pos_.push_back(0);
        }
    return c;
}

// Asks for a first instance instead of testing the extents for emptiness, since an extent may hold
// nothing but trashed instances.
bool Design::has_any(const char *entity, bool with_subtypes) const
{
    Cursor c = instances_of(entity, with_subtypes);
    return c.next() != nullptr;
}
bool Design::has_any(const EntityDef *entity, bool with_subtypes) const
{
    Cursor c = instances_of(entity, with_subtypes);
    return c.next() != nullptr;
}

// Goes back to the start with the same types as before; they are not chosen again.
void Cursor::rewind()
{
    all_pos_ = 0;
    for (auto &p : pos_) p = 0;
}

// Positions are indices, so lists may grow during a walk. empty_trash() moves later elements down,
// so a cursor should be rewound after it or instances may be skipped.
Instance *Cursor::next()
{
    if (!d_) return nullptr;
    DesignImpl *m = d_->impl_;
    if (all_) {
        while (all_pos_ < m->all.size()) {
            Instance *i = m->all[all_pos_++];
            if (!i->trashed()) return i;
        }
        return nullptr;
    }
    // Merge the extents in id order: the smallest id at the heads of the extents walked.
    int best = -1;
    uint32_t best_id = 0;
    for (size_t k = 0; k < types_.size(); ++k) {
        if (types_[k] >= m->extents.size()) continue;
        const std::vector<Instance *> &ext = m->extents[types_[k]]; // a reference, never a copy
        size_t &at = pos_[k];
        while (at < ext.size() && ext[at]->trashed()) ++at;
        if (at < ext.size() && (best < 0 || ext[at]->id() < best_id)) {
            best = (int)k;
            best_id = ext[at]->id();
        }
    }
    if (best < 0) return nullptr;
    return m->extents[types_[best]][pos_[best]++];
}

// ---------------------------------------------------------------------------------------------
// Traversals

void Design::begin_traversal()
{
    if (++impl_->traversal == 0) {
        // The mark counter wrapped: clear every mark so that no old one looks current.
        for (Instance *i : impl_->all) i->mark_ = 0;
        // 0 is the mark of an instance not visited, so it must not serve as a traversal number.
        impl_->traversal = 1;
    }
    impl_->in_traversal = true;
}
// Marks stay readable after this, until the next begin_traversal().
void Design::end_traversal() { impl_->in_traversal = false; }
bool Design::in_traversal() const { return impl_->in_traversal; }

// ---------------------------------------------------------------------------------------------
// Reverse references

static bool refers_to(const Instance *user, const Instance *target)
{
    bool found = false;
    for (size_t k = 0; k < user->attribute_count() && !found; ++k)
        for_each_ref(*user->attribute_value(k), [&](Instance *t) { found |= t == target; });
    return found;
}

// Gives the index in `all`, or its size when the instance is not there. The pointer is compared as
// well, since an instance of another design may have the same id.
size_t DesignImpl::position_of(const Instance *inst) const
{
    auto it = std::lower_bound(all.begin(), all.end(), inst->id(),
                               [](const Instance *i, uint32_t v) { return i->id() < v; });
    return it != all.end() && *it == inst ? size_t(it - all.begin()) : all.size();
}

// Two passes over every reference: count the users of each instance, then file them. An id
// table gives positions when ids are dense enough, as they are in files; else a search.
void DesignImpl::build_users()
{
    users.clear();
    users_built = true;
    users_n = all.size();
    size_t n = users_n;
    std::vector<uint32_t> id_pos;
    // The table may have up to about four entries per instance: 1000 instances allow ids up to
    // 5024. The 64-bit product cannot overflow.
    if (largest_id <= 4 * (uint64_t)n + 1024) {
        id_pos.assign((size_t)largest_id + 1, UINT32_MAX);
        for (size_t k = 0; k < n; ++k) id_pos[all[k]->id()] = (uint32_t)k;
    }
    auto pos = [&](const Instance *t) -> size_t {
        if (!id_pos.empty()) {
            uint32_t p = t->id() < id_pos.size() ? id_pos[t->id()] : UINT32_MAX;
            // n stands for a target outside `all`, such as a header instance or one of another
            // design with the same id; both passes leave it out.
            return p != UINT32_MAX && all[p] == t ? p : n;
        }
        return position_of(t);
    };
    users_start.assign(n + 1, 0);
    for (Instance *u : all) {
        if (u->trashed()) continue;
        for (size_t k = 0; k < u->attribute_count(); ++k)
            for_each_ref(*u->attribute_value(k), [&](Instance *t) {
                size_t p = pos(t);
                // Counts are kept one place further on, so that the sums below turn them into
                // starts. For 2, 0 and 1 users the array goes from 0,2,0,1 to 0,2,2,3, and the
                // users of k lie from users_start[k] up to users_start[k + 1].
                if (p < n) ++users_start[p + 1];
            });
    }
    for (size_t k = 0; k < n; ++k) users_start[k + 1] += users_start[k];
    users_flat.assign(users_start[n], nullptr);
    // The next free place for each target, starting at its range. The second pass must visit just
    // the references the first one counted, or a range would spill into the next.
    std::vector<uint32_t> fill(users_start.begin(), users_start.end() - 1);
    for (Instance *u : all) {
        if (u->trashed()) continue;
        for (size_t k = 0; k < u->attribute_count(); ++k)
            for_each_ref(*u->attribute_value(k), [&](Instance *t) {
                size_t p = pos(t);
                if (p < n) users_flat[fill[p]++] = u;
            });
    }
}

// Builds the index at the first request, then joins the built ranges with the references noted
// since. Overwriting or removing a reference does not update the index, so each candidate is
// checked against its present attributes. The result is in id order.
std::vector<Instance *> Design::users_of(const Instance *target)
{
    DesignImpl *m = impl_;
    if (!m->users_built) m->build_users();
    std::vector<Instance *> out;
    if (!target) return out;
    size_t p = m->position_of(target);
    // Instances created after the build lie at or beyond users_n and have no range; their users
    // are in the map alone.
    if (p < m->users_n)
        out.assign(m->users_flat.begin() + m->users_start[p],
                   m->users_flat.begin() + m->users_start[p + 1]);
    auto it = m->users.find(target);
    if (it != m->users.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    // Lists hold repeats (a user referring twice) and users whose reference was overwritten
    // since: each user once, and only those that still refer to the target.
    std::sort(out.begin(), out.end(), [](Instance *a, Instance *b) { return a->id() < b->id(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](Instance *u) { return u->trashed() || !refers_to(u, target); }),
              out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Trash

void Design::trash(Instance *inst)
{
    // Header instances (id 0) are part of every design and never go.
    if (!inst || inst->design() != this || inst->trashed() || inst->id() == 0) return;
    inst->flags_ |= Instance::kTrashed;
    impl_->trash.push_back(inst);
    --impl_->live;
}

// Trashes all that can be reached from inst, also what other instances still use. A work list
// replaces recursion, so long chains do not exhaust the stack, and instances already trashed are
// passed over, which ends cycles.
void Design::trash_with_references(Instance *inst)
{
    std::vector<Instance *> todo{inst};
    while (!todo.empty()) {
        Instance *i = todo.back();
        todo.pop_back();
        if (!i || i->design() != this || i->trashed()) continue;
        trash(i);
        for (size_t k = 0; k < i->attribute_count(); ++k)
            for_each_ref(*i->attribute_value(k), [&](Instance *t) { todo.push_back(t); });
    }
}

// Unsets references to deleted instances; list elements referring to them are removed.
static void drop_dead(Value &v)
{
    switch (v.kind) {
        case Kind::Ref:
            if (v.ref->trashed()) v = Value{};
            break;
        case Kind::Typed: drop_dead(v.typed->value); break;
        case Kind::List: {
            // Closes the gaps in place: live, dead, live becomes two elements and n goes from 3 to
            // 2. The write index never passes the read index, so nothing unread is overwritten.
            uint32_t w = 0;
            for (uint32_t k = 0; k < v.n; ++k) {
                Value &e = v.elems[k];
                if (e.kind == Kind::Ref && e.ref->trashed()) continue;
                drop_dead(e);
                v.elems[w++] = e;
            }
            v.n = w;
            break;
        }
        default: break;
    }
}

// Removes trashed instances for good, after unsetting the references that live ones in `all` hold
// to them. Their memory stays in the arena, so an old pointer can still be asked for its flags.
void Design::empty_trash()
{
    DesignImpl *m = impl_;
    if (m->trash.empty()) return;
    for (Instance *i : m->all) {
        if (i->trashed()) continue;
        for (size_t k = 0; k < i->attribute_count(); ++k) drop_dead(*i->attribute_value(k));
    }
    for (Instance *i : m->trash) i->flags_ |= Instance::kDeleted;
    m->all.erase(
        std::remove_if(m->all.begin(), m->all.end(), [](Instance *i) { return i->trashed(); }),
        m->all.end());
    for (auto &e : m->extents)
        e.erase(std::remove_if(e.begin(), e.end(), [](Instance *i) { return i->trashed(); }),
                e.end());
    m->trash.clear();
    // The index goes by position in `all`, which has just shifted, so it is dropped and built
    // again by the next users_of().
    m->users_built = false;
    m->users.clear();
    m->users_start.clear();
    m->users_flat.clear();
}

void Design::empty_trash_all()
{
    // Walks a copy, because deleting a design erases it from the list.
    std::vector<Design *> list = designs();
    for (Design *d : list) {
        if (d->impl_->marked_for_deletion)
            delete d;
        else
            d->empty_trash();
    }
}

// ---------------------------------------------------------------------------------------------
// Reading entry points

Design *Design::read(const char *path, ReadReport *report)
{
    ensure_initialized();
    if (!path) return nullptr;
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        emit(kMsgCannotOpen, Severity::Error, path, 0, 0, "cannot open the file: %s",
             std::strerror(errno));
        return nullptr;
    }
    // Only a regular file has a size to read: a folder or a device would ask for a buffer of
    // whatever its seek offset says.
    struct stat st;
    // Asks about the open file rather than the path, so the checks hold for the very file that is
    // read below.
    bool known = ::fstat(::fileno(f), &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        emit(kMsgCannotOpen, Severity::Error, path, 0, 0, "%s",
             !known                ? "cannot read the file"
             : S_ISDIR(st.st_mode) ? "a folder, not a file"
                                   : "not a regular file");
        return nullptr;
    }
    long size = (long)st.st_size;
    if (size < 0) {
        std::fclose(f);
        emit(kMsgCannotOpen, Severity::Error, path, 0, 0, "cannot read the file");
        return nullptr;
    }
    char *buf = (char *)big_alloc((size_t)size + 16);
    if (!buf) {
        std::fclose(f);
        emit(kMsgCannotOpen, Severity::Error, path, 0, 0, "file too large to be read");
        return nullptr;
    }
    size_t got = std::fread(buf, 1, (size_t)size, f);
    std::fclose(f);
    // Fewer bytes than the size promised means a read error or a file that shrank meanwhile; a
    // partial text is not parsed.
    if (got != (size_t)size) {
        std::free(buf);
        emit(kMsgCannotOpen, Severity::Error, path, 0, 0, "cannot read the file");
        return nullptr;
    }
    // Sixteen zero bytes follow the data, so reading slightly past the end meets zeros.
    std::memset(buf + size, 0, 16);
    // buf is handed over with the call and is not freed here afterwards, whatever the result.
    Design *d = read_design(buf, (size_t)size, path, report, buf);
    if (!d) return nullptr;
    // Name, directory and extension from the path.
    std::string base = platsys::path_leaf(path);
    // The last dot counts: "part.v2.stp" gives the name "part.v2" and the extension "stp". Without
    // a dot the whole leaf is the name.
    size_t dot = base.rfind('.');
    d->impl_->dir = directory_of(path);
    d->impl_->name = dot == std::string::npos ? base : base.substr(0, dot);
    if (dot != std::string::npos) d->impl_->ext = base.substr(dot + 1);
    return d;
}

// A name that exists as given, or has a slash or backslash in it, is read directly. Other names
// are tried in each folder of db_path in turn, and the first file found wins.
Design *Design::find_and_read(const char *name, ReadReport *report)
{
    ensure_initialized();
    if (!name) return nullptr;
    if (file_exists(name) || std::strpbrk(name, "/\\")) return read(name, report);
    const std::string &db = g_settings.db_path;
    size_t i = 0;
    // Folders are split at ':' or ';' and empty entries are skipped: "/a:/b;/c" tries /a, /b and
    // /c. After the last one i is beyond the size, which ends the loop.
    while (i <= db.size()) {
        size_t j = db.find_first_of(":;", i);
        if (j == std::string::npos) j = db.size();
        std::string dir = db.substr(i, j - i);
        if (!dir.empty()) {
            std::string p = dir + (dir.back() == '/' ? "" : "/") + name;
            if (file_exists(p.c_str())) return read(p.c_str(), report);
        }
        i = j + 1;
    }
    // Found nowhere: read() is called for its error message.
    return read(name, report);
}

// Parses a copy, so the caller keeps its data and the zero bytes can be added. The file text
// serves messages and becomes the design's name whole, without being split into directory and
// extension as read() does.
Design *Design::read_buffer(const char *data, size_t size, const char *file, ReadReport *report)
{
    ensure_initialized();
    char *buf = (char *)big_alloc(size + 16);
    if (!buf) return nullptr;
    if (size) std::memcpy(buf, data, size);
    std::memset(buf + size, 0, 16);
    Design *d = read_design(buf, size, file ? file : "(memory)", report, buf);
    if (d && file) d->impl_->name = file;
    return d;
}

// Gives a design that is registered but has had no schema, header or name set here; unlike
// new_design(), it does not become current.
Design *DesignImpl::make_design() { return new Design(); }

} // namespace stepkit
