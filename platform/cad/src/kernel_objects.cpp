// CAD objects of kernel entities for the part reader: the object that stands for a kernel
// edge, face or body (made when there is none yet), and the CAD curve of an edge object.
#include "cadapi/qf_legacy.h"
#include "kernel_bridge.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// The kernel body of an edge or face (through its first face for an edge), 0 when none.
int32_t body_of(int32_t entity, int32_t cls)
{
    int32_t face = entity, body = 0;
    if (cls == VK_CLASS_EDGE) {
        int n = 0;
        int32_t *faces = nullptr;
        face = 0;
        if (VK_EDGE_ask_faces(entity, &n, &faces) == 0 && n > 0) face = faces[0];
        VK_MEMORY_free(faces);
    }
    if (!face || VK_FACE_ask_body(face, &body) != 0) body = 0;
    // An edge on no face stands alone in its (minor) body.
    if (!face && VKX_ask_parent(entity, &body) != 0) body = 0;
    VK_ERROR_clear_last();
    return body;
}

// The object the session holds for the kernel tag, 0 when none.
tag_t object_of(int32_t entity)
{
    auto it = session().by_kernel.find(entity);
    return it != session().by_kernel.end() && find_object(it->second) ? it->second : 0;
}

// Makes the face or edge objects of the body object, which binds them to their kernel tags.
int show_parts(tag_t body, bool faces)
{
    QF_list_p_t list = nullptr;
    int rc = faces ? QF_MODL_ask_body_faces(body, &list) : QF_MODL_ask_body_edges(body, &list);
    QF_MODL_delete_list(&list);
    return rc;
}

} // namespace

extern "C" {

void pxlook_(const int32_t *entity, tag_t *object, int *status)
{
    if (!status) return;
    if (!entity || !object) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    *object = session().initialized ? object_of(*entity) : 0;
    *status = session().initialized ? QF_OK : QF_ERR_NOT_INITIALIZED;
}

void es7000_(const int32_t *body, tag_t *object, int *status)
{
    if (!status) return;
    if (!body || !object) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    *status = QF_KV_create_obj_from_kv_tag(*body, object);
}

void es7003_(const int32_t *entity, const int *, const int *, tag_t *object, int *status)
{
    if (!status) return;
    if (!entity || !object) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    *object = 0;
    if (!session().initialized) {
        *status = QF_ERR_NOT_INITIALIZED;
        return;
    }
    int32_t cls = 0;
    if (VK_ENTITY_ask_class(*entity, &cls) != 0) {
        VK_ERROR_clear_last();
        *status = QF_ERR_BAD_TAG;
        return;
    }
    if (cls == VK_CLASS_BODY) {
        es7000_(entity, object, status);
        return;
    }
    if (cls != VK_CLASS_EDGE && cls != VK_CLASS_FACE) {
        *status = QF_ERR_WRONG_TYPE;
        return;
    }
    // The body's object first, then its faces or edges: one of them is the entity's.
    tag_t body = 0;
    const int32_t kernel = body_of(*entity, cls);
    int rc = kernel ? QF_KV_create_obj_from_kv_tag(kernel, &body) : QF_ERR_NOT_FOUND;
    if (rc == QF_OK) rc = show_parts(body, cls == VK_CLASS_FACE);
    if (rc == QF_OK) *object = object_of(*entity);
    *status = rc == QF_OK && !*object ? QF_ERR_NOT_FOUND : rc;
}

void pxedcu_(const tag_t *object, tag_t *curve, int *status)
{
    if (!status) return;
    if (!object || !curve) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    *curve = 0;
    int type = 0, subtype = 0;
    *status = QF_OBJ_ask_type_and_subtype(*object, &type, &subtype);
    if (*status != QF_OK) return;
    if (type == QF_line_type || type == QF_circle_type || type == QF_conic_type ||
        type == QF_spline_type) {
        *curve = *object;
        return;
    }
    *status = QF_MODL_create_curve_from_edge(*object, curve);
}

} // extern "C"
