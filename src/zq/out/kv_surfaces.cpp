// Kernel surfaces from neutral surface records. The analytic surfaces keep the record's
// reference direction, so that the surface's own seam lies where the file puts its seam edge.
#include "kv_surfaces.h"

#include <math.h>
#include <string.h>

#include "bld_dispatch.h"
#include "ccv_curves.h"
#include "cadapi/qf.h"
#include "kv_bsurface.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "solid_repair.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_eval.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

// Builds kernel surfaces from neutral surface records and gives with them the map from record
// parameters to kernel parameters. Analytic types turn their record into a kernel axis system,
// scaled in position but not in direction, and go through create, which retries, reports and
// zeroes the tag on failure. Extrusions first build their directrix curve; offset surfaces first
// build their base, descending through nested offsets. Ruled and foreign surfaces copy the surface
// of a temporary CAD object instead. The extrusion and offset creators also write ranges, maps or
// a direction back into the records, so they are not read-only.
void basis_of(const WFI_XYZ &origin, const WFI_XYZ &axis, const WFI_XYZ &ref, double scale,
              VK_AXIS2_sf_t *b)
{
    b->location[0] = origin.x * scale;
    b->location[1] = origin.y * scale;
    b->location[2] = origin.z * scale;
    b->axis[0] = axis.x;
    b->axis[1] = axis.y;
    b->axis[2] = axis.z;
    kvg_unit(b->axis);
    double hint[3] = {ref.x, ref.y, ref.z};
    kvg_perpendicular(b->axis, hint, b->ref_direction);
}

// make must write *tag itself and return a kernel status. It may run twice, because kvg_retry_911
// calls it again after failure 911, so it must not change its captured inputs.
template <class F> void create(int *tag, int *ifail, F make)
{
    *ifail = kvg_retry_911(make);
    if (*ifail != 0) {
        // The record is cleared before reporting, so for a positive code the message takes the
        // platform's registered text and names the routine as kernel.
        clear_last_VK_failure();
        *tag = 0;
    }
    failure_occurred(*ifail);
}

} // namespace

extern "C" void create_kaveltrin_plane(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                       int *ifail)
{
    *tag = 0;
    WFI_PLANE *p = kvg_main<WFI_TYPE_KV_PLANE>(e);
    // Without a main record the tag stays 0 and *ifail keeps the caller's value; the other
    // analytic creators do the same.
    if (p) {
        VK_AXIS2_sf_t b;
        basis_of(p->origin, p->normal, p->x_direction, scale, &b);
        create(tag, ifail, [&] { return VK_PLANE_create(&b, tag); });
    }
    if (kvg_map_from_record(e, map)) {
        // Both parameters of a plane are lengths, so both factors take the scale: a factor of 2 at
        // scale 10 becomes 20.
        map[0] *= scale;
        map[4] *= scale;
    } else {
        kvg_map_identity(map, 0.0);
    }
}

extern "C" void create_kaveltrin_cylindrical_surface(WFI_ENTITY *e, double scale, int *tag,
                                                     double map[12], int *ifail)
{
    *tag = 0;
    WFI_CYLINDER *c = kvg_main<WFI_TYPE_KV_CYLINDER>(e);
    if (c) {
        VK_AXIS2_sf_t b;
        basis_of(c->origin, c->axis, c->ref_direction, scale, &b);
        double r = c->radius * scale;
        create(tag, ifail, [&] { return VK_CYL_create(&b, r, tag); });
    }
    kvg_map_identity(map, 1.0);
    // The first parameter is an angle and stays as it is; the second is a length along the axis,
    // so a record value of 2 at scale 10 becomes 20.
    map[4] = scale;
}

extern "C" void create_kaveltrin_conical_surface(WFI_ENTITY *e, double scale, int *tag,
                                                 double map[12], int *ifail)
{
    *tag = 0;
    WFI_CONE *c = kvg_main<WFI_TYPE_KV_CONE>(e);
    if (c) {
        VK_AXIS2_sf_t b;
        basis_of(c->origin, c->axis, c->ref_direction, scale, &b);
        // An angle does not change with the unit of length, so only the radius is scaled.
        double r = c->radius * scale, a = c->semi_angle;
        create(tag, ifail, [&] { return VK_CONE_create(&b, r, a, tag); });
    }
    kvg_map_identity(map, 1.0);
    map[4] = scale;
}

extern "C" void create_kaveltrin_spherical_surface(WFI_ENTITY *e, double scale, int *tag,
                                                   double map[12], int *ifail)
{
    *tag = 0;
    WFI_SPHERE *s = kvg_main<WFI_TYPE_KV_SPHERE>(e);
    if (s) {
        VK_AXIS2_sf_t b;
        basis_of(s->centre, s->axis, s->ref_direction, scale, &b);
        double r = s->radius * scale;
        create(tag, ifail, [&] { return VK_SPHERE_create(&b, r, tag); });
    }
    // Both parameters are angles, so the identity holds at any scale.
    kvg_map_identity(map, 1.0);
}

extern "C" void create_kaveltrin_toroidal_surface(WFI_ENTITY *e, double scale, int *tag,
                                                  double map[12], int *ifail)
{
    *tag = 0;
    WFI_TORUS *t = kvg_main<WFI_TYPE_KV_TORUS>(e);
    if (t) {
        VK_AXIS2_sf_t b;
        basis_of(t->centre, t->axis, t->ref_direction, scale, &b);
        double R = t->major_radius * scale, r = t->minor_radius * scale;
        create(tag, ifail, [&] { return VK_TORUS_create(&b, R, r, tag); });
    }
    kvg_map_identity(map, 1.0);
}

// The start of a neutral curve in part units: the point at its range record's first value
// (0.0 without one), mapped by its parameter-map record when it has one.
static bool member_start(WFI_ENTITY *curve, double p[3])
{
    xlfCurve *c = xlfCurveCreate(curve);
    if (!c) return false;
    double range[2], t = kvg_range(curve, 1, range) ? range[0] : 0.0;
    WFI_TFORM *m = nullptr;
    // For a range start of 0.25 with factor 4 and offset 1 the curve is evaluated at 2. No scale
    // is applied, so the point can be compared with other record positions.
    if (wfi_element<85>(curve, 1, &m) == 0 && m) t = m->t[0] * t + m->t[9];
    bool ok = xlfCurveEvaluate(c, 0, t, p) == 0;
    xlfCurveDestroy(c);
    return ok;
}

// Creates the directrix curve, settles the sweep direction, then the map, and only then sweeps.
// The order matters, since a missing direction is derived from the start of the finished curve and
// may set the second factor of the map. An unsupported or missing directrix returns early with tag
// 0.
extern "C" void create_kaveltrin_extruded_surface(WFI_ENTITY *e, double scale, int limit, int *tag,
                                                  double *tolerance, double map[12], int *ifail)
{
    (void)limit; // the kernel's extrusions are unbounded along their direction
    *tag = 0;
    kvg_map_identity(map, 0.0);
    WFI_EXTRUSION *x = kvg_main<WFI_TYPE_KV_EXTRUSION>(e);
    if (!x || !x->profile) return;
    WFI_ENTITY *dir = x->profile;
    int type = 0;
    if (wfi230(dir, &type) != 0) return;
    int curve = 0, fail = 0;
    double local[12];
    kvg_map_identity(local, 0.0);
    double range[2];
    const bool has_range = kvg_range(dir, 1, range);
    switch (type) {
        case WFI_TYPE_KV_LINE: create_kaveltrin_line(dir, scale, &curve, local, &fail); break;
        case WFI_TYPE_KV_CIRCLE:
        case WFI_TYPE_KV_ELLIPSE:
            if (type == WFI_TYPE_KV_CIRCLE)
                create_kaveltrin_circle(dir, scale, &curve, local, &fail);
            else
                create_kaveltrin_ellipse(dir, scale, &curve, local, &fail);
            // Turns a record parameter running from 0 to 1 into the angle: a range of 0.5 to 2
            // gives offset 0.5 and factor 1.5, so 1 maps to 2. Without a range it covers the full
            // turn.
            map[9] = has_range ? range[0] : 0.0;
            map[0] = has_range ? range[1] - range[0] : 2 * M_PI;
            map[8] = 1.0;
            break;
        case WFI_TYPE_KV_BCURVE:
            create_kaveltrin_bcurve(dir, scale, &curve, tolerance, local, &fail);
            map[8] = 1.0;
            break;
        case WFI_TYPE_GROUP:
        case WFI_TYPE_COMPOSITE_CURVE:
        case WFI_TYPE_OFFSET_CURVE:
            create_kaveltrin_from_group(dir, scale, scale, &curve, local, &fail);
            memcpy(map, local, sizeof(double) * 12);
            break;
        default: return;
    }
    if (fail != 0 || curve == 0) {
        if (curve) {
            int rc = VK_ENTITY_delete(1, &curve);
            failure_occurred(rc);
        }
        *tag = 0;
        map[8] = 0;
        *ifail = fail;
        return;
    }
    double d[3] = {x->direction.x, x->direction.y, x->direction.z};
    double len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len < 1e-6) {
        // The direction from the extrusion's point record to the start of its directrix; the
        // start of a group is that of its named member.
        WFI_XYZ *q = nullptr;
        double p[3] = {0, 0, 0};
        WFI_ENTITY_REF *member = nullptr;
        bool start = false;
        if (type == WFI_TYPE_GROUP && wfi_element<111>(dir, 1, &member) == 0 && member &&
            member->entity) {
            start = member_start(member->entity, p);
        } else {
            double t = has_range ? range[0] : 0.0;
            if (has_range && local[8] != 0) t = local[0] * t + local[9];
            start = VK_CURVE_eval(curve, t, 0, p) == 0;
            // The kernel curve is in scaled units and the record's point is not: 5000 at scale
            // 1000 goes back to 5.
            for (int i = 0; i < 3; i++) p[i] /= scale;
        }
        if (wfi_element<1>(e, 1, &q) == 0 && q && start) {
            d[0] = p[0] - q->x;
            d[1] = p[1] - q->y;
            d[2] = p[2] - q->z;
            double L = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            WFI_RANGE *r2 = nullptr;
            if (L > 0 && wfi_element<2>(e, 2, &r2) == 0 && r2) {
                WFI_RANGE *r1 = nullptr;
                if (wfi_element<2>(e, 1, &r1) == 0 && r1) *r1 = WFI_RANGE{0.0, 1.0};
                *r2 = WFI_RANGE{0.0, 1.0};
                // The second range now runs from 0 to 1 over the whole distance, so L of 5 at
                // scale 10 gives the factor 50.
                map[4] = L * scale;
            }
            if (L > 0) {
                kvg_unit(d);
                // Storing the unit direction makes a later creation from the same record skip this
                // derivation.
                x->direction = WFI_XYZ{d[0], d[1], d[2]};
            }
        }
    }
    // Written as not greater than 0 so that a NaN length is refused as well.
    if (!(sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > 0)) {
        // Without a direction no surface can be made; the curve goes again.
        VK_ENTITY_delete(1, &curve);
        map[8] = 0;
        *ifail = VK_ERR_BAD_ARG;
        failure_occurred(*ifail);
        return;
    }
    WFI_TFORM *mr = nullptr;
    if (wfi_element<85>(e, 1, &mr) == 0 && mr) {
        // An existing map record overrides the map worked out above.
        memcpy(map, mr->t, sizeof(double) * 12);
        map[4] *= scale;
    } else if (wfi_create_record_of_type(e, WFI_DESC(85), (void **)&mr) == 0 && mr) {
        memcpy(mr->t, map, sizeof(double) * 12);
        // Records hold the factor without scale: a factor of 50 at scale 10 is stored as 5 and
        // multiplied by scale again when a later creation reads it.
        mr->t[4] /= scale;
    } else {
        map[8] = 0;
    }
    kvg_unit(d);
    create(tag, ifail, [&] { return VK_SWEPT_create(curve, d, tag); });
    // Element 8 must not announce a map for a surface that was not made.
    if (*ifail != 0) map[8] = 0;
}

// The base surface of an offset surface, with the offset distances of nested offsets added.
static void create_kaveltrin_offset_base(WFI_ENTITY *e, double scale, int limit, int *tag,
                                         double *distance, double *tolerance, double map[12],
                                         double ranges[4], double base_map[12], int *sense,
                                         int *ifail)
{
    // A missing or unsupported basis leaves the tag and *ifail at 0, which the offset creator
    // turns into failure 999.
    WFI_OFFSET_SURFACE *o = kvg_main<WFI_TYPE_KV_OFFSET_SURFACE>(e);
    if (!o || !o->basis) return;
    WFI_ENTITY *base = o->basis;
    int type = 0;
    wfi230(base, &type);
    switch (type) {
        case WFI_TYPE_KV_REVOLUTION: {
            // The first try runs with interface parameter 10 at 1; only failure 141 leads to a
            // second try with it at 0. Either way the parameter ends at 0, whatever it was before.
            kvg_set_iparam(10, 1);
            create_kaveltrin_surface_of_revolution(base, scale, limit && GetSurOfRevLimitFlag(),
                                                   tag, tolerance, map, sense, ifail);
            if (*ifail == 141) {
                xlfui_processMessage(ZQ_MSG_KERNEL_PROBLEM_GOING_ON, 0, "SURFACE", 141);
                kvg_set_iparam(10, 0);
                create_kaveltrin_surface_of_revolution(base, scale, limit && GetSurOfRevLimitFlag(),
                                                       tag, tolerance, map, sense, ifail);
                int id = kvg_source_id(base);
                if (*ifail != 0 && id) xlfui_processMessage(ZQ_MSG_GEOMETRY_PROBLEM_REMAINS, 0, id);
            }
            // The creation's own failure stays what the caller sees.
            kvg_set_iparam(10, 0);
            break;
        }
        case WFI_TYPE_KV_EXTRUSION:
            create_kaveltrin_extruded_surface(base, scale, limit && GetSurOfExtLimitFlag(), tag,
                                              tolerance, map, ifail);
            break;
        case WFI_TYPE_KV_OFFSET_SURFACE:
            // The innermost call creates the surface and fills ranges and base_map; an outer level
            // only adds its own distance. Nested offsets of 2 and 3 at scale 10 add up to 50.
            create_kaveltrin_offset_base(base, scale, limit, tag, distance, tolerance, map, ranges,
                                         base_map, sense, ifail);
            *distance += scale * o->distance;
            return;
        case WFI_TYPE_KV_BSURFACE:
            create_kaveltrin_bsurface(base, scale, tag, tolerance, map, ifail);
            break;
        case WFI_TYPE_KV_CYLINDER:
            create_kaveltrin_cylindrical_surface(base, scale, tag, map, ifail);
            break;
        case WFI_TYPE_KV_CONE:
            create_kaveltrin_conical_surface(base, scale, tag, map, ifail);
            break;
        case WFI_TYPE_KV_SPHERE:
            create_kaveltrin_spherical_surface(base, scale, tag, map, ifail);
            break;
        case WFI_TYPE_KV_TORUS:
            create_kaveltrin_toroidal_surface(base, scale, tag, map, ifail);
            break;
        case WFI_TYPE_KV_PLANE: create_kaveltrin_plane(base, scale, tag, map, ifail); break;
        case WFI_TYPE_RULED_SURFACE:
            create_kaveltrin_from_ruled_surface(base, tag, map, ifail);
            break;
        case WFI_TYPE_FOREIGN_SURFACE:
            create_kaveltrin_from_foreign_surface(base, tag, map, ifail);
            break;
        default: return;
    }
    *distance += scale * o->distance;
    double r1[2], r2[2];
    // Read after the base is created, because the extrusion creator may reset the base's ranges to
    // 0 to 1 and add a map record to it.
    if (kvg_range(base, 1, r1) && kvg_range(base, 2, r2)) {
        ranges[0] = r1[0];
        ranges[1] = r1[1];
        ranges[2] = r2[0];
        ranges[3] = r2[1];
    } else {
        ranges[0] = ranges[2] = 0;
        ranges[1] = ranges[3] = 1;
    }
    if (!kvg_map_from_record(base, base_map)) kvg_map_identity(base_map, 0.0);
}

// Builds the innermost base, copies its ranges and map into the offset's own records, then offsets
// it by the summed distance. The records are rewritten even when no base could be made; without a
// supported basis they get the ranges 0 to 1 and the identity map.
extern "C" void create_kaveltrin_offset_surface(WFI_ENTITY *e, double scale, int limit, int *tag,
                                                double *tolerance, double map[12], int *sense,
                                                int *ifail)
{
    *tag = 0;
    double distance = 0, ranges[4] = {0, 1, 0, 1}, base_map[12];
    kvg_map_identity(base_map, 0.0);
    int base = 0;
    *ifail = 0;
    kvg_map_identity(map, 0.0);
    create_kaveltrin_offset_base(e, scale, limit, &base, &distance, tolerance, map, ranges,
                                 base_map, sense, ifail);
    for (int k = 1; k <= 2; k++) {
        WFI_RANGE *r = nullptr;
        if (wfi_element<2>(e, k, &r) != 0 || !r)
            wfi_create_record_of_type(e, WFI_DESC(2), (void **)&r);
        if (r) *r = WFI_RANGE{ranges[2 * (k - 1)], ranges[2 * (k - 1) + 1]};
    }
    WFI_TFORM *mr = nullptr;
    if (wfi_element<85>(e, 1, &mr) != 0 || !mr)
        wfi_create_record_of_type(e, WFI_DESC(85), (void **)&mr);
    if (mr) memcpy(mr->t, base_map, sizeof(double) * 12);
    if (*ifail == 0 && base) {
        create(tag, ifail, [&] { return VK_OFFSET_create(base, distance, tag); });
    } else if (*ifail == 0) {
        // No base surface: nothing to offset.
        *ifail = 999;
    }
}

// Takes over the object: apart from the early return for a missing one, it is deleted on every
// path, whatever the status. Each query runs only while status is 0, so the first failure is the
// one returned. A body with a face count other than one gives 914.
extern "C" int kv_copy_single_face_surface(int object, int *tag)
{
    *tag = 0;
    if (object == 0 || object == -99999) return 19;
    QF_list_p_t faces = nullptr;
    int count = 0;
    VK_tag_t face = 0;
    int status = QF_MODL_ask_body_faces((tag_t)object, &faces);
    if (status == 0) status = QF_MODL_ask_list_count(faces, &count);
    if (status == 0 && count != 1) status = 914;
    tag_t cad_face = 0;
    if (status == 0) status = QF_MODL_ask_list_item(faces, 0, &cad_face);
    if (faces) QF_MODL_delete_list(&faces);
    if (status == 0) {
        face = QF_KV_ask_kv_tag_of_object(cad_face);
        if (face == 0) status = 19;
    }
    if (status == 0) {
        const int32_t mark = kv_mark_create();
        VK_tag_t surface = 0, copy = 0;
        int code = VK_FACE_ask_surf(face, &surface);
        // A copy is needed because the face's own surface goes away with the object deleted below.
        if (code == 0) code = VK_ENTITY_copy(surface, &copy);
        if (code != 0) {
            // The recorded code, when there is one, replaces the returned one, and it is printed
            // before clearing empties the record.
            const int recorded = get_VK_failure_code();
            if (recorded != 0) {
                print_VK_failure_message();
                clear_last_VK_failure();
                code = recorded;
            }
            // Going back to the mark undoes whatever was made since, so the tag of the copy must
            // not survive it.
            kv_mark_goto(mark);
            copy = 0;
            status = code;
        }
        *tag = (int)copy;
        kv_mark_delete(mark);
    }
    QF_MODL_update();
    QF_OBJ_delete_object((tag_t)object);
    return status;
}

// Ruled and foreign surfaces have no kernel creator of their own: the CAD object of the record is
// built and the kernel surface of its single face copied.
static void create_kaveltrin_through_cad_face(WFI_ENTITY *e, int *tag, double map[12], int *ifail)
{
    *tag = 0;
    kvg_map_identity(map, 0.0);
    if (!e) return;
    int object = 0;
    int status = om2000(e, &object);
    const bool made = object != 0 && object != -99999;
    // On success the copy routine deletes the object; otherwise it is deleted here, so it goes
    // exactly once.
    if (status == 0)
        status = kv_copy_single_face_surface(object, tag);
    else if (made) {
        QF_MODL_update();
        QF_OBJ_delete_object((tag_t)object);
    }
    // The record must not keep pointing at the object just deleted: a later request builds it
    // anew.
    if (made) wfi256(e, 0);
    *ifail = status;
}

// No scale comes in: the surface is taken as the CAD object has it, and the map stays the identity
// with element 8 at 0.
extern "C" void create_kaveltrin_from_ruled_surface(WFI_ENTITY *e, int *tag, double map[12],
                                                    int *ifail)
{
    create_kaveltrin_through_cad_face(e, tag, map, ifail);
}

extern "C" void create_kaveltrin_from_foreign_surface(WFI_ENTITY *e, int *tag, double map[12],
                                                      int *ifail)
{
    create_kaveltrin_through_cad_face(e, tag, map, ifail);
}
