// Kernel surfaces from neutral surface records: planes, cylinders, cones, spheres, tori,
// extrusions, offset, ruled and foreign surfaces, each with its parameter map (element 0 and 9 scale and offset
// of u, 4 and 10 of v; element 8 = 0 for a map without information).
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

void create_kaveltrin_plane(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_cylindrical_surface(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                          int *ifail);
void create_kaveltrin_conical_surface(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                      int *ifail);
void create_kaveltrin_spherical_surface(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                        int *ifail);
void create_kaveltrin_toroidal_surface(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                       int *ifail);
void create_kaveltrin_extruded_surface(WFI_ENTITY *e, double scale, int limit, int *tag,
                                       double *tolerance, double map[12], int *ifail);
void create_kaveltrin_offset_surface(WFI_ENTITY *e, double scale, int limit, int *tag,
                                     double *tolerance, double map[12], int *sense, int *ifail);
// Ruled (210) and foreign (660) surfaces: the CAD object of the record is built, the kernel
// surface of its one face copied into *tag and the CAD object deleted; ifail 914 when the object
// has more than one face, else the first failing status or kernel code; the map has no
// information.
void create_kaveltrin_from_ruled_surface(WFI_ENTITY *e, int *tag, double map[12], int *ifail);
void create_kaveltrin_from_foreign_surface(WFI_ENTITY *e, int *tag, double map[12], int *ifail);
// A copy of the kernel surface of the one face of CAD body object into *tag (0 when none), and
// the CAD body deleted: 0, 914 for a body of more than one face, 19 for no object, else the
// failing status or kernel code.
int kv_copy_single_face_surface(int object, int *tag);

} // extern "C"
