// STEP instances: identity, type tests and casts, attributes by name, visit marks, reflection.
//
// An Instance lives in its design's arena and is never freed singly: it is trashed
// (Design::trash) and goes when the trash is emptied. Attribute names are the schema's
// (lower case). On a complex instance a name is looked up across all partial entities, the
// first match winning; "entity.attribute" picks one partial's attribute where two share a name
// (cartesian_transformation_operator's two `name`s).
//
//   Instance* pd = ...;
//   if (Instance* f = pd->ref("formation"))            // null when unset or not a reference
//     if (Instance* p = f->ref("of_product")) {
//       char* id = p->string("id");                    // mutable buffer, null when unset
//       ...
//     }
//   if (pd->isa("product_definition")) ...            // subtypes and complex partials count
//   Instance* pt = x->as("cartesian_point");          // null when x is of another type
#pragma once

#include <cstdint>

#include "stepkit/schema.h"
#include "stepkit/value.h"

namespace stepkit {

class Design;

class Instance {
public:
    // STEP id: the file's #id for instances read, the next free id for instances created.
    uint32_t id() const { return id_; }
    // Type name, lower case; complex instances: leaf types in byte order joined by "_and_";
    // generic instances (entity names the dictionary does not know): the name as read, lower case.
    const char *type_name() const { return type_->name(); }
    const TypeInfo *type() const { return type_; }
    Design *design() const { return design_; }
    bool is_complex() const { return type_->kind() == InstanceKind::Complex; }
    bool is_generic() const { return type_->kind() == InstanceKind::Generic; }
    bool trashed() const { return flags_ & kTrashed; }

    // Type tests. isa: this entity or a subtype, any partial of a complex instance included.
    // is_exactly: the type name equals `type_name` (a complex name for a complex instance).
    bool isa(const char *entity) const;
    bool isa(const EntityDef *e) const { return type_->isa(e); }
    bool is_exactly(const char *type_name) const;
    // Cast: this instance when it isa `entity`, else null.
    Instance *as(const char *entity) { return isa(entity) ? this : nullptr; }
    const Instance *as(const char *entity) const { return isa(entity) ? this : nullptr; }

    // Attributes by name. find() gives the value slot (null when the type has no such attribute);
    // derived slots hold Kind::Derived and reject setting.
    Value *find(const char *attr) const;
    bool has_attribute(const char *attr) const { return find(attr) != nullptr; }
    bool is_set(const char *attr) const
    {
        const Value *v = find(attr);
        return v && v->is_set();
    }
    Instance *ref(const char *attr) const;                  // null when unset or no ref
    double real(const char *attr, double dflt = 0.0) const; // Integer taken as Real
    int64_t integer(const char *attr, int64_t dflt = 0) const;
    char *string(const char *attr) const;           // mutable, null when unset
    const char *enum_value(const char *attr) const; // lower case, null when unset
    int logical(const char *attr) const;            // kFalse/kTrue/kUnknown, -1
    Aggregate aggregate(const char *attr) const;    // null handle when not a list

    // Setting; each returns false when the attribute does not exist or is derived.
    bool set_ref(const char *attr, Instance *v); // null unsets
    bool set_real(const char *attr, double v);
    bool set_integer(const char *attr, int64_t v);
    bool set_string(const char *attr, const char *text);                    // copies; null unsets
    bool set_enum(const char *attr, const char *name);                      // any case
    bool set_logical(const char *attr, int v);                              // kFalse/kTrue/kUnknown
    bool set_typed_real(const char *attr, const char *type_name, double v); // e.g. length_measure
    bool set_typed_integer(const char *attr, const char *type_name, int64_t v);
    bool set_typed_string(const char *attr, const char *type_name, const char *text);
    // A value made by the caller or taken from another attribute; its strings, lists and typed
    // values are copied, so no two attributes share a string buffer.
    bool set(const char *attr, const Value &v);
    bool unset(const char *attr);
    // Replaces the attribute by a new empty list (the old aggregate is dropped) and gives it.
    Aggregate new_aggregate(const char *attr);

    // Visit marks of the design's current traversal (Design::begin_traversal). Marking with no
    // traversal open uses the last one.
    void mark();
    void unmark();
    bool visited() const;

    // Reflection: every attribute position in Part 21 order (simple: supertypes first; complex:
    // partial entities in the byte order of their upper-case names, each with its own
    // attributes; generic: one list per partial, named after it).
    size_t attribute_count() const { return type_->slots().size(); }
    const Slot &attribute_info(size_t k) const { return type_->slots()[k]; }
    Value *attribute_value(size_t k) const { return &attrs_[k]; }
    Value *values() const { return attrs_; }

    // Implementation.
    enum : uint16_t { kTrashed = 1, kDeleted = 2 };
    const TypeInfo *type_;
    Value *attrs_;
    Design *design_;
    uint32_t id_;
    uint16_t mark_;
    uint16_t flags_;
};

} // namespace stepkit
