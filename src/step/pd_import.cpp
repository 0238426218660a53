// Product data of an import into part attributes: the attribute writer (the first value of a
// title wins on a part; a component record collects every value under "O_" titles), the part an
// item belongs to through its product link, the classifiers of select members, and the pass-2
// mappers of products, formations, definitions, shapes and product categories.
#include "pd_import.h"

#include <string.h>

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pl_links.h"
#include "ps_structure.h"
#include "stepkit/stepkit.h"
#include "wfi_records.h"
#include "wfi_types.h"

namespace {

// The titles a part's attribute records carry, kept while only this writer adds records to the
// part; looked at again when the part's record count says another writer added some.
struct part_titles {
    // Compared with the store's pointer on each use, so an index that now stands for another part
    // does not keep the old titles.
    WFI_PART *part;
    int entity_count;
    std::unordered_set<std::string> titles;
};
// Keyed by part index and kept across calls until reset_part_attribute_index empties it.
std::unordered_map<int, part_titles> title_index;

// Returns a pointer into the same text, not a copy, so it lives only as long as the title. Titles
// are compared and stored in this form: "  PRDCT_ID" and "PRDCT_ID" are one title.
const char *skip_blanks(const char *title)
{
    while (*title == ' ') ++title;
    return title;
}

// Returns the part's titles, read again from its records when the part pointer or the record count
// differs from the last look. The reference stays good while other parts are added, since an
// unordered_map does not move its elements.
part_titles &titles_of(int part)
{
    WFI_PART *p = nullptr;
    int count = 0;
    wfi106(part, &p);
    wfi110(part, &count);
    part_titles &t = title_index[part];
    // A new entry has a null part and count 0, so an existing part fails this test on first use
    // and is scanned. If no part was found, the entry returns with its null part, which
    // put_part_attribute tests for.
    if (t.part == p && t.entity_count == count) return t;
    t.part = p;
    t.entity_count = count;
    t.titles.clear();
    WFI_ENTITY *e = nullptr;
    for (int s = wfi135(part, WFI_TYPE_PART_ATTRIBUTES, &e); s == 0 && e;
         s = wfi136(part, WFI_TYPE_PART_ATTRIBUTES, &e)) {
        // Only the first element is read, which covers this writer's records, since
        // add_part_attribute_record puts a single title in each.
        WFI_TEXT_ATTRIBUTE *a = nullptr;
        if (wfi_element<234>(e, 1, &a) == 0 && a && a->title) t.titles.insert(a->title);
    }
    return t;
}

// One more {title, value} element on the entity, both texts copied into the store.
int add_attribute_element(WFI_ENTITY *e, const char *title, const char *value)
{
    int n = 0;
    WFI_TEXT_ATTRIBUTE *a = nullptr;
    // Adds the element, then takes the last one by the new count: with two elements before, wfi305
    // gives 3 and element 3 is filled. The first status other than 0 ends the work and is
    // returned.
    if (int s = wfi300(e, WFI_DESC(234), 1)) return s;
    if (int s = wfi305(e, WFI_DESC(234), &n)) return s;
    if (int s = wfi_element<234>(e, n, &a)) return s;
    if (int s = wfi901(title, &a->title)) return s;
    return wfi901(value, &a->value);
}

// Appends to the component's one record, so "SEC_LEVEL" becomes a further element titled
// "O_SEC_LEVEL". Blanks are skipped before the prefix goes on, or they would end up inside the
// title.
void add_component_attribute(WFI_ENTITY *record, const char *title, const char *value)
{
    if (!record) return;
    std::string prefixed = std::string("O_") + skip_blanks(title);
    add_attribute_element(record, prefixed.c_str(), value);
}

// Makes a new record for each title. It is attached to the part only after its element is filled,
// so the part does not get a half-made record.
void add_part_attribute_record(int part, const char *title, const char *value)
{
    WFI_ENTITY *e = nullptr;
    if (wfi200(WFI_TYPE_PART_ATTRIBUTES, &e) != 0 || !e) return;
    if (add_attribute_element(e, skip_blanks(title), value) != 0) return;
    wfi115(part, e);
}

// Writes on the current part.
void put(const char *title, const char *value)
{
    put_part_attribute(get_current_part(), title, value);
}

// Accepts a null instance, so callers can pass the result of a reference without testing it; a
// null text is dropped further on by put_part_attribute.
void put_string(const char *title, stepkit::Instance *i, const char *attr)
{
    if (i) put(title, i->string(attr));
}

bool is_none_text(const char *text)
{
    return text && (!strcmp(text, "none") || !strcmp(text, "NONE") || !strcmp(text, "None"));
}

// The standard names of a part's first category.
bool is_standard_category(const char *name)
{
    static const char *const kNames[] = {"detail", "assembly", "inseparable_assembly",
                                         "customer_furnished_equipment"};
    for (const char *n : kNames)
        if (name && strcmp(name, n) == 0) return true;
    return false;
}

// The categories of the products listed by a category: the first one with a standard name
// gives PRPC, the first other one PRPC2; the parts met are collected.
void import_product_categories(stepkit::Instance *category, std::vector<int> &parts)
{
    stepkit::Aggregate products = category->aggregate("products");
    stepkit::Design *d = category->design();
    for (size_t k = 0; k < products.size(); ++k) {
        stepkit::Instance *product = products.ref_at(k);
        if (!product) continue;
        int variant = 0;
        // Also makes the product's part the current one, which the put_string calls below write
        // on.
        int part = select_item_part(LINK_ROLE_PRODUCT, product, &variant);
        if (part == 0) continue;
        std::vector<stepkit::Instance *> listing;
        // The category passed in is only the way to the products. Each product's choice is made
        // among all the categories that list it, so the result does not hang on which of them is
        // mapped first.
        for (stepkit::Instance *c : d->users_of(product))
            if (c->is_exactly("product_related_product_category") &&
                c->aggregate("products").contains(product))
                listing.push_back(c);
        stepkit::Instance *first = nullptr, *second = nullptr;
        for (stepkit::Instance *c : listing)
            if (!first && is_standard_category(c->string("name"))) first = c;
        // Takes the first category other than the one chosen above, whatever its name. With "tool"
        // and "detail" listed in that order, first is "detail" and second is "tool"; with "detail"
        // and "assembly", second is "assembly". With no standard name, first stays null and second
        // is the first one listed.
        for (stepkit::Instance *c : listing)
            if (!second && c != first) second = c;
        if (first) {
            put_string("PRPC_NAME", first, "name");
            put_string("PRPC_DESCRIPTION", first, "description");
        }
        if (second) {
            put_string("PRPC2_NAME", second, "name");
            put_string("PRPC2_DESCRIPTION", second, "description");
        }
        // A part can be collected more than once; writing it again changes nothing, because the
        // first value of a title wins.
        parts.push_back(part);
    }
}

} // namespace

extern "C" void reset_part_attribute_index(void) { title_index.clear(); }

extern "C" void put_part_attribute(int part, const char *title, const char *value)
{
    // Part 0 stands for no part. A null value is dropped without noting the title, so a later
    // value for the same title can still be written.
    if (!title || !value || part == 0) return;
    // Part -1 stands for the current component occurrence. Titles are not checked there: two
    // writes of SEC_LEVEL leave two O_SEC_LEVEL elements.
    if (part == -1) {
        add_component_attribute(get_current_part_node(), title, value);
        return;
    }
    const char *t = skip_blanks(title);
    part_titles &index = titles_of(part);
    if (index.part == nullptr || index.titles.count(t)) return;
    add_part_attribute_record(part, t, value);
    index.titles.insert(t);
    // The record just added raised the part's count. Reading it again keeps the index current;
    // otherwise the next call would take the record for another writer's and scan the whole part
    // again.
    wfi110(part, &index.entity_count);
}

// Finds the owner of an item and makes it current, so later writes need no part argument. Returns
// the part index, -1 for a component occurrence or 0 when no owner is found. The current part is
// set in each case, so a failed search cannot leave values going to the part of an earlier item.
extern "C" int select_item_part(int kind, stepkit::Instance *item, int *variant)
{
    if (variant) *variant = 0;
    if (kind == PD_ITEM_USAGE) {
        AssemblyUsageEntry *entry = find_nauo_entry(item);
        if (entry && entry->instance_record) {
            set_current_part(-1, entry->instance_record);
            return -1;
        }
        set_current_part(0, nullptr);
        return 0;
    }
    int part = 0;
    // Only the link roles in this range have a product link; another kind leaves part at 0.
    if (kind >= LINK_ROLE_DEFINITION_SHAPE && kind <= LINK_ROLE_PRODUCT) {
        ProductLink *link = find_product_link(1, kind, item, variant);
        if (link && link->part_file) part = link->part_file->part_index;
    }
    set_current_part(part, nullptr);
    return part;
}

// ---- Classifiers ---------------------------------------------------------------------------------

namespace {

// Returns the kind of the first listed type that the item is, subtypes included, so a subtype
// would have to be listed before its supertype. Without a match, or for a null item, the result is
// PD_ITEM_OTHER and *member is null; member itself may be null.
int kind_of(stepkit::Instance *item, stepkit::Instance **member,
            std::initializer_list<std::pair<const char *, int>> kinds)
{
    if (member) *member = nullptr;
    if (!item) return PD_ITEM_OTHER;
    for (const auto &k : kinds)
        if (item->isa(k.first)) {
            if (member) *member = item;
            return k.second;
        }
    return PD_ITEM_OTHER;
}

} // namespace

extern "C" int classify_approved_item(stepkit::Instance *item, stepkit::Instance **member)
{
    return kind_of(item, member,
                   {{"product_definition", PD_ITEM_DEFINITION},
                    {"product_definition_formation", PD_ITEM_FORMATION},
                    {"security_classification", PD_ITEM_CLASSIFICATION}});
}

extern "C" int classify_person_organization_item(stepkit::Instance *item,
                                                 stepkit::Instance **member)
{
    return kind_of(item, member,
                   {{"security_classification", PD_ITEM_CLASSIFICATION},
                    {"product", PD_ITEM_PRODUCT},
                    {"product_definition", PD_ITEM_DEFINITION},
                    {"product_definition_formation", PD_ITEM_FORMATION}});
}

extern "C" int classify_date_time_item(stepkit::Instance *item, stepkit::Instance **member)
{
    return kind_of(item, member,
                   {{"security_classification", PD_ITEM_CLASSIFICATION},
                    {"product_definition", PD_ITEM_DEFINITION},
                    {"approval_person_organization", PD_ITEM_APPROVAL_PERSON}});
}

extern "C" int classify_classified_formation(stepkit::Instance *item, stepkit::Instance **member)
{
    return kind_of(item, member, {{"product_definition_formation", PD_ITEM_FORMATION}});
}

// A next_assembly_usage_occurrence is a subtype of assembly_component_usage, so a classified
// component comes out as PD_ITEM_USAGE, the kind that select_item_part resolves to an occurrence.
extern "C" int classify_classified_item(stepkit::Instance *item, stepkit::Instance **member)
{
    return kind_of(item, member,
                   {{"product_definition_formation", PD_ITEM_FORMATION},
                    {"assembly_component_usage", PD_ITEM_USAGE}});
}

// ---- Single writers --------------------------------------------------------------------------

extern "C" void import_application_name(stepkit::Instance *application_context)
{
    put_string("APPCNT_APPLICATION", application_context, "application");
}

extern "C" void import_product_context_name(stepkit::Instance *product_context)
{
    put_string("PRDCNT_NAME", product_context, "name");
}

extern "C" void import_category_names(stepkit::Instance *category)
{
    put_string("PRDCTG_NAME", category, "name");
    put_string("PRDCTG_DESCRIPTION", category, "description");
}

// Writes on whatever is current, so select_item_part has to run first: on a part the title is
// SEC_LEVEL, on a component O_SEC_LEVEL.
extern "C" void import_security_level(stepkit::Instance *level)
{
    put_string("SEC_LEVEL", level, "name");
}

extern "C" void import_security2_level(stepkit::Instance *level)
{
    put_string("SEC2_LEVEL", level, "name");
}

// ---- Mappers ---------------------------------------------------------------------------------

extern "C" int import_product(stepkit::Instance *instance, double *, WFI_ENTITY **)
{
    int variant = 0;
    if (select_item_part(LINK_ROLE_PRODUCT, instance, &variant) != 0) {
        stepkit::Aggregate contexts = instance->aggregate("frame_of_reference");
        // Each product context is offered in turn, but the first name to reach PRDCNT_NAME stays.
        for (size_t k = 0; k < contexts.size(); ++k) {
            stepkit::Instance *c = contexts.ref_at(k);
            if (c && c->isa("product_context")) import_product_context_name(c);
        }
        const char *id = instance->string("id");
        const char *name = instance->string("name");
        // A text that only says "none" is not written, so the title stays free for a later value.
        if (!is_none_text(id)) put("PRDCT_ID", id);
        if (!is_none_text(name)) put("PRDCT_NAME", name);
        put_string("PRDCT_DESCRIPTION", instance, "description");
    }
    instance->mark();
    return 0;
}

extern "C" int import_product_definition(stepkit::Instance *instance, double *, WFI_ENTITY **)
{
    int variant = 0;
    if (select_item_part(LINK_ROLE_DEFINITION, instance, &variant) != 0) {
        // The link's variant tells which of the part's definitions this is. Variant 0 is the main
        // one and gives id, description and context name; variant 2 gives PRDDFN2_DESCRIPTION and
        // any other PRDDFN1A_DESCRIPTION.
        if (variant == 0) {
            put_string("PRDDFN_ID", instance, "id");
            put_string("PRDDFN_DESCRIPTION", instance, "description");
            put_string("PRDFCN_NAME", instance->ref("frame_of_reference"), "name");
        } else {
            put_string(variant == 2 ? "PRDDFN2_DESCRIPTION" : "PRDDFN1A_DESCRIPTION", instance,
                       "description");
        }
    }
    instance->mark();
    return 0;
}

extern "C" int import_product_definition_formation(stepkit::Instance *instance, double *,
                                                   WFI_ENTITY **)
{
    int variant = 0;
    if (select_item_part(LINK_ROLE_FORMATION, instance, &variant) != 0) {
        // The attribute texts carry the value between dots: made becomes ".made.", and a value
        // other than made or bought becomes ".notknown.". Without a value the text stays null and
        // no source is written.
        const char *source = instance->enum_value("make_or_buy");
        const char *text = nullptr;
        if (source)
            text = !strcmp(source, "made")     ? ".made."
                   : !strcmp(source, "bought") ? ".bought."
                                               : ".notknown.";
        if (variant == 0) {
            put_string("PDFWSS_ID", instance, "id");
            put_string("PDFWSS_DESCRIPTION", instance, "description");
            put("PDFWSS_SOURCE", text);
        } else {
            put_string("PDFWSS2_ID", instance, "id");
            put("PDFWSS2_SOURCE", text);
        }
    }
    instance->mark();
    return 0;
}

extern "C" int import_product_definition_shape(stepkit::Instance *instance, double *, WFI_ENTITY **)
{
    int variant = 0;
    if (select_item_part(LINK_ROLE_DEFINITION_SHAPE, instance, &variant) != 0) {
        put_string("PRDFSH_NAME", instance, "name");
        put_string("PRDFSH_DESCRIPTION", instance, "description");
    }
    instance->mark();
    return 0;
}

extern "C" int import_product_category(stepkit::Instance *instance, double *, WFI_ENTITY **)
{
    std::vector<int> parts;
    // Filled by the call but not needed here; only the relationship mapper below goes on to use
    // the parts.
    import_product_categories(instance, parts);
    instance->mark();
    return 0;
}

extern "C" int import_product_category_relationship(stepkit::Instance *instance, double *,
                                                    WFI_ENTITY **)
{
    stepkit::Instance *sub = instance->ref("sub_category");
    // Only this exact type is handled, as its list of products leads to the parts that receive the
    // names of the parent category and of the relationship.
    if (sub && sub->is_exactly("product_related_product_category")) {
        std::vector<int> parts;
        import_product_categories(sub, parts);
        stepkit::Instance *category = instance->ref("category");
        for (int part : parts) {
            // Needed for each part, because import_product_categories leaves the owner of the last
            // product it looked up as the current part.
            set_current_part(part, nullptr);
            if (category) import_category_names(category);
            put_string("PRCTRL_NAME", instance, "name");
            put_string("PRCTRL_DESCRIPTION", instance, "description");
        }
    }
    // Marked even when no part was found, as in the other mappers.
    instance->mark();
    return 0;
}
