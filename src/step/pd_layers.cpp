// Layers and invisibility, as far as they go now: nothing is renumbered or collected, so an
// imported item keeps the layer its record was given and no item is hidden.
#include "pd_layers.h"

extern "C" void renumber_presentation_layers(void) {}
extern "C" void import_layers_and_visibility(void) {}
