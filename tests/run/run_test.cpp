// The run driver inside one process: result codes to exit status and texts, the names and
// paths of the translator home, the data-manager start, opening STEP inputs, the pair loop's
// recovery point for store exhaustion, and the counters and switches a pair resets and reads.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "platsys/error.h"
#include "frame_console.h"
#include "pd_attribute_keys.h"
#include "presolid_stats.h"
#include "run_entry.h"
#include "run_state.h"
#include "im_actions.h"
#include "run_loop.h"
#include "run_pair.h"
#include "sew_stats.h"
#include "solid_stats.h"
#include "stepkit/stepkit.h"
#include "wfi.h"
#include "xlf_recovery.h"
#include "xlfui_menu.h"
#include "xlfui_runstate.h"
#include "zqi_switches.h"
#include "zqo_options.h"
#include "zq_test_dir.h"
#include "zq_test_leaks.h"

namespace fs = std::filesystem;

namespace {

// The closing slash is part of the value: the tests append file names straight to it, and
// STEP203ZQ_DIR is expected to hold the directory in the same form.
const std::string kHome = std::string(ZQ_BINARY_DIR) + "/home/";
const std::string kExample = std::string(ZQ_SOURCE_DIR) + "/examples/bracket_assembly.stp";

// The tag sets the directories of the different fixtures apart. Callers add their own slash after
// the result and remove the directory when they finish.
std::string temp_dir(const std::string &tag)
{
    return zqtest::make_temp_dir("step203zq_run_" + tag);
}

// ---- Exit status ----------------------------------------------------------------------------

struct ExitCase {
    // Codes may be negative or lie outside the known results; the table below includes 15 and -3
    // to pin what happens with them.
    int code;
    int status;
    // The whole of standard error, compared exactly, so an empty string demands that nothing at
    // all is printed.
    const char *err;
};

TEST(RunExit, ResultCodesGiveTheirStatusAndText)
{
    // Code 12 quotes this text between angle brackets, so it has to be stored before the loop
    // reaches that row.
    keep_exception_text("CAD failure 7");
    // Codes 4, 6, 11 and 14 give status 1 without a text, while 0, 13, 15 and -3 give status 0 and
    // stay silent. Code 2 is left to the checks after the loop, as its status is neither 0 nor 1.
    const ExitCase cases[] = {
        {0, 0, ""},
        {1, 1, "\n\nError - Platform Initialization Failure\n\n"},
        {3, 1, "\n\nError - No memory for attempted operation.\n\n"},
        {4, 1, ""},
        {5, 1, "\n\nError - Translator could not read Bin file.\n\n"},
        {6, 1, ""},
        {7, 1, "\n\nError - Input Module Preprocessing error.\n\n"},
        {8, 1, "\n\nError - Output Module Preprocessing error.\n\n"},
        {9, 1, "\n\nError - User interface initialization error.\n\n"},
        {10, 1, "\n\nError - Translation failure.\n\n"},
        {11, 1, ""},
        {12, 1,
         "\n\nError - Unhandled ZQ exception caught.\nWith the following message <CAD failure 7>."
         "\nPlease reference syslog for more detailed information.\n\n"},
        {13, 0, ""},
        {14, 1, ""},
        {15, 0, ""},
        {-3, 0, ""},
    };
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.code);
        // Capturing anew for each row keeps the text of one code out of the comparison for the
        // next.
        testing::internal::CaptureStderr();
        int status = run_exit_status(c.code);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.err);
    }
    // Code 2 says that the CAD interface did not start, between two empty lines.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_exit_status(2), 2);
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at position 0, so this is a test that the
    // text begins with two line ends.
    EXPECT_EQ(err.rfind("\n\n", 0), 0u) << err;
    EXPECT_NE(err.find("could not be started"), std::string::npos) << err;
}

// ---- Translator home and names --------------------------------------------------------------

class RunFiles : public testing::Test {
protected:
    // Each test gets a home of its own holding just the menu file, so it can point the environment
    // variable elsewhere without touching the shared home. The variable is set here because
    // set_translator_files looks it up on every call, and the table must be filled before files()
    // passes its formats on.
    void SetUp() override
    {
        home = temp_dir("home") + "/";
        fs::copy_file(kHome + "step203zq.bin", home + "step203zq.bin");
        setenv("STEP203ZQ_DIR", home.c_str(), 1);
        init_run_steps(&table);
        set_run_file_formats(&table);
    }
    // The environment belongs to the whole process, so the variable goes back to the shared home
    // even after a test that changed or unset it.
    void TearDown() override
    {
        free_args();
        setenv("STEP203ZQ_DIR", kHome.c_str(), 1);
        fs::remove_all(home);
    }
    // set_translator_files over a command line (program name first); fills args.
    int files(std::vector<std::string> words)
    {
        // The words are copied into a member because args.argv keeps pointing at their characters
        // after this method returns. The pointers are taken only after the copy is complete; a
        // later change to argv_texts would invalidate them.
        argv_texts = words;
        argv.clear();
        for (std::string &w : argv_texts) argv.push_back(w.data());
        // The closing null follows the convention for argv and is not counted in argc, which comes
        // from words.size().
        argv.push_back(nullptr);
        // Texts from an earlier call in the same test are released before args is filled again;
        // otherwise their pointers would be lost.
        free_args();
        memset(&args, 0, sizeof args);
        args.argc = (int)words.size();
        args.argv = argv.data();
        args.table = &table;
        args.formats = table.formats;
        return set_translator_files(&args);
    }
    // The texts the command line gave: the run hands them on, the test owns them.
    void free_args()
    {
        // Texts that the command line did not give stay null, and free accepts null, so no entry
        // needs a check.
        for (char *t : {args.part_file, args.definition_file, args.output_name, args.log_file,
                        args.step_file, args.start_file, args.refset_mode, args.refset_name})
            free(t);
        // Clearing the pointers lets this method run twice in a row, as it does when TearDown
        // follows files(), without freeing a text twice.
        memset(&args, 0, sizeof args);
    }
    std::string home;
    run_step_table table;
    // Zeroed from the start, because the first files() call frees these pointers before it has set
    // them.
    run_args args{};
    std::vector<std::string> argv_texts;
    // Points into argv_texts and owns nothing; the two members have to change together.
    std::vector<char *> argv;
};

TEST_F(RunFiles, NamesComeFromTheSideNamesAndTheHome)
{
    ASSERT_EQ(files({"step203zq", "M=ONLINE"}), 0);
    EXPECT_STREQ(XLF_ask_ex_name(), "step203zq");
    EXPECT_EQ(std::string(XLF_ask_default_dir()), home);
    EXPECT_EQ(std::string(get_table_file_path()), home + "step203zq.tbl");
    EXPECT_STREQ(run_input_module_name(), "step203zq");
    // No D= key: the home's default definition file.
    EXPECT_EQ(std::string(args.definition_file), home + "step203zq.def");
    // M=ONLINE becomes mode 2, the number that run_conversion_loop is given for an on-line run in
    // the loop test further down.
    EXPECT_EQ(args.mode, 2);
    // An argument after the program name takes the run out of the console menus, giving 0; the
    // program name alone gives 1, as the next test shows.
    EXPECT_EQ(XLF_ask_process_mode(), 0);
    // The toolkit finds its home and schemas where the translator's home is.
    EXPECT_EQ(std::string(getenv("ROSE")), home);
    EXPECT_EQ(std::string(getenv("ROSE_DB")), home);
}

TEST_F(RunFiles, DefinitionFileAndPartFileAsTheCommandLineGivesThem)
{
    ASSERT_EQ(files({"step203zq", "D=mine.def", "@db/assy"}), 0);
    EXPECT_EQ(std::string(args.definition_file), home + "mine.def"); // a bare name: from the home
    EXPECT_STREQ(args.part_file, "@DB/assy"); // data-manager name made upper case
    // The second form names the part with I= instead of a bare word. Without a slash there is no
    // data-manager prefix to raise, so "@dbx" keeps its lower case.
    ASSERT_EQ(files({"step203zq", "D=/elsewhere/x.def", "I=@dbx"}), 0);
    EXPECT_STREQ(args.definition_file, "/elsewhere/x.def"); // with a directory: as given
    EXPECT_STREQ(args.part_file, "@dbx");                   // no slash after the letters
    ASSERT_EQ(files({"step203zq"}), 0);
    EXPECT_EQ(XLF_ask_process_mode(), 1); // nothing on the command line: the console menus
}

TEST_F(RunFiles, HomeAndMenuFileFailures)
{
    EXPECT_EQ(files({"step203zq", "X=1"}), RUN_BAD_COMMAND_LINE);
    // Dropping the slash turns a home of "/x/home/" into "/x/home", so the menu file is looked for
    // as "/x/homestep203zq.bin", which does not exist.
    std::string glued = home.substr(0, home.size() - 1);
    setenv("STEP203ZQ_DIR", glued.c_str(), 1);
    EXPECT_EQ(files({"step203zq"}), RUN_NO_MENU_FILE); // file names glued to the directory name
    // An unset variable is a different failure from a wrong directory: it has its own code and
    // writes its own text to standard error.
    unsetenv("STEP203ZQ_DIR");
    testing::internal::CaptureStderr();
    EXPECT_EQ(files({"step203zq"}), RUN_NO_HOME);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n Error - Unable to retrieve environment variable STEP203ZQ_DIR \n");
}

struct ManagerCase {
    const char *env; // XLATOR_USE_ZQMANAGER, or nullptr
    std::vector<std::string> args;
    // The value expected from run_is_data_manager; it also decides which terminate call ends the
    // row.
    int manager;
};

TEST(RunStart, DataManagerModeFromTheEnvironmentOrAnArgument)
{
    // The variable counts only as "YES" in capitals, while the letters after the @ match in either
    // case. The @ must begin the name, bare or after I=, so "a@d" does not count, and neither do
    // other letters, as in "@DX/y".
    const ManagerCase cases[] = {
        {"YES", {}, 1},
        {"yes", {}, 0},
        {nullptr, {"I=@dB/part"}, 1},
        {nullptr, {"x", "@Db"}, 1},
        {nullptr, {"a@d", "@DX/y"}, 0},
        {nullptr, {"O=plain"}, 0},
    };
    for (const ManagerCase &c : cases) {
        // A row without arguments is named by its environment value, so each row needs at least
        // one of the two: a std::string cannot be built from a null pointer.
        SCOPED_TRACE(c.args.empty() ? std::string(c.env) : c.args[0]);
        // A row without a value removes the variable, since the "YES" or "yes" of an earlier row
        // would otherwise still be in the environment.
        if (c.env)
            setenv("XLATOR_USE_ZQMANAGER", c.env, 1);
        else
            unsetenv("XLATOR_USE_ZQMANAGER");
        std::vector<std::string> words = {"step203zq"};
        // The list of words is completed before pointers into it are taken; inserting afterwards
        // could move the strings and leave argv pointing at old storage.
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        for (std::string &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ASSERT_EQ(start_cad_interface((int)words.size(), argv.data()), 0);
        EXPECT_EQ(run_is_data_manager(), c.manager);
        // Asks the CAD interface itself, so the translator's own flag is compared with the mode
        // that was really started.
        logical active = 0;
        QF_is_zqmanager_active(&active);
        EXPECT_EQ(active != 0, c.manager != 0);
        // Each way of starting is paired with its own way of ending, so that the next row begins
        // with no interface running.
        if (c.manager)
            QF_ZQMGR_terminate();
        else
            QF_terminate();
    }
    unsetenv("XLATOR_USE_ZQMANAGER");
}

// ---- The pair loop --------------------------------------------------------------------------

// A translator home's menu and a console in batch mode, messages on standard output; a working
// directory of the test's own.
class RunLoop : public testing::Test {
protected:
    // The steps depend on each other: the names and the home come first, then the menu is loaded,
    // and only then can the definition file set CHOOSE_DIRECTION, which is a field of that menu.
    // Import is chosen here, so a test of export has to switch the direction itself.
    void SetUp() override
    {
        work = temp_dir("work");
        // Remembered before the change of directory, because TearDown has to return there.
        old_cwd = fs::current_path().string();
        fs::current_path(work);
        XLF_set_ex_name("step203zq");
        XLF_set_default_dir(kHome.c_str());
        XLF_set_process_mode(0);
        XLF_set_exit_system(0);
        XLF_init_message_ptr();
        ASSERT_EQ(ui9130((kHome + "step203zq.bin").c_str()), 0);
        std::string def = work + "/run.def";
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before ui0001 reads it on the next line.
        std::ofstream(def) << "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n";
        ASSERT_EQ(ui0001(def.c_str(), kHome.c_str()), 0);
        stepkit::initialize();
        stepkit::set_quiet(true);
    }
    // The pool limit is process-wide and is put back here too, in case a test ends before its own
    // reset. The working directory is left before it is removed.
    void TearDown() override
    {
        ui0009();
        im_free_input_file_list();
        WFI_SetPoolLimit(0);
        fs::current_path(old_cwd);
        fs::remove_all(work);
    }
    // The filter's files become the pairs.
    void choose_inputs(const std::string &filter)
    {
        // The action reads its filter from the menu field, so the field is set first. The results
        // land in PROCESS_PART_LIST and INDIVIDUAL_LIST, entry n of one belonging to entry n of
        // the other.
        ASSERT_EQ(xlfui_setStringField_str("FILE_FILTER", filter.c_str()), 0);
        im0200(UI_KEY_SETUP, nullptr);
    }
    std::string work, old_cwd;
};

TEST_F(RunLoop, FilterFillsThePairsAndTheirOutputNames)
{
    // Three files for two expected pairs: the filter takes ".STP" as well as ".stp" but not
    // ".step". The name with a blank, # and ! also tests how an output name is made from an input
    // name.
    fs::copy_file(kExample, work + "/b.stp");
    fs::copy_file(kExample, work + "/a b#!.STP");
    fs::copy_file(kExample, work + "/c.step");
    choose_inputs("*.stp"); // no directory: the current one
    // The lists are handed to the test, which gives them back through ui0455 at the end.
    char **inputs = ui0450(XLF_ask_main_menu(), "PROCESS_PART_LIST");
    char **outputs = ui0450(XLF_ask_main_menu(), "INDIVIDUAL_LIST");
    ASSERT_EQ(ui_list_count(inputs), 2);
    ASSERT_EQ(ui_list_count(outputs), 2);
    EXPECT_EQ(std::string(inputs[0]), work + "/a b#!.STP");
    EXPECT_STREQ(outputs[0], "a b.prt"); // characters a part name may not hold are dropped
    EXPECT_EQ(std::string(inputs[1]), work + "/b.stp");
    EXPECT_STREQ(outputs[1], "b.prt");
    char *filter = ui0460(XLF_ask_main_menu(), "FILE_FILTER");
    EXPECT_EQ(std::string(filter), work + "/*.stp"); // the completed filter is written back
    free(filter);
    ui0455(&inputs);
    ui0455(&outputs);

    // A name of nothing but blanks leaves no characters to build on, so a fixed default name is
    // used instead.
    char *name = om9040("   ");
    EXPECT_STREQ(name, "brindlemark.prt");
    free(name);
    // 130 characters go in and the result as a whole is held to 128, the extra ones being cut off.
    name = om9040(std::string(130, 'x').c_str());
    EXPECT_EQ(strlen(name), 128u);
    free(name);
}

// The direction places its own file and option sub-menus; the export file selection takes
// part files and names STEP outputs.
TEST_F(RunLoop, DirectionPlacesItsSubMenusAndItsFileSelection)
{
    ui_menu *menu = XLF_ask_main_menu();
    // Walks the menu's null-terminated field array anew on every call, so it shows the sub-menus
    // in place at that moment and not those from when the lambda was made.
    auto labels = [menu] {
        std::vector<std::string> out;
        for (ui_field **f = menu->fields; *f; ++f) out.push_back((*f)->label);
        return out;
    };
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Direction", "Run settings", "Files to import (STEP)",
                                        "Import options", "Translate", "Exit"}));
    // Direction 1 is export and 0 is import. After setting the field the test runs the field's
    // action, which exchanges the sub-menus.
    ASSERT_EQ(xlfui_setChooseField_num("CHOOSE_DIRECTION", 1), 0);
    im0220(UI_KEY_SETUP, nullptr);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Direction", "Run settings", "Parts to export (ZQ)",
                                        "Export options", "Translate", "Exit"}));

    // A part and a STEP file with the same stem lie side by side, so the empty filter has to
    // choose by the direction: gear.prt is the input and gear.stp only the name of the output.
    std::ofstream(work + "/gear.prt") << "x";
    fs::copy_file(kExample, work + "/gear.stp");
    ASSERT_EQ(xlfui_setStringField_str("FILE_FILTER", ""), 0);
    im0240(UI_KEY_SETUP, nullptr);
    char **inputs = ui0450(menu, "PROCESS_PART_LIST");
    char **outputs = ui0450(menu, "INDIVIDUAL_LIST");
    ASSERT_EQ(ui_list_count(inputs), 1);
    EXPECT_EQ(std::string(inputs[0]), work + "/gear.prt");
    EXPECT_STREQ(outputs[0], "gear.stp");
    ui0455(&inputs);
    ui0455(&outputs);
    // An export filter that finds files other than part files: message 20000 and no inputs.
    ASSERT_EQ(xlfui_setStringField_str("FILE_FILTER", (work + "/*.stp").c_str()), 0);
    testing::internal::CaptureStdout();
    im0240(UI_KEY_SETUP, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("For export the file filter must select .prt files."), std::string::npos)
        << out;
    // The earlier selection of gear.prt must not survive a rejected filter; otherwise a run would
    // export parts the user no longer asked for.
    inputs = ui0450(menu, "PROCESS_PART_LIST");
    EXPECT_EQ(ui_list_count(inputs), 0);
    ui0455(&inputs);

    // Going back to import shows that the exchange works both ways and leaves the menu as the
    // fixture set it up.
    ASSERT_EQ(xlfui_setChooseField_num("CHOOSE_DIRECTION", 0), 0);
    im0220(UI_KEY_SETUP, nullptr);
    EXPECT_EQ(labels()[2], "Files to import (STEP)");
    EXPECT_EQ(labels()[3], "Import options");
}

TEST_F(RunLoop, PairFileNamesAreCopiesWhileThePairRuns)
{
    // Index 0 holds the input and index 1 the output; index 2 is outside the range and gives 0.
    set_pair_file_name(0, "in.stp");
    set_pair_file_name(1, "out.prt");
    char *copy = nullptr;
    // The result 1 says that a copy was handed out, which the caller then frees; the stored name
    // is not affected by that.
    EXPECT_EQ(get_pair_file_name(1, &copy), 1);
    EXPECT_STREQ(copy, "out.prt");
    free(copy);
    EXPECT_EQ(get_pair_file_name(2, &copy), 0);
    free_pair_file_names();
    // Set to null first, so that the last check can tell that a failing call leaves the caller's
    // pointer alone.
    copy = nullptr;
    EXPECT_EQ(get_pair_file_name(0, &copy), 0);
    EXPECT_EQ(copy, nullptr);
}

struct OpenCase {
    const char *name;
    int code;
    const char *text; // a line of message 37108, or nullptr
};

TEST_F(RunLoop, OpenStepFileChecksTheNameAndReadsTheDesign)
{
    fs::copy_file(kExample, work + "/UPPER.STP");
    // A folder whose name ends in .stp passes the check of the extension, so it reaches the later
    // check that the name is a file.
    fs::create_directory(work + "/dir.stp");
    std::ofstream(work + "/broken.step") << "not a step file\n";
    // The name is judged before the disk: part.p21 does not exist, yet it gives 1 for its
    // extension and not 2. The extension must belong to the last part of the path, so
    // "dir.stp/inside" fails although a folder in it ends in .stp.
    const OpenCase cases[] = {
        {"", 3, "No input filename passed to the translator."},
        {"part.p21", 1, "File must have a '.step' or .stp' extension."},
        {"noextension", 1, "File must have a '.step' or .stp' extension."},
        {"dir.stp/inside", 1, "File must have a '.step' or .stp' extension."},
        {"missing.stp", 2, "Unusable STEP file: missing.stp does not exist."},
        {"broken.step", 2, "Unusable STEP file: broken.step is not a STEP file"},
        {"dir.stp", 2, "Unusable STEP file: dir.stp is a folder, not a file."},
        {"UPPER.STP", 0, nullptr},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // open_step_file takes a writable text, so each row works on its own copy, which is
        // afterwards compared with the original to show it was not altered.
        std::string name = c.name;
        testing::internal::CaptureStdout();
        int code = open_step_file(nullptr, name.data(), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(name, c.name); // the name opened is the name given
        if (c.text) {
            EXPECT_NE(out.find(c.text), std::string::npos) << out;
        } else {
            // A successful open prints a count of the entities found; the example assembly holds
            // two solids, and the run tests below look for this same line.
            EXPECT_NE(out.find("manifold_solid_brep ...................................... 2\n"),
                      std::string::npos)
                << out;
        }
        // Quiet: the same code and no message.
        testing::internal::CaptureStdout();
        EXPECT_EQ(open_step_file(nullptr, name.data(), 1), c.code);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("STEP file"), std::string::npos) << out;
        release_pair_design();
    }
}

// A complete STEP file whose only entity is one point: it opens without error but has no solids,
// which is the condition that triggers the switch.
const char kPointOnly[] = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                          "FILE_NAME('points.stp','2026-01-01T00:00:00',(''),(''),'','','');\n"
                          "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n"
                          "#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";

struct ModuleCase {
    const char *file;
    // Several choices are joined by the character \003, so "Solids\003Surfaces" selects two
    // modules.
    const char *modules; // MODULES_MASK
    bool notice;
};

// Solids wanted, and a file without solids: the surfaces and the wireframe are taken instead.
TEST_F(RunLoop, FileWithoutSolidsSwitchesToSurfacesAndWireframe)
{
    std::ofstream(work + "/points.stp") << kPointOnly;
    fs::copy_file(kExample, work + "/solids.stp");
    // The notice needs three things: solids asked for, none in the file, and surfaces or wireframe
    // still switched off. With all three modules chosen there is nothing left to switch on, and
    // with "Surfaces" alone no solids were wanted.
    const ModuleCase cases[] = {
        {"points.stp", "Solids", true},
        {"points.stp", "Solids\003Surfaces", true},
        {"points.stp", "Solids\003Surfaces\003Wireframe", false},
        {"points.stp", "Surfaces", false},
        {"solids.stp", "Solids", false},
    };
    for (const ModuleCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.modules);
        int position = 0;
        ASSERT_EQ(xlfui_setField_text("MODULES_MASK", c.modules, &position), 0);
        std::string name = c.file;
        testing::internal::CaptureStdout();
        ASSERT_EQ(open_step_file(nullptr, name.data(), 0), 0);
        std::string out = testing::internal::GetCapturedStdout();
        release_pair_design();
        size_t notice = out.find("No solids in STEP file.");
        EXPECT_EQ(notice != std::string::npos, c.notice) << out;
        if (c.notice) {
            EXPECT_NE(out.find("Available surface and wireframe data will be imported."),
                      std::string::npos)
                << out;
            // The notice has to come before the summary of the file, as its position in the output
            // is the smaller one.
            EXPECT_LT(notice, out.find("STEP file header"));
            // In the first row the mask named only solids, so both switches must have been turned
            // on by opening the file.
            EXPECT_NE(process_surface(), 0);
            EXPECT_NE(process_wireframe(), 0);
        }
    }
}

} // namespace

// A stage of the import road standing in for the assembly pass: for an output named "exhaust"
// it takes store memory until the pool's limit stops it, as a pass working on a too large file
// would; for an output named "raise" it raises a CAD failure that nothing below the run's trap
// catches.
extern "C" void set_pass_assembly(void) {}
extern "C" int import_product_structure(char **output)
{
    // The output name selects the behaviour, so tests whose output contains neither word pass
    // through here with 0 and no effect.
    if (output && *output && strstr(*output, "raise")) {
        // The text is registered under 4242 before that code is raised, so that whoever catches
        // the failure can look it up. ERROR_raise does not return here; control goes to the trap.
        ERROR_register_text(4242, "a failure of the CAD interface");
        ERROR_raise(4242);
    }
    if (output && *output && strstr(*output, "exhaust")) {
        // A limit of two blocks makes the store run out after a few requests instead of using up
        // the machine's memory.
        WFI_SetPoolLimit(2 * WFI_BLOCK_SIZE);
        void *p;
        // The loop has no exit of its own: once the limit is reached, the store leaves through the
        // recovery point that the pair loop armed, and the return below is not reached.
        for (;;) wfi005(50000, &p);
    }
    return 0;
}

namespace {

TEST_F(RunLoop, StoreExhaustionReportsThePhaseAndTheNextPairRuns)
{
    // The output name follows the input name, so exhaust.stp yields an output containing "exhaust"
    // and sets off the stage above. It also sorts before next.stp, which makes it the first pair.
    fs::copy_file(kExample, work + "/exhaust.stp");
    fs::copy_file(kExample, work + "/next.stp");
    choose_inputs(work + "/*.stp");
    testing::internal::CaptureStdout();
    run_part_list();
    std::string out = testing::internal::GetCapturedStdout();
    WFI_SetPoolLimit(0);

    size_t first = out.find("Input: " + work + "/exhaust.stp");
    size_t second = out.find("Input: " + work + "/next.stp");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    // The output is cut where the second pair is announced, so a message can be credited to the
    // pair that wrote it. Without the cut, the texts of the second pair could satisfy the checks
    // on the first.
    std::string one = out.substr(first, second - first);
    std::string two = out.substr(second);
    // Out of memory in the passes (phase 1), then the store is released and the summary given.
    EXPECT_NE(one.find("Out of memory during the translation passes; this pair is abandoned."),
              std::string::npos)
        << one;
    EXPECT_NE(one.find("Number of solids ending up as sheet bodies"), std::string::npos) << one;
    EXPECT_NE(one.find("Translation finished:"), std::string::npos) << one;
    // The next pair starts afresh and goes as far as this build's road reaches.
    EXPECT_EQ(two.find("Out of memory"), std::string::npos) << two;
    EXPECT_NE(two.find("manifold_solid_brep ...................................... 2\n"),
              std::string::npos)
        << two;
    EXPECT_NE(two.find("Translation finished:"), std::string::npos) << two;
    // The recovery point must be disarmed once the loop has returned: a jump to it would then lead
    // into a stack frame that no longer exists.
    EXPECT_EQ(XLF_ask_stack_frame_armed(), 0);
}

TEST_F(RunLoop, EmptyPairListGivesItsMessageOnly)
{
    choose_inputs(work + "/*.stp");
    testing::internal::CaptureStdout();
    // An empty list is reported to the user but is not an error, so the result is still 0.
    EXPECT_EQ(run_part_list(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Nothing to choose: the list is empty."), std::string::npos) << out;
    EXPECT_EQ(out.find("Translation started"), std::string::npos) << out;
}

// ---- Counters and switches ------------------------------------------------------------------

TEST(PairCounters, ResetsClearWhatTheBuildersCounted)
{
    // The counts are chosen unequal, 1 good, 2 bad and 1 to sheets, so a counter that counted into
    // its neighbour would show.
    count_postsolid_good();
    count_postsolid_bad();
    count_postsolid_bad();
    count_postsolid_to_sheets();
    EXPECT_EQ(get_numpostsolids_bad(), 2);
    count_presolid_good();
    count_presolid_to_sheets();
    EXPECT_EQ(get_numpresolids_to_sheets(), 1);
    EXPECT_EQ(initialize_post_numsolids(), 0);
    EXPECT_EQ(initialize_pre_numsolids(), 0);
    for (int v : {get_numpostsolids_good(), get_numpostsolids_bad(), get_numpostsolids_to_sheets(),
                  get_numpresolids_good(), get_numpresolids_bad(), get_numpresolids_to_sheets()})
        EXPECT_EQ(v, 0);

    sew_stats s;
    // Filling the record with a pattern first means that a zero read back afterwards can only come
    // from clear_sew_stats, not from memory that happened to be zero.
    memset(&s, 0x5a, sizeof s);
    clear_sew_stats(&s);
    EXPECT_EQ(s.inputs, 0);
    EXPECT_EQ(s.main_cycle.rollbacks, 0);
    EXPECT_EQ(s.tolerance_factor, 0.0);
    EXPECT_EQ(sew_stats_fault_count(&s), 0);
    // The count is of entries in use, not of occurrences: three faults of one code and one of
    // another give 2, not 4.
    s.faults[0] = {821041, 3};
    s.faults[1] = {12, 1};
    EXPECT_EQ(sew_stats_fault_count(&s), 2);
    // A null record is accepted and ignored; the test passes if the call returns.
    clear_sew_stats(nullptr);
}

TEST(AttributeKeys, TableHoldsTheKeysSortedWithTheirDefaults)
{
    attribute_key *table = nullptr;
    int count = 0;
    attribute_key *made = build_attribute_key_table(&table, &count);
    ASSERT_NE(made, nullptr);
    // The table is given twice, as the result and through the first argument; both are the same
    // block, so it is freed once.
    EXPECT_EQ(made, table);
    ASSERT_EQ(count, 205);
    const std::vector<std::string> empty_default = {
        "PRDFSH_NAME",          "PRDFSH_DESCRIPTION", "PRDDFN_DESCRIPTION", "PRDDFN2_DESCRIPTION",
        "PRDDFN1A_DESCRIPTION", "PRDFCN_NAME",        "PDFWSS2_SOURCE",     "PRPC_DESCRIPTION",
        "PRPC2_NAME",           "PRPC2_DESCRIPTION",  "PRCTRL_NAME",        "PRCTRL_DESCRIPTION",
        "PRDCTG_DESCRIPTION"};
    int empties = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(table[i].key, nullptr);
        EXPECT_EQ(table[i].value, nullptr);
        if (i > 0) {
            // The order must be strictly rising: the binary search below relies on it, and two
            // equal keys would make the entry it finds uncertain.
            EXPECT_LT(strcmp(table[i - 1].key, table[i].key), 0) << table[i].key; // sorted, unique
        }
        bool empty = std::find(empty_default.begin(), empty_default.end(), table[i].key) !=
                     empty_default.end();
        EXPECT_EQ(table[i].default_code, empty ? ATTR_DEFAULT_EMPTY : ATTR_DEFAULT_BLANK)
            << table[i].key;
        empties += empty;
    }
    // Guards the list above as well as the table: a name in it that matched no key would bring the
    // number below 13.
    EXPECT_EQ(empties, 13);
    for (const char *key : {"CREATION_DATE_MONTH", "DESIGN_SUPP_PHONE", "SEC2_APPR_DATE_OFFSET_DIR",
                            "SEC2_LEVEL", "SEC_PERSON_PHONE", "VER2_APPR_VALUE"}) {
        // Only the key of the probe is filled in, since the comparison goes by the key alone.
        attribute_key probe = {key, nullptr, 0};
        EXPECT_NE(bsearch(&probe, table, (size_t)count, sizeof *table, compare_attribute_keys),
                  nullptr)
            << key;
    }
    free(table);
}

struct Switch {
    const char *name;
    int (*ask)(void);
    void (*on)(void);
    void (*off)(void);
    // 0 or 1 is the state that zqi_set_default_behavior must leave, whatever it was before.
    int after_default; // -1: left as it was
};

TEST(ReaderSwitches, DefaultBehaviourSetsEachSwitchAndLeavesTheOthers)
{
    // Two rows have no disable function: "kernel form" and "sheet face scribing" choose between
    // two forms, so the function that enables the other form serves as their off.
    const Switch switches[] = {
        {"facetted solids", produce_facetted_solid, enable_facetted_solids, disable_facetted_solids,
         0},
        {"facetted scribe", scribe_before_facetization, enable_facetted_scribe,
         disable_facetted_scribe, 0},
        {"sheets", process_sheets_on, enable_sheet_processing, disable_sheet_processing, 1},
        {"redundant topology", remove_redundant_topology, enable_removal_redundant_top,
         disable_removal_redundant_top, 0},
        {"solids", process_solids_to_brep, enable_solids_to_brep, disable_solids_to_brep, 0},
        {"collection of faces", process_solids_to_collection_of_faces,
         enable_solids_to_collection_of_faces, disable_solids_to_collection_of_faces, 0},
        {"faces", faces_enabled, enableFaces, disableFaces, 1},
        {"edges", edges_enabled, enableEdges, disableEdges, 0},
        {"drawing edges", drawing_edges_enabled, enableDrawingEdges, disableDrawingEdges, 0},
        {"B-surface approximation", force_bsurface_approximation, enable_bsurface_approximation,
         disable_bsurface_approximation, 0},
        {"torus", convert_torus_to_revsurfs, enable_torus_to_revsurfs, disable_torus_to_revsurfs,
         0},
        {"SP-curves", convert_spcurves_to_bcurves, enable_spcurves_to_bcurves,
         disable_spcurves_to_bcurves, 1},
        {"trimmed-surface solid", produce_trimmed_surface_solid, enable_trimmed_surface_solid,
         disable_trimmed_surface_solid, 0},
        {"kernel form", kv_bspline_in_kv_form, enable_kv_bspline_in_kv_form,
         enable_kv_bspline_in_zq_form, 1},
        {"solid face scribe", scribe_solid_faces, enable_solid_face_scribe,
         disable_solid_face_scribe, 0},
        {"sheet face scribing", scribe_instead_of_seam_realize, enable_sheet_face_scribing,
         enable_sheet_face_seam_realizing, 0},
        {"group solid", process_solids_to_group, enable_group_solid, disable_group_solid, 0},
        {"reference sets as groups", process_ref_to_group, enable_ref_to_group,
         disable_ref_to_group, 0},
        {"view erasures", process_view_erasures, enable_view_erasures, disable_view_erasures, 1},
        {"tabulated cylinders", force_tabcyl_to_bsurf, enable_forcing_of_tabcyls_to_bsurf,
         disable_forcing_of_tabcyls_to_bsurf, 0},
        {"surfaces", process_surface, enable_surface, disable_surface, -1},
        {"wireframe", process_wireframe, enable_wireframe, disable_wireframe, -1},
        {"solid info", solid_info_required, enable_solid_info, disable_solid_info, -1},
    };
    // From every switch on, and from every switch off.
    for (int start : {1, 0}) {
        // One starting state would not be enough. A switch whose default is 0 looks right from off
        // even if nobody sets it; only the pass that starts from on shows that it was really
        // cleared. The defaults of 1 are shown by the pass from off.
        for (const Switch &s : switches) (start ? s.on : s.off)();
        zqi_set_default_behavior();
        for (const Switch &s : switches) {
            SCOPED_TRACE(std::string(s.name) + (start ? " from on" : " from off"));
            // For a value of -1 the starting state itself is expected, so "surfaces" must still be
            // on in the first pass and off in the second. Both sides are reduced to true or false,
            // as a switch may answer with any nonzero value.
            EXPECT_EQ(s.ask() != 0, (s.after_default < 0 ? start : s.after_default) != 0);
        }
    }
}

TEST(ReaderSwitches, DisablingAModuleClearsItsOutputForms)
{
    enable_surface();
    enable_surfaces_as_cc2();
    enable_surfaces_as_cc4();
    disable_surface();
    EXPECT_EQ(process_surface(), 0);
    EXPECT_EQ(process_surfaces_as_cc2(), 0);
    EXPECT_EQ(process_surfaces_as_cc4(), 0);

    enable_solids_to_brep();
    enable_solids_to_collection_of_faces();
    enable_solid_combo();
    enable_solids_as_cc2();
    enable_solids_as_cc4();
    enable_solids_as_cc6();
    // Switched on as a control, to show that ending the solid module does not reach into the
    // surfaces.
    enable_surface();
    EXPECT_EQ(disable_solid_process(), 0);
    for (int v : {process_solids_to_brep(), process_solids_to_collection_of_faces(),
                  process_solids_to_combo(), process_solids_as_cc2(), process_solids_as_cc4(),
                  process_solids_as_cc6()})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(process_surface(), 1); // another module is left alone

    // Faceted solids are produced when only the volume flag asks for them.
    disable_facetted_solids();
    // produce_facetted_solid answers for two flags. The plain one was cleared just before, so a
    // nonzero answer here can come only from the volume flag.
    enable_facetted_when_volume_fails();
    EXPECT_NE(produce_facetted_solid(), 0);
    disable_facetted_when_volume_fails();
    EXPECT_EQ(produce_facetted_solid(), 0);
}

} // namespace

// Pass 1 and the output step standing in for an assembly: pass 1 makes three extra neutral
// parts, the output step writes a part file for each of them, as the builder of an assembly
// map does.
extern "C" void import_step_design(char **output)
{
    // This stage is linked into every test of the program, so it acts only when the output name
    // contains "assembly" and leaves the other runs unchanged.
    if (!output || !*output || !strstr(*output, "assembly")) return;
    for (const char *name : {"comp_new", "comp_old", "assembly"}) {
        int index = -1;
        wfi102(name, &index);
    }
}
extern "C" int build_cad_parts(char *output)
{
    if (!output || !strstr(output, "assembly")) return 0;
    // The relative names put the files into the current directory, which is the test's own working
    // directory. An existing comp_old.prt is overwritten, just as a real build would do.
    for (const char *file : {"comp_new.prt", "comp_old.prt", "assembly.prt"})
        std::ofstream(file) << "built";
    return 0;
}

namespace {

TEST_F(RunLoop, AssemblyMapRemovesOnlyTheComponentFilesThePairWrote)
{
    fs::copy_file(kExample, work + "/assembly.stp");
    // This file exists before the run starts. The build then writes over it, so its name alone,
    // and not its content, is what must protect it from being removed.
    std::ofstream(work + "/comp_old.prt") << "the user's own part";
    SetAssemblyMap(1);
    choose_inputs(work + "/assembly.stp");
    testing::internal::CaptureStdout();
    run_part_list();
    std::string out = testing::internal::GetCapturedStdout();
    // Switched back before the checks, since the setting would otherwise carry over into later
    // tests.
    SetAssemblyMap(0);
    EXPECT_NE(out.find("Making the output."), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(work + "/comp_new.prt"));
    EXPECT_TRUE(fs::exists(work + "/comp_old.prt"));
    EXPECT_TRUE(fs::exists(work + "/assembly.prt")); // the output name itself
}

} // namespace

// The detached batch run stands in here as a count of its starts: the real one starts a
// process of its own.
static int batch_starts = 0;
extern "C" int mm0500(ui_menu *)
{
    ++batch_starts;
    return 0;
}

namespace {

struct LoopCase {
    int mode;     // M=: 0 none, 1 batch, 2 on-line
    int cnv_mode; // CNV_MODE: 0 translate now, 1 detached batch run
    bool batch;
};

// Without the console menus the loop passes once: it translates now or starts a batch run.
TEST_F(RunLoop, ModeAndRunModeChooseBetweenNowAndABatchRun)
{
    // Mode 1 starts a batch run and mode 2 translates now, whatever CNV_MODE says; only with mode
    // 0 does CNV_MODE decide.
    const LoopCase cases[] = {
        {0, 0, false}, {0, 1, true}, {1, 0, true}, {1, 1, true}, {2, 0, false}, {2, 1, false},
    };
    // With an empty list, translating now ends at once with a known message, which serves as the
    // sign that this way was taken.
    choose_inputs(work + "/*.stp"); // no inputs: translating now says so
    for (const LoopCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.cnv_mode));
        ASSERT_EQ(xlfui_setChooseField_num("CNV_MODE", c.cnv_mode), 0);
        batch_starts = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_conversion_loop(c.mode), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(batch_starts, c.batch ? 1 : 0);
        // Together with the count above, this shows that exactly one of the two ways was taken: a
        // batch start without the message, or the message without a batch start.
        EXPECT_EQ(out.find("Nothing to choose: the list is empty.") != std::string::npos, !c.batch)
            << out;
    }
}

// A CAD failure in the middle of the chain ends the run with code 12 and the failure's text;
// the CAD interface is ended on the way out.
TEST(RunTrap, UncaughtCadFailureEndsTheRunWithItsText)
{
    setenv("STEP203ZQ_DIR", kHome.c_str(), 1);
    std::string work = temp_dir("trap");
    std::string old_cwd = fs::current_path().string();
    fs::current_path(work);
    fs::copy_file(kExample, work + "/part.stp");
    std::vector<std::string> words = {"step203zq", work + "/part.stp", "O=raise.prt", "M=ONLINE"};
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int code = 0;
    {
        // The raise jumps over the frames between the stage and the trap, so memory they held is
        // not released. The braces limit the exemption from the leak check to this one call.
        zqtest::LeaksIgnored skipped_frames;
        code = run_translator((int)words.size(), argv.data());
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, RUN_CAD_EXCEPTION);
    EXPECT_STREQ(get_run_status_text(), "a failure of the CAD interface");
    EXPECT_NE(out.find("Input: " + work + "/part.stp"), std::string::npos) << out;
    // The pair was announced but not concluded: the failure passes the pair loop and ends the
    // whole run, unlike store exhaustion, after which the next pair still runs.
    EXPECT_EQ(out.find("Translation finished"), std::string::npos) << out;
    // Neither an error frame nor a recovery point may stay behind, as both would refer to
    // functions that have already returned.
    EXPECT_EQ(ERROR_ask_frame_count(), 0);
    EXPECT_EQ(XLF_ask_stack_frame_armed(), 0);
    testing::internal::CaptureStderr();
    // Feeds the real code on to the exit step, which shows that the text caught by the trap is the
    // one printed to the user, here without keep_exception_text being called by the test.
    EXPECT_EQ(run_exit_status(code), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("With the following message <a failure of the CAD interface>."),
              std::string::npos)
        << err;
    fs::current_path(old_cwd);
    fs::remove_all(work);
}

} // namespace
