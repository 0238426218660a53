// The solid tolerance file: defaults, values by name, out-of-range values replaced by their
// default with message 37202, and lines the table does not know skipped whole.
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "bodies_support.h"
#include "zqi_solid_tols.h"

using namespace bodiestest;

namespace {

class SolidTols : public BodiesTest {
protected:
    void TearDown() override
    {
        if (!path_.empty()) unlink(path_.c_str());
        set_solid_tols_from_file(nullptr);
        BodiesTest::TearDown();
    }
    const char *write(const std::string &text)
    {
        char name[64];
        snprintf(name, sizeof name, "/tmp/solid_tols_%d.txt", (int)getpid());
        path_ = name;
        FILE *f = fopen(name, "w");
        EXPECT_NE(nullptr, f);
        fputs(text.c_str(), f);
        fclose(f);
        return path_.c_str();
    }
    std::string path_;
};

} // namespace

TEST_F(SolidTols, DefaultsWithoutAFile)
{
    set_solid_tols();
    EXPECT_DOUBLE_EQ(0.0001, get_solid_tol("kv_surface_tol"));
    EXPECT_DOUBLE_EQ(5, get_solid_tol("trim_num_trys"));
    EXPECT_DOUBLE_EQ(0.001, get_solid_tol("kv_max_bplane_tol"));
    set_solid_tols_from_file("/nonexistent/dir/tols.txt");
    EXPECT_DOUBLE_EQ(0.3, get_solid_tol("curve_tol_max_angle"));
}

TEST_F(SolidTols, ValuesAndRanges)
{
    struct Case {
        const char *line, *key;
        double value;
        bool reported;
    } cases[] = {
        {"trim_num_trys = 7.9", "trim_num_trys", 7, false},
        {"trim_num_trys = 0.5", "trim_num_trys", 5, true},
        {"trim_surf_itera_rate = 0", "trim_surf_itera_rate", 5.0, true},
        {"trim_surf_itera_rate = 10", "trim_surf_itera_rate", 10, false},
        {"facet_convexity = 2", "facet_convexity", 0, true},
        {"facet_convexity = 1", "facet_convexity", 1, false},
        {"kv_surface_tol = 0.000123456789012345", "kv_surface_tol", 0.000123456789012345, false},
        {"sp_max_distance_tol = 25000", "sp_max_distance_tol", 25000, false},
        {"kv_max_cone_tol = -1", "kv_max_cone_tol", 0.1, true},
        {"no_sides_per_facet = -3", "no_sides_per_facet", -3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        log();
        set_solid_tols_from_file(write(std::string(c.line) + "\n"));
        EXPECT_DOUBLE_EQ(c.value, get_solid_tol(c.key));
        const std::string text = log();
        EXPECT_EQ(c.reported, text.find(c.key) != std::string::npos) << text;
    }
}

// The message names the value read, the key, the file and the limits.
TEST_F(SolidTols, OutOfRangeMessage)
{
    const char *file = write("trim_num_trys = 0.5\n");
    set_solid_tols_from_file(file);
    EXPECT_NE(std::string::npos, log().find(std::string("Value 0.5 of trim_num_trys in ") + file +
                                            " is outside 0 to 100; 5 is used."));
}

// A name the table does not know, an over-long name and a line without a value are skipped;
// the lines after them are read.
TEST_F(SolidTols, UnknownLinesAreSkipped)
{
    std::string text = "no_such_key = 3\n" + std::string(600, 'x') + " = 1\n" +
                       "kv_surface_tol =\n" + "kv_max_torus_tol = 2.5\n" +
                       "curve_tol_max_angle = 0.25 ! comment\n";
    set_solid_tols_from_file(write(text));
    EXPECT_DOUBLE_EQ(2.5, get_solid_tol("kv_max_torus_tol"));
    EXPECT_DOUBLE_EQ(0.25, get_solid_tol("curve_tol_max_angle"));
    EXPECT_DOUBLE_EQ(0.0001, get_solid_tol("kv_surface_tol"));
    EXPECT_DOUBLE_EQ(0, get_solid_tol("no_such_key"));
}
