// The CAD-side surface records of a face read as a surface: cylinder 160, cone 170, sphere 180,
// surface of revolution 190, extrusion 200 (also a plane, as the extrusion of a line), torus
// 420 and B-surface 430. Each record is used only by its face record (status 2).
#include <math.h>
#include <string.h>

#include "cadapi/brep.h"
#include "cadapi/qf_legacy.h"
#include "zqi_face_surf.h"
#include "zqi_geometry.h"
#include "zqi_reader_services.h"
#include "zqi_switches.h"

namespace {

// A new record of the type for the face (its tag word the face).
int open_surface(int type, tag_t face, WFI_ENTITY **out)
{
    *out = nullptr;
    int st = wfi200(type, out);
    // The tag word goes on only when wfi200 made the record; on failure *out stays null and the
    // caller gets the store status.
    if (st == 0) wfi251(*out, face);
    return st;
}

// The record goes into the part, used only by its face record.
int close_surface(WFI_ENTITY *e, int part, int st)
{
    // An incoming failure passes straight through, so a half-filled record never goes into the
    // part. The use status is set first, and a refusal there also keeps the record out.
    if (st == 0) st = wfi241(e, 2);
    return st == 0 ? wfi115(part, e) : st;
}

WFI_RANGE range(double start, double end) { return WFI_RANGE{start, end}; }

double kernel_to_part(void) { return pxsfac_()[1]; }

// The face's point at (u, v), part units.
int face_point(tag_t face, double u, double v, double p[3])
{
    QF_MODL_face_eval_t eval;
    const double uv[2] = {u, v};
    int st = QF_MODL_evaluate_face(face, 0, uv, &eval);
    // The point is copied only on success; on failure p keeps whatever the caller had in it.
    if (st == 0) memcpy(p, eval.point, sizeof eval.point);
    return st;
}

int knots_unclamped(int count, const double *knots, int order)
{
    return is_knot_vector_unclamped(count, knots, order);
}

// One direction's {period, unclamped flag}: the period is the knot range of a periodic
// direction, else 0.
WFI_DIRECTION_DATA direction_data(int count, const double *knots, int order, int periodic)
{
    // The flag comes from the same knot test that fills descriptor 28 of the B-surface record, so
    // the two agree. For uniform knots 0, 1, ... 10 with order 4 and count 7, a periodic direction
    // has the period knots[7] - knots[3] = 4.
    WFI_DIRECTION_DATA d = {};
    double period = periodic ? knots[count] - knots[order - 1] : 0;
    // The double is copied byte for byte starting at word1; an assignment could convert the value
    // instead of keeping its bits.
    memcpy(&d.word1, &period, sizeof period);
    d.closed = (int16_t)knots_unclamped(count, knots, order);
    return d;
}

// The face's ranges on the face record, u first.
int face_ranges(WFI_ENTITY *face_record, WFI_RANGE u, WFI_RANGE v)
{
    const WFI_RANGE both[2] = {u, v};
    return zqi_put_elements(face_record, 2, 2, both);
}

} // namespace

extern "C" {

// Each put runs only while the status is 0, so the first failure skips the rest and is returned.
// Of the box only the v pair is stored; the u limits of a cylinder reach no element here.
int zq_cyl_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                 WFI_ENTITY **record)
{
    int st = open_surface(160, face, record);
    const int16_t orientation = 0;
    const double v[2] = {box[2], box[3]};
    if (st == 0) st = zqi_put_elements(*record, 3, 1, &g->values[0]);
    // Two elements of three doubles each, values[1] to values[6], in the order they stand in the
    // geometry.
    if (st == 0) st = zqi_put_elements(*record, 1, 2, &g->values[1]);
    if (st == 0) st = zqi_put_elements(*record, 38, 1, &orientation);
    if (st == 0) st = zqi_put_elements(*record, 7, 2, v);
    return st == 0 ? close_surface(*record, part, st) : st;
}

// The data comes from two enquiries on the face itself, not from the piece's geometry g. Both run
// before the record is created, so a failed enquiry leaves no record behind and *record as the
// caller had it.
int zq_cone_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                  WFI_ENTITY **record)
{
    (void)g;
    double reals[2], vectors[2][3], frame[11];
    int st = qf5311_(&face, reals, vectors);
    if (st == 0) st = qf5319_(&face, frame);
    if (st == 0) st = open_surface(170, face, record);
    if (st != 0) return st;
    // The two reals go out in reverse order, reals[1] first. The angle elements are the frame's
    // last value followed by the u limits of the box.
    const double radii[2] = {reals[1], reals[0]}, angles[3] = {frame[10], box[0], box[1]};
    // The v limits come from the frame, not from box[2] and box[3] as they do for a cylinder.
    const double v[2] = {frame[1], frame[3]};
    st = zqi_put_elements(*record, 3, 2, radii);
    if (st == 0) st = zqi_put_elements(*record, 4, 3, angles);
    // The second vector is written before the first, and then two more vectors from frame[4] to
    // frame[9]. Elements of one descriptor are told apart by position, so the order of these puts
    // matters.
    if (st == 0) st = zqi_put_elements(*record, 1, 1, vectors[1]);
    if (st == 0) st = zqi_put_elements(*record, 1, 1, vectors[0]);
    if (st == 0) st = zqi_put_elements(*record, 1, 2, frame + 4);
    if (st == 0) st = zqi_put_elements(*record, 7, 2, v);
    return close_surface(*record, part, st);
}

// The counterpart of the cylinder: here the u pair of the box is stored, as descriptor 4 elements,
// and the v limits are not.
int zq_sphere_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                    WFI_ENTITY **record)
{
    int st = open_surface(180, face, record);
    const double u[2] = {box[0], box[1]};
    if (st == 0) st = zqi_put_elements(*record, 3, 1, &g->values[0]);
    if (st == 0) st = zqi_put_elements(*record, 1, 2, &g->values[1]);
    if (st == 0) st = zqi_put_elements(*record, 4, 2, u);
    return st == 0 ? close_surface(*record, part, st) : st;
}

int zq_torus_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                   WFI_ENTITY **record)
{
    // The switch changes only the record type. The elements below are the same for 190 and 420,
    // radii and word 4005 included.
    int st = open_surface(convert_torus_to_revsurfs() ? 190 : 420, face, record);
    const double u[2] = {box[0], box[1]}, radii[2] = {g->values[0], g->values[10]};
    // The roles of u and v are the reverse of zq_surfrev_to_wf: here u goes into descriptor 4 and
    // v into the range of descriptor 2.
    const WFI_RANGE v = range(box[2], box[3]);
    // zq_surfrev_to_wf writes no descriptor 38, so this word is what sets a torus written as type
    // 190 apart from an ordinary surface of revolution.
    const int16_t torus = 4005;
    // The vector at values[4] goes out before the one at values[1], the opposite of the cylinder
    // and sphere order.
    if (st == 0) st = zqi_put_elements(*record, 1, 1, &g->values[4]);
    if (st == 0) st = zqi_put_elements(*record, 1, 1, &g->values[1]);
    if (st == 0) st = zqi_put_elements(*record, 4, 2, u);
    if (st == 0) st = zqi_put_elements(*record, 3, 2, radii);
    if (st == 0) st = zqi_put_elements(*record, 2, 1, &v);
    if (st == 0) st = zqi_put_elements(*record, 38, 1, &torus);
    return st == 0 ? close_surface(*record, part, st) : st;
}

int zq_surfrev_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                     WFI_ENTITY **record)
{
    // The v limits take descriptor 4 and the u limits the range of descriptor 2; the vector at
    // values[4] comes first, as for the torus.
    int st = open_surface(190, face, record);
    const double v[2] = {box[2], box[3]};
    const WFI_RANGE u = range(box[0], box[1]);
    if (st == 0) st = zqi_put_elements(*record, 1, 1, &g->values[4]);
    if (st == 0) st = zqi_put_elements(*record, 1, 1, &g->values[1]);
    if (st == 0) st = zqi_put_elements(*record, 4, 2, v);
    if (st == 0) st = zqi_put_elements(*record, 2, 1, &u);
    return st == 0 ? close_surface(*record, part, st) : st;
}

int zq_extrude_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                     WFI_ENTITY **record)
{
    double start[3];
    // The point is taken at v = 0 and not at box[2], because the v range stored below keeps its
    // own start. From the corner, the offset box[2] would be counted twice.
    int st = face_point(face, box[0], 0, start);
    if (st == 0) st = open_surface(200, face, record);
    if (st != 0) return st;
    // The v range stands first and the u range second, the reverse of the box.
    const WFI_RANGE ranges[2] = {range(box[2], box[3]), range(box[0], box[1])};
    const double factor = kernel_to_part();
    st = zqi_put_elements(*record, 1, 1, &g->values[4]);
    if (st == 0) st = zqi_put_elements(*record, 1, 1, start);
    if (st == 0) st = zqi_put_elements(*record, 2, 2, ranges);
    if (st == 0) st = zqi_put_elements(*record, 18, 1, &factor);
    return close_surface(*record, part, st);
}

// Three corners of the box give the plane its own lengths, so the ranges start at 0 instead of at
// the box limits. With p00 (0,0,0), p01 (0,5,0) and p10 (3,0,0), the direction is (0,1,0), the
// surface ranges are {0,5} and {0,3}, and the face record gets {0,3} and {0,5}.
int zq_plane_to_wf_extrude(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                           WFI_ENTITY **record, WFI_ENTITY *face_record)
{
    (void)g;
    double p00[3], p01[3], p10[3];
    int st = face_point(face, box[0], box[2], p00);
    if (st == 0) st = face_point(face, box[0], box[3], p01);
    if (st == 0) st = face_point(face, box[1], box[2], p10);
    if (st == 0) st = open_surface(200, face, record);
    if (st != 0) return st;
    double along[3] = {p01[0] - p00[0], p01[1] - p00[1], p01[2] - p00[2]};
    const double v_length = sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
    const double u_length =
        sqrt((p10[0] - p00[0]) * (p10[0] - p00[0]) + (p10[1] - p00[1]) * (p10[1] - p00[1]) +
             (p10[2] - p00[2]) * (p10[2] - p00[2]));
    // Scales the direction to unit length; a box without extent in v gives a zero vector rather
    // than a division by zero.
    for (double &c : along) c = v_length > 0 ? c / v_length : 0;
    // The plane is the line along u from the box's corner swept along v.
    const WFI_RANGE ranges[2] = {range(0, v_length), range(0, u_length)};
    const double factor = kernel_to_part();
    st = zqi_put_elements(*record, 1, 1, along);
    if (st == 0) st = zqi_put_elements(*record, 1, 1, p00);
    if (st == 0) st = zqi_put_elements(*record, 2, 2, ranges);
    if (st == 0) st = zqi_put_elements(*record, 18, 1, &factor);
    // The surface holds v first but the face record wants u first, hence the swap. These replace
    // the box limits, which no longer fit the new parameters.
    if (st == 0) st = face_ranges(face_record, ranges[1], ranges[0]);
    return close_surface(*record, part, st);
}

int zq_bsurf_to_wf(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int part,
                   WFI_ENTITY **record, WFI_ENTITY *face_record)
{
    const QF_BREP_bsurface_t &b = g->bsurface;
    int st = open_surface(430, face, record);
    if (st != 0) return st;
    // The orders are narrowed to 16 bits; the pole counts nu and nv are passed as they are.
    const WFI_BSURF_HEADER header = {(int16_t)b.u_order, (int16_t)b.v_order, b.nu, b.nv};
    const int16_t unclamped[2] = {(int16_t)knots_unclamped(b.nu, b.u_knots, b.u_order),
                                  (int16_t)knots_unclamped(b.nv, b.v_knots, b.v_order)};
    const WFI_DIRECTION_DATA directions[2] = {
        direction_data(b.nu, b.u_knots, b.u_order, b.u_periodic),
        direction_data(b.nv, b.v_knots, b.v_order, b.v_periodic)};
    st = zqi_put_elements(*record, 20, 1, &header);
    if (st == 0) st = zqi_put_elements(*record, 28, 2, unclamped);
    if (st == 0) st = zqi_put_elements(*record, 29, 2, directions);
    // A direction has count + order knots. With nu 5, nv 4 and both orders 4, this writes 9 and 8
    // knots and then 20 poles.
    if (st == 0) st = zqi_put_elements(*record, 14, b.nu + b.u_order, b.u_knots);
    if (st == 0) st = zqi_put_elements(*record, 15, b.nv + b.v_order, b.v_knots);
    if (st == 0) st = zqi_put_elements(*record, 19, b.nu * b.nv, b.poles);
    if (st == 0) st = face_ranges(face_record, range(box[0], box[1]), range(box[2], box[3]));
    return close_surface(*record, part, st);
}

// A kind without a case of its own, such as a torus, falls to the default and is approximated.
// Parametric faces and kind 66 answer 0 whatever the switches say.
int det_bsurf_approx(int kind)
{
    switch (kind) {
        case QF_MODL_CYLINDRICAL_FACE: return check_surf_mapping(get_cylinder_map());
        case QF_MODL_CONICAL_FACE: return check_surf_mapping(get_cone_map());
        case QF_MODL_SPHERICAL_FACE: return check_surf_mapping(get_sphere_map());
        case QF_MODL_REVOLVED_FACE: return check_surf_mapping(get_surfrev_map());
        case QF_MODL_EXTRUDED_FACE:
        case QF_MODL_PLANAR_FACE:
            // The force switch wins over the map, so the map is asked only when it is off.
            return force_tabcyl_to_bsurf() ? 1 : check_surf_mapping(get_tabcyl_map());
        case QF_MODL_PARAMETRIC_FACE:
        case 66: return 0;
        default: return 1;
    }
}

int is_knot_vector_unclamped(int count, const double *knots, int order)
{
    // Index of the last of count + order knots. With order 4 and count 5 it is 8: knots 0 to 2 are
    // compared with knot 3, and knots 7 to 5 with knot 8. So 0,0,0,0,0.5,1,1,1,1 gives 0, while
    // uniform knots 0 to 8 give 1 at once. Order 1 has nothing to compare and gives 0.
    const int last = count + order - 1;
    for (int i = 0; i < order - 1; i++) {
        if (fabs(knots[i] - knots[order - 1]) > 1e-6) return 1;
        if (fabs(knots[last - 1 - i] - knots[last]) > 1e-6) return 1;
    }
    return 0;
}

} // extern "C"
