// Trimmed sheets of the corpus files' surface models and bounded surfaces: every face ends as
// a trimmed sheet whose area is the face's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "body_entry.h"
#include "brep.h"
#include "cadapi/qf.h"
#include "geo.h"
#include "geo_links.h"
#include "loops_support.h"
#include "kvkernel/vkx.h"
#include "solid_support.h"
#include "stepkit/stepkit.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

using SheetCorpus = solidtest::CorpusTest;

// The sheets of an object: itself, or the members of a group.
std::vector<tag_t> sheets_of(tag_t t)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(t, &type, &subtype);
    if (type != QF_group_type) return {t};
    return looptest::members(t);
}

// Area of a sheet's kernel body in the file's length unit squared.
double area(tag_t sheet, double unit_mm)
{
    int32_t kv = QF_KV_ask_kv_tag_of_object(sheet);
    double v = 0, a = 0, c[3];
    if (!kv || VKX_body_mass_props(kv, &v, &a, c) != 0) return -1;
    return a * 1e6 / (unit_mm * unit_mm);
}

TEST_F(SheetCorpus, CurveBoundedSurfaceOfTrj9IsOneTrimmedSheet)
{
    double frame[12] = {};
    if (!looptest::open_corpus(design_, "trj9_c2-pe-203.stp", frame)) GTEST_SKIP() << "no corpus";
    const double unit_mm = get_length_factor();
    int bodies = 0;
    for (stepkit::Instance *s : design_->instances_of("curve_bounded_surface")) {
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(map_curve_bounded_surface(s, frame, &rec), 0);
        ASSERT_NE(nullptr, rec);
        int tag = 0;
        EXPECT_EQ(zqo2530(rec, &tag), 0);
        ASSERT_NE(0, tag);
        std::vector<tag_t> sheets = sheets_of(tag);
        ASSERT_EQ(sheets.size(), 1u);
        // 100 x 200 inches.
        EXPECT_NEAR(1.0, area(sheets[0], unit_mm) / 2.0e4, 1e-6);
        bodies++;
    }
    EXPECT_EQ(bodies, 1);
}

TEST_F(SheetCorpus, OpenShellsOfTrj1EndAsSheetsWithTheirArea)
{
    double frame[12] = {};
    if (!looptest::open_corpus(design_, "trj1_t4m-pe.stp", frame)) GTEST_SKIP() << "no corpus";
    const double unit_mm = get_length_factor();
    for (stepkit::Instance *s : design_->instances_of("shell_based_surface_model")) {
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(map_shell_based_surface_model(s, frame, &rec), 0);
    }
    int faces = 0;
    double total = 0, shell506 = 0;
    WFI_ENTITY *rec = nullptr;
    for (int st = wfi135(WFI_PART_MAIN, WFI_TYPE_BREP_BODY, &rec); st == 0 && rec;
         st = wfi136(WFI_PART_MAIN, WFI_TYPE_BREP_BODY, &rec)) {
        WFI_TOPO_LISTS *tl = nullptr;
        ASSERT_EQ(wfi_element<127>(rec, 1, &tl), 0);
        WFI_VALUE shell = 0;
        wfi813(tl->labels, 2, &shell);
        int tag = 0;
        EXPECT_EQ(zqo2530(rec, &tag), 0);
        ASSERT_NE(0, tag);
        for (tag_t t : sheets_of(tag)) {
            int n = 0;
            VKX_body_counts(QF_KV_ask_kv_tag_of_object(t), &n, nullptr, nullptr, nullptr);
            faces += n;
            const double a = area(t, unit_mm);
            total += a;
            if (shell == 506) shell506 += a;
        }
    }
    EXPECT_EQ(faces, 11);
    // Open Cascade's reading of the file, and the file's own surface_area property of #506.
    EXPECT_NEAR(1.0, total / 3.28586e6, 1e-4);
    EXPECT_NEAR(1.0, shell506 / 2.336417e6, 1e-4);
}

} // namespace
