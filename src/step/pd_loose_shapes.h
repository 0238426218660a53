// Shape representations that no product refers to.
#pragma once

#include "stepkit/design.h"

extern "C" {

// Gives the shape representations of the cursor (shape_representation with subtypes) that no
// product refers to a product link through property definitions, so that the assembly pass can
// treat them like the others. origin is the identity frame (12 doubles).
void attach_loose_shape_representations(stepkit::Cursor *shapes, const double *origin,
                                        stepkit::Design *design);
// The product_definition_shape of a new placeholder product of that name (id and name), with its
// formation and definition.
stepkit::Instance *create_placeholder_product(const char *name);

} // extern "C"
