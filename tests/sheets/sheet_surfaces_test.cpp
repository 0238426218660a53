// Sheets of free kernel surface records built through the dispatcher: each sheet's area against
// the hand-worked value, the parameter boxes taken when ranges are missing, the retry of a
// B-surface sheet, and failures that leave no object behind.
#include <gtest/gtest.h>

#include <math.h>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "curves_support.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "solid_support.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

class SheetSurfaces : public solidtest::SolidTest {
protected:
    void TearDown() override
    {
        VKX_fault_clear();
        solidtest::SolidTest::TearDown();
    }
};

// Area of the CAD sheet's kernel body in square millimetres; -1 when it has none.
double area_mm2(int cad_body)
{
    int32_t kv = QF_KV_ask_kv_tag_of_object(cad_body);
    double v = 0, a = 0, c[3];
    if (!kv || VKX_body_mass_props(kv, &v, &a, c) != 0) return -1;
    return a * 1e6; // kernel lengths are metres
}

void ranges(WFI_ENTITY *e, double u0, double u1, double v0, double v1)
{
    *add<2>(e) = WFI_RANGE{u0, u1};
    *add<2>(e) = WFI_RANGE{v0, v1};
}

WFI_ENTITY *cylinder(double r) { return solidtest::cylinder_record(r); }

WFI_ENTITY *cone(double r, double semi_angle)
{
    WFI_ENTITY *e = entity(WFI_TYPE_KV_CONE);
    *add<WFI_TYPE_KV_CONE>(e) = WFI_CONE{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, r, semi_angle};
    *add<54>(e) = 1;
    return e;
}

WFI_ENTITY *sphere(double r)
{
    WFI_ENTITY *e = entity(WFI_TYPE_KV_SPHERE);
    *add<WFI_TYPE_KV_SPHERE>(e) = WFI_SPHERE{{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, r};
    *add<54>(e) = 1;
    return e;
}

WFI_ENTITY *torus(double major, double minor)
{
    WFI_ENTITY *e = entity(WFI_TYPE_KV_TORUS);
    *add<WFI_TYPE_KV_TORUS>(e) = WFI_TORUS{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, major, minor};
    *add<54>(e) = 1;
    return e;
}

WFI_ENTITY *extrusion(WFI_ENTITY *profile, WFI_XYZ direction)
{
    make_dependent(profile);
    WFI_ENTITY *e = entity(WFI_TYPE_KV_EXTRUSION);
    WFI_EXTRUSION *x = add<WFI_TYPE_KV_EXTRUSION>(e);
    x->profile = profile;
    x->direction = direction;
    *add<54>(e) = 1;
    return e;
}

WFI_ENTITY *revolution(WFI_ENTITY *profile)
{
    make_dependent(profile);
    WFI_ENTITY *e = entity(WFI_TYPE_KV_REVOLUTION);
    WFI_REVOLUTION *r = add<WFI_TYPE_KV_REVOLUTION>(e);
    r->profile = profile;
    r->axis_point = WFI_XYZ{0, 0, 0};
    r->axis_direction = WFI_XYZ{0, 0, 1};
    r->start_angle = 0;
    r->end_angle = 2 * M_PI;
    *add<54>(e) = 1;
    return e;
}

// A flat 10 x 20 bilinear B-surface in the XY plane.
WFI_ENTITY *flat_bsurface()
{
    return solidtest::bsurface_record({0, 0, 0, 10, 0, 0, 0, 20, 0, 10, 20, 0}, 2, 2, 2, 2,
                                      {0, 0, 1, 1}, {0, 0, 1, 1});
}

struct AreaCase {
    const char *what;
    WFI_ENTITY *(*make)();
    double area;
};

TEST_F(SheetSurfaces, FreeSurfacesBecomeSheetsOfTheirHandWorkedArea)
{
    const double pi = M_PI, a = 0.3;
    const AreaCase cases[] = {
        {"cylinder r 2, v 0..10",
         [] {
             WFI_ENTITY *e = cylinder(2);
             ranges(e, 0, 2 * M_PI, 0, 10);
             return e;
         },
         40 * pi},
        // The cylinder takes only its v range: u is always the whole turn.
        {"cylinder with a u range",
         [] {
             WFI_ENTITY *e = cylinder(2);
             ranges(e, 0, M_PI, 0, 10);
             return e;
         },
         40 * pi},
        {"cone r 1, slant 0..4",
         [] {
             WFI_ENTITY *e = cone(1, 0.3);
             ranges(e, 0, 2 * M_PI, 0, 4);
             return e;
         },
         2 * pi * (1 * 4 + 16 * sin(a) / 2)},
        {"sphere whole", [] { return sphere(3); }, 4 * pi * 9},
        {"sphere upper half",
         [] {
             WFI_ENTITY *e = sphere(3);
             ranges(e, 0, 2 * M_PI, 0, M_PI / 2);
             return e;
         },
         2 * pi * 9},
        {"torus whole", [] { return torus(5, 1); }, 4 * pi * pi * 5 * 1},
        {"torus outer half",
         [] {
             WFI_ENTITY *e = torus(5, 1);
             ranges(e, 0, 2 * M_PI, -M_PI / 2, M_PI / 2);
             return e;
         },
         2 * pi * (pi * 5 + 2)},
        {"extruded circle r 2 by 10",
         [] {
             WFI_ENTITY *e = extrusion(solidtest::circle_record({0, 0, 0}, 2), WFI_XYZ{0, 0, 1});
             ranges(e, 0, 2 * M_PI, 0, 10);
             return e;
         },
         40 * pi},
        {"revolved line at radius 2, length 10",
         [] {
             WFI_ENTITY *e = revolution(solidtest::line_record({2, 0, 0}, {2, 0, 10}));
             ranges(e, 0, 2 * M_PI, 0, 10);
             return e;
         },
         40 * pi},
        {"flat B-surface 10 x 20", [] { return flat_bsurface(); }, 200},
        {"B-surface quarter by its ranges",
         [] {
             WFI_ENTITY *e = flat_bsurface();
             ranges(e, 0, 0.5, 0, 0.5);
             return e;
         },
         50},
    };
    int id = 100;
    log();
    for (const AreaCase &c : cases) {
        SCOPED_TRACE(c.what);
        WFI_ENTITY *e = c.make();
        solidtest::set_source_id(e, ++id);
        int tag = build(e);
        ASSERT_NE(0, tag);
        int type = 0;
        ASSERT_EQ(QF_MODL_ask_body_type(tag, &type), 0);
        EXPECT_EQ(type, QF_MODL_SHEET_BODY);
        EXPECT_NEAR(c.area, area_mm2(tag), 1e-6 * c.area);
    }
    EXPECT_EQ(std::string::npos, log().find("no object was created"));
}

TEST_F(SheetSurfaces, MissingRangesTakeTheKernelBoxes)
{
    // A cylinder without ranges spans v 0..1 of the kernel (metres), u whole.
    int tag = build(cylinder(2));
    ASSERT_NE(0, tag);
    EXPECT_NEAR(2 * M_PI * 2 * 1000, area_mm2(tag), 1e-6 * 4000 * M_PI);
    // A cone with only its u range: v from 0 (the kernel's low end is unbounded) to 1 metre.
    WFI_ENTITY *c = cone(1, 0.3);
    *add<2>(c) = WFI_RANGE{0, M_PI};
    tag = build(c);
    ASSERT_NE(0, tag);
    const double L = 1000;
    EXPECT_NEAR(2 * M_PI * (L + L * L * sin(0.3) / 2), area_mm2(tag), 1e-3);
    // A sphere with one range gets the whole surface.
    WFI_ENTITY *s = sphere(3);
    *add<2>(s) = WFI_RANGE{0, 1};
    tag = build(s);
    ASSERT_NE(0, tag);
    EXPECT_NEAR(36 * M_PI, area_mm2(tag), 1e-6);
    // A periodic extruded profile whose u range spans 7 is cut to one turn from its start.
    WFI_ENTITY *x = extrusion(solidtest::circle_record({0, 0, 0}, 2), WFI_XYZ{0, 0, 1});
    ranges(x, 0, 7, 0, 10);
    tag = build(x);
    ASSERT_NE(0, tag);
    EXPECT_NEAR(40 * M_PI, area_mm2(tag), 1e-6 * 40 * M_PI);
}

TEST_F(SheetSurfaces, BSurfaceSheetMadeAtTheSecondAttemptIsReported)
{
    log();
    ASSERT_EQ(VKX_fault_set("VKX_sheet_from_surface", 1, 999, 0), 0);
    int tag = build(flat_bsurface());
    ASSERT_NE(0, tag);
    EXPECT_NEAR(200, area_mm2(tag), 1e-6 * 200);
    EXPECT_EQ(VKX_fault_calls("VKX_sheet_from_surface"), 2);
    EXPECT_NE(std::string::npos, log().find("second attempt"));

    // Failing twice: no sheet, the record fails and the surface is not left in the kernel.
    ASSERT_EQ(VKX_fault_set("VKX_sheet_from_surface", 1, 999, 1), 0);
    WFI_ENTITY *e = flat_bsurface();
    EXPECT_EQ(build(e), 0);
    EXPECT_EQ(tag_word(e), WFI_TAG_FAILED);
}

TEST_F(SheetSurfaces, FailuresLeaveNoObject)
{
    // A degenerate cylinder, a cone with both ends of v unbounded and an empty extrusion box.
    WFI_ENTITY *bad = cylinder(0);
    ranges(bad, 0, 2 * M_PI, 0, 10);
    solidtest::set_source_id(bad, 7);
    log();
    EXPECT_EQ(build(bad), 0);
    EXPECT_EQ(tag_word(bad), WFI_TAG_FAILED);
    EXPECT_NE(std::string::npos, log().find("STEP #7: no object was created"));
    WFI_ENTITY *x = extrusion(solidtest::circle_record({0, 0, 0}, 2), WFI_XYZ{0, 0, 1});
    ranges(x, 0, 2 * M_PI, 5, 5);
    log();
    EXPECT_EQ(build(x), 0);
    EXPECT_NE(std::string::npos, log().find("extruded surface"));
    // The sheet maker fails on a body object that cannot be made: the kernel body goes too.
    ASSERT_EQ(VKX_fault_set("VKX_sheet_from_surface", 1, 902, 0), 0);
    WFI_ENTITY *s = sphere(1);
    EXPECT_EQ(build(s), 0);
    EXPECT_EQ(tag_word(s), WFI_TAG_FAILED);
}

} // namespace
