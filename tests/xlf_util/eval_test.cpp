// Curve and surface evaluators against the kernel layer's evaluation of the same geometry: each
// neutral record is built beside a kernel curve or surface, and points and derivatives are
// compared at sample parameters, derivatives mapped through the parameterisations' relation.
#include <math.h>

#include <string>
#include <vector>

#include "cadapi/ev.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "store_fixture.h"
#include "xlf_eval.h"

namespace {

typedef std::vector<double> Vec;

// Element sizes agree within 1e-9 of the larger of 1 and the values' size.
void expect_close(const double *a, const double *b, const std::string &what, double rel = 1e-9)
{
    double scale = 1.0;
    for (int i = 0; i < 3; ++i) scale = fmax(scale, fmax(fabs(a[i]), fabs(b[i])));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], rel * scale) << what << " component " << i;
}

// The kernel's knot form: distinct values and multiplicities.
void kernel_knots(const Vec &full, Vec &knots, std::vector<int> &mult)
{
    for (double k : full) {
        if (!knots.empty() && k == knots.back())
            ++mult.back();
        else {
            knots.push_back(k);
            mult.push_back(1);
        }
    }
}

// A kernel B-curve over homogeneous poles {x w, y w, z w, w}.
int32_t kernel_bcurve(int order, const Vec &poles, const Vec &knots_full, bool rational)
{
    Vec knots, vertex;
    std::vector<int> mult;
    kernel_knots(knots_full, knots, mult);
    int n = (int)poles.size() / 4;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < (rational ? 4 : 3); ++c) vertex.push_back(poles[4 * i + c]);
    VK_BCURVE_sf_t b{};
    b.degree = order - 1;
    b.n_vertices = n;
    b.vertex_dim = rational ? 4 : 3;
    b.is_rational = rational;
    b.vertex = vertex.data();
    b.n_knots = (int)knots.size();
    b.knot = knots.data();
    b.knot_mult = mult.data();
    int32_t tag = 0;
    EXPECT_EQ(VK_BCURVE_create(&b, &tag), 0);
    return tag;
}

// A kernel B-surface from poles in the record's order (nv rows of nu).
int32_t kernel_bsurface(int ku, int kv, int nu, int nv, const Vec &poles, const Vec &uk_full,
                        const Vec &vk_full, bool rational)
{
    Vec uk, vk, vertex;
    std::vector<int> um, vm;
    kernel_knots(uk_full, uk, um);
    kernel_knots(vk_full, vk, vm);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            for (int c = 0; c < (rational ? 4 : 3); ++c)
                vertex.push_back(poles[4 * (j * nu + i) + c]);
    VK_BSURF_sf_t b{};
    b.u_degree = ku - 1;
    b.v_degree = kv - 1;
    b.n_u_vertices = nu;
    b.n_v_vertices = nv;
    b.vertex_dim = rational ? 4 : 3;
    b.is_rational = rational;
    b.vertex = vertex.data();
    b.n_u_knots = (int)uk.size();
    b.n_v_knots = (int)vk.size();
    b.u_knot = uk.data();
    b.v_knot = vk.data();
    b.u_knot_mult = um.data();
    b.v_knot_mult = vm.data();
    int32_t tag = 0;
    EXPECT_EQ(VK_BSURF_create(&b, &tag), 0);
    return tag;
}

// Third derivatives against differences of the evaluator's own second derivatives.
void expect_third_derivatives(xlfSurf *s, double u, double v)
{
    const double h = 1e-6;
    const int flags = 0x3FF & ~EV_NORMAL;
    double uv[2] = {u, v}, out[36], lo[36], hi[36];
    ASSERT_EQ(xlfSurfEvaluate(s, flags, uv, out), 0);
    // {third-derivative slot, second-derivative slot, direction of the difference}
    const int checks[4][3] = {{7, 4, 0}, {8, 4, 1}, {9, 6, 0}, {10, 6, 1}};
    for (const auto &c : checks) {
        double a[2] = {u - (c[2] == 0) * h, v - (c[2] == 1) * h},
               b[2] = {u + (c[2] == 0) * h, v + (c[2] == 1) * h};
        xlfSurfEvaluate(s, flags, a, lo);
        xlfSurfEvaluate(s, flags, b, hi);
        double diff[3];
        for (int k = 0; k < 3; ++k) diff[k] = (hi[3 * c[1] + k] - lo[3 * c[1] + k]) / (2 * h);
        expect_close(out + 3 * c[0], diff, "third derivative slot " + std::to_string(c[0]), 1e-5);
    }
}

class EvalTest : public StoreTest {
protected:
    template <int ID, typename T> static void add(WFI_ENTITY *e, const T &value)
    {
        void *elem = nullptr;
        ASSERT_EQ(wfi_create_record_of_type(e, WFI_DESC(ID), &elem), 0);
        *static_cast<T *>(elem) = value;
    }
    static void add_point(WFI_ENTITY *e, double x, double y, double z)
    {
        add<1>(e, WFI_XYZ{x, y, z});
    }
    // A placement record of the frame whose rows are X, Y and Z.
    static WFI_ENTITY *placement(const double m[9])
    {
        WFI_ENTITY *p = entity(550);
        WFI_MATRIX mat;
        for (int i = 0; i < 9; ++i) mat.m[i] = m[i];
        add<16>(p, mat);
        return p;
    }
    static WFI_ENTITY *line(const double a[3], const double b[3])
    {
        WFI_ENTITY *e = entity(30);
        add_point(e, a[0], a[1], a[2]);
        add_point(e, b[0], b[1], b[2]);
        return e;
    }
    static WFI_ENTITY *arc(const double m[9], const double centre_local[3], double r, double a0,
                           double a1)
    {
        WFI_ENTITY *e = entity(50);
        add<102>(e, WFI_ENTITY_REF{placement(m)});
        add_point(e, centre_local[0], centre_local[1], centre_local[2]);
        add<3>(e, r);
        add<4>(e, a0);
        add<4>(e, a1);
        return e;
    }
    static WFI_ENTITY *bcurve(int order, const Vec &poles, const Vec &knots)
    {
        WFI_ENTITY *e = entity(90);
        add<26>(e, WFI_BCURVE_HEADER{(int16_t)order, (int32_t)(poles.size() / 4)});
        for (double k : knots) add<27>(e, k);
        for (size_t i = 0; i < poles.size(); i += 4)
            add<19>(e, WFI_POLE{poles[i], poles[i + 1], poles[i + 2], poles[i + 3]});
        return e;
    }
    // A CAD-side surface record of type (or a face of it) whose descriptor 112 names the curves.
    static WFI_ENTITY *surface_of_curves(int type, std::initializer_list<WFI_ENTITY *> curves)
    {
        WFI_ENTITY *s = entity(type);
        for (WFI_ENTITY *c : curves) add<112>(s, WFI_ENTITY_REF{c});
        return s;
    }
    // Compares a curve evaluator with a kernel curve at parameters t, the kernel's parameter
    // being k0 + k1 t.
    static void compare_curve(xlfCurve *c, int32_t k, const Vec &ts, double k0 = 0.0,
                              double k1 = 1.0)
    {
        ASSERT_NE(c, nullptr);
        for (double t : ts) {
            double ours[12], theirs[12];
            ASSERT_EQ(xlfCurveEvaluate(c, 3, t, ours), 0);
            ASSERT_EQ(VK_CURVE_eval(k, k0 + k1 * t, 3, theirs), 0);
            double f = 1.0;
            for (int d = 0; d <= 3; ++d, f *= k1) {
                double scaled[3] = {theirs[3 * d] * f, theirs[3 * d + 1] * f,
                                    theirs[3 * d + 2] * f};
                expect_close(ours + 3 * d, scaled,
                             "t " + std::to_string(t) + " derivative " + std::to_string(d));
            }
        }
    }
    // Compares a surface evaluator with a kernel surface: ours (u, v) is the kernel's
    // (a0 + a1 u, b0 + b1 v), or, swapped, (b0 + b1 v, a0 + a1 u). Derivatives up to second order.
    static void compare_surface(xlfSurf *s, int32_t k, bool swapped, double a0, double a1,
                                double b0, double b1,
                                const std::vector<std::pair<double, double>> &uvs,
                                int flags = 0x3FF & ~EV_NORMAL)
    {
        ASSERT_NE(s, nullptr);
        const int slot[3][3] = {{0, 2, 6}, {1, 5, -1}, {4, -1, -1}};
        for (auto [u, v] : uvs) {
            double uv[2] = {u, v}, out[36] = {}, p[27];
            ASSERT_EQ(xlfSurfEvaluate(s, flags, uv, out), 0);
            double ku = a0 + a1 * u, kv = b0 + b1 * v;
            if (swapped)
                ASSERT_EQ(VK_SURF_eval(k, kv, ku, 2, 2, p), 0);
            else
                ASSERT_EQ(VK_SURF_eval(k, ku, kv, 2, 2, p), 0);
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; i + j <= 2; ++j) {
                    int ki = swapped ? j : i, kj = swapped ? i : j;
                    double f = pow(a1, i) * pow(b1, j);
                    const double *q = p + 3 * (ki * 3 + kj);
                    double scaled[3] = {q[0] * f, q[1] * f, q[2] * f};
                    expect_close(out + 3 * slot[i][j], scaled,
                                 "uv " + std::to_string(u) + "," + std::to_string(v) + " d" +
                                     std::to_string(i) + std::to_string(j));
                }
        }
    }
};

const double tilted[9] = {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1}; // rows X, Y, Z
const Vec rational_poles = {0, 0, 0, 1, 1, 2, 0, 2, 3, 1, 1.5, 0.5, 4, -2, 1, 1, 10, 0, 5, 2};
const Vec rational_knots = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};

TEST_F(EvalTest, CurvesAgreeWithTheKernel)
{
    double a[3] = {1, 2, 3}, b[3] = {4, -2, 5};
    Vec line_poles = {1, 2, 3, 1, 4, -2, 5, 1};
    xlfCurve *c = xlfCurveCreate(line(a, b));
    compare_curve(c, kernel_bcurve(2, line_poles, {0, 0, 1, 1}, false), {0.0, 0.3, 1.0});
    xlfCurveDestroy(c);

    // An arc in a tilted frame: the kernel circle about the frame's Z row through the centre.
    double centre[3] = {1, 2, 0.5};
    c = xlfCurveCreate(arc(tilted, centre, 2.5, 0.3, 2.0));
    VK_CIRCLE_sf_t circle{};
    for (int i = 0; i < 3; ++i) {
        circle.basis_set.location[i] =
            centre[0] * tilted[i] + centre[1] * tilted[3 + i] + centre[2] * tilted[6 + i];
        circle.basis_set.axis[i] = tilted[6 + i];
        circle.basis_set.ref_direction[i] = tilted[i];
    }
    circle.radius = 2.5;
    int32_t k = 0;
    ASSERT_EQ(VK_CIRCLE_create(&circle, &k), 0);
    compare_curve(c, k, {0.3, 1.0, 2.0, 5.0});
    EXPECT_EQ(xlfCurveGetT0(c), 0.3);
    EXPECT_NEAR(xlfCurveGetTScale(c), 1.7, 1e-15);
    EXPECT_EQ(c->closed, 0);
    xlfCurveDestroy(c);

    // An ellipse turned in its plane by the angle of {sin, cos}.
    WFI_ENTITY *e = entity(60);
    add<102>(e, WFI_ENTITY_REF{placement(tilted)});
    add<8>(e, (int32_t)2);
    add<7>(e, 0.2);
    add<7>(e, 4.0);
    add_point(e, 0, 0, 0);
    add_point(e, 0, 0, 0);
    add_point(e, centre[0], centre[1], centre[2]);
    add<9>(e, 3.0);
    add<9>(e, 1.25);
    double turn = 0.7;
    add<4>(e, sin(turn));
    add<4>(e, cos(turn));
    c = xlfCurveCreate(e);
    VK_ELLIPSE_sf_t ellipse{};
    ellipse.basis_set = circle.basis_set;
    for (int i = 0; i < 3; ++i)
        ellipse.basis_set.ref_direction[i] = cos(turn) * tilted[i] + sin(turn) * tilted[3 + i];
    ellipse.R1 = 3.0;
    ellipse.R2 = 1.25;
    ASSERT_EQ(VK_ELLIPSE_create(&ellipse, &k), 0);
    compare_curve(c, k, {0.2, 1.5, 4.0});
    xlfCurveDestroy(c);

    // A rational B-curve of order 4, with and without its direction data.
    WFI_ENTITY *bc = bcurve(4, rational_poles, rational_knots);
    c = xlfCurveCreate(bc);
    compare_curve(c, kernel_bcurve(4, rational_poles, rational_knots, true),
                  {0.0, 0.2, 0.4, 0.7, 1.0});
    xlfCurveDestroy(c);
}

TEST_F(EvalTest, ParabolaAndHyperbola)
{
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto conic = [&](int kind, double t0, double t1, double k1, double k2) {
        WFI_ENTITY *e = entity(60);
        add<102>(e, WFI_ENTITY_REF{placement(unit)});
        add<8>(e, (int32_t)kind);
        add<7>(e, t0);
        add<7>(e, t1);
        for (int i = 0; i < 3; ++i) add_point(e, 0, 0, 0);
        add<9>(e, k1);
        add<9>(e, k2);
        add<4>(e, 0.0);
        add<4>(e, 1.0);
        return e;
    };
    // The parabola (t^2 / k, t) is the quadratic Bezier through its ends.
    double k = 4.0, s0 = -1.0, s1 = 2.0;
    xlfCurve *c = xlfCurveCreate(conic(3, s0, s1, k, 1.0));
    Vec poles = {s0 * s0 / k, s0, 0, 1, s0 * s0 / k + (s1 - s0) * s0 / k, s0 + (s1 - s0) / 2, 0, 1,
                 s1 * s1 / k, s1, 0, 1};
    compare_curve(c, kernel_bcurve(3, poles, {s0, s0, s0, s1, s1, s1}, false),
                  {-1.0, 0.0, 0.5, 2.0});
    xlfCurveDestroy(c);

    // A hyperbola's record holds angles; its points (a / cos t, b tan t) lie on x^2/a^2 - y^2/b^2 = 1
    // and the derivatives agree with differences of points.
    double a = 2.0, b = 0.5;
    c = xlfCurveCreate(conic(4, -0.5, 0.8, a, b));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(xlfCurveGetT0(c), b * tan(-0.5), 1e-15);
    for (double t : {-0.2, 0.0, 0.3}) {
        double out[12], lo[12], hi[12], h = 1e-5;
        ASSERT_EQ(xlfCurveEvaluate(c, 3, t, out), 0);
        EXPECT_NEAR(out[0] * out[0] / (a * a) - out[1] * out[1] / (b * b), 1.0, 1e-12);
        xlfCurveEvaluate(c, 3, t - h, lo);
        xlfCurveEvaluate(c, 3, t + h, hi);
        for (int d = 0; d < 3; ++d) {
            double diff[3] = {(hi[3 * d] - lo[3 * d]) / (2 * h),
                              (hi[3 * d + 1] - lo[3 * d + 1]) / (2 * h), 0};
            expect_close(out + 3 * (d + 1), diff, "hyperbola derivative " + std::to_string(d + 1),
                         1e-6);
        }
    }
    xlfCurveDestroy(c);
}

TEST_F(EvalTest, CurveSetUpDetails)
{
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double centre[3] = {0, 0, 0};
    xlfCurve *c = xlfCurveCreate(arc(unit, centre, 1.0, 0.0, 2 * M_PI));
    EXPECT_NEAR(xlfCurveGetTScale(c), 2 * M_PI, 1e-15);
    EXPECT_EQ(c->closed, 1);
    xlfCurveDestroy(c);
    c = xlfCurveCreate(arc(unit, centre, 1.0, 0.0, M_PI));
    EXPECT_EQ(c->closed, 0);
    xlfCurveDestroy(c);

    // Polynomial flag, work array and closed flag of a B-curve.
    Vec poles = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1};
    Vec knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    WFI_ENTITY *e = bcurve(4, poles, knots);
    add<29>(e, WFI_DIRECTION_DATA{0, 0, 1, 0, 0});
    c = xlfCurveCreate(e);
    ASSERT_NE(c, nullptr);
    EV_BCURVE *b = (EV_BCURVE *)c->data;
    EXPECT_EQ(b->polynomial, 1);
    EXPECT_EQ(b->work_size, 10u * 5 * 32);
    EXPECT_EQ(b->degree, 3);
    EXPECT_EQ(c->closed, 1);
    xlfCurveDestroy(c);
    poles[7] = 0.5;
    c = xlfCurveCreate(bcurve(4, poles, knots));
    EXPECT_EQ(((EV_BCURVE *)c->data)->polynomial, 0);
    xlfCurveDestroy(c);

    // A record short of knots yields no evaluator.
    EXPECT_EQ(xlfCurveCreate(bcurve(4, poles, {0, 0, 0, 0, 1})), nullptr);

    // A curve on a surface has an empty block: it cannot be evaluated, and says so.
    c = xlfCurveCreate(entity(2670));
    ASSERT_NE(c, nullptr);
    double out[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(xlfCurveEvaluate(c, 1, 0.5, out), 1);
    for (double v : out) EXPECT_EQ(v, 0.0);
    xlfCurveDestroy(c);

    // A type without an evaluator: message 31502 and no evaluator.
    sent_messages().clear();
    EXPECT_EQ(xlfCurveCreate(entity(100)), nullptr);
    ASSERT_EQ(sent_messages().size(), 1u);
    EXPECT_EQ(sent_messages()[0].code, 31502);
    // An evaluator of an unknown type fails with a line on standard error instead of ending the run.
    xlfCurve bad{nullptr, 100, 0.0, 1.0, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(xlfCurveEvaluate(&bad, 0, 0.0, out), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown curve type = 100\n");
}

const std::vector<std::pair<double, double>> samples = {
    {0.0, 0.0}, {0.25, 0.6}, {0.5, 1.3}, {0.9, 2.5}, {1.0, 0.1}};

TEST_F(EvalTest, SurfacesOfRevolutionAgreeWithTheKernel)
{
    // Each turns its profile about the axis from A to B; the kernel's spun surface takes the
    // angle first and turns about the reverse of the direction it is given.
    double A[3] = {0.5, -1, 0.2}, B[3] = {1.5, 1, 2.2},
           minus_axis[3] = {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
    auto with_axis = [&](WFI_ENTITY *s, int first, int second) {
        for (int i = 1; i <= 4; ++i) {
            const double *p = i == first ? A : i == second ? B : nullptr;
            if (p)
                add_point(s, p[0], p[1], p[2]);
            else
                add_point(s, 0, 0, 0);
        }
        add<4>(s, 0.0);
        add<4>(s, 2 * M_PI);
        return s;
    };
    int32_t spun = 0;

    // Cone: a line, axis points 3 and 4.
    double p0[3] = {3, 0, 0}, p1[3] = {4, 1, 3};
    WFI_ENTITY *cone = with_axis(surface_of_curves(170, {line(p0, p1)}), 3, 4);
    xlfSurf *s = xlfSurfCreate(cone, cone);
    int32_t kline = kernel_bcurve(2, {3, 0, 0, 1, 4, 1, 3, 1}, {0, 0, 1, 1}, false);
    ASSERT_EQ(VK_SPUN_create(kline, A, minus_axis, &spun), 0);
    compare_surface(s, spun, true, 0, 1, 0, 1, samples);
    expect_third_derivatives(s, 0.3, 0.7);
    xlfSurfDestroy(s);

    // Sphere: an arc, axis points 2 and 1.
    const double unit[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    double c0[3] = {5, 0.5, 0};
    WFI_ENTITY *sphere = with_axis(surface_of_curves(180, {arc(unit, c0, 1.5, -1.0, 1.0)}), 2, 1);
    s = xlfSurfCreate(sphere, sphere);
    VK_CIRCLE_sf_t circle{{{5, 0, 0.5}, {0, -1, 0}, {1, 0, 0}}, 1.5};
    int32_t kc = 0, arc_part = 0;
    ASSERT_EQ(VK_CIRCLE_create(&circle, &kc), 0);
    ASSERT_EQ(VK_TRCURVE_create(kc, -1.0, 1.0, &arc_part), 0);
    kc = arc_part;
    ASSERT_EQ(VK_SPUN_create(kc, A, minus_axis, &spun), 0);
    compare_surface(s, spun, true, -1.0, 2.0, 0, 1, samples);
    expect_third_derivatives(s, 0.3, 0.7);
    xlfSurfDestroy(s);

    // Revolved: a rational B-curve, axis points 1 and 2 (an axis clear of the profile).
    const double far_a[3] = {20, 0, 0}, far_b[3] = {20, 1, 5};
    for (int i = 0; i < 3; ++i) {
        A[i] = far_a[i];
        B[i] = far_b[i];
        minus_axis[i] = A[i] - B[i];
    }
    WFI_ENTITY *rev =
        with_axis(surface_of_curves(190, {bcurve(4, rational_poles, rational_knots)}), 1, 2);
    s = xlfSurfCreate(rev, rev);
    ASSERT_EQ(VK_SPUN_create(kernel_bcurve(4, rational_poles, rational_knots, true), A, minus_axis,
                             &spun),
              0);
    compare_surface(s, spun, true, 0, 1, 0, 1, samples);
    expect_third_derivatives(s, 0.3, 0.7);
    xlfSurfDestroy(s);
}

TEST_F(EvalTest, ExtrudedRuledPlaneAndThreeCurveSurfacesAgreeWithTheKernel)
{
    // Extruded: the kernel's extrusion runs along the unit direction, so v counts |D| there.
    WFI_ENTITY *ext = surface_of_curves(200, {bcurve(4, rational_poles, rational_knots)});
    add_point(ext, 1, 2, 2);
    add<2>(ext, WFI_RANGE{0, 1});
    xlfSurf *s = xlfSurfCreate(ext, ext);
    double dir[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    int32_t k = 0;
    ASSERT_EQ(VK_SWEPT_create(kernel_bcurve(4, rational_poles, rational_knots, true), dir, &k), 0);
    compare_surface(s, k, false, 0, 1, 0, 3, samples);
    expect_third_derivatives(s, 0.3, 0.7);
    xlfSurfDestroy(s);

    // Ruled between two cubic B-curves of the same knots: the kernel surface of degree 1 in v.
    Vec knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    Vec c1 = {0, 0, 0, 1, 1, 0, 1, 1, 2, 0, -1, 1, 3, 0, 0, 1, 4, 0, 1, 1};
    Vec c2 = {0, 3, 1, 1, 1, 4, 1, 1, 2, 3, 2, 1, 3, 4, 2, 1, 4, 3, 3, 1};
    Vec c3 = {0, 1, 3, 1, 1, 2, 3, 1, 2, 1, 4, 1, 3, 2, 2, 1, 4, 1, 3, 1};
    WFI_ENTITY *ruled = surface_of_curves(210, {bcurve(4, c1, knots), bcurve(4, c2, knots)});
    s = xlfSurfCreate(ruled, ruled);
    Vec net = c1;
    net.insert(net.end(), c2.begin(), c2.end());
    compare_surface(s, kernel_bsurface(4, 2, 5, 2, net, knots, {0, 0, 1, 1}, false), false, 0, 1, 0,
                    1, {{0.0, 0.0}, {0.3, 0.4}, {0.7, 1.0}, {1.0, 0.5}});
    expect_third_derivatives(s, 0.3, 0.7);
    xlfSurfDestroy(s);

    // Code 2 runs the second curve from its end: at v = 1 the point is C2 (1 - u).
    add<38>(ruled, (int16_t)2);
    s = xlfSurfCreate(ruled, ruled);
    xlfCurve *second = xlfCurveCreate(bcurve(4, c2, knots));
    for (double u : {0.0, 0.3, 1.0}) {
        double uv[2] = {u, 1.0}, out[36], q[3];
        xlfSurfEvaluate(s, 0, uv, out);
        xlfCurveEvaluate(second, 0, 1.0 - u, q);
        expect_close(out, q, "reversed second curve");
    }
    xlfCurveDestroy(second);
    xlfSurfDestroy(s);

    // Three curves: the quadratic in v through curve 1, curve 3 (at v = 1/2) and curve 2.
    WFI_ENTITY *three =
        surface_of_curves(230, {bcurve(4, c1, knots), bcurve(4, c2, knots), bcurve(4, c3, knots)});
    s = xlfSurfCreate(three, three);
    Vec middle(c1.size());
    for (size_t i = 0; i < c1.size(); ++i)
        middle[i] = i % 4 == 3 ? 1.0 : 2 * c3[i] - (c1[i] + c2[i]) / 2;
    Vec net3 = c1;
    net3.insert(net3.end(), middle.begin(), middle.end());
    net3.insert(net3.end(), c2.begin(), c2.end());
    compare_surface(s, kernel_bsurface(4, 3, 5, 3, net3, knots, {0, 0, 0, 1, 1, 1}, false), false,
                    0, 1, 0, 1, {{0.0, 0.0}, {0.3, 0.4}, {0.7, 1.0}, {1.0, 0.5}});
    expect_third_derivatives(s, 0.3, 0.7);
    xlfSurfDestroy(s);

    // Bounded plane in a tilted frame.
    WFI_ENTITY *plane = entity(220);
    add<16>(plane, WFI_MATRIX{{0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1}});
    add_point(plane, 1, 2, 3);
    add<18>(plane, 1.0);
    s = xlfSurfCreate(plane, plane);
    VK_AXIS2_sf_t basis{{1, 2, 3}, {0, 0, 1}, {0.6, 0.8, 0}};
    ASSERT_EQ(VK_PLANE_create(&basis, &k), 0);
    compare_surface(s, k, false, 0, 1, 0, 1, samples);
    xlfSurfDestroy(s);
}

TEST_F(EvalTest, BSurfaceAndOffsetFaceAgreeWithTheKernel)
{
    // A rational B-surface of orders 3 and 4, 4 x 5 poles.
    int nu = 4, nv = 5;
    Vec uk = {0, 0, 0, 0.5, 1, 1, 1}, vk = {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, poles;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            double w = 1.0 + 0.2 * ((i + 2 * j) % 3);
            double z = 0.3 * sin(1.0 + i) * cos(0.5 * j);
            Vec p = {i * w, j * w, z * w, w};
            poles.insert(poles.end(), p.begin(), p.end());
        }
    auto surface_record = [&](WFI_ENTITY *e) {
        add<20>(e, WFI_BSURF_HEADER{3, 4, nu, nv});
        for (double k : uk) add<14>(e, k);
        for (double k : vk) add<15>(e, k);
        for (size_t i = 0; i < poles.size(); i += 4)
            add<19>(e, WFI_POLE{poles[i], poles[i + 1], poles[i + 2], poles[i + 3]});
    };
    WFI_ENTITY *bs = entity(430);
    surface_record(bs);
    xlfSurf *s = xlfSurfCreate(bs, bs);
    int32_t kb = kernel_bsurface(3, 4, nu, nv, poles, uk, vk, true);
    compare_surface(s, kb, false, 0, 1, 0, 1, {{0.0, 0.0}, {0.2, 0.25}, {0.6, 0.5}, {1.0, 1.0}});
    expect_third_derivatives(s, 0.2, 0.6);
    xlfSurfDestroy(s);

    // The same surface as an offset face: a face holding descriptor 51 is an offset whatever its
    // surface's type; the kernel's offset surface of the B-surface.
    WFI_ENTITY *face = entity(430);
    surface_record(face);
    add<51>(face, 0.25);
    add<2>(face, WFI_RANGE{0, 1});
    add<2>(face, WFI_RANGE{0, 1});
    s = xlfSurfCreate(face, bs);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, 650);
    int32_t ko = 0;
    ASSERT_EQ(VK_OFFSET_create(kb, 0.25, &ko), 0);
    // The kernel layer's offset surfaces give exact points, but their u derivatives are not
    // exact: the derivatives are held against differences of the kernel's points and of our own
    // first derivatives.
    const double h = 1e-6;
    for (auto [u, v] :
         std::vector<std::pair<double, double>>{{0.2, 0.25}, {0.6, 0.5}, {0.9, 0.8}}) {
        std::string at = "uv " + std::to_string(u) + "," + std::to_string(v);
        double uv[2] = {u, v}, out[36], kp[3], lo[3], hi[3];
        ASSERT_EQ(xlfSurfEvaluate(s, EV_SU | EV_SV | EV_SUU | EV_SUV | EV_SVV, uv, out), 0);
        ASSERT_EQ(VK_SURF_eval(ko, u, v, 0, 0, kp), 0);
        expect_close(out, kp, at + " point");
        for (int d = 0; d < 2; ++d) {
            double a[2] = {u - (d == 0) * h, v - (d == 1) * h},
                   b[2] = {u + (d == 0) * h, v + (d == 1) * h};
            VK_SURF_eval(ko, a[0], a[1], 0, 0, lo);
            VK_SURF_eval(ko, b[0], b[1], 0, 0, hi);
            double diff[3] = {(hi[0] - lo[0]) / (2 * h), (hi[1] - lo[1]) / (2 * h),
                              (hi[2] - lo[2]) / (2 * h)};
            expect_close(out + 3 * (1 + d), diff, at + " first derivative", 1e-7);
            double olo[36], ohi[36];
            xlfSurfEvaluate(s, EV_SU | EV_SV, a, olo);
            xlfSurfEvaluate(s, EV_SU | EV_SV, b, ohi);
            // Second derivatives: Suu from Su and Suv from Sv along u, Svv from Sv along v.
            std::vector<std::pair<int, int>> pairs =
                d == 0 ? std::vector<std::pair<int, int>>{{4, 1}, {5, 2}}
                       : std::vector<std::pair<int, int>>{{6, 2}};
            for (auto [slot, base] : pairs) {
                double dd[3];
                for (int c = 0; c < 3; ++c)
                    dd[c] = (ohi[3 * base + c] - olo[3 * base + c]) / (2 * h);
                expect_close(out + 3 * slot, dd, at + " second derivative " + std::to_string(slot),
                             1e-6);
            }
        }
    }
    // Its unit normal is that of the base.
    double uv[2] = {0.6, 0.5}, out[36], base[36];
    xlfSurf *b = xlfSurfCreate(bs, bs);
    xlfSurfEvaluate(s, EV_NORMAL, uv, out);
    xlfSurfEvaluate(b, EV_NORMAL, uv, base);
    expect_close(out + 9, base + 9, "offset normal");
    xlfSurfDestroy(b);
    xlfSurfDestroy(s);
}

TEST_F(EvalTest, KernelSurfacesGiveTheirPointInPartUnits)
{
    VK_AXIS2_sf_t basis{{0.01, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    int32_t cyl = 0;
    ASSERT_EQ(VK_CYL_create(&basis, 0.005, &cyl), 0);
    WFI_ENTITY *surface = entity(2760);
    add<99>(surface, (int32_t)cyl);
    xlfSurf *s = xlfSurfCreate(nullptr, surface);
    ASSERT_NE(s, nullptr);
    double uv[2] = {0.5, 0.002}, out[36], p[3];
    for (double &x : out) x = 7.0;
    ASSERT_EQ(xlfSurfEvaluate(s, 0x7FF, uv, out), 0);
    ASSERT_EQ(VK_SURF_eval(cyl, 0.5, 0.002, 0, 0, p), 0);
    double f = pxsfac_()[1];
    double expected[3] = {p[0] * f, p[1] * f, p[2] * f};
    expect_close(out, expected, "kernel point");
    for (int i = 3; i < 36; ++i) EXPECT_EQ(out[i], 0.0) << i;
    xlfSurfDestroy(s);

    // A kernel surface type without an evaluator: a line on standard error, no evaluator.
    WFI_ENTITY *extrusion = entity(2800);
    testing::internal::CaptureStderr();
    EXPECT_EQ(xlfSurfCreate(nullptr, extrusion), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "evsrfu: unknown type = 2800\n");
}

TEST_F(EvalTest, ExtrudedCaseByHand)
{
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    WFI_ENTITY *ext = surface_of_curves(200, {line(a, b)});
    add_point(ext, 0, 0, 1);
    add<2>(ext, WFI_RANGE{0, 5});
    xlfSurf *s = xlfSurfCreate(ext, ext);
    double uv[2] = {0.5, 2}, out[36];
    ASSERT_EQ(xlfSurfEvaluate(s, EV_SU | EV_SV | EV_NORMAL, uv, out), 0);
    const double P[3] = {0.5, 0, 2}, Su[3] = {1, 0, 0}, Sv[3] = {0, 0, 1}, N[3] = {0, -1, 0};
    expect_close(out, P, "P");
    expect_close(out + 3, Su, "Su");
    expect_close(out + 6, Sv, "Sv");
    expect_close(out + 9, N, "normal");
    xlfSurfDestroy(s);
}

// Normals where Su x Sv vanishes agree with the normals just beside the degenerate place.
TEST_F(EvalTest, DegenerateNormals)
{
    auto normal = [](xlfSurf *s, double u, double v, double n[3]) {
        double uv[2] = {u, v}, out[36];
        ASSERT_EQ(xlfSurfEvaluate(s, EV_NORMAL, uv, out), 0);
        for (int i = 0; i < 3; ++i) n[i] = out[9 + i];
    };
    auto expect_same_direction = [](const double a[3], const double b[3], const char *what) {
        EXPECT_NEAR(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], 1.0, 1e-6) << what;
    };
    double n0[3], n1[3];

    // A revolved profile that starts on the axis: a disc-like cap.
    double A[3] = {0, 0, 0}, B[3] = {0, 0, 1}, q0[3] = {0, 0, 0.5}, q1[3] = {2, 0, 1.5};
    WFI_ENTITY *rev = surface_of_curves(190, {line(q0, q1)});
    add_point(rev, A[0], A[1], A[2]);
    add_point(rev, B[0], B[1], B[2]);
    add<4>(rev, 0.0);
    add<4>(rev, 2 * M_PI);
    xlfSurf *s = xlfSurfCreate(rev, rev);
    for (double v : {0.0, 1.0, 4.0}) {
        normal(s, 0.0, v, n0);
        normal(s, 1e-5, v, n1);
        expect_same_direction(n0, n1, "revolved at the axis");
    }
    xlfSurfDestroy(s);

    // A ruled surface from a point (curve 1) to a line: the apex.
    WFI_ENTITY *apex = entity(20);
    add_point(apex, 0, 0, 2);
    double l0[3] = {-1, 1, 0}, l1[3] = {1, 1, 0};
    WFI_ENTITY *ruled = surface_of_curves(210, {apex, line(l0, l1)});
    s = xlfSurfCreate(ruled, ruled);
    for (double u : {0.1, 0.5, 0.9}) {
        normal(s, u, 0.0, n0);
        normal(s, u, 1e-5, n1);
        expect_same_direction(n0, n1, "ruled apex");
    }
    xlfSurfDestroy(s);

    // Two lines that meet at their start.
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, xy[3] = {1, 1, 0};
    ruled = surface_of_curves(210, {line(o, x), line(o, xy)});
    s = xlfSurfCreate(ruled, ruled);
    normal(s, 0.0, 0.5, n0);
    normal(s, 1e-5, 0.5, n1);
    expect_same_direction(n0, n1, "curves meeting");
    const double up[3] = {0, 0, 1};
    expect_close(n0, up, "curves meeting");
    xlfSurfDestroy(s);
}

// A type-160 ruled surface coded 0 works its code out from its second point and the Z rows of
// its curves' frames: against the first curve's and along the second's, code 2 runs curve 2 back.
TEST_F(EvalTest, RuledCodeWorkedOutFromTheCurveFrames)
{
    const double up[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, down[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    double c[3] = {0, 0, 0}, c2[3] = {0, 0, -2};
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "second frame down" : "both frames up");
        WFI_ENTITY *a1 = arc(up, c, 1.0, 0.0, M_PI),
                   *a2 = arc(flipped ? down : up, c2, 2.0, 0.0, M_PI / 2);
        WFI_ENTITY *surface = surface_of_curves(160, {a1, a2});
        add<38>(surface, (int16_t)0);
        add_point(surface, 0, 0, 0);
        add_point(surface, 0, 0, 1);
        xlfSurf *s = xlfSurfCreate(surface, surface);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type, 210);
        xlfCurve *second = xlfCurveCreate(a2);
        for (double u : {0.0, 0.25, 1.0}) {
            double uv[2] = {u, 1.0}, out[36], q[3];
            ASSERT_EQ(xlfSurfEvaluate(s, 0, uv, out), 0);
            double t = flipped ? (M_PI / 2) * (1.0 - u) : (M_PI / 2) * u;
            xlfCurveEvaluate(second, 0, t, q);
            expect_close(out, q, "second curve at v = 1");
        }
        xlfCurveDestroy(second);
        xlfSurfDestroy(s);
    }
}

TEST_F(EvalTest, SetUpFailuresFreeWhatWasMade)
{
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    // A three-curve surface whose third curve has no evaluator.
    WFI_ENTITY *three = surface_of_curves(230, {line(a, b), line(a, b), entity(100)});
    EXPECT_EQ(xlfSurfCreate(three, three), nullptr);
    // A cone whose curve is not a line, a sphere without its angles, a B-surface short of poles.
    WFI_ENTITY *cone = surface_of_curves(170, {entity(20)});
    EXPECT_EQ(xlfSurfCreate(cone, cone), nullptr);
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    WFI_ENTITY *sphere = surface_of_curves(180, {arc(unit, a, 1, 0, 1)});
    add_point(sphere, 0, 0, 0);
    add_point(sphere, 0, 0, 1);
    EXPECT_EQ(xlfSurfCreate(sphere, sphere), nullptr);
    WFI_ENTITY *bs = entity(430);
    add<20>(bs, WFI_BSURF_HEADER{2, 2, 2, 2});
    EXPECT_EQ(xlfSurfCreate(bs, bs), nullptr);
    EXPECT_EQ(xlfSurfEvaluate(nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(xlfSurfDestroy(nullptr), 0);
    EXPECT_EQ(xlfCurveDestroy(nullptr), 0);
}

} // namespace
