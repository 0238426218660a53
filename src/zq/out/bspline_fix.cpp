// B-spline data chains and the arc-length reparameterisation of knot vectors.
#include "bspline_fix.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/qf_legacy.h"
#include "xlfui_message.h"
#include "zqo_options.h"

namespace {

// Chords shorter than this count as zero length. It is an absolute value in the units of the
// poles.
const double TINY = 1e-10;

double dist3(const double *a, const double *b)
{
    double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return sqrt(dx * dx + dy * dy + dz * dz);
}

// Cartesian part of a homogeneous pole.
void cart(const double *h, double out[3])
{
    // A zero weight is read as 1, so the division is always defined.
    double w = h[3] != 0 ? h[3] : 1.0;
    out[0] = h[0] / w;
    out[1] = h[1] / w;
    out[2] = h[2] / w;
}

// Checks spline data the way the CAD interface's fix does before it would repair them:
// orders, counts, knots non-decreasing and not all equal, weights positive, values finite.
int check_spline(int n, int order, const double *knots, const double *poles)
{
    // Size and pointer checks come first because the loops below index by n and order.
    if (order < 2 || n < order || !knots || !poles) return ZQ_SPLINE_NO_CURVE;
    // Equal neighbours pass, since repeated knots are how joints and clamped ends are expressed.
    for (int i = 0; i + 1 < n + order; i++)
        if (!isfinite(knots[i]) || knots[i + 1] < knots[i]) return ZQ_SPLINE_NO_CURVE;
    // The curve's parameter range runs from knots[order - 1] to knots[n] and must not be empty.
    // Written as a negated comparison, the test also turns away a NaN.
    if (!(knots[n] > knots[order - 1])) return ZQ_SPLINE_NO_CURVE;
    for (int i = 0; i < 4 * n; i++)
        if (!isfinite(poles[i])) return ZQ_SPLINE_NO_CURVE;
    // Chord and weight ratios divide by the weights later, so zero and negative ones are refused
    // here.
    for (int i = 0; i < n; i++)
        if (!(poles[4 * i + 3] > 0)) return ZQ_SPLINE_NO_CURVE;
    return 0;
}

// Clamped ends: order equal knots at both ends.
bool clamped(int n, int order, const double *k)
{
    // The knots are compared exactly, without a tolerance, so ends that differ by rounding count
    // as not clamped.
    for (int i = 1; i < order; i++)
        if (k[i] != k[0] || k[n + order - 1 - i] != k[n + order - 1]) return false;
    return true;
}

// Closure continuity of a direction: poles of the first and last column (rows of count
// poles at stride) against each other: -4 apart, 0 meeting, 1 meeting tangentially.
int closure_continuity(const double *poles, int n, int stride, int row_stride, int rows, double tol)
{
    // One row that does not meet makes the whole direction open, and one row with a kink makes it
    // merely meeting. With fewer than three poles the tangent test is skipped and meeting ends
    // yield 1.
    bool meet = true, tangent = true;
    for (int r = 0; r < rows && meet; r++) {
        const double *first = poles + 4 * (r * row_stride);
        const double *last = poles + 4 * (r * row_stride + (n - 1) * stride);
        double a[3], b[3];
        cart(first, a);
        cart(last, b);
        if (dist3(a, b) > tol) meet = false;
        if (meet && n >= 3) {
            double p1[3], q1[3];
            cart(first + 4 * stride, p1);
            cart(last - 4 * stride, q1);
            // d1 leaves the seam at the start and d2 arrives at it at the end, so a smooth passage
            // has both pointing the same way and a cosine near 1.
            double d1[3] = {p1[0] - a[0], p1[1] - a[1], p1[2] - a[2]};
            double d2[3] = {b[0] - q1[0], b[1] - q1[1], b[2] - q1[2]};
            double l1 = sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
            double l2 = sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
            // A chord of no length has no direction, so tangency cannot be shown.
            if (l1 < TINY || l2 < TINY) {
                tangent = false;
            } else {
                double c = (d1[0] * d2[0] + d1[1] * d2[1] + d1[2] * d2[2]) / (l1 * l2);
                // The limit of 1 - 1e-9 allows an angle of about 4.5e-5 radians.
                if (c < 1 - 1e-9) tangent = false;
            }
        }
    }
    if (!meet) return -4;
    return tangent ? 1 : 0;
}

// Maps the knots linearly onto 0 to 1, so 0, 1, 3 becomes 0, 1/3, 1. The ends are copied first
// because the loop overwrites them. A vector without extent is left unchanged.
void normalize_knots(double *k, int count)
{
    double a = k[0], b = k[count - 1];
    if (!(b > a)) return;
    for (int i = 0; i < count; i++) k[i] = (k[i] - a) / (b - a);
}

// Measures the polygon on both sides of the pole column at P, averaged over the rows. The previous
// pole is found by subtracting prev_stride, so a caller can pass a negative value to reach round a
// closed seam. The results are the mean chord ratios, the mean weight ratios and a blend factor,
// all written to *seg.
void chord_lengths(const double *P, int next_stride, int prev_stride, ZQ_KNOT_SEGMENT *seg,
                   int row_stride, int rows)
{
    double sum_ab = 0, sum_ba = 0, w1 = 0, w2 = 0;
    int n_ab = 0, n_ba = 0, deg_before = 0, deg_after = 0;
    for (int r = 0; r < rows; r++) {
        const double *p = P + 4 * r * row_stride;
        const double *pp = p - 4 * prev_stride;
        const double *pn = p + 4 * next_stride;
        double c[3], cp[3], cn[3];
        cart(p, c);
        cart(pp, cp);
        cart(pn, cn);
        double d1 = dist3(c, cp), d2 = dist3(cn, c);
        // Rows with a zero chord are left out of the average that would divide by it; a side is
        // called degenerate only when all its rows are.
        if (d1 <= TINY)
            deg_before++;
        else {
            sum_ab += d2 / d1;
            n_ab++;
        }
        if (d2 <= TINY)
            deg_after++;
        else {
            sum_ba += d1 / d2;
            n_ba++;
        }
        // This is the square of the weight at the joint over the product of its neighbours'
        // weights, which is 1 when all three are equal.
        double ratio = (p[3] / pp[3]) / (pn[3] / p[3]);
        w1 += ratio;
        w2 += 1.0 / ratio;
    }
    seg->ratio_ab = n_ab ? sum_ab / n_ab : 0;
    seg->ratio_ba = n_ba ? sum_ba / n_ba : 0;
    seg->degenerate_before = deg_before == rows;
    seg->degenerate_after = deg_after == rows;
    seg->weight1 = rows ? w1 / rows : 1;
    seg->weight2 = rows ? w2 / rows : 1;
    double blend;
    // For a single row the blend is the previous chord's share of both chords: lengths 1 and 2
    // give ratio_ba 0.5 and 0.5 / 1.5 = 1/3. Both formulas below express that share, each using
    // the smaller ratio. A zero chord before gives 0, and one after gives 1.
    if (seg->degenerate_before && seg->degenerate_after)
        blend = 0.5;
    else if (seg->degenerate_before)
        blend = 0.0;
    else if (seg->degenerate_after)
        blend = 1.0;
    else if (seg->ratio_ab <= seg->ratio_ba)
        blend = 1 - seg->ratio_ab / (seg->ratio_ab + 1);
    else
        blend = seg->ratio_ba / (seg->ratio_ba + 1);
    seg->factor = blend;
}

// Rescales the knots after start up to and including end. It builds on new_knots[start], so
// stretches must be mapped in rising order.
void map_knots_linear(int start, double *new_knots, const double *old_knots, int end, double factor)
{
    for (int j = start + 1; j <= end; j++)
        new_knots[j] = factor * (old_knots[j] - old_knots[start]) + new_knots[start];
}

// New knots for one direction: each C0 joint scales the knot spans after it by the ratio of the
// chord lengths around it, and for a closed direction the product of the factors is brought
// back to 1; *out is allocated with malloc and holds n + order values.
void make_arcwise_knots(int stride, int order, int n, int row_stride, int rows, int closure,
                        const double *knots, const double *poles, double **out)
{
    const int total = n + order;
    double *nk = (double *)malloc(sizeof(double) * (size_t)total);
    memcpy(nk, knots, sizeof(double) * (size_t)total);
    *out = nk;
    // A copy of the knots has already been handed out here, so the caller can free it, and the
    // division by order - 1 below is not reached with zero.
    if (order < 2) return;
    // Room for the first entry, a joint for every order - 1 knots, and the closing entry that
    // set_up_knot_stat writes beyond its count. For order 4 and 7 poles this is 11 / 3 + 3 = 6.
    int max_segments = (order + n) / (order - 1) + 3;
    ZQ_KNOT_SEGMENT local[40];
    ZQ_KNOT_SEGMENT *segs =
        max_segments > 40
            ? (ZQ_KNOT_SEGMENT *)malloc(sizeof(ZQ_KNOT_SEGMENT) * (size_t)max_segments)
            : local;
    int count = 0;
    set_up_knot_stat(order, n, knots, segs, stride, &count);
    const int m = order - 1;
    segs[0].factor = 1.0;
    // Entry 0 is the start of the curve, not a joint, so it keeps its factor of 1.
    for (int s = 1; s < count; s++) {
        int i = segs[s].knot_index;
        const double *P = poles + 4 * segs[s].pole_offset;
        chord_lengths(P, stride, stride, &segs[s], row_stride, rows);
        // i is the last knot of the joint's run, so i - m is the knot before the run and i + 1 the
        // one after it.
        double span_before = knots[i] - knots[i - m], span_after = knots[i + 1] - knots[i];
        // Without a chord on both sides or a span after the joint there is no ratio to match.
        // State 1 marks such a joint as free to absorb the closing correction.
        if (segs[s].degenerate_before || segs[s].degenerate_after || !(span_after > 0)) {
            segs[s].state = 1;
            segs[s].factor = 1.0;
        } else {
            segs[s].state = 0;
            // With spans of 1 on both sides, equal weights and chords of 1 and 2, the factor is 2:
            // knots 0, 1, 2 become 0, 1, 3, and the parameter then advances in proportion to
            // length.
            segs[s].factor = (span_before / span_after) * segs[s].ratio_ab * segs[s].weight2;
        }
    }
    double g = 1.0;
    bool normalise = closure != 0;
    // At a seam that meets without tangency, the seam counts as a joint too. The first and last
    // poles coincide, so the chord before the first pole comes from pole n - 2, and the chord
    // after the last pole goes to pole 1.
    if (closure == 2 && n >= 3) {
        ZQ_KNOT_SEGMENT first{}, last{};
        chord_lengths(poles, stride, -(n - 2) * stride, &first, row_stride, rows);
        chord_lengths(poles + 4 * (n - 1) * stride, -(n - 2) * stride, stride, &last, row_stride,
                      rows);
        double dk0 = knots[order] - knots[order - 1], dk1 = knots[n] - knots[n - 1];
        if (first.degenerate_before || last.degenerate_after || !(dk0 > 0) || first.factor == 0) {
            g = 1.0;
        } else {
            double w = poles[4 * (n - 1) * stride + 3] / poles[4 * (n - 2) * stride + 3];
            double w0 = poles[4 * stride + 3] / poles[3];
            // (1 - blend) / blend turns a blend back into the ratio of the next chord to the
            // previous one.
            g = w / dk0 * ((1 - last.factor) / first.factor) * dk1 / w0;
        }
    }
    if (normalise) {
        double P = g;
        for (int s = 1; s < count; s++) P *= segs[s].factor;
        // Products already within 1e-10 of 1 are left alone, and the positive test keeps the root
        // below defined.
        if (fabs(P - 1) > 1e-10 && P > 0) {
            int k = 0;
            for (int s = 1; s < count; s++) k += segs[s].state == 1;
            int want = 1;
            // Free joints take the whole correction when there are some. Otherwise the measured
            // joints share it, and a seam of type 2 counts as one more share.
            if (k == 0) {
                want = 0;
                for (int s = 1; s < count; s++) k += segs[s].state == 0;
                if (closure == 2) k++;
            }
            if (k > 0) {
                // The k-th root spreads the correction evenly: a product of 4 over two joints
                // gives each a further factor of 0.5.
                double f = pow(1.0 / P, 1.0 / k);
                for (int s = 1; s < count; s++)
                    if (segs[s].state == want) {
                        segs[s].factor *= f;
                        segs[s].state = 2;
                    }
            }
        }
    }
    double running = 1.0;
    for (int s = 1; s < count; s++) {
        // The factors accumulate because each one relates a stretch to its predecessor, which has
        // itself been scaled. Factors 2 and 3 therefore scale the second stretch by 2 and the
        // third by 6. Knots up to the first joint keep their values.
        running *= segs[s].factor;
        int start = segs[s].knot_index;
        int end = s + 1 < count ? segs[s + 1].knot_index : total - 1;
        map_knots_linear(start, nk, knots, end, running);
    }
    if (segs != local) free(segs);
}

// Turns the result of closure_continuity into the closure argument of make_arcwise_knots: 0 for
// open, 2 for ends that only meet, 1 for a tangential seam.
int closure_type(int c)
{
    if (c <= -4) return 0;
    if (c <= 0) return 2;
    return 1;
}

} // namespace

// Finds the joints where a knot repeats order - 1 times, so that the curve passes through a pole.
// For order 4, 7 poles and knots 0 0 0 0 1 1 1 2 2 2 2, the entries are knot 3 with pole 0 and
// knot 6 with pole 3. The segments array needs one slot beyond *count for the closing entry.
extern "C" void set_up_knot_stat(int order, int n, const double *knots, ZQ_KNOT_SEGMENT *segments,
                                 int stride, int *count)
{
    int c = 0;
    auto init = [&](int k, int off) {
        ZQ_KNOT_SEGMENT &s = segments[c++];
        memset(&s, 0, sizeof s);
        s.knot_index = k;
        s.pole_offset = off;
        s.state = -9;
        s.preset[0] = s.preset[1] = s.preset[2] = 9999.9;
    };
    init(order - 1, 0);
    int run = 1;
    for (int i = order; i <= n - 1; i++) {
        if (knots[i] > knots[i - 1])
            run = 1;
        else
            run++;
        // For order 2 each single knot would qualify, so linear splines are given no joints.
        if (run == order - 1 && order > 2) {
            init(i, (i - order + 1) * stride);
            run = 1;
        }
    }
    *count = c;
    // The closing entry stands for the last pole and is deliberately not included in *count.
    ZQ_KNOT_SEGMENT &closing = segments[c];
    memset(&closing, 0, sizeof closing);
    closing.knot_index = order - 1 + n;
    closing.pole_offset = (n - 1) * stride;
    closing.state = -9;
}

// Rewrites the knots of both directions in place and leaves the poles alone. The poles must be
// homogeneous with u running fastest, so a step in u is 1 and a step in v is nu. Each direction
// ends up on 0 to 1; one with an order below 2 or too few poles is skipped.
extern "C" int bsurface_make_arcwise(ZQ_BSURF_DATA *b)
{
    pxsesf_();
    const double tol = 1e-8 / pxsfac_()[0];
    for (int dir = 0; dir < 2; dir++) {
        int order = dir == 0 ? b->u_order : b->v_order;
        int n = dir == 0 ? b->nu : b->nv;
        double *k = dir == 0 ? b->u_knots : b->v_knots;
        if (order < 2 || n < order) continue;
        int stride = dir == 0 ? 1 : b->nu, row_stride = dir == 0 ? b->nu : 1,
            rows = dir == 0 ? b->nv : b->nu;
        // Ends that are not clamped keep their spacing: the reparameterisation assumes clamped ends.
        int type =
            clamped(n, order, k)
                ? closure_type(closure_continuity(b->poles, n, stride, row_stride, rows, tol))
                : 0;
        double *nk = nullptr;
        make_arcwise_knots(stride, order, n, row_stride, rows, type, k, b->poles, &nk);
        memcpy(k, nk, sizeof(double) * (size_t)(n + order));
        normalize_knots(k, n + order);
        free(nk);
    }
    return 0;
}

// Treats the curve as a surface with a single row. The v order of 1 makes the surface routine skip
// that direction, so vk only fills the slot. The curve's knots are changed through the shared
// pointer.
extern "C" int spline_make_arcwise(ZQ_SPLINE_DATA *s)
{
    double vk[2] = {0.0, 1.0};
    ZQ_BSURF_DATA b{s->n, 1, s->order, 1, s->rational, s->knots, vk, s->poles};
    bsurface_make_arcwise(&b);
    s->n = b.nu;
    s->rational = b.rational;
    return 0;
}

// Compares homogeneous poles. The weight difference is multiplied by the pole's distance from the
// origin, which puts it on the same footing as the coordinate differences.
static bool poles_coincide(const double *a, const double *b)
{
    double d2 = 0, m = 0;
    for (int i = 0; i < 3; i++) {
        d2 += (a[i] - b[i]) * (a[i] - b[i]);
        m += a[i] * a[i];
    }
    double dw = (a[3] - b[3]) * sqrt(m);
    return sqrt(d2 + dw * dw) < 1e-8;
}

// Tells whether a direction wraps round: 0 when it does not, 1 when its start knot has
// multiplicity order - 1, 2 when the multiplicity is lower. Both the poles and the knot spans at
// the two ends must repeat.
static int periodic_direction(int n, int order, const double *knots, const double *poles,
                              int stride, int row_stride, int rows)
{
    const int m = order - 1;
    int c = 0;
    for (int i = 0; i < n + order && knots[i] <= knots[m]; i++)
        if (knots[i] == knots[m]) c++;
    // A start knot repeated order times is a clamped end, which has no overlap to compare.
    if (c >= order) return 0;
    // For order 4 with simple knots, c is 1, so the first 3 poles must equal the last 3, and the
    // first 6 knot spans the last 6.
    int same = m - c + 1;
    for (int r = 0; r < rows; r++)
        for (int i = 0; i < same; i++) {
            const double *a = poles + 4 * (r * row_stride + i * stride);
            const double *b = poles + 4 * (r * row_stride + (n - same + i) * stride);
            if (i >= n || !poles_coincide(a, b)) return 0;
        }
    int k = 2 * m - c + 1;
    const int total = n + order;
    for (int i = 0; i < k && i + 1 < total; i++) {
        double first = knots[i + 1] - knots[i];
        double last = knots[total - k + i] - knots[total - k + i - 1];
        if (total - k + i - 1 < 0 || fabs(first - last) > 1e-6) return 0;
    }
    return k <= order ? 1 : 2;
}

// A curve is a single row, so the row stride of 0 is never used to step.
extern "C" void periodicCheckCurve(int n, int order, const double *knots, const double *poles,
                                   int *result)
{
    *result = periodic_direction(n, order, knots, poles, 1, 0, 1);
}

extern "C" void periodicCheckSurf(int nu, int nv, int u_order, int v_order, const double *u_knots,
                                  const double *v_knots, const double *poles, int *u_result,
                                  int *v_result)
{
    *u_result = periodic_direction(nu, u_order, u_knots, poles, 1, nu, nv);
    *v_result = periodic_direction(nv, v_order, v_knots, poles, nu, 1, nu);
}

// Decides from the clamping alone, without comparing spans: 0 for clamped ends or fewer poles than
// the order, otherwise order - 1, such as 3 for order 4.
extern "C" int em0928_(const int *n, const int *order, const double *knots)
{
    // A periodic knot vector repeats its first spans at its end; the poles repeat with them.
    const int m = *order - 1;
    if (*n < *order || clamped(*n, *order, knots)) return 0;
    return m;
}

// ---- The chains ------------------------------------------------------------------------------

static void to_homogeneous(const std::vector<double> &poles, int dim, int count,
                           std::vector<double> &h)
{
    // Input poles hold plain coordinates with the weight as an optional fourth value, so (1,2,3)
    // with weight 2 becomes (2,4,6,2). Three-value poles get weight 1.
    h.assign((size_t)count * 4, 0.0);
    for (int i = 0; i < count; i++) {
        double w = dim == 4 ? poles[(size_t)i * 4 + 3] : 1.0;
        h[(size_t)i * 4 + 0] = poles[(size_t)i * dim + 0] * w;
        h[(size_t)i * 4 + 1] = poles[(size_t)i * dim + 1] * w;
        h[(size_t)i * 4 + 2] = poles[(size_t)i * dim + 2] * w;
        h[(size_t)i * 4 + 3] = w;
    }
}

static void from_homogeneous(const std::vector<double> &h, int count, int rational, int &dim,
                             std::vector<double> &poles)
{
    // A rational value of -1 means undecided and leaves the dimension as it came in. The dimension
    // must be settled before the array is resized, as it is the stride for writing.
    if (rational == 1)
        dim = 4;
    else if (rational == 0)
        dim = 3;
    poles.assign((size_t)count * dim, 0.0);
    for (int i = 0; i < count; i++) {
        double w = h[(size_t)i * 4 + 3];
        for (int j = 0; j < 3; j++) poles[(size_t)i * dim + j] = h[(size_t)i * 4 + j] / w;
        if (dim == 4) poles[(size_t)i * 4 + 3] = w;
    }
}

// Weights that are all equal, even if not 1, cancel out, so they count as non-rational and are
// dropped on the way back.
static int decide_rational(const std::vector<double> &h, int count)
{
    for (int i = 0; i < count; i++)
        if (fabs(h[(size_t)i * 4 + 3] - h[3]) > 1e-12) return 1;
    return 0;
}

int fix_bcurve_data(double *tolerance, WFI_ENTITY *entity, ZQ_BCURVE_WORK &d, double scale,
                    double map[12], int *closed)
{
    (void)entity;
    // The caller's tolerance is used only while smoothing is on, and it is never written back.
    double dist_tol = *tolerance;
    if (!GetBSurfaceSmoothFlag()) dist_tol = 1e-8 / scale;
    // The map is the identity with no translation and is set before the first return, so the
    // caller has valid output on failure as well.
    memset(map, 0, sizeof(double) * 12);
    map[0] = map[4] = map[8] = 1.0;
    *closed = 0;
    if (d.dimension != 3 && d.dimension != 4) return ZQ_SPLINE_NO_CURVE;
    if ((int)d.knots.size() < d.n + d.order || (int)d.poles.size() < d.n * d.dimension)
        return ZQ_SPLINE_NO_CURVE;
    std::vector<double> h;
    to_homogeneous(d.poles, d.dimension, d.n, h);
    int status = 0;
    int rational = -1;
    // With this option off, the data is not checked here and rational stays -1, which preserves
    // the dimension.
    if (ask_bspline_degen_fixup()) {
        status = check_spline(d.n, d.order, d.knots.data(), h.data());
        if (status == 0) rational = decide_rational(h, d.n);
    }
    // The check is repeated because the option above may be off. Data that fails only here is not
    // an error: the reparameterisation is skipped and the curve goes on with its own knots.
    if (status != ZQ_SPLINE_NO_CURVE && ask_reparam_bsplines() &&
        check_spline(d.n, d.order, d.knots.data(), h.data()) == 0) {
        ZQ_SPLINE_DATA block{d.n,
                             d.order,
                             rational,
                             d.knots.data(),
                             h.data(),
                             d.knots[(size_t)d.order - 1],
                             d.knots[(size_t)d.n]};
        status = spline_make_arcwise(&block);
    }
    // On this path neither the poles nor the knots have been changed.
    if (status != 0) return status;
    // Smoothing keeps the poles here; it finds whether the curve closes on itself.
    if (d.n >= 2) {
        double a[3], b[3];
        cart(&h[0], a);
        cart(&h[(size_t)(d.n - 1) * 4], b);
        if (dist3(a, b) <= dist_tol) *closed = 1;
    }
    from_homogeneous(h, d.n, rational, d.dimension, d.poles);
    return 0;
}

// Surface counterpart of fix_bcurve_data, without a status: data of the wrong dimension or too
// short is left untouched, with both closed flags 0.
void fix_bsurface_data(WFI_ENTITY *entity, ZQ_BSURF_WORK &d, double scale, double *tolerance,
                       int *u_closed, int *v_closed)
{
    (void)entity;
    double dist_tol = *tolerance;
    if (!GetBSurfaceSmoothFlag()) dist_tol = 1e-8 / scale;
    *u_closed = *v_closed = 0;
    const int count = d.nu * d.nv;
    if ((d.dimension != 3 && d.dimension != 4) || (int)d.net.size() < count * d.dimension ||
        (int)d.u_knots.size() < d.nu + d.u_order || (int)d.v_knots.size() < d.nv + d.v_order)
        return;
    std::vector<double> h;
    to_homogeneous(d.net, d.dimension, count, h);
    int status = 0, rational = -1;
    if (ask_bspline_degen_fixup()) {
        bool ok = d.u_order >= 2 && d.v_order >= 2 && d.nu >= d.u_order && d.nv >= d.v_order;
        for (int i = 0; ok && i < count; i++) ok = h[(size_t)i * 4 + 3] > 0;
        status = ok ? 0 : 1;
        if (ok) rational = decide_rational(h, count);
    }
    // A net that failed the checks above skips only the reparameterisation; closure is still
    // tested and the net written back.
    if (status == 0 && ask_reparam_bsplines()) {
        ZQ_BSURF_DATA block{
            d.nu,    d.nv, d.u_order, d.v_order, rational, d.u_knots.data(), d.v_knots.data(),
            h.data()};
        bsurface_make_arcwise(&block);
    }
    // A direction is closed only if every pair of opposite boundary poles meets. For a net of 4 by
    // 3, u compares poles 0 and 3, 4 and 7, 8 and 11, while v compares 0 and 8, 1 and 9, and so
    // on.
    if (d.nu >= 2 && d.nv >= 1) {
        bool u = true, v = true;
        for (int j = 0; j < d.nv && u; j++) {
            double a[3], b[3];
            cart(&h[(size_t)(j * d.nu) * 4], a);
            cart(&h[(size_t)(j * d.nu + d.nu - 1) * 4], b);
            u = dist3(a, b) <= dist_tol;
        }
        for (int i = 0; i < d.nu && v && d.nv >= 2; i++) {
            double a[3], b[3];
            cart(&h[(size_t)i * 4], a);
            cart(&h[(size_t)((d.nv - 1) * d.nu + i) * 4], b);
            v = dist3(a, b) <= dist_tol;
        }
        *u_closed = u;
        *v_closed = d.nv >= 2 && v;
    }
    from_homogeneous(h, count, rational, d.dimension, d.net);
}
