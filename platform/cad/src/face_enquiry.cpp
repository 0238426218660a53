// Face enquiries of the part reader's face ranges: the numbered legacy calls that give a face's
// grid counts, parameter box and orientation, the generatrix-first box of a face on a spun
// surface, and the extraction of a face as a separate surface.
#include "cadapi/faces.h"

#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "face_kinds.h"
#include "model.h"

using namespace cad;

namespace {

// Resolves a face tag to its object, puts the question to the kernel and translates the answer
// into the caller's numbering or order. Tags that do not name a solid face with a kernel entity
// are refused before the kernel is asked. When a kernel query made here fails, its last error is
// cleared, so that it does not linger, and the caller gets a plain code instead.
Object *face_of(const tag_t *face)
{
    Object *o = face ? find_object(*face, QF_solid_type) : nullptr;
    return (o && o->subtype == QF_solid_face_subtype && o->bpart.kernel) ? o : nullptr;
}

int kernel_box(int32_t face, double box[4])
{
    if (VKX_face_uv_box(face, box) == 0) return QF_OK;
    VK_ERROR_clear_last();
    return QF_ERR_KERNEL;
}

// Returns 0 on a kernel failure, so a caller comparing with one class sees a failure as a
// mismatch.
int surface_class(int32_t face, int32_t *surface)
{
    int32_t cls = 0;
    if (VK_FACE_ask_surf(face, surface) != 0 || VK_ENTITY_ask_class(*surface, &cls) != 0) {
        VK_ERROR_clear_last();
        return 0;
    }
    return cls;
}

} // namespace

namespace cad {

int face_kind_of_class(int cls)
{
    switch (cls) {
        case VK_TYPE_PLANE: return QF_MODL_PLANAR_FACE;
        case VK_TYPE_CYL: return QF_MODL_CYLINDRICAL_FACE;
        case VK_TYPE_CONE: return QF_MODL_CONICAL_FACE;
        case VK_TYPE_SPHERE: return QF_MODL_SPHERICAL_FACE;
        // A torus is reported as a revolved face, the same as a spun surface.
        case VK_TYPE_TORUS:
        case VK_TYPE_SPUN: return QF_MODL_REVOLVED_FACE;
        case VK_TYPE_SWEPT: return QF_MODL_EXTRUDED_FACE;
        case VK_TYPE_BSURF: return QF_MODL_PARAMETRIC_FACE;
        case VK_TYPE_OFFSET: return QF_MODL_OFFSET_FACE;
        default: return QF_MODL_INVALID_FACE;
    }
}

} // namespace cad

extern "C" {

int qf5400_(const tag_t *face, int values[2])
{
    CAD_NEED_SESSION();
    Object *o = face_of(face);
    if (!o || !values) return QF_ERR_BAD_TAG;
    return QF_MODL_ask_face_grid_count(o->bpart.body, &values[0], &values[1]);
}

int qf5404_(const tag_t *face, double box[4])
{
    CAD_NEED_SESSION();
    Object *o = face_of(face);
    if (!o || !box) return QF_ERR_BAD_TAG;
    return kernel_box(o->bpart.kernel, box);
}

int qf5406_(const tag_t *face, int *value)
{
    CAD_NEED_SESSION();
    Object *o = face_of(face);
    if (!o || !value) return QF_ERR_BAD_TAG;
    int32_t surf = 0;
    int same = 1;
    if (VK_FACE_ask_oriented_surf(o->bpart.kernel, &surf, &same) != 0) {
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    *value = same ? 1 : 0;
    return QF_OK;
}

// Answers 1 or 0 rather than a QF_ code. The value is written only for a spun surface, so on 0 it
// keeps what the caller put there.
int es70sf5_(const tag_t *face, int *value)
{
    Object *o = face_of(face);
    if (!o || !value) return 0;
    int32_t surf = 0;
    if (surface_class(o->bpart.kernel, &surf) != VK_TYPE_SPUN) return 0;
    *value = 1;
    return 1;
}

// The kernel box is read into k first, so box is unchanged on failure. A kernel box of 0, 6, 2, 5
// comes back as 2, 5, 0, 6.
int es7153_(const tag_t *face, const int *value, double box[4])
{
    Object *o = face_of(face);
    if (!o || !value || !box) return QF_ERR_BAD_TAG;
    double k[4];
    int rc = kernel_box(o->bpart.kernel, k);
    if (rc) return rc;
    // The kernel runs a spun surface's angle along u; this box gives the generatrix first.
    box[0] = k[2];
    box[1] = k[3];
    box[2] = k[0];
    box[3] = k[1];
    return QF_OK;
}

int qf5453_(const tag_t *face, int *type)
{
    CAD_NEED_SESSION();
    Object *o = face_of(face);
    if (!o || !type) return QF_ERR_BAD_TAG;
    int32_t surf = 0, basis = 0, cls = 0;
    double distance = 0;
    // A failed class query gives 0 and so also ends here as a bad argument.
    if (surface_class(o->bpart.kernel, &surf) != VK_TYPE_OFFSET) return QF_ERR_BAD_ARGUMENT;
    if (VK_OFFSET_ask(surf, &basis, &distance) != 0 || VK_ENTITY_ask_class(basis, &cls) != 0) {
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    *type = face_kind_of_class(cls);
    return QF_OK;
}

int QF_MODL_extract_face(tag_t face, int mode, tag_t *sheet)
{
    (void)mode;
    CAD_NEED_SESSION();
    Object *o = face_of(&face);
    if (!o || !sheet) return QF_ERR_BAD_TAG;
    *sheet = 0;
    int32_t surf = 0, body = 0;
    double box[4];
    if (surface_class(o->bpart.kernel, &surf) == 0) return QF_ERR_KERNEL;
    if (int rc = kernel_box(o->bpart.kernel, box)) return rc;
    // The sheet is built from the surface and the face's u and v ranges alone, so it covers the
    // whole parameter box and does not follow the face's loops.
    if (VKX_sheet_from_surface(surf, box, box + 2, &body) != 0) {
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    return new_body_object(body, sheet);
}

} // extern "C"
