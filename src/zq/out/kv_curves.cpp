// Kernel curves from neutral curve records.
#include "kv_curves.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "bspline_fix.h"
#include "kv_bsurface.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "wfi_types.h"
#include "zqo_options.h"

// Creates kernel points, lines, circles, ellipses and B-curves from neutral records, together with
// the map that carries record parameters to kernel parameters. In that map the scale of parameter
// k is at 4*k and its offset at 9 + k, and app_parm_trans and app_inv_parm_trans apply it forwards
// and backwards to an interval. The create functions scale lengths into kernel units and build the
// geometry. For curves whose record sense is 0 they then call a negate function, which replaces
// the curve by its reverse and adjusts the map to match.
extern "C" void app_parm_trans(const double map[12], int k, double a, double b, double out[2])
{
    double s = map[4 * k], o = map[9 + k];
    double x = s * a + o, y = s * b + o;
    // A negative scale turns the interval round, so the ends are swapped to keep the lower one
    // first. With s = -2 and o = 1, 0..3 becomes -5..1.
    if (s < 0) {
        out[0] = y;
        out[1] = x;
    } else {
        out[0] = x;
        out[1] = y;
    }
}

// Solves x = s*t + o for both ends and swaps them under a negative scale, which makes it the
// inverse of app_parm_trans: with s = -2 and o = 1, -5..1 goes back to 0..3.
extern "C" void app_inv_parm_trans(const double map[12], int k, double a, double b, double out[2])
{
    double s = map[4 * k], o = map[9 + k];
    if (s == 0) { // a map without scale has no inverse: the interval stays
        out[0] = a;
        out[1] = b;
        return;
    }
    if (s >= 0) {
        out[0] = (a - o) / s;
        out[1] = (b - o) / s;
    } else {
        out[0] = (b - o) / s;
        out[1] = (a - o) / s;
    }
}

// The map is set whether or not the record holds a point. Without one, *tag is 0 and *ifail keeps
// the caller's value.
extern "C" void create_kaveltrin_point(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                       int *ifail)
{
    *tag = 0;
    WFI_POINT *p = kvg_main<WFI_TYPE_KV_POINT>(e);
    if (p) {
        double x = p->position.x * scale, y = p->position.y * scale, z = p->position.z * scale;
        *ifail = kvg_retry_911([&] {
            int f = 0;
            crcapo_(&x, &y, &z, tag, &f);
            return f;
        });
        failure_occurred(*ifail);
    }
    kvg_map_identity(map, 0.0);
}

extern "C" void create_kaveltrin_line(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                      int *ifail)
{
    *tag = 0;
    // A map from the record yields parameters in record lengths, so its scale needs the unit
    // factor as well. The direction further down carries no length and is left unscaled.
    if (kvg_map_from_record(e, map))
        map[0] *= scale;
    else
        kvg_map_identity(map, 0.0);
    WFI_LINE *l = kvg_main<WFI_TYPE_KV_LINE>(e);
    if (!l) return;
    double p[3] = {l->start.x * scale, l->start.y * scale, l->start.z * scale};
    double d[3] = {l->direction.x, l->direction.y, l->direction.z};
    *ifail = kvg_retry_911([&] {
        int f = 0;
        crlicu_(p, d, tag, &f);
        return f;
    });
    failure_occurred(*ifail);
    if (*ifail == 0 && kvg_sense(e) == 0) negate_linear(e, tag, map, ifail);
}

// The identity map is set first so that an early return still leaves a usable one; the record's
// own map replaces it once the circle data has been read.
extern "C" void create_kaveltrin_circle(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                        int *ifail)
{
    *tag = 0;
    kvg_map_identity(map, 1.0);
    WFI_CIRCLE *c = nullptr;
    int s1 = wfi_element<WFI_TYPE_KV_CIRCLE>(e, 1, &c);
    double rows[9];
    int s2 = s1 == 0 ? kvg_placement_rows(e, rows) : 0;
    // The status words are merged by OR, so *ifail is nonzero if either read failed or the element
    // is absent, but it need not equal a single status code.
    if (s1 != 0 || s2 != 0 || !c) {
        *ifail = s1 | s2 | (c ? 0 : WFI_NONE);
        return;
    }
    kvg_map_from_record(e, map);
    VK_CIRCLE_sf_t sf;
    sf.basis_set.location[0] = c->centre.x * scale;
    sf.basis_set.location[1] = c->centre.y * scale;
    sf.basis_set.location[2] = c->centre.z * scale;
    double axis[3] = {rows[6], rows[7], rows[8]};
    kvg_unit(axis);
    memcpy(sf.basis_set.axis, axis, sizeof axis);
    // The first placement row only suggests the reference direction; it is made perpendicular to
    // the axis, which the placement data need not guarantee exactly.
    kvg_perpendicular(axis, rows, sf.basis_set.ref_direction);
    sf.radius = c->radius * scale;
    int rc = VK_CIRCLE_create(&sf, tag);
    int fail = 0;
    if (rc != 0) {
        // These two failures get another attempt with the simpler circle, and 911 also needs
        // interface parameter 1 at 0 while it runs. Other failures are printed and passed on.
        if (rc == 5019 || rc == 911) {
            clear_last_VK_failure();
            // The simpler circle of the classic interface: its reference direction is its own.
            auto classic = [&] {
                VK_CIRCLE_sf_t s2c = sf;
                kvg_perpendicular(axis, nullptr, s2c.basis_set.ref_direction);
                return VK_CIRCLE_create(&s2c, tag);
            };
            if (rc == 911) {
                int saved = kvg_iparam(1);
                kvg_set_iparam(1, 0);
                fail = classic();
                kvg_set_iparam(1, saved);
            } else {
                fail = classic();
            }
        } else {
            print_VK_failure_message();
            clear_last_VK_failure();
            fail = rc;
        }
    }
    // fail is 0 both when the first attempt worked and when the simpler circle did, so a nonzero
    // rc from the first attempt doesn't count against the result.
    if (*tag && fail == 0) {
        *ifail = 0;
        if (kvg_sense(e) == 0) {
            negate_circular(e, tag, map, ifail);
            // A failed reversal leaves the circle running forward: that is a failure.
            if (*ifail != 0) return;
        }
        *ifail = 0;
    } else {
        *ifail = fail ? fail : rc;
    }
}

extern "C" void create_kaveltrin_ellipse(WFI_ENTITY *e, double scale, int *tag, double map[12],
                                         int *ifail)
{
    *tag = 0;
    if (!kvg_map_from_record(e, map)) kvg_map_identity(map, 1.0);
    WFI_ELLIPSE *el = kvg_main<WFI_TYPE_KV_ELLIPSE>(e);
    double rows[9];
    if (!el || kvg_placement_rows(e, rows) != 0) return;
    VK_ELLIPSE_sf_t sf;
    sf.basis_set.location[0] = el->centre.x * scale;
    sf.basis_set.location[1] = el->centre.y * scale;
    sf.basis_set.location[2] = el->centre.z * scale;
    double axis[3] = {rows[6], rows[7], rows[8]};
    kvg_unit(axis);
    memcpy(sf.basis_set.axis, axis, sizeof axis);
    double major = el->semi_axis1 * scale, minor = el->semi_axis2 * scale;
    const double *ref = rows;
    // R1 must receive the larger semi-axis, and the reference direction has to follow it.
    // Semi-axes 2 and 5 give R1 = 5 and R2 = 2, with the direction taken from the second placement
    // row.
    if (major < minor) {
        double t = major;
        major = minor;
        minor = t;
        ref = rows + 3;
    }
    kvg_perpendicular(axis, ref, sf.basis_set.ref_direction);
    sf.R1 = major;
    sf.R2 = minor;
    *ifail = kvg_retry_911([&] { return VK_ELLIPSE_create(&sf, tag); });
    failure_occurred(*ifail);
    if (*ifail == 0 && *tag && kvg_sense(e) == 0) negate_circular(e, tag, map, ifail);
}

// A kernel B-curve of Cartesian data (x, y, z, [w]) already in kernel units; periodic drops
// the repeating trailing poles.
static int make_bcurve(const ZQ_BCURVE_WORK &d, bool periodic, int32_t *tag)
{
    int n = d.n, off = 0;
    if (periodic) {
        // em0928_ gives the number of repeated trailing poles. With order 3, 8 poles and r = 2, 6
        // poles remain and off is 2, so the 7 knots at positions 2 to 8 span one period.
        int r = em0928_(&d.n, &d.order, d.knots.data());
        if (r == 0)
            periodic = false; // clamped ends close without a periodic form
        else {
            n = d.n - r;
            off = d.order - 1;
        }
    }
    const bool rational = d.dimension == 4;
    const int vd = rational ? 4 : 3;
    std::vector<double> v((size_t)n * vd);
    for (int i = 0; i < n; i++) {
        double w = rational ? d.poles[(size_t)i * 4 + 3] : 1.0;
        // The kernel takes coordinates already multiplied by the weight, while the record data
        // holds plain Cartesian ones.
        for (int j = 0; j < 3; j++)
            v[(size_t)i * vd + j] = d.poles[(size_t)i * d.dimension + j] * w;
        if (rational) v[(size_t)i * vd + 3] = w;
    }
    std::vector<double> kn;
    std::vector<int> km;
    if (periodic)
        kvg_compress_knots(d.knots.data() + off, n + 1, kn, km);
    else
        kvg_compress_knots(d.knots.data(), d.n + d.order, kn, km);
    if (periodic) {
        // One period: interior knots as stored, the two ends of equal multiplicity.
        km.front() = km.back() = 1;
    }
    VK_BCURVE_sf_t sf{};
    sf.degree = d.order - 1;
    sf.n_vertices = n;
    sf.vertex_dim = vd;
    sf.is_rational = rational;
    sf.vertex = v.data();
    sf.n_knots = (int)kn.size();
    sf.knot = kn.data();
    sf.knot_mult = km.data();
    sf.is_periodic = periodic;
    int rc = VK_BCURVE_create(&sf, tag);
    // The fallback starts again from d, whose poles and knots are still complete, and runs only
    // once because periodic is then false.
    if (rc != 0 && periodic) {
        clear_last_VK_failure();
        return make_bcurve(d, false, tag);
    }
    return rc;
}

// Writes fixed data back into the record; arrays that must grow get new room from the store.
static void write_back(WFI_BCURVE *b, const ZQ_BCURVE_WORK &d)
{
    const int old_poles = b->poles_count * b->dimension, old_knots = b->poles_count + b->order;
    const int new_poles = d.n * d.dimension, new_knots = d.n + d.order;
    if (new_poles > old_poles) {
        void *mem = nullptr;
        if (wfi005((int)(sizeof(double) * (size_t)new_poles), &mem) != 0 || !mem) return;
        b->poles = (double *)mem;
    }
    if (new_knots > old_knots) {
        void *mem = nullptr;
        if (wfi005((int)(sizeof(double) * (size_t)new_knots), &mem) != 0 || !mem) return;
        b->knots = (double *)mem;
    }
    memcpy(b->poles, d.poles.data(), sizeof(double) * (size_t)new_poles);
    memcpy(b->knots, d.knots.data(), sizeof(double) * (size_t)new_knots);
    b->poles_count = d.n;
    b->order = d.order;
    b->dimension = d.dimension;
}

// The stages depend on their order: fix the data in record units, write it back, scale a copy,
// build, optionally add knots and rebuild, and reverse last so that the map is adjusted for the
// curve finally kept. t0 holds the entry tolerance, because fix_bcurve_data gets *tolerance by
// address.
extern "C" int create_kaveltrin_bcurve(WFI_ENTITY *e, double scale, int *tag, double *tolerance,
                                       double map[12], int *ifail)
{
    const bool knot_insertion = ask_smooth_knot_ins() != 0;
    const double t0 = *tolerance;
    *tag = 0;
    WFI_BCURVE *b = nullptr;
    int st = wfi_element<WFI_TYPE_KV_BCURVE>(e, 1, &b);
    // A record without the array is no failure and returns 0 with *tag 0; other read failures are
    // returned directly and leave *ifail alone.
    if (st != 0 || !b) return st == WFI_NO_ARRAY ? 0 : st;
    const bool has_map = kvg_map_from_record(e, map);
    if (!has_map) kvg_map_identity(map, 0.0);
    if (b->poles_count < 1 || b->order < 1 || !b->poles || !b->knots ||
        (b->dimension != 3 && b->dimension != 4)) {
        *ifail = 1057;
        return failure_occurred(*ifail);
    }
    ZQ_BCURVE_WORK d;
    d.dimension = b->dimension;
    d.order = b->order;
    d.n = b->poles_count;
    d.poles.assign(b->poles, b->poles + (size_t)d.n * d.dimension);
    d.knots.assign(b->knots, b->knots + (size_t)(d.n + d.order));
    double local[12];
    int closed = b->closed;
    int status = fix_bcurve_data(tolerance, e, d, scale, local, &closed);
    if (status == ZQ_SPLINE_NO_CURVE) {
        *tag = 0;
        *ifail = 1057;
        return failure_occurred(*ifail);
    }
    write_back(b, d);
    b->closed = closed || b->closed;
    if (has_map) {
        // Local map first, then the record's map.
        map[9] = local[9] * map[0] + map[9];
        map[0] = local[0] * map[0];
        WFI_TFORM *t = nullptr;
        if (wfi_element<85>(e, 1, &t) == 0 && t) memcpy(t->t, map, sizeof(double) * 12);
    }
    ZQ_BCURVE_WORK k = d;
    for (int i = 0; i < k.n; i++)
        for (int j = 0; j < 3; j++) k.poles[(size_t)i * k.dimension + j] *= scale;
    const int saved = kvg_iparam(1);
    *ifail = make_bcurve(k, b->closed == 1, tag);
    // The 0 set here also covers the rebuild after knot insertion; the saved value returns before
    // the reversal.
    if (*ifail == 911) {
        kvg_set_iparam(1, 0);
        *ifail = make_bcurve(k, b->closed == 1, tag);
    }
    if (knot_insertion && *ifail == 0) {
        int inserted = 0;
        insert_curve_knots(*tag, t0 * scale, &inserted);
        if (inserted) {
            VK_BCURVE_sf_t sf{};
            if (VK_BCURVE_ask(*tag, &sf) == 0) {
                ZQ_BCURVE_WORK r;
                r.order = sf.degree + 1;
                r.dimension = sf.is_rational ? 4 : 3;
                r.n = sf.n_vertices;
                for (int i = 0; i < sf.n_vertices; i++) {
                    double w = sf.is_rational ? sf.vertex[i * sf.vertex_dim + 3] : 1.0;
                    for (int j = 0; j < 3; j++)
                        r.poles.push_back(sf.vertex[i * sf.vertex_dim + j] / (scale * w));
                    if (sf.is_rational) r.poles.push_back(w);
                }
                for (int i = 0; i < sf.n_knots; i++)
                    for (int m = 0; m < sf.knot_mult[i]; m++) r.knots.push_back(sf.knot[i]);
                VK_MEMORY_free(sf.vertex);
                VK_MEMORY_free(sf.knot);
                VK_MEMORY_free(sf.knot_mult);
                // Fixing and rebuilding need the full knot vector of an open curve, poles plus
                // order: a cubic with 7 poles must have 11 knots. Otherwise the curve with its
                // inserted knots is kept as it is.
                if (!sf.is_periodic && (int)r.knots.size() == r.n + r.order) {
                    double t = t0 * scale;
                    if (t < 1e-8) t = 1e-8;
                    double lm[12];
                    int rclosed = 0;
                    fix_bcurve_data(&t, nullptr, r, 1.0, lm, &rclosed);
                    *tolerance = t / scale;
                    for (int i = 0; i < r.n; i++)
                        for (int j = 0; j < 3; j++) r.poles[(size_t)i * r.dimension + j] *= scale;
                    int32_t second = 0;
                    // Nothing is deleted until the second curve exists, so a failed rebuild costs
                    // only the refinement and *ifail stays 0.
                    if (make_bcurve(r, rclosed == 1, &second) == 0 && second) {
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
    if (*tag && *ifail == 0 && kvg_sense(e) == 0) negate_bcurve(e, tag, map, ifail);
    return failure_occurred(*ifail);
}

// Reverses the curve of *tag into a new one; 0 on success.
static int reverse(int *tag)
{
    VK_tag_t rev = 0;
    int rc = VK_CURVE_make_curve_reversed(*tag, &rev);
    if (rc == 0 && rev) {
        VK_ENTITY_delete(1, tag);
        *tag = rev;
    } else {
        clear_last_VK_failure();
    }
    return rc;
}

// Moves the offset so that a range starting at 0 begins at minus the old end. With scale 1000,
// offset 0 and range 0..2, m1 is 2000 and the range now maps to -2000..0. Without a range in the
// record the map is left alone.
extern "C" void negate_linear(WFI_ENTITY *e, int *tag, double map[12], int *ifail)
{
    *ifail = reverse(tag);
    double r[2];
    if (kvg_range(e, 1, r) && failure_occurred(*ifail) == 0) {
        double m1 = r[1] * map[0] + map[9];
        map[9] = -m1;
    }
}

extern "C" void negate_circular(WFI_ENTITY *e, int *tag, double map[12], int *ifail)
{
    double r[2];
    bool has_range = kvg_range(e, 1, r);
    double p0[3] = {0, 0, 0};
    double m1 = 0;
    if (has_range) {
        double m0 = r[0] * map[0] + map[9];
        m1 = r[1] * map[0] + map[9];
        // The start point of the arc is taken before the reversal, which deletes this curve. Its
        // parameter on the reversed curve then fixes the new offset.
        VK_CURVE_eval(*tag, m0, 0, p0);
    }
    *ifail = reverse(tag);
    if (has_range && failure_occurred(*ifail) == 0) {
        double d = 0, closest[3], param[2] = {0, 0};
        VK_GEOM_range_vector(*tag, p0, &d, closest, param);
        double t = param[0];
        // Rounding can put the seam point just below 0, which is pulled back to 0.
        if (t > -1e-10 && t < 0) t = 0;
        // With scale 1, offset 0 and range 1..2, a start point found at 5.283 on the reversed
        // circle gives offset 3.283. The range becomes 4.283..5.283 and ends at the old start.
        map[9] = t - m1;
    }
}

extern "C" void negate_bcurve(WFI_ENTITY *e, int *tag, double map[12], int *ifail)
{
    double old_iv[2] = {0, 0}, new_iv[2] = {0, 0};
    // The old interval has to be read now, because reverse deletes the curve.
    VK_CURVE_ask_interval(*tag, old_iv);
    *ifail = reverse(tag);
    double r[2];
    if (kvg_range(e, 1, r) && failure_occurred(*ifail) == 0) {
        VK_CURVE_ask_interval(*tag, new_iv);
        double s = map[0], o = map[9];
        double m0 = r[0] * s + o, m1 = r[1] * s + o;
        // Mirrors the range within the interval. With old and new interval 0..10, scale 1, offset
        // 0 and range 2..5, the offset becomes (10 - 5) + 0 - 2 = 3, so the range maps to 5..8.
        map[9] = (old_iv[1] - m1) + new_iv[0] - m0;
        // Matters only if the reversed curve has an interval of another length; the test avoids
        // dividing by an empty one.
        if (old_iv[1] != old_iv[0]) map[0] = (new_iv[1] - new_iv[0]) * s / (old_iv[1] - old_iv[0]);
    }
}
