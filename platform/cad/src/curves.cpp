// Curves (points, lines, arcs, conics, splines), matrices and coordinate systems, and the
// small vector and matrix routines that go with them.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model.h"

using namespace cad;

namespace cad {

// The rows of m are the axes X, Y and Z. The nine row products must match the identity within tol.
// A NaN entry passes these comparisons, so callers test for finite values first.
bool is_orthonormal(const double m[9], double tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double d =
                m[i * 3] * m[j * 3] + m[i * 3 + 1] * m[j * 3 + 1] + m[i * 3 + 2] * m[j * 3 + 2];
            if (std::fabs(d - (i == j ? 1.0 : 0.0)) > tol) return false;
        }
    // Right-handed: Z = X x Y.
    double z[3] = {m[1] * m[5] - m[2] * m[4], m[2] * m[3] - m[0] * m[5], m[0] * m[4] - m[1] * m[3]};
    // A mirrored frame with rows X, Y and -Z passes the products above; only this comparison with
    // X x Y finds it. Its tolerance is ten times wider.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(z[k] - m[6 + k]) > tol * 10) return false;
    return true;
}

// All n values are finite numbers.
static bool finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A line whose ends lie closer than 1e-10 part units has no direction: the CAD system refuses it.
static bool degenerate_line(const double a[3], const double b[3])
{
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // The distance of a NaN end compares false here, so the ends must have been tested as finite
    // before this call.
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < 1e-10;
}

// Only finite angles and a positive radius are demanded; the angles may come in either order and
// beyond a full turn. The matrix tag is left to matrix_ok, because that test needs the part.
int check_arc(const QF_CURVE_arc_t *a)
{
    if (!finite(&a->start_angle, 1) || !finite(&a->end_angle, 1) || !finite(a->arc_center, 3) ||
        !std::isfinite(a->radius) || a->radius <= 0.0)
        return QF_ERR_BAD_CURVE;
    return QF_OK;
}

// The type test relies on the three conic constants being consecutive, with the ellipse first and
// the hyperbola last.
int check_conic(const QF_CURVE_conic_t *c)
{
    if (c->conic_type < QF_CONIC_ELLIPSE || c->conic_type > QF_CONIC_HYPERBOLA)
        return QF_ERR_BAD_CURVE;
    double v[5] = {c->rotation_angle, c->start_param, c->end_param, c->k1, c->k2};
    if (!finite(v, 5) || !finite(c->center, 3) || c->k1 <= 0.0) return QF_ERR_BAD_CURVE;
    // A parabola has one shape value, k1, and the conversion to standard form writes its k2 as 0,
    // so k2 must be positive for the other two kinds only.
    if (c->conic_type != QF_CONIC_PARABOLA && c->k2 <= 0.0) return QF_ERR_BAD_CURVE;
    return QF_OK;
}

// Checks the arrays in the order in which they can be trusted to exist: pointers and counts first,
// then the num_poles + order knots, then the poles. An order 4 spline with 4 poles therefore needs
// 8 readable knots.
int check_spline(const QF_CURVE_spline_t *s)
{
    if (!s->knots || !s->poles || s->order < 1 || s->num_poles < s->order) return QF_ERR_BAD_CURVE;
    int nk = s->num_poles + s->order;
    for (int i = 0; i < nk; ++i) {
        if (!std::isfinite(s->knots[i])) return QF_ERR_BAD_CURVE;
        // Equal neighbours are allowed, since repeated knots are normal at the ends of a clamped
        // spline; only a decrease is refused.
        if (i > 0 && s->knots[i] < s->knots[i - 1]) return QF_ERR_BAD_CURVE;
    }
    // The curve is defined between these two knots, so the stretch must not be empty. For order 4,
    // 4 poles and knots 0 0 0 0 1 1 1 1 it compares knots[4] = 1 with knots[3] = 0.
    if (!(s->knots[s->num_poles] > s->knots[s->order - 1])) return QF_ERR_BAD_CURVE;
    for (int i = 0; i < s->num_poles; ++i)
        if (!finite(s->poles[i], 4) || !(s->poles[i][3] > 0.0)) return QF_ERR_BAD_CURVE;
    // The parameters are only required to be finite; they are not compared with the knot range or
    // with each other.
    if (!std::isfinite(s->start_param) || !std::isfinite(s->end_param)) return QF_ERR_BAD_CURVE;
    return QF_OK;
}

} // namespace cad

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Returns the work part, or null with the error code in *rc, so that a caller can hand rc straight
// back.
Part *need_work(int *rc)
{
    Part *p = work_part();
    *rc = p ? QF_OK : QF_ERR_NO_WORK_PART;
    return p;
}

// A matrix tag usable by an object of part p.
bool matrix_ok(Part *p, tag_t m)
{
    Object *o = find_object(m, QF_matrix_type);
    return o && o->part == p->tag;
}

// Copies without any test: both callers run matrix_ok and check_arc first. The object keeps the
// tag of the matrix, not its nine values.
void set_arc(Object *o, const QF_CURVE_arc_t *a)
{
    o->matrix = a->matrix_tag;
    o->arc.start = a->start_angle;
    o->arc.end = a->end_angle;
    std::memcpy(o->arc.center, a->arc_center, sizeof o->arc.center);
    o->arc.radius = a->radius;
}

// The subtype of the object repeats the conic type but is not written here; creation passes it to
// new_object and the edit sets it itself.
void set_conic(Object *o, const QF_CURVE_conic_t *c)
{
    o->matrix = c->matrix_tag;
    o->conic.kind = c->conic_type;
    o->conic.rotation = c->rotation_angle;
    o->conic.start = c->start_param;
    o->conic.end = c->end_param;
    std::memcpy(o->conic.center, c->center, sizeof o->conic.center);
    o->conic.k1 = c->k1;
    o->conic.k2 = c->k2;
}

} // namespace

namespace cad {

// Sums the rows of m weighted by the local components. The result is written while l is still
// being read, so a and l must be different arrays.
void to_abs(const double m[9], const double l[3], double a[3])
{
    for (int j = 0; j < 3; ++j) a[j] = l[0] * m[j] + l[1] * m[3 + j] + l[2] * m[6 + j];
}

// Projects onto each row, which undoes to_abs only while m is orthonormal, as the transpose is
// then the inverse. Both routines turn a vector and add no origin. The two arrays must not
// overlap.
void to_local(const double m[9], const double a[3], double l[3])
{
    for (int i = 0; i < 3; ++i) l[i] = a[0] * m[i * 3] + a[1] * m[i * 3 + 1] + a[2] * m[i * 3 + 2];
}

} // namespace cad

extern "C" {

// ---- vectors and matrices --------------------------------------------------------------

void QF_VEC3_add(const double a[3], const double b[3], double out[3])
{
    // Each component depends only on its own index, so out may be the same array as a or b.
    for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i];
}

void QF_VEC3_sub(const double a[3], const double b[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void QF_VEC3_dot(const double a[3], const double b[3], double *dot)
{
    *dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void QF_VEC3_cross(const double a[3], const double b[3], double out[3])
{
    // Every output component needs two others of each input, so the product is built aside and out
    // may be one of the inputs.
    double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

// Returns 0 with the unit vector, or 1 with the vector copied unscaled when its length does not
// exceed the tolerance. With tolerance 0 the zero vector still takes the second way, so no
// division by zero follows. (3, 0, 4) gives magnitude 5 and (0.6, 0, 0.8). The magnitude is stored
// in both cases and may be omitted.
int QF_VEC3_unitize(const double v[3], double tolerance, double *magnitude, double out[3])
{
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (magnitude) *magnitude = len;
    if (len <= tolerance) {
        // Callers normalise in place, and memcpy must not be given overlapping arrays.
        if (out != v) std::memcpy(out, v, 3 * sizeof(double));
        return 1;
    }
    for (int i = 0; i < 3; ++i) out[i] = v[i] / len;
    return 0;
}

void QF_MTX3_vec_multiply(const double vec[3], const double matrix[9], double out[3])
{
    // to_abs cannot work in place; the local copy lets out be the same array as vec.
    double r[3];
    to_abs(matrix, vec, r);
    std::memcpy(out, r, sizeof r);
}

// Works on a local copy, so matrix keeps its old contents when the two directions are unusable.
// The zeros stand in for the Z row, which the normalising step computes.
int QF_MTX3_initialize(const double x_vec[3], const double y_vec[3], double matrix[9])
{
    if (!x_vec || !y_vec || !matrix) return QF_ERR_BAD_ARGUMENT;
    double m[9] = {x_vec[0], x_vec[1], x_vec[2], y_vec[0], y_vec[1], y_vec[2], 0, 0, 0};
    int rc = QF_MTX3_ortho_normalize(m);
    if (rc) return rc;
    std::memcpy(matrix, m, sizeof m);
    return QF_OK;
}

// Gram-Schmidt in place: X keeps its direction, Y loses its part along X, and Z is rebuilt from
// both. X (2, 0, 0) and Y (1, 1, 0) become (1, 0, 0) and (0, 1, 0), with Z (0, 0, 1). A failure on
// Y leaves the matrix already partly changed.
int QF_MTX3_ortho_normalize(double matrix[9])
{
    // Only the first six values are tested, because whatever the Z row holds is overwritten.
    if (!matrix || !finite(matrix, 6)) return QF_ERR_BAD_ARGUMENT;
    double *x = matrix;
    double *y = matrix + 3;
    double *z = matrix + 6;
    if (QF_VEC3_unitize(x, 1e-12, nullptr, x)) return QF_ERR_BAD_ARGUMENT;
    double d;
    QF_VEC3_dot(x, y, &d);
    // The projection needs X at unit length, hence the order of the steps.
    for (int i = 0; i < 3; ++i) y[i] -= d * x[i];
    // Nothing is left of a Y parallel to X, so such a pair ends here as a bad argument.
    if (QF_VEC3_unitize(y, 1e-12, nullptr, y)) return QF_ERR_BAD_ARGUMENT;
    QF_VEC3_cross(x, y, z);
    return QF_OK;
}

// ---- matrix objects and coordinate systems ---------------------------------------------

int QF_CSYS_create_matrix(const double matrix[9], tag_t *matrix_object)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!matrix || !matrix_object) return QF_ERR_BAD_ARGUMENT;
        *matrix_object = 0;
        int rc;
        Part *p = need_work(&rc);
        if (!p) return rc;
        // The finite test has to stand first, as NaN slips through the comparisons in
        // is_orthonormal. A left-handed matrix is refused as well.
        if (!finite(matrix, 9) || !is_orthonormal(matrix, 1e-6)) return QF_ERR_MATRIX_NOT_ORTHO;
        *matrix_object = new_matrix(p, matrix)->tag;
        return QF_OK;
    });
}

int QF_CSYS_ask_matrix_values(tag_t matrix_object, double matrix[9])
{
    CAD_NEED_SESSION();
    Object *o = find_object(matrix_object, QF_matrix_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!matrix) return QF_ERR_BAD_ARGUMENT;
    std::memcpy(matrix, o->m, sizeof o->m);
    return QF_OK;
}

int QF_CSYS_create_csys(const double origin[3], tag_t matrix_object, tag_t *csys)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!origin || !csys) return QF_ERR_BAD_ARGUMENT;
        *csys = 0;
        int rc;
        Part *p = need_work(&rc);
        if (!p) return rc;
        // The matrix must live in the work part, where the new object goes. All tests come before
        // new_object, so a refused call leaves no object behind.
        if (!matrix_ok(p, matrix_object)) return QF_ERR_BAD_TAG;
        if (!finite(origin, 3)) return QF_ERR_BAD_ARGUMENT;
        Object *o = new_object(p, QF_coordinate_system_type, 0);
        std::memcpy(o->p, origin, sizeof o->p);
        o->matrix = matrix_object;
        *csys = o->tag;
        return QF_OK;
    });
}

int QF_CSYS_ask_csys_info(tag_t csys, tag_t *matrix_object, double origin[3])
{
    CAD_NEED_SESSION();
    Object *o = find_object(csys, QF_coordinate_system_type);
    if (!o) return QF_ERR_BAD_TAG;
    // Either output may be null when the caller wants only the other.
    if (matrix_object) *matrix_object = o->matrix;
    if (origin) std::memcpy(origin, o->p, sizeof o->p);
    return QF_OK;
}

int QF_CSYS_ask_wcs(tag_t *wcs)
{
    CAD_NEED_SESSION();
    if (!wcs) return QF_ERR_BAD_ARGUMENT;
    *wcs = 0;
    int rc;
    Part *p = need_work(&rc);
    if (!p) return rc;
    *wcs = p->wcs;
    return QF_OK;
}

int QF_CSYS_set_wcs(tag_t csys)
{
    CAD_NEED_SESSION();
    int rc;
    Part *p = need_work(&rc);
    if (!p) return rc;
    Object *o = find_object(csys, QF_coordinate_system_type);
    // A coordinate system of another part is refused, since the part stores just the tag.
    if (!o || o->part != p->tag) return QF_ERR_BAD_TAG;
    p->wcs = csys;
    touch(p);
    return QF_OK;
}

int QF_CSYS_ask_matrix_of_object(tag_t object, tag_t *matrix_object)
{
    CAD_NEED_SESSION();
    if (!matrix_object) return QF_ERR_BAD_ARGUMENT;
    *matrix_object = 0;
    Object *o = find_object(object);
    if (!o) return QF_ERR_BAD_TAG;
    logical can = 0;
    // Whether an object has a matrix is decided by its type alone; the same question guards the
    // edit below.
    QF_OBJ_can_type_have_matrix(o->type, &can);
    if (!can) return QF_ERR_WRONG_TYPE;
    *matrix_object = o->matrix;
    return QF_OK;
}

int QF_CSYS_edit_matrix_of_object(tag_t object, tag_t matrix_object)
{
    CAD_NEED_SESSION();
    Object *o = find_object(object);
    if (!o) return QF_ERR_BAD_TAG;
    logical can = 0;
    QF_OBJ_can_type_have_matrix(o->type, &can);
    if (!can) return QF_ERR_WRONG_TYPE;
    Object *m = find_object(matrix_object, QF_matrix_type);
    // The matrix is compared with the part of the edited object, which need not be the work part.
    if (!m || m->part != o->part) return QF_ERR_BAD_TAG;
    o->matrix = matrix_object;
    touch(find_part(o->part));
    return QF_OK;
}

// ---- curves ----------------------------------------------------------------------------

int QF_CURVE_create_point(const double point[3], tag_t *point_object)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!point || !point_object) return QF_ERR_BAD_ARGUMENT;
        *point_object = 0;
        int rc;
        Part *p = need_work(&rc);
        if (!p) return rc;
        if (!finite(point, 3)) return QF_ERR_BAD_CURVE;
        Object *o = new_object(p, QF_point_type, 0);
        std::memcpy(o->p, point, sizeof o->p);
        *point_object = o->tag;
        return QF_OK;
    });
}

int QF_CURVE_create_line(const QF_CURVE_line_t *line, tag_t *line_object)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!line || !line_object) return QF_ERR_BAD_ARGUMENT;
        *line_object = 0;
        int rc;
        Part *p = need_work(&rc);
        if (!p) return rc;
        // Finite values are tested before the length, because a NaN distance would not count as
        // degenerate.
        if (!finite(line->start_point, 3) || !finite(line->end_point, 3)) return QF_ERR_BAD_CURVE;
        if (degenerate_line(line->start_point, line->end_point)) return QF_ERR_DEGENERATE_LINE;
        Object *o = new_object(p, QF_line_type, 0);
        std::memcpy(o->p, line->start_point, sizeof o->p);
        std::memcpy(o->q, line->end_point, sizeof o->q);
        *line_object = o->tag;
        return QF_OK;
    });
}

int QF_CURVE_create_arc(const QF_CURVE_arc_t *arc, tag_t *arc_object)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!arc || !arc_object) return QF_ERR_BAD_ARGUMENT;
        *arc_object = 0;
        int rc;
        Part *p = need_work(&rc);
        if (!p) return rc;
        if (!matrix_ok(p, arc->matrix_tag)) return QF_ERR_BAD_TAG;
        // Assigns rc and tests it in one step: a nonzero code leaves the function before any
        // object exists.
        if ((rc = check_arc(arc))) return rc;
        Object *o = new_object(p, QF_circle_type, 0);
        set_arc(o, arc);
        *arc_object = o->tag;
        return QF_OK;
    });
}

int QF_CURVE_create_conic(const QF_CURVE_conic_t *conic, tag_t *conic_object)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!conic || !conic_object) return QF_ERR_BAD_ARGUMENT;
        *conic_object = 0;
        int rc;
        Part *p = need_work(&rc);
        if (!p) return rc;
        if (!matrix_ok(p, conic->matrix_tag)) return QF_ERR_BAD_TAG;
        if ((rc = check_conic(conic))) return rc;
        // The conic type is stored twice, here as the subtype and by set_conic as the kind; the
        // two have to agree.
        Object *o = new_object(p, QF_conic_type, conic->conic_type);
        set_conic(o, conic);
        *conic_object = o->tag;
        return QF_OK;
    });
}

int QF_CURVE_create_spline(const QF_CURVE_spline_t *spline, tag_t *spline_object, int *n_states,
                           QF_CURVE_state_t **states)
{
    CAD_NEED_SESSION();
    return guard([&] {
        // The state outputs are optional and are only cleared; this function reports no states.
        if (n_states) *n_states = 0;
        if (states) *states = nullptr;
        if (!spline || !spline_object) return QF_ERR_BAD_ARGUMENT;
        *spline_object = 0;
        int rc;
        Part *p = need_work(&rc);
        if (!p) return rc;
        if ((rc = check_spline(spline))) return rc;
        Object *o = new_object(p, QF_spline_type, 0);
        o->spline.order = spline->order;
        o->spline.rational = spline->is_rational;
        // Homogeneous poles with weights other than 1 make a rational spline whatever the flag says.
        for (int i = 0; i < spline->num_poles && !o->spline.rational; ++i)
            if (spline->poles[i][3] != 1.0) o->spline.rational = 1;
        // check_spline has already walked both arrays at these lengths. The poles are stored flat,
        // four doubles each, so pole i starts at 4 * i.
        o->spline.knots.assign(spline->knots, spline->knots + spline->num_poles + spline->order);
        o->spline.poles.assign(&spline->poles[0][0], &spline->poles[0][0] + 4 * spline->num_poles);
        o->spline.start = spline->start_param;
        o->spline.end = spline->end_param;
        *spline_object = o->tag;
        return QF_OK;
    });
}

int QF_CURVE_ask_point_data(tag_t point, double coords[3])
{
    CAD_NEED_SESSION();
    Object *o = find_object(point, QF_point_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!coords) return QF_ERR_BAD_ARGUMENT;
    std::memcpy(coords, o->p, sizeof o->p);
    return QF_OK;
}

int QF_CURVE_ask_line_data(tag_t line, QF_CURVE_line_t *data)
{
    CAD_NEED_SESSION();
    Object *o = find_object(line, QF_line_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    std::memcpy(data->start_point, o->p, sizeof o->p);
    std::memcpy(data->end_point, o->q, sizeof o->q);
    return QF_OK;
}

int QF_CURVE_ask_arc_data(tag_t arc, QF_CURVE_arc_t *data)
{
    CAD_NEED_SESSION();
    Object *o = find_object(arc, QF_circle_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    data->matrix_tag = o->matrix;
    data->start_angle = o->arc.start;
    data->end_angle = o->arc.end;
    std::memcpy(data->arc_center, o->arc.center, sizeof o->arc.center);
    data->radius = o->arc.radius;
    return QF_OK;
}

int QF_CURVE_ask_conic_data(tag_t conic, QF_CURVE_conic_t *data)
{
    CAD_NEED_SESSION();
    Object *o = find_object(conic, QF_conic_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    data->matrix_tag = o->matrix;
    data->conic_type = o->conic.kind;
    data->rotation_angle = o->conic.rotation;
    data->start_param = o->conic.start;
    data->end_param = o->conic.end;
    std::memcpy(data->center, o->conic.center, sizeof o->conic.center);
    data->k1 = o->conic.k1;
    data->k2 = o->conic.k2;
    return QF_OK;
}

// Hands out fresh copies of the knots and poles allocated with malloc. They belong to the caller,
// who must free both; changing them does not change the spline.
int QF_CURVE_ask_spline_data(tag_t spline, QF_CURVE_spline_t *data)
{
    CAD_NEED_SESSION();
    Object *o = find_object(spline, QF_spline_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    // Clearing first means that a failed allocation below leaves null pointers and zero counts in
    // the result.
    std::memset(data, 0, sizeof *data);
    size_t n = o->spline.poles.size() / 4;
    double *k = static_cast<double *>(std::malloc(o->spline.knots.size() * sizeof(double)));
    double(*pl)[4] = static_cast<double(*)[4]>(std::malloc(n * 4 * sizeof(double)));
    // One of the two allocations may have succeeded; free accepts null, so both can be released
    // without asking which.
    if (!k || !pl) {
        std::free(k);
        std::free(pl);
        return QF_ERR_NO_MEMORY;
    }
    std::memcpy(k, o->spline.knots.data(), o->spline.knots.size() * sizeof(double));
    std::memcpy(pl, o->spline.poles.data(), n * 4 * sizeof(double));
    data->num_poles = static_cast<int>(n);
    data->order = o->spline.order;
    data->is_rational = o->spline.rational;
    data->knots = k;
    data->poles = pl;
    data->start_param = o->spline.start;
    data->end_param = o->spline.end;
    return QF_OK;
}

int QF_CURVE_edit_line_data(tag_t line, const QF_CURVE_line_t *data)
{
    CAD_NEED_SESSION();
    Object *o = find_object(line, QF_line_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    if (!finite(data->start_point, 3) || !finite(data->end_point, 3)) return QF_ERR_BAD_CURVE;
    std::memcpy(o->p, data->start_point, sizeof o->p);
    std::memcpy(o->q, data->end_point, sizeof o->q);
    touch(find_part(o->part));
    return QF_OK;
}

int QF_CURVE_edit_arc_data(tag_t arc, const QF_CURVE_arc_t *data)
{
    CAD_NEED_SESSION();
    Object *o = find_object(arc, QF_circle_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    // The matrix is checked against the arc's own part, not the work part. Every test precedes
    // set_arc, so a refused edit leaves the arc as it was.
    Part *p = find_part(o->part);
    if (!matrix_ok(p, data->matrix_tag)) return QF_ERR_BAD_TAG;
    if (int rc = check_arc(data)) return rc;
    set_arc(o, data);
    touch(p);
    return QF_OK;
}

int QF_CURVE_edit_conic_data(tag_t conic, const QF_CURVE_conic_t *data)
{
    CAD_NEED_SESSION();
    Object *o = find_object(conic, QF_conic_type);
    if (!o) return QF_ERR_BAD_TAG;
    if (!data) return QF_ERR_BAD_ARGUMENT;
    Part *p = find_part(o->part);
    if (!matrix_ok(p, data->matrix_tag)) return QF_ERR_BAD_TAG;
    if (int rc = check_conic(data)) return rc;
    set_conic(o, data);
    // An edit may turn an ellipse into a hyperbola, so the subtype has to follow the kind that
    // set_conic has just stored.
    o->subtype = data->conic_type;
    touch(p);
    return QF_OK;
}

// Writes the conic as a x^2 + b x y + c y^2 + d x + e y + f = 0 with its two end points. The
// equation is set up in the conic's own axes, then turned by the rotation and shifted to the
// centre. The matrix tag has no place in this form and is dropped.
int QF_CURVE_convert_conic_to_gen(const QF_CURVE_conic_t *s, QF_CURVE_genconic_t *g)
{
    if (!s || !g) return QF_ERR_BAD_ARGUMENT;
    std::memset(g, 0, sizeof *g);
    // This also guarantees that the divisors k1 and k2 below are positive where they are used. An
    // invalid conic returns with the output already zeroed.
    if (int rc = check_conic(s)) return rc;
    // In the conic's own axes: A X^2 + C Y^2 + D X + F = 0.
    double A, C, D = 0, F;
    switch (s->conic_type) {
        case QF_CONIC_ELLIPSE:
            // With k1 = 2 and k2 = 1 this is X^2 / 4 + Y^2 - 1 = 0.
            A = 1 / (s->k1 * s->k1);
            C = 1 / (s->k2 * s->k2);
            F = -1;
            break;
        case QF_CONIC_HYPERBOLA:
            A = 1 / (s->k1 * s->k1);
            C = -1 / (s->k2 * s->k2);
            F = -1;
            break;
        // check_conic let only three kinds through, so the parabola is what remains.
        default:
            A = 0;
            C = 1;
            D = -s->k1;
            F = 0;
            break; // Y^2 = k1 X
    }
    // The axes turned by the rotation about the centre: X = u cs + v sn, Y = -u sn + v cs with
    // u = x - cx, v = y - cy.
    double cs = std::cos(s->rotation_angle), sn = std::sin(s->rotation_angle);
    double a = A * cs * cs + C * sn * sn, b = 2 * (A - C) * cs * sn, c = A * sn * sn + C * cs * cs;
    double d0 = D * cs, e0 = D * sn;
    double cx = s->center[0], cy = s->center[1];
    double *k = g->coefficients;
    k[0] = a;
    k[1] = b;
    k[2] = c;
    // Putting u = x - cx and v = y - cy into the turned equation gives the linear and constant
    // terms. The unrotated ellipse with k1 = 2, k2 = 1 and centre (1, 0) gets d = -0.5 and f =
    // -0.75, which x = 3, y = 0 satisfies: 2.25 - 1.5 - 0.75 = 0.
    k[3] = d0 - 2 * a * cx - b * cy;
    k[4] = e0 - b * cx - 2 * c * cy;
    k[5] = a * cx * cx + b * cx * cy + c * cy * cy - d0 * cx - e0 * cy + F;
    auto at = [&](double t, double p[3]) {
        double X, Y;
        if (s->conic_type == QF_CONIC_ELLIPSE) {
            X = s->k1 * std::cos(t);
            Y = s->k2 * std::sin(t);
        } else if (s->conic_type == QF_CONIC_HYPERBOLA) {
            // 1 / cos^2 t - tan^2 t = 1 puts the point on the hyperbola for each t whose cosine is
            // not zero.
            X = s->k1 / std::cos(t);
            Y = s->k2 * std::tan(t);
        } else {
            X = t * t / s->k1;
            Y = t;
        }
        // Turns the point from the conic's axes by the rotation and adds the centre; the whole
        // curve shares the centre's z.
        p[0] = cx + X * cs - Y * sn;
        p[1] = cy + X * sn + Y * cs;
        p[2] = s->center[2];
    };
    at(s->start_param, g->start_point);
    at(s->end_param, g->end_point);
    return QF_OK;
}

// General conic to standard form: the xy term is turned away, the centre (or vertex) found,
// and the start and end points mapped to parameters: ellipse (k1 cos t, k2 sin t), hyperbola
// (k1 / cos t, k2 tan t), parabola (t^2 / k1, t), in the frame turned by the rotation
// angle about the centre.
int QF_CURVE_convert_conic_to_std(const QF_CURVE_genconic_t *g, QF_CURVE_conic_t *s,
                                  unsigned char *sense)
{
    if (!g || !s || !sense) return QF_ERR_BAD_ARGUMENT;
    std::memset(s, 0, sizeof *s);
    *sense = 1;
    if (!finite(g->coefficients, 6) || !finite(g->start_point, 3) || !finite(g->end_point, 3))
        return QF_ERR_BAD_CURVE;
    double scale = 0;
    // An equation may be multiplied by any nonzero factor without changing its curve. Dividing by
    // the largest coefficient makes the fixed eps below a relative limit.
    for (double c : g->coefficients) scale = std::fmax(scale, std::fabs(c));
    if (scale == 0) return QF_ERR_BAD_CURVE;
    double a = g->coefficients[0] / scale, b = g->coefficients[1] / scale,
           c = g->coefficients[2] / scale;
    double d = g->coefficients[3] / scale, e = g->coefficients[4] / scale,
           f = g->coefficients[5] / scale;
    // Negative for an ellipse, positive for a hyperbola, about zero for a parabola.
    double disc = b * b - 4 * a * c;
    // This angle cancels the xy term. For xy = 1 it is 45 degrees, giving A = 0.5 and C = -0.5 and
    // so k1 = k2 = sqrt(2). A circle has b = 0 and a = c, where atan2 yields 0.
    double th = 0.5 * std::atan2(b, a - c);
    // Coefficients of the equation in axes turned by t. The constant f stays the same, and the xy
    // term is not returned because the angles passed in make it vanish.
    auto rotated = [&](double t, double *A, double *C, double *D, double *E) {
        double cs = std::cos(t), sn = std::sin(t);
        *A = a * cs * cs + b * cs * sn + c * sn * sn;
        *C = a * sn * sn - b * cs * sn + c * cs * cs;
        *D = d * cs + e * sn;
        *E = -d * sn + e * cs;
    };
    double A, C, D, E, x0, y0;
    const double eps = 1e-10;
    int kind;
    if (std::fabs(disc) > eps) {
        rotated(th, &A, &C, &D, &E);
        // A * C equals -disc / 4, so neither is zero in this branch. The centre found by
        // completing the squares is still in turned axes.
        x0 = -D / (2 * A);
        y0 = -E / (2 * C);
        double F = f - A * x0 * x0 - C * y0 * y0; // A X^2 + C Y^2 + F = 0
        // The equation now reads X^2 / p + Y^2 / q = 1, so the signs of p and q tell which curve
        // it is, whatever sign the input equation had.
        double p = -F / A, q = -F / C;
        if (disc < 0) {
            // x^2 + y^2 + 1 = 0 has no real points and gives p = q = -1; a single point gives
            // zeros.
            if (!(p > 0 && q > 0)) return QF_ERR_BAD_CURVE;
            kind = QF_CONIC_ELLIPSE;
            s->k1 = std::sqrt(p);
            s->k2 = std::sqrt(q);
            if (s->k1 < s->k2) {
                // The major axis becomes the conic's X axis: turn a quarter more.
                std::swap(s->k1, s->k2);
                // After a quarter turn the new X axis is the old Y and the new Y is the old -X, so
                // a centre at (3, 1) becomes (1, -3). Both values are computed before either is
                // overwritten.
                double nx0 = y0, ny0 = -x0;
                x0 = nx0;
                y0 = ny0;
                th += kTwoPi / 4;
            }
        } else {
            if (p > 0 && q < 0) {
                s->k1 = std::sqrt(p);
                s->k2 = std::sqrt(-q);
            } else if (q > 0 && p < 0) {
                // Transverse axis along the turned Y: turn a quarter more.
                double nx0 = y0, ny0 = -x0;
                x0 = nx0;
                y0 = ny0;
                th += kTwoPi / 4;
                s->k1 = std::sqrt(q);
                s->k2 = std::sqrt(-p);
            } else {
                // Two crossing lines such as x^2 - y^2 = 0 end here with p and q zero.
                return QF_ERR_BAD_CURVE;
            }
            kind = QF_CONIC_HYPERBOLA;
        }
    } else {
        rotated(th, &A, &C, &D, &E);
        // One squared term vanishes for a parabola, and the code below expects it to be A. If C is
        // the smaller, a quarter turn exchanges them and the linear terms are computed anew.
        if (std::fabs(C) < std::fabs(A)) {
            th += kTwoPi / 4;
            rotated(th, &A, &C, &D, &E);
        }
        // C Y^2 + D X + E Y + f = 0 with A ~ 0.
        if (std::fabs(D) < eps || std::fabs(C) < eps) return QF_ERR_BAD_CURVE;
        y0 = -E / (2 * C);
        x0 = (E * E / (4 * C) - f) / D;
        double k = -D / (4 * C);
        // A negative k means that the parabola opens towards -X. Half a turn reverses both axes,
        // so the vertex changes sign too. For y^2 = x the angle goes from a quarter turn to a half
        // and then a full one, and k = 1/4 gives k1 = 1.
        if (k < 0) {
            th += kTwoPi / 2;
            x0 = -x0;
            y0 = -y0;
            k = -k;
        }
        kind = QF_CONIC_PARABOLA;
        s->k1 = 4 * k; // Y^2 = 4 k X
        s->k2 = 0;
    }
    // Taken only now because the branches above may have added to th. The centre is then turned
    // back from the conic's axes.
    double cs = std::cos(th), sn = std::sin(th);
    s->conic_type = kind;
    s->rotation_angle = th;
    s->center[0] = x0 * cs - y0 * sn;
    s->center[1] = x0 * sn + y0 * cs;
    // The coefficients say nothing about z, so the height of the start point serves for the whole
    // conic.
    s->center[2] = g->start_point[2];
    // Inverse of the parametrisation used when converting to general form. On an ellipse with k1 =
    // 2 and k2 = 1, the local point (0, 1) gives pi / 2; negative angles are raised by a full
    // turn.
    auto param = [&](const double pt[3]) {
        double dx = pt[0] - s->center[0], dy = pt[1] - s->center[1];
        double X = dx * cs + dy * sn, Y = -dx * sn + dy * cs;
        if (kind == QF_CONIC_ELLIPSE) {
            double t = std::atan2(Y / s->k2, X / s->k1);
            return t < 0 ? t + kTwoPi : t;
        }
        if (kind == QF_CONIC_HYPERBOLA) return std::atan(Y / s->k2);
        return Y;
    };
    s->start_param = param(g->start_point);
    s->end_param = param(g->end_point);
    // The end of an ellipse must lie after its start: 3 pi / 2 to pi / 2 becomes 3 pi / 2 to 5 pi
    // / 2. Equal end points give the full ellipse.
    if (kind == QF_CONIC_ELLIPSE && s->end_param <= s->start_param) s->end_param += kTwoPi;
    // An open conic cannot wrap round, so a descending range is swapped, and sense 0 tells the
    // caller that the curve now runs from the given end to the given start.
    if (kind != QF_CONIC_ELLIPSE && s->end_param < s->start_param) {
        std::swap(s->start_param, s->end_param);
        *sense = 0;
    }
    return QF_OK;
}

} // extern "C"
