// Bodies from topology lists: the states of bad lists, the check's fault codes on bodies broken
// in known ways, and exact volumes of a block, a cylinder and a block with a B-spline face.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

using namespace kvt;

namespace kv {
bool edge_range(int32_t edge, double &a, double &b, int32_t &va, int32_t &vb);
} // namespace kv

namespace {

double volume(int32_t body)
{
    double v = 0, a = 0, c[3];
    EXPECT_EQ(VKX_body_mass_props(body, &v, &a, c), 0);
    return v;
}

} // namespace

TEST(TopologyLists, BadListsGiveTheirStates)
{
    struct Case {
        const char *name;
        void (*edit)(Topo &);
        int body_type, state, offending;
    };
    const Case cases[] = {
        {"duplicate id", [](Topo &t) { t.ids[1] = 1; }, VKX_BODY_SOLID, VKX_TOPOL_DUPLICATE_ID, 1},
        {"undefined child", [](Topo &t) { t.kids[8][1] = 99; }, VKX_BODY_SOLID,
         VKX_TOPOL_UNDEFINED_CHILD, 99},
        {"wrong child type", [](Topo &t) { t.kids.back() = {41}; }, VKX_BODY_SOLID,
         VKX_TOPOL_WRONG_CHILD, 61},
        {"edge without vertices", [](Topo &t) { t.kids[8] = {}; }, VKX_BODY_SOLID,
         VKX_TOPOL_FEW_CHILDREN, 11},
        {"edge with three vertices",
         [](Topo &t) {
             t.kids[8] = {1, 2, 3};
         },
         VKX_BODY_SOLID, VKX_TOPOL_MANY_CHILDREN, 11},
        // Swapping the vertices of an edge without changing its sign in the loops breaks them.
        {"swapped vertex list", [](Topo &t) { std::swap(t.kids[8][0], t.kids[8][1]); },
         VKX_BODY_SOLID, VKX_TOPOL_INVALID_LOOP, 0},
        {"no body", [](Topo &t) { t.types.back() = VK_CLASS_SHELL; }, VKX_BODY_SOLID, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Block blk(1, 1, 1);
        c.edit(blk.topo);
        Built b = build(blk.topo, c.body_type);
        EXPECT_EQ(b.rc, 0);
        if (c.state) {
            EXPECT_EQ(b.state, c.state);
        } else {
            EXPECT_NE(b.state, VKX_TOPOL_OK);
        }
        if (c.offending) {
            EXPECT_EQ(b.offending, c.offending);
        }
        EXPECT_EQ(b.body, 0);
    }
}

TEST(TopologyLists, OpenShellIsASheetNotASolid)
{
    Block blk(1, 1, 1);
    // Drop the top face: its edges now bound one face each.
    auto &shell = blk.topo.kids[blk.topo.kids.size() - 2];
    shell.erase(std::find(shell.begin(), shell.end(), 42));
    Topo t = blk.topo;
    for (size_t i = 0; i < t.ids.size(); i++)
        if (t.ids[i] == 42 || t.ids[i] == 32) t.types[i] = -1;
    Topo open;
    for (size_t i = 0; i < t.ids.size(); i++)
        if (t.types[i] != -1) open.add(t.types[i], t.ids[i], t.kids[i]);
    Built solid = build(open, VKX_BODY_SOLID);
    EXPECT_EQ(solid.state, VKX_TOPOL_FEW_PARENTS);
    Built sheet = build(open, VKX_BODY_SHEET);
    ASSERT_EQ(sheet.state, VKX_TOPOL_OK);
    int faces = 0, solid_flag = 1;
    VKX_body_counts(sheet.body, &faces, nullptr, nullptr, &solid_flag);
    EXPECT_EQ(faces, 5);
    EXPECT_EQ(solid_flag, 0);
}

TEST(TopologyLists, DisjointFacesInOneShell)
{
    // Two faces of the block that share no edge, alone in a sheet's shell.
    Block blk(1, 1, 1);
    Topo t;
    std::set<int32_t> used;
    for (size_t i = 0; i < blk.topo.ids.size(); i++)
        if (blk.topo.ids[i] == 31 || blk.topo.ids[i] == 32)
            for (int32_t e : blk.topo.kids[i]) used.insert(std::abs(e));
    for (size_t i = 0; i < blk.topo.ids.size(); i++) {
        int id = blk.topo.ids[i];
        if (blk.topo.types[i] == VK_CLASS_EDGE && !used.count(id)) continue;
        if (blk.topo.types[i] == VK_CLASS_FACE && id != 41 && id != 42) continue;
        if (blk.topo.types[i] == VK_CLASS_LOOP && id != 31 && id != 32) continue;
        std::vector<int32_t> k = blk.topo.kids[i];
        if (blk.topo.types[i] == VK_CLASS_SHELL) k = {41, 42};
        t.add(blk.topo.types[i], id, k);
    }
    Built b = build(t, VKX_BODY_SHEET);
    EXPECT_EQ(b.state, VKX_TOPOL_DISJOINT_SHELL);
    EXPECT_EQ(b.offending, 51);
}

TEST(TopologyLists, CreatedListIsInInputOrder)
{
    Block blk(1, 2, 3);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    int n = 0;
    VKX_list_count(b.created, &n);
    ASSERT_EQ(n, int(blk.topo.ids.size()));
    for (size_t i = 0; i < blk.topo.ids.size(); i++) {
        int32_t top = 0, cls = 0;
        VK_ENTITY_ask_top_class(b.tag[blk.topo.ids[i]], &top, &cls, nullptr);
        EXPECT_EQ(top, VK_CLASS_TOPOLOGY);
        EXPECT_EQ(cls, blk.topo.types[i]);
    }
    // Faces come back in shell order, which is the input order here.
    int nf = 0;
    int32_t *faces = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(b.body, &nf, &faces), 0);
    ASSERT_EQ(nf, 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(faces[i], b.tag[41 + i]);
    VK_MEMORY_free(faces);
}

TEST(BodyCheck, CleanBlockCylinderAndBsplineSolid)
{
    {
        Block blk(2, 3, 5);
        Built b = build(blk.topo, VKX_BODY_SOLID);
        ASSERT_EQ(b.state, VKX_TOPOL_OK);
        // Without geometry every entity is missing its geometry.
        Faults none = check(b.body, {16601});
        EXPECT_EQ(none.n, 6 + 12 + 8);
        blk.attach(b);
        Faults f = check(b.body);
        EXPECT_EQ(f.n, 0) << (f.n > 0 ? f.codes[0] : 0);
        EXPECT_NEAR(volume(b.body), 30.0, 30.0 * 1e-9);
    }
    {
        const double r = 1.25, h = 3.5;
        Built b = build(cylinder_topo(), VKX_BODY_SOLID);
        ASSERT_EQ(b.state, VKX_TOPOL_OK);
        attach_cylinder(b, r, h);
        Faults f = check(b.body);
        EXPECT_EQ(f.n, 0) << (f.n > 0 ? f.codes[0] : 0);
        const double exact = M_PI * r * r * h;
        EXPECT_NEAR(volume(b.body), exact, exact * 1e-9);
    }
    {
        // The top face is a biquadratic B-surface z = c + k x(a-x) y(b-y) through the top edges.
        const double a = 2, bb = 3, c = 1, k = 0.05;
        int32_t top = dome_bsurf(a, bb, c, c + k * a * a * bb * bb / 4);
        ASSERT_NE(top, 0);
        Block blk(a, bb, c);
        Built b = build(blk.topo, VKX_BODY_SOLID);
        ASSERT_EQ(b.state, VKX_TOPOL_OK);
        blk.attach(b, false, top);
        Faults f = check(b.body);
        EXPECT_EQ(f.n, 0) << (f.n > 0 ? f.codes[0] : 0);
        const double exact = a * bb * c + k * std::pow(a, 3) * std::pow(bb, 3) / 36;
        EXPECT_NEAR(volume(b.body), exact, exact * 1e-9);
    }
}

TEST(BodyCheck, BrokenBlocksGiveTheExpectedFaults)
{
    Block blk(1, 1, 1);
    {
        SCOPED_TRACE("vertex moved 1e-6");
        Built b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        VKX_attach_geometry(b.tag[8], point(1 + 1e-6, 1 + 1e-6, 1 + 1e-6), 1);
        Faults f = check(b.body, {16603});
        ASSERT_EQ(f.n, 3); // the three edges at vertex 8
        EXPECT_EQ(f.codes[0], VKX_FAULT_VERTEX_OFF_CURVE);
        int32_t v = 0;
        ASSERT_NE(f.details[0], 0);
        VKX_list_get_ints(f.details[0], 1, 1, &v);
        EXPECT_EQ(v, b.tag[8]);
        Faults s = check(b.body, {16604});
        EXPECT_TRUE(has(s, VKX_FAULT_VERTEX_OFF_SURF));
    }
    {
        SCOPED_TRACE("edge curve reversed");
        Built b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        int32_t e = b.tag[blk.edge_of.at({1, 2})];
        VKX_attach_geometry(e, line(blk.xyz[2].data(), blk.xyz[1].data()), 1);
        Faults f = check(b.body, {16603});
        ASSERT_EQ(f.n, 1);
        EXPECT_EQ(f.codes[0], VKX_FAULT_EDGE_REVERSED);
        EXPECT_EQ(f.entities[0], e);
        // The right sense mends it.
        int32_t c = 0;
        VKX_ask_geometry(e, &c, nullptr);
        VKX_attach_geometry(e, c, -1);
        EXPECT_EQ(check(b.body).n, 0);
    }
    {
        SCOPED_TRACE("face without surface");
        Built b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        VKX_detach_geometry(b.tag[43]);
        Faults f = check(b.body, {16601});
        ASSERT_EQ(f.n, 1);
        EXPECT_EQ(f.codes[0], VKX_FAULT_NO_GEOMETRY);
        EXPECT_EQ(f.entities[0], b.tag[43]);
        double v, a, c[3];
        EXPECT_NE(VKX_body_mass_props(b.body, &v, &a, c), 0);
    }
    {
        SCOPED_TRACE("surface normal against its loop");
        Built b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        int32_t s = 0;
        VKX_ask_geometry(b.tag[44], &s, nullptr);
        VKX_attach_geometry(b.tag[44], s, -1);
        Faults f = check(b.body, {16606});
        ASSERT_EQ(f.n, 1);
        EXPECT_EQ(f.codes[0], VKX_FAULT_LOOPS);
        EXPECT_EQ(f.entities[0], b.tag[44]);
    }
    {
        SCOPED_TRACE("inside out");
        Block inv(1, 1, 1, true);
        Built b = build(inv.topo, VKX_BODY_SOLID);
        ASSERT_EQ(b.state, VKX_TOPOL_OK);
        inv.attach(b, true);
        Faults f = check(b.body);
        ASSERT_EQ(f.n, 1);
        EXPECT_EQ(f.codes[0], VKX_FAULT_INSIDE_OUT);
        EXPECT_EQ(f.entities[0], b.body);
    }
    {
        SCOPED_TRACE("top face moved off its edges");
        Built b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        VKX_attach_geometry(b.tag[42], plane({0, 0, 1.001}, {0, 0, 1}), 1);
        Faults f = check(b.body, {16604});
        ASSERT_EQ(f.n, 2);
        EXPECT_EQ(f.codes[0], VKX_FAULT_VERTEX_OFF_SURF);
        EXPECT_EQ(f.codes[1], VKX_FAULT_EDGE_OFF_SURF);
        int n = 0;
        VKX_list_count(f.details[1], &n);
        EXPECT_EQ(n, 4);
    }
}

TEST(BodyCheck, AVertexIsOnABSurfaceFaceOnlyWithinItsTolerance)
{
    // The top face is a dome B-surface through the block's top edges; its corner vertex 8 at
    // (1, 1, 1) is moved up, or out along the top face's edge y = 1 past the surface's corner.
    struct Case {
        const char *what;
        double dx, dz;
        bool off;
    } cases[] = {
        {"on it", 0, 0, false},
        {"5e-9 above", 0, 5e-9, false},
        {"2e-8 above", 0, 2e-8, true},
        {"5e-9 past the corner", 5e-9, 0, false},
        {"2e-8 past the corner", 2e-8, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Block blk(1, 1, 1);
        Built b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b, false, dome_bsurf(1, 1, 1, 1.2));
        VKX_attach_geometry(b.tag[8], point(1 + c.dx, 1, 1 + c.dz), 1);
        Faults f = check(b.body, {16604});
        bool top_off = false;
        for (int i = 0; i < f.n; i++)
            top_off |= f.codes[i] == VKX_FAULT_VERTEX_OFF_SURF && f.entities[i] == b.tag[42];
        EXPECT_EQ(top_off, c.off);
    }
}

TEST(BodyCheck, GeometryOfASingleCurve)
{
    // A figure-of-eight B-curve crosses itself; a kinked one is not G1; coincident poles degenerate.
    auto bcurve = [](std::vector<double> p, int degree) {
        int32_t t = clamped_bcurve(p, degree);
        EXPECT_NE(t, 0);
        return t;
    };
    int32_t eight = bcurve({0, 0, 0, 1, 1, 0, 2, 0, 0, 1, -1, 0, 0, 0.0, 0, 0, 0.5, 0}, 1);
    EXPECT_TRUE(has(check(eight, {16611}), VKX_FAULT_SELF_INT_GEOM));
    int32_t kink = bcurve({0, 0, 0, 1, 0, 0, 1, 1, 0}, 1);
    EXPECT_TRUE(has(check(kink, {16611}), VKX_FAULT_NOT_G1));
    int32_t smooth = bcurve({0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 0}, 3);
    EXPECT_EQ(check(smooth, {16611}).n, 0);
    int32_t dup = bcurve({0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 1, 0}, 3);
    EXPECT_TRUE(has(check(dup, {16611}), VKX_FAULT_DEGENERATE));
}

TEST(BodyCheck, ACurveCrossesItselfWhicheverWayItLies)
{
    // A curve whose last span cuts across its first crosses itself; one whose last span passes
    // a few thousandths beside it does not, in whichever plane it lies and whichever axis it
    // spreads widest along.
    const std::vector<std::array<double, 3>> across = {{0, 0, 0},
                                                       {3, 1, 0},
                                                       {3, -1, 0},
                                                       {0.5, 1, 0}},
                                             beside = {
                                                 {0, 0, 0}, {3, 1, 0}, {3, -1, 0}, {0.5, 1, 0.01}};
    for (int turn = 0; turn < 3; turn++)
        for (bool crosses : {true, false}) {
            SCOPED_TRACE(std::to_string(turn) + (crosses ? " crossing" : " beside"));
            std::vector<double> poles;
            for (const auto &q : crosses ? across : beside)
                for (int k = 0; k < 3; k++) poles.push_back(q[(k + turn) % 3]);
            int32_t c = clamped_bcurve(poles, 1);
            ASSERT_NE(c, 0);
            EXPECT_EQ(has(check(c, {16611}), VKX_FAULT_SELF_INT_GEOM), crosses);
        }
}

TEST(BodyCheck, FacesCuttingThroughEachOther)
{
    // The block's top face as a biquadratic B-surface whose middle sags below the bottom face.
    const double a = 2, bb = 3, c = 1;
    int32_t top = dome_bsurf(a, bb, c, -5);
    ASSERT_NE(top, 0);
    Block blk(a, bb, c);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b, false, top);
    Faults f = check(b.body, {16608});
    ASSERT_EQ(f.n, 1);
    EXPECT_EQ(f.codes[0], VKX_FAULT_FACE_FACE);
    int32_t pair[2] = {0, 0};
    ASSERT_EQ(VKX_list_get_ints(f.entities[0], 1, 2, pair), 0);
    EXPECT_EQ(std::set<int32_t>(pair, pair + 2), (std::set<int32_t>{b.tag[41], b.tag[42]}));
    double at[3];
    ASSERT_EQ(VKX_list_get_reals(f.details[0], 1, 3, at), 0);
    EXPECT_NEAR(at[2], 0, 1e-6); // on the bottom face
    // The same through the body check's options.
    VK_BODY_check_o_t o{};
    o.fa_fa = VK_CHECK_FA_FA_YES;
    int n = 0;
    VK_check_fault_t *faults = nullptr;
    ASSERT_EQ(VK_BODY_check(b.body, &o, &n, &faults), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(faults[0].state, VKX_FAULT_FACE_FACE);
    EXPECT_EQ(std::set<int32_t>({faults[0].entity_1, faults[0].entity_2}),
              (std::set<int32_t>{b.tag[41], b.tag[42]}));
    VK_MEMORY_free(faults);
    // A clean block has no such fault.
    Block plain(a, bb, c);
    Built p = build(plain.topo, VKX_BODY_SOLID);
    plain.attach(p);
    EXPECT_EQ(check(p.body, {16608}).n, 0);
}

TEST(BodyCheck, WholeBodyVerdictsFollowTheBody)
{
    // The sagging top cuts the bottom; made flat, the body is clean; sagging again, the pair is
    // back. Turned inside out and back, the body's sense fault comes and goes.
    const double a = 2, bb = 3, c = 1;
    int32_t dome = dome_bsurf(a, bb, c, -5);
    Block blk(a, bb, c);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b, false, dome);
    const int32_t top = b.tag.at(42);
    auto pairs = [&] {
        Faults f = check(b.body, {16608});
        return f.n == 1 && f.codes[0] == VKX_FAULT_FACE_FACE ? 1 : f.n == 0 ? 0 : -1;
    };
    EXPECT_EQ(pairs(), 1);
    VKX_attach_geometry(top, plane({0, 0, c}, {0, 0, 1}), 1);
    EXPECT_EQ(pairs(), 0);
    VKX_attach_geometry(top, dome, 1);
    EXPECT_EQ(pairs(), 1);

    VKX_attach_geometry(top, plane({0, 0, c}, {0, 0, 1}), 1);
    EXPECT_EQ(check(b.body).n, 0);
    ASSERT_EQ(VKX_negate(b.body), 0);
    EXPECT_TRUE(has(check(b.body, {16607}), VKX_FAULT_INSIDE_OUT));
    ASSERT_EQ(VKX_negate(b.body), 0);
    EXPECT_FALSE(has(check(b.body, {16607}), VKX_FAULT_INSIDE_OUT));
    VK_ENTITY_delete(1, &b.body);
}

// The face a check of entity finds with loops that run wrong (16606), 0 when none, -1 when the
// check finds anything else.
namespace {
int32_t loops_of(int32_t entity)
{
    Faults f = check(entity, {16606});
    return f.n == 1 && f.codes[0] == VKX_FAULT_LOOPS ? f.entities[0] : f.n == 0 ? 0 : -1;
}
} // namespace

TEST(BodyCheck, ALoopsVerdictFollowsItsFaceAloneAndInItsBody)
{
    // A face checked alone and then with its body is judged once for both; the verdict must
    // still follow the face's sense each way round, and a clean twin of a faulty block must not
    // take the faulty face's verdict (nor the faulty block the clean one's).
    Block blk(1, 1, 1);
    Built good = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(good);
    Built bad = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(bad);
    const int32_t face = bad.tag[44];
    int32_t s = 0;
    VKX_ask_geometry(face, &s, nullptr);
    EXPECT_EQ(loops_of(good.body), 0);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        VKX_attach_geometry(face, s, -1);
        EXPECT_EQ(loops_of(face), face);
        EXPECT_EQ(loops_of(bad.body), face);
        VKX_attach_geometry(face, s, 1);
        EXPECT_EQ(loops_of(face), 0);
        EXPECT_EQ(loops_of(bad.body), 0);
    }
    VKX_attach_geometry(face, s, -1);
    EXPECT_EQ(loops_of(bad.body), face);
    EXPECT_EQ(loops_of(good.tag[44]), 0);
    EXPECT_EQ(loops_of(good.body), 0);
    VK_ENTITY_delete(1, &good.body);
    VK_ENTITY_delete(1, &bad.body);
}

TEST(BodyCheck, ALoopsVerdictFromBeforeIsTakenOnlyForTheSameLoops)
{
    // A face judged alone, then alone turned (as a repair tried on it), keeps both verdicts for
    // when it comes back with its body; on another copy of its plane it has the loops of neither,
    // and is judged afresh with its body, where the verdict kept from before is not its own.
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b);
    const int32_t face = b.tag[44];
    int32_t s = 0;
    VKX_ask_geometry(face, &s, nullptr);
    EXPECT_EQ(loops_of(face), 0);
    VKX_attach_geometry(face, s, -1);
    EXPECT_EQ(loops_of(face), face);
    VKX_attach_geometry(face, s, 1);
    EXPECT_EQ(loops_of(b.body), 0);
    VKX_attach_geometry(face, plane({0.5, 1, 0.5}, {0, 1, 0}), 1);
    EXPECT_EQ(loops_of(b.body), 0);
    VKX_attach_geometry(face, s, -1);
    EXPECT_EQ(loops_of(b.body), face);
    VK_ENTITY_delete(1, &b.body);
}

TEST(BodyCheck, AnEdgesRangeFollowsItsVerticesAndItsCurve)
{
    // The range is asked again at every build and check; each time it must be that of the
    // edge's curve and vertices as they are now.
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b);
    const int32_t e = b.tag[blk.edge_of.at({1, 2})], end = b.tag[2];
    auto expect_range = [&](double from, double to) {
        double a = -9, bb = -9;
        int32_t va = 0, vb = 0;
        ASSERT_TRUE(kv::edge_range(e, a, bb, va, vb));
        EXPECT_NEAR(a, from, 1e-12);
        EXPECT_NEAR(bb, to, 1e-12);
    };
    const double origin[3] = {0, 0, 0}, left[3] = {-1, 0, 0}, along[3] = {1, 0, 0};
    auto line_from = [&](const double p[3]) {
        int32_t t = 0;
        VK_LINE_create(p, along, &t);
        return t;
    };
    expect_range(0, 1);
    VKX_attach_geometry(end, point(0.5, 0, 0), 1);
    expect_range(0, 0.5);
    VKX_attach_geometry(e, line_from(left), 1);
    expect_range(1, 1.5);
    VKX_attach_geometry(e, line_from(origin), 1);
    expect_range(0, 0.5);
    VKX_attach_geometry(end, point(1, 0, 0), 1);
    expect_range(0, 1);
    VK_ENTITY_delete(1, &b.body);
}

TEST(BodyCheck, ALoopThatCrossesItself)
{
    // A one-face sheet whose four edges run (0,0) (1,1) (1,0) (0,1): a bow tie crossing at the middle.
    int32_t face = 0;
    int32_t sheet = quad_sheet({{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 1}, &face);
    ASSERT_NE(sheet, 0);
    Faults f = check(sheet, {16605});
    ASSERT_EQ(f.n, 1);
    EXPECT_EQ(f.codes[0], VKX_FAULT_SELF_INT_TOPOL);
    EXPECT_EQ(f.entities[0], face);
    double at[3];
    ASSERT_EQ(VKX_list_get_reals(f.details[0], 1, 3, at), 0);
    EXPECT_NEAR(at[0], 0.5, 1e-9);
    EXPECT_NEAR(at[1], 0.5, 1e-9);
    // The square in the right order does not.
    Block blk(1, 1, 1);
    EXPECT_EQ(check(block_face_sheet(blk, 0), {16605}).n, 0);
}

TEST(BodyCheck, ALoopsCrossingFollowsItsVerticesAndCurves)
{
    // A one-face sheet laid as a square, then its same edges laid as a bow tie, then as the
    // square again: the loop's verdict follows the points and curves of its edges.
    Built b = build(quad_topo(), VKX_BODY_SHEET);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    using Quad = std::array<std::array<double, 3>, 4>;
    auto lay = [&](Quad p) {
        for (int i = 0; i < 4; i++)
            VKX_attach_geometry(b.tag.at(1 + i), point(p[i][0], p[i][1], p[i][2]), 1);
        for (int i = 0; i < 4; i++)
            VKX_attach_geometry(b.tag.at(11 + i), line(p[i].data(), p[(i + 1) % 4].data()), 1);
        VKX_attach_geometry(b.tag.at(41), plane(p[0], {0, 0, 1}), 1);
    };
    // 1 for the crossing found on the face where the loop's sides cross, 0 for none, -1 for
    // anything else.
    auto crossing = [&] {
        Faults f = check(b.body, {16605});
        if (f.n == 0) return 0;
        double at[3] = {-1, -1, -1};
        if (f.n != 1 || f.codes[0] != VKX_FAULT_SELF_INT_TOPOL || f.entities[0] != b.tag.at(41) ||
            VKX_list_get_reals(f.details[0], 1, 3, at) != 0)
            return -1;
        return std::abs(at[0] - 0.5) < 1e-9 && std::abs(at[1] - 0.5) < 1e-9 ? 1 : -1;
    };
    const Quad square{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const Quad bow_tie{{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}};
    lay(square);
    EXPECT_EQ(crossing(), 0);
    lay(bow_tie);
    EXPECT_EQ(crossing(), 1);
    lay(square);
    EXPECT_EQ(crossing(), 0);
    VK_ENTITY_delete(1, &b.body);
}

TEST(BodyCheck, BrokenCylinderAndBsplineSolids)
{
    {
        SCOPED_TRACE("cylinder whose seam line stands off the side");
        const double r = 1.25, h = 3.5;
        Built b = build(cylinder_topo(), VKX_BODY_SOLID);
        attach_cylinder(b, r, h);
        double a[3] = {r + 1e-4, 0, 0}, c[3] = {r + 1e-4, 0, h};
        VKX_attach_geometry(b.tag[13], line(a, c), 1);
        Faults f = check(b.body, {16603, 16604});
        EXPECT_TRUE(has(f, VKX_FAULT_VERTEX_OFF_CURVE));
        EXPECT_TRUE(has(f, VKX_FAULT_EDGE_OFF_SURF));
        for (int i = 0; i < f.n; i++)
            if (f.codes[i] == VKX_FAULT_EDGE_OFF_SURF) {
                EXPECT_EQ(f.entities[i], b.tag[43]);
            }
    }
    {
        SCOPED_TRACE("B-surface top lifted off its edges");
        Block blk(2, 3, 1);
        Built b = build(blk.topo, VKX_BODY_SOLID);
        int32_t lifted = dome_bsurf(2, 3, 1.01, 1.2);
        blk.attach(b, false, lifted);
        Faults f = check(b.body, {16604});
        EXPECT_TRUE(has(f, VKX_FAULT_VERTEX_OFF_SURF));
        EXPECT_TRUE(has(f, VKX_FAULT_EDGE_OFF_SURF));
    }
    {
        SCOPED_TRACE("B-surface top with a fold");
        // The roof of the unit square, lifted onto a unit block's top: its ridge breaks G1.
        Block blk(1, 1, 1);
        Built b = build(blk.topo, VKX_BODY_SOLID);
        int32_t roof = roof_bsurf(), moved = 0, shift = 0;
        double up[3] = {0, 0, 1};
        VK_TRANSF_create_translation(up, &shift);
        ASSERT_EQ(VK_GEOM_transform(roof, shift, 0, &moved), 0);
        blk.attach(b, false, moved);
        Faults f = check(b.body, {16604});
        EXPECT_TRUE(has(f, VKX_FAULT_NOT_G1));
    }
}

// The loop check of a one-face body: a single loop fault on the face, or none.
static void expect_loop_verdict(int32_t body, int32_t face, bool bad)
{
    Faults f = check(body, {16606});
    if (bad) {
        ASSERT_EQ(f.n, 1);
        EXPECT_EQ(f.codes[0], VKX_FAULT_LOOPS);
        EXPECT_EQ(f.entities[0], face);
    } else {
        EXPECT_EQ(f.n, 0) << (f.n > 0 ? f.codes[0] : 0);
    }
}

TEST(BodyCheck, LoopsOfAFaceWithAHoleInAnyOrder)
{
    // An annulus on the plane z = 0 (normal +z) between circles of radius 2 (edge 11) and 3
    // (edge 12), both running anticlockwise about +z. The loops' order says nothing about which
    // one is outer: a STEP face given only face_bounds lists them as the file does. With face
    // sense +1 the outer loop runs with its circle and the hole against; with -1 the other way.
    struct Case {
        const char *what;
        int sense;
        std::vector<int32_t> loops; // edge uses: outer ring 12, hole 11
        bool bad;
    } cases[] = {
        {"outer first", 1, {12, -11}, false},
        {"hole first", 1, {-11, 12}, false},
        {"reversed face, outer first", -1, {-12, 11}, false},
        {"reversed face, hole first", -1, {11, -12}, false},
        {"both loops one way round", 1, {-11, -12}, true},
        {"both loops the other way", 1, {11, 12}, true},
        {"reversed face, both one way", -1, {11, 12}, true},
        {"outer and hole swapped round", 1, {-12, 11}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Topo t;
        t.add(VK_CLASS_VERTEX, 1, {});
        t.add(VK_CLASS_VERTEX, 2, {});
        t.add(VK_CLASS_EDGE, 11, {1});
        t.add(VK_CLASS_EDGE, 12, {2});
        t.add(VK_CLASS_LOOP, 31, {c.loops[0]});
        t.add(VK_CLASS_LOOP, 32, {c.loops[1]});
        t.add(VK_CLASS_FACE, 41, {31, 32});
        t.add(VK_CLASS_SHELL, 51, {41});
        t.add(VK_CLASS_BODY, 61, {51});
        Built b = build(t, VKX_BODY_SHEET);
        ASSERT_EQ(b.state, VKX_TOPOL_OK);
        VKX_attach_geometry(b.tag.at(1), point(2, 0, 0), 1);
        VKX_attach_geometry(b.tag.at(2), point(3, 0, 0), 1);
        for (int k = 0; k < 2; k++) {
            VK_CIRCLE_sf_t circle{z_axes(), 2.0 + k};
            int32_t ct = 0;
            VK_CIRCLE_create(&circle, &ct);
            VKX_attach_geometry(b.tag.at(11 + k), ct, 1);
        }
        VKX_attach_geometry(b.tag.at(41), plane({0, 0, 0}, {0, 0, 1}), c.sense);
        expect_loop_verdict(b.body, b.tag.at(41), c.bad);
        VK_ENTITY_delete(1, &b.body);
    }
}

TEST(BodyCheck, LoopOfACylinderSideWithItsSeamEitherWay)
{
    // The side of a cylinder (radius 1, height 2, surface normal outward) as a sheet: its one
    // loop runs round the bottom circle 11, up the seam 13, back round the top circle 12 and down
    // the seam again. The seam's two uses must take the two sides of the surface's parameter
    // range that join up with the circles, whichever use comes first and whichever way the face
    // faces; the loop run the wrong way round for the face's sense is a fault.
    struct Case {
        const char *what;
        int sense;
        std::vector<int32_t> loop;
        bool bad;
    } cases[] = {
        {"outward, from the bottom circle", 1, {11, 13, -12, -13}, false},
        {"outward, from the seam down", 1, {-13, 11, 13, -12}, false},
        {"inward, from the seam up", -1, {13, 12, -13, -11}, false},
        {"inward, from the bottom circle", -1, {-11, 13, 12, -13}, false},
        {"outward with the inward loop", 1, {13, 12, -13, -11}, true},
        {"inward with the outward loop", -1, {-13, 11, 13, -12}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Topo t;
        t.add(VK_CLASS_VERTEX, 1, {});
        t.add(VK_CLASS_VERTEX, 2, {});
        t.add(VK_CLASS_EDGE, 11, {1});
        t.add(VK_CLASS_EDGE, 12, {2});
        t.add(VK_CLASS_EDGE, 13, {1, 2});
        t.add(VK_CLASS_LOOP, 33, c.loop);
        t.add(VK_CLASS_FACE, 43, {33});
        t.add(VK_CLASS_SHELL, 51, {43});
        t.add(VK_CLASS_BODY, 61, {51});
        Built b = build(t, VKX_BODY_SHEET);
        ASSERT_EQ(b.state, VKX_TOPOL_OK);
        VKX_attach_geometry(b.tag.at(1), point(1, 0, 0), 1);
        VKX_attach_geometry(b.tag.at(2), point(1, 0, 2), 1);
        for (int k = 0; k < 2; k++) {
            VK_CIRCLE_sf_t circle{z_axes(2.0 * k), 1.0};
            int32_t ct = 0;
            VK_CIRCLE_create(&circle, &ct);
            VKX_attach_geometry(b.tag.at(11 + k), ct, 1);
        }
        double a[3] = {1, 0, 0}, e[3] = {1, 0, 2};
        VKX_attach_geometry(b.tag.at(13), line(a, e), 1);
        VKX_attach_geometry(b.tag.at(43), z_cylinder(1), c.sense);
        expect_loop_verdict(b.body, b.tag.at(43), c.bad);
        VK_ENTITY_delete(1, &b.body);
    }
}

TEST(BodyCheck, EdgesEndingWhereTheirClosedCurveCloses)
{
    // One closed B-spline curve round the origin on z = 0 (anticlockwise, closing at (2, 0)),
    // split by vertices at (2, 0) and (-2, 0) into edge 11 (first half) and edge 12 (second
    // half, ending where the curve closes). Each edge keeps its own half: the face encloses
    // what the whole curve as one ring edge encloses.
    const std::vector<double> poles{2, 0, 0, 2, 2, 0, -2, 2, 0, -2, -2, 0, 2, -2, 0, 2, 0, 0};
    auto sheet = [&](int sense, std::vector<int32_t> loop, bool ring, int32_t *face) {
        Topo t;
        t.add(VK_CLASS_VERTEX, 1, {});
        if (!ring) t.add(VK_CLASS_VERTEX, 2, {});
        t.add(VK_CLASS_EDGE, 11, ring ? std::vector<int32_t>{1} : std::vector<int32_t>{1, 2});
        if (!ring) t.add(VK_CLASS_EDGE, 12, {2, 1});
        t.add(VK_CLASS_LOOP, 31, loop);
        t.add(VK_CLASS_FACE, 41, {31});
        t.add(VK_CLASS_SHELL, 51, {41});
        t.add(VK_CLASS_BODY, 61, {51});
        Built b = build(t, VKX_BODY_SHEET);
        EXPECT_EQ(b.state, VKX_TOPOL_OK);
        if (b.state != VKX_TOPOL_OK) return 0;
        int32_t curve = clamped_bcurve(poles, 2);
        VKX_attach_geometry(b.tag.at(1), point(2, 0, 0), 1);
        VKX_attach_geometry(b.tag.at(11), curve, 1);
        if (!ring) {
            VKX_attach_geometry(b.tag.at(2), point(-2, 0, 0), 1);
            VKX_attach_geometry(b.tag.at(12), curve, 1);
        }
        VKX_attach_geometry(b.tag.at(41), plane({0, 0, 0}, {0, 0, 1}), sense);
        *face = b.tag.at(41);
        return b.body;
    };
    auto area = [](int32_t body) {
        double v = 0, a = 0, cg[3];
        EXPECT_EQ(VKX_body_mass_props(body, &v, &a, cg), 0);
        return std::abs(a);
    };
    int32_t face = 0;
    int32_t ring = sheet(1, {11}, true, &face);
    ASSERT_NE(ring, 0);
    const double whole = area(ring);
    EXPECT_GT(whole, 8.0);
    struct Case {
        const char *what;
        int sense;
        std::vector<int32_t> loop;
        bool bad;
    } cases[] = {
        {"with the curve", 1, {11, 12}, false},
        {"against the curve on a turned face", -1, {-12, -11}, false},
        {"against the curve", 1, {-12, -11}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t body = sheet(c.sense, c.loop, false, &face);
        ASSERT_NE(body, 0);
        expect_loop_verdict(body, face, c.bad);
        EXPECT_EQ(check(body, {16603}).n, 0); // neither edge runs against its curve
        EXPECT_NEAR(area(body), whole, whole * 1e-6);
        VK_ENTITY_delete(1, &body);
    }
}

// A face given no loops covers its whole surface: a solid of one such face on a sphere is the
// full ball, passes the check, and saves and loads again with the face still without loops.
TEST(TopologyLists, AFaceWithoutLoopsIsItsWholeSurface)
{
    Topo t;
    t.add(VK_CLASS_BODY, 1, {2});
    t.add(VK_CLASS_SHELL, 2, {3});
    t.add(VK_CLASS_FACE, 3, {});
    Built b = build(t, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    const double r = 1.5;
    VK_AXIS2_sf_t basis = {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}};
    int32_t sphere = 0;
    ASSERT_EQ(VK_SPHERE_create(&basis, r, &sphere), 0);
    ASSERT_EQ(VKX_attach_geometry(b.tag[3], sphere, 1), 0);

    Faults f = check(b.body);
    EXPECT_EQ(f.n, 0) << (f.n > 0 ? f.codes[0] : 0);
    const double exact = 4.0 / 3.0 * M_PI * r * r * r;
    EXPECT_NEAR(volume(b.body), exact, exact * 1e-9);

    char *bytes = nullptr;
    size_t n = 0;
    ASSERT_EQ(VKX_body_save(b.body, &bytes, &n), 0);
    int32_t again = 0;
    ASSERT_EQ(VKX_body_load(bytes, n, &again), 0);
    std::free(bytes);
    int faces = 0, edges = -1, vertices = -1, solid = 0;
    ASSERT_EQ(VKX_body_counts(again, &faces, &edges, &vertices, &solid), 0);
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(edges, 0);
    EXPECT_EQ(vertices, 0);
    EXPECT_EQ(solid, 1);
    int nf = 0, nl = -1;
    int32_t *loaded = nullptr, *loops = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(again, &nf, &loaded), 0);
    ASSERT_EQ(nf, 1);
    ASSERT_EQ(VK_FACE_ask_loops(loaded[0], &nl, &loops), 0);
    EXPECT_EQ(nl, 0);
    VK_MEMORY_free(loops);
    VK_MEMORY_free(loaded);
    EXPECT_NEAR(volume(again), exact, exact * 1e-9);
}
