// The plain geometry readers: each CAD object read into its record of CAD type x 10, and the
// support routines (curve ranges, a surface's colour, text between marks).
#include <math.h>
#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "bodies_support.h"
#include "zqi_bodies.h"
#include "zqi_geometry.h"

using namespace bodiestest;

namespace {

using GeometryReaders = BodiesTest;

// Makes CAD objects through the QF and older calls, hands each tag to the zqi reader for its kind,
// and compares the elements of the resulting record with the values that went in.
// element<N>(record, i) picks the i-th element of kind N, counted from 1, and count_of tells how
// many there are. The arc, conic and coordinate system tests share identity_matrix for their
// orientation. The last two tests differ: one colours a bare record from a point's colour, the
// other needs no CAD object.
tag_t identity_matrix()
{
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t t = 0;
    EXPECT_EQ(QF_CSYS_create_matrix(m, &t), 0);
    return t;
}

} // namespace

TEST_F(GeometryReaders, PointAndLine)
{
    const double p[3] = {1, 2, 3};
    QF_CURVE_line_t l = {{0, 0, 0}, {4, 5, 6}};
    tag_t pt = 0, ln = 0;
    ASSERT_EQ(QF_CURVE_create_point(p, &pt), 0);
    ASSERT_EQ(QF_CURVE_create_line(&l, &ln), 0);
    WFI_ENTITY *a = nullptr, *b = nullptr;
    ASSERT_EQ(zqi0020(pt, WFI_PART_EXPORT, &a), 0);
    ASSERT_EQ(zqi0030(ln, WFI_PART_EXPORT, &b), 0);
    EXPECT_EQ(type_of(a), 20);
    EXPECT_DOUBLE_EQ(3, element<1>(a)->z);
    // The record hands back its source tag as a plain int, hence the cast before comparing.
    int source = 0;
    wfi250(a, &source);
    EXPECT_EQ(pt, (tag_t)source);
    EXPECT_EQ(type_of(b), 30);
    // The second element of kind 1 is the line's end point, {4, 5, 6}.
    EXPECT_DOUBLE_EQ(6, element<1>(b, 2)->z);
    // Starts at -1 so that a call that left it untouched would not pass for a real answer.
    int part = -1;
    wfi235(b, &part);
    EXPECT_EQ(part, WFI_PART_EXPORT);
}

// An arc from 5.5 to 0.5 radians runs to 0.5 + 2 pi; its record keeps both angles, the centre
// and the radius.
TEST_F(GeometryReaders, ArcRangeRunsOnPastTwoPi)
{
    QF_CURVE_arc_t a = {identity_matrix(), 5.5, 0.5, {1, 1, 0}, 3};
    tag_t arc = 0;
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    double s = 0, e = 0;
    int32_t object = arc;
    EXPECT_EQ(get_entity_bounds(&object, &s, &e), 1);
    EXPECT_DOUBLE_EQ(5.5, s);
    EXPECT_DOUBLE_EQ(0.5 + 6.283185307179586, e);
    // A zero tag returns 0 and resets the range to 0 to 1, overwriting the arc's values still in s
    // and e.
    int32_t none = 0;
    EXPECT_EQ(get_entity_bounds(&none, &s, &e), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);
    WFI_ENTITY *r = nullptr;
    ASSERT_EQ(zqi0050(arc, WFI_PART_EXPORT, &r), 0);
    EXPECT_EQ(count_of(r, 4), 2);
    EXPECT_DOUBLE_EQ(3, *element<3>(r));
    EXPECT_DOUBLE_EQ(1, element<1>(r)->x);
}

// An ellipse's range that starts below 0 is kept as it is.
TEST_F(GeometryReaders, ConicKeepsANegativeStart)
{
    QF_CURVE_conic_t c = {identity_matrix(), QF_CONIC_ELLIPSE, 0.3, -1.0, 2.0, {0, 0, 0}, 4, 2};
    tag_t conic = 0;
    ASSERT_EQ(QF_CURVE_create_conic(&c, &conic), 0);
    WFI_ENTITY *r = nullptr;
    ASSERT_EQ(zqi0060(conic, WFI_PART_EXPORT, &r), 0);
    ASSERT_EQ(type_of(r), 60);
    EXPECT_EQ(*element<8>(r), 2);
    EXPECT_DOUBLE_EQ(-1.0, *element<7>(r, 1));
    EXPECT_DOUBLE_EQ(2.0, *element<7>(r, 2));
    EXPECT_EQ(count_of(r, 1), 3);
    // Eight parameter slots are present although the ellipse is made with two values, 4 and 2.
    EXPECT_EQ(count_of(r, 9), 8);
    EXPECT_DOUBLE_EQ(4, *element<9>(r, 1));
    // The rotation of 0.3 is stored as its sine and then its cosine, not as an angle.
    EXPECT_DOUBLE_EQ(sin(0.3), *element<4>(r, 1));
    EXPECT_DOUBLE_EQ(cos(0.3), *element<4>(r, 2));
    double s = 0, e = 0;
    int32_t object = conic;
    get_entity_bounds(&object, &s, &e);
    EXPECT_DOUBLE_EQ(-1.0, s);
}

TEST_F(GeometryReaders, BcurveKnotsAndPoles)
{
    // Four poles of order 3 need 4 + 3 = 7 knots. Three equal knots at each end make the curve
    // start and end on its outer poles, and 0.5 is the fourth.
    const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    // Four numbers for each pole: x, y, z and weight. The fourth pole starts at index 12, which
    // gives the x of 3 checked below.
    const double poles[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
    tag_t spline = 0;
    ASSERT_EQ(QF_MODL_create_spline(4, 3, knots, poles, &spline), 0);
    WFI_ENTITY *r = nullptr;
    ASSERT_EQ(zqi0090(spline, WFI_PART_EXPORT, &r), 0);
    ASSERT_EQ(type_of(r), 90);
    EXPECT_EQ(element<26>(r)->order, 3);
    EXPECT_EQ(element<26>(r)->poles, 4);
    EXPECT_EQ(count_of(r, 27), 7);
    EXPECT_DOUBLE_EQ(0.5, *element<27>(r, 4));
    ASSERT_EQ(count_of(r, 19), 4);
    EXPECT_DOUBLE_EQ(3, element<19>(r, 4)->x);
}

// The work coordinate system carries 1 in descriptor 38, any other coordinate system 0.
TEST_F(GeometryReaders, CoordinateSystemsAndMatrices)
{
    const double o[3] = {1, 2, 3};
    tag_t m = identity_matrix(), csys = 0, wcs = 0;
    ASSERT_EQ(QF_CSYS_create_csys(o, m, &csys), 0);
    // The work coordinate system is asked for, not created, so only its descriptor is checked and
    // not its origin.
    ASSERT_EQ(QF_CSYS_ask_wcs(&wcs), 0);
    WFI_ENTITY *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(zqi0450(csys, WFI_PART_EXPORT, &a), 0);
    ASSERT_EQ(zqi0450(wcs, WFI_PART_EXPORT, &b), 0);
    EXPECT_EQ(*element<38>(a), 0);
    EXPECT_DOUBLE_EQ(2, element<1>(a)->y);
    EXPECT_EQ(*element<38>(b), 1);
    ASSERT_EQ(zqi0550(m, WFI_PART_EXPORT, &c), 0);
    EXPECT_DOUBLE_EQ(1, element<16>(c)->m[8]);
    int status = 0;
    wfi240(c, &status);
    EXPECT_EQ(status, 2);
}

TEST_F(GeometryReaders, PlaneAndItemSet)
{
    // All three points lie at z = 1, and (p2 - p1) x (p3 - p1) = (1,0,0) x (0,1,0) = (0,0,1).
    // Element 1 must therefore give z = 1 as the point's height, and element 2 gives z = 1 as the
    // normal.
    const double p1[3] = {0, 0, 1}, p2[3] = {1, 0, 1}, p3[3] = {0, 1, 1};
    tag_t plane = 0, set = 0;
    qf5374_(p1, p2, p3, &plane);
    ASSERT_NE(0, plane);
    WFI_ENTITY *r = nullptr;
    ASSERT_EQ(zqi0460(plane, WFI_PART_EXPORT, &r), 0);
    EXPECT_DOUBLE_EQ(1, element<1>(r, 1)->z);
    EXPECT_DOUBLE_EQ(1, element<1>(r, 2)->z) << "the unit normal";
    const int kind = 4;
    ASSERT_EQ(es0700_(&kind, &set), 0);
    const double a[2] = {1, 2}, b[2] = {3, 4}, c = 5;
    ASSERT_EQ(es0701_(&set, &c, a, b), 0);
    // The points are swapped in the second item so that the two can be told apart. The call takes
    // c before the points, but the record stores it last: 3, 4, 1, 2, 5.
    ASSERT_EQ(es0701_(&set, &c, b, a), 0);
    WFI_ENTITY *s = nullptr;
    ASSERT_EQ(zqi0070(set, WFI_PART_EXPORT, &s), 0);
    ASSERT_EQ(count_of(s, 47), 2);
    const double want[5] = {3, 4, 1, 2, 5};
    for (int k = 0; k < 5; k++) EXPECT_DOUBLE_EQ(want[k], element<47>(s, 2)->v[k]);
    EXPECT_EQ(*element<28>(s), 4);
}

// The colour element's name slot holds the colour's name as text.
TEST_F(GeometryReaders, ColourNameIsText)
{
    const double p[3] = {0, 0, 0};
    tag_t pt = 0;
    ASSERT_EQ(QF_CURVE_create_point(p, &pt), 0);
    ASSERT_EQ(QF_OBJ_set_color(pt, 2), 0);
    WFI_ENTITY *e = nullptr;
    // The colour goes onto an empty record unrelated to the point, so zqi_color takes the colour
    // from the tag and not from the record's own type.
    ASSERT_EQ(wfi200(2960, &e), 0);
    zqi_color(e, pt);
    WFI_COLOUR *c = element<1002>(e);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(c->number, 2);
    char *name = nullptr;
    ASSERT_EQ(QF_DISP_ask_color_name(2, &name), 0);
    ASSERT_NE(nullptr, c->name);
    EXPECT_STREQ(name, c->name);
    // The name from QF_DISP_ask_color_name belongs to the caller and must be freed, but only after
    // the comparison that uses it.
    QF_free(name);
    double rgb[3];
    ASSERT_EQ(QF_DISP_ask_color(2, 0, rgb), 0);
    EXPECT_DOUBLE_EQ(rgb[0], c->red);
}

TEST_F(GeometryReaders, TextBetweenMarks)
{
    char out[64];
    const char *text = "ab<cd>ef>";
    // The result points at the closing mark itself, the first one after the opening mark: index 5
    // here, not the later one at index 8. No length is passed, so out must have room for the text
    // and its terminator.
    const char *end = getstring(text, '<', '>', out);
    EXPECT_STREQ("cd", out);
    EXPECT_EQ(text + 5, end);
    // A missing mark, opening or closing, gives a null result and empties out, so the "cd" from
    // the call before does not remain.
    EXPECT_EQ(getstring(text, '[', ']', out), nullptr);
    EXPECT_STREQ("", out);
    EXPECT_EQ(getstring("a<b", '<', '>', out), nullptr);
    EXPECT_STREQ("", out);
}
