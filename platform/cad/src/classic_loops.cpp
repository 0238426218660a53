// Classic by-reference routines of trimmed curves, SP-curves and tag lists used by the loop
// builders: curve data and intervals, discontinuities, parameters of points, B-curve data,
// SP-curves from parameter-space data or by projection, copies and list edits, and the journal
// comment; with the interface's by-value forms (KI_).
#include <math.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cadapi/classic.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "platsys/error.h"

using cad::put;
using cad::quietly;

namespace {

// The point of a curve at t, as three values (z 0 for a curve of the parameter plane).
int point_at(int32_t curve, double t, double p[3])
{
    int32_t top = 0, cls = 0, type = 0;
    double v[3] = {0, 0, 0};
    // The type is needed as well as the point, because a curve of the parameter plane has no z of
    // its own.
    int rc = VK_ENTITY_ask_top_class(curve, &top, &cls, &type);
    if (rc == 0) rc = VK_CURVE_eval(curve, t, 0, v);
    // On failure p keeps its old contents.
    if (rc != 0) return rc;
    p[0] = v[0];
    p[1] = v[1];
    p[2] = type == VK_TYPE_BCURVE2D ? 0.0 : v[2];
    return 0;
}

// A new tag list holding one tag.
int32_t list_of_one(int32_t tag)
{
    // The result stays 0 when no list can be created.
    int32_t list = 0;
    if (VKX_list_create(VK_LIST_TAG, &list) == 0) VKX_list_put_ints(list, 0, 1, &tag);
    return list;
}

} // namespace

extern "C" {

void outrcu_(const int32_t *curve, int32_t *basis, double start[3], double end[3], double params[2],
             int *ifail)
{
    if (!curve || !basis || !start || !end || !params) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] {
            int32_t cls = 0;
            int rc = VK_ENTITY_ask_class(*curve, &cls);
            if (rc != 0) return rc;
            // A trimmed curve gives its basis and its trimming parameters; any other curve is its
            // own basis, with its full interval.
            if (cls == VK_TYPE_TRCURVE) {
                rc = VK_TRCURVE_ask(*curve, basis, params);
            } else {
                *basis = *curve;
                rc = VK_CURVE_ask_interval(*curve, params);
            }
            // Both ends are evaluated on the basis, so start matches params[0] and end matches
            // params[1] in the basis's own parameter.
            if (rc == 0) rc = point_at(*basis, params[0], start);
            if (rc == 0) rc = point_at(*basis, params[1], end);
            return rc;
        }));
}

void encupa_(const int32_t *curve, double interval[2], int *ifail)
{
    if (!curve || !interval) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] { return VK_CURVE_ask_interval(*curve, interval); }));
}

void endipe_(const int32_t *entity, const int *option, int *n, int32_t *params, int32_t *kinds,
             int *ifail)
{
    if (!entity || !option || !n || !params || !kinds) return put(ifail, VK_ERR_BAD_ARG);
    *n = 0;
    *params = *kinds = 0;
    // G1 is the one option accepted; another value is refused after the outputs have been zeroed.
    if (*option != CLASSIC_DISCONT_G1) return put(ifail, VK_ERR_BAD_ARG);
    int rc = quietly([&] { return VKX_discontinuities(*entity, n, params, kinds); });
    if (rc == 0 && *n == 0) {
        // None: nothing is handed out and the status says so.
        if (*params) VKX_list_delete(*params);
        if (*kinds) VKX_list_delete(*kinds);
        *params = *kinds = 0;
        // This status is not zero although nothing failed, so callers must tell it apart from an
        // error.
        rc = CLASSIC_NONE_FOUND;
    }
    put(ifail, rc);
}

void enpapc_(const int32_t *curve, const double point[3], double *t, int *ifail)
{
    if (!curve || !point || !t) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] {
            int found = 0, index = 0;
            double d = 0, q[3], param[2] = {0, 0};
            // The array form of the enquiry is called with one curve and one point, so each output
            // is a single item and param[0] is the parameter on that curve.
            int rc = VK_GEOM_range_array_vector(1, curve, point, &found, &index, &d, q, param);
            // The call can return 0 without a hit. That is turned into an error so that a caller
            // does not read a t that was never set.
            if (rc == 0 && found != VK_RANGE_FOUND) rc = VK_ERR_GENERAL;
            if (rc == 0) *t = param[0];
            return rc;
        }));
}

void oubspc_(const int32_t *curve, int *dim, int *order, int *n, int32_t *vertices, int32_t *knots,
             int32_t *knot_types, int *ifail)
{
    if (!curve || !dim || !order || !n || !vertices || !knots || !knot_types)
        return put(ifail, VK_ERR_BAD_ARG);
    *vertices = *knots = *knot_types = 0;
    VK_BCURVE_sf_t b;
    // Clearing the structure leaves no stray pointers or counts in it before the kernel fills it
    // in.
    memset(&b, 0, sizeof b);
    int rc = quietly([&] { return VK_BCURVE_ask(*curve, &b); });
    if (rc != 0) return put(ifail, rc);
    *dim = b.vertex_dim;
    *order = b.degree + 1;
    *n = b.n_vertices;
    // The kernel keeps distinct knots with multiplicities, while this interface gives the full
    // sequence: knots 0 and 1 with multiplicity 4 each become 0,0,0,0,1,1,1,1.
    std::vector<double> full;
    for (int i = 0; i < b.n_knots; i++)
        for (int m = 0; m < b.knot_mult[i]; m++) full.push_back(b.knot[i]);
    // The knot type list holds this one value, which tells a periodic curve from a bounded one.
    const int32_t type = b.is_periodic ? CLASSIC_BOUND_PERIODIC : CLASSIC_BOUND_BOUNDED;
    VKX_list_create(VK_LIST_REAL, vertices);
    // The length is counted in reals, not vertices: 4 vertices of dimension 3 make 12.
    VKX_list_put_reals(*vertices, 0, b.n_vertices * b.vertex_dim, b.vertex);
    VKX_list_create(VK_LIST_REAL, knots);
    VKX_list_put_reals(*knots, 0, (int)full.size(), full.data());
    VKX_list_create(VK_LIST_INT, knot_types);
    VKX_list_put_ints(*knot_types, 0, 1, &type);
    // The arrays handed out by the enquiry are released here, after the lists have been filled
    // from them.
    VK_MEMORY_free(b.vertex);
    VK_MEMORY_free(b.knot);
    VK_MEMORY_free(b.knot_mult);
    put(ifail, 0);
}

void crspcu_(const int32_t *surface, const int *dim, const int *order, const int *n,
             const double *vertices, const double *knots, const int *periodic, int32_t *list,
             int *ifail)
{
    if (!surface || !dim || !order || !n || !vertices || !knots || !list)
        return put(ifail, VK_ERR_BAD_ARG);
    *list = 0;
    // Dimension 2 is a plain parameter-plane curve and 3 a rational one. An order of at least 2
    // means degree 1 or more, and there must be at least as many vertices as the order.
    if ((*dim != 2 && *dim != 3) || *order < 2 || *n < *order) return put(ifail, VK_ERR_BAD_ARG);
    const bool is_periodic = periodic && *periodic;
    // The caller's knot array must have this length: for 4 vertices of order 4 that is 8 knots
    // when bounded and 5 when periodic.
    const int n_knots = is_periodic ? *n + 1 : *n + *order;
    // Distinct knots and their multiplicities.
    std::vector<double> distinct;
    std::vector<int> mult;
    for (int i = 0; i < n_knots; i++) {
        // Knots must be finite and must not decrease; the merging below depends on that order.
        if (!isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return put(ifail, VK_ERR_BAD_ARG);
        // A knot within 1e-12 of the last distinct value raises its multiplicity, so
        // 0,0,0,0,1,1,1,1 becomes 0 and 1 with 4 each. The comparison is with the first knot of
        // the run, so small steps cannot drift.
        if (!distinct.empty() && knots[i] - distinct.back() <= 1e-12)
            mult.back()++;
        else
            distinct.push_back(knots[i]), mult.push_back(1);
    }
    VK_BCURVE_sf_t b;
    memset(&b, 0, sizeof b);
    b.degree = *order - 1;
    b.n_vertices = *n;
    b.vertex_dim = *dim;
    b.is_rational = *dim == 3;
    b.vertex = const_cast<double *>(vertices);
    b.n_knots = (int)distinct.size();
    // The structure borrows the storage of both vectors, so they must stay alive and unchanged
    // until the curve has been created.
    b.knot = distinct.data();
    b.knot_mult = mult.data();
    b.is_periodic = is_periodic;
    b.is_2d = 1;
    int32_t c2 = 0, sp = 0;
    // The curve is first made in the parameter plane and then placed on the surface; the second
    // step is skipped if the first fails.
    int rc = quietly([&] { return VK_BCURVE_create(&b, &c2); });
    if (rc == 0) rc = quietly([&] { return VK_SPCURVE_create(*surface, c2, &sp); });
    if (rc != 0) return put(ifail, rc);
    *list = list_of_one(sp);
    put(ifail, 0);
}

// The tolerance must be above 0 and at most 1e-3; written as a negated comparison, the test
// refuses NaN as well.
void crsptc_(const int32_t *curve, const int32_t *surface, const int *, const int *,
             const double *tolerance, int32_t *list, int *ifail)
{
    if (!curve || !surface || !tolerance || !list) return put(ifail, VK_ERR_BAD_ARG);
    *list = 0;
    // A tolerance outside the kernel's range is not worth another try.
    if (!(*tolerance > 0) || *tolerance > 1e-3) return put(ifail, CLASSIC_PROJECTION_REFUSED);
    // The value the projection reports here is not passed on to the caller.
    double needed = 0;
    int rc = quietly(
        [&] { return VKX_project_curve(*curve, *surface, 0, 0, *tolerance, list, &needed); });
    // A bad tag or argument is reported as a refused projection, while other codes go through
    // unchanged.
    if (rc == VK_ERR_BAD_TAG || rc == VK_ERR_BAD_ARG) rc = CLASSIC_PROJECTION_REFUSED;
    put(ifail, rc);
}

void coment_(const char *text, const int *length)
{
    if (!text) return;
    // A null or negative length means the whole text. Otherwise at most that many characters are
    // taken, stopping early at a terminator, so "hello" with length 3 gives "hel". The copy
    // supplies the terminator that the comment call needs.
    std::string s(text, length && *length >= 0 ? strnlen(text, (size_t)*length) : strlen(text));
    VK_SESSION_comment(s.c_str());
}

void copyen_(const int32_t *entity, int32_t *copy, int *ifail)
{
    if (!entity || !copy) return put(ifail, VK_ERR_BAD_ARG);
    *copy = 0;
    int kind = 0;
    // The tag may name a list. If the kind enquiry succeeds, a new list of the same kind is filled
    // from the old one; otherwise the kernel copies the entity.
    if (VKX_list_kind(*entity, &kind) == 0) {
        int rc = VKX_list_create(kind, copy);
        if (rc == 0) rc = VKX_list_append_list(*copy, *entity);
        return put(ifail, rc);
    }
    put(ifail, quietly([&] { return VK_ENTITY_copy(*entity, copy); }));
}

void pttgli_(const int32_t *list, const int *pos, const int *n, const int32_t *values, int *ifail)
{
    // A null values pointer is accepted when n is 0 or less, as there is nothing to read.
    if (!list || !pos || !n || (*n > 0 && !values)) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, VKX_list_put_ints(*list, *pos, *n, values));
}

void cclist_(const int32_t *list, const int32_t *other, int *ifail)
{
    if (!list || !other) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, VKX_list_append_list(*list, *other));
}

void delivl_(const int32_t *list, const int *pos, int *ifail)
{
    if (!list || !pos) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, VKX_list_remove(*list, *pos));
}

// ---- By-value forms ----

int KI_outrcu(int32_t curve, int32_t *basis, double start[3], double end[3], double params[2])
{
    // The by-value forms pass the addresses of their own parameters and return the ifail word as
    // the result.
    int ifail = 0;
    outrcu_(&curve, basis, start, end, params, &ifail);
    return ifail;
}

int KI_encupa(int32_t curve, double interval[2])
{
    int ifail = 0;
    encupa_(&curve, interval, &ifail);
    return ifail;
}

int KI_enpopc(int32_t curve, double t, double point[3])
{
    // This form goes through point_at rather than enpopc_: it gives the position without
    // derivatives, sets z to 0 for a parameter-plane curve, and turns a raised failure into a
    // code.
    int ifail = quietly([&] { return point_at(curve, t, point); });
    return ifail;
}

int KI_enpapc(int32_t curve, const double point[3], double *t)
{
    int ifail = 0;
    enpapc_(&curve, point, t, &ifail);
    return ifail;
}

int KI_oubspc(int32_t curve, int *dim, int *order, int *n, int32_t *vertices, int32_t *knots,
              int32_t *knot_types)
{
    int ifail = 0;
    oubspc_(&curve, dim, order, n, vertices, knots, knot_types, &ifail);
    return ifail;
}

int KI_crspcu(int32_t surface, int dim, int order, int n, const double *vertices,
              const double *knots, int periodic, int32_t *list)
{
    int ifail = 0;
    // The address of periodic is never null here, so its value alone decides between the two knot
    // layouts.
    crspcu_(&surface, &dim, &order, &n, vertices, knots, &periodic, list, &ifail);
    return ifail;
}

int KI_crtrcu(int32_t curve, double start, double end, int32_t *trimmed)
{
    int ifail = 0;
    crtrcu_(&curve, &start, &end, trimmed, &ifail);
    return ifail;
}

int KI_copyen(int32_t entity, int32_t *copy)
{
    int ifail = 0;
    copyen_(&entity, copy, &ifail);
    return ifail;
}

int KI_negent(int32_t entity)
{
    int ifail = 0;
    // negent_ makes its call without the quietly frame, so this form returns just the codes that
    // the call itself returns.
    negent_(&entity, &ifail);
    return ifail;
}

int KI_colist(int32_t list, int *count)
{
    int ifail = 0;
    colist_(&list, count, &ifail);
    return ifail;
}

int KI_gttgli(int32_t list, int pos, int n, int32_t *values)
{
    int ifail = 0;
    // gttgli_ does not test its pointers, so values must have room for n tags.
    gttgli_(&list, &pos, &n, values, &ifail);
    return ifail;
}

int KI_pttgli(int32_t list, int pos, int n, const int32_t *values)
{
    int ifail = 0;
    // A null values pointer with a positive n comes back as VK_ERR_BAD_ARG from pttgli_.
    pttgli_(&list, &pos, &n, values, &ifail);
    return ifail;
}

int KI_cclist(int32_t list, int32_t other)
{
    int ifail = 0;
    cclist_(&list, &other, &ifail);
    return ifail;
}

int KI_delivl(int32_t list, int pos)
{
    int ifail = 0;
    delivl_(&list, &pos, &ifail);
    return ifail;
}

int KI_delist(int32_t list)
{
    int ifail = 0;
    delist_(&list, &ifail);
    return ifail;
}

} // extern "C"
