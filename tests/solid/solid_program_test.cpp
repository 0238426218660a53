// Solids through the whole built translator: a corpus assembly whose solids carry validation
// properties is imported by step203zq with the mass-property comparison on; the import's solid
// statistics must count every solid good, and the volume of every product's body in the part files
// written must agree with the volume the STEP file gives for that product.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "json_reader.h"
#include "program_runner.h"
#include "zq_test_text.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// Instances of a STEP exchange file's data section: "#n" -> the text after '=' (comments and
// line breaks removed, strings kept whole).
std::map<std::string, std::string> step_instances(const std::string &text)
{
    std::map<std::string, std::string> out;
    std::string current;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            current += c;
            if (c == '\'') in_string = false;
            continue;
        }
        if (c == '\'') {
            in_string = true;
            current += c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) break;
            i = end + 1;
        } else if (c == ';') {
            size_t start = current.find_first_not_of(" \t");
            if (start != std::string::npos && current[start] == '#') {
                size_t eq = current.find('=', start);
                if (eq != std::string::npos) {
                    std::string id = current.substr(start, eq - start);
                    while (!id.empty() && id.back() == ' ') id.pop_back();
                    out[id] = current.substr(eq + 1);
                }
            }
            current.clear();
        } else if (c != '\n' && c != '\r') {
            current += c;
        }
    }
    return out;
}

// The volume validation property of every product named in the file: "volume of NAME" property
// definitions tied through a property definition representation to a representation whose item
// is a volume measure.
std::map<std::string, double> validation_volumes(const std::string &path)
{
    std::map<std::string, double> volumes;
    std::map<std::string, std::string> inst = step_instances(read_file(path));
    const std::regex pdr(
        R"(^\s*PROPERTY_DEFINITION_REPRESENTATION\s*\(\s*(#\d+)\s*,\s*(#\d+)\s*\))");
    const std::regex named(R"('geometric_validation_property'\s*,\s*'volume of ([^']*)')");
    const std::regex first_item(R"(^\s*REPRESENTATION\s*\(\s*'volume'\s*,\s*\(\s*(#\d+))");
    const std::regex measure(R"(VOLUME_MEASURE\s*\(\s*([-+0-9.Ee]+)\s*\))");
    for (const auto &[id, body] : inst) {
        std::smatch m, n, r, v;
        if (!std::regex_search(body, m, pdr)) continue;
        const std::string &definition = inst[m[1].str()], &representation = inst[m[2].str()];
        if (!std::regex_search(definition, n, named) ||
            !std::regex_search(representation, r, first_item))
            continue;
        const std::string &item = inst[r[1].str()];
        if (std::regex_search(item, v, measure))
            volumes[n[1].str()] = strtod(v[1].str().c_str(), nullptr);
    }
    return volumes;
}

// The bodies of a part file as prtdump --json lists them.
jsonr::Value part_bodies(const std::string &path)
{
    std::string out = zqtest::command_output("'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" +
                                             path + "' --json </dev/null 2>&1");
    jsonr::Value v;
    std::string error;
    EXPECT_TRUE(jsonr::parse(out, &v, &error)) << path << ": " << error << "\n" << out;
    return v["bodies"];
}

class SolidProgram : public testing::Test {
protected:
    void SetUp() override
    {
        work = make_temp_dir("solidrun");
        home = make_temp_dir("solidhome") + "/";
        for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"}) {
            ASSERT_TRUE(exists(build_home() + f)) << f;
            fs::copy_file(build_home() + f, home + f);
        }
        write_file(
            home + "step203zq.def",
            "CHOOSE_DIRECTION = STEP AP203 to ZQ part\nCOMPARE_SOLID_IMPORT_MASSPROP = On\n");
    }
    void TearDown() override
    {
        remove_tree(work);
        remove_tree(home);
    }
    std::string work, home;
};

TEST_F(SolidProgram, CorpusSolidsAreCountedGoodAndKeepTheFilesValidationVolumes)
{
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/trj6_as1-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    const std::map<std::string, double> volumes = validation_volumes(input);
    const char *products[] = {"XR1-PE-PLT", "XR1-PE-LBR", "XR1-PE-BOLT", "XR1-PE-NUT",
                              "XR1-PE-ROD"};
    for (const char *p : products)
        ASSERT_TRUE(volumes.count(p)) << "no validation volume for " << p;

    Outcome o = run_program(work, {input, "O=" + work + "/as1.prt", "M=ONLINE"},
                            {{"STEP203ZQ_DIR", home}}, 120);
    ASSERT_EQ(o.status, 0) << o.all();
    if (o.out.find("This input cannot be translated yet:") != std::string::npos)
        GTEST_SKIP() << "this build does not import yet:\n" << o.out;

    EXPECT_EQ(zqtest::summary_count(o.out, "Total number of solids input for this translation"), 5)
        << o.out;
    EXPECT_EQ(
        zqtest::summary_count(o.out, "Number of solids created without body validation faults"), 5)
        << o.out;
    EXPECT_EQ(
        zqtest::summary_count(o.out, "Number of solids created with body validation fault(s)"), 0)
        << o.out;
    EXPECT_EQ(zqtest::summary_count(o.out, "Number of solids ending up as sheet bodies"), 0)
        << o.out;

    for (const char *p : products) {
        const std::string file = work + "/" + p + ".prt";
        ASSERT_TRUE(exists(file)) << p << "\n" << o.out;
        jsonr::Value bodies = part_bodies(file);
        ASSERT_EQ(bodies.size(), 1u) << p;
        EXPECT_EQ(bodies[0]["type"].text, "solid") << p;
        const double expected = volumes.at(p), got = bodies[0]["volume"].number;
        EXPECT_NEAR(1.0, got / expected, 1e-4)
            << p << ": volume " << got << ", validation property " << expected;
    }

    // The translator's own comparison ran for every solid and found each volume within 0.01 %.
    const std::regex difference(R"(%Df\s+(\S+)\s+(\S+))");
    int compared = 0;
    for (auto it = std::sregex_iterator(o.out.begin(), o.out.end(), difference);
         it != std::sregex_iterator(); ++it) {
        ++compared;
        EXPECT_LE(strtod((*it)[1].str().c_str(), nullptr), 1e-2) << (*it)[0].str();
    }
    EXPECT_EQ(compared, 5) << o.out;
    EXPECT_EQ(std::string::npos, o.out.find("difference unacceptable")) << o.out;
}

} // namespace
