// Swept bodies of CAD curves: the legacy extrude (qf5340_) and revolve (qf5330_) of a profile
// curve or group of curves, and the ruled body between two sections (QF_MODL_create_ruled).
// The curves are handed to the kernel as kernel curves of their own geometry, deleted after.
#include <cmath>
#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kernel_bridge.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "model.h"

using namespace cad;

namespace {

// Kernel copy of the bounded curve (line, arc or spline) in kernel units; 0 when it has none.
int32_t kernel_curve(tag_t curve, double f)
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
    } else if (o->type == QF_spline_type) {
        const Spline &s = o->spline;
        const int n = static_cast<int>(s.poles.size() / 4);
        std::vector<double> knots, poles;
        std::vector<int> mult;
        for (double k : s.knots) {
            if (!knots.empty() && k == knots.back())
                mult.back()++;
            else {
                knots.push_back(k);
                mult.push_back(1);
            }
        }
        for (int i = 0; i < n; i++) {
            const double *p = &s.poles[4 * static_cast<size_t>(i)];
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
        VK_ENTITY_delete(1, &basis);
        return 0;
    }
    return out;
}

// Kernel curves of a profile: the curve itself, or the members of a group in order.
bool profile_curves(tag_t profile, double f, std::vector<int32_t> *out)
{
    Object *o = find_object(profile);
    if (!o) return false;
    std::vector<tag_t> members =
        o->type == QF_group_type ? o->members : std::vector<tag_t>{profile};
    for (tag_t m : members) {
        int32_t c = kernel_curve(m, f);
        if (!c) return false;
        out->push_back(c);
    }
    return !out->empty();
}

void drop_curves(std::vector<int32_t> &curves)
{
    for (int32_t &c : curves) {
        int32_t basis = 0;
        double interval[2];
        if (!c || !VK_ENTITY_is(c)) continue;
        if (VK_TRCURVE_ask(c, &basis, interval) != 0) {
            VK_ERROR_clear_last();
            basis = 0;
        }
        VK_ENTITY_delete(1, &c);
        if (basis && VK_ENTITY_is(basis) && VK_ENTITY_delete(1, &basis) != 0) VK_ERROR_clear_last();
    }
    curves.clear();
}

// The new kernel body (made by make over the profile's kernel curves) as a body object of the
// work part; *out 0 when anything fails.
template <typename Make> int swept(const std::vector<tag_t> &profiles, tag_t *out, Make make)
{
    *out = 0;
    pxsesf_();
    const double f = session().scale[0];
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    std::vector<std::vector<int32_t>> curves(profiles.size());
    int rc = QF_OK;
    for (size_t i = 0; i < profiles.size() && rc == QF_OK; i++)
        if (!profile_curves(profiles[i], f, &curves[i])) rc = QF_ERR_BAD_CURVE;
    int32_t body = 0;
    if (rc == QF_OK && make(curves, f, &body) != 0) {
        VK_ERROR_clear_last();
        rc = QF_ERR_KERNEL;
    }
    for (std::vector<int32_t> &c : curves) drop_curves(c);
    if (rc != QF_OK) return rc;
    rc = QF_KV_create_obj_from_kv_tag(body, out);
    if (rc != QF_OK) kernel_body_delete(body);
    return rc;
}

} // namespace

extern "C" {

void qf5340_(const tag_t *profile, const double limits[2], const double direction[3], tag_t *out)
{
    if (!out) return;
    *out = 0;
    if (!session().initialized || !profile || !limits || !direction) return;
    guard([&] {
        return swept({*profile}, out,
                     [&](std::vector<std::vector<int32_t>> &c, double f, int32_t *body) {
                         return VKX_extrude_curves((int)c[0].size(), c[0].data(), direction,
                                                   limits[0] * f, limits[1] * f, body);
                     });
    });
}

void qf5330_(const tag_t *profile, const double limits[2], const double point[3],
             const double direction[3], tag_t *out)
{
    if (!out) return;
    *out = 0;
    if (!session().initialized || !profile || !limits || !point || !direction) return;
    guard([&] {
        return swept({*profile}, out,
                     [&](std::vector<std::vector<int32_t>> &c, double f, int32_t *body) {
                         const double at[3] = {point[0] * f, point[1] * f, point[2] * f};
                         return VKX_revolve_curves((int)c[0].size(), c[0].data(), at, direction,
                                                   limits[0], limits[1], body);
                     });
    });
}

int QF_MODL_init_string_list(QF_STRING_p_t strings)
{
    if (!strings) return QF_ERR_BAD_ARGUMENT;
    *strings = QF_STRING_t{0, nullptr, nullptr, nullptr};
    return QF_OK;
}

int QF_MODL_create_ruled(QF_STRING_p_t sections, QF_STRING_p_t spine, int *alignment,
                         double *values, int *a, int *b, int c, const double tolerances[3],
                         tag_t *body)
{
    CAD_NEED_SESSION();
    (void)spine, (void)values, (void)a, (void)b, (void)c, (void)tolerances;
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    // Two sections of one curve each, joined parameter to parameter (alignment 1) or by arc
    // length (2); a section whose direction is -1 runs the other way.
    if (!sections || sections->num != 2 || !sections->string || !sections->dir || !sections->id ||
        sections->string[0] != 1 || sections->string[1] != 1 || !alignment ||
        (*alignment != 1 && *alignment != 2))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        return swept({sections->id[0], sections->id[1]}, body,
                     [&](std::vector<std::vector<int32_t>> &cv, double, int32_t *out) -> int {
                         int32_t ends[2] = {cv[0][0], cv[1][0]};
                         for (int i = 0; i < 2; i++)
                             if (sections->dir[i] < 0) {
                                 int32_t r = 0;
                                 if (VK_CURVE_make_curve_reversed(ends[i], &r) != 0)
                                     return VK_ERR_BAD_ARG;
                                 cv[i].push_back(r);
                                 ends[i] = r;
                             }
                         return VKX_ruled_sheet(ends[0], ends[1], out);
                     });
    });
}

int QF_MODL_delete_body_parms(QF_list_p_t bodies)
{
    CAD_NEED_SESSION();
    // Bodies of this layer keep no feature parameters: there is nothing to remove.
    return bodies ? QF_OK : QF_ERR_BAD_ARGUMENT;
}

} // extern "C"
