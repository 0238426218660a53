// Layers and invisibility of STEP items: the interface the run driver, the import and the
// export call.
#pragma once

namespace stepkit {
class Instance;
}

extern "C" {

// Before an import: unique layer indexes 0 to 255 for the layer assignments of the read design,
// each described "ZQ Layer %3d".
void renumber_presentation_layers(void);
// At the start of import pass 1: collects the invisible styled items and layer assignments of
// the current design.
void import_layers_and_visibility(void);
// Clears the layer in the current part's layer mask when the assignment is invisible.
void hide_layer_in_mask(stepkit::Instance *assignment, int layer_index);
// Sort order of layer names: names beginning with a digit first, then byte order.
int compare_layer_names(const char *a, const char *b);

// Export: puts the styled item's item into the layer assignment of its layer index (one per
// index and shown flag), listing hidden layers in the shared invisibility.
void export_layers(int layer_index, stepkit::Instance *styled_item, int shown);
// Export: the same for an item that has no style (no colour to give it).
void export_item_layer(int layer_index, stepkit::Instance *item, int shown);
// Export: lists a blanked styled item in the shared invisibility.
void export_invisible_item(stepkit::Instance *styled_item);
// Export: forgets the layer assignments and the shared invisibility of the last export.
void clear_layer_slots(void);

} // extern "C"
