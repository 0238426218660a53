// Schema dictionary: loads the generated tables into entity and type definitions, and makes
// the instance types (simple, complex, generic) with their Part 21 attribute layouts.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "internal.h"
#include "text_hash.h"

namespace stepkit {
namespace detail {
extern const char kSchemaNames[];
extern const std::uint32_t kSchemaNameSlots[];
extern const std::size_t kSchemaNameSlotCount;
extern const std::uint32_t kSchemaWords[];
extern const std::size_t kSchemaWordCount;
} // namespace detail

// ---------------------------------------------------------------------------------------------
// Interned texts.

// Hash of a text, for lookups by string_view in sets and maps keyed by std::string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

namespace {

// The dictionary's names, in the table that the schema generator wrote: the name equal to the
// text (by hash h), or null. A text of the dictionary is interned as its place in the tables.
const char *dictionary_name(std::string_view v, uint64_t h)
{
    const uint64_t mask = detail::kSchemaNameSlotCount - 1;
    for (uint64_t k = h & mask;; k = (k + 1) & mask) {
        uint32_t at = detail::kSchemaNameSlots[k];
        if (!at) return nullptr;
        const char *t = detail::kSchemaNames + (at - 1);
        size_t i = 0;
        while (i < v.size() && t[i] && t[i] == v[i]) ++i;
        if (i == v.size() && !t[i]) return t;
    }
}

// The interned texts: the dictionary's names where the tables hold them, and an open-addressed
// table of NUL-ended copies of every other text, which live for the whole process.
struct InternPool {
    std::vector<std::string_view> slots = std::vector<std::string_view>(4096);
    size_t used = 0;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t left = 0; // free bytes at the end of the last block
    char *next = nullptr;

    // The slot that holds the text (hash h), or the empty one where it belongs.
    std::string_view &slot(std::string_view v, uint64_t h)
    {
        size_t mask = slots.size() - 1;
        for (size_t k = h & mask;; k = (k + 1) & mask)
            if (slots[k].data() == nullptr || slots[k] == v) return slots[k];
    }
    void grow()
    {
        std::vector<std::string_view> old(slots.size() * 2);
        old.swap(slots);
        for (std::string_view v : old)
            if (v.data()) slot(v, text_hash(v.data(), v.size())) = v;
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
    // The one pointer for the text; a text first seen that is not the dictionary's is copied.
    const char *find_or_add(const char *text, size_t len)
    {
        std::string_view v(text, len);
        uint64_t h = text_hash(text, len);
        if (const char *known = dictionary_name(v, h)) return known;
        std::string_view *s = &slot(v, h);
        if (s->data()) return s->data();
        if (2 * (used + 1) > slots.size()) {
            grow();
            s = &slot(v, h);
        }
        *s = std::string_view(copy(text, len), len);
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

const char *intern(const char *text, size_t len) { return intern_pool().find_or_add(text, len); }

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

// The n bytes of a text from p on (1 to 8; the others zero) as one word: a whole word in one
// load, only a name's last piece byte by byte.
static inline uint64_t text_word(const char *p, size_t n)
{
    uint64_t x = 0;
    if (n >= 8)
        std::memcpy(&x, p, 8);
    else
        std::memcpy(&x, p, n);
    return x;
}

// The eight bytes of a name from p on (n of them, 1 to 8; the others zero), with the ASCII
// capitals in lower case.
static inline uint64_t lower_word(const char *p, size_t n)
{
    uint64_t x = text_word(p, n);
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
        if (lower_word(name + k, n) != text_word(t + k, n)) return false;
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

namespace {

// The slot of an attribute name as callers pass it, mostly the same constant texts for the same
// types: kept by the type and the text's address, and taken only while the text still spells the
// slot's name (a slot's name has no '.', so a text with one is never taken from here). Per thread,
// as callers may ask from any.
struct KeptSlot {
    const TypeInfo *type;
    const char *attr;
    int slot;
};
thread_local KeptSlot kept_slots[256];

} // namespace

int TypeInfo::find_slot(const char *attr) const
{
    KeptSlot &kept = kept_slots[((reinterpret_cast<uintptr_t>(this) >> 4) ^
                                 (reinterpret_cast<uintptr_t>(attr) >> 2)) &
                                255];
    if (kept.type == this && kept.attr == attr &&
        std::strcmp(slots_[(size_t)kept.slot].def->name, attr) == 0)
        return kept.slot;
    const char *dot = std::strchr(attr, '.');
    if (!dot) {
        // The first letters tell most names apart without a call.
        for (size_t k = 0; k < slots_.size(); ++k) {
            const char *name = slots_[k].def->name;
            if (name[0] == attr[0] && std::strcmp(name, attr) == 0) {
                kept = {this, attr, (int)k};
                return (int)k;
            }
        }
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
    // Keyed by the types' interned names (or constant texts), which live as long as the map.
    using TypeMap = std::unordered_map<std::string_view, TypeDef *, TextHash, std::equal_to<>>;
    TypeMap types; // named types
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

// The compiled tables (written by platform/stepkit/gen/schemagen.cpp): kSchemaNames holds every
// name, NUL-ended, and a name is its offset there; kSchemaWords holds one block of numbers per
// schema, every reference resolved to an index:
//   [block length, name, types, entities, entity references, domains]
//   domains: six numbers each, [kind, a, b, c, d, element domain], the kind 0 a primitive (a its
//     place in primitive()'s table), 1 a named type (a its index), 2 a reference to an entity by
//     a name that no type has (a its own index, b the name, c the entity's index or 0xFFFFFFFF
//     when the schema has none of that name), 3 an aggregate (a its AggKind, b and c its bounds,
//     c 0xFFFFFFFF for '?', d 1 for unique and 2 for optional elements);
//   types, in order: [name, 0, domain] for a defined type, [name, 1 or 2, n, n item names] for an
//     enumeration or a select;
//   entities, in order: [name, abstract, n, n supertype indexes, n, n attributes as [name,
//     optional, domain], n, n derived attributes as [owner's name, attribute's name]].
struct SchemaLoader {
    SchemaLoader(Schema *schema, Schema::Impl *impl) : s(schema), m(impl) {}
    Schema *s;
    Schema::Impl *m;
    std::vector<TypeDef *> named; // named types by index
    std::vector<TypeDef *> refs;  // entity-reference domains by index, made on first use
    // Inherited attributes redeclared as derived: by whom, and the owner's and attribute's names.
    struct PendingDerived {
        EntityDef *e;
        std::string_view owner, attr;
    };
    std::vector<PendingDerived> pending_derived;

    static std::string_view text(uint32_t at)
    {
        const char *t = detail::kSchemaNames + at;
        return std::string_view(t, std::strlen(t));
    }
    // A name of the tables is interned as itself: the tables live for the whole process, and
    // interning any text equal to it gives it back.
    static const char *name(uint32_t at) { return detail::kSchemaNames + at; }

    // Each primitive type is made once, under its name after a '#'.
    const TypeDef *primitive(uint32_t which)
    {
        struct Prim {
            const char *name, *key;
            Category cat;
        };
        static const Prim prims[] = {
            {"integer", "#integer", kCatInteger}, {"real", "#real", kCatReal},
            {"number", "#number", kCatNumber},    {"string", "#string", kCatString},
            {"boolean", "#boolean", kCatBoolean}, {"logical", "#logical", kCatLogical},
            {"binary", "#binary", kCatBinary}};
        const Prim &p = prims[which < 7 ? which : 0];
        auto it = m->types.find(std::string_view(p.key));
        if (it != m->types.end()) return it->second;
        TypeDef &t = m->type_store.emplace_back();
        t.name = p.name;
        t.kind = TypeKind::Primitive;
        t.prim = p.cat;
        m->types[p.key] = &t;
        return &t;
    }

    // The domain of record d: a named type, primitive or entity reference is the one made for
    // it; each aggregate is a type of its own.
    const TypeDef *domain(const uint32_t *domains, uint32_t d)
    {
        const uint32_t *r = domains + 6 * size_t(d);
        switch (r[0]) {
            case 0: return primitive(r[1]);
            case 1: return named[r[1]];
            case 2: {
                TypeDef *&t = refs[r[1]];
                if (!t) {
                    t = &m->type_store.emplace_back();
                    t->name = name(r[2]);
                    t->kind = TypeKind::Entity;
                    t->entity = r[3] < m->entity_store.size() ? &m->entity_store[r[3]] : nullptr;
                }
                return t;
            }
            default: {
                TypeDef &t = m->type_store.emplace_back();
                t.kind = TypeKind::Aggregate;
                t.agg = static_cast<AggKind>(r[1]);
                t.lower = static_cast<int32_t>(r[2]);
                t.upper = r[3] == UINT32_MAX ? -1 : static_cast<int32_t>(r[3]);
                t.unique = r[4] & 1;
                t.optional_elements = r[4] & 2;
                t.base = domain(domains, r[5]);
                return &t;
            }
        }
    }

    // Loads the block that starts at b.
    void load(const uint32_t *b)
    {
        const uint32_t n_types = b[2], n_entities = b[3], n_domains = b[5];
        const uint32_t *domains = b + 6, *w = domains + 6 * size_t(n_domains);
        // Named types and entities first, so that domains can refer forward.
        named.resize(n_types);
        refs.assign(b[4], nullptr);
        std::vector<std::pair<TypeDef *, uint32_t>> defined; // with their domains, in order
        for (uint32_t i = 0; i < n_types; ++i) {
            TypeDef &t = m->type_store.emplace_back();
            named[i] = &t;
            t.name = name(w[0]);
            m->types.insert_or_assign(std::string_view(t.name), &t);
            if (w[1] == 0) {
                t.kind = TypeKind::Defined;
                defined.emplace_back(&t, w[2]);
                w += 3;
                continue;
            }
            t.kind = w[1] == 1 ? TypeKind::Enumeration : TypeKind::Select;
            t.items.reserve(w[2]);
            for (uint32_t k = 0; k < w[2]; ++k) t.items.push_back(name(w[3 + k]));
            w += 3 + w[2];
        }
        const uint32_t *entities = w;
        for (uint32_t i = 0; i < n_entities; ++i) {
            EntityDef &e = m->entity_store.emplace_back();
            e.name = name(w[0]);
            e.index = i;
            e.abstract = w[1] == 1;
            e.schema = s;
            w += 3 + w[2];     // supertypes
            w += 1 + 3 * w[0]; // attributes
            w += 1 + 2 * w[0]; // derived attributes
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
        for (auto &[t, d] : defined) t->base = domain(domains, d);
        // Supertypes, attributes and derived attributes, entity by entity.
        w = entities;
        for (uint32_t i = 0; i < n_entities; ++i) {
            EntityDef *e = &m->entity_store[i];
            e->supers.reserve(w[2]);
            for (uint32_t k = 0; k < w[2]; ++k) {
                EntityDef *sup = &m->entity_store[w[3 + k]];
                e->supers.push_back(sup);
                sup->subs.push_back(e);
            }
            w += 3 + w[2];
            e->attrs.reserve(w[0]);
            for (uint32_t k = 0, n = w[0]; k < n; ++k) {
                const uint32_t *at = w + 1 + 3 * k;
                AttrDef a{name(at[0]), nullptr, e, at[1] == 1};
                a.domain = domain(domains, at[2]);
                e->attrs.push_back(a);
            }
            w += 1 + 3 * w[0];
            for (uint32_t k = 0; k < w[0]; ++k)
                pending_derived.push_back({e, text(w[1 + 2 * k]), text(w[2 + 2 * k])});
            w += 1 + 2 * w[0];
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
    SchemaLoader ld{const_cast<Schema *>(this), impl_};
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

    SchemaLoader ld{const_cast<Schema *>(this), impl_};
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
    SchemaLoader ld{const_cast<Schema *>(this), impl_};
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
    for (size_t i = 0; i + 6 <= detail::kSchemaWordCount; i += detail::kSchemaWords[i]) {
        const uint32_t *block = detail::kSchemaWords + i;
        if (SchemaLoader::text(block[1]) != n) continue;
        auto s = std::make_unique<Schema>();
        s->name_ = SchemaLoader::name(block[1]);
        SchemaLoader ld{s.get(), s->impl_};
        ld.load(block);
        loaded->push_back(std::move(s));
        return loaded->back().get();
    }
    return nullptr;
}

} // namespace stepkit
