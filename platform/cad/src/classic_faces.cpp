// Classic routines of the trimmed-surface lists: the face approximation with SP-curves, the
// mass property of an edge, the connected entity of a class, and the distance of two points.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cadapi/classic.h"
#include "cadapi/faces.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "kvkernel/vkx_scribe.h"

using cad::put;
using cad::quietly;

namespace {

// A new tag list holding the tags.
int tag_list(const int32_t *tags, int n, int32_t *list)
{
    int rc = VKX_list_create(10003, list);
    if (rc == 0 && n > 0) rc = VKX_list_put_ints(*list, 0, n, tags);
    return rc;
}

// The first real of the option's real list (0 when the option is not there).
double option_real(int n, const int *codes, const int32_t *values, int code)
{
    for (int i = 0; i < n; i++) {
        double v = 0;
        if (codes[i] == code && VKX_list_get_reals(values[i], 1, 1, &v) == 0) return v;
    }
    return 0;
}

// Per loop a tag list of the given tags, all in a new tag list.
int lists_per_loop(int n_loops, const int *sizes, const int32_t *tags, int32_t *out)
{
    std::vector<int32_t> lists;
    int at = 0, rc = 0;
    for (int l = 0; l < n_loops && rc == 0; l++) {
        int32_t list = 0;
        rc = tag_list(tags + at, sizes[l], &list);
        at += sizes[l];
        lists.push_back(list);
    }
    if (rc == 0) rc = tag_list(lists.data(), (int)lists.size(), out);
    return rc;
}

} // namespace

extern "C" {

void outsfa_(const int32_t *face, const int *word, const int *n_options, const int *codes,
             const int32_t *values, int *n_surfaces, int32_t *surface, int32_t *fin_lists,
             int32_t *spcurve_lists, int *ifail)
{
    (void)word;
    if (!face || !n_options || !n_surfaces || !surface || !fin_lists || !spcurve_lists)
        return put(ifail, VK_ERR_BAD_ARG);
    *n_surfaces = 0;
    *surface = *fin_lists = *spcurve_lists = 0;
    const double tol = option_real(*n_options, codes, values, CLASSIC_APPROX_DISTANCE);
    int n = 0;
    int *sizes = nullptr;
    int32_t *fins = nullptr, *curves = nullptr;
    int rc = quietly([&] { return VKX_face_spcurves(*face, tol, &n, &sizes, &fins, &curves); });
    if (rc == 0) rc = lists_per_loop(n, sizes, fins, fin_lists);
    if (rc == 0) rc = lists_per_loop(n, sizes, curves, spcurve_lists);
    std::free(sizes);
    std::free(fins);
    std::free(curves);
    // The face's own surface carries the SP-curves: no other surface is made.
    if (rc == 0) *n_surfaces = 1;
    put(ifail, rc);
}

void masspr_(const int32_t *entity, const int *property, const double *accuracy, double *amount,
             int *ifail)
{
    if (!entity || !property || !accuracy || !amount) return put(ifail, VK_ERR_BAD_ARG);
    *amount = 0;
    VK_TOPOL_eval_mass_props_o_t o = {2, *property, VK_MASS_PERIPHERY_NO, VK_MASS_CENTRE_NO};
    double mass = 0, c[3] = {0, 0, 0}, periphery = 0;
    put(ifail, quietly([&] {
            return VK_TOPOL_eval_mass_props(1, entity, *accuracy, &o, amount, &mass, c, &periphery);
        }));
}

void idscen_(const int32_t *entity, const int *cls, int32_t *found, int *ifail)
{
    if (!entity || !cls || !found) return put(ifail, VK_ERR_BAD_ARG);
    *found = 0;
    int32_t at = *entity;
    put(ifail, quietly([&] {
            for (int guard = 0; guard < 8 && at; guard++) {
                int32_t c = 0;
                if (int rc = VK_ENTITY_ask_class(at, &c)) return rc;
                if (c == *cls) {
                    *found = at;
                    return 0;
                }
                int32_t parent = 0;
                if (VKX_ask_parent(at, &parent) != 0) break;
                at = parent;
            }
            return (int)VK_ERR_BAD_TAG;
        }));
}

double h301_(const double a[3], const double b[3])
{
    if (!a || !b) return 0;
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // extern "C"
