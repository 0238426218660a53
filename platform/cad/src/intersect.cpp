// Where two objects meet (QF_MODL_intersect_objects): two curves through the kernel's
// curve-curve intersection of their kernel copies, and a curve with a datum plane by the signed
// distance of the curve's points from the plane, found in steps along the curve and refined.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kernel_bridge.h"
#include "kvkernel/vk.h"
#include "model.h"

using namespace cad;

namespace {

// Crossing points gather in one flat row of x, y, z triples in part units, and near repeats are
// dropped as they arrive. The entry point at the end picks a finder by the types of the two
// objects, lets it fill the row and hands back a malloc'd copy. Both finders work on temporary
// kernel copies whose lengths are part lengths times the session's scale, so each divides the
// kernel's points by that same factor.
bool is_curve(const Object *o)
{
    return o && (o->type == QF_line_type || o->type == QF_circle_type || o->type == QF_conic_type ||
                 o->type == QF_spline_type);
}

// Adds p unless a point already found lies within tol of it.
void add_point(std::vector<double> *out, const double p[3], double tol)
{
    for (size_t i = 0; i < out->size(); i += 3) {
        const double *q = &(*out)[i];
        // Each coordinate is compared by itself, so the test is a box: with tol 0.01, points 0.009
        // apart in x, y and z count as one, though their distance is about 0.0156.
        if (std::fabs(p[0] - q[0]) <= tol && std::fabs(p[1] - q[1]) <= tol &&
            std::fabs(p[2] - q[2]) <= tol)
            return;
    }
    out->insert(out->end(), p, p + 3);
}

int curve_curve(tag_t a, tag_t b, double tol, std::vector<double> *out)
{
    const double f = session().scale[0];
    std::vector<int32_t> c{kernel_curve_of(a, f), kernel_curve_of(b, f)};
    // Failures are carried in rc instead of returned at once, so that the hits and whichever copy
    // was made are released on one path at the end.
    int rc = QF_OK;
    if (!c[0] || !c[1]) rc = QF_ERR_BAD_CURVE;
    int n = 0;
    VK_intersect_t *hits = nullptr;
    if (rc == QF_OK && VK_CURVE_intersect_curve(c[0], c[1], &n, &hits) != 0) rc = QF_ERR_KERNEL;
    for (int i = 0; rc == QF_OK && i < n; i++) {
        const double p[3] = {hits[i].point[0] / f, hits[i].point[1] / f, hits[i].point[2] / f};
        add_point(out, p, tol);
    }
    VK_MEMORY_free(hits);
    VK_ERROR_clear_last();
    drop_kernel_curves(c);
    return rc;
}

// The curve's crossings of the plane: sign changes of the distance over 256 steps of its
// parameter, each refined by bisection to the parameter's precision, and steps that touch the
// plane within tol.
int curve_plane(tag_t curve, const double origin[3], const double normal[3], double tol,
                std::vector<double> *out)
{
    const double f = session().scale[0];
    std::vector<int32_t> c{kernel_curve_of(curve, f)};
    double t[2];
    if (!c[0] || VK_CURVE_ask_interval(c[0], t) != 0) {
        VK_ERROR_clear_last();
        drop_kernel_curves(c);
        return QF_ERR_BAD_CURVE;
    }
    // Signed distance at parameter s. It also leaves the evaluated point in p, in part units. The
    // value compares with tol as a length only while normal has unit length.
    auto at = [&](double s, double p[3]) {
        VK_CURVE_eval(c[0], s, 0, p);
        double d = 0;
        for (int k = 0; k < 3; k++) {
            p[k] /= f;
            d += (p[k] - origin[k]) * normal[k];
        }
        return d;
    };
    const int steps = 256;
    double p0[3], p1[3];
    double s0 = t[0], d0 = at(s0, p0);
    for (int i = 1; i <= steps; i++) {
        const double s1 = t[0] + (t[1] - t[0]) * i / steps;
        const double d1 = at(s1, p1);
        // Only the step's start is tested, since its end is the next start. Distances 0.5, 0, -0.5
        // with tol 0.01 give one point: the first step skips because d1 is within tol, and the
        // second adds p0.
        if (std::fabs(d0) <= tol) {
            add_point(out, p0, tol);
        } else if ((d0 < 0) != (d1 < 0) && std::fabs(d1) > tol) {
            double lo = s0, hi = s1, dlo = d0, p[3];
            for (int k = 0; k < 100; k++) {
                const double mid = 0.5 * (lo + hi), dm = at(mid, p);
                // The width is judged against the size of the parameter. A root at parameter 0
                // never meets that test, so the cap of 100 halvings ends the loop.
                if (dm == 0 || hi - lo <= 1e-15 * (std::fabs(lo) + std::fabs(hi))) break;
                if ((dm < 0) == (dlo < 0)) {
                    lo = mid;
                    dlo = dm;
                } else {
                    hi = mid;
                }
            }
            at(0.5 * (lo + hi), p);
            add_point(out, p, tol);
        }
        s0 = s1;
        d0 = d1;
        std::memcpy(p0, p1, sizeof p0);
    }
    // The far end was never the start of a step, so a curve that stops on the plane gets its point
    // here.
    if (std::fabs(d0) <= tol) add_point(out, p0, tol);
    VK_ERROR_clear_last();
    drop_kernel_curves(c);
    return QF_OK;
}

} // namespace

extern "C" {

int QF_MODL_intersect_objects(tag_t object1, tag_t object2, double tolerance, int *n_points,
                              double **points)
{
    CAD_NEED_SESSION();
    // The negated test refuses NaN as well as a negative tolerance; zero passes.
    if (!n_points || !points || !(tolerance >= 0)) return QF_ERR_BAD_ARGUMENT;
    *n_points = 0;
    *points = nullptr;
    return guard([&] {
        Object *a = find_object(object1), *b = find_object(object2);
        if (!a || !b) return QF_ERR_BAD_TAG;
        pxsesf_();
        std::vector<double> out;
        int rc = QF_OK;
        if (is_curve(a) && is_curve(b)) {
            rc = curve_curve(object1, object2, tolerance, &out);
        } else if (is_curve(a) != is_curve(b) &&
                   (a->type == QF_datum_plane_type || b->type == QF_datum_plane_type)) {
            const tag_t curve = is_curve(a) ? object1 : object2;
            const tag_t plane = is_curve(a) ? object2 : object1;
            double origin[3], normal[3];
            rc = QF_MODL_ask_datum(plane, origin, normal, nullptr);
            if (rc == QF_OK) rc = curve_plane(curve, origin, normal, tolerance, &out);
        } else {
            return QF_ERR_WRONG_TYPE;
        }
        // Objects that do not meet are no error: the caller gets QF_OK, a count of 0 and a null
        // array.
        if (rc != QF_OK || out.empty()) return rc;
        double *copy = static_cast<double *>(std::malloc(out.size() * sizeof(double)));
        if (!copy) return QF_ERR_NO_MEMORY;
        std::memcpy(copy, out.data(), out.size() * sizeof(double));
        *points = copy;
        *n_points = static_cast<int>(out.size() / 3);
        return QF_OK;
    });
}

} // extern "C"
