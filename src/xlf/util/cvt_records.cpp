// Neutral B-curve (90) and B-surface (430) records made from lists of segments: one record per
// segment in the main import part; two or more become the members of a group record.
#include <stdlib.h>
#include <string.h>

#include "wfi.h"
#include "wfi_types.h"
#include "xlf_bspl.h"

namespace {

// Each segment becomes a record filled descriptor by descriptor, and collect then links it into
// the result. The return codes form a chain: the first nonzero one skips the remaining steps and
// is handed to the caller. The two exported functions take over their input arrays and release
// them on success and failure alike. The template ID selects both the descriptor and its element
// type, so the pointer handed back matches what was created.
template <int ID> int add(WFI_ENTITY *e, typename wfi_layout<ID>::element **out)
{
    void *p = nullptr;
    const int rc = wfi_create_record_of_type(e, WFI_DESC(ID), &p);
    *out = static_cast<typename wfi_layout<ID>::element *>(p);
    return rc;
}

// n elements of a descriptor copied from values (each of the descriptor's size).
template <int ID> int add_array(WFI_ENTITY *e, const void *values, int n)
{
    const int rc = wfi300(e, WFI_DESC(ID), n);
    // With no elements to fill, the result of wfi300 stands and values is not read.
    if (rc != 0 || n <= 0) return rc;
    for (int i = 1; i <= n; i++) {
        void *p = nullptr;
        const int r = wfi310(e, WFI_DESC(ID), i, &p);
        if (r != 0) return r;
        // Elements are numbered from 1 but values from 0, hence i - 1. The copy is raw, so values
        // must have exactly the layout of the element type.
        memcpy(p, (const char *)values + (size_t)(i - 1) * sizeof(typename wfi_layout<ID>::element),
               sizeof(typename wfi_layout<ID>::element));
    }
    return 0;
}

// Takes the made record into the result: alone, or as a member of the group (made at the
// second record).
int collect(WFI_ENTITY *record, WFI_ENTITY **out, WFI_ENTITY **group)
{
    int rc = wfi115(WFI_PART_MAIN, record);
    if (rc != 0) return rc;
    // A lone record is itself the result, and no group is made for it.
    if (!*out) {
        *out = record;
        return 0;
    }
    WFI_ENTITY_REF *ref = nullptr;
    if (!*group) {
        if ((rc = wfi200(WFI_TYPE_GROUP, group)) != 0) return rc;
        if ((rc = wfi115(WFI_PART_MAIN, *group)) != 0) return rc;
        // The first record is reachable only through *out, so it must be entered in the group
        // before *out is switched to the group. From the third record on, this block is skipped
        // and only the new member is added.
        wfi241(*out, 1);
        if ((rc = add<111>(*group, &ref)) != 0) return rc;
        ref->entity = *out;
        *out = *group;
    }
    wfi241(record, 1);
    if ((rc = add<111>(*group, &ref)) != 0) return rc;
    ref->entity = record;
    return 0;
}

// One record 90 of a segment.
int bcurve_record(int order, int n, const double *poles, const double *knots, const double *range,
                  WFI_ENTITY **record)
{
    int rc = wfi200(WFI_TYPE_CAD_BCURVE, record);
    WFI_BCURVE_HEADER *h = nullptr;
    WFI_UV_BOUNDS *b = nullptr;
    if (rc == 0) rc = add<26>(*record, &h);
    if (rc == 0) {
        h->order = (int16_t)order;
        h->poles = n;
        rc = add<56>(*record, &b);
    }
    if (rc == 0) {
        b->u_start = range[0];
        b->u_end = range[1];
        // A B-spline has order + n knots: order 4 with 7 poles reads 11 values.
        rc = add_array<27>(*record, knots, order + n);
    }
    if (rc == 0) rc = add_array<19>(*record, poles, n);
    return rc;
}

// Frees the inner arrays only, the callers free the outer ones; a list passed as null is skipped.
void free_lists(int count, double **a, double **b, double **c)
{
    for (int i = 0; i < count; i++) {
        if (a) free(a[i]);
        if (b) free(b[i]);
        if (c) free(c[i]);
    }
}

} // namespace

// counts ends with a value of 0 or less, and ranges holds a start and an end per segment. All
// arrays, inner ones included, must come from malloc and are invalid after the call.
extern "C" int cv0090e(int order, int *counts, double **poles, double **knots, double *ranges,
                       WFI_ENTITY **out)
{
    *out = nullptr;
    int n = 0;
    while (counts && counts[n] > 0) n++;
    WFI_ENTITY *group = nullptr;
    int rc = 0;
    for (int i = 0; i < n && rc == 0; i++) {
        WFI_ENTITY *record = nullptr;
        rc = bcurve_record(order, counts[i], poles[i], knots[i], ranges + 2 * i, &record);
        if (rc == 0) rc = collect(record, out, &group);
    }
    // n, not the number of records made, bounds this, so the arrays of segments skipped after a
    // failure are released too.
    free_lists(n, poles, knots, nullptr);
    free(poles);
    free(knots);
    free(ranges);
    free(counts);
    return rc;
}

// The surface counterpart of cv0090e: the lists end at the first segment where either count is 0
// or less, and the same handover of the arrays applies.
extern "C" int cv0430e(int u_order, int v_order, int *u_counts, int *v_counts, double **u_knots,
                       double **v_knots, double **poles, double *u_ranges, double *v_ranges,
                       WFI_ENTITY **out)
{
    *out = nullptr;
    int n = 0;
    while (u_counts && v_counts && u_counts[n] > 0 && v_counts[n] > 0) n++;
    WFI_ENTITY *group = nullptr;
    int rc = 0;
    for (int i = 0; i < n && rc == 0; i++) {
        WFI_ENTITY *record = nullptr;
        WFI_BSURF_HEADER *h = nullptr;
        WFI_UV_BOUNDS *b = nullptr;
        const int nu = u_counts[i], nv = v_counts[i];
        rc = wfi200(WFI_TYPE_CAD_BSURFACE, &record);
        if (rc == 0) rc = add<20>(record, &h);
        if (rc == 0) {
            *h = {(int16_t)u_order, (int16_t)v_order, nu, nv};
            rc = add<56>(record, &b);
        }
        if (rc == 0) {
            *b = {u_ranges[2 * i], u_ranges[2 * i + 1], v_ranges[2 * i], v_ranges[2 * i + 1]};
            rc = add_array<14>(record, u_knots[i], u_order + nu);
        }
        if (rc == 0) rc = add_array<15>(record, v_knots[i], v_order + nv);
        // The poles of a patch are one flat array of nu * nv elements, so 4 by 5 poles reads 20.
        if (rc == 0) rc = add_array<19>(record, poles[i], nu * nv);
        if (rc == 0) rc = collect(record, out, &group);
    }
    // This must come before the outer arrays are freed, since it reads the inner pointers from
    // them.
    free_lists(n, u_knots, v_knots, poles);
    free(u_knots);
    free(v_knots);
    free(poles);
    free(u_ranges);
    free(v_ranges);
    free(u_counts);
    free(v_counts);
    return rc;
}
