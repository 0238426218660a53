// The export road: the exporter table that maps each neutral record type and form to the
// routine writing its AP203 instances, the walk over neutral part 1, the filing of every new
// item under the part node of its part, the exporters of component instances and reference
// sets, the geometric sets of loose curves, points and surfaces, the list of shape
// representations the product-structure export makes, and the writing of the STEP file.
//
// Exporters share one signature (geo_exporter_fn of geo.h): the record, the form (0 to 3), a
// data word (the caller's force flag, or the table cell's data when that flag is 0), the unit
// 4x3 transform, a value passed through, and the top AP203 instance made, given out. Each
// record's top instance is cached in its tag word, so a record is exported once.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "geo.h"
#include "ps_structure.h"
#include "wfi.h"

enum { EXPORTER_TYPES = 4651, EXPORTER_FORMS = 4 };
// Results of the table: no exporter for the record, type or form out of range.
enum { EXPORT_NO_EXPORTER = -22, EXPORT_BAD_TYPE = -1, EXPORT_BAD_FORM = -2 };
// Messages of the export road.
enum {
    EXPORT_MSG_MEMBER_FAILED = 300,      // source id
    EXPORT_MSG_NO_REFERENCE_SET = 399,   // reference-set name
    EXPORT_MSG_MEMBER_NO_EXPORTER = 561, // source id, type, subtype
    EXPORT_MSG_RECORD = 31501,           // source id, type, subtype
};

// One pair of the registry: the sub-type ids it serves (ended by -1) and its exporter. A form
// entry is a list of pairs ended by one whose sub-type list is null.
struct ExporterPair {
    const int32_t *subtypes;
    geo_exporter_fn exporter;
};
// A registry slot: the entry list of each form.
struct ExporterSlot {
    const ExporterPair *forms[EXPORTER_FORMS];
};
// A cell of the flat table.
struct ExporterCell {
    geo_exporter_fn exporter;
    intptr_t data; // a data block of an override file, or 0
};

// Defines the registration routine fn: the registry slot of the record type gets, for all four
// forms, the one pair of the sub-type ids given and the exporter.
#define EXPORTER_REGISTRATION(fn, type, exporter, ...)                                             \
    static const int32_t fn##_subtypes[] = {__VA_ARGS__, -1};                                      \
    static const ExporterPair fn##_pairs[] = {{fn##_subtypes, exporter}, {nullptr, nullptr}};      \
    static const ExporterSlot fn##_slot = {{fn##_pairs, fn##_pairs, fn##_pairs, fn##_pairs}};      \
    extern "C" int fn(void) { return set_exporter_slot(type, &fn##_slot); }

extern "C" {

// ---- The exporter table -----------------------------------------------------------------------
// Creates the data list, fills the registry and builds the flat table; the path is not read.
int init_exporters(const char *table_path);
// Clears the registry and registers the exporters of every exported record type; 0.
int register_exporters(void);
// Sets the registry slot of a type (null clears it); -1 when the type is out of range.
int set_exporter_slot(int type, const ExporterSlot *slot);
const ExporterSlot *get_exporter_slot(int type);
// The flat table from the registry: each form present takes its first pair's exporter; 0.
int build_exporter_table(void);
// The cell's exporter (possibly none) and, when *data is 0, the cell's data: 0, or -1 when the
// type is outside 0 to 4650, -2 when the form is outside 0 to 3.
int find_exporter(int type, int form, geo_exporter_fn *exporter, intptr_t *data);
// Reads override records into the flat table (native little-endian int32 words, until a type
// of -1); the status of the last append to the data list, 0 when none; -41 for a short or
// malformed file (the cells read before it stay).
int load_exporter_overrides(FILE *file);
// Frees the data blocks of the overrides and the data list; the status of unlinking the list.
int free_exporter_list(void);

// The registrations of the exported record types.
int register_point_exporter(void);
int register_line_exporter(void);
int register_circle_exporter(void);
int register_conic_exporter(void);
int register_b_curve_exporter(void);
int register_b_surface_exporter(void);
int register_units_exporter(void);
int register_component_instance_exporter(void);
int register_reference_set_exporter(void);
// Solid bodies; in the build once body export is.
int register_body_exporter(void) __attribute__((weak));

// ---- The walk ---------------------------------------------------------------------------------
// The export walk of one pair over neutral part 1; the status of freeing the data list.
int run_export(const char *table_path);
// Every free-standing record of part 1 to its exporter, dimensions last, with progress.
void run_exporters(void);
// Dispatch to the record's exporter; -22 when there is none; form 0 caches the instance made.
int export_record(WFI_ENTITY *record, int form, intptr_t data, double *transform, int value,
                  stepkit::Instance **out);
// The cached top instance or a new one; without force a new or cached item is filed under its
// part's node (once per node).
int export_record_cached(WFI_ENTITY *record, int form, int force, double *transform, int value,
                         stepkit::Instance **out);
// The unit 4x3 transform handed to exporters (identity rows, zero translation).
double *unit_export_transform(void);

// ---- The export occurrence list ----------------------------------------------------------------
// The shape representations the product-structure export makes for parts, in order; the list
// is made by the first add.
void add_export_occurrence(stepkit::Instance *instance);
// The list, or null before the first add.
ItemList *get_export_occurrences(void);
// Frees the list and its items; the list is none afterwards.
void free_export_occurrences(void);

// ---- Filing exported items ----------------------------------------------------------------------
// Files one new item under the node named by the current node name ("none" when unset) of the
// part file of the index, by the item's type name; styles it first when the colour and layer
// extension is on. An item is filed and styled once per node.
void add_exported_item_to_shape(int part_index, stepkit::Instance *item, WFI_ENTITY *record);
int add_solid_item(int part_index, stepkit::Instance *item);
int add_other_item(int part_index, stepkit::Instance *item);
// A new node: placed by the part's reference-set record of that name, else at the default
// placement (message 399 unless the name is "none"). Null when the record's frame cannot be read.
PartNode *make_part_node(int part_index, const char *name);
// 1 when the neutral part has a reference-set record (640) of that name (exact), given out.
int find_reference_set_record(int part_index, const char *name, WFI_ENTITY **record);
// Forgets which items were filed under which node (each export starts afresh).
void reset_exported_item_filing(void);

// ---- Component exporters ------------------------------------------------------------------------
int export_component_instance(WFI_ENTITY *record, int form, intptr_t data, double *transform,
                              int value, stepkit::Instance **out);
int export_reference_set(WFI_ENTITY *record, int form, intptr_t data, double *transform, int value,
                         stepkit::Instance **out);
// Exports a record of a component part with force and files what it made; reports what was not
// written (561 no exporter, 300 another failure); 0.
int export_member_record(WFI_ENTITY *record, int form, double *transform, int part_index);
// The component instances of a neutral part, while they export without failure.
int export_child_instances(int part_index, int form, intptr_t data, int child_index);
// The prototype records an instance shows, in the child part.
int export_instance_members(WFI_ENTITY *record, int form, intptr_t data, int child_index);

// ---- Geometric sets -------------------------------------------------------------------------
// Wrap an item in a geometric_set_select and file it under the named node: surfaces in the
// node's surface_items, curves and points in its curve_items. Nothing without a node name or
// part file; 0. (The toolkit writes an entity member of a select as the entity itself, so the
// select held is the item.)
int add_surface_select(stepkit::Instance *item, int part_index, const char *node_name);
int add_curve_select(stepkit::Instance *item, int part_index, const char *node_name);
int add_point_select(stepkit::Instance *item, int part_index, const char *node_name);
// The node of that name in the part file of the index, made and added when missing; null when
// there is no part file.
PartNode *part_node_for_select(int part_index, const char *node_name);
// One geometric_set (kind 1, when the node holds a surface) or geometric_curve_set (kind 2)
// named after the node, surfaces first, then curves and points, in filing order: the single
// item of the representation the caller makes. Null with kind 0 when the node has no selects.
stepkit::Instance *export_geometric_sets(PartFile *part_file, const char *node_name, int *kind);
// The members of the geometric sets of a representation as records under the named node of
// the part file; the number of items of the representation.
int import_geometric_sets(stepkit::Instance *representation, PartFile *part_file,
                          const char *node_name);

// ---- Geometry for the body exporters and the STEP file --------------------------------------------
// The surface of a kernel surface record (sense preset to 1); no surface and 0 for a type
// without a writer.
int export_face_surface(WFI_ENTITY *record, stepkit::Instance **surface, int *sense, char **name);
// The curve of a kernel curve record; no curve and 0 for a type without a writer.
int export_edge_curve_geometry(WFI_ENTITY *record, stepkit::Instance **curve, char **name);
// Writes the current design as the STEP file at path (export: direction non-zero) and deletes
// it from memory; saves it back only in the pre-STEP-file mode on import. 0, or 1 when the
// file could not be written (the toolkit's message names it).
int write_step_file(const char *path, int direction);

} // extern "C"
