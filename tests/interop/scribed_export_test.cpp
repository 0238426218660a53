// A part of a full cylinder and a sphere exported with PERIODIC_SURFACE_MAP "On", read by the
// independent STEP reader: two valid solids of the part's volume, their closed faces divided.
#include <gtest/gtest.h>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>

#include <math.h>

#include <string>

#include "cadapi/qf.h"
#include "interop_support.h"
#include "kvkernel/vkx.h"
#include "program_runner.h"

namespace {

// Totals over the solids of one STEP file. The flag starts true and can only be cleared, so a file
// without solids still reads as valid; check the solid count beside it.
struct Read {
    int solids = 0, faces = 0;
    bool valid = true;
    double volume = 0;
};

Read read_step(const std::string &path)
{
    Read r;
    STEPControl_Reader reader;
    // The failure is recorded without ending the test, and the zero counts returned then fail the
    // caller's checks as well.
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
        ADD_FAILURE() << "the reference reader cannot read " << path;
        return r;
    }
    // The roots must be transferred first, since OneShape only gathers what has been transferred.
    reader.TransferRoots();
    TopoDS_Shape shape = reader.OneShape();
    for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) {
        ++r.solids;
        r.valid = r.valid && BRepCheck_Analyzer(e.Current()).IsValid();
        GProp_GProps props;
        // 1e-9 is the relative error asked of the integration, and false lets shells that are not
        // closed count too, so the volume alone does not prove a solid closed. Mass is the volume,
        // the density being one.
        BRepGProp::VolumeProperties(e.Current(), props, 1e-9, false);
        r.volume += props.Mass();
    }
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) ++r.faces;
    return r;
}

class ScribedExport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QF_initialize(), 0); }
    static void TearDownTestSuite() { QF_terminate(); }
    void SetUp() override
    {
        work = e2e::make_temp_dir("interopscribe");
        home = interop::make_home("interopscribehome");
    }
    void TearDown() override
    {
        e2e::remove_tree(work);
        e2e::remove_tree(home);
    }
    std::string work, home;
};

} // namespace

TEST_F(ScribedExport, DividedFacesMakeTheSameValidSolids)
{
    const std::string part_path = work + "/shapes.prt";
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(part_path.c_str(), QF_PART_METRIC, &part), 0);
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, centre[3] = {0.05, 0, 0};
    int32_t cylinder = 0, sphere = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    ASSERT_EQ(VKX_make_sphere(centre, 0.01, &sphere), 0);
    tag_t object = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(cylinder, &object), 0);
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(sphere, &object), 0);
    // The exporter is given the part by its path, so the bodies must be on disk before it runs.
    ASSERT_EQ(QF_PART_save(), 0);
    QF_PART_close(part, 0, 0);

    const double pi = 3.141592653589793;
    // The kernel's lengths are in metres: 0.01 and 0.02 become 10 and 20 mm, giving 6283.2 +
    // 4188.8 = 10472.0 mm^3, so the tolerance below is about 1 mm^3.
    const double volume = pi * 100 * 20 + 4.0 / 3.0 * pi * 1000; // mm^3
    for (const char *map : {"Off", "On"}) {
        SCOPED_TRACE(map);
        // Each setting has its own files, so the second pass cannot read the first one's output.
        const std::string def = work + "/export_" + map + ".def",
                          step = work + "/shapes_" + map + ".stp";
        e2e::write_file(def, std::string("CHOOSE_DIRECTION = ZQ part to STEP AP203\n") +
                                 "PERIODIC_SURFACE_MAP = " + map + "\n");
        e2e::Outcome o = e2e::run_program(work, {"D=" + def, part_path, "O=" + step, "M=ONLINE"},
                                          {{"STEP203ZQ_DIR", home}}, 120);
        ASSERT_EQ(o.status, 0) << o.all();
        Read r = read_step(step);
        EXPECT_EQ(r.solids, 2);
        EXPECT_TRUE(r.valid);
        EXPECT_NEAR(r.volume, volume, 1e-4 * volume);
        // Undivided, the cylinder has a side and two caps and the sphere one face, four in all.
        // Divided, only a larger count is required, not how many pieces each face becomes.
        if (std::string(map) == "On")
            EXPECT_GT(r.faces, 4) << "the cylinder's side and the sphere divided";
        else
            EXPECT_EQ(r.faces, 4);
    }
}
