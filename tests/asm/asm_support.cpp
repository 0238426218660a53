/*
 * Prepares the process-wide import state for each test, drives the two passes over the current
 * design and reads the results back. A test first loads a design with read_text or read_corpus,
 * then calls run_passes, and afterwards looks into the neutral store by part number, record type
 * and index. The lists, the store and the module switches are shared by the whole process, so what
 * SetUp turns on TearDown turns off again.
 */
#include "asm_support.h"

#include <string.h>

#include "dispatch.h"
#include "geo.h"
#include "opt_flags.h"
#include "pl_links.h"
#include "schema_names.h"
#include "xlfui_menu.h"
#include "zqi_switches.h"

namespace asmtest {

const char *const kProduct =
    "#1=PRODUCT('P','p','',(#4));\n"
    "#3=APPLICATION_CONTEXT('design');\n"
    "#4=MECHANICAL_CONTEXT('',#3,'mechanical');\n"
    "#5=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1','',#1,.MADE.);\n"
    "#7=DESIGN_CONTEXT('',#3,'design');\n"
    "#8=PRODUCT_DEFINITION('p','',#5,#7);\n"
    "#10=PRODUCT_DEFINITION_SHAPE('','',#8);\n";

// The ids start at 90 so that this text can be joined with kProduct or with a test's own low ids,
// since an id may occur just once in a file.
const char *const kMmContext =
    "#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
    "#91=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
    "#92=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
    "#93=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#90,#91,#92))"
    "REPRESENTATION_CONTEXT('ctx','3D'));\n";

void AsmTest::SetUp()
{
    geotest::GeoTest::SetUp();
    geo_links_use_own(false, 2);
    reset_entity_counts();
    stepkit::set_file_schema_reader_hook(resolve_file_schema_name);
    set_modules(true, true, true);
    set_product_data_flag();
}

void AsmTest::TearDown()
{
    free_instance_maps();
    free_surface_model_queue();
    free(output_);
    output_ = nullptr;
    stepkit::set_file_schema_reader_hook(nullptr);
    set_modules(false, false, false);
    clear_product_data_flag();
    geotest::GeoTest::TearDown();
}

// A design read earlier is destroyed first, so instance pointers taken from it must not be used
// afterwards. Reported errors fail the test without stopping it; the result tells only whether a
// design exists.
bool AsmTest::read_text(const std::string &text)
{
    if (design_) stepkit::Design::destroy(design_);
    stepkit::ReadReport report;
    design_ = stepkit::Design::read_buffer(text.data(), text.size(), "test.stp", &report);
    EXPECT_EQ(report.errors, 0u);
    if (design_) design_->make_current();
    return design_ != nullptr;
}

bool AsmTest::read_corpus(const char *file)
{
    if (design_) stepkit::Design::destroy(design_);
    std::string path = std::string(ZQ_CORPUS_DIR) + "/" + file;
    design_ = stepkit::Design::read(path.c_str());
    if (design_) design_->make_current();
    return design_ != nullptr;
}

// The order matters: the product lists must exist before the assembly pass fills them, and the
// geometry pass works on the part files that pass made. The output name is a heap copy, because
// both passes take its address and free() releases it.
void AsmTest::run_passes(const std::string &output)
{
    free(output_);
    output_ = strdup((std::string(ZQ_BINARY_DIR) + "/" + output).c_str());
    create_product_lists();
    set_pass_assembly();
    import_product_structure(&output_);
    set_pass_geometry();
    import_step_design(&output_);
}

void AsmTest::set_modules(bool solids, bool surfaces, bool wireframe)
{
    solids ? enable_solids_to_brep() : disable_solids_to_brep();
    surfaces ? enable_surface() : disable_surface();
    wireframe ? enable_wireframe() : disable_wireframe();
}

void AsmTest::fresh_pair()
{
    free_instance_maps();
    wfi001();
    wfi000();
    reset_unit_state();
}

// Indices count from 1 and the walk ends at the first index that gives no record, so a type
// without records yields an empty vector.
std::vector<WFI_ENTITY *> AsmTest::records(int part, int type)
{
    std::vector<WFI_ENTITY *> out;
    for (int n = 1;; ++n) {
        WFI_ENTITY *e = nullptr;
        if (wfi123(part, type, n, &e) != 0 || !e) break;
        out.push_back(e);
    }
    return out;
}

// A missing element and an empty text both give "", so a test cannot tell them apart by this
// result.
std::string AsmTest::name_of(WFI_ENTITY *e, int element)
{
    WFI_TEXT_REF *t = nullptr;
    if (wfi_element<30>(e, element, &t) != 0 || !t || !t->text) return "";
    return t->text;
}

std::vector<std::pair<std::string, std::string>> AsmTest::attributes(int part)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (WFI_ENTITY *e : records(part, 110)) {
        WFI_TEXT_ATTRIBUTE *a = nullptr;
        if (wfi_element<234>(e, 1, &a) == 0 && a)
            out.emplace_back(a->title ? a->title : "", a->value ? a->value : "");
    }
    return out;
}

PartFile *AsmTest::part_file_named(const char *name) { return find_part_file_by_name(name); }

} // namespace asmtest
