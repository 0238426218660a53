// Polyline B-curve records refitted as smooth splines through their points: runs between
// corners fitted by CAD splines through points (with end slopes where a corner or a smooth
// closure asks for one), joined into one spline whose data replace the record's.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bld_creators.h"
#include "cadapi/qf.h"
#include "kv_geom_util.h"
#include "sp_curves.h"
#include "wfi_types.h"

namespace {

// Compared with the cosine from turn_cos: a value below kCos15 is a turn of more than 15 degrees,
// and one below kCos160 a turn of more than 160, nearly back on itself.
const double kCos15 = 0.96592582628906831; // cos 15 degrees
const double kCos160 = -0.93969262078590843;

struct P3 {
    double x[3];
};

double dist(const P3 &a, const P3 &b)
{
    return sqrt((a.x[0] - b.x[0]) * (a.x[0] - b.x[0]) + (a.x[1] - b.x[1]) * (a.x[1] - b.x[1]) +
                (a.x[2] - b.x[2]) * (a.x[2] - b.x[2]));
}

// The cosine of the turn from segment ab to segment bc.
double turn_cos(const P3 &a, const P3 &b, const P3 &c)
{
    double u[3], v[3], lu = 0, lv = 0, d = 0;
    for (int k = 0; k < 3; k++) {
        u[k] = b.x[k] - a.x[k];
        v[k] = c.x[k] - b.x[k];
        lu += u[k] * u[k];
        lv += v[k] * v[k];
        d += u[k] * v[k];
    }
    // A zero-length segment has no direction, so it counts as straight on (1.0) instead of
    // dividing by zero. For a = (0,0,0), b = (1,0,0), c = (1,1,0) the dot product is 0, a turn of
    // 90 degrees.
    return lu > 0 && lv > 0 ? d / sqrt(lu * lv) : 1.0;
}

// The record's points in order (homogeneous poles divided by their weight), coincident
// neighbours dropped.
std::vector<P3> record_points(const WFI_BCURVE *b)
{
    std::vector<P3> out;
    for (int i = 0; i < b->poles_count; i++) {
        const double *p = b->poles + (size_t)i * b->dimension;
        // Only records of dimension 4 carry a weight, and a zero weight is taken as 1. The pole
        // {2, 4, 6, 2} gives the point (1, 2, 3).
        const double w = b->dimension == 4 && p[3] != 0 ? p[3] : 1.0;
        P3 q = {{p[0] / w, p[1] / w, p[2] / w}};
        // Measured from the last point kept, not from the previous pole, so a chain of tiny steps
        // still yields a point once it has moved 1e-08 in all.
        if (!out.empty() && dist(out.back(), q) < 1e-08) continue;
        out.push_back(q);
    }
    return out;
}

// Fits one run, retrying once with the degree lowered (875261) or raised (875264).
int fit_run(const std::vector<QF_CURVE_pt_slope_t> &pts, int degree, tag_t *spline)
{
    int rc = QF_CURVE_create_spline_thru_pts(degree, 0, (int)pts.size(), pts.data(), spline);
    if (rc == QF_ERR_DEGREE_TOO_HIGH && degree > 1)
        rc = QF_CURVE_create_spline_thru_pts(degree - 1, 0, (int)pts.size(), pts.data(), spline);
    else if (rc == QF_ERR_DEGREE_TOO_LOW)
        rc = QF_CURVE_create_spline_thru_pts(degree + 1, 0, (int)pts.size(), pts.data(), spline);
    return rc;
}

void set_slope(QF_CURVE_pt_slope_t &p, const double v[3])
{
    p.slope_type = 1;
    memcpy(p.slope, v, sizeof p.slope);
}

// The record's parameter map, when it has one, becomes the unit map.
void unit_map(WFI_ENTITY *e)
{
    WFI_TFORM *m = nullptr;
    // The record's new range is in the spline's own parameters; an old scale or shift left in the
    // map would be applied to it on top.
    if (wfi_element<85>(e, 1, &m) == 0 && m) kvg_map_identity(m->t, 1.0);
}

} // namespace

// The record is changed only after the spline's data are read and both arrays allocated, so a
// failure before that leaves the record and range as they were. A record without a B-curve gives
// 1.
extern "C" int ask_spline_param_data(WFI_ENTITY *record, int spline, double *range)
{
    WFI_BCURVE *b = kvg_main<WFI_TYPE_KV_BCURVE>(record);
    if (!b) return 1;
    QF_CURVE_spline_t s;
    memset(&s, 0, sizeof s);
    int rc = QF_CURVE_ask_spline_data(spline, &s);
    if (rc != 0) return rc;
    const int dim = s.is_rational ? 4 : 3;
    void *poles = nullptr, *knots = nullptr;
    wfi005((int)(sizeof(double) * (size_t)s.num_poles * dim), &poles);
    // A spline has poles + order knots: 4 poles of order 4 need 8.
    wfi005((int)(sizeof(double) * (size_t)(s.num_poles + s.order)), &knots);
    if (poles && knots) {
        double *p = static_cast<double *>(poles);
        for (int i = 0; i < s.num_poles; i++) {
            // The CAD layer gives poles as {x w, y w, z w, w}.
            const double w = s.poles[i][3] != 0 ? s.poles[i][3] : 1.0;
            const double xyz[3] = {s.poles[i][0] / w, s.poles[i][1] / w, s.poles[i][2] / w};
            if (dim == 4) {
                QF_VEC4_vec3_homogen(xyz, w, p + 4 * i);
            } else {
                memcpy(p + 3 * i, xyz, sizeof xyz);
            }
        }
        // Copied, because the arrays the CAD layer returned are freed below while the record keeps
        // its own.
        memcpy(knots, s.knots, sizeof(double) * (size_t)(s.num_poles + s.order));
        b->poles = p;
        b->knots = static_cast<double *>(knots);
        b->dimension = dim;
        b->order = s.order;
        b->poles_count = s.num_poles;
        double r[2] = {0, 0};
        int periodic = 0;
        QF_CURVE_ask_parameterization(spline, r, &periodic);
        b->closed = periodic ? 1 : 0;
        if (range) {
            range[0] = s.start_param;
            range[1] = s.end_param;
        }
    } else {
        rc = QF_ERR_NO_MEMORY;
    }
    QF_free(s.knots);
    QF_free(s.poles);
    return rc;
}

extern "C" int refit_uneven_bspline(WFI_ENTITY *record)
{
    WFI_BCURVE *b = kvg_main<WFI_TYPE_KV_BCURVE>(record);
    if (!b || b->order != 2 || b->poles_count < 3) return 0;
    int rc = 0;
    // A range inside the knot span: the CAD spline's own data, trimmed to it, first.
    double r[2];
    WFI_RANGE *range = nullptr;
    if (kvg_range(record, 1, r) && wfi_element<2>(record, 1, &range) == 0 && range) {
        double m[12];
        double a = r[0], c = r[1];
        // The map's scale and shift take the range to knot parameters: with m[0] = 2 and m[9] = 1,
        // the range 0 to 3 becomes 1 to 7.
        if (kvg_map_from_record(record, m)) a = m[0] * a + m[9], c = m[0] * c + m[9];
        const int n = b->poles_count;
        // An order 2 curve with n poles is defined from knots[1] to knots[n]. With 4 poles and
        // knots 0, 0, 1, 2, 3, 3 that is 0 to 3, so a range from 0.5 to 3 takes this branch.
        if (a > b->knots[1] + 1e-11 || c < b->knots[n] - 1e-11) {
            int cad = 0;
            if (zqo2690(record, &cad) == 0 && cad) {
                double got[2];
                rc = ask_spline_param_data(record, cad, got);
                if (rc == 0) *range = WFI_RANGE{got[0], got[1]};
                QF_OBJ_delete_object(cad);
                unit_map(record);
                // The trimmed data have replaced the record's, so the entry test is repeated: a
                // trim down to two poles leaves a single segment and nothing to refit.
                b = kvg_main<WFI_TYPE_KV_BCURVE>(record);
                if (!b || b->order != 2 || b->poles_count < 3) return rc;
            }
        }
    }
    std::vector<P3> p = record_points(b);
    const int n = (int)p.size();
    if (n < 3) return rc;
    // Corner flags of the interior points; the last point ends a run.
    std::vector<int> flag((size_t)n, 0);
    // Flag 0 lets a run pass through the point; the others end it there. 1 is uneven spacing, such
    // as lengths 1 and 6 (ratio 0.17), where both runs share a slope; 2 is a plain corner, left
    // without slopes; 3 is a near reversal, where each run keeps the direction of its own segment.
    for (int i = 1; i + 1 < n; i++) {
        const double before = dist(p[i - 1], p[i]), after = dist(p[i], p[i + 1]);
        const double ratio = after > 0 ? before / after : 1e300;
        const double c = turn_cos(p[i - 1], p[i], p[i + 1]);
        if (c < kCos160)
            flag[i] = 3;
        else if (c < kCos15)
            flag[i] = 2;
        else if (ratio < 0.2 || ratio > 5.0)
            flag[i] = 1;
    }
    flag[n - 1] = 1;
    bool closed = false;
    double closing[3] = {0, 0, 0};
    // The ends must meet and the turn across the seam stay within 15 degrees. A closed square
    // turns by 90 there and is treated as open. The sum of the last and first segments then serves
    // as slope at both ends, so that the seam stays smooth.
    if (dist(p[n - 1], p[0]) < 1e-10 && n > 3 && turn_cos(p[n - 2], p[0], p[1]) >= kCos15) {
        closed = true;
        for (int k = 0; k < 3; k++)
            closing[k] = (p[n - 1].x[k] - p[n - 2].x[k]) + (p[1].x[k] - p[0].x[k]);
    }
    QF_list_p_t list = nullptr;
    QF_MODL_create_list(&list);
    std::vector<tag_t> made;
    int s = 0;
    while (s < n - 1) {
        // The count of interior points caps a run at 103 points.
        int q = s + 1, interior = 0;
        while (q < n - 1 && flag[q] == 0 && interior < 101) q++, interior++;
        std::vector<QF_CURVE_pt_slope_t> pts;
        // With fewer than five points only the first segment is taken; the next pass starts at its
        // end and measures the run afresh.
        if (q - s + 1 < 5) q = s + 1; // a short run is one segment
        for (int i = s; i <= q; i++) {
            QF_CURVE_pt_slope_t x;
            memset(&x, 0, sizeof x);
            memcpy(x.point, p[i].x, sizeof x.point);
            pts.push_back(x);
        }
        // The degree is one less than the number of conditions, at most 3: two points give 1, and
        // each end slope adds one, so two points with both slopes give a cubic.
        int degree = (int)pts.size() - 1 < 3 ? (int)pts.size() - 1 : 3;
        double v[3];
        if (closed && s == 0) {
            set_slope(pts.front(), closing);
            degree++;
        } else if (s > 0 && flag[s] == 1) {
            // The chord between the point's two neighbours, the same vector the previous run got
            // at its end, so the two runs meet with one tangent.
            for (int k = 0; k < 3; k++) v[k] = p[s + 1].x[k] - p[s - 1].x[k];
            set_slope(pts.front(), v);
            degree++;
        } else if (s > 0 && flag[s] == 3) {
            for (int k = 0; k < 3; k++) v[k] = p[s + 1].x[k] - p[s].x[k];
            set_slope(pts.front(), v);
            degree++;
        }
        if (closed && q == n - 1) {
            set_slope(pts.back(), closing);
            degree++;
        } else if (q < n - 1 && flag[q] == 1) {
            for (int k = 0; k < 3; k++) v[k] = p[q + 1].x[k] - p[q - 1].x[k];
            set_slope(pts.back(), v);
            degree++;
        } else if (q < n - 1 && flag[q] == 3) {
            for (int k = 0; k < 3; k++) v[k] = p[q].x[k] - p[q - 1].x[k];
            set_slope(pts.back(), v);
            degree++;
        }
        if (degree > 3) degree = 3;
        tag_t spline = 0;
        rc = fit_run(pts, degree, &spline);
        // The splines made so far are still deleted below; after a failed fit the record does not
        // take their data.
        if (rc != 0 || !spline) break;
        made.push_back(spline);
        QF_MODL_put_list_item(list, spline);
        // The end point of this run is also the first of the next, which leaves no gap for the
        // join.
        s = q;
    }
    tag_t result = 0;
    if (rc == 0 && !made.empty()) {
        if (made.size() == 1) {
            result = made[0];
        } else {
            int scratch = 0;
            rc = QF_CURVE_create_joined_curve(list, 2, &result, &scratch);
        }
    }
    if (rc == 0 && result) {
        double got[2];
        rc = ask_spline_param_data(record, result, got);
        if (rc == 0 && range) *range = WFI_RANGE{got[0], got[1]};
        unit_map(record);
    }
    // With a single run the result is made[0] itself, which the loop below deletes; deleting it
    // here as well would do so twice. The record holds its own copies, so none of these objects is
    // needed any more.
    if (result && (made.size() != 1)) QF_OBJ_delete_object(result);
    for (tag_t t : made) QF_OBJ_delete_object(t);
    int del = QF_MODL_delete_list(&list);
    return rc != 0 ? rc : del;
}
