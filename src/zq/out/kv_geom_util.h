// Small shared pieces of the kernel geometry creators: parameter maps, record look-ups and the
// retry after failure 911. The classic creation routines and the basis helpers are the CAD
// layer's (cadapi/classic.h).
#pragma once
#include <stdint.h>

#include <vector>

#include "cadapi/classic.h"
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
template <int ID> inline typename wfi_layout<ID>::element *kvg_main(WFI_ENTITY *e)
{
    typename wfi_layout<ID>::element *p = nullptr;
    if (!e || wfi_element<ID>(e, 1, &p) != 0) return nullptr;
    return p;
}

int kvg_iparam(int number);
void kvg_set_iparam(int number, int value);

// Calls make; after failure 911 calls it once more with interface parameter 1 set to 0, and
// sets the parameter back.
template <class F> inline int kvg_retry_911(F make)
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

// Distinct knots (within 1e-11) and their multiplicities of a full knot vector.
void kvg_compress_knots(const double *knots, int count, std::vector<double> &distinct,
                        std::vector<int> &mult);
