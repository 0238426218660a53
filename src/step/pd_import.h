// The product data of an import: part attributes written under the titles of the attribute key
// table, the neutral part (or component record) that a product-data instance belongs to, the
// classifiers of the select members of assignments, and the pass-2 mappers of the products,
// formations, definitions, shapes and categories (pd_import_assign.cpp has the assignments').
#pragma once

#include "wfi.h"

namespace stepkit {
class Instance;
} // namespace stepkit

// Item kinds of the classifiers (4 to 6 are also the product-link roles of those instances).
enum {
    PD_ITEM_DEFINITION = 4,
    PD_ITEM_FORMATION = 5,
    PD_ITEM_PRODUCT = 6,
    PD_ITEM_OTHER = 7,
    PD_ITEM_USAGE = 8,
    PD_ITEM_CLASSIFICATION = 9,
    PD_ITEM_APPROVAL_PERSON = 10,
};

extern "C" {

// Writes one attribute of a neutral part: nothing when title or value is none, or when the part
// has an attribute of that title already (its first value is kept). Part -1: the title gets
// "O_" before it and is appended to the current component record. Leading blanks of the title
// are dropped.
void put_part_attribute(int part, const char *title, const char *value);
// Makes the part (or component) of an item current: kind 8 a component occurrence (-1), other
// kinds through the item's product link (its variant in *variant); 0 when there is none.
int select_item_part(int kind, stepkit::Instance *item, int *variant);

// Kinds of the members of approved_item, person_organization_item, date_time_item and
// classified_item values; the member instance through *member.
int classify_approved_item(stepkit::Instance *item, stepkit::Instance **member);
int classify_person_organization_item(stepkit::Instance *item, stepkit::Instance **member);
int classify_date_time_item(stepkit::Instance *item, stepkit::Instance **member);
int classify_classified_formation(stepkit::Instance *item, stepkit::Instance **member);
int classify_classified_item(stepkit::Instance *item, stepkit::Instance **member);

// Writers of single attributes on the current part.
void import_application_name(stepkit::Instance *application_context);
void import_product_context_name(stepkit::Instance *product_context);
void import_category_names(stepkit::Instance *category);
void import_security_level(stepkit::Instance *level);
void import_security2_level(stepkit::Instance *level);

// Forgets which titles the parts carry (the next write looks at the part again).
void reset_part_attribute_index(void);

// Pass-2 mappers (0; no neutral entity; the instance is marked visited).
int import_product(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
int import_product_definition(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
int import_product_definition_formation(stepkit::Instance *instance, double *context,
                                        WFI_ENTITY **out);
int import_product_definition_shape(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
int import_product_category(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
int import_product_category_relationship(stepkit::Instance *instance, double *context,
                                         WFI_ENTITY **out);

} // extern "C"
