// Creating instances and writing them: simple and complex instances (rational B-splines,
// unit complexes), typed select values, string escapes, shortest round-trip reals, and the
// safe save (temporary name, then rename).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "helpers.h"

using namespace stepkit;
using sktest::read_text;

namespace {

// Gives every attribute a value, the name as an empty string, so the point can be written and read
// back whole. Callers don't free it; the tests destroy only the design.
Instance *point(Design *d, double x, double y, double z)
{
    Instance *p = d->create("cartesian_point");
    p->set_string("name", "");
    Aggregate c = p->new_aggregate("coordinates");
    c.append_real(x);
    c.append_real(y);
    c.append_real(z);
    return p;
}

// Writes d to text, reads it back; the reread design is current.
Design *round_trip(Design *d, std::string *text = nullptr)
{
    // The result is a second design, which the caller must check for null and destroy apart from
    // d.
    std::string out;
    d->write_to(out);
    // Handed out before the read, so the caller has the text even when reading fails.
    if (text) *text = out;
    return read_text(out);
}

TEST(Write, ComplexInstancesRationalSplinesAndUnits)
{
    // Capturing starts before the first instance is made, so a message from creating, setting,
    // writing or reading fails the check after the round trip.
    sktest::MessageCapture mc;
    Design *d = Design::new_design("complexes");
    ASSERT_NE(d, nullptr);
    // A rational B-spline curve of degree 2 (a quarter circle).
    std::vector<Instance *> pts = {point(d, 1, 0, 0), point(d, 1, 1, 0), point(d, 0, 1, 0)};
    Instance *c = d->create("rational_b_spline_curve_and_b_spline_curve_with_knots");
    ASSERT_NE(c, nullptr);
    // The type name lists its parts alphabetically, whatever order create() was given: here
    // rational_b_spline_curve was asked for first and comes back last.
    EXPECT_STREQ(c->type_name(), "b_spline_curve_with_knots_and_rational_b_spline_curve");
    EXPECT_TRUE(c->set_string("name", "arc"));
    EXPECT_TRUE(c->set_integer("degree", 2));
    Aggregate cp = c->new_aggregate("control_points_list");
    for (Instance *p : pts) cp.append_ref(p);
    EXPECT_TRUE(c->set_enum("curve_form", "CIRCULAR_ARC"));
    EXPECT_TRUE(c->set_logical("closed_curve", kFalse));
    EXPECT_TRUE(c->set_logical("self_intersect", kFalse));
    // The multiplicities must add up to control points + degree + 1: 3 + 3 = 3 + 2 + 1. Full
    // multiplicity at both ends makes the curve start and end on its outer control points.
    Aggregate km = c->new_aggregate("knot_multiplicities");
    km.append_integer(3);
    km.append_integer(3);
    Aggregate kn = c->new_aggregate("knots");
    kn.append_real(0.0);
    kn.append_real(1.0);
    c->set_enum("knot_spec", "unspecified");
    Aggregate w = c->new_aggregate("weights_data");
    w.append_real(1.0);
    // The middle weight is the cosine of half the 90 degree arc, cos 45 = sqrt(0.5), which makes
    // the curve an exact circle. It has no short decimal form, so it also tests the real format.
    w.append_real(std::sqrt(0.5));
    w.append_real(1.0);

    // A rational B-spline surface, 2 x 2 control points (list of list) and weights.
    Instance *s = d->create_complex({"b_spline_surface_with_knots", "rational_b_spline_surface",
                                     "b_spline_surface", "surface"});
    ASSERT_NE(s, nullptr);
    // The list given above also names the supertypes b_spline_surface and surface; the type name
    // keeps only the two most derived parts.
    EXPECT_STREQ(s->type_name(), "b_spline_surface_with_knots_and_rational_b_spline_surface");
    s->set_string("name", "");
    s->set_integer("u_degree", 1);
    s->set_integer("v_degree", 1);
    Aggregate grid = s->new_aggregate("control_points_list");
    Aggregate ws = s->new_aggregate("weights_data");
    for (int i = 0; i < 2; ++i) {
        Aggregate row = grid.append_list();
        Aggregate wrow = ws.append_list();
        for (int j = 0; j < 2; ++j) {
            // The outer index becomes x and the inner one y, and the weight is 1 + i + j. Entry
            // [1][1] therefore holds x = 1 and weight 3, a weight no other entry has, which the
            // checks after rereading look up.
            row.append_ref(point(d, i, j, 0));
            wrow.append_real(1.0 + i + j);
        }
    }
    s->set_enum("surface_form", "plane_surf");
    s->set_logical("u_closed", kFalse);
    s->set_logical("v_closed", kFalse);
    s->set_logical("self_intersect", kFalse);
    for (const char *a : {"u_multiplicities", "v_multiplicities"}) {
        // Degree 1 with two control points each way needs 2 + 1 + 1 = 4 knots, given as 2 + 2.
        Aggregate m = s->new_aggregate(a);
        m.append_integer(2);
        m.append_integer(2);
    }
    for (const char *a : {"u_knots", "v_knots"}) {
        Aggregate m = s->new_aggregate(a);
        m.append_real(0.0);
        m.append_real(1.0);
    }
    s->set_enum("knot_spec", "unspecified");

    // Unit complexes and a context complex.
    Instance *mm = d->create("length_unit_and_si_unit");
    // Enumeration names are given in lower case here and in capitals for the curve form; the
    // written text is expected in capitals, .MILLI. and .METRE.
    mm->set_enum("prefix", "milli");
    mm->set_enum("name", "metre");
    // The refusal must be silent as well, since the test later expects no message at all. The
    // attribute appears in the text as an asterisk.
    EXPECT_FALSE(mm->set_real("dimensions", 1.0)); // derived
    Instance *rad = d->create("plane_angle_unit_and_si_unit");
    rad->unset("prefix");
    rad->set_enum("name", "radian");
    Instance *mwu = d->create("plane_angle_measure_with_unit");
    // The attribute is a select, so the value carries the name of its type, and the text must show
    // it around the number. The number is pi / 180, one degree in radians.
    mwu->set_typed_real("value_component", "plane_angle_measure", 0.0174532925);
    mwu->set_ref("unit_component", rad);
    Instance *dim = d->create("dimensional_exponents");
    for (const char *a : {"length_exponent", "mass_exponent", "time_exponent",
                          "electric_current_exponent", "thermodynamic_temperature_exponent",
                          "amount_of_substance_exponent", "luminous_intensity_exponent"})
        dim->set_real(a, 0.0);
    Instance *deg = d->create("conversion_based_unit_and_plane_angle_unit");
    // Unlike in the SI units, dimensions is an ordinary attribute here and needs a real instance;
    // all seven exponents are 0 because an angle has no dimension.
    deg->set_ref("dimensions", dim);
    deg->set_string("name", "DEGREE");
    deg->set_ref("conversion_factor", mwu);
    Instance *ctx = d->create("geometric_representation_context_and_global_unit_assigned_context_"
                              "and_global_uncertainty_assigned_context");
    ASSERT_NE(ctx, nullptr);
    ctx->set_string("context_identifier", "");
    ctx->set_string("context_type", "3D");
    ctx->set_integer("coordinate_space_dimension", 3);
    Aggregate units = ctx->new_aggregate("units");
    units.append_ref(mm);
    units.append_ref(deg);
    // Creates the list and leaves it empty, which is a value of its own and not the same as an
    // unset attribute.
    ctx->new_aggregate("uncertainty");

    std::string text;
    Design *r = round_trip(d, &text);
    ASSERT_NE(r, nullptr);
    // The streamed part is evaluated only when the check fails, so mc.all[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(mc.all.empty()) << mc.all[0].text;
    // NAMED_UNIT was not named in create(): the inherited part is added, and the parts are written
    // in alphabetical order.
    EXPECT_NE(text.find("=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("PLANE_ANGLE_MEASURE(0.0174532925)"), std::string::npos);
    EXPECT_NE(text.find("=(BOUNDED_CURVE()B_SPLINE_CURVE(2,"), std::string::npos) << text;
    EXPECT_TRUE(sktest::same_instances(d, r));
    // Instances keep their ids through the round trip, so an id from d finds its counterpart in r.
    Instance *rc = r->find(c->id());
    EXPECT_TRUE(rc->isa("rational_b_spline_curve"));
    EXPECT_EQ(rc->aggregate("weights_data").real_at(1), std::sqrt(0.5));
    Instance *rs = r->find(s->id());
    EXPECT_EQ(rs->aggregate("control_points_list")
                  .list_at(1)
                  .ref_at(1)
                  ->aggregate("coordinates")
                  .real_at(0),
              1.0);
    EXPECT_EQ(rs->aggregate("weights_data").list_at(1).real_at(1), 3.0);
    // The two last parts were given the other way round; "unc" sorts before "uni".
    EXPECT_STREQ(r->find(ctx->id())->type_name(),
                 "geometric_representation_context_and_global_uncertainty_assigned_context_and_"
                 "global_unit_assigned_context");
    Design::destroy(r);
    Design::destroy(d);
}

TEST(Write, RealsReadBackToTheSameDouble)
{
    // The fixed seed repeats the same values on each run with the same library, so a failure can
    // be reproduced.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<uint64_t> bits;
    // Edge cases first: both zeros, the smallest subnormal, the largest finite double, and an
    // integer with more digits than a double's 53 bits can hold.
    std::vector<double> vals = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1e-300,
                                4.9e-324,
                                1.7976931348623157e308,
                                123456789012345678.0,
                                25.4,
                                1e21,
                                1e-7,
                                3.0e10};
    for (int k = 0; k < 2000; ++k) {
        // Random bit patterns spread over the whole exponent range, which random values from an
        // interval would not. Patterns that give infinity or NaN are dropped.
        uint64_t b = bits(rng);
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v)) vals.push_back(v);
    }
    Design *d = Design::new_design("reals");
    Instance *p = d->create("cartesian_point");
    p->set_string("name", "");
    Aggregate c = p->new_aggregate("coordinates");
    for (double v : vals) c.append_real(v);
    std::string text;
    Design *r = round_trip(d, &text);
    ASSERT_NE(r, nullptr);
    Aggregate rc = r->find(p->id())->aggregate("coordinates");
    ASSERT_EQ(rc.size(), vals.size());
    for (size_t k = 0; k < vals.size(); ++k) {
        // A whole number must keep its decimal point in the text, or it would read back as an
        // integer.
        EXPECT_EQ(rc.at(k)->kind, Kind::Real);
        // The sign needs its own check because -0.0 == 0.0 is true.
        EXPECT_EQ(std::signbit(rc.real_at(k)), std::signbit(vals[k]));
        EXPECT_EQ(rc.real_at(k), vals[k]) << k;
    }
    char buf[40];
    struct {
        double v;
        const char *text;
    } fmt[] = {{1.0, "1."},      {0.5, "0.5"},        {-2.0, "-2."},
               {1e21, "1.E+21"}, {1.5e-7, "1.5E-07"}, {0.0, "0."}};
    // Pins the exact spelling: the point stays even with no decimals after it, and the exponent
    // has a sign and at least two digits, as in 1.5E-07.
    for (auto &f : fmt) {
        format_real(f.v, buf);
        EXPECT_STREQ(buf, f.text);
    }
    Design::destroy(r);
    Design::destroy(d);
}

TEST(Write, StringsKeepTheirTextThroughEscapes)
{
    // UTF-8 characters of two, three and four bytes, a control character, the empty string, and a
    // text that already holds a doubled quote and must not come back with a single one.
    const char *texts[] = {
        "plain",     "it's", "back\\slash", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x99\x82",
        "tab\there", "",     "x''y"};
    Design *d = Design::new_design("strings");
    std::vector<Instance *> made;
    for (const char *t : texts) {
        Instance *p = d->create("product");
        p->set_string("id", t);
        made.push_back(p);
    }
    std::string text;
    Design *r = round_trip(d, &text);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(text.find("'it''s'"), std::string::npos);
    EXPECT_NE(text.find("'back\\\\slash'"), std::string::npos);
    // The two bytes C3 A9 are the one character U+00E9, so the file has one group of four hex
    // digits between the opening and closing escapes.
    EXPECT_NE(text.find("'caf\\X2\\00E9\\X0\\'"), std::string::npos);
    for (size_t k = 0; k < made.size(); ++k)
        EXPECT_STREQ(r->find(made[k]->id())->string("id"), texts[k]);
    // Every byte of the text is 7-bit.
    for (char ch : text) EXPECT_LT((unsigned char)ch, 0x80u);
    Design::destroy(r);
    Design::destroy(d);
}

TEST(Write, StringsAreMutableBuffers)
{
    Design *d = Design::new_design("mutable");
    Instance *a = d->create("product");
    Instance *b = d->create("product");
    a->set_string("id", "  same");
    b->set_string("id", "  same");
    char *id = a->string("id");
    // memmove, because source and target overlap; the + 1 takes the terminator along, so five
    // bytes move.
    std::memmove(id, id + 2, std::strlen(id + 2) + 1); // cut leading blanks in place
    EXPECT_STREQ(a->string("id"), "same");
    EXPECT_STREQ(b->string("id"), "  same"); // no sharing between instances
    std::string text;
    d->write_to(text);
    // The writer sees the edit too, as string() returns the stored text itself and not a copy.
    EXPECT_NE(text.find("PRODUCT('same',"), std::string::npos);
    Design::destroy(d);
}

TEST(Write, ValuesTakenFromAnotherAttributeAreCopies)
{
    Design *d = Design::new_design("copies");
    Instance *a = d->create("product");
    Instance *b = d->create("product");
    a->set_string("name", "shared name");
    Aggregate ctx = a->new_aggregate("frame_of_reference");
    Instance *mc = d->create("mechanical_context");
    ctx.append_ref(mc);
    // A whole value, and a list, given to another instance.
    ASSERT_TRUE(b->set("name", *a->find("name")));
    ASSERT_TRUE(b->set("frame_of_reference", *a->find("frame_of_reference")));
    Instance *s = d->create("shape_aspect");
    ASSERT_TRUE(s->set("name", *a->find("name")));
    Aggregate labels = d->create("person")->new_aggregate("middle_names");
    ASSERT_TRUE(labels.append(*a->find("name")));
    // Any target still sharing a's buffer would now show the capital S.
    a->string("name")[0] = 'S'; // edited in place
    EXPECT_STREQ(a->string("name"), "Shared name");
    EXPECT_STREQ(b->string("name"), "shared name");
    EXPECT_STREQ(s->string("name"), "shared name");
    EXPECT_STREQ(labels.string_at(0), "shared name");
    // The lists are separate too: appending to one leaves the other.
    a->aggregate("frame_of_reference").append_ref(d->create("mechanical_context"));
    EXPECT_EQ(a->aggregate("frame_of_reference").size(), 2u);
    EXPECT_EQ(b->aggregate("frame_of_reference").size(), 1u);
    // Only the list is copied; its elements still refer to the same instance.
    EXPECT_EQ(b->aggregate("frame_of_reference").ref_at(0), mc);
    Design::destroy(d);
}

TEST(Write, HeaderDefaultsAndSettings)
{
    Design *d = Design::new_design("hdr");
    d->header("file_name")->set_string("name", "given.stp");
    Aggregate au = d->header("file_name")->new_aggregate("author");
    au.append_string("Someone");
    std::string text;
    d->write_to(text);
    // Nothing above sets the description, so these are the defaults. The schema name checked below
    // is filled in the same way.
    EXPECT_NE(text.find("FILE_DESCRIPTION((''),'2;1');"), std::string::npos) << text;
    EXPECT_NE(text.find("FILE_NAME('given.stp','"), std::string::npos);
    EXPECT_NE(text.find(",('Someone'),"), std::string::npos);
    EXPECT_NE(text.find("FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));"), std::string::npos);
    Design::destroy(d);
}

TEST(Write, SaveGoesThroughATemporaryFile)
{
    std::string dir = std::string(ZQ_BINARY_DIR) + "/stepkit_save";
    std::string mk = "mkdir -p " + dir;
    ASSERT_EQ(std::system(mk.c_str()), 0);
    Design *d = Design::new_design("saved");
    d->set_directory(dir.c_str());
    // One point is enough content for the comparison after reading.
    point(d, 1, 2, 3);
    ASSERT_TRUE(d->save());
    // The path is made of the directory, the design's name and the default extension.
    EXPECT_EQ(d->path(), dir + "/saved.stp");
    Design *r = Design::read((dir + "/saved.stp").c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(sktest::same_instances(d, r));
    Design::destroy(r);
    // A failed save leaves the existing file alone and no temporary behind.
    sktest::MessageCapture mc;
    // The folders don't exist, so the file can't be created there.
    d->set_directory((dir + "/no/such/dir").c_str());
    EXPECT_FALSE(d->save());
    EXPECT_TRUE(mc.has(kMsgWrite));
    d->set_directory(dir.c_str());
    // The extension is given without its dot.
    d->set_extension("step");
    ASSERT_TRUE(d->save_as("other"));
    EXPECT_TRUE(file_exists((dir + "/other.step").c_str()));
    // grep returns 0 on a match, so a nonzero result means no name has anything after ".stp.";
    // saved.stp itself doesn't match.
    EXPECT_NE(std::system(("ls " + dir + " | grep -q '\\.stp\\.'").c_str()), 0);
    Design::destroy(d);
}

} // namespace
