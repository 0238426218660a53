// Classic routines over minor bodies: making one, and scribing a curve onto one as an edge.
#include "cadapi/classic.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"

using namespace cad;

extern "C" {

void crmino_(int32_t *body, int *ifail)
{
    if (body) *body = 0;
    put(ifail, body ? VKX_minor_body_create(body) : VK_ERR_BAD_ARG);
}

// Weak: a scribe_ that also scribes faces takes its place, and hands minor bodies on to
// VKX_minor_body_scribe as this one does.
__attribute__((weak)) void scribe_(const int32_t *target, const int32_t *curve, const double start[3],
             const double end[3], int32_t *result, int *ifail)
{
    if (result) *result = 0;
    if (!target || !curve || !start || !end || !result) {
        put(ifail, VK_ERR_BAD_ARG);
        return;
    }
    int32_t edge = 0, list = 0;
    int rc = VKX_minor_body_scribe(*target, *curve, start, end, &edge);
    if (rc == 0) rc = VKX_list_create(VK_LIST_TAG, &list);
    if (rc == 0) rc = VKX_list_put_ints(list, 0, 1, &edge);
    if (rc == 0) *result = list;
    put(ifail, rc);
}

} // extern "C"
