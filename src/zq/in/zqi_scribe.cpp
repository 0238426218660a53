// Periodic face scribing: closed periodic faces (a full cylinder, a sphere, a torus) are split
// before export by scribing constant-parameter curves onto them, once in each periodic direction
// and a second time at the middle of the range when the first scribe did not divide the face.
// The scribes edit the user's model, so they run under an undo mark that is gone back to once
// the part has been read: the export sees the divided faces, a later save of the part does not.
#include "zqi_faces.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "cadapi/classic.h"
#include "cadapi/faces.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_switches.h"

namespace {

enum {
    CLASS_PLANE = 4001,
    CLASS_SPHERE = 4004,
    CLASS_NOT_SCRIBED = 4011,
    CLASS_FACE = 5004,
    NO_SURFACE = 96,
    ORPHAN_GEOMETRY = 1001,
    ORPHAN_LISTS = 6002
};

// The undo marks set since the part was opened for reading, oldest first.
std::vector<int> undo_marks;

struct Taken {
    int32_t surface, face;
    tag_t object, body;
};

// The surface's point at (u, v), kernel units.
void surface_point(int32_t surface, double u, double v, double p[3])
{
    int ifail = 0;
    enpops_(&surface, &u, &v, p, &ifail);
}

// The kernel class of the face's surface (0 when it cannot be asked) and the surface.
int surface_class(int32_t face, int32_t *surface)
{
    int sense = 0, ifail = 0, type = 0;
    *surface = 0;
    idsoff_(&face, surface, &sense, &ifail);
    if (ifail) return 0;
    double point[3], dir[3], v1 = 0, v2 = 0;
    outsur_(surface, &type, point, dir, &v1, &v2, &sense, &ifail);
    return ifail ? 0 : type;
}

// Scribes the constant-parameter curve between two points of the face; the new faces (a tag list
// the caller deletes, 0 when none) in *made. 54 when nothing was scribed; other failures are
// reported and returned.
int scribe_between(int32_t face, int32_t curve, const double p0[3], const double p1[3],
                   int32_t *made)
{
    int ifail = 0;
    *made = 0;
    scribe_(&face, &curve, p0, p1, made, &ifail);
    if (ifail && ifail != CLASSIC_NOTHING_SCRIBED) failure_occurred(ifail);
    return ifail;
}

int list_count(int32_t list)
{
    int n = 0, ifail = 0;
    if (list) colist_(&list, &n, &ifail);
    return ifail ? 0 : n;
}

void drop_list(int32_t *list)
{
    int ifail = 0;
    if (*list) delist_(list, &ifail);
    *list = 0;
}

// The constant-parameter curve of the kind at the value: 0 and the curve, 532, or a reported
// failure.
int iso_curve(int32_t surface, int kind, double value, int32_t *curve)
{
    int ifail = 0;
    crcpcu_(&surface, &kind, &value, curve, &ifail);
    if (ifail && ifail != CLASSIC_ISO_NONE) failure_occurred(ifail);
    return ifail;
}

// The scribe in v (the surface is periodic in v): the face and the new faces of the last scribe
// go into faces, for the scribe in u.
int scribe_in_v(int32_t surface, int32_t face, const double v[2], std::vector<int32_t> &faces)
{
    faces.assign(1, face);
    int32_t curve = 0;
    if (iso_curve(surface, CLASSIC_ISO_CONSTANT_V, v[0], &curve) != 0) return 0;
    double fu[2], fv[2], p0[3], p1[3];
    int ifail = 0;
    enpben_(&face, fu, fv, &ifail);
    if (ifail) return failure_occurred(ifail), ifail;
    surface_point(surface, fu[0], v[0], p0);
    surface_point(surface, fu[1], v[0], p1);
    int32_t made = 0;
    int rc = scribe_between(face, curve, p0, p1, &made);
    int n = list_count(made);
    if (rc != CLASSIC_NOTHING_SCRIBED && (n == 0 || !face_range_differs(face, fv, 1))) {
        const double vm = v[0] + (v[1] - v[0]) / 2;
        drop_list(&made);
        if (iso_curve(surface, CLASSIC_ISO_CONSTANT_V, vm, &curve) == 0) {
            surface_point(surface, fu[0], vm, p0);
            surface_point(surface, fu[1], vm, p1);
            scribe_between(face, curve, p0, p1, &made);
        }
    }
    const int count = list_count(made);
    if (count > 0) {
        std::vector<int32_t> more(count);
        int one = 1;
        gttgli_(&made, &one, &count, more.data(), &ifail);
        if (ifail == 0) faces.insert(faces.end(), more.begin(), more.end());
    }
    drop_list(&made);
    return 0;
}

// The scribes in u of one face: at u min, and at the middle when the first did not divide it.
void scribe_face_in_u(int32_t surface, int32_t face, const int32_t curves[2], const double um[2])
{
    double fu[2], fv[2], p0[3], p1[3];
    int ifail = 0;
    enpben_(&face, fu, fv, &ifail);
    if (ifail) {
        failure_occurred(ifail);
        return;
    }
    surface_point(surface, um[0], fv[0], p0);
    surface_point(surface, um[0], fv[1], p1);
    int32_t made = 0;
    int rc = scribe_between(face, curves[0], p0, p1, &made);
    int n = list_count(made);
    drop_list(&made);
    if (rc != 0) return;
    if (n > 0 && face_range_differs(face, fu, 0)) return;
    surface_point(surface, um[1], fv[0], p0);
    surface_point(surface, um[1], fv[1], p1);
    scribe_between(face, curves[1], p0, p1, &made);
    drop_list(&made);
}

bool periodic(const int kinds[2])
{
    return kinds[0] == CLASSIC_BOUND_PERIODIC || kinds[1] == CLASSIC_BOUND_PERIODIC;
}

// Model update after a pass of scribes: the bulletin's bodies get their CAD objects again.
void update_model(void)
{
    int ifail = 0;
    update_zq_board(0);
    process_zq_board();
    UPDATE_do_update_no_message();
    cmlog_(&ifail);
}

// An undo mark for the scribes to come, unless one set since the part was opened already
// covers them (going to it takes back everything after it); the bulletin is opened.
void set_mark(const char *name)
{
    int mark = 0;
    if (undo_marks.empty() && CMERR_set_undo_mark(name, &mark) == 0) undo_marks.push_back(mark);
    int ifail = 0;
    pxebul_(&ifail);
}

// Whether the face of a body of this kind is to be scribed before the part is read.
bool face_taken(tag_t face, bool solid, bool sheet)
{
    if (solid) {
        if (produce_facetted_solid() && scribe_before_facetization()) return true;
        if (process_solids_to_brep() && scribe_solid_faces()) return true;
        return faces_enabled() && scribe_instead_of_seam_realize() && zqi_mask(face);
    }
    return sheet && zqi_mask(face) && process_sheets_on() && scribe_instead_of_seam_realize();
}

// The face object is taken when it qualifies: its kernel face and surface in *t.
bool take_face(tag_t face, Taken *t)
{
    int kind = 0;
    if (QF_MODL_ask_face_type(face, &kind) != 0 || kind == 70) return false;
    if (QF_ASSEM_is_occurrence(face)) return false;
    tag_t object = face;
    int32_t kface = es7010_(&object);
    if (!kface) return false;
    int32_t surface = 0;
    int cls = surface_class(kface, &surface);
    if (cls == 0 || cls == CLASS_PLANE || cls == CLASS_NOT_SCRIBED) return false;
    tag_t body = get_body_type_for_object(face);
    if (!body || !face_taken(face, object_body_is_solid(), object_body_is_sheet())) return false;
    *t = Taken{surface, kface, face, body};
    return true;
}

// The faces of the bodies in the part that are to be scribed, in the part's order.
std::vector<Taken> faces_to_scribe(tag_t part)
{
    std::vector<Taken> taken;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
        int type = 0, subtype = 0;
        if (QF_OBJ_ask_status(t) != QF_OBJ_ALIVE) continue;
        if (QF_OBJ_ask_type_and_subtype(t, &type, &subtype) != 0) continue;
        if (type != QF_solid_type || subtype != QF_solid_body_subtype) continue;
        if (QF_ASSEM_is_occurrence(t)) continue;
        QF_list_p_t faces = nullptr;
        int n = 0;
        if (QF_MODL_ask_body_faces(t, &faces) != 0) continue;
        QF_MODL_ask_list_count(faces, &n);
        for (int i = 0; i < n; i++) {
            tag_t face = 0;
            Taken one;
            if (QF_MODL_ask_list_item(faces, i, &face) == 0 && take_face(face, &one))
                taken.push_back(one);
        }
        QF_MODL_delete_list(&faces);
    }
    return taken;
}

} // namespace

extern "C" {

int face_range_differs(int32_t face, const double range[2], int direction)
{
    double u[2], v[2];
    int ifail = 0;
    enpben_(&face, u, v, &ifail);
    if (ifail) return 0;
    const double *now = direction == 0 ? u : v;
    return fabs(now[0] - range[0]) > 1e-8 || fabs(now[1] - range[1]) > 1e-8;
}

int scribe_periodic_face(int32_t surface, int32_t face)
{
    double u[2], v[2];
    int kinds[4], ifail = 0;
    ensupa_(&surface, u, v, kinds, &ifail);
    if (ifail) return failure_occurred(ifail), ifail;
    std::vector<int32_t> faces(1, face);
    if (periodic(kinds + 2)) scribe_in_v(surface, face, v, faces);
    if (periodic(kinds)) {
        const double at[2] = {u[0], u[0] + (u[1] - u[0]) / 2};
        int32_t curves[2] = {0, 0};
        for (int k = 0; k < 2; k++)
            if (int rc = iso_curve(surface, CLASSIC_ISO_CONSTANT_U, at[k], &curves[k])) return rc;
        for (int32_t f : faces) scribe_face_in_u(surface, f, curves, at);
    }
    const int orphans[2] = {ORPHAN_GEOMETRY, ORPHAN_LISTS};
    for (int cls : orphans) dlorph_(&cls, &ifail);
    return 0;
}

int scribe_sphere(int32_t surface, int32_t face)
{
    int32_t curve = 0;
    int rc = iso_curve(surface, CLASSIC_ISO_CONSTANT_V, 0.0, &curve);
    if (rc) return rc == CLASSIC_ISO_NONE ? 0 : rc;
    double fu[2], fv[2], p0[3], p1[3];
    int ifail = 0;
    enpben_(&face, fu, fv, &ifail);
    if (ifail) return failure_occurred(ifail), ifail;
    surface_point(surface, fu[0], 0.0, p0);
    surface_point(surface, fu[1], 0.0, p1);
    int32_t made = 0;
    scribe_between(face, curve, p0, p1, &made);
    drop_list(&made);
    return 0;
}

int preprocess_faces(void)
{
    std::vector<Taken> taken = faces_to_scribe(QF_PART_ask_display_part());
    if (taken.empty()) return 0;
    set_mark("xlfzqin_preprocess_faces");
    // Redundant topology is merged once per body, before its first scribe: merging before a
    // later face would join the pieces an earlier scribe of the same body made.
    std::vector<tag_t> merged;
    for (const Taken &t : taken) {
        if (remove_redundant_topology() && (merged.empty() || merged.back() != t.body)) {
            tag_t body = t.body;
            int32_t kbody = es7010_(&body);
            int n = 0, ifail = 0;
            mergen_(&kbody, &n, &ifail);
            merged.push_back(t.body);
        }
        scribe_periodic_face(t.surface, t.face);
    }
    update_model();
    return 0;
}

int scr_per_fac(tag_t body, int32_t kernel_body)
{
    if (es0004_(&body) != 0) return QF_ERR_BAD_TAG;
    const int cls = CLASS_FACE;
    int n = 0, ifail = 0, result = 0;
    int32_t list = 0;
    idcoen_(&kernel_body, &cls, &n, &list, &ifail);
    if (ifail) return failure_occurred(ifail), ifail;
    std::vector<int32_t> faces(n);
    int one = 1;
    if (n > 0) gttgli_(&list, &one, &n, faces.data(), &ifail);
    drop_list(&list);
    // The spheres of the body, with their surfaces: a body without one is left as it is and
    // needs no undo mark.
    std::vector<std::pair<int32_t, int32_t>> spheres;
    for (int i = 0; i < n && ifail == 0; i++) {
        int32_t surface = 0;
        int sense = 0, rc = 0;
        idsoff_(&faces[i], &surface, &sense, &rc);
        if (rc == NO_SURFACE || rc != 0) continue;
        if (surface_class(faces[i], &surface) == CLASS_SPHERE)
            spheres.push_back({surface, faces[i]});
    }
    if (spheres.empty()) return 0;
    set_mark("xlfzqin_scr_per_fac");
    for (auto [surface, face] : spheres) result = scribe_sphere(surface, face);
    update_model();
    return result;
}

void undo_face_preprocessing(void)
{
    if (undo_marks.empty()) return;
    // Going to the oldest mark takes the later ones back with it.
    CMERR_undo_to_mark(undo_marks.front());
    undo_marks.clear();
}

} // extern "C"
