// Colours and styles of STEP items, in both directions: the interface the STEP side calls.
#pragma once

#include "wfi.h"

namespace stepkit {
class Instance;
}

extern "C" {

// Empties the colour cache; empties the style caches and style sets.
void clear_colour_cache(void);
void clear_style_cache(void);

// Makes a mechanical_design_geometric_presentation_representation with an empty name, an empty
// set of items and the given context in the current design; gives the representation out as
// the item set (its "items" are the set) and returns it. NULL when there is no current design.
stepkit::Instance *new_styled_representation(stepkit::Instance *context, stepkit::Instance **item_set);
// Adds the styled item to the item set's items, once.
void add_styled_representation(stepkit::Instance *item_set, stepkit::Instance *styled_item);

// The presentation style (colour, font, layer) of an exported item; 0.
int export_item_style(WFI_ENTITY *record, stepkit::Instance *item, int part_index);
// The colour, layer and visibility of an imported representation item onto its record: 0, or
// -21 when the instance is missing or not a representation_item.
int import_item_style(stepkit::Instance *item, WFI_ENTITY *record);
// The surface colour of the styled items of a face onto its surface record.
void import_styled_items(stepkit::Instance *item, WFI_ENTITY *record);
// Queues a face with the colour of its surface record for the colour writer of the export.
void collect_record_colour(stepkit::Instance *item, WFI_ENTITY *record);
// The neutral part whose colours the export writes: the child part of the component instance
// exported last, 1 (the exported part) at the start and after the product structure.
void set_colour_part(int part_index);
int get_colour_part(void);

}  // extern "C"
