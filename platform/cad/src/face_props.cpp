// Face properties the part reader records with a face read as a surface: how the face closes on
// its surface, the surface's periods, the torus type, whether the face is its parameter
// rectangle, cone data, corner points and the offset distance.
#include <cmath>

#include "cadapi/brep.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// Answers queries about a face by turning its tag into the kernel face and surface, then combining
// the surface's class and parameters with the face's parameter box. The entry points fill a
// FaceData through face_data and ask the kernel only for what their own question adds. Lengths and
// positions are divided by the session scale on the way out, while angles, directions and
// parameter values leave as the kernel gives them. Where a point or length is scaled, pxsesf_ runs
// before the scale is read, and that order has to be kept.
struct FaceData {
    int32_t face = 0, surface = 0;
    int cls = 0;
    // Ordered low u, high u, low v, high v, which is the order closes and box_area rely on.
    double box[4] = {0, 0, 0, 0};
    VK_PARAM_sf_t u{}, v{};
};

// The kernel face, surface, surface class, box and surface parameters of a face object; a QF_
// code.
int face_data(const tag_t *face, FaceData *d)
{
    // A null pointer ends in the same QF_ERR_BAD_TAG as a tag of the wrong kind, so callers need
    // no check of their own.
    Object *o = face ? find_object(*face, QF_solid_type) : nullptr;
    if (!o || o->subtype != QF_solid_face_subtype || !o->bpart.kernel) return QF_ERR_BAD_TAG;
    d->face = o->bpart.kernel;
    // The order matters: the class and parameter calls need the surface that the first call finds,
    // and && stops at the first failure.
    int rc = VK_FACE_ask_surf(d->face, &d->surface) == 0 &&
                     VK_ENTITY_ask_class(d->surface, &d->cls) == 0 &&
                     VKX_face_uv_box(d->face, d->box) == 0 &&
                     VK_SURF_ask_params(d->surface, &d->u, &d->v) == 0
                 ? QF_OK
                 : QF_ERR_KERNEL;
    // The result is already fixed in rc, so clearing the kernel's error here cannot hide a failure
    // from the caller.
    VK_ERROR_clear_last();
    return rc;
}

bool closes(const VK_PARAM_sf_t &p, double low, double high)
{
    // With a period of 1, a range from 0 to 1 closes and one from 0 to 0.5 does not; the 1e-9
    // absorbs rounding in the box. A direction that is not periodic counts as open even if its two
    // ends meet in space.
    return p.form == VK_PARAM_FORM_PERIODIC && high - low >= p.period - 1e-9;
}

// The surface's area over the box by 8-point Gauss-Legendre quadrature in each direction.
double box_area(int32_t surf, const double box[4])
{
    // Nodes on the interval -1 to 1; the weights below sum to 2, the length of that interval.
    static const double x[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                0.7966664774136267,  0.9602898564975363};
    static const double w[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                0.2223810344533745, 0.1012285362903763};
    // Half widths map a node to the box: for u from 0 to 4, hu is 2 and a node at 0 lands on u =
    // 2.
    const double hu = (box[1] - box[0]) / 2, hv = (box[3] - box[2]) / 2;
    double area = 0;
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            double p[12]; // point, d/du, d/dv, d2/dudv
            if (VK_SURF_eval(surf, box[0] + hu * (x[i] + 1), box[2] + hv * (x[j] + 1), 1, 1, p) !=
                0)
                return -1;
            // Only the length of the cross product is used, so the order of the two derivatives,
            // which decides its sign, does not affect the area.
            const double *su = p + 6, *sv = p + 3;
            double n[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2],
                           su[0] * sv[1] - su[1] * sv[0]};
            area += w[i] * w[j] * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
    // The factor rescales from the node square to the box: on a plane with unit derivatives, a 1
    // by 1 box sums to 4 and hu * hv is 0.25, giving 1.
    return area * hu * hv;
}

double face_area(int32_t face)
{
    VK_TOPOL_eval_mass_props_o_t o = {2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO,
                                      VK_MASS_CENTRE_NO};
    double amount = 0, mass = 0, c[3], periphery = 0;
    // A failure gives -1, as in box_area, so a caller can tell it from a real area by testing for
    // a value above 0.
    if (VK_TOPOL_eval_mass_props(1, &face, 0.99, &o, &amount, &mass, c, &periphery) != 0) return -1;
    return amount;
}

} // namespace

extern "C" {

// Returns a bit mask: 1 when the face closes in u, 2 when it closes in v, 3 for both and 0 for
// neither.
int QF_MODL_ask_face_topology(tag_t face, int *topology)
{
    CAD_NEED_SESSION();
    FaceData d;
    if (!topology) return QF_ERR_BAD_ARGUMENT;
    if (int rc = face_data(&face, &d)) return rc;
    *topology =
        (closes(d.u, d.box[0], d.box[1]) ? 1 : 0) | (closes(d.v, d.box[2], d.box[3]) ? 2 : 0);
    return QF_OK;
}

// Describes the surface, not the face's extent: half a turn of a cylinder is still periodic here,
// though QF_MODL_ask_face_topology reports it as open. A direction without a period gets 0.
int QF_MODL_ask_face_periodicity(tag_t face, int *u_periodic, double *u_period, int *v_periodic,
                                 double *v_period)
{
    CAD_NEED_SESSION();
    FaceData d;
    if (!u_periodic || !u_period || !v_periodic || !v_period) return QF_ERR_BAD_ARGUMENT;
    if (int rc = face_data(&face, &d)) return rc;
    *u_periodic = d.u.form == VK_PARAM_FORM_PERIODIC ? 1 : 0;
    *v_periodic = d.v.form == VK_PARAM_FORM_PERIODIC ? 1 : 0;
    *u_period = *u_periodic ? d.u.period : 0;
    *v_period = *v_periodic ? d.v.period : 0;
    return QF_OK;
}

int QF_MODL_ask_face_torus_type(tag_t face, int *type)
{
    CAD_NEED_SESSION();
    FaceData d;
    if (!type) return QF_ERR_BAD_ARGUMENT;
    if (int rc = face_data(&face, &d)) return rc;
    *type = -1;
    // A face on another surface is no error: it returns QF_OK with type -1.
    if (d.cls != VK_TYPE_TORUS) return QF_OK;
    VK_AXIS2_sf_t a{};
    double major = 0, minor = 0;
    if (VK_TORUS_ask(d.surface, &a, &major, &minor) != 0) {
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    *type = major > minor ? 1 : 2;
    return QF_OK;
}

int PX_face_ask_rectangular(tag_t face, int *rectangular)
{
    CAD_NEED_SESSION();
    FaceData d;
    if (!rectangular) return QF_ERR_BAD_ARGUMENT;
    if (int rc = face_data(&face, &d)) return rc;
    *rectangular = 0;
    int n = 0;
    int32_t *loops = nullptr;
    // Only the number of loops is needed, so the list is freed at once.
    if (VK_FACE_ask_loops(d.face, &n, &loops) == 0) VK_MEMORY_free(loops);
    // One loop that encloses as much as the whole box does runs round the box.
    if (n == 1) {
        // The tolerance is relative: for a box area of 200 the face may differ by 0.002. An area
        // that could not be computed is -1 and fails the tests above 0, so the answer is then 0,
        // not an error code.
        double whole = box_area(d.surface, d.box), area = face_area(d.face);
        *rectangular = whole > 0 && area > 0 && std::fabs(whole - area) <= 1e-5 * whole;
    }
    VK_ERROR_clear_last();
    return QF_OK;
}

int qf5311_(const tag_t *face, double reals[2], double vectors[2][3])
{
    CAD_NEED_SESSION();
    double r[11];
    if (!reals || !vectors) return QF_ERR_BAD_ARGUMENT;
    // Called for its checks and for its pxsesf_ call, not for r, which is not read. The same face
    // and cone queries have succeeded inside it, so they are repeated below without testing their
    // codes.
    if (int rc = qf5319_(face, r)) return rc;
    FaceData d;
    face_data(face, &d);
    VK_AXIS2_sf_t a{};
    double radius = 0, angle = 0;
    VK_CONE_ask(d.surface, &a, &radius, &angle);
    const double inv = 1.0 / session().scale[0];
    // The kernel's v runs along the cone's side from the reference circle, against the axis
    // the kernel reports.
    for (int end = 0; end < 2; end++) {
        // End 0 is the high v end and end 1 the low v end.
        double v = end == 0 ? d.box[3] : d.box[2];
        // With radius 5, a half angle of 30 degrees and v = 4, the radius is 5 + 4 * 0.5 = 7, and
        // the centre lies about 3.46 from the reference location, against the axis.
        reals[end] = (radius + v * std::sin(angle)) * inv;
        for (int k = 0; k < 3; k++)
            vectors[end][k] = (a.location[k] - a.axis[k] * v * std::cos(angle)) * inv;
    }
    return QF_OK;
}

int qf5319_(const tag_t *face, double reals[11])
{
    CAD_NEED_SESSION();
    FaceData d;
    if (!reals) return QF_ERR_BAD_ARGUMENT;
    if (int rc = face_data(face, &d)) return rc;
    if (d.cls != VK_TYPE_CONE) return QF_ERR_BAD_ARGUMENT;
    VK_AXIS2_sf_t a{};
    double radius = 0, angle = 0;
    // The apex formula divides by the tangent, so a zero angle is refused here.
    if (VK_CONE_ask(d.surface, &a, &radius, &angle) != 0 || std::tan(angle) == 0) {
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    pxsesf_();
    const double inv = 1.0 / session().scale[0];
    // The box is reordered to low u, low v, high u, high v. The apex, the reversed axis and the
    // half angle follow at 4, 7 and 10.
    reals[0] = d.box[0];
    reals[1] = d.box[2];
    reals[2] = d.box[1];
    reals[3] = d.box[3];
    // The apex lies where the radius reaches 0 along the direction v runs in.
    for (int k = 0; k < 3; k++) {
        // With radius 3 and a tangent of 0.5 the apex is 6 along the kernel's axis from the
        // reference location.
        reals[4 + k] = (a.location[k] + a.axis[k] * radius / std::tan(angle)) * inv;
        reals[7 + k] = -a.axis[k];
    }
    reals[10] = angle;
    return QF_OK;
}

int qf5405_(const tag_t *face, int *flag, double points[4][3])
{
    CAD_NEED_SESSION();
    FaceData d;
    if (!flag || !points) return QF_ERR_BAD_ARGUMENT;
    if (int rc = face_data(face, &d)) return rc;
    *flag = 0;
    // Other surface classes return QF_OK with flag 0 and points untouched, so callers must test
    // the flag before reading points.
    if (d.cls != VK_TYPE_PLANE && d.cls != VK_TYPE_BSURF) return QF_OK;
    pxsesf_();
    const double inv = 1.0 / session().scale[0];
    // The corners go round the parameter box. They are points of the surface, and on a trimmed
    // face may lie outside the face itself.
    const double corner[4][2] = {
        {d.box[0], d.box[2]}, {d.box[1], d.box[2]}, {d.box[1], d.box[3]}, {d.box[0], d.box[3]}};
    for (int i = 0; i < 4; i++) {
        double p[3];
        // A failure midway leaves the earlier corners written, but the flag stays 0.
        if (VK_SURF_eval(d.surface, corner[i][0], corner[i][1], 0, 0, p) != 0) {
            VK_ERROR_clear_last();
            return QF_ERR_KERNEL;
        }
        for (int k = 0; k < 3; k++) points[i][k] = p[k] * inv;
    }
    *flag = 1;
    return QF_OK;
}

int QF_MODL_ask_face_edges(tag_t face, QF_list_p_t *edges)
{
    CAD_NEED_SESSION();
    FaceData d;
    if (!edges) return QF_ERR_BAD_ARGUMENT;
    *edges = nullptr;
    if (int rc = face_data(&face, &d)) return rc;
    tag_t body = 0;
    QF_list_p_t all = nullptr;
    int n = 0, n_kernel = 0;
    int32_t *kernel = nullptr;
    if (QF_MODL_ask_face_body(face, &body) != 0 || QF_MODL_ask_body_edges(body, &all) != 0)
        return QF_ERR_BAD_TAG;
    if (VK_FACE_ask_edges(d.face, &n_kernel, &kernel) != 0) {
        VK_ERROR_clear_last();
        QF_MODL_delete_list(&all);
        return QF_ERR_KERNEL;
    }
    // Created only after the queries have succeeded, so the error returns above leave the caller's
    // list null.
    QF_MODL_create_list(edges);
    QF_MODL_ask_list_count(all, &n);
    // The outer loop runs over the kernel's edges, so the result keeps the kernel's order and not
    // the body list's. An edge with no match in the body list is left out, and the break adds one
    // object at most for each kernel edge.
    for (int k = 0; k < n_kernel; k++)
        for (int i = 0; i < n; i++) {
            tag_t edge = 0;
            if (QF_MODL_ask_list_item(all, i, &edge) == 0 && es7010_(&edge) == kernel[k]) {
                QF_MODL_put_list_item(*edges, edge);
                break;
            }
        }
    VK_MEMORY_free(kernel);
    QF_MODL_delete_list(&all);
    return QF_OK;
}

// Returns 1 or 0 instead of a QF_ code: a bad tag, another surface class and a kernel failure all
// give 0 and leave distance unwritten.
int qf5451_(const tag_t *face, double *distance)
{
    FaceData d;
    if (!distance || face_data(face, &d) != QF_OK || d.cls != VK_TYPE_OFFSET) return 0;
    int32_t basis = 0;
    double k = 0;
    if (VK_OFFSET_ask(d.surface, &basis, &k) != 0) {
        VK_ERROR_clear_last();
        return 0;
    }
    pxsesf_();
    *distance = k / session().scale[0];
    return 1;
}

} // extern "C"
