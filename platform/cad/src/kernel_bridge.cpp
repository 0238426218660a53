// The kernel calls of the CAD layer, over the kernel layer's extension routines.
#include "kernel_bridge.h"

#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"

namespace cad {

// Passes body tags on to the kernel and hands its return codes back, so that callers need no
// kernel header. The routines that delete, move, test or list a body add their own checks and
// clean-up.
int kernel_body_save(int32_t body, char **bytes, size_t *n)
{
    return VKX_body_save(body, bytes, n);
}

int kernel_body_load(const char *bytes, size_t n, int32_t *body)
{
    return VKX_body_load(bytes, n, body);
}

void kernel_body_delete(int32_t body)
{
    // The liveness test turns a zero tag, or one whose entity is already gone, into a no-op.
    if (body && VK_ENTITY_is(body)) VK_ENTITY_delete(1, &body);
}

int kernel_body_copy(int32_t body, int32_t *copy) { return VK_ENTITY_copy(body, copy); }

int kernel_body_transform(int32_t body, const double matrix[12])
{
    int32_t transf = 0;
    int rc = VK_TRANSF_create(matrix, &transf);
    if (rc == 0) rc = VK_BODY_transform(body, transf, 0);
    if (rc != 0) VK_ERROR_clear_last();
    // The transform is only a helper, so it is deleted whether or not the body moved.
    if (transf) VK_ENTITY_delete(1, &transf);
    return rc;
}

bool kernel_is_body(int32_t body)
{
    int32_t cls = 0;
    return body && VK_ENTITY_is(body) && VK_ENTITY_ask_class(body, &cls) == 0 &&
           cls == VK_CLASS_BODY;
}

int kernel_body_counts(int32_t body, int *faces, int *edges, int *vertices, int *is_solid)
{
    return VKX_body_counts(body, faces, edges, vertices, is_solid);
}

int kernel_body_mass_props(int32_t body, double *volume, double *area, double centroid[3])
{
    return VKX_body_mass_props(body, volume, area, centroid);
}

bool kernel_body_entities(int32_t body, bool faces, std::vector<int32_t> *out)
{
    int n = 0;
    VK_tag_t *ents = nullptr;
    int rc = faces ? VK_BODY_ask_faces(body, &n, &ents) : VK_BODY_ask_edges(body, &n, &ents);
    if (rc != 0) return false;
    // Copied into the caller's vector first, so that the kernel's array can be freed here.
    out->assign(ents, ents + n);
    VK_MEMORY_free(ents);
    return true;
}

} // namespace cad
