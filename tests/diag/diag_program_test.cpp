// A corpus import with the diagnostics variables set gives the same part files as without:
// nothing in the translator calls the diagnostics.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "json_reader.h"
#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

// A JSON value as text, with the run's folder in strings written as "@WORK@".
std::string text_of(const jsonr::Value &v, const std::string &work)
{
    switch (v.kind) {
        case jsonr::Value::NUL: return "null";
        case jsonr::Value::BOOL: return v.boolean ? "true" : "false";
        case jsonr::Value::NUMBER: return std::to_string(v.number);
        case jsonr::Value::STRING: {
            // Each run works in a folder of its own, so a path stored in a part would differ
            // between two otherwise equal runs. Putting the same placeholder in its place removes
            // that difference.
            std::string t = v.text;
            for (size_t at = t.find(work); at != std::string::npos; at = t.find(work))
                t.replace(at, work.size(), "@WORK@");
            return "\"" + t + "\"";
        }
        case jsonr::Value::ARRAY: {
            std::string t = "[";
            for (const jsonr::Value &i : v.items) t += text_of(i, work) + ",";
            return t + "]";
        }
        case jsonr::Value::OBJECT: {
            std::string t = "{";
            // Names are written without quotes and with a colon after them, so a field named area
            // appears as area: in the text, which the test below searches for. The comma left
            // after the last field does not matter, as the text is only compared and searched.
            for (const auto &[name, f] : v.fields) t += name + ":" + text_of(f, work) + ",";
            return t + "}";
        }
    }
    return "";
}

// The objects and bodies of every part file of a run's folder, as prtdump --json prints them.
std::map<std::string, std::string> dumps(const std::string &work)
{
    std::map<std::string, std::string> out;
    for (const auto &f : fs::directory_iterator(work)) {
        if (f.path().extension() != ".prt") continue;
        // Standard error is merged into the output, so whatever the tool prints there becomes part
        // of the text to parse. The single quotes keep a path with blanks together as one shell
        // word.
        const std::string text =
            zqtest::command_output("'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" +
                                   f.path().string() + "' --json </dev/null 2>&1");
        jsonr::Value v;
        std::string error;
        // A text that does not parse is reported with its file, and the loop goes on to the next
        // file.
        EXPECT_TRUE(jsonr::parse(text, &v, &error)) << f.path() << ": " << error;
        // The key is the bare file name, because full paths hold the run's folder and would never
        // match between two runs.
        out[f.path().filename().string()] =
            text_of(v["objects"], work) + "\n" + text_of(v["bodies"], work);
    }
    return out;
}

class DiagProgram : public testing::Test {
protected:
    void SetUp() override
    {
        // The slash belongs to home_, as file names are appended to it directly.
        home_ = make_temp_dir("diaghome") + "/";
        for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"}) {
            ASSERT_TRUE(exists(build_home() + f)) << f;
            fs::copy_file(build_home() + f, home_ + f);
        }
        write_file(home_ + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
    }
    void TearDown() override
    {
        for (const std::string &d : dirs_) remove_tree(d);
        remove_tree(home_);
    }
    std::string run(const std::string &input, std::map<std::string, std::string> env)
    {
        const std::string work = make_temp_dir("diagrun");
        // Noted before the program starts, so that TearDown removes the folder even when the run
        // fails.
        dirs_.insert(work);
        env["STEP203ZQ_DIR"] = home_;
        // Callers cannot know the folder's name in advance, so they write @WORK@ in a value. The
        // first one in each value is replaced: "@WORK@/dbg:3" becomes the folder followed by
        // "/dbg:3". The map is a copy, so the caller's values stay as they were.
        for (auto &[name, value] : env) {
            const size_t at = value.find("@WORK@");
            if (at != std::string::npos) value.replace(at, 6, work);
        }
        Outcome o = run_program(work, {input, "O=" + work + "/top.prt", "M=ONLINE"}, env, 120);
        // An EXPECT, since gtest's ASSERT macros return without a value and this function has to
        // return the folder.
        EXPECT_EQ(o.status, 0) << o.all();
        return work;
    }
    std::string home_;
    std::set<std::string> dirs_;
};

TEST_F(DiagProgram, DiagnosticsVariablesChangeNoPartFile)
{
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/trj9_c2-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    const std::string plain = run(input, {});
    const std::string traced = run(input, {{"CONTINUITY_DUMP_LIST", "1 2 3 40 41"},
                                           {"DEBUG_PART", "@WORK@/dbg:3"},
                                           {"TOL_PROB_INPUT", "@WORK@/problems.txt"},
                                           {"TOL_PROB_OUTPUT", "@WORK@/problems.txt"}});
    const std::map<std::string, std::string> expected = dumps(plain);
    // Two empty maps would compare equal, so a run that left no part file must fail here.
    ASSERT_FALSE(expected.empty());
    bool bodies = false;
    for (const auto &[file, text] : expected) bodies |= text.find("area:") != std::string::npos;
    EXPECT_TRUE(bodies) << "the import made no body to compare";
    // File names are compared along with the texts, so an extra .prt file in the traced run's
    // folder fails the test too.
    EXPECT_EQ(dumps(traced), expected);
    EXPECT_FALSE(exists(traced + "/problems.txt"));
    EXPECT_FALSE(exists(traced + "/dbg_000.prt"));
}

} // namespace
