// Boundary loops of a face written as a surface: one loop record 720 per loop, and per fin its
// curve in space (a point record where the edge degenerates or its curve is too short to keep)
// and its curve in the face's parameter plane, both made as CAD curves and read like any curve.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/brep_fins.h"
#include "zqi_face_bounds.h"
#include "zqi_face_bounds_curves.h"
#include "zqi_faces.h"
#include "zqi_road.h"

namespace {

const double TWO_PI = 6.283185307179586;
const double ANGLE_EPS = 1e-11;

// The shortest boundary curve kept, in part units: a thousandth of a millimetre.
double shortest_curve(void)
{
    int units = 0;
    QF_PART_ask_units(QF_ASSEM_ask_work_part(), &units);
    return units == 2 ? 3.937007874015748e-05 : 0.001;
}

// A conic's angles a hair outside a turn taken as the turn's ends.
void clamp_angles(double *a0, double *a1)
{
    if (*a0 > -ANGLE_EPS && *a0 < 0) *a0 = 0;
    if (*a1 > TWO_PI && *a1 < TWO_PI + ANGLE_EPS) *a1 = TWO_PI;
}

// The CAD curve of the fin's edge over the edge, and the range the fin covers on it (0 to 1 on
// lines and splines, angles on arcs and conics); 0 when the edge has no curve to keep.
tag_t space_curve(const QF_BREP_topology_t *fin, double flip_range[2])
{
    QF_BREP_curve_t c;
    double range[2];
    tag_t curve = 0;
    if (QF_BREP_ask_fin_curve(fin, QF_BREP_SPLINE, &c, range) != 0) return 0;
    flip_range[0] = 0;
    flip_range[1] = 1;
    const bool tiny = !(fabs(range[1] - range[0]) >= 1e-10);
    switch (c.kind) {
        case QF_BREP_LINE: zqfb_make_line(c.values, c.values + 3, &curve); break;
        case QF_BREP_SPLINE:
            if (!tiny) zqfb_make_spline(&c.spline, range[0], range[1], 1, &curve);
            break;
        case QF_BREP_ARC:
            if (c.values[9] <= 1e-6 || tiny) break;
            flip_range[0] = c.values[11], flip_range[1] = c.values[12];
            zqfb_make_conic(c.kind, c.values, flip_range[0], flip_range[1], &curve);
            break;
        case QF_BREP_ELLIPSE:
        case QF_BREP_PARABOLA:
        case QF_BREP_HYPERBOLA:
            if (tiny) break;
            flip_range[0] = c.values[11], flip_range[1] = c.values[12];
            clamp_angles(&flip_range[0], &flip_range[1]);
            zqfb_make_conic(c.kind, c.values, flip_range[0], flip_range[1], &curve);
            break;
        default: break;
    }
    free(c.spline.knots);
    free(c.spline.poles);
    double length = 0;
    if (curve &&
        (tiny || QF_CURVE_ask_arc_length(curve, 0, 1, &length) != 0 || length < shortest_curve())) {
        zqfb_delete_curve(curve);
        curve = 0;
    }
    return curve;
}

// Element 46 of a kept curve: turned to run with the fin and read; *placed 1 once the element
// is there (a curve that cannot be turned or read leaves the fin to a point record).
int kept_curve(tag_t face, const QF_BREP_topology_t *fin, tag_t curve, const double range[2],
               int part, WFI_ENTITY *loop, int *placed)
{
    tag_t turned = 0;
    int rc = flipcrv(curve, range, fin->sense, &turned);
    if (turned != curve) zqfb_delete_curve(curve);
    if (rc || !turned) {
        zqfb_delete_curve(turned);
        return rc;
    }
    WFI_ENTITY *record = nullptr;
    rc = zqfb_read_curve(face, turned, part, &record);
    if (rc || !record) return rc;
    WFI_LOOP_SEGMENT segment = {record, range[0], range[1]};
    rc = zqfb_add(loop, 46, &segment, sizeof segment);
    *placed = rc == 0;
    return rc;
}

// The parameter point in the face's own parameters (the plane's shift taken back).
void face_parameters(tag_t face, const QF_BREP_geometry_t *g, const double point[3], double uv[2])
{
    uv[0] = point[0];
    uv[1] = point[1];
    double box[4];
    if (g->kind == QF_BREP_PLANE && QF_MODL_ask_face_uv_minmax(face, box) == 0) {
        uv[0] += box[0];
        uv[1] += box[2];
    }
}

// Element 46 of a fin without a kept curve: the face's point at the start of the fin's
// parameter-plane curve, as a point record.
int degenerate_point(tag_t face, const QF_BREP_geometry_t *g, tag_t uv_curve, const double point[3],
                     int part, WFI_ENTITY *loop)
{
    double start[3] = {point[0], point[1], 0}, d[3], uv[2];
    if (uv_curve) QF_MODL_evaluate_curve(uv_curve, 0, 0, start, d);
    face_parameters(face, g, start, uv);
    // At a pole the face has a point but no normal: the point alone then.
    QF_MODL_face_eval_t eval;
    int rc = QF_MODL_evaluate_face(face, 0, uv, &eval);
    if (rc) rc = QF_MODL_ask_face_props(face, uv, eval.point, nullptr, nullptr, nullptr);
    WFI_ENTITY *record = nullptr;
    if (rc == 0) rc = zqfb_point_record(eval.point, part, &record);
    if (rc) return rc;
    WFI_LOOP_SEGMENT segment = {record, 0, 0};
    return zqfb_add(loop, 46, &segment, sizeof segment);
}

// Element 122: the parameter-plane spline with its range as element 2, or a point record of
// the parameter point.
int plane_curve(tag_t face, tag_t uv_curve, const double point[3], int part, WFI_ENTITY *loop)
{
    WFI_ENTITY *record = nullptr;
    int rc = 0;
    if (uv_curve) {
        double range[2] = {0, 1};
        int periodic = 0;
        QF_CURVE_ask_parameterization(uv_curve, range, &periodic);
        rc = zqfb_read_curve(face, uv_curve, part, &record);
        if (rc == 0 && record) {
            WFI_RANGE r = {range[0], range[1]};
            rc = zqfb_add(record, 2, &r, sizeof r);
        }
    } else {
        rc = zqfb_point_record(point, part, &record);
    }
    if (rc || !record) return rc;
    WFI_ENTITY_REF ref = {record};
    return zqfb_add(loop, 122, &ref, sizeof ref);
}

// One fin's elements 54, 46 and 122.
int fin_to_wf(tag_t face, const QF_BREP_geometry_t *g, const QF_BREP_topology_t *fin, int part,
              WFI_ENTITY *loop)
{
    const int16_t sense = (int16_t)fin->sense;
    int rc = zqfb_add(loop, 54, &sense, sizeof sense);
    double range[2], point[3] = {0, 0, 0};
    tag_t uv_curve = 0;
    zq_trim_spline_to_wf(face, fin, fin->sense, &uv_curve, point);
    int placed = 0;
    if (tag_t curve = space_curve(fin, range))
        rc |= kept_curve(face, fin, curve, range, part, loop, &placed);
    if (!placed) rc |= degenerate_point(face, g, uv_curve, point, part, loop);
    return rc | plane_curve(face, uv_curve, point, part, loop);
}

} // namespace

extern "C" {

void zq_trim_spline_to_wf(tag_t face, const QF_BREP_topology_t *fin, int fin_word, tag_t *spline,
                          double point[3])
{
    *spline = 0;
    QF_BREP_curve_t c;
    double range[2], start[2];
    int rc = QF_BREP_ask_fin_uv_curve(fin, &c, range, start);
    point[0] = start[0], point[1] = start[1], point[2] = 0;
    int type = 0;
    double box[4] = {0, 0, 0, 0};
    const bool plane = QF_MODL_ask_face_type(face, &type) == 0 && type == QF_MODL_PLANAR_FACE &&
                       QF_MODL_ask_face_uv_minmax(face, box) == 0;
    if (plane) point[0] -= box[0], point[1] -= box[2];
    if (rc == 0 && c.kind == QF_BREP_SPLINE) {
        // On a plane the parameter plane starts at the box minimum.
        for (int i = 0; plane && i < c.spline.num_poles; i++) {
            double *p = c.spline.poles + 4 * i;
            p[0] -= p[3] * box[0];
            p[1] -= p[3] * box[2];
        }
        tag_t made = 0;
        if (zqfb_make_spline(&c.spline, range[0], range[1], 1, &made) == 0) {
            tag_t turned = made;
            const double whole[2] = {0, 1};
            if (fin_word < 0 && flipcrv(made, whole, -1, &turned) != 0) turned = 0;
            if (turned != made) zqfb_delete_curve(made);
            *spline = turned;
        } else if (c.spline.num_poles > 0) {
            const double *p = c.spline.poles;
            point[0] = p[0] / p[3], point[1] = p[1] / p[3], point[2] = 0;
        }
    }
    free(c.spline.knots);
    free(c.spline.poles);
}

int zq_trim_curves_to_wf(tag_t face, const QF_BREP_geometry_t *geometry,
                         const QF_BREP_topology_t *loop, WFI_ENTITY *loop_record, int part)
{
    int rc = 0;
    for (int i = 0; i < loop->num_children; i++) {
        const QF_BREP_topology_t *fin = &loop->children[i];
        if (fin->type == QF_BREP_FIN_TOPO) rc |= fin_to_wf(face, geometry, fin, part, loop_record);
    }
    return rc;
}

int zq_loops_to_wf(tag_t face, const QF_BREP_topology_t *piece, const QF_BREP_geometry_t *geometry,
                   int part, WFI_ENTITY *face_record)
{
    int rc = 0, index = 0;
    for (int i = 0; i < piece->num_children; i++) {
        const QF_BREP_topology_t *loop = &piece->children[i];
        if (loop->type != QF_BREP_LOOP_TOPO) continue;
        WFI_ENTITY *record = nullptr;
        int st = wfi200(720, &record);
        if (st) return rc | st;
        const int32_t inner = index++ == 0 ? 0 : 1;
        st = zqfb_add(record, 8, &inner, sizeof inner);
        if (loop->num_children > 0 && loop->children[0].tag) wfi251(record, loop->children[0].tag);
        st |= zq_trim_curves_to_wf(face, geometry, loop, record, part);
        st |= wfi241(record, 2);
        if (st == 0) st = wfi115(part, record);
        zqi_count_read(72, 0);
        WFI_ENTITY_REF ref = {record};
        st |= zqfb_add(face_record, 124, &ref, sizeof ref);
        rc |= st;
    }
    return rc;
}

} // extern "C"
