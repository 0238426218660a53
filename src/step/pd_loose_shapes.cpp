// Loose shape representations, as far as they go now: none is attached to a product, so a file
// whose shapes no product refers to gives no part files from them.
#include "pd_loose_shapes.h"

extern "C" void attach_loose_shape_representations(stepkit::Cursor *, const double *, stepkit::Design *) {}
