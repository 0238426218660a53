// Attribute values of STEP instances, and aggregate handles.
//
// A Value is 16 bytes held in its design's arena. Strings are per-instance buffers that the
// caller may edit in place (the writer takes their length with strlen, so cutting one short with
// a NUL is seen). Entity references point straight at the instance. A select value holds either
// a reference (entity member) or a Typed value (a defined-type member such as
// LENGTH_MEASURE(2.5) or PARAMETER_VALUE(0.)). Aggregates (LIST, SET, BAG, ARRAY, and lists of
// lists) are Values of kind List whose elements are Values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stepkit {

class Instance;
class Design;

enum class Kind : uint8_t {
    Unset,   // $  (also an unresolved or trashed reference after the read or an emptied trash)
    Derived, // *
    Integer,
    Real,
    String,
    Enum,    // .NAME. ; the name is lower case, interned
    Logical, // .T. .F. .U.
    Binary,  // "hex", kept as written
    Ref,     // #id, resolved
    Typed,   // TYPE_NAME(value)
    List,    // ( ... )
    RefId,   // reader-internal: #id not yet resolved
};

enum Logical : int { kFalse = 0, kTrue = 1, kUnknown = 2 };

struct Typed;

struct Value {
    Kind kind;
    uint8_t flags; // List: bit 0 set once grown (capacity is then the next power of two)
    uint16_t spare;
    uint32_t n; // String, Binary: buffer capacity; List: element count
    union {
        int64_t i;     // Integer, Logical
        double r;      // Real
        char *s;       // String, Binary
        const char *e; // Enum
        Instance *ref; // Ref
        uint64_t rid;  // RefId
        Value *elems;  // List
        Typed *typed;  // Typed
    };

    bool is_set() const { return kind != Kind::Unset && kind != Kind::Derived; }
    // Reading: each gives the value when it is of that kind (Real also takes an Integer), else
    // the default / null.
    Instance *as_ref() const { return kind == Kind::Ref ? ref : nullptr; }
    double as_real(double dflt = 0.0) const
    {
        return kind == Kind::Real ? r : kind == Kind::Integer ? (double)i : dflt;
    }
    int64_t as_integer(int64_t dflt = 0) const { return kind == Kind::Integer ? i : dflt; }
    char *as_string() const { return kind == Kind::String ? s : nullptr; }
    const char *as_enum() const { return kind == Kind::Enum ? e : nullptr; }
    // Logical and BOOLEAN: kFalse, kTrue, kUnknown; -1 when not a logical.
    int as_logical() const { return kind == Kind::Logical ? (int)i : -1; }
    const char *as_binary() const { return kind == Kind::Binary ? s : nullptr; }
    // Typed values: the type name (lower case) and the value inside; null otherwise.
    const char *typed_name() const;
    const Value *typed_value() const;
    // A select value's member: the typed name, or the referenced instance's type name; null for
    // other kinds.
    const char *select_member() const;
    // Lists.
    size_t size() const { return kind == Kind::List ? n : 0; }
    Value *at(size_t k) const { return kind == Kind::List && k < n ? &elems[k] : nullptr; }
};

struct Typed {
    const char *name; // lower case, interned
    Value value;
};

// A handle on an aggregate value (a List) of an instance in a design; cheap to copy. A null
// handle (no aggregate there) tests false and has size 0. Elements keep their order; appends
// and removals happen in place, so other handles on the same attribute see them.
class Aggregate {
public:
    Aggregate() = default;
    // `owner` is the instance whose attribute holds the aggregate.
    Aggregate(Value *v, Instance *owner)
        : v_(v && v->kind == Kind::List ? v : nullptr), owner_(owner)
    {}
    explicit operator bool() const { return v_ != nullptr; }

    size_t size() const { return v_ ? v_->n : 0; }
    Value *at(size_t k) const { return v_ && k < v_->n ? &v_->elems[k] : nullptr; }
    Instance *ref_at(size_t k) const
    {
        Value *x = at(k);
        return x ? x->as_ref() : nullptr;
    }
    double real_at(size_t k, double dflt = 0.0) const
    {
        Value *x = at(k);
        return x ? x->as_real(dflt) : dflt;
    }
    int64_t integer_at(size_t k, int64_t dflt = 0) const
    {
        Value *x = at(k);
        return x ? x->as_integer(dflt) : dflt;
    }
    char *string_at(size_t k) const
    {
        Value *x = at(k);
        return x ? x->as_string() : nullptr;
    }
    Aggregate list_at(size_t k) const { return Aggregate(at(k), owner_); } // list of list

    bool contains(const Instance *inst) const;
    int index_of(const Instance *inst) const; // -1 when absent

    // Appending; each returns false on a null handle.
    bool append_ref(Instance *inst);
    bool append_real(double v);
    bool append_integer(int64_t v);
    bool append_string(const char *text);
    bool append_enum(const char *name);
    bool append_logical(int v);
    bool append_typed_real(const char *type_name, double v);
    Aggregate append_list();     // a new empty nested list
    bool append(const Value &v); // strings, lists and typed values inside are copied

    bool remove_at(size_t k);          // false when out of range
    bool remove(const Instance *inst); // removes the first element referring to inst
    void clear();

    Value *value() const { return v_; }
    Instance *owner() const { return owner_; }

private:
    Value *grow();
    bool append_value(const Value &v); // v's buffers are new: stored as they are
    Value *v_ = nullptr;
    Instance *owner_ = nullptr;
};

} // namespace stepkit
