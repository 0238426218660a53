// B-spline curves of the CAD-side records 90 and 253 and of the kernel record 2690: every spline
// passes the CAD interface's fix and smoothing steps before it is created, with tolerances from
// the import options, and what those steps changed is reported.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "bld_orient.h"
#include "cadapi/classic.h"
#include "cadapi/qf_legacy.h"
#include "crv_curves.h"
#include "kv_curves.h"
#include "kv_geom_util.h"
#include "kv_journal.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

// Parameter of the point of the kernel curve nearest to f times p, or the kernel's failure.
int closest_parameter(int32_t curve, const WFI_XYZ &p, double f, double *t)
{
    // The point is scaled by the same f that the caller gives to the creation of the kernel curve,
    // so both are in the same units when the distance is measured. Of the call's results only the
    // parameter in t and the failure code are used.
    double q[3] = {p.x * f, p.y * f, p.z * f}, near[3], distance = 0, second = 0;
    int zero = 0, found = 0, ifail = 0;
    kid_clpten_(q, &curve, &zero, nullptr, nullptr, &zero, near, &distance, t, &second, &found,
                &ifail);
    return ifail;
}

// Only reports the problem. The caller still has to leave by itself, and the callers differ:
// records 90 and 2690 return WFI_NONE, record 253 returns 0.
void bad_data(int id, const char *why)
{
    xlfui_processMessage(ZQ_MSG_ENTITY_STEP_FAILED, 0, id, "", "B-spline curve", why);
}

} // namespace

// Expects n + order knots and n poles of four doubles each, counts that callers must have checked.
// The two unnamed arguments are ignored, so the closed values passed for record 2690 change
// nothing here. If the fix step fails, no curve is created and *out is not written.
extern "C" int zqof5445(int n, int order, int, int, const double *knots, const double *poles,
                        const double range[2], int source_id, int *out)
{
    const double scale = pxsfac_()[1];
    double dist_tol = GetGeometryFixupTol() * scale, ang_tol = ask_smooth_ang_tol();
    // With the flag at 0 the smoothing step still runs, but with tolerances of 1e-8. Only the
    // distance tolerance is multiplied by the scale, as an angle does not depend on units.
    if (GetBSurfaceSmoothFlag() == 0) {
        ang_tol = 1e-8;
        dist_tol = scale * 1e-8;
    }
    // The interface fixes and smooths the data in place: work on copies.
    std::vector<double> k(knots, knots + n + order), p(poles, poles + 4 * (size_t)n);
    // The structure points into k and p, so both vectors must keep their size and stay alive until
    // the curve is created.
    QF_CURVE_spline_t s;
    s.num_poles = n;
    s.order = order;
    s.is_rational = 0;
    s.knots = k.data();
    s.poles = reinterpret_cast<double(*)[4]>(p.data());
    s.start_param = range[0];
    s.end_param = range[1];
    int count = 0;
    QF_CURVE_state_t *states = nullptr;
    int status = QF_CURVE_fix_spline_data(&s, 0, 0, &count, &states);
    // Reported before the status is tested, so that the states of a failed fix are also shown, and
    // released by report_states.
    report_states(source_id, count, states);
    if (status != 0) return status;
    // report_states frees the array it is given. Clearing the count and pointer keeps a freed
    // array from being handed to it again if the next call sets neither.
    count = 0;
    states = nullptr;
    // The status is not kept: creation follows whatever smoothing returned, and the states tell
    // what it did.
    QF_CURVE_smooth_spline_data(&s, 1, dist_tol, ang_tol, &count, &states);
    report_states(source_id, count, states);
    count = 0;
    states = nullptr;
    tag_t t = 0;
    status = QF_CURVE_create_spline(&s, &t, &count, &states);
    report_states(source_id, count, states);
    *out = t;
    return status;
}

// B-spline curve of record 90: header order, all knots, all poles, optional range.
extern "C" int zqo0090(WFI_ENTITY *record, int *tag)
{
    WFI_BCURVE_HEADER *h = nullptr;
    int status = wfi_element<26>(record, 1, &h);
    if (status != 0) return status;
    const int order = h->order, id = kvg_source_id(record);
    int nk = 0, n = 0;
    wfi305(record, WFI_DESC(27), &nk);
    wfi305(record, WFI_DESC(19), &n);
    // A curve of order 4 with 6 poles needs exactly 10 knots. Having n at least as large as order,
    // and order at least 1, also keeps the indexes order - 1 and n used for the default range
    // inside the knots.
    if (order < 1 || n < order || nk != n + order) {
        bad_data(id, "the knot count is not the pole count plus the order");
        return WFI_NONE;
    }
    std::vector<double> knots((size_t)nk), poles(4 * (size_t)n);
    for (int i = 0; i < nk; i++) {
        double *kv = nullptr;
        if ((status = wfi_element<27>(record, i + 1, &kv)) != 0) return status;
        knots[i] = *kv;
    }
    for (int i = 0; i < n; i++) {
        WFI_POLE *pl = nullptr;
        if ((status = wfi_element<19>(record, i + 1, &pl)) != 0) return status;
        double v[4] = {pl->x, pl->y, pl->z, pl->w};
        memcpy(&poles[4 * (size_t)i], v, sizeof v);
    }
    // Without a range record the curve runs over the span its knots fully support: for order 4 and
    // 6 poles, from knots[3] to knots[6].
    double range[2] = {knots[order - 1], knots[n]};
    WFI_RANGE *r = nullptr;
    if (wfi_element<2>(record, 1, &r) == 0 && r) {
        range[0] = r->start;
        range[1] = r->end;
    }
    return zqof5445(n, order, 0, 0, knots.data(), poles.data(), range, id, tag);
}

// B-spline curve of kernel record 2690; its range from the range record (mapped by its
// transform), else the knots, the trim points giving it when the record is trimmed by them.
extern "C" int zqo2690(WFI_ENTITY *record, int *tag)
{
    const double f = getzq2kv();
    WFI_BCURVE *b = nullptr;
    int status = wfi_element<WFI_TYPE_KV_BCURVE>(record, 1, &b);
    if (status != 0) return status;
    const int id = kvg_source_id(record), n = b->poles_count, order = b->order;
    if (b->dimension != 3 && b->dimension != 4) {
        bad_data(id, "the pole dimension is neither 3 nor 4");
        return WFI_NONE;
    }
    // The copies below read n + order knots and n times dimension pole values through bare
    // pointers, so the record must really hold that many.
    if (n < 1 || order < 1 || n < order || !b->poles || !b->knots) {
        bad_data(id, "the record has no poles or knots for its order");
        return WFI_NONE;
    }
    std::vector<double> poles(4 * (size_t)n), knots(b->knots, b->knots + n + order);
    for (int i = 0; i < n; i++) {
        // Source poles are packed by their own dimension, while the copy has four doubles for
        // each. With dimension 3, pole 2 is read from offset 6 and written at offset 8, with
        // weight 1.
        const double *v = b->poles + (size_t)i * b->dimension;
        if (b->dimension == 3) {
            double h[4] = {v[0], v[1], v[2], 1.0};
            memcpy(&poles[4 * (size_t)i], h, sizeof h);
        } else {
            QF_VEC3_vec4_homogen(v, v[3], &poles[4 * (size_t)i]);
        }
    }
    double range[2] = {knots[order - 1], knots[n]};
    WFI_RANGE *r = nullptr;
    WFI_TFORM *t = nullptr;
    if (wfi_element<2>(record, 1, &r) == 0 && r) {
        range[0] = r->start;
        range[1] = r->end;
        if (wfi_element<85>(record, 1, &t) == 0 && t)
            app_parm_trans(t->t, 0, r->start, r->end, range);
    } else if (b->trimmed_by_points == 1) {
        WFI_XYZ from = b->trim_start, to = b->trim_end;
        int curve = 0, ifail = 0;
        double tolerance = 1e-8, map[12];
        // A temporary kernel curve is needed only to turn the two trim points into parameters.
        create_kaveltrin_bcurve(record, f, &curve, &tolerance, map, &ifail);
        if (ifail == 0 && curve) {
            // Both searches work on local copies, and the range changes only when both succeed.
            // Otherwise the full knot range stays, never one trimmed end with one untrimmed.
            double a = range[0], e = range[1];
            if (closest_parameter(curve, from, f, &a) == 0 &&
                closest_parameter(curve, to, f, &e) == 0) {
                range[0] = a;
                range[1] = e;
            }
            // The temporary curve is deleted whether or not the parameters were found.
            delent_(&curve, &ifail);
        }
    }
    return zqof5445(n, order, b->closed ? 1 : 0, b->closed, knots.data(), poles.data(), range, id,
                    tag);
}

// Always returns 0; the interface's own result is left in *status. The 16-bit b is widened first
// because the call takes the address of an int.
extern "C" int zqof5447(int a, int16_t b, int c, int n, const double *poles, const double *weights,
                        int *out, int *status)
{
    int wide = b;
    tag_t t = 0;
    qf5447_(&a, &wide, &c, &n, poles, weights, &t, status);
    *out = t;
    return 0;
}

// B-spline by the poles of record 253, unit weights; the values of its descriptors 8, 28 and
// 40 go to the interface as they are.
extern "C" int zqo0253(WFI_ENTITY *record, int *tag)
{
    int32_t *c = nullptr, *n = nullptr, *a = nullptr;
    int16_t *b = nullptr;
    // A record that lacks one of these values gives no curve, yet returns 0.
    if (wfi_element<40>(record, 1, &c) != 0 || wfi_element<40>(record, 2, &n) != 0 ||
        wfi_element<28>(record, 1, &b) != 0 || wfi_element<8>(record, 1, &a) != 0)
        return 0;
    int have = 0;
    wfi305(record, WFI_DESC(1), &have);
    // Surplus points are accepted: with 5 points and a pole count of 4, the first four are used.
    if (*n < 1 || have < *n) {
        bad_data(kvg_source_id(record), "the record holds fewer poles than its pole count");
        return 0;
    }
    // Poles take three doubles here, not four, as the weights go in an array of their own.
    std::vector<double> poles(3 * (size_t)*n), weights((size_t)*n, 1.0);
    for (int i = 0; i < *n; i++) {
        WFI_XYZ *p = nullptr;
        if (wfi_element<1>(record, i + 1, &p) != 0) return 0;
        poles[3 * (size_t)i] = p->x;
        poles[3 * (size_t)i + 1] = p->y;
        poles[3 * (size_t)i + 2] = p->z;
    }
    int status = 0;
    return zqof5447(*a, *b, *c, *n, poles.data(), weights.data(), tag, &status);
}

// Reads the same layout as zqof5445: n + order knots and four doubles for each pole. The closed
// and periodic values are only printed.
extern "C" int print_bcrv_info(int n, int order, int closed, int periodic, const double *knots,
                               const double *poles)
{
    printf("              \n\r");
    printf("# n_poles  order  close  period \n\r");
    printf("  %5d      %5d      %5d     %5d \n\r", n, order, closed, periodic);
    printf("# ------------ \n\r");
    printf("# knots points \n\r");
    printf("# ------------ \n\r");
    for (int i = 0; i < n + order; i++) printf(" %20.8f \n\r", knots[i]);
    printf("# ---------------- \n\r");
    printf("# pole coordinates \n\r");
    printf("# ---------------- \n\r");
    for (int i = 0; i < n; i++)
        printf(" %18.8f %18.8f %18.8f %18.8f \n\r", poles[4 * i], poles[4 * i + 1],
               poles[4 * i + 2], poles[4 * i + 3]);
    return 0;
}
