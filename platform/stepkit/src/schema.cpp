// Schema dictionary: loads the generated tables into entity and type definitions, and makes
// the instance types (simple, complex, generic) with their Part 21 attribute layouts.
#include <algorithm>
#include <charconv>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "internal.h"

namespace stepkit {
namespace detail {
extern const char kSchemaTables[];
extern const std::size_t kSchemaTablesSize;
} // namespace detail

// ---------------------------------------------------------------------------------------------
// Interned texts.

// Hash of a text, for lookups by string_view in sets and maps keyed by std::string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

namespace {

// The interned texts: an open-addressed table of NUL-ended texts that live for the whole
// process, either copies in the pool's own blocks or the dictionary tables' own names.
struct InternPool {
    std::vector<std::string_view> slots = std::vector<std::string_view>(4096);
    size_t used = 0;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t left = 0; // free bytes at the end of the last block
    char *next = nullptr;

    // The slot that holds the text, or the empty one where it belongs.
    std::string_view &slot(std::string_view v)
    {
        size_t mask = slots.size() - 1;
        for (size_t k = TextHash{}(v)&mask;; k = (k + 1) & mask)
            if (slots[k].data() == nullptr || slots[k] == v) return slots[k];
    }
    void grow()
    {
        std::vector<std::string_view> old(slots.size() * 2);
        old.swap(slots);
        for (std::string_view v : old)
            if (v.data()) slot(v) = v;
    }
    // A NUL-ended copy of the text in the pool's blocks.
    const char *copy(const char *text, size_t len)
    {
        if (left < len + 1) {
            size_t n = std::max<size_t>(len + 1, 16384);
            blocks.emplace_back(new char[n]);
            next = blocks.back().get();
            left = n;
        }
        char *out = next;
        if (len) std::memcpy(out, text, len);
        out[len] = 0;
        next += len + 1;
        left -= len + 1;
        return out;
    }
    // The one pointer for the text; a text first seen is held where it is when it is lasting
    // (NUL-ended, never freed), else copied.
    const char *find_or_add(const char *text, size_t len, bool lasting)
    {
        std::string_view v(text, len);
        std::string_view *s = &slot(v);
        if (s->data()) return s->data();
        if (2 * (used + 1) > slots.size()) {
            grow();
            s = &slot(v);
        }
        *s = std::string_view(lasting ? text : copy(text, len), len);
        ++used;
        return s->data();
    }
};

InternPool &intern_pool()
{
    static InternPool *pool = new InternPool();
    return *pool;
}

} // namespace

const char *intern(const char *text, size_t len)
{
    return intern_pool().find_or_add(text, len, false);
}

// Interns a name of the dictionary tables, which end in a NUL and live for the whole process.
static const char *intern_table_name(std::string_view v)
{
    return intern_pool().find_or_add(v.data(), v.size(), true);
}

static inline char lc(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Byte order of two lower-case names once written in upper case.
static bool upper_less(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
        if (x != y || !x) return (unsigned char)x < (unsigned char)y;
    }
}

// The eight bytes of a name from p on (n of them, 1 to 8; the others zero), with the ASCII
// capitals in lower case.
static inline uint64_t lower_word(const char *p, size_t n)
{
    uint64_t x = 0;
    std::memcpy(&x, p, n);
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    uint64_t seven = x & ~highs; // each byte without its high bit, so that no sum carries over
    uint64_t at_least_a = seven + (0x80 - 'A') * ones, above_z = seven + (0x80 - 'Z' - 1) * ones;
    uint64_t capital = at_least_a & ~above_z & ~x & highs;
    return x | (capital >> 2);
}

// Case-insensitive hash of a name, eight bytes at a time.
static inline uint64_t name_hash(const char *s, size_t n)
{
    uint64_t h = 1469598103934665603ull ^ n;
    for (size_t k = 0; k < n; k += 8) {
        h = (h ^ lower_word(s + k, n - k < 8 ? n - k : 8)) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    return h;
}

// Whether the name (len bytes, any case) is the lower-case text t of the same length.
static inline bool same_name(const char *name, const char *t, size_t len)
{
    for (size_t k = 0; k < len; k += 8) {
        size_t n = len - k < 8 ? len - k : 8;
        uint64_t y = 0;
        std::memcpy(&y, t + k, n);
        if (lower_word(name + k, n) != y) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

Category TypeDef::category() const
{
    switch (kind) {
        case TypeKind::Primitive: return prim;
        case TypeKind::Defined: return base ? base->category() : kCatUnknown;
        case TypeKind::Enumeration: return kCatEnumeration;
        case TypeKind::Select: return kCatSelect;
        case TypeKind::Aggregate: return kCatAggregate;
        case TypeKind::Entity: return kCatEntity;
    }
    return kCatUnknown;
}

const char *TypeDef::find_item(const char *text, size_t len) const
{
    const TypeDef *t = this;
    while (t && t->kind == TypeKind::Defined) t = t->base;
    if (!t || t->kind != TypeKind::Enumeration) return nullptr;
    for (const char *it : t->items) {
        size_t k = 0;
        while (k < len && it[k] && it[k] == lc(text[k])) ++k;
        if (k == len && !it[k]) return it;
    }
    return nullptr;
}

bool EntityDef::is_subtype_of(const EntityDef *other) const
{
    if (this == other) return true;
    for (const EntityDef *s : supers)
        if (s->is_subtype_of(other)) return true;
    return false;
}

int TypeInfo::find_slot(const char *attr) const
{
    const char *dot = std::strchr(attr, '.');
    if (!dot) {
        for (size_t k = 0; k < slots_.size(); ++k)
            if (std::strcmp(slots_[k].def->name, attr) == 0) return (int)k;
        return -1;
    }
    size_t elen = size_t(dot - attr);
    for (size_t k = 0; k < slots_.size(); ++k) {
        const AttrDef *d = slots_[k].def;
        const char *on = d->owner ? d->owner->name : "";
        if (std::strcmp(d->name, dot + 1) == 0 && std::strncmp(on, attr, elen) == 0 && !on[elen])
            return (int)k;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------

struct Schema::Impl {
    std::deque<EntityDef> entity_store;
    std::deque<TypeDef> type_store;
    std::deque<AttrDef> attr_store;
    // Keyed by the types' interned names (or constant texts), which live as long as the map.
    using TypeMap = std::unordered_map<std::string_view, TypeDef *, TextHash, std::equal_to<>>;
    TypeMap types;       // named types
    TypeMap entity_refs; // entity-reference domains
    // Open-addressed entity table by case-insensitive name, with each name's hash and length.
    struct Named {
        const EntityDef *e = nullptr;
        uint64_t hash = 0;
        size_t len = 0;
    };
    std::vector<Named> table;
    uint64_t mask = 0;
    // Instance types.
    std::deque<TypeInfo> infos;
    std::vector<const TypeInfo *> by_index;
    std::map<std::vector<uint32_t>, const TypeInfo *> complex; // by sorted leaf indexes
    std::map<std::string, const TypeInfo *> generic;
    TypeDef generic_list; // domain of a generic partial's parameter list
    std::deque<AttrDef> generic_attrs;
};

Schema::Schema() : impl_(new Impl) {}
Schema::~Schema() { delete impl_; }

const EntityDef *Schema::entity(const char *name, size_t len) const
{
    if (!impl_->mask) return nullptr;
    uint64_t h = name_hash(name, len);
    for (uint64_t k = h & impl_->mask;; k = (k + 1) & impl_->mask) {
        const Impl::Named &slot = impl_->table[k];
        if (!slot.e) return nullptr;
        if (slot.hash == h && slot.len == len && same_name(name, slot.e->name, len)) return slot.e;
    }
}

const EntityDef *Schema::entity(const char *name) const { return entity(name, std::strlen(name)); }

const TypeDef *Schema::type(const char *name) const
{
    std::string n(name);
    for (auto &c : n) c = lc(c);
    auto it = impl_->types.find(n);
    return it == impl_->types.end() ? nullptr : it->second;
}

size_t Schema::type_count() const { return impl_->by_index.size(); }
const TypeInfo *Schema::type_at(size_t i) const
{
    if (i >= impl_->by_index.size()) return nullptr;
    if (!impl_->by_index[i]) return simple_type(entities_[i]); // an entity's, not made yet
    return impl_->by_index[i];
}

// ---------------------------------------------------------------------------------------------
// Loading the tables.

struct SchemaLoader {
    Schema *s;
    Schema::Impl *m;
    // Names are views into the dictionary tables, which live for the whole process.
    struct PendingEntity {
        EntityDef *e;
        size_t supers; // where the names of its supertypes start in the words of the tables
        int n_supers;
    };
    std::vector<PendingEntity> pending;
    // Inherited attributes redeclared as derived: by whom, and the owner's and attribute's names.
    struct PendingDerived {
        EntityDef *e;
        std::string_view owner, attr;
    };
    std::vector<PendingDerived> pending_derived;

    // The words of a line into w, which keeps its storage from line to line. Each word of the
    // tables ends in a NUL, so that a name is used where it stands.
    static void words(std::string_view line, std::vector<std::string_view> &w)
    {
        w.clear();
        size_t i = 0;
        while (i < line.size()) {
            size_t j = line.find('\0', i);
            if (j == std::string_view::npos) j = line.size();
            if (j > i) w.push_back(line.substr(i, j - i));
            i = j + 1;
        }
    }

    const char *name(std::string_view v) { return intern_table_name(v); }

    // The number a word gives (0 when it gives none).
    static int number(std::string_view v)
    {
        int n = 0;
        std::from_chars(v.data(), v.data() + v.size(), n);
        return n;
    }

    TypeDef *named_or_entity(std::string_view n)
    {
        auto it = m->types.find(n);
        if (it != m->types.end()) return it->second;
        auto jt = m->entity_refs.find(n);
        if (jt != m->entity_refs.end()) return jt->second;
        TypeDef &t = m->type_store.emplace_back();
        t.name = intern_table_name(n);
        t.kind = TypeKind::Entity;
        t.entity = s->entity(n.data(), n.size());
        m->entity_refs.emplace(std::string_view(t.name), &t);
        return &t;
    }

    // Parses a type from words[k...]; advances k.
    const TypeDef *parse_type(const std::vector<std::string_view> &w, size_t &k)
    {
        std::string_view x = w.at(k++);
        if (x[0] == '=') return named_or_entity(x.substr(1));
        // Each primitive type is made once, under its name after a '#'.
        struct Prim {
            const char *name, *key;
            Category cat;
        };
        static const Prim prims[] = {
            {"integer", "#integer", kCatInteger}, {"real", "#real", kCatReal},
            {"number", "#number", kCatNumber},    {"string", "#string", kCatString},
            {"boolean", "#boolean", kCatBoolean}, {"logical", "#logical", kCatLogical},
            {"binary", "#binary", kCatBinary}};
        for (auto &p : prims)
            if (x == p.name) {
                auto it = m->types.find(std::string_view(p.key));
                if (it != m->types.end()) return it->second;
                TypeDef &t = m->type_store.emplace_back();
                t.name = p.name;
                t.kind = TypeKind::Primitive;
                t.prim = p.cat;
                m->types[p.key] = &t;
                return &t;
            }
        TypeDef &t = m->type_store.emplace_back();
        t.kind = TypeKind::Aggregate;
        t.agg = x == "list"  ? AggKind::List
                : x == "set" ? AggKind::Set
                : x == "bag" ? AggKind::Bag
                             : AggKind::Array;
        std::string_view lo = w.at(k++), hi = w.at(k++), fl = w.at(k++);
        t.lower = lo == "?" ? 0 : number(lo);
        t.upper = hi == "?" ? -1 : number(hi);
        t.unique = fl.find('u') != std::string_view::npos;
        t.optional_elements = fl.find('o') != std::string_view::npos;
        t.base = parse_type(w, k);
        return &t;
    }

    void load(std::string_view text)
    {
        // First pass: named types and entities, so that types can refer forward. The words of
        // every line are kept for the second pass (line k's from flat[starts[k]] on), with the
        // number of attribute lines of each entity.
        std::vector<std::string_view> w, flat;
        std::vector<size_t> starts;
        std::vector<TypeDef *> defined; // the defined types, in the order of their lines
        std::vector<uint32_t> attr_lines;
        flat.reserve(text.size() / 8);
        starts.reserve(text.size() / 32);
        for (size_t i = 0; i < text.size();) {
            size_t j = text.find('\n', i);
            if (j == std::string_view::npos) j = text.size();
            words(text.substr(i, j - i), w);
            i = j + 1;
            starts.push_back(flat.size());
            flat.insert(flat.end(), w.begin(), w.end());
            if (w.empty()) continue;
            if (w[0] == "attr") {
                if (!attr_lines.empty()) ++attr_lines.back();
            } else if (w[0] == "type") {
                TypeDef &t = m->type_store.emplace_back();
                t.name = name(w[1]);
                m->types.insert_or_assign(std::string_view(t.name), &t);
                if (w[2] == "enum" || w[2] == "select") {
                    t.kind = w[2] == "enum" ? TypeKind::Enumeration : TypeKind::Select;
                    t.items.reserve(w.size() - 3);
                    for (size_t k = 3; k < w.size(); ++k) t.items.push_back(name(w[k]));
                } else {
                    t.kind = TypeKind::Defined;
                    defined.push_back(&t);
                }
            } else if (w[0] == "entity") {
                EntityDef &e = m->entity_store.emplace_back();
                e.name = name(w[1]);
                e.index = (uint32_t)m->entity_store.size() - 1;
                e.abstract = w[2] == "1";
                e.schema = s;
                attr_lines.push_back(0);
            }
        }
        // Entity table.
        size_t cap = 16;
        while (cap < m->entity_store.size() * 3) cap <<= 1;
        m->table.assign(cap, {});
        m->mask = cap - 1;
        s->entities_.reserve(m->entity_store.size());
        for (EntityDef &e : m->entity_store) {
            size_t len = std::strlen(e.name);
            uint64_t h = name_hash(e.name, len);
            uint64_t k = h & m->mask;
            while (m->table[k].e) k = (k + 1) & m->mask;
            m->table[k] = {&e, h, len};
            s->entities_.push_back(&e);
        }
        // Second pass: types, attributes, supertypes. Entity and defined type lines come in the
        // first pass's order, so the k-th is the k-th made.
        starts.push_back(flat.size());
        size_t next_entity = 0, next_defined = 0;
        EntityDef *cur = nullptr;
        pending.reserve(m->entity_store.size());
        for (size_t l = 0; l + 1 < starts.size(); ++l) {
            w.assign(flat.begin() + starts[l], flat.begin() + starts[l + 1]);
            if (w.empty()) continue;
            if (w[0] == "type" && w[2] == "defined") {
                size_t k = 3;
                defined[next_defined++]->base = parse_type(w, k);
            } else if (w[0] == "entity") {
                cur = &m->entity_store[next_entity];
                cur->attrs.reserve(attr_lines[next_entity++]);
                pending.push_back({cur, starts[l] + 4, number(w[3])});
            } else if (w[0] == "attr" && cur) {
                size_t k = 3;
                AttrDef a{name(w[1]), parse_type(w, k), cur, w[2] == "1"};
                cur->attrs.push_back(a);
            } else if (w[0] == "derived" && cur) {
                pending_derived.push_back({cur, w[1], w[2]});
            }
        }
        for (auto &p : pending) {
            p.e->supers.reserve(p.n_supers);
            for (int k = 0; k < p.n_supers; ++k) {
                std::string_view sn = flat[p.supers + k];
                const EntityDef *sup = s->entity(sn.data(), sn.size());
                if (!sup) continue;
                p.e->supers.push_back(sup);
                const_cast<EntityDef *>(sup)->subs.push_back(p.e);
            }
        }
        for (auto &d : pending_derived) {
            const EntityDef *owner = s->entity(d.owner.data(), d.owner.size());
            const AttrDef *found = nullptr;
            // The named entity declares it, or one of its supertypes does.
            std::vector<const EntityDef *> todo{owner};
            while (!todo.empty() && !found) {
                const EntityDef *e = todo.back();
                todo.pop_back();
                if (!e) continue;
                for (auto &a : e->attrs)
                    if (d.attr == a.name) found = &a;
                for (auto *x : e->supers) todo.push_back(x);
            }
            if (found) d.e->derived.push_back(found);
        }
        m->generic_list.kind = TypeKind::Aggregate;
        m->generic_list.agg = AggKind::List;
        // Simple instance types, index = entity index: each is made when first asked for, as a
        // file uses few of the dictionary's entities.
        m->by_index.assign(m->entity_store.size(), nullptr);
    }

    void closure_of(const EntityDef *e, std::vector<uint64_t> &bits)
    {
        if ((bits[e->index >> 6] >> (e->index & 63)) & 1) return;
        bits[e->index >> 6] |= uint64_t(1) << (e->index & 63);
        for (auto *x : e->supers) closure_of(x, bits);
    }

    void mark_derived(TypeInfo &t, const std::vector<const EntityDef *> &members)
    {
        for (const EntityDef *e : members)
            for (const AttrDef *d : e->derived)
                for (Slot &sl : t.slots_)
                    if (sl.def == d) sl.derived = true;
    }

    void add_segment(TypeInfo &t, const EntityDef *e)
    {
        Segment sg{e, e->name, (uint32_t)t.slots_.size(), (uint32_t)e->attrs.size()};
        for (auto &a : e->attrs) t.slots_.push_back({&a, false});
        t.segments_.push_back(sg);
    }

    void simple_layout(TypeInfo &t, const EntityDef *e, std::vector<const EntityDef *> &seen)
    {
        if (std::find(seen.begin(), seen.end(), e) != seen.end()) return;
        seen.push_back(e);
        for (auto *x : e->supers) simple_layout(t, x, seen);
        add_segment(t, e);
    }

    // A new instance type at index (by default after all others).
    TypeInfo &new_info(size_t index = SIZE_MAX)
    {
        TypeInfo &t = m->infos.emplace_back();
        t.schema_ = s;
        if (index == SIZE_MAX) {
            index = m->by_index.size();
            m->by_index.push_back(nullptr);
        }
        t.index_ = (uint32_t)index;
        t.closure_.assign((m->entity_store.size() + 63) / 64, 0);
        m->by_index[index] = &t;
        return t;
    }

    const TypeInfo *make_simple(const EntityDef *e)
    {
        TypeInfo &t = new_info(e->index);
        t.name_ = e->name;
        t.kind_ = InstanceKind::Simple;
        t.leaves_ = {e};
        closure_of(e, t.closure_);
        std::vector<const EntityDef *> seen;
        simple_layout(t, e, seen);
        mark_derived(t, seen);
        return &t;
    }
};

const TypeInfo *Schema::simple_type(const EntityDef *e) const
{
    if (!e || e->schema != this) return nullptr;
    if (const TypeInfo *t = impl_->by_index[e->index]) return t;
    SchemaLoader ld{const_cast<Schema *>(this), impl_, {}, {}};
    return ld.make_simple(e);
}

const TypeInfo *Schema::complex_type(std::vector<const EntityDef *> ents) const
{
    ents.erase(std::remove(ents.begin(), ents.end(), nullptr), ents.end());
    if (ents.empty()) return nullptr;
    for (auto *e : ents)
        if (e->schema != this) return nullptr;
    // Leaves: drop every entity that is a supertype of another one.
    std::vector<const EntityDef *> leaves;
    for (auto *e : ents) {
        bool super = false;
        for (auto *o : ents)
            if (o != e && o->is_subtype_of(e)) super = true;
        if (!super && std::find(leaves.begin(), leaves.end(), e) == leaves.end())
            leaves.push_back(e);
    }
    if (leaves.size() == 1) return simple_type(leaves[0]);
    std::sort(leaves.begin(), leaves.end(), [](const EntityDef *a, const EntityDef *b) {
        return std::strcmp(a->name, b->name) < 0;
    });
    std::vector<uint32_t> key;
    for (auto *e : leaves) key.push_back(e->index);
    auto it = impl_->complex.find(key);
    if (it != impl_->complex.end()) return it->second;

    SchemaLoader ld{const_cast<Schema *>(this), impl_, {}, {}};
    TypeInfo &t = ld.new_info();
    t.kind_ = InstanceKind::Complex;
    t.leaves_ = leaves;
    std::string nm;
    for (auto *e : leaves) {
        if (!nm.empty()) nm += "_and_";
        nm += e->name;
        ld.closure_of(e, t.closure_);
    }
    t.name_ = intern(nm.data(), nm.size());
    // The external mapping orders the partials by their names as written, in upper case, where
    // '_' sorts after the letters (BOUNDED_CURVE before B_SPLINE_CURVE).
    std::vector<const EntityDef *> members;
    for (auto *e : entities_)
        if (t.isa(e)) members.push_back(e);
    std::sort(members.begin(), members.end(),
              [](const EntityDef *a, const EntityDef *b) { return upper_less(a->name, b->name); });
    for (auto *e : members) ld.add_segment(t, e);
    ld.mark_derived(t, members);
    impl_->complex[key] = &t;
    return &t;
}

const TypeInfo *Schema::type_named(const char *name) const
{
    size_t len = std::strlen(name);
    if (const EntityDef *e = entity(name, len)) return simple_type(e);
    // Split at "_and_" boundaries into known entity names (names may hold "_and_" themselves).
    std::vector<const EntityDef *> parts;
    std::function<bool(size_t)> split = [&](size_t from) -> bool {
        if (from == len) return true;
        for (size_t j = from + 1; j <= len; ++j) {
            if (j != len && std::strncmp(name + j, "_and_", 5) != 0) continue;
            const EntityDef *e = entity(name + from, j - from);
            if (!e) continue;
            parts.push_back(e);
            if (split(j == len ? len : j + 5)) return true;
            parts.pop_back();
        }
        return false;
    };
    if (!split(0) || parts.size() < 2) return nullptr;
    return complex_type(parts);
}

const TypeInfo *Schema::generic_type(const char *name,
                                     const std::vector<const char *> &partials) const
{
    std::vector<std::string> parts;
    if (partials.empty()) parts.emplace_back(name);
    for (const char *p : partials) parts.emplace_back(p);
    for (auto &p : parts)
        for (auto &c : p) c = lc(c);
    std::sort(parts.begin(), parts.end());
    std::string key = partials.empty() ? "" : "(";
    for (auto &p : parts) key += p + (partials.empty() ? "" : " ");
    auto it = impl_->generic.find(key);
    if (it != impl_->generic.end()) return it->second;
    SchemaLoader ld{const_cast<Schema *>(this), impl_, {}, {}};
    TypeInfo &t = ld.new_info();
    t.kind_ = InstanceKind::Generic;
    std::string nm;
    for (auto &p : parts) {
        if (!nm.empty()) nm += "_and_";
        nm += p;
    }
    t.name_ = intern(nm.data(), nm.size());
    for (auto &p : parts) {
        const char *pn = intern(p.data(), p.size());
        AttrDef &a =
            impl_->generic_attrs.emplace_back(AttrDef{pn, &impl_->generic_list, nullptr, true});
        t.segments_.push_back(Segment{nullptr, pn, (uint32_t)t.slots_.size(), 1});
        t.slots_.push_back({&a, false});
    }
    impl_->generic[key] = &t;
    return &t;
}

// Schemas are read from the tables the first time each is asked for: a file is read with the
// header schema and its own, not with every schema the tables hold.
const Schema *Schema::find(const char *name)
{
    static auto *loaded = new std::vector<std::unique_ptr<Schema>>();
    std::string n(name ? name : "");
    for (auto &c : n) c = lc(c);
    for (auto &s : *loaded)
        if (n == s->name()) return s.get();
    std::string_view text(detail::kSchemaTables, detail::kSchemaTablesSize);
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(std::string_view("\nend\0\n", 6), i);
        if (j == std::string_view::npos) break;
        std::string_view block = text.substr(i, j + 1 - i);
        size_t nl = block.find('\n');
        std::string_view head = block.substr(0, nl); // "schema NAME", each word NUL-ended
        std::string_view sname = head.substr(7, head.size() - 8);
        if (sname == n) {
            auto s = std::make_unique<Schema>();
            s->name_ = intern_table_name(sname);
            SchemaLoader ld{s.get(), s->impl_, {}, {}};
            ld.load(block.substr(nl + 1));
            loaded->push_back(std::move(s));
            return loaded->back().get();
        }
        i = j + 6;
    }
    return nullptr;
}

} // namespace stepkit
