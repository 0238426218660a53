// Routines that the solid builder reaches through their declared interfaces and that come in
// full with the check-fault repair, the fault report, the internal category, the validation
// comparison, surfaces of revolution and curves through CAD curves. Here each has
// the least behaviour its callers can rely on (each is described at its declaration).
#pragma once
#include <stdint.h>

#include "kvkernel/vkx_model.h"

// The body check of every selector but the face-face one (the final check of a stage), and the
// same followed by the face-face check.
inline constexpr int ZQ_CHECKS_BUT_FACE_FACE[8] = {
    VKX_CHECK_GEOMETRY_PRESENT,  VKX_CHECK_GEOMETRY_VALID,
    VKX_CHECK_ON_CURVES,         VKX_CHECK_ON_SURFACES,
    VKX_CHECK_SELF_INTERSECTION, VKX_CHECK_LOOPS,
    VKX_CHECK_BODY_SENSE,        VKX_CHECK_IDS};
inline constexpr int ZQ_CHECKS_WITH_FACE_FACE[9] = {
    VKX_CHECK_GEOMETRY_PRESENT,  VKX_CHECK_GEOMETRY_VALID,
    VKX_CHECK_ON_CURVES,         VKX_CHECK_ON_SURFACES,
    VKX_CHECK_SELF_INTERSECTION, VKX_CHECK_LOOPS,
    VKX_CHECK_BODY_SENSE,        VKX_CHECK_IDS,
    VKX_CHECK_FACE_FACE};

struct WFI_ENTITY;
struct WFI_LIST;

// One entry of the solid builder's geometry map.
struct topo_geom_entry {
    int32_t topol;
    int32_t geom;
    int32_t source_id;
};

extern "C" {

// Check-fault repair: here it repairs nothing; it checks the body with every stage but the
// face-face one (selectors 16601-16607, 16609) and hands back the faults left (count and new
// kernel lists of codes, entities and positions; the lists given are deleted).
int zqof_fix_ferr(double tolerance, int32_t body, int solid_kind, topo_geom_entry *map,
                  int map_count, int *fault_count, int32_t *codes, int32_t *entities,
                  int32_t *positions);
// Check-fault report: one message per fault (37150 for solid kind 4, else 37134) with its code;
// *no_body := 1 when a fault is missing geometry (13803).
int zqof_analyze_ferr(int fault_count, int32_t codes, int32_t entities, int *no_body,
                      int solid_kind);
// Internal category: no group is found here, so the internal steps find nothing to link.
WFI_ENTITY *find_ngroup(const char *name);
int read_internal(WFI_ENTITY *group, intptr_t **ids, int *count);
int check_internal(WFI_ENTITY *record, int32_t edge, int32_t *tags, int *found, const intptr_t *ids,
                   int count);
int create_internal(int found, const int32_t *tags, int *object);
// Validation properties of the file: nothing is written or compared here.
int zqof_validation_values(WFI_ENTITY *record, int body, double scale);
// Surface of revolution: the generatrix (line, circle, ellipse or B-curve record) swept about
// the axis; the map carries no information (element 8 = 0) and *sense is 1.
void create_kaveltrin_surface_of_revolution(WFI_ENTITY *e, double scale, int limit, int *tag,
                                            double *tolerance, double map[12], int *sense,
                                            int *ifail);
// Conics through CAD conics: not made here (*ifail 999, no curve).
void create_kaveltrin_piecewise_bcurve(WFI_ENTITY *e, double factor1, double factor2,
                                       WFI_ENTITY *start_vertex, WFI_ENTITY *end_vertex, int *tag,
                                       double map[12], int *ifail);
} // extern "C"
