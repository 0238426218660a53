// Boundary-curve flips: for the curve of an edge that a fin uses, a CAD curve that covers exactly
// the fin's parameter range and runs with the fin. The curve itself when nothing needs changing;
// else a trimmed, normalised or reversed copy (an arc or conic with a full-turn range and the
// fin's sense is normalised in place).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cadapi/faces.h"
#include "cadapi/qf.h"
#include "zqi_faces.h"

namespace {

const double TWO_PI = 6.283185307179586;

// Angles taken modulo a turn (into [0, 2 pi)), the end raised by a turn when it does not lie
// after the start.
void normalise(double *start, double *end)
{
    *start = fmod(*start, TWO_PI);
    if (*start < 0) *start += TWO_PI;
    *end = fmod(*end, TWO_PI);
    if (*end < 0) *end += TWO_PI;
    const int after = 2, flag = 0;
    if (h807_(end, start, &after, &flag) != 1) *end += TWO_PI;
}

// The reversed range of a range in angles: (2 pi - end, 2 pi - start), normalised.
void reverse_angles(double *start, double *end)
{
    const double s = fmod(TWO_PI - *end, TWO_PI), e = fmod(TWO_PI - *start, TWO_PI);
    *start = s;
    *end = e;
    normalise(start, end);
}

// The frame (rows the axes) turned 180 degrees about its X axis.
void turn_about_x(const double m[9], double out[9])
{
    for (int c = 0; c < 3; c++) {
        out[c] = m[c];
        out[3 + c] = -m[3 + c];
        out[6 + c] = -m[6 + c];
    }
}

// A point given in frame a (rows the axes) expressed in frame b.
void reframe(const double a[9], const double b[9], const double in[3], double out[3])
{
    double abs[3];
    for (int c = 0; c < 3; c++) abs[c] = in[0] * a[c] + in[1] * a[3 + c] + in[2] * a[6 + c];
    for (int r = 0; r < 3; r++)
        out[r] = abs[0] * b[3 * r] + abs[1] * b[3 * r + 1] + abs[2] * b[3 * r + 2];
}

bool full_turn(const double range[2]) { return range[0] >= 0 && range[1] <= TWO_PI; }

} // namespace

extern "C" {

int flip_line(tag_t curve, int sense, const double range[2], tag_t *out)
{
    *out = curve;
    if (range[0] == 0 && range[1] == 1 && sense == 1) return 0;
    double p0[3], p1[3], t[3];
    int rc = QF_MODL_ask_curve_props(curve, range[0], p0, t);
    if (rc == 0) rc = QF_MODL_ask_curve_props(curve, range[1], p1, t);
    if (rc) return rc;
    QF_CURVE_line_t line;
    memcpy(line.start_point, sense == 1 ? p0 : p1, sizeof p0);
    memcpy(line.end_point, sense == 1 ? p1 : p0, sizeof p0);
    return QF_CURVE_create_line(&line, out);
}

int flip_arc(tag_t curve, int sense, const double range[2], tag_t *out)
{
    *out = curve;
    if (full_turn(range) && sense == 1) return 0;
    QF_CURVE_arc_t arc;
    int rc = QF_CURVE_ask_arc_data(curve, &arc);
    if (rc) return rc;
    arc.start_angle = range[0];
    arc.end_angle = range[1];
    normalise(&arc.start_angle, &arc.end_angle);
    if (sense == 1) return QF_CURVE_edit_arc_data(curve, &arc);
    double m[9], turned[9];
    if ((rc = QF_CSYS_ask_matrix_values(arc.matrix_tag, m)) != 0) return rc;
    turn_about_x(m, turned);
    double centre[3];
    reframe(m, turned, arc.arc_center, centre);
    memcpy(arc.arc_center, centre, sizeof centre);
    reverse_angles(&arc.start_angle, &arc.end_angle);
    tag_t matrix = 0;
    if ((rc = QF_CSYS_create_matrix(turned, &matrix)) != 0) return rc;
    arc.matrix_tag = matrix;
    if ((rc = QF_CURVE_create_arc(&arc, out)) != 0) return rc;
    return QF_CSYS_edit_matrix_of_object(*out, matrix);
}

int flip_conic(tag_t curve, int sense, const double range[2], tag_t *out)
{
    *out = curve;
    if (full_turn(range) && sense == 1) return 0;
    QF_CURVE_conic_t conic;
    int rc = QF_CURVE_ask_conic_data(curve, &conic);
    if (rc) return rc;
    const bool parabola = conic.conic_type == QF_CONIC_PARABOLA;
    if (parabola) {
        const double s = conic.start_param, e = conic.end_param;
        conic.start_param = s + (e - s) * range[0];
        conic.end_param = s + (e - s) * range[1];
    } else {
        conic.start_param = range[0];
        conic.end_param = range[1];
        normalise(&conic.start_param, &conic.end_param);
    }
    if (sense == 1) return QF_CURVE_edit_conic_data(curve, &conic);
    // The conic's own axes become the frame's (the rotation folded in), turned about X.
    double m[9], own[9], turned[9];
    if ((rc = QF_CSYS_ask_matrix_values(conic.matrix_tag, m)) != 0) return rc;
    const double c = cos(conic.rotation_angle), s = sin(conic.rotation_angle);
    for (int k = 0; k < 3; k++) {
        own[k] = c * m[k] + s * m[3 + k];
        own[3 + k] = -s * m[k] + c * m[3 + k];
        own[6 + k] = m[6 + k];
    }
    turn_about_x(own, turned);
    double centre[3];
    reframe(m, turned, conic.center, centre);
    memcpy(conic.center, centre, sizeof centre);
    conic.rotation_angle = 0;
    if (parabola) {
        const double start = -conic.end_param, end = -conic.start_param;
        conic.start_param = start;
        conic.end_param = end;
    } else {
        reverse_angles(&conic.start_param, &conic.end_param);
        if (conic.start_param < 0) {
            conic.start_param += TWO_PI;
            conic.end_param += TWO_PI;
        }
    }
    tag_t matrix = 0;
    if ((rc = QF_CSYS_create_matrix(turned, &matrix)) != 0) return rc;
    conic.matrix_tag = matrix;
    return QF_CURVE_create_conic(&conic, out);
}

int flip_spline(tag_t curve, int sense, const double range[2], tag_t *out)
{
    *out = curve;
    tag_t piece = 0;
    if (range[0] > 1e-9 || range[1] < 0.999999999) {
        int ifail = 0;
        k0991_(&curve, &range[0], &range[1], &piece, &ifail);
        if (ifail) return ifail;
        *out = piece;
    }
    if (sense == 1) return 0;
    QF_CURVE_spline_t data;
    int rc = QF_CURVE_ask_spline_data(piece ? piece : curve, &data);
    if (piece) QF_OBJ_delete_object(piece);
    if (rc) return rc;
    const int n = data.num_poles, k = data.order;
    const double sum = data.knots[k - 1] + data.knots[n];
    std::vector<double> knots(n + k), poles(4 * n);
    for (int i = 0; i < n + k; i++) knots[i] = sum - data.knots[n + k - 1 - i];
    for (int i = 0; i < n; i++) memcpy(&poles[4 * i], data.poles[n - 1 - i], 4 * sizeof(double));
    free(data.knots);
    free(data.poles);
    return QF_MODL_create_spline(n, k, knots.data(), poles.data(), out);
}

int flipcrv(tag_t curve, const double range[2], int sense, tag_t *out)
{
    *out = 0;
    if (curve == 0) return 1;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(curve, &type, &subtype);
    switch (type) {
        case QF_line_type: return flip_line(curve, sense, range, out);
        case QF_circle_type: return flip_arc(curve, sense, range, out);
        case QF_conic_type: return flip_conic(curve, sense, range, out);
        case QF_spline_type: return flip_spline(curve, sense, range, out);
        default: *out = curve; return 0;
    }
}

} // extern "C"
