// The built translator exports a part holding a full cylinder and a sphere: with
// PERIODIC_SURFACE_MAP "On" the STEP file carries the divided faces, both solids still count as
// processed without problems, and the part file is left exactly as it was.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bodies_support.h"
#include "cadapi/qf.h"
#include "json_reader.h"
#include "kvkernel/vkx.h"
#include "program_runner.h"

namespace fs = std::filesystem;
using namespace bodiestest;

namespace {

class ScribedExport : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        work = e2e::make_temp_dir("faces");
        home = e2e::make_temp_dir("faceshome") + "/";
        // The names are appended straight to home, which is why it was given a trailing slash.
        for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"})
            fs::copy_file(e2e::build_home() + f, home + f);
        e2e::write_file(home + "step203zq.def", "CHOOSE_DIRECTION = ZQ part to STEP AP203\n");
    }
    void TearDown() override
    {
        e2e::remove_tree(work);
        e2e::remove_tree(home);
        BodiesTest::TearDown();
    }
    std::string work, home;
};

// Binary mode keeps each byte, which the before and after comparison needs. A file that can't be
// opened gives an empty string.
std::string bytes_of(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A part file with a full cylinder and a sphere, saved and closed.
void make_part(const std::string &path)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path.c_str(), QF_PART_METRIC, &part), 0);
    // Kernel lengths are in metres: the sphere spans x from 0.04 to 0.06 and the cylinder ends at
    // 0.01, so the two solids stay 30 mm apart.
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, centre[3] = {0.05, 0, 0};
    int32_t cylinder = 0, sphere = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    ASSERT_EQ(VKX_make_sphere(centre, 0.01, &sphere), 0);
    body_object(cylinder);
    body_object(sphere);
    ASSERT_EQ(QF_PART_save(), 0);
    QF_PART_close(part, 0, 0);
}

int dumped_faces(const std::string &path)
{
    // Error output is merged into the text to parse, so a stray message fails the test and not
    // just the count. The path must hold no single quote, which would end the shell quoting.
    std::string out = zqtest::command_output("'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" +
                                             path + "' --json </dev/null 2>&1");
    jsonr::Value v;
    std::string error;
    EXPECT_TRUE(jsonr::parse(out, &v, &error)) << error;
    int faces = 0;
    const jsonr::Value &bodies = v["bodies"];
    for (size_t i = 0; i < bodies.size(); i++) faces += (int)bodies[i]["faces"].number;
    return faces;
}

// Exports the part with the periodic surface map given; the STEP text and the program's output.
std::string export_part(const std::string &path, const std::string &home, const char *map,
                        std::string *out)
{
    const std::string dir = fs::path(path).parent_path().string();
    // The map value is part of both names, so the "Off" and "On" runs of one part don't overwrite
    // each other: shapes.prt gives shapes.prt.Off.stp and shapes.prt.On.stp.
    const std::string def = dir + "/export_" + map + ".def", step = path + "." + map + ".stp";
    e2e::write_file(def, std::string("CHOOSE_DIRECTION = ZQ part to STEP AP203\n") +
                             "PERIODIC_SURFACE_MAP = " + map + "\n");
    e2e::Outcome o = e2e::run_program(dir, {"D=" + def, path, "O=" + step, "M=ONLINE"},
                                      {{"STEP203ZQ_DIR", home}}, 120);
    // A failed run is recorded but doesn't stop the helper, so the text returned may then be
    // empty.
    EXPECT_EQ(o.status, 0) << o.all();
    *out = o.out;
    return bytes_of(step);
}

} // namespace

TEST_F(ScribedExport, PeriodicFacesGoOutDividedAndThePartStaysAsItWas)
{
    const std::string path = work + "/shapes.prt";
    make_part(path);
    // A failed ASSERT in make_part returns only from make_part, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    const int faces = dumped_faces(path);
    ASSERT_EQ(faces, 4) << "a cylinder of three faces and a sphere of one";
    const std::string before = bytes_of(path);

    std::string out;
    const std::string plain = export_part(path, home, "Off", &out);
    // The "Off" run is the baseline, with one STEP face for each of the four part faces.
    EXPECT_EQ(occurrences(plain, "ADVANCED_FACE("), (size_t)faces);

    const std::string scribed = export_part(path, home, "On", &out);
    // Only growth beyond four is required, so the test doesn't depend on how many pieces a
    // periodic face is divided into.
    EXPECT_GT(occurrences(scribed, "ADVANCED_FACE("), (size_t)faces) << scribed;
    // The second export has overwritten out, so this summary belongs to the "On" run.
    EXPECT_EQ(zqtest::summary_count(out, "Number of solids processed without problems"), 2) << out;
    EXPECT_EQ(occurrences(scribed, "MANIFOLD_SOLID_BREP("), 2u);
    // Comparing inside EXPECT_TRUE keeps the binary contents of both files out of the failure
    // message.
    EXPECT_TRUE(before == bytes_of(path)) << "the part file changed";
    EXPECT_EQ(dumped_faces(path), faces);
}
