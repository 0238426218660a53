// The kernel curve readers on their own: lines, circles and ellipses with and without their
// edge, B-curves in the CAD form (periodic ones unrolled into repeated poles and a full knot
// vector that evaluates as the kernel's curve does), and SP-curves.
#include <math.h>

#include "cadapi/classic.h"
#include "kvi_readers.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "bodies_support.h"
#include "zqi_bodies.h"

using namespace bodiestest;

namespace {

using CurveReaders = BodiesTest;

// A periodic cubic B-curve through eight poles around the origin (kernel units).
int32_t periodic_bcurve(bool rational)
{
    double v[8 * 4];
    for (int i = 0; i < 8; i++) {
        const double a = 2 * M_PI * i / 8, w = rational && i % 2 ? 0.7 : 1.0;
        const double p[3] = {0.01 * cos(a), 0.01 * sin(a), 0.001 * i};
        for (int k = 0; k < 3; k++) v[i * (rational ? 4 : 3) + k] = p[k] * w;
        if (rational) v[i * 4 + 3] = w;
    }
    double knots[9];
    int mult[9];
    for (int i = 0; i < 9; i++) knots[i] = i * 0.5, mult[i] = 1;
    VK_BCURVE_sf_t b = {};
    b.degree = 3;
    b.n_vertices = 8;
    b.vertex_dim = rational ? 4 : 3;
    b.is_rational = rational;
    b.vertex = v;
    b.n_knots = 9;
    b.knot = knots;
    b.knot_mult = mult;
    b.is_periodic = 1;
    int32_t tag = 0;
    EXPECT_EQ(VK_BCURVE_create(&b, &tag), 0);
    return tag;
}

} // namespace

// A periodic curve of n poles and order k goes out with n + k - 1 poles, the last k - 1 the
// first ones again, n + 2k - 1 knots, closed; and evaluates where the kernel's curve does.
TEST_F(CurveReaders, PeriodicBcurveRepeatsItsFirstPolesAndKeepsItsShape)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        int32_t curve = periodic_bcurve(rational);
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(kviedge_zq(nullptr, 0, curve, WFI_PART_EXPORT, &rec), 0);
        ASSERT_EQ(type_of(rec), 2690);
        WFI_BCURVE *b = element<2690>(rec);
        const int dim = rational ? 4 : 3;
        EXPECT_EQ(dim, b->dimension);
        EXPECT_EQ(b->order, 4);
        ASSERT_EQ(8 + 3, b->poles_count);
        EXPECT_EQ(b->closed, 1);
        for (int i = 0; i < 3; i++)
            for (int k = 0; k < dim; k++)
                EXPECT_DOUBLE_EQ(b->poles[i * dim + k], b->poles[(8 + i) * dim + k]);
        for (int i = 1; i < b->poles_count + b->order; i++) EXPECT_LE(b->knots[i - 1], b->knots[i]);
        // Over one period t0..t8 (knots 3 to 11) the record is the kernel's curve in mm.
        for (double t = 0.05; t < 4.0; t += 0.37) {
            double kp[3];
            ASSERT_EQ(VK_CURVE_eval(curve, t, 0, kp), 0);
            std::vector<double> p =
                de_boor(dim, 4, b->poles_count, b->poles, b->knots, b->knots[3] + t);
            for (int k = 0; k < 3; k++) EXPECT_NEAR(kp[k] * 1000, p[k], 1e-9) << "t " << t;
        }
    }
}

// A line read with its edge takes its point and direction from the curve output; without an
// edge from the line itself: the same line either way, unbounded.
TEST_F(CurveReaders, LineWithAndWithoutEdge)
{
    const double p[3] = {0.001, 0.002, 0.003}, d[3] = {0, 0.6, 0.8};
    int32_t line = 0;
    ASSERT_EQ(VK_LINE_create(p, d, &line), 0);
    WFI_ENTITY *a = nullptr, *b = nullptr;
    ASSERT_EQ(kviline(0, line, WFI_PART_EXPORT, &a), 0);
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    int32_t edge = first_of(VK_BODY_ask_edges, block), edge_line = 0;
    ASSERT_EQ(VK_EDGE_ask_curve(edge, &edge_line), 0);
    ASSERT_EQ(kviline(edge, edge_line, WFI_PART_EXPORT, &b), 0);
    WFI_LINE *la = element<2630>(a);
    EXPECT_NEAR(1.0, la->start.x, 1e-12);
    EXPECT_NEAR(3.0, la->start.z, 1e-12);
    EXPECT_NEAR(0.8, la->direction.z, 1e-12);
    EXPECT_EQ(la->bounded, 0);
    double loc[3], dir[3];
    ASSERT_EQ(VK_LINE_ask(edge_line, loc, dir), 0);
    WFI_LINE *lb = element<2630>(b);
    EXPECT_NEAR(loc[0] * 1000, lb->start.x, 1e-9);
    EXPECT_NEAR(dir[2], lb->direction.z, 1e-12);
    ASSERT_NE(nullptr, element<30>(a));
    EXPECT_EQ(element<30>(a)->text, nullptr) << "no name without an edge";
}

// A circle and an ellipse without edge take their axes from the kernel's definition; the
// placement's row 1 is the X axis, row 3 the normal, row 2 empty.
TEST_F(CurveReaders, CircleAndEllipseWithoutEdge)
{
    VK_CIRCLE_sf_t c = {{{0.001, 0, 0}, {0, 0, 1}, {0, 1, 0}}, 0.004};
    VK_ELLIPSE_sf_t e = {{{0, 0, 0.002}, {1, 0, 0}, {0, 0, 1}}, 0.006, 0.003};
    int32_t ct = 0, et = 0;
    ASSERT_EQ(VK_CIRCLE_create(&c, &ct), 0);
    ASSERT_EQ(VK_ELLIPSE_create(&e, &et), 0);
    WFI_ENTITY *cr = nullptr, *er = nullptr;
    ASSERT_EQ(kvicircle(0, ct, WFI_PART_EXPORT, &cr), 0);
    ASSERT_EQ(kviellipse(0, et, WFI_PART_EXPORT, &er), 0);
    EXPECT_NEAR(4.0, element<2650>(cr)->radius, 1e-12);
    EXPECT_NEAR(1.0, element<2650>(cr)->centre.x, 1e-12);
    const double *m = element<16>(element<102>(cr)->entity)->m;
    const double want_c[9] = {0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; k++) EXPECT_NEAR(want_c[k], m[k], 1e-12) << k;
    EXPECT_NEAR(6.0, element<2660>(er)->semi_axis1, 1e-12);
    EXPECT_NEAR(3.0, element<2660>(er)->semi_axis2, 1e-12);
    const double *me = element<16>(element<102>(er)->entity)->m;
    const double want_e[9] = {0, 0, 1, 0, 0, 0, 1, 0, 0};
    for (int k = 0; k < 9; k++) EXPECT_NEAR(want_e[k], me[k], 1e-12) << k;
    int status = 0;
    wfi240(element<102>(er)->entity, &status);
    EXPECT_EQ(status, 2);
}

// An SP-curve on a plane gets its pole u, v in millimetres, on any other surface as they are.
TEST_F(CurveReaders, SpcurveOnAPlaneIsScaled)
{
    VK_AXIS2_sf_t b = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    VK_AXIS2_sf_t cb = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    int32_t plane = 0, cyl = 0;
    ASSERT_EQ(VK_PLANE_create(&b, &plane), 0);
    ASSERT_EQ(VK_CYL_create(&cb, 0.01, &cyl), 0);
    double v[4] = {0.001, 0.002, 0.003, 0.004}, knots[2] = {0, 1};
    int mult[2] = {2, 2};
    VK_BCURVE_sf_t c2 = {};
    c2.degree = 1;
    c2.n_vertices = 2;
    c2.vertex_dim = 2;
    c2.vertex = v;
    c2.n_knots = 2;
    c2.knot = knots;
    c2.knot_mult = mult;
    c2.is_2d = 1;
    for (int32_t surf : {plane, cyl}) {
        int32_t pcurve = 0, sp = 0;
        ASSERT_EQ(VK_BCURVE_create(&c2, &pcurve), 0);
        ASSERT_EQ(VK_SPCURVE_create(surf, pcurve, &sp), 0);
        WFI_ENTITY *face = nullptr;
        ASSERT_EQ(wfi200(surf == plane ? 2960 : 2760, &face), 0);
        kvi_set_current_face_record(face);
        int tag_kind = VK_LIST_TAG, real_kind = VK_LIST_REAL, zero = 0, three = 3, two = 2;
        int ifail = 0;
        int32_t fin = 0, range = 0;
        crlist_(&real_kind, &range, &ifail);
        const double interval[2] = {0.25, 0.75};
        ptrlli_(&range, &zero, &two, interval, &ifail);
        crlist_(&tag_kind, &fin, &ifail);
        int32_t slots[3] = {sp, 0, range};
        ptinli_(&fin, &zero, &three, slots, &ifail);
        ASSERT_EQ(ifail, 0);
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(kvispcurve(fin, WFI_PART_EXPORT, &rec), 0);
        ASSERT_EQ(type_of(rec), 2670);
        EXPECT_EQ(rec, element<111>(rec)->entity);
        EXPECT_EQ(face, element<123>(rec)->entity);
        WFI_SHORT4 *h = element<98>(rec);
        EXPECT_EQ(h->v[0], 2);
        EXPECT_EQ(h->v[1], 2);
        EXPECT_EQ(h->v[2], 2);
        EXPECT_EQ(h->v[3], 4);
        EXPECT_DOUBLE_EQ(0.25, element<2>(rec)->start);
        const double f = surf == plane ? 1000.0 : 1.0;
        EXPECT_NEAR(0.003 * f, element<1>(rec, 2)->x, 1e-12);
        EXPECT_NEAR(0.004 * f, element<1>(rec, 2)->y, 1e-12);
        EXPECT_DOUBLE_EQ(1.0, element<1>(rec, 2)->z);
        kvi_set_current_face_record(nullptr);
    }
}

// The kernel form of an edge: record 90 with homogeneous poles in millimetres and its knots.
TEST_F(CurveReaders, KernelFormEdgeIsARecord90)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    int32_t edge = first_of(VK_BODY_ask_edges, block);
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(kviedge_kv(edge, WFI_PART_EXPORT, &rec), 0);
    ASSERT_EQ(type_of(rec), 90);
    WFI_BCURVE_HEADER *h = element<26>(rec);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(h->poles + h->order, count_of(rec, 27));
    ASSERT_EQ(h->poles, count_of(rec, 19));
    EXPECT_DOUBLE_EQ(1.0, element<19>(rec, 1)->w);
    double length = 0;
    for (int k = 0; k < 3; k++) {
        const double a = (&element<19>(rec, 1)->x)[k], b = (&element<19>(rec, h->poles)->x)[k];
        length += (b - a) * (b - a);
    }
    EXPECT_NEAR(10.0, sqrt(length), 1e-9);
    EXPECT_EQ(element<29>(rec)->closed, 0);
}
