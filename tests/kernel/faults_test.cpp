// The fault-injection table forces the codes that callers' retry and recovery paths handle;
// each case runs such a path against the real routine: the forced call fails as the callers
// expect, and the retry they make then succeeds with a real result.
#include "kernel_fixtures.hpp"
#include "platsys/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>

using namespace kvt;

namespace {

// An error frame as the platform's handler arms one: the hook long-jumps back into it.
jmp_buf *frame = nullptr;
int trapped_code = 0;
char trapped_routine[64];

void hook(int code, const char *routine)
{
    if (!frame) return;
    trapped_code = code;
    std::snprintf(trapped_routine, sizeof trapped_routine, "%s", routine);
    std::longjmp(*frame, 1);
}

struct SewArgs {
    std::vector<int32_t> bodies;
    double tol = 1e-4;
    int n_sewn = 0;
};

// Sews inside a frame: the kernel failure code when the hook jumped, else the routine's code.
int framed_sew(SewArgs *a)
{
    jmp_buf buf;
    jmp_buf *outer = frame;
    frame = &buf;
    if (setjmp(buf)) {
        frame = outer;
        return trapped_code;
    }
    int ns = 0, nu = 0, ng = 0;
    VK_tag_t *s = nullptr, *u = nullptr;
    VK_sew_problem_group_t *g = nullptr;
    int rc = VK_BODY_sew_bodies(int(a->bodies.size()), a->bodies.data(), a->tol, nullptr, &ns, &s,
                                &nu, &u, &ng, &g);
    frame = outer;
    if (rc == 0) {
        a->n_sewn = ns;
        if (ns) a->bodies.assign(s, s + ns);
        for (int i = 0; i < ng; i++) VK_MEMORY_free(g[i].edges);
        VK_MEMORY_free(s);
        VK_MEMORY_free(u);
        VK_MEMORY_free(g);
    }
    return rc;
}

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override
    {
        VKX_fault_clear();
        VKX_set_error_hook(hook);
    }
    void TearDown() override
    {
        VKX_fault_clear();
        VKX_set_error_hook(nullptr);
        frame = nullptr;
    }
};

int32_t unit_circle(int32_t *out_rc = nullptr)
{
    VK_CIRCLE_sf_t c{};
    c.basis_set.axis[2] = 1;
    c.basis_set.ref_direction[0] = 1;
    c.radius = 1;
    int32_t t = 0;
    int rc = VK_CIRCLE_create(&c, &t);
    if (out_rc) *out_rc = rc;
    return t;
}

double curve_length(int32_t curve)
{
    // Length by summing chords of a fine sampling.
    double iv[2];
    VK_CURVE_ask_interval(curve, iv);
    double len = 0, prev[3], p[3];
    VK_CURVE_eval(curve, iv[0], 0, prev);
    for (int i = 1; i <= 2000; i++) {
        VK_CURVE_eval(curve, iv[0] + (iv[1] - iv[0]) * i / 2000, 0, p);
        len += std::sqrt((p[0] - prev[0]) * (p[0] - prev[0]) + (p[1] - prev[1]) * (p[1] - prev[1]) +
                         (p[2] - prev[2]) * (p[2] - prev[2]));
        std::copy(p, p + 3, prev);
    }
    return len;
}

} // namespace

TEST_F(FaultInjection, CreatorRetriesAndFallbacks)
{
    // 911 on a creator: the caller sets interface parameter 1 to 0 and tries once more.
    ASSERT_EQ(VKX_fault_set("VK_CIRCLE_create", 1, VK_ERR_GENERAL, 0), 0);
    int32_t rc = 0;
    EXPECT_EQ(unit_circle(&rc), 0);
    EXPECT_EQ(rc, VK_ERR_GENERAL);
    int has = 0;
    VK_ERROR_sf_t err;
    VK_ERROR_ask_last(&has, &err);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(err.code, VK_ERR_GENERAL);
    EXPECT_STREQ(err.routine, "VK_CIRCLE_create");
    VKX_iparam_set(1, 0, 0.0);
    int32_t c = unit_circle(&rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(curve_length(c), 2 * M_PI, 1e-5);
    int iv = -1;
    VKX_iparam_ask(1, &iv, nullptr);
    EXPECT_EQ(iv, 0);
    EXPECT_EQ(VKX_fault_calls("VK_CIRCLE_create"), 2);

    // 5019 from the circle creator: the caller falls back to another form of the same circle.
    VKX_fault_set("VK_CIRCLE_create", 1, VK_ERR_CIRCLE, 0);
    unit_circle(&rc);
    EXPECT_EQ(rc, VK_ERR_CIRCLE);
    VK_ELLIPSE_sf_t e{};
    e.basis_set.axis[2] = 1;
    e.basis_set.ref_direction[0] = 1;
    e.R1 = e.R2 = 1;
    int32_t el = 0;
    ASSERT_EQ(VK_ELLIPSE_create(&e, &el), 0);
    EXPECT_NEAR(curve_length(el), 2 * M_PI, 1e-5);

    // 141 from a surface of revolution: retried with interface parameter 10 at 0. A real one
    // first: a profile across the axis.
    double a[3] = {1, 0, 0}, b[3] = {1, 0, 2}, o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    int32_t spun = 0, across = 0, across_line = 0;
    double start[3] = {-1, 0, 0}, dir[3] = {2, 0, 2};
    VK_LINE_create(start, dir, &across_line);
    VK_TRCURVE_create(across_line, 0, 3, &across); // the line runs at unit speed
    VKX_iparam_set(10, 1, 0.0);
    EXPECT_EQ(VK_SPUN_create(across, o, z, &spun), VK_ERR_SELF_INTERSECT);
    VKX_iparam_set(10, 0, 0.0);
    EXPECT_EQ(VK_SPUN_create(across, o, z, &spun), 0);
    VKX_iparam_set(10, 1, 0.0);
    double la[3] = {1, 0, 0}, ld[3] = {0, 0, 2};
    int32_t gen_line = 0, gen = 0;
    VK_LINE_create(la, ld, &gen_line);
    VK_TRCURVE_create(gen_line, 0, 1, &gen);
    EXPECT_EQ(VK_SPUN_create(gen, o, z, &spun), 0); // beside the axis: no fault
    (void)a;
    (void)b;
    VKX_fault_set("VK_SPUN_create", 1, VK_ERR_SELF_INTERSECT, 0);
    EXPECT_EQ(VK_SPUN_create(gen, o, z, &spun), VK_ERR_SELF_INTERSECT);
    VKX_iparam_set(10, 0, 0.0);
    ASSERT_EQ(VK_SPUN_create(gen, o, z, &spun), 0);
    double xyz[3] = {3, 0, 1}, d = 0;
    ASSERT_EQ(VK_GEOM_range_vector(spun, xyz, &d, nullptr, nullptr), 0);
    EXPECT_NEAR(d, 2.0, 1e-9); // a cylinder of radius 1 about z
}

TEST_F(FaultInjection, TopologyStatesAreRetried)
{
    // 15115 forced on a sheet-with-cap build: the caller retries it as a solid.
    Block blk(1, 1, 1);
    VKX_fault_set("VKX_body_create_from_lists", 1, VKX_TOPOL_DISJOINT_SHELL, 0);
    Built first = build(blk.topo, VKX_BODY_SHEET);
    EXPECT_EQ(first.rc, 0);
    EXPECT_EQ(first.state, VKX_TOPOL_DISJOINT_SHELL);
    EXPECT_EQ(first.body, 0);
    Built retry = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(retry.state, VKX_TOPOL_OK);
    blk.attach(retry);
    EXPECT_NEAR(body_volume(retry.body), 1.0, 1e-9);

    // 15113 (invalid loop): a real one, from swapped vertex lists; the caller fixes the lists
    // and builds again.
    Block bad(1, 1, 1);
    size_t edge_item = 8;
    std::swap(bad.topo.kids[edge_item][0], bad.topo.kids[edge_item][1]);
    Built b1 = build(bad.topo, VKX_BODY_SOLID);
    EXPECT_EQ(b1.state, VKX_TOPOL_INVALID_LOOP);
    std::swap(bad.topo.kids[edge_item][0], bad.topo.kids[edge_item][1]);
    Built b2 = build(bad.topo, VKX_BODY_SOLID);
    EXPECT_EQ(b2.state, VKX_TOPOL_OK);
}

TEST_F(FaultInjection, ToleranceRefusalsDriveTheSearch)
{
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b);
    int32_t e = b.tag[blk.edge_of.at({1, 2})];
    // First raise refused as too large, then as too small (each count runs from its setting):
    // the search goes down, then up.
    VKX_fault_set("VKX_tolerance_set", 1, VK_ERR_TOL_TOO_LARGE, 0);
    VKX_fault_set("VKX_tolerance_set", 2, VK_ERR_TOL_TOO_SMALL, 0);
    double t = 2.5e-7, lo = 1.01e-8, hi = 1e-3, needed = 0;
    int rc = 0, tries = 0;
    while ((rc = VKX_tolerance_set(e, t, &needed)) != 0 && tries++ < 10) {
        if (rc == VK_ERR_TOL_TOO_LARGE)
            hi = t;
        else
            lo = t;
        t = (lo + hi) / 2;
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(tries, 2);
    double tol = 0;
    VKX_tolerance_ask(e, &tol);
    EXPECT_EQ(tol, t);
    EXPECT_GT(t, lo);
    EXPECT_LT(t, 2.5e-7);
}

TEST_F(FaultInjection, TrimStatesAndTheTrappedFailure)
{
    // A unit square on the plane z = 0 as a loop of four lines.
    int32_t pl = plane({0, 0, 0}, {0, 0, 1});
    double p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<int32_t> curves;
    for (int i = 0; i < 4; i++) {
        double d[3] = {p[(i + 1) % 4][0] - p[i][0], p[(i + 1) % 4][1] - p[i][1], 0};
        int32_t l = 0, tc = 0;
        VK_LINE_create(p[i], d, &l);
        VK_TRCURVE_create(l, 0, 1, &tc);
        curves.push_back(tc);
    }
    int32_t loop = 0, loops = 0;
    VKX_list_create(VK_LIST_TAG, &loop);
    VKX_list_put_ints(loop, 0, 4, curves.data());
    VKX_list_create(VK_LIST_TAG, &loops);
    VKX_list_put_ints(loops, 0, 1, &loop);
    // 16404 forced, then the retry trims.
    VKX_fault_set("VKX_sheet_from_loops", 1, VKX_TRIM_GAP, 0);
    int32_t body = 0;
    int state = 0;
    ASSERT_EQ(VKX_sheet_from_loops(pl, 1, loops, 1e-6, &body, &state, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(state, VKX_TRIM_GAP);
    EXPECT_EQ(body, 0);
    ASSERT_EQ(VKX_sheet_from_loops(pl, 1, loops, 1e-6, &body, &state, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(state, VKX_TRIM_OK);
    double amount = 0;
    VK_TOPOL_eval_mass_props_o_t o{2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO, VK_MASS_CENTRE_YES};
    ASSERT_EQ(VK_TOPOL_eval_mass_props(1, &body, 0.97, &o, &amount, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(amount, 1.0, 1e-9);

    // 820999 trapped in an armed frame: the hook jumps back; the caller acknowledges it and
    // goes on, and the kernel still works.
    VKX_fault_set("VKX_sheet_from_loops", 1, VK_ERR_TRAPPED, 0);
    jmp_buf buf;
    frame = &buf;
    volatile int jumped = 0;
    if (setjmp(buf) == 0) {
        int32_t b2 = 0;
        int s2 = 0;
        VKX_sheet_from_loops(pl, 1, loops, 1e-6, &b2, &s2, nullptr, nullptr, nullptr);
    } else {
        jumped = 1;
    }
    frame = nullptr;
    EXPECT_EQ(jumped, 1);
    EXPECT_EQ(trapped_code, VK_ERR_TRAPPED);
    EXPECT_STREQ(trapped_routine, "VKX_sheet_from_loops");
    VK_ERROR_clear_last();
    ASSERT_EQ(VKX_sheet_from_loops(pl, 1, loops, 1e-6, &body, &state, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(state, VKX_TRIM_OK);

    // 820082 from the mass properties: the caller treats the solid as too small.
    VKX_fault_set("VK_TOPOL_eval_mass_props", 1, VK_ERR_MASS_SMALL, 0);
    EXPECT_EQ(VK_TOPOL_eval_mass_props(1, &body, 0.9, &o, &amount, nullptr, nullptr, nullptr),
              VK_ERR_MASS_SMALL);
}

TEST_F(FaultInjection, SewingFailuresRollBackAndEndTheEngine)
{
    int32_t part = 0;
    VK_PARTITION_create(&part);
    VK_PARTITION_set_current(part);
    Block blk(1, 1, 1);
    SewArgs a;
    for (int f = 0; f < 6; f++) a.bodies.push_back(block_face_sheet(blk, f));
    std::vector<int32_t> inputs = a.bodies;
    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);

    // 821041: counted, rolled back to the mark, and the next cycle sews.
    VKX_fault_set("VK_BODY_sew_bodies", 1, VK_ERR_SEW_FAILED, 0);
    EXPECT_EQ(framed_sew(&a), VK_ERR_SEW_FAILED);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    for (int32_t s : inputs) EXPECT_EQ(VK_ENTITY_is(s), 1);
    // 825055 ends the sewing with that status; the sheets are still there.
    VKX_fault_set("VK_BODY_sew_bodies", 1, VK_ERR_SEW_BODIES, 0);
    EXPECT_EQ(framed_sew(&a), VK_ERR_SEW_BODIES);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    // 820945 reaches the engine's frame.
    VKX_fault_set("VK_BODY_sew_bodies", 1, 820945, 0);
    EXPECT_EQ(framed_sew(&a), 820945);
    EXPECT_STREQ(trapped_routine, "VK_BODY_sew_bodies");
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    // A real sew after the roll-backs.
    ASSERT_EQ(framed_sew(&a), 0);
    ASSERT_EQ(a.n_sewn, 1);
    int32_t type = 0;
    VK_BODY_ask_type(a.bodies[0], &type);
    EXPECT_EQ(type, VK_BODY_TYPE_SOLID);
    EXPECT_NEAR(body_volume(a.bodies[0]), 1.0, 1e-9);
    EXPECT_EQ(VKX_fault_calls("VK_BODY_sew_bodies"), 4);
    // Rolling back the accepted sew brings the six sheets back and removes the solid.
    int32_t solid = a.bodies[0];
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(VK_ENTITY_is(solid), 0);
    for (int32_t s : inputs) EXPECT_EQ(VK_ENTITY_is(s), 1);
    VK_MARK_delete(mark);
    VK_PARTITION_set_current(0);
}

TEST_F(FaultInjection, RepeatedFaultsAndCounts)
{
    VKX_fault_set("VK_POINT_create", 2, VK_ERR_GENERAL, 1);
    double xyz[3] = {0, 0, 0};
    int32_t t = 0;
    EXPECT_EQ(VK_POINT_create(xyz, &t), 0);
    EXPECT_EQ(VK_POINT_create(xyz, &t), VK_ERR_GENERAL);
    EXPECT_EQ(VK_POINT_create(xyz, &t), VK_ERR_GENERAL);
    EXPECT_EQ(VKX_fault_calls("VK_POINT_create"), 3);
    VKX_fault_clear();
    EXPECT_EQ(VK_POINT_create(xyz, &t), 0);
    EXPECT_EQ(VKX_fault_set(nullptr, 1, 1, 0), VK_ERR_BAD_ARG);
}

// Without a hook, a failing VK_ routine raises its code into the platform's armed frame; the
// classic interface's model calls (VKX_) return theirs, and a routine's inner calls do not raise.
TEST(FailureFrames, KernelFailuresReachThePlatformFrame)
{
    VKX_set_error_hook(nullptr);
    jmp_buf jb;
    volatile int caught = 0, returned = -1;
    int h = 0;
    if (setjmp(jb) == 0) {
        h = ERROR_set_handler(ERROR__default_handler, jb);
        int32_t cls = 0;
        VK_ENTITY_ask_class(987654, &cls);
        ERROR_cancel_handler(h);
    } else {
        caught = ERROR_ask_failure_code();
        ERROR_acknowledge_handled();
    }
    EXPECT_EQ(caught, VK_ERR_BAD_TAG);
    EXPECT_EQ(ERROR_ask_frame_count(), 0);

    caught = 0;
    if (setjmp(jb) == 0) {
        h = ERROR_set_handler(ERROR__default_handler, jb);
        double tol = 0;
        returned = VKX_tolerance_ask(987654, &tol);
        ERROR_cancel_handler(h);
    } else {
        caught = ERROR_ask_failure_code();
        ERROR_acknowledge_handled();
    }
    EXPECT_EQ(caught, 0);
    EXPECT_EQ(returned, VK_ERR_BAD_TAG);

    // The range of a point to a face without geometry fails inside VK_GEOM_range_vector, called by
    // VK_GEOM_range: one raise, from the outer routine.
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    caught = 0;
    static char routine[64];
    if (setjmp(jb) == 0) {
        h = ERROR_set_handler(ERROR__default_handler, jb);
        double d;
        VK_GEOM_range(point(0, 0, 0), b.tag[41], &d, nullptr, nullptr);
        ERROR_cancel_handler(h);
    } else {
        caught = ERROR_ask_failure_code();
        int has = 0;
        VK_ERROR_sf_t err;
        VK_ERROR_ask_last(&has, &err);
        std::snprintf(routine, sizeof routine, "%s", err.routine);
        ERROR_acknowledge_handled();
    }
    EXPECT_EQ(caught, VK_ERR_NO_GEOMETRY);
    EXPECT_STREQ(routine, "VK_GEOM_range");
}
