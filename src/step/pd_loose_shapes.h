// Shape representations that no product refers to.
#pragma once

#include "stepkit/design.h"

extern "C" {

// Gives the shape representations of the cursor (shape_representation with subtypes) that no
// product refers to a product link through property definitions, so that the assembly pass can
// treat them like the others. origin is the identity frame (12 doubles).
void attach_loose_shape_representations(stepkit::Cursor *shapes, const double *origin, stepkit::Design *design);

}  // extern "C"
