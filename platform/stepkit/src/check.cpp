// The schema check of a design: every instance's attributes against their domains in the
// dictionary. It reports what a reader that holds files to the schema would refuse: mandatory
// attributes left unset, values of another kind, references to entities of another type, select
// values that are no member, enumeration items the type lacks, aggregates outside their bounds,
// and entities the dictionary does not know.
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"

namespace stepkit {

namespace {

// False for null as well as for a trashed or deleted instance, so callers can pass a reference
// without testing it first.
bool live(const Instance *i)
{
    return i && !(i->flags_ & (Instance::kTrashed | Instance::kDeleted));
}

// Unset, a '$' or a reference the trash has taken.
bool is_missing(const Value &v)
{
    // An id the reader never resolved counts as missing too. Derived does not, so Design::check
    // has to test for it separately.
    return v.kind == Kind::Unset || v.kind == Kind::RefId || (v.kind == Kind::Ref && !live(v.ref));
}

// Gives null for null. A defined type with no base is returned as it is, and Checker::check then
// accepts any value for it.
const TypeDef *underlying(const TypeDef *t)
{
    while (t && t->kind == TypeKind::Defined && t->base) t = t->base;
    return t;
}

const char *kind_name(Kind k)
{
    switch (k) {
        case Kind::Integer: return "an integer";
        case Kind::Real: return "a real";
        case Kind::String: return "a string";
        case Kind::Enum: return "an enumeration item";
        case Kind::Logical: return "a logical";
        case Kind::Binary: return "a binary";
        case Kind::Ref: return "a reference";
        case Kind::Typed: return "a typed value";
        case Kind::List: return "a list";
        case Kind::Derived: return "'*'";
        default: return "no value";
    }
}

// Tests one value against one domain by recursion: selects and aggregates call check() again for
// what they hold, and each level puts its own prefix before the reason that comes back.
class Checker {
public:
    explicit Checker(const Schema *schema) : schema_(schema) {}

    // Empty when the value lies in the domain, else why not.
    std::string check(const Value &v, const TypeDef *domain)
    {
        // The switch runs on the resolved type, while `domain` is kept so that messages can give
        // the declared name.
        const TypeDef *t = underlying(domain);
        if (!t) return "";
        switch (t->kind) {
            case TypeKind::Primitive: return primitive(v, t->prim);
            case TypeKind::Enumeration:
                if (v.kind == Kind::Enum && t->find_item(v.e, std::strlen(v.e))) return "";
                return v.kind == Kind::Enum
                           ? std::string(".") + v.e + ". is no item of " + name_of(domain)
                           : std::string(kind_name(v.kind)) + " where " + name_of(domain) +
                                 " is expected";
            case TypeKind::Entity:
                if (v.kind != Kind::Ref)
                    return std::string(kind_name(v.kind)) + " where an entity is expected";
                // An entity domain whose entity is not in the dictionary has a null `entity`; any
                // reference passes then. Otherwise subtypes and partials of a complex instance
                // count as matches.
                if (t->entity && !v.ref->isa(t->entity))
                    return "#" + std::to_string(v.ref->id()) + " is a " + v.ref->type_name() +
                           ", not a " + t->entity->name;
                return "";
            case TypeKind::Select: return select(v, t, domain);
            case TypeKind::Aggregate: return aggregate(v, t);
            default: return "";
        }
    }

private:
    static std::string name_of(const TypeDef *t)
    {
        return t->name && t->name[0] ? t->name : "the select";
    }

    static std::string primitive(const Value &v, Category c)
    {
        // Stays true for categories without a case below, so those accept every kind of value.
        bool ok = true;
        switch (c) {
            case kCatInteger: ok = v.kind == Kind::Integer; break;
            case kCatReal:
            // An integer is accepted for a real, in line with Value::as_real, but a real is not
            // accepted for an integer.
            case kCatNumber: ok = v.kind == Kind::Real || v.kind == Kind::Integer; break;
            case kCatString: ok = v.kind == Kind::String; break;
            // A boolean is stored as a Logical, so only the value tells them apart: kUnknown is
            // refused here and accepted for kCatLogical.
            case kCatBoolean: ok = v.kind == Kind::Logical && v.i != kUnknown; break;
            case kCatLogical: ok = v.kind == Kind::Logical; break;
            case kCatBinary: ok = v.kind == Kind::Binary; break;
            default: break;
        }
        if (ok) return "";
        // Indexed by Category, so the order must follow the numbers from kCatUnknown (0) to
        // kCatBinary (7).
        static const char *const names[] = {"a value",  "an integer", "a real",    "a number",
                                            "a string", "a boolean",  "a logical", "a binary"};
        return std::string(kind_name(v.kind)) + " where " +
               (c >= 0 && c <= kCatBinary ? names[c] : "a value") + " is expected";
    }

    // A reference is selected when its entity is a member (through nested selects); a typed value
    // when its type is a member and its value lies in that type.
    std::string select(const Value &v, const TypeDef *t, const TypeDef *domain)
    {
        if (v.kind == Kind::Ref && selects_entity(t, v.ref)) return "";
        if (v.kind == Kind::Typed) {
            if (const TypeDef *member = member_type(t, v.typed->name)) {
                // Once the type name is a member, the value inside decides. If length_measure is a
                // real, a string in it gives "length_measure: a string where a real is expected".
                std::string why = check(v.typed->value, member);
                return why.empty() ? "" : std::string(v.typed->name) + ": " + why;
            }
        }
        // Bare values end up here as well: a plain real is refused even if some member is defined
        // over a real, because a select needs a reference or a typed value.
        std::string what = v.kind == Kind::Ref
                               ? "#" + std::to_string(v.ref->id()) + " (" + v.ref->type_name() + ")"
                           : v.kind == Kind::Typed ? std::string(v.typed->name)
                                                   : std::string(kind_name(v.kind));
        return what + " is no member of " + name_of(domain);
    }

    bool selects_entity(const TypeDef *select, const Instance *ref, int depth = 0)
    {
        for (const char *member : select->items) {
            // Select items are only names, so each is tried as an entity first and then as a named
            // type that may lead to a nested select.
            if (const EntityDef *e = schema_->entity(member))
                if (ref->isa(e)) return true;
            const TypeDef *t = underlying(schema_->type(member));
            // The depth limit ends the recursion if selects contain one another in a circle.
            if (depth < 16 && t && t->kind == TypeKind::Select && selects_entity(t, ref, depth + 1))
                return true;
        }
        return false;
    }

    // The defined type of that name among the members (through nested selects), or null.
    const TypeDef *member_type(const TypeDef *select, const char *name, int depth = 0)
    {
        for (const char *member : select->items) {
            // A matching name ends the search, even when the dictionary has no type for it; the
            // null result then makes select() report no member.
            if (std::strcmp(member, name) == 0) return schema_->type(member);
            const TypeDef *t = underlying(schema_->type(member));
            if (depth < 16 && t && t->kind == TypeKind::Select)
                if (const TypeDef *found = member_type(t, name, depth + 1)) return found;
        }
        return nullptr;
    }

    std::string aggregate(const Value &v, const TypeDef *t)
    {
        if (v.kind != Kind::List)
            return std::string(kind_name(v.kind)) + " where a list is expected";
        // Counts the elements that will be written, not the stored ones; both the positions in
        // messages and the bounds test use it. For a live reference, a trashed one and an unset
        // value, the unset one is reported as element 2.
        int64_t n = 0;
        for (uint32_t k = 0; k < v.n; ++k) {
            const Value &e = v.elems[k];
            if (e.kind == Kind::Ref && !live(e.ref)) continue; // the writer leaves it out
            ++n;
            if (is_missing(e)) {
                if (!t->optional_elements) return "element " + std::to_string(n) + " is not set";
                // An unset element that is allowed has already been counted, so it still fills a
                // place towards the bounds.
                continue;
            }
            std::string why = check(e, t->base);
            if (!why.empty()) return "element " + std::to_string(n) + ": " + why;
        }
        // Tested last, so a bad element is reported before a wrong count. With bounds [2:3], three
        // references of which two are trashed leave n = 1 and fail. An upper bound of -1 sets no
        // limit.
        if (n < t->lower || (t->upper >= 0 && n > t->upper)) {
            std::string bounds = "[" + std::to_string(t->lower) + ":" +
                                 (t->upper < 0 ? "?" : std::to_string(t->upper)) + "]";
            return std::to_string(n) + " elements outside the bounds " + bounds;
        }
        return "";
    }

    // Must be the dictionary that the instances' types come from, since TypeInfo::isa is false for
    // an entity of another schema.
    const Schema *schema_;
};

} // namespace

// Reports at most one problem per attribute, the first one found, but goes on through the other
// attributes and instances. An empty result means nothing was found.
std::vector<CheckProblem> Design::check() const
{
    std::vector<CheckProblem> problems;
    Checker checker(impl_->schema);
    for (const Instance *i : impl_->all) {
        if (!live(i)) continue;
        // With no entity in the dictionary to compare with, the instance gets a single report and
        // its attributes are passed over.
        if (i->is_generic()) {
            problems.push_back(
                {i->id(), std::string("entity ") + i->type_name() + " is not in the schema"});
            continue;
        }
        for (size_t k = 0; k < i->attribute_count(); ++k) {
            const Slot &slot = i->attribute_info(k);
            const Value &v = *i->attribute_value(k);
            const char *attr = slot.def->name;
            // Must come before the '*' test: a derived slot may hold '*', and whatever it holds is
            // not checked.
            if (slot.derived) continue;
            if (v.kind == Kind::Derived) {
                problems.push_back({i->id(), std::string(attr) + " holds '*' but is not derived"});
            } else if (is_missing(v)) {
                if (!slot.def->optional)
                    problems.push_back({i->id(), std::string(attr) + " is not set"});
            } else {
                // Missing values were dealt with above, so a reference passed from here points to
                // a live instance, which check() relies on when it reads v.ref.
                std::string why = checker.check(v, slot.def->domain);
                if (!why.empty()) problems.push_back({i->id(), std::string(attr) + ": " + why});
            }
        }
    }
    return problems;
}

} // namespace stepkit
