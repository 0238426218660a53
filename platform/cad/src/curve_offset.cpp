// Strings of curves and their offsets in the plane of the curves: lines and arcs offset exactly,
// conics and splines by a fitted spline through offset points within tolerance.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model.h"
#include "spline_math.h"

using namespace cad;

namespace {

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

bool unit(double v[3])
{
    double l = norm(v);
    // A vector too short to have a direction is left as it was. Callers use the false result to
    // detect degenerate lines, tangents and normals.
    if (l < 1e-12) return false;
    for (int c = 0; c < 3; ++c) v[c] /= l;
    return true;
}

void cross(const double a[3], const double b[3], double out[3])
{
    // The result is built in r first, so out may be the same array as a or b.
    double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

// Normal of a line's plane: the WCS Z axis, or its X axis when the line runs along Z.
bool wcs_normal(const double dir[3], double n[3])
{
    Part *p = work_part();
    // The identity stands in when there is no work part, or its WCS or matrix is not found; the
    // normal is then taken from the absolute axes.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (p) {
        Object *w = find_object(p->wcs, QF_coordinate_system_type);
        Object *mx = w ? find_object(w->matrix, QF_matrix_type) : nullptr;
        if (mx) std::memcpy(m, mx->m, sizeof m);
    }
    double t[3] = {dir[0], dir[1], dir[2]};
    unit(t);
    // The matrix keeps its axes as rows: X in the first three numbers, Z in the last three.
    double z[3] = {m[6], m[7], m[8]}, x[3] = {m[0], m[1], m[2]};
    double dz = std::fabs(t[0] * z[0] + t[1] * z[1] + t[2] * z[2]);
    // The bound is a cosine: the line counts as running along Z within about 4.5e-5 radians.
    // Nearer than that, the part of Z across the line is too small to give a steady normal.
    if (dz < 1 - 1e-9) {
        // The plane through the line that holds the WCS Z direction's component across it.
        double k = t[0] * z[0] + t[1] * z[1] + t[2] * z[2];
        // Taking away the part of Z along the line leaves a vector square to the line. For t =
        // (0.6, 0, 0.8) and Z = (0, 0, 1), k is 0.8 and n becomes (-0.8, 0, 0.6) once made unit.
        for (int c = 0; c < 3; ++c) n[c] = z[c] - k * t[c];
    } else {
        double k = t[0] * x[0] + t[1] * x[1] + t[2] * x[2];
        for (int c = 0; c < 3; ++c) n[c] = x[c] - k * t[c];
    }
    return unit(n);
}

// Normal of the plane of a curve; false when the curve is not planar within tol.
bool plane_normal(const Object *o, double tol, double n[3])
{
    if (o->type == QF_circle_type || o->type == QF_conic_type) {
        const Object *mx = find_object(o->matrix, QF_matrix_type);
        if (!mx) return false;
        // The third row of the matrix is the Z axis of the curve's frame, hence the normal of its
        // plane.
        std::memcpy(n, mx->m + 6, 3 * sizeof(double));
        return unit(n);
    }
    if (o->type == QF_line_type) {
        double d[3] = {o->q[0] - o->p[0], o->q[1] - o->p[1], o->q[2] - o->p[2]};
        return wcs_normal(d, n);
    }
    if (o->type != QF_spline_type) return false;
    // Newell's normal of the control polygon, closed back to its first pole.
    const std::vector<double> &h = o->spline.poles;
    size_t np = h.size() / 4;
    std::vector<double> pts(3 * np);
    // Poles are homogeneous, so each is divided by its weight before it is used as a point.
    for (size_t i = 0; i < np; ++i)
        for (int c = 0; c < 3; ++c) pts[3 * i + c] = h[4 * i + c] / h[4 * i + 3];
    double acc[3] = {0, 0, 0};
    for (size_t i = 0; i < np; ++i) {
        const double *a = &pts[3 * i];
        // The index wraps from the last pole to the first. For a unit square in XY run
        // counter-clockwise, acc ends as (0, 0, 2), twice the area along the normal.
        const double *b = &pts[3 * ((i + 1) % np)];
        acc[0] += (a[1] - b[1]) * (a[2] + b[2]);
        acc[1] += (a[2] - b[2]) * (a[0] + b[0]);
        acc[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    // A straight polygon encloses no area and has no normal of its own. It is treated like a line
    // from its first pole to its last.
    if (!unit(acc)) {
        double d[3] = {pts[3 * (np - 1)] - pts[0], pts[3 * (np - 1) + 1] - pts[1],
                       pts[3 * (np - 1) + 2] - pts[2]};
        return wcs_normal(d, n);
    }
    // The sum yields a normal even for a twisted polygon, so each pole's distance from the plane
    // through the first pole is tested. Poles lying in a plane keep the curve in it.
    for (size_t i = 0; i < np; ++i) {
        double e = 0;
        for (int c = 0; c < 3; ++c) e += (pts[3 * i + c] - pts[c]) * acc[c];
        if (std::fabs(e) > tol) return false;
    }
    std::memcpy(n, acc, sizeof acc);
    return true;
}

double model_tolerance()
{
    double t = 0.0254;
    QF_MODL_ask_distance_tolerance(&t);
    return t;
}

// The first curve of the string, with its sense.
Object *first_curve(QF_STRING_p_t s, int *sense)
{
    // A string needs at least one curve. A missing dir array counts as forward.
    if (!s || s->num < 1 || !s->string || !s->id || s->string[0] < 1) return nullptr;
    *sense = s->dir && s->dir[0] < 0 ? -1 : 1;
    return find_object(s->id[0]);
}

// Gives the frame at the start of the string: plane normal n, unit tangent t in the running sense,
// and off = n x t. With n along Z and t along X, off points along Y.
int direction(QF_STRING_p_t strings, double off[3], double n[3], double t[3])
{
    int sense = 1;
    Object *o = first_curve(strings, &sense);
    if (!o) return QF_ERR_BAD_TAG;
    if (!plane_normal(o, model_tolerance(), n)) return QF_ERR_BAD_CURVE;
    double p[3], d[3];
    // A reversed curve starts at its far end, parameter 1. The derivative there still points the
    // curve's own way, so it is turned by the sense below.
    int rc = QF_MODL_evaluate_curve(o->tag, sense > 0 ? 0.0 : 1.0, 1, p, d);
    if (rc) return rc;
    for (int c = 0; c < 3; ++c) t[c] = sense * d[c];
    if (!unit(t)) return QF_ERR_BAD_CURVE;
    cross(n, t, off);
    return unit(off) ? QF_OK : QF_ERR_BAD_CURVE;
}

// Offset of one curve by d to the side normal x tangent in the plane of normal n.
int offset_one(Object *o, const double n[3], double d, double tol, tag_t *out)
{
    *out = 0;
    if (o->type == QF_line_type) {
        double t[3] = {o->q[0] - o->p[0], o->q[1] - o->p[1], o->q[2] - o->p[2]}, side[3];
        if (!unit(t)) return QF_ERR_BAD_CURVE;
        cross(n, t, side);
        QF_CURVE_line_t l;
        for (int c = 0; c < 3; ++c) {
            l.start_point[c] = o->p[c] + d * side[c];
            l.end_point[c] = o->q[c] + d * side[c];
        }
        return QF_CURVE_create_line(&l, out);
    }
    if (o->type == QF_circle_type) {
        const Object *mx = find_object(o->matrix, QF_matrix_type);
        if (!mx) return QF_ERR_BAD_CURVE;
        // Running about its own Z, an arc's side normal x tangent points to its centre.
        double along = mx->m[6] * n[0] + mx->m[7] * n[1] + mx->m[8] * n[2];
        // When the arc's Z agrees with n, a positive d moves towards the centre and shrinks the
        // radius: 5 with d = 2 gives 3. With Z against n it gives 7.
        double r = o->arc.radius - (along >= 0 ? d : -d);
        // An offset that reaches or passes the centre leaves no arc.
        if (!(r > 0)) return QF_ERR_BAD_CURVE;
        // The offset arc is concentric, so frame, angles and centre carry over and only the radius
        // differs.
        QF_CURVE_arc_t a{o->matrix,
                         o->arc.start,
                         o->arc.end,
                         {o->arc.center[0], o->arc.center[1], o->arc.center[2]},
                         r};
        return QF_CURVE_create_arc(&a, out);
    }
    // Points offset along the curve, fitted; the count doubles until the fit holds the offset
    // curve between them within tolerance.
    int spans = o->type == QF_spline_type ? static_cast<int>(o->spline.poles.size() / 4) : 8;
    // A spline of 6 poles is tried with 24, 48, 96, 192 and 384 spans, a conic with 32 up to 512.
    for (int count = std::max(16, 4 * spans); count <= 512; count *= 2) {
        // Gives the offset point at normalised parameter u. Only the direction of the derivative
        // matters, as side is made unit; a vanishing derivative gives no side and fails.
        auto at = [&](double u, double q[3]) {
            double p[3], dv[3], side[3];
            if (QF_MODL_evaluate_curve(o->tag, u, 1, p, dv)) return false;
            cross(n, dv, side);
            if (!unit(side)) return false;
            for (int c = 0; c < 3; ++c) q[c] = p[c] + d * side[c];
            return true;
        };
        // The samples include both ends, hence one point more than there are spans.
        std::vector<double> pts(3 * static_cast<size_t>(count + 1));
        bool ok = true;
        for (int i = 0; i <= count && ok; ++i) ok = at(static_cast<double>(i) / count, &pts[3 * i]);
        if (!ok) return QF_ERR_BAD_CURVE;
        QF_MODL_fit_data_t f{pts.data(), nullptr, nullptr, nullptr, 0, count + 1, 3};
        tag_t fitted = 0;
        double err = 0;
        int idx = 0;
        int rc = QF_MODL_create_fitted_spline(&f, &err, &idx, &fitted);
        // Merged sample points are only a warning, and the fitted curve is still measured below.
        if (rc != QF_OK && rc != QF_WARN_FIT_POINTS_MERGED) return rc;
        // The fit runs by chord length: the middle between two samples lies at the middle of
        // their chord parameters.
        std::vector<double> u(count + 1, 0.0);
        for (int i = 1; i <= count; ++i) {
            const double *a = &pts[3 * (i - 1)], *b = &pts[3 * i];
            // Running chord length: steps of 1 and 3 give u = 0, 1, 4, so the middle of the first
            // span is asked at 0.5 * (0 + 1) / 4 = 0.125.
            u[i] =
                u[i - 1] + std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                     (b[2] - a[2]) * (b[2] - a[2]));
        }
        double worst = 0;
        // A total chord length of 0 would be a divisor below, so the loop is not entered then.
        for (int i = 0; i < count && u[count] > 0; ++i) {
            double want[3], got[3], dv[3];
            if (!at((i + 0.5) / count, want)) continue;
            QF_MODL_evaluate_curve(fitted, 0.5 * (u[i] + u[i + 1]) / u[count], 0, got, dv);
            worst = std::fmax(worst, std::sqrt((want[0] - got[0]) * (want[0] - got[0]) +
                                               (want[1] - got[1]) * (want[1] - got[1]) +
                                               (want[2] - got[2]) * (want[2] - got[2])));
        }
        // The fit is taken once its worst middle point is within tol, or when another doubling
        // would pass 512; the last round's fit goes out with whatever error it has.
        if (worst <= tol || count * 2 > 512) {
            *out = fitted;
            return QF_OK;
        }
        // A rejected fit is already an object, so it is deleted before the next round makes a
        // finer one.
        QF_OBJ_delete_object(fitted);
    }
    return QF_ERR_BAD_CURVE;
}

} // namespace

extern "C" {

int QF_MODL_create_string_list(int string_count, int curve_count, QF_STRING_p_t strings)
{
    if (!strings || string_count < 1 || curve_count < 1) return QF_ERR_BAD_ARGUMENT;
    // The arrays come back zeroed for the caller to fill. A dir of 0 reads as forward, since only
    // negative values reverse.
    strings->num = string_count;
    strings->string = static_cast<int *>(std::calloc(string_count, sizeof(int)));
    strings->dir = static_cast<int *>(std::calloc(string_count, sizeof(int)));
    strings->id = static_cast<tag_t *>(std::calloc(curve_count, sizeof(tag_t)));
    if (!strings->string || !strings->dir || !strings->id) {
        // Arrays that were not obtained are null, which free accepts, so one call cleans up a
        // partial allocation.
        QF_MODL_free_string_list(strings);
        return QF_ERR_NO_MEMORY;
    }
    return QF_OK;
}

// Frees the three arrays but not the structure itself. The pointers are cleared, so a second call
// frees nothing.
int QF_MODL_free_string_list(QF_STRING_p_t strings)
{
    if (!strings) return QF_ERR_BAD_ARGUMENT;
    std::free(strings->string);
    std::free(strings->dir);
    std::free(strings->id);
    strings->string = strings->dir = nullptr;
    strings->id = nullptr;
    strings->num = 0;
    return QF_OK;
}

int QF_CURVE_ask_offset_direction(QF_STRING_p_t strings, double offset[3], double normal[3],
                                  double tangent[3])
{
    CAD_NEED_SESSION();
    if (!offset || !normal || !tangent) return QF_ERR_BAD_ARGUMENT;
    return guard([&] { return direction(strings, offset, normal, tangent); });
}

int QF_CURVE_create_offset_curve(const QF_CURVE_offset_data_t *data, int *n_curves, tag_t **curves)
{
    CAD_NEED_SESSION();
    // Outputs are cleared before the other checks, so a refused call leaves a count of 0 and a
    // null array wherever those pointers were given.
    if (n_curves) *n_curves = 0;
    if (curves) *curves = nullptr;
    if (!data || !n_curves || !curves || !data->input_curves || !data->distance_text ||
        !*data->distance_text)
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        const char *text = *data->distance_text;
        double d = 0;
        std::from_chars_result fr = std::from_chars(text, text + std::strlen(text), d);
        // The whole text must be one finite number: "2.5" and "-2.5" pass, "2.5mm" and " 2.5" do
        // not. from_chars also reads "inf" and "nan", which the last test refuses.
        if (fr.ec != std::errc() || *fr.ptr != '\0' || !std::isfinite(d))
            return QF_ERR_BAD_ARGUMENT;
        double off[3], n[3], t[3];
        // The normal of the first curve serves for all curves of the strings; off and t are not
        // used further here.
        int rc = direction(data->input_curves, off, n, t);
        if (rc) return rc;
        QF_STRING_p_t s = data->input_curves;
        int total = 0;
        // The id array holds the curves of all strings one after another: counts of 2 and 3 make 5
        // curves.
        for (int i = 0; i < s->num; ++i) total += s->string[i];
        double tol = data->tolerance > 0 ? data->tolerance : model_tolerance();
        std::vector<tag_t> made;
        for (int i = 0; i < total && rc == QF_OK; ++i) {
            Object *o = find_object(s->id[i]);
            tag_t c = 0;
            rc = o ? offset_one(o, n, d, tol, &c) : QF_ERR_BAD_TAG;
            if (rc == QF_OK) made.push_back(c);
        }
        if (rc != QF_OK) {
            // The result is all or nothing: one failing curve removes the offsets already made.
            for (tag_t c : made) QF_OBJ_delete_object(c);
            return rc;
        }
        return give_tags(made, curves, n_curves);
    });
}

} // extern "C"
