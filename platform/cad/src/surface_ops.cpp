// B-surfaces, face offsets, mirrored bodies and foreign surfaces of the modelling interface:
// the fix, smoothing and creation steps of B-surface data (the B-surface a one-face sheet over
// its whole parameter box), a face's parameter box and its point and normal, the sheet offset
// from a face, the mirror image of a body through a datum plane, and the foreign-surface call of
// the geometry-interface module, which this layer does not have.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kernel_bridge.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

bool finite_all(const double *v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// One direction's knots made non-decreasing where they run backwards by less than 1e-11 of
// their range; the largest correction in *worst. False for knots that run back by more.
bool fix_knots(double *k, int n, double *worst)
{
    // For knots from 0 to 10 the slack is 1e-10: after a 5, the knot 5 - 4e-11 is raised to 5,
    // while 5 - 1e-9 is refused. A zero range counts as 1, so the slack stays positive.
    const double span = std::fabs(k[n - 1] - k[0]), slack = 1e-11 * (span > 0 ? span : 1.0);
    for (int i = 1; i < n; ++i) {
        const double back = k[i - 1] - k[i];
        if (back <= 0) continue;
        if (back > slack) return false;
        *worst = std::fmax(*worst, back);
        // The next knot is compared with this raised value, so a run of small steps back is
        // measured from the highest knot so far.
        k[i] = k[i - 1];
    }
    // Knots that are all equal span no range and are refused.
    return k[n - 1] > k[0];
}

int give_states(const std::vector<QF_CURVE_state_t> &list, int *n, QF_CURVE_state_t **out)
{
    if (n) *n = 0;
    if (out) *out = nullptr;
    // Without both outputs the states are dropped and the call still succeeds. Otherwise the
    // malloc block below passes to the caller.
    if (list.empty() || !n || !out) return QF_OK;
    auto *a = static_cast<QF_CURVE_state_t *>(std::malloc(list.size() * sizeof(QF_CURVE_state_t)));
    if (!a) return QF_ERR_NO_MEMORY;
    std::memcpy(a, list.data(), list.size() * sizeof(QF_CURVE_state_t));
    *n = static_cast<int>(list.size());
    *out = a;
    return QF_OK;
}

bool valid_counts(const QF_MODL_bsurface_t *s)
{
    // Guarantees the pointers and sizes that the callers index by, such as poles[0]; the knot and
    // pole values are not looked at.
    return s && s->u_knots && s->v_knots && s->poles && s->order_u >= 2 && s->order_v >= 2 &&
           s->num_poles_u >= s->order_u && s->num_poles_v >= s->order_v;
}

Object *face_object(tag_t face)
{
    // Bodies and faces share QF_solid_type. An object with body set is a whole body and is
    // refused, as is one without a kernel tag.
    Object *o = find_object(face, QF_solid_type);
    return (o && !o->body && o->bpart.kernel) ? o : nullptr;
}

} // namespace

namespace cad {

int32_t kernel_bsurface_of(const QF_MODL_bsurface_t *s, double f)
{
    const size_t n = static_cast<size_t>(s->num_poles_u) * s->num_poles_v;
    // Decided from the weights themselves, not from s->is_rational. s must have passed
    // valid_counts, since poles[0] is read without a check.
    bool rational = false;
    for (size_t i = 0; i < n; i++)
        if (std::fabs(s->poles[i][3] - s->poles[0][3]) > 1e-12) rational = true;
    // The poles come u fastest; the kernel takes them v fastest.
    std::vector<double> vertex;
    for (int i = 0; i < s->num_poles_u; i++)
        for (int j = 0; j < s->num_poles_v; j++) {
            // With 3 by 2 poles the input is read in the order 0, 3, 1, 4, 2, 5.
            const double *p = s->poles[static_cast<size_t>(j) * s->num_poles_u + i];
            // Rational poles keep their weighted form, with the lengths scaled by f and the weight
            // left alone. Equal weights are divided out instead: {2, 4, 6, 2} becomes (1, 2, 3)
            // times f.
            for (int k = 0; k < 3; k++) vertex.push_back(p[k] * f / (rational ? 1.0 : p[3]));
            if (rational) vertex.push_back(p[3]);
        }
    // Turns a full knot vector into values and multiplicities: {0, 0, 0, 1, 1, 1} becomes {0, 1}
    // with {3, 3}. The equality is exact, so knots that differ by rounding count as separate
    // values.
    auto distinct = [](const double *k, int count, std::vector<double> *v, std::vector<int> *m) {
        for (int i = 0; i < count; i++) {
            if (!v->empty() && k[i] == v->back())
                m->back()++;
            else {
                v->push_back(k[i]);
                m->push_back(1);
            }
        }
    };
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    distinct(s->u_knots, s->num_poles_u + s->order_u, &uk, &um);
    distinct(s->v_knots, s->num_poles_v + s->order_v, &vk, &vm);
    VK_BSURF_sf_t b{};
    b.u_degree = s->order_u - 1;
    b.v_degree = s->order_v - 1;
    b.n_u_vertices = s->num_poles_u;
    b.n_v_vertices = s->num_poles_v;
    b.vertex_dim = rational ? 4 : 3;
    b.is_rational = rational ? 1 : 0;
    // b points into local vectors, which must not grow from here on and have to live until
    // VK_BSURF_create returns.
    b.vertex = vertex.data();
    b.n_u_knots = static_cast<int>(uk.size());
    b.n_v_knots = static_cast<int>(vk.size());
    b.u_knot = uk.data();
    b.v_knot = vk.data();
    b.u_knot_mult = um.data();
    b.v_knot_mult = vm.data();
    int32_t surf = 0;
    if (VK_BSURF_create(&b, &surf) != 0) {
        VK_ERROR_clear_last();
        return 0;
    }
    return surf;
}

} // namespace cad

extern "C" {

int QF_MODL_fix_bsurface_data(double tolerance, QF_MODL_bsurface_t *s, int *n_states,
                              QF_CURVE_state_t **states)
{
    (void)tolerance;
    CAD_NEED_SESSION();
    if (n_states) *n_states = 0;
    if (states) *states = nullptr;
    if (!valid_counts(s)) return QF_ERR_BAD_CURVE;
    const int nu = s->num_poles_u, nv = s->num_poles_v;
    const size_t n = static_cast<size_t>(nu) * nv;
    // Has to come before fix_knots: a NaN step is neither <= 0 nor > slack, so it would be
    // overwritten as if it were a tiny correction.
    if (!finite_all(s->u_knots, nu + s->order_u) || !finite_all(s->v_knots, nv + s->order_v) ||
        !finite_all(&s->poles[0][0], 4 * n))
        return QF_ERR_BAD_CURVE;
    std::vector<QF_CURVE_state_t> list;
    for (int dir = 0; dir < 2; dir++) {
        double worst = 0;
        // The repair is made in place, so the u knots stay repaired even when the v knots are then
        // refused.
        if (!fix_knots(dir ? s->v_knots : s->u_knots, dir ? nv + s->order_v : nu + s->order_u,
                       &worst))
            return QF_ERR_BAD_CURVE;
        if (worst > 0)
            list.push_back({QF_SPLINE_STATE_KNOTS_EQUAL,
                            QF_SPLINE_STATE_CHANGED | (dir ? QF_SPLINE_STATE_V : 0),
                            {worst, 0, 0}});
    }
    for (size_t i = 0; i < n; i++)
        if (!(s->poles[i][3] > 0)) return QF_ERR_BAD_CURVE;
    // Copied because the loop turns poles[0][3] into 1 on its first pass. Dividing all four
    // coordinates leaves the points where they were: with w0 = 2, {4, 2, 0, 2} becomes {2, 1, 0,
    // 1} and the state reports 0.5.
    const double w0 = s->poles[0][3];
    if (w0 != 1.0) {
        for (size_t i = 0; i < n; i++)
            for (int c = 0; c < 4; c++) s->poles[i][c] /= w0;
        list.push_back({QF_SPLINE_STATE_WEIGHTS, QF_SPLINE_STATE_CHANGED, {1.0 / w0, 0, 0}});
    }
    // Judged after the division, so equal weights of whatever size count as not rational.
    s->is_rational = 0;
    for (size_t i = 0; i < n; i++)
        if (std::fabs(s->poles[i][3] - 1.0) > 1e-12) s->is_rational = 1;
    return give_states(list, n_states, states);
}

int QF_MODL_smooth_bsurface_data(int mode, int reserved, double distance_tolerance,
                                 double angle_tolerance, QF_MODL_bsurface_t *s, int *n_states,
                                 QF_CURVE_state_t **states)
{
    (void)mode, (void)reserved, (void)distance_tolerance, (void)angle_tolerance;
    CAD_NEED_SESSION();
    if (n_states) *n_states = 0;
    if (states) *states = nullptr;
    // Just the counts are checked; the data stays as it is and no states are reported.
    return valid_counts(s) ? QF_OK : QF_ERR_BAD_CURVE;
}

int QF_MODL_create_bsurface(const QF_MODL_bsurface_t *s, tag_t *body, int *n_states,
                            QF_CURVE_state_t **states)
{
    CAD_NEED_SESSION();
    if (n_states) *n_states = 0;
    if (states) *states = nullptr;
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    if (!valid_counts(s)) return QF_ERR_BAD_CURVE;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        pxsesf_();
        const int32_t surf = kernel_bsurface_of(s, session().scale[0]);
        if (!surf) return QF_ERR_BAD_CURVE;
        int32_t kbody = 0;
        int rc =
            VKX_sheet_from_surface(surf, nullptr, nullptr, &kbody) == 0 ? QF_OK : QF_ERR_KERNEL;
        VK_ERROR_clear_last();
        if (rc == QF_OK) rc = new_body_object(kbody, body);
        // The helper surface goes whether or not the sheet was made, provided its tag still names
        // an entity. The outcome of the deletion does not change rc.
        if (VK_ENTITY_is(surf)) VK_ENTITY_delete(1, &surf);
        VK_ERROR_clear_last();
        return rc;
    });
}

int QF_MODL_ask_face_uv_minmax(tag_t face, double uv[4])
{
    CAD_NEED_SESSION();
    Object *o = face_object(face);
    if (!o || !uv) return QF_ERR_BAD_TAG;
    // The box comes as the two u limits followed by the two v limits, which is how
    // QF_MODL_create_face_offset reads it.
    if (VKX_face_uv_box(o->bpart.kernel, uv) != 0) {
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    return QF_OK;
}

int QF_MODL_evaluate_face(tag_t face, int kind, const double uv[2], QF_MODL_face_eval_t *eval)
{
    (void)kind;
    CAD_NEED_SESSION();
    Object *o = face_object(face);
    if (!o || !uv || !eval) return QF_ERR_BAD_ARGUMENT;
    int32_t surf = 0;
    int same = 1;
    double p[3], n[3];
    if (VK_FACE_ask_oriented_surf(o->bpart.kernel, &surf, &same) != 0 ||
        VK_SURF_eval_with_normal(surf, uv[0], uv[1], p, n) != 0) {
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    pxsesf_();
    const double f = session().scale[0];
    for (int k = 0; k < 3; k++) {
        // Dividing by the scale turns kernel lengths into part lengths: with f = 0.001, 0.025
        // becomes 25. The normal is a direction, so it is not scaled, but it flips on a face that
        // runs against its surface.
        eval->point[k] = p[k] / f;
        eval->normal[k] = same ? n[k] : -n[k];
    }
    return QF_OK;
}

int QF_MODL_create_face_offset(const char *distance, QF_list_p_t faces, tag_t *body)
{
    CAD_NEED_SESSION();
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    double d = 0;
    int count = 0;
    tag_t face = 0;
    // The order matters: the item is fetched after the list has proved non-null and to hold
    // exactly one face.
    if (!size_text_value(distance, &d) || !faces ||
        QF_MODL_ask_list_count(faces, &count) != QF_OK || count != 1 ||
        QF_MODL_ask_list_item(faces, 0, &face) != QF_OK)
        return QF_ERR_BAD_ARGUMENT;
    Object *o = face_object(face);
    if (!o) return QF_ERR_BAD_TAG;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        pxsesf_();
        const double f = session().scale[0];
        // The offset runs along the face's normal: against the surface's for a reversed face.
        int32_t surf = 0, offset = 0, kbody = 0;
        int same = 1;
        double box[4];
        int rc = QF_OK;
        if (VK_FACE_ask_oriented_surf(o->bpart.kernel, &surf, &same) != 0 ||
            VKX_face_uv_box(o->bpart.kernel, box) != 0 ||
            VK_OFFSET_create(surf, (same ? d : -d) * f, &offset) != 0) {
            rc = QF_ERR_KERNEL;
        } else {
            // The sheet is limited by the face's parameter box, not by the outline of its edges.
            const double u[2] = {box[0], box[1]}, v[2] = {box[2], box[3]};
            if (VKX_sheet_from_surface(offset, u, v, &kbody) != 0) rc = QF_ERR_KERNEL;
        }
        VK_ERROR_clear_last();
        if (rc == QF_OK) rc = new_body_object(kbody, body);
        // Records the distance as given, signed and in part units, not the scaled value handed to
        // the kernel.
        if (rc == QF_OK) note_face_offset(*body, face, d);
        // offset is a helper made by this call; surf belongs to the face and must stay.
        if (offset && VK_ENTITY_is(offset)) VK_ENTITY_delete(1, &offset);
        VK_ERROR_clear_last();
        return rc;
    });
}

int QF_MODL_create_mirror_body(tag_t body, tag_t plane, tag_t *feature)
{
    CAD_NEED_SESSION();
    if (!feature) return QF_ERR_BAD_ARGUMENT;
    *feature = 0;
    Object *o = find_object(body, QF_solid_type);
    if (!o || !o->body) return QF_ERR_BAD_TAG;
    double origin[3], n[3];
    int rc = QF_MODL_ask_datum(plane, origin, n, nullptr);
    if (rc != QF_OK) return rc;
    return guard([&] {
        pxsesf_();
        const double f = session().scale[0];
        // The reflection p' = p - 2 ((p - o) . n) n, in kernel units.
        const double on = (origin[0] * n[0] + origin[1] * n[1] + origin[2] * n[2]) * f;
        double m[12];
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) m[4 * i + j] = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
            m[4 * i + 3] = 2 * on * n[i];
        }
        int32_t copy = 0;
        // The reflection is applied to a copy, not to the source body. copy is still 0 when no
        // copy was made, and then there is nothing to delete.
        if (kernel_body_copy(o->body->kernel, &copy) != 0 || kernel_body_transform(copy, m) != 0) {
            VK_ERROR_clear_last();
            if (copy) kernel_body_delete(copy);
            return QF_ERR_KERNEL;
        }
        return new_body_object(copy, feature);
    });
}

int QF_MODL_ask_feat_body(tag_t feature, tag_t *body)
{
    CAD_NEED_SESSION();
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    // QF_MODL_create_mirror_body hands out the new body's own tag as the feature, so a body tag is
    // its own answer here and a face tag is refused.
    Object *o = find_object(feature, QF_solid_type);
    if (!o || !o->body) return QF_ERR_BAD_TAG;
    *body = feature;
    return QF_OK;
}

void uc5362(const char *, const char *, tag_t *body, int *status)
{
    if (body) *body = 0;
    if (status) *status = QF_ERR_NOT_SUPPORTED;
}

} // extern "C"
