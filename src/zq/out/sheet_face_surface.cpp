// Kernel surfaces of sheet faces by the neutral type of their surface records.
#include "sheet_face_surface.h"

#include <math.h>

#include "kv_fail.h"

#include "cadapi/classic.h"
#include "kv_bsurface.h"
#include "kv_geom_util.h"
#include "kv_surfaces.h"
#include "solid_repair.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

// The failure code that triggers the second attempt at a surface of revolution, and the number of
// the interface parameter switched between the attempts.
enum { REVOLUTION_SELF_INTERSECTS = 141, PARAM_REVOLUTION = 10 };

// A plane of the CAD side: through the record's point, normal along its matrix's third row.
void cad_plane(WFI_ENTITY *e, double scale, int32_t *surface, double map[12], int *status)
{
    WFI_XYZ *p = nullptr;
    WFI_MATRIX *m = nullptr;
    // A record without its point or matrix leaves the outputs untouched, so the caller's preset
    // status 1 stands as the failure.
    if (wfi_element<1>(e, 1, &p) != 0 || !p || wfi_element<16>(e, 1, &m) != 0 || !m) return;
    // Only the position is scaled, since the normal is a direction: with scale 0.001 the point
    // (10, 20, 0) becomes (0.01, 0.02, 0) and the normal keeps its components.
    const double at[3] = {p->x * scale, p->y * scale, p->z * scale};
    const double normal[3] = {m->m[6], m->m[7], m->m[8]};
    int ifail = 0;
    crplsu_(at, normal, surface, &ifail);
    *status = ifail;
    kvg_map_identity(map, 0.0);
}

// Runs a creator inside a failure frame: a failure raised inside it becomes the status.
template <class F> void framed(int *status, F make)
{
    const int rc = kv_framed([&] {
        make();
        return 0;
    });
    // Only a nonzero frame result is written, so a code the creator stored itself survives. A 0 in
    // the status can therefore come only from the creator, as it is preset to 1.
    if (rc != 0) *status = rc;
}

} // namespace

// Presets every output to the failure state, then lets the record's type pick one creator. The
// creators fill a local tag that is handed over after the switch. Sense stays 1 except where the
// revolution or offset creator changes it.
extern "C" void sheet_face_surface(WFI_ENTITY *e, double scale, double tolerance, int limit,
                                   int32_t *surface, double map[12], int *sense, int *status,
                                   const char **name)
{
    *surface = 0;
    *status = 1;
    *sense = 1;
    *name = "";
    kvg_map_identity(map, 0.0);
    int type = 0;
    // A null record or an unreadable type ends here with surface 0, status 1 and an empty name.
    if (!e || wfi230(e, &type) != 0) return;
    double tol = tolerance;
    int tag = 0;
    switch (type) {
        case WFI_TYPE_FOREIGN_SURFACE:
            *name = "foreign surface";
            framed(status, [&] { create_kaveltrin_from_foreign_surface(e, &tag, map, status); });
            break;
        case WFI_TYPE_CAD_PLANE:
            *name = "PLANE";
            // This surface is written straight to the output, so the case must return: after a
            // break, the tag, still 0, would overwrite it and turn status 0 into 1.
            cad_plane(e, scale, surface, map, status);
            return;
        case WFI_TYPE_RULED_SURFACE:
            *name = "ruled surface";
            framed(status, [&] { create_kaveltrin_from_ruled_surface(e, &tag, map, status); });
            break;
        case WFI_TYPE_KV_CYLINDER:
            *name = "CYLINDER";
            framed(status,
                   [&] { create_kaveltrin_cylindrical_surface(e, scale, &tag, map, status); });
            break;
        case WFI_TYPE_KV_CONE:
            *name = "CONE";
            framed(status, [&] { create_kaveltrin_conical_surface(e, scale, &tag, map, status); });
            break;
        case WFI_TYPE_KV_SPHERE:
            *name = "SPHERE";
            framed(status,
                   [&] { create_kaveltrin_spherical_surface(e, scale, &tag, map, status); });
            break;
        case WFI_TYPE_KV_REVOLUTION:
            *name = "SWUNG";
            kvg_set_iparam(PARAM_REVOLUTION, 1);
            framed(status, [&] {
                create_kaveltrin_surface_of_revolution(e, scale, limit, &tag, &tol, map, sense,
                                                       status);
            });
            // The code is seen here whether the creator stored it or the frame caught it.
            if (*status == REVOLUTION_SELF_INTERSECTS) {
                xlfui_processMessage(ZQ_MSG_KERNEL_PROBLEM_GOING_ON, 0, "SHEET_BODY",
                                     REVOLUTION_SELF_INTERSECTS);
                kvg_set_iparam(PARAM_REVOLUTION, 0);
                // The creator gets the tolerance by address, so the retry starts from the caller's
                // value again, and with tag 0 a leftover of the first attempt cannot pass for its
                // result.
                tol = tolerance;
                tag = 0;
                framed(status, [&] {
                    create_kaveltrin_surface_of_revolution(e, scale, limit, &tag, &tol, map, sense,
                                                           status);
                });
                // The second message needs a nonzero source id to name the geometry; without one
                // the failure shows only in the status.
                if (*status != 0)
                    if (int id = kvg_source_id(e))
                        xlfui_processMessage(ZQ_MSG_GEOMETRY_PROBLEM_REMAINS, 0, id);
            }
            // Runs whichever attempt ended the case, so the 0 of the retry does not reach later
            // surfaces.
            kvg_set_iparam(PARAM_REVOLUTION, 1);
            break;
        case WFI_TYPE_KV_EXTRUSION:
            *name = "SWEPT";
            framed(status, [&] {
                create_kaveltrin_extruded_surface(e, scale, limit, &tag, &tol, map, status);
            });
            break;
        case WFI_TYPE_KV_OFFSET_SURFACE:
            *name = "OFFSET";
            framed(status, [&] {
                create_kaveltrin_offset_surface(e, scale, limit, &tag, &tol, map, sense, status);
            });
            break;
        case WFI_TYPE_KV_TORUS:
            *name = "TORUS";
            framed(status, [&] { create_kaveltrin_toroidal_surface(e, scale, &tag, map, status); });
            break;
        case WFI_TYPE_KV_PLANE:
            *name = "PLANE";
            framed(status, [&] { create_kaveltrin_plane(e, scale, &tag, map, status); });
            break;
        case WFI_TYPE_KV_BSURFACE:
            *name = "BSURFACE";
            framed(status, [&] { create_kaveltrin_bsurface(e, scale, &tag, &tol, map, status); });
            break;
        default: return;
    }
    *surface = tag;
    // A creator that reports success without a surface counts as failed, so callers need not test
    // the tag separately for these types.
    if (*status == 0 && tag == 0) *status = 1;
}
