// STEP files imported end to end: the built translator on the bundled example and on an assembly
// of the corpus, and scripts/translate on the example; every part file written is read back
// through prtdump --json.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "json_reader.h"
#include "program_runner.h"
#include "zq_test_text.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

const std::string kExample = std::string(ZQ_SOURCE_DIR) + "/examples/bracket_assembly.stp";
const std::string kProgramName = "STEP203TOZQ BRINDLEMARK QV V2.0";

// Output and exit status of a shell command (standard input from /dev/null).
struct Shell {
    int status = -1;
    std::string out;
};
Shell shell(const std::string &command)
{
    Shell r;
    r.out = zqtest::command_output(command + " </dev/null 2>&1", &r.status);
    return r;
}

std::string sh_quote(const std::string &s) { return "'" + s + "'"; }

// The part file as prtdump --json shows it.
jsonr::Value dump(const std::string &path)
{
    Shell s = shell(sh_quote(std::string(ZQ_BINARY_DIR) + "/bin/prtdump") + " " + sh_quote(path) +
                    " --json");
    jsonr::Value v;
    std::string error;
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_TRUE(jsonr::parse(s.out, &v, &error)) << path << ": " << error;
    return v;
}

// Objects of one CAD type in a dumped part.
std::vector<const jsonr::Value *> objects_of(const jsonr::Value &part, int type)
{
    std::vector<const jsonr::Value *> out;
    for (const jsonr::Value &o : part["objects"].items)
        if ((int)o["type"].number == type) out.push_back(&o);
    return out;
}

class Import : public testing::Test {
protected:
    void SetUp() override
    {
        work = make_temp_dir("import");
        home = make_temp_dir("importhome") + "/";
        ASSERT_TRUE(exists(build_home() + "step203zq.bin"));
        for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"}) {
            ASSERT_TRUE(exists(build_home() + f)) << f;
            fs::copy_file(build_home() + f, home + f);
        }
        write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
    }
    void TearDown() override
    {
        remove_tree(work);
        remove_tree(home);
    }
    // Imports input into work/output; skips the test when this build cannot import yet.
    Outcome import(const std::string &input, const std::string &output, int timeout_s = 60)
    {
        Outcome o = run_program(work, {input, "O=" + work + "/" + output, "M=ONLINE"},
                                {{"STEP203ZQ_DIR", home}}, timeout_s);
        return o;
    }
    std::string work, home;
};

// A product part: its one solid body, of the volume its STEP shape has (any positive volume when
// volume is 0), named as the STEP solid is.
void expect_product_part(const jsonr::Value &part, const std::string &product, double volume,
                         const std::string &body_name)
{
    EXPECT_EQ(kProgramName, part["program"].text) << product;
    EXPECT_EQ(part["units"].text, "mm") << product;
    ASSERT_EQ(part["bodies"].size(), 1u) << product;
    const jsonr::Value &body = part["bodies"][0];
    EXPECT_EQ(body["type"].text, "solid") << product;
    if (volume > 0)
        EXPECT_NEAR(volume, body["volume"].number, volume * 1e-6) << product;
    else
        EXPECT_GT(body["volume"].number, 0.0) << product;
    std::vector<const jsonr::Value *> solids = objects_of(part, 70);
    std::set<std::string> names;
    for (const jsonr::Value *o : solids)
        if ((int)(*o)["subtype"].number == 0) {
            names.insert((*o)["name"].text);
            EXPECT_EQ((int)(*o)["layer"].number, 1) << product; // display word layer index 0
        }
    EXPECT_EQ(std::set<std::string>{body_name}, names) << product;
}

TEST_F(Import, BundledExampleBecomesTheTopPartAndOnePartPerProduct)
{
    fs::copy_file(kExample, work + "/bracket.stp");
    Outcome o = import(work + "/bracket.stp", "bracket.prt");
    ASSERT_EQ(o.status, 0) << o.all();
    if (o.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << "this build does not import yet:\n" << o.out;
    ASSERT_TRUE(exists(work + "/bracket.prt")) << o.out;
    ASSERT_TRUE(exists(work + "/BASE_PLATE.prt")) << o.out;
    ASSERT_TRUE(exists(work + "/POST.prt")) << o.out;
    // The components are built and saved before the top part.
    EXPECT_LT(o.out.find("Writing new part file " + work + "/BASE_PLATE."),
              o.out.find("Writing new part file " + work + "/bracket.prt."))
        << o.out;

    // A 100 x 60 x 10 plate and a 20 x 20 x 40 post.
    expect_product_part(dump(work + "/BASE_PLATE.prt"), "BASE_PLATE", 60000.0, "BASE_PLATE");
    expect_product_part(dump(work + "/POST.prt"), "POST", 16000.0, "POST");
    jsonr::Value top = dump(work + "/bracket.prt");
    EXPECT_EQ(kProgramName, top["program"].text);
    EXPECT_EQ(top["bodies"].size(), 0u);
    // The plate and the two posts, each on its product's part file where the file places it.
    struct Placed {
        const char *instance, *file;
        double x, y, z;
    } placed[] = {{"plate", "BASE_PLATE.prt", 0, 0, 0},
                  {"post_left", "POST.prt", 10, 20, 10},
                  {"post_right", "POST.prt", 70, 20, 10}};
    ASSERT_EQ(top["components"].size(), 3u) << o.out;
    for (size_t i = 0; i < 3; ++i) {
        const jsonr::Value &c = top["components"][i];
        EXPECT_EQ(placed[i].instance, c["instance_name"].text);
        EXPECT_EQ(placed[i].file, fs::path(c["part_file"].text).filename().string());
        EXPECT_EQ(placed[i].x, c["origin"][0].number) << placed[i].instance;
        EXPECT_EQ(placed[i].y, c["origin"][1].number) << placed[i].instance;
        EXPECT_EQ(placed[i].z, c["origin"][2].number) << placed[i].instance;
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(k % 4 == 0 ? 1.0 : 0.0, c["matrix"][k].number) << placed[i].instance;
        EXPECT_TRUE(c["loaded"].boolean) << placed[i].instance;
    }
    for (const char *type : {"110", "630", "640"})
        EXPECT_EQ(std::string::npos,
                  o.out.find(std::string("records of type ") + type + " were not created"))
            << o.out;
    EXPECT_EQ(std::string::npos, o.out.find("no object was created")) << o.out;
    EXPECT_NE(std::string::npos, o.out.find("Solid bodies                       1"));

    // Each part's reference set lists what its part node shows: the body, or the instances.
    for (const char *file : {"BASE_PLATE.prt", "POST.prt", "bracket.prt"}) {
        jsonr::Value part = dump(work + "/" + file);
        std::vector<const jsonr::Value *> sets = objects_of(part, 64);
        ASSERT_EQ(sets.size(), 1u) << file;
        std::set<double> members, expected;
        for (const jsonr::Value &m : (*sets[0])["reference_set"]["members"].items)
            members.insert(m.number);
        bool assembly = std::string(file) == "bracket.prt";
        for (const jsonr::Value *o : objects_of(part, assembly ? 63 : 70))
            if (assembly || (int)(*o)["subtype"].number == 0) expected.insert((*o)["id"].number);
        EXPECT_EQ(expected, members) << file;
        EXPECT_FALSE((*sets[0])["name"].text.empty()) << file;
    }
    // The validation properties of the parts as string attributes of the part.
    for (const char *file : {"BASE_PLATE.prt", "POST.prt"}) {
        jsonr::Value part = dump(work + "/" + file);
        std::map<std::string, std::string> attributes;
        for (const jsonr::Value *o : objects_of(part, 11))
            for (const jsonr::Value &a : (*o)["attributes"].items)
                if (a["kind"].text == "string") attributes[a["title"].text] = a["value"].text;
        for (const char *title : {"dea_area", "dea_volume", "dea_cofgx", "dea_cofgy", "dea_cofgz"})
            EXPECT_EQ(attributes.count(title), 1u) << file << " " << title;
        EXPECT_NEAR(std::string(file) == "POST.prt" ? 16000.0 : 60000.0,
                    atof(attributes["dea_volume"].c_str()), 1e-3)
            << file;
    }

    // A second import replaces the files in place.
    Outcome again = import(work + "/bracket.stp", "bracket.prt");
    ASSERT_EQ(again.status, 0);
    EXPECT_NE(std::string::npos, again.out.find("Replacing part file " + work + "/bracket.prt."))
        << again.out;
    expect_product_part(dump(work + "/POST.prt"), "POST", 16000.0, "POST");
}

TEST_F(Import, CorpusAssemblyGivesAPartFileForEveryProductWithAShape)
{
    std::string input = std::string(ZQ_CORPUS_DIR) + "/trj6_as1-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o = import(input, "as1.prt", 120);
    ASSERT_EQ(o.status, 0) << o.all();
    if (o.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << "this build does not import yet:\n" << o.out;
    ASSERT_TRUE(exists(work + "/as1.prt")) << o.out;
    // Every product with a shape; the rod is a plain cylinder of radius 5 and length 200.
    struct Product {
        const char *name;
        double volume;
    } products[] = {{"XR1-PE-PLT", 0},
                    {"XR1-PE-LBR", 0},
                    {"XR1-PE-BOLT", 0},
                    {"XR1-PE-NUT", 0},
                    {"XR1-PE-ROD", 3.14159265358979 * 25 * 200}};
    for (const Product &p : products) {
        std::string file = work + "/" + p.name + ".prt";
        ASSERT_TRUE(exists(file)) << p.name << "\n" << o.out;
        expect_product_part(dump(file), p.name, p.volume, ""); // the file's solids have no names
    }
    // Sub-assemblies without a shape of their own hold no body, but their instances, a
    // reference set listing them and the validation properties of the file as attributes.
    struct Assembly {
        const char *name;
        size_t instances;
    } assemblies[] = {{"NUT-BOLT_ASM", 2}, {"L-BRACKET_ASM", 4}, {"ROD_ASM", 3}, {"as1", 4}};
    for (const Assembly &a : assemblies) {
        std::string file = work + "/" + a.name + ".prt";
        ASSERT_TRUE(exists(file)) << a.name;
        jsonr::Value part = dump(file);
        EXPECT_EQ(part["bodies"].size(), 0u) << a.name;
        EXPECT_EQ(a.instances, part["components"].size()) << a.name;
        std::vector<const jsonr::Value *> sets = objects_of(part, 64);
        ASSERT_EQ(sets.size(), 1u) << a.name;
        EXPECT_EQ(a.instances, (*sets[0])["reference_set"]["members"].size()) << a.name;
        std::set<std::string> titles;
        for (const jsonr::Value *o : objects_of(part, 11))
            for (const jsonr::Value &at : (*o)["attributes"].items)
                if (at["kind"].text == "string") titles.insert(at["title"].text);
        for (const char *t : {"dea_area", "dea_volume", "dea_cofgx", "dea_cofgy", "dea_cofgz"})
            EXPECT_EQ(titles.count(t), 1u) << a.name << " " << t;
    }
    jsonr::Value top = dump(work + "/as1.prt");
    EXPECT_EQ(kProgramName, top["program"].text);
    EXPECT_NE(std::string::npos, o.out.find("Translation finished:"));
}

TEST_F(Import, CorpusGeometricSetSplineKeepsItsLength)
{
    std::string input = std::string(ZQ_CORPUS_DIR) + "/trj9_c2-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o = import(input, "c2.prt", 120);
    ASSERT_EQ(o.status, 0) << o.all();
    ASSERT_TRUE(exists(work + "/c2.prt")) << o.out;
    // The B-spline #95 of the file's geometric set: order 4, 10 poles, its length integrated
    // from the file's own data 604.8699 inch.
    jsonr::Value part = dump(work + "/c2.prt");
    EXPECT_EQ(part["units"].text, "inch");
    std::vector<const jsonr::Value *> splines = objects_of(part, 9);
    ASSERT_EQ(splines.size(), 1u) << o.out;
    const jsonr::Value &s = *splines[0];
    EXPECT_EQ((int)s["spline"]["order"].number, 4);
    EXPECT_EQ((int)s["spline"]["num_poles"].number, 10);
    EXPECT_NEAR(604.870, s["length"].number, 604.870 * 1e-4);
    EXPECT_EQ(std::string::npos, o.out.find("STEP #95: no object was created."));
}

// The STEP entity name of instance id in a Part 21 text ("" when not found), upper case.
std::string entity_name_of(const std::string &text, const std::string &id)
{
    for (size_t at = text.find("#" + id); at != std::string::npos;
         at = text.find("#" + id, at + 1)) {
        size_t p = at + 1 + id.size();
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != ';' && text[at - 1] != '\r') continue;
        while (p < text.size() && text[p] == ' ') ++p;
        if (p >= text.size() || text[p] != '=') continue;
        ++p;
        while (p < text.size() && text[p] == ' ') ++p;
        size_t e = p;
        while (e < text.size() && (isalnum((unsigned char)text[e]) || text[e] == '_')) ++e;
        std::string name = text.substr(p, e - p);
        for (char &c : name) c = (char)toupper((unsigned char)c);
        return name;
    }
    return "";
}

// Every curve and point a corpus file holds becomes an object: no curve record type is reported
// as having no builder, and no curve instance as having no object. One test per file.
class CorpusCurves : public Import, public testing::WithParamInterface<const char *> {};

TEST_P(CorpusCurves, NoCurveIsLeftWithoutItsObject)
{
    const std::set<std::string> curves = {"LINE",
                                          "CIRCLE",
                                          "ELLIPSE",
                                          "HYPERBOLA",
                                          "PARABOLA",
                                          "POLYLINE",
                                          "B_SPLINE_CURVE_WITH_KNOTS",
                                          "BEZIER_CURVE",
                                          "TRIMMED_CURVE",
                                          "COMPOSITE_CURVE",
                                          "OFFSET_CURVE_3D",
                                          "CARTESIAN_POINT"};
    const std::set<int> curve_types = {20,  30,   50,   51,   60,   70,   90,   96,   154,
                                       253, 1131, 4065, 2620, 2630, 2650, 2660, 2690, 2691};
    std::string input = std::string(ZQ_CORPUS_DIR) + "/" + GetParam();
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o = import(input, "corpus.prt", 600);
    ASSERT_EQ(o.status, 0) << o.all();
    std::string text = read_file(input);
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        int count = 0, type = 0;
        if (sscanf(line.c_str(), "%d records of type %d were not created", &count, &type) == 2) {
            EXPECT_EQ(curve_types.count(type), 0u) << line;
        }
        char id[32];
        if (sscanf(line.c_str(), "STEP #%31[0-9]: no object was created.", id) == 1) {
            EXPECT_EQ(curves.count(entity_name_of(text, id)), 0u)
                << line << " " << entity_name_of(text, id);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusCurves,
                         testing::Values("NIST_MBE_PMI_11.stp", "trj12_is1-oc-214.stp",
                                         "trj1_t4m-pe.stp", "trj2_io1-in-203.stp",
                                         "trj3_s1-ec-203.stp", "trj6_as1-pe-203.stp",
                                         "trj6_k1-pe-203.stp", "trj9_c2-pe-203.stp",
                                         "NIST_MBE_PMI_6.stp", "bug33398.step"));

TEST_F(Import, FreeSurfacesOfAGeometricSetBecomeSheetsAndADatumPlane)
{
    const std::string input = std::string(ZQ_SOURCE_DIR) + "/tests/data/free_surfaces.stp";
    Outcome o = import(input, "surfaces.prt");
    if (o.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << o.out;
    ASSERT_EQ(o.status, 0) << o.all();
    ASSERT_TRUE(exists(work + "/surfaces.prt")) << o.out;
    jsonr::Value part = dump(work + "/surfaces.prt");
    // Areas worked by hand: the sphere 4 pi r^2, the torus 4 pi^2 R r, the cylinder without a
    // range one metre of the kernel high, the B-spline patch 10 x 20.
    const double pi = M_PI;
    std::multiset<long> want = {lround(4 * pi * 9 * 1e6), lround(4 * pi * pi * 5 * 1e6),
                                lround(2 * pi * 2 * 1000 * 1e6), lround(200 * 1e6)};
    std::multiset<long> got;
    ASSERT_EQ(part["bodies"].size(), 4u) << o.out;
    for (const jsonr::Value &b : part["bodies"].items) {
        EXPECT_EQ(b["type"].text, "sheet");
        got.insert(lround(b["area"].number * 1e6));
    }
    // Each area within 1e-6 relative: compared in millionths, rounded.
    auto g = got.begin();
    for (long w : want) {
        ASSERT_NE(got.end(), g);
        EXPECT_NEAR((double)w, (double)*g, 1e-6 * (double)w);
        ++g;
    }
    std::vector<const jsonr::Value *> planes = objects_of(part, 46);
    ASSERT_EQ(planes.size(), 1u) << o.out;
    const jsonr::Value &d = (*planes[0])["datum"];
    EXPECT_EQ(d["kind"].text, "plane");
    EXPECT_NEAR(-40, d["origin"][2].number, 1e-12);
    EXPECT_NEAR(1, d["normal"][2].number, 1e-12);
    EXPECT_EQ(std::string::npos, o.out.find("no object was created")) << o.out;
    for (const char *type : {"2760", "2770", "2780", "2790", "2800", "2920", "2960", "2990"})
        EXPECT_EQ(std::string::npos,
                  o.out.find(std::string("records of type ") + type + " were not created"))
            << o.out;
}

TEST_F(Import, TranslateScriptImportsAndListsThePartFilesItWrote)
{
    std::string script = std::string(ZQ_SOURCE_DIR) + "/scripts/translate";
    std::string env = "BUILD_DIR=" + sh_quote(ZQ_BINARY_DIR) + " ";
    // Without arguments the example is imported into the build tree's example folder, whatever
    // the current folder is, and the script says where.
    std::string example = std::string(ZQ_BINARY_DIR) + "/example";
    for (const char *f : {"BASE_PLATE.prt", "POST.prt", "bracket_assembly.prt", "step203zq.log",
                          "bracket_assembly.stp"})
        fs::remove(example + "/" + f);
    Shell s = shell("cd " + sh_quote(work) + " && " + env + "bash " + sh_quote(script));
    if (s.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << "this build does not import yet";
    ASSERT_EQ(s.status, 0) << s.out;
    EXPECT_NE(std::string::npos,
              s.out.find("translate: importing the example into " + example + "/"))
        << s.out;
    for (const char *f : {"BASE_PLATE.prt", "POST.prt", "bracket_assembly.prt"}) {
        EXPECT_NE(std::string::npos, s.out.find("translate: wrote " + example + "/" + f + "\n"))
            << s.out;
        EXPECT_TRUE(exists(example + "/" + f)) << f;
        EXPECT_FALSE(exists(work + "/" + f)) << f;
    }
    EXPECT_TRUE(exists(example + "/step203zq.log"));
    EXPECT_FALSE(exists(work + "/step203zq.log"));
    // The top part is listed last among the part files, and then exported again.
    std::string top_line = "translate: wrote " + example + "/bracket_assembly.prt\n";
    size_t top = s.out.find(top_line);
    size_t again = s.out.find("translate: exporting the example's top part again\n");
    ASSERT_NE(std::string::npos, top) << s.out;
    EXPECT_EQ(top + top_line.size(), again) << s.out;
    EXPECT_NE(std::string::npos,
              s.out.find("translate: wrote " + example + "/bracket_assembly.stp\n", top))
        << s.out;
    EXPECT_TRUE(exists(example + "/bracket_assembly.stp"));

    // A name of one's own (without the extension): the top part takes it.
    fs::copy_file(kExample, work + "/mine.stp");
    Shell named =
        shell("cd " + sh_quote(work) + " && " + env + "bash " + sh_quote(script) + " mine.stp top");
    ASSERT_EQ(named.status, 0) << named.out;
    EXPECT_NE(std::string::npos, named.out.find("translate: wrote " + work + "/top.prt"))
        << named.out;
    expect_product_part(dump(work + "/POST.prt"), "POST", 16000.0, "POST");

    // An input that does not exist: a message and a failing status.
    Shell missing =
        shell("cd " + sh_quote(work) + " && " + env + "bash " + sh_quote(script) + " none.stp");
    EXPECT_NE(0, missing.status);
    EXPECT_NE(std::string::npos, missing.out.find("input none.stp does not exist"));
}

// Inputs that yield nothing, or cannot be read at all, fail their pair with a message that says
// why, and an existing part file under the output name keeps its bytes.
TEST_F(Import, DamagedInputsLeaveAnExistingPartFileAsItWas)
{
    fs::copy_file(kExample, work + "/bracket.stp");
    Outcome first = import(work + "/bracket.stp", "bracket.prt");
    ASSERT_EQ(first.status, 0) << first.all();
    if (first.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << first.out;
    ASSERT_TRUE(exists(work + "/POST.prt")) << first.out;
    fs::copy_file(work + "/POST.prt", work + "/out.prt"); // a part that holds a solid
    const std::string kept = read_file(work + "/out.prt");

    struct Case {
        const char *what;
        const char *text; // the input's bytes; null: the input is a folder
        const char *message;
    } cases[] = {
        {"no data section", "ISO-10303-21;", "holds no product and no geometry"},
        {"an empty data section", nullptr, "holds no product and no geometry"},
        {"an empty file", "", "is empty"},
        {"text that is not STEP", "hello\n", "is not a STEP file"},
        {"a folder", nullptr, "is a folder, not a file"},
    };
    for (const Case &c : cases) {
        std::string input = work + "/in.stp";
        fs::remove_all(input);
        if (std::string(c.what) == "a folder")
            fs::create_directory(input);
        else if (std::string(c.what) == "an empty data section")
            write_file(input, zqtest::p21(""));
        else
            write_file(input, c.text);
        Outcome o = import(input, "out.prt");
        EXPECT_EQ(o.status, 0) << c.what << "\n"
                               << o.all(); // a failed pair leaves the run's status alone
        EXPECT_NE(std::string::npos, o.out.find(c.message)) << c.what << "\n" << o.out;
        EXPECT_EQ(std::string::npos, o.out.find("part file " + work + "/out")) << c.what << "\n"
                                                                               << o.out;
        EXPECT_EQ(std::string::npos, o.all().find("stepkit "))
            << c.what << ": the reader printed itself\n"
            << o.all();
        EXPECT_TRUE(kept == read_file(work + "/out.prt")) << c.what;
    }
}

// A component whose product is named like the output gets a file name of its own, so that the
// top part is still written under the output name.
TEST_F(Import, ComponentNamedLikeTheOutputDoesNotTakeTheTopPartsFile)
{
    fs::copy_file(kExample, work + "/bracket.stp");
    Outcome o = import(work + "/bracket.stp", "POST");
    ASSERT_EQ(o.status, 0) << o.all();
    if (o.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << o.out;
    EXPECT_EQ(std::string::npos, o.out.find("cannot be saved")) << o.out;
    EXPECT_EQ(zqtest::occurrences(o.out, "part file " + work + "/POST.\n"), 1) << o.out;
    jsonr::Value top = dump(work + "/POST.prt");
    EXPECT_EQ(top["bodies"].size(), 0u); // the top part of the assembly
    std::string component;
    for (const auto &entry : fs::directory_iterator(work)) {
        std::string name = entry.path().filename().string();
        if (name != "POST.prt" && name.rfind("POST", 0) == 0 && entry.path().extension() == ".prt")
            component = name;
    }
    ASSERT_FALSE(component.empty()) << o.out;
    expect_product_part(dump(work + "/" + component), "POST", 16000.0, "POST");
}

// What the reader meets reaches the log as numbered messages, and scripts/translate fails with a
// one-line reason when solids were lost or the output was not made.
TEST_F(Import, LostSolidsAndReaderMessagesAreToldByTheLogAndTheScript)
{
    std::string text = read_file(kExample);
    const std::string solid = "#366=MANIFOLD_SOLID_BREP('POST',#365);";
    size_t at = text.find(solid);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, solid.size(), "#366=MANIFOLD_SOLID_BREP('POST',#9999);");
    write_file(work + "/lost.stp", text);

    std::string script = std::string(ZQ_SOURCE_DIR) + "/scripts/translate";
    std::string env = "BUILD_DIR=" + sh_quote(ZQ_BINARY_DIR) + " ";
    Shell s =
        shell("cd " + sh_quote(work) + " && " + env + "bash " + sh_quote(script) + " lost.stp");
    if (s.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << s.out;
    EXPECT_EQ(s.status, 1) << s.out;
    EXPECT_NE(std::string::npos,
              s.out.find("translate: 1 of 2 solids were not created; see step203zq.log"))
        << s.out;
    EXPECT_TRUE(exists(work + "/lost.prt")); // what could be made is kept
    std::string log = read_file(work + "/step203zq.log");
    EXPECT_NE(std::string::npos,
              log.find("STEP reader: 1 references to instances that are not in the file"))
        << log;
    EXPECT_NE(std::string::npos, log.find("line 373, #366: reference to #9999")) << log;
    EXPECT_NE(std::string::npos, log.find("1 of 2 solids of the STEP file were not created"))
        << log;

    write_file(work + "/nodata.stp", "ISO-10303-21;");
    Shell none =
        shell("cd " + sh_quote(work) + " && " + env + "bash " + sh_quote(script) + " nodata.stp");
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_NE(std::string::npos, none.out.find("translate: nodata.prt was not made")) << none.out;
    EXPECT_FALSE(exists(work + "/nodata.prt"));
}

// The solid bodies of every part file written into a folder, and the colour count of their faces
// by RGB text.
struct BodyColours {
    int solids = 0, sheets = 0;
    std::map<std::string, int> body_rgb, face_rgb;
};

std::string rgb_text(const jsonr::Value &v)
{
    std::string s;
    for (const jsonr::Value &c : v.items)
        s += (s.empty() ? "" : ",") + std::to_string((int)c.number);
    return s;
}

BodyColours body_colours(const std::string &folder)
{
    BodyColours out;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".prt") continue;
        jsonr::Value part = dump(entry.path().string());
        for (const jsonr::Value *o : objects_of(part, 70)) {
            if ((int)(*o)["subtype"].number != 0) continue;
            out.body_rgb[rgb_text((*o)["rgb"])]++;
        }
        for (const jsonr::Value &b : part["bodies"].items) {
            (b["type"].text == "solid" ? out.solids : out.sheets)++;
            for (const jsonr::Value &f : b["face_colours"].items)
                out.face_rgb[rgb_text(f["rgb"])]++;
        }
    }
    return out;
}

TEST_F(Import, CorpusSolidsAreYellowAndOneFaceIsOverRiddenRed)
{
    std::string input = std::string(ZQ_CORPUS_DIR) + "/trj3_s1-ec-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o = import(input, "s1.prt", 120);
    ASSERT_EQ(o.status, 0) << o.all();
    BodyColours c = body_colours(work);
    // 8 manifold_solid_brep, each under a yellow styled item; 90 advanced faces, one (#963)
    // over-ridden red; the two blue over-ridings are of edge curves and colour no face.
    EXPECT_EQ(c.solids, 8);
    EXPECT_EQ((std::map<std::string, int>{{"1,1,0", 8}}), c.body_rgb);
    EXPECT_EQ((std::map<std::string, int>{{"1,0,0", 1}, {"1,1,0", 89}}), c.face_rgb);
}

TEST_F(Import, CorpusSurfaceModelSheetsKeepTheirFacesLayersAndTheHiddenOne)
{
    std::string input = std::string(ZQ_CORPUS_DIR) + "/trj1_t4m-pe.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o = import(input, "t4m.prt", 120);
    ASSERT_EQ(o.status, 0) << o.all();
    jsonr::Value part = dump(work + "/t4m.prt");
    // CONST (faces #57 and #550, hidden by the invisibility) sorts first: layer 1; EXPORT
    // (the nine faces of shell #506): layer 2.
    EXPECT_EQ((int)part["layer_status"][0].number, 4);
    EXPECT_NE(4, (int)part["layer_status"][1].number);
    std::map<int, int> sheets_by_layer;
    for (const jsonr::Value &b : part["bodies"].items) {
        EXPECT_EQ(b["type"].text, "sheet");
        for (const jsonr::Value *s : objects_of(part, 70))
            if ((*s)["id"].number == b["id"].number)
                sheets_by_layer[(int)(*s)["layer"].number] += (int)b["faces"].number;
    }
    EXPECT_EQ((std::map<int, int>{{1, 2}, {2, 9}}), sheets_by_layer);
}

TEST_F(Import, CorpusSetCurveIsBlueThinAndContinuous)
{
    std::string input = std::string(ZQ_CORPUS_DIR) + "/trj9_c2-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o = import(input, "c2.prt", 120);
    ASSERT_EQ(o.status, 0) << o.all();
    jsonr::Value part = dump(work + "/c2.prt");
    std::vector<const jsonr::Value *> splines = objects_of(part, 9);
    ASSERT_EQ(splines.size(), 1u);
    const jsonr::Value &curve = *splines[0];
    EXPECT_EQ(rgb_text(curve["rgb"]), "0,0,1");
    EXPECT_EQ((int)curve["width"].number, 2); // 0.02 mm is thin
    EXPECT_EQ((int)curve["font"].number, 1);
    // The sheet of the set on layer "06___PRT_ALL_SURFS" is yellow on layer 6 once it is built.
    for (const jsonr::Value *s : objects_of(part, 70)) {
        EXPECT_EQ(rgb_text((*s)["rgb"]), "1,1,0");
        EXPECT_EQ((int)(*s)["layer"].number, 6);
    }
}

} // namespace
