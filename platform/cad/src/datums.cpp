// Datum axes and planes of the work part: a fixed datum axis through two points, a fixed datum
// plane through a point with a normal, and a plane through three points (legacy qf5374_). Each
// keeps its origin, its direction (the axis end, or the unit normal) and, for the planes, an
// orientation whose Z row is the normal.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "model.h"

using namespace cad;

namespace {

bool finite3(const double *v)
{
    return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A plane object of the type through origin with the unit normal n and the X direction x.
int make_plane(int type, const double origin[3], const double n[3], const double x[3], tag_t *out)
{
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    double y[3];
    cross(n, x, y);
    Object *o = new_object(p, type, 0);
    std::memcpy(o->p, origin, sizeof o->p);
    std::memcpy(o->q, n, sizeof o->q);
    const double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], n[0], n[1], n[2]};
    std::memcpy(o->m, m, sizeof m);
    *out = o->tag;
    return QF_OK;
}

} // namespace

extern "C" {

int QF_MODL_create_fixed_daxis(const double start[3], const double end[3], tag_t *axis)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!axis) return QF_ERR_BAD_ARGUMENT;
        *axis = 0;
        if (!finite3(start) || !finite3(end)) return QF_ERR_BAD_ARGUMENT;
        const double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
        if (!(norm(d) > 1e-12)) return QF_ERR_BAD_ARGUMENT;
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *o = new_object(p, QF_datum_axis_type, 0);
        std::memcpy(o->p, start, sizeof o->p);
        std::memcpy(o->q, end, sizeof o->q);
        *axis = o->tag;
        return QF_OK;
    });
}

int QF_MODL_create_fixed_dplane(const double origin[3], const double normal[3], tag_t *plane)
{
    CAD_NEED_SESSION();
    return guard([&] {
        if (!plane) return QF_ERR_BAD_ARGUMENT;
        *plane = 0;
        if (!finite3(origin) || !finite3(normal) || !(norm(normal) > 1e-300))
            return QF_ERR_BAD_ARGUMENT;
        double n[3] = {normal[0], normal[1], normal[2]}, x[3];
        kvg_unit(n);
        kvg_perpendicular(n, nullptr, x);
        return make_plane(QF_datum_plane_type, origin, n, x, plane);
    });
}

int QF_MODL_ask_datum(tag_t datum, double origin[3], double direction[3], double orientation[9])
{
    CAD_NEED_SESSION();
    Object *o = find_object(datum);
    if (!o || (o->type != QF_datum_axis_type && o->type != QF_datum_plane_type &&
               o->type != QF_plane_type))
        return QF_ERR_BAD_TAG;
    if (origin) std::memcpy(origin, o->p, sizeof o->p);
    if (direction) std::memcpy(direction, o->q, sizeof o->q);
    if (orientation) std::memcpy(orientation, o->m, sizeof o->m);
    return QF_OK;
}

void qf5374_(const double p1[3], const double p2[3], const double p3[3], tag_t *plane)
{
    if (!plane) return;
    *plane = 0;
    if (!cad::session().initialized || !finite3(p1) || !finite3(p2) || !finite3(p3)) return;
    double x[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double y[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    double n[3];
    cross(x, y, n);
    // Three points on one line (or two of them equal) give no plane.
    if (!(norm(n) > 1e-12 * std::max(1.0, norm(x) * norm(y)))) return;
    kvg_unit(n);
    kvg_unit(x);
    guard([&] { return make_plane(QF_plane_type, p1, n, x, plane); });
}

void qf5375_(const tag_t *plane, double origin[3], double normal[3], int *status)
{
    if (!status) return;
    *status = QF_ERR_BAD_ARGUMENT;
    if (!plane || !origin || !normal) return;
    if (!cad::session().initialized) {
        *status = QF_ERR_NOT_INITIALIZED;
        return;
    }
    Object *o = find_object(*plane, QF_plane_type);
    if (!o) {
        *status = QF_ERR_BAD_TAG;
        return;
    }
    std::memcpy(origin, o->p, sizeof o->p);
    std::memcpy(normal, o->q, sizeof o->q);
    *status = QF_OK;
}

} // extern "C"
