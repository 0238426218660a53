// Instances, attribute values and aggregates.
#include <algorithm>

#include "internal.h"

namespace stepkit {

static inline DesignImpl *impl_of(const Instance *i) { return i->design()->impl(); }

static const char *intern_lower(const char *s)
{
    // The lower case copy is temporary, so the interned text is what values may keep.
    std::string t = lower_copy(s, std::strlen(s));
    return intern(t.data(), t.size());
}

// ---------------------------------------------------------------------------------------------
// Value

const char *Value::typed_name() const { return kind == Kind::Typed ? typed->name : nullptr; }
const Value *Value::typed_value() const { return kind == Kind::Typed ? &typed->value : nullptr; }
// Tells which alternative of a select a value holds: the type name of a typed value or the type of
// the instance referred to. Other kinds give null.
const char *Value::select_member() const
{
    if (kind == Kind::Typed) return typed->name;
    if (kind == Kind::Ref) return ref->type_name();
    return nullptr;
}

static Value make_string(Arena &a, const char *text)
{
    Value v{};
    v.kind = Kind::String;
    size_t n = std::strlen(text);
    v.s = a.copy_string(text, n);
    v.n = (uint32_t)n;
    return v;
}

// A copy of v whose strings, lists and typed values are new buffers in `a`, so that a value
// taken from one instance and given to another never shares a string buffer with it (callers
// edit strings in place).
static Value deep_copy(Arena &a, const Value &v)
{
    Value c = v;
    switch (v.kind) {
        case Kind::String:
        case Kind::Binary: {
            // The length is measured, not taken from n, because set_string() can leave n larger
            // than the text now in the buffer.
            size_t n = std::strlen(v.s);
            c.s = a.copy_string(v.s, n);
            c.n = (uint32_t)n;
            break;
        }
        case Kind::Typed: {
            Typed *t = (Typed *)a.alloc(sizeof(Typed));
            // The name is shared with the source; the value below it is copied in depth.
            t->name = v.typed->name;
            t->value = deep_copy(a, v.typed->value);
            c.typed = t;
            break;
        }
        case Kind::List:
            // The new buffer has room for exactly n elements, so the mark of a grown list must not
            // come along: grow() would take it for a larger one and write past its end.
            c.flags = 0;
            c.elems = nullptr;
            if (v.n) {
                c.elems = (Value *)a.alloc(sizeof(Value) * v.n);
                for (uint32_t k = 0; k < v.n; ++k) c.elems[k] = deep_copy(a, v.elems[k]);
            }
            break;
        default: break;
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Aggregate

int Aggregate::index_of(const Instance *inst) const
{
    if (!v_ || !inst) return -1;
    for (uint32_t k = 0; k < v_->n; ++k)
        if (v_->elems[k].kind == Kind::Ref && v_->elems[k].ref == inst) return (int)k;
    return -1;
}
bool Aggregate::contains(const Instance *inst) const { return index_of(inst) >= 0; }

static inline uint32_t pow2_at_least(uint32_t n)
{
    // The smallest capacity is 4: 0 to 4 give 4, and 5 gives 8.
    uint32_t c = 4;
    while (c < n) c <<= 1;
    return c;
}

// Makes room for one more element and gives it. A list read from a file or made empty owns
// exactly its elements; once it has grown its capacity is the next power of two (at least 4)
// of its count, which never overestimates what was allocated.
Value *Aggregate::grow()
{
    if (!v_) return nullptr;
    uint32_t n = v_->n;
    // Bit 0 of flags marks a grown list. A list of 3 from a file moves to a buffer of 4; the fifth
    // element moves it to 8, and the sixth to eighth fit. After removals the computed capacity may
    // be too small, which costs a needless move but no overrun.
    if (!(v_->flags & 1) || n + 1 > pow2_at_least(n)) {
        uint32_t cap = pow2_at_least(n + 1);
        // The old buffer stays in the arena. Pointers to elements taken before the move still
        // point there and no longer reach this list.
        Value *e = (Value *)impl_of(owner_)->arena.alloc(sizeof(Value) * cap);
        if (n) std::memcpy(e, v_->elems, sizeof(Value) * n);
        v_->elems = e;
        v_->flags |= 1;
    }
    Value *slot = &v_->elems[n];
    *slot = Value{};
    v_->n = n + 1;
    return slot;
}

// For values from outside: the copy shares no string or list buffer with the original.
// append_value() stores the value as it is, so its buffers must belong to this list alone.
bool Aggregate::append(const Value &v)
{
    if (!v_) return false;
    return append_value(deep_copy(impl_of(owner_)->arena, v));
}
bool Aggregate::append_value(const Value &v)
{
    Value *s = grow();
    if (!s) return false;
    *s = v;
    // Keeps the reverse index complete for references made after it was built.
    for_each_ref(v, [&](Instance *t) { impl_of(owner_)->note_reference(owner_, t); });
    return true;
}
bool Aggregate::append_ref(Instance *inst)
{
    // A null instance is refused, since code that meets a Ref, such as select_member(), follows it
    // without a test.
    if (!inst) return false;
    Value v{};
    v.kind = Kind::Ref;
    v.ref = inst;
    return append_value(v);
}
bool Aggregate::append_real(double x)
{
    Value v{};
    v.kind = Kind::Real;
    v.r = x;
    return append_value(v);
}
bool Aggregate::append_integer(int64_t x)
{
    Value v{};
    v.kind = Kind::Integer;
    v.i = x;
    return append_value(v);
}
bool Aggregate::append_string(const char *text)
{
    if (!v_ || !text) return false;
    return append_value(make_string(impl_of(owner_)->arena, text));
}
bool Aggregate::append_enum(const char *name)
{
    if (!name) return false;
    Value v{};
    v.kind = Kind::Enum;
    v.e = intern_lower(name);
    return append_value(v);
}
bool Aggregate::append_logical(int x)
{
    Value v{};
    v.kind = Kind::Logical;
    // Anything but kTrue and kFalse is stored as kUnknown.
    v.i = x == kTrue ? kTrue : x == kFalse ? kFalse : kUnknown;
    return append_value(v);
}
bool Aggregate::append_typed_real(const char *type_name, double x)
{
    // Both are tested before the allocation, which needs the owner.
    if (!v_ || !type_name) return false;
    Typed *t = (Typed *)impl_of(owner_)->arena.alloc(sizeof(Typed));
    t->name = intern_lower(type_name);
    t->value = Value{};
    t->value.kind = Kind::Real;
    t->value.r = x;
    Value v{};
    v.kind = Kind::Typed;
    v.typed = t;
    return append_value(v);
}
// Adds an empty list and gives a handle to it. The handle points into this list's buffer, so fill
// the inner list before appending here again: growth moves the elements and leaves the handle on
// the old copy.
Aggregate Aggregate::append_list()
{
    Value v{};
    v.kind = Kind::List;
    if (!append_value(v)) return Aggregate();
    return Aggregate(&v_->elems[v_->n - 1], owner_);
}
bool Aggregate::remove_at(size_t k)
{
    if (!v_ || k >= v_->n) return false;
    // Moves the rest down one place, keeping the order: a, b, c without k = 1 is a, c. The buffer
    // keeps its size.
    std::memmove(&v_->elems[k], &v_->elems[k + 1], sizeof(Value) * (v_->n - k - 1));
    --v_->n;
    return true;
}
// Removes the first reference to inst; repeats further on stay.
bool Aggregate::remove(const Instance *inst)
{
    int k = index_of(inst);
    return k >= 0 && remove_at((size_t)k);
}
void Aggregate::clear()
{
    if (v_) v_->n = 0;
}

// ---------------------------------------------------------------------------------------------
// Instance

namespace {

// The entity of a name as callers pass it, mostly the same constant texts again and again: kept
// by the text's address and its schema, and taken only while the text still spells the entity's
// name, so that a buffer holding another name now is looked up afresh. Per thread, as callers
// may ask from any.
struct KeptEntity {
    const char *text;
    const Schema *schema;
    const EntityDef *entity;
};
// A text that falls on an occupied place replaces the entry there, so a clash costs another lookup
// and not a wrong answer.
thread_local KeptEntity kept_entities[64];

} // namespace

bool Instance::isa(const char *entity) const
{
    const Schema *s = type_->schema();
    // Drops the low three bits of the address and uses the next six as the place: 0x1008 goes to
    // place 1.
    KeptEntity &kept = kept_entities[(reinterpret_cast<uintptr_t>(entity) >> 3) & 63];
    if (kept.text == entity && kept.schema == s && std::strcmp(kept.entity->name, entity) == 0)
        return type_->isa(kept.entity);
    const EntityDef *e = s->entity(entity);
    // Unknown names are not kept, so each time they are looked up again, and kept.entity is not
    // null where text and schema match.
    if (e) kept = {entity, s, e};
    return type_->isa(e);
}

// The given name is lowered while comparing and the type's name is taken as it is. Both must end
// together, so "point" does not match "point_on_curve".
bool Instance::is_exactly(const char *name) const
{
    const char *t = type_->name();
    size_t k = 0;
    for (; name[k] && t[k]; ++k) {
        if (lower_ascii(name[k]) != t[k]) return false;
    }
    return !name[k] && !t[k];
}

// Gives the slot itself, not a copy, and finds derived slots too; null when the type has no such
// attribute.
Value *Instance::find(const char *attr) const
{
    int k = type_->find_slot(attr);
    return k < 0 ? nullptr : &attrs_[k];
}

Instance *Instance::ref(const char *attr) const
{
    const Value *v = find(attr);
    if (!v) return nullptr;
    Instance *r = v->as_ref();
    // A reference to a trashed instance reads as unset, even before empty_trash() removes it from
    // the value.
    return r && !(r->flags_ & (kTrashed | kDeleted)) ? r : nullptr;
}
double Instance::real(const char *attr, double dflt) const
{
    const Value *v = find(attr);
    return v ? v->as_real(dflt) : dflt;
}
int64_t Instance::integer(const char *attr, int64_t dflt) const
{
    const Value *v = find(attr);
    return v ? v->as_integer(dflt) : dflt;
}
char *Instance::string(const char *attr) const
{
    const Value *v = find(attr);
    return v ? v->as_string() : nullptr;
}
const char *Instance::enum_value(const char *attr) const
{
    const Value *v = find(attr);
    return v ? v->as_enum() : nullptr;
}
int Instance::logical(const char *attr) const
{
    const Value *v = find(attr);
    return v ? v->as_logical() : -1;
}
// The aggregate needs its owner writable, because growing takes memory from the owner's design and
// notes references under it. A missing attribute gives an aggregate without a value, whose append
// methods return false.
Aggregate Instance::aggregate(const char *attr) const
{
    return Aggregate(find(attr), const_cast<Instance *>(this));
}

// The writable slot of `attr`, or null when absent or derived.
static Value *writable(const Instance *i, const char *attr)
{
    int k = i->type()->find_slot(attr);
    // Every setter goes through this test, so a derived slot keeps the kind that new_instance()
    // gave it.
    if (k < 0 || i->type()->slots()[k].derived) return nullptr;
    return i->attribute_value((size_t)k);
}

// Stores a value made here (its buffers belong to nobody else).
static bool store(Instance *i, const char *attr, const Value &v)
{
    Value *s = writable(i, attr);
    if (!s) return false;
    *s = v;
    for_each_ref(v, [&](Instance *t) { impl_of(i)->note_reference(i, t); });
    return true;
}

bool Instance::set(const char *attr, const Value &v)
{
    // Tested before copying, so that a refused write leaves no unused copy in the arena.
    if (!writable(this, attr)) return false;
    return store(this, attr, deep_copy(impl_of(this)->arena, v));
}
bool Instance::set_ref(const char *attr, Instance *r)
{
    Value v{};
    // A null instance leaves the value empty, which has the same effect as unset().
    if (r) {
        v.kind = Kind::Ref;
        v.ref = r;
    }
    return store(this, attr, v);
}
bool Instance::set_real(const char *attr, double x)
{
    Value v{};
    v.kind = Kind::Real;
    v.r = x;
    return store(this, attr, v);
}
bool Instance::set_integer(const char *attr, int64_t x)
{
    Value v{};
    v.kind = Kind::Integer;
    v.i = x;
    return store(this, attr, v);
}
bool Instance::set_string(const char *attr, const char *text)
{
    if (!text) return unset(attr);
    Value *s = writable(this, attr);
    if (!s) return false;
    size_t n = std::strlen(text);
    // n stays unchanged here and so tells what the buffer can hold, not the length of the text:
    // after "abcdef" is replaced by "abc" it is still 6, and "abcde" fits again without new
    // memory. n + 1 bytes include the closing null.
    if (s->kind == Kind::String && s->n >= n) { // reuse the buffer
        std::memcpy(s->s, text, n + 1);
        return true;
    }
    *s = make_string(impl_of(this)->arena, text);
    return true;
}
bool Instance::set_enum(const char *attr, const char *name)
{
    if (!name) return unset(attr);
    Value v{};
    v.kind = Kind::Enum;
    v.e = intern_lower(name);
    return store(this, attr, v);
}
bool Instance::set_logical(const char *attr, int x)
{
    Value v{};
    v.kind = Kind::Logical;
    v.i = x == kTrue ? kTrue : x == kFalse ? kFalse : kUnknown;
    return store(this, attr, v);
}
// The value inside starts empty, and the caller fills it before storing.
static Typed *new_typed(Instance *i, const char *type_name)
{
    Typed *t = (Typed *)impl_of(i)->arena.alloc(sizeof(Typed));
    t->name = intern_lower(type_name);
    t->value = Value{};
    return t;
}
bool Instance::set_typed_real(const char *attr, const char *type_name, double x)
{
    if (!writable(this, attr) || !type_name) return false;
    Value v{};
    v.kind = Kind::Typed;
    v.typed = new_typed(this, type_name);
    v.typed->value.kind = Kind::Real;
    v.typed->value.r = x;
    return store(this, attr, v);
}
bool Instance::set_typed_integer(const char *attr, const char *type_name, int64_t x)
{
    if (!writable(this, attr) || !type_name) return false;
    Value v{};
    v.kind = Kind::Typed;
    v.typed = new_typed(this, type_name);
    v.typed->value.kind = Kind::Integer;
    v.typed->value.i = x;
    return store(this, attr, v);
}
bool Instance::set_typed_string(const char *attr, const char *type_name, const char *text)
{
    // Everything is tested first, so a refusal allocates nothing. Unlike set_string(), a null text
    // is refused and does not unset the attribute.
    if (!writable(this, attr) || !type_name || !text) return false;
    Value v{};
    v.kind = Kind::Typed;
    v.typed = new_typed(this, type_name);
    v.typed->value = make_string(impl_of(this)->arena, text);
    return store(this, attr, v);
}
// The slot becomes empty, while strings or lists it held remain in the arena. The reverse index is
// not told; users_of() sorts that out when asked.
bool Instance::unset(const char *attr)
{
    Value *s = writable(this, attr);
    if (!s) return false;
    *s = Value{};
    return true;
}
// Replaces whatever the attribute held by an empty list. The handle points at the slot itself, so
// what is appended through it shows in the instance at once.
Aggregate Instance::new_aggregate(const char *attr)
{
    Value v{};
    v.kind = Kind::List;
    if (!store(this, attr, v)) return Aggregate();
    return Aggregate(find(attr), this);
}

// The mark is the number of the current traversal, so it lapses by itself when the next one
// begins.
void Instance::mark() { mark_ = impl_of(this)->traversal; }
void Instance::unmark() { mark_ = 0; }
bool Instance::visited() const { return mark_ == impl_of(this)->traversal; }

} // namespace stepkit
