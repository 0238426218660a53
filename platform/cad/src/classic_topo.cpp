// Classic by-reference routines of type enquiry (bodies, edges, loops, shells), list search, the
// vertex of a ring edge, and the CAD math library's knot-vector routines that the part reader
// uses on the B-splines it reads.
#include "cadapi/classic.h"
#include "classic_frame.h"

#include <stdlib.h>

#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"

using cad::put;
using cad::quietly;

namespace {

// Whether every edge of the shell's faces has two fins.
int shell_closed(int32_t shell, bool *closed)
{
    int nf = 0;
    int32_t *faces = nullptr;
    int rc = VKX_ask_kids(shell, &nf, &faces);
    *closed = rc == 0;
    // Stops at the first edge without exactly two fins, or at the first failed enquiry. A shell
    // with no faces counts as closed. After a failure the flag means nothing, so callers must
    // check rc first.
    for (int i = 0; rc == 0 && i < nf && *closed; i++) {
        int ne = 0;
        int32_t *edges = nullptr;
        if ((rc = VK_FACE_ask_edges(faces[i], &ne, &edges)) != 0) break;
        for (int j = 0; j < ne && *closed; j++) {
            int nfin = 0;
            int32_t *fins = nullptr;
            // This break leaves only the inner loop, so edges is still freed below. The outer loop
            // then ends on its rc test and faces is freed too.
            if ((rc = VK_EDGE_ask_fins(edges[j], &nfin, &fins)) != 0) break;
            *closed = nfin == 2;
            free(fins);
        }
        free(edges);
    }
    free(faces);
    return rc;
}

} // namespace

extern "C" {

void enbyty_(const int32_t *body, int *type, int *ifail)
{
    if (!body || !type) return put(ifail, VK_ERR_BAD_ARG);
    *type = 0;
    put(ifail, quietly([&] { return VK_BODY_ask_type(*body, type); }));
}

void enedty_(const int32_t *edge, int *type, int *ifail)
{
    if (!edge || !type) return put(ifail, VK_ERR_BAD_ARG);
    *type = 0;
    put(ifail, quietly([&] {
            int32_t ends[2] = {0, 0}, curve = 0;
            int rc = VK_EDGE_ask_vertices(*edge, ends);
            if (rc) return rc;
            // An edge without a curve is a valid answer here and not a failure, so the kernel's
            // recorded error is cleared and the call succeeds.
            if (VK_EDGE_ask_curve(*edge, &curve) != 0 || curve == 0) {
                VK_ERROR_clear_last();
                *type = CLASSIC_EDGE_NO_CURVE;
                return 0;
            }
            // The ring test must come before the comparison, because a ring's ends, 0 and 0, are
            // also equal. Ends 7 and 7 give a closed edge, 7 and 8 an open one.
            if (ends[0] == 0)
                *type = CLASSIC_EDGE_RING;
            else if (ends[0] == ends[1])
                *type = CLASSIC_EDGE_CLOSED;
            else
                *type = CLASSIC_EDGE_OPEN;
            return 0;
        }));
}

void enloty_(const int32_t *loop, int *type, int *ifail)
{
    if (!loop || !type) return put(ifail, VK_ERR_BAD_ARG);
    *type = 0;
    put(ifail, quietly([&] {
            int32_t face = 0, cls = 0;
            int rc = VK_ENTITY_ask_class(*loop, &cls);
            if (rc == 0 && cls != VK_CLASS_LOOP) rc = VK_ERR_BAD_TAG;
            if (rc == 0) rc = VKX_ask_parent(*loop, &face);
            int n = 0;
            int32_t *loops = nullptr;
            if (rc == 0) rc = VK_FACE_ask_loops(face, &n, &loops);
            // The first loop in the face's list is taken as the outer one and every other as
            // inner, so the answer rests on the order in which the kernel lists them.
            if (rc == 0)
                *type = n > 0 && loops[0] == *loop ? CLASSIC_LOOP_OUTER : CLASSIC_LOOP_INNER;
            free(loops);
            return rc;
        }));
}

void enshty_(const int32_t *shell, int *type, int *ifail)
{
    if (!shell || !type) return put(ifail, VK_ERR_BAD_ARG);
    *type = 0;
    put(ifail, quietly([&] {
            bool closed = false;
            int rc = shell_closed(*shell, &closed);
            if (rc == 0) *type = closed ? CLASSIC_SHELL_CLOSED : CLASSIC_SHELL_OPEN;
            return rc;
        }));
}

void srchil_(const int32_t *list, const int32_t *value, int *pos, int *ifail)
{
    if (!list || !value || !pos) return put(ifail, VK_ERR_BAD_ARG);
    *pos = 0;
    put(ifail, VKX_list_find(*list, *value, pos));
}

void advxed_(const int32_t *edge, int32_t *vertex, int *ifail)
{
    if (!edge || !vertex) return put(ifail, VK_ERR_BAD_ARG);
    *vertex = 0;
    put(ifail, quietly([&] { return VKX_edge_add_vertex(*edge, vertex); }));
}

void h0910_(const int *order, const int *count, const double *knots_in, double *knots_out)
{
    (void)order;
    // Returns silently on bad arguments, as there is no ifail, and when both arrays are the same
    // there is nothing to copy.
    if (!count || !knots_in || !knots_out || knots_in == knots_out) return;
    for (int i = 0; i < *count; i++) knots_out[i] = knots_in[i];
}

void h0910c_(const int *poles, const int *order, int *count, double *knots, int *extra)
{
    if (!poles || !order || !count || !knots || !extra) return;
    const int n = *poles, k = *order;
    *extra = 0;
    // Anything but exactly one period of n + 1 knots is left unchanged with extra at 0.
    if (n < 1 || k < 1 || *count != n + 1) return;
    // One period t0..tn continues both ways by the period: k - 1 knots before t0 and k - 1
    // after tn give the n + k - 1 poles (the first k - 1 repeated) their n + 2k - 1 knots.
    const double period = knots[n] - knots[0];
    // With n = 4, k = 3 and knots 0 1 2 3 4, before is 2 and total is 9, and the result is -2 -1 0
    // 1 2 3 4 5 6. The caller's array must have room for total values, as the work is done in
    // place.
    const int before = k - 1, total = n + 2 * k - 1;
    // Runs from the top down because source and target overlap; going upwards would overwrite
    // knots not yet moved.
    for (int i = n; i >= 0; i--) knots[i + before] = knots[i];
    // Fills outwards from t0, so when k - 1 exceeds n the later steps read knots this loop has
    // already written. The loop after it does the same beyond tn.
    for (int i = 0; i < before; i++) {
        int j = before - 1 - i; // knot t(-1 - i) = t(n - 1 - i) - period
        knots[j] = knots[before + n - 1 - i] - period;
    }
    for (int i = before + n + 1; i < total; i++) knots[i] = knots[i - n] + period;
    *count = total;
    *extra = k - 1;
}

} // extern "C"
