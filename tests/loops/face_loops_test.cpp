// The loops of a face from neutral records: the topology lists and their walkers, the SP-curves
// of edges from 3-D curves (trimming across a seam, pieces at discontinuities, the cone that
// cannot take a curve) and from fin data, the modes and their failure words, and the refit of
// polyline B-curves.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "face_loops.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "loops.h"
#include "loops_support.h"
#include "sheet_face_surface.h"
#include "sp_curves.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_math.h"

using namespace looptest;
using solidtest::Body;
using solidtest::line_record;
using solidtest::point_record;

namespace {

using FaceLoops = LoopTest;

WFI_ENTITY *loop_record(int mode = 0, bool with_words = true)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(WFI_TYPE_LOOP, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    if (with_words) *add<38>(e) = (int16_t)mode;
    return e;
}

// The square [0, 10]^2 on the plane z = 0 as one face: vertices 1-4, edges 11-14, loop 21,
// face 31, shell 41, body 51; with fins (61-64, carrying parameter-space lines) when asked.
struct Square {
    Body body;
    WFI_ENTITY *loop = nullptr, *plane = nullptr;
    int face = -1;
};

Square square_face(bool fins, int mode, bool plane_map)
{
    Square s;
    const double p[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    s.body.add(5006, 51, {41});
    s.body.add(5005, 41, {31});
    s.plane = solidtest::plane_record({0, 0, 0}, {0, 0, 1});
    if (plane_map) {
        WFI_TFORM *m = add<85>(s.plane);
        const double id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        memcpy(m->t, id, sizeof id);
    }
    s.face = 2;
    s.body.add(5004, 31, {21}, s.plane);
    s.loop = loop_record(mode);
    std::vector<int> kids;
    for (int k = 0; k < 4; k++) kids.push_back(fins ? 61 + k : 11 + k);
    s.body.add(5003, 21, kids, s.loop);
    for (int k = 0; k < 4; k++) {
        const double *a = p[k], *b = p[(k + 1) % 4];
        s.body.add(5002, 11 + k, {1 + k, 1 + (k + 1) % 4},
                   line_record({a[0], a[1], 0}, {b[0], b[1], 0}));
    }
    for (int k = 0; k < 4; k++) s.body.add(5001, 1 + k, {}, point_record(p[k][0], p[k][1], 0));
    if (fins)
        for (int k = 0; k < 4; k++) {
            const double *a = p[k], *b = p[(k + 1) % 4];
            WFI_ENTITY *c = line_record({a[0], a[1], 0}, {b[0], b[1], 0});
            *add<2>(c) = WFI_RANGE{0, 10};
            s.body.add(5010, 61 + k, {11 + k}, c);
        }
    return s;
}

struct Built {
    wf_topo_lists lists;
    int32_t surface = 0;
    double map[12];
    int status = -1;
    double gap = -1;
};

Built build(Square &s, int retry = 0)
{
    Built b;
    WFI_ENTITY *rec = s.body.record(1);
    WFI_TOPO_LISTS *tl = nullptr;
    EXPECT_EQ(wfi_element<127>(rec, 1, &tl), 0);
    EXPECT_EQ(build_wf_topo_lists(tl->types, tl->labels, tl->children, tl->entities, &b.lists), 0);
    int sense = 1, st = 0;
    const char *name = "";
    sheet_face_surface(s.plane, pxsfac_()[0], 1e-8, 0, &b.surface, b.map, &sense, &st, &name);
    EXPECT_EQ(st, 0);
    b.status = create_face_loops(&b.lists, s.plane, &b.surface, pxsfac_()[0], b.map, s.face, retry,
                                 sense, &b.gap);
    return b;
}

int count(int32_t list)
{
    int n = 0;
    if (list) KI_colist(list, &n);
    return n;
}

TEST_F(FaceLoops, TopologyListsResolveLabelsFirstItemWins)
{
    Body body;
    body.add(5006, 7, {8});
    body.add(5005, 8, {9, -9, 99});
    body.add(5004, 9, {});
    body.add(5004, 9, {}); // a repeated label
    WFI_ENTITY *rec = body.record(1);
    WFI_TOPO_LISTS *tl = nullptr;
    ASSERT_EQ(wfi_element<127>(rec, 1, &tl), 0);
    wf_topo_lists l;
    ASSERT_EQ(build_wf_topo_lists(tl->types, tl->labels, tl->children, tl->entities, &l), 0);
    ASSERT_EQ(l.n, 4);
    ASSERT_EQ(l.children[1][0], 3);
    EXPECT_EQ(l.children[1][1], 2);
    EXPECT_EQ(l.children[1][2], -2);
    EXPECT_EQ(l.children[1][3], -1); // no item is labelled 99
    free_wf_topo_lists(&l);
    // Lists of different lengths build nothing.
    WFI_LIST *shorter = nullptr;
    ASSERT_EQ(wfi800(&shorter), 0);
    EXPECT_EQ(build_wf_topo_lists(tl->types, tl->labels, tl->children, shorter, &l), 1);
    EXPECT_EQ(l.n, 0);
}

TEST_F(FaceLoops, EdgeAtALoopPosition)
{
    Square s = square_face(true, 0, false);
    Built b = build(s);
    int same = -1, fin = -2, edge = -2;
    WFI_ENTITY *a = nullptr, *e = nullptr;
    get_edge_curve(&b.lists, 2, 3, &same, &fin, &edge, &a, &e);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(s.body.labels[(size_t)fin], 62);
    EXPECT_EQ(s.body.labels[(size_t)edge], 12);
    EXPECT_EQ(s.body.geometry[9], a);  // vertex 2
    EXPECT_EQ(s.body.geometry[10], e); // vertex 3
    EXPECT_EQ(face_has_edge_curves(&b.lists, s.face), 1);
    free_wf_topo_lists(&b.lists);
}

TEST_F(FaceLoops, SquareFaceFrom3DCurves)
{
    Square s = square_face(false, 0, false);
    Built b = build(s);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(count(loop_list(s.loop, LOOP_LIST_SPCURVES)), 4);
    EXPECT_EQ(count(loop_list(s.loop, LOOP_LIST_EDGES)), 4);
    EXPECT_EQ(loop_list(s.loop, LOOP_LIST_REPLACED), 0);
    EXPECT_LT(b.gap, 1e-9);
    EXPECT_EQ(loop_word(s.loop, LOOP_WORD_TRIED), 0);
    EXPECT_EQ(loop_word(s.loop, LOOP_WORD_FAILED_0), 0);
    EXPECT_EQ(loop_word(s.loop, LOOP_WORD_AS_GIVEN), 1);
    free_wf_topo_lists(&b.lists);
}

TEST_F(FaceLoops, ModesOnRetryAndWithoutAMap)
{
    struct Case {
        bool fins, map;
        int mode, retry, tried;
    } cases[] = {
        {true, true, 1, 0, 1},   // fin data used first
        {true, true, 0, 1, 1},   // the retry flips mode 0 to 1
        {false, false, 1, 0, 1}, // mode 1 without a map is built as mode 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.retry);
        Square s = square_face(c.fins, c.mode, c.map);
        Built b = build(s, c.retry);
        EXPECT_EQ(b.status, 0);
        EXPECT_EQ(c.tried, loop_word(s.loop, LOOP_WORD_TRIED));
        EXPECT_EQ(count(loop_list(s.loop, LOOP_LIST_SPCURVES)), 4);
        EXPECT_LT(b.gap, 1e-6);
        free_wf_topo_lists(&b.lists);
    }
}

TEST_F(FaceLoops, LoopThatFailsBothWaysKeepsItsFirstCode)
{
    // No fins and a map: mode 1 fails (no SP-curve data) and mode 0 fails too (the edge curves
    // lie off the surface).
    Square s = square_face(false, 1, true);
    for (int k = 6; k < 10; k++) {
        WFI_LINE *l = nullptr;
        ASSERT_EQ(wfi_element<2630>(s.body.geometry[(size_t)k - 2], 1, &l), 0);
        l->start.z = l->end.z = 5;
    }
    Built b = build(s);
    EXPECT_NE(0, b.status);
    EXPECT_EQ(loop_list(s.loop, LOOP_LIST_SPCURVES), 0);
    EXPECT_EQ(loop_word(s.loop, LOOP_WORD_FAILED_1), 999);
    EXPECT_EQ(loop_word(s.loop, LOOP_WORD_FAILED_0), 0);
    // The second build starts in the other mode; the recorded mode is not tried again.
    Built again = build(s, 1);
    EXPECT_EQ(loop_word(s.loop, LOOP_WORD_TRIED), 0);
    free_wf_topo_lists(&b.lists);
    free_wf_topo_lists(&again.lists);
}

TEST_F(FaceLoops, FailureWordsNeverReadBackAsZero)
{
    WFI_ENTITY *rec = loop_record(0);
    set_loop_word(rec, LOOP_WORD_TRIED, 1);
    set_loop_word(rec, LOOP_WORD_FAILED_1, 0);
    for (int code : {999, 820999, 65536, -70000}) {
        set_record_word(rec, code);
        EXPECT_NE(0, loop_word(rec, LOOP_WORD_FAILED_1)) << code;
    }
    set_record_word(rec, 1063);
    EXPECT_EQ(loop_word(rec, LOOP_WORD_FAILED_1), 1063);
}

TEST_F(FaceLoops, InverseMapsTakePointsBack)
{
    const double map[12] = {2, 0, 0, 0, 0.5, 0, 0, 0, 1, 3, -1, 0};
    double inv[12];
    ASSERT_EQ(invert_placement(map, inv), 0);
    double p[3] = {1.5, 4, 0};
    CVU_TRANSFORM_POINT(map, p);
    CVU_TRANSFORM_POINT(inv, p);
    EXPECT_NEAR(1.5, p[0], 1e-12);
    EXPECT_NEAR(4, p[1], 1e-12);
    double flat[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(invert_placement(flat, inv), 0);
    EXPECT_EQ(inv[8], 0);
}

// The trimmed edge curve and SP-curves of one curve record on a surface.
struct Edge {
    int curve = 0, list = 0, status = -1;
};

Edge sp_from_3d(WFI_ENTITY *c, WFI_ENTITY *a, WFI_ENTITY *b, int32_t *surface, int same = 1)
{
    Edge e;
    create_sp_from_3d(c, a, b, same, surface, pxsfac_()[0], &e.curve, &e.list, &e.status);
    return e;
}

TEST_F(FaceLoops, EdgeOfAClosedCurveAcrossItsSeam)
{
    // A circle of radius 5 on the cylinder-free plane z = 0, from 300 degrees to 60 degrees.
    WFI_ENTITY *circle = solidtest::circle_record({0, 0, 0}, 5);
    WFI_ENTITY *a = point_record(5 * cos(-M_PI / 3), 5 * sin(-M_PI / 3), 0);
    WFI_ENTITY *b = point_record(5 * cos(M_PI / 3), 5 * sin(M_PI / 3), 0);
    int32_t s = plane();
    Edge e = sp_from_3d(circle, a, b, &s);
    ASSERT_EQ(e.status, 0);
    double iv[2];
    ASSERT_EQ(KI_encupa(e.curve, iv), 0);
    EXPECT_NEAR(2 * M_PI / 3, iv[1] - iv[0], 1e-9); // the short way, through angle 0
    std::array<double, 6> ends3 = ends(e.curve);
    EXPECT_NEAR(5 * cos(-M_PI / 3) * 1e-3, ends3[0], 1e-9);
    EXPECT_NEAR(5 * sin(-M_PI / 3) * 1e-3, ends3[1], 1e-9);
    EXPECT_EQ(count(e.list), 1);
}

// A cubic B-curve record along x from 0 to 40 with tangent breaks at the knots 10, 20, 30.
WFI_ENTITY *broken_bcurve()
{
    std::vector<double> poles;
    // Order 2 pieces would be refitted: a degree 3 curve with triple interior knots.
    const double xs[10] = {0, 3, 7, 10, 13, 17, 20, 23, 27, 30};
    for (int i = 0; i < 10; i++) poles.insert(poles.end(), {xs[i], (i % 3 == 0) ? 0.0 : 1.0, 0});
    poles.insert(poles.end(), {33, 1, 0, 37, 1, 0, 40, 0, 0});
    std::vector<double> knots = {0, 0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 40};
    return solidtest::bcurve_record(poles, 4, knots);
}

TEST_F(FaceLoops, ThreeDiscontinuitiesGiveFourPieces)
{
    WFI_ENTITY *c = broken_bcurve();
    int32_t s = plane();
    Edge e = sp_from_3d(c, nullptr, nullptr, &s);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(count(e.list), 4);
}

TEST_F(FaceLoops, ConeThatCannotTakeTheCurveIsMirrored)
{
    // A cone about z; the curve is a line along its mirror image (the axis reversed and the
    // location moved by twice the distance to the apex), two generator points apart.
    VK_AXIS2_sf_t basis = {{0, 0, 0.01}, {0, 0, 1}, {1, 0, 0}};
    int32_t cone = 0, mirror = 0;
    ASSERT_EQ(VK_CONE_create(&basis, 0.01, M_PI / 4, &cone), 0);
    VK_AXIS2_sf_t m = basis;
    const double d = 0.01 / tan(M_PI / 4);
    for (int k = 0; k < 3; k++) {
        m.axis[k] = -m.axis[k];
        m.location[k] += 2 * d * m.axis[k];
    }
    ASSERT_EQ(VK_CONE_create(&m, 0.01, M_PI / 4, &mirror), 0);
    VK_PARAM_sf_t pu, pv;
    ASSERT_EQ(VK_SURF_ask_params(mirror, &pu, &pv), 0);
    double p[2][3];
    for (int k = 0; k < 2; k++)
        ASSERT_EQ(VK_SURF_eval(mirror, 0.5, 0.002 + 0.004 * k, 0, 0, p[k]), 0);
    VK_ENTITY_delete(1, &mirror);
    const std::array<double, 3> pa = {p[0][0] * 1e3, p[0][1] * 1e3, p[0][2] * 1e3},
                                pb = {p[1][0] * 1e3, p[1][1] * 1e3, p[1][2] * 1e3};
    WFI_ENTITY *line = line_record(pa, pb);
    WFI_ENTITY *a = point_record(pa[0], pa[1], pa[2]), *b = point_record(pb[0], pb[1], pb[2]);
    ASSERT_EQ(VKX_fault_set("VKX_project_curve", 1, VK_ERR_NOT_ON, 0), 0);
    int32_t surface = cone;
    log();
    Edge e = sp_from_3d(line, a, b, &surface);
    EXPECT_EQ(e.status, 0);
    EXPECT_NE(cone, surface);
    EXPECT_NE(std::string::npos,
              log().find("Conical surface for current sheet body had to be reversed"));
    // The old cone is left for the loop builder, which remakes what lay on it.
    EXPECT_EQ(VK_ENTITY_is(cone), 1);
    int32_t sp = 0, on = 0, c2 = 0, basis_sp = 0;
    double a3[3], b3[3], t[2];
    ASSERT_EQ(count(e.list), 1);
    KI_gttgli(e.list, 1, 1, &sp);
    KI_outrcu(sp, &basis_sp, a3, b3, t);
    ASSERT_EQ(VK_SPCURVE_ask(basis_sp, &on, &c2), 0);
    EXPECT_EQ(surface, on);
}

TEST_F(FaceLoops, FaceOnAReplacedConeHasNoCurveOnTheOldOne)
{
    // A cone opened almost flat about z with its apex at the origin: the square [2, 10]^2 mm in
    // z = 0 lies on it and on its mirror image within the projection tolerance. The second
    // projection is refused, so the cone is replaced after the first edge was put on it.
    Square s = square_face(false, 0, false);
    for (size_t k = 4; k < 8; k++) {
        WFI_LINE *l = nullptr;
        ASSERT_EQ(wfi_element<2630>(s.body.geometry[k], 1, &l), 0);
        for (WFI_XYZ *p : {&l->start, &l->end}) p->x = 2 + 0.8 * p->x, p->y = 2 + 0.8 * p->y;
    }
    for (size_t k = 8; k < 12; k++) {
        WFI_POINT *p = nullptr;
        ASSERT_EQ(wfi_element<2620>(s.body.geometry[k], 1, &p), 0);
        p->position.x = 2 + 0.8 * p->position.x;
        p->position.y = 2 + 0.8 * p->position.y;
    }
    const double semi = M_PI / 2 - 1e-4;
    VK_AXIS2_sf_t basis = {{0, 0, 0.01 / tan(semi)}, {0, 0, 1}, {1, 0, 0}};
    int32_t cone = 0;
    ASSERT_EQ(VK_CONE_create(&basis, 0.01, semi, &cone), 0);
    WFI_ENTITY *rec = s.body.record(1);
    WFI_TOPO_LISTS *tl = nullptr;
    ASSERT_EQ(wfi_element<127>(rec, 1, &tl), 0);
    wf_topo_lists lists;
    ASSERT_EQ(build_wf_topo_lists(tl->types, tl->labels, tl->children, tl->entities, &lists), 0);
    ASSERT_EQ(VKX_fault_set("VKX_project_curve", 2, VK_ERR_NOT_ON, 0), 0);
    int32_t surface = cone;
    double map[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    double gap = 0;
    EXPECT_EQ(create_face_loops(&lists, s.plane, &surface, pxsfac_()[0], map, s.face, 0, 1, &gap),
              0);
    EXPECT_NE(cone, surface);
    std::vector<int32_t> sps = tags_of(loop_list(s.loop, LOOP_LIST_SPCURVES));
    EXPECT_EQ(sps.size(), 4u);
    for (int32_t t : sps) {
        int32_t basis_sp = 0, on = 0, c2 = 0;
        double a3[3], b3[3], tt[2];
        KI_outrcu(t, &basis_sp, a3, b3, tt);
        ASSERT_EQ(VK_SPCURVE_ask(basis_sp, &on, &c2), 0);
        EXPECT_EQ(surface, on);
    }
    free_wf_topo_lists(&lists);
}

TEST_F(FaceLoops, PolylinesAreRefittedBetweenCorners)
{
    struct Case {
        std::vector<double> poles;
        int pieces; // splines joined: 1 none
        int order;
    } cases[] = {
        // Evenly spaced collinear points: one cubic.
        {{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0}, 1, 4},
        // A right angle at (5, 0): two runs joined at the corner.
        {{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0,
          0, 5, 1, 0, 5, 2, 0, 5, 3, 0, 5, 4, 0, 5, 5, 0},
         2,
         4},
    };
    for (const Case &c : cases) {
        const int n = (int)c.poles.size() / 3;
        std::vector<double> knots = {0};
        for (int i = 0; i < n; i++) knots.push_back(i);
        knots.push_back(n - 1);
        WFI_ENTITY *rec = solidtest::bcurve_record(c.poles, 2, knots);
        EXPECT_EQ(refit_uneven_bspline(rec), 0);
        WFI_BCURVE *b = nullptr;
        ASSERT_EQ(wfi_element<WFI_TYPE_KV_BCURVE>(rec, 1, &b), 0);
        EXPECT_EQ(c.order, b->order) << b->poles_count;
        // The refitted curve passes through the corner and both ends.
        const double *first = b->poles,
                     *last = b->poles + (size_t)(b->poles_count - 1) * b->dimension;
        EXPECT_NEAR(c.poles[0], first[0], 1e-9);
        EXPECT_NEAR(c.poles[c.poles.size() - 3], last[0], 1e-9);
        EXPECT_NEAR(c.poles[c.poles.size() - 2], last[1], 1e-9);
        if (c.pieces == 2) {
            // Two straight splines joined at the corner: every pole lies on one of the legs (one
            // spline through all the points would swing off them near the corner).
            bool corner = false;
            for (int i = 0; i < b->poles_count; i++) {
                const double *q = b->poles + (size_t)i * b->dimension;
                const bool bottom = fabs(q[1]) < 1e-9 && q[0] > -1e-9 && q[0] < 5 + 1e-9;
                const bool side = fabs(q[0] - 5) < 1e-9 && q[1] > -1e-9 && q[1] < 5 + 1e-9;
                EXPECT_TRUE(bottom || side) << i << ": " << q[0] << " " << q[1];
                corner = corner || (bottom && side);
            }
            EXPECT_TRUE(corner);
        } else {
            EXPECT_EQ(n, b->poles_count); // one spline through the points
        }
    }
}

TEST_F(FaceLoops, SplineThroughPointsRetriesItsDegree)
{
    QF_CURVE_pt_slope_t pts[3] = {};
    for (int i = 0; i < 3; i++) pts[i].point[0] = i;
    tag_t spline = 0;
    EXPECT_EQ(QF_CURVE_create_spline_thru_pts(3, 0, 3, pts, &spline), QF_ERR_DEGREE_TOO_HIGH);
    EXPECT_EQ(QF_CURVE_create_spline_thru_pts(0, 0, 3, pts, &spline), QF_ERR_DEGREE_TOO_LOW);
    EXPECT_EQ(QF_CURVE_create_spline_thru_pts(2, 0, 3, pts, &spline), 0);
    EXPECT_NE(0, spline);
    double angle = 0;
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    h060_(x, y, z, &angle);
    EXPECT_NEAR(M_PI / 2, angle, 1e-12);
    h060_(y, x, z, &angle);
    EXPECT_NEAR(3 * M_PI / 2, angle, 1e-12);
}

} // namespace
