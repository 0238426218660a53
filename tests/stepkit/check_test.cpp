// The schema check of a design and the p21copy --check command: each kind of problem found in a
// small file, and files without any.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "helpers.h"
#include "zq_test_dir.h"

namespace {

using stepkit::Design;

std::vector<std::string> problems_of(const std::string &data)
{
    Design *d = sktest::read_text(sktest::p21(data));
    EXPECT_NE(nullptr, d);
    std::vector<std::string> v;
    if (!d) return v;
    for (const stepkit::CheckProblem &p : d->check())
        v.push_back("#" + std::to_string(p.id) + " " + p.text);
    Design::destroy(d);
    return v;
}

TEST(Check, EachKindOfProblemIsNamedWithItsInstanceAndAttribute)
{
    struct Case {
        const char *data;
        std::vector<std::string> problems;
    } cases[] = {
        {"#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=DIRECTION('d',(1.,0.,0.));\n#3=VECTOR('',#2,2.);"
         "\n",
         {}},
        {"#1=CARTESIAN_POINT($,(0.,0.,0.));\n", {"#1 name is not set"}},
        {"#1=CARTESIAN_POINT('',('a',0.,0.));\n",
         {"#1 coordinates: element 1: a string where a real is expected"}},
        {"#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=VECTOR('',#1,1.);\n",
         {"#2 orientation: #1 is a cartesian_point, not a direction"}},
        {"#1=CARTESIAN_POINT('',(0.,0.));\n"
         "#2=B_SPLINE_CURVE_WITH_KNOTS('',1,(#1,#1),.UNSPECIFIED.,.F.,.F.,(2,2),(0.,1.),.SOMETIMES."
         ");\n",
         {"#2 knot_spec: .sometimes. is no item of knot_type"}},
        {"#1=DIRECTION('',(1.,0.,0.));\n#2=GEOMETRIC_SET('',(#1));\n",
         {"#2 elements: element 1: #1 (direction) is no member of geometric_set_select"}},
        {"#2=GEOMETRIC_SET('',());\n", {"#2 elements: 0 elements outside the bounds [1:?]"}},
        {"#1=UNKNOWN_THING(1);\n", {"#1 entity unknown_thing is not in the schema"}},
        // A validation property: a typed measure and a derived unit.
        {"#1=DERIVED_UNIT((#2));\n#2=DERIVED_UNIT_ELEMENT(#3,2.);\n"
         "#3=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
         "#4=MEASURE_REPRESENTATION_ITEM('area',AREA_MEASURE(1.),#1);\n",
         {}},
        {"#3=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
         "#4=MEASURE_REPRESENTATION_ITEM('l',LENGTH_MEASURE('x'),#3);\n"
         "#5=MEASURE_REPRESENTATION_ITEM('n',LABEL('x'),#3);\n",
         {"#4 value_component: length_measure: a string where a real is expected",
          "#5 value_component: label is no member of measure_value"}},
        {"#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=AXIS2_PLACEMENT_3D('',#1,$,$);\n#3=PLANE('',#2);\n"
         "#4=GEOMETRIC_SET('s',(#1,#3));\n",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(c.problems, problems_of(c.data));
    }
}

TEST(Check, ATrashedReferenceCountsAsUnset)
{
    Design *d =
        sktest::read_text(sktest::p21("#1=DIRECTION('',(1.,0.,0.));\n#2=VECTOR('',#1,1.);\n"));
    ASSERT_NE(nullptr, d);
    d->trash(d->find(1));
    std::vector<stepkit::CheckProblem> p = d->check();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].id, 2u);
    EXPECT_EQ(p[0].text, "orientation is not set");
    Design::destroy(d);
}

TEST(Check, P21CopyCheckExitsNonZeroOnProblems)
{
    const std::string dir = zqtest::make_temp_dir("stepkit_check");
    ASSERT_FALSE(dir.empty());
    std::string good = dir + "/good.stp", bad = dir + "/bad.stp";
    std::ofstream(good) << sktest::p21("#1=CARTESIAN_POINT('',(0.,0.,0.));\n");
    std::ofstream(bad) << sktest::p21("#1=CARTESIAN_POINT($,(0.,0.,0.));\n");
    std::string tool = std::string(ZQ_BINARY_DIR) + "/bin/p21copy --check ";
    std::string log = dir + "/out.txt";
    int rc = system((tool + good + " > " + log).c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << rc;
    rc = system((tool + bad + " > " + log).c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 4) << rc;
    EXPECT_NE(std::string::npos, zqtest::read_file(log).find("#1: name is not set"));
    zqtest::remove_temp_dir(dir);
}

} // namespace
