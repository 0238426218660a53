// Transforms of the older interface applied to objects in place: the matrix of a uniform
// scaling (qf5944_) and the move of points, curves, coordinate systems and bodies by a 3x4
// matrix (qf5947_), whose row i holds the i-th coordinates of the X, Y and Z images and of the
// origin's image: p' = A p + t.
#include <cmath>

#include "cadapi/qf_legacy.h"
#include "kernel_bridge.h"
#include "model.h"

using namespace cad;

namespace {

// The transform's parts: its 3x3 part A = s R (R a rotation or a reflection, s > 0) and t.
struct Motion {
    double a[9], t[3], s;
    bool reflects;
};

// False when the 3x3 part is not a positive factor times an orthonormal matrix.
bool motion_of(const double *matrix, Motion *m)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m->a[3 * i + j] = matrix[4 * i + j];
        m->t[i] = matrix[4 * i + 3];
    }
    const double *a = m->a;
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    m->s = std::cbrt(std::fabs(det));
    m->reflects = det < 0;
    if (!(m->s > 1e-12) || !std::isfinite(m->s)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double d = 0;
            for (int k = 0; k < 3; ++k) d += a[3 * i + k] * a[3 * j + k];
            if (std::fabs(d / (m->s * m->s) - (i == j ? 1.0 : 0.0)) > 1e-9) return false;
        }
    return true;
}

void move_point(const Motion &m, double p[3])
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m.a[3 * i] * p[0] + m.a[3 * i + 1] * p[1] + m.a[3 * i + 2] * p[2] + m.t[i];
    for (int i = 0; i < 3; ++i) p[i] = r[i];
}

// The unit direction d turned by R.
void turn(const Motion &m, const double d[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = (m.a[3 * i] * d[0] + m.a[3 * i + 1] * d[1] + m.a[3 * i + 2] * d[2]) / m.s;
}

// The frame rows X, Y, Z turned: X and Y are turned and Z is X x Y, so that a reflected frame
// stays right-handed and what lies in its XY plane is reflected with it.
void turn_frame(const Motion &m, const double in[9], double out[9])
{
    turn(m, in, out);
    turn(m, in + 3, out + 3);
    const double *x = out, *y = out + 3;
    out[6] = x[1] * y[2] - x[2] * y[1];
    out[7] = x[2] * y[0] - x[0] * y[2];
    out[8] = x[0] * y[1] - x[1] * y[0];
}

// A curve in the frame of its matrix: its centre (local) is moved and its frame turned into
// a new matrix object.
bool move_frame(const Motion &m, Object *o, double local_center[3])
{
    Object *mx = find_object(o->matrix, QF_matrix_type);
    if (!mx) return false;
    double c[3], frame[9];
    to_abs(mx->m, local_center, c);
    move_point(m, c);
    turn_frame(m, mx->m, frame);
    o->matrix = new_matrix(find_part(o->part), frame)->tag;
    to_local(frame, c, local_center);
    return true;
}

// The kernel body of a body object moved by the transform in kernel units.
int move_body(const Motion &m, Object *o)
{
    if (!o->body || !o->body->kernel) return QF_ERR_BAD_TAG;
    const double f = session().scale[0];
    double k[12];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) k[4 * i + j] = m.a[3 * i + j];
        k[4 * i + 3] = m.t[i] * f;
    }
    return kernel_body_transform(o->body->kernel, k) == 0 ? QF_OK : QF_ERR_KERNEL;
}

int move_object(const Motion &m, Object *o)
{
    switch (o->type) {
        case QF_point_type: move_point(m, o->p); break;
        case QF_line_type:
            move_point(m, o->p);
            move_point(m, o->q);
            break;
        case QF_circle_type:
            if (!move_frame(m, o, o->arc.center)) return QF_ERR_BAD_TAG;
            o->arc.radius *= m.s;
            break;
        case QF_conic_type:
            if (!move_frame(m, o, o->conic.center)) return QF_ERR_BAD_TAG;
            o->conic.k1 *= m.s;
            o->conic.k2 *= m.s;
            break;
        case QF_spline_type:
            for (size_t k = 0; k + 3 < o->spline.poles.size(); k += 4) {
                double *h = &o->spline.poles[k];
                double p[3] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
                move_point(m, p);
                for (int j = 0; j < 3; ++j) h[j] = p[j] * h[3];
            }
            break;
        case QF_coordinate_system_type: {
            move_point(m, o->p);
            if (Object *mx = find_object(o->matrix, QF_matrix_type)) {
                double frame[9];
                turn_frame(m, mx->m, frame);
                o->matrix = new_matrix(find_part(o->part), frame)->tag;
            }
            break;
        }
        case QF_solid_type: {
            int rc = move_body(m, o);
            if (rc != QF_OK) return rc;
            break;
        }
        default: return QF_ERR_NOT_SUPPORTED;
    }
    touch(find_part(o->part));
    return QF_OK;
}

} // namespace

extern "C" {

void qf5944_(const int *kind, const double *factor, const double *origin, double *matrix,
             int *status)
{
    if (!status) return;
    *status = 1;
    if (!kind || !factor || !origin || !matrix || *kind != 1) return;
    if (!std::isfinite(*factor) || std::fabs(*factor) < 1e-12) return;
    const double s = *factor;
    for (int i = 0; i < 12; ++i) matrix[i] = 0;
    for (int i = 0; i < 3; ++i) {
        matrix[5 * i] = s;
        matrix[4 * i + 3] = origin[i] - s * origin[i];
    }
    *status = 0;
}

void qf5947_(const double *matrix, const tag_t *objects, const int *n_objects, const int *,
             const int *, const int *, tag_t *, int *, int *status)
{
    if (!status) return;
    *status = QF_ERR_BAD_ARGUMENT;
    if (!matrix || !objects || !n_objects || *n_objects < 0) return;
    Motion m;
    if (!motion_of(matrix, &m)) {
        *status = QF_ERR_NOT_SUPPORTED;
        return;
    }
    *status = QF_OK;
    for (int i = 0; i < *n_objects; ++i) {
        Object *o = find_object(objects[i]);
        const int rc = o ? guard([&] { return move_object(m, o); }) : QF_ERR_BAD_TAG;
        if (rc != QF_OK && *status == QF_OK) *status = rc;
    }
}

} // extern "C"
