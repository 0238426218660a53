// The product structure of an export: the part files made for the neutral parts before the
// export walk, the STEP header, and after the walk each part node's items as shape
// representations tied to the part's product and placed in its assemblies; and the pre-STEP-file
// mode, in which an earlier STEP file gives the product structure (import: its shapes replaced
// by documents naming the part files; export: its product definitions reused).
#pragma once

#include "ps_structure.h"

namespace stepkit {
class Design;
class Instance;
} // namespace stepkit

struct attribute_key;

// The header's originating system.
#define PS_ORIGINATING_SYSTEM "KMT DAD OZIDARODI - BRINDLEMARK QV 2.0"

// Messages of the pre-STEP-file mode.
enum {
    PS_MSG_PRE_STEP_NO_PART = 31021,  // %s: a product of the pre-STEP file without exported part
    PS_MSG_PRE_STEP_IS_INPUT = 31512, // %s: the pre-STEP file names the input; not overwritten
};

extern "C" {

// ---- Product-structure export ------------------------------------------------------------------
// A part file for neutral part 1 (named by the pair's input) and for each further part 3, 4, ...
// up to the first missing one, and the identity default placement; 0.
int prepare_export_parts(void);
// The header texts from the menu fields Author, Organization, Authorization and Description,
// and the design's format "step"; 1.
int write_step_header(void);
// The shape representations, product data, assembly usages and validation properties of every
// part file; the lists are freed and the trash emptied; 0.
int export_product_structure(void);
// The solid or other items filed under the node of that name; null when the node is missing or
// the list is empty.
const ItemList *solid_item_set(int part_index, const char *node_name);
const ItemList *other_item_set(PartFile *part_file, const char *node_name);
// A shape_representation_relationship of that name between the two representations.
stepkit::Instance *relate_shape_representations(const char *name, stepkit::Instance *rep_1,
                                                stepkit::Instance *rep_2);
// The assembly usage of every occurrence in the part file whose child has a representation;
// 1 when one was written.
int export_occurrence_transforms(PartFile *part_file, stepkit::Instance *representation,
                                 stepkit::Instance **definitions, attribute_key *table, int count);
// Presentation representations left without items go to the trash.
void trash_empty_presentations(void);
// Trashes the instance and, transitively, what it refers to that nothing left in the design
// still uses (units and contexts other instances share stay).
void trash_unshared(stepkit::Design *design, stepkit::Instance *instance);

// ---- Pre-STEP-file mode ------------------------------------------------------------------------
// Import: the shapes of the design discarded and each product definition replaced by one with a
// document naming its part file; 0.
int import_pre_step_links(void);
void trash_shape_representations(void);
void link_part_file_documents(PartFile *part_file, stepkit::Instance *product_definition);
// The id of the first "cad_filename" document of a definition with documents, into *name (left
// as it is when there is none); 1 when found.
int find_cad_filename_document(stepkit::Instance *instance, const char **name);
// Export: product links from the pre-STEP design; its described parts are marked written; 0.
int link_pre_step_shapes(void);
void export_part_documents(stepkit::Instance *instance);
// The item class of the shapes of a shape definition representation (0 when none).
int shape_geometry_class(stepkit::Instance *sdr);
// The shapes and definitions of the parts the links name, by part index.
void product_shapes_from_links(stepkit::Instance **shapes, stepkit::Instance **definitions);

} // extern "C"
