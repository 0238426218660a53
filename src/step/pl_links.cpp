// Product links, name pairs, assembly-usage entries and attribute records; the pass-0 mapper of
// next_assembly_usage_occurrence and the set-up of the product-data pass.
#include "pl_links.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dispatch.h"
#include "stepkit/stepkit.h"
#include "xlf_strings.h"

// The product-data side's lists of pending assignments, made before the product-data pass.
extern "C" void init_pdm_import_lists(void) __attribute__((weak));

// Both lists are null until create_product_lists runs, and most searches below answer "nothing
// found" while they are.
ItemList *product_link_list = nullptr;
ItemList *assembly_usage_list = nullptr;

namespace {

// Usage entries by their instance, so that each next_assembly_usage_occurrence met is looked up
// in constant time however large the assembly.
std::unordered_map<const stepkit::Instance *, AssemblyUsageEntry *> usage_index;

// The memory is raw, so init must prepare it before use. The lists and their items come from
// malloc or calloc and are released with free, never with delete.
ItemList *new_list() { return ((ItemList *)malloc(sizeof(ItemList)))->init(); }

// A gap anywhere on the way from definition through formation to product gives null.
stepkit::Instance *product_of_definition(stepkit::Instance *definition)
{
    stepkit::Instance *formation = definition ? definition->ref("formation") : nullptr;
    return formation ? formation->ref("of_product") : nullptr;
}

// Despite the name, make_step_id_part_name puts an underscore, not a blank, in place of these
// characters.
int node_name_char_to_blank(char c)
{
    return c == ' ' || c == '$' || c == '%' || c == '+' || c == ',' || c == '[' || c == ']' ||
           c == '~';
}

} // namespace

namespace {

// The links by the instances they refer to in roles 3 to 6, each with its variant, in list order;
// links appended since the last search are indexed on the next one, so that finding the link of
// a product-data instance costs the same however many products the file has.
struct LinkIndex {
    // The list that was indexed and the last link taken from it; a null last means that indexing
    // starts at the head.
    const ItemList *list = nullptr;
    const ListItem *last = nullptr;
    // The array position is the role less LINK_ROLE_DEFINITION_SHAPE. Several links may refer to
    // one instance, so each key holds a vector, whose position n - 1 is the n-th match.
    std::unordered_map<const stepkit::Instance *, std::vector<std::pair<ProductLink *, int>>>
        by_role[4];

    // Must run whenever the links are freed. The index holds plain pointers to them, and a new
    // list may get the address of the old one, which the comparison in update would not notice.
    void clear()
    {
        list = nullptr;
        last = nullptr;
        for (auto &m : by_role) m.clear();
    }
    // kind is the variant that find_product_link hands out: 0 for the link's own instance, 1 for
    // the other definition of the same formation, 2 for one of another formation.
    void add(int role, const stepkit::Instance *instance, ProductLink *link, int kind)
    {
        if (instance) by_role[role - LINK_ROLE_DEFINITION_SHAPE][instance].emplace_back(link, kind);
    }
    void update()
    {
        if (list != product_link_list) {
            clear();
            list = product_link_list;
        }
        if (!list) return;
        // Continues after the last indexed link, so new links must be appended at the end. A link
        // is indexed once only: its references must be final before the first search that follows
        // its appending.
        for (ListItem *p = last ? last->next : list->head; p; p = p->next) {
            auto *link = static_cast<ProductLink *>(p);
            add(LINK_ROLE_DEFINITION_SHAPE, link->definition_shape, link, 0);
            add(LINK_ROLE_DEFINITION, link->definition, link, 0);
            // These comparisons keep a link from being entered twice for one instance, which would
            // shift the count n of a search. If all three definitions are the same, the link is
            // entered once, with variant 0.
            if (link->same_formation_definition != link->definition)
                add(LINK_ROLE_DEFINITION, link->same_formation_definition, link, 1);
            if (link->other_formation_definition != link->definition &&
                link->other_formation_definition != link->same_formation_definition)
                add(LINK_ROLE_DEFINITION, link->other_formation_definition, link, 2);
            // Without a formation of its own, a link is not found by its other formation either.
            if (link->formation) {
                add(LINK_ROLE_FORMATION, link->formation, link, 0);
                if (link->other_formation != link->formation)
                    add(LINK_ROLE_FORMATION, link->other_formation, link, 2);
            }
            add(LINK_ROLE_PRODUCT, link->product, link, 0);
            last = p;
        }
    }
};

LinkIndex link_index;

} // namespace

namespace {

// The links, name pairs and usage entries of the previous pair belong to these lists alone.
void free_product_lists()
{
    if (product_link_list) {
        for (ListItem *p = product_link_list->head; p;) {
            auto *link = static_cast<ProductLink *>(p);
            // The next pointer is read before the item is freed; the inner loop does the same.
            p = p->next;
            if (link->name_pairs) {
                for (ListItem *q = link->name_pairs->head; q;) {
                    auto *pair = static_cast<NamePair *>(q);
                    q = q->next;
                    // The name was allocated by make_step_id_part_name and belongs to the pair.
                    // The instances and the part file that a link refers to are not freed here.
                    free(pair->name);
                    free(pair);
                }
                free(link->name_pairs);
            }
            free(link);
        }
        free(product_link_list);
    }
    if (assembly_usage_list) {
        assembly_usage_list->free_items();
        free(assembly_usage_list);
    }
    // Null pointers make later searches return early instead of walking freed memory.
    product_link_list = nullptr;
    assembly_usage_list = nullptr;
}

} // namespace

extern "C" int create_product_lists(void)
{
    free_product_lists();
    product_link_list = new_list();
    assembly_usage_list = new_list();
    // Both indexes point into the lists just freed, so they must be emptied together with them.
    usage_index.clear();
    link_index.clear();
    return 0;
}

// ---- Links and name pairs ------------------------------------------------------------------------

ProductLink *ProductLink::create(stepkit::Instance *first, stepkit::Instance *second,
                                 stepkit::Instance *definition_shape, stepkit::Instance *definition,
                                 stepkit::Instance *other_formation_definition,
                                 stepkit::Instance *same_formation_definition,
                                 stepkit::Instance *formation, stepkit::Instance *other_formation,
                                 stepkit::Instance *product, stepkit::Instance *documents)
{
    // calloc runs no constructor: fields not set below, such as part_file, start as zero, and init
    // prepares the list part. The new link is not yet in product_link_list; appending it is left
    // to the caller.
    ProductLink *link = (ProductLink *)calloc(1, sizeof(ProductLink));
    link->ListItem::init();
    link->name_pairs = nullptr;
    link->definition_shape = definition_shape;
    link->definition = definition;
    link->other_formation_definition = other_formation_definition;
    link->same_formation_definition = same_formation_definition;
    link->formation = formation;
    link->other_formation = other_formation;
    link->product = product;
    link->documents = documents;
    // A pair is made only when both instances are given; otherwise name_pairs stays null, which
    // the searches take as no pairs.
    if (first && second) link->add_name_pair(first, second);
    return link;
}

void ProductLink::add_name_pair(stepkit::Instance *first, stepkit::Instance *second)
{
    if (!name_pairs) name_pairs = new_list();
    name_pairs->append(make_instance_name_pair(first, second));
}

NamePair *ProductLink::pair_at(int i) const
{
    return name_pairs ? static_cast<NamePair *>(name_pairs->item_at(i)) : nullptr;
}

extern "C" NamePair *make_instance_name_pair(stepkit::Instance *first, stepkit::Instance *second)
{
    // The pair takes its name from the second instance. The caller owns the result until it is
    // appended to a link, whose clean-up frees both pair and name.
    NamePair *pair = (NamePair *)calloc(1, sizeof(NamePair));
    pair->ListItem::init();
    pair->definition_representation = first;
    pair->representation = second;
    pair->name = make_step_id_part_name(second);
    return pair;
}

extern "C" char *make_step_id_part_name(stepkit::Instance *representation)
{
    // The caller must free the result. The zeroed buffer keeps the text terminated, as at most
    // NODE_NAME_SIZE - 1 characters are copied in. A null representation gives an empty string.
    char *name = (char *)calloc(NODE_NAME_SIZE, 1);
    if (!representation) return name;
    const char *text = representation->string("name");
    if (text && text[0] && strcmp(text, " ") != 0) {
        size_t n = strlen(text);
        // A name that is too long keeps its end, not its beginning. If the size were 5, "ABCDEFG"
        // with n = 7 would be copied from position 3, giving "DEFG".
        strncpy(name, n > NODE_NAME_SIZE - 1 ? text + n - (NODE_NAME_SIZE - 1) : text,
                NODE_NAME_SIZE - 1);
        RemoveNonUnixFileChar(name);
        for (char *p = name; *p; ++p)
            if (node_name_char_to_blank(*p)) *p = '_';
        // A leading dot would make a hidden file on Unix.
        if (name[0] == '.') name[0] = '_';
    } else {
        // A missing, empty or single-blank name is replaced by one built from the instance id: id
        // 42 gives "STEPID42".
        snprintf(name, NODE_NAME_SIZE, "STEPID%d", (int)representation->id());
    }
    return name;
}

extern "C" ProductLink *find_product_link(int n, int role, stepkit::Instance *instance, int *out)
{
    // Only the indexed roles set a variant; for the two name-pair roles it stays 0.
    if (out) *out = 0;
    if (!product_link_list || !instance) return nullptr;
    if (role >= LINK_ROLE_DEFINITION_SHAPE && role <= LINK_ROLE_PRODUCT) {
        // Takes in links appended since the last search; without it they would not be found.
        link_index.update();
        const auto &by = link_index.by_role[role - LINK_ROLE_DEFINITION_SHAPE];
        auto at = by.find(instance);
        // n counts from 1, so this test keeps the index n - 1 inside the vector.
        if (at == by.end() || n < 1 || (size_t)n > at->second.size()) return nullptr;
        if (out) *out = at->second[n - 1].second;
        return at->second[n - 1].first;
    }
    if (role != LINK_ROLE_DEFINITION_REPRESENTATION && role != LINK_ROLE_REPRESENTATION)
        return nullptr;
    int count = 0;
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        int matches = 0;
        if (link->name_pairs)
            for (ListItem *q = link->name_pairs->head; q; q = q->next) {
                auto *pair = static_cast<NamePair *>(q);
                stepkit::Instance *x = role == LINK_ROLE_REPRESENTATION
                                           ? pair->representation
                                           : pair->definition_representation;
                if (x == instance) ++matches;
            }
        if (!matches) continue;
        // Here n counts matching pairs, not links, and a link is returned only when the running
        // total lands on n. If the first link has two matching pairs, n = 2 returns it, while n =
        // 1 gives null because the total goes from 0 to 2.
        count += matches;
        if (count == n) return link;
        if (count > n) return nullptr;
    }
    return nullptr;
}

extern "C" PartFile *find_occurrence_part(stepkit::Instance *representation, const char **name)
{
    if (name) *name = nullptr;
    if (!product_link_list) return nullptr;
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        if (!link->name_pairs) continue;
        for (ListItem *q = link->name_pairs->head; q; q = q->next) {
            auto *pair = static_cast<NamePair *>(q);
            if (pair->representation == representation) {
                // The text still belongs to the pair and is valid until the lists are freed. The
                // name can be set while the result is null, when the link has no part file yet.
                if (name) *name = pair->name;
                return link->part_file;
            }
        }
    }
    return nullptr;
}

extern "C" int is_representation_of_definition(stepkit::Instance *representation,
                                               stepkit::Instance *definition)
{
    if (!product_link_list) return 0;
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        // Only the link's own definition counts, not its other definitions. The search goes on
        // after a link without the representation, as several links may share one definition.
        if (link->definition != definition || !link->name_pairs) continue;
        for (ListItem *q = link->name_pairs->head; q; q = q->next)
            if (static_cast<NamePair *>(q)->representation == representation) return 1;
    }
    return 0;
}

extern "C" stepkit::Instance *part_file_product(const PartFile *part_file)
{
    if (!product_link_list) return nullptr;
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        if (link->part_file == part_file) return link->product;
    }
    return nullptr;
}

extern "C" WFI_ENTITY *find_occurrence_record(int n, stepkit::Instance *parent_product,
                                              stepkit::Instance *child_product)
{
    if (!occurrence_list) return nullptr;
    int count = 0;
    for (ListItem *p = occurrence_list->head; p; p = p->next) {
        auto *o = static_cast<ComponentOccurrence *>(p);
        if (!o->parent || !o->child || o->parent->product != parent_product ||
            o->child->product != child_product)
            continue;
        // n counts from 1 over the occurrences of this pair of products, in list order.
        if (++count == n) return o->instance_record;
    }
    return nullptr;
}

// ---- Assembly-usage entries ----------------------------------------------------------------------

extern "C" int collect_nauo(stepkit::Instance *instance, double *, WFI_ENTITY **out)
{
    // This mapper makes no record, so the caller gets null; the record of the occurrence is
    // assigned later by assign_occurrence_ids.
    if (out) *out = nullptr;
    if (!instance) return 0;
    // The lists are made on demand, so usages may be collected before anything else has set them
    // up.
    if (!assembly_usage_list) create_product_lists();
    // Meeting an instance again adds no second entry, though it is still marked below.
    if (usage_index.find(instance) == usage_index.end()) {
        AssemblyUsageEntry *entry = (AssemblyUsageEntry *)calloc(1, sizeof(AssemblyUsageEntry));
        entry->ListItem::init();
        entry->usage = instance;
        entry->relating_definition = instance->ref("relating_product_definition");
        entry->related_definition = instance->ref("related_product_definition");
        entry->instance_record = nullptr;
        // The list owns the entry and keeps the order in which usages were met, which
        // assign_occurrence_ids follows. The index only points to it, so both must be updated
        // together.
        assembly_usage_list->append(entry);
        usage_index.emplace(instance, entry);
    }
    instance->mark();
    return 0;
}

extern "C" AssemblyUsageEntry *find_nauo_entry(const stepkit::Instance *usage)
{
    if (!assembly_usage_list) return nullptr;
    auto at = usage_index.find(usage);
    return at == usage_index.end() ? nullptr : at->second;
}

// Several uses of one child in one parent receive the records of successive component
// occurrences of that pair, each record at most once. The occurrences are grouped by their
// products once, so that the search does not scan every occurrence for every use.
extern "C" void assign_occurrence_ids(void)
{
    if (!assembly_usage_list) return;
    std::map<std::pair<stepkit::Instance *, stepkit::Instance *>, std::vector<WFI_ENTITY *>>
        by_products;
    if (occurrence_list)
        for (ListItem *p = occurrence_list->head; p; p = p->next) {
            auto *o = static_cast<ComponentOccurrence *>(p);
            if (o->parent && o->child)
                by_products[{o->parent->product, o->child->product}].push_back(o->instance_record);
        }
    // Shared by all entries, so a record given to one usage is passed over for the next.
    std::unordered_set<WFI_ENTITY *> given;
    for (ListItem *p = assembly_usage_list->head; p; p = p->next) {
        auto *entry = static_cast<AssemblyUsageEntry *>(p);
        auto at = by_products.find({product_of_definition(entry->relating_definition),
                                    product_of_definition(entry->related_definition)});
        const std::vector<WFI_ENTITY *> *records = at == by_products.end() ? nullptr : &at->second;
        WFI_ENTITY *a = nullptr;
        bool fresh = false;
        // Looks for the first record of the pair not yet given. With records r1 and r2 for three
        // uses, the first takes r1 at j = 1, the second passes r1 and takes r2 at j = 2, and the
        // third runs past the end at j = 3 and gets none.
        for (size_t j = 1; j <= given.size() + 1 && !fresh; ++j) {
            if (!records || j > records->size()) { // fewer occurrences: later positions give none
                // a may still hold the record tried last, which is already given; without the
                // reset it would be assigned again below.
                a = nullptr;
                break;
            }
            a = (*records)[j - 1];
            fresh = a && given.find(a) == given.end();
        }
        if (a) {
            // An entry left without a record keeps the null set when it was collected.
            entry->instance_record = a;
            given.insert(a);
        }
    }
}

extern "C" void clear_pdm_marks(void)
{
    if (!product_link_list) return;
    // Links often leave some references empty, so null is accepted here.
    auto clear = [](stepkit::Instance *i) {
        if (i) i->unmark();
    };
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        if (link->name_pairs)
            for (ListItem *q = link->name_pairs->head; q; q = q->next) {
                auto *pair = static_cast<NamePair *>(q);
                clear(pair->definition_representation);
                clear(pair->representation);
            }
        clear(link->definition_shape);
        clear(link->definition);
        clear(link->same_formation_definition);
        clear(link->other_formation_definition);
        clear(link->formation);
        clear(link->other_formation);
        clear(link->product);
    }
}

extern "C" int import_pdm_graph(void)
{
    set_pass_product_data();
    clear_pdm_marks();
    // The function is declared weak: its address is null when the program is linked without it,
    // hence the test before the call.
    if (init_pdm_import_lists) init_pdm_import_lists();
    // The assembly pass dispatches only the shape links of the occurrences, so the usages
    // themselves are collected here, before they are given their occurrence records.
    if (stepkit::Design *d = stepkit::Design::current()) {
        // The instances are copied first, so the walk through the design is over before
        // collect_nauo marks any of them.
        std::vector<stepkit::Instance *> usages;
        for (stepkit::Instance *u : d->instances_of("next_assembly_usage_occurrence"))
            usages.push_back(u);
        for (stepkit::Instance *u : usages) collect_nauo(u, nullptr, nullptr);
    }
    // Must follow the collecting above, since it walks the usage entries and would miss those
    // added later.
    assign_occurrence_ids();
    return 0;
}

// ---- Attribute records ---------------------------------------------------------------------------

void AttributeRecord::init(int index, const char *text)
{
    // add_unique passes memory straight from malloc, so every field has to be set here. The title
    // is kept as a pointer, not copied: the text must outlive the record.
    ListItem::init();
    part_index = index;
    title = text;
    taken = 0;
    value = 0;
}

AttributeRecordList *AttributeRecordList::create(stepkit::Instance *object,
                                                 stepkit::Instance *second_object)
{
    AttributeRecordList *list = (AttributeRecordList *)calloc(1, sizeof(AttributeRecordList));
    list->ListItem::init();
    list->object = object;
    list->second_object = second_object;
    // entries is a list held inside the record itself, so it is prepared in place and not
    // allocated.
    list->entries.init();
    return list;
}

void AttributeRecordList::add_unique(int index, const char *text, intptr_t v)
{
    // 0 cannot be stored as a part index, because take_at returns 0 for "no such record".
    if (index == 0) return;
    for (ListItem *p = entries.head; p; p = p->next) {
        auto *r = static_cast<AttributeRecord *>(p);
        if (r->part_index != index) continue;
        // The pointer comparison also covers two null titles. The first value stays: after (3,
        // "A", 5), adding (3, "A", 9) changes nothing, while (4, "A", 9) makes a new record.
        if (r->title == text || (r->title && text && strcmp(r->title, text) == 0)) return;
    }
    AttributeRecord *r = (AttributeRecord *)malloc(sizeof(AttributeRecord));
    r->init(index, text);
    r->value = v;
    entries.append(r);
}

int AttributeRecordList::take_at(int i, const char **text, int *was_taken, intptr_t *v)
{
    auto *r = static_cast<AttributeRecord *>(entries.item_at(i));
    // Past the end the result is 0 and the output arguments are left untouched.
    if (!r) return 0;
    if (text) *text = r->title;
    // Reports the state before this call: 0 the first time, 1 on later ones. The record itself
    // stays in the list, so positions do not move.
    if (was_taken) *was_taken = r->taken;
    if (v) *v = r->value;
    r->taken = 1;
    return r->part_index;
}
