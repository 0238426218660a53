// Generator curves of a face written as a surface: the curves that sweep out its surface, each
// made as a CAD curve over the face's parameter box, read into a record and pointed to by an
// element 112 of the surface record.
#include <string.h>

#include "cadapi/brep_fins.h"
#include "zqi_face_bounds.h"
#include "zqi_face_bounds_curves.h"

namespace {

// The number of generator curves of a surface kind.
int generator_count(int kind)
{
    switch (kind) {
        case QF_BREP_CYLINDER: return 2;
        case QF_BREP_CONE:
        case QF_BREP_SPHERE:
        case QF_BREP_TORUS:
        case QF_BREP_REVOLUTION:
        case QF_BREP_EXTRUSION:
        case QF_BREP_PLANE: return 1;
        default: return 0;
    }
}

// The generator's range in its own parameter: a revolution's generatrix runs along v, an
// extrusion's along u.
void generator_range(int kind, const double box[4], double range[2])
{
    const double *r = kind == QF_BREP_REVOLUTION ? box + 2 : box;
    range[0] = r[0];
    range[1] = r[1];
}

// A plane's generator: the line from P(u min, v min) to P(u max, v min).
int plane_generator(tag_t face, const double box[4], tag_t *curve)
{
    const double a[2] = {box[0], box[2]}, b[2] = {box[1], box[2]};
    double p0[3], p1[3];
    int rc = QF_MODL_ask_face_props(face, a, p0, nullptr, nullptr, nullptr);
    if (rc == 0) rc = QF_MODL_ask_face_props(face, b, p1, nullptr, nullptr, nullptr);
    return rc ? rc : zqfb_make_line(p0, p1, curve);
}

// The n-th generator curve of the face as a new CAD curve.
int make_generator(tag_t face, const QF_BREP_geometry_t *g, const double box[4], int n,
                   tag_t *curve)
{
    *curve = 0;
    if (g->kind == QF_BREP_REVOLUTION || g->kind == QF_BREP_EXTRUSION) {
        compute_gen_crv_tag(g, face, box, curve);
        return 0;
    }
    if (g->kind == QF_BREP_PLANE) return plane_generator(face, box, curve);
    int rc = qf5408_(&face, &n, curve);
    if (rc || g->kind != QF_BREP_CYLINDER) return rc;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(*curve, &type, &subtype);
    if (type != QF_circle_type) return 0;
    // The cylinder's generator arc spans the face's u range.
    QF_CURVE_arc_t arc;
    rc = QF_CURVE_ask_arc_data(*curve, &arc);
    if (rc == 0) {
        arc.start_angle = box[0];
        arc.end_angle = box[1];
        rc = QF_CURVE_edit_arc_data(*curve, &arc);
    }
    return rc;
}

} // namespace

extern "C" {

tag_t compute_gen_crv_tag(const QF_BREP_geometry_t *geometry, tag_t face, const double box[4],
                          tag_t *curve)
{
    *curve = 0;
    const QF_BREP_curve_t &c = geometry->generator;
    double range[2];
    generator_range(geometry->kind, box, range);
    int rc = QF_ERR_BAD_CURVE;
    switch (c.kind) {
        case QF_BREP_LINE: {
            const int one = 1;
            rc = qf5408_(&face, &one, curve);
            break;
        }
        case QF_BREP_SPLINE: rc = zqfb_make_spline(&c.spline, range[0], range[1], 0, curve); break;
        case QF_BREP_ARC:
        case QF_BREP_ELLIPSE:
        case QF_BREP_PARABOLA:
        case QF_BREP_HYPERBOLA: {
            const double start = range[0] < 1e-10 && range[0] > -1e-10 ? 0 : range[0];
            rc = zqfb_make_conic(c.kind, c.values, start, range[1], curve);
            break;
        }
        default: break;
    }
    if (rc) *curve = 0;
    return *curve;
}

int zq_gen_crvs_to_wf(tag_t face, const QF_BREP_geometry_t *geometry, const double box[4], int part,
                      WFI_ENTITY *surface)
{
    const int count = generator_count(geometry->kind);
    int rc = 0;
    for (int n = 1; n <= count; n++) {
        tag_t curve = 0;
        int made = make_generator(face, geometry, box, n, &curve);
        if (made != 0 || !curve) {
            // A generator that cannot be made leaves no element.
            zqfb_delete_curve(curve);
            rc |= made;
            continue;
        }
        WFI_ENTITY *record = nullptr;
        int st = zqfb_read_curve(face, curve, part, &record);
        if (st == 0 && record) {
            WFI_ENTITY_REF ref = {record};
            st = zqfb_add(surface, 112, &ref, sizeof ref);
        }
        rc |= st;
    }
    return rc;
}

} // extern "C"
