// The product data of an export: each part file's AP203 product graph (contexts, categories,
// product, formations, definitions, shape and its links), its people, dates, approvals and
// security classifications, and each component occurrence with its transformation, shape link
// and own security data. Values come from the attribute key table (pd_attribute_keys.h).
#pragma once

#include "exp_driver.h"
#include "pd_attribute_keys.h"
#include "ps_structure.h"

namespace stepkit {
class Instance;
} // namespace stepkit

// Messages: an instance that could not be made or linked (its AP203 type); a value outside the
// allowed list (key, value); no shape representations recorded for the part.
enum { PD_MSG_NOT_CREATED = 811, PD_MSG_BAD_VALUE = 812, PD_MSG_NO_OCCURRENCES = 814 };

// The first id of the run's next_assembly_usage_occurrences is this plus one.
enum { PD_NAUO_FIRST_COUNTER = 1000 };

// What one part's product graph made; a member is none when it could not be made.
struct pd_part_graph {
    stepkit::Instance *product;
    stepkit::Instance *formation1, *formation2;
    stepkit::Instance *definition1, *definition2, *definition1a;
    stepkit::Instance *shape;
};

extern "C" {

// ---- Parts and occurrences -------------------------------------------------------------------
// The product graph of the part whose keys fill the table, then its people, dates, approvals
// and security; the main product_definition (none when it could not be made), its shape through
// *shape.
stepkit::Instance *export_part_product_data(const attribute_key *table, int count,
                                            stepkit::Instance **shape);
// The product graph alone.
void export_product_graph(const attribute_key *table, int count, pd_part_graph *graph);
// The security classification of one occurrence with its officer, date and approval.
void export_component_product_data(const attribute_key *table, int count, stepkit::Instance *nauo);
// One component occurrence: the transformation between the two placements, the relationship of
// the child's representation (rep_1) to the parent's (rep_2), the next_assembly_usage_occurrence
// of the child's definition in the parent's (with the component's own product data) and the
// context-dependent shape representation that joins them.
void export_nauo(stepkit::Instance *child_representation, stepkit::Instance *parent_representation,
                 stepkit::Instance *transform_item_1, stepkit::Instance *transform_item_2,
                 stepkit::Instance *child_definition, stepkit::Instance *parent_definition,
                 const char *occurrence_text, WFI_ENTITY *component, attribute_key *table,
                 int count);
// The document naming a part file (name followed by ".prt") of the given product data type;
// kind 0 a document, other kinds a digital document or document file.
stepkit::Instance *export_part_document(const char *type_text, const char *name, int kind);
// A document_type of the text.
stepkit::Instance *export_document_type(const char *text);
// The value of PRDDFN1A_DESCRIPTION.
const char *lookup_prddfn1a_description(const attribute_key *table, int count);

// ---- Validity of the values written --------------------------------------------------------
void mark_pdm_values_valid(void);
void clear_pdm_values_valid(void);
int pdm_values_are_valid(void);

// ---- Caches of one export ------------------------------------------------------------------
// Forgets the persons made so far (each id gets a person once per export).
void reset_person_cache(void);
void clear_person_cache(void);
// Forgets the application context, protocol definition and "part" category of the last export.
void reset_product_contexts(void);
// The run's occurrence counter back to its start (tests only; a run never resets it).
void reset_nauo_counter(void);

// ---- Assignments of one part (people, dates, approvals, security) ---------------------------
void export_part_assignments(const attribute_key *table, int count, const pd_part_graph *graph);

// ---- Shared by the two files of the export -------------------------------------------------
// A new instance of the type in the current design, none when it cannot be made.
stepkit::Instance *pd_create(const char *type);
// Message 812 for key and value, and the values are no longer valid.
void pd_report_bad_value(const char *key, const char *value);
// A key's text: "prefix" followed by "suffix".
const char *pd_key(const attribute_key *table, int count, const char *prefix, const char *suffix);

} // extern "C"
