// The kernel surface of one sheet face from its surface record, by the record's neutral type.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

// Makes the surface: *status 0 and *surface on success, else the creator's code (1 for a type
// no creator takes); *name the type's name for messages ("" for an unknown type). limit is the
// limit argument of the revolution, extrusion and offset creators for this face. A surface of
// revolution is made with interface parameter 10 at 1 and, after failure 141 (message 37145),
// once more with it at 0; the parameter is 1 afterwards.
void sheet_face_surface(WFI_ENTITY *e, double scale, double tolerance, int limit, int32_t *surface,
                        double map[12], int *sense, int *status, const char **name);

} // extern "C"
