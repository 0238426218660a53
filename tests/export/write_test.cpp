// Writing the STEP file: the file named by the output, read back and checked; the design freed;
// failures reported; the export occurrence list.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "export_support.h"
#include "pd_lists.h"
#include "zq_test_text.h"
#include "zq_test_dir.h"

namespace {

using exporttest::ExportTest;
using stepkit::Design;
using stepkit::Instance;

// Saves a small design with write_step_file and then looks at the disk, the design in memory and
// the log. SetUp gives each test its own temporary directory and a design holding one
// cartesian_point, and a test may add more before it saves. The write() helper is the usual way
// out: it expects the current design to be gone and clears out_, so a test must finish with the
// design before calling it. The last test needs no file and uses ExportTest directly, following
// the occurrence list from empty to filled and back.
class WriteStepFile : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        dir_ = zqtest::make_temp_dir("export_write");
        ASSERT_FALSE(dir_.empty());
        Instance *p = out_->create("cartesian_point");
        p->set_string("name", "p");
        p->new_aggregate("coordinates").append_real(1.5);
    }
    void TearDown() override
    {
        zqtest::remove_temp_dir(dir_);
        ExportTest::TearDown();
    }
    static bool exists(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    // Writes the design; it is gone from memory afterwards, written or not.
    int write(const std::string &path)
    {
        // The 1 makes the call save and free the design; the import test below passes 0 and
        // expects no file and a design that stays current.
        int result = write_step_file(path.c_str(), 1);
        EXPECT_EQ(Design::current(), nullptr);
        // The design no longer exists, so the pointer must not outlive it.
        out_ = nullptr;
        return result;
    }
    std::string dir_;
};

TEST_F(WriteStepFile, TheOutputNameGivesFileAndHeaderName)
{
    // What the walk writes for the CAD records of each exported type goes into the file.
    point(1, 2, 3);
    line();
    arc();
    for (int kind : {2, 3, 4}) conic(kind);
    b_curve(false);
    b_curve(true);
    b_surface();
    // Turns the records built above into STEP instances of the design, so it has to run before the
    // write.
    ASSERT_EQ(run_export(nullptr), 0);
    ASSERT_EQ(write(dir_ + "/a.b.stp"), 0);
    ASSERT_TRUE(exists(dir_ + "/a.b.stp"));
    stepkit::ReadReport report;
    Design *back = Design::read((dir_ + "/a.b.stp").c_str(), &report);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(report.errors, 0u);
    // Only the last extension and the directory are cut: "a.b.stp" gives "a.b".
    EXPECT_STREQ("a.b", back->header("file_name")->string("name"));
    for (const stepkit::CheckProblem &p : back->check())
        ADD_FAILURE() << "#" << p.id << ": " << p.text;
    EXPECT_TRUE(back->has_any("b_spline_surface_with_knots"));
    EXPECT_TRUE(back->has_any("hyperbola"));
    Design::destroy(back);
    // The header and the counts were reported.
    EXPECT_NE(std::string::npos, log().find("cartesian_point"));
}

TEST_F(WriteStepFile, KeepsTheExtensionGiven)
{
    ASSERT_EQ(write(dir_ + "/part.step"), 0);
    EXPECT_TRUE(exists(dir_ + "/part.step"));
    EXPECT_FALSE(exists(dir_ + "/part.stp"));
}

TEST_F(WriteStepFile, AnUnwritableDirectoryFailsAndLeavesNoFile)
{
    // The parent directory does not exist and must not be created. The helper still expects the
    // design to be gone after this failure.
    EXPECT_NE(0, write(dir_ + "/missing/x.stp"));
    EXPECT_FALSE(exists(dir_ + "/missing/x.stp"));
    EXPECT_FALSE(exists(dir_ + "/missing"));
}

TEST_F(WriteStepFile, ShortNamesStillWriteLongNames)
{
    set_option("SHORT_LONG_NAMES", "Short");
    ASSERT_EQ(write(dir_ + "/short.stp"), 0);
    std::string text = zqtest::read_file(dir_ + "/short.stp");
    EXPECT_NE(std::string::npos, text.find("CARTESIAN_POINT("));
    EXPECT_EQ(std::string::npos, text.find("CRTPNT("));
    // The setting belongs to the library and not to this design, so it is put back for later
    // tests.
    stepkit::set_short_names(false);
}

TEST_F(WriteStepFile, AnImportSavesNothingOutsideThePreStepFileMode)
{
    EXPECT_EQ(write_step_file((dir_ + "/back.stp").c_str(), 0), 0);
    EXPECT_FALSE(exists(dir_ + "/back.stp"));
    EXPECT_EQ(out_, Design::current()); // the caller still owns it
}

TEST_F(ExportTest, TheOccurrenceListHoldsTheRepresentationsInOrder)
{
    // An empty list is reported as null, so callers must test for that before walking it.
    EXPECT_EQ(get_export_occurrences(), nullptr);
    Instance *a = out_->create("shape_representation"), *b = out_->create("shape_representation");
    add_export_occurrence(a);
    add_export_occurrence(b);
    ItemList *list = get_export_occurrences();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ((std::vector<Instance *>{a, b}), words(*list));
    reset_part_occurrences(); // an export starts with none
    EXPECT_EQ(get_export_occurrences(), nullptr);
    add_export_occurrence(a);
    free_export_occurrences();
    EXPECT_EQ(get_export_occurrences(), nullptr);
}

} // namespace
