// SP-curves of one loop edge: from the edge's 3-D curve record, trimmed between its vertices,
// split at its discontinuities and projected onto the face's surface with a tolerance search;
// or from the parameter-space curve recorded on the edge's fin, mapped through the surface's
// parameter map. Both check what they make and hand back one trimmed curve for the edge.
#include "sp_curves.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/classic.h"
#include "ccv_curves.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "solid_repair.h"
#include "wfi_types.h"
#include "xlf_math.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

// Turns one loop edge into a trimmed edge curve and a list of SP-curves on the face's surface.
// Both entry points build a kernel curve from a record, settle its parameter range, cut that range
// at tangent breaks and gather the SP-curves of the pieces in a working list. One projects the
// pieces in space with a tolerance search; the other converts them to B-curves and maps their
// control points into surface parameters. Both end in the same step, which checks the working
// list, trims it into the result and deletes it. The partition current on entry is set again after
// the curve is built, before more geometry is made.
const double kRangeEps = 1e-10;
// Parameters closer together than this bound no piece. The wider kRangeEps above decides when a
// range end snaps to the end of the curve's interval and when a range is long enough to be written
// back to the record.
const double kPieceEps = 1e-11;

// The first two are statuses handed back to the caller; the last is the selector given to the
// kernel check when a single curve is tested.
enum { UNKNOWN_CURVE = 914, CHECK_FAILED = 999, CHECK_SINGLE = 16611 };

// A curve of 0 means none was made. The map links the record's parameters to the kernel curve's,
// and a reversal has to update both together, which is why reverse_made passes both on.
struct Made {
    int32_t curve;
    double map[12];
    int status;
    int reversal; // 0 none, 1 linear, 2 circular, 3 B-curve, 4 circular or B-curve by class
};

// The kernel curve of a curve record by its type, with the reversal that suits it.
Made make_curve(WFI_ENTITY *e, double scale, double bcurve_tol, WFI_ENTITY *v0, WFI_ENTITY *v1)
{
    Made m;
    memset(&m, 0, sizeof m);
    // Status starts as a failure, so a case that leaves early, such as a CAD line lacking an end
    // point, cannot pass for a success.
    m.status = 1;
    kvg_map_identity(m.map, 0.0);
    int type = 0;
    wfi230(e, &type);
    switch (type) {
        case WFI_TYPE_KV_LINE:
            create_kaveltrin_line(e, scale, &m.curve, m.map, &m.status);
            m.reversal = 1;
            break;
        case WFI_TYPE_FITTED_SPLINE:
            create_kaveltrin_from_fit_points(e, scale, scale, &m.curve, m.map, &m.status);
            m.reversal = 3;
            break;
        case WFI_TYPE_CAD_LINE: {
            WFI_XYZ *a = nullptr, *b = nullptr;
            if (wfi_element<1>(e, 1, &a) != 0 || wfi_element<1>(e, 2, &b) != 0) break;
            const double p[3] = {a->x * scale, a->y * scale, a->z * scale};
            const double d[3] = {(b->x - a->x) * scale, (b->y - a->y) * scale,
                                 (b->z - a->z) * scale};
            int ifail = 0;
            crlicu_(p, d, &m.curve, &ifail);
            m.status = ifail;
            // The record's range is set to 0 to 1, with the range element added first if there is
            // none, so the caller's record changes. map[0] takes the length in kernel units: end
            // points (0,0,0) and (3,4,0) at scale 1 give 5, the kernel length that matches one
            // unit of the record's parameter.
            if (ifail == 0) {
                WFI_RANGE *r = nullptr;
                int n = 0;
                wfi305(e, WFI_DESC(2), &n);
                if (n == 0) wfi300(e, WFI_DESC(2), 1);
                if (wfi_element<2>(e, 1, &r) == 0 && r) *r = WFI_RANGE{0, 1};
                kvg_map_identity(m.map, 1.0);
                m.map[0] = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            }
            break;
        }
        case WFI_TYPE_CAD_CONIC:
        case WFI_TYPE_KV_CONIC:
            create_kaveltrin_piecewise_bcurve(e, scale, scale, v0, v1, &m.curve, m.map, &m.status);
            // A CAD conic can come back as a circle, an ellipse or a B-curve, so its reversal is
            // chosen later from the class of the curve made.
            m.reversal = type == WFI_TYPE_CAD_CONIC ? 4 : 3;
            break;
        case WFI_TYPE_COMPOSITE_CURVE:
        case WFI_TYPE_OFFSET_CURVE:
            create_kaveltrin_from_group(e, scale, scale, &m.curve, m.map, &m.status);
            m.reversal = 3;
            break;
        case WFI_TYPE_KV_CIRCLE:
            create_kaveltrin_circle(e, scale, &m.curve, m.map, &m.status);
            m.reversal = 2;
            break;
        case WFI_TYPE_KV_ELLIPSE:
            create_kaveltrin_ellipse(e, scale, &m.curve, m.map, &m.status);
            m.reversal = 2;
            break;
        case WFI_TYPE_KV_BCURVE: {
            // The refit works on the record, so it has to run before the curve is built from that
            // record.
            refit_uneven_bspline(e);
            double tol = bcurve_tol;
            create_kaveltrin_bcurve(e, scale, &m.curve, &tol, m.map, &m.status);
            m.reversal = 3;
            break;
        }
        default: m.status = UNKNOWN_CURVE; break;
    }
    // The untouched starting status 1 with no curve becomes UNKNOWN_CURVE. A CAD line with a
    // missing end point, for example, leaves the switch with status 1 and curve 0 and returns 914.
    if (m.status != 0 && m.curve == 0 && type != 0 && m.status == 1) m.status = UNKNOWN_CURVE;
    return m;
}

// Reverses a created curve by its kind.
void reverse_made(WFI_ENTITY *e, Made &m)
{
    int ifail = 0;
    switch (m.reversal) {
        case 1: negate_linear(e, &m.curve, m.map, &ifail); break;
        case 2: negate_circular(e, &m.curve, m.map, &ifail); break;
        case 3: negate_bcurve(e, &m.curve, m.map, &ifail); break;
        case 4: {
            int32_t cls = 0;
            VK_ENTITY_ask_class(m.curve, &cls);
            if (cls == VK_TYPE_ELLIPSE || cls == VK_TYPE_CIRCLE)
                negate_circular(e, &m.curve, m.map, &ifail);
            else
                negate_bcurve(e, &m.curve, m.map, &ifail);
            break;
        }
        default: break;
    }
}

// The vertex point's parameter on the curve (scaled to kernel units); the projection's state.
int project_vertex(WFI_ENTITY *vertex, int32_t curve, double scale, double *t)
{
    *t = 0;
    WFI_POINT *p = kvg_main<WFI_TYPE_KV_POINT>(vertex);
    // Results above 0 are kernel errors, and -1 means there is no parameter to use.
    // create_sp_from_3d stops on the former but falls back to the record's range on the latter.
    if (!p) return -1;
    const double xyz[3] = {p->position.x * scale, p->position.y * scale, p->position.z * scale};
    double closest[3], d = 0, t2 = 0;
    int found = 0, ifail = 0, n = 0, option = 0;
    clpten_(xyz, &curve, &n, nullptr, nullptr, &option, closest, &d, t, &t2, &found, &ifail);
    if (ifail != 0) return ifail;
    return found ? 0 : -1;
}

// Sends the check faults of SP-curves; 999 when there were any.
int check_spcurves(int32_t list, double scale, bool from_sp)
{
    int n = 0;
    KI_colist(list, &n);
    int status = 0;
    for (int pos = 1; pos <= n; pos++) {
        int32_t sp = 0;
        KI_gttgli(list, pos, 1, &sp);
        int value = 0, count = 1, faults = 0, ifail = 0;
        const int selectors[1] = {CHECK_SINGLE};
        int32_t codes = 0, ents = 0, details = 0;
        chcken_(&sp, &value, &count, selectors, &faults, &codes, &ents, &details, &ifail);
        for (int f = 1; ifail == 0 && f <= faults; f++) {
            int32_t code = 0, detail = 0;
            int one = 1, fail = 0;
            gtinli_(&codes, &f, &one, &code, &fail);
            xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "SP CURVE INVALID STATE", code);
            // Faults with these two codes have a place on the curve to report; for other codes the
            // message just sent is enough.
            if (code != 13805 && code != 13806) continue;
            double p[3] = {0, 0, 0};
            gttgli_(&details, &f, &one, &detail, &fail);
            // The entry in the details list is itself the tag of a list holding three reals, the
            // point. Without one, p stays at the origin.
            if (detail) {
                int three = 3;
                gtrlli_(&detail, &one, &three, p, &fail);
            }
            char text[200];
            if (from_sp) {
                double t = 0;
                KI_enpapc(sp, p, &t);
                // Points come back in kernel units and are divided by the scale for the message:
                // at scale 0.001 a kernel coordinate of 0.025 prints as 25.
                snprintf(text, sizeof text, "SP problem at t=%lf 3D point (%lf,%lf,%lf)\n", t,
                         p[0] / scale, p[1] / scale, p[2] / scale);
            } else {
                snprintf(text, sizeof text, "3D problem at point (%lf,%lf,%lf)\n", p[0] / scale,
                         p[1] / scale, p[2] / scale);
            }
            xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", text, code);
        }
        // The loop goes on after a faulty SP-curve, so the faults of later ones are reported too
        // before 999 is returned.
        if (faults > 0) status = CHECK_FAILED;
        for (int32_t l : {codes, ents, details})
            if (l) KI_delist(l);
    }
    return status;
}

// Each SP-curve of the working list trimmed to its own range into a new list.
int32_t trim_all(int32_t list)
{
    int32_t out = 0;
    KI_crlist(VK_LIST_TAG, &out);
    int n = 0;
    KI_colist(list, &n);
    for (int pos = 1; pos <= n; pos++) {
        int32_t sp = 0, tr = 0;
        double iv[2];
        KI_gttgli(list, pos, 1, &sp);
        // An SP-curve whose interval cannot be read or that cannot be trimmed is left out, so the
        // new list can be shorter than the working one.
        if (KI_encupa(sp, iv) != 0 || KI_crtrcu(sp, iv[0], iv[1], &tr) != 0) continue;
        KI_pttgli(out, 0, 1, &tr);
    }
    return out;
}

// The piece boundaries of [t0, t1] at the curve's discontinuities (at most max - 1 inside).
int piece_bounds(int32_t curve, double t0, double t1, double **out)
{
    int n = 0, ifail = 0, option = CLASSIC_DISCONT_G1;
    int32_t params = 0, kinds = 0;
    endipe_(&curve, &option, &n, &params, &kinds, &ifail);
    double *d = nullptr;
    if (ifail == 0 && n > 0) {
        d = static_cast<double *>(malloc(sizeof(double) * (size_t)n));
        int one = 1, fail = 0;
        if (d) gtrlli_(&params, &one, &n, d, &fail);
    }
    if (params) KI_delist(params);
    if (kinds) KI_delist(kinds);
    // If the query fails or finds nothing, or the memory for it is not there, the range is treated
    // as one piece without breaks.
    if (!d) n = 0;
    // Room for the worst case: t0, every one of the n breaks, and t1. The caller frees the array.
    double *b = static_cast<double *>(malloc(sizeof(double) * (size_t)(n + 2)));
    int m = 0;
    if (b) {
        b[m++] = t0;
        for (int k = 0; k < n; k++) {
            // The scan relies on ascending parameters: breaks at or before the last bound are
            // skipped, and the first one at or past t1 ends it. With t0 = 0, t1 = 10 and breaks 0,
            // 4, 4, 10 the bounds are 0, 4, 10.
            if (d[k] <= b[m - 1] + kPieceEps) continue;
            if (d[k] >= t1) break;
            b[m++] = d[k];
        }
        // t1 is dropped when it nearly coincides with the last break, which then ends the final
        // piece. With no break inside, t1 is added even for a range of no length, so there are at
        // least two bounds.
        if (t1 - b[m - 1] >= kPieceEps || m == 1) b[m++] = t1;
    }
    free(d);
    *out = b;
    return b ? m : 0;
}

// A cone turned the other way through its apex: same apex and half-angle, axis reversed.
int32_t mirrored_cone(int32_t cone)
{
    VK_AXIS2_sf_t basis;
    double radius = 0, semi = 0;
    // With a zero tangent there is no apex to turn about and the division below would fail, so 0
    // is returned for no cone.
    if (VK_CONE_ask(cone, &basis, &radius, &semi) != 0 || !(tan(semi) != 0)) return 0;
    const double d = radius / tan(semi);
    // The axis is negated first, so the shift uses the new direction. The apex lies d behind the
    // old location, and moving by 2d puts the new location as far on its other side. With radius 1
    // and tangent 0.5, d is 2: location z = 0 with axis +z has its apex at z = -2, and the new
    // location is z = -4 with axis -z.
    for (int k = 0; k < 3; k++) {
        basis.axis[k] = -basis.axis[k];
        basis.location[k] += 2 * d * basis.axis[k];
    }
    int32_t fresh = 0;
    if (VK_CONE_create(&basis, radius, semi, &fresh) != 0) return 0;
    return fresh;
}

// One instance serves all pieces of an edge. The surface is held by pointer because the search may
// replace the caller's cone, and later pieces must then be projected onto the new one. The list is
// reset for each piece, while cone_reversed stays set.
struct Projection {
    int32_t piece;
    int32_t *surface;
    double tol, ceiling;
    int32_t list;
    bool cone_reversed;
};

// Projects one piece onto the surface with the tolerance search; the last status.
int project_piece(Projection &p)
{
    // Direction 0 lowers the tolerance and 1 raises it, while best is the floor below which
    // lowering is pointless. Starting at 5e-07 with errors that give no hint, the tries are 5e-07
    // and 5e-08, then, after turning upward with factor 3.33, about 1.67e-07, 5.6e-07 and 1.9e-06.
    // The search ends after five tries, or once the factor, cut to a third at each turn (10, 3.33,
    // 1.11, 0.37), is no longer above 1.1.
    double t = p.tol, factor = 10, best = 1.01e-08;
    int direction = 0, tries = 0, status = 0;
    p.list = 0;
    do {
        int zero = 0, one = 1;
        int32_t list = 0;
        crsptc_(&p.piece, p.surface, &zero, &one, &t, &list, &status);
        tries++;
        if (status == 0) {
            p.list = list;
            break;
        }
        if (list) KI_delist(list);
        // The tolerance was too small or already at the floor, so it becomes the new floor and the
        // search goes up. The factor shrinks just on the first change to upward: 1.01e-06 is
        // followed by about 3.37e-06.
        if (status == VK_ERR_TOL_TOO_SMALL || t <= best) {
            best = fmax(best, t);
            if (direction == 0) {
                direction = 1;
                factor /= 3;
            }
            t *= factor;
        } else if (status == CLASSIC_PROJECTION_REFUSED) {
            break;
        } else if (status == VK_ERR_TRIM_EMPTY) {
            // An empty piece is not a failure: status 0 with list 0 tells the caller to go on to
            // the next piece.
            status = 0;
            break;
        } else if (status == VK_ERR_NOT_ON) {
            int32_t cls = 0;
            VK_ENTITY_ask_class(*p.surface, &cls);
            if (cls == VK_TYPE_CONE) {
                int32_t cone = 0;
                // Preset to "not on", so a mirrored cone that cannot be made counts as one that
                // does not help.
                int again = VK_ERR_NOT_ON;
                int32_t made = 0;
                kv_framed([&] {
                    cone = mirrored_cone(*p.surface);
                    if (cone) crsptc_(&p.piece, &cone, &zero, &one, &t, &made, &again);
                    return 0;
                });
                // Another error than "not on" is enough to adopt the mirrored cone: the piece is
                // then taken to belong there, and the loop goes on with the same tolerance on the
                // new surface.
                if (cone && again != VK_ERR_NOT_ON) {
                    // The old cone stays: SP-curves made before may still lie on it, and the
                    // loop builder remakes them on the new one before it goes.
                    *p.surface = cone;
                    p.cone_reversed = true;
                    status = again;
                    if (again == 0) {
                        p.list = made;
                        break;
                    }
                    if (made) KI_delist(made);
                } else {
                    if (made) KI_delist(made);
                    if (cone) kv_framed([&] { return VK_GEOM_delete_single(cone); });
                }
            } else {
                int32_t basis = 0;
                double a[3], b[3], params[2];
                KI_outrcu(p.piece, &basis, a, b, params);
                // A piece that lies off a surface other than a cone gives no SP-curve, but the
                // edge does not fail for it.
                status = 0;
                break;
            }
        } else {
            // At the ceiling, or within one step of the floor, the search turns round with a
            // smaller factor, so it tries values between those already used.
            if (t >= p.ceiling || t <= best * factor) {
                direction = !direction;
                factor /= 3;
            }
            t = direction ? t * factor : t / factor;
        }
    } while (status != 0 && factor > 1.1 && tries < 5);
    return status;
}

// Messages closing an edge that failed.
void closing_messages(WFI_ENTITY *e, int status, const char *what)
{
    xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", what, status);
    if (int id = kvg_source_id(e)) xlfui_processMessage(ZQ_MSG_NO_OBJECT_CREATED, 0, id);
}

// The edge's SP-curves checked and trimmed into *sp_list, the working list deleted, and the
// closing messages of a failed edge.
void finish_edge(WFI_ENTITY *e, int32_t work, double scale, bool from_sp, int *sp_list, int *status)
{
    // The check comes before the trimming, so *sp_list stays 0 for an edge with faults, though
    // *edge_curve may already be set. An edge that ends well without SP-curves gets a list with
    // nothing in it.
    if (*status == 0) {
        if (int rc = check_spcurves(work, scale, from_sp))
            *status = rc;
        else
            *sp_list = trim_all(work);
    }
    if (work) KI_delist(work);
    // An empty trim counts as success, so no closing messages are sent for it.
    if (*status == VK_ERR_TRIM_EMPTY) *status = 0;
    if (*status != 0)
        closing_messages(e, *status,
                         from_sp ? "SP CURVE FROM SP CURVE DATA" : "SP CURVE FROM 3D CURVE");
}

// The creation check of B-curves and composite curves: 37145 with the first fault.
void check_created(WFI_ENTITY *e, int32_t curve)
{
    int value = 0, count = 1, faults = 0, ifail = 0;
    const int selectors[1] = {CHECK_SINGLE};
    int32_t codes = 0, ents = 0, details = 0;
    chcken_(&curve, &value, &count, selectors, &faults, &codes, &ents, &details, &ifail);
    // This just reports: the edge goes on with the curve, and the status is not touched.
    if (ifail == 0 && faults > 0) {
        int32_t code = 0;
        int one = 1, fail = 0;
        gtinli_(&codes, &one, &one, &code, &fail);
        xlfui_processMessage(ZQ_MSG_KERNEL_PROBLEM_GOING_ON, 0, "SHEET BODY", code);
        if (int id = kvg_source_id(e)) xlfui_processMessage(ZQ_MSG_GEOMETRY_PROBLEM_REMAINS, 0, id);
    }
    for (int32_t l : {codes, ents, details})
        if (l) KI_delist(l);
}

// The record's range in kernel parameters, clamped to the curve's interval.
bool record_range(WFI_ENTITY *e, int32_t curve, const double map[12], const VK_PARAM_sf_t &p,
                  bool clamp, double out[2])
{
    double r[2];
    // Without a range in the record, out keeps its values, so callers set it to 0, 0 first and
    // later take that as a request for the whole curve.
    if (!kvg_range(e, 1, r)) return false;
    app_parm_trans(map, 0, r[0], r[1], out);
    for (int k = 0; k < 2; k++) VK_CURVE_convert_parm_to_ki(curve, out[k], &out[k]);
    // The start is tested against the low end and the finish against the high end. On an interval
    // from 0 to 1, a range of -0.2 to 0.99999999999 becomes 0 to 1, while 0.3 to 0.7 stays.
    if (clamp) {
        if (out[0] < p.interval[0] + kRangeEps) out[0] = p.interval[0];
        if (out[1] > p.interval[1] - kRangeEps) out[1] = p.interval[1];
    }
    return true;
}

} // namespace

// The range comes from projecting the vertices onto the curve, or from the record when that gives
// no parameters. The surface is passed by address because a cone may be exchanged for its mirrored
// twin, so the caller must read it again afterwards.
extern "C" void create_sp_from_3d(WFI_ENTITY *curve_entity, WFI_ENTITY *start_vertex,
                                  WFI_ENTITY *end_vertex, int same_direction, int *surface,
                                  double scale, int *edge_curve, int *sp_list, int *status)
{
    VK_tag_t partition = 0;
    VK_PARTITION_ask_current(&partition);
    *edge_curve = 0;
    *sp_list = 0;
    *status = 1;
    // Dividing by the scale turns the kernel tolerance into the record's units: at scale 0.001,
    // 2e-08 becomes 2e-05.
    const double tol = (GetBSurfaceSmoothFlag() ? GetGeometryFixupTol() : 2e-08) / scale;
    Made m = make_curve(curve_entity, scale, tol, start_vertex, end_vertex);
    if (partition) VK_PARTITION_set_current(partition);
    // The vertices are swapped together with the reversal, so the start vertex still belongs to
    // the start of the curve as it now runs.
    if (!same_direction) {
        WFI_ENTITY *t = start_vertex;
        start_vertex = end_vertex;
        end_vertex = t;
        if (m.curve && m.status == 0) reverse_made(curve_entity, m);
    }
    *status = m.status;
    int type = 0;
    wfi230(curve_entity, &type);
    if (m.curve && (type == WFI_TYPE_KV_BCURVE || type == WFI_TYPE_COMPOSITE_CURVE))
        check_created(curve_entity, m.curve);
    if (int id = kvg_source_id(curve_entity))
        xlfui_processMessage(ZQ_MSG_BECAME_OBJECT, 0, id, 70, 3);
    int32_t work = 0;
    KI_crlist(VK_LIST_TAG, &work);
    // These are declared ahead of the first goto because a jump may not pass an initialised
    // variable still in scope at the label; the later locals sit in their own braces for the same
    // reason.
    double range[2] = {0, 0};
    VK_PARAM_sf_t param;
    memset(&param, 0, sizeof param);
    double *bounds = nullptr;
    int n_bounds = 0;
    bool cone_swapped = false;
    if (!m.curve) goto finish;
    kv_framed([&] { return VK_CURVE_ask_param(m.curve, &param); });
    {
        // The trim range between the vertices, or from the record.
        int s0 = -1, s1 = -1;
        double t0 = 0, t1 = 0;
        if (start_vertex && end_vertex) {
            s0 = project_vertex(start_vertex, m.curve, scale, &t0);
            s1 = project_vertex(end_vertex, m.curve, scale, &t1);
        }
        const double period = param.interval[1] - param.interval[0];
        if (s0 == 0 && s1 == 0) {
            // On a bounded curve the vertices can come in either order, and the lower parameter is
            // taken first.
            if (param.bound == VK_PARAM_BOUNDED) {
                if (t1 < t0) {
                    double t = t0;
                    t0 = t1;
                    t1 = t;
                }
            } else if (!(t1 > t0)) {
                // On a closed curve the range runs forward through the seam, so one end moves by a
                // period. With period 6, 5 to 1 becomes -1 to 1, 2 to 1 becomes 2 to 7, and equal
                // ends 0 and 0 become the full turn 0 to 6.
                if (t0 >= 0.5 * period)
                    t0 -= period;
                else
                    t1 += period;
            }
            range[0] = t0;
            range[1] = t1;
            // The range found is written back to the record in the record's own parameters,
            // through the inverse of the map, so this call changes its input.
            if (t1 - t0 > kRangeEps) {
                double r[2];
                app_inv_parm_trans(m.map, 0, t0, t1, r);
                int n = 0;
                wfi305(curve_entity, WFI_DESC(2), &n);
                if (n == 0) wfi300(curve_entity, WFI_DESC(2), 1);
                WFI_RANGE *rec = nullptr;
                if (wfi_element<2>(curve_entity, 1, &rec) == 0 && rec) *rec = WFI_RANGE{r[0], r[1]};
            }
        } else {
            record_range(curve_entity, m.curve, m.map, param, param.bound == VK_PARAM_BOUNDED,
                         range);
        }
        if (*status != 0) goto finish;
        if (s0 > 0 || s1 > 0) {
            *status = s0 > 0 ? s0 : s1;
            goto finish;
        }
        // A range of no length stands for the whole curve. This covers a record without a range,
        // which leaves 0, 0, and a bounded curve whose two vertices fall on one parameter.
        if (fabs(range[1] - range[0]) < kPieceEps) {
            range[0] = param.interval[0];
            range[1] = param.interval[1];
        } else if (range[1] < range[0]) {
            range[0] = param.interval[0];
            range[1] = param.interval[1];
            if (param.bound == VK_PARAM_PERIODIC) range[1] += period;
        }
    }
    {
        // The edge curve spans the whole range in one piece; the splitting below concerns the
        // SP-curves alone. An empty trim ends the edge here with status 0 and no edge curve.
        int rc = KI_crtrcu(m.curve, range[0], range[1], edge_curve);
        if (rc == VK_ERR_TRIM_EMPTY) {
            *edge_curve = 0;
            *status = 0;
            goto finish;
        }
        if (rc != 0) {
            *status = rc;
            goto finish;
        }
    }
    n_bounds = piece_bounds(m.curve, range[0], range[1], &bounds);
    {
        // Half the fix-up tolerance, but at least 1.01e-08, sets the search. A tolerance of 1e-06
        // gives b = 5e-07, which is also the start, and a ceiling of 0.000101. One of 1e-08 gives
        // b = 1.01e-08, and since that is too fine to begin with, the start is 1.01e-06.
        const double b = fmax(0.5 * GetTopologyFixupTol(), 1.01e-08);
        Projection pr = {0, surface, b > 1.01e-07 ? b : 1.01e-06, fmin(10000 * b, 0.000101),
                         0, false};
        for (int k = 0; k + 1 < n_bounds; k++) {
            if (bounds[k + 1] - bounds[k] < kPieceEps) break;
            int32_t copy = 0, piece = 0;
            // The piece is cut from its own copy, which keeps m.curve, on which the edge curve
            // runs, out of the piece's deletion below.
            int rc = KI_copyen(m.curve, &copy);
            if (rc == 0) rc = KI_crtrcu(copy, bounds[k], bounds[k + 1], &piece);
            if (rc != 0) {
                // A piece that cannot be cut is reported and passed over, and an empty one is
                // passed over silently.
                if (rc != VK_ERR_TRIM_EMPTY) failure_occurred(rc);
                continue;
            }
            pr.piece = piece;
            *status = project_piece(pr);
            if (*status != 0) {
                if (pr.list) KI_delist(pr.list);
            } else if (pr.list) {
                // The message goes out once per edge, however many pieces use the reversed cone.
                if (pr.cone_reversed && !cone_swapped) {
                    xlfui_processMessage(ZQ_MSG_SPLINE_DETAIL, 0,
                                         "Conical surface for current sheet body had to be "
                                         "reversed");
                    cone_swapped = true;
                }
                KI_cclist(work, pr.list);
                KI_delist(pr.list);
            }
            KI_delent(piece);
        }
    }
finish:
    // Early exits arrive with bounds still null, which free accepts.
    free(bounds);
    finish_edge(curve_entity, work, scale, false, sp_list, status);
}

// The record's curve lives in parameter space, and the map carries its points to the surface's
// parameters. The surface is passed by value, so unlike in create_sp_from_3d the caller's surface
// is not exchanged.
extern "C" void create_sp_from_sp(WFI_ENTITY *fin_entity, WFI_ENTITY *start_vertex,
                                  WFI_ENTITY *end_vertex, int same_direction, int surface,
                                  double scale, const double map[12], int *edge_curve, int *sp_list,
                                  int *status)
{
    (void)same_direction;
    *edge_curve = 0;
    *sp_list = 0;
    *status = 1;
    VK_tag_t partition = 0;
    VK_PARTITION_ask_current(&partition);
    // This is not divided by the scale, because the curve's coordinates are parameters rather than
    // lengths; for the same reason it is built with scale 1.0 below.
    const double tol = GetBSurfaceSmoothFlag() ? 8e-07 : 2e-08;
    int type = 0;
    wfi230(fin_entity, &type);
    // The switch is remembered so that it is turned on again just when it was on before, and it is
    // touched for B-curves alone.
    const bool knots_on = type == WFI_TYPE_KV_BCURVE && ask_smooth_knot_ins();
    if (knots_on) disable_smooth_knot_ins();
    // Argument checking is a session-wide setting, so no return may be placed between this call
    // and the one that sets it back to 1.
    VK_SESSION_set_check_arguments(0);
    Made m = make_curve(fin_entity, 1.0, tol, start_vertex, end_vertex);
    VK_SESSION_set_check_arguments(1);
    if (knots_on) enable_smooth_knot_ins();
    if (partition) VK_PARTITION_set_current(partition);
    *status = m.status;
    int32_t work = 0;
    KI_crlist(VK_LIST_TAG, &work);
    VK_PARAM_sf_t param;
    memset(&param, 0, sizeof param);
    double range[2] = {0, 0};
    double *bounds = nullptr;
    int n_bounds = 0;
    if (!m.curve || *status != 0) goto finish;
    kv_framed([&] { return VK_CURVE_ask_param(m.curve, &param); });
    // The record's own range comes first here, and the vertices are tried when it has none, the
    // reverse of the order in create_sp_from_3d.
    if (!record_range(fin_entity, m.curve, m.map, param, true, range) && start_vertex &&
        end_vertex) {
        project_vertex(start_vertex, m.curve, scale, &range[0]);
        project_vertex(end_vertex, m.curve, scale, &range[1]);
    }
    if (fabs(range[1] - range[0]) < kPieceEps) KI_encupa(m.curve, range);
    kv_framed([&] { return VK_TRCURVE_create(m.curve, range[0], range[1], edge_curve); });
    n_bounds = piece_bounds(m.curve, range[0], range[1], &bounds);
    for (int k = 0; k + 1 < n_bounds; k++) {
        if (bounds[k + 1] - bounds[k] < kPieceEps) break;
        const double iv[2] = {bounds[k], bounds[k + 1]};
        int32_t piece = 0;
        // If the conversion fails for an edge of a single piece, which is what two bounds mean,
        // the edge ends with status 0 and no SP-curves. With more pieces the others are still
        // tried.
        if (kv_framed([&] { return VK_CURVE_make_bcurve(m.curve, iv, 5e-09, &piece); }) != 0 ||
            !piece) {
            if (n_bounds == 2) {
                *status = 0;
                goto finish;
            }
            continue;
        }
        int dim = 0, order = 0, n = 0;
        int32_t vl = 0, kl = 0, tl = 0;
        if (KI_oubspc(piece, &dim, &order, &n, &vl, &kl, &tl) == 0) {
            int nt = 0, periodic = 0;
            KI_colist(tl, &nt);
            for (int q = 1; q <= nt; q++) {
                int32_t t = 0;
                int one = 1, fail = 0;
                gtinli_(&tl, &q, &one, &t, &fail);
                if (t == CLASSIC_BOUND_PERIODIC) periodic = 1;
            }
            // A periodic curve has one knot more than control points, and an open one has n +
            // order: 4 points of order 4 come with 5 knots or with 8.
            const int nk = periodic ? n + 1 : n + order;
            const bool rational = dim == 4;
            double *v = static_cast<double *>(malloc(sizeof(double) * (size_t)n * dim));
            double *kn = static_cast<double *>(malloc(sizeof(double) * (size_t)nk));
            // Three values per point leave room for u, v and a weight, although a non-rational
            // curve fills two.
            double *uv = static_cast<double *>(malloc(sizeof(double) * (size_t)n * 3));
            if (v && kn && uv) {
                int one = 1, fail = 0, nv = n * dim;
                gtrlli_(&vl, &one, &nv, v, &fail);
                gtrlli_(&kl, &one, &nk, kn, &fail);
                const int out_dim = rational ? 3 : 2;
                for (int q = 0; q < n; q++) {
                    // Rational control points are stored multiplied by their weight, so they are
                    // divided before the map and multiplied again after it; otherwise a shift in
                    // the map would be weighted wrongly. The point (2,4,0) with weight 2 stands
                    // for (1,2,0); a map that adds 1 to u gives (2,2), stored as 4, 4, 2.
                    const double w = rational ? v[q * dim + 3] : 1.0;
                    double p[3] = {v[q * dim] / w, v[q * dim + 1] / w, v[q * dim + 2] / w};
                    CVU_TRANSFORM_POINT(map, p);
                    uv[q * out_dim] = p[0] * (rational ? w : 1.0);
                    uv[q * out_dim + 1] = p[1] * (rational ? w : 1.0);
                    if (rational) uv[q * out_dim + 2] = w;
                }
                int count = n;
                // The pieces were split at tangent breaks, so a polyline piece is straight and its
                // inner points can go. An open curve of order 2 has n + 2 knots, and the first two
                // and last two are kept: for 5 points, 0,0,1,2,3,4,4 becomes 0,0,4,4.
                if (order == 2 && n > 2) {
                    // A polyline piece keeps its two ends only.
                    for (int c = 0; c < out_dim; c++) uv[out_dim + c] = uv[(n - 1) * out_dim + c];
                    const double k4[4] = {kn[0], kn[1], kn[n], kn[n + 1]};
                    memcpy(kn, k4, sizeof k4);
                    count = 2;
                }
                int32_t list = 0;
                if (KI_crspcu(surface, out_dim, order, count, uv, kn, periodic, &list) == 0 &&
                    list) {
                    // The SP-curves join the working list before the list that brought them is
                    // deleted.
                    KI_cclist(work, list);
                    KI_delist(list);
                }
            }
            free(v);
            free(kn);
            free(uv);
        }
        for (int32_t l : {vl, kl, tl})
            if (l) KI_delist(l);
        kv_framed([&] { return VK_GEOM_delete_single(piece); });
    }
    // The parameter-space curve goes unless the edge curve still runs on it.
    kv_framed([&] { return VK_GEOM_delete_single(m.curve); });
finish:
    free(bounds);
    finish_edge(fin_entity, work, scale, true, sp_list, status);
}
