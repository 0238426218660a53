// Swept-body records built through the dispatcher: extruded and revolved profiles and ruled
// bodies between two curves, their volumes and areas against hand-worked ones, and the limits,
// vectors and orientation codes that change what is made.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "cadapi/qf.h"
#include "curves_support.h"
#include "kvkernel/vkx.h"
#include "solid_support.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

class SweptBodies : public solidtest::SolidTest {};

double area_mm2(int cad_body)
{
    int32_t kv = QF_KV_ask_kv_tag_of_object(cad_body);
    double v = 0, a = 0, c[3];
    if (!kv || VKX_body_mass_props(kv, &v, &a, c) != 0) return -1;
    return a * 1e6;
}

// A full circle of radius r about the origin in the XY plane (CAD arc record), used by others.
WFI_ENTITY *circle(double r)
{
    WFI_ENTITY *arc = entity(WFI_TYPE_CAD_ARC);
    *add<1>(arc) = WFI_XYZ{0, 0, 0};
    *add<3>(arc) = r;
    *add<4>(arc) = 0.0;
    *add<4>(arc) = 2 * M_PI;
    add<102>(arc)->entity = matrix_record();
    make_dependent(arc);
    return arc;
}

WFI_ENTITY *line(double x0, double y0, double z0, double x1, double y1, double z1)
{
    WFI_ENTITY *l = line30(x0, y0, z0, x1, y1, z1);
    make_dependent(l);
    return l;
}

void limit66(WFI_ENTITY *e, double v) { memcpy(add<66>(e)->bytes, &v, sizeof v); }

WFI_ENTITY *extruded(WFI_ENTITY *profile, WFI_XYZ point, WFI_XYZ vector, double start, double end)
{
    WFI_ENTITY *e = entity(200);
    *add<1>(e) = point;
    *add<1>(e) = vector;
    limit66(e, start);
    limit66(e, end);
    add<111>(e)->entity = profile;
    return e;
}

WFI_ENTITY *revolved(WFI_ENTITY *profile, double start, double end)
{
    WFI_ENTITY *e = entity(190);
    *add<1>(e) = WFI_XYZ{0, 0, 1};
    *add<1>(e) = WFI_XYZ{0, 0, 0};
    *add<4>(e) = start;
    *add<4>(e) = end;
    add<111>(e)->entity = profile;
    return e;
}

WFI_ENTITY *ruled(WFI_ENTITY *a, WFI_ENTITY *b, int code = -1, int align = -1)
{
    WFI_ENTITY *e = entity(210);
    add<112>(e)->entity = a;
    add<112>(e)->entity = b;
    if (code >= 0) *add<38>(e) = (int16_t)code;
    if (align >= 0) *add<38>(e) = (int16_t)align;
    return e;
}

TEST_F(SweptBodies, VolumesAndAreasAgreeWithHandWorkedOnes)
{
    const double pi = M_PI;
    struct Case {
        const char *what;
        WFI_ENTITY *record;
        bool solid;
        double amount; // volume of a solid, area of a sheet
    } cases[] = {
        {"circle r 2 extruded by 10", extruded(circle(2), {0, 0, 0}, {0, 0, 1}, 0, 10), true,
         40 * pi},
        {"circle extruded from 3 to 8 along a long vector",
         extruded(circle(2), {0, 0, 0}, {0, 0, 5}, 3, 8), true, 20 * pi},
        {"line extruded to a strip", extruded(line(0, 0, 0, 4, 0, 0), {0, 0, 0}, {0, 1, 0}, 0, 3),
         false, 12},
        {"line at radius 2 revolved a whole turn", revolved(line(2, 0, 0, 2, 0, 10), 0, 2 * pi),
         false, 40 * pi},
        {"line at radius 2 revolved a quarter", revolved(line(2, 0, 0, 2, 0, 10), pi / 2, pi),
         false, 10 * pi},
        {"ruled between two parallel lines",
         ruled(line(0, 0, 0, 10, 0, 0), line(0, 5, 0, 10, 5, 0)), false, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int tag = build(c.record);
        ASSERT_NE(0, tag);
        int type = 0;
        ASSERT_EQ(QF_MODL_ask_body_type(tag, &type), 0);
        EXPECT_EQ(c.solid ? QF_MODL_SOLID_BODY : QF_MODL_SHEET_BODY, type);
        const double got = c.solid ? solidtest::volume_mm3(tag) : area_mm2(tag);
        EXPECT_NEAR(c.amount, got, 1e-6 * c.amount);
    }
}

TEST_F(SweptBodies, LimitsVectorsAndCodesChangeWhatIsMade)
{
    // Limits 5e-6 mm apart are below the kernel's length 1e-8 m: nothing is made.
    EXPECT_EQ(build(extruded(circle(2), {0, 0, 0}, {0, 0, 1}, 0, 5e-6)), 0);
    // A zero vector: from the profile's start (2, 0, 0) to the point, the end limit its length.
    int tag = build(extruded(line(0, 0, 0, 2, 0, 0), {0, 0, 7}, {0, 0, 0}, 0, 1));
    ASSERT_NE(0, tag);
    const double slant = sqrt(4.0 + 49.0);
    // The strip is swept along (-2, 0, 7) / slant by slant: a parallelogram of base 2, height 7 x 2 / slant.
    EXPECT_NEAR(2 * 7 * 2 / slant * slant / 2, area_mm2(tag), 1e-6 * 14);
    // Ruled codes: 2 reverses the second section, so two parallel lines cross into a twisted
    // sheet of a larger area; codes 1 and 4 (both reversed) give the flat rectangle.
    double flat = 0, twisted = 0, both = 0;
    tag = build(ruled(line(0, 0, 0, 10, 0, 0), line(0, 5, 0, 10, 5, 0), 1, 1));
    ASSERT_NE(0, tag);
    flat = area_mm2(tag);
    tag = build(ruled(line(0, 0, 0, 10, 0, 0), line(0, 5, 0, 10, 5, 0), 2, 1));
    ASSERT_NE(0, tag);
    twisted = area_mm2(tag);
    tag = build(ruled(line(0, 0, 0, 10, 0, 0), line(0, 5, 0, 10, 5, 0), 4, 1));
    ASSERT_NE(0, tag);
    both = area_mm2(tag);
    EXPECT_NEAR(50, flat, 1e-6 * 50);
    EXPECT_NEAR(50, both, 1e-6 * 50);
    EXPECT_GT(twisted, flat * 0.5);
    EXPECT_NE(flat, twisted);
    // Records missing their profile or a section make nothing.
    WFI_ENTITY *bare = entity(200);
    limit66(bare, 0);
    limit66(bare, 1);
    EXPECT_EQ(build(bare), 0);
    WFI_ENTITY *one = entity(210);
    add<112>(one)->entity = line(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(build(one), 0);
}

TEST_F(SweptBodies, ProfilesOfTheirOwnKeepTheirCurves)
{
    // A profile record only the body uses goes with it; a curve of the part stays, and a body
    // built on it later finds it.
    WFI_ENTITY *own = line30(0, 0, 0, 4, 0, 0);
    const int curve = build(own);
    ASSERT_NE(0, curve);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        const int tag = build(extruded(own, {0, 0, 0}, {0, 1, 0}, 0, 3));
        ASSERT_NE(0, tag);
        EXPECT_NEAR(12, area_mm2(tag), 1e-6 * 12);
        EXPECT_EQ(QF_OBJ_ask_status(curve), QF_OBJ_ALIVE);
        EXPECT_EQ(curve, tag_word(own));
    }
    WFI_ENTITY *dependent = line(0, 0, 0, 4, 0, 0);
    ASSERT_NE(0, build(extruded(dependent, {0, 0, 0}, {0, 1, 0}, 0, 3)));
    EXPECT_EQ(tag_word(dependent), 0);
}

} // namespace
