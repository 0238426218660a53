// A face of a solid or sheet body extracted as a body of its own: a copy of the body from which
// every other face is pierced, so the new sheet keeps the face's surface, loops and edges.
#include <algorithm>
#include <vector>

#include "kernel_bridge.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// The sheet of the kernel face of the body: a copy with the face's neighbours pierced; 0 and a
// QF_ code when the kernel cannot make it (no copy is left behind).
int extract_kernel_face(int32_t body, int32_t face, int32_t *sheet)
{
    *sheet = 0;
    std::vector<int32_t> faces, copied;
    if (!kernel_body_entities(body, true, &faces)) return QF_ERR_KERNEL;
    const auto at = std::find(faces.begin(), faces.end(), face);
    if (at == faces.end()) return QF_ERR_BAD_TAG;
    int32_t copy = 0;
    if (kernel_body_copy(body, &copy) != 0 || !copy) return QF_ERR_KERNEL;
    if (!kernel_body_entities(copy, true, &copied) || copied.size() != faces.size()) {
        kernel_body_delete(copy);
        return QF_ERR_KERNEL;
    }
    const size_t keep = static_cast<size_t>(at - faces.begin());
    for (size_t i = 0; i < copied.size(); ++i)
        if (i != keep && VKX_pierce_face(copied[i]) != 0) {
            kernel_body_delete(copy);
            return QF_ERR_KERNEL;
        }
    *sheet = copy;
    return QF_OK;
}

} // namespace

extern "C" int QF_MODL_extract_face(tag_t face, int mode, tag_t *sheet)
{
    (void)mode; // every mode gives an unassociated copy in this layer
    CAD_NEED_SESSION();
    if (!sheet) return QF_ERR_BAD_ARGUMENT;
    *sheet = 0;
    Object *f = find_object(face, QF_solid_type);
    if (!f || f->subtype != QF_solid_face_subtype || !f->bpart.kernel) return QF_ERR_BAD_TAG;
    Object *b = find_object(f->bpart.body, QF_solid_type);
    if (!b || !b->body) return QF_ERR_BAD_TAG;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        int32_t kernel = 0;
        int rc = extract_kernel_face(b->body->kernel, f->bpart.kernel, &kernel);
        return rc ? rc : new_body_object(kernel, sheet);
    });
}
