// One-face sheets from a surface's box and from loops of curves, the states of bad loops, the
// check of a one-face sheet before the kernel's threads run, curve projection, and the
// nearest-entity and local-minimum queries over curves.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace kvt;

namespace kv {
unsigned pool_threads();
bool pool_started();
} // namespace kv

namespace {

int32_t seg2d(double x0, double y0, double x1, double y1)
{
    return clamped_bcurve({x0, y0, x1, y1}, 1, 2);
}

// A polygon loop of SP-curves on the surface through the (u, v) corners given.
int32_t sp_loop(int32_t surf, std::vector<std::array<double, 2>> corners)
{
    int32_t loop = 0;
    VKX_list_create(VK_LIST_TAG, &loop);
    for (size_t i = 0; i < corners.size(); i++) {
        auto a = corners[i], b = corners[(i + 1) % corners.size()];
        int32_t sp = 0;
        VK_SPCURVE_create(surf, seg2d(a[0], a[1], b[0], b[1]), &sp);
        VKX_list_put_ints(loop, 0, 1, &sp);
    }
    return loop;
}

int32_t list_of(std::vector<int32_t> tags)
{
    int32_t l = 0;
    VKX_list_create(VK_LIST_TAG, &l);
    VKX_list_put_ints(l, 0, int(tags.size()), tags.data());
    return l;
}

double area_of(int32_t body)
{
    VK_TOPOL_eval_mass_props_o_t o{2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO, VK_MASS_CENTRE_YES};
    double a = -1;
    VK_TOPOL_eval_mass_props(1, &body, 0.99, &o, &a, nullptr, nullptr, nullptr);
    return a;
}

struct Trim {
    int rc, state;
    int32_t body, codes, details;
};

Trim trim(int32_t surf, int sense, int32_t loops, double tol)
{
    Trim t{};
    int32_t ents = 0;
    t.rc = VKX_sheet_from_loops(surf, sense, loops, tol, &t.body, &t.state, &t.codes, &ents,
                                &t.details);
    return t;
}

} // namespace

TEST(Sheets, FromASurfaceBox)
{
    int32_t cyl = z_cylinder(2.0);
    ASSERT_NE(cyl, 0);
    double u[2] = {0, M_PI / 2}, v[2] = {0, 3};
    int32_t body = 0;
    ASSERT_EQ(VKX_sheet_from_surface(cyl, u, v, &body), 0);
    EXPECT_NEAR(area_of(body), 2.0 * M_PI / 2 * 3, 1e-9);
    EXPECT_EQ(check(body).n, 0);
    // An unbounded direction needs its range.
    EXPECT_EQ(VKX_sheet_from_surface(cyl, u, nullptr, &body), VK_ERR_BAD_ARG);
    EXPECT_EQ(body, 0);
}

TEST(Sheets, AOneFaceSheetIsCheckedWithoutStartingThePool)
{
    // Starting the pool's threads costs more than the tests of a face of four edges gain on
    // them: a one-face sheet's check makes them on the calling thread while the pool is not
    // running, and a block's six faces, of 24 edge uses, still have theirs made on the pool.
    if (kv::pool_threads() < 2) GTEST_SKIP() << "one thread: nothing goes to the pool";
    if (kv::pool_threads() <= 4) GTEST_SKIP() << "a face of four edge uses fills the pool";
    if (kv::pool_started()) GTEST_SKIP() << "an earlier test of this process started the pool";
    int32_t sheet = 0;
    const double u[2] = {0, 2}, v[2] = {0, 3};
    ASSERT_EQ(VKX_sheet_from_surface(plane({0, 0, 0}, {0, 0, 1}), u, v, &sheet), 0);
    EXPECT_EQ(check(sheet).n, 0);
    // A face of the sheet checked alone, as its repair checks it.
    int n = 0;
    VK_tag_t *faces = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(sheet, &n, &faces), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(check(faces[0], {16602, 16606}).n, 0);
    VK_MEMORY_free(faces);
    EXPECT_FALSE(kv::pool_started());
    VK_ENTITY_delete(1, &sheet);

    if (kv::pool_threads() > 24) return; // as many threads as the block has edge uses
    Block blk(2, 3, 5);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    blk.attach(b);
    ASSERT_FALSE(kv::pool_started());
    EXPECT_EQ(check(b.body).n, 0);
    EXPECT_TRUE(kv::pool_started());
    VK_ENTITY_delete(1, &b.body);
}

TEST(Sheets, ARunOfOneFaceSheetsStartsThePoolAfterAFew)
{
    // The tests of small faces are left to the calling thread before the pool runs only while
    // they cost less than the pool's start: a run of one-face sheets' checks starts it after a
    // few, and from then on their tests are made on it, as before.
    if (kv::pool_threads() < 2) GTEST_SKIP() << "one thread: nothing goes to the pool";
    if (kv::pool_threads() <= 4) GTEST_SKIP() << "a face of four edge uses fills the pool";
    if (kv::pool_started()) GTEST_SKIP() << "an earlier test of this process started the pool";
    const double u[2] = {0, 2}, v[2] = {0, 3};
    int checked = 0;
    for (; checked < 12 && !kv::pool_started(); checked++) {
        int32_t sheet = 0;
        ASSERT_EQ(VKX_sheet_from_surface(plane({0, 0, double(checked)}, {0, 0, 1}), u, v, &sheet),
                  0);
        EXPECT_EQ(check(sheet).n, 0);
        VK_ENTITY_delete(1, &sheet);
    }
    EXPECT_TRUE(kv::pool_started());
    // Four edge uses a sheet: the first few are checked on the calling thread alone.
    EXPECT_GT(checked, 2);
    EXPECT_LE(checked, 7);
}

TEST(Sheets, WholeClosedSurfacesWithPolesAndSeams)
{
    // Poles (degenerate edges) and seams must keep their parameter ranges through building,
    // checking and saving.
    VK_AXIS2_sf_t ax{};
    ax.axis[2] = 1;
    ax.ref_direction[0] = 1;
    int32_t sphere = 0, torus = 0, cone = 0;
    ASSERT_EQ(VK_SPHERE_create(&ax, 2, &sphere), 0);
    ASSERT_EQ(VK_TORUS_create(&ax, 3, 1, &torus), 0);
    ASSERT_EQ(VK_CONE_create(&ax, 1, M_PI / 6, &cone), 0);
    double band_u[2] = {0, 2 * M_PI}, band_v[2] = {0, 1};
    struct Case {
        const char *name;
        int32_t surf;
        const double *u, *v;
        double area;
    } cases[] = {
        {"sphere", sphere, nullptr, nullptr, 4 * M_PI * 4},
        {"torus", torus, nullptr, nullptr, 4 * M_PI * M_PI * 3 * 1},
        // A band of the cone from radius 1 up a slant length of 1: mean radius 1 + sin(30°)/2.
        {"cone band", cone, band_u, band_v, 2 * M_PI * (1 + 0.25) * 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t body = 0;
        ASSERT_EQ(VKX_sheet_from_surface(c.surf, c.u, c.v, &body), 0);
        EXPECT_NEAR(area_of(body), c.area, c.area * 1e-9);
        EXPECT_EQ(check(body).n, 0);
        char *bytes = nullptr;
        size_t n = 0;
        ASSERT_EQ(VKX_body_save(body, &bytes, &n), 0);
        int32_t back = 0;
        ASSERT_EQ(VKX_body_load(bytes, n, &back), 0);
        std::free(bytes);
        EXPECT_NEAR(area_of(back), c.area, c.area * 1e-9);
        EXPECT_EQ(check(back).n, 0);
    }
}

TEST(Sheets, FromLoopsWithTheirStates)
{
    int32_t pl = plane({0, 0, 0}, {0, 0, 1});
    auto outer = [&] { return sp_loop(pl, {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}}); };
    auto hole = [&] {
        return sp_loop(pl, {{{0.5, 0.5}}, {{0.5, 1.5}}, {{1.5, 1.5}}, {{1.5, 0.5}}});
    };
    {
        SCOPED_TRACE("square with a square hole");
        Trim t = trim(pl, 1, list_of({outer(), hole()}), 1e-6);
        ASSERT_EQ(t.rc, 0);
        ASSERT_EQ(t.state, VKX_TRIM_OK);
        EXPECT_NEAR(area_of(t.body), 4 - 1, 1e-9);
        EXPECT_EQ(check(t.body).n, 0);
        int nf = 0, ne = 0;
        VKX_body_counts(t.body, &nf, &ne, nullptr, nullptr);
        EXPECT_EQ(nf, 1);
        EXPECT_EQ(ne, 8);
    }
    {
        SCOPED_TRACE("a gap at a vertex, with its position");
        Trim t =
            trim(pl, 1, list_of({sp_loop(pl, {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}})}), 1e-6);
        EXPECT_EQ(t.state, VKX_TRIM_OK);
        int32_t gappy = 0;
        VKX_list_create(VK_LIST_TAG, &gappy);
        double c[5][4] = {{0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 0, 2}, {0, 2, 0, 1e-4}};
        for (int i = 0; i < 4; i++) {
            int32_t sp = 0;
            VK_SPCURVE_create(pl, seg2d(c[i][0], c[i][1], c[i][2], c[i][3]), &sp);
            VKX_list_put_ints(gappy, 0, 1, &sp);
        }
        Trim g = trim(pl, 1, list_of({gappy}), 1e-6);
        ASSERT_EQ(g.rc, 0);
        EXPECT_EQ(g.state, VKX_TRIM_GAP);
        EXPECT_EQ(g.body, 0);
        int32_t code = 0, det = 0;
        VKX_list_get_ints(g.codes, 1, 1, &code);
        EXPECT_EQ(code, VKX_FAULT_SELF_INT_TOPOL);
        VKX_list_get_ints(g.details, 1, 1, &det);
        double pos[3];
        ASSERT_EQ(VKX_list_get_reals(det, 1, 3, pos), 0);
        EXPECT_NEAR(pos[0], 0, 1e-12);
        EXPECT_NEAR(pos[1], 5e-5, 1e-12);
        // A tolerance that covers the gap trims it.
        Trim ok = trim(pl, 1, list_of({gappy}), 2e-4);
        VK_ERROR_sf_t err{};
        int has_err = 0;
        VK_ERROR_ask_last(&has_err, &err);
        EXPECT_EQ(ok.rc, 0) << err.message;
        EXPECT_EQ(ok.state, VKX_TRIM_OK);
        EXPECT_NEAR(area_of(ok.body), 4, 1e-3);
    }
    {
        SCOPED_TRACE("loops that cross");
        Trim t = trim(
            pl, 1, list_of({outer(), sp_loop(pl, {{{1, 1}}, {{1, 3}}, {{3, 3}}, {{3, 1}}})}), 1e-6);
        EXPECT_EQ(t.state, VKX_TRIM_LOOPS_CROSS);
    }
    {
        SCOPED_TRACE("a hole running the way of the outer loop");
        Trim t =
            trim(pl, 1,
                 list_of({outer(),
                          sp_loop(pl, {{{0.5, 0.5}}, {{1.5, 0.5}}, {{1.5, 1.5}}, {{0.5, 1.5}}})}),
                 1e-6);
        EXPECT_EQ(t.state, VKX_TRIM_LOOPS_NEST);
        // Against the surface normal, the same loops read the other way round.
        Trim r =
            trim(pl, -1, list_of({sp_loop(pl, {{{0, 0}}, {{0, 2}}, {{2, 2}}, {{2, 0}}})}), 1e-6);
        EXPECT_EQ(r.state, VKX_TRIM_OK);
        EXPECT_NEAR(area_of(r.body), 4, 1e-9);
    }
    {
        // The loop's third and fourth sides cross its first: no other loop is crossed and it
        // runs the face's way round (area 4), so only the check of the face built finds it.
        SCOPED_TRACE("a loop crossing itself");
        Trim t =
            trim(pl, 1, list_of({sp_loop(pl, {{{0, 0}}, {{4, 0}}, {{4, 3}}, {{2, -1}}, {{0, 3}}})}),
                 1e-6);
        ASSERT_EQ(t.rc, 0);
        EXPECT_EQ(t.state, VKX_TRIM_CHECK_FAILED);
        EXPECT_EQ(t.body, 0);
        // The same loop without its crossing is trimmed.
        Trim ok =
            trim(pl, 1, list_of({sp_loop(pl, {{{0, 0}}, {{4, 0}}, {{4, 3}}, {{2, 1}}, {{0, 3}}})}),
                 1e-6);
        ASSERT_EQ(ok.rc, 0);
        EXPECT_EQ(ok.state, VKX_TRIM_OK);
        EXPECT_NEAR(area_of(ok.body), 12 - 4, 1e-9); // the rectangle less the notch
    }
    {
        SCOPED_TRACE("tolerance above the cap");
        int32_t b = 0;
        int st = 0;
        EXPECT_EQ(VKX_sheet_from_loops(pl, 1, list_of({outer()}), 0.01, &b, &st, nullptr, nullptr,
                                       nullptr),
                  VK_ERR_TOL_TOO_LARGE);
    }
}

TEST(Projection, CurvesOntoSurfaces)
{
    int32_t pl = plane({0, 0, 0}, {0, 0, 1});
    double a[3] = {0, 0, 0}, d[3] = {1, 1, 0};
    int32_t l = 0;
    VK_LINE_create(a, d, &l);
    int32_t sps = 0;
    double needed = -1;
    ASSERT_EQ(VKX_project_curve(l, pl, 0, 2, 1e-8, &sps, &needed), 0);
    int n = 0;
    VKX_list_count(sps, &n);
    ASSERT_EQ(n, 1);
    int32_t sp = 0, surf = 0, c2 = 0;
    VKX_list_get_ints(sps, 1, 1, &sp);
    ASSERT_EQ(VK_SPCURVE_ask(sp, &surf, &c2), 0);
    EXPECT_EQ(surf, pl);
    double iv[2], end[3];
    VK_CURVE_ask_interval(sp, iv);
    VK_CURVE_eval(sp, iv[1], 0, end);
    EXPECT_NEAR(end[0], 2 / std::sqrt(2.0), 1e-9);
    // A curve slightly off the surface needs a larger tolerance; far off, it is not on it.
    double b[3] = {0, 0, 1e-6}, c[3] = {0, 0, 1};
    int32_t near = 0, far = 0;
    VK_LINE_create(b, d, &near);
    VK_LINE_create(c, d, &far);
    EXPECT_EQ(VKX_project_curve(near, pl, 0, 1, 1e-8, &sps, &needed), VK_ERR_TOL_TOO_SMALL);
    EXPECT_NEAR(needed, 1e-6, 1e-9);
    EXPECT_EQ(VKX_project_curve(near, pl, 0, 1, 1e-5, &sps, &needed), 0);
    EXPECT_EQ(VKX_project_curve(far, pl, 0, 1, 1e-5, &sps, &needed), VK_ERR_NOT_ON);
    EXPECT_EQ(VKX_project_curve(l, pl, 0, 0, 1e-5, &sps, &needed),
              VK_ERR_TRIM_EMPTY); // an unbounded line
}

// Lines on one facet of the roof B-surface (z = 0.6 x for x up to 0.5) and lifted off it: a
// line on the surface is put on it at any tolerance, one lifted by more than ON_SURFACE is turned
// down by a tolerance below its gap and put on by one above, and the tolerance reported as needed
// is the gap.
TEST(Projection, LinesOnAndNearABSurface)
{
    const int32_t roof = roof_bsurf();
    const double lift_at_normal = 1 / std::sqrt(1 + 0.6 * 0.6); // gap per unit lift in z
    struct Case {
        const char *name;
        double lift, tol;
        int rc;
    };
    const Case cases[] = {
        {"on the surface", 0, 1e-8, 0},
        {"on the surface, a tolerance below ON_SURFACE", 0, 1e-9, 0},
        {"5e-9 above, a tolerance below its gap", 5e-9, 3e-9, VK_ERR_TOL_TOO_SMALL},
        {"5e-9 above, a tolerance above its gap", 5e-9, 1e-8, 0},
        {"1e-6 above", 1e-6, 1e-8, VK_ERR_TOL_TOO_SMALL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double a[3] = {0.1, 0, 0.06 + c.lift}, d[3] = {0.3, 1, 0.18};
        int32_t l = 0, sps = 0;
        VK_LINE_create(a, d, &l);
        double needed = -1;
        EXPECT_EQ(VKX_project_curve(l, roof, 0, 1, c.tol, &sps, &needed), c.rc);
        if (c.lift == 0)
            EXPECT_LE(needed, 2e-9);
        else
            EXPECT_NEAR(needed, c.lift * lift_at_normal, 1e-10);
    }
}

TEST(Queries, NearestOfAnArrayLocalMinimaAndBreaks)
{
    std::vector<int32_t> pieces{seg2d(0, 0, 1, 0), seg2d(1, 0, 1, 1), seg2d(1, 1, 0, 1)};
    double q[3] = {1.2, 0.6, 0};
    int found = 0, index = -1;
    double dist = 0, closest[3], param[2];
    ASSERT_EQ(
        VK_GEOM_range_array_vector(3, pieces.data(), q, &found, &index, &dist, closest, param), 0);
    EXPECT_EQ(found, VK_RANGE_FOUND);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(dist, 0.2, 1e-12);
    EXPECT_NEAR(param[0], 0.6, 1e-12);
    ASSERT_EQ(VK_GEOM_range_array_vector(0, nullptr, q, &found, &index, &dist, closest, param), 0);
    EXPECT_EQ(found, VK_RANGE_NOT_FOUND);

    // Two skew segments: one local minimum, between (0.5, 0, 0) and (0.5, 0, 1).
    double a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0}, b0[3] = {0.5, -1, 1}, b1[3] = {0.5, 1, 1};
    int32_t la = 0, lb = 0, ta = 0, tb = 0;
    double da[3] = {1, 0, 0}, db[3] = {0, 2, 0};
    VK_LINE_create(a0, da, &la);
    VK_LINE_create(b0, db, &lb);
    VK_TRCURVE_create(la, 0, 1, &ta);
    VK_TRCURVE_create(lb, 0, 1, &tb);
    (void)a1;
    (void)b1;
    int n = 0;
    VK_intersect_t *m = nullptr;
    ASSERT_EQ(VK_GEOM_range_local(ta, tb, &n, &m), 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(m[0].t1, 0.5, 1e-9);
    EXPECT_NEAR(m[0].point[2], 0.5, 1e-9);
    VK_MEMORY_free(m);
    EXPECT_EQ(VK_GEOM_range_local(ta, pieces[0], &n, &m), VK_ERR_BAD_ARG); // 3-D against 2-D

    // A B-surface folded along u = 0.5 has one G1 break across u.
    int32_t bs = roof_bsurf();
    ASSERT_NE(bs, 0);
    int nu = 0, nv = 0;
    double *us = nullptr, *vs = nullptr;
    ASSERT_EQ(VK_BSURF_find_g1_discontinuity(bs, 0, &nu, &us, &nv, &vs), 0);
    ASSERT_EQ(nu, 1);
    EXPECT_EQ(nv, 0);
    EXPECT_DOUBLE_EQ(us[0], 0.5);
    VK_MEMORY_free(us);
    VK_MEMORY_free(vs);
    int32_t params = 0, kinds = 0;
    ASSERT_EQ(VKX_discontinuities(bs, &n, &params, &kinds), 0);
    ASSERT_EQ(n, 1);
    int32_t kind = 0;
    VKX_list_get_ints(kinds, 1, 1, &kind);
    EXPECT_EQ(kind, VKX_DISCONT_U);

    // Geometry in use is not deleted singly.
    Block blk(1, 1, 1);
    Built bt = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(bt);
    int32_t surf = 0;
    VKX_ask_geometry(bt.tag[41], &surf, nullptr);
    EXPECT_EQ(VK_GEOM_delete_single(surf), VK_ERR_ATTACHED);
    EXPECT_EQ(VK_GEOM_delete_single(bs), 0);
    EXPECT_EQ(VK_ENTITY_is(bs), 0);
    double tk = 0;
    ASSERT_EQ(VK_CURVE_convert_parm_to_ki(ta, 0.25, &tk), 0);
    EXPECT_EQ(tk, 0.25);
}

TEST(Sheets, AcrossACylindersSeam)
{
    // A patch of the unit cylinder over u in [-0.5, 0.5], z in [0, 1] (area 1), once from
    // parameter-space curves and once from 3-D arcs and lines whose projections may land a
    // period apart.
    int32_t cyl = z_cylinder(1);
    ASSERT_NE(cyl, 0);
    Trim t = trim(
        cyl, 1, list_of({sp_loop(cyl, {{{-0.5, 0}}, {{0.5, 0}}, {{0.5, 1}}, {{-0.5, 1}}})}), 1e-6);
    ASSERT_EQ(t.state, VKX_TRIM_OK);
    EXPECT_NEAR(area_of(t.body), 1, 1e-9);
    EXPECT_EQ(check(t.body).n, 0);

    int32_t arcs[2], sides[2];
    for (int k = 0; k < 2; k++) {
        VK_CIRCLE_sf_t c{};
        c.basis_set.location[2] = k;
        c.basis_set.axis[2] = 1;
        c.basis_set.ref_direction[0] = 1;
        c.radius = 1;
        int32_t circle = 0;
        VK_CIRCLE_create(&c, &circle);
        VK_TRCURVE_create(circle, -0.5, 0.5, &arcs[k]);
        double at = k ? -0.5 : 0.5, p[3] = {std::cos(at), std::sin(at), double(k)},
               d[3] = {0, 0, k ? -1.0 : 1.0};
        int32_t l = 0;
        VK_LINE_create(p, d, &l);
        VK_TRCURVE_create(l, 0, 1, &sides[k]);
    }
    int32_t top_back = 0;
    ASSERT_EQ(VK_CURVE_make_curve_reversed(arcs[1], &top_back), 0);
    Trim t3 = trim(cyl, 1, list_of({list_of({arcs[0], sides[0], top_back, sides[1]})}), 1e-6);
    ASSERT_EQ(t3.rc, 0);
    ASSERT_EQ(t3.state, VKX_TRIM_OK);
    EXPECT_NEAR(area_of(t3.body), 1, 1e-9);
    EXPECT_EQ(check(t3.body).n, 0);
}
