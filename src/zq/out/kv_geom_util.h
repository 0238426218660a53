// Small shared pieces of the kernel geometry creators: parameter maps, record look-ups, the
// retry after failure 911 and the classic creation routines of points, lines and surfaces.
#pragma once
#include <stdint.h>

#include <vector>

#include "wfi.h"

// Identity map; element 8 says whether the map carries information (1) or not (0).
void kvg_map_identity(double map[12], double element8);
// The entity's first parameter-map record copied into map; false when it has none.
bool kvg_map_from_record(WFI_ENTITY *e, double map[12]);
// The signed sense word of descriptor 54; 1 without one.
int kvg_sense(WFI_ENTITY *e);
// The first (index 1) or second parameter range record; false when absent.
bool kvg_range(WFI_ENTITY *e, int index, double range[2]);
// The orientation rows (descriptor 16) of the placement that descriptor 102 names; the status
// of the look-ups (0 when found).
int kvg_placement_rows(WFI_ENTITY *e, double rows[9]);
// The first source id of the entity, 0 when it has none.
int kvg_source_id(WFI_ENTITY *e);
// The main record (descriptor = type) or null.
template <int ID>
inline typename wfi_layout<ID>::element *kvg_main(WFI_ENTITY *e)
{
    typename wfi_layout<ID>::element *p = nullptr;
    if (!e || wfi_element<ID>(e, 1, &p) != 0) return nullptr;
    return p;
}

int kvg_iparam(int number);
void kvg_set_iparam(int number, int value);

// Calls make; after failure 911 calls it once more with interface parameter 1 set to 0, and
// sets the parameter back.
template <class F>
inline int kvg_retry_911(F make)
{
    int rc = make();
    if (rc == 911) {
        int saved = kvg_iparam(1);
        kvg_set_iparam(1, 0);
        rc = make();
        kvg_set_iparam(1, saved);
    }
    return rc;
}

// Unit vector of v, or v unchanged when it has no length; a unit vector perpendicular to axis
// (from hint when it is not parallel).
void kvg_unit(double v[3]);
void kvg_perpendicular(const double axis[3], const double hint[3], double out[3]);

// Distinct knots (within 1e-11) and their multiplicities of a full knot vector.
void kvg_compress_knots(const double *knots, int count, std::vector<double> &distinct, std::vector<int> &mult);

// Classic creation routines (positions and lengths in kernel units).
void crcapo_(const double *x, const double *y, const double *z, int32_t *tag, int *ifail);
void crlicu_(const double point[3], const double direction[3], int32_t *tag, int *ifail);
void crplsu_(const double point[3], const double normal[3], int32_t *tag, int *ifail);
void crcysu_(const double point[3], const double axis[3], const double *radius, int32_t *tag, int *ifail);
void crcosu_(const double point[3], const double axis[3], const double *radius, const double *semi_angle,
             int32_t *tag, int *ifail);
void crspsu_(const double centre[3], const double *radius, int32_t *tag, int *ifail);
void crtosu_(const double centre[3], const double axis[3], const double *major, const double *minor,
             int32_t *tag, int *ifail);
