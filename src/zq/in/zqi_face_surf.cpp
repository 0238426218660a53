// A face of a solid or sheet read as surfaces: the trimmed-surface enquiry is asked with
// tolerances that are tightened or loosened by its answers, and each piece it gives becomes a
// face record; a face split into pieces is noted in the face-split list.
#include <stdio.h>

#include "cadapi/brep.h"
#include "cadapi/faces.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "xlfui_message.h"
#include "zqi_entity.h"
#include "zqi_face_surf.h"
#include "zqi_reader_services.h"
#include "zqi_switches.h"

namespace {

enum {
    NO_FACE = 3,
    MSG_TOPOLOGY_UNREAD = 502,
    MSG_TOLERANCE_NEEDED = 550,
    ATTEMPTS = 5,
    METRIC_PART = 1
};

struct Tolerances {
    double first, second, lower, unit;
};

// Half the surface tolerance, the surface tolerance, and the lower limit, in the part's units.
Tolerances initial_tolerances(void)
{
    int units = 0;
    QF_PART_ask_units(QF_ASSEM_ask_work_part(), &units);
    Tolerances t;
    t.unit = units == METRIC_PART ? 25.4 : 1.0;
    t.second = get_surf_tol();
    t.first = t.second / 2;
    t.lower = 9.99e-8 * t.unit;
    return t;
}

// The surface kind the enquiry converts to B-surface for a face of the kind, 0 for none.
int conversion_of(tag_t face, int kind)
{
    switch (kind) {
        case QF_MODL_CYLINDRICAL_FACE: return QF_BREP_CYLINDER;
        case QF_MODL_CONICAL_FACE: return QF_BREP_CONE;
        case QF_MODL_SPHERICAL_FACE: return QF_BREP_SPHERE;
        case QF_MODL_REVOLVED_FACE: {
            int torus = -1;
            QF_MODL_ask_face_torus_type(face, &torus);
            return torus != -1 ? QF_BREP_TORUS : QF_BREP_REVOLUTION;
        }
        case QF_MODL_EXTRUDED_FACE: return QF_BREP_EXTRUSION;
        case QF_MODL_PLANAR_FACE: return QF_BREP_PLANE;
        case 23: return QF_BREP_BLEND;
        case QF_MODL_OFFSET_FACE: return QF_BREP_OFFSET;
        default: return 0;
    }
}

// The offset face's kernel surface is itself an offset: its underlying surface is converted.
bool kernel_offset(tag_t face)
{
    int32_t kface = es7010_(&face), surf = 0, cls = 0;
    bool yes = VK_FACE_ask_surf(kface, &surf) == 0 && VK_ENTITY_ask_class(surf, &cls) == 0 &&
               cls == VK_TYPE_OFFSET;
    VK_ERROR_clear_last();
    return yes;
}

// Up to five enquiries, the tolerances following each error; the last status. *attempts
// the enquiries made, *used the second tolerance of the last.
int ask_trimmed(tag_t face, QF_BREP_options_t *options, QF_BREP_topology_t **topology,
                int *attempts, double *used)
{
    Tolerances t = initial_tolerances();
    double tol[2] = {t.first, t.second};
    int rc = -1;
    *attempts = 0;
    while (*attempts < ATTEMPTS && tol[0] > t.lower && tol[1] > t.lower) {
        if (*attempts == 3) {
            options->values[0] = 0;
            if (rc != QF_BREP_ERR_TOLERANCE_TOO_LOOSE && rc != QF_BREP_ERR_NO_FIT) {
                tol[0] = t.first;
                tol[1] = t.second;
            }
        }
        ++*attempts;
        *used = tol[1];
        rc = PX_BREP_ask_trimmed_surface(face, options, tol, topology);
        if (rc == 0) return 0;
        if (rc == QF_BREP_ERR_TOLERANCE_TOO_LOOSE) {
            tol[1] /= 10;
        } else if (rc == QF_BREP_ERR_NO_FIT) {
            tol[1] *= 10;
        } else {
            tol[0] *= 10;
            tol[1] *= 10;
        }
    }
    return rc;
}

const char *kind_name(int kind)
{
    switch (kind) {
        case QF_MODL_CYLINDRICAL_FACE: return "Cylindrical";
        case QF_MODL_CONICAL_FACE: return "Conical";
        case QF_MODL_SPHERICAL_FACE: return "Spherical";
        case QF_MODL_REVOLVED_FACE: return "Revolve";
        case QF_MODL_EXTRUDED_FACE: return "Extrude";
        case QF_MODL_PLANAR_FACE: return "Planar";
        case 23: return "Blend";
        case QF_MODL_PARAMETRIC_FACE: return "Parametric";
        case QF_MODL_OFFSET_FACE: return "Offset";
        default: return "Unknown";
    }
}

// What is known of a face whose topology cannot be read: the mid points of its first two
// edges (their curves made for it and deleted again) and its kind.
void report_unread_face(tag_t face, int kind)
{
    xlfui_processMessage(MSG_TOPOLOGY_UNREAD, 0, (int)face);
    QF_list_p_t edges = nullptr;
    int n = 0;
    if (QF_MODL_ask_face_edges(face, &edges) == 0) QF_MODL_ask_list_count(edges, &n);
    for (int i = 0; i < n && i < 2; i++) {
        tag_t edge = 0, curve = 0;
        double p[3], t[3];
        if (QF_MODL_ask_list_item(edges, i, &edge) != 0 ||
            QF_MODL_create_curve_from_edge(edge, &curve) != 0)
            continue;
        if (QF_MODL_ask_curve_props(curve, 0.5, p, t) == 0)
            printf("          Mid point of %d edge %g, %g, %g \n", i + 1, p[0], p[1], p[2]);
        QF_OBJ_delete_object(curve);
    }
    QF_MODL_delete_list(&edges);
    printf("          Face Type is %s\n", kind_name(kind));
}

// The pieces of the topology: the first item's children when there are several and the face
// is not rectangular, else the one piece.
int piece_count(tag_t face, const QF_BREP_topology_t *topology)
{
    if (topology->type != QF_BREP_TRIMSURF_TOPO || topology->num_children < 1) return 0;
    int n = topology->children[0].num_children;
    if (n > 1) {
        int rectangular = 0;
        PX_face_ask_rectangular(face, &rectangular);
        if (rectangular) n = 1;
    }
    return n;
}

// Writes each piece; several pieces go into the face-split list as {last, previous}.
int write_pieces(tag_t face, const QF_BREP_topology_t *topology, int kind, int face_type,
                 int offset, double distance, int part, WFI_ENTITY **record)
{
    const int n = piece_count(face, topology);
    WFI_ENTITY *previous = nullptr, *piece = nullptr;
    for (int i = 0; i < n; i++) {
        piece = nullptr;
        int rc = zq_face_geometry_to_wf(face, &topology->children[0].children[i], kind, face_type,
                                        offset, distance, &piece, part);
        if (rc != 0) return rc;
        *record = piece;
        if (i < n - 1) {
            ProcessAttributes(face, part, piece);
            previous = piece;
            enable_face_splitting();
        }
    }
    if (n > 1) add_face_split((intptr_t)piece, (intptr_t)previous);
    return 0;
}

} // namespace

extern "C" {

int zq_face_to_wf(tag_t face, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    int kind = 0;
    if (QF_MODL_ask_face_type(face, &kind) != 0 || kind == QF_MODL_INVALID_FACE) return NO_FACE;
    double distance = 0;
    int offset = qf5451_(&face, &distance);
    if (offset) {
        int under = -1;
        if (qf5453_(&face, &under) != 0) under = -1;
        if (under == QF_MODL_CYLINDRICAL_FACE || under == QF_MODL_PLANAR_FACE || under < 0)
            offset = 0;
    }
    QF_BREP_options_t options = {{6, 2, 3, 10, 12}, 0};
    if ((det_bsurf_approx(kind) || force_bsurface_approximation()) && kind > 0) {
        options.convert = conversion_of(face, kind);
        if (offset && kernel_offset(face)) options.convert = QF_BREP_OFFSET;
        offset = 0;
    }
    QF_BREP_topology_t *topology = nullptr;
    int attempts = 0;
    double used = 0;
    int rc = ask_trimmed(face, &options, &topology, &attempts, &used);
    if (rc != 0) {
        rc = QF_BREP_ask_topology(face, &topology);
        if (rc != 0) {
            report_unread_face(face, kind);
            return rc;
        }
    } else if (attempts > 1) {
        xlfui_processMessage(MSG_TOLERANCE_NEEDED, 0, used / initial_tolerances().unit, (int)face);
    }
    rc = write_pieces(face, topology, kind, kind, offset, distance, part, record);
    QF_BREP_free_topology(topology);
    return rc;
}

} // extern "C"
