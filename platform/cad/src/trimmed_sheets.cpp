// Sheets trimmed by loops of curves: the face of a one-face sheet (es7034_) and what kind of
// object it is (qf6546_), a curve mapped onto that face (k6539_), the trim of the sheet by loops
// (qf5409_), the B-surface trimmed by loops (QF_MODL_cre_2dtrim_bsurf) and the bounded plane
// (QF_MODL_create_bplane). Loops are CAD curves, loop after loop, each curve taken the other
// way when its sense is -1; the kernel makes the trimmed face.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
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

// The kernel fits curves onto surfaces to 1e-7 of its units: a finer tolerance is taken as that.
constexpr double kFitTolerance = 1e-7;

Object *body_object(tag_t tag)
{
    Object *o = find_object(tag, QF_solid_type);
    return (o && o->body) ? o : nullptr;
}

// The kernel surface of a face object; 0 when it is none.
int32_t face_surface(tag_t face)
{
    Object *o = find_object(face, QF_solid_type);
    int32_t surf = 0;
    if (!o || o->body || !o->bpart.kernel || VK_FACE_ask_surf(o->bpart.kernel, &surf) != 0) {
        VK_ERROR_clear_last();
        return 0;
    }
    return surf;
}

// Kernel copies of the loops' curves (reversed for sense -1) as a tag list of tag lists, for
// the kernel's trim; made records every kernel curve for dropping. False for a curve that
// has no kernel copy.
bool kernel_loops(int n_loops, const int *counts, const tag_t *curves, const int *senses, double f,
                  int32_t *loops, std::vector<int32_t> *made, std::vector<int32_t> *lists)
{
    VKX_list_create(VK_LIST_TAG, loops);
    lists->push_back(*loops);
    int k = 0;
    for (int i = 0; i < n_loops; i++) {
        int32_t loop = 0;
        VKX_list_create(VK_LIST_TAG, &loop);
        lists->push_back(loop);
        VKX_list_put_ints(*loops, 0, 1, &loop);
        for (int j = 0; j < counts[i]; j++, k++) {
            int32_t c = kernel_curve_of(curves[k], f);
            if (!c) return false;
            made->push_back(c);
            if (senses && senses[k] < 0) {
                int32_t r = 0;
                if (VK_CURVE_make_curve_reversed(c, &r) != 0) return false;
                made->push_back(r);
                c = r;
            }
            VKX_list_put_ints(loop, 0, 1, &c);
        }
    }
    return true;
}

// A one-face kernel sheet of the surface trimmed by the loops, within tol (part units); a QF_
// code, QF_ERR_KERNEL when the kernel makes no face (*state then its trim state).
int trim_by_loops(int32_t surface, int sense, int n_loops, const int *counts, const tag_t *curves,
                  const int *senses, double tol, int32_t *body, int *state)
{
    *body = 0;
    *state = 0;
    if (n_loops < 1 || !counts || !curves) return QF_ERR_BAD_ARGUMENT;
    for (int i = 0; i < n_loops; i++)
        if (counts[i] < 1) return QF_ERR_BAD_ARGUMENT;
    pxsesf_();
    const double f = session().scale[0];
    std::vector<int32_t> made, lists;
    int32_t loops = 0;
    int rc = QF_OK;
    if (!kernel_loops(n_loops, counts, curves, senses, f, &loops, &made, &lists)) {
        rc = QF_ERR_BAD_CURVE;
    } else if (VKX_sheet_from_loops(surface, sense, loops, std::max(tol * f, kFitTolerance), body,
                                    state, nullptr, nullptr, nullptr) != 0 ||
               !*body) {
        rc = QF_ERR_KERNEL;
    }
    VK_ERROR_clear_last();
    drop_kernel_curves(made);
    for (int32_t l : lists)
        if (VK_ENTITY_is(l)) VK_ENTITY_delete(1, &l);
    return rc;
}

// A copy of a curve object (its geometry and display) in the same part.
Object *copy_curve(const Object *o)
{
    Object *c = new_object(find_part(o->part), o->type, o->subtype);
    for (int k = 0; k < 3; k++) {
        c->p[k] = o->p[k];
        c->q[k] = o->q[k];
    }
    c->arc = o->arc;
    c->conic = o->conic;
    c->spline = o->spline;
    c->matrix = o->matrix;
    c->disp = o->disp;
    return c;
}

// The points of a curve at n + 1 even steps of its kernel copy's parameter (part units).
bool curve_samples(tag_t curve, double f, int n, std::vector<double> *out)
{
    std::vector<int32_t> c{kernel_curve_of(curve, f)};
    double t[2];
    bool ok = c[0] && VK_CURVE_ask_interval(c[0], t) == 0;
    for (int i = 0; ok && i <= n; i++) {
        double p[3];
        ok = VK_CURVE_eval(c[0], t[0] + (t[1] - t[0]) * i / n, 0, p) == 0;
        for (int k = 0; ok && k < 3; k++) out->push_back(p[k] / f);
    }
    VK_ERROR_clear_last();
    drop_kernel_curves(c);
    return ok;
}

// The end points (part units) of a curve.
bool curve_ends(tag_t curve, double f, double a[3], double b[3])
{
    std::vector<double> pts;
    if (!curve_samples(curve, f, 1, &pts)) return false;
    for (int k = 0; k < 3; k++) {
        a[k] = pts[k];
        b[k] = pts[3 + k];
    }
    return true;
}

double gap(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Senses that make each loop's curves run head to tail in the order given: a curve is taken
// the other way when its end, not its start, lies nearer the end of the one before (the first
// curve by the curve after it). False for a curve without geometry.
bool chain_senses(int n_loops, const int *counts, const tag_t *curves, double f,
                  std::vector<int> *senses)
{
    int k = 0;
    for (int i = 0; i < n_loops; i++) {
        std::vector<std::array<double, 6>> ends(counts[i]);
        for (int j = 0; j < counts[i]; j++)
            if (!curve_ends(curves[k + j], f, ends[j].data(), ends[j].data() + 3)) return false;
        double head[3] = {0, 0, 0};
        for (int j = 0; j < counts[i]; j++) {
            const double *a = ends[j].data(), *b = a + 3;
            int sense = 1;
            if (j == 0 && counts[i] > 1) {
                const double *c = ends[1].data(), *d = c + 3;
                sense = std::min(gap(b, c), gap(b, d)) <= std::min(gap(a, c), gap(a, d)) ? 1 : -1;
            } else if (j > 0) {
                sense = gap(a, head) <= gap(b, head) ? 1 : -1;
            }
            for (int m = 0; m < 3; m++) head[m] = sense > 0 ? b[m] : a[m];
            senses->push_back(sense);
        }
        k += counts[i];
    }
    return true;
}

// Newell's area vector of a closed polygon of points (3 doubles each) in order.
void area_vector(const std::vector<double> &p, double nv[3])
{
    nv[0] = nv[1] = nv[2] = 0;
    const size_t m = p.size() / 3;
    for (size_t i = 0; i < m; i++) {
        const double *a = &p[3 * i], *b = &p[3 * ((i + 1) % m)];
        nv[0] += (a[1] - b[1]) * (a[2] + b[2]);
        nv[1] += (a[2] - b[2]) * (a[0] + b[0]);
        nv[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
}

// The plane of the loops (through the mean of the curves' points) and the loops oriented on it:
// the loop of largest area runs anticlockwise about the normal, every other loop (a hole)
// clockwise; a loop turned round takes its curves in the opposite order, each the other way.
// False when the loops do not lie in one plane within tol.
bool plane_of_loops(const QF_MODL_bplane_data_t *data, double tol, double origin[3],
                    double normal[3], std::vector<tag_t> *curves, std::vector<int> *senses)
{
    pxsesf_();
    const double f = session().scale[0];
    std::vector<int> chain;
    if (!chain_senses(data->num_loops, data->num_curves, data->curves, f, &chain)) return false;
    std::vector<std::vector<double>> loops(data->num_loops);
    std::vector<double> all;
    int k = 0;
    for (int i = 0; i < data->num_loops; i++)
        for (int j = 0; j < data->num_curves[i]; j++, k++) {
            std::vector<double> pts;
            if (!curve_samples(data->curves[k], f, 16, &pts)) return false;
            if (chain[k] < 0)
                for (size_t a = 0, b = pts.size() - 3; a < b; a += 3, b -= 3)
                    for (int c = 0; c < 3; c++) std::swap(pts[a + c], pts[b + c]);
            all.insert(all.end(), pts.begin(), pts.end());
            loops[i].insert(loops[i].end(), pts.begin(), pts.end());
        }
    const size_t n = all.size() / 3;
    if (n < 3) return false;
    for (int a = 0; a < 3; a++) origin[a] = 0;
    for (size_t i = 0; i < n; i++)
        for (int a = 0; a < 3; a++) origin[a] += all[3 * i + a] / n;
    std::vector<std::array<double, 3>> areas(data->num_loops);
    int outer = 0;
    double largest = -1;
    for (int i = 0; i < data->num_loops; i++) {
        area_vector(loops[i], areas[i].data());
        const double *v = areas[i].data();
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len > largest) {
            largest = len;
            outer = i;
        }
    }
    if (!(largest > 0)) return false;
    for (int a = 0; a < 3; a++) normal[a] = areas[outer][a] / largest;
    for (size_t i = 0; i < n; i++) {
        double d = 0;
        for (int a = 0; a < 3; a++) d += (all[3 * i + a] - origin[a]) * normal[a];
        if (std::fabs(d) > tol) return false;
    }
    k = 0;
    for (int i = 0; i < data->num_loops; i++) {
        const int count = data->num_curves[i];
        double along = 0;
        for (int a = 0; a < 3; a++) along += areas[i][a] * normal[a];
        const bool turn = (i == outer) != (along > 0);
        for (int j = 0; j < count; j++) {
            const int at = turn ? k + count - 1 - j : k + j;
            curves->push_back(data->curves[at]);
            senses->push_back(turn ? -chain[at] : chain[at]);
        }
        k += count;
    }
    return true;
}

} // namespace

extern "C" {

void es7034_(const tag_t *object, tag_t *face, int *code)
{
    if (face) *face = 0;
    if (!code) return;
    *code = 0;
    if (!object || !face || !session().initialized) return;
    guard([&] {
        Object *o = body_object(*object);
        if (!o) return QF_OK;
        QF_list_p_t faces = nullptr;
        int n = 0;
        if (QF_MODL_ask_body_faces(*object, &faces) != QF_OK) return QF_OK;
        QF_MODL_ask_list_count(faces, &n);
        if (n == 1) QF_MODL_ask_list_item(faces, 0, face);
        *code = n == 1 ? 1 : n > 1 ? 2 : 0;
        QF_MODL_delete_list(&faces);
        return QF_OK;
    });
}

void qf6546_(const tag_t *object, int *first, int *second)
{
    if (first) *first = 0;
    if (second) *second = 0;
    if (!object || !session().initialized) return;
    Object *o = find_object(*object);
    if (!o) return;
    if (first) *first = o->type;
    if (second) *second = o->subtype;
}

void k6539_(const tag_t *face, const tag_t *curve, const double *tolerance, tag_t *face_curve,
            int *status)
{
    if (face_curve) *face_curve = 0;
    if (!status) return;
    *status = QF_ERR_BAD_ARGUMENT;
    if (!face || !curve || !tolerance || !face_curve || !session().initialized) return;
    *status = guard([&] {
        const int32_t surf = face_surface(*face);
        Object *c = find_object(*curve);
        if (!surf || !c) return QF_ERR_BAD_TAG;
        pxsesf_();
        const double f = session().scale[0];
        std::vector<double> pts;
        if (!curve_samples(*curve, f, 16, &pts)) return QF_ERR_BAD_CURVE;
        for (size_t i = 0; i + 2 < pts.size(); i += 3) {
            const double at[3] = {pts[i] * f, pts[i + 1] * f, pts[i + 2] * f};
            double d = 0, near[3], uv[2];
            if (VK_GEOM_range_vector(surf, at, &d, near, uv) != 0) {
                VK_ERROR_clear_last();
                return QF_ERR_KERNEL;
            }
            if (d > *tolerance * f) return QF_ERR_BAD_CURVE; // the curve leaves the face
        }
        *face_curve = copy_curve(c)->tag;
        touch(find_part(c->part));
        return QF_OK;
    });
}

void qf5409_(const tag_t *sheet, const double *tolerance, const int *mode, const int *n_loops,
             const int *counts, const int *kinds, const tag_t *curves, const int *senses,
             int *status)
{
    (void)mode, (void)kinds;
    if (!status) return;
    *status = QF_ERR_BAD_ARGUMENT;
    if (!sheet || !tolerance || !n_loops || !session().initialized) return;
    *status = guard([&] {
        Object *o = body_object(*sheet);
        if (!o) return QF_ERR_BAD_TAG;
        std::vector<int32_t> faces;
        int32_t surf = 0;
        if (!kernel_body_entities(o->body->kernel, true, &faces) || faces.size() != 1 ||
            VK_FACE_ask_surf(faces[0], &surf) != 0) {
            VK_ERROR_clear_last();
            return QF_ERR_WRONG_TYPE;
        }
        int32_t trimmed = 0;
        int state = 0;
        const int rc =
            trim_by_loops(surf, 1, *n_loops, counts, curves, senses, *tolerance, &trimmed, &state);
        if (rc != QF_OK) return rc;
        // The sheet object keeps its tag and takes the trimmed body.
        const int32_t old = o->body->kernel;
        unbind_kernel(o);
        bind_kernel(o, trimmed);
        kernel_body_delete(old);
        touch(find_part(o->part));
        return QF_OK;
    });
}

int QF_MODL_cre_2dtrim_bsurf(int nu, int nv, int u_order, int v_order, const double *u_knots,
                             const double *v_knots, const double *poles, int n_loops,
                             const int *counts, const int *senses, const tag_t *curves,
                             double tolerance, tag_t *body, int *flag1, int *flag2)
{
    CAD_NEED_SESSION();
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    if (flag1) *flag1 = 0;
    if (flag2) *flag2 = 0;
    if (nu < 2 || nv < 2 || u_order < 2 || v_order < 2 || u_order > nu || v_order > nv ||
        !u_knots || !v_knots || !poles)
        return QF_ERR_BAD_ARGUMENT;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        pxsesf_();
        const double f = session().scale[0];
        for (size_t i = 0, n = static_cast<size_t>(nu) * nv; i < n; i++)
            if (!(poles[4 * i + 3] > 0)) return QF_ERR_BAD_ARGUMENT;
        QF_MODL_bsurface_t data{nu,
                                nv,
                                u_order,
                                v_order,
                                -1,
                                const_cast<double *>(u_knots),
                                const_cast<double *>(v_knots),
                                (double(*)[4]) const_cast<double *>(poles)};
        const int32_t surf = kernel_bsurface_of(&data, f);
        if (!surf) return QF_ERR_BAD_ARGUMENT;
        int32_t kbody = 0;
        int state = 0;
        int rc = trim_by_loops(surf, 1, n_loops, counts, curves, senses, tolerance, &kbody, &state);
        if (rc == QF_OK) rc = new_body_object(kbody, body);
        if (VK_ENTITY_is(surf)) VK_ENTITY_delete(1, &surf);
        VK_ERROR_clear_last();
        return rc;
    });
}

int QF_MODL_create_bplane(const QF_MODL_bplane_data_t *data, const double tolerances[3],
                          tag_t *body)
{
    CAD_NEED_SESSION();
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    if (!data || !tolerances || data->num_loops < 1 || !data->num_curves || !data->curves)
        return QF_ERR_BAD_ARGUMENT;
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        pxsesf_();
        const double f = session().scale[0];
        double origin[3], normal[3];
        std::vector<tag_t> curves;
        std::vector<int> senses;
        if (!plane_of_loops(data, tolerances[0], origin, normal, &curves, &senses))
            return QF_ERR_BAD_CURVE;
        VK_AXIS2_sf_t b{};
        // Any direction across the normal serves as the plane's x axis.
        const int least = std::fabs(normal[0]) <= std::fabs(normal[1]) &&
                                  std::fabs(normal[0]) <= std::fabs(normal[2])
                              ? 0
                          : std::fabs(normal[1]) <= std::fabs(normal[2]) ? 1
                                                                         : 2;
        double e[3] = {0, 0, 0}, x[3];
        e[least] = 1;
        x[0] = normal[1] * e[2] - normal[2] * e[1];
        x[1] = normal[2] * e[0] - normal[0] * e[2];
        x[2] = normal[0] * e[1] - normal[1] * e[0];
        const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        for (int k = 0; k < 3; k++) {
            b.location[k] = origin[k] * f;
            b.axis[k] = normal[k];
            b.ref_direction[k] = x[k] / xl;
        }
        int32_t plane = 0;
        if (VK_PLANE_create(&b, &plane) != 0) {
            VK_ERROR_clear_last();
            return QF_ERR_KERNEL;
        }
        // The loops are given as curves in order, whichever way each runs (directions 1).
        int32_t kbody = 0;
        int state = 0;
        int rc = trim_by_loops(plane, 1, data->num_loops, data->num_curves, curves.data(),
                               senses.data(), tolerances[0], &kbody, &state);
        if (rc == QF_OK) rc = new_body_object(kbody, body);
        if (VK_ENTITY_is(plane)) VK_ENTITY_delete(1, &plane);
        VK_ERROR_clear_last();
        return rc;
    });
}

} // extern "C"
