// Kernel surfaces from neutral surface records: planes, cylinders, cones, spheres, tori,
// extrusions and offset surfaces, each with its parameter map (element 0 and 9 scale and offset
// of u, 4 and 10 of v; element 8 = 0 for a map without information).
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

void create_kaveltrin_plane(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_cylindrical_surface(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_conical_surface(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_spherical_surface(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_toroidal_surface(WFI_ENTITY *e, double scale, int *tag, double map[12], int *ifail);
void create_kaveltrin_extruded_surface(WFI_ENTITY *e, double scale, int limit, int *tag, double *tolerance,
                                       double map[12], int *ifail);
void create_kaveltrin_offset_surface(WFI_ENTITY *e, double scale, int limit, int *tag, double *tolerance,
                                     double map[12], int *sense, int *ifail);

}  // extern "C"
