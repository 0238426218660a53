// Part 21 reading: values of every kind, forward references, complex and generic instances,
// header objects, and damaged input (each case: a message naming the line and the id, the rest
// of the file kept, no crash).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include <stdlib.h>
#include <unistd.h>

#include "helpers.h"

using namespace stepkit;
using sktest::MessageCapture;
using sktest::p21;
using sktest::read_text;

namespace {

TEST(Read, ValuesOfEveryKind)
{
    MessageCapture mc;
    Design *d = read_text(
        p21("#1=CARTESIAN_POINT('p1',(1.5,-2.E-3,3));\n"
            "#2=DIRECTION('',(0.,0.,1.));\n"
            "#3=AXIS2_PLACEMENT_3D('a',#1,#2,$);\n"
            "#4=B_SPLINE_CURVE_WITH_KNOTS('',1,(#1,#5),.UNSPECIFIED.,.F.,.U.,(2,2),(0.,1.),"
            ".UNSPECIFIED.);\n"
            "#5=CARTESIAN_POINT('it''s \\X2\\00E9\\X0\\ \\\\ x',(0.,0.,0.));\n"
            "#6=MEASURE_REPRESENTATION_ITEM('volume',VOLUME_MEASURE(12.5),#7);\n"
            "#7=DERIVED_UNIT((#8));\n"
            "#8=DERIVED_UNIT_ELEMENT(#9,3.);\n"
            "#9=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"));
    ASSERT_NE(d, nullptr);
    // The text after << is evaluated only when the check fails, so all[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(mc.all.empty()) << mc.all[0].text;
    EXPECT_EQ(Design::current(), d);
    EXPECT_EQ(d->instance_count(), 9u);
    EXPECT_EQ(d->largest_id(), 9u);

    Instance *p = d->find(1);
    EXPECT_STREQ(p->type_name(), "cartesian_point");
    EXPECT_STREQ(p->string("name"), "p1");
    Aggregate c = p->aggregate("coordinates");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c.real_at(0), 1.5);
    EXPECT_EQ(c.real_at(1), -2e-3);
    EXPECT_EQ(c.real_at(2), 3.0); // an integer in a real list reads as a real
    // The element keeps the kind it was written with; the conversion to 3.0 happens in real_at and
    // not in the stored value.
    EXPECT_EQ(c.at(2)->kind, Kind::Integer);

    Instance *a = d->find(3);
    EXPECT_EQ(a->ref("location"), p);
    EXPECT_EQ(a->ref("axis"), d->find(2));
    // A $ in the file reads as not set.
    EXPECT_FALSE(a->is_set("ref_direction"));
    EXPECT_TRUE(a->is_set("name"));

    Instance *b = d->find(4);
    EXPECT_EQ(b->integer("degree"), 1);
    EXPECT_EQ(b->aggregate("control_points_list").ref_at(1), d->find(5)); // forward reference
    // Enumeration values come back in lower case and without their dots.
    EXPECT_STREQ(b->enum_value("curve_form"), "unspecified");
    EXPECT_EQ(b->logical("closed_curve"), kFalse);
    // .U. is a third value, so a logical cannot be handled as a bool.
    EXPECT_EQ(b->logical("self_intersect"), kUnknown);

    EXPECT_STREQ(d->find(5)->string("name"), "it's \xC3\xA9 \\ x");

    const Value *vc = d->find(6)->find("value_component");
    // This select value is written with its type, VOLUME_MEASURE(12.5), so the name comes from the
    // wrapper and the number from the value inside it.
    EXPECT_STREQ(vc->typed_name(), "volume_measure");
    EXPECT_STREQ(vc->select_member(), "volume_measure");
    EXPECT_EQ(vc->typed_value()->as_real(), 12.5);
    // A select that holds a reference has no wrapper; its member name is the type of the instance
    // referred to, here #7.
    EXPECT_STREQ(d->find(6)->find("unit_component")->select_member(), "derived_unit");

    Instance *u = d->find(9);
    // named_unit is missing from the combined name because the other two parts inherit from it,
    // yet the type test for it below still holds.
    EXPECT_STREQ(u->type_name(), "length_unit_and_si_unit");
    EXPECT_TRUE(u->is_complex());
    EXPECT_TRUE(u->isa("named_unit"));
    EXPECT_TRUE(u->isa("si_unit"));
    // An exact match needs the whole combined name, in either case; one part such as si_unit is
    // not enough.
    EXPECT_TRUE(u->is_exactly("LENGTH_UNIT_AND_SI_UNIT"));
    EXPECT_FALSE(u->is_exactly("si_unit"));
    EXPECT_STREQ(u->enum_value("prefix"), "milli");
    EXPECT_STREQ(u->enum_value("name"), "metre");
    // The * in the file is kept as a kind of its own, different from an unset $.
    EXPECT_EQ(u->find("dimensions")->kind, Kind::Derived);
    // Gives the same instance when the type fits and null when it does not; nothing is converted.
    EXPECT_EQ(u->as("si_unit"), u);
    EXPECT_EQ(u->as("conversion_based_unit"), nullptr);
    EXPECT_EQ(p->as("curve"), nullptr);
    Design::destroy(d);
    // Destroying the current design leaves no current design.
    EXPECT_EQ(Design::current(), nullptr);
}

// Reals as other programs write them (fixed with many decimals, few digits, exponents, leading
// and trailing zeros, 17 and more significant digits) read to the double that strtod gives.
TEST(Read, RealsInEveryWrittenFormGiveTheNearestDouble)
{
    // A fixed seed, so a failing number turns up again in the next run.
    std::mt19937_64 rng(11);
    // Draws the exponent and not the value, which spreads the numbers evenly over sixty powers of
    // ten.
    std::uniform_real_distribution<double> mag(-30.0, 30.0);
    std::uniform_int_distribution<int> pick(0, 6);
    // Hand-picked hard cases. 9007199254740993 is 2^53 + 1, halfway between two doubles; 1.E22 is
    // exact as a double while 1.E23 is not; 4.9E-324 and 2.2250738585072014E-308 are the smallest
    // subnormal and the smallest normal double.
    std::vector<std::string> texts = {"0.",
                                      "-0.",
                                      "0.000000000000000000",
                                      "1.000000000000000000",
                                      "-12.34500000000000000",
                                      "0.1",
                                      "0.30000000000000004",
                                      "9007199254740993.",
                                      "1.E22",
                                      "1.E23",
                                      "123456789.123456789",
                                      "4.9E-324",
                                      "2.2250738585072014E-308",
                                      "+7.5",
                                      "1.5e3",
                                      "0.000001234",
                                      "1234567890123456789012345.0"};
    for (int k = 0; k < 4000; ++k) {
        double v = std::pow(10.0, mag(rng)) * (k % 2 ? -1.0 : 1.0);
        // The longest text comes from %.18f near -1e30: a sign, 31 digits, a point and 18 decimals
        // make 51 characters, which fits with its end mark.
        char b[64];
        switch (pick(rng)) {
            case 0: std::snprintf(b, sizeof b, "%.18f", v); break;
            case 1: std::snprintf(b, sizeof b, "%.15G", v); break;
            case 2: std::snprintf(b, sizeof b, "%.17G", v); break;
            case 3: std::snprintf(b, sizeof b, "%.6E", v); break;
            case 4: std::snprintf(b, sizeof b, "%.3f", v); break;
            case 5: std::snprintf(b, sizeof b, "%.20G", v); break;
            default: std::snprintf(b, sizeof b, "%.10f", v); break;
        }
        std::string t = b;
        // %G can leave out the decimal point, which a Part 21 real must have. The point goes
        // before the exponent, so 1E+22 becomes 1.E+22, or at the end if there is none.
        if (t.find('.') == std::string::npos) {
            size_t e = t.find('E');
            t.insert(e == std::string::npos ? t.size() : e, ".");
        }
        texts.push_back(t);
    }
    std::string list;
    // All 4017 numbers go into a single point, far more than a real point has, so one read covers
    // them and the list length is tested too.
    for (size_t k = 0; k < texts.size(); ++k) list += (k ? "," : "") + texts[k];
    MessageCapture mc;
    Design *d = read_text(p21("#1=CARTESIAN_POINT('',(" + list + "));\n"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(mc.all.empty()) << mc.all[0].text;
    Aggregate c = d->find(1)->aggregate("coordinates");
    ASSERT_EQ(c.size(), texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        double want = std::strtod(texts[k].c_str(), nullptr);
        // Makes sure the text was read as a real; real_at would also accept an integer and hide
        // the difference.
        ASSERT_EQ(c.at(k)->kind, Kind::Real) << texts[k];
        double got = c.real_at(k);
        // Compares the bytes, because == would take -0. and 0. for the same number.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << texts[k] << ": " << got << " vs " << want;
    }
    Design::destroy(d);
}

TEST(Read, HeaderObjects)
{
    // Written out in full so that each header field has a known value. The comment inside the
    // header must be skipped.
    Design *d = read_text(
        "ISO-10303-21;\nHEADER;\n/* a comment */\nFILE_DESCRIPTION(('first','second'),'2;1');\n"
        "FILE_NAME('part.stp','2001-02-03T04:05:06',('A. Author'),('Org'),'pre 1','sys 2','ok');\n"
        "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n");
    ASSERT_NE(d, nullptr);
    Instance *fd = d->header("file_description");
    Instance *fn = d->header("file_name");
    ASSERT_TRUE(fd && fn && d->header("file_schema"));
    EXPECT_EQ(fd->aggregate("description").size(), 2u);
    EXPECT_STREQ(fd->aggregate("description").string_at(1), "second");
    EXPECT_STREQ(fd->string("implementation_level"), "2;1");
    EXPECT_STREQ(fn->string("name"), "part.stp");
    EXPECT_STREQ(fn->string("time_stamp"), "2001-02-03T04:05:06");
    EXPECT_STREQ(fn->aggregate("author").string_at(0), "A. Author");
    EXPECT_STREQ(fn->aggregate("organization").string_at(0), "Org");
    EXPECT_STREQ(fn->string("preprocessor_version"), "pre 1");
    EXPECT_STREQ(fn->string("originating_system"), "sys 2");
    EXPECT_STREQ(fn->string("authorization"), "ok");
    // An unknown header name gives null, which is why the three objects above are tested before
    // they are used.
    EXPECT_EQ(d->header("no_such"), nullptr);
    ASSERT_EQ(d->schema_count(), 1u);
    EXPECT_STREQ(d->schema_name(0), "config_control_design");
    // Header objects are not part of the instance count, and an empty data section is a valid
    // file.
    EXPECT_EQ(d->instance_count(), 0u);
    Design::destroy(d);
}

TEST(Read, UnknownEntitiesAreKeptAndReportedOncePerName)
{
    MessageCapture mc;
    ReadReport rep;
    Design *d = read_text(p21("#1=MY_THING('a',(1,2),#2);\n#2=CARTESIAN_POINT('',(0.,0.,0.));\n"
                              "#3=MY_THING('b',(),$);\n"
                              "#4=(MY_PART(1)CARTESIAN_POINT('',(1.,2.,3.))OTHER_PART());\n"),
                          &rep);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->instance_count(), 4u);
    // MY_THING occurs in #1 and #3 but is reported once; unknown parts of a complex instance count
    // as names too.
    EXPECT_EQ(mc.count(kMsgUnknownEntity), 3u); // my_thing, my_part, other_part
    const sktest::Captured *m = mc.first(kMsgUnknownEntity);
    // The report names the first use, #1 on the first data line.
    EXPECT_EQ(m->line, 8u);
    EXPECT_EQ(m->id, 1u);
    // Names stand in the order in which the file first uses them, in lower case.
    EXPECT_EQ(rep.unknown_names, (std::vector<std::string>{"my_thing", "my_part", "other_part"}));
    Instance *g = d->find(1);
    EXPECT_TRUE(g->is_generic());
    EXPECT_STREQ(g->type_name(), "my_thing");
    // The parameters are kept and references among them resolved.
    Aggregate params(g->attribute_value(0), g);
    // A generic instance holds its whole parameter list in attribute 0. The inner list (1,2)
    // counts as one parameter, so #2 stands at index 2.
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params.ref_at(2), d->find(2));
    // Parts are joined in alphabetical order, although the file gives MY_PART first.
    EXPECT_STREQ(d->find(4)->type_name(), "cartesian_point_and_my_part_and_other_part");
    EXPECT_FALSE(g->isa("representation_item"));
    // Users see generic instances through the generic reference index too.
    EXPECT_EQ(d->users_of(d->find(2)), std::vector<Instance *>{g});
    Design::destroy(d);
}

// Damaged input: each case gives the message code, the line and id it must name, and the
// instances that must survive.
struct Damage {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores.
    const char *name;
    std::string data;
    int code;
    uint32_t line, id;
    // In id order. Some damage costs only a value and the instance stays, as with a dangling
    // reference or a wrong attribute count; a syntax error inside an instance drops it.
    std::vector<uint32_t> kept;
};

// Empty on purpose: it only ties the table's element type to the test.
class ReadDamaged : public ::testing::TestWithParam<Damage> {};

TEST_P(ReadDamaged, ReportsLineAndIdAndKeepsTheRest)
{
    const Damage &c = GetParam();
    MessageCapture mc;
    Design *d = read_text(p21(c.data));
    ASSERT_NE(d, nullptr);
    // Looks for the first message with this code, so a case may give other messages as well.
    const sktest::Captured *m = mc.first(c.code);
    ASSERT_NE(m, nullptr) << "no message " << c.code;
    EXPECT_EQ(m->line, c.line) << m->text;
    EXPECT_EQ(m->id, c.id) << m->text;
    std::vector<uint32_t> ids;
    for (Instance *i : d->instances()) ids.push_back(i->id());
    EXPECT_EQ(ids, c.kept);
    // What was kept can be written and read again.
    std::string out;
    // Damage that was tolerated must not leak into the output. The text is independent of the
    // design, which can be destroyed before the second read.
    d->write_to(out);
    Design::destroy(d);
    Design *again = read_text(out);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->instance_count(), c.kept.size());
    Design::destroy(again);
}

// Data starts on line 8 of the p21() text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDamaged,
    ::testing::Values(
        Damage{"bad_token",
               "#1=DIRECTION('',(0.,0.,1.));\n#2=DIRECTION('',(0.,%,1.));\n"
               "#3=DIRECTION('',(1.,0.,0.));\n",
               kMsgSyntax,
               9,
               2,
               {1, 3}},
        Damage{"missing_semicolon",
               "#1=DIRECTION('',(0.,0.,1.))\n#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgSyntax,
               9,
               1,
               {2}},
        Damage{"unterminated_string",
               "#1=DIRECTION('',(0.,0.,1.));\n#2=PRODUCT('abc,'x',$,());\n"
               "#3=DIRECTION('',(1.,0.,0.));\n",
               kMsgSyntax,
               9,
               2,
               {1, 3}},
        Damage{"dangling_reference",
               "#1=AXIS2_PLACEMENT_3D('',#7,$,$);\n"
               "#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgDanglingRef,
               8,
               1,
               {1, 2}},
        Damage{"duplicate_id",
               "#1=DIRECTION('',(0.,0.,1.));\n#1=DIRECTION('',(1.,0.,0.));\n",
               kMsgDuplicateId,
               9,
               1,
               {1}},
        Damage{"too_few_attributes",
               "#1=DIRECTION('');\n#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgAttrCount,
               8,
               1,
               {1, 2}},
        Damage{
            "too_many_attributes", "#1=DIRECTION('',(1.,0.,0.),5,6);\n", kMsgAttrCount, 8, 1, {1}},
        Damage{"deep_nesting",
               "#1=DIRECTION('',(" + std::string(200, '(') + std::string(200, ')') +
                   "));\n#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgNesting,
               8,
               1,
               {2}},
        Damage{"huge_number",
               "#1=DIRECTION('',(1.E999,0.,0.));\n#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgNumber,
               8,
               1,
               {1, 2}},
        Damage{"huge_id",
               "#99999999999=DIRECTION('',(1.,0.,0.));\n#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgSyntax,
               8,
               0,
               {2}},
        Damage{"bad_exponent",
               "#1=DIRECTION('',(1.E,0.,0.));\n#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgSyntax,
               8,
               1,
               {2}},
        Damage{"garbage_line",
               "#1=DIRECTION('',(1.,0.,0.));\nthis is not STEP;\n"
               "#2=DIRECTION('',(1.,0.,0.));\n",
               kMsgSyntax,
               9,
               0,
               {1, 2}},
        Damage{"complex_partial_missing",
               "#1=(LENGTH_UNIT()SI_UNIT(.MILLI.,.METRE.));\n",
               kMsgComplex,
               8,
               1,
               {1}},
        Damage{"sparse_ids",
               "#4000000000=DIRECTION('',(1.,0.,0.));\n"
               "#5=AXIS2_PLACEMENT_3D('',#6,#4000000000,$);\n#5=DIRECTION('',(1.,0.,0.));\n",
               kMsgDanglingRef,
               9,
               5,
               {5, 4000000000u}}),
    [](const ::testing::TestParamInfo<Damage> &i) { return std::string(i.param.name); });

TEST(Read, UnterminatedStringAtEndGoesOnAtTheNextInstanceLine)
{
    MessageCapture mc;
    // An odd quote count: the string of #1 runs to the end of the file.
    std::string text =
        "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n"
        "#1=PRODUCT('abc,$,());\n#2=DIRECTION('',(1.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";
    // The '' of #2 reads as an escaped quote inside the string opened in #1, so no closing quote
    // is ever found. The reader has to give up #1 and go back to the line of #2.
    Design *d = read_text(text);
    ASSERT_NE(d, nullptr);
    const sktest::Captured *m = mc.first(kMsgUnterminated);
    ASSERT_NE(m, nullptr);
    // Names the line where the string opens, not the end of the file where the search stopped.
    EXPECT_EQ(m->line, 6u);
    EXPECT_EQ(m->id, 1u);
    EXPECT_EQ(d->instance_count(), 1u);
    EXPECT_NE(d->find(2), nullptr);
    Design::destroy(d);
}

TEST(Read, TruncatedFilesKeepWhatWasRead)
{
    std::string full = p21("#1=DIRECTION('',(1.,0.,0.));\n#2=DIRECTION('',(0.,1.,0.));\n");
    // Steps of 7 bytes let the cuts fall inside keywords, numbers and strings as well as between
    // them.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        MessageCapture mc;
        std::string part = full.substr(0, cut);
        Design *d = read_text(part);
        // The opening keyword with its semicolon has 13 characters. Cuts 0 and 7 fall short of it;
        // 14 is the first that must give a design.
        if (cut < 13) {
            EXPECT_EQ(d, nullptr) << cut; // not even the exchange-structure keyword
            continue;
        }
        ASSERT_NE(d, nullptr) << cut;
        EXPECT_LE(d->instance_count(), 2u);
        // A file that lost three bytes or more must cause a message. A loss of one or two bytes at
        // the very end is left open.
        if (cut + 2 < full.size()) {
            EXPECT_FALSE(mc.all.empty()) << cut;
        }
        Design::destroy(d);
    }
}

TEST(Read, UnreadableInputGivesNoDesign)
{
    MessageCapture mc;
    EXPECT_EQ(Design::read("/nonexistent/file.stp"), nullptr);
    EXPECT_TRUE(mc.has(kMsgCannotOpen));
    EXPECT_EQ(read_text("this is no exchange structure"), nullptr);
    EXPECT_TRUE(mc.has(kMsgNotExchange));
    // Empty text is refused in the same way as text without the opening keyword.
    EXPECT_EQ(read_text(""), nullptr);
}

// A folder or a device opens like a file but has no size to read: it is refused before any
// buffer is asked for.
TEST(Read, FolderAndDeviceAreRefusedBeforeReading)
{
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/stepkit_read_folder.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The cast gives both list elements the same type, which the loop needs, and keeps the address
    // of dir for the comparison below.
    for (const char *path : {(const char *)dir, "/dev/null"}) {
        MessageCapture mc;
        EXPECT_EQ(Design::read(path), nullptr) << path;
        ASSERT_TRUE(mc.has(kMsgCannotOpen)) << path;
        // Compares addresses to tell which path this round is on, since the folder and the device
        // must be refused with different words.
        EXPECT_NE(
            mc.first(kMsgCannotOpen)->text.find(path == dir ? "folder" : "not a regular file"),
            std::string::npos)
            << mc.first(kMsgCannotOpen)->text;
    }
    // rmdir removes only an empty folder, which this one still is, since nothing was written into
    // it.
    rmdir(dir);
}

TEST(Read, OutOfOrderIdsAndForwardReferences)
{
    // Ids run downwards, so both references of #30 point forward, and #20 and #10 share a line:
    // instances end at the semicolon, not at the line break.
    Design *d =
        read_text(p21("#30=AXIS2_PLACEMENT_3D('',#20,#10,$);\n#20=CARTESIAN_POINT('',(0.,0.,0.));"
                      "#10=DIRECTION('',(0.,0.,1.));\n"));
    ASSERT_NE(d, nullptr);
    std::vector<uint32_t> ids;
    for (Instance *i : d->instances()) ids.push_back(i->id());
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 20, 30})); // design order is id order
    EXPECT_EQ(d->find(30)->ref("axis"), d->find(10));
    EXPECT_EQ(d->largest_id(), 30u);
    // An id inside the range but not in the file gives null.
    EXPECT_EQ(d->find(11), nullptr);
    Design::destroy(d);
}

TEST(Read, FromFileSetsNameDirectoryAndExtension)
{
    // The name has two dots and capitals: only the last dot splits off the extension, and the case
    // is kept.
    std::string path = std::string(ZQ_BINARY_DIR) + "/stepkit_read_name.test.STP";
    FILE *f = std::fopen(path.c_str(), "wb");
    std::string text = p21("#1=DIRECTION('',(1.,0.,0.));\n");
    std::fwrite(text.data(), 1, text.size(), f);
    // Must come before the read, as buffered bytes may not have reached the file until it is
    // closed.
    std::fclose(f);
    Design *d = Design::read(path.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name(), "stepkit_read_name.test");
    // The directory comes back without a trailing separator.
    EXPECT_EQ(std::string(d->directory()), std::string(ZQ_BINARY_DIR));
    EXPECT_STREQ(d->extension(), "STP");
    Design::destroy(d);
    std::remove(path.c_str());
}

} // namespace
