// Curves of a face written as a surface: lines, arcs, conics and splines made as CAD curves from
// the data of the geometry enquiries (a closed spline's range that runs over its end made of
// joined pieces), read into records used only by others and deleted once read, so that the walk
// over the part's objects never meets them.
#include "zqi_face_bounds_curves.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "zqi_entity.h"
#include "zqi_readers.h"

namespace {

const double PARAM_EPS = 1e-11;

// The frame of rows X, Y, X x Y and the centre in it.
int frame(const double values[13], tag_t *matrix, double centre[3])
{
    double z[3];
    QF_VEC3_cross(values + 3, values + 6, z);
    const double m[9] = {values[3], values[4], values[5], values[6], values[7],
                         values[8], z[0],      z[1],      z[2]};
    for (int r = 0; r < 3; r++)
        centre[r] = values[0] * m[3 * r] + values[1] * m[3 * r + 1] + values[2] * m[3 * r + 2];
    return QF_CSYS_create_matrix(m, matrix);
}

// One spline over the parameters [a, b] (inside its knots), fixed and made again once when the
// creation refuses the data and mend is set.
int one_spline(const QF_BREP_spline_t *s, double a, double b, int mend, tag_t *out)
{
    QF_CURVE_spline_t d;
    d.num_poles = s->num_poles;
    d.order = s->order;
    d.is_rational = 0;
    for (int i = 0; i < s->num_poles; i++)
        if (fabs(s->poles[4 * i + 3] - 1.0) > 1e-12) d.is_rational = 1;
    d.knots = s->knots;
    d.poles = reinterpret_cast<double(*)[4]>(s->poles);
    d.start_param = a;
    d.end_param = b;
    int rc = QF_CURVE_create_spline(&d, out, nullptr, nullptr);
    if (rc == 0 || !mend) return rc;
    // The fix works in place: on copies of the enquiry's arrays.
    const size_t nk = (size_t)(s->num_poles + s->order), np = (size_t)s->num_poles;
    double *knots = static_cast<double *>(malloc(nk * sizeof(double)));
    double(*poles)[4] = static_cast<double(*)[4]>(malloc(np * sizeof(double[4])));
    memcpy(knots, s->knots, nk * sizeof(double));
    memcpy(poles, s->poles, np * sizeof(double[4]));
    d.knots = knots;
    d.poles = poles;
    int n_states = 0;
    QF_CURVE_state_t *states = nullptr;
    rc = QF_CURVE_fix_spline_data(&d, 0, 0, &n_states, &states);
    QF_free(states);
    if (rc == 0) rc = QF_CURVE_create_spline(&d, out, nullptr, nullptr);
    free(knots);
    free(poles);
    return rc;
}

// The pieces joined into one curve; the pieces are deleted.
int join(const tag_t *pieces, int n, tag_t *out)
{
    QF_list_p_t list = nullptr;
    int rc = QF_MODL_create_list(&list);
    for (int i = 0; i < n && rc == 0; i++) rc = QF_MODL_put_list_item(list, pieces[i]);
    int scratch = 0;
    if (rc == 0) rc = QF_CURVE_create_joined_curve(list, 2, out, &scratch);
    QF_MODL_delete_list(&list);
    for (int i = 0; i < n; i++) QF_OBJ_delete_object(pieces[i]);
    return rc;
}

} // namespace

int zqfb_make_line(const double p0[3], const double p1[3], tag_t *out)
{
    QF_CURVE_line_t line;
    memcpy(line.start_point, p0, sizeof line.start_point);
    memcpy(line.end_point, p1, sizeof line.end_point);
    return QF_CURVE_create_line(&line, out);
}

int zqfb_make_conic(int kind, const double values[13], double a0, double a1, tag_t *out)
{
    *out = 0;
    tag_t matrix = 0;
    double centre[3];
    int rc = frame(values, &matrix, centre);
    if (rc) return rc;
    if (kind == QF_BREP_ARC) {
        QF_CURVE_arc_t arc;
        arc.matrix_tag = matrix;
        arc.start_angle = a0;
        arc.end_angle = a1;
        memcpy(arc.arc_center, centre, sizeof centre);
        arc.radius = values[9];
        rc = QF_CURVE_create_arc(&arc, out);
    } else {
        QF_CURVE_conic_t conic;
        conic.matrix_tag = matrix;
        conic.conic_type = kind == QF_BREP_ELLIPSE    ? QF_CONIC_ELLIPSE
                           : kind == QF_BREP_PARABOLA ? QF_CONIC_PARABOLA
                                                      : QF_CONIC_HYPERBOLA;
        conic.rotation_angle = 0;
        conic.start_param = a0;
        conic.end_param = a1;
        memcpy(conic.center, centre, sizeof centre);
        conic.k1 = values[9];
        conic.k2 = values[10];
        rc = QF_CURVE_create_conic(&conic, out);
    }
    if (rc) QF_OBJ_delete_object(matrix);
    return rc;
}

int zqfb_make_spline(const QF_BREP_spline_t *s, double t0, double t1, int mend, tag_t *out)
{
    *out = 0;
    if (!s->knots || !s->poles || s->order < 1 || s->num_poles < s->order) return QF_ERR_BAD_CURVE;
    const double k0 = s->knots[s->order - 1], k1 = s->knots[s->num_poles], span = k1 - k0;
    if (!(span > 0)) return QF_ERR_BAD_CURVE;
    const double low = (t0 - k0) / span, high = (t1 - k0) / span;
    auto at = [&](double t) { return k0 + t * span; };
    const bool under = low<-PARAM_EPS, over = high> 1 + PARAM_EPS;
    if (!under && !over) return one_spline(s, at(fmax(low, 0)), at(fmin(high, 1)), mend, out);
    // A range round more than the whole spline: the spline with its own range.
    if ((under && over) || high - low >= 1 - PARAM_EPS) return one_spline(s, k0, k1, mend, out);
    double ranges[2][2];
    if (under) {
        ranges[0][0] = low + 1, ranges[0][1] = 1, ranges[1][0] = 0, ranges[1][1] = high;
    } else {
        ranges[0][0] = low, ranges[0][1] = 1, ranges[1][0] = 0, ranges[1][1] = high - 1;
    }
    tag_t pieces[2] = {0, 0};
    int n = 0, rc = 0;
    for (int i = 0; i < 2 && rc == 0; i++) {
        if (ranges[i][1] - ranges[i][0] <= PARAM_EPS) continue; // an empty end piece
        rc = one_spline(s, at(ranges[i][0]), at(ranges[i][1]), mend, &pieces[n]);
        if (rc == 0) n++;
    }
    if (rc) {
        for (int i = 0; i < n; i++) QF_OBJ_delete_object(pieces[i]);
        return rc;
    }
    if (n == 1) {
        *out = pieces[0];
        return 0;
    }
    return join(pieces, n, out);
}

void zqfb_delete_curve(tag_t curve)
{
    if (!curve) return;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(curve, &type, &subtype);
    tag_t matrix = 0;
    if (type == QF_circle_type) {
        QF_CURVE_arc_t arc;
        if (QF_CURVE_ask_arc_data(curve, &arc) == 0) matrix = arc.matrix_tag;
    } else if (type == QF_conic_type) {
        QF_CURVE_conic_t conic;
        if (QF_CURVE_ask_conic_data(curve, &conic) == 0) matrix = conic.matrix_tag;
    }
    QF_OBJ_delete_object(curve);
    if (matrix) QF_OBJ_delete_object(matrix);
}

int zqfb_read_curve(tag_t face, tag_t curve, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    int rc = CreateWFEnt(curve, part, record);
    if (rc == 0 && *record) {
        rc |= im3000(face, *record);
        if (zqies0600) rc |= zqies0600(face, part, *record);
        rc |= wfi241(*record, 2);
    }
    zqfb_delete_curve(curve);
    return rc;
}

int zqfb_point_record(const double point[3], int part, WFI_ENTITY **record)
{
    *record = nullptr;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(20, &e);
    if (rc) return rc;
    WFI_XYZ p = {point[0], point[1], point[2]};
    rc = zqfb_add(e, 1, &p, sizeof p);
    if (rc == 0) rc = wfi241(e, 2);
    if (rc == 0) rc = wfi115(part, e);
    if (rc == 0) *record = e;
    return rc;
}

int zqfb_add(WFI_ENTITY *record, int id, const void *value, size_t size)
{
    void *q = nullptr;
    int rc = wfi_create_record_of_type(record, wfi_record_desc(id), &q);
    if (rc == 0) memcpy(q, value, size);
    return rc;
}
