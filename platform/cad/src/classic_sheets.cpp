// Classic by-reference routines of sheets: a sheet body of a surface over a parameter box, the
// surface's own parameter bounds, and the kernel-interface list calls the sheet creators use.
#include <math.h>
#include <setjmp.h>

#include "cadapi/classic.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "platsys/error.h"

using cad::put;
using cad::quietly;

namespace {

// The bound kind of one end of a parameter interval.
int end_kind(const VK_PARAM_sf_t &p, double value)
{
    // Each end is judged by itself, so a half-infinite interval has one unbounded end. Being
    // unbounded takes precedence over being periodic.
    if (!isfinite(value) || fabs(value) >= 1e99) return CLASSIC_BOUND_UNBOUNDED;
    return p.bound == VK_PARAM_PERIODIC ? CLASSIC_BOUND_PERIODIC : CLASSIC_BOUND_BOUNDED;
}

// A bounded side (u fixed at value when along_v, else v fixed) whose three sample points
// coincide: the side collapses to a point (a pole or an apex).
bool side_collapses(int32_t surface, bool along_v, double value, const double other[2])
{
    if (!isfinite(other[0]) || !isfinite(other[1]) || fabs(other[0]) >= 1e99 ||
        fabs(other[1]) >= 1e99)
        return false;
    double p[3][3];
    for (int k = 0; k < 3; k++) {
        // The samples are the start, middle and end of the side: 0, 2, 4 for a range of 0 to 4.
        // The middle one matters because on a closed side, such as the rim of a cylinder, the two
        // ends coincide although the side has length.
        double w = other[0] + (other[1] - other[0]) * k / 2;
        if (VK_SURF_eval(surface, along_v ? value : w, along_v ? w : value, 0, 0, p[k]) != 0)
            return false;
    }
    for (int k = 1; k < 3; k++)
        if (fabs(p[k][0] - p[0][0]) + fabs(p[k][1] - p[0][1]) + fabs(p[k][2] - p[0][2]) > 1e-10)
            return false;
    return true;
}

} // namespace

extern "C" {

void ptrlli_(const int32_t *list, const int *pos, const int *n, const double *values, int *ifail)
{
    // A null values pointer is accepted when there is nothing to write.
    if (!list || !pos || !n || (*n > 0 && !values)) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, VKX_list_put_reals(*list, *pos, *n, values));
}

int KI_crlist(int kind, int32_t *list)
{
    // The KI_ functions take plain values, pass their addresses to the by-reference routine and
    // return its ifail as the result.
    int ifail = 0;
    crlist_(&kind, list, &ifail);
    return ifail;
}

int KI_ptrlli(int32_t list, int pos, int n, const double *values)
{
    int ifail = 0;
    ptrlli_(&list, &pos, &n, values, &ifail);
    return ifail;
}

int KI_delent(int32_t entity)
{
    int ifail = 0;
    delent_(&entity, &ifail);
    return ifail;
}

void crbyge_(const int32_t *surface, const int *count, const int *codes, const int32_t *lists,
             int32_t *body, int *ifail)
{
    if (!surface || !count || !body || *count < 0 || *count > 2 ||
        (*count > 0 && (!codes || !lists)))
        return put(ifail, VK_ERR_BAD_ARG);
    *body = 0;
    double u[2] = {0, 0}, v[2] = {0, 0};
    bool has_u = false, has_v = false;
    for (int i = 0; i < *count; i++) {
        int n = 0;
        // Ranges may come in either order, since the code picks the array. A code that is neither
        // U nor V is an error, as is a list that does not hold exactly two values. If a code is
        // repeated, the later range replaces the earlier.
        double *into = codes[i] == CLASSIC_RANGE_U ? u : codes[i] == CLASSIC_RANGE_V ? v : nullptr;
        if (!into || VKX_list_count(lists[i], &n) != 0 || n != 2) return put(ifail, VK_ERR_BAD_ARG);
        int rc = VKX_list_get_reals(lists[i], 1, 2, into);
        if (rc != 0) return put(ifail, rc);
        (into == u ? has_u : has_v) = true;
    }
    put(ifail, quietly([&] {
            // A direction without a range is passed as null, so the zeros in u and v are not
            // mistaken for a range of 0 to 0.
            return VKX_sheet_from_surface(*surface, has_u ? u : nullptr, has_v ? v : nullptr, body);
        }));
}

void ensupa_(const int32_t *surface, double u[2], double v[2], int kinds[4], int *ifail)
{
    if (!surface || !u || !v || !kinds) return put(ifail, VK_ERR_BAD_ARG);
    VK_PARAM_sf_t pu = {}, pv = {};
    int rc = quietly([&] { return VK_SURF_ask_params(*surface, &pu, &pv); });
    if (rc != 0) return put(ifail, rc);
    u[0] = pu.interval[0];
    u[1] = pu.interval[1];
    v[0] = pv.interval[0];
    v[1] = pv.interval[1];
    // The order is low u, high u, low v, high v, and the loop below relies on it: k below 2 means
    // a u end, otherwise v[k - 2].
    kinds[0] = end_kind(pu, u[0]);
    kinds[1] = end_kind(pu, u[1]);
    kinds[2] = end_kind(pv, v[0]);
    kinds[3] = end_kind(pv, v[1]);
    quietly([&] {
        for (int k = 0; k < 4; k++) {
            const bool along_v = k < 2;
            const double value = along_v ? u[k] : v[k - 2];
            // Only bounded ends are tested, so periodic and unbounded ones keep their kind. For k
            // = 2 the side has v fixed at v[0] and is sampled across u. A side that cannot be
            // evaluated stays bounded and does not fail the call.
            if (kinds[k] == CLASSIC_BOUND_BOUNDED &&
                side_collapses(*surface, along_v, value, along_v ? v : u))
                kinds[k] = CLASSIC_BOUND_DEGENERATE;
        }
        return 0;
    });
    put(ifail, 0);
}

} // extern "C"
