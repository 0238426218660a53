// The solids of each corpus file, imported by the built step203zq, against Open CASCADE's own
// STEP reader reading the same file. Every solid of the file (each product's solids once,
// however often the product is placed) must come out as a solid in the part files with the
// reference's number of faces, its face areas (sorted, 1e-6 relative) and its volume (1e-6
// relative), measured here by Open CASCADE on both shapes in the part's units. The reference
// counts only where its own shape checker passes it. The import summary must agree with the
// part files, and no body the shape checker finds invalid may be counted as free of faults.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepShape_ClosedShell.hxx>
#include <StepShape_ManifoldSolidBrep.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "kvkernel/vkx.h"
#include "interop_support.h"
#include "program_runner.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

constexpr double REL = 1e-6; // relative agreement of areas and volumes
constexpr double EPS = 1e-9; // adaptive integration tolerance

struct Face {
    double area = 0;
    std::string kind;
    int step_id = 0; // the advanced_face of the reference; 0 on the translator's side
};

struct Solid {
    int step_id = 0; // the manifold_solid_brep (reference) or 0
    std::string where;
    std::vector<Face> faces;
    double volume = 0;
    bool valid = true;
};

std::string surface_kind(const TopoDS_Face &f)
{
    switch (BRepAdaptor_Surface(f, false).GetType()) {
        case GeomAbs_Plane: return "plane";
        case GeomAbs_Cylinder: return "cylinder";
        case GeomAbs_Cone: return "cone";
        case GeomAbs_Sphere: return "sphere";
        case GeomAbs_Torus: return "torus";
        case GeomAbs_BezierSurface: return "bezier";
        case GeomAbs_BSplineSurface: return "bspline";
        case GeomAbs_SurfaceOfRevolution: return "revolution";
        case GeomAbs_SurfaceOfExtrusion: return "extrusion";
        case GeomAbs_OffsetSurface: return "offset";
        default: return "other";
    }
}

// Faces, areas, volume and validity of a shape, lengths multiplied by scale.
Solid measure(const TopoDS_Shape &shape, double scale)
{
    Solid s;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
        const TopoDS_Face &f = TopoDS::Face(x.Current());
        GProp_GProps g;
        BRepGProp::SurfaceProperties(f, g, EPS);
        s.faces.push_back({g.Mass() * scale * scale, surface_kind(f), 0});
    }
    GProp_GProps v;
    BRepGProp::VolumeProperties(shape, v, EPS);
    s.volume = v.Mass() * scale * scale * scale;
    s.valid = BRepCheck_Analyzer(shape).IsValid();
    return s;
}

// The reference: every manifold_solid_brep of the file as Open CASCADE's reader makes it, in
// millimetres, with the STEP ids of its faces.
std::vector<Solid> reference_solids(const std::string &path, std::string *why)
{
    std::vector<Solid> out;
    STEPControl_Reader reader;
    interop::reference_reads_finely();
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
        *why = "the reference reader cannot read the file";
        return out;
    }
    reader.TransferRoots();
    Handle(Transfer_TransientProcess) tp = reader.WS()->TransferReader()->TransientProcess();
    Handle(StepData_StepModel) model = Handle(StepData_StepModel)::DownCast(reader.WS()->Model());
    for (int i = 1; i <= model->NbEntities(); i++) {
        Handle(StepShape_ManifoldSolidBrep) msb =
            Handle(StepShape_ManifoldSolidBrep)::DownCast(model->Value(i));
        if (msb.IsNull()) continue;
        TopoDS_Shape shape = TransferBRep::ShapeResult(tp, msb);
        Solid s;
        s.step_id = model->IdentLabel(msb);
        if (shape.IsNull()) {
            s.valid = false;
            s.where = "#" + std::to_string(s.step_id) + " (not made by the reference)";
            out.push_back(s);
            continue;
        }
        s = measure(shape, 1.0);
        s.step_id = model->IdentLabel(msb);
        s.where = "#" + std::to_string(s.step_id);
        // The face ids: each advanced_face bound to the face the reader made of it, else by order.
        Handle(StepShape_ClosedShell) shell = Handle(StepShape_ClosedShell)::DownCast(msb->Outer());
        if (!shell.IsNull()) {
            std::vector<TopoDS_Shape> made;
            for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next())
                made.push_back(x.Current());
            const int n = shell->NbCfsFaces();
            for (int k = 1; k <= n; k++) {
                TopoDS_Shape f = TransferBRep::ShapeResult(tp, shell->CfsFacesValue(k));
                const int id = model->IdentLabel(shell->CfsFacesValue(k));
                bool bound = false;
                for (size_t j = 0; j < made.size() && !f.IsNull(); j++)
                    if (made[j].IsSame(f)) s.faces[j].step_id = id, bound = true;
                if (!bound && n == int(made.size())) s.faces[size_t(k - 1)].step_id = id;
            }
        }
        out.push_back(s);
    }
    return out;
}

// The solid bodies of the part files written into dir, lengths in each part's units; *sheets
// counts the sheet bodies.
std::vector<Solid> translated_solids(const std::string &dir, int *sheets)
{
    std::vector<Solid> out;
    *sheets = 0;
    for (auto &e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".prt") continue;
        tag_t part = 0;
        QF_PART_load_status_t st;
        if (QF_PART_open(e.path().c_str(), &part, &st) != 0) {
            ADD_FAILURE() << "cannot open " << e.path();
            continue;
        }
        QF_PART_free_load_status(&st);
        int units = 0;
        QF_PART_ask_units(part, &units);
        const double scale =
            units == QF_PART_ENGLISH ? 1.0 / 0.0254 : 1000.0; // kernel metres to part units
        for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
            int type = 0, sub = 0;
            QF_OBJ_ask_type_and_subtype(t, &type, &sub);
            if (type != QF_solid_type || sub != QF_solid_body_subtype) continue;
            int btype = 0;
            QF_MODL_ask_body_type(t, &btype);
            if (btype != QF_MODL_SOLID_BODY) {
                ++*sheets;
                continue;
            }
            TopoDS_Shape shape = interop::body_shape(t);
            if (shape.IsNull()) {
                ADD_FAILURE() << e.path().filename() << ": a body that cannot be saved";
                continue;
            }
            Solid s = measure(shape, scale);
            s.where = e.path().filename().string();
            out.push_back(s);
        }
        QF_PART_close_all();
    }
    return out;
}

bool near(double a, double b, double scale) { return fabs(a - b) <= REL * std::max(scale, 1e-300); }

// What differs between a translated solid and its reference; empty when they agree.
std::string differences(const Solid &ours, const Solid &ref)
{
    std::ostringstream d;
    double total = 0;
    for (const Face &f : ref.faces) total += fabs(f.area);
    if (ours.faces.size() != ref.faces.size())
        d << " faces " << ours.faces.size() << " against " << ref.faces.size() << ";";
    if (!near(ours.volume, ref.volume, fabs(ref.volume)))
        d << " volume " << ours.volume << " against " << ref.volume << ";";
    // Faces of either side without a face of the same area on the other.
    std::vector<bool> used(ours.faces.size(), false);
    for (const Face &r : ref.faces) {
        bool found = false;
        for (size_t j = 0; j < ours.faces.size() && !found; j++)
            if (!used[j] && near(ours.faces[j].area, r.area, std::max(fabs(r.area), 1e-9 * total)))
                used[j] = found = true;
        if (!found)
            d << " reference face #" << r.step_id << " (" << r.kind << ", area " << r.area
              << ") not matched;";
    }
    for (size_t j = 0; j < ours.faces.size(); j++)
        if (!used[j])
            d << " translated face " << j + 1 << " (" << ours.faces[j].kind << ", area "
              << ours.faces[j].area << ") not matched;";
    return d.str();
}

// Faces of the reference without a translated face of the same size (either sign): how far
// apart two solids are, whatever else went wrong with them.
int unmatched_faces(const Solid &ours, const Solid &ref)
{
    std::vector<bool> used(ours.faces.size(), false);
    int missing = 0;
    for (const Face &r : ref.faces) {
        bool found = false;
        for (size_t j = 0; j < ours.faces.size() && !found; j++)
            if (!used[j] && fabs(fabs(ours.faces[j].area) - fabs(r.area)) <=
                                1e-4 * std::max(fabs(r.area), 1e-6))
                used[j] = found = true;
        missing += !found;
    }
    return missing + int(ours.faces.size()) - (int(ref.faces.size()) - missing);
}

// Pairs each reference solid with the unused translated solid closest in faces and volume.
std::vector<int> pair_solids(const std::vector<Solid> &ref, const std::vector<Solid> &ours)
{
    std::vector<int> pair(ref.size(), -1);
    std::vector<bool> used(ours.size(), false);
    for (int pass = 0; pass < 2; pass++)
        for (size_t i = 0; i < ref.size(); i++) {
            if (pair[i] >= 0) continue;
            double best = 1e300;
            for (size_t j = 0; j < ours.size(); j++) {
                if (used[j]) continue;
                // First only exact matches, then the closest of what is left.
                if (pass == 0 && !differences(ours[j], ref[i]).empty()) continue;
                double cost = unmatched_faces(ours[j], ref[i]) +
                              std::min(1.0, fabs(ours[j].volume - ref[i].volume) /
                                                std::max(fabs(ref[i].volume), 1e-300));
                if (cost < best) best = cost, pair[i] = int(j);
            }
            if (pair[i] >= 0) used[size_t(pair[i])] = true;
        }
    return pair;
}

// Files whose solids do not all match yet: how many of their solids may still differ from the
// reference, how many may be missing from the summary's input count, how many bodies failing
// the shape checker may be counted free of faults, and why.
struct Known {
    const char *file;
    int differing, uncounted, invalid_counted_good;
    const char *reason;
};
// None at present: every corpus file matches.
const std::vector<Known> KNOWN = {};

struct Case {
    const char *file;
    int timeout_s;
};

class Reference : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QF_initialize(), 0); }
    static void TearDownTestSuite() { QF_terminate(); }
    void SetUp() override
    {
        work = make_temp_dir("interop");
        home = interop::make_home("interophome");
        write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
    }
    void TearDown() override
    {
        remove_tree(work);
        remove_tree(home);
    }
    std::string work, home;
};

TEST_P(Reference, EverySolidMatchesTheReferenceReader)
{
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/" + GetParam().file;
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    std::string why;
    std::vector<Solid> ref = reference_solids(input, &why);
    ASSERT_TRUE(why.empty()) << why;

    Outcome o = run_program(work, {input, "O=" + work + "/top.prt", "M=ONLINE"},
                            {{"STEP203ZQ_DIR", home}}, GetParam().timeout_s);
    ASSERT_EQ(o.status, 0) << o.all();
    int sheets = 0;
    std::vector<Solid> ours = translated_solids(work, &sheets);

    // Lengths of the reference in the part's units: an inch part's solids are in inches.
    int units = 0;
    {
        tag_t part = 0;
        QF_PART_load_status_t st;
        if (QF_PART_open((work + "/top.prt").c_str(), &part, &st) == 0) {
            QF_PART_free_load_status(&st);
            QF_PART_ask_units(part, &units);
            QF_PART_close_all();
        }
    }
    const double to_part = units == QF_PART_ENGLISH ? 1.0 / 25.4 : 1.0;
    for (Solid &r : ref) {
        for (Face &f : r.faces) f.area *= to_part * to_part;
        r.volume *= to_part * to_part * to_part;
    }

    const int input_count =
        zqtest::summary_count(o.out, "Total number of solids input for this translation");
    const int good =
        zqtest::summary_count(o.out, "Number of solids created without body validation faults");
    const int bad =
        zqtest::summary_count(o.out, "Number of solids created with body validation fault(s)");
    const int to_sheets =
        zqtest::summary_count(o.out, "Number of solids ending up as sheet bodies");

    Known known{GetParam().file, 0, 0, 0, ""};
    for (const Known &k : KNOWN)
        if (std::string(k.file) == GetParam().file) known = k;

    // The summary against the file and the part files.
    EXPECT_LE(int(ref.size()) - input_count, known.uncounted)
        << "solids of the file missing from the summary's input";
    EXPECT_LE(input_count, int(ref.size()));
    EXPECT_EQ(int(ours.size()), good + bad) << "solids in the part files against the summary";
    EXPECT_EQ(input_count, good + bad + to_sheets);

    // Bodies the shape checker finds invalid are never counted free of faults.
    int invalid = 0;
    for (const Solid &s : ours) invalid += !s.valid;
    EXPECT_LE(invalid - bad, known.invalid_counted_good)
        << invalid << " translated solids fail the shape checker, " << bad
        << " counted with faults";

    std::vector<int> pair = pair_solids(ref, ours);
    int differing = 0, untrusted = 0;
    std::ostringstream report;
    for (size_t i = 0; i < ref.size(); i++) {
        if (!ref[i].valid) {
            // The reference reader's own shape fails its checker: it is no reference for this solid.
            untrusted++;
            report << "  reference solid " << ref[i].where
                   << " fails its own shape checker: not compared\n";
            continue;
        }
        if (pair[i] < 0) {
            differing++;
            report << "  solid " << ref[i].where << " (" << ref[i].faces.size() << " faces, volume "
                   << ref[i].volume << "): no solid in the part files\n";
            continue;
        }
        std::string d = differences(ours[size_t(pair[i])], ref[i]);
        if (d.empty()) continue;
        differing++;
        report << "  solid " << ref[i].where << " against " << ours[size_t(pair[i])].where << ":"
               << d << "\n";
    }
    const int allowed = known.differing;
    printf("%s: %zu solids in the file, %zu translated, %d differ, %d without a trusted reference, "
           "%d fail the "
           "shape checker, %d counted with faults\n%s",
           GetParam().file, ref.size(), ours.size(), differing, untrusted, invalid, bad,
           report.str().c_str());
    EXPECT_LE(differing, allowed) << report.str() << known.reason;
    if (differing < allowed || int(ref.size()) - input_count < known.uncounted ||
        invalid - bad < known.invalid_counted_good)
        printf("%s: better than listed as known: lower the list\n", GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, Reference,
    testing::Values(Case{"trj2_io1-in-203.stp", 300}, Case{"trj3_s1-ec-203.stp", 300},
                    Case{"trj6_as1-pe-203.stp", 300}, Case{"trj6_k1-pe-203.stp", 300},
                    Case{"trj9_c2-pe-203.stp", 300}, Case{"trj1_t4m-pe.stp", 300},
                    Case{"trj12_is1-oc-214.stp", 300}, Case{"NIST_MBE_PMI_11.stp", 300},
                    Case{"NIST_MBE_PMI_6.stp", 600}, Case{"bug33398.step", 1800}),
    [](const testing::TestParamInfo<Case> &i) {
        std::string n = i.param.file;
        n = n.substr(0, n.find('.'));
        for (char &c : n)
            if (!isalnum((unsigned char)c)) c = '_';
        return n;
    });

} // namespace
