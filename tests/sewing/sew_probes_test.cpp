// The probes that pick the sheet to blame for a sewing problem: by the normals at problem edges
// and the areas of their sheets, by the smallest area, and by volume against surface area.
#include <gtest/gtest.h>

#include <string.h>

#include "kernel_fixtures.hpp"
#include "sew.h"

namespace {

class SewProbes : public testing::Test {
protected:
    void SetUp() override { VKX_session_reset(); }
    void TearDown() override { VKX_session_reset(); }
};

// A square sheet of side s in the plane z = h, its corner at the origin, normal +z.
int32_t square(double s, double h, int32_t *face)
{
    return kvt::quad_sheet({{{0, 0, h}, {s, 0, h}, {s, s, h}, {0, s, h}}}, {0, 0, 1}, face);
}

sew_problem_edge record(int32_t sheet, int32_t face, double h, double direction)
{
    sew_problem_edge r;
    memset(&r, 0, sizeof r);
    r.code = SEW_REASON_GAP;
    r.sheet = sheet;
    r.face = face;
    r.count = 1;
    r.point[0] = 0.5;
    r.point[2] = h;
    r.tangent[0] = direction;
    return r;
}

} // namespace

TEST_F(SewProbes, ARunOfOneRecordBlamesItsSheetWithoutGeometry)
{
    sew_problem_edge r = record(4242, 0, 0, 1); // no such body: nothing may be asked of it
    EXPECT_EQ(probe_problem_edges(nullptr, &r, 1), 4242);
    EXPECT_EQ(probe_problem_faces(nullptr, &r, 1), 4242);
    EXPECT_EQ(probe_problem_edges(nullptr, &r, 0), 0);
    EXPECT_EQ(probe_problem_faces(nullptr, &r, 0), 0);
    const int32_t one = 4242;
    EXPECT_EQ(eval_problem_mass(1, &one), 4242);
    EXPECT_EQ(eval_problem_mass(0, &one), 0);
}

TEST_F(SewProbes, FaceProbeBlamesTheSmallerOfTwoParallelSheets)
{
    struct Case {
        const char *what;
        double side_a, side_b, direction_b;
        int expected; // 0 none, 1 the first sheet, 2 the second
    } cases[] = {
        {"sides agree: the smaller area", 2, 1, 1, 2},
        {"sides agree, the first smaller", 1, 2, 1, 1},
        {"sides opposite: no pair, the first record", 2, 1, -1, 1},
        {"both areas above the cap: none", 400, 400, 1, 0},
    };
    for (const Case &c : cases) {
        int32_t fa = 0, fb = 0;
        const int32_t a = square(c.side_a, 0, &fa), b = square(c.side_b, 0.5, &fb);
        ASSERT_NE(0, a);
        ASSERT_NE(0, b);
        sew_problem_edge recs[2] = {record(a, fa, 0, 1), record(b, fb, 0.5, c.direction_b)};
        const int32_t blamed = probe_problem_faces(nullptr, recs, 2);
        EXPECT_EQ(blamed, c.expected == 0 ? 0 : c.expected == 1 ? a : b) << c.what;
        EXPECT_NEAR(recs[0].normal[2], 1.0, 1e-12) << c.what;
    }
}

TEST_F(SewProbes, MassProbeTakesTheSmallestAreaBelowTheCap)
{
    int32_t f = 0;
    const int32_t big = square(2, 0, &f), small = square(1, 1, &f), huge = square(1001, 2, &f);
    const int32_t three[3] = {big, small, huge};
    EXPECT_EQ(eval_problem_mass(3, three), small);
    const int32_t over[2] = {huge, square(1002, 3, &f)};
    EXPECT_EQ(eval_problem_mass(2, over), 0);
}

TEST_F(SewProbes, ASolidOfNextToNoVolumeIsTooSmall)
{
    struct Case {
        double a, b, c;
        int expected;
    } cases[] = {
        {1, 2, 3, 0},        // volume 6, area 22
        {100, 100, 1e-5, 1}, // volume 0.1, area 20000: 0.2 > 0.1
        {10, 10, 1e-3, 0},   // volume 0.1, area 200: 0.002 < 0.1
    };
    for (const Case &c : cases) {
        int32_t body = 0;
        ASSERT_EQ(VKX_make_block(c.a, c.b, c.c, &body), 0);
        EXPECT_EQ(solid_volume_too_small(body), c.expected) << c.a << " " << c.b << " " << c.c;
    }
    int32_t f = 0;
    EXPECT_EQ(solid_volume_too_small(square(1, 0, &f)), 0); // a sheet is never too small
}
