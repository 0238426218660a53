// One piece of a face read as a surface: the face record 710 with the face's kind, periodicity,
// corner points, offset data and loop counts, its surface record by geometry kind, then the
// generator curves, boundary loops and parameter ranges that other readers add.
#include <string.h>

#include "cadapi/brep.h"
#include "cadapi/faces.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "zqi_faces.h"
#include "zqi_face_bounds.h"
#include "zqi_face_surf.h"
#include "zqi_geometry.h"

namespace {

const double TWO_PI = 6.283185307179586;
enum { NO_SURFACE = 3, BLEND_FACE = 23, SOURCE_FACE = 71 };

// The natural-boundary flag: whether the face is bounded by its surface's own box.
int natural_boundary(tag_t face, int kind, int geometry)
{
    if (kind >= QF_MODL_CYLINDRICAL_FACE && kind <= QF_MODL_REVOLVED_FACE &&
        geometry == QF_BREP_BSURFACE)
        return 0;
    if (kind == BLEND_FACE) return 0;
    if (kind == QF_MODL_PLANAR_FACE) {
        int rectangular = 0;
        PX_face_ask_rectangular(face, &rectangular);
        return rectangular ? 1 : 0;
    }
    return qf5411_(&face) == 1 ? 1 : 0;
}

// The face's box, generatrix first on a surface of revolution; a full turn in place of an
// angle range that runs outside one when the face has no natural boundary.
int piece_box(tag_t face, int geometry, int natural, double box[4])
{
    int st = QF_MODL_ask_face_uv_minmax(face, box);
    if (st != 0) return st;
    if (geometry == QF_BREP_REVOLUTION) {
        const double k[4] = {box[0], box[1], box[2], box[3]};
        box[0] = k[2], box[1] = k[3], box[2] = k[0], box[3] = k[1];
    }
    double *angle = nullptr;
    if (geometry >= QF_BREP_CYLINDER && geometry <= QF_BREP_TORUS) angle = box;
    if (geometry == QF_BREP_REVOLUTION) angle = box + 2;
    if (!natural && angle && (angle[0] < 0 || angle[1] > TWO_PI)) {
        angle[0] = 0;
        angle[1] = TWO_PI;
    }
    return 0;
}

// The unit normal of the surface under an offset face at the middle of the box.
int offset_normal(tag_t face, int geometry, const double box[4], double normal[3])
{
    int32_t surf = 0, cls = 0, basis = 0;
    double distance = 0, p[3];
    int st = VK_FACE_ask_surf(es7010_(&face), &surf);
    if (st == 0) st = VK_ENTITY_ask_class(surf, &cls);
    if (st == 0 && cls == VK_TYPE_OFFSET) st = VK_OFFSET_ask(surf, &basis, &distance);
    if (st == 0 && basis) surf = basis;
    if (st == 0)
        st =
            VK_SURF_eval_with_normal(surf, (box[0] + box[1]) / 2, (box[2] + box[3]) / 2, p, normal);
    VK_ERROR_clear_last();
    if (st != 0) return st;
    if (geometry == QF_BREP_CYLINDER || geometry == QF_BREP_TORUS)
        for (int k = 0; k < 3; k++) normal[k] = -normal[k];
    return 0;
}

// The surface record of the geometry's kind.
int write_surface(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                  WFI_ENTITY **surface, WFI_ENTITY *record)
{
    switch (g->kind) {
        case QF_BREP_CYLINDER: return zq_cyl_to_wf(face, g, box, part, surface);
        case QF_BREP_CONE: return zq_cone_to_wf(face, g, box, part, surface);
        case QF_BREP_SPHERE: return zq_sphere_to_wf(face, g, box, part, surface);
        case QF_BREP_TORUS: return zq_torus_to_wf(face, g, box, part, surface);
        case QF_BREP_REVOLUTION: return zq_surfrev_to_wf(face, g, box, part, surface);
        case QF_BREP_EXTRUSION: return zq_extrude_to_wf(face, g, box, part, surface);
        case QF_BREP_BSURFACE: return zq_bsurf_to_wf(face, g, box, part, surface, record);
        case QF_BREP_PLANE: return zq_plane_to_wf_extrude(face, g, box, part, surface, record);
        case QF_BREP_FOREIGN: return zqi0660(face, part, surface);
        default: return NO_SURFACE;
    }
}

// Descriptors 52, 29, 1 (corners) and the offset elements of the face record.
int face_elements(tag_t face, const QF_BREP_geometry_t *g, int natural, int offset, double distance,
                  const double normal[3], WFI_ENTITY *record)
{
    int topology = 0, periodic[2] = {0, 0};
    double period[2] = {0, 0};
    QF_MODL_ask_face_topology(face, &topology);
    QF_MODL_ask_face_periodicity(face, &periodic[0], &period[0], &periodic[1], &period[1]);
    const int16_t words[5] = {(int16_t)g->sense, (int16_t)topology, (int16_t)natural, 0,
                              (int16_t)(offset ? 1 : 0)};
    int st = zqi_put_elements(record, 52, 1, words);
    for (int i = 0; i < 2 && st == 0; i++) {
        WFI_DIRECTION_DATA d = {};
        memcpy(&d.word1, &period[i], sizeof(double));
        d.closed = (int16_t)periodic[i];
        st = zqi_put_elements(record, 29, 1, &d);
    }
    int flag = 0;
    double corners[4][3];
    if (st == 0 && qf5405_(&face, &flag, corners) == 0 && flag == 1)
        st = zqi_put_elements(record, 1, 4, corners);
    if (st == 0 && offset) st = zqi_put_elements(record, 51, 1, &distance);
    if (st == 0 && offset) st = zqi_put_elements(record, 1, 1, normal);
    return st;
}

// The surface record, generator curves, loops, loop counts and parameter ranges.
int face_parts(tag_t face, const QF_BREP_topology_t *piece, const QF_BREP_geometry_t *g,
               int face_type, const double box[4], int part, WFI_ENTITY *record)
{
    WFI_ENTITY *surface = nullptr;
    int st = write_surface(face, g, box, part, &surface, record);
    if (st == 0) st = wfi264(face, SOURCE_FACE, face_type, surface);
    WFI_ENTITY_REF ref = {surface};
    if (st == 0) st = zqi_put_elements(record, 123, 1, &ref);
    if (st == 0) st = zq_gen_crvs_to_wf(face, g, box, part, surface);
    if (st == 0) st = zq_loops_to_wf(face, piece, g, part, record);
    const int32_t loops[3] = {piece->num_children, 1, piece->num_children - 1};
    if (st == 0) st = zqi_put_elements(record, 40, 3, loops);
    if (st == 0) st = zqif540X(face, record);
    return st;
}

} // namespace

extern "C" {

int zq_face_geometry_to_wf(tag_t face, const QF_BREP_topology_t *piece, int kind, int face_type,
                           int offset, double offset_distance, WFI_ENTITY **record, int part)
{
    *record = nullptr;
    QF_BREP_geometry_t *geometry = nullptr;
    int st = QF_BREP_ask_geometry(piece, &geometry);
    if (st != 0) return st;
    const QF_BREP_geometry_t *g = geometry;
    // An offset's surface record is that of the surface under it.
    if (g->kind == QF_BREP_OFFSET && g->basis) g = g->basis;
    const int natural = natural_boundary(face, kind, g->kind);
    double box[4], normal[3] = {0, 0, 0};
    st = piece_box(face, g->kind, natural, box);
    if (st == 0 && offset) st = offset_normal(face, g->kind, box, normal);
    if (st == 0) st = wfi200(710, record);
    if (st == 0) st = wfi251(*record, face);
    if (st == 0) st = face_elements(face, g, natural, offset, offset_distance, normal, *record);
    if (st == 0) st = face_parts(face, piece, g, face_type, box, part, *record);
    if (st == 0) st = wfi115(part, *record);
    QF_BREP_free_geometry(geometry);
    return st;
}

} // extern "C"
