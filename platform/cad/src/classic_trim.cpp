// Classic by-reference routines of trimmed sheets and sheet repair: a sheet of a surface trimmed
// by loops of SP-curves, the merge of redundant topology and the simplification of geometry,
// over the kernel layer's calls.
#include <math.h>
#include <setjmp.h>
#include <string.h>

#include <initializer_list>

#include <vector>

#include "cadapi/classic.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "platsys/error.h"

using cad::put;
using cad::quietly;

extern "C" {

void crtsfa_(const int32_t *surface, const int *sense, const int32_t *loops, const double *tol,
             const double *tol2, const int *n_options, const int *options, int32_t *sheet,
             int32_t *work, int *state, int *ifail)
{
    if (!surface || !sense || !loops || !tol || !sheet || !state) return put(ifail, VK_ERR_BAD_ARG);
    (void)tol2;
    (void)n_options;
    (void)options;
    *sheet = 0;
    if (work) *work = 0;
    int32_t codes = 0, entities = 0, details = 0;
    int rc = quietly([&] {
        return VKX_sheet_from_loops(*surface, *sense ? 1 : -1, *loops, *tol, sheet, state, &codes,
                                    &entities, &details);
    });
    // The fault lists (with the position of a gap at a vertex) come back in one tag list.
    if (work && (codes || entities || details)) {
        VKX_list_create(VK_LIST_TAG, work);
        const int32_t three[3] = {codes, entities, details};
        VKX_list_put_ints(*work, 0, 3, three);
    } else {
        for (int32_t l : {codes, entities, details})
            if (l) VKX_list_delete(l);
    }
    put(ifail, rc);
}

void mergen_(const int32_t *body, int *n_merged, int *ifail)
{
    if (!body) return put(ifail, VK_ERR_BAD_ARG);
    int n = 0;
    put(ifail, quietly([&] { return VKX_merge_faces(*body, &n); }));
    if (n_merged) *n_merged = n;
}

void simpen_(const int32_t *body, const int *selector, int *n_changed, int32_t *changed, int *ifail)
{
    if (!body || !selector || !n_changed) return put(ifail, VK_ERR_BAD_ARG);
    *n_changed = 0;
    if (changed) *changed = 0;
    if (*selector != CLASSIC_SIMPLIFY_GEOMETRY) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] { return VKX_simplify_geometry(*body, 9.5e-06, n_changed, changed); }));
}

} // extern "C"
