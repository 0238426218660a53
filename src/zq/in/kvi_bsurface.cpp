// The CAD-form B-surface reader: a face's B-surface exactly, or the face's torus, blend or
// offset surface approximated as a B-surface within the approximation option, searching for a
// larger tolerance (and reporting it with message 560) when the option's is too tight.
#include "kvi_common.h"
#include "kvi_readers.h"

#include <stdlib.h>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "xlfui_message.h"

using namespace kvi;

namespace {

enum { CODE_RETRY = 13902 };
enum { MSG_APPROXIMATION_TOLERANCE = 560 };

// The ten outputs of a B-surface and its sense flag.
struct Net {
    // Zero means no list is held; release and a failed approximate bring a Net back to this state.
    int32_t poles = 0, u_knots = 0, v_knots = 0, props = 0;
    int dim = 0, u_order = 0, v_order = 0, nu = 0, nv = 0, n_props = 0;
};

// Deletes the kernel lists and zeroes the record, so a tag is not deleted twice. Copy out counts
// and orders that are needed later before calling it.
void release(Net &n)
{
    delete_lists({n.poles, n.u_knots, n.v_knots, n.props});
    n = Net{};
}

// One trial at tol. A failure leaves n zeroed and clears the kernel's last failure, so a rejected
// trial leaves nothing behind for the next one.
int approximate(int32_t face, double tol, int option, int code, Net &n)
{
    int ifail = 0;
    oubsfa_(&face, &tol, &option, &code, &n.poles, &n.dim, &n.u_order, &n.v_order, &n.nu, &n.nv,
            &n.u_knots, &n.v_knots, &n.props, &n.n_props, &ifail);
    if (ifail) {
        n = Net{};
        clear_last_VK_failure();
    }
    return ifail;
}

// One pass of the search from a failed output at w: 100 w and 10000 w while failing, then a
// tenth and a half of the tenth of the first success. The last success is kept in best.
bool search_pass(int32_t face, double w, int option, int code, Net &best, double *best_tol,
                 double *last_tol, int *last_rc)
{
    // Each trial runs at l * z * w. l becomes 5 only for the final trial, which also ends the
    // loop.
    long z = 1;
    int l = 1;
    bool failed = true, found = false;
    while (l != 5) {
        if (failed) {
            if (z == 1 || z == 100)
                z *= 100;
            else
                l = 5;
        } else {
            // If 100 w succeeds, 10 w is tried next; the final trial is then 5 w if that succeeded
            // or 50 w if it failed. If only 10000 w succeeds, 1000 w follows, then 500 w or 5000
            // w.
            const long was = z;
            z /= 10;
            if (was != 100 && was != 10000) l = 5;
        }
        const double tol = l * z * w;
        Net n;
        *last_tol = tol;
        *last_rc = approximate(face, tol, option, code, n);
        failed = *last_rc != 0;
        if (!failed) {
            // A later success always has a smaller tolerance than the one before, so the earlier
            // lists are freed and replaced.
            release(best);
            best = n;
            *best_tol = tol;
            found = true;
        } else if (z == 10000) {
            // Without this exit a failure at 10000 w would lead to one more trial at 50000 w.
            break;
        }
    }
    return found;
}

// The approximated surface of a face; *used the tolerance of the output kept.
int approximated(int32_t face, Net &n, double *used)
{
    double w = approx_option();
    // An option of 0.01 is halved to 0.005 and scaled to 5e-06, so the first search trial runs at
    // 5e-04.
    if (w > 2.02e-05) w /= 2;
    w *= 0.001;
    *used = w;
    if (approximate(face, w, 0, 0, n) == 0) return 0;
    double best_tol = 0, last_tol = w;
    int rc = 0, option = 0, code = 0;
    bool found = search_pass(face, w, option, code, n, &best_tol, &last_tol, &rc);
    if (!found) {
        // The second round repeats the starting tolerance and then the whole search with option 1
        // and the retry code.
        option = 1;
        code = CODE_RETRY;
        if (approximate(face, w, option, code, n) == 0) return 0;
        found = search_pass(face, w, option, code, n, &best_tol, &last_tol, &rc);
    }
    const double kept = found ? best_tol : last_tol;
    // Reached only after a search, so a fit at the starting tolerance reports nothing. The factor
    // 1000 undoes the scaling by 0.001 above.
    xlfui_processMessage(MSG_APPROXIMATION_TOLERANCE, 0, "face", w * 1000, kept * 1000);
    *used = kept;
    if (found) return 0;
    // Both searches failed, so last_tol is 10000 w; the result of this last attempt goes to the
    // caller.
    return approximate(face, kept, 1, CODE_RETRY, n);
}

// Full knot vector of one direction; *extra the poles to repeat (periodic directions).
int knots_of(int32_t list, int count, int order, bool periodic, std::vector<double> &k, int *extra)
{
    *extra = 0;
    // With 6 poles of order 4, a periodic direction reads 7 knots and any other reads 10.
    int n = periodic ? count + 1 : count + order;
    int rc = reals(list, n, k);
    if (rc) return rc;
    if (periodic) {
        // Makes room for the in-place expansion. Callers later read count + *extra + order knots,
        // which fits as long as *extra does not exceed order.
        k.resize((size_t)count + 2 * order);
        h0910c_(&count, &order, &n, k.data(), extra);
    } else {
        h0910_(&order, &n, k.data(), k.data());
    }
    return 0;
}

// v must hold at least n values. At least one double is requested even when n is 0, and NULL comes
// back if the allocation leaves p unset.
double *pool_copy(const std::vector<double> &v, size_t n)
{
    double *p = nullptr;
    wfi005((int)(sizeof(double) * (n ? n : 1)), (void **)&p);
    if (p)
        for (size_t i = 0; i < n; i++) p[i] = v[i];
    return p;
}

} // namespace

extern "C" {

// n counts doubles, not poles; each group of four ends in its weight. Returns 1 once a weight is
// more than 0.001 away from 1: 1.0005 passes as non-rational, 1.002 does not.
int chk_rational(int n, const double *poles)
{
    for (int i = 0; i + 3 < n; i += 4)
        if (poles[i + 3] - 1.0 > 0.001 || 1.0 - poles[i + 3] > 0.001) return 1;
    return 0;
}

int kvibssurf_zq(WFI_ENTITY *body, int32_t face, int32_t signed_surface, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    // The sign is not part of the tag: kernel calls take the absolute value, and the signed value
    // is used again for the sense.
    int32_t surface = abs(signed_surface), words[5] = {0, 0, 0, 0, 0};
    int five = 5, count = 0, ifail = 0;
    enenty_(&surface, &five, &count, words, &ifail);
    if (ifail) return ifail;
    const int32_t cls = words[2];
    Net n;
    int sense = 1, rc = 0;
    double used = 0;
    const bool approx =
        cls == VK_TYPE_TORUS || cls == CLASSIC_SURFACE_BLEND || cls == VK_TYPE_OFFSET;
    if (cls == VK_TYPE_BSURF) {
        oubsps_(&surface, &n.poles, &n.dim, &n.u_order, &n.v_order, &n.nu, &n.nv, &n.u_knots,
                &n.v_knots, &n.props, &n.n_props, &sense, &ifail);
        rc = ifail;
    } else if (approx) {
        // A query that fails here ends the read before any approximation is tried.
        double point[3], dir[3], v1, v2, distance;
        int type = 0;
        int32_t basis = 0;
        if (cls == VK_TYPE_TORUS)
            outsur_(&surface, &type, point, dir, &v1, &v2, &sense, &ifail);
        else if (cls == VK_TYPE_OFFSET)
            ouofsu_(&surface, &basis, &distance, &sense, &ifail);
        else
            oublss_(&surface, &sense, &ifail);
        rc = ifail ? ifail : approximated(face, n, &used);
    } else {
        // Other surface classes are not an error: the result is 0 with *out still NULL, so callers
        // must test *out as well.
        return 0;
    }
    if (rc) {
        failure_occurred(rc);
        release(n);
        return rc;
    }
    std::vector<int32_t> props;
    std::vector<double> uk, vk, poles;
    rc = ints(n.props, n.n_props, props);
    bool up = false, vp = false;
    for (int32_t p : props) {
        up = up || p == CLASSIC_PROPERTY_PERIODIC_U;
        vp = vp || p == CLASSIC_PROPERTY_PERIODIC_V;
    }
    int ku = 0, kv = 0;
    const int dim = n.dim, nu = n.nu, nv = n.nv;
    if (rc == 0) rc = knots_of(n.u_knots, nu, n.u_order, up, uk, &ku);
    if (rc == 0) rc = knots_of(n.v_knots, nv, n.v_order, vp, vk, &kv);
    if (rc == 0) rc = reals(n.poles, dim * nu * nv, poles);
    const int u_order = n.u_order, v_order = n.v_order;
    // Runs whether or not the reads above succeeded, so the lists are freed on both paths; the
    // sizes and orders were copied first because this zeroes n.
    release(n);
    if (rc == 0 && dim != 3 && dim != 4) rc = VK_ERR_BAD_ARG;
    if (rc) {
        failure_occurred(rc);
        return rc;
    }
    // Rows of v, each of N poles along u; a periodic direction repeats its first poles.
    const int N = nu + ku, M = nv + kv;
    std::vector<double> net((size_t)N * M * dim);
    const double f = to_part();
    for (int j = 0; j < M; j++)
        for (int i = 0; i < N; i++) {
            // The modulo wraps repeated poles: with nu 4 and ku 3, N is 7 and i = 5 takes pole 1
            // of the row.
            const double *src = &poles[((size_t)(j % nv) * nu + (i % nu)) * dim];
            double *dst = &net[((size_t)j * N + i) * dim];
            for (int k = 0; k < 3; k++) dst[k] = src[k] * f;
            // Keeps every stored weight positive; only the coordinates are scaled to part units.
            if (dim == 4) dst[3] = src[3] > 2e-14 ? src[3] : 2e-14;
        }
    double *net_array = pool_copy(net, net.size());
    double *u_array = pool_copy(uk, (size_t)N + u_order);
    double *v_array = pool_copy(vk, (size_t)M + v_order);
    if (!net_array || !u_array || !v_array) return -1;
    WFI_ENTITY *e = nullptr;
    void *main = nullptr;
    int st = begin(2990, 2990, &e, &main);
    if (st != 0) return st;
    WFI_BSURFACE *b = static_cast<WFI_BSURFACE *>(main);
    b->dimension = dim;
    b->u_order = u_order;
    b->v_order = v_order;
    b->nv = M;
    b->nu = N;
    b->net = net_array;
    b->u_knots = u_array;
    b->v_knots = v_array;
    b->u_closed = up;
    b->v_closed = vp;
    void *q = nullptr;
    // An approximated net was made from the face and gets sense 1; an exact one depends on the
    // surface's own sense and the sign passed in.
    if ((st = add(e, 54, &q)) == 0)
        *static_cast<int16_t *>(q) =
            (int16_t)(approx ? 1 : kvi_surface_sense(sense, signed_surface));
    // The tolerance actually used may be far above the option's, up to 10000 times the starting
    // value, so the body must allow for it.
    if (approx) raise_body_tolerance(body, used);
    // The first failing step skips the rest, and *out receives the entity only when all have
    // succeeded.
    if (st == 0) st = name_of(e, face);
    if (st == 0) st = colour_of(e, face);
    if (st == 0) st = finish(e, part);
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

} // extern "C"
