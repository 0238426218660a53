// Trimmed sheet bodies from neutral body records: one, two and three faces, the trimming
// schedule under injected kernel states, faces without loops, faces that cannot be trimmed,
// sheet repair's options, the topology dump and the trimmed B-surface data.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <array>
#include <string>
#include <vector>

#include "body_entry.h"
#include "brep.h"
#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "face_loops.h"
#include "geo.h"
#include "geo_links.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "loops.h"
#include "loops_support.h"
#include "sheet_body.h"
#include "sheet_face_surface.h"
#include "solid_stats.h"
#include "stepkit/stepkit.h"
#include "wfi.h"
#include "wfi_types.h"

using namespace looptest;
using solidtest::Body;

namespace {

using SheetBodies = LoopTest;

WFI_ENTITY *loop_record()
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(WFI_TYPE_LOOP, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    *add<38>(e) = 0;
    return e;
}

// A body of `faces` separate squares of side 10 mm in z = 0, the k-th at x = 20 k; labels from
// 100 k. The plane records carry source ids 7000 + k. With a gap, the curve of each square's
// second edge ends that far (in x) beside its end vertex.
Body squares(int faces, int side = 10, double gap = 0)
{
    Body body;
    std::vector<int> face_labels;
    for (int k = 0; k < faces; k++) face_labels.push_back(100 * k + 31);
    body.add(5006, 1, {2});
    body.add(5005, 2, face_labels);
    for (int k = 0; k < faces; k++) {
        const int b = 100 * k;
        const double x0 = 20.0 * k;
        const double p[4][2] = {
            {x0, 0}, {x0 + side, 0}, {x0 + side, (double)side}, {x0, (double)side}};
        WFI_ENTITY *plane = solidtest::plane_record({0, 0, 0}, {0, 0, 1});
        solidtest::set_source_id(plane, 7000 + k);
        body.add(5004, b + 31, {b + 21}, plane);
        body.add(5003, b + 21, {b + 11, b + 12, b + 13, b + 14}, loop_record());
        for (int e = 0; e < 4; e++) {
            const double *a = p[e], *c = p[(e + 1) % 4];
            const double beside = e == 1 ? gap : 0;
            body.add(5002, b + 11 + e, {b + 41 + e, b + 41 + (e + 1) % 4},
                     solidtest::line_record({a[0], a[1], 0}, {c[0] + beside, c[1], 0}));
        }
        for (int v = 0; v < 4; v++)
            body.add(5001, b + 41 + v, {}, solidtest::point_record(p[v][0], p[v][1], 0));
    }
    return body;
}

int build(const Body &body, int *tag)
{
    WFI_ENTITY *rec = body.record(1);
    WFI_TOPO_LISTS *tl = nullptr;
    EXPECT_EQ(wfi_element<127>(rec, 1, &tl), 0);
    int kind = -1;
    return zqofsheetbody(rec, 0, tl->types, tl->labels, tl->children, tl->entities, tag, &kind);
}

double area_mm2(tag_t object)
{
    int32_t kv = QF_KV_ask_kv_tag_of_object(object);
    double v = 0, a = 0, c[3];
    if (!kv || VKX_body_mass_props(kv, &v, &a, c) != 0) return -1;
    return a * 1e6;
}

int type_of(tag_t t)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(t, &type, &subtype);
    return type;
}

TEST_F(SheetBodies, OneTwoThreeFacesGiveASheetAGroupAGroup)
{
    for (int faces : {1, 2, 3}) {
        SCOPED_TRACE(faces);
        int tag = 0;
        log();
        build(squares(faces), &tag);
        ASSERT_NE(0, tag) << log();
        if (faces == 1) {
            EXPECT_EQ(QF_solid_type, type_of(tag));
            EXPECT_NEAR(100.0, area_mm2(tag), 1e-6);
            continue;
        }
        EXPECT_EQ(QF_group_type, type_of(tag));
        std::vector<tag_t> m = members(tag);
        ASSERT_EQ((size_t)faces, m.size());
        for (tag_t t : m) EXPECT_NEAR(100.0, area_mm2(t), 1e-6);
    }
}

TEST_F(SheetBodies, ABodyWithoutFacesMakesNothing)
{
    Body body;
    body.add(5006, 1, {2});
    body.add(5005, 2, {});
    int tag = -1;
    log();
    build(body, &tag);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(std::string::npos, log().find("failed"));
}

TEST_F(SheetBodies, FaceThatCannotBeTrimmedStaysUntrimmedInItsGroup)
{
    // Every trimming attempt ends with loops that cross.
    ASSERT_EQ(VKX_fault_set("VKX_sheet_from_loops", 1, 16405, 1), 0);
    int tag = -1;
    build(squares(1), &tag);
    EXPECT_EQ(tag, 0); // not returned
    tag_t group = 0;
    ASSERT_EQ(QF_OBJ_cycle_by_name("Untrimmed_sheet#7000", &group), 0);
    ASSERT_NE(0, group);
    std::vector<tag_t> m = members(group);
    // The untrimmed sheet and the four edge curves.
    EXPECT_EQ(m.size(), 5u);
}

// The first face of a body (item 2, its loop item 3) on the plane z = 0, its loops built as the
// sheet builder builds them, ready to be trimmed.
struct FaceToTrim {
    Body body;
    wf_topo_lists lists{};
    int32_t surface = 0;
    double map[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    bool built = false, loops_made = false;

    explicit FaceToTrim(Body b) : body(std::move(b))
    {
        WFI_TOPO_LISTS *tl = nullptr;
        if (wfi_element<127>(body.record(1), 1, &tl) != 0) return;
        built = build_wf_topo_lists(tl->types, tl->labels, tl->children, tl->entities, &lists) == 0;
        if (!built) return;
        const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
        int ifail = 0;
        crplsu_(p, n, &surface, &ifail);
        double gap = 0;
        loops_made = ifail == 0 && create_face_loops(&lists, lists.entities[2], &surface,
                                                     pxsfac_()[0], map, 2, 0, 1, &gap) == 0;
    }
    ~FaceToTrim()
    {
        if (built) free_wf_topo_lists(&lists);
    }
    // The face trimmed with the loops' largest gap given.
    int trim(int *sheet, double largest_gap)
    {
        int32_t first = 0, second = 0;
        return trim_sheet_face(&lists, 2, lists.entities[2], surface, sheet, pxsfac_()[0], map, 1,
                               &first, &second, WFI_TYPE_KV_PLANE, largest_gap);
    }
    // The SP-curves the loop is trimmed with.
    std::vector<int32_t> loop_curves() const
    {
        return tags_of(loop_list(lists.entities[3], LOOP_LIST_SPCURVES));
    }
};

// The tolerances of the last trimming's attempts, in order.
std::vector<double> tolerances_tried()
{
    const double *t = nullptr;
    const int m = trim_sheet_tolerances(&t);
    return std::vector<double>(t, t + m);
}

const double kFloor = 1.01e-08, kLower = 0.3158332488374115, kRaise = 3.16622776;

TEST_F(SheetBodies, ScheduleOfTolerancesUnderInjectedStates)
{
    struct Case {
        int state, call, repeat;
        int status;
    } cases[] = {
        {16402, 1, 1, 999}, // lowered, then raised past the ceiling
        {1043, 1, 0, 0},    // the fall-back tolerance, then trimmed
        {16403, 1, 0, 0},   // a sheet that checks clean is accepted
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        VKX_fault_clear();
        FaceToTrim face(squares(1));
        ASSERT_TRUE(face.loops_made);
        ASSERT_EQ(VKX_fault_set("VKX_sheet_from_loops", c.call, c.state, c.repeat), 0);
        int sheet = 0;
        // A largest gap of 1e-4: above the fall-back tolerance of 2e-5.
        EXPECT_EQ(c.status, face.trim(&sheet, 1e-4));
        const std::vector<double> t = tolerances_tried();
        const int m = (int)t.size();
        ASSERT_GE(m, c.state == 16403 ? 1 : 2);
        EXPECT_DOUBLE_EQ(1e-4, t[0]);
        if (c.state == 16402) {
            EXPECT_DOUBLE_EQ(2e-5, t[1]); // the fall-back first
            int k = 2;
            for (; k < m && t[k] < t[k - 1]; k++) EXPECT_NEAR(t[k - 1] * kLower, t[k], 1e-20);
            ASSERT_LT(k, m);
            EXPECT_LT(t[k - 1], kFloor / kLower);
            // Restarted from the largest tolerance tried and raised past the ceiling.
            EXPECT_NEAR(1e-4 * kRaise, t[k], 1e-15);
            EXPECT_EQ(m, k + 1);
            EXPECT_LE(m, 31);
            EXPECT_EQ(sheet, 0);
        } else {
            if (c.state == 1043) {
                EXPECT_DOUBLE_EQ(t[1], 2e-5);
            }
            EXPECT_NE(0, sheet);
        }
    }
}

// Loops that keep crossing (or nesting wrongly) are retrimmed, then closed, then the border loop
// is dropped and one attempt waits with a raised tolerance, then the loops are reversed once;
// the next failure finds every repair done and the tolerance past its ceiling.
TEST_F(SheetBodies, RepeatedLoopFailuresRetrimCloseDropWaitAndReverse)
{
    for (int state : {16405, 16406}) {
        SCOPED_TRACE(state);
        VKX_fault_clear();
        FaceToTrim face(squares(1));
        ASSERT_TRUE(face.loops_made);
        std::vector<std::array<double, 4>> before;
        for (int32_t c : face.loop_curves()) before.push_back(uv_ends(c));
        ASSERT_EQ(before.size(), 4u);
        ASSERT_EQ(VKX_fault_set("VKX_sheet_from_loops", 1, state, 1), 0);
        int sheet = -1;
        EXPECT_EQ(999, face.trim(&sheet, 1e-4));
        EXPECT_EQ(sheet, 0);
        // Retrim (the square's loop has no gap: the floor), close (no change), drop and wait
        // (lowered below the floor: restarted from the largest tried and raised), reverse (no
        // change), wait again past the ceiling.
        const std::vector<double> want = {1e-4, kFloor, kFloor, 1e-4 * kRaise, 1e-4 * kRaise};
        const std::vector<double> t = tolerances_tried();
        ASSERT_EQ(want.size(), t.size());
        for (size_t k = 0; k < t.size(); k++) EXPECT_NEAR(want[k], t[k], 1e-18) << k;
        // Reversed once: the curves run backwards in the opposite order.
        const std::vector<int32_t> after = face.loop_curves();
        ASSERT_EQ(after.size(), 4u);
        for (size_t k = 0; k < 4; k++) {
            const std::array<double, 4> a = uv_ends(after[k]), b = before[3 - k];
            for (int j = 0; j < 2; j++) {
                EXPECT_NEAR(b[2 + j], a[j], 1e-9) << k;
                EXPECT_NEAR(b[j], a[2 + j], 1e-9) << k;
            }
        }
    }
}

// The parameter-plane curve of a trimmed SP-curve.
int32_t curve_2d(int32_t trimmed)
{
    int32_t basis = 0, surface = 0, c = 0;
    double iv[2];
    if (VK_TRCURVE_ask(trimmed, &basis, iv) != 0) basis = trimmed;
    VK_SPCURVE_ask(basis, &surface, &c);
    return c;
}

TEST_F(SheetBodies, CurvesOfTheParameterPlaneAreRangedByTheirNearestPoints)
{
    // Segments (u0, v0) - (u1, v1) on the plane; the distance between them and where.
    struct Case {
        const char *what;
        double a[4], b[4];
        double distance;
        double at_a[2], at_b[2];
    } cases[] = {
        {"crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, 0, {1, 1}, {1, 1}},
        {"end beside an end", {1, 1, 1, 1e-3}, {1, 0, 2, 0}, 1e-3, {1, 1e-3}, {1, 0}},
        {"end beside a side", {1, 0.5, 1, 3}, {0, 0, 2, 0}, 0.5, {1, 0.5}, {1, 0}},
        {"collinear with a gap", {0, 0, 1, 0}, {1.25, 0, 2, 0}, 0.25, {1, 0}, {1.25, 0}},
        {"parallel", {0, 0, 1, 0}, {0.5, 0.1, 3, 0.1}, 0.1, {-1, -1}, {-1, -1}},
    };
    const int32_t s = plane();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t a = curve_2d(sp_line(s, c.a[0], c.a[1], c.a[2], c.a[3]));
        const int32_t b = curve_2d(sp_line(s, c.b[0], c.b[1], c.b[2], c.b[3]));
        ASSERT_NE(0, a);
        ASSERT_NE(0, b);
        double d = -1, p[3], q[3];
        ASSERT_EQ(0, VK_GEOM_range(a, b, &d, p, q));
        EXPECT_NEAR(c.distance, d, 1e-9);
        if (c.at_a[0] < 0) continue; // parallel: any pair at that distance
        for (int k = 0; k < 2; k++) {
            EXPECT_NEAR(c.at_a[k], p[k], 1e-9);
            EXPECT_NEAR(c.at_b[k], q[k], 1e-9);
        }
    }
}

// A gap at a vertex that can be measured sets the tolerance from it; one that cannot (no gap
// fault) has the loops retrimmed, closed and the border loop dropped, after which the tolerance
// restarts from the largest tried.
TEST_F(SheetBodies, GapAtAVertexIsMeasuredOrRepairedAway)
{
    {
        SCOPED_TRACE("measured");
        // The second edge ends 0.01 mm beside its vertex: a gap of 1e-5 kernel units.
        FaceToTrim face(squares(1, 10, 0.01));
        ASSERT_TRUE(face.loops_made);
        int sheet = 0;
        EXPECT_EQ(0, face.trim(&sheet, 1e-6));
        EXPECT_NE(0, sheet);
        const std::vector<double> t = tolerances_tried();
        ASSERT_GE(t.size(), 4u);
        EXPECT_DOUBLE_EQ(1e-6, t[0]);
        EXPECT_NEAR(0.45e-5, t[1], 1e-11); // 0.45 of the measured gap
        // The same gap again is not smaller: retried, lowering from there.
        EXPECT_NEAR(t[1] * kLower, t[2], 1e-20);
        // Below the floor the tolerance restarts from the largest tried, raised: above the gap.
        EXPECT_NEAR(t[1] * kRaise, t.back(), 1e-18);
        EXPECT_LT(t[t.size() - 2], kFloor / kLower);
        EXPECT_NEAR(100.0, area_mm2(sheet), 0.1); // the square, give or take the gap's strip
    }
    {
        SCOPED_TRACE("not measured");
        VKX_fault_clear();
        FaceToTrim face(squares(1));
        ASSERT_TRUE(face.loops_made);
        for (int call = 1; call <= 4; call++)
            ASSERT_EQ(VKX_fault_set("VKX_sheet_from_loops", call, 16404, 0), 0);
        int sheet = 0;
        EXPECT_EQ(0, face.trim(&sheet, 1e-4));
        EXPECT_NE(0, sheet);
        // Retrim (to the floor), close, drop (no change each), then with the border loop dropped
        // and the tolerance at the floor: 0 and retried, which restarts from the largest tried.
        const std::vector<double> want = {1e-4, kFloor, kFloor, kFloor, 1e-4 * kRaise};
        const std::vector<double> t = tolerances_tried();
        ASSERT_EQ(want.size(), t.size());
        for (size_t k = 0; k < t.size(); k++) EXPECT_NEAR(want[k], t[k], 1e-18) << k;
    }
}

TEST_F(SheetBodies, FaceWithoutLoopsIsItsSurfaceOrItsBox)
{
    for (bool boxed : {false, true}) {
        SCOPED_TRACE(boxed);
        Body body;
        body.add(5006, 1, {2});
        body.add(5005, 2, {3});
        WFI_ENTITY *surface_record = solidtest::plane_record({0, 0, 0}, {0, 0, 1});
        body.add(5004, 3, {}, surface_record);
        WFI_ENTITY *rec = body.record(1);
        WFI_TOPO_LISTS *tl = nullptr;
        ASSERT_EQ(wfi_element<127>(rec, 1, &tl), 0);
        wf_topo_lists lists;
        ASSERT_EQ(build_wf_topo_lists(tl->types, tl->labels, tl->children, tl->entities, &lists),
                  0);
        const int32_t s = boxed ? plane() : bsurface();
        if (boxed) {
            *add<56>(surface_record) = WFI_UV_BOUNDS{0, 4, 0, 5};
        }
        double map[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        int sheet = 0;
        int32_t first = 0, second = 0;
        EXPECT_EQ(trim_sheet_face(&lists, 2, surface_record, s, &sheet, pxsfac_()[0], map, 1,
                                  &first, &second, boxed ? WFI_TYPE_KV_PLANE : WFI_TYPE_KV_BSURFACE,
                                  0),
                  0);
        ASSERT_NE(0, sheet);
        // The B-surface spans 10 x 5 kernel units; the box 4 x 5 millimetres.
        EXPECT_NEAR(boxed ? 20.0 : 50.0 * 1e6, area_mm2(sheet), boxed ? 1e-6 : 1e-3);
        free_wf_topo_lists(&lists);
    }
}

TEST_F(SheetBodies, GapClosingIsSwitchedOffByItsOption)
{
    // The menu's choose field holds its own options only; "On" leaves gap closing on.
    for (const char *text : {"Off", "On"}) {
        SCOPED_TRACE(text);
        set_option("CALL_VK_FACE_CLOSE_GAPS", text);
        int32_t sheet = 0, s = bsurface();
        int none = 0, ifail = 0;
        crbyge_(&s, &none, nullptr, nullptr, &sheet, &ifail);
        ASSERT_EQ(ifail, 0);
        VKX_fault_clear();
        repair_sheet(sheet, 0, 1e-5);
        EXPECT_EQ(strcmp(text, "Off") == 0 ? 0 : 1, VKX_fault_calls("VK_FACE_close_gaps"));
    }
}

// The kernel type of the surface of a sheet's first face.
int32_t first_face_surface_type(int32_t sheet)
{
    int n = 0;
    VK_tag_t *faces = nullptr;
    int32_t surface = 0, type = 0;
    if (VK_BODY_ask_faces(sheet, &n, &faces) == 0 && n > 0 &&
        VK_FACE_ask_surf(faces[0], &surface) == 0)
        VK_ENTITY_ask_class(surface, &type);
    VK_MEMORY_free(faces);
    return type;
}

TEST_F(SheetBodies, SimplificationIsKeptOnlyWhenItsCheckFindsToleratedFaults)
{
    // The flat B-surface simplifies to a plane; the check after it is given one fault.
    struct Case {
        int simplify, fault;
        int32_t surface;
    } cases[] = {
        {0, 0, VK_TYPE_BSURF},     // not asked for
        {1, 0, VK_TYPE_PLANE},     // checks clean
        {1, 13805, VK_TYPE_PLANE}, // faults the simplification may leave
        {1, 13827, VK_TYPE_PLANE}, // likewise
        {1, 13806, VK_TYPE_BSURF}, // any other: rolled back
        {1, 13801, VK_TYPE_BSURF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.simplify << " " << c.fault);
        int32_t sheet = 0, s = bsurface();
        int none = 0, ifail = 0;
        crbyge_(&s, &none, nullptr, nullptr, &sheet, &ifail);
        ASSERT_EQ(ifail, 0);
        ASSERT_EQ(VK_TYPE_BSURF, first_face_surface_type(sheet));
        VKX_fault_clear();
        if (c.fault) {
            ASSERT_EQ(VKX_fault_set("VKX_check", 1, c.fault, 0), 0);
        }
        repair_sheet(sheet, c.simplify, 1e-5);
        EXPECT_EQ(c.surface, first_face_surface_type(sheet));
        double v = 0, a = 0, centre[3];
        ASSERT_EQ(VKX_body_mass_props(sheet, &v, &a, centre), 0);
        EXPECT_NEAR(50.0, a, 1e-9); // 10 x 5 kernel units either way
    }
}

// A surface of revolution: the line x = 10 mm, z from 0 to 10, about the z axis.
WFI_ENTITY *revolution_record()
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(WFI_TYPE_KV_REVOLUTION, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    WFI_REVOLUTION *r = add<WFI_TYPE_KV_REVOLUTION>(e);
    r->profile = solidtest::line_record({10, 0, 0}, {10, 0, 10});
    r->axis_point = WFI_XYZ{0, 0, 0};
    r->axis_direction = WFI_XYZ{0, 0, 1};
    r->start_angle = 0;
    r->end_angle = 2 * M_PI;
    *add<54>(e) = 1;
    return e;
}

TEST_F(SheetBodies, RevolutionRefusedAsSelfIntersectingIsRetried)
{
    WFI_ENTITY *e = revolution_record();
    ASSERT_EQ(VKX_fault_set("VK_SPUN_create", 1, 141, 0), 0);
    int32_t surface = 0;
    int sense = 0, status = -1;
    const char *name = "";
    double map[12];
    log();
    sheet_face_surface(e, pxsfac_()[0], 1e-8, 0, &surface, map, &sense, &status, &name);
    EXPECT_EQ(status, 0);
    EXPECT_NE(0, surface);
    EXPECT_STREQ("SWUNG", name);
    EXPECT_NE(std::string::npos, log().find("SHEET_BODY: kernel problem 141"));
    EXPECT_EQ(VKX_fault_calls("VK_SPUN_create"), 2);
}

TEST_F(SheetBodies, InterfaceParametersComeBackAtBodyEnd)
{
    // A face of revolution without loops sets parameter 10 while it is made.
    Body body;
    body.add(5006, 1, {2});
    body.add(5005, 2, {3});
    body.add(5004, 3, {}, revolution_record());
    int ivalue = 0, ifail = 0;
    double rvalue = 0;
    const int ten = 10, zero = 0;
    seintp_(&ten, &zero, &rvalue, &ifail);
    int tag = 0;
    build(body, &tag);
    EXPECT_NE(0, tag);
    ouintp_(&ten, &ivalue, &rvalue, &ifail);
    EXPECT_EQ(ivalue, 0);
}

TEST_F(SheetBodies, ListsOfDifferentLengthsBuildNothing)
{
    Body body = squares(1);
    WFI_ENTITY *rec = body.record(1);
    WFI_TOPO_LISTS *tl = nullptr;
    ASSERT_EQ(wfi_element<127>(rec, 1, &tl), 0);
    WFI_LIST *shorter = nullptr;
    ASSERT_EQ(wfi800(&shorter), 0);
    int tag = -1, kind = -1;
    log();
    zqofsheetbody(rec, 0, tl->types, tl->labels, tl->children, shorter, &tag, &kind);
    EXPECT_EQ(tag, 0);
    EXPECT_NE(std::string::npos, log().find("differ in length"));
}

TEST_F(SheetBodies, TopologyDumpLines)
{
    Body body = squares(1);
    WFI_ENTITY *rec = body.record(1);
    WFI_TOPO_LISTS *tl = nullptr;
    ASSERT_EQ(wfi_element<127>(rec, 1, &tl), 0);
    log();
    int n = 0;
    wfi810(tl->types, &n);
    dump_WF_topo("trimmed sheet", n, tl->types, tl->entities, tl->labels, tl->children);
    std::string text = log();
    EXPECT_NE(std::string::npos, text.find("DEBUG STATS FOR WF TOPOLOGY trimmed sheet: "));
    EXPECT_NE(std::string::npos, text.find("NUM_CHILDREN : 12"));
    EXPECT_EQ(std::string::npos, text.find("INCORRECT"));
    EXPECT_NE(std::string::npos, text.find("( 11 12 13 14 )"));
    EXPECT_NE(std::string::npos, text.find("NULTAG"));
    // One child list short.
    dump_WF_topo("short", n + 1, tl->types, tl->entities, tl->labels, tl->children);
    EXPECT_NE(std::string::npos, log().find("INCORRECT"));
}

TEST_F(SheetBodies, TrimmedBSurfaceDataAndSeveralFaces)
{
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(wfi200(WFI_TYPE_CAD_BSURFACE, &e), 0);
    for (double k : {0.0, 0.0, 1.0, 1.0}) *add<14>(e) = k;
    for (int i = 0; i < 4; i++) *add<19>(e) = WFI_POLE{(double)(i & 1), (double)(i >> 1), 0, 1};
    int n1 = -1, n2 = -1, o1 = -1, o2 = -1, poles = -1;
    double *k1 = nullptr, *k2 = nullptr, *p = nullptr;
    EXPECT_EQ(zqo0430t(e, &n1, &n2, &o1, &o2, &k1, &k2, &p, &poles), 0);
    // No counts record: only the pole count, and the arrays released with their pointers.
    EXPECT_EQ(poles, 4);
    EXPECT_EQ(k1, nullptr);
    EXPECT_EQ(k2, nullptr);
    EXPECT_EQ(p, nullptr);
    *add<20>(e) = WFI_BSURF_HEADER{2, 2, 2, 2};
    EXPECT_EQ(zqo0430t(e, &n1, &n2, &o1, &o2, &k1, &k2, &p, &poles), 0);
    EXPECT_EQ(n1, 2);
    EXPECT_EQ(o2, 2);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p[4 * 3], 1.0);
    free(k1);
    free(k2);
    free(p);
    log();
    EXPECT_EQ(Trim_multi_sheet(e, 0, 2, 0, "LID"), 0);
    EXPECT_NE(std::string::npos, log().find("LID"));
}

} // namespace

namespace {

using OpenBox = solidtest::CorpusTest;

TEST_F(OpenBox, SolidThatCannotBeMadeEndsAsFiveTrimmedSheets)
{
    const std::string path = std::string(ZQ_SOURCE_DIR) + "/tests/loops/fixtures/open_box.stp";
    double frame[12] = {};
    ASSERT_TRUE(solidtest::open_design(design_, path, frame));
    initialize_post_numsolids();
    int solids = 0;
    for (stepkit::Instance *s : design_->instances_of("manifold_solid_brep")) {
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(map_manifold_solid_brep(s, frame, &rec), 0);
        ASSERT_NE(nullptr, rec);
        solids++;
        log();
        int tag = 0;
        EXPECT_EQ(zqo2530(rec, &tag), 0);
        const std::string text = log();
        EXPECT_NE(std::string::npos, text.find("No solid object could be made")) << text;
        ASSERT_NE(0, tag);
        ASSERT_EQ(QF_group_type, type_of(tag));
        std::vector<tag_t> sheets = members(tag);
        ASSERT_EQ(sheets.size(), 5u);
        double total = 0;
        for (tag_t t : sheets) total += area_mm2(t);
        // The bottom 10 x 20, two sides 10 x 30 and two 20 x 30.
        EXPECT_NEAR(1.0, total / 2000.0, 1e-6);
    }
    EXPECT_EQ(solids, 1);
    EXPECT_EQ(get_numpostsolids_to_sheets(), 1);
}

// Each trimming attempt works on copies of the loop curves on a copy of the surface. A rational
// SP-curve (here a quarter of the unit circle) must come out of the copy as the same arc, not
// bulged off its circle between its ends.
TEST_F(SheetBodies, CopiedLoopCurvesKeepTheirRationalArcs)
{
    const int32_t surface = plane();
    ASSERT_NE(surface, 0);
    const double w = sqrt(0.5);
    const double weighted[9] = {1, 0, 1, w, w, w, 0, 1, 1}, knots[6] = {0, 0, 0, 1, 1, 1};
    int32_t made = 0, arc = 0, trimmed = 0;
    ASSERT_EQ(KI_crspcu(surface, 3, 3, 3, weighted, knots, 0, &made), 0);
    KI_gttgli(made, 1, 1, &arc);
    KI_delist(made);
    ASSERT_EQ(KI_crtrcu(arc, 0.0, 1.0, &trimmed), 0);
    int32_t loops = tag_list({tag_list({trimmed})});

    int32_t copy = 0;
    ASSERT_EQ(KI_copyen(surface, &copy), 0);
    int status = 0, counter = 0;
    int32_t copied = copy_list_tree(loops, copy, &status, &counter);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(counter, 1);
    int32_t loop = 0, curve = 0;
    KI_gttgli(copied, 1, 1, &loop);
    KI_gttgli(loop, 1, 1, &curve);
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        double original[3], again[3];
        ASSERT_EQ(VK_CURVE_eval(trimmed, t, 0, original), 0);
        ASSERT_EQ(VK_CURVE_eval(curve, t, 0, again), 0);
        EXPECT_NEAR(hypot(original[0], original[1]), 1.0, 1e-9) << "t " << t;
        for (int k = 0; k < 3; k++) EXPECT_NEAR(again[k], original[k], 1e-9) << "t " << t;
    }
    delete_list_tree(copied, &status);
    delete_list_tree(loops, &status);
}

} // namespace
