// The kernel surface readers on sheets made here: torus, extrusion and revolution with their
// profiles, B-surfaces (periodic ones with their repeated columns) and their knot ends, and the
// sense rule.
#include <math.h>

#include <vector>

#include "kvi_readers.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "bodies_support.h"
#include "zqi_bodies.h"
#include "zqi_reader_services.h"

using namespace bodiestest;

namespace {

using SurfaceReaders = BodiesTest;

// The surface record of the only face of a sheet read by the B-rep export.
WFI_ENTITY *sheet_surface(int32_t sheet)
{
    WFI_ENTITY *rec = body_record(read_body(body_object(sheet)));
    if (!rec) return nullptr;
    Topology t = topology(rec);
    int i = t.find(5004, t.labels[2]);
    return i < 0 ? nullptr : t.record(i);
}

// A ring B-surface of radius 10 mm, periodic in u (cubic, knots 0 to 6, nu poles round the
// axis), clamped quadratic in v over [v0, v1] with nv rows 5 mm apart.
int32_t periodic_ring(int nu, int nv, double v0, double v1)
{
    std::vector<double> v(nu * nv * 3);
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nv; j++) {
            const double a = 2 * M_PI * i / nu;
            double *p = v.data() + (i * nv + j) * 3;
            p[0] = 0.01 * cos(a);
            p[1] = 0.01 * sin(a);
            p[2] = 0.005 * j;
        }
    double uk[7], vk[2] = {v0, v1};
    int um[7], vm[2] = {3, 3};
    for (int i = 0; i < 7; i++) uk[i] = i, um[i] = 1;
    VK_BSURF_sf_t s = {};
    s.u_degree = 3;
    s.v_degree = 2;
    s.n_u_vertices = nu;
    s.n_v_vertices = nv;
    s.vertex_dim = 3;
    s.vertex = v.data();
    s.n_u_knots = 7;
    s.n_v_knots = 2;
    s.u_knot = uk;
    s.v_knot = vk;
    s.u_knot_mult = um;
    s.v_knot_mult = vm;
    s.is_u_periodic = 1;
    int32_t bs = 0;
    return VK_BSURF_create(&s, &bs) == 0 ? bs : 0;
}

} // namespace

TEST_F(SurfaceReaders, SenseRule)
{
    // Kernel flag, signed surface tag, sense element.
    const int cases[4][3] = {{1, 7, 1}, {1, -7, 0}, {0, 7, 0}, {0, -7, 1}};
    for (const auto &c : cases) EXPECT_EQ(c[2], kvi_surface_sense(c[0], c[1])) << c[0] << c[1];
}

TEST_F(SurfaceReaders, TorusOfAWholeSheet)
{
    VK_AXIS2_sf_t b = {{0, 0, 0.001}, {0, 0, 1}, {1, 0, 0}};
    int32_t torus = 0;
    ASSERT_EQ(VK_TORUS_create(&b, 0.01, 0.002, &torus), 0);
    WFI_ENTITY *g = sheet_surface(sheet_of(torus, 0, M_PI, 0, M_PI));
    ASSERT_EQ(type_of(g), 2920);
    WFI_TORUS *t = element<2920>(g);
    EXPECT_NEAR(10.0, t->major_radius, 1e-9);
    EXPECT_NEAR(2.0, t->minor_radius, 1e-9);
    EXPECT_NEAR(1.0, t->centre.z, 1e-9);
    EXPECT_NEAR(1.0, t->ref_direction.x, 1e-9);
    EXPECT_NEAR(1.0, t->axis.z, 1e-12);
    // The CAD form has no box, tag or factor for a torus.
    EXPECT_EQ(count_of(g, 2), 0);
    EXPECT_EQ(count_of(g, 99), 0);
    EXPECT_EQ(count_of(g, 18), 0);
    EXPECT_EQ(count_of(g, 1002), 1) << "the face's colour";
}

// An extrusion of a line: the profile record is bounded over the face's u range, and the sweep
// vector is in millimetres.
TEST_F(SurfaceReaders, ExtrusionOfALineIsBoundedByTheFaceBox)
{
    const double p[3] = {0, 0, 0}, d[3] = {1, 0, 0}, sweep[3] = {0, 0, 1};
    int32_t line = 0, swept = 0;
    ASSERT_EQ(VK_LINE_create(p, d, &line), 0);
    ASSERT_EQ(VK_SWEPT_create(line, sweep, &swept), 0);
    WFI_ENTITY *g = sheet_surface(sheet_of(swept, 0.002, 0.005, 0, 0.01));
    ASSERT_EQ(type_of(g), 2800);
    WFI_EXTRUSION *x = element<2800>(g);
    EXPECT_NEAR(1000.0, x->direction.z, 1e-9);
    ASSERT_EQ(type_of(x->profile), 2630);
    WFI_LINE *l = element<2630>(x->profile);
    EXPECT_EQ(l->bounded, 1);
    EXPECT_NEAR(2.0, l->start.x, 1e-9);
    EXPECT_NEAR(5.0, l->end.x, 1e-9);
    ASSERT_NE(nullptr, element<54>(g));
}

// A revolution: axis point in millimetres, the profile record, and the box with the profile's
// parameter first and the angle second.
TEST_F(SurfaceReaders, RevolutionOfALine)
{
    const double p[3] = {0.01, 0, 0}, d[3] = {0, 0, 1}, ap[3] = {0, 0, 0.001}, ad[3] = {0, 0, 1};
    int32_t line = 0, spun = 0;
    ASSERT_EQ(VK_LINE_create(p, d, &line), 0);
    ASSERT_EQ(VK_SPUN_create(line, ap, ad, &spun), 0);
    WFI_ENTITY *g = sheet_surface(sheet_of(spun, 0, M_PI / 2, 0.001, 0.004));
    ASSERT_EQ(type_of(g), 2790);
    WFI_REVOLUTION *r = element<2790>(g);
    EXPECT_NEAR(1.0, r->axis_point.z, 1e-9);
    EXPECT_NEAR(1.0, fabs(r->axis_direction.z), 1e-12);
    ASSERT_EQ(type_of(r->profile), 2630);
    WFI_LINE *l = element<2630>(r->profile);
    EXPECT_EQ(l->bounded, 1);
    EXPECT_NEAR(4.0 - 1.0, fabs(l->end.z - l->start.z), 1e-9);
    ASSERT_EQ(count_of(g, 2), 2);
    EXPECT_NEAR(0.003, element<2>(g, 1)->end - element<2>(g, 1)->start, 1e-12);
    EXPECT_NEAR(M_PI / 2, element<2>(g, 2)->end - element<2>(g, 2)->start, 1e-12);
}

// A B-surface periodic in u: N = nu + k columns whose last k repeat the first k, rows of
// columns, u closed; poles in millimetres.
TEST_F(SurfaceReaders, PeriodicBsurfaceRepeatsItsFirstColumns)
{
    const int nu = 6, nv = 3;
    const int32_t bs = periodic_ring(nu, nv, 0, 1);
    ASSERT_NE(bs, 0);
    WFI_ENTITY *g = sheet_surface(sheet_of(bs, 0, 6, 0, 1));
    ASSERT_EQ(type_of(g), 2990);
    WFI_BSURFACE *b = element<2990>(g);
    EXPECT_EQ(b->dimension, 3);
    EXPECT_EQ(b->u_order, 4);
    EXPECT_EQ(b->v_order, 3);
    ASSERT_EQ(nu + 3, b->nu);
    ASSERT_EQ(nv, b->nv);
    EXPECT_EQ(b->u_closed, 1);
    EXPECT_EQ(b->v_closed, 0);
    for (int j = 0; j < nv; j++) {
        for (int i = 0; i < 3; i++) {
            for (int k = 0; k < 3; k++) {
                EXPECT_DOUBLE_EQ(b->net[(j * b->nu + i) * 3 + k],
                                 b->net[(j * b->nu + nu + i) * 3 + k]);
            }
        }
        EXPECT_NEAR(10.0, b->net[(j * b->nu) * 3], 1e-9);
        EXPECT_NEAR(5.0 * j, b->net[(j * b->nu) * 3 + 2], 1e-9);
    }
    for (int i = 1; i < b->nu + b->u_order; i++) EXPECT_LE(b->u_knots[i - 1], b->u_knots[i]);
    EXPECT_EQ(*element<54>(g), 1);
}

// Rational poles go out Cartesian with their weights; chk_rational tells a weight off 1.
TEST_F(SurfaceReaders, RationalPolesAreCartesianWithTheirWeights)
{
    double v[2 * 2 * 4] = {0, 0, 0, 1, 0, 0.01, 0, 1, 0.005, 0, 0, 0.5, 0.005, 0.005, 0.005, 0.5};
    double k[2] = {0, 1};
    int m[2] = {2, 2};
    VK_BSURF_sf_t s = {};
    s.u_degree = s.v_degree = 1;
    s.n_u_vertices = s.n_v_vertices = 2;
    s.vertex_dim = 4;
    s.is_rational = 1;
    s.vertex = v;
    s.n_u_knots = s.n_v_knots = 2;
    s.u_knot = s.v_knot = k;
    s.u_knot_mult = s.v_knot_mult = m;
    int32_t bs = 0;
    ASSERT_EQ(VK_BSURF_create(&s, &bs), 0);
    WFI_ENTITY *g = sheet_surface(sheet_of(bs, 0, 1, 0, 1));
    ASSERT_EQ(type_of(g), 2990);
    WFI_BSURFACE *b = element<2990>(g);
    ASSERT_EQ(b->dimension, 4);
    // Pole (u 1, v 0) is (0.005, 0, 0) weighted by 0.5: (10, 0, 0) mm with weight 0.5.
    EXPECT_NEAR(10.0, b->net[1 * 4 + 0], 1e-9);
    EXPECT_NEAR(0.5, b->net[1 * 4 + 3], 1e-12);
    double poles[8] = {1, 2, 3, 1, 4, 5, 6, 1.0005};
    EXPECT_EQ(chk_rational(8, poles), 0);
    poles[7] = 0.9;
    EXPECT_EQ(chk_rational(8, poles), 1);
}

// The kernel form of a B-surface: elements only, the signed surface tag, counts, box, orders,
// periodic flags, knots as the kernel gives them, knot spans and homogeneous poles.
TEST_F(SurfaceReaders, KernelFormBsurfaceHasElementsOnly)
{
    double v[3 * 2 * 3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++) {
            double *p = v + (i * 2 + j) * 3;
            p[0] = 0.001 * i;
            p[1] = 0.002 * j;
            p[2] = 0.0005 * i * j;
        }
    double uk[2] = {0, 1}, vk[2] = {0, 2};
    int um[2] = {3, 3}, vm[2] = {2, 2};
    VK_BSURF_sf_t s = {};
    s.u_degree = 2;
    s.v_degree = 1;
    s.n_u_vertices = 3;
    s.n_v_vertices = 2;
    s.vertex_dim = 3;
    s.vertex = v;
    s.n_u_knots = s.n_v_knots = 2;
    s.u_knot = uk;
    s.v_knot = vk;
    s.u_knot_mult = um;
    s.v_knot_mult = vm;
    int32_t bs = 0;
    ASSERT_EQ(VK_BSURF_create(&s, &bs), 0);
    int32_t sheet = sheet_of(bs, 0, 1, 0, 2);
    int32_t face = first_of(VK_BODY_ask_faces, sheet);
    WFI_ENTITY *g = nullptr;
    ASSERT_EQ(kvibssurf_kv(face, -bs, WFI_PART_EXPORT, &g), 0);
    ASSERT_EQ(type_of(g), 2990);
    EXPECT_EQ(element<2990>(g), nullptr);
    EXPECT_EQ(-bs, *element<99>(g));
    ASSERT_EQ(count_of(g, 40), 4);
    EXPECT_EQ(*element<40>(g, 1), 3);
    EXPECT_EQ(*element<40>(g, 2), 3);
    EXPECT_EQ(*element<40>(g, 3), 2);
    EXPECT_EQ(*element<40>(g, 4), 0) << "not rational";
    EXPECT_DOUBLE_EQ(2.0, element<2>(g, 2)->end);
    EXPECT_EQ(element<20>(g)->u_order, 3);
    EXPECT_EQ(count_of(g, 14), 6);
    EXPECT_EQ(count_of(g, 15), 4);
    EXPECT_DOUBLE_EQ(1.0, element<56>(g)->u_end);
    ASSERT_EQ(count_of(g, 19), 6);
    // Pole (u 2, v 1) is the sixth, v rows of u poles.
    EXPECT_NEAR(2.0, element<19>(g, 6)->x, 1e-12);
    EXPECT_NEAR(2.0, element<19>(g, 6)->y, 1e-12);
    EXPECT_DOUBLE_EQ(1.0, element<19>(g, 6)->w);
}

// The knot ends of a B-surface: a periodic u direction has pole count + 1 knots, so its last
// knot is the period's end; a clamped direction ends at its last full-multiplicity knot.
TEST_F(SurfaceReaders, SurfaceKnotsEndWhereEachDirectionsKnotVectorEnds)
{
    const int32_t periodic = periodic_ring(6, 3, 0.5, 2.5);
    ASSERT_NE(periodic, 0);
    double u[2] = {-1, -1}, w[2] = {-1, -1};
    ASSERT_EQ(get_surf_knots(periodic, u, w), 0);
    EXPECT_DOUBLE_EQ(u[0], 0.0);
    EXPECT_DOUBLE_EQ(u[1], 6.0);
    EXPECT_DOUBLE_EQ(w[0], 0.5);
    EXPECT_DOUBLE_EQ(w[1], 2.5);

    // Clamped in both directions: pole count + order knots each.
    double poles[2 * 2 * 3] = {0, 0, 0, 0, 0.01, 0, 0.01, 0, 0, 0.01, 0.01, 0.002};
    double uk[2] = {1, 4}, vk[2] = {-2, 0};
    int mult[2] = {2, 2};
    VK_BSURF_sf_t s = {};
    s.u_degree = s.v_degree = 1;
    s.n_u_vertices = s.n_v_vertices = 2;
    s.vertex_dim = 3;
    s.vertex = poles;
    s.n_u_knots = s.n_v_knots = 2;
    s.u_knot = uk;
    s.v_knot = vk;
    s.u_knot_mult = s.v_knot_mult = mult;
    int32_t clamped = 0;
    ASSERT_EQ(VK_BSURF_create(&s, &clamped), 0);
    ASSERT_EQ(get_surf_knots(clamped, u, w), 0);
    EXPECT_DOUBLE_EQ(u[0], 1.0);
    EXPECT_DOUBLE_EQ(u[1], 4.0);
    EXPECT_DOUBLE_EQ(w[0], -2.0);
    EXPECT_DOUBLE_EQ(w[1], 0.0);

    // Anything but a B-surface is refused with the kernel's code.
    const double origin[3] = {0, 0, 0};
    int32_t point = 0;
    ASSERT_EQ(VK_POINT_create(origin, &point), 0);
    EXPECT_NE(get_surf_knots(point, u, w), 0);
}
