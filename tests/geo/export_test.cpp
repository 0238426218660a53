// AP203 instances written from records: kernel records read from a fixture and written back
// (and read again), and CAD records that the tests build.
#include <math.h>
#include <string.h>

#include "geo_support.h"

using namespace geotest;
using stepkit::Aggregate;
using stepkit::Design;
using stepkit::Instance;

namespace {

// Up to three designs live in one test: the inherited design_ holds the fixture that was read,
// out_ receives what the writers make, and back_ is out_ parsed again. A test that needs fixtures
// reads and maps them first and then calls open_output, so the writers run with out_ as the
// current design. The remaining helpers build CAD records and flatten aggregates into vectors that
// can be compared in one expectation.
class Export : public GeoTest {
protected:
    void TearDown() override
    {
        // Both designs go before the base tear-down, which closes the session under them. Either
        // may be null, as not every test rereads its output.
        if (out_) Design::destroy(out_);
        if (back_) Design::destroy(back_);
        GeoTest::TearDown();
    }
    // A new current design the writers write into.
    void open_output() { out_ = Design::new_design("geo_out"); }
    // The output written as Part 21 and read again; it must read without errors.
    Design *reread()
    {
        // The text is attached to the error check so that a failure shows the whole written file.
        // Call this at most once per test, since back_ is overwritten without destroying an
        // earlier design.
        std::string text;
        out_->write_to(text);
        stepkit::ReadReport report;
        back_ = Design::read_buffer(text.data(), text.size(), "geo_out.stp", &report);
        EXPECT_NE(nullptr, back_);
        EXPECT_EQ(report.errors, 0u) << text;
        if (back_) back_->begin_traversal();
        return back_;
    }
    // A CAD-side record of the type with the elements of each descriptor the test fills.
    WFI_ENTITY *record(int type)
    {
        // The checks are EXPECT and not ASSERT because a fatal gtest assertion can only be used in
        // a function that returns void. The record is moved to the export part before any element
        // is added.
        WFI_ENTITY *e = nullptr;
        EXPECT_EQ(wfi200(type, &e), 0);
        EXPECT_EQ(wfi115(WFI_PART_EXPORT, e), 0);
        return e;
    }
    void name(WFI_ENTITY *e, const char *text)
    {
        WFI_TEXT_REF *r = add_elements<30>(e, 1);
        wfi901(text, &r->text);
    }
    // A placement record with the rows x, y, z.
    WFI_ENTITY *placement(const std::vector<double> &rows)
    {
        // Nine doubles are copied whatever the size of rows, so the caller must pass all three
        // rows. They are the axes only; an origin has no place here, and the tests give centres
        // through descriptor 1 of the conic or arc itself.
        WFI_ENTITY *p = record(WFI_TYPE_MATRIX);
        memcpy(add_elements<16>(p, 1)->m, rows.data(), 9 * sizeof(double));
        return p;
    }
    std::vector<double> ratios(Instance *d)
    {
        // A null instance gives an empty vector, so a missing direction shows up as a failed
        // comparison instead of a crash.
        std::vector<double> v;
        Aggregate a = d ? d->aggregate("direction_ratios") : Aggregate();
        for (size_t k = 0; k < a.size(); ++k) v.push_back(a.real_at(k));
        return v;
    }
    std::vector<double> coords(Instance *p)
    {
        std::vector<double> v;
        Aggregate a = p ? p->aggregate("coordinates") : Aggregate();
        for (size_t k = 0; k < a.size(); ++k) v.push_back(a.real_at(k));
        return v;
    }
    double trim(Instance *t, const char *side)
    {
        // Only the first member of the trim set is read, and it must be a typed parameter, as in
        // PARAMETER_VALUE(0.5). A trim by cartesian point in that position fails the name check.
        const stepkit::Value *v = t->aggregate(side).at(0);
        EXPECT_STREQ("parameter_value", v->typed_name());
        return v->typed_value()->as_real();
    }
    std::vector<double> reals(Aggregate a)
    {
        std::vector<double> v;
        for (size_t k = 0; k < a.size(); ++k) v.push_back(a.real_at(k));
        return v;
    }
    std::vector<int64_t> ints(Aggregate a)
    {
        std::vector<int64_t> v;
        for (size_t k = 0; k < a.size(); ++k) v.push_back(a.integer_at(k));
        return v;
    }

    Design *out_ = nullptr;
    Design *back_ = nullptr;
};

TEST_F(Export, RationalCurveAndSurfaceComeBackAsTheyWereRead)
{
    read("curves.stp");
    // The returned record is dropped; the call is made before the geometry is mapped, for what it
    // leaves behind for the later mappings.
    map(9);
    WFI_ENTITY *curve = map(73);
    // Reading the second fixture destroys the first design, so instance pointers into curves.stp
    // are dead from here on. Only the mapped record in curve may still be used.
    read("surfaces.stp"); // the curve records stay in the store
    map(10);
    WFI_ENTITY *surface = map(76);
    open_output();
    Instance *c = nullptr, *s = nullptr;
    char *n = nullptr;
    int sense = 1;
    ASSERT_EQ(make_rational_b_spline_curve(curve, &c, &n), 0);
    ASSERT_NE(nullptr, n);
    EXPECT_STREQ("rat", n); // the record's name comes out beside the curve
    ASSERT_EQ(make_rational_b_spline_surface(surface, &s, &sense, &n), 0);
    EXPECT_STREQ("b_spline_curve_with_knots_and_rational_b_spline_curve", c->type_name());
    EXPECT_EQ(c->integer("degree"), 2);
    // Exact comparison is meant: weights, knots and points must pass through the writer without
    // rounding.
    EXPECT_EQ((std::vector<double>{1, 0.5, 1}), reals(c->aggregate("weights_data")));
    EXPECT_EQ((std::vector<int64_t>{3, 3}), ints(c->aggregate("knot_multiplicities")));
    EXPECT_EQ((std::vector<double>{0, 1}), reals(c->aggregate("knots")));
    EXPECT_STREQ("b_spline_surface_with_knots_and_rational_b_spline_surface", s->type_name());
    // The second weight is tiny but not zero. It must come out as it is, neither dropped to 0 nor
    // replaced by 1, and the point that belongs to it must still be right, which the next check
    // covers.
    EXPECT_EQ((std::vector<double>{0.5, 2e-14}), reals(s->aggregate("weights_data").list_at(1)));
    EXPECT_EQ((std::vector<double>{1, 1, 1}),
              coords(s->aggregate("control_points_list").list_at(1).ref_at(1)));
    // The written file maps to the same records.
    Design *b = reread();
    ASSERT_NE(nullptr, b);
    WFI_ENTITY *c2 = nullptr, *s2 = nullptr;
    // Looking up by the old id works because the written text keeps the instance numbers of out_.
    ASSERT_EQ(map_b_spline_curve(b->find(c->id()), nullptr, &c2), 0);
    ASSERT_EQ(map_b_spline_surface(b->find(s->id()), nullptr, &s2), 0);
    WFI_BCURVE *a1 = main_of<2690>(curve), *a2 = main_of<2690>(c2);
    // Each pole takes four doubles, three coordinates and a weight, so 12 covers the three poles
    // of the curve and 24 the six of the surface. The six knots are the multiplicities 3 and 3
    // written out in full.
    EXPECT_EQ(doubles(a1->poles, 12), doubles(a2->poles, 12));
    EXPECT_EQ(doubles(a1->knots, 6), doubles(a2->knots, 6));
    WFI_BSURFACE *b1 = main_of<2990>(surface), *b2 = main_of<2990>(s2);
    EXPECT_EQ(doubles(b1->net, 24), doubles(b2->net, 24));
    EXPECT_EQ(doubles(b1->v_knots, 4), doubles(b2->v_knots, 4));
}

TEST_F(Export, CirclesEllipsesAndLinesFromKernelRecords)
{
    read("curves.stp");
    map(9);
    WFI_ENTITY *ellipse = map(53), *line = map(87), *circle = map(40);
    open_output();
    Instance *c = nullptr, *e = nullptr, *l = nullptr, *edge = nullptr;
    ASSERT_EQ(make_ellipse(ellipse, &e, nullptr), 0);
    EXPECT_EQ(e->real("semi_axis_1"), 3.0);
    Instance *pos = e->ref("position");
    EXPECT_STREQ("axis2_placement_3d", pos->type_name());
    EXPECT_EQ((std::vector<double>{1, 2, 3}), coords(pos->ref("location")));
    EXPECT_EQ((std::vector<double>{0, 0, -1}), ratios(pos->ref("axis")));
    EXPECT_EQ((std::vector<double>{-1, 0, 0}), ratios(pos->ref("ref_direction")));
    ASSERT_EQ(make_line(line, &l, nullptr), 0);
    EXPECT_EQ(l->ref("dir")->real("magnitude"), 1.0); // a bounded segment: its length
    // The edge maker returns the topology with the curve below it, so the record's name is checked
    // on the edge and the radius on edge_geometry.
    ASSERT_EQ(make_circle_edge(circle, &edge), 0);
    EXPECT_STREQ("edge_curve", edge->type_name());
    EXPECT_STREQ("c", edge->string("name"));
    c = edge->ref("edge_geometry");
    EXPECT_EQ(c->real("radius"), 10.0);
    reread();
}

TEST_F(Export, CadLineIsATrimmedLine)
{
    open_output();
    WFI_ENTITY *e = record(WFI_TYPE_CAD_LINE);
    WFI_XYZ *p = add_elements<1>(e, 2);
    p[0] = WFI_XYZ{1, 1, 1};
    p[1] = WFI_XYZ{4, 5, 1};
    name(e, "edge line");
    Instance *t = nullptr;
    ASSERT_EQ(export_line(e, 0, 0, nullptr, 0, &t), 0);
    EXPECT_STREQ("trimmed_curve", t->type_name());
    EXPECT_STREQ("edge line", t->string("name"));
    EXPECT_EQ(trim(t, "trim_1"), 0.0);
    EXPECT_EQ(trim(t, "trim_2"), 1.0);
    Instance *line = t->ref("basis_curve");
    // The ends differ by (3, 4, 0), so the vector has length 5 and direction (0.6, 0.8, 0). With
    // the length in the magnitude, parameter 0 is the first end and 1 the second: (1, 1, 1) + 1 *
    // 5 * (0.6, 0.8, 0) = (4, 5, 1).
    EXPECT_EQ(line->ref("dir")->real("magnitude"), 5.0);
    EXPECT_EQ((std::vector<double>{0.6, 0.8, 0}), ratios(line->ref("dir")->ref("orientation")));
    reread();
}

TEST_F(Export, CadArcsAsCirclesOrTrimmedCircles)
{
    open_output();
    // Trim parameters follow this option, so the expected values below are turned from radians to
    // degrees.
    set_option("ANG_UNITS", "Degrees");
    // Identity transform: three axis rows, then the origin.
    double unit[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // The first case ends about 7e-9 short of 2 pi and must still count as a full circle with no
    // trim. The second is a plain arc, 3 rad or about 171.9 degrees. The third lies beyond one
    // turn, and both ends are brought back by 2 pi: 7 becomes 0.717 rad or 41.07 degrees, 8
    // becomes 1.717 rad or 98.37 degrees.
    struct Case {
        double s, e;
        bool trimmed;
        double ts, te;
    } cases[] = {
        {0, 6.2831853, false, 0, 0},
        {0, 3, true, 0, 3 * 180 / M_PI},
        {7, 8, true, fmod(7, 2 * M_PI) * 180 / M_PI, fmod(8, 2 * M_PI) * 180 / M_PI},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.e);
        WFI_ENTITY *arc = record(WFI_TYPE_CAD_ARC);
        // The rows send local x to global y and local y to global -x. The centre (1, 0, 0) set
        // next is in these axes, so it must be written as (0, 1, 0), and the reference direction
        // is the first row.
        add_elements<102>(arc, 1)->entity = placement({0, 1, 0, -1, 0, 0, 0, 0, 1});
        *add_elements<1>(arc, 1) = WFI_XYZ{1, 0, 0};
        *add_elements<3>(arc, 1) = 2;
        double *a = add_elements<4>(arc, 2);
        a[0] = c.s;
        a[1] = c.e;
        Instance *r = nullptr;
        ASSERT_EQ(export_circle(arc, 0, 0, unit, 0, &r), 0);
        // A full circle is returned directly, while an arc is wrapped in a trimmed_curve with the
        // circle as its basis. The checks after the branch then serve both.
        Instance *circle = r;
        if (c.trimmed) {
            ASSERT_STREQ("trimmed_curve", r->type_name());
            EXPECT_NEAR(c.ts, trim(r, "trim_1"), 1e-9);
            EXPECT_NEAR(c.te, trim(r, "trim_2"), 1e-9);
            EXPECT_EQ(stepkit::kTrue, r->logical("sense_agreement"));
            EXPECT_STREQ("parameter", r->enum_value("master_representation"));
            circle = r->ref("basis_curve");
        }
        ASSERT_STREQ("circle", circle->type_name());
        EXPECT_EQ(circle->real("radius"), 2.0);
        Instance *pos = circle->ref("position");
        EXPECT_EQ((std::vector<double>{0, 1, 0}), coords(pos->ref("location")));
        EXPECT_EQ((std::vector<double>{0, 1, 0}), ratios(pos->ref("ref_direction")));
        EXPECT_EQ((std::vector<double>{0, 0, 1}), ratios(pos->ref("axis")));
    }
    reread();
}

TEST_F(Export, CadConicsByKind)
{
    open_output();
    // The hyperbola's limits are angles in the record, while the STEP parameter u is hyperbolic,
    // with sinh u = tan t. A limit of 0.5 therefore becomes asinh(tan 0.5), about 0.522. The
    // parabola's limits -2 and 2 come out as -1 and 1 with the constants 4 and 1. The ellipse
    // appears twice, once over a full turn, which needs no trim, and once over part of it.
    struct Case {
        int kind;
        double p1, p2, c1, c2;
        const char *type;
        double t1, t2; // trims, or NAN when the conic stands untrimmed
    } cases[] = {
        {4, -0.5, 0.5, 2, 1, "hyperbola", asinh(tan(-0.5)), asinh(tan(0.5))},
        {3, -2, 2, 4, 1, "parabola", -1, 1},
        {2, 0, 2 * M_PI, 3, 2, "ellipse", NAN, NAN},
        {2, 0, 1, 3, 2, "ellipse", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        WFI_ENTITY *e = record(WFI_TYPE_CAD_CONIC);
        add_elements<102>(e, 1)->entity = placement({1, 0, 0, 0, 1, 0, 0, 0, 1});
        *add_elements<8>(e, 1) = c.kind;
        double *p = add_elements<7>(e, 2);
        p[0] = c.p1, p[1] = c.p2;
        double *k = add_elements<9>(e, 2);
        k[0] = c.c1, k[1] = c.c2;
        // Of the three points in the record the third is the centre, so all three elements must
        // exist even though the first two are left unset.
        add_elements<1>(e, 3)[2] = WFI_XYZ{0, 0, 5};
        double *sc = add_elements<4>(e, 2);
        sc[0] = 0, sc[1] = 1; // sine, cosine
        Instance *r = nullptr;
        ASSERT_EQ(export_conic(e, 0, 0, nullptr, 0, &r), 0);
        ASSERT_NE(nullptr, r);
        Instance *conic = r;
        // NAN is unequal even to itself, so the untrimmed cases must be picked out with isnan and
        // not with a comparison.
        if (!isnan(c.t1)) {
            ASSERT_STREQ("trimmed_curve", r->type_name());
            EXPECT_NEAR(c.t1, trim(r, "trim_1"), 1e-12);
            EXPECT_NEAR(c.t2, trim(r, "trim_2"), 1e-12);
            conic = r->ref("basis_curve");
        }
        EXPECT_STREQ(c.type, conic->type_name());
        EXPECT_EQ((std::vector<double>{0, 0, 5}), coords(conic->ref("position")->ref("location")));
    }
    reread();
}

TEST_F(Export, CadConicRotationComposesWithItsPlacement)
{
    open_output();
    WFI_ENTITY *e = record(WFI_TYPE_CAD_CONIC);
    // This placement already sends local x to global y. The quarter turn then moves the major axis
    // from local x to local y, which is global (-1, 0, 0). Using only one of the two turns would
    // give (0, 1, 0), so the check tells them apart.
    add_elements<102>(e, 1)->entity = placement({0, 1, 0, -1, 0, 0, 0, 0, 1});
    *add_elements<8>(e, 1) = 2;
    double *p = add_elements<7>(e, 2);
    p[0] = 0, p[1] = 2 * M_PI;
    double *k = add_elements<9>(e, 2);
    k[0] = 3, k[1] = 2;
    add_elements<1>(e, 3)[2] = WFI_XYZ{1, 0, 0};
    double *sc = add_elements<4>(e, 2);
    sc[0] = 1, sc[1] = 0; // a quarter turn in the placement's plane
    Instance *el = nullptr;
    ASSERT_EQ(export_conic(e, 0, 0, nullptr, 0, &el), 0);
    ASSERT_STREQ("ellipse", el->type_name());
    Instance *pos = el->ref("position");
    // Rotation rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) times the placement's rows.
    EXPECT_EQ((std::vector<double>{-1, 0, 0}), ratios(pos->ref("ref_direction")));
    EXPECT_EQ((std::vector<double>{0, 0, 1}), ratios(pos->ref("axis")));
    // The centre (1, 0, 0) in the placement's axes is (0, 1, 0) in global ones.
    EXPECT_EQ((std::vector<double>{0, 1, 0}), coords(pos->ref("location")));
}

TEST_F(Export, CadBCurveKeepsItsWeights)
{
    open_output();
    WFI_ENTITY *e = record(WFI_TYPE_CAD_BCURVE);
    *add_elements<26>(e, 1) = WFI_BCURVE_HEADER{3, 3};
    // Poles are homogeneous: the coordinates are stored already multiplied by the weight. The
    // middle pole (0.5, 0.5, 0) with weight 0.5 stands for the point (1, 1, 0), which is what the
    // control point list must hold.
    WFI_POLE *p = add_elements<19>(e, 3);
    p[0] = WFI_POLE{0, 0, 0, 1};
    p[1] = WFI_POLE{0.5, 0.5, 0, 0.5};
    p[2] = WFI_POLE{2, 0, 0, 1};
    double *k = add_elements<27>(e, 6);
    // Knots are written out with repeats, 0 0 0 1 1 1, and their count is the sum of the two
    // header values, 3 + 3.
    for (int i = 0; i < 6; ++i) k[i] = i < 3 ? 0 : 1;
    Instance *c = nullptr;
    ASSERT_EQ(export_b_curve(e, 0, 0, nullptr, 0, &c), 0);
    ASSERT_STREQ("b_spline_curve_with_knots_and_rational_b_spline_curve", c->type_name());
    EXPECT_EQ((std::vector<double>{1, 0.5, 1}), reals(c->aggregate("weights_data")));
    EXPECT_EQ((std::vector<double>{1, 1, 0}),
              coords(c->aggregate("control_points_list").ref_at(1)));

    // Unit weights and knots beyond [0, 1]: a plain curve trimmed to 0 .. 1.
    WFI_ENTITY *f = record(WFI_TYPE_CAD_BCURVE);
    *add_elements<26>(f, 1) = WFI_BCURVE_HEADER{2, 2};
    WFI_POLE *q = add_elements<19>(f, 2);
    q[0] = WFI_POLE{0, 0, 0, 1};
    q[1] = WFI_POLE{1, 0, 0, 1};
    double *kk = add_elements<27>(f, 4);
    // The range is 0 to 2, so the curve is kept whole as the basis and only the trim limits it to
    // its first half.
    kk[0] = kk[1] = 0, kk[2] = kk[3] = 2;
    Instance *t = nullptr;
    ASSERT_EQ(export_b_curve(f, 0, 0, nullptr, 0, &t), 0);
    ASSERT_STREQ("trimmed_curve", t->type_name());
    EXPECT_STREQ("b_spline_curve_with_knots", t->ref("basis_curve")->type_name());
    EXPECT_EQ((std::vector<int64_t>{2, 2}),
              ints(t->ref("basis_curve")->aggregate("knot_multiplicities")));

    // A weight that is no weight ends the export with no curve.
    q[1].w = 0;
    // Starts null, so the check after the call shows that a failed export hands back no half-made
    // curve. The same record exported well a moment ago; only the weight has changed.
    Instance *none = nullptr;
    EXPECT_EQ(export_b_curve(f, 0, 0, nullptr, 0, &none), 44);
    EXPECT_EQ(none, nullptr);
    reread();
}

TEST_F(Export, CadBSurfaceKeepsItsWeights)
{
    open_output();
    WFI_ENTITY *e = record(WFI_TYPE_CAD_BSURFACE);
    *add_elements<20>(e, 1) = WFI_BSURF_HEADER{2, 2, 2, 2};
    WFI_POLE *p = add_elements<19>(e, 4);
    // pole (i, j) at element i + 1 + j nu
    p[0] = WFI_POLE{0, 0, 0, 1};
    p[1] = WFI_POLE{2, 0, 0, 2}; // (1, 0): the point (1, 0, 0)
    p[2] = WFI_POLE{0, 1, 0, 1}; // (0, 1)
    p[3] = WFI_POLE{1, 1, 1, 1};
    double *uk = add_elements<14>(e, 4), *vk = add_elements<15>(e, 4);
    for (int i = 0; i < 4; ++i) uk[i] = vk[i] = i < 2 ? 0 : 1;
    Instance *s = nullptr;
    ASSERT_EQ(export_b_surface(e, 0, 0, nullptr, 0, &s), 0);
    ASSERT_STREQ("b_spline_surface_with_knots_and_rational_b_spline_surface", s->type_name());
    // The record runs through u fastest, while the STEP lists are nested by u and then v. Row 1,
    // item 0 is therefore element 2 of the record, whose (2, 0, 0) is divided by weight 2, and row
    // 0, item 1 is element 3. The weights of row 1 come from elements 2 and 4.
    Aggregate rows = s->aggregate("control_points_list");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ((std::vector<double>{1, 0, 0}), coords(rows.list_at(1).ref_at(0)));
    EXPECT_EQ((std::vector<double>{0, 1, 0}), coords(rows.list_at(0).ref_at(1)));
    EXPECT_EQ((std::vector<double>{2, 1}), reals(s->aggregate("weights_data").list_at(1)));
    reread();
}

TEST_F(Export, ElementarySurfacesAndFaces)
{
    read("surfaces.stp");
    map(10);
    WFI_ENTITY *plane = map(30), *lemon = map(47);
    // Must come before the cone is mapped, so that its angle in the file is taken as degrees. The
    // plane and torus above carry no angle.
    map(11); // degree
    WFI_ENTITY *cone = map(34);
    // A sense element is added to the mapped plane and set to 0, to see the reversal arrive as
    // same_sense false on the face.
    int16_t *sense = nullptr;
    ASSERT_EQ(wfi300(plane, WFI_DESC(54), 1), 0);
    ASSERT_EQ(wfi_element<54>(plane, 1, &sense), 0);
    *sense = 0;
    open_output();
    set_option("ANG_UNITS", "Degrees");
    Instance *face = nullptr;
    ASSERT_EQ(make_plane_face(plane, &face), 0);
    EXPECT_STREQ("advanced_face", face->type_name());
    EXPECT_EQ(stepkit::kFalse, face->logical("same_sense"));
    EXPECT_STREQ("plane", face->ref("face_geometry")->type_name());
    Instance *s = nullptr;
    int sn = 1;
    ASSERT_EQ(export_cone_surface(cone, &s, &sn, nullptr), 0);
    EXPECT_NEAR(30, s->real("semi_angle"), 1e-6);
    EXPECT_EQ((std::vector<double>{0, 0, 1}),
              ratios(s->ref("position")->ref("axis"))); // as in the file
    ASSERT_EQ(make_toroidal_surface(lemon, &s, &sn, nullptr), 0);
    // The record keeps a lemon torus as a negative major radius, here -2. The writer splits this
    // into the size, 2, and select_outer false, and the mapping at the end of the test must join
    // them into -2 again.
    EXPECT_STREQ("degenerate_toroidal_surface", s->type_name());
    EXPECT_EQ(s->real("major_radius"), 2.0);
    EXPECT_EQ(stepkit::kFalse, s->logical("select_outer"));
    Instance *pole = nullptr;
    ASSERT_EQ(make_torus_pole_point(lemon, &pole), 0);
    EXPECT_EQ((std::vector<double>{3, 0, 0}), coords(pole));
    Design *b = reread();
    // The lemon torus reads back as the same record.
    WFI_ENTITY *again = nullptr;
    ASSERT_EQ(map_degenerate_toroidal_surface(b->find(s->id()), nullptr, &again), 0);
    EXPECT_EQ(main_of<2920>(again)->major_radius, -2.0);
}

TEST_F(Export, SweptSurfacesFromTheirRecords)
{
    read("surfaces.stp");
    map(11);
    WFI_ENTITY *rev = map(55), *ext = map(64);
    open_output();
    Instance *s = nullptr;
    int sense = 1;
    ASSERT_EQ(make_surface_of_revolution(rev, &s, &sense, nullptr), 0);
    EXPECT_EQ(sense, 1);
    EXPECT_STREQ("circle", s->ref("swept_curve")->type_name());
    EXPECT_EQ((std::vector<double>{0, 1, 0}), ratios(s->ref("axis_position")->ref("axis")));
    ASSERT_EQ(make_surface_of_linear_extrusion(ext, &s, &sense, nullptr), 0);
    EXPECT_EQ(s->ref("extrusion_axis")->real("magnitude"), 1.0);
    reread();
}

TEST_F(Export, PlacementsAndPointsAsTheyStand)
{
    open_output();
    // The axes have length 2 on purpose: the writer must not normalise them.
    double frame[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3};
    Instance *p = make_axis2_placement_3d(frame);
    EXPECT_EQ((std::vector<double>{2, 0, 0}), ratios(p->ref("ref_direction")));
    EXPECT_EQ((std::vector<double>{0, 0, 2}), ratios(p->ref("axis")));
    double back[12] = {0};
    read_axis2_placement_frame(p, back);
    // The y axis is not stored in a placement and is rebuilt as z cross x. From (0, 0, 2) and (2,
    // 0, 0) this gives (0, 4, 0), so its length is 4 and not the 2 of the original frame.
    expect_near({2, 0, 0, 0, 4, 0, 0, 0, 2, 1, 2, 3}, back);
    Instance *op = out_->create("cartesian_transformation_operator_3d");
    op->set_ref("local_origin", p->ref("location"));
    op->set_ref("axis3", p->ref("axis"));
    Instance *q = copy_axis2_placement_3d(op);
    EXPECT_EQ((std::vector<double>{1, 2, 3}), coords(q->ref("location")));
    EXPECT_EQ((std::vector<double>{1, 0, 0}), ratios(q->ref("ref_direction"))); // absent axis1
    WFI_ENTITY *pt = record(WFI_TYPE_CAD_POINT);
    *add_elements<1>(pt, 1) = WFI_XYZ{4, 5, 6};
    name(pt, "pt");
    Instance *c = nullptr;
    ASSERT_EQ(export_point(pt, 0, 0, nullptr, 0, &c), 0);
    EXPECT_STREQ("pt", c->string("name"));
    EXPECT_EQ((std::vector<double>{4, 5, 6}), coords(c));
}

TEST_F(Export, EveryFaceAndEdgeMakerWritesItsGeometry)
{
    read("surfaces.stp");
    map(10);
    // The makers share one signature, so a table can drive them. The ids are those of
    // surfaces.stp; the same number in the edge table below, such as 35, names an instance of
    // curves.stp.
    struct Face {
        uint32_t id;
        int (*maker)(WFI_ENTITY *, STEP_INST **);
        const char *surface;
    } faces[] = {
        {30, make_plane_face, "plane"},
        {31, make_cylindrical_face, "cylindrical_surface"},
        {34, export_oriented_cone, "conical_surface"},
        {35, make_spherical_face, "spherical_surface"},
        {49, make_toroidal_face, "toroidal_surface"},
        {55, make_revolution_face, "surface_of_revolution"},
        {64, make_extrusion_face, "surface_of_linear_extrusion"},
        {78, make_b_spline_face, "b_spline_surface_with_knots"},
        {76, make_rational_b_spline_face,
         "b_spline_surface_with_knots_and_rational_b_spline_surface"},
    };
    std::vector<std::pair<WFI_ENTITY *, const Face *>> made;
    // The loop variable is a reference, so the stored address points into the table itself and
    // stays good for the later loop.
    for (const Face &f : faces) made.push_back({map(f.id), &f});
    // Taking the design out of design_ keeps the next read from destroying it, so both fixtures
    // stay open while the writers run. The test then owns it and destroys it at the end.
    Design *in = design_;
    design_ = nullptr;
    read("curves.stp");
    map(9);
    struct Edge {
        uint32_t id;
        int (*maker)(WFI_ENTITY *, STEP_INST **);
        const char *curve;
    } edges[] = {
        {35, make_line_edge, "line"},
        {40, make_circle_edge, "circle"},
        {53, make_ellipse_edge, "ellipse"},
        {77, make_b_spline_edge, "b_spline_curve_with_knots"},
        {73, make_rational_b_spline_edge, "b_spline_curve_with_knots_and_rational_b_spline_curve"},
    };
    std::vector<std::pair<WFI_ENTITY *, const Edge *>> curves;
    for (const Edge &e : edges) curves.push_back({map(e.id), &e});
    open_output();
    for (auto &m : made) {
        SCOPED_TRACE(m.second->surface);
        Instance *face = nullptr;
        ASSERT_EQ(m.second->maker(m.first, &face), 0);
        ASSERT_NE(nullptr, face);
        EXPECT_STREQ(m.second->surface, face->ref("face_geometry")->type_name());
    }
    for (auto &c : curves) {
        SCOPED_TRACE(c.second->curve);
        Instance *edge = nullptr;
        ASSERT_EQ(c.second->maker(c.first, &edge), 0);
        ASSERT_NE(nullptr, edge);
        EXPECT_STREQ(c.second->curve, edge->ref("edge_geometry")->type_name());
    }
    // A rational record given to the plain writer (or the other way round) makes nothing.
    Instance *none = nullptr;
    // Relies on the rational curve being the last row of the edge table; a new row must go before
    // it.
    EXPECT_NE(0, make_b_spline_curve_with_knots(curves.back().first, &none, nullptr));
    EXPECT_EQ(none, nullptr);
    reread();
    Design::destroy(in);
}

} // namespace
