// Classic routines over minor bodies: making one, and scribing a curve onto one as an edge
// (which scribe_ hands on here for a minor body).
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

} // extern "C"

namespace cad {

int scribe_minor_body(int32_t body, int32_t curve, const double start[3], const double end[3],
                      int32_t *result)
{
    int32_t edge = 0, list = 0;
    int rc = VKX_minor_body_scribe(body, curve, start, end, &edge);
    if (rc == 0) rc = VKX_list_create(VK_LIST_TAG, &list);
    if (rc == 0) rc = VKX_list_put_ints(list, 0, 1, &edge);
    if (rc == 0) *result = list;
    return rc;
}

} // namespace cad
