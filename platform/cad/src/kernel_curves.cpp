// Kernel curves of CAD curves: lines, arcs and splines handed to the kernel as bounded kernel
// curves of their own geometry (kernel units), for the sweeps, trims and intersections of this
// layer, and their deletion after.
#include <cmath>
#include <utility>
#include <vector>

#include "kernel_bridge.h"
#include "kvkernel/vk.h"
#include "model.h"

namespace cad {

// Builds a basis curve from the object's stored geometry, trims it to the object's own interval
// and returns the trimmed curve. Only lengths are multiplied by f; angles and spline parameters
// are not. Callers collect the returned tags in a vector for the second routine, which finds each
// basis again through its trimmed curve, so the basis tag need not be kept.
int32_t kernel_curve_of(tag_t curve, double f)
{
    Object *o = find_object(curve);
    if (!o) return 0;
    int32_t basis = 0, out = 0;
    double interval[2] = {0, 0};
    if (o->type == QF_line_type) {
        const double d[3] = {o->q[0] - o->p[0], o->q[1] - o->p[1], o->q[2] - o->p[2]};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double at[3] = {o->p[0] * f, o->p[1] * f, o->p[2] * f};
        if (!(len > 0) || VK_LINE_create(at, d, &basis) != 0) return 0;
        // The interval is the scaled length: ends (0, 0, 0) and (3, 4, 0) with f = 0.001 give 0 to
        // 0.005.
        interval[1] = len * f;
    } else if (o->type == QF_circle_type) {
        Object *m = find_object(o->matrix, QF_matrix_type);
        if (!m) return 0;
        VK_CIRCLE_sf_t c{};
        QF_MTX3_vec_multiply(o->arc.center, m->m, c.basis_set.location);
        for (int k = 0; k < 3; k++) {
            c.basis_set.location[k] *= f;
            c.basis_set.ref_direction[k] = m->m[k];
            c.basis_set.axis[k] = m->m[6 + k];
        }
        c.radius = o->arc.radius * f;
        if (VK_CIRCLE_create(&c, &basis) != 0) return 0;
        interval[0] = o->arc.start;
        interval[1] = o->arc.end;
    } else if (o->type == QF_conic_type && o->conic.kind == QF_CONIC_ELLIPSE) {
        // The ellipse's own axes: the frame's X and Y turned by the rotation about its Z.
        Object *m = find_object(o->matrix, QF_matrix_type);
        if (!m) return 0;
        VK_ELLIPSE_sf_t e{};
        QF_MTX3_vec_multiply(o->conic.center, m->m, e.basis_set.location);
        const double cs = std::cos(o->conic.rotation), sn = std::sin(o->conic.rotation);
        for (int k = 0; k < 3; k++) {
            e.basis_set.location[k] *= f;
            e.basis_set.ref_direction[k] = cs * m->m[k] + sn * m->m[3 + k];
            e.basis_set.axis[k] = m->m[6 + k];
        }
        e.R1 = o->conic.k1 * f;
        e.R2 = o->conic.k2 * f;
        interval[0] = o->conic.start;
        interval[1] = o->conic.end;
        if (e.R1 < e.R2) {
            // The kernel's first axis is the major one: the Y axis, a quarter turn on.
            std::swap(e.R1, e.R2);
            for (int k = 0; k < 3; k++)
                e.basis_set.ref_direction[k] = -sn * m->m[k] + cs * m->m[3 + k];
            // Angles now count from the old Y axis. With k1 = 1, k2 = 2 and no rotation, the point
            // at pi/2 lies 2 along Y, which is angle 0 on the new first axis.
            interval[0] -= M_PI / 2;
            interval[1] -= M_PI / 2;
        }
        if (VK_ELLIPSE_create(&e, &basis) != 0) return 0;
    } else if (o->type == QF_spline_type) {
        const Spline &s = o->spline;
        const int n = static_cast<int>(s.poles.size() / 4);
        std::vector<double> knots, poles;
        std::vector<int> mult;
        for (double k : s.knots) {
            // Only neighbours that are exactly equal are folded: 0, 0, 0, 0, 1, 1, 1, 1 becomes 0
            // and 1 with multiplicities 4 and 4.
            if (!knots.empty() && k == knots.back())
                mult.back()++;
            else {
                knots.push_back(k);
                mult.push_back(1);
            }
        }
        for (int i = 0; i < n; i++) {
            const double *p = &s.poles[4 * static_cast<size_t>(i)];
            // A non-rational vertex has no place for the fourth number, so it is divided out here;
            // a rational pole keeps it as stored.
            for (int k = 0; k < 3; k++) poles.push_back(p[k] * f / (s.rational ? 1.0 : p[3]));
            if (s.rational) poles.push_back(p[3]);
        }
        VK_BCURVE_sf_t b{};
        b.degree = s.order - 1;
        b.n_vertices = n;
        b.vertex_dim = s.rational ? 4 : 3;
        b.is_rational = s.rational ? 1 : 0;
        b.vertex = poles.data();
        b.n_knots = static_cast<int>(knots.size());
        b.knot = knots.data();
        b.knot_mult = mult.data();
        if (VK_BCURVE_create(&b, &basis) != 0) return 0;
        interval[0] = s.start;
        interval[1] = s.end;
    } else {
        return 0;
    }
    if (VK_TRCURVE_create(basis, interval[0], interval[1], &out) != 0) {
        VK_ERROR_clear_last();
        // With no trimmed curve to lead to it, drop_kernel_curves could never find this basis, so
        // it is deleted here.
        VK_ENTITY_delete(1, &basis);
        return 0;
    }
    return out;
}

void drop_kernel_curves(std::vector<int32_t> &curves)
{
    for (int32_t &c : curves) {
        int32_t basis = 0;
        double interval[2];
        // Zeros stand for objects that got no kernel copy; callers pass them in unfiltered.
        if (!c || !VK_ENTITY_is(c)) continue;
        // The basis must be asked for while the trimmed curve still exists.
        if (VK_TRCURVE_ask(c, &basis, interval) != 0) {
            VK_ERROR_clear_last();
            basis = 0;
        }
        VK_ENTITY_delete(1, &c);
        if (basis && VK_ENTITY_is(basis) && VK_ENTITY_delete(1, &basis) != 0) VK_ERROR_clear_last();
    }
    // Emptying the vector keeps the dead tags from being used again.
    curves.clear();
}

} // namespace cad
