// CAD-side surface records built through the dispatcher: a B-surface of known area, the records
// it refuses (a face's surface, counts that do not fill the header, no header), a long name cut
// to 31 characters, a face offset to the side its reference direction asks for, and a foreign
// surface: the interface's answer, a mirror for a left-handed placement, and a pure
// translation that moves the body.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "cadapi/qf.h"
#include "bld_creators.h"
#include "curves_support.h"
#include "kvkernel/vkx.h"
#include "solid_support.h"
#include "surface_records.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

class SurfaceRecords : public solidtest::SolidTest {};

struct Props {
    double area = -1, centroid[3] = {0, 0, 0};
};

// Area (mm^2) and centroid (mm) of a CAD sheet.
Props props(int cad_body)
{
    Props p;
    int32_t kv = QF_KV_ask_kv_tag_of_object(cad_body);
    double v = 0;
    if (!kv || VKX_body_mass_props(kv, &v, &p.area, p.centroid) != 0) return Props{};
    p.area *= 1e6;
    for (double &c : p.centroid) c *= 1e3;
    return p;
}

// A bilinear B-surface record over the rectangle [0, a] x [0, b] at height z (u along x).
WFI_ENTITY *flat_bsurface(double a, double b, double z, const char *name = nullptr)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_BSURFACE);
    *add<20>(e) = WFI_BSURF_HEADER{2, 2, 2, 2};
    for (double k : {0.0, 0.0, 1.0, 1.0}) *add<14>(e) = k;
    for (double k : {0.0, 0.0, 1.0, 1.0}) *add<15>(e) = k;
    for (double y : {0.0, b})
        for (double x : {0.0, a}) *add<19>(e) = WFI_POLE{x, y, z, 1};
    *add<25>(e) = WFI_GRID_COUNTS{};
    if (name) *add<30>(e) = WFI_TEXT_REF{const_cast<char *>(name)};
    return e;
}

} // namespace

TEST_F(SurfaceRecords, BSurfacesHaveTheirAreaOrAreRefused)
{
    const int sheet = build(flat_bsurface(10, 20, 0));
    ASSERT_NE(0, sheet);
    EXPECT_NEAR(200, props(sheet).area, 1e-6 * 200);
    // The surface of a face is built with its face: nothing here, status 0.
    WFI_ENTITY *of_face = flat_bsurface(10, 20, 0);
    add<123>(of_face)->entity = entity(WFI_TYPE_CAD_BSURFACE);
    int tag = 7;
    EXPECT_EQ(zqo0430(of_face, &tag), 0);
    EXPECT_EQ(tag, 0);
    // A knot more than the header allows is refused with 37126, the long name cut to 31.
    const char *long_name = "A_SURFACE_NAME_OF_FORTY_CHARACTERS_XXXXX";
    WFI_ENTITY *extra = flat_bsurface(10, 20, 0, long_name);
    *add<14>(extra) = 1.0;
    log();
    EXPECT_EQ(zqo0430(extra, &tag), 1);
    EXPECT_EQ(tag, 0);
    const std::string messages = log();
    EXPECT_EQ(count_of(messages, std::string(long_name, 31) + " not created"), 1) << messages;
    EXPECT_EQ(count_of(messages, long_name), 0) << messages;
    // No header: nothing is made.
    WFI_ENTITY *bare = entity(WFI_TYPE_CAD_BSURFACE);
    EXPECT_EQ(zqo0430(bare, &tag), 1);
    EXPECT_EQ(tag, 0);
}

TEST_F(SurfaceRecords, FaceOffsetsGoToTheSideTheReferenceAsks)
{
    struct Case {
        const char *what;
        bool reference;
        double direction_z, z;
    } cases[] = {
        {"no reference point", false, 0, 5},
        {"reference along the normal", true, 1, 5},
        {"reference against the normal", true, -1, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WFI_ENTITY *base = flat_bsurface(10, 20, 0);
        make_dependent(base);
        WFI_ENTITY *e = entity(WFI_TYPE_FACE_OFFSET_SURFACE);
        add<123>(e)->entity = base;
        *add<51>(e) = 5.0;
        *add<2>(e) = WFI_RANGE{0, 0};
        if (c.reference) {
            *add<1>(e) = WFI_XYZ{0, 0, c.direction_z};
            *add<1>(e) = WFI_XYZ{0.5, 0.5, 0};
        }
        const int tag = build(e);
        ASSERT_NE(0, tag);
        const Props p = props(tag);
        EXPECT_NEAR(200, p.area, 1e-6 * 200);
        EXPECT_NEAR(c.z, p.centroid[2], 1e-9);
        EXPECT_NEAR(5, p.centroid[0], 1e-9);
    }
    // Without its distance the record makes nothing.
    WFI_ENTITY *bare = entity(WFI_TYPE_FACE_OFFSET_SURFACE);
    add<123>(bare)->entity = flat_bsurface(10, 20, 0);
    EXPECT_EQ(build(bare), 0);
}

TEST_F(SurfaceRecords, ForeignSurfacesArePlacedByTheirTransform)
{
    // This interface has no geometry-interface module: the creation is reported, nothing made.
    WFI_ENTITY *e = entity(WFI_TYPE_FOREIGN_SURFACE);
    *add<30>(e) = WFI_TEXT_REF{const_cast<char *>("file")};
    *add<30>(e) = WFI_TEXT_REF{const_cast<char *>("surface")};
    *add<38>(e) = 1;
    log();
    EXPECT_EQ(build(e), 0);
    EXPECT_EQ(count_of(log(), "SHEET: OMRA surface create failed"), 1);
    WFI_ENTITY *no_code = entity(WFI_TYPE_FOREIGN_SURFACE);
    *add<30>(no_code) = WFI_TEXT_REF{const_cast<char *>("file")};
    *add<30>(no_code) = WFI_TEXT_REF{const_cast<char *>("surface")};
    int tag = 0;
    EXPECT_EQ(zqo0660(no_code, &tag), 1);

    // The placement of a body the module would make: a sheet of 10 x 20 at height 2.
    struct Case {
        const char *what;
        double t[12];
        bool mirrored;
        double centroid[3];
    } cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, false, {5, 10, 2}},
        {"pure translation", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 7}, false, {6, 12, 9}},
        {"quarter turn", {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0}, false, {-10, 5, 2}},
        {"left-handed", {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 3}, true, {5, 10, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int sheet = build(flat_bsurface(10, 20, 2));
        ASSERT_NE(0, sheet);
        int body = sheet;
        ASSERT_EQ(place_foreign_surface(&body, c.t), 0);
        EXPECT_EQ(c.mirrored, body != sheet);
        // The mirrored body replaces the one made first, which is deleted.
        EXPECT_EQ(c.mirrored ? QF_OBJ_DELETED : QF_OBJ_ALIVE, QF_OBJ_ask_status(sheet));
        const Props p = props(body);
        EXPECT_NEAR(200, p.area, 1e-6 * 200);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(c.centroid[k], p.centroid[k], 1e-9);
    }
}
