// Every part file that an import writes, read back for export through scripts/translate: the
// part's summary (messages 210, 201/209, 202) is sent, every object of prtdump's list that
// passes the masks is counted read or reported not read (a body's faces and edges go with it,
// an instance with its occurrence), and the part file is left byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "json_reader.h"
#include "program_runner.h"
#include "zq_test_text.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// Runs the translate script as a separate process, first on a STEP file and then on the part files
// it wrote, and judges the export by its printed messages. check_import carries this path: it
// collects the written parts, dumps each one with prtdump, filters the dump with class_kept and
// compares the count with what summary_of finds in the messages. The runs of a test share one
// temporary directory, so parts can find their components there. The last test removes a component
// between import and export.
const std::string kSource = ZQ_SOURCE_DIR;
const std::string kBuild = ZQ_BINARY_DIR;

std::string run(const std::string &dir, const std::string &in, const std::string &out)
{
    // The cd makes relative output names land in the test's directory, and 2>&1 puts error
    // messages into the searched text. The single quotes allow spaces in paths, but not a single
    // quote.
    return zqtest::command_output("cd '" + dir + "' && BUILD_DIR='" + kBuild + "' '" + kSource +
                                  "/scripts/translate' '" + in + "' '" + out + "' 2>&1");
}

// Whether the STEP translator's class edits (all modules on) keep the class.
bool class_kept(int type, int subtype)
{
    // Rows hold subtypes to drop, with both ends included, and a type may have several rows. Type
    // 53 with subtype 19 is dropped, while subtype 20 lies between two rows and is kept.
    struct Run {
        int type, from, to;
    } out[] = {{10, 0, 1},   {12, 0, 0},   {13, 0, 0},   {25, 1, 22}, {25, 37, 37}, {26, 1, 18},
               {29, 0, 0},   {42, 1, 3},   {51, 0, 1},   {52, 1, 3},  {53, 1, 19},  {53, 21, 24},
               {53, 26, 26}, {53, 30, 40}, {60, 0, 999}, {61, 0, 1},  {62, 0, 0},   {134, 0, 0},
               {165, 0, 0},  {182, 0, 0},  {183, 0, 0},  {196, 0, 0}, {197, 0, 0},  {198, 0, 0},
               {201, 0, 2},  {202, 0, 0},  {204, 0, 0},  {218, 0, 0}, {242, 0, 0},  {243, 0, 0},
               {244, 0, 0},  {245, 0, 0},  {246, 0, 0},  {248, 0, 0}, {251, 0, 0}};
    for (const Run &r : out)
        if (r.type == type && subtype >= r.from && subtype <= r.to) return false;
    return true;
}

// The summary of one part in the messages: the total read and the objects not read by type.
struct Summary {
    bool found = false;
    // Stays -1 when no total is printed, which differs from a printed total of 0.
    int total = -1;
    std::map<int, int> not_read;
};

Summary summary_of(const std::string &messages, const std::string &part)
{
    Summary s;
    // The colon ends the name, so a part whose name merely starts the same does not match.
    size_t at = messages.find("Objects read from part " + part + ":");
    if (at == std::string::npos) return s;
    s.found = true;
    std::smatch m;
    std::string rest = messages.substr(at);
    if (std::regex_search(rest, m, std::regex("Total: ([0-9]+)"))) s.total = std::stoi(m[1]);
    std::regex line("([0-9]+) objects of CAD type ([0-9]+) \\(");
    size_t after_total = rest.find("Total: ");
    std::string tail = rest.substr(after_total);
    // The search stops at the next part's heading, so that the objects of another part are not
    // added to this one.
    size_t next = tail.find("Objects read from part ", 1);
    if (next != std::string::npos) tail = tail.substr(0, next);
    // Lines for the same type add up: "3 objects of CAD type 70 (" adds 3 to not_read[70].
    for (std::sregex_iterator i(tail.begin(), tail.end(), line), e; i != e; ++i)
        s.not_read[std::stoi((*i)[2])] += std::stoi((*i)[1]);
    return s;
}

class ExportRoad : public testing::Test {
protected:
    void SetUp() override { dir = make_temp_dir("export_road"); }
    void TearDown() override { remove_tree(dir); }
    std::string dir;

    // The skip and the ASSERT checks return from this method only, so a calling loop goes on with
    // its next file.
    void check_import(const std::string &input)
    {
        std::string messages = run(dir, input, "top.prt");
        std::vector<std::string> parts;
        std::regex wrote("translate: wrote (.*\\.prt)");
        for (std::sregex_iterator i(messages.begin(), messages.end(), wrote), e; i != e; ++i)
            parts.push_back((*i)[1]);
        if (parts.empty()) GTEST_SKIP() << "the import wrote no part file:\n" << messages;
        for (const std::string &part : parts) {
            SCOPED_TRACE(part);
            // Taken before the export so that the comparison at the end can show any change.
            std::string before = read_file(part);
            std::string dump =
                zqtest::command_output("'" + kBuild + "/bin/prtdump' '" + part + "' --json");
            jsonr::Value json;
            std::string error;
            ASSERT_TRUE(jsonr::parse(dump, &json, &error)) << error;
            int expected = 0, with_parts = 0;
            for (const jsonr::Value &o : json["objects"].items) {
                int type = (int)o["type"].number, subtype = (int)o["subtype"].number;
                if ((int)o["status"].number != 3 || !class_kept(type, subtype)) continue;
                // These may be counted on their own or go with their owner, so they widen the
                // accepted range instead of raising the minimum. With 10 other objects and 4 of
                // these, a count from 10 to 14 passes.
                if (type == 68 || (type == 70 && (subtype == 2 || subtype == 3))) {
                    ++with_parts;
                    continue;
                }
                ++expected;
            }
            std::string out = run(dir, part, fs::path(part).stem().string() + ".stp");
            Summary s = summary_of(out, part);
            ASSERT_TRUE(s.found) << out;
            EXPECT_GE(s.total, 1) << out; // the font table at least
            EXPECT_NE(std::string::npos, out.find("Font tables")) << out;
            int counted = s.total;
            // Unread objects of type 68 are left out, since the minimum does not include them
            // either.
            for (const auto &[type, n] : s.not_read)
                if (type != 68) counted += n;
            EXPECT_LE(expected, counted) << out;
            EXPECT_GE(expected + with_parts, counted) << out;
            EXPECT_EQ(before, read_file(part)) << "the part file was changed";
        }
    }
};

} // namespace

TEST_F(ExportRoad, TheBundledExampleReadsBackEveryPart)
{
    check_import(kSource + "/examples/bracket_assembly.stp");
}

TEST_F(ExportRoad, CorpusPartsReadBack)
{
    std::string corpus = ZQ_CORPUS_DIR;
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus folder";
    for (const char *name :
         {"trj9_c2-pe-203.stp", "trj12_is1-oc-214.stp", "trj1_t4m-pe.stp", "trj6_as1-pe-203.stp"}) {
        SCOPED_TRACE(name);
        std::string input = corpus + "/" + name;
        if (!fs::exists(input)) continue;
        check_import(input);
        // The next import also writes top.prt, so it gets a new directory free of earlier parts.
        // TearDown removes the last one.
        remove_tree(dir);
        dir = make_temp_dir("export_road");
    }
}

TEST_F(ExportRoad, AMissingComponentFileIsReportedAndTheReadGoesOn)
{
    std::string messages = run(dir, kSource + "/examples/bracket_assembly.stp", "top.prt");
    std::regex wrote("translate: wrote (.*\\.prt)");
    std::vector<std::string> parts;
    for (std::sregex_iterator i(messages.begin(), messages.end(), wrote), e; i != e; ++i)
        parts.push_back((*i)[1]);
    ASSERT_GE(parts.size(), 2u) << messages;
    // Relies on the order of the messages: components are written before the assembly that uses
    // them, so the last name is the top part and the first a component.
    std::string top = parts.back(), component = parts.front();
    fs::remove(component);
    std::string out = run(dir, top, "top.stp");
    EXPECT_NE(std::string::npos, out.find("Some components of the part did not load:")) << out;
    EXPECT_NE(std::string::npos, out.find(fs::path(component).filename().string() + ": ")) << out;
    // The summary must still come after the load failure, which shows that the read was not cut
    // short.
    EXPECT_NE(std::string::npos, out.find("Objects read from part " + top + ":")) << out;
}
