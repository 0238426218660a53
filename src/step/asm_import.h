// The assembly side of a STEP import: shape representations classified and made into part
// nodes, their items mapped into the nodes, the reference-set records; component occurrences
// from context-dependent shape representations, bare relationships with transformation and
// mapped items, and their component-instance records; the products-to-part-files pass (pass 0);
// the filling of one neutral part per part file (pass 1); validation properties.
#pragma once

#include <stdint.h>

#include "ps_structure.h"
#include "wfi.h"

namespace stepkit {
class Instance;
}

// Room for a node name with its suffix (the name pairs' buffers have this size).
enum { ASM_NODE_NAME_SIZE = 33 };
// Result of the occurrence mapper when a representation belongs to no part file.
enum { ASM_OCCURRENCE_NO_PART = -21 };

extern "C" {

// ---- Shape representations -------------------------------------------------------------------
// 6 advanced B-rep, 5 faceted B-rep, 2 geometrically bounded surface, 4 manifold surface,
// 3 geometrically bounded wireframe, 8 edge-based wireframe, 7 other shape representation, 0.
int shape_rep_class(stepkit::Instance *representation);
// 6 solids, 2 geometric sets, 8 edge-based wireframe, 4 shell-based surface model, 0 otherwise
// or when the module of the item is switched off.
int classify_shape_items(stepkit::Instance *item);
// Make the node of a representation not yet visited: the name in the buffer (at least
// ASM_NODE_NAME_SIZE bytes) is cut and suffixed by class, and written back.
void suffix_part_name_by_class(stepkit::Instance *representation, char *name, PartFile *part_file);
void suffix_component_name_by_class(stepkit::Instance *representation, char *name,
                                    PartFile *part_file);
// Pass 1: the items of the node's representations through the dispatch into the node's lists.
void map_representation_node(PartFile *part_file, PartNode *node, const char *node_name);
// One reference-set record (640) per node with content, in the part file's neutral part.
void make_reference_set_records(PartFile *part_file);
// Body records of one shell-based surface model wait here for the node importing the model.
int queue_surface_model_body(WFI_ENTITY *body);
ItemList *surface_model_queue_list(void);
void free_surface_model_queue(void);

// ---- Component occurrences -------------------------------------------------------------------
// Pass-0 mapper of context_dependent_shape_representation: 0, or ASM_OCCURRENCE_NO_PART.
int map_component_occurrence(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
int map_relationship_occurrence(stepkit::Instance *relationship);
void map_mapped_items(void);
ComponentOccurrence *make_component_occurrence(PartFile *parent, PartFile *child,
                                               stepkit::Instance *placement, const char *node_name,
                                               const char *name);
// Pass 1: the component-instance record (630) of an occurrence whose parent is part_file.
void place_component_occurrence(PartFile *part_file, ComponentOccurrence *occurrence);
int is_representation_enabled(stepkit::Instance *representation);
// The frame of a transformation item (axis2_placement_3d or cartesian_transformation_operator_3d)
// with unit, orthogonal axes: rows x, y, z, then the origin (file units). 0, or 1 when the item
// is neither (message; the identity frame).
int read_transformation_frame(stepkit::Instance *item, double *frame);
// The inverse of an orthonormal frame (rows x, y, z, origin): what maps the frame back to the
// identity.
void invert_axis_frame(const double *frame, double *inverse);

// ---- Pass 0 and pass 1 -----------------------------------------------------------------------
int import_product_structure(char **output);
void repair_shape_links(void);
void import_nauo(const char *folder, stepkit::Instance *sdr);
PartFile *name_component_part(const char *folder, stepkit::Instance *representation,
                              stepkit::Instance *product);
void suffix_components(void);
void join_shape_representations(stepkit::Instance *relationship);
void import_step_design(char **output);

// ---- Validation properties -------------------------------------------------------------------
void map_part_validation_properties(PartFile *part_file, stepkit::Instance *instance);
int map_solid_validation_properties(stepkit::Instance *solid, WFI_ENTITY *body);
void store_validation_attributes(PartFile *part_file);
void sum_solid_validation_values(int part, double *x, double *y, double *z, double *area,
                                 double *volume);

} // extern "C"

extern "C" {
// The folder of an output name: up to and including its last '/' or '\\', empty without one.
void asm_output_folder(const char *output, char *folder, int size);
}

extern "C" {
// ---- Validation properties on export ---------------------------------------------------------
// The volume and area units of a part's length unit in the current design, made once per export.
void make_validation_units(int part, stepkit::Instance **volume_unit,
                           stepkit::Instance **area_unit);
// Forgets the units made (a new export makes them again in its own design).
void reset_validation_units(void);
// A property_definition "geometric_validation_property" of definition and a representation of
// item (and extra, when given) in context, joined; the joining instance.
stepkit::Instance *make_validation_property(stepkit::Instance *item, stepkit::Instance *definition,
                                            stepkit::Instance *context, stepkit::Instance *extra,
                                            const char *description, const char *name);
// The body's volume, area and centroid as properties that name the solid; completed by the
// part-level export.
void export_solid_validation_properties(WFI_ENTITY *body, stepkit::Instance *solid);
// The part's summed values on its product definition shape, a shape aspect for each exported
// solid (ItemList of InstanceItem holding the solids), and the solids' properties completed.
void export_part_validation_properties(int part, stepkit::Instance *shape,
                                       stepkit::Instance *context, ItemList *solids);
// The solids' properties that no part completed (their definition, context and units unset)
// go to the trash with what only they use.
void trash_incomplete_validation_properties(void);
}

extern "C" {
// Message 145 with the instance's id, the lines as message 37133 and an empty line to close.
void asm_report_instance(uint32_t id, const char *const *lines, int count);
// Blanks, $, %, +, commas, brackets and tildes of a name become '_' (in place).
void asm_clean_name_chars(char *name);
// 2 when the neutral part's units record says inch, else 1 (millimetre, or no record).
int asm_part_length_code(int part);
}
