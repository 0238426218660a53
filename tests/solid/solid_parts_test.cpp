// The pieces under the solid builder: topology lists and ids, the loop fix-up, failure
// messages, B-spline data chains, curve maps and knot insertion.
#include <math.h>

#include "body_fixups.h"
#include "bspline_fix.h"
#include "cadapi/qf_legacy.h"
#include "kv_bsurface.h"
#include "cadapi/classic.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_surfaces.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "solid_support.h"
#include "topo_lists.h"
#include "zqo_options.h"

using namespace solidtest;

namespace {

class SolidParts : public SolidTest {};

std::vector<int32_t> ints(int32_t list)
{
    int n = 0, f = 0;
    colist_(&list, &n, &f);
    std::vector<int32_t> v((size_t)n);
    int one = 1;
    if (n) gtinli_(&list, &one, &n, v.data(), &f);
    return v;
}

WFI_TOPO_LISTS *lists_of(WFI_ENTITY *rec)
{
    WFI_TOPO_LISTS *t = nullptr;
    EXPECT_EQ(wfi_element<127>(rec, 1, &t), 0);
    return t;
}

// An open box: the block without its top face (items of the top loop and face left out).
Body open_box(std::vector<int> labels_override = {})
{
    Body b = block(10, 10, 10);
    Body o;
    for (size_t i = 0; i < b.types.size(); i++) {
        if (b.labels[i] == 32 || b.labels[i] == 42) continue;
        std::vector<int> k = b.kids[i];
        if (b.types[i] == 5005) k = {41, 43, 44, 45, 46};
        o.add(b.types[i], b.labels[i], k, b.geometry[i]);
    }
    (void)labels_override;
    return o;
}

} // namespace

TEST_F(SolidParts, IdAllocatorAvoidsTheRecordsLabels)
{
    struct Row {
        std::vector<int32_t> labels;
        std::vector<int> expected;
    } rows[] = {
        {{2, 4, 6}, {1, 3, 5}},
        {{1, 3, 5}, {2, 4, 6}},
        {{10, 11, 15}, {1, 2, 3, 4, 5, 6, 7, 8, 16, 17}},
        {{1, 2, 7}, {8, 9, 10}},
        {{2, 3, 7}, {8, 9}},
    };
    for (auto &r : rows) {
        int smallest = r.labels[0], largest = r.labels[0], even = 0, odd = 0;
        for (int l : r.labels) {
            smallest = std::min(smallest, l);
            largest = std::max(largest, l);
            (l % 2 ? odd : even)++;
        }
        init_id_allocator(smallest, largest, even, odd);
        std::vector<int> got;
        for (size_t i = 0; i < r.expected.size(); i++)
            got.push_back(next_free_id(r.labels.data(), (int)r.labels.size()));
        EXPECT_EQ(r.expected, got);
    }
    int32_t arr[3] = {5, -7, 9};
    EXPECT_EQ(find_abs_id(-7, arr, 3), 1);
    EXPECT_EQ(find_abs_id(8, arr, 3), -1);
}

TEST_F(SolidParts, AnOpenShellGetsOneCapLoopAndFaceOnItsFirstShell)
{
    Body o = open_box();
    WFI_TOPO_LISTS *t = lists_of(o.record(2));
    int32_t kt = 0, ki = 0, kc = 0;
    int count = 0, added = 0;
    ASSERT_EQ(
        build_sheet_topo_lists(1, t->types, t->labels, t->children, &kt, &ki, &kc, &count, &added),
        0);
    EXPECT_EQ((int)o.types.size(), count);
    EXPECT_EQ(added, 2);
    std::vector<int32_t> types = ints(kt), ids = ints(ki);
    ASSERT_EQ((size_t)count + 2, types.size());
    EXPECT_EQ(types[(size_t)count], 5003);
    EXPECT_EQ(types[(size_t)count + 1], 5004);
    // Mixed labels from 1: ids from the largest label + 1.
    EXPECT_EQ(ids[(size_t)count], 62);
    EXPECT_EQ(ids[(size_t)count + 1], 63);
    std::vector<int32_t> kids = ints(kc);
    std::vector<int32_t> cap_loop = ints(kids[(size_t)count]);
    ASSERT_EQ(cap_loop.size(), 4u);
    // The cap runs round the four free top edges against the side faces' direction.
    for (int32_t e : cap_loop) EXPECT_TRUE(abs(e) >= 11 && abs(e) <= 22);
    EXPECT_EQ(std::vector<int32_t>({62}), ints(kids[(size_t)count + 1]));
    for (size_t i = 0; i < types.size(); i++) {
        if (types[i] == 5005) {
            EXPECT_EQ(ints(kids[i]).back(), 63);
        }
    }
    // Sheet kind 2 adds nothing.
    ASSERT_EQ(
        build_sheet_topo_lists(2, t->types, t->labels, t->children, &kt, &ki, &kc, &count, &added),
        0);
    EXPECT_EQ(added, 0);
}

TEST_F(SolidParts, ListsOfDifferentLengthsAreAFailureWithMessage)
{
    Body b = block(1, 1, 1);
    WFI_TOPO_LISTS *t = lists_of(b.record(4));
    wfi811(t->types, 5001);
    int32_t kt = 0, ki = 0, kc = 0;
    int count = -1, added = -1;
    EXPECT_EQ(
        1, build_solid_topo_lists(t->types, t->labels, t->children, &kt, &ki, &kc, &count, &added));
    EXPECT_EQ(added, 0);
    EXPECT_NE(std::string::npos, log().find("differ in length"));
}

TEST_F(SolidParts, LoopFixupMendsOnlyLoopsWhoseEdgesDoNotMeet)
{
    Body good = block(1, 1, 1);
    WFI_TOPO_LISTS *t = lists_of(good.record(4));
    EXPECT_EQ(invalid_loop_fixup(t->types, t->labels, t->children), 0);

    // Two-edge loop: never changed even though its ends disagree.
    Body two;
    two.add(5001, 1, {});
    two.add(5001, 2, {});
    two.add(5001, 3, {});
    two.add(5002, 11, {1, 2});
    two.add(5002, 12, {3, 1});
    two.add(5003, 31, {11, 12});
    t = lists_of(two.record(4));
    EXPECT_EQ(invalid_loop_fixup(t->types, t->labels, t->children), 0);

    // Triangle 1-2-3 whose middle edge names vertex 4 for its end: the edge after the next does
    // not start at 4, so the next edge (13) is made to start where the middle one ends.
    Body tri;
    for (int v = 1; v <= 4; v++) tri.add(5001, v, {});
    tri.add(5002, 11, {1, 2});
    tri.add(5002, 12, {2, 4});
    tri.add(5002, 13, {3, 1});
    tri.add(5003, 31, {11, 12, 13});
    t = lists_of(tri.record(4));
    EXPECT_EQ(invalid_loop_fixup(t->types, t->labels, t->children), 1);
    WFI_VALUE child = 0, v = 0;
    wfi813(t->children, 7, &child);
    std::vector<int> got;
    for (int i = 1; i <= 2; i++) {
        wfi813((WFI_LIST *)child, i, &v);
        got.push_back((int)v);
    }
    EXPECT_EQ(std::vector<int>({4, 1}), got);
    EXPECT_EQ(invalid_loop_fixup(t->types, t->labels, t->children), 0);
}

TEST_F(SolidParts, FailureMessagesFollowTheCodeKind)
{
    EXPECT_EQ(failure_occurred(0), 0);
    EXPECT_EQ(primitive_failure_occurred(0, 10, 0), 0);
    EXPECT_EQ(boolean_failure_occurred(0, 1, 2, 3, nullptr), 0);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(failure_occurred(-5), 1);
    std::string l = log();
    EXPECT_NE(std::string::npos, l.find("Failure code: -5")) << l;
    EXPECT_NE(std::string::npos, l.find("Application error code")) << l;
    EXPECT_NE(std::string::npos, l.find("Report failure code to developers")) << l;
    EXPECT_EQ(primitive_failure_occurred(911, 3, 0), 1);
    l = log();
    EXPECT_NE(std::string::npos, l.find("CYLINDER")) << l;
    EXPECT_EQ(primitive_failure_occurred(911, 10, 0), 1);
    EXPECT_EQ(std::string::npos, log().find("while making"));
    EXPECT_EQ(boolean_failure_occurred(911, 2, 7, 8, nullptr), 1);
    l = log();
    EXPECT_NE(std::string::npos, l.find("SUBTRACTION")) << l;
    EXPECT_NE(std::string::npos, l.find("operands 7 and 8")) << l;
    EXPECT_EQ(boolean_failure_occurred(911, 2, 7, 8, "SEW"), 1);
    l = log();
    EXPECT_NE(std::string::npos, l.find("operation: SEW")) << l;
    EXPECT_EQ(std::string::npos, l.find("operands")) << l;
    // A kernel failure is recorded, reported and cleared.
    int32_t t = 0;
    EXPECT_NE(0, VK_LINE_create(nullptr, nullptr, &t));
    EXPECT_NE(0, get_VK_failure_code());
    clear_last_VK_failure();
    EXPECT_EQ(get_VK_failure_code(), 0);
}

TEST_F(SolidParts, ArcwiseKnotsFollowTheChordLengthsAtAJoint)
{
    // Two quadratic pieces meeting at pole 2: chord 1 before the joint, 2 after, equal spans.
    double poles[5][4] = {{-2, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, {4, 1, 0, 1}};
    double knots[8] = {0, 0, 0, 1, 1, 2, 2, 2};
    ZQ_SPLINE_DATA s{5, 3, 0, knots, &poles[0][0], 0, 2};
    EXPECT_EQ(spline_make_arcwise(&s), 0);
    const double want[8] = {0, 0, 0, 1.0 / 3, 1.0 / 3, 1, 1, 1};
    for (int i = 0; i < 8; i++) EXPECT_NEAR(want[i], knots[i], 1e-12) << i;
    // No interior joint: the knots only normalise.
    double k2[6] = {0, 0, 0, 2, 2, 2};
    double p2[3][4] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}};
    ZQ_SPLINE_DATA s2{3, 3, 0, k2, &p2[0][0], 0, 2};
    spline_make_arcwise(&s2);
    EXPECT_DOUBLE_EQ(1.0, k2[5]);
    int r = -1;
    periodicCheckCurve(3, 3, k2, &p2[0][0], &r);
    EXPECT_EQ(r, 0);
}

TEST_F(SolidParts, CurveMapsAndReversal)
{
    pxsesf_();
    // A line with a range and sense 0 runs reversed; its map offset is the negated mapped end.
    WFI_ENTITY *line = line_record({0, 0, 0}, {10, 0, 0});
    void *p = nullptr;
    ASSERT_EQ(wfi_create_record_of_type(line, WFI_DESC(2), &p), 0);
    *static_cast<WFI_RANGE *>(p) = WFI_RANGE{0, 10};
    int16_t *sense = nullptr;
    ASSERT_EQ(wfi_element<54>(line, 1, &sense), 0);
    *sense = 0;
    int tag = 0, ifail = -1;
    double map[12];
    create_kaveltrin_line(line, 0.001, &tag, map, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_NE(0, tag);
    EXPECT_DOUBLE_EQ(-10.0, map[9]);
    double pt[3];
    ASSERT_EQ(VK_CURVE_eval(tag, 0, 0, pt), 0);
    double dir[6];
    VK_CURVE_eval(tag, 0, 1, dir);
    EXPECT_LT(dir[3], 0); // runs towards -x
    double out[2];
    double m[12] = {2, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    app_parm_trans(m, 0, 1, 3, out);
    EXPECT_DOUBLE_EQ(3, out[0]);
    EXPECT_DOUBLE_EQ(7, out[1]);
    m[0] = -2;
    app_parm_trans(m, 0, 1, 3, out);
    EXPECT_DOUBLE_EQ(-5, out[0]);
    EXPECT_DOUBLE_EQ(-1, out[1]);
    app_inv_parm_trans(m, 0, -5, -1, out);
    EXPECT_DOUBLE_EQ(1, out[0]);
    EXPECT_DOUBLE_EQ(3, out[1]);
}

TEST_F(SolidParts, BadBsplineDataMakeNoCurveAndNeverOverrunTheRecord)
{
    enable_bspline_degen_fixup();
    // Knots that go backwards.
    WFI_ENTITY *bad = bcurve_record({0, 0, 0, 1, 1, 0, 2, 0, 0}, 3, {0, 0, 0, 1, 0.5, 1});
    int tag = -1, ifail = 0;
    double tol = 1e-3, map[12];
    EXPECT_EQ(create_kaveltrin_bcurve(bad, 0.001, &tag, &tol, map, &ifail), 1);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(ifail, 1057);
    // A record claiming more poles than its dimension allows is refused before it is read.
    WFI_ENTITY *odd = bcurve_record({0, 0, 0, 1, 1, 0, 2, 0, 0}, 3, {0, 0, 0, 1, 1, 1});
    WFI_BCURVE *b = nullptr;
    ASSERT_EQ(wfi_element<2690>(odd, 1, &b), 0);
    b->dimension = 7;
    ifail = 0;
    EXPECT_EQ(create_kaveltrin_bcurve(odd, 0.001, &tag, &tol, map, &ifail), 1);
    EXPECT_EQ(tag, 0);
}

TEST_F(SolidParts, KnotBreaksAreFoundOnlyNearTangentDiscontinuities)
{
    // A quadratic curve of two pieces along x whose joint pole is lifted by 0.01 off the line of
    // its neighbours: nearly tangent, off by more than the tolerance.
    const double knots[3] = {0, 1, 2};
    const int mult[3] = {3, 2, 3};
    double v[5 * 3] = {0, 0, 0, 1, 0, 0, 2, 0.01, 0, 3, 0, 0, 4, 0, 0};
    double p = 1;
    double *c = nullptr;
    find_g1_breaks(1, &p, 1e-3, 2, mult, knots, 3, 0, 5, 1, 1, 1, 3, 0, v, &c);
    EXPECT_GT(c[0], 0.0);
    EXPECT_LT(c[0], 1.0);
    EXPECT_GT(c[1], 1.0);
    EXPECT_LT(c[1], 2.0);
    free(c);
    // Within tolerance: nothing.
    find_g1_breaks(1, &p, 0.1, 2, mult, knots, 3, 0, 5, 1, 1, 1, 3, 0, v, &c);
    EXPECT_EQ(c[0], -1000000.0);
    free(c);
    // A sharp corner (0.1 rad or more): nothing either.
    v[7] = 1.0;
    find_g1_breaks(1, &p, 1e-3, 2, mult, knots, 3, 0, 5, 1, 1, 1, 3, 0, v, &c);
    EXPECT_EQ(c[1], -1000000.0);
    free(c);
}

TEST_F(SolidParts, AClosedBcurveIsMadePeriodicWithoutItsRepeatingPoles)
{
    pxsesf_();
    // A uniform cubic round a square: seven poles of which the last three repeat the first three.
    std::vector<double> ring = {10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 0};
    std::vector<double> poles = ring;
    poles.insert(poles.end(), ring.begin(), ring.begin() + 9);
    std::vector<double> knots;
    for (int i = 0; i < 11; i++) knots.push_back(i);
    WFI_ENTITY *e = bcurve_record(poles, 4, knots);
    WFI_BCURVE *b = nullptr;
    ASSERT_EQ(wfi_element<2690>(e, 1, &b), 0);
    b->closed = 1;
    int tag = 0, ifail = -1;
    double tol = 1e-3, map[12];
    EXPECT_EQ(create_kaveltrin_bcurve(e, 0.001, &tag, &tol, map, &ifail), 0);
    ASSERT_NE(0, tag);
    VK_BCURVE_sf_t sf{};
    ASSERT_EQ(VK_BCURVE_ask(tag, &sf), 0);
    EXPECT_TRUE(sf.is_periodic);
    EXPECT_EQ(sf.n_vertices, 4);
    EXPECT_EQ(sf.degree, 3);
    VK_MEMORY_free(sf.vertex);
    VK_MEMORY_free(sf.knot);
    VK_MEMORY_free(sf.knot_mult);
    // The same data without the closed flag stay an open curve of seven poles.
    WFI_ENTITY *open = bcurve_record(poles, 4, knots);
    ASSERT_EQ(create_kaveltrin_bcurve(open, 0.001, &tag, &tol, map, &ifail), 0);
    ASSERT_EQ(VK_BCURVE_ask(tag, &sf), 0);
    EXPECT_FALSE(sf.is_periodic);
    EXPECT_EQ(sf.n_vertices, 7);
    VK_MEMORY_free(sf.vertex);
    VK_MEMORY_free(sf.knot);
    VK_MEMORY_free(sf.knot_mult);
}

TEST_F(SolidParts, KnotInsertionAddsTwoKnotsAtANearTangentJoint)
{
    pxsesf_();
    // Two quadratic pieces meeting at a pole lifted 0.01 mm off the line of its neighbours.
    std::vector<double> poles = {0, 0, 0, 1, 0, 0, 2, 0.01, 0, 3, 0, 0, 4, 0, 0};
    std::vector<double> knots = {0, 0, 0, 1, 1, 2, 2, 2};
    auto vertices_of = [&](bool insertion) {
        if (insertion)
            enable_smooth_knot_ins();
        else
            disable_smooth_knot_ins();
        int tag = 0, ifail = -1;
        double tol = 1e-3, map[12];
        EXPECT_EQ(
            create_kaveltrin_bcurve(bcurve_record(poles, 3, knots), 0.001, &tag, &tol, map, &ifail),
            0);
        VK_BCURVE_sf_t sf{};
        EXPECT_EQ(VK_BCURVE_ask(tag, &sf), 0);
        int n = sf.n_vertices;
        VK_MEMORY_free(sf.vertex);
        VK_MEMORY_free(sf.knot);
        VK_MEMORY_free(sf.knot_mult);
        return n;
    };
    EXPECT_EQ(vertices_of(false), 5);
    EXPECT_EQ(vertices_of(true), 7);
    disable_smooth_knot_ins();
}

// Ruled and foreign surfaces are taken from the one face of the CAD body made for the record: the
// copy outlives the CAD body, which is deleted on every road.
TEST_F(SolidParts, SurfaceOfAOneFaceCadBodyIsCopiedAndTheBodyDeleted)
{
    VK_AXIS2_sf_t basis{};
    basis.axis[2] = 1;
    basis.ref_direction[0] = 1;
    VK_tag_t cylinder = 0;
    ASSERT_EQ(VK_CYL_create(&basis, 0.005, &cylinder), 0);
    const double u[2] = {0, 2 * M_PI}, v[2] = {0, 0.01};
    int32_t sheet = 0;
    ASSERT_EQ(VKX_sheet_from_surface(cylinder, u, v, &sheet), 0);
    tag_t object = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(sheet, &object), 0);
    ASSERT_NE(0, (int)object);
    int copy = 0;
    EXPECT_EQ(kv_copy_single_face_surface((int)object, &copy), 0);
    ASSERT_NE(0, copy);
    EXPECT_NE(cylinder, (VK_tag_t)copy);
    EXPECT_EQ(QF_OBJ_ask_status(object), QF_OBJ_DELETED);
    int32_t cls = 0;
    ASSERT_EQ(VK_ENTITY_ask_class(copy, &cls), 0);
    EXPECT_EQ(cls, VK_TYPE_CYL);
    VK_AXIS2_sf_t got{};
    double radius = 0;
    ASSERT_EQ(VK_CYL_ask(copy, &got, &radius), 0);
    EXPECT_NEAR(0.005, radius, 1e-12);

    // A body of six faces gives no surface (914) and is deleted all the same.
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    tag_t solid = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(block, &solid), 0);
    copy = -1;
    EXPECT_EQ(kv_copy_single_face_surface((int)solid, &copy), 914);
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(QF_OBJ_ask_status(solid), QF_OBJ_DELETED);

    // No object (nothing made, or a creation that failed before): no surface.
    EXPECT_EQ(kv_copy_single_face_surface(0, &copy), 19);
    EXPECT_EQ(kv_copy_single_face_surface(-99999, &copy), 19);
    EXPECT_EQ(copy, 0);
}

// An apex cone (radius 0) has its axis pointing at the apex from its face: a face lying beyond
// the apex along the axis gets a cone with the axis turned round and keeps the side it faces; a
// face on the cone's own side keeps its surface.
TEST_F(SolidParts, ApexConeBehindItsFaceIsTurnedRound)
{
    VK_AXIS2_sf_t basis{};
    basis.axis[2] = 1;
    basis.ref_direction[0] = 1;
    VK_tag_t cone = 0;
    ASSERT_EQ(VK_CONE_create(&basis, 0.0, M_PI / 6, &cone), 0);
    const double u[2] = {0, 2 * M_PI}, v[2] = {0.01, 0.02};
    int32_t sheet = 0;
    ASSERT_EQ(VKX_sheet_from_surface(cone, u, v, &sheet), 0);
    int nf = 0;
    VK_tag_t *faces = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(sheet, &nf, &faces), 0);
    ASSERT_EQ(nf, 1);
    const VK_tag_t face = faces[0];
    VK_MEMORY_free(faces);
    auto face_cone = [&](VK_AXIS2_sf_t *b, double *radius, double *angle) {
        VK_tag_t s = 0;
        int same = 1;
        EXPECT_EQ(VK_FACE_ask_oriented_surf(face, &s, &same), 0);
        EXPECT_EQ(VK_CONE_ask(s, b, radius, angle), 0);
        return s;
    };
    VK_AXIS2_sf_t b{};
    double radius = -1, angle = 0;
    const VK_tag_t kept = face_cone(&b, &radius, &angle);
    ASSERT_EQ(radius, 0.0);
    fix_cone_orientation(sheet);
    EXPECT_EQ(kept, face_cone(&b, &radius, &angle));

    // The face's outward side at a point of it: the surface normal there times the face's sense.
    const double at[3] = {0.015 * sin(M_PI / 6), 0, -0.015 * cos(M_PI / 6)};
    auto facing = [&](double n[3]) {
        VK_tag_t s = 0;
        int same = 1;
        ASSERT_EQ(VK_FACE_ask_oriented_surf(face, &s, &same), 0);
        double uv[2], p[3];
        ASSERT_EQ(VK_SURF_parameterise_vector(s, at, uv), 0);
        ASSERT_EQ(VK_SURF_eval_with_normal(s, uv[0], uv[1], p, n), 0);
        EXPECT_NEAR(0.0,
                    sqrt((p[0] - at[0]) * (p[0] - at[0]) + (p[1] - at[1]) * (p[1] - at[1]) +
                         (p[2] - at[2]) * (p[2] - at[2])),
                    1e-9);
        for (int i = 0; i < 3; i++) n[i] *= same ? 1 : -1;
    };
    double after[3];

    // The same face on a cone whose axis points away from the apex's side of the face.
    VK_AXIS2_sf_t turned = basis;
    turned.axis[2] = -1;
    VK_tag_t behind = 0;
    ASSERT_EQ(VK_CONE_create(&turned, 0.0, M_PI / 6, &behind), 0);
    ASSERT_EQ(VKX_attach_geometry(face, behind, 1), 0);
    double wrong[3];
    facing(wrong);
    fix_cone_orientation(sheet);
    const VK_tag_t now = face_cone(&b, &radius, &angle);
    EXPECT_NE(behind, now);
    EXPECT_NEAR(1.0, b.axis[2], 1e-12);
    EXPECT_NEAR(M_PI / 6, angle, 1e-12);
    EXPECT_EQ(radius, 0.0);
    facing(after);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(wrong[i], after[i], 1e-9) << "the face turned its side";
}
