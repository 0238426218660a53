// Analytic solid records built through the dispatcher: volumes against the hand-worked ones,
// sizes that keep every digit, and records missing their elements.
#include <gtest/gtest.h>

#include <math.h>

#include "cadapi/qf.h"
#include "curves_support.h"
#include "solid_support.h"
#include "wfi_types.h"

using namespace curvetest;

namespace {

// Builds analytic solid and datum records by hand, passes them to build and checks what comes
// back. The solid helper fills a record from lists of points, sizes and angles, so a test drops an
// element by shortening a list. Good records are measured through their CAD body, while incomplete
// or degenerate ones must give tag 0. For the solids, the failed tag word and the log message are
// checked too.
class SolidPrimitives : public solidtest::SolidTest {};

// Elements are added in list order, and the order carries meaning: the first point and first size
// belong together in a cone. An empty list adds no element of that kind, which differs from adding
// a zero.
WFI_ENTITY *solid(int type, std::vector<WFI_XYZ> points, std::vector<double> sizes,
                  std::vector<double> angles = {})
{
    WFI_ENTITY *e = entity(type);
    for (const WFI_XYZ &p : points) *add<1>(e) = p;
    for (double s : sizes) *add<3>(e) = s;
    for (double a : angles) *add<4>(e) = a;
    return e;
}

TEST_F(SolidPrimitives, VolumesAgreeWithHandWorkedOnes)
{
    // With height 1 the volume is pi * r * r, about 4.79e-6. Rounding r to 0.001235 would change
    // that by about 0.07 percent, far outside the relative tolerance of 1e-9.
    const double pi = M_PI, r = 0.00123456;
    // Cone sizes are diameters, cylinder and sphere sizes radii. Diameters 4 and 2 give radii 2
    // and 1, so the frustum is pi * 6 / 3 * (4 + 2 + 1) = 14 pi. The slanted cylinder's axis is
    // (3, 4, 0), length 5, so radius 1 gives 5 pi.
    struct Case {
        const char *what;
        WFI_ENTITY *record;
        double volume;
    } cases[] = {
        {"cylinder radius 2, height 10",
         solid(WFI_TYPE_SOLID_CYLINDER, {{0, 0, 0}, {0, 0, 10}}, {2}), 40 * pi},
        {"slanted cylinder", solid(WFI_TYPE_SOLID_CYLINDER, {{1, 1, 1}, {4, 5, 1}}, {1}), 5 * pi},
        {"small cylinder keeps its digits",
         solid(WFI_TYPE_SOLID_CYLINDER, {{0, 0, 0}, {0, 0, 1}}, {r}), pi * r * r},
        {"frustum diameters 4 and 2, height 6",
         solid(WFI_TYPE_SOLID_CONE, {{0, 0, 0}, {0, 6, 0}}, {4, 2}, {0.1, 0.1}),
         pi * 6 / 3 * (4 + 2 + 1)},
        {"cone to a point", solid(WFI_TYPE_SOLID_CONE, {{0, 0, 0}, {0, 0, 3}}, {0, 2}, {0.3, 0.3}),
         pi * 3 / 3},
        {"sphere radius 3", solid(WFI_TYPE_SOLID_SPHERE, {{5, 0, 0}}, {3}), 4 * pi * 27 / 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int tag = build(c.record);
        // A fatal check here ends the whole test, so the remaining cases are not run.
        ASSERT_NE(0, tag);
        int type = 0;
        ASSERT_EQ(QF_MODL_ask_body_type(tag, &type), 0);
        EXPECT_EQ(type, QF_MODL_SOLID_BODY);
        // The tolerance scales with the expected volume, so the tiny cylinder is held as strictly
        // as the large ones.
        EXPECT_NEAR(c.volume, solidtest::volume_mm3(tag), 1e-9 * c.volume);
    }
}

TEST_F(SolidPrimitives, RecordsMissingElementsMakeNothing)
{
    struct Case {
        const char *what;
        WFI_ENTITY *record;
    } cases[] = {
        {"cylinder without radius", solid(WFI_TYPE_SOLID_CYLINDER, {{0, 0, 0}, {0, 0, 10}}, {})},
        {"cylinder with one point", solid(WFI_TYPE_SOLID_CYLINDER, {{0, 0, 0}}, {2})},
        {"cone without its angles", solid(WFI_TYPE_SOLID_CONE, {{0, 0, 0}, {0, 0, 3}}, {1, 2})},
        {"cone with one diameter",
         solid(WFI_TYPE_SOLID_CONE, {{0, 0, 0}, {0, 0, 3}}, {1}, {0.1, 0.1})},
        {"sphere without centre", solid(WFI_TYPE_SOLID_SPHERE, {}, {3})},
        {"cylinder of zero height", solid(WFI_TYPE_SOLID_CYLINDER, {{0, 0, 0}, {0, 0, 0}}, {2})},
        {"sphere of zero radius", solid(WFI_TYPE_SOLID_SPHERE, {{0, 0, 0}}, {0})},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new id for each case ties the message checked below to this record and not to an
        // earlier one.
        solidtest::set_source_id(c.record, ++id);
        log();
        EXPECT_EQ(build(c.record), 0);
        EXPECT_EQ(tag_word(c.record), WFI_TAG_FAILED);
        EXPECT_NE(std::string::npos,
                  log().find("STEP #" + std::to_string(id) + ": no object was created"));
    }
}

TEST_F(SolidPrimitives, DatumRecordsGiveAxesAndPlanes)
{
    double o[3], d[3];
    // A free kernel plane: a plane through its origin with its normal.
    int tag = build(solidtest::plane_record({1, 2, 3}, {0, 0, 1}));
    ASSERT_NE(0, tag);
    EXPECT_EQ(QF_plane_type, object_type(tag));
    ASSERT_EQ(QF_MODL_ask_datum(tag, o, d, nullptr), 0);
    // Compared exactly: the origin must come back without any rounding.
    EXPECT_EQ((std::vector<double>{1, 2, 3}), std::vector<double>(o, o + 3));
    EXPECT_NEAR(1, d[2], 1e-12);
    // A plane record: origin and matrix rows X, Y (here the YZ plane, normal +X).
    WFI_ENTITY *p = entity(460);
    *add<1>(p) = WFI_XYZ{5, 0, 0};
    *add<16>(p) = WFI_MATRIX{{0, 1, 0, 0, 0, 1, 1, 0, 0}};
    // Row X cross row Y is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), the normal expected in d.
    tag = build(p);
    ASSERT_NE(0, tag);
    ASSERT_EQ(QF_MODL_ask_datum(tag, o, d, nullptr), 0);
    EXPECT_NEAR(5, o[0], 1e-12);
    EXPECT_NEAR(1, d[0], 1e-12);
    // A datum axis through two points; with one point nothing is made and nothing reported.
    WFI_ENTITY *a = solid(196, {{0, 0, 0}, {0, 3, 0}}, {});
    tag = build(a);
    ASSERT_NE(0, tag);
    EXPECT_EQ(QF_datum_axis_type, object_type(tag));
    ASSERT_EQ(QF_MODL_ask_datum(tag, o, d, nullptr), 0);
    // The axis direction is not normalised: it is the full step from the first point to the
    // second, here 3 long.
    EXPECT_EQ(d[1], 3);
    EXPECT_EQ(build(solid(196, {{0, 0, 0}}, {})), 0);
    // A kernel plane without a y direction takes it from its normal; one without either makes
    // nothing, nor does a plane record without its matrix.
    WFI_ENTITY *bare = entity(460);
    *add<1>(bare) = WFI_XYZ{0, 0, 0};
    EXPECT_EQ(build(bare), 0);
    WFI_ENTITY *flat = solidtest::plane_record({0, 0, 0}, {0, 0, 1});
    WFI_PLANE *pl = nullptr;
    ASSERT_EQ(wfi_element<WFI_TYPE_KV_PLANE>(flat, 1, &pl), 0);
    // pl points into the record, so this changes what build reads. With y equal to x their cross
    // product is zero, and the z normal expected below cannot come from those two.
    pl->y_direction = pl->x_direction;
    tag = build(flat);
    ASSERT_NE(0, tag);
    ASSERT_EQ(QF_MODL_ask_datum(tag, o, d, nullptr), 0);
    EXPECT_NEAR(1, d[2], 1e-12);
    // With a zero normal there is nothing to fix the plane's orientation, so no object may result.
    WFI_ENTITY *none = solidtest::plane_record({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(build(none), 0);
}

} // namespace
