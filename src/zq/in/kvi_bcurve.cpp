// The CAD-form B-curve reader: a kernel curve (or an edge's curve over the edge's range) as a
// B-curve record 2690. Curves the kernel must approximate are output within the B-spline
// approximation option, and when that fails within the smallest tolerance a logarithmic
// bisection finds; B-curves go out exactly.
#include "kvi_common.h"
#include "kvi_readers.h"

#include <math.h>

#include "cadapi/classic.h"
#include "kv_fail.h"

using namespace kvi;

namespace {

enum { OUT_POLES, OUT_DIM, OUT_ORDER, OUT_COUNT, OUT_KNOTS, OUT_PROPS, OUT_NPROPS };
enum { CODE_FIRST = 13901, CODE_RETRY = 13902 };

// The B-spline output of the edge (or of the curve when edge is 0) within tol.
int output(int32_t edge, int32_t curve, double tol, int option, int code, int32_t o[7])
{
    int ifail = 0;
    for (int k = 0; k < 7; k++) o[k] = 0;
    if (edge)
        oubsed_(&edge, &tol, &option, &code, &o[OUT_POLES], &o[OUT_DIM], &o[OUT_ORDER],
                &o[OUT_COUNT], &o[OUT_KNOTS], &o[OUT_PROPS], &o[OUT_NPROPS], &ifail);
    else
        oubscu_(&curve, &tol, &option, &code, &o[OUT_POLES], &o[OUT_DIM], &o[OUT_ORDER],
                &o[OUT_COUNT], &o[OUT_KNOTS], &o[OUT_PROPS], &o[OUT_NPROPS], &ifail);
    return ifail;
}

void delete_outputs(const int32_t o[7])
{
    delete_lists({o[OUT_POLES], o[OUT_KNOTS], o[OUT_PROPS]});
}

// The approximated output of a curve of class 3004, 3008 or 3009 at tol, with the search and
// the retry words when that fails; *used the tolerance of the output kept.
int approximated(int32_t edge, int32_t curve, double tol, int32_t o[7], double *used)
{
    *used = tol;
    int rc = output(edge, curve, tol, 0, CODE_FIRST, o);
    if (rc == 0) return 0;
    for (int pass = 0; pass < 2; pass++) {
        const int option = pass == 0 ? 0 : 1;
        int code = pass == 0 ? CODE_FIRST : CODE_RETRY;
        double best = 100.0;
        int failures = 0, no_success = 1;
        kviedge_zq_refine(1.01e-08, 10000 * tol, edge, curve, &best, option, &code, o, &failures,
                          &no_success);
        if (!no_success) {
            *used = best;
            return 0;
        }
        if (pass == 0 && (rc = output(edge, curve, tol, 1, CODE_RETRY, o)) == 0) return 0;
    }
    return rc ? rc : VK_ERR_GENERAL;
}

} // namespace

extern "C" {

void kviedge_zq_refine(double lo, double hi, int32_t edge, int32_t curve, double *best, int option,
                       int *code, int32_t outputs[7], int *failures, int *no_success)
{
    const double r = sqrt(hi / lo);
    if (!(r >= 1.2)) return;
    const double mid = r * lo;
    if (mid > *best) return;
    int32_t tried[7];
    if (output(edge, curve, mid, option, *code, tried) == 0) {
        delete_outputs(outputs);
        for (int k = 0; k < 7; k++) outputs[k] = tried[k];
        *no_success = 0;
        *best = mid;
        *failures = 0;
        kviedge_zq_refine(lo, mid, edge, curve, best, option, code, outputs, failures, no_success);
        return;
    }
    clear_last_VK_failure();
    if ((!*no_success && *failures > 3) || *failures >= 30) return;
    ++*failures;
    kviedge_zq_refine(mid, hi, edge, curve, best, option, code, outputs, failures, no_success);
    kviedge_zq_refine(lo, mid, edge, curve, best, option, code, outputs, failures, no_success);
}

int kviedge_zq(WFI_ENTITY *body, int32_t edge, int32_t curve, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    int32_t cls = VK_CLASS_EDGE;
    if (curve != edge) {
        int32_t words[5] = {0, 0, 0, 0, 0};
        int five = 5, n = 0, ifail = 0;
        enenty_(&curve, &five, &n, words, &ifail);
        if (ifail) return ifail;
        cls = words[2];
    }
    int32_t o[7] = {0, 0, 0, 0, 0, 0, 0};
    int closed = 0, rc = 0;
    double used = 0;
    bool homogeneous = false; // the exact output's vertices carry their weights multiplied in
    const bool approx = cls == VK_CLASS_EDGE || cls == 3004 || cls == 3008 || cls == 3009;
    if (approx) {
        if (edge) {
            int type = 0, ifail = 0;
            enedty_(&edge, &type, &ifail);
            closed = ifail == 0 && (type == 5303 || type == 5304 || type == 5307);
        }
        rc = approximated(edge, edge ? 0 : curve, approx_option() * 0.001, o, &used);
        if (rc) {
            failure_occurred(rc);
            return rc;
        }
    } else if (cls == VK_TYPE_BCURVE) {
        VK_BCURVE_sf_t d = {};
        if ((rc = VK_BCURVE_ask(curve, &d)) != 0) return rc;
        closed = d.is_closed;
        VK_MEMORY_free(d.vertex);
        VK_MEMORY_free(d.knot);
        VK_MEMORY_free(d.knot_mult);
        // The kernel's own data go out as the exact output gives them, so a periodic curve
        // gets its repeated poles and full knot vector either way.
        int ifail = 0;
        oubspc_(&curve, &o[OUT_DIM], &o[OUT_ORDER], &o[OUT_COUNT], &o[OUT_POLES], &o[OUT_KNOTS],
                &o[OUT_PROPS], &ifail);
        o[OUT_NPROPS] = 1;
        homogeneous = true;
        if (ifail) {
            failure_occurred(ifail);
            delete_outputs(o);
            return ifail;
        }
    } else {
        return 0;
    }
    const int dim = o[OUT_DIM], order = o[OUT_ORDER], n = o[OUT_COUNT];
    std::vector<int32_t> props;
    std::vector<double> knots, poles;
    rc = ints(o[OUT_PROPS], o[OUT_NPROPS], props);
    bool periodic = false;
    for (int32_t p : props) periodic = periodic || p == CLASSIC_BOUND_PERIODIC;
    int n_knots = periodic ? n + 1 : n + order, extra = 0;
    if (rc == 0) rc = reals(o[OUT_KNOTS], n_knots, knots);
    if (rc == 0) rc = reals(o[OUT_POLES], n * dim, poles);
    delete_outputs(o);
    if (rc == 0 && (dim != 3 && dim != 4)) rc = VK_ERR_BAD_ARG;
    if (rc) {
        failure_occurred(rc);
        return rc;
    }
    if (periodic) {
        knots.resize((size_t)n + 2 * order);
        h0910c_(&n, &order, &n_knots, knots.data(), &extra);
    } else {
        h0910_(&order, &n_knots, knots.data(), knots.data());
    }
    const int total = n + extra;
    double *pole_array = nullptr, *knot_array = nullptr;
    wfi005((int)(sizeof(double) * (size_t)total * dim), (void **)&pole_array);
    wfi005((int)(sizeof(double) * (size_t)(total + order)), (void **)&knot_array);
    if (!pole_array || !knot_array) return -1;
    const double f = to_part();
    for (int i = 0; i < total; i++) {
        const double *src = &poles[(size_t)(i % n) * dim];
        double *dst = pole_array + (size_t)i * dim;
        const double w = dim == 4 && homogeneous && src[3] != 0 ? src[3] : 1.0;
        for (int k = 0; k < 3; k++) dst[k] = src[k] / w * f;
        if (dim == 4) dst[3] = src[3];
    }
    for (int i = 0; i < total + order; i++) knot_array[i] = knots[i];
    WFI_ENTITY *e = nullptr;
    void *p = nullptr;
    int st = begin(2690, 2690, &e, &p);
    if (st != 0) return st;
    WFI_BCURVE *b = static_cast<WFI_BCURVE *>(p);
    b->dimension = dim;
    b->order = order;
    b->poles_count = total;
    b->poles = pole_array;
    b->knots = knot_array;
    b->closed = periodic || closed ? 1 : 0;
    // The body's uncertainty covers the deviation of the fit actually made.
    if (approx) raise_body_tolerance(body, used);
    if ((st = name_of(e, edge)) == 0) st = finish(e, part);
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

} // extern "C"
