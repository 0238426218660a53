// Points, placements and curves read from a fixture into their records.
#include <math.h>
#include <string.h>

#include "dispatch.h"
#include "geo_support.h"
#include "ps_structure.h"
#include "zqi_switches.h"

using namespace geotest;
using stepkit::Instance;

namespace {

// Maps numbered instances of curves.stp into CAD records and checks their coordinates, parameter
// ranges, names, status and part. Units are shared state: SetUp maps a context in millimetres and
// radians, and a test that needs metres or degrees maps another context before its geometry. Most
// tests map an instance with map() and read the record's elements through main_of and wfi_element.
// Trimmed curves get a record of their own, so several tests also check that the basis is left as
// it was. The last two tests cover the dispatch table, first its rows and then a run through it.
const double kPi = M_PI;

class Curves : public GeoTest {
protected:
    void SetUp() override
    {
        GeoTest::SetUp();
        read("curves.stp");
        ASSERT_NE(nullptr, map(9)); // millimetre, radian
        log();
    }
    std::string name_of(WFI_ENTITY *e)
    {
        const char *n = geo_record_name(e);
        return n ? n : "";
    }
    const WFI_RANGE *range_of(WFI_ENTITY *e, int k = 1)
    {
        // Elements of a record are counted from 1, so the default k asks for the first range.
        WFI_RANGE *r = nullptr;
        EXPECT_EQ(wfi_element<2>(e, k, &r), 0);
        return r;
    }
};

TEST_F(Curves, PointsTakeTheLengthFactorAndNames)
{
    WFI_ENTITY *p = map(24);
    ASSERT_NE(nullptr, p);
    expect_xyz(1, 2, 0, main_of<2620>(p)->position); // 2D point: z is 0
    EXPECT_EQ(name_of(p), "p2d");
    EXPECT_EQ(part_of(p), WFI_PART_MAIN);
    EXPECT_TRUE(inst(24)->visited());
    // The new factor holds for what is mapped from here on. Point 24 is already built in
    // millimetres, while point 25 gets the factor 1000, so 1500 comes from 1.5.
    map(12); // metre
    WFI_ENTITY *q = map(25);
    expect_xyz(1500, -2500, 4000, main_of<2620>(q)->position);
    EXPECT_EQ(count_of(q, 30), 0); // "NONE" is no name
}

TEST_F(Curves, PlacementsDefaultAndSquareTheirAxes)
{
    // Only x and z are listed, as y follows from them. In the last case the part of (1, 0, 1)
    // along the axis (0, 0, 1) is taken away, which leaves (1, 0, 0).
    struct Case {
        uint32_t placement;
        double x[3], z[3];
    } cases[] = {
        {52, {-1, 0, 0}, {0, 0, -1}}, // axis -z, no reference direction
        {27, {0, 0, -1}, {1, 0, 0}},  // axis +x, no reference direction
        {29, {1, 0, 0}, {0, 0, 1}},   // reference (1, 0, 1) squared to the axis
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.placement);
        // Nine numbers hold the x, y and z axes in turn, so z starts at index 6.
        double axes[9] = {0};
        EXPECT_EQ(read_axis2_placement_3d(inst(c.placement), axes), 0);
        expect_near({c.x[0], c.x[1], c.x[2]}, axes);
        expect_near({c.z[0], c.z[1], c.z[2]}, axes + 6);
    }
    double axes2[9] = {0};
    read_axis2_placement_2d(inst(55), axes2);
    // The first three numbers are the x axis, the next three the y axis, which is x turned a
    // quarter turn counterclockwise.
    expect_near({0, 1, 0, -1, 0, 0}, axes2);
}

TEST_F(Curves, LineEndsAtMagnitudeAlongTheUnitDirection)
{
    map(12); // metre: lengths times 1000
    WFI_ENTITY *e = map(32);
    ASSERT_NE(nullptr, e);
    WFI_LINE *l = main_of<2630>(e);
    expect_xyz(0, 0, 0, l->start);
    expect_xyz(0, 0, 1, l->direction);
    // The end is the start plus the unit direction times the magnitude and the length factor: 5
    // times 1000 gives 5000.
    expect_xyz(0, 0, 5000, l->end);
    EXPECT_EQ(l->bounded, 0);
    EXPECT_EQ(range_of(e)->start, 0.0);
    EXPECT_EQ(range_of(e)->end, 1.0);
    WFI_TFORM *t = nullptr;
    ASSERT_EQ(wfi_element<85>(e, 1, &t), 0);
    // The first number is the distance from start to end, here 5000 and for the trimmed line below
    // 6 - 2 = 4. The range stays 0 to 1 in both cases.
    EXPECT_DOUBLE_EQ(5000, t->t[0]);
    EXPECT_EQ(t->t[4], 1.0);
    EXPECT_EQ(t->t[9], 0.0);
    EXPECT_TRUE(inst(31)->visited());
    EXPECT_TRUE(inst(30)->visited());
}

TEST_F(Curves, TrimmedLinesEachKeepTheirOwnPartOfTheBasis)
{
    WFI_ENTITY *a = map(36), *b = map(37);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(a, b);
    expect_xyz(2, 0, 0, main_of<2630>(a)->start);
    expect_xyz(6, 0, 0, main_of<2630>(a)->end);
    // Measured on the untrimmed basis, not on the first trim.
    expect_xyz(4, 0, 0, main_of<2630>(b)->start);
    expect_xyz(8, 0, 0, main_of<2630>(b)->end);
    EXPECT_EQ(range_of(a)->end, 1.0);
    WFI_TFORM *t = nullptr;
    ASSERT_EQ(wfi_element<85>(a, 1, &t), 0);
    EXPECT_DOUBLE_EQ(4, t->t[0]);
    EXPECT_EQ(name_of(a), "t1");
    EXPECT_EQ(name_of(b), "t2");
    WFI_ENTITY *base = nullptr;
    // Mapping the trims also mapped their basis. The lookup finds that record without building a
    // new one, and its end must still be at 8.
    ASSERT_EQ(geo_lookup(inst(35), &base), 1);
    expect_xyz(8, 0, 0, main_of<2630>(base)->end);
    EXPECT_EQ(name_of(base), "base");
    EXPECT_EQ(status_of(base), WFI_STATUS_USED_BY_OTHERS);
    EXPECT_EQ(status_of(a), WFI_STATUS_ALONE);
}

TEST_F(Curves, CircleAndTrimmedArcsInDegrees)
{
    // Must come before the arcs are mapped, because their trim angles are converted as they are
    // read.
    map(10); // degree
    WFI_ENTITY *c = map(40);
    ASSERT_NE(nullptr, c);
    WFI_CIRCLE *cr = main_of<2650>(c);
    EXPECT_EQ(cr->radius, 10.0);
    EXPECT_EQ(cr->start_angle, 0.0);
    // Records hold radians even when the file's unit is the degree.
    EXPECT_DOUBLE_EQ(2 * kPi, cr->end_angle);
    WFI_ENTITY_REF *pl = nullptr;
    ASSERT_EQ(wfi_element<102>(c, 1, &pl), 0);
    ASSERT_NE(nullptr, pl->entity);
    EXPECT_EQ(type_of(pl->entity), WFI_TYPE_MATRIX);
    EXPECT_EQ(status_of(pl->entity), WFI_STATUS_USED_BY_OTHERS);
    expect_near({1, 0, 0, 0, 1, 0, 0, 0, 1}, main_of<16>(pl->entity)->m);

    WFI_ENTITY *arc1 = map(41), *arc2 = map(42);
    ASSERT_NE(arc1, arc2);
    // This arc runs from 270 to 450 degrees. It passes the zero angle, so a full turn is added to
    // the end to keep it above the start. The second arc covers the other half, from 90 to 270.
    EXPECT_NEAR(3 * kPi / 2, main_of<2650>(arc1)->start_angle, 1e-9);
    EXPECT_NEAR(5 * kPi / 2, main_of<2650>(arc1)->end_angle, 1e-9);
    EXPECT_NEAR(5 * kPi / 2, range_of(arc1)->end, 1e-9);
    EXPECT_NEAR(kPi / 2, main_of<2650>(arc2)->start_angle, 1e-9);
    EXPECT_NEAR(3 * kPi / 2, main_of<2650>(arc2)->end_angle, 1e-9);
    // The circle's own record keeps the full turn and no range.
    EXPECT_DOUBLE_EQ(2 * kPi, cr->end_angle);
    EXPECT_EQ(count_of(c, 2), 0);
    EXPECT_EQ(name_of(arc1), "arc1");
    EXPECT_EQ(name_of(c), "c");
}

TEST_F(Curves, ArcsTrimmedByPointOrByParameter)
{
    WFI_ENTITY *p = map(45);
    ASSERT_NE(nullptr, p);
    WFI_CIRCLE *c = main_of<2650>(p);
    // With points in force the ends are kept as coordinates, and no range is written to the
    // record.
    EXPECT_EQ(c->trimmed_by_points, 1);
    expect_xyz(10, 0, 0, c->trim_start);
    expect_xyz(0, 10, 0, c->trim_end);
    EXPECT_EQ(count_of(p, 2), 0);
    // Two selects each and a parameter master: the parameters hold (radians).
    WFI_ENTITY *q = map(46);
    WFI_CIRCLE *d = main_of<2650>(q);
    EXPECT_EQ(d->trimmed_by_points, 0);
    EXPECT_EQ(d->start_angle, 0.0);
    // The context mapped in SetUp is in radians, so 1.5 is taken over unchanged.
    EXPECT_EQ(d->end_angle, 1.5);
    // The same with a cartesian master: the points hold.
    EXPECT_EQ(main_of<2650>(map(47))->trimmed_by_points, 1);
}

TEST_F(Curves, EllipseAndPlanarCircleFrames)
{
    double frame[12] = {0};
    WFI_ENTITY *e = nullptr;
    // Called directly because map() does not hand back the frame.
    ASSERT_EQ(map_ellipse(inst(53), frame, &e), 0);
    WFI_ELLIPSE *el = main_of<2660>(e);
    EXPECT_EQ(el->semi_axis1, 3.0);
    EXPECT_EQ(el->semi_axis2, 2.0);
    expect_xyz(1, 2, 3, el->centre);
    // The centre measured along the frame's own axes: (1, 2, 3) along (-1, 0, 0), (0, 1, 0) and
    // (0, 0, -1) gives -1, 2 and -3.
    expect_xyz(-1, 2, -3, el->local_centre);
    // Three axes come first and the origin last, twelve numbers in all.
    expect_near({-1, 0, 0, 0, 1, 0, 0, 0, -1, 1, 2, 3}, frame);
    WFI_ENTITY *c = map(56);
    WFI_CIRCLE *cr = main_of<2650>(c);
    expect_xyz(1, 2, 0, cr->centre);
    // The same rule in the plane: (1, 2) along x = (0, 1) gives 2, and along y = (-1, 0) gives -1.
    expect_xyz(2, -1, 0, cr->local_centre);
    WFI_ENTITY_REF *pl = nullptr;
    ASSERT_EQ(wfi_element<102>(c, 1, &pl), 0);
    expect_near({0, 1, 0, -1, 0, 0, 0, 0, 1}, main_of<16>(pl->entity)->m);
}

TEST_F(Curves, HyperbolaAndParabolaArrays)
{
    WFI_ENTITY *h = map(60);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(type_of(h), WFI_TYPE_KV_CONIC);
    int32_t *kind = nullptr;
    double *ang = nullptr, *k = nullptr;
    WFI_XYZ *pts = nullptr;
    ASSERT_EQ(wfi_element<8>(h, 1, &kind), 0);
    ASSERT_EQ(wfi_element<4>(h, 1, &ang), 0);
    ASSERT_EQ(wfi_element<9>(h, 1, &k), 0);
    ASSERT_EQ(wfi_element<1>(h, 1, &pts), 0);
    EXPECT_EQ(*kind, 4);
    EXPECT_EQ(k[0], 2.0);
    EXPECT_EQ(k[1], 1.0);
    // An untrimmed hyperbola has no natural ends, so it is cut at the parameters -3.7 and 3.7. The
    // stored angle is the one whose tangent is sinh of the parameter; index 1 holds the start and
    // index 2 the end.
    EXPECT_DOUBLE_EQ(atan(sinh(-3.7)), ang[1]);
    EXPECT_DOUBLE_EQ(atan(sinh(3.7)), ang[2]);
    expect_xyz(2 * cosh(3.7), sinh(3.7), 0, pts[2], 1e-9);

    WFI_ENTITY *ht = map(61);
    ASSERT_EQ(wfi_element<4>(ht, 1, &ang), 0);
    ASSERT_EQ(wfi_element<1>(ht, 1, &pts), 0);
    EXPECT_DOUBLE_EQ(atan(sinh(-1.0)), ang[1]);
    // With semi-axes 2 and 1 the point at parameter u is (2 cosh u, sinh u), here for u = -1.
    expect_xyz(2 * cosh(1.0), -sinh(1.0), 0, pts[1], 1e-12);
    EXPECT_EQ(range_of(ht)->end, 1.0);
    EXPECT_EQ(count_of(h, 2), 0); // the basis stays untrimmed

    WFI_ENTITY *pt = map(63);
    ASSERT_EQ(wfi_element<8>(pt, 1, &kind), 0);
    ASSERT_EQ(wfi_element<9>(pt, 1, &k), 0);
    ASSERT_EQ(wfi_element<1>(pt, 1, &pts), 0);
    EXPECT_EQ(*kind, 3);
    EXPECT_EQ(k[0], 2.0); // four times the focal distance
    expect_xyz(0, 0, 0, pts[1]);
    // With k[0] = 2 the curve is y * y = 2 * x, and (0.5, 1) fits it: 1 = 2 * 0.5.
    expect_xyz(0.5, 1, 0, pts[2]);
}

TEST_F(Curves, RationalBSplineCurveAsComplexInstance)
{
    WFI_ENTITY *e = map(73);
    ASSERT_NE(nullptr, e);
    WFI_BCURVE *b = main_of<2690>(e);
    // The fourth number of each pole is its weight; curves without weights have dimension 3.
    EXPECT_EQ(b->dimension, 4);
    EXPECT_EQ(b->order, 3);
    EXPECT_EQ(b->poles_count, 3);
    expect_near({0, 0, 0, 1, 1, 1, 0, 0.5, 2, 0, 0, 1}, b->poles);
    // Knots are scaled to run from 0 to 1, while start and end keep the file's own range, here 0
    // to 2. There are as many knots as poles plus order: 3 + 3 = 6.
    expect_near({0, 0, 0, 1, 1, 1}, b->knots);
    EXPECT_EQ(b->start, 0.0);
    EXPECT_EQ(b->end, 2.0);
    EXPECT_EQ(b->closed, 0);
    EXPECT_EQ(name_of(e), "rat");
    EXPECT_TRUE(inst(71)->visited());
}

TEST_F(Curves, BSplineTrimsStayOnOpenCurvesAndWrapOnClosedOnes)
{
    WFI_ENTITY *t = map(74);
    ASSERT_NE(nullptr, t);
    EXPECT_DOUBLE_EQ(0.5, range_of(t)->start);
    EXPECT_DOUBLE_EQ(1.0, range_of(t)->end);
    WFI_ENTITY *c = map(76);
    // The trim passes the seam of the closed curve. Its start is the point 0.8 taken one turn
    // back, 0.8 - 1 = -0.2, which keeps the start below the end.
    EXPECT_NEAR(-0.2, range_of(c)->start, 1e-12);
    EXPECT_NEAR(0.1, range_of(c)->end, 1e-12);
    EXPECT_EQ(main_of<2690>(c)->closed, 1);
}

TEST_F(Curves, KnotRulesOfTheOtherForms)
{
    WFI_BCURVE *bz = main_of<2690>(map(77));
    EXPECT_EQ(bz->dimension, 3);
    // Order 4 repeats each end knot four times and the inner joint three times. That makes 11
    // knots for 7 poles, two cubic pieces sharing one pole.
    expect_near({0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, bz->knots);
    WFI_BCURVE *u = main_of<2690>(map(78));
    // Uniform knots run past both ends. Only the stretch from 0 to 1 carries the curve, and it
    // stands for the file's range 0 to 2.
    expect_near({-1, -0.5, 0, 0.5, 1, 1.5, 2}, u->knots);
    EXPECT_EQ(u->start, 0.0);
    EXPECT_EQ(u->end, 2.0);
}

TEST_F(Curves, InvalidBSplineDefinitionsGiveAMessageAndNoGeometry)
{
    // 98 and 99: degrees that overflow an int once one is added, or do not fit one at all.
    for (uint32_t id : {79u, 80u, 88u, 98u, 99u}) {
        SCOPED_TRACE(id);
        WFI_ENTITY *e = map(id);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(count_of(e, 2690), 0);
        // A record still comes back, but it has no curve element and stays in the new part, so a
        // non-null result alone does not mean there is geometry.
        EXPECT_EQ(part_of(e), WFI_PART_NEW);
        EXPECT_TRUE(inst(id)->visited());
        std::string text = log();
        EXPECT_NE(std::string::npos, text.find("#" + std::to_string(id))) << text;
        EXPECT_NE(std::string::npos, text.find("Invalid b_spline_curve definition.")) << text;
    }
}

TEST_F(Curves, PolylineIsOneRecordWithAllItsPoints)
{
    WFI_ENTITY *e = map(85);
    ASSERT_NE(nullptr, e);
    WFI_BCURVE *b = main_of<2690>(e);
    EXPECT_EQ(b->order, 2);
    EXPECT_EQ(b->poles_count, 4);
    expect_near({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, b->poles);
    // Four points make three segments, so the inner knots lie at thirds. In the file's range,
    // which ends at 3, each segment is 1 long, and the second one becomes 1/3 to 2/3 below.
    expect_near({0, 0, 1.0 / 3, 2.0 / 3, 1, 1}, b->knots, 1e-15);
    EXPECT_EQ(b->end, 3.0);
    EXPECT_EQ(name_of(e), "pl");
    WFI_ENTITY *t = map(86); // the second segment
    EXPECT_NEAR(1.0 / 3, range_of(t)->start, 1e-15);
    EXPECT_NEAR(2.0 / 3, range_of(t)->end, 1e-15);
    WFI_ENTITY *two = map(87);
    // Two points give a bounded line instead of a B-spline curve, and no range is written.
    WFI_LINE *l = main_of<2630>(two);
    EXPECT_EQ(l->bounded, 1);
    expect_xyz(1, 0, 0, l->end);
    EXPECT_EQ(count_of(two, 2), 0);
}

TEST_F(Curves, CompositeCurveMapsEverySegmentAndGivesTheLast)
{
    WFI_ENTITY *e = map(93);
    ASSERT_NE(nullptr, e);
    // The type is that of the last segment, as the composite has no record type of its own here.
    EXPECT_EQ(type_of(e), WFI_TYPE_KV_ELLIPSE);
    WFI_ENTITY *r = nullptr;
    // Only the last segment is returned, so the lookups are what shows that the others were mapped
    // too.
    EXPECT_EQ(geo_lookup(inst(35), &r), 1);
    EXPECT_EQ(geo_lookup(inst(40), &r), 1);
    EXPECT_EQ(status_of(r), WFI_STATUS_ALONE); // segments are built on their own
    EXPECT_TRUE(inst(90)->visited());
}

TEST_F(Curves, EdgeVerticesTrimTheCurveRecord)
{
    WFI_ENTITY *c = map(40);
    // Writes the edge's end points into the record it is given, unlike a trimmed curve, which gets
    // a new one.
    ASSERT_EQ(map_trim_points(inst(97), c), 0);
    WFI_CIRCLE *cr = main_of<2650>(c);
    EXPECT_EQ(cr->trimmed_by_points, 1);
    expect_xyz(10, 0, 0, cr->trim_start);
    expect_xyz(0, 10, 0, cr->trim_end);
}

// The geometry rows of the dispatch table call these mappers in pass 1.
TEST(GeoRows, DispatchRowsNameTheGeometryMappers)
{
    // A complex instance is looked up under its type names joined with "_and_". Forms with and
    // without weights share one mapper.
    struct Row {
        const char *name;
        step_mapper mapper;
    } rows[] = {
        {"b_spline_curve_with_knots_and_rational_b_spline_curve", map_b_spline_curve},
        {"rational_b_spline_curve_and_uniform_curve", map_b_spline_curve},
        {"bezier_surface_and_rational_b_spline_surface", map_b_spline_surface},
        {"uniform_surface", map_b_spline_surface},
        {"cartesian_point", map_cartesian_point},
        {"circle", map_circle},
        {"composite_curve", map_composite_curve},
        {"conical_surface", map_conical_surface},
        {"degenerate_toroidal_surface", map_degenerate_toroidal_surface},
        {"geometric_representation_context_and_global_unit_assigned_context",
         map_representation_context},
        {"hyperbola", map_hyperbola},
        {"offset_surface", map_offset_surface},
        {"polyline", map_polyline},
        {"surface_of_linear_extrusion", map_surface_of_linear_extrusion},
        {"surface_of_revolution", map_surface_of_revolution},
        {"trimmed_curve", map_trimmed_curve},
    };
    for (const Row &r : rows) {
        step_entity_map *row = find_step_entity_row(r.name);
        ASSERT_NE(nullptr, row) << r.name;
        // The mappers of a row are indexed by pass, so index 1 is the geometry pass.
        EXPECT_EQ(r.mapper, row->mapper[1]) << r.name;
    }
}

// Through the run driver's dispatch in pass 1: the trimmed curve's own record lands in the
// current part's map with the instance's id as its source, and its basis is mapped once.
TEST_F(Curves, MappedThroughTheDispatch)
{
    // The wireframe switch outlives this test, so its old state is kept and put back at the end.
    bool wireframe = process_wireframe();
    enable_wireframe();
    geo_links_use_own(false, WFI_PART_MAIN);
    set_pass_geometry();
    // The maps must exist before instances are mapped into the current part, and they are freed
    // once the checks are done.
    alloc_part_instance_maps(1);
    set_current_part(WFI_PART_MAIN, nullptr);
    WFI_ENTITY *ctx = nullptr, *a = nullptr, *b = nullptr, *base = nullptr;
    // The degree context goes first here as well, or the arc's 270 degrees would not come out as 3
    // * pi / 2.
    EXPECT_EQ(map_step_instance(inst(10), &ctx), 1);
    EXPECT_EQ(map_step_instance(inst(41), &a), 1);
    EXPECT_EQ(map_step_instance(inst(42), &b), 1);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_NEAR(3 * kPi / 2, main_of<2650>(a)->start_angle, 1e-9);
    // Both arcs share circle 40. The dispatch must have put it in the map as a basis, although
    // this test never asks for it to be mapped.
    EXPECT_EQ(lookup_mapped_instance(inst(40), &base), 1);
    EXPECT_EQ(status_of(base), WFI_STATUS_USED_BY_OTHERS);
    WFI_ENTITY *found = nullptr;
    EXPECT_EQ(lookup_mapped_instance(inst(41), &found), 1);
    EXPECT_EQ(a, found);
    WFI_SOURCE_INFO *info = nullptr;
    ASSERT_EQ(wfi265(a, (void **)&info), 0);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info->id, 41);
    EXPECT_EQ(part_of(a), WFI_PART_MAIN);
    free_instance_maps();
    if (!wireframe) disable_wireframe();
}

} // namespace
