// Wireframe curves against Open CASCADE's own STEP reader: the B-spline curve of a corpus
// file's geometric set, imported by the built step203zq, has the length that the reference
// makes of the same STEP entity (in the file's units).
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_BSplineCurve.hxx>
#include <StepToGeom.hxx>
#include <XSControl_WorkSession.hxx>

#include <filesystem>

#include "cadapi/qf.h"
#include "program_runner.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// Lengths of the B-spline curves of the file as the reference reads them, by STEP id.
std::map<int, double> reference_lengths(const std::string &path)
{
    std::map<int, double> out;
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return out;
    Handle(StepData_StepModel) model = Handle(StepData_StepModel)::DownCast(reader.WS()->Model());
    for (int i = 1; i <= model->NbEntities(); i++) {
        Handle(StepGeom_BSplineCurve) c = Handle(StepGeom_BSplineCurve)::DownCast(model->Value(i));
        if (c.IsNull()) continue;
        Handle(Geom_BSplineCurve) g = StepToGeom::MakeBSplineCurve(c);
        if (g.IsNull()) continue;
        GeomAdaptor_Curve a(g);
        out[model->IdentLabel(c)] = GCPnts_AbscissaPoint::Length(a);
    }
    return out;
}

TEST(ReferenceCurves, GeometricSetSplineHasTheReferenceLength)
{
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/trj9_c2-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    std::map<int, double> ref = reference_lengths(input);
    ASSERT_EQ(ref.count(95), 1u);

    std::string work = make_temp_dir("refcurves"), home = make_temp_dir("refcurveshome") + "/";
    for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"})
        fs::copy_file(build_home() + f, home + f);
    write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
    Outcome o = run_program(work, {input, "O=" + work + "/c2.prt", "M=ONLINE"},
                            {{"STEP203ZQ_DIR", home}}, 120);
    ASSERT_EQ(o.status, 0) << o.all();

    ASSERT_EQ(QF_initialize(), 0);
    tag_t part = 0;
    QF_PART_load_status_t st;
    ASSERT_EQ(QF_PART_open((work + "/c2.prt").c_str(), &part, &st), 0);
    QF_PART_free_load_status(&st);
    int units = 0;
    QF_PART_ask_units(part, &units);
    EXPECT_EQ(units, QF_PART_ENGLISH); // the file's own unit, as the reference lengths are
    std::vector<double> ours;
    for (tag_t t = 0; QF_OBJ_cycle_objs_in_part(part, QF_spline_type, &t) == 0 && t;) {
        double len = 0;
        ASSERT_EQ(QF_CURVE_ask_arc_length(t, 0, 1, &len), 0);
        ours.push_back(len);
    }
    QF_PART_close_all();
    QF_terminate();
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_NEAR(ref[95], ours[0], ref[95] * 1e-6) << "reference " << ref[95];
    remove_tree(work);
    remove_tree(home);
}

} // namespace
