// Kernel B-surfaces and knot insertion.
#include "kv_bsurface.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bspline_fix.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "wfi_types.h"
#include "zqo_options.h"

// Builds kernel B-surfaces from neutral records and softens near-tangent breaks in B-surfaces and
// B-curves by adding knots close to them. create_kaveltrin_bsurface copies the record's net and
// knots, passes them through fix_bsurface_data, writes the result back in record units and gives a
// scaled copy to make_bsurface. With the smoothing option on, insert_surface_knots asks the new
// surface for its G1 breaks, find_g1_breaks computes the knot pairs and add_break_knots adds them.
// If a knot went in, the surface is read back, fixed and built a second time.
static const double NO_KNOT = -1000000.0;

// The weight difference is scaled by the largest coordinate of a, so it counts as a length; the
// result therefore depends on which pole comes first. For a = (3,4,0,1) and b = (3,0,0,0.5) it is
// sqrt(16 + (4*0.5)^2) = sqrt(20).
extern "C" double pole_distance4(const double a[4], const double b[4])
{
    double d2 = 0, m = 0;
    for (int i = 0; i < 3; i++) {
        d2 += (a[i] - b[i]) * (a[i] - b[i]);
        if (fabs(a[i]) > m) m = fabs(a[i]);
    }
    double dw = m * (a[3] - b[3]);
    return sqrt(d2 + dw * dw);
}

// Cartesian point and weight of vertex i of a row.
static void vertex_at(const double *v, int index, int vd, int rational, double p[4])
{
    const double *q = v + (size_t)index * vd;
    double w = rational ? q[vd - 1] : 1.0;
    for (int j = 0; j < 3; j++) p[j] = q[j] / w;
    p[3] = w;
}

// Looks at the pole on each break and its two neighbours, in every row of the net, and measures
// how far that pole lies from the line a smooth join would need. The further it is off, the closer
// to the break the two new knots must go. stride steps from pole to pole along the direction under
// test and row_stride from row to row, both counted in vertices. The caller frees *candidates.
extern "C" void find_g1_breaks(int count, const double *params, double tolerance, int degree,
                               const int *mult, const double *knots, int n_knots, int periodic,
                               int n_vertices, int rows, int stride, int row_stride, int vertex_dim,
                               int rational, const double *vertices, double **candidates)
{
    // Room for one pair at least, so a count of 0 still asks for a real block.
    double *out = (double *)malloc(sizeof(double) * (size_t)(2 * (count > 0 ? count : 1)));
    *candidates = out;
    if (tolerance < 1e-8) tolerance = 1e-8;
    for (int c = 0; c < count; c++) {
        out[2 * c] = out[2 * c + 1] = NO_KNOT;
        const double p = params[c];
        int found = -1, sum = 0;
        for (int i = 0; i < n_knots; i++) {
            sum += mult[i];
            if (fabs(knots[i] - p) <= 1e-11) {
                found = i;
                break;
            }
        }
        // A break at the first or last knot has no neighbour on one side to interpolate towards,
        // and an unmatched parameter has no knot at all; both keep NO_KNOT.
        if (found <= 0 || found + 1 >= n_knots) continue;
        // sum counts knots with multiplicity up to and including the break, so this is the pole at
        // the join when the knot has multiplicity equal to the degree. A cubic with multiplicities
        // 4,3,4 has sum 7 at its middle knot, giving j = 3, the fourth of 7 poles.
        int j = sum - degree - 1;
        int k_index = found;
        // Here j is 0, the pole at the seam. The knot before it then lies at the far end of the
        // period, so k and k_prev are taken there while p and k_next stay at the near end.
        if (periodic && sum == degree + 1) {
            int s = 0;
            for (int i = 0; i < n_knots; i++) {
                s += mult[i];
                if (s >= n_vertices) {
                    k_index = i;
                    break;
                }
            }
        }
        const double k = knots[k_index];
        const double k_prev = knots[k_index > 0 ? k_index - 1 : 0];
        const double k_next = knots[found + 1];
        if (j < 0 || j >= n_vertices) continue;
        double max_angle = 0, r1 = 0, r2 = 0;
        int n1 = 0, n2 = 0, deg_before = 0, deg_after = 0;
        std::vector<double> prevs, cur, nexts;
        for (int r = 0; r < rows; r++) {
            const double *row = vertices + (size_t)r * row_stride * vertex_dim;
            int jp = j == 0 ? n_vertices - 2 : j - 1, jn = j == n_vertices - 1 ? 1 : j + 1;
            double P0[4], P1[4], P2[4];
            vertex_at(row, jp * stride, vertex_dim, rational, P0);
            vertex_at(row, j * stride, vertex_dim, rational, P1);
            vertex_at(row, jn * stride, vertex_dim, rational, P2);
            prevs.insert(prevs.end(), P0, P0 + 4);
            cur.insert(cur.end(), P1, P1 + 4);
            nexts.insert(nexts.end(), P2, P2 + 4);
            double d1[3], d2[3], l1 = 0, l2 = 0;
            for (int q = 0; q < 3; q++) {
                d1[q] = P0[q] - P1[q];
                d2[q] = P1[q] - P2[q];
                l1 += d1[q] * d1[q];
                l2 += d2[q] * d2[q];
            }
            l1 = sqrt(l1);
            l2 = sqrt(l2);
            // The turning angle at the pole, 0 when the three poles run straight on. The cosine is
            // clamped because rounding can push it just past 1, where acos gives NaN.
            if (l1 > 0 && l2 > 0) {
                double cs = (d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2]) / (l1 * l2);
                if (cs > 1) cs = 1;
                if (cs < -1) cs = -1;
                double a = acos(cs);
                if (a > max_angle) max_angle = a;
            }
            if (l1 <= 1e-10)
                deg_before++;
            else {
                r1 += l2 / l1;
                n1++;
            }
            if (l2 <= 1e-10)
                deg_after++;
            else {
                r2 += l1 / l2;
                n2++;
            }
        }
        // A turn of 0.1 radian or more in one row marks the break as a real corner, which stays.
        if (max_angle >= 0.1) continue;
        double a;
        // a is the share of the previous pole in the ideal join, from the mean leg ratios over the
        // rows. With legs 1 and 3, r1 = 3 and r2 = 1/3, so a = 1/(1/3 + 1) = 0.75, a quarter of
        // the way from the previous pole to the next. A leg of no length in some row gives no
        // usable ratio, so the fixed shares 0, 1 or 0.5 apply.
        if (!deg_before && !deg_after) {
            r1 = n1 ? r1 / n1 : 0;
            r2 = n2 ? r2 / n2 : 0;
            a = r1 <= r2 ? r1 / (r1 + 1) : 1 / (r2 + 1);
        } else if (deg_before && !deg_after) {
            a = 0.0;
        } else if (!deg_before && deg_after) {
            a = 1.0;
        } else {
            a = 0.5;
        }
        double D = 0;
        for (int r = 0; r < rows; r++) {
            double Q[4];
            for (int q = 0; q < 4; q++)
                Q[q] = a * prevs[(size_t)r * 4 + q] + (1 - a) * nexts[(size_t)r * 4 + q];
            const double *Pj = &cur[(size_t)r * 4];
            double m = 0, d2 = 0;
            for (int q = 0; q < 3; q++) {
                if (fabs(Pj[q]) > m) m = fabs(Pj[q]);
                d2 += (Pj[q] - Q[q]) * (Pj[q] - Q[q]);
            }
            double dev = sqrt(d2 + (m * (Pj[3] - Q[3])) * (m * (Pj[3] - Q[3])));
            if (dev > D) D = dev;
        }
        // The worst row is already within tolerance, so no knots are needed.
        if (D <= 0.99 * tolerance) continue;
        // f stays below 1/degree because D exceeds 0.99 * tolerance here. With tolerance 0.01, D =
        // 0.099 and degree 3, f = 0.1/3 = 0.033, so a break at 1 between knots 0 and 2 gets knots
        // near 0.967 and 1.033.
        double f = (0.99 * tolerance / D) / degree;
        double before = k + f * (k_prev - k), after = p + f * (k_next - p);
        // Keeps the new knot just outside the 1e-11 within which two knots count as equal here,
        // both from the break and from the neighbouring knot.
        if (fabs(before - k) <= 1e-11)
            before = k - 1.1e-11;
        else if (fabs(before - k_prev) <= 1e-11)
            before = k_prev + 1.1e-11;
        if (fabs(after - p) <= 1e-11)
            after = p + 1.1e-11;
        else if (fabs(after - k_next) <= 1e-11)
            after = k_next - 1.1e-11;
        out[2 * c] = before;
        out[2 * c + 1] = after;
    }
}

static void report_add(int rc, bool v)
{
    if (rc == 34)
        printf(" ERROR :  bsurf is attached to geometry\n");
    else if (rc == 120)
        printf(v ? " ERROR :  bad V parameter given\n" : " ERROR :  bad U parameter given\n");
    else if (rc == 978)
        printf(" ERROR :  invalid knot multiplicity\n");
}

// Shifts by one period at most, so t may lie no further than that outside iv. With iv = 0..1,
// -0.05 becomes 0.95.
static double wrap(double t, const double iv[2], bool periodic)
{
    if (!periodic) return t;
    double len = iv[1] - iv[0];
    if (t > iv[1])
        t -= len;
    else if (t < iv[0])
        t += len;
    return t;
}

// Adds each found break (2n candidates, -100000 or less meaning none) as a knot through `add`,
// counting the insertions and reporting each refusal in the direction `v`.
static void add_break_knots(int n, const double *cand, const double iv[2], bool periodic, bool v,
                            int *inserted, int (*add)(VK_tag_t entity, double t), VK_tag_t entity)
{
    for (int i = 0; i < 2 * n; i++) {
        if (cand[i] <= -100000) continue;
        int rc = add(entity, wrap(cand[i], iv, periodic));
        if (rc == 0)
            (*inserted)++;
        else {
            // A refused knot is dropped and the loop goes on, so the failure must not linger in
            // the kernel layer.
            clear_last_VK_failure();
            report_add(rc, v);
        }
    }
}

// Treats the curve as a net of a single row. *inserted stays 0 when the curve can't be asked, its
// degree is 1 or no break is found. The arrays from the kernel are released at the end whether or
// not knots went in.
extern "C" void insert_curve_knots(int curve, double tolerance, int *inserted)
{
    *inserted = 0;
    VK_BCURVE_sf_t sf{};
    if (VK_BCURVE_ask(curve, &sf) != 0) {
        clear_last_VK_failure();
        return;
    }
    VK_PARAM_sf_t par{};
    VK_CURVE_ask_param(curve, &par);
    int n = 0;
    double *params = nullptr;
    if (sf.degree > 1 && VK_BCURVE_find_g1_discontinuity(curve, 0, &n, &params) == 0 && n > 0) {
        double *cand = nullptr;
        find_g1_breaks(n, params, tolerance, sf.degree, sf.knot_mult, sf.knot, sf.n_knots,
                       sf.is_periodic, sf.n_vertices, 1, 1, 1, sf.vertex_dim, sf.is_rational,
                       sf.vertex, &cand);
        add_break_knots(n, cand, par.interval, sf.is_periodic, false, inserted, VK_BCURVE_add_knot,
                        curve);
        free(cand);
    }
    VK_MEMORY_free(params);
    VK_MEMORY_free(sf.vertex);
    VK_MEMORY_free(sf.knot);
    VK_MEMORY_free(sf.knot_mult);
}

extern "C" void insert_surface_knots(int surface, double tolerance, int *inserted)
{
    *inserted = 0;
    VK_BSURF_sf_t sf{};
    if (VK_BSURF_ask(surface, &sf) != 0) {
        clear_last_VK_failure();
        return;
    }
    VK_PARAM_sf_t pu{}, pv{};
    VK_SURF_ask_params(surface, &pu, &pv);
    int nu = 0, nv = 0;
    double *up = nullptr, *vp = nullptr;
    if (VK_BSURF_find_g1_discontinuity(surface, 0, &nu, &up, &nv, &vp) == 0) {
        // Kernel vertices run with v fastest: along u the stride is n_v, across it 1.
        if (nu > 0 && sf.u_degree > 1) {
            double *cand = nullptr;
            find_g1_breaks(nu, up, tolerance, sf.u_degree, sf.u_knot_mult, sf.u_knot, sf.n_u_knots,
                           sf.is_u_periodic, sf.n_u_vertices, sf.n_v_vertices, sf.n_v_vertices, 1,
                           sf.vertex_dim, sf.is_rational, sf.vertex, &cand);
            add_break_knots(nu, cand, pu.interval, sf.is_u_periodic, false, inserted,
                            VK_BSURF_add_u_knot, surface);
            free(cand);
        }
        if (nv > 0 && sf.v_degree > 1) {
            double *cand = nullptr;
            // The v pass still reads the data asked before the u knots were added. That works
            // because adding u knots leaves the v knots as they were, and sf remains a consistent
            // snapshot of net and knots.
            find_g1_breaks(nv, vp, tolerance, sf.v_degree, sf.v_knot_mult, sf.v_knot, sf.n_v_knots,
                           sf.is_v_periodic, sf.n_v_vertices, sf.n_u_vertices, 1, sf.n_v_vertices,
                           sf.vertex_dim, sf.is_rational, sf.vertex, &cand);
            add_break_knots(nv, cand, pv.interval, sf.is_v_periodic, true, inserted,
                            VK_BSURF_add_v_knot, surface);
            free(cand);
        }
    } else {
        clear_last_VK_failure();
    }
    VK_MEMORY_free(up);
    VK_MEMORY_free(vp);
    VK_MEMORY_free(sf.vertex);
    VK_MEMORY_free(sf.u_knot);
    VK_MEMORY_free(sf.v_knot);
    VK_MEMORY_free(sf.u_knot_mult);
    VK_MEMORY_free(sf.v_knot_mult);
}

// A kernel B-surface of record-order data (u fastest, Cartesian, kernel units).
static int make_bsurface(const ZQ_BSURF_WORK &w, bool u_periodic, bool v_periodic, int32_t *tag)
{
    int nu = w.nu, nv = w.nv, uoff = 0, voff = 0;
    if (u_periodic) {
        int r = em0928_(&w.nu, &w.u_order, w.u_knots.data());
        if (r == 0)
            u_periodic = false;
        else {
            // With order 4, 9 poles and r = 3, 6 poles remain and uoff is 3, so the 7 knots at
            // positions 3 to 9 are used: exactly one period.
            nu -= r;
            uoff = w.u_order - 1;
        }
    }
    if (v_periodic) {
        int r = em0928_(&w.nv, &w.v_order, w.v_knots.data());
        if (r == 0)
            v_periodic = false;
        else {
            nv -= r;
            voff = w.v_order - 1;
        }
    }
    const bool rational = w.dimension == 4;
    const int vd = rational ? 4 : 3;
    std::vector<double> v((size_t)nu * nv * vd);
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nv; j++) {
            // Indexing uses the full w.nu, not the reduced nu, or rows would shift once trailing
            // poles are dropped. The loop also swaps the order to v fastest and multiplies by the
            // weight: x = 4 with weight 0.5 is stored as 2.
            const double *p = &w.net[((size_t)j * w.nu + i) * w.dimension];
            double wt = rational ? p[3] : 1.0;
            double *q = &v[((size_t)i * nv + j) * vd];
            for (int c = 0; c < 3; c++) q[c] = p[c] * wt;
            if (rational) q[3] = wt;
        }
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    if (u_periodic) {
        kvg_compress_knots(w.u_knots.data() + uoff, nu + 1, uk, um);
        um.front() = um.back() = 1;
    } else {
        kvg_compress_knots(w.u_knots.data(), w.nu + w.u_order, uk, um);
    }
    if (v_periodic) {
        kvg_compress_knots(w.v_knots.data() + voff, nv + 1, vk, vm);
        vm.front() = vm.back() = 1;
    } else {
        kvg_compress_knots(w.v_knots.data(), w.nv + w.v_order, vk, vm);
    }
    VK_BSURF_sf_t sf{};
    sf.u_degree = w.u_order - 1;
    sf.v_degree = w.v_order - 1;
    sf.n_u_vertices = nu;
    sf.n_v_vertices = nv;
    sf.vertex_dim = vd;
    sf.is_rational = rational;
    sf.vertex = v.data();
    sf.n_u_knots = (int)uk.size();
    sf.n_v_knots = (int)vk.size();
    sf.u_knot = uk.data();
    sf.v_knot = vk.data();
    sf.u_knot_mult = um.data();
    sf.v_knot_mult = vm.data();
    sf.is_u_periodic = u_periodic;
    sf.is_v_periodic = v_periodic;
    int rc = VK_BSURF_create(&sf, tag);
    // A refused periodic form is tried once more with both directions open and the full set of
    // poles. The flags are then false, so the recursion ends there.
    if (rc != 0 && (u_periodic || v_periodic)) {
        clear_last_VK_failure();
        return make_bsurface(w, false, false, tag);
    }
    return rc;
}

// Writes fixed data back into the record; arrays that must grow get new room from the store.
static void write_back(WFI_BSURFACE *b, const ZQ_BSURF_WORK &d)
{
    const int old_net = b->nu * b->nv * b->dimension, new_net = d.nu * d.nv * d.dimension;
    if (new_net > old_net) {
        void *mem = nullptr;
        if (wfi005((int)(sizeof(double) * (size_t)new_net), &mem) != 0 || !mem) return;
        b->net = (double *)mem;
    }
    if (d.nu + d.u_order > b->nu + b->u_order) {
        void *mem = nullptr;
        if (wfi005((int)(sizeof(double) * (size_t)(d.nu + d.u_order)), &mem) != 0 || !mem) return;
        b->u_knots = (double *)mem;
    }
    if (d.nv + d.v_order > b->nv + b->v_order) {
        void *mem = nullptr;
        if (wfi005((int)(sizeof(double) * (size_t)(d.nv + d.v_order)), &mem) != 0 || !mem) return;
        b->v_knots = (double *)mem;
    }
    memcpy(b->net, d.net.data(), sizeof(double) * (size_t)new_net);
    memcpy(b->u_knots, d.u_knots.data(), sizeof(double) * (size_t)(d.nu + d.u_order));
    memcpy(b->v_knots, d.v_knots.data(), sizeof(double) * (size_t)(d.nv + d.v_order));
    b->nu = d.nu;
    b->nv = d.nv;
    b->dimension = d.dimension;
}

// A record without a B-surface element returns 0 with *tag 0 and *ifail untouched, so callers must
// look at *tag too. Bad counts, missing arrays or a dimension other than 3 or 4 give 1057.
extern "C" int create_kaveltrin_bsurface(WFI_ENTITY *e, double scale, int *tag, double *tolerance,
                                         double map[12], int *ifail)
{
    // fix_bsurface_data receives *tolerance by address, so the entry value is kept for the knot
    // insertion.
    const double t0 = *tolerance;
    *tag = 0;
    if (!kvg_map_from_record(e, map)) kvg_map_identity(map, 1.0);
    WFI_BSURFACE *b = kvg_main<WFI_TYPE_KV_BSURFACE>(e);
    if (!b) return 0;
    if (b->nu < 1 || b->nv < 1 || !b->net || !b->u_knots || !b->v_knots ||
        (b->dimension != 3 && b->dimension != 4)) {
        *ifail = 1057;
        return failure_occurred(*ifail);
    }
    ZQ_BSURF_WORK d;
    d.dimension = b->dimension;
    d.u_order = b->u_order;
    d.v_order = b->v_order;
    d.nu = b->nu;
    d.nv = b->nv;
    d.net.assign(b->net, b->net + (size_t)d.nu * d.nv * d.dimension);
    d.u_knots.assign(b->u_knots, b->u_knots + (size_t)(d.nu + d.u_order));
    d.v_knots.assign(b->v_knots, b->v_knots + (size_t)(d.nv + d.v_order));
    int uc = 0, vc = 0;
    fix_bsurface_data(e, d, scale, tolerance, &uc, &vc);
    // Must come before the scaling below, because the record keeps its own units.
    write_back(b, d);
    b->u_closed = uc;
    b->v_closed = vc;
    ZQ_BSURF_WORK k = d;
    for (size_t i = 0; i < (size_t)k.nu * k.nv; i++)
        for (int c = 0; c < 3; c++) k.net[i * k.dimension + c] *= scale;
    const int saved = kvg_iparam(1);
    *ifail = make_bsurface(k, uc == 1, vc == 1, tag);
    // Failure 911 gets a second attempt with interface parameter 1 at 0. That setting lasts
    // through the rebuild below, and the saved value is put back at the end.
    if (*ifail == 911) {
        kvg_set_iparam(1, 0);
        *ifail = make_bsurface(k, uc == 1, vc == 1, tag);
    }
    if (ask_smooth_knot_ins() && *ifail == 0) {
        int inserted = 0;
        insert_surface_knots(*tag, t0 * scale, &inserted);
        if (inserted) {
            VK_BSURF_sf_t sf{};
            if (VK_BSURF_ask(*tag, &sf) == 0) {
                ZQ_BSURF_WORK r;
                r.dimension = sf.is_rational ? 4 : 3;
                r.u_order = sf.u_degree + 1;
                r.v_order = sf.v_degree + 1;
                r.nu = sf.n_u_vertices;
                r.nv = sf.n_v_vertices;
                r.net.assign((size_t)r.nu * r.nv * r.dimension, 0.0);
                for (int i = 0; i < r.nu; i++)
                    for (int j = 0; j < r.nv; j++) {
                        const double *q = sf.vertex + ((size_t)i * r.nv + j) * sf.vertex_dim;
                        double w = sf.is_rational ? q[3] : 1.0;
                        double *p = &r.net[((size_t)j * r.nu + i) * r.dimension];
                        // Undoes scale and weight together: 500 with scale 1000 and weight 0.5
                        // gives 500/(1000*0.5) = 1.
                        for (int c = 0; c < 3; c++) p[c] = q[c] / (scale * w);
                        if (sf.is_rational) p[3] = w;
                    }
                for (int i = 0; i < sf.n_u_knots; i++)
                    for (int m = 0; m < sf.u_knot_mult[i]; m++) r.u_knots.push_back(sf.u_knot[i]);
                for (int i = 0; i < sf.n_v_knots; i++)
                    for (int m = 0; m < sf.v_knot_mult[i]; m++) r.v_knots.push_back(sf.v_knot[i]);
                // Only a surface open in both directions is rebuilt; a periodic one keeps its
                // inserted knots and stays as it is.
                bool plain = !sf.is_u_periodic && !sf.is_v_periodic;
                VK_MEMORY_free(sf.vertex);
                VK_MEMORY_free(sf.u_knot);
                VK_MEMORY_free(sf.v_knot);
                VK_MEMORY_free(sf.u_knot_mult);
                VK_MEMORY_free(sf.v_knot_mult);
                if (plain) {
                    double t = t0 * scale;
                    if (t < 1e-8) t = 1e-8;
                    int ruc = 0, rvc = 0;
                    fix_bsurface_data(nullptr, r, 1.0, &t, &ruc, &rvc);
                    *tolerance = t / scale;
                    for (size_t i = 0; i < (size_t)r.nu * r.nv; i++)
                        for (int c = 0; c < 3; c++) r.net[i * r.dimension + c] *= scale;
                    int32_t second = 0;
                    // The first surface is deleted only once its replacement exists. If the second
                    // build fails, the first one, with its added knots, remains the result and
                    // *ifail stays 0.
                    if (make_bsurface(r, ruc == 1, rvc == 1, &second) == 0 && second) {
                        VK_ENTITY_delete(1, tag);
                        *tag = second;
                    } else {
                        clear_last_VK_failure();
                    }
                }
            }
        }
    }
    kvg_set_iparam(1, saved);
    return failure_occurred(*ifail);
}
