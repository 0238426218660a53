// Placement of the components of each corpus assembly, imported by the built step203zq, against
// Open CASCADE's own STEP reader reading the same file. The part files' instances are walked
// from the top part down, composing each instance's placement, and every placed solid must lie
// where one solid of the reference assembly lies, solid for solid: the mean of its vertices and
// its centroid within 1e-6 of the assembly's size (the centroid only where the solid's volume
// agrees with the reference's, since a solid built wrong is not a placement fault). With the
// assembly map on, the components are merged into their parents as placed copies instead, and
// the same solids must come out of the top part alone.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>

#include <math.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "kvkernel/vkx.h"
#include "interop_support.h"
#include "program_runner.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

using interop::Placement;
using interop::Point;

constexpr double EPS = 1e-9; // adaptive integration tolerance

// Where a solid lies: its centroid, and the mean of its vertices, which a face turned inside out
// or a face that lost area does not move.
struct Where {
    Point centroid, vertices;
    double volume;
};

// The solid's centroid and vertex mean, lengths times scale.
Where where_of(const TopoDS_Shape &solid, double scale)
{
    GProp_GProps g;
    BRepGProp::VolumeProperties(solid, g, EPS);
    gp_Pnt c = g.CentreOfMass();
    Where w{
        {c.X() * scale, c.Y() * scale, c.Z() * scale}, {0, 0, 0}, g.Mass() * scale * scale * scale};
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(solid, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= vertices.Extent(); i++) {
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
        w.vertices[0] += p.X() * scale / vertices.Extent();
        w.vertices[1] += p.Y() * scale / vertices.Extent();
        w.vertices[2] += p.Z() * scale / vertices.Extent();
    }
    return w;
}

// Every solid of the assembly as Open CASCADE's reader places it, in millimetres.
std::vector<Where> reference_solids(const std::string &path)
{
    std::vector<Where> out;
    STEPControl_Reader reader;
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return out;
    reader.TransferRoots();
    TopoDS_Shape all = reader.OneShape();
    for (TopExp_Explorer x(all, TopAbs_SOLID); x.More(); x.Next())
        out.push_back(where_of(x.Current(), 1.0));
    return out;
}

struct Walk {
    std::vector<Where> solids;            // placed, in the top part's units
    std::map<std::string, int> instances; // part file name -> instances it holds
    std::set<tag_t> counted;              // instances already counted
    int top_groups = 0;                   // groups of the top part
    std::string problems;
};

// The solids of part and of its components, placed by at.
void walk(tag_t part, const Placement &at, double to_part, Walk *w)
{
    interop::walk_parts(part, at, 0, false, &w->problems, [&](const interop::Visit &v) {
        if (v.type == QF_solid_type && v.subtype == QF_solid_body_subtype) {
            int btype = 0;
            QF_MODL_ask_body_type(v.object, &btype);
            if (btype != QF_MODL_SOLID_BODY) return;
            TopoDS_Shape shape = interop::body_shape(v.object);
            if (shape.IsNull()) {
                w->problems += v.leaf + ": a solid whose body cannot be read\n";
                return;
            }
            Where local = where_of(shape, to_part);
            w->solids.push_back(
                {v.at.apply(local.centroid), v.at.apply(local.vertices), local.volume});
        } else if (v.type == QF_group_type) {
            w->top_groups += v.depth == 0;
        } else if (v.type == QF_component_type) {
            // Each instance is counted once, however often its part is placed.
            if (w->counted.insert(v.object).second) ++w->instances[v.leaf];
        }
    });
}

double distance(const Point &a, const Point &b)
{
    return std::max({fabs(a[0] - b[0]), fabs(a[1] - b[1]), fabs(a[2] - b[2])});
}

std::string text(const Point &p)
{
    std::ostringstream t;
    t << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    return t.str();
}

// Pairs every reference solid with the placed solid whose vertices lie where its own do, and
// checks that paired solids have one centroid. A solid whose volume differs from the
// reference's was built wrong, not placed wrong: its centroid is not compared, but counted in
// *misbuilt. What does not agree, as text.
std::string unmatched(const std::vector<Where> &ref, std::vector<Where> ours, double tol,
                      int *misbuilt)
{
    std::ostringstream d;
    *misbuilt = 0;
    for (const Where &r : ref) {
        size_t best = ours.size();
        double dist = 1e300;
        for (size_t j = 0; j < ours.size(); j++) {
            double e = distance(ours[j].vertices, r.vertices);
            if (e < dist) dist = e, best = j;
        }
        if (best == ours.size() || dist > tol) {
            d << "  reference solid with centroid " << text(r.centroid)
              << " has no placed solid (nearest vertices off by " << dist << ")\n";
            continue;
        }
        if (fabs(ours[best].volume - r.volume) > 1e-6 * fabs(r.volume))
            ++*misbuilt;
        else if (distance(ours[best].centroid, r.centroid) > tol)
            d << "  placed solid with centroid " << text(ours[best].centroid)
              << " against the reference's " << text(r.centroid) << "\n";
        ours.erase(ours.begin() + long(best));
    }
    for (const Where &p : ours)
        d << "  placed solid with centroid " << text(p.centroid) << " has no reference solid\n";
    return d.str();
}

struct Case {
    const char *file;
    int solids;                           // placed solids of the assembly
    std::map<std::string, int> instances; // instances by part file, the top part "top.prt"
    int misbuilt;                         // solids whose own geometry is known to differ
};

// Cases print by their file name.
void PrintTo(const Case &c, std::ostream *os) { *os << c.file; }

const Case CASES[] = {
    {"trj6_as1-pe-203.stp",
     18,
     {{"top.prt", 4}, {"L-BRACKET_ASM.prt", 4}, {"NUT-BOLT_ASM.prt", 2}, {"ROD_ASM.prt", 3}},
     0},
    // Six of its solids are built with faces turned or short of area (placed eight times).
    {"trj3_s1-ec-203.stp",
     11,
     {{"top.prt", 5},
      {"s1 1.1.prt", 2},
      {"s1 1.2.prt", 2},
      {"s1 1.3.prt", 2},
      {"s1 1.4.prt", 2},
      {"s1 1.5.prt", 3}},
     8},
    {"trj12_is1-oc-214.stp", 5, {{"top.prt", 5}}, 0},
};

class Placements : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QF_initialize(), 0); }
    static void TearDownTestSuite() { QF_terminate(); }
    void SetUp() override
    {
        work = make_temp_dir("placement");
        home = interop::make_home("placementhome");
    }
    void TearDown() override
    {
        remove_tree(work);
        remove_tree(home);
    }
    // Imports the file into work with the definition lines given; the outcome.
    Outcome import(const std::string &input, const std::string &options)
    {
        write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n" + options);
        return run_program(work, {input, "O=" + work + "/top.prt", "M=ONLINE"},
                           {{"STEP203ZQ_DIR", home}}, 120);
    }
    // The placed solids reached from the top part.
    Walk placed()
    {
        Walk w;
        tag_t top = 0;
        QF_PART_load_status_t st;
        if (QF_PART_open((work + "/top.prt").c_str(), &top, &st) != 0) {
            w.problems = "the top part cannot be opened\n";
            return w;
        }
        EXPECT_FALSE(st.failed) << "components of the top part did not load";
        QF_PART_free_load_status(&st);
        int units = 0;
        QF_PART_ask_units(top, &units);
        walk(top, Placement{}, units == QF_PART_ENGLISH ? 1.0 / 0.0254 : 1000.0, &w);
        QF_PART_close_all();
        return w;
    }
    std::string work, home;
};

// The tolerance: 1e-6 of the assembly's extent (at least of a millimetre).
double tolerance_of(const std::vector<Where> &ref)
{
    double extent = 1.0;
    for (const Where &w : ref)
        for (double v : w.vertices) extent = std::max(extent, fabs(v));
    return 1e-6 * extent;
}

TEST_P(Placements, EveryPlacedSolidHasTheReferenceCentroid)
{
    const Case &c = GetParam();
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/" + c.file;
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    std::vector<Where> ref = reference_solids(input);
    ASSERT_FALSE(ref.empty()) << "the reference reader made no solid";
    EXPECT_EQ(c.solids, int(ref.size()));

    Outcome o = import(input, "");
    ASSERT_EQ(o.status, 0) << o.all();
    EXPECT_EQ(std::string::npos, o.out.find("records of type 630 were not created")) << o.out;
    EXPECT_EQ(std::string::npos, o.out.find("cannot be added")) << o.out;
    Walk w = placed();
    EXPECT_EQ(w.problems, "");
    for (const auto &[file, n] : c.instances) EXPECT_EQ(n, w.instances[file]) << file;
    int misbuilt = 0;
    EXPECT_EQ(unmatched(ref, w.solids, tolerance_of(ref), &misbuilt), "");
    EXPECT_LE(misbuilt, c.misbuilt) << "solids built unlike the reference's";
}

// Merged components: the top part holds every solid itself, placed.
TEST_P(Placements, MergedComponentsKeepTheReferenceCentroids)
{
    const Case &c = GetParam();
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/" + c.file;
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    std::vector<Where> ref = reference_solids(input);
    ASSERT_FALSE(ref.empty());

    Outcome o = import(input, "ASSEMBLY_MAP = On\n");
    ASSERT_EQ(o.status, 0) << o.all();
    EXPECT_EQ(std::string::npos, o.out.find("does not exist and cannot be imported")) << o.out;
    Walk w = placed();
    EXPECT_EQ(w.problems, "");
    EXPECT_EQ(w.instances["top.prt"], 0) << "the top part holds instances, not merged objects";
    // A group of placed copies for every usage of the top part at least (those of its
    // sub-assemblies come along as groups too).
    EXPECT_GE(w.top_groups, c.instances.at("top.prt"));
    int misbuilt = 0;
    EXPECT_EQ(unmatched(ref, w.solids, tolerance_of(ref), &misbuilt), "");
    EXPECT_LE(misbuilt, c.misbuilt) << "solids built unlike the reference's";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Placements, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case> &i) {
                             std::string n = i.param.file;
                             n = n.substr(0, n.find('.'));
                             for (char &ch : n)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return n;
                         });

} // namespace
