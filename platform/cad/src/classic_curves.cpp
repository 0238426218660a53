// Classic by-reference curve routines of the kernel: trimmed curves, deletion and closest
// points, over the kernel layer's calls.
#include "cadapi/classic.h"
#include "classic_frame.h"

#include <setjmp.h>

#include "kvkernel/vk.h"
#include "platsys/error.h"

using cad::put;
using cad::quietly;

extern "C" {

// Each routine refuses null inputs, then runs its kernel call inside quietly, so a raised failure
// becomes a code in ifail. The routines keep no state between calls. The two deletions differ:
// delent_ also tries to remove the basis of a trimmed curve, while delsen_ deletes just the
// entity.
void crtrcu_(const int32_t *curve, const double *start, const double *end, int32_t *trimmed,
             int *ifail)
{
    if (!curve || !start || !end || !trimmed) return put(ifail, VK_ERR_BAD_ARG);
    *trimmed = 0;
    put(ifail, quietly([&] { return VK_TRCURVE_create(*curve, *start, *end, trimmed); }));
}

void delent_(const int32_t *entity, int *ifail)
{
    if (!entity) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] {
            int32_t cls = 0, basis = 0;
            double interval[2];
            // The basis must be read before the deletion, as the tag cannot be asked afterwards;
            // if the enquiry fails, 0 skips the second step.
            if (VK_ENTITY_ask_class(*entity, &cls) == 0 && cls == VK_TYPE_TRCURVE &&
                VK_TRCURVE_ask(*entity, &basis, interval) != 0)
                basis = 0;
            int rc = VK_ENTITY_delete(1, entity);
            // The basis goes too when the trimmed curve was its only user.
            if (rc == 0 && basis && quietly([&] { return VK_GEOM_delete_single(basis); }) != 0)
                VK_ERROR_clear_last();
            return rc;
        }));
}

void delsen_(const int32_t *entity, int *ifail)
{
    if (!entity) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] { return VK_ENTITY_delete(1, entity); }));
}

void clpten_(const double point[3], const int32_t *entity, const int *, const int32_t *,
             const double *, const int *, double closest[3], double *distance, double *parameter,
             double *parameter2, int *found, int *ifail)
{
    if (found) *found = 0;
    if (!point || !entity) return put(ifail, VK_ERR_BAD_ARG);
    // Results are gathered in locals and copied out only on success, so each output may be null
    // and a failure leaves all but found untouched.
    double d = 0, near[3] = {0, 0, 0}, param[2] = {0, 0};
    int rc = quietly([&] { return VK_GEOM_range_vector(*entity, point, &d, near, param); });
    if (rc == 0) {
        if (closest)
            for (int k = 0; k < 3; k++) closest[k] = near[k];
        if (distance) *distance = d;
        if (parameter) *parameter = param[0];
        if (parameter2) *parameter2 = param[1];
        if (found) *found = 1;
    }
    put(ifail, rc);
}

} // extern "C"
