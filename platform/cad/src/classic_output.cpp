// Classic by-reference output routines of the kernel's geometry: points, analytic curves and
// surfaces, trimmed curves, edge curves and ranges, face boxes, swept and spun definitions, and
// the B-spline output of curves, edges, SP-curves, B-surfaces and faces into kernel lists.
#include "cadapi/classic.h"
#include "classic_frame.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"

using cad::put;
using cad::quietly;

namespace {

void copy3(double out[3], const double in[3])
{
    for (int k = 0; k < 3; k++) out[k] = in[k];
}

// A new list of the kind holding the values (integers, or reals when reals is given).
int new_list(int kind, int n, const int32_t *ints, const double *reals, int32_t *list)
{
    *list = 0;
    // The kind and the array given must agree, because the put below is chosen by whether reals is
    // null and not by kind. A count of 0 still creates the list and skips the put, so both arrays
    // may then be null, as for the integer list of ougesu_.
    int rc = VKX_list_create(kind, list);
    if (rc == 0 && n > 0)
        rc = reals ? VKX_list_put_reals(*list, 0, n, reals) : VKX_list_put_ints(*list, 0, n, ints);
    // A list that could not be filled is deleted and its handle zeroed, so the caller gets either
    // a complete list or 0 and has nothing to clean up after a failure here.
    if (rc != 0 && *list) {
        VKX_list_delete(*list);
        *list = 0;
    }
    return rc;
}

// Distinct knots with multiplicities as one flat vector; for a periodic spline one period of it:
// the knots before the last, each as often as its multiplicity, then the last once.
std::vector<double> flat_knots(int n, const double *knot, const int *mult, bool periodic)
{
    std::vector<double> flat;
    for (int i = 0; i < n; i++) {
        // Distinct knots 0, 1, 2 with multiplicities 2, 1, 2 give 0 0 1 2 when periodic, the last
        // knot being cut to one copy, and 0 0 1 2 2 otherwise.
        int m = periodic && i == n - 1 ? 1 : mult[i];
        for (int j = 0; j < m; j++) flat.push_back(knot[i]);
    }
    return flat;
}

// Cartesian poles from homogeneous vertices of dim values (the weight last when rational).
std::vector<double> cartesian(const double *vertex, int count, int dim, bool rational)
{
    // Works on a copy of the vertices, so the kernel's array stays as it was until curve_lists
    // frees it.
    std::vector<double> out(vertex, vertex + (size_t)count * dim);
    if (!rational) return out;
    for (int i = 0; i < count; i++) {
        double *p = &out[(size_t)i * dim];
        double w = p[dim - 1];
        // The division stops short of the weight, which stays in the last place, so dim is the
        // same before and after: (2, 4, 6, 2) becomes (1, 2, 3, 2). A vertex of weight 0 is passed
        // on undivided.
        for (int k = 0; k < dim - 1; k++) p[k] = w != 0 ? p[k] / w : p[k];
    }
    return out;
}

// The seven outputs of a B-curve's data: poles, dimension, order, count, knots, properties.
struct CurveLists {
    // CurveLists is filled by position from the callers' parameters, the three list handles first
    // and then the four numbers. Several neighbours share a type, so a changed member order would
    // still compile while sending values to the wrong output.
    int32_t *poles, *knots, *props;
    int *dim, *order, *count, *n_props;
};

// Callers run this before any kernel call, because curve_lists writes nothing when its first
// enquiry fails and the outputs must then read as zero.
void clear(const CurveLists &o)
{
    *o.poles = *o.knots = *o.props = 0;
    *o.dim = *o.order = *o.count = *o.n_props = 0;
}

// Fills the outputs from a B-curve that stays owned by the caller. It does not zero them first, so
// the caller must have done so, by clear or by hand as ouspcu_ does.
int curve_lists(int32_t bcurve, const CurveLists &o)
{
    VK_BCURVE_sf_t d = {};
    int rc = VK_BCURVE_ask(bcurve, &d);
    if (rc) return rc;
    const bool periodic = d.is_periodic != 0;
    std::vector<double> poles = cartesian(d.vertex, d.n_vertices, d.vertex_dim, d.is_rational);
    // For a periodic curve this is a single period of knots, shorter than the count plus order
    // that an open spline has. The periodic property in the props list is what tells a reader
    // which of the two it holds.
    std::vector<double> knots = flat_knots(d.n_knots, d.knot, d.knot_mult, periodic);
    // The value is set whether or not the curve is periodic. It reaches the caller only through
    // the length n_props, which is 0 for a curve that is not periodic and so produces an empty
    // list.
    int32_t prop = CLASSIC_BOUND_PERIODIC;
    *o.dim = d.vertex_dim;
    *o.order = d.degree + 1;
    *o.count = d.n_vertices;
    *o.n_props = periodic ? 1 : 0;
    // Each list is attempted only while rc is still 0, so the first failure is the one returned
    // and the lists after it stay 0.
    rc = new_list(VK_LIST_REAL, (int)poles.size(), nullptr, poles.data(), o.poles);
    if (rc == 0) rc = new_list(VK_LIST_REAL, (int)knots.size(), nullptr, knots.data(), o.knots);
    if (rc == 0) rc = new_list(VK_LIST_INT, *o.n_props, &prop, nullptr, o.props);
    // Reached whether or not the lists were made, since no step after the enquiry returns early.
    // The poles and knots were copied into vectors above, so nothing still refers to these arrays.
    VK_MEMORY_free(d.vertex);
    VK_MEMORY_free(d.knot);
    VK_MEMORY_free(d.knot_mult);
    return rc;
}

// The B-curve of a curve over an interval within tolerance, in lists; the B-curve made for
// the output is deleted again.
int bspline_of(int32_t curve, const double *interval, double tolerance, const CurveLists &o)
{
    int32_t cls = 0, bcurve = 0;
    int rc = VK_ENTITY_ask_class(curve, &cls);
    if (rc) return rc;
    if (cls == VK_TYPE_BCURVE && !interval) return curve_lists(curve, o);
    if ((rc = VK_CURVE_make_bcurve(curve, interval, tolerance, &bcurve)) != 0) return rc;
    rc = curve_lists(bcurve, o);
    // The lists hold their own values by now, so the temporary curve can go. The result of the
    // delete is not looked at, which keeps rc as the outcome of curve_lists.
    VK_ENTITY_delete(1, &bcurve);
    return rc;
}

// A bounded parameter interval of the curve (the basis's range for a trimmed curve).
int curve_interval(int32_t curve, double range[2], int *kind)
{
    VK_PARAM_sf_t p = {};
    int rc = VK_CURVE_ask_param(curve, &p);
    if (rc) return rc;
    range[0] = p.interval[0];
    range[1] = p.interval[1];
    // Infinite ends and ends of magnitude 1e99 or more both count as unbounded, and one such end
    // is enough. This is decided before periodicity, so a periodic curve is reported as periodic
    // only when both its ends are finite and below that limit.
    bool unbounded = !isfinite(range[0]) || !isfinite(range[1]) || fabs(range[0]) >= 1e99 ||
                     fabs(range[1]) >= 1e99;
    *kind = unbounded                      ? CLASSIC_BOUND_UNBOUNDED
            : p.bound == VK_PARAM_PERIODIC ? CLASSIC_BOUND_PERIODIC
                                           : CLASSIC_BOUND_BOUNDED;
    return 0;
}

} // namespace

extern "C" {

void outpoi_(const int32_t *point, double xyz[3], int *ifail)
{
    if (!point || !xyz) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] { return VK_POINT_ask(*point, xyz); }));
}

// Which outputs carry meaning depends on type: a line fills point and dir1, a circle adds dir2 and
// r1, and an ellipse also r2. The rest stay 0. The type is stored before the class is examined, so
// a curve of another class fails with its class still reported.
void outcur_(const int32_t *curve, int *type, double point[3], double dir1[3], double dir2[3],
             double *r1, double *r2, int *ifail)
{
    if (!curve || !type || !point || !dir1 || !dir2 || !r1 || !r2)
        return put(ifail, VK_ERR_BAD_ARG);
    *type = 0;
    *r1 = *r2 = 0;
    for (int k = 0; k < 3; k++) point[k] = dir1[k] = dir2[k] = 0;
    put(ifail, quietly([&] {
            int32_t cls = 0;
            int rc = VK_ENTITY_ask_class(*curve, &cls);
            if (rc) return rc;
            *type = cls;
            if (cls == VK_TYPE_LINE) return VK_LINE_ask(*curve, point, dir1);
            if (cls == VK_TYPE_CIRCLE) {
                VK_CIRCLE_sf_t c = {};
                if ((rc = VK_CIRCLE_ask(*curve, &c)) != 0) return rc;
                // For a circle dir1 is the axis, normal to its plane, and dir2 the reference
                // direction in the plane. The ellipse below differs: both of its directions lie in
                // the plane.
                copy3(point, c.basis_set.location);
                copy3(dir1, c.basis_set.axis);
                copy3(dir2, c.basis_set.ref_direction);
                *r1 = c.radius;
                return 0;
            }
            if (cls == VK_TYPE_ELLIPSE) {
                VK_ELLIPSE_sf_t e = {};
                if ((rc = VK_ELLIPSE_ask(*curve, &e)) != 0) return rc;
                const double *a = e.basis_set.axis, *x = e.basis_set.ref_direction;
                copy3(point, e.basis_set.location);
                copy3(dir1, x);
                // The second in-plane direction is the cross product of axis and reference
                // direction: axis (0, 0, 1) with reference (1, 0, 0) gives (0, 1, 0). The axis
                // itself is not output, but the caller can recover it as dir1 cross dir2.
                double y[3] = {a[1] * x[2] - a[2] * x[1], a[2] * x[0] - a[0] * x[2],
                               a[0] * x[1] - a[1] * x[0]};
                copy3(dir2, y);
                *r1 = e.R1;
                *r2 = e.R2;
                return 0;
            }
            // The cast keeps every return of the lambda an int, which its deduced return type
            // requires.
            return (int)VK_ERR_BAD_TAG;
        }));
}

void ougeef_(const int32_t *edge, int32_t *curve, double range[2], int *ifail)
{
    if (!edge || !curve || !range) return put(ifail, VK_ERR_BAD_ARG);
    *curve = 0;
    // Unlike the curve, range is not preset, so its contents mean nothing to the caller when ifail
    // reports a failure.
    put(ifail, quietly([&] { return VKX_edge_ask_range(*edge, curve, range); }));
}

void outsur_(const int32_t *surface, int *type, double point[3], double dir[3], double *v1,
             double *v2, int *sense, int *ifail)
{
    if (!surface || !type || !point || !dir || !v1 || !v2 || !sense)
        return put(ifail, VK_ERR_BAD_ARG);
    *type = 0;
    *v1 = *v2 = 0;
    *sense = 1;
    // The type is stored only once the geometry has been read, so a failed call leaves it 0,
    // unlike outcur_. A plane leaves v1 and v2 at 0, a cylinder or sphere sets v1 alone, and a
    // cone or torus sets both.
    put(ifail, quietly([&] {
            int32_t cls = 0;
            int rc = VK_ENTITY_ask_class(*surface, &cls);
            if (rc) return rc;
            VK_AXIS2_sf_t b = {};
            switch (cls) {
                case VK_TYPE_PLANE: rc = VK_PLANE_ask(*surface, &b); break;
                case VK_TYPE_CYL: rc = VK_CYL_ask(*surface, &b, v1); break;
                case VK_TYPE_CONE: rc = VK_CONE_ask(*surface, &b, v1, v2); break;
                case VK_TYPE_SPHERE: rc = VK_SPHERE_ask(*surface, &b, v1); break;
                case VK_TYPE_TORUS: rc = VK_TORUS_ask(*surface, &b, v1, v2); break;
                default: return (int)VK_ERR_BAD_TAG;
            }
            if (rc) return rc;
            *type = cls;
            copy3(point, b.location);
            copy3(dir, b.axis);
            return 0;
        }));
}

void enpops_(const int32_t *surface, const double *u, const double *v, double point[3], int *ifail)
{
    if (!surface || !u || !v || !point) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] { return VK_SURF_eval(*surface, *u, *v, 0, 0, point); }));
}

void enpben_(const int32_t *face, double u[2], double v[2], int *ifail)
{
    if (!face || !u || !v) return put(ifail, VK_ERR_BAD_ARG);
    put(ifail, quietly([&] {
            double box[4] = {0, 0, 0, 0};
            int32_t surf = 0, cls = 0;
            // All three enquiries must succeed before u or v is written, so a failure leaves the
            // caller's ranges untouched.
            int rc = VKX_face_uv_box(*face, box);
            if (rc == 0) rc = VK_FACE_ask_surf(*face, &surf);
            if (rc == 0) rc = VK_ENTITY_ask_class(surf, &cls);
            if (rc) return rc;
            // The kernel runs a spun surface's angle along u; this interface gives the
            // generatrix parameter first.
            bool swap = cls == VK_TYPE_SPUN;
            // The box holds the kernel's u pair and then its v pair. With a box of 0, 6, 1, 5 a
            // spun surface gives u = 1 to 5 and v = 0 to 6, while other classes give u = 0 to 6
            // and v = 1 to 5.
            u[0] = box[swap ? 2 : 0];
            u[1] = box[swap ? 3 : 1];
            v[0] = box[swap ? 0 : 2];
            v[1] = box[swap ? 1 : 3];
            return 0;
        }));
}

void ougesu_(const int32_t *surface, int *type, int32_t *reals, int32_t *tags, int32_t *ints,
             int *sense, int *has_reals, int *has_tags, int *has_ints, int *n_reals, int *n_tags,
             int *n_ints, int *n_bound, int *ifail)
{
    if (!surface || !type || !reals || !tags || !ints || !sense || !has_reals || !has_tags ||
        !has_ints || !n_reals || !n_tags || !n_ints || !n_bound)
        return put(ifail, VK_ERR_BAD_ARG);
    *type = *reals = *tags = *ints = 0;
    *sense = 1;
    *has_reals = *has_tags = *has_ints = *n_reals = *n_tags = *n_ints = *n_bound = 0;
    put(ifail, quietly([&] {
            int32_t cls = 0, profile = 0;
            int rc = VK_ENTITY_ask_class(*surface, &cls);
            if (rc) return rc;
            // Zeroed so that any place the kernel call does not write goes out as 0, since all nv
            // values are put in the list.
            double values[12] = {0};
            int nv = 0;
            if (cls == VK_TYPE_SWEPT) {
                rc = VK_SWEPT_ask(*surface, &profile, values);
                nv = 3;
                *type = CLASSIC_SURFACE_SWEPT;
            } else if (cls == VK_TYPE_SPUN) {
                rc = VK_SPUN_ask(*surface, &profile, values, values + 3);
                nv = 12;
                *type = VK_TYPE_SPUN;
            } else {
                return (int)VK_ERR_BAD_TAG;
            }
            if (rc) return rc;
            double range[2];
            int kind = 0;
            // The profile's own interval decides n_bound: 0 when it is bounded, 1 when it is
            // periodic or unbounded. The range values themselves are not passed on.
            if ((rc = curve_interval(profile, range, &kind)) != 0) return rc;
            *n_bound = kind == CLASSIC_BOUND_BOUNDED ? 0 : 1;
            if ((rc = new_list(VK_LIST_REAL, nv, nullptr, values, reals)) != 0) return rc;
            if ((rc = new_list(VK_LIST_TAG, 1, &profile, nullptr, tags)) != 0) return rc;
            // The integer list is empty but still created, so has_ints is 1 while n_ints stays 0.
            // The three flags are set only after all three lists exist.
            if ((rc = new_list(VK_LIST_INT, 0, nullptr, nullptr, ints)) != 0) return rc;
            *has_reals = *has_tags = *has_ints = 1;
            *n_reals = nv;
            *n_tags = 1;
            return 0;
        }));
}

void oubsed_(const int32_t *edge, const double *tolerance, const int *option, const int *code,
             int32_t *poles, int *dim, int *order, int *count, int32_t *knots, int32_t *props,
             int *n_props, int *ifail)
{
    (void)option;
    (void)code;
    if (!edge || !tolerance || !poles || !dim || !order || !count || !knots || !props || !n_props)
        return put(ifail, VK_ERR_BAD_ARG);
    CurveLists o{poles, knots, props, dim, order, count, n_props};
    clear(o);
    put(ifail, quietly([&] {
            int32_t curve = 0;
            double range[2];
            int rc = VKX_edge_ask_range(*edge, &curve, range);
            // The curve is converted over the edge's range alone, so the poles describe the edge
            // and not the whole underlying curve.
            if (rc == 0) rc = bspline_of(curve, range, *tolerance, o);
            return rc;
        }));
}

void oubscu_(const int32_t *curve, const double *tolerance, const int *option, const int *code,
             int32_t *poles, int *dim, int *order, int *count, int32_t *knots, int32_t *props,
             int *n_props, int *ifail)
{
    (void)option;
    (void)code;
    if (!curve || !tolerance || !poles || !dim || !order || !count || !knots || !props || !n_props)
        return put(ifail, VK_ERR_BAD_ARG);
    CurveLists o{poles, knots, props, dim, order, count, n_props};
    clear(o);
    put(ifail, quietly([&] {
            double range[2];
            int kind = 0;
            int rc = curve_interval(*curve, range, &kind);
            // An unbounded curve has no finite interval to convert and is refused as a bad
            // argument. A periodic one passes and is converted over the interval the kernel gives
            // for it.
            if (rc == 0 && kind == CLASSIC_BOUND_UNBOUNDED) rc = VK_ERR_BAD_ARG;
            if (rc == 0) rc = bspline_of(*curve, range, *tolerance, o);
            return rc;
        }));
}

void ouspcu_(const int32_t *spcurve, int32_t *poles, int *dim, int *order, int *count,
             int32_t *knots, int *periodic, int *ifail)
{
    if (!spcurve || !poles || !dim || !order || !count || !knots || !periodic)
        return put(ifail, VK_ERR_BAD_ARG);
    *poles = *knots = 0;
    *dim = *order = *count = *periodic = 0;
    put(ifail, quietly([&] {
            int32_t surface = 0, c2 = 0, props = 0;
            int n_props = 0;
            int rc = VK_SPCURVE_ask(*spcurve, &surface, &c2);
            if (rc) return rc;
            // This interface returns periodicity as a flag instead of a list, so curve_lists
            // writes its property outputs to locals. The count gives the flag, and the local list
            // is deleted below, or skipped if it was not made.
            CurveLists o{poles, knots, &props, dim, order, count, &n_props};
            rc = curve_lists(c2, o);
            *periodic = n_props > 0;
            if (props) VKX_list_delete(props);
            // The curve obtained from the enquiry is released here on success and failure alike,
            // after its data has been copied into the lists.
            VK_ENTITY_delete(1, &c2);
            return rc;
        }));
}

} // extern "C"

namespace {

// The ten outputs of a B-surface's data.
struct SurfaceLists {
    // Filled by position like CurveLists, so the member order must match the initialisers in
    // oubsps_ and oubsfa_.
    int32_t *poles, *u_knots, *v_knots, *props;
    int *dim, *u_order, *v_order, *nu, *nv, *n_props;
};

int surface_lists(int32_t bsurf, const SurfaceLists &o)
{
    *o.poles = *o.u_knots = *o.v_knots = *o.props = 0;
    *o.dim = *o.u_order = *o.v_order = *o.nu = *o.nv = *o.n_props = 0;
    VK_BSURF_sf_t d = {};
    int rc = VK_BSURF_ask(bsurf, &d);
    if (rc) return rc;
    const int nu = d.n_u_vertices, nv = d.n_v_vertices, dim = d.vertex_dim;
    // The kernel runs v fastest; the output runs u fastest.
    std::vector<double> poles((size_t)nu * nv * dim);
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nv; j++) {
            // With nu = 3 and nv = 2, the vertex at i = 1, j = 0 is read from place 1 * 2 + 0 = 2
            // and written to place 0 * 3 + 1 = 1. Both places are then scaled by dim.
            const double *src = d.vertex + ((size_t)i * nv + j) * dim;
            double *dst = &poles[((size_t)j * nu + i) * dim];
            // The same rule as in cartesian: coordinates are divided by the weight, the weight
            // stays last, and a weight of 0 leaves the vertex undivided.
            double w = d.is_rational ? src[dim - 1] : 1.0;
            for (int k = 0; k < dim; k++)
                dst[k] = d.is_rational && k < dim - 1 && w != 0 ? src[k] / w : src[k];
        }
    std::vector<double> uk = flat_knots(d.n_u_knots, d.u_knot, d.u_knot_mult, d.is_u_periodic);
    std::vector<double> vk = flat_knots(d.n_v_knots, d.v_knot, d.v_knot_mult, d.is_v_periodic);
    // Filled from the front, so a surface periodic in v alone has its v property at index 0. Only
    // the first np entries are set, and only those are put in the list.
    int32_t prop[2];
    int np = 0;
    if (d.is_u_periodic) prop[np++] = CLASSIC_PROPERTY_PERIODIC_U;
    if (d.is_v_periodic) prop[np++] = CLASSIC_PROPERTY_PERIODIC_V;
    *o.dim = dim;
    *o.u_order = d.u_degree + 1;
    *o.v_order = d.v_degree + 1;
    *o.nu = nu;
    *o.nv = nv;
    *o.n_props = np;
    rc = new_list(VK_LIST_REAL, (int)poles.size(), nullptr, poles.data(), o.poles);
    if (rc == 0) rc = new_list(VK_LIST_REAL, (int)uk.size(), nullptr, uk.data(), o.u_knots);
    if (rc == 0) rc = new_list(VK_LIST_REAL, (int)vk.size(), nullptr, vk.data(), o.v_knots);
    if (rc == 0) rc = new_list(VK_LIST_INT, np, prop, nullptr, o.props);
    VK_MEMORY_free(d.vertex);
    VK_MEMORY_free(d.u_knot);
    VK_MEMORY_free(d.v_knot);
    VK_MEMORY_free(d.u_knot_mult);
    VK_MEMORY_free(d.v_knot_mult);
    return rc;
}

} // namespace

extern "C" {

void oubsps_(const int32_t *bsurf, int32_t *poles, int *dim, int *u_order, int *v_order, int *nu,
             int *nv, int32_t *u_knots, int32_t *v_knots, int32_t *props, int *n_props, int *sense,
             int *ifail)
{
    if (!bsurf || !poles || !dim || !u_order || !v_order || !nu || !nv || !u_knots || !v_knots ||
        !props || !n_props || !sense)
        return put(ifail, VK_ERR_BAD_ARG);
    *sense = 1;
    SurfaceLists o{poles, u_knots, v_knots, props, dim, u_order, v_order, nu, nv, n_props};
    // The surface is already a B-surface, so it is read directly and, unlike the converted one in
    // oubsfa_, not deleted.
    put(ifail, quietly([&] { return surface_lists(*bsurf, o); }));
}

void oubsfa_(const int32_t *face, const double *tolerance, const int *option, const int *code,
             int32_t *poles, int *dim, int *u_order, int *v_order, int *nu, int *nv,
             int32_t *u_knots, int32_t *v_knots, int32_t *props, int *n_props, int *ifail)
{
    (void)option;
    (void)code;
    if (!face || !tolerance || !poles || !dim || !u_order || !v_order || !nu || !nv || !u_knots ||
        !v_knots || !props || !n_props)
        return put(ifail, VK_ERR_BAD_ARG);
    // The list handles are zeroed here as well because surface_lists, which zeroes all ten
    // outputs, runs only if the conversion succeeds.
    SurfaceLists o{poles, u_knots, v_knots, props, dim, u_order, v_order, nu, nv, n_props};
    *poles = *u_knots = *v_knots = *props = 0;
    put(ifail, quietly([&] {
            int32_t bsurf = 0;
            int rc = VKX_face_bsurface(*face, *tolerance, &bsurf);
            if (rc) return rc;
            rc = surface_lists(bsurf, o);
            // The converted surface exists only to be read, so it is deleted even when making the
            // lists failed, and rc keeps the result of surface_lists.
            VK_ENTITY_delete(1, &bsurf);
            return rc;
        }));
}

void ouofsu_(const int32_t *surface, int32_t *basis, double *distance, int *sense, int *ifail)
{
    if (!surface || !basis || !distance || !sense) return put(ifail, VK_ERR_BAD_ARG);
    *basis = 0;
    *distance = 0;
    *sense = 1;
    put(ifail, quietly([&] { return VK_OFFSET_ask(*surface, basis, distance); }));
}

void oublss_(const int32_t *surface, int *sense, int *ifail)
{
    if (sense) *sense = 1;
    put(ifail, surface ? VK_ERR_BAD_TAG : VK_ERR_BAD_ARG);
}

} // extern "C"
