// CAD curves made from kernel curves (pxtccu_): the kernel's circle, ellipse, line and B-curve,
// whole or trimmed, become an arc, a conic, a line or a spline of the work part, in its units.
#include <cmath>
#include <cstring>
#include <vector>

#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// Turns a kernel curve into a curve object by its class: a dispatcher reads the class, and one
// maker for each kind scales lengths by s and calls the matching create routine. Angles and spline
// parameters pass through unscaled. Arcs and conics first need a matrix object for their frame.
// Two entry points feed the dispatcher, one from a bare kernel tag and one from an edge object,
// whose range has to be found first.
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Matrix object of a kernel basis set (X the reference direction, Z the axis, Y = Z x X) and
// the set's location, scaled by s, in that frame.
int frame_of(const VK_AXIS2_sf_t &b, double s, tag_t *mx, double centre[3])
{
    double x[3], z[3], y[3];
    // A direction that cannot be made unit length ends the job before a matrix exists, so the
    // callers have nothing to delete.
    if (QF_VEC3_unitize(b.ref_direction, 1e-12, nullptr, x) ||
        QF_VEC3_unitize(b.axis, 1e-12, nullptr, z))
        return QF_ERR_BAD_CURVE;
    QF_VEC3_cross(z, x, y);
    double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    double at[3] = {b.location[0] * s, b.location[1] * s, b.location[2] * s};
    // With X = (0, 1, 0) and Y = (-1, 0, 0), a scaled location of (2, 0, 0) becomes the centre (0,
    // -2, 0).
    to_local(m, at, centre);
    return QF_CSYS_create_matrix(m, mx);
}

int make_arc(const VK_CIRCLE_sf_t &c, const double range[2], double s, tag_t *out)
{
    QF_CURVE_arc_t a{};
    if (int rc = frame_of(c.basis_set, s, &a.matrix_tag, a.arc_center)) return rc;
    a.radius = c.radius * s;
    a.start_angle = range[0];
    a.end_angle = range[1];
    int rc = QF_CURVE_create_arc(&a, out);
    // The matrix was made for this arc alone; without the arc it would stay behind as an object
    // nothing uses.
    if (rc) QF_OBJ_delete_object(a.matrix_tag);
    return rc;
}

int make_conic(const VK_ELLIPSE_sf_t &e, const double range[2], double s, tag_t *out)
{
    QF_CURVE_conic_t c{};
    if (int rc = frame_of(e.basis_set, s, &c.matrix_tag, c.center)) return rc;
    c.conic_type = QF_CONIC_ELLIPSE;
    c.k1 = e.R1 * s;
    c.k2 = e.R2 * s;
    c.start_param = range[0];
    c.end_param = range[1];
    int rc = QF_CURVE_create_conic(&c, out);
    if (rc) QF_OBJ_delete_object(c.matrix_tag);
    return rc;
}

int make_line(VK_tag_t curve, const double range[2], double s, tag_t *out)
{
    QF_CURVE_line_t l{};
    if (VK_CURVE_eval(curve, range[0], 0, l.start_point) ||
        VK_CURVE_eval(curve, range[1], 0, l.end_point))
        return QF_ERR_KERNEL;
    for (int k = 0; k < 3; ++k) {
        l.start_point[k] *= s;
        l.end_point[k] *= s;
    }
    return QF_CURVE_create_line(&l, out);
}

int make_spline(VK_tag_t curve, const double *range, double s, tag_t *out)
{
    VK_BCURVE_sf_t b{};
    if (VK_BCURVE_ask(curve, &b)) return QF_ERR_KERNEL;
    int rc = QF_OK;
    int dim = b.vertex_dim;
    // Takes only open 3D curves with three numbers to a vertex, or four when rational. This is
    // settled before any vertex is read with that stride.
    if (b.is_periodic || b.is_2d || dim != (b.is_rational ? 4 : 3)) rc = QF_ERR_BAD_CURVE;
    std::vector<double> knots, poles;
    if (rc == QF_OK) {
        // The kernel lists distinct knots with multiplicities, while the CAD spline takes each one
        // repeated: 0 and 1 with multiplicities 4 and 4 become 0, 0, 0, 0, 1, 1, 1, 1.
        for (int i = 0; i < b.n_knots; ++i)
            for (int k = 0; k < b.knot_mult[i]; ++k) knots.push_back(b.knot[i]);
        for (int i = 0; i < b.n_vertices; ++i) {
            const double *v = b.vertex + static_cast<size_t>(i) * dim;
            // CAD poles have a fourth number in either case, so a non-rational one gets weight 1.
            double w = b.is_rational ? v[3] : 1.0;
            poles.insert(poles.end(), {v[0] * s, v[1] * s, v[2] * s, w});
        }
        int order = b.degree + 1;
        // The row must hold poles plus order knots: 4 poles of degree 3 need 4 + 4 = 8. This also
        // keeps the knot indexes used below inside the row.
        if (static_cast<int>(knots.size()) != b.n_vertices + order) rc = QF_ERR_BAD_CURVE;
        if (rc == QF_OK) {
            QF_CURVE_spline_t sp{};
            sp.num_poles = b.n_vertices;
            sp.order = order;
            sp.is_rational = b.is_rational;
            sp.knots = knots.data();
            sp.poles = reinterpret_cast<double(*)[4]>(poles.data());
            // Without a range the spline covers its whole domain: for those 8 knots, from knots[3]
            // = 0 to knots[4] = 1.
            sp.start_param = range ? range[0] : knots[order - 1];
            sp.end_param = range ? range[1] : knots[b.n_vertices];
            rc = QF_CURVE_create_spline(&sp, out, nullptr, nullptr);
        }
    }
    // Reached after a refusal too, since the arrays filled by VK_BCURVE_ask are the caller's to
    // free.
    VK_MEMORY_free(b.vertex);
    VK_MEMORY_free(b.knot);
    VK_MEMORY_free(b.knot_mult);
    return rc;
}

// The CAD curve of a kernel curve over range (NULL: its own range).
int convert(VK_tag_t curve, const double *range, double s, tag_t *out)
{
    int32_t type = 0;
    if (VK_ENTITY_ask_class(curve, &type)) return QF_ERR_KERNEL;
    switch (type) {
        case VK_TYPE_CIRCLE: {
            VK_CIRCLE_sf_t c;
            if (VK_CIRCLE_ask(curve, &c)) return QF_ERR_KERNEL;
            double whole[2] = {0, kTwoPi};
            return make_arc(c, range ? range : whole, s, out);
        }
        case VK_TYPE_ELLIPSE: {
            VK_ELLIPSE_sf_t e;
            if (VK_ELLIPSE_ask(curve, &e)) return QF_ERR_KERNEL;
            double whole[2] = {0, kTwoPi};
            return make_conic(e, range ? range : whole, s, out);
        }
        // Without a range there are no parameters at which to take a line's two ends.
        case VK_TYPE_LINE: return range ? make_line(curve, range, s, out) : QF_ERR_BAD_CURVE;
        case VK_TYPE_BCURVE: return make_spline(curve, range, s, out);
        case VK_TYPE_TRCURVE: {
            VK_tag_t basis = 0;
            double interval[2];
            if (range) return QF_ERR_BAD_CURVE; // a trimmed curve's basis is never trimmed again
            if (VK_TRCURVE_ask(curve, &basis, interval)) return QF_ERR_KERNEL;
            // The trim interval becomes the range, so the recursion goes one level deep: a basis
            // that is itself trimmed meets the check above and is refused.
            return convert(basis, interval, s, out);
        }
        default: return QF_ERR_BAD_CURVE;
    }
}

} // namespace

extern "C" void pxtccu_(const int32_t *curve, const double *, const int *, tag_t *object,
                        int *status)
{
    if (object) *object = 0;
    if (!status) return;
    if (!curve || !object) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    if (!session().initialized) {
        *status = QF_ERR_NOT_INITIALIZED;
        return;
    }
    if (!work_part()) {
        *status = QF_ERR_NO_WORK_PART;
        return;
    }
    *status = guard([&] { return convert(*curve, nullptr, pxsfac_()[1], object); });
}

extern "C" int QF_MODL_create_curve_from_edge(tag_t edge, tag_t *curve)
{
    CAD_NEED_SESSION();
    if (!curve) return QF_ERR_BAD_ARGUMENT;
    *curve = 0;
    Object *e = find_object(edge, QF_solid_type);
    if (!e || e->subtype != 3 || !e->bpart.kernel) return QF_ERR_WRONG_TYPE;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        VK_tag_t geometry = 0;
        if (VK_EDGE_ask_curve(e->bpart.kernel, &geometry) || !geometry) return QF_ERR_KERNEL;
        int32_t type = 0;
        if (VK_ENTITY_ask_class(geometry, &type)) return QF_ERR_KERNEL;
        // A trimmed curve brings its own interval, and convert refuses one that arrives with a
        // range.
        if (type == VK_TYPE_TRCURVE) return convert(geometry, nullptr, pxsfac_()[1], curve);
        // The edge's own part of its curve: a line's curve runs on without end.
        double interval[2];
        int32_t on = 0;
        // The range counts only if it belongs to the same curve; parameters of another curve would
        // cut this one in the wrong place. Otherwise the curve's whole interval is used.
        if (VKX_edge_ask_range(e->bpart.kernel, &on, interval) != 0 || on != geometry) {
            VK_ERROR_clear_last();
            if (VK_CURVE_ask_interval(geometry, interval)) return QF_ERR_KERNEL;
        }
        return convert(geometry, interval, pxsfac_()[1], curve);
    });
}
