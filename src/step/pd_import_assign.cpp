// Assignments of people, dates, approvals and security classifications on import, as part
// attributes under title prefixes taken from their roles and from the kind of the assigned
// item. The walk of the product-data pass meets instances in file order, so an assignment may
// come before the instance that tells which part it belongs to: three target lists (keyed by a
// security classification, an approval or a person) keep the parts waiting to be served and the
// instances waiting for parts, and whichever side comes second does the writing.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pd_import.h"
#include "pd_lists.h"
#include "pl_links.h"
#include "ps_structure.h"
#include "stepkit/stepkit.h"

namespace {

using stepkit::Instance;

// One entry of a target list: the instance bound to it (the assignment, address or approval
// link that serves the targets, or none yet), its key and the targets (AttributeRecord: part,
// title prefix, taken, node). Targets before `served` are all taken; `seen` holds each target's
// part and prefix once.
struct target_entry {
    AttributeRecordList *list;
    ListItem *served;
    std::unordered_set<std::string> seen;
};

// A target list: its entries in the order they were made, by key.
struct target_list {
    std::vector<target_entry *> entries;
    std::unordered_map<const Instance *, std::vector<target_entry *>> by_key;
};

target_list classification_targets, approval_targets, person_targets;

// Prefixes made from role names, kept for the pass (targets refer to them).
std::unordered_set<std::string> prefix_texts;

const char *intern(const std::string &text) { return prefix_texts.insert(text).first->c_str(); }

void free_targets(target_list &l)
{
    for (target_entry *e : l.entries) {
        e->list->entries.free_items();
        free(e->list);
        delete e;
    }
    l.entries.clear();
    l.by_key.clear();
}

Instance *binder_of(const target_entry *e) { return e->list->object; }
void bind(target_entry *e, Instance *binder) { e->list->set_object(binder); }

target_entry *append_entry(target_list &l, Instance *binder, Instance *key)
{
    target_entry *e = new target_entry{AttributeRecordList::create(binder, key), nullptr, {}};
    l.entries.push_back(e);
    l.by_key[key].push_back(e);
    return e;
}

// Adds a target unless its part is 0 or the entry has one of that part and prefix.
void add_target(target_entry *e, int part, const char *prefix, WFI_ENTITY *node)
{
    if (part == 0 || !prefix) return;
    std::string seen_key = std::to_string(part) + '\x1f' + prefix;
    if (!e->seen.insert(seen_key).second) return;
    AttributeRecord *r = (AttributeRecord *)malloc(sizeof(AttributeRecord));
    r->init(part, prefix);
    r->value = (intptr_t)node;
    e->list->entries.append(r);
}

// A copy of an entry, unbound, with the same key and every target untaken.
target_entry *copy_entry(target_list &l, const target_entry *from)
{
    target_entry *e = append_entry(l, nullptr, from->list->second_object);
    for (ListItem *p = from->list->entries.head; p; p = p->next) {
        auto *r = static_cast<AttributeRecord *>(p);
        add_target(e, r->part_index, r->title, (WFI_ENTITY *)r->value);
    }
    return e;
}

// The entry of a key for a binder: one bound to it (2), else an unbound one (1), else for an
// address one bound to another address (2), else a copy of the last one bound elsewhere (1);
// 0 and none when the key has no entry. An entry given with 1 is bound to the binder.
int find_attribute_targets(Instance *binder, Instance *key, target_list &l, target_entry **out)
{
    *out = nullptr;
    auto at = l.by_key.find(key);
    if (at == l.by_key.end() || at->second.empty()) return 0;
    std::vector<target_entry *> &list = at->second;
    for (target_entry *e : list)
        if (binder_of(e) == binder) {
            *out = e;
            return 2;
        }
    for (target_entry *e : list)
        if (!binder_of(e)) {
            bind(e, binder);
            *out = e;
            return 1;
        }
    if (binder->isa("personal_address")) {
        *out = list.front();
        return 2;
    }
    *out = copy_entry(l, list.back());
    bind(*out, binder);
    return 1;
}

// The entry bound to binder for key, made (bound, empty) when the key has none; null then.
target_entry *entry_for(Instance *binder, Instance *key, target_list &l)
{
    target_entry *e = nullptr;
    if (find_attribute_targets(binder, key, l, &e) == 0) {
        append_entry(l, binder, key);
        return nullptr;
    }
    return e;
}

// Calls serve for every target of the entry not yet taken, with its part and node current.
template <typename F> void serve_targets(target_entry *e, F serve)
{
    if (!e) return;
    for (ListItem *p = e->served ? e->served->next : e->list->entries.head; p; p = p->next) {
        auto *r = static_cast<AttributeRecord *>(p);
        e->served = p;
        if (r->taken) continue;
        r->taken = 1;
        set_current_part(r->part_index, (WFI_ENTITY *)r->value);
        serve(r->title);
    }
}

// Adds the current part's target to every entry of the key (or to a new unbound one); calls
// rerun for each entry bound to something.
template <typename F>
void add_current_target(target_list &l, Instance *key, const char *prefix, F rerun)
{
    int part = get_current_part();
    WFI_ENTITY *node = get_current_part_node();
    auto at = l.by_key.find(key);
    if (at == l.by_key.end() || at->second.empty()) {
        add_target(append_entry(l, nullptr, key), part, prefix, node);
        return;
    }
    std::vector<target_entry *> entries = at->second; // reruns may add entries
    for (target_entry *e : entries) add_target(e, part, prefix, node);
    for (target_entry *e : entries)
        if (Instance *binder = binder_of(e)) rerun(binder);
}

// ---- Titles ------------------------------------------------------------------------------------

void put(const std::string &prefix, const char *suffix, const char *value)
{
    put_part_attribute(get_current_part(), (prefix + suffix).c_str(), value);
}

void put_integer(const std::string &prefix, const char *suffix, const Instance *i, const char *attr)
{
    if (!i || !i->is_set(attr)) return;
    char text[24];
    snprintf(text, sizeof text, "%lld", (long long)i->integer(attr));
    put(prefix, suffix, text);
}

std::string upper(const char *text)
{
    std::string s = text ? text : "";
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// The title prefix of a date role: the key table's names for the classification and creation
// dates, other roles by their name; none without a role.
const char *date_role_prefix(Instance *role)
{
    const char *name = role ? role->string("name") : nullptr;
    if (!name) return nullptr;
    if (!strcmp(name, "classification_date")) return "SEC_ASSIGN";
    if (!strcmp(name, "creation_date")) return "CREATION";
    return intern(upper(name));
}

// The title prefix of a person role: the key table's names for the officer and the supplier,
// other roles by their name; empty without a role.
const char *person_role_prefix(Instance *role)
{
    const char *name = role ? role->string("name") : nullptr;
    if (!name) return "";
    if (!strcmp(name, "classification_officer")) return "SEC_PERSON";
    if (!strcmp(name, "design_supplier")) return "DESIGN_SUPP";
    return intern(upper(name));
}

// The prefix of an approval by the approved item's kind and link variant; none when the table
// has none.
const char *approval_prefix(int kind, int variant)
{
    if (kind == PD_ITEM_DEFINITION)
        return variant == 2 ? "DES2_APPR" : variant == 1 ? "DES1A_APPR" : "DES_APPR";
    if (kind == PD_ITEM_FORMATION)
        return variant == 2 ? "VER2_APPR" : variant == 1 ? nullptr : "VER_APPR";
    if (kind == PD_ITEM_CLASSIFICATION)
        return variant == 2 ? "SEC2_APPR" : variant == 1 ? nullptr : "SEC_APPR";
    return nullptr;
}

// ---- Writers -----------------------------------------------------------------------------------

void import_date_and_time(Instance *dt, const std::string &p)
{
    if (!dt) return;
    Instance *date = dt->ref("date_component");
    if (date && date->isa("calendar_date")) {
        put_integer(p, "_DATE_YEAR", date, "year_component");
        put_integer(p, "_DATE_DATE", date, "day_component");
        put_integer(p, "_DATE_MONTH", date, "month_component");
    }
    Instance *time = dt->ref("time_component");
    if (!time) return;
    put_integer(p, "_DATE_HOUR", time, "hour_component");
    put_integer(p, "_DATE_MINUTE", time, "minute_component");
    Instance *zone = time->ref("zone");
    if (!zone) return;
    put_integer(p, "_DATE_OFFSET_HOURS", zone, "hour_offset");
    const char *sense = zone->enum_value("sense");
    if (sense)
        put(p, "_DATE_OFFSET_DIR",
            !strcmp(sense, "ahead")    ? ".ahead."
            : !strcmp(sense, "behind") ? ".behind."
                                       : "");
}

void import_address_for_targets(Instance *address);

void import_person(Instance *person, const char *p)
{
    if (!person) return;
    std::string prefix = p;
    put(prefix, "_ID", person->string("id"));
    put(prefix, "_LAST_NAME", person->string("last_name"));
    put(prefix, "_FIRST_NAME", person->string("first_name"));
    stepkit::Aggregate middle = person->aggregate("middle_names");
    std::string initials;
    for (size_t k = 0; k < middle.size(); ++k)
        if (const char *m = middle.string_at(k))
            initials += (initials.empty() ? "" : " ") + std::string(m);
    if (middle.size()) put(prefix, "_INITIAL", initials.c_str());
    add_current_target(person_targets, person, p, [](Instance *binder) {
        if (binder->isa("personal_address")) import_address_for_targets(binder);
    });
}

void import_organization(Instance *organization, const char *p)
{
    if (!organization) return;
    put(p, "_COMPANY", organization->string("name"));
    put(p, "_ORG_ID", organization->string("id"));
}

void import_person_and_organization(Instance *po, const char *p)
{
    if (!po) return;
    if (po->isa("person_and_organization")) {
        import_person(po->ref("the_person"), p);
        import_organization(po->ref("the_organization"), p);
    } else if (po->isa("person")) {
        import_person(po, p);
    } else if (po->isa("organization")) {
        import_organization(po, p);
    }
}

void import_address_for_targets(Instance *address)
{
    stepkit::Aggregate people = address->aggregate("people");
    for (size_t k = 0; k < people.size(); ++k) {
        Instance *person = people.ref_at(k);
        if (!person) continue;
        serve_targets(entry_for(address, person, person_targets), [&](const char *prefix) {
            put(prefix, "_COUNTRY", address->string("country"));
            put(prefix, "_PHONE", address->string("telephone_number"));
        });
    }
}

void import_approval_date_for_targets(Instance *adt);
void import_approval_person_for_targets(Instance *apo);

// The approval's level and status under P the first time it is met, and the current part as
// a target of its date and approver.
void import_approval(Instance *approval, const char *p)
{
    if (!approval || !p) return;
    bool fresh = !approval->visited();
    if (fresh) {
        put(p, "_VALUE", approval->string("level"));
        Instance *status = approval->ref("status");
        put(p, "_STATUS", status ? status->string("name") : nullptr);
        approval->mark();
    } else {
        set_current_part(0, nullptr);
    }
    add_current_target(approval_targets, approval, p, [](Instance *binder) {
        if (binder->isa("approval_date_time")) import_approval_date_for_targets(binder);
        if (binder->isa("approval_person_organization")) import_approval_person_for_targets(binder);
    });
}

void import_approval_date_for_targets(Instance *adt)
{
    Instance *dt = adt->ref("date_time");
    serve_targets(entry_for(adt, adt->ref("dated_approval"), approval_targets),
                  [&](const char *prefix) { import_date_and_time(dt, prefix); });
}

void import_approval_person_for_targets(Instance *apo)
{
    Instance *po = apo->ref("person_organization");
    serve_targets(entry_for(apo, apo->ref("authorized_approval"), approval_targets),
                  [&](const char *prefix) { import_person_and_organization(po, prefix); });
}

// Calls write for each classified formation of the classification's assignments that has a
// product link, with the link's variant; the current part and node stay as they are.
template <typename F> void each_classified_formation(Instance *classification, F write)
{
    for (Instance *a : classification->design()->users_of(classification)) {
        if (!a->isa("cc_design_security_classification") ||
            a->ref("assigned_security_classification") != classification)
            continue;
        stepkit::Aggregate items = a->aggregate("items");
        for (size_t k = 0; k < items.size(); ++k) {
            Instance *formation = nullptr;
            if (classify_classified_formation(items.ref_at(k), &formation) != PD_ITEM_FORMATION)
                continue;
            int variant = 0;
            if (find_product_link(1, LINK_ROLE_FORMATION, formation, &variant)) write(variant);
        }
    }
}

// Serves the classification's targets bound to binder: write(variant) for each classified
// formation with a link, the target's part and node current; a component occurrence's target
// is written as variant 0, its classification being its own.
template <typename F>
void serve_classified_parts(Instance *binder, Instance *classification, F write)
{
    serve_targets(entry_for(binder, classification, classification_targets), [&](const char *) {
        if (get_current_part() == -1) {
            write(0);
            return;
        }
        int part = get_current_part();
        WFI_ENTITY *node = get_current_part_node();
        each_classified_formation(classification, [&](int variant) {
            set_current_part(part, node);
            write(variant);
        });
    });
}

void rerun_assignment(Instance *a);

} // namespace

// ---- Lists -------------------------------------------------------------------------------------

extern "C" void release_pdm_import_lists(void)
{
    free_targets(classification_targets);
    free_targets(approval_targets);
    free_targets(person_targets);
    prefix_texts.clear();
}

extern "C" void init_pdm_import_lists(void)
{
    release_pdm_import_lists();
    reset_part_attribute_index();
    set_current_part(0, nullptr);
}

// ---- Mappers -----------------------------------------------------------------------------------

extern "C" int import_personal_address(Instance *instance, double *, WFI_ENTITY **)
{
    import_address_for_targets(instance);
    instance->mark();
    return 0;
}

extern "C" int import_approval_date_time(Instance *instance, double *, WFI_ENTITY **)
{
    import_approval_date_for_targets(instance);
    instance->mark();
    return 0;
}

extern "C" int import_approval_person_organization(Instance *instance, double *, WFI_ENTITY **)
{
    import_approval_person_for_targets(instance);
    instance->mark();
    return 0;
}

extern "C" int import_person_organization_assignment(Instance *instance, double *, WFI_ENTITY **)
{
    const char *r = person_role_prefix(instance->ref("role"));
    Instance *po = instance->ref("assigned_person_and_organization");
    bool fresh = !instance->visited();
    stepkit::Aggregate items = instance->aggregate("items");
    for (size_t k = 0; k < items.size(); ++k) {
        Instance *member = nullptr;
        int kind = classify_person_organization_item(items.ref_at(k), &member);
        if (kind == PD_ITEM_CLASSIFICATION) {
            serve_targets(entry_for(instance, member, classification_targets),
                          [&](const char *prefix) { import_person_and_organization(po, prefix); });
        } else if (kind != PD_ITEM_OTHER && fresh) {
            int variant = 0;
            if (select_item_part(kind, member, &variant) != 0)
                import_person_and_organization(po, r);
        }
    }
    instance->mark();
    return 0;
}

extern "C" int import_date_time_assignment(Instance *instance, double *, WFI_ENTITY **)
{
    const char *r = date_role_prefix(instance->ref("role"));
    Instance *dt = instance->ref("assigned_date_and_time");
    bool fresh = !instance->visited();
    stepkit::Aggregate items = instance->aggregate("items");
    for (size_t k = 0; k < items.size(); ++k) {
        Instance *member = nullptr;
        int kind = classify_date_time_item(items.ref_at(k), &member);
        if (kind == PD_ITEM_CLASSIFICATION) {
            serve_classified_parts(instance, member, [&](int variant) {
                if (r && variant == 0) import_date_and_time(dt, r);
            });
        } else if (kind != PD_ITEM_OTHER && fresh) {
            int variant = 0;
            if (select_item_part(kind, member, &variant) == 0) continue;
            if (variant == 2)
                import_date_and_time(dt, "CREATION2");
            else if (variant == 1)
                import_date_and_time(dt, "CREATION1A");
            else if (r)
                import_date_and_time(dt, r);
        }
    }
    instance->mark();
    return 0;
}

extern "C" int import_approval_assignment(Instance *instance, double *, WFI_ENTITY **)
{
    Instance *approval = instance->ref("assigned_approval");
    bool fresh = !instance->visited();
    stepkit::Aggregate items = instance->aggregate("items");
    for (size_t k = 0; k < items.size(); ++k) {
        Instance *member = nullptr;
        int kind = classify_approved_item(items.ref_at(k), &member);
        if (!fresh && kind != PD_ITEM_CLASSIFICATION) continue;
        int variant = 0;
        if (select_item_part(kind, member, &variant) != 0) {
            import_approval(approval, approval_prefix(kind, variant));
        } else if (kind == PD_ITEM_CLASSIFICATION) {
            serve_classified_parts(instance, member, [&](int variant) {
                import_approval(approval, approval_prefix(PD_ITEM_CLASSIFICATION, variant));
            });
        }
    }
    instance->mark();
    return 0;
}

extern "C" int import_security_assignment(Instance *instance, double *, WFI_ENTITY **)
{
    Instance *classification = instance->ref("assigned_security_classification");
    Instance *level = classification ? classification->ref("security_level") : nullptr;
    stepkit::Aggregate items = instance->aggregate("items");
    for (size_t k = 0; classification && k < items.size(); ++k) {
        Instance *member = nullptr;
        int kind = classify_classified_item(items.ref_at(k), &member);
        int variant = 0;
        if (select_item_part(kind, member, &variant) == 0) continue;
        // The level of the item's classification: a formation's by its variant, a component
        // occurrence's as its own.
        if (kind == PD_ITEM_USAGE || variant == 0)
            import_security_level(level);
        else if (variant == 2)
            import_security2_level(level);
        add_current_target(classification_targets, classification, "SEC_PERSON", rerun_assignment);
    }
    instance->mark();
    return 0;
}

namespace {

void rerun_assignment(Instance *a)
{
    double *context = nullptr;
    if (a->isa("cc_design_person_and_organization_assignment"))
        import_person_organization_assignment(a, context, nullptr);
    else if (a->isa("cc_design_approval"))
        import_approval_assignment(a, context, nullptr);
    else if (a->isa("cc_design_date_and_time_assignment"))
        import_date_time_assignment(a, context, nullptr);
}

} // namespace
