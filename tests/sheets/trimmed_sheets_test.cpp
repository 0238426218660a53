// Bounded planes and trimmed sheets built from hand-written records: areas against hand-worked
// ones, the corner repair of a four-line boundary, the failure groups and their running
// numbers, the refusal of oversized records, a one-face sheet trimmed by mapped loop curves,
// trimmed B-surfaces sharing a boundary or smoothed to a smaller net, and where curves meet
// datum planes and each other.
#include <gtest/gtest.h>

#include <math.h>

#include <array>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "curves_support.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "solid_support.h"
#include "bld_creators.h"
#include "trim_sheets.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

class TrimmedSheets : public solidtest::SolidTest {};

using P = std::array<double, 3>;

double area_mm2(int cad_body)
{
    int32_t kv = QF_KV_ask_kv_tag_of_object(cad_body);
    double v = 0, a = 0, c[3];
    if (!kv || VKX_body_mass_props(kv, &v, &a, c) != 0) return -1;
    return a * 1e6;
}

// A loop record (descriptor 111) of dependent line records through the corners in order.
WFI_ENTITY *polygon_loop(const std::vector<P> &c)
{
    WFI_ENTITY *loop = entity(WFI_TYPE_GROUP);
    for (size_t i = 0; i < c.size(); i++) {
        const P &a = c[i], &b = c[(i + 1) % c.size()];
        WFI_ENTITY *l = line30(a[0], a[1], a[2], b[0], b[1], b[2]);
        make_dependent(l);
        add<111>(loop)->entity = l;
    }
    make_dependent(loop);
    return loop;
}

WFI_ENTITY *bounded_plane(const std::vector<WFI_ENTITY *> &loops)
{
    WFI_ENTITY *e = entity(220);
    for (WFI_ENTITY *l : loops) add<111>(e)->entity = l;
    return e;
}

std::vector<P> square(double x0, double y0, double side, double z = 0)
{
    return {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
}

int count_groups_named(const std::string &name)
{
    int n = 0;
    tag_t part = QF_PART_ask_display_part(), obj = 0;
    while (QF_OBJ_cycle_objs_in_part(part, QF_group_type, &obj) == 0 && obj) {
        char got[QF_MAX_NAME_LEN + 1] = "";
        if (QF_OBJ_ask_name(obj, got) == 0 && name == got) n++;
    }
    return n;
}

} // namespace

TEST_F(TrimmedSheets, BoundedPlanesHaveTheirAreaOrAreGroupedAsFailed)
{
    // One square 10 x 10, the same with a 2 x 2 hole, a tilted square, a corner 0.1 off.
    std::vector<P> off = square(0, 0, 10);
    off[2][2] = 0.1;
    const double tilt = 1 / sqrt(2.0);
    const std::vector<P> tilted = {
        {0, 0, 0}, {10, 0, 0}, {10, 10 * tilt, 10 * tilt}, {0, 10 * tilt, 10 * tilt}};
    struct Case {
        const char *what;
        std::vector<WFI_ENTITY *> loops;
        double area;
    } cases[] = {
        {"square", {polygon_loop(square(0, 0, 10))}, 100},
        {"square with a hole", {polygon_loop(square(0, 0, 10)), polygon_loop(square(4, 4, 2))}, 96},
        {"tilted square", {polygon_loop(tilted)}, 100},
        // The corner moves onto the plane of the other three: the area of the flat square.
        {"corner 0.1 off", {polygon_loop(off)}, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log();
        WFI_ENTITY *record = bounded_plane(c.loops);
        const int tag = build(record);
        ASSERT_NE(0, tag);
        EXPECT_EQ(tag, tag_word(record));
        EXPECT_NEAR(c.area, area_mm2(tag), 1e-6 * c.area);
        const std::string messages = log();
        EXPECT_EQ(std::string::npos, messages.find("Bounded plane")) << messages;
    }
    EXPECT_EQ(count_groups_named("FLTGRP#1"), 0);

    // Two loops that fail are not mended: message 37124, the curves in FLTGRP#1, then #2.
    std::vector<P> bent = square(0, 0, 10);
    bent[2][2] = 3;
    for (const char *group : {"FLTGRP#1", "FLTGRP#2"}) {
        WFI_ENTITY *record = bounded_plane({polygon_loop(bent), polygon_loop(square(4, 4, 2))});
        EXPECT_EQ(build(record), 0);
        EXPECT_EQ(tag_word(record), WFI_TAG_FAILED);
        const std::string messages = log();
        EXPECT_EQ(count_of(messages, "Bounded plane UNNAMED not created"), 1) << messages;
        EXPECT_EQ(count_of(messages, group), 1) << messages;
        EXPECT_EQ(count_groups_named(group), 1);
    }
}

TEST_F(TrimmedSheets, OversizedOrIncompleteBoundedPlanesAreRefused)
{
    // 1025 loops of one curve each exceed the arrays: refused with 37124, nothing built.
    WFI_ENTITY *big = entity(220);
    *add<30>(big) = WFI_TEXT_REF{const_cast<char *>("BIG")};
    for (int i = 0; i < TRIM_MAX_LOOPS + 1; i++) {
        WFI_ENTITY *loop = entity(WFI_TYPE_GROUP);
        add<111>(loop)->entity = line30(i, 0, 0, i, 1, 0);
        add<111>(big)->entity = loop;
    }
    log();
    EXPECT_EQ(build(big), 0);
    EXPECT_EQ(tag_word(big), WFI_TAG_FAILED);
    EXPECT_EQ(count_of(log(), "Bounded plane BIG not created"), 1);
    // A loop curve that gives no object: status 43, the record failed.
    WFI_ENTITY *loop = polygon_loop(square(0, 0, 10));
    add<111>(loop)->entity = entity(WFI_TYPE_CAD_LINE); // a line record without its points
    WFI_ENTITY *record = bounded_plane({loop});
    int tag = 0;
    EXPECT_EQ(zqo0220(record, &tag), 43);
    EXPECT_EQ(tag, WFI_TAG_FAILED);
}

TEST_F(TrimmedSheets, FourLineCornerRepairNeedsFourLines)
{
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 10, 0}, d[3] = {0, 10, 0.1};
    QF_CURVE_line_t l[4] = {{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}},
                            {{b[0], b[1], b[2]}, {c[0], c[1], c[2]}},
                            {{c[0], c[1], c[2]}, {d[0], d[1], d[2]}},
                            {{d[0], d[1], d[2]}, {a[0], a[1], a[2]}}};
    int curves[4];
    for (int i = 0; i < 4; i++) ASSERT_EQ(QF_CURVE_create_line(&l[i], &curves[i]), 0);
    int four = 4, three = 3, two[2] = {2, 2};
    EXPECT_EQ(force_planar(1, &three, curves), 1);
    EXPECT_EQ(force_planar(2, two, curves), 1);
    // The corner whose move is smallest goes onto the plane of the other three: the four corners
    // are then in one plane, and the two lines at the moved corner still meet.
    ASSERT_EQ(force_planar(1, &four, curves), 0);
    QF_CURVE_line_t got[4];
    for (int i = 0; i < 4; i++) ASSERT_EQ(QF_CURVE_ask_line_data(curves[i], &got[i]), 0);
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(got[i].end_point[k], got[(i + 1) % 4].start_point[k], 1e-12);
    const double *p0 = got[0].start_point, *p1 = got[1].start_point, *p2 = got[2].start_point,
                 *p3 = got[3].start_point;
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double off_plane =
        ((p3[0] - p0[0]) * n[0] + (p3[1] - p0[1]) * n[1] + (p3[2] - p0[2]) * n[2]) /
        sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    EXPECT_NEAR(0, off_plane, 1e-9);
    // An arc among the four is no line: no repair.
    double centre[3] = {0, 0, 0};
    QF_CURVE_arc_t arc{};
    arc.radius = 1;
    arc.end_angle = 1;
    memcpy(arc.arc_center, centre, sizeof centre);
    QF_CSYS_create_matrix(std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}.data(), &arc.matrix_tag);
    ASSERT_EQ(QF_CURVE_create_arc(&arc, &curves[3]), 0);
    EXPECT_EQ(force_planar(1, &four, curves), 1);
}

TEST_F(TrimmedSheets, CurvesMeetDatumPlanesAndEachOther)
{
    const double o[3] = {0, 0, 5}, up[3] = {0, 0, 1};
    tag_t plane = 0;
    ASSERT_EQ(QF_MODL_create_fixed_dplane(o, up, &plane), 0);
    auto line = [](P a, P b) {
        QF_CURVE_line_t l{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
        tag_t t = 0;
        QF_CURVE_create_line(&l, &t);
        return t;
    };
    auto meet = [](tag_t a, tag_t b, std::vector<double> *out) {
        int n = -1;
        double *pts = nullptr;
        const int rc = QF_MODL_intersect_objects(a, b, 1e-4, &n, &pts);
        out->assign(pts, pts + 3 * (n > 0 ? n : 0));
        QF_free(pts);
        return rc == 0 ? n : -1;
    };
    std::vector<double> pts;
    EXPECT_EQ(meet(line({1, 2, 0}, {1, 2, 10}), plane, &pts), 1);
    EXPECT_NEAR(5, pts[2], 1e-9);
    EXPECT_EQ(meet(plane, line({0, 0, 0}, {10, 0, 10}), &pts), 1);
    EXPECT_NEAR(5, pts[0], 1e-9);
    EXPECT_EQ(meet(line({0, 0, 0}, {1, 0, 1}), plane, &pts), 0); // stops short
    EXPECT_EQ(meet(line({0, 0, 0}, {10, 10, 0}), line({0, 10, 0}, {10, 0, 0}), &pts), 1);
    EXPECT_NEAR(5, pts[0], 1e-9);
    EXPECT_NEAR(5, pts[1], 1e-9);
    EXPECT_EQ(meet(line({0, 0, 0}, {10, 0, 0}), line({0, 1, 0}, {10, 1, 0}), &pts), 0);
    // A tilted full circle crosses the plane twice.
    QF_CURVE_arc_t arc{};
    const double rows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    ASSERT_EQ(QF_CSYS_create_matrix(rows, &arc.matrix_tag), 0);
    arc.radius = 3;
    arc.end_angle = 2 * M_PI;
    arc.arc_center[1] = 5; // the centre (0, 0, 5): the circle (3 cos t, 0, 5 + 3 sin t)
    tag_t circle = 0;
    ASSERT_EQ(QF_CURVE_create_arc(&arc, &circle), 0);
    EXPECT_EQ(meet(circle, plane, &pts), 2);
    EXPECT_EQ(
        [&] {
            int n = 0;
            double *p = nullptr;
            return QF_MODL_intersect_objects(plane, plane, 1e-4, &n, &p);
        }(),
        QF_ERR_WRONG_TYPE);
}

namespace {

// A flat one-face sheet of side 2 x half (mm) about the origin in z = 0, as a body object.
int flat_sheet(double half)
{
    VK_AXIS2_sf_t b{};
    b.axis[2] = 1;
    b.ref_direction[0] = 1;
    int32_t plane = 0, body = 0;
    const double r[2] = {-half * 1e-3, half * 1e-3};
    if (VK_PLANE_create(&b, &plane) != 0 || VKX_sheet_from_surface(plane, r, r, &body) != 0)
        return 0;
    tag_t tag = 0;
    QF_KV_create_obj_from_kv_tag(body, &tag);
    return tag;
}

// A trimmed-surface record of one loop (sense 1, kind 1) of the curve records given.
WFI_ENTITY *trimmed(WFI_ENTITY *base, const std::vector<WFI_ENTITY *> &curves)
{
    WFI_ENTITY *loop = entity(WFI_TYPE_LOOP);
    *add<54>(loop) = 1;
    *add<8>(loop) = 1;
    for (WFI_ENTITY *c : curves) {
        *add<46>(loop) = WFI_LOOP_SEGMENT{nullptr, 0, 1};
        add<122>(loop)->entity = c;
    }
    make_dependent(loop);
    WFI_ENTITY *e = entity(WFI_TYPE_TRIMMED_FACE);
    if (base) add<123>(e)->entity = base;
    add<124>(e)->entity = loop;
    return e;
}

std::vector<WFI_ENTITY *> square_lines(const std::vector<P> &c, bool dependent = true)
{
    std::vector<WFI_ENTITY *> out;
    for (size_t i = 0; i < c.size(); i++) {
        const P &a = c[i], &b = c[(i + 1) % c.size()];
        out.push_back(line30(a[0], a[1], a[2], b[0], b[1], b[2]));
        if (dependent) make_dependent(out.back());
    }
    return out;
}

} // namespace

TEST_F(TrimmedSheets, OneFaceSheetsAreTrimmedByTheLoopCurvesOnTheirFace)
{
    const int sheet = flat_sheet(10);
    ASSERT_NE(0, sheet);
    ASSERT_NEAR(400, area_mm2(sheet), 1e-6 * 400);
    log();
    EXPECT_EQ(
        Trim_single_sheet(trimmed(nullptr, square_lines(square(-5, -5, 10))), sheet, 1, 0, "T1"),
        0);
    EXPECT_NEAR(100, area_mm2(sheet), 1e-6 * 100);
    EXPECT_EQ(std::string::npos, log().find("cannot be mapped"));

    // A loop curve off the face is not handed over: the loop stays open, the trim fails and the
    // sheet is kept whole.
    const int other = flat_sheet(10);
    std::vector<P> lifted = square(-5, -5, 10);
    std::vector<WFI_ENTITY *> lines = square_lines(lifted);
    lines[2] = line30(5, 5, 5, -5, 5, 5);
    const int rc = Trim_single_sheet(trimmed(nullptr, lines), other, 1, 0, "T2");
    EXPECT_NE(0, rc);
    const std::string messages = log();
    EXPECT_EQ(count_of(messages, "A loop curve of T2 cannot be mapped"), 1) << messages;
    EXPECT_EQ(count_of(messages, "Trimming failed with status"), 1) << messages;
    EXPECT_NEAR(400, area_mm2(other), 1e-6 * 400);
    EXPECT_EQ(Trim_single_sheet(trimmed(nullptr, lines), 0, 1, 0, "T3"), 44);
}

TEST_F(TrimmedSheets, TrimmedBSurfacesSharingABoundaryBothBuildTheirLoops)
{
    // Two trimmed B-surfaces share the dependent lines of one boundary; a third loop line is a
    // curve of its own. Neither loop conversion fails (no 42, no 37155), the shared lines are
    // deleted with their tag words cleared, and the line of its own keeps its object.
    std::vector<WFI_ENTITY *> shared = square_lines(square(0, 0, 10));
    WFI_ENTITY *own = line30(0, 0, 0, 10, 0, 0);
    const int own_tag = build(own);
    ASSERT_NE(0, own_tag);
    std::vector<WFI_ENTITY *> with_own = shared;
    with_own[0] = own;
    WFI_ENTITY *base = entity(WFI_TYPE_CAD_BSURFACE);
    log();
    for (const std::vector<WFI_ENTITY *> &loop : {shared, with_own}) {
        int out = 7;
        const int rc = Create_trim_bsrf(trimmed(base, loop), 1, "B", base, &out);
        EXPECT_NE(0, rc); // the B-surface record carries no surface data
        EXPECT_NE(42, rc);
        EXPECT_EQ(out, 0);
        for (size_t i = 1; i < shared.size(); i++) EXPECT_EQ(tag_word(shared[i]), 0);
    }
    const std::string messages = log();
    EXPECT_EQ(std::string::npos, messages.find("Loops of trimmed B-surface")) << messages;
    EXPECT_EQ(count_of(messages, "Trimmed B-surface not created"), 2) << messages;
    EXPECT_EQ(own_tag, tag_word(own));
    QF_CURVE_line_t l;
    EXPECT_EQ(QF_CURVE_ask_line_data(own_tag, &l), 0);
    // A loop curve that gives no object: the loops cannot be built, 37155, and the failure is
    // returned so that the caller falls back to the untrimmed surface.
    int out = 0;
    const int rc = Create_trim_bsrf(trimmed(base, {entity(WFI_TYPE_CAD_LINE)}), 1, "C", base, &out);
    EXPECT_EQ(rc, 42);
    EXPECT_EQ(count_of(log(), "Loops of trimmed B-surface C cannot be built"), 1);
}

TEST_F(TrimmedSheets, BSurfaceTrimmedByALoopOnItHasTheLoopsArea)
{
    // A flat bilinear B-surface over [0, 20] x [0, 10] (poles u fastest), trimmed by a square of
    // side 5 on it: area 25, its normal +z (u along x, v along y).
    const double knots[4] = {0, 0, 1, 1};
    const double poles[16] = {0, 0, 0, 1, 20, 0, 0, 1, 0, 10, 0, 1, 20, 10, 0, 1};
    const std::vector<P> c = square(2, 2, 5);
    std::vector<int> curves, senses;
    for (size_t i = 0; i < c.size(); i++) {
        const P &a = c[i], &b = c[(i + 1) % c.size()];
        QF_CURVE_line_t l{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
        tag_t t = 0;
        ASSERT_EQ(QF_CURVE_create_line(&l, &t), 0);
        curves.push_back(t);
        senses.push_back(1);
    }
    const int count = 4;
    tag_t sheet = 0;
    int f1 = 5, f2 = 5;
    ASSERT_EQ(QF_MODL_cre_2dtrim_bsurf(2, 2, 2, 2, knots, knots, poles, 1, &count, senses.data(),
                                       curves.data(), 0.01, &sheet, &f1, &f2),
              0);
    EXPECT_NEAR(25, area_mm2(sheet), 1e-6 * 25);
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);
    QF_list_p_t faces = nullptr;
    tag_t face = 0;
    ASSERT_EQ(QF_MODL_ask_body_faces(sheet, &faces), 0);
    ASSERT_EQ(QF_MODL_ask_list_item(faces, 0, &face), 0);
    QF_MODL_delete_list(&faces);
    double box[4];
    ASSERT_EQ(QF_MODL_ask_face_uv_minmax(face, box), 0);
    const double uv[2] = {0.5 * (box[0] + box[1]), 0.5 * (box[2] + box[3])};
    QF_MODL_face_eval_t eval;
    ASSERT_EQ(QF_MODL_evaluate_face(face, 10, uv, &eval), 0);
    EXPECT_NEAR(1, eval.normal[2], 1e-12);
    EXPECT_NEAR(4.5, eval.point[0], 1e-9);
}

TEST_F(TrimmedSheets, SmoothedBSurfaceWithAC0KnotStillBuildsItsTrimmedSheet)
{
    // A flat B-surface of order 2 over [0, 20] x [0, 10] with an interior C0 knot in u (three u
    // poles in a straight row). Smoothing removes that knot, leaving a 2 x 2 net; the sheet must
    // still be made from the smaller net, trimmed by a square of side 5: area 25.
    WFI_ENTITY *base = entity(WFI_TYPE_CAD_BSURFACE);
    for (double k : {0.0, 0.0, 0.5, 1.0, 1.0}) *add<14>(base) = k;
    for (double k : {0.0, 0.0, 1.0, 1.0}) *add<15>(base) = k;
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 3; i++) *add<19>(base) = WFI_POLE{10.0 * i, 10.0 * j, 0, 1};
    *add<20>(base) = WFI_BSURF_HEADER{2, 2, 3, 2};
    int out = 0;
    log();
    const int rc =
        Create_trim_bsrf(trimmed(base, square_lines(square(2, 2, 5))), 1, "S", base, &out);
    const std::string messages = log();
    EXPECT_EQ(rc, 0) << messages;
    ASSERT_NE(out, 0) << messages;
    EXPECT_NEAR(area_mm2(out), 25, 1e-6 * 25);
}
