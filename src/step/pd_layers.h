// Layers and invisibility of STEP items: the interface the run driver and the import call.
#pragma once

extern "C" {

// Before an import: unique layer indexes 0 to 255 for the layer assignments of the read design.
void renumber_presentation_layers(void);
// At the start of import pass 1: collects the invisibility, styled_item and
// presentation_layer_assignment sets of the current design.
void import_layers_and_visibility(void);

}  // extern "C"
