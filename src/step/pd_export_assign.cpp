// The assignments that the configuration-control schema asks of every part on export: creator,
// design owner and supplier, creation dates, security classifications with their officers and
// dates, approvals with their approvers and dates; and the security data of a component
// occurrence. People are made once per id in an export and reused for later roles.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>
#include <string>
#include <unordered_map>

#include "pd_export.h"
#include "stepkit/stepkit.h"

namespace {

// The persons of the current export by id text.
std::unordered_map<std::string, stepkit::Instance *> person_cache;

// Up to five items of an assignment; the ones that are none are left out.
struct item_set {
    // The size equals the number of parameters of items_of, so filling from there cannot run past
    // the end; entries from count on stay null.
    stepkit::Instance *items[5];
    int count;
};

// Packs the instances to the front in argument order, so a null in the middle leaves no gap:
// items_of(a, nullptr, c) gives a, c and count 2, and items_of(nullptr) gives count 0. Callers can
// therefore pass members of the product graph without testing them; the exporters below take count
// 0 as the sign to write nothing.
item_set items_of(stepkit::Instance *a, stepkit::Instance *b = nullptr,
                  stepkit::Instance *c = nullptr, stepkit::Instance *d = nullptr,
                  stepkit::Instance *e = nullptr)
{
    item_set s = {};
    for (stepkit::Instance *i : {a, b, c, d, e})
        if (i) s.items[s.count++] = i;
    return s;
}

// Creates the aggregate attribute on the owner and appends one reference for each item. The
// exporters test count before they get here, so no assignment is written with an empty set.
void set_items(stepkit::Instance *owner, const char *attr, const item_set &s)
{
    stepkit::Aggregate set = owner->new_aggregate(attr);
    for (int i = 0; i < s.count; ++i) set.append_ref(s.items[i]);
}

const char *k(const attribute_key *table, int count, const char *prefix, const char *suffix)
{
    return pd_key(table, count, prefix, suffix);
}

// A null id is looked up as the empty text, the same key under which
// export_person_and_organization stores it; the two must change together.
stepkit::Instance *find_cached_person(const char *id)
{
    auto at = person_cache.find(id ? id : "");
    return at == person_cache.end() ? nullptr : at->second;
}

// ---- People ----------------------------------------------------------------------------------

stepkit::Instance *export_person_and_organization(const attribute_key *table, int count,
                                                  const char *p)
{
    // The prefix p selects the role: "CREATOR" reads CREATOR_ID, CREATOR_LAST_NAME and so on. A
    // person already made for the id is reused as it stands, so the names given by the first role
    // with that id are the ones written, and later roles do not read their name keys.
    const char *id = k(table, count, p, "_ID");
    stepkit::Instance *person = find_cached_person(id);
    if (!person) {
        person = pd_create("person");
        if (person) {
            person->set_string("id", id);
            person->set_string("last_name", k(table, count, p, "_LAST_NAME"));
            person->set_string("first_name", k(table, count, p, "_FIRST_NAME"));
            person->new_aggregate("middle_names").append_string(k(table, count, p, "_INITIAL"));
            // Stored only once the person exists, so after a failed creation the next role with
            // this id tries again.
            person_cache[id ? id : ""] = person;
        }
    }
    const char *country = k(table, count, p, "_COUNTRY");
    const char *phone = k(table, count, p, "_PHONE");
    // A single blank counts as no value here. The address is left out only when both texts are
    // blank; a country with a blank phone still makes one. This runs for a reused person too,
    // since country and phone belong to the role's keys.
    if (person && !(strcmp(country, " ") == 0 && strcmp(phone, " ") == 0)) {
        if (stepkit::Instance *address = pd_create("personal_address")) {
            address->set_string("country", country);
            address->set_string("telephone_number", phone);
            address->new_aggregate("people").append_ref(person);
            address->set_string("description", " ");
        }
    }
    // Unlike the person, the organization is not cached: each call makes a new one, even when the
    // person's id is already known.
    stepkit::Instance *organization = pd_create("organization");
    if (organization) {
        organization->set_string("id", k(table, count, p, "_ORG_ID"));
        organization->set_string("name", k(table, count, p, "_COMPANY"));
        organization->set_string("description", " ");
    }
    // The pair needs both ends. A null result makes make_assignment write no assignment and makes
    // export_approval leave out the approver's link.
    if (!person || !organization) return nullptr;
    stepkit::Instance *po = pd_create("person_and_organization");
    if (po) {
        po->set_ref("the_person", person);
        po->set_ref("the_organization", organization);
    }
    return po;
}

// An assignment of the given type: the assigned instance, a new role of that name and the
// items; nothing when the assigned instance or the role is missing.
void make_assignment(const char *type, const char *assigned_attr, stepkit::Instance *assigned,
                     const char *role_type, const char *role_name, const item_set &items)
{
    stepkit::Instance *role = pd_create(role_type);
    if (role) role->set_string("name", role_name);
    if (!assigned || !role) return;
    if (stepkit::Instance *a = pd_create(type)) {
        a->set_ref(assigned_attr, assigned);
        a->set_ref("role", role);
        set_items(a, "items", items);
    }
}

void export_person_organization_assignment(const attribute_key *table, int count, const char *p,
                                           const char *role_name, const item_set &items)
{
    // Must come before the call below, because evaluating its arguments already creates the person
    // and the organization; tested later, they would stay in the design with no assignment using
    // them.
    if (!items.count) return;
    make_assignment("cc_design_person_and_organization_assignment",
                    "assigned_person_and_organization",
                    export_person_and_organization(table, count, p), "person_and_organization_role",
                    role_name, items);
}

// ---- Dates -----------------------------------------------------------------------------------

stepkit::Instance *export_date_and_time(const attribute_key *table, int count, const char *p)
{
    // The prefix is followed by the name of the component, so "CREATION_DATE" reads
    // CREATION_DATE_YEAR, CREATION_DATE_MONTH and, for the day, CREATION_DATE_DATE. atoi turns
    // blank or non-numeric text into 0.
    int year = atoi(k(table, count, p, "_YEAR"));
    int day = atoi(k(table, count, p, "_DATE"));
    int month = atoi(k(table, count, p, "_MONTH"));
    // A day or month that reads as 0 becomes 1, so a year of 2020 alone is written as 1 January
    // 2020. The year has no such default: it stays 0 and fails the range test below.
    if (day == 0) day = 1;
    if (month == 0) month = 1;
    stepkit::Instance *date = pd_create("calendar_date");
    if (date) {
        date->set_integer("year_component", year);
        date->set_integer("day_component", day);
        date->set_integer("month_component", month);
    }
    // The components are already written at this point. A value out of range, such as month 13,
    // clears the validity flag but does not stop the date from being made.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) clear_pdm_values_valid();

    int hour_offset = atoi(k(table, count, p, "_OFFSET_HOURS"));
    const char *direction = k(table, count, p, "_OFFSET_DIR");
    // Also the silent result for an unknown direction with a zero offset, where the sense makes no
    // difference. An offset of 5 with ".ahead." gives ahead, since case is ignored; 5 with a blank
    // direction is reported and written behind.
    const char *sense = "behind";
    if (strcasecmp(direction, ".AHEAD.") == 0) {
        sense = "ahead";
    } else if (strcasecmp(direction, ".BEHIND.") != 0 && hour_offset != 0) {
        // The schema asks for a sense: an offset whose direction is not told is reported and
        // written behind.
        char name[64];
        strcpy(name, p);
        strcat(name, "_OFFSET_DIR");
        pd_report_bad_value(name, direction);
    }
    // Made before the local time, which refers to it as its zone; without an offset no time is
    // made either.
    stepkit::Instance *offset = pd_create("coordinated_universal_time_offset");
    if (offset) {
        offset->set_integer("hour_offset", hour_offset);
        offset->set_integer("minute_offset", 0);
        offset->set_enum("sense", sense);
    }
    stepkit::Instance *time = nullptr;
    if (offset && (time = pd_create("local_time"))) {
        time->set_integer("hour_component", atoi(k(table, count, p, "_HOUR")));
        time->set_integer("minute_component", atoi(k(table, count, p, "_MINUTE")));
        time->set_real("second_component", 0.0);
        time->set_ref("zone", offset);
    }
    // Both halves are required. The null result makes the caller leave out the date assignment, or
    // the approval's date link.
    if (!date || !time) return nullptr;
    stepkit::Instance *dt = pd_create("date_and_time");
    if (dt) {
        dt->set_ref("date_component", date);
        dt->set_ref("time_component", time);
    }
    return dt;
}

void export_date_assignment(const attribute_key *table, int count, const char *p,
                            const char *role_name, const item_set &items)
{
    // The same early test as for persons: the date, offset and time are created while the
    // arguments below are evaluated.
    if (!items.count) return;
    make_assignment("cc_design_date_and_time_assignment", "assigned_date_and_time",
                    export_date_and_time(table, count, p), "date_time_role", role_name, items);
}

// ---- Approvals and security ------------------------------------------------------------------

const char *const kApprovalStatus[] = {"approved", "not_yet_approved", "disapproved", "withdrawn",
                                       nullptr};
// The null at the end of this list and of the one above stops the loop in checked, so new values
// go before it.
const char *const kSecurityLevels[] = {"unclassified", "classified", "proprietary", "confidential",
                                       "secret",       "top_secret", nullptr};

// A listed value passes, a blank becomes the default, any other value is reported and written.
const char *checked(const char *key_name, const char *value, const char *const *list,
                    const char *blank_default)
{
    // The comparison is exact, case included: "classified" passes, while "Classified" matches
    // nothing, is reported and is still written as given.
    for (const char *const *q = list; *q; ++q)
        if (strcmp(value, *q) == 0) return value;
    if (strcmp(value, " ") == 0) return blank_default;
    pd_report_bad_value(key_name, value);
    return value;
}

// The group "DES" reads DES_APPR_STATUS. The full key name is built here because checked also
// needs it for its message.
const char *export_approval_status(const attribute_key *table, int count, const char *g)
{
    std::string name = std::string(g) + "_APPR_STATUS";
    return checked(name.c_str(), lookup_attribute_key(name.c_str(), table, count), kApprovalStatus,
                   "not_yet_approved");
}

// The group "SEC2" reads SEC2_LEVEL. A blank level is written as confidential, not as
// unclassified, and gives no message.
const char *export_security_level(const attribute_key *table, int count, const char *g)
{
    std::string name = std::string(g) + "_LEVEL";
    return checked(name.c_str(), lookup_attribute_key(name.c_str(), table, count), kSecurityLevels,
                   "confidential");
}

// Writes one approval with its status, date, approver and link to the items. Its keys start with
// the group and "_APPR": for "DES" the approver's id is DES_APPR_ID, the level DES_APPR_VALUE and
// the year DES_APPR_DATE_YEAR. A missing date or approver drops only the link that needs it; the
// approval is still assigned to the items.
void export_approval(const attribute_key *table, int count, const char *g, const item_set &items)
{
    if (!items.count) return;
    std::string p = std::string(g) + "_APPR";
    stepkit::Instance *po = export_person_and_organization(table, count, p.c_str());
    const char *status_name = export_approval_status(table, count, g);
    stepkit::Instance *status = pd_create("approval_status");
    if (status) status->set_string("name", status_name);
    // The approval refers to its status, so it is not attempted without one.
    stepkit::Instance *approval = status ? pd_create("approval") : nullptr;
    if (approval) {
        approval->set_ref("status", status);
        approval->set_string("level", k(table, count, p.c_str(), "_VALUE"));
    }
    stepkit::Instance *dt = export_date_and_time(table, count, (p + "_DATE").c_str());
    if (dt && approval) {
        if (stepkit::Instance *adt = pd_create("approval_date_time")) {
            adt->set_ref("date_time", dt);
            adt->set_ref("dated_approval", approval);
        }
    }
    stepkit::Instance *role = pd_create("approval_role");
    if (role) role->set_string("role", "approver");
    // What follows refers to the approval, so there is nothing left to link without it.
    if (!approval) return;
    if (po && role) {
        if (stepkit::Instance *apo = pd_create("approval_person_organization")) {
            apo->set_ref("person_organization", po);
            apo->set_ref("authorized_approval", approval);
            apo->set_ref("role", role);
        }
    }
    if (stepkit::Instance *a = pd_create("cc_design_approval")) {
        a->set_ref("assigned_approval", approval);
        set_items(a, "items", items);
    }
}

// Returns the classification because it is itself the item of further assignments: its officer,
// date and approval. Null means there was nothing to classify or the instance could not be made;
// items_of drops that null, so the later steps write nothing. The result does not depend on
// whether the assignment to the items could be made.
stepkit::Instance *export_security_classification(const attribute_key *table, int count,
                                                  const char *g, const item_set &items)
{
    if (!items.count) return nullptr;
    stepkit::Instance *level = pd_create("security_classification_level");
    if (level) level->set_string("name", export_security_level(table, count, g));
    stepkit::Instance *c = pd_create("security_classification");
    if (!c) return nullptr;
    c->set_string("name", " ");
    c->set_string("purpose", " ");
    c->set_ref("security_level", level);
    if (stepkit::Instance *a = pd_create("cc_design_security_classification")) {
        a->set_ref("assigned_security_classification", c);
        set_items(a, "items", items);
    }
    return c;
}

} // namespace

// The cache points to instances of the design being exported, so it has to be emptied before
// another design is written; otherwise a repeated id would link new assignments to a person of the
// earlier design.
extern "C" void reset_person_cache(void) { person_cache.clear(); }
extern "C" void clear_person_cache(void) { person_cache.clear(); }

extern "C" void export_part_assignments(const attribute_key *table, int count,
                                        const pd_part_graph *g)
{
    // One assignment covers all the definitions and formations. The main definition and formation
    // must exist; the other three join when they were made.
    if (g->definition1 && g->formation1)
        export_person_organization_assignment(table, count, "CREATOR", "creator",
                                              items_of(g->definition1, g->definition2,
                                                       g->definition1a, g->formation1,
                                                       g->formation2));
    // No test of the product is needed: a null gives an empty set and nothing is written.
    export_person_organization_assignment(table, count, "DESIGN_OWNER", "design_owner",
                                          items_of(g->product));
    export_person_organization_assignment(table, count, "DESIGN_SUPP", "design_supplier",
                                          items_of(g->formation1, g->formation2));
    if (g->definition1) {
        // Each definition has its own date keys but the same role name; a definition that was not
        // made gives an empty set, and its date is skipped.
        export_date_assignment(table, count, "CREATION_DATE", "creation_date",
                               items_of(g->definition1));
        export_date_assignment(table, count, "CREATION2_DATE", "creation_date",
                               items_of(g->definition2));
        export_date_assignment(table, count, "CREATION1A_DATE", "creation_date",
                               items_of(g->definition1a));
    }
    // Made before the officers, dates and approvals below, which take the classifications as their
    // items.
    stepkit::Instance *sec =
        export_security_classification(table, count, "SEC", items_of(g->formation1));
    stepkit::Instance *sec2 =
        export_security_classification(table, count, "SEC2", items_of(g->formation2));
    if (sec) {
        // Both classifications read the same SEC_PERSON keys, so the second call finds the person
        // of the first in the cache.
        export_person_organization_assignment(table, count, "SEC_PERSON", "classification_officer",
                                              items_of(sec));
        export_person_organization_assignment(table, count, "SEC_PERSON", "classification_officer",
                                              items_of(sec2));
        export_date_assignment(table, count, "SEC_ASSIGN_DATE", "classification_date",
                               items_of(sec));
        export_date_assignment(table, count, "SEC_ASSIGN_DATE", "classification_date",
                               items_of(sec2));
    }
    export_approval(table, count, "DES", items_of(g->definition1));
    export_approval(table, count, "DES2", items_of(g->definition2));
    export_approval(table, count, "DES1A", items_of(g->definition1a));
    export_approval(table, count, "VER", items_of(g->formation1));
    export_approval(table, count, "VER2", items_of(g->formation2));
    // The approved item is the classification, not the formation. "SEC" serves as prefix twice:
    // SEC_LEVEL gave the classification its level, and SEC_APPR_STATUS gives this approval its
    // status.
    export_approval(table, count, "SEC", items_of(sec));
    export_approval(table, count, "SEC2", items_of(sec2));
}

// Classifies the occurrence itself under the same key names as a part, such as SEC_LEVEL and
// SEC_PERSON_ID, so the table passed in decides whose values are written. A null occurrence gives
// an empty set and ends the work at once.
extern "C" void export_component_product_data(const attribute_key *table, int count,
                                              stepkit::Instance *nauo)
{
    stepkit::Instance *sec = export_security_classification(table, count, "SEC", items_of(nauo));
    if (!sec) return;
    export_person_organization_assignment(table, count, "SEC_PERSON", "classification_officer",
                                          items_of(sec));
    export_date_assignment(table, count, "SEC_ASSIGN_DATE", "classification_date", items_of(sec));
    export_approval(table, count, "SEC", items_of(sec));
}
