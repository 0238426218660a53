// The translator run as a user or a script runs it: the exit status and the messages of a good
// command line, of the run-level errors (command line, translator home, menu file) and of the
// pair loop (unreadable inputs, an empty list, pairs from a definition file).
#include <gtest/gtest.h>

#include <filesystem>

#include "program_runner.h"

using namespace e2e;

namespace {

const std::string kExample = std::string(ZQ_SOURCE_DIR) + "/examples/bracket_assembly.stp";

class Program : public testing::Test {
protected:
    void SetUp() override
    {
        work = make_temp_dir("work");
        home = make_temp_dir("home") + "/";
        ASSERT_FALSE(work.empty());
        ASSERT_TRUE(exists(build_home() + "step203zq.bin")) << "the build has no translator home";
        std::filesystem::copy_file(build_home() + "step203zq.bin", home + "step203zq.bin");
        // The seed parts that new CAD parts are made from.
        for (const char *seed : {"nullqv20_mm.prt", "nullqv20_in.prt"})
            if (exists(build_home() + seed))
                std::filesystem::copy_file(build_home() + seed, home + seed);
        if (exists(build_home() + "step203zq.def"))
            std::filesystem::copy_file(build_home() + "step203zq.def", home + "step203zq.def");
        else
            write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
    }
    void TearDown() override
    {
        remove_tree(work);
        remove_tree(home);
    }
    Outcome run(const std::vector<std::string> &args, int timeout_s = 30)
    {
        return run_program(work, args, {{"STEP203ZQ_DIR", home}}, timeout_s);
    }
    std::string copy_example(const std::string &name)
    {
        std::filesystem::copy_file(kExample, work + "/" + name);
        return work + "/" + name;
    }

    std::string work, home;
};

// A pair either makes its output or says with its numbered message that this build cannot
// translate it yet; in both cases the pair is closed and the run goes on.
void expect_pair_ran_to_its_end(const std::string &pair_text, const std::string &output)
{
    bool made = exists(output);
    bool not_yet = pair_text.find("This input cannot be translated yet:") != std::string::npos;
    EXPECT_TRUE(made || not_yet) << pair_text;
    EXPECT_NE(pair_text.find("Translation finished:"), std::string::npos) << pair_text;
}

TEST_F(Program, GoodCommandLineTranslatesTheInputNow)
{
    std::string input = copy_example("bracket.stp");
    Outcome o = run({input, "O=" + work + "/bracket.prt", "M=ONLINE"});
    EXPECT_EQ(o.status, 0) << o.all();
    EXPECT_EQ(o.err.find("Error"), std::string::npos) << o.err;
    std::string pair = between(o.out, "Input: " + input, "\n--------");
    ASSERT_FALSE(pair.empty()) << o.out;
    // The header report of the file, then its instance counts.
    EXPECT_NE(pair.find("File schema           : config_control_design"), std::string::npos)
        << pair;
    EXPECT_NE(pair.find("manifold_solid_brep ...................................... 2\n"),
              std::string::npos)
        << pair;
    EXPECT_NE(pair.find("Total instances: "), std::string::npos) << pair;
    EXPECT_NE(pair.find("Input opened:"), std::string::npos) << pair;
    expect_pair_ran_to_its_end(pair, work + "/bracket.prt");
    // Once the direction is known the pair closes with the import summary.
    EXPECT_NE(pair.find("Total number of solids input for this translation       :  "),
              std::string::npos)
        << pair;
    // The log file of the run keeps what the pair said.
    std::string log = read_file(work + "/step203zq.log");
    EXPECT_NE(log.find("Input: " + input), std::string::npos) << log;
    EXPECT_NE(log.find("Translation finished:"), std::string::npos) << log;
}

// L= names the log of the run: the pair's messages go there.
TEST_F(Program, LogKeyNamesTheLogFile)
{
    std::string input = copy_example("logged.stp");
    Outcome o = run({input, "L=mine.log", "M=ONLINE"});
    EXPECT_EQ(o.status, 0) << o.all();
    std::string log = read_file(work + "/mine.log");
    EXPECT_NE(log.find("Input: " + input), std::string::npos) << log;
    EXPECT_NE(log.find("Translation finished:"), std::string::npos) << log;
}

struct RunError {
    const char *name;
    std::vector<std::string> args;
    const char *home; // nullptr: the test's home; "<unset>": no STEP203ZQ_DIR
    int status;
    std::vector<const char *> err_lines;
};

TEST_F(Program, RunLevelErrorsGiveTheirStatusAndTexts)
{
    std::string empty_home = make_temp_dir("emptyhome") + "/";
    std::string glued = home.substr(0, home.size() - 1); // no trailing separator
    const RunError cases[] = {
        {"unknown key",
         {"X=1"},
         nullptr,
         1,
         {"Error Parsing Command Line", "Unknown command option: 'X=1'",
          "Command line must be in the following format:"}},
        {"bad mode",
         {"M=Online"},
         nullptr,
         1,
         {"Unknown MODE of operation: Online", "(Use M=ONLINE or M=BATCH)"}},
        {"no right hand side", {"O="}, nullptr, 1, {"Bad syntax: 'O=' -- no right hand side"}},
        {"missing translator home",
         {"M=ONLINE"},
         "<unset>",
         1,
         {"\n Error - Unable to retrieve environment variable STEP203ZQ_DIR \n"}},
        {"missing menu file",
         {"M=ONLINE"},
         empty_home.c_str(),
         1,
         {"\n\nError - Translator could not read Bin file.\n\n"}},
        {"home without its separator",
         {"M=ONLINE"},
         glued.c_str(),
         1,
         {"Error - Translator could not read Bin file."}},
        {"missing definition file",
         {"D=nothere.def", "M=ONLINE"},
         nullptr,
         1,
         {"\n\nError - User interface initialization error.\n\n"}},
    };
    for (const RunError &c : cases) {
        SCOPED_TRACE(c.name);
        std::string h = c.home ? c.home : home;
        Outcome o = run_program(work, c.args, {{"STEP203ZQ_DIR", h}});
        EXPECT_EQ(o.status, c.status) << o.all();
        for (const char *line : c.err_lines)
            EXPECT_NE(o.err.find(line), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("Translation started"), std::string::npos) << o.out;
        // Codes 4 and 6 print nothing beyond their own lines.
        EXPECT_EQ(o.err.find("Translation failure"), std::string::npos) << o.err;
    }
    remove_tree(empty_home);
}

TEST_F(Program, UnreadableInputStopsItsPairAndTheNextPairRuns)
{
    write_file(work + "/a_broken.stp", "this is not a STEP file\n");
    write_file(work + "/b_named.p21", "ISO-10303-21;\n");
    std::string good = copy_example("c_good.STP");
    // The filter finds a_broken.stp and c_good.STP (any case); the .p21 file is named alone.
    Outcome o = run({work + "/*.stp", "M=ONLINE"});
    EXPECT_EQ(o.status, 0) << o.all();
    std::string broken = between(o.out, "Input: " + work + "/a_broken.stp", "\n--------");
    ASSERT_FALSE(broken.empty()) << o.out;
    EXPECT_NE(broken.find("Unusable STEP file: " + work + "/a_broken.stp is not a STEP file"),
              std::string::npos)
        << broken;
    EXPECT_NE(broken.find("Translation finished:"), std::string::npos) << broken;
    // Stopped before its direction was read: no summary.
    EXPECT_EQ(broken.find("Total number of solids"), std::string::npos) << broken;
    EXPECT_EQ(broken.find("Input opened:"), std::string::npos) << broken;

    std::string next = between(o.out, "Input: " + good, "\n--------");
    ASSERT_FALSE(next.empty()) << o.out;
    EXPECT_NE(next.find("manifold_solid_brep ...................................... 2\n"),
              std::string::npos)
        << next;
    expect_pair_ran_to_its_end(next, work + "/c_good.prt");
    EXPECT_LT(o.out.find("a_broken.stp"), o.out.find("c_good.STP"));
    // The log says the same about the failed pair.
    std::string log = read_file(work + "/step203zq.log");
    EXPECT_NE(between(log, "Input: " + work + "/a_broken.stp", "Translation finished:")
                  .find("STEP reader: this is not a STEP file"),
              std::string::npos)
        << log;

    Outcome p = run({work + "/b_named.p21", "M=ONLINE"});
    EXPECT_EQ(p.status, 0) << p.all();
    std::string named = between(p.out, "Input: " + work + "/b_named.p21", "\n--------");
    EXPECT_NE(named.find("Invalid STEP file name."), std::string::npos) << p.out;
    EXPECT_NE(named.find("File must have a '.step' or .stp' extension."), std::string::npos)
        << p.out;
}

TEST_F(Program, EmptyPairListSaysSoAndTranslatesNothing)
{
    Outcome o = run({work + "/*.stp", "M=ONLINE"});
    EXPECT_EQ(o.status, 0) << o.all();
    EXPECT_NE(o.all().find("Nothing to choose: the list is empty."), std::string::npos) << o.all();
    EXPECT_EQ(o.out.find("Translation started"), std::string::npos) << o.out;
}

TEST_F(Program, PairsComeFromADefinitionFile)
{
    std::string one = copy_example("one.stp");
    std::string two = copy_example("two.step");
    // A definition file named with its path is read as it stands; a bare name from the home.
    write_file(work + "/run.def", "FILE_FILTER = " + work + "/*.st*\n");
    write_file(home + "homerun.def", "FILE_FILTER = " + work + "/t*.step\n");

    Outcome o = run({"D=" + work + "/run.def", "M=ONLINE"});
    EXPECT_EQ(o.status, 0) << o.all();
    EXPECT_NE(o.out.find("Input: " + one), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Input: " + two), std::string::npos) << o.out;
    EXPECT_LT(o.out.find("Input: " + one), o.out.find("Input: " + two));
    expect_pair_ran_to_its_end(between(o.out, "Input: " + one, "\n--------"), work + "/one.prt");
    expect_pair_ran_to_its_end(between(o.out, "Input: " + two, "\n--------"), work + "/two.prt");

    Outcome h = run({"D=homerun.def", "M=ONLINE"});
    EXPECT_EQ(h.status, 0) << h.all();
    EXPECT_EQ(h.out.find("Input: " + one), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("Input: " + two), std::string::npos) << h.out;
}

// The export direction takes the part files its filter finds and names STEP outputs.
TEST_F(Program, ExportDirectionTakesPartFiles)
{
    ASSERT_TRUE(exists(build_home() + "nullqv20_mm.prt"));
    std::filesystem::copy_file(build_home() + "nullqv20_mm.prt", work + "/gear.prt");
    copy_example("not_taken.stp");
    write_file(work + "/export.def",
               "CHOOSE_DIRECTION = ZQ part to STEP AP203\nFILE_FILTER = " + work + "/*\n");
    Outcome o = run({"D=" + work + "/export.def", "M=ONLINE"});
    EXPECT_EQ(o.status, 0) << o.all();
    EXPECT_NE(o.out.find("For export the file filter must select .prt files."), std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("Input: "), std::string::npos) << o.out;

    write_file(work + "/export.def",
               "CHOOSE_DIRECTION = ZQ part to STEP AP203\nFILE_FILTER = " + work + "/*.prt\n");
    o = run({"D=" + work + "/export.def", "M=ONLINE"});
    EXPECT_EQ(o.status, 0) << o.all();
    std::string pair = between(o.out, "Input: " + work + "/gear.prt", "\n--------");
    ASSERT_FALSE(pair.empty()) << o.out;
    expect_pair_ran_to_its_end(pair, work + "/gear.stp");
    EXPECT_EQ(o.out.find("not_taken"), std::string::npos) << o.out;
}

// Every real file of the corpus is read, reported and closed, one pair after the other.
TEST_F(Program, CorpusFilesEachRunTheirPair)
{
    std::string corpus = ZQ_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(corpus)) {
        std::string ext = e.path().extension().string();
        for (char &c : ext) c = (char)tolower((unsigned char)c);
        if (ext == ".stp" || ext == ".step") files.push_back(e.path().string());
    }
    if (files.empty()) GTEST_SKIP() << "the corpus holds no STEP file";
    // Solids are left out of this run: building and checking the corpus solids takes minutes
    // (the part builder's own tests import solids end to end).
    write_file(work + "/corpus.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\nMODULES_MASK = "
                                     "Surfaces,Wireframe,Product Data\n");
    Outcome o = run({corpus + "/*.st*", "D=" + work + "/corpus.def", "M=ONLINE"}, 120);
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string &f : files) {
        std::string pair = between(o.out, "Input: " + f + "\n", "\n--------");
        ASSERT_FALSE(pair.empty()) << f;
        EXPECT_NE(pair.find("Total instances: "), std::string::npos) << pair.substr(0, 2000);
        expect_pair_ran_to_its_end(pair,
                                   work + "/" + std::filesystem::path(f).stem().string() + ".prt");
    }
}

// Started without arguments and without a terminal, the run shows its menu, waits for no key
// and ends without translating.
TEST_F(Program, NoArgumentsShowsTheMenuAndEndsWithoutATerminal)
{
    copy_example("here.stp");
    Outcome o = run({});
    EXPECT_EQ(o.status, 0) << o.all();
    EXPECT_NE(o.out.find("STEP AP203 translator"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("Translation started"), std::string::npos) << o.out;
}

} // namespace
