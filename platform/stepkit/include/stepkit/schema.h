// The schema dictionary of the STEP toolkit layer: entity types, attribute domains and the
// instance types (simple, complex, generic) that designs hold.
//
// Three schemas are compiled in (generated at build time from the EXPRESS files):
//   "config_control_design"  AP203, with the presentation, layer and validation-property
//                            entities of the extension schemas (styled_item, colour_rgb,
//                            presentation_layer_assignment, measure_representation_item, ...)
//   "automotive_design"      AP214
//   "header_section_schema"  the Part 21 header entities
// Every name is lower case. Dictionaries live for the whole process; pointers into them stay
// valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stepkit {

struct EntityDef;
class Schema;

// Domain categories, as numbered for generic walks: every primitive is 17 or less, entity,
// select and aggregate domains are 18 and above ("descend when above 17").
enum Category : int {
    kCatUnknown = 0,
    kCatInteger = 1,
    kCatReal = 2,
    kCatNumber = 3,
    kCatString = 4,
    kCatBoolean = 5,
    kCatLogical = 6,
    kCatBinary = 7,
    kCatEnumeration = 8,
    kCatEntity = 18,
    kCatSelect = 19,
    kCatAggregate = 20,
};

enum class TypeKind : uint8_t { Primitive, Defined, Enumeration, Select, Aggregate, Entity };
enum class AggKind : uint8_t { None, List, Set, Bag, Array };

// An attribute domain or a named type. Anonymous aggregate domains have an empty name.
struct TypeDef {
    const char *name = "";
    TypeKind kind = TypeKind::Primitive;
    Category prim = kCatUnknown;       // Primitive: its category
    const TypeDef *base = nullptr;     // Defined: underlying type; Aggregate: element type
    const EntityDef *entity = nullptr; // Entity: the entity (null when not in the dictionary)
    AggKind agg = AggKind::None;       // Aggregate: kind
    int32_t lower = 0, upper = -1;     // Aggregate bounds; upper -1 means '?'
    bool unique = false, optional_elements = false;
    std::vector<const char *> items; // Enumeration items or Select member names

    // The category of this domain, defined types followed to their underlying type.
    Category category() const;
    // For Enumeration (or a defined type over one): the item equal to `text` (any case, length
    // len), or null.
    const char *find_item(const char *text, size_t len) const;
};

struct AttrDef {
    const char *name;
    const TypeDef *domain;
    const EntityDef *owner; // the entity that declares it
    bool optional;
};

struct EntityDef {
    const char *name;
    uint32_t index; // in its schema
    bool abstract;
    const Schema *schema;
    std::vector<const EntityDef *> supers; // direct supertypes, as declared
    std::vector<const EntityDef *> subs;   // direct subtypes
    std::vector<AttrDef> attrs;            // explicit attributes declared here, in order
    // Inherited attributes that this entity redeclares as derived (written as '*').
    std::vector<const AttrDef *> derived;

    bool is_subtype_of(const EntityDef *other) const; // true for itself too
};

// One attribute position of an instance type (a Part 21 parameter position).
struct Slot {
    const AttrDef *def; // name, domain, declaring entity
    bool derived;       // redeclared as derived by some entity of the instance's type
};

// The entities of a complex instance type in the order of its Part 21 external mapping, with
// the slots that each one's own attributes occupy.
struct Segment {
    const EntityDef *entity; // null for a generic partial
    const char *name;        // partial entity name
    uint32_t first, count;
};

enum class InstanceKind : uint8_t { Simple, Complex, Generic };

// The type of an instance: one entity (Simple), a set of leaf entities (Complex), or a name the
// dictionary does not know (Generic). Type names are lower case; a complex type's name is its
// leaf entity names in byte order joined by "_and_".
class TypeInfo {
public:
    const char *name() const { return name_; }
    InstanceKind kind() const { return kind_; }
    const Schema *schema() const { return schema_; }
    uint32_t index() const { return index_; } // in its schema's type registry
    const std::vector<const EntityDef *> &leaves() const { return leaves_; }
    const std::vector<Slot> &slots() const { return slots_; }
    const std::vector<Segment> &segments() const { return segments_; }
    // True when this type is `e` or one of its subtypes (any partial of a complex type).
    bool isa(const EntityDef *e) const
    {
        return e && e->schema == schema_ && (closure_[e->index >> 6] >> (e->index & 63)) & 1;
    }
    // Slot index of attribute `attr` ("name" or "entity.name"), or -1.
    int find_slot(const char *attr) const;

private:
    friend class Schema;
    friend struct SchemaLoader;
    const char *name_ = "";
    InstanceKind kind_ = InstanceKind::Simple;
    const Schema *schema_ = nullptr;
    uint32_t index_ = 0;
    std::vector<const EntityDef *> leaves_;
    std::vector<uint64_t> closure_;
    std::vector<Slot> slots_;
    std::vector<Segment> segments_;
};

class Schema {
public:
    // The compiled-in dictionary of that name ("config_control_design", "automotive_design",
    // "header_section_schema"), or null.
    static const Schema *find(const char *name);

    const char *name() const { return name_; }
    const EntityDef *entity(const char *name) const; // any case; null when unknown
    const EntityDef *entity(const char *name, size_t len) const;
    const TypeDef *type(const char *name) const; // named types; null when unknown
    const std::vector<const EntityDef *> &entities() const { return entities_; }

    // The instance type of one entity.
    const TypeInfo *simple_type(const EntityDef *e) const;
    // The instance type made of these entities (supertypes among them are dropped; one leaf
    // gives the simple type). Null when empty.
    const TypeInfo *complex_type(std::vector<const EntityDef *> entities) const;
    // The instance type of a type name: an entity name, or leaf names joined by "_and_" in any
    // order. Null when the name does not split into known entities.
    const TypeInfo *type_named(const char *name) const;
    // The generic type for an entity name that is not in the dictionary (a complex one has its
    // partial names, in file order, in `partials`).
    const TypeInfo *generic_type(const char *name, const std::vector<const char *> &partials) const;
    // The instance types (index = TypeInfo::index()): every entity's simple type at the entity's
    // index, made when first asked for, then the other types in the order made.
    size_t type_count() const;
    const TypeInfo *type_at(size_t i) const;

    // Implementation: loads the dictionary tables.
    Schema();
    ~Schema();
    struct Impl;
    Impl *impl_ = nullptr;

private:
    const char *name_ = "";
    std::vector<const EntityDef *> entities_;
    friend struct SchemaLoader;
};

// Interns a text for the life of the process (used for type, enumeration and select names).
const char *intern(const char *text, size_t len);

} // namespace stepkit
