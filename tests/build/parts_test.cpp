// Seed parts, saving and component control, and the building of every neutral part of an
// import as a CAD part file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bld_dispatch.h"
#include "bld_parts.h"
#include "build_parts.h"
#include "build_support.h"
#include "cadapi/qf.h"
#include "cadapi/test_hooks.h"
#include "sew_stats.h"
#include "zqo_options.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_runstate.h"
#include "zq_test_dir.h"

namespace fs = std::filesystem;
using namespace buildtest;

// The sewing run stands in for the sewing engine: it asks for one retry and hands back fixed
// statistics.
std::string sewn_part;
// The re-add cycle counts are not written here, so the zeros a test expects for them must already
// be in the structure that the caller passes.
extern "C" int sew_all_sheets(const char *part_name, void (*retry)(void), sew_stats *stats)
{
    // Keeping the name lets a test tell whether sewing ran at all: an empty string means that it
    // did not.
    sewn_part = part_name;
    retry();
    stats->inputs = 3;
    stats->solids = 1;
    stats->kept = 0;
    stats->main_cycle = sew_cycle_stats{1, 2, 3, 4, 5, 6};
    stats->start_tolerance = 0.001;
    stats->last_tolerance = 0.004;
    stats->tolerance_factor = 2;
    stats->faults[0] = sew_fault_count{821041, 2};
    // The empty pair sits between two filled ones on purpose, so a printer that stops at the first
    // zero would lose fault 17.
    stats->faults[1] = sew_fault_count{0, 0};
    stats->faults[2] = sew_fault_count{17, 1};
    return 0;
}

namespace {

const std::string kHome = ZQ_BINARY_DIR "/home/";

// Each test runs inside its own temporary directory, because parts are saved under bare names and
// so land in the current directory. Component lists are set up and cleared around every test.
class Parts : public solidtest::SolidTest {
protected:
    void SetUp() override
    {
        solidtest::SolidTest::SetUp();
        work = zqtest::make_temp_dir("build_parts");
        ASSERT_FALSE(work.empty());
        // The old directory has to be read before the change below, since TearDown goes back to
        // it.
        old_cwd = fs::current_path().string();
        fs::current_path(work);
        XLF_set_default_dir(kHome.c_str());
        initCompCntl();
    }
    void TearDown() override
    {
        cleanupCompCntl();
        // Parts are closed while the work directory still exists, and the process leaves that
        // directory before it is removed.
        QF_PART_close_all();
        fs::current_path(old_cwd);
        zqtest::remove_temp_dir(work);
        solidtest::SolidTest::TearDown();
    }
    // Gives a part its units record. As the seed test shows, code 1 leads to a metric seed and
    // code 2 to an inch one; a part without the record takes the main part's units.
    void units(int part, uint8_t code)
    {
        WFI_ENTITY *u = entity(WFI_TYPE_PART_UNITS, part);
        *add_record<23>(u) = code;
    }
    int new_part(const char *name)
    {
        // Starting from -1 gives an index that is no valid part if the call fails without setting
        // it. The failure is recorded but does not stop the test.
        int index = -1;
        EXPECT_EQ(wfi102(name, &index), 0);
        return index;
    }
    // Asks the units of the current work part, which after om8300 is the part opened from the
    // seed. That is how the tests see which seed was chosen.
    int work_units()
    {
        int u = 0;
        EXPECT_EQ(QF_PART_ask_units(QF_ASSEM_ask_work_part(), &u), 0);
        return u;
    }
    // Reads the whole file unchanged, in binary mode. A file that cannot be opened gives an empty
    // string, not an error.
    std::string read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string work, old_cwd;
};

TEST_F(Parts, SeedPartFollowsTheUnitsOfThePartOrOfTheMainPart)
{
    int extra = new_part("comp");
    EXPECT_EQ(om8300(extra), 0); // no units record anywhere: inch
    EXPECT_EQ(work_units(), QF_PART_ENGLISH);
    units(WFI_PART_MAIN, 1);
    EXPECT_EQ(om8300(extra), 0); // the main part's units
    EXPECT_EQ(work_units(), QF_PART_METRIC);
    // The part's own record wins over the main part's: code 2 here against code 1 there gives
    // inch.
    units(extra, 2);
    EXPECT_EQ(om8300(extra), 0);
    EXPECT_EQ(work_units(), QF_PART_ENGLISH);

    // A seed that exists in neither place: message 32645 and the status.
    ASSERT_EQ(xlfui_setStringField_str("BASE_PART_IN", "no_such_seed.prt"), 0);
    // Drops what the earlier calls logged, so that the text checked below comes from the failing
    // call alone. The inch seed name is the one that matters, as this part now has units code 2.
    log();
    EXPECT_NE(0, om8300(extra));
    std::string out = log();
    EXPECT_NE(std::string::npos, out.find("Part " + kHome + "no_such_seed.prt cannot be opened"))
        << out;
}

TEST_F(Parts, SavingReportsANewFileOrTheOneItReplaces)
{
    units(WFI_PART_MAIN, 1);
    ASSERT_EQ(om8300(WFI_PART_MAIN), 0);
    int point = 0;
    // Puts one object into the seeded part, so that the save has content of its own.
    om2000(cad_point(1, 2, 3), &point);
    log();
    // The name is given without an extension: the messages repeat it as it stands, while the file
    // on disk is saved.prt. The first save finds no such file and the second finds the one just
    // made, hence the two messages.
    EXPECT_EQ(om8310("saved"), 0);
    EXPECT_NE(std::string::npos, log().find("Writing new part file saved."));
    ASSERT_TRUE(fs::exists("saved.prt"));
    EXPECT_EQ(om8310("saved"), 0);
    EXPECT_NE(std::string::npos, log().find("Replacing part file saved."));
    ASSERT_TRUE(fs::exists("saved.prt"));

    // A save that cannot be made leaves the file in its place as it was.
    std::string before = read("saved.prt");
    // A directory holds the target name, and the file put inside keeps it from being empty, so a
    // saved file cannot simply take its place.
    fs::create_directory("blocked.prt");
    std::ofstream(std::string("blocked.prt/inside")) << "x";
    EXPECT_NE(0, om8310("blocked"));
    EXPECT_NE(std::string::npos, log().find("Part blocked cannot be saved"));
    EXPECT_TRUE(fs::is_directory("blocked.prt"));
    EXPECT_EQ(before, read("saved.prt"));
}

// The two lists are separate: "nut" is known as existing but not as empty. Case counts, so "bolt"
// does not match "Bolt", and a null name is accepted and matches nothing.
TEST_F(Parts, ComponentListsCompareNamesExactly)
{
    addEmptyComp("Bolt");
    addExistingComp("nut");
    addEmptyComp(nullptr);
    EXPECT_EQ(isEmptyComp("Bolt"), 1);
    EXPECT_EQ(isEmptyComp("bolt"), 0);
    EXPECT_EQ(isEmptyComp("nut"), 0);
    EXPECT_EQ(isExistingComp("nut"), 1);
    EXPECT_EQ(isExistingComp(nullptr), 0);
    // TearDown calls this again, so clearing lists that are already cleared has to work.
    cleanupCompCntl();
    EXPECT_EQ(isEmptyComp("Bolt"), 0);
    EXPECT_EQ(isExistingComp("nut"), 0);
}

TEST_F(Parts, ExtraPartsAreBuiltFirstAndTheMainPartLastUnderTheOutputName)
{
    units(WFI_PART_MAIN, 1);
    int a = new_part("comp_a");
    // This part gets no entities, and the build is expected to write no file for it.
    int empty = new_part("comp_empty");
    int b = new_part("comp_b");
    (void)empty;
    cad_point(1, 0, 0, a);
    cad_point(2, 0, 0, b);
    cad_point(3, 0, 0, b);
    cad_point(4, 0, 0, WFI_PART_MAIN);
    // The last argument makes this entity fail to build. It ends with the failed tag and is left
    // out of the part's total, yet the build as a whole still returns 0.
    WFI_ENTITY *failing = cad_point(5, 0, 0, WFI_PART_MAIN, true);
    // A record used only by others is not built on its own.
    WFI_ENTITY *inner = cad_point(6, 0, 0, WFI_PART_MAIN);
    ASSERT_EQ(wfi241(inner, WFI_STATUS_USED_BY_OTHERS), 0);
    char output[] = "assembly";
    EXPECT_EQ(build_cad_parts(output), 0);
    std::string out = log();

    EXPECT_TRUE(fs::exists("comp_a.prt"));
    EXPECT_TRUE(fs::exists("comp_b.prt"));
    EXPECT_TRUE(fs::exists("assembly.prt"));
    EXPECT_FALSE(fs::exists("comp_empty.prt"));
    // These positions serve twice, to check the build order and to cut the log into one piece per
    // part. They are asserted first because substr throws when given npos.
    size_t at_a = out.find("Writing new part file comp_a.");
    size_t at_b = out.find("Writing new part file comp_b.");
    size_t at_main = out.find("Writing new part file assembly.");
    ASSERT_NE(std::string::npos, at_a) << out;
    ASSERT_NE(std::string::npos, at_b);
    ASSERT_NE(std::string::npos, at_main);
    EXPECT_LT(at_a, at_b);
    EXPECT_LT(at_b, at_main);
    // Each part reports its own objects (its report follows its save).
    std::string report_a = out.substr(at_a, at_b - at_a),
                report_b = out.substr(at_b, at_main - at_b);
    std::string report_main = out.substr(at_main);
    for (const std::string *r : {&report_a, &report_main}) {
        EXPECT_NE(std::string::npos, r->find("Objects created in the part:")) << *r;
        EXPECT_NE(std::string::npos, r->find("Points                             1")) << *r;
        EXPECT_NE(std::string::npos, r->find("Total: 1")) << *r;
    }
    EXPECT_NE(std::string::npos, report_b.find("Points                             2")) << report_b;
    EXPECT_NE(std::string::npos, report_b.find("Total: 2")) << report_b;
    // A skipped entity keeps tag 0, which sets it apart from one that was tried and failed.
    EXPECT_EQ(tag_word(inner), 0);
    EXPECT_EQ(tag_word(failing), WFI_TAG_FAILED);
    EXPECT_EQ(std::string::npos, out.find("Sewing"));

    // The main part holds its two points and is closed at the end.
    EXPECT_EQ(QF_PART_ask_num_parts(), 0);
    tag_t part = 0;
    // Opening the file again checks what was really saved, not what was left in memory.
    ASSERT_EQ(QF_PART_open("assembly.prt", &part, nullptr), 0);
    int points = 0;
    // The cycle starts from 0 and ends when it returns 0. One point is expected from the three in
    // the main part: x=4 is built, x=5 fails and x=6 is used only by others.
    for (tag_t o = QF_OBJ_cycle_all(part, 0); o; o = QF_OBJ_cycle_all(part, o)) {
        int type = 0, subtype = 0;
        QF_OBJ_ask_type_and_subtype(o, &type, &subtype);
        points += type == QF_point_type;
    }
    EXPECT_EQ(points, 1);
}

// The parts of a build are committed while the build goes on, and every file is on disk when
// it returns (the commits are held until the build waits for them); a part whose commit fails
// is told by the name it was saved under, keeps its earlier file and fails the build.
TEST_F(Parts, AFailedCommitIsToldByThePartsNameAndFailsTheBuild)
{
    units(WFI_PART_MAIN, 1);
    // The old content is plain text, so any replacement of the file would show in the comparison
    // below.
    std::ofstream("comp_a.prt") << "an earlier file";
    cad_point(1, 0, 0, new_part("comp_a"));
    cad_point(2, 0, 0, new_part("comp_b"));
    cad_point(3, 0, 0, WFI_PART_MAIN);
    QF_TEST_hold_part_commits(1);
    // The argument picks the commit by its order from 0, here comp_a, which is built first; -1
    // turns the failure off again.
    QF_TEST_fail_part_data_sync(0); // the first part's
    char output[] = "assembly";
    log();
    int result = build_cad_parts(output);
    // Both hooks are put back before any check, so that they cannot affect later work in this
    // process.
    QF_TEST_hold_part_commits(0);
    QF_TEST_fail_part_data_sync(-1);
    std::string out = log();
    EXPECT_NE(result, 0);
    EXPECT_NE(std::string::npos, out.find("Replacing part file comp_a.")) << out;
    EXPECT_NE(std::string::npos,
              out.find("Part comp_a cannot be saved: The part file could not be written"))
        << out;
    EXPECT_EQ(std::string::npos, out.find("Part comp_b cannot be saved")) << out;
    EXPECT_EQ(read("comp_a.prt"), "an earlier file");
    // Part files are SQLite databases, whose header starts with these 15 characters. Finding them
    // shows that the other two parts were written although the first failed.
    EXPECT_EQ(read("comp_b.prt").substr(0, 15), "SQLite format 3");
    EXPECT_EQ(read("assembly.prt").substr(0, 15), "SQLite format 3");
    // No file whose name starts with a dot may remain, so neither the good commits nor the failed
    // one leave a hidden temporary file behind.
    for (auto &e : fs::directory_iterator(work)) {
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
}

TEST_F(Parts, AutomaticSewingRunsAfterTheEntitiesAndPrintsItsStatistics)
{
    units(WFI_PART_MAIN, 1);
    int off = new_part("unsewn");
    cad_point(0, 0, 0, off);
    SetSewingFlag(0);
    // The name is a global that outlives a test, so it is cleared before checking that sewing did
    // not run.
    sewn_part.clear();
    ASSERT_EQ(build_cad_part_from_neutral(off, "unsewn"), 0);
    std::string out = log();
    EXPECT_EQ(sewn_part, "");
    EXPECT_EQ(std::string::npos, out.find("Sewing"));

    int on = new_part("sewn");
    cad_point(0, 0, 0, on);
    SetSewingFlag(1);
    ASSERT_EQ(build_cad_part_from_neutral(on, "sewn"), 0);
    // The flag stays set after the build, so it is switched off again for the tests that follow.
    SetSewingFlag(0);
    out = log();
    EXPECT_EQ(sewn_part, "sewn");
    EXPECT_NE(std::string::npos, out.find("Retry Sewing sheet bodies")) << out;
    EXPECT_NE(
        std::string::npos,
        out.find(
            "Sewing: 3 sheets in, 1 solids, 0 sheets kept; tolerance 0.001 to 0.004, factor 2"))
        << out;
    EXPECT_NE(std::string::npos, out.find("fault, count:       821041   2"));
    EXPECT_NE(std::string::npos,
              out.find("fault, count:       17   1")); // pairs after an empty one too
    // Three pairs are handed back but only two lines are printed, as the empty pair is passed
    // over.
    EXPECT_EQ(count_of(out, "fault, count:"), 2);
    EXPECT_NE(std::string::npos, out.find("main cycle: 1 2 3 4 5 6"));
    EXPECT_NE(std::string::npos, out.find("re-add cycle: 0 0 0 0 0 0"));
    // Sewing comes before the save.
    EXPECT_LT(out.find("Sewing: "), out.find("Writing new part file sewn."));
}

TEST_F(Parts, ObjectsOfATypeWithoutALabelAreReportedAsOtherObjects)
{
    units(WFI_PART_MAIN, 1);
    int part = new_part("unlabelled");
    // The reference set becomes one object with no label of its own, so the total is 2 points + 1
    // other = 3.
    entity(WFI_TYPE_REFERENCE_SET, part);
    cad_point(0, 0, 0, part);
    cad_point(1, 0, 0, part);
    ASSERT_EQ(build_cad_part_from_neutral(part, "unlabelled"), 0);
    std::string out = log();
    EXPECT_NE(std::string::npos, out.find("Points                             2")) << out;
    EXPECT_NE(std::string::npos, out.find("Other objects                      1")) << out;
    EXPECT_NE(std::string::npos, out.find("Total: 3")) << out;
    EXPECT_LT(out.find("Points"), out.find("Other objects")); // by CAD type: 2 before 68
}

TEST_F(Parts, LayerBitsOfThePartHeaderHideTheClearedLayers)
{
    units(WFI_PART_MAIN, 1);
    struct Case {
        const char *name;
        uint16_t word;
        int hidden; // of layers 2..256
    } cases[] = {{"all_set", 0xffff, 0}, {"all_clear", 0x0000, 255}};
    // With every bit set no layer is hidden; with every bit clear layers 2 to 256 are, which makes
    // 255. Layer 1 is left out of the count.
    for (const Case &c : cases) {
        int part = new_part(c.name);
        WFI_ENTITY *header = entity(WFI_TYPE_PART_HEADER, part);
        WFI_LAYER_MASK *mask = add_record<22>(header);
        for (uint16_t &w : mask->words) w = c.word;
        cad_point(0, 0, 0, part);
        ASSERT_EQ(build_cad_part_from_neutral(part, c.name), 0);
        int hidden = 0;
        for (int n = 2; n <= 256; ++n) {
            // The status is asked of the work part, which is still open after this build call,
            // unlike after build_cad_parts.
            int status = 0;
            QF_LAYER_ask_status(n, &status);
            hidden += status == QF_LAYER_HIDDEN;
        }
        EXPECT_EQ(c.hidden, hidden) << c.name;
    }
}

TEST_F(Parts, APartWhoseSeedCannotBeOpenedIsNeitherBuiltNorSaved)
{
    units(WFI_PART_MAIN, 1);
    int first = new_part("first");
    cad_point(1, 1, 1, first);
    ASSERT_EQ(build_cad_part_from_neutral(first, "first"), 0);
    // The first part stays open as the work part. If the second build went on without its seed,
    // its point could end up here, so the objects are counted before and after.
    tag_t first_part = QF_ASSEM_ask_work_part();
    int before = 0;
    for (tag_t o = QF_OBJ_cycle_all(first_part, 0); o; o = QF_OBJ_cycle_all(first_part, o))
        ++before;
    std::string saved = read("first.prt");

    // The metric seed is the one to break: the second part has no units record and takes code 1
    // from the main part.
    ASSERT_EQ(xlfui_setStringField_str("BASE_PART_MM", "missing_seed.prt"), 0);
    int second = new_part("second");
    WFI_ENTITY *p = cad_point(2, 2, 2, second);
    log();
    EXPECT_NE(0, build_cad_part_from_neutral(second, "second"));
    std::string out = log();
    EXPECT_NE(std::string::npos, out.find("missing_seed.prt cannot be opened")) << out;
    // This text is common to the "Writing new part file" and "Replacing part file" messages, so
    // one check rules out both.
    EXPECT_EQ(std::string::npos, out.find("part file"));
    EXPECT_FALSE(fs::exists("second.prt"));
    // The tag is still 0 and not the failed mark, so building the entity was never tried.
    EXPECT_EQ(tag_word(p), 0);
    int after = 0;
    for (tag_t o = QF_OBJ_cycle_all(first_part, 0); o; o = QF_OBJ_cycle_all(first_part, o)) ++after;
    EXPECT_EQ(before, after);
    EXPECT_EQ(saved, read("first.prt"));
}

} // namespace
