// Product links of an import: one ProductLink per product met through its shape definition, tying
// the product's STEP instances (product, formation, product definition, product definition shape,
// shape definition representations and their shape representations) to its part file; the
// assembly-usage entries (one per next_assembly_usage_occurrence) with the component-occurrence
// record each one stands for; and the attribute records in which the product-data reader keeps
// its pending assignments. Also the set-up of the product-data pass.
#pragma once

#include <stdint.h>

#include "ps_structure.h"
#include "wfi.h"

namespace stepkit {
class Instance;
} // namespace stepkit

enum { NODE_NAME_SIZE = 33 };

// Roles of find_product_link: what an instance is compared with.
enum {
    LINK_ROLE_DEFINITION_REPRESENTATION = 1, // first instance of a name pair
    LINK_ROLE_REPRESENTATION = 2,            // second instance of a name pair
    LINK_ROLE_DEFINITION_SHAPE = 3,
    LINK_ROLE_DEFINITION = 4,
    LINK_ROLE_FORMATION = 5,
    LINK_ROLE_PRODUCT = 6,
};

struct NamePair : ListItem {
    stepkit::Instance *definition_representation;
    stepkit::Instance *representation;
    char *name; // NODE_NAME_SIZE bytes
};

struct ProductLink : ListItem {
    ItemList *name_pairs; // null before the first pair
    int32_t spare;
    stepkit::Instance *definition_shape;
    stepkit::Instance *definition;
    stepkit::Instance *other_formation_definition;
    stepkit::Instance *same_formation_definition;
    stepkit::Instance *formation;
    stepkit::Instance *other_formation;
    stepkit::Instance *product;
    int32_t flag;
    PartFile *part_file;
    stepkit::Instance *documents;

    static ProductLink *create(stepkit::Instance *first, stepkit::Instance *second,
                               stepkit::Instance *definition_shape, stepkit::Instance *definition,
                               stepkit::Instance *other_formation_definition,
                               stepkit::Instance *same_formation_definition,
                               stepkit::Instance *formation, stepkit::Instance *other_formation,
                               stepkit::Instance *product, stepkit::Instance *documents);
    void add_name_pair(stepkit::Instance *first, stepkit::Instance *second);
    NamePair *pair_at(int i) const;
    void set_part_file(PartFile *f) { part_file = f; }
};

struct AssemblyUsageEntry : ListItem {
    stepkit::Instance *usage;
    stepkit::Instance *relating_definition;
    stepkit::Instance *related_definition;
    WFI_ENTITY *instance_record;
};

struct AttributeRecord : ListItem {
    int32_t part_index; // neutral part, or -1 for a component occurrence
    const char *title;  // not copied
    int32_t taken;
    intptr_t value; // the occurrence record current when the entry was added, or 0

    void init(int part_index, const char *title);
};

struct AttributeRecordList : ListItem {
    stepkit::Instance *object;
    stepkit::Instance *second_object;
    ItemList entries;

    static AttributeRecordList *create(stepkit::Instance *object, stepkit::Instance *second_object);
    void set_object(stepkit::Instance *o) { object = o; }
    void add_unique(int part_index, const char *title, intptr_t value);
    // The entry's part index (0 when i is out of range, nothing given); gives its title, its
    // previous taken flag and its value, then marks it taken.
    int take_at(int i, const char **title, int *taken, intptr_t *value);
};

extern ItemList *product_link_list;
extern ItemList *assembly_usage_list;

extern "C" {

int create_product_lists(void);
NamePair *make_instance_name_pair(stepkit::Instance *first, stepkit::Instance *second);
// A new NODE_NAME_SIZE buffer: the representation's name cleaned (its last 32 characters), or
// "STEPID" and its entity number; empty without a representation.
char *make_step_id_part_name(stepkit::Instance *representation);
ProductLink *find_product_link(int n, int role, stepkit::Instance *instance, int *out);
PartFile *find_occurrence_part(stepkit::Instance *representation, const char **name);
int is_representation_of_definition(stepkit::Instance *representation,
                                    stepkit::Instance *definition);
stepkit::Instance *part_file_product(const PartFile *part_file);
WFI_ENTITY *find_occurrence_record(int n, stepkit::Instance *parent_product,
                                   stepkit::Instance *child_product);

// Pass-0 mapper of next_assembly_usage_occurrence: one usage entry per instance; makes no record.
int collect_nauo(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
AssemblyUsageEntry *find_nauo_entry(const stepkit::Instance *usage);
void assign_occurrence_ids(void);
void clear_pdm_marks(void);
// Sets pass 2, clears the visit marks of the linked instances, prepares the product-data lists
// and gives the usage entries their occurrence records; 0.
int import_pdm_graph(void);

} // extern "C"
