// Elementary, swept, offset and B-spline surfaces read from a fixture into their records.
#include <math.h>

#include "dispatch.h"
#include "geo_support.h"

using namespace geotest;

namespace {

const double kPi = M_PI;
const double kHalf = M_SQRT1_2;

// Every test starts with surfaces.stp read, context 10 mapped and the log empty. Mapping another
// context changes the units for the surfaces mapped after it, so the order of the map calls within
// a test matters.
class Surfaces : public GeoTest {
protected:
    void SetUp() override
    {
        GeoTest::SetUp();
        read("surfaces.stp");
        ASSERT_NE(nullptr, map(10)); // millimetre, radian
        log();
    }
    const WFI_RANGE *range_of(WFI_ENTITY *e, int k)
    {
        WFI_RANGE *r = nullptr;
        EXPECT_EQ(wfi_element<2>(e, k, &r), 0);
        return r;
    }
};

TEST_F(Surfaces, PlaneCylinderAndSphere)
{
    WFI_PLANE *p = main_of<2960>(map(30));
    expect_xyz(1, 2, 3, p->origin);
    expect_xyz(0, 0, 1, p->normal);
    expect_xyz(kHalf, kHalf, 0, p->x_direction, 1e-15);
    expect_xyz(-kHalf, kHalf, 0, p->y_direction, 1e-15);
    WFI_SPHERE *s = main_of<2780>(map(35));
    EXPECT_EQ(s->radius, 6.0);
    expect_xyz(0, 0, 1, s->axis);
    map(12); // metre
    WFI_CYLINDER *c = main_of<2760>(map(31));
    EXPECT_EQ(c->radius, 4000.0);
    expect_xyz(1, 0, 0, c->ref_direction);
    EXPECT_TRUE(inst(26)->visited());
}

// A half angle of 0 gives a cylinder record instead of a cone, and a negative angle is kept with
// its sign but reported. Angles are stored in radians, so 30 degrees becomes pi / 6.
TEST_F(Surfaces, ConesStoreTheNegatedAxisAndRepairTheirAngle)
{
    WFI_ENTITY *flat = map(32);
    ASSERT_NE(nullptr, flat);
    EXPECT_EQ(type_of(flat), WFI_TYPE_KV_CYLINDER);
    expect_xyz(0, 0, -1, main_of<2760>(flat)->axis);
    // log() hands over the messages so far and empties the log, so the text is kept here for both
    // the search and the failure output.
    std::string text = log();
    EXPECT_NE(std::string::npos,
              text.find("Angle value equals 0.  Will try to create as cylindrical surface."))
        << text;
    map(11); // degree
    WFI_ENTITY *neg = map(33);
    EXPECT_EQ(type_of(neg), WFI_TYPE_KV_CONE);
    EXPECT_NEAR(-kPi / 6, main_of<2770>(neg)->semi_angle, 1e-10);
    EXPECT_NE(std::string::npos, log().find("Negative angle value."));
    WFI_CONE *c = main_of<2770>(map(34));
    EXPECT_NEAR(kPi / 6, c->semi_angle, 1e-10);
    expect_xyz(0, 0, -1, c->axis);
    EXPECT_EQ(c->radius, 4.0);
    EXPECT_EQ(log(), "");
}

// A major radius below the minor one makes the torus cross itself. The apple shape keeps its major
// radius positive, 2 with a minor radius of 5; the lemon shape is stored with it negated, -2 with
// 5.
TEST_F(Surfaces, ToriByTheirRadii)
{
    struct Case {
        uint32_t id;
        int type; // 0: refused
        double major, radius;
        const char *says; // a line of the message block, or "" for none
    } cases[] = {
        {40, WFI_TYPE_KV_SPHERE, 0, 3, "Major radius value equals 0."},
        {41, WFI_TYPE_KV_SPHERE, 0, 3, "Major radius value equals 0."},
        {42, WFI_TYPE_KV_TORUS, -2, 5, "lemon-shaped"},
        {43, 0, 0, 0, "Can't create this toroidal surface."},
        {44, 0, 0, 0, "Minor radius less than or equal to 0."},
        {45, WFI_TYPE_KV_TORUS, 2, 5, "apple-shaped"},
        {46, 0, 0, 0, "Minor radius less than or equal to 0."},
        {47, WFI_TYPE_KV_TORUS, -2, 5, ""},
        {48, WFI_TYPE_KV_TORUS, 5, 2, "Will try to process as a regular toroidal surface."},
        {49, WFI_TYPE_KV_TORUS, 10, 3, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        WFI_ENTITY *e = nullptr;
        double frame[12];
        stepkit::Instance *i = inst(c.id);
        // The mapper is called directly instead of through map(), so that its status can be
        // checked too: 1 with no entity for a refused torus, 0 for a surface that was made.
        int status = find_step_entity_row(i->type_name())->mapper[1](i, frame, &e);
        std::string text = log();
        if (c.says[0])
            EXPECT_NE(std::string::npos, text.find(c.says)) << text;
        else
            EXPECT_EQ(text, "");
        if (!c.type) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_EQ(status, 0);
        ASSERT_EQ(c.type, type_of(e));
        if (c.type == WFI_TYPE_KV_SPHERE) {
            EXPECT_EQ(c.radius, main_of<2780>(e)->radius);
        } else {
            EXPECT_EQ(c.major, main_of<2920>(e)->major_radius);
            EXPECT_EQ(c.radius, main_of<2920>(e)->minor_radius);
        }
    }
    // Row 48 selects the outer part, but its major radius 5 exceeds its minor radius 2, so there
    // is nothing to select and it becomes a regular torus. Row 47 selects the inner part and gets
    // the lemon.
    EXPECT_EQ(stepkit::kTrue, inst(48)->logical("select_outer"));
    EXPECT_EQ(stepkit::kFalse, inst(47)->logical("select_outer"));
}

// Under the millimetre context, in the table above, the same instance 41 became a sphere because
// its major radius of 0.000005 counted as 0.
TEST_F(Surfaces, TinyMajorRadiusIsMeasuredInMillimetres)
{
    map(13); // inch: 0.000005 in is 0.000127 mm, a torus
    WFI_ENTITY *e = map(41);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(type_of(e), WFI_TYPE_KV_TORUS);
    EXPECT_NEAR(0.000005, main_of<2920>(e)->major_radius, 1e-18);
}

TEST_F(Surfaces, RevolutionTakesTheProfileTrimsAsAngles)
{
    map(11); // degree
    WFI_ENTITY *e = map(55);
    ASSERT_NE(nullptr, e);
    WFI_REVOLUTION *r = main_of<2790>(e);
    // The range is 270 to 450 degrees: the end lies a full turn past 90, which keeps it above the
    // start.
    EXPECT_NEAR(3 * kPi / 2, r->start_angle, 1e-9);
    EXPECT_NEAR(5 * kPi / 2, r->end_angle, 1e-9);
    WFI_ENTITY *circle = nullptr;
    ASSERT_EQ(geo_lookup(inst(50), &circle), 1);
    EXPECT_EQ(circle, r->profile);
    EXPECT_EQ(status_of(circle), WFI_STATUS_USED_BY_OTHERS);
    expect_xyz(0, 1, 0, r->axis_direction);
    EXPECT_EQ(r->reserved, 0.0);
    map(10); // radian: no turn added to 30 .. 60
    WFI_REVOLUTION *r2 = main_of<2790>(map(57));
    EXPECT_EQ(r2->start_angle, 30.0);
    EXPECT_EQ(r2->end_angle, 60.0);
    WFI_REVOLUTION *r3 = main_of<2790>(map(61)); // trims by point: the full profile
    EXPECT_EQ(r3->start_angle, 0.0);
    EXPECT_EQ(r3->end_angle, 0.0);
    // Instance 50 has one record, shared by the revolutions even though the context changed
    // between their mappings.
    EXPECT_EQ(circle, r3->profile);
}

TEST_F(Surfaces, ExtrusionOfATrimmedCircle)
{
    map(11); // degree
    WFI_ENTITY *e = map(64);
    ASSERT_NE(nullptr, e);
    WFI_EXTRUSION *x = main_of<2800>(e);
    ASSERT_NE(nullptr, x->profile);
    EXPECT_EQ(type_of(x->profile), WFI_TYPE_KV_CIRCLE);
    // The trims, 270 to 450 degrees, reach both the circle record and the surface's first range.
    // The second range is the sweep, 0 to 7 along the direction.
    EXPECT_NEAR(3 * kPi / 2, main_of<2650>(x->profile)->start_angle, 1e-9);
    expect_xyz(0, 0, 1, x->direction);
    EXPECT_NEAR(3 * kPi / 2, range_of(e, 1)->start, 1e-9);
    EXPECT_NEAR(5 * kPi / 2, range_of(e, 1)->end, 1e-9);
    EXPECT_EQ(range_of(e, 2)->start, 0.0);
    EXPECT_EQ(range_of(e, 2)->end, 7.0);
    EXPECT_EQ(status_of(x->profile), WFI_STATUS_USED_BY_OTHERS);
}

TEST_F(Surfaces, OffsetSurfaceInAMetreFile)
{
    map(12);
    WFI_ENTITY *e = map(65);
    WFI_OFFSET_SURFACE *o = main_of<2810>(e);
    EXPECT_EQ(o->distance, 2000.0);
    ASSERT_NE(nullptr, o->basis);
    EXPECT_EQ(type_of(o->basis), WFI_TYPE_KV_PLANE);
}

TEST_F(Surfaces, RationalBSplineSurfaceAsComplexInstance)
{
    WFI_ENTITY *e = map(76);
    ASSERT_NE(nullptr, e);
    WFI_BSURFACE *s = main_of<2990>(e);
    // Each pole is x, y, z and weight. An order is the degree plus one, so the knot vectors hold
    // nu + u_order = 6 and nv + v_order = 4 values, and the net 3 x 2 x 4 = 24.
    EXPECT_EQ(s->dimension, 4);
    EXPECT_EQ(s->u_order, 3);
    EXPECT_EQ(s->v_order, 2);
    EXPECT_EQ(s->nu, 3);
    EXPECT_EQ(s->nv, 2);
    // v-major: pole (i, j) at (j x nu + i) x 4; a zero weight becomes 2e-14.
    expect_near({0, 0, 0, 1, 1, 0, 1, 0.5, 2, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 2e-14, 2, 1, 0, 2},
                s->net, 0);
    expect_near({2, 1, 0, 2}, s->net + 20, 0);
    expect_near({0, 0, 0, 1, 1, 1}, s->u_knots);
    expect_near({0, 0, 1, 1}, s->v_knots);
    EXPECT_EQ(s->u_closed, 0);
    EXPECT_TRUE(inst(73)->visited());
}

TEST_F(Surfaces, BezierSurfaceKnots)
{
    WFI_BSURFACE *s = main_of<2990>(map(78));
    EXPECT_EQ(s->dimension, 3);
    EXPECT_EQ(s->nu, 4);
    EXPECT_EQ(s->nv, 2);
    // A Bezier surface states no knots of its own, so the mapping makes them: each end repeated
    // order times, four in u and two in v.
    expect_near({0, 0, 0, 0, 1, 1, 1, 1}, s->u_knots);
    expect_near({0, 0, 1, 1}, s->v_knots);
}

TEST_F(Surfaces, RaggedOrIncompleteNetsAreInvalid)
{
    // An invalid net still gives an entity, but one without a type 2990 element and left in
    // WFI_PART_NEW, so a caller cannot take a non-null result for a finished surface.
    for (uint32_t id : {77u, 79u}) {
        SCOPED_TRACE(id);
        WFI_ENTITY *e = map(id);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(count_of(e, 2990), 0);
        EXPECT_EQ(part_of(e), WFI_PART_NEW);
        EXPECT_NE(std::string::npos, log().find("Invalid b_spline_surface definition."));
    }
}

} // namespace
