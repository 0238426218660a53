// The STEP entity dispatch of the import: the table of entity types with their conformance
// classes and one mapper per import pass, the routine every STEP instance goes through
// (map_step_instance), the instance maps of the neutral parts being filled, the naming of neutral
// records after their STEP items, the label-instance pair list of the body export, and the walk
// over a whole design that the instance counts and the product-data pass use.
//
// Passes: 0 builds the assembly structure, 1 the geometry and topology, 2 the product data
// (the pass number lives with the product structure, ps_structure.h).
#pragma once

#include <stdint.h>

#include "wfi.h"

namespace stepkit {
class Instance;
class Design;
} // namespace stepkit

// A mapper: maps one STEP instance, with the shared scratch area of twelve doubles as context
// (the conic frame), and gives the neutral entity it made through out (or none). 0 when it
// mapped the instance.
typedef int (*step_mapper)(stepkit::Instance *instance, double *context, WFI_ENTITY **out);

// One row of the dispatch table.
struct step_entity_map {
    const char *name; // lower case; complex types as their leaf names joined by "_and_"
    int32_t count;    // instances of the type in the design counted last
    uint8_t cc1, cc2, cc3, cc4, cc5, cc6; // AP203 conformance classes
    step_mapper mapper[3];                // one per pass (0, 1, 2); null where the pass has none
    int8_t mapper_pass; // the pass whose mapper the row names, -1 none; the mapper is null
                        // there while its module is not in the build
};

enum { STEP_ENTITY_MAP_ROWS = 273, STEP_MAPPER_CONTEXT_SIZE = 12 };
enum { INSTANCE_MAP_GROWTH = 10000 };

// Messages of the dispatch: a reference cycle met by the walk over a design; instances of a type
// whose mapper is not in this build.
enum { DISPATCH_MSG_REFERENCE_CYCLE = 31100, DISPATCH_MSG_NOT_MAPPED = 31102 };

// A callback of the walk: the instance reached and the two words passed through.
typedef int (*step_walk_callback)(stepkit::Instance *instance, intptr_t word1, intptr_t word2);

extern "C" {

// ---- The table ---------------------------------------------------------------------------------
extern step_entity_map step_entity_table[];
int step_entity_table_size(void);
// The row of a type name (bisection), null when the table has none.
step_entity_map *find_step_entity_row(const char *name);

// ---- Dispatch ----------------------------------------------------------------------------------
// Maps one instance with the mapper of the current pass when its type has a row and lies in the
// modules chosen for the run; always 1. out: the neutral entity the mapper made, or none.
int map_step_instance(stepkit::Instance *instance, WFI_ENTITY **out);
// 1 and the entity when the instance is in the current instance map (its first pair), else 0.
int lookup_mapped_instance(stepkit::Instance *instance, WFI_ENTITY **out);
// The walk over the current design with map_step_instance for every instance not yet visited; 1.
int map_all_step_instances(void);
// The walk that marks every instance and counts it on its row; 1.
int count_step_instances(void);
// The same marks and counts for a design as the reader made it, where every reference reaches
// one of the design's own instances, so that the walk would meet each instance once: one pass
// over the design's instances in order; 1.
int count_read_instances(void);
// The count of the first row at or after *row with a non-zero count, its name, and its index in
// *row; 0 when no such row is left.
int next_counted_entity_type(int *row, const char **name);
// Zeroes every row's count and not-mapped count and empties the label-instance pair list.
void reset_entity_counts(void);
// Instances of the row (by index) that reached the dispatch in the pass of the row's mapper
// while that mapper is not in the build, each counted once.
int not_mapped_count(int row);
// One message per row with such instances, then the counts are zeroed; the number of rows.
int report_not_mapped_instances(void);
// The shared scratch area handed to every mapper.
double *step_mapper_context(void);

// ---- Naming ------------------------------------------------------------------------------------
// Names the neutral entity after the STEP item's name attribute (name record, descriptor 30), or
// "InputEntId" and the ten-digit STEP id when the item has no usable name and
// FORCE_IMPORT_ENTITY_NAMING is "On"; 0.
int name_neutral_from_step(stepkit::Instance *item, WFI_ENTITY *entity);
// The text of the entity's name record; 0 (text null when it has none).
int get_neutral_name(WFI_ENTITY *entity, char **text);
// Forgets the once-per-process naming state (the forced-naming choice is read again and the
// invalid-name report may be given again).
void reset_entity_naming(void);

// ---- Instance maps -----------------------------------------------------------------------------
// Room for the maps of n part files (n + 1 slots; slot 0 is the header); no map current.
void alloc_part_instance_maps(int n);
// Makes the map of neutral part p current (slot p - 1 for p >= 2, slot 0 otherwise).
void select_part_instance_map(int part);
// Reports the instances not mapped, frees every map, then the part lists of the product structure.
void free_instance_maps(void);
// Pairs in the current map (0 when none is current).
int current_instance_map_count(void);

// ---- Label-instance pairs (body export) --------------------------------------------------------
int add_int_pointer_pair(int label, stepkit::Instance *instance);
int lookup_int_pointer_pair(int label, stepkit::Instance **instance);
void reset_pair_list(void);
void clear_pair_count(void);

// ---- The walk ----------------------------------------------------------------------------------
// Visits every instance of the current design's data section not yet visited, in a fresh
// traversal: the callback first, then the instances it refers to, in attribute order. A marked
// instance is passed over when it is reached again; an unmarked one is visited each time. A
// reference back to an instance on the chain being walked is reported and not followed. 1.
int walk_design_instances(step_walk_callback callback, intptr_t word1, intptr_t word2);
// Open and close a toolkit traversal of the current design around a caller's own visits.
void open_visit_traversal(void);
void close_visit_traversal(void);

} // extern "C"
