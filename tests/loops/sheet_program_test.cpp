// Trimmed sheets through the whole built translator: an open box given as a solid, the open
// shells of a corpus surface model and a corpus curve-bounded surface are imported by step203zq,
// and the sheets of the part files written are read back through prtdump --json.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "json_reader.h"
#include "program_runner.h"
#include "zq_test_text.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

const int kGroupType = 15;
const int kBodyType = 70;

// A part file as prtdump --json shows it.
jsonr::Value dump(const std::string &path)
{
    std::string out = zqtest::command_output("'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" +
                                             path + "' --json </dev/null 2>&1");
    jsonr::Value v;
    std::string error;
    EXPECT_TRUE(jsonr::parse(out, &v, &error)) << path << ": " << error << "\n" << out;
    return v;
}

// The sheets of a dumped part by object id, and its groups' members.
struct Sheets {
    std::map<double, const jsonr::Value *> by_id;
    std::vector<std::vector<double>> groups;
    int solids = 0;
};

Sheets sheets_of(const jsonr::Value &part)
{
    Sheets s;
    for (const jsonr::Value &b : part["bodies"].items) {
        if (b["type"].text == "sheet")
            s.by_id[b["id"].number] = &b;
        else
            s.solids++;
    }
    for (const jsonr::Value &o : part["objects"].items) {
        if ((int)o["type"].number != kGroupType) continue;
        std::vector<double> m;
        for (const jsonr::Value &x : o["members"].items) m.push_back(x.number);
        s.groups.push_back(m);
    }
    return s;
}

// The names of a dumped part's objects.
std::vector<std::string> names_of(const jsonr::Value &part)
{
    std::vector<std::string> out;
    for (const jsonr::Value &o : part["objects"].items) out.push_back(o["name"].text);
    return out;
}

bool has_untrimmed_group(const jsonr::Value &part)
{
    for (const std::string &n : names_of(part))
        if (n.rfind("Untrimmed_sheet#", 0) == 0) return true;
    return false;
}

class SheetProgram : public testing::Test {
protected:
    void SetUp() override
    {
        work = make_temp_dir("sheetrun");
        ASSERT_TRUE(exists(build_home() + "step203zq.bin"));
        home = make_home("sheethome", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
    }
    void TearDown() override
    {
        remove_tree(work);
        remove_tree(home);
    }
    // Imports the input into work/output and gives the part file as dumped.
    jsonr::Value import(const std::string &input, const std::string &output, Outcome *o)
    {
        *o = run_program(work, {input, "O=" + work + "/" + output, "M=ONLINE"},
                         {{"STEP203ZQ_DIR", home}}, 300);
        EXPECT_EQ(o->status, 0) << o->all();
        EXPECT_TRUE(exists(work + "/" + output)) << o->out;
        return dump(work + "/" + output);
    }
    std::string work, home;
};

// The open box of the fixture as the shape of a product "BOX".
std::string open_box_part()
{
    std::string text =
        zqtest::read_file(std::string(ZQ_SOURCE_DIR) + "/tests/loops/fixtures/open_box.stp");
    const std::string product =
        "#200=APPLICATION_CONTEXT('configuration controlled 3d designs of mechanical parts and "
        "assemblies');\n"
        "#201=APPLICATION_PROTOCOL_DEFINITION('international standard','config_control_design',"
        "1994,#200);\n"
        "#202=MECHANICAL_CONTEXT('',#200,'mechanical');\n"
        "#203=PRODUCT('BOX','BOX','',(#202));\n"
        "#204=PRODUCT_RELATED_PRODUCT_CATEGORY('part','',(#203));\n"
        "#205=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('A','',#203,.MADE.);\n"
        "#206=DESIGN_CONTEXT('',#200,'design');\n"
        "#207=PRODUCT_DEFINITION('design','',#205,#206);\n"
        "#208=PRODUCT_DEFINITION_SHAPE('','',#207);\n"
        "#209=ADVANCED_BREP_SHAPE_REPRESENTATION('BOX',(#138),#142);\n"
        "#210=SHAPE_DEFINITION_REPRESENTATION(#208,#209);\n";
    const size_t end = text.rfind("ENDSEC;");
    if (end != std::string::npos) text.insert(end, product);
    return text;
}

TEST_F(SheetProgram, SolidThatCannotBeMadeEndsAsOneGroupOfTrimmedSheets)
{
    const std::string input = work + "/box.stp";
    write_file(input, open_box_part());
    Outcome o;
    jsonr::Value part = import(input, "box.prt", &o);
    EXPECT_NE(std::string::npos,
              o.out.find("No solid object could be made; the solid is built as a sheet instead."))
        << o.out;
    EXPECT_EQ(zqtest::summary_count(o.out, "Number of solids ending up as sheet bodies"), 1)
        << o.out;
    EXPECT_EQ(zqtest::summary_count(o.out, "Total number of solids input for this translation"), 1)
        << o.out;
    Sheets s = sheets_of(part);
    EXPECT_EQ(s.solids, 0);
    ASSERT_EQ(s.by_id.size(), 5u) << o.out;
    // One group holds all five sheets, one face each.
    ASSERT_EQ(s.groups.size(), 1u);
    ASSERT_EQ(s.groups[0].size(), 5u);
    double total = 0;
    for (double id : s.groups[0]) {
        ASSERT_EQ(s.by_id.count(id), 1u) << id;
        const jsonr::Value &b = *s.by_id[id];
        EXPECT_EQ((int)b["faces"].number, 1);
        EXPECT_EQ((int)b["edges"].number, 4); // trimmed by its loop
        total += b["area"].number;
    }
    // The bottom 10 x 20, two sides 10 x 30 and two 20 x 30.
    EXPECT_NEAR(1.0, total / 2000.0, 1e-6);
    EXPECT_FALSE(has_untrimmed_group(part));
}

TEST_F(SheetProgram, OpenShellsOfTrj1EndAsSheetsOfTheFilesArea)
{
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/trj1_t4m-pe.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o;
    jsonr::Value part = import(input, "t4m.prt", &o);
    EXPECT_EQ(std::string::npos, o.out.find("creation failed")) << o.out;
    EXPECT_EQ(std::string::npos, o.out.find("no object was created")) << o.out;
    Sheets s = sheets_of(part);
    EXPECT_EQ(s.solids, 0);
    int faces = 0;
    double total = 0;
    for (const auto &[id, b] : s.by_id) {
        faces += (int)(*b)["faces"].number;
        total += (*b)["area"].number;
    }
    EXPECT_EQ(faces, 11);
    // The reference reader's area of the file's faces, in mm^2.
    EXPECT_NEAR(1.0, total / 3.28586e6, 1e-4);
    // Shell #506 (the layer of "EXPORT", 2) holds nine faces; the file's surface_area property
    // gives their area.
    int faces506 = 0;
    double area506 = 0;
    for (const jsonr::Value &ob : part["objects"].items) {
        if ((int)ob["type"].number != kBodyType || (int)ob["layer"].number != 2) continue;
        auto at = s.by_id.find(ob["id"].number);
        if (at == s.by_id.end()) continue;
        faces506 += (int)(*at->second)["faces"].number;
        area506 += (*at->second)["area"].number;
    }
    EXPECT_EQ(faces506, 9);
    EXPECT_NEAR(1.0, area506 / 2.336417e6, 1e-4);
    EXPECT_FALSE(has_untrimmed_group(part));
}

TEST_F(SheetProgram, CurveBoundedSurfaceOfTrj9IsOneTrimmedSheet)
{
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/trj9_c2-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    Outcome o;
    jsonr::Value part = import(input, "c2.prt", &o);
    EXPECT_EQ(std::string::npos, o.out.find("STEP #67: no object was created")) << o.out;
    EXPECT_EQ(part["units"].text, "inch");
    Sheets s = sheets_of(part);
    EXPECT_EQ(s.solids, 0);
    ASSERT_EQ(s.by_id.size(), 1u) << o.out;
    const jsonr::Value &b = *s.by_id.begin()->second;
    EXPECT_EQ((int)b["faces"].number, 1);
    EXPECT_GT((int)b["edges"].number, 0); // trimmed by its boundary
    // 100 x 200 inches.
    EXPECT_NEAR(1.0, b["area"].number / 2.0e4, 1e-6);
    EXPECT_FALSE(has_untrimmed_group(part));
}

} // namespace
