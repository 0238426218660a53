// Exported bodies read by Open CASCADE's STEP reader: hand-built body records of a block, a
// block with a cavity, a full sphere and a block with a hole through it (two-loop faces) are
// exported with their product structure, written, and read by the independent reader, which
// must find no failing entity, as many solids as were exported, each valid, with the volume
// of the body (1e-6 relative); the block as bounded surfaces gives six faces of its area.
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_CheckTool.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "structure_support.h"

namespace {

using exporttest::BodyBuilder;
using exporttest::cube;

struct Read {
    int fails = -1;
    int solids = 0;
    int faces = 0;
    bool valid = true;
    double volume = 0, area = 0;
};

class ReferenceBodies : public exporttest::StructureTest {
protected:
    // The export written to a file of this test's own and read by the reference reader.
    Read export_and_read(const char *name)
    {
        run();
        expect_valid();
        std::string text;
        out_->write_to(text);
        std::string path = std::string(ZQ_BINARY_DIR) + "/interop_body_" + name + "_" +
                           std::to_string((long)getpid()) + ".stp";
        FILE *f = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        if (!f) return Read{};
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        Read r;
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            ADD_FAILURE() << "the reference reader cannot read " << path;
            return r;
        }
        Interface_CheckTool tool(reader.StepModel());
        Interface_CheckIterator checks = tool.CompleteCheckList();
        r.fails = 0;
        for (checks.Start(); checks.More(); checks.Next())
            if (checks.Value()->HasFailed()) ++r.fails;
        reader.TransferRoots();
        TopoDS_Shape shape = reader.OneShape();
        for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) {
            ++r.solids;
            r.valid = r.valid && BRepCheck_Analyzer(e.Current()).IsValid();
            GProp_GProps props;
            BRepGProp::VolumeProperties(e.Current(), props, 1e-9, false);
            r.volume += props.Mass();
        }
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
            ++r.faces;
            GProp_GProps props;
            BRepGProp::SurfaceProperties(e.Current(), props, 1e-9, false);
            r.area += props.Mass();
        }
        remove(path.c_str());
        return r;
    }
    void expect_solid(const Read &r, double volume)
    {
        EXPECT_EQ(r.fails, 0);
        EXPECT_EQ(r.solids, 1);
        EXPECT_TRUE(r.valid);
        EXPECT_NEAR(volume, r.volume, 1e-6 * volume);
    }
};

TEST_F(ReferenceBodies, Block)
{
    BodyBuilder b;
    b.finish(BREP_KIND_SOLID, {b.add_shell(cube(2))});
    expect_solid(export_and_read("block"), 8);
}

TEST_F(ReferenceBodies, BlockWithACavity)
{
    BodyBuilder b;
    int outer = b.add_shell(cube(3));
    int cavity = b.add_shell(cube(1, 1, true));
    b.finish(BREP_KIND_SOLID, {outer, cavity});
    expect_solid(export_and_read("cavity"), 26);
}

TEST_F(ReferenceBodies, FullSphere)
{
    BodyBuilder b;
    b.finish(BREP_KIND_SOLID, {b.add_face_shell(BodyBuilder::sphere({1, 2, 3}, 2), {})});
    expect_solid(export_and_read("sphere"), 4.0 / 3.0 * M_PI * 8);
}

TEST_F(ReferenceBodies, BlockWithAHoleThrough)
{
    BodyBuilder b;
    b.finish(BREP_KIND_SOLID, {b.add_shell(bodytest::holed_block(), true)});
    expect_solid(export_and_read("holed"), 8);
}

TEST_F(ReferenceBodies, BlockAsBoundedSurfaces)
{
    set_option("SOL_OUTPUT_TYPE", "as Geom. Bounded Surfaces");
    BodyBuilder b;
    b.finish(BREP_KIND_SOLID, {b.add_shell(cube(2))});
    Read r = export_and_read("bounded");
    EXPECT_EQ(r.fails, 0);
    EXPECT_EQ(r.solids, 0);
    EXPECT_EQ(r.faces, 6);
    EXPECT_NEAR(24, r.area, 24e-6);
}

} // namespace
