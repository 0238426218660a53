// The pre-STEP-file mode, both ways on one assembly: the import strips the design to its product
// structure and documents each product definition by its part file; the export reads that
// design back as its output and gives the parts new shapes on the file's definitions, reusing
// its assembly usage; and the write-back never replaces the file the pair read.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "asm_support.h"
#include "exp_driver.h"
#include "opt_flags.h"
#include "pl_links.h"
#include "ps_export.h"
#include "run_loop.h"
#include "run_pair.h"
#include "schema_names.h"
#include "wfi_types.h"
#include "zq_test_records.h"

namespace {

using asmtest::AsmTest;
using stepkit::Instance;

// Two products ASM and BLOCK placed by a usage, a third product SPARE, an approval of ASM's
// definition and formation, a property of BLOCK's definition and a volume of ASM's shape.
const char *const kAssembly =
    "#1=PRODUCT('ASM','asm','',(#4));\n"
    "#2=PRODUCT('BLOCK','block','',(#4));\n"
    "#3=APPLICATION_CONTEXT('design');\n"
    "#4=MECHANICAL_CONTEXT('',#3,'mechanical');\n"
    "#5=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1','',#1,.MADE.);\n"
    "#6=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1','',#2,.MADE.);\n"
    "#7=DESIGN_CONTEXT('',#3,'design');\n"
    "#8=PRODUCT_DEFINITION('asm','',#5,#7);\n"
    "#9=PRODUCT_DEFINITION('block','',#6,#7);\n"
    "#10=PRODUCT_DEFINITION_SHAPE('','',#8);\n"
    "#11=PRODUCT_DEFINITION_SHAPE('','',#9);\n"
    "#20=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
    "#21=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
    "#22=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
    "#24=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#20,#21,#22))"
    "REPRESENTATION_CONTEXT('ctx','3D'));\n"
    "#30=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#31=DIRECTION('',(0.,0.,1.));\n"
    "#32=DIRECTION('',(1.,0.,0.));\n"
    "#33=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n"
    "#34=CARTESIAN_POINT('',(10.,0.,0.));\n"
    "#37=AXIS2_PLACEMENT_3D('',#34,#31,#32);\n"
    "#39=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n"
    "#40=SHAPE_REPRESENTATION('asm',(#33,#37),#24);\n"
    "#41=CARTESIAN_POINT('tip',(2.,0.,5.));\n"
    "#42=GEOMETRIC_CURVE_SET('pts',(#41));\n"
    "#43=SHAPE_REPRESENTATION('block',(#39,#42),#24);\n"
    "#44=SHAPE_DEFINITION_REPRESENTATION(#10,#40);\n"
    "#45=SHAPE_DEFINITION_REPRESENTATION(#11,#43);\n"
    "#50=NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','inst','block in asm',#8,#9,$);\n"
    "#51=PRODUCT_DEFINITION_SHAPE('','',#50);\n"
    "#52=ITEM_DEFINED_TRANSFORMATION('','',#39,#37);\n"
    "#53=(REPRESENTATION_RELATIONSHIP('','',#43,#40)"
    "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#52)SHAPE_REPRESENTATION_RELATIONSHIP());\n"
    "#54=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#53,#51);\n"
    "#60=APPROVAL_STATUS('approved');\n"
    "#61=APPROVAL(#60,'level');\n"
    "#62=CC_DESIGN_APPROVAL(#61,(#8,#5));\n"
    "#63=PROPERTY_DEFINITION('note','',#9);\n"
    "#64=PROPERTY_DEFINITION('geometric_validation_property','volume of ASM',#10);\n"
    "#65=REPRESENTATION('volume',(#66),#24);\n"
    "#66=MEASURE_REPRESENTATION_ITEM('volume measure',VOLUME_MEASURE(1000.),#20);\n"
    "#67=PROPERTY_DEFINITION_REPRESENTATION(#64,#65);\n"
    "#70=PRODUCT('SPARE','spare','',(#4));\n"
    "#71=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1','',#70,.MADE.);\n"
    "#72=PRODUCT_DEFINITION('spare','',#71,#7);\n"
    "#73=PRODUCT_DEFINITION_SHAPE('','',#72);\n"
    "#74=SHAPE_REPRESENTATION('spare',(#33,#42),#24);\n"
    "#75=SHAPE_DEFINITION_REPRESENTATION(#73,#74);\n";

// Fixture for both directions of the mode. import_stripped() runs the import half and returns the
// stripped design as text; a test can inspect that design in place or read the text back as the
// input of an export. The mode flag and the pair's file names are set through free functions, so
// they outlive a test unless TearDown resets them.
class PreStep : public AsmTest {
protected:
    // The mode and both pair names are reset before the base class tears down. A name left in slot
    // 0 or 1 would change how the next test names its top part or checks its output path.
    void TearDown() override
    {
        clear_pre_step_file_mode();
        set_pair_file_name(0, nullptr);
        set_pair_file_name(1, nullptr);
        AsmTest::TearDown();
    }
    // Copies the matches into a vector so that tests can index and count them. With subtypes false
    // the exact type alone matches: after the import, "product_definition" gives nothing that way
    // although its documented subtype is present.
    std::vector<Instance *> all(const char *type, bool subtypes = true)
    {
        std::vector<Instance *> v;
        for (Instance *i : design_->instances_of(type, subtypes)) v.push_back(i);
        return v;
    }
    // Each problem is added as a non-fatal failure with its instance id, so one run lists every
    // inconsistency of the design instead of stopping at the first.
    void expect_valid()
    {
        for (const stepkit::CheckProblem &p : design_->check())
            ADD_FAILURE() << "#" << p.id << ": " << p.text;
    }
    // Gives a part a unit record with one element 23 set to 1. The ASSERT macros need a void
    // function, and a failure here leaves this helper but not the test that called it.
    static void units(int part)
    {
        WFI_ENTITY *u = nullptr;
        ASSERT_EQ(wfi200(WFI_TYPE_PART_UNITS, &u), 0);
        ASSERT_EQ(wfi115(part, u), 0);
        *zqtest::add_elements<23>(u, 1) = 1;
    }
    // The import of the assembly in the pre-STEP-file mode; the stripped design as text.
    std::string import_stripped()
    {
        // EXPECT is used throughout because this function returns a value and gtest's ASSERT
        // macros return without one.
        EXPECT_TRUE(read_text(asmtest::p21(kAssembly)));
        // The passes must come first: they fill the list of product links and part files from
        // which the documents get their names.
        run_passes("pre_step/asm.prt");
        EXPECT_EQ(import_pre_step_links(), 0);
        // Written after the stripping, so the text holds the documented definitions and can be
        // read again as a file once this design is gone.
        std::string text;
        design_->write_to(text);
        return text;
    }
};

TEST_F(PreStep, ImportKeepsOnlyTheProductStructureWithDocumentedDefinitions)
{
    std::string text = import_stripped();
    EXPECT_TRUE(all("shape_representation").empty());
    EXPECT_TRUE(all("axis2_placement_3d").empty());
    EXPECT_TRUE(all("shape_representation_relationship").empty());
    EXPECT_TRUE(all("context_dependent_shape_representation").empty());
    EXPECT_TRUE(all("product_definition_shape").empty());
    // The exact type is asked for here. With subtypes included, the three documented definitions
    // would match and hide whether plain ones were left over.
    EXPECT_TRUE(all("product_definition", false).empty());
    std::vector<Instance *> documented = all("product_definition_with_associated_documents");
    // One each for ASM, BLOCK and SPARE; a product needs no place in the assembly to get its
    // document.
    ASSERT_EQ(documented.size(), 3u);
    std::set<std::string> ids;
    for (Instance *pd : documented) {
        const char *name = nullptr;
        ASSERT_EQ(find_cad_filename_document(pd, &name), 1);
        ids.insert(name);
        // The replacement definition still points to a formation with the id '1' of the source
        // data, so the new instance took over the reference of the old one.
        EXPECT_STREQ("1", pd->ref("formation")->string("id"));
    }
    // The expected names come from the part files the passes made, not from literals. Part-file
    // names carry no extension, hence the added ".prt"; comparing sets makes the order of the
    // definitions irrelevant.
    std::set<std::string> expected;
    for (ListItem *p = product_link_list->head; p; p = p->next)
        expected.insert(std::string(static_cast<ProductLink *>(p)->part_file->name) + ".prt");
    EXPECT_EQ(expected, ids);
    EXPECT_EQ(all("document_usage_constraint").size(), 9u);
    // The usage, the approval and the property now name the documented definitions.
    Instance *usage = all("next_assembly_usage_occurrence")[0];
    EXPECT_TRUE(usage->ref("relating_product_definition")
                    ->isa("product_definition_with_associated_documents"));
    EXPECT_TRUE(usage->ref("related_product_definition")
                    ->isa("product_definition_with_associated_documents"));
    // CC_DESIGN_APPROVAL #62 listed (#8,#5). The definition in the first place is replaced, the
    // formation in the second stays, and the order of the list is kept.
    stepkit::Aggregate items = all("cc_design_approval")[0]->aggregate("items");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items.ref_at(0)->isa("product_definition_with_associated_documents"));
    EXPECT_TRUE(items.ref_at(1)->isa("product_definition_formation"));
    // The note on BLOCK's definition stays; the volume of ASM's shape goes with the shape.
    std::vector<Instance *> properties = all("property_definition", false);
    // The data has two of these, #63 and #64. The exact type keeps PRODUCT_DEFINITION_SHAPE, a
    // subtype in the schema, out of the count.
    ASSERT_EQ(properties.size(), 1u);
    Instance *property = properties[0];
    EXPECT_STREQ("note", property->string("name"));
    // The volume #66 hung on the shape #10 through #67 and #65, so the whole chain has to go, not
    // just the property at its head.
    EXPECT_TRUE(all("measure_representation_item").empty());
    // Compares instances, not names: the usage and the note must share the single replacement of
    // #9, or BLOCK would have two definitions.
    EXPECT_EQ(usage->ref("related_product_definition"), property->ref("definition"));
    expect_valid();
}

// The top part is saved under the pair's output name, not its product's: its document names
// that file, or the export would find no part for the top product.
TEST_F(PreStep, TheTopPartIsDocumentedByTheFileItIsSavedAs)
{
    // Slot 1 is the output name and has to be set before the import, which takes the top part's
    // document name from it. The folder is dropped: ".../pre_step/top.prt" is documented as
    // "top.prt".
    set_pair_file_name(1, (std::string(ZQ_BINARY_DIR) + "/pre_step/top.prt").c_str());
    import_stripped();
    std::map<std::string, std::string> document_of; // product id -> document id
    for (Instance *pd : all("product_definition_with_associated_documents")) {
        const char *name = nullptr;
        ASSERT_EQ(find_cad_filename_document(pd, &name), 1);
        document_of[pd->ref("formation")->ref("of_product")->string("id")] = name;
    }
    EXPECT_EQ(document_of["ASM"], "top.prt");
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        PartFile *f = static_cast<ProductLink *>(p)->part_file;
        // A part file without a product falls back to an empty id. The map then yields an empty
        // document name, which cannot equal a name ending in ".prt", so the check below fails.
        const char *id = f->product ? f->product->string("id") : "";
        if (strcmp(id, "ASM") != 0) EXPECT_EQ(document_of[id], std::string(f->name) + ".prt") << id;
    }
    expect_valid();
}

// Runs import and export in turn. The stripped text from the first pair becomes the input of the
// second, whose CAD parts bear the names the import documented; that match lets the export find
// the definition for each part.
TEST_F(PreStep, ExportGivesNewShapesOnTheFilesDefinitionsAndReusesItsUsage)
{
    std::string text = import_stripped();
    // The part files the import made, by product.
    std::map<std::string, std::string> part_of;
    for (Instance *pd : all("product_definition_with_associated_documents")) {
        const char *name = nullptr;
        ASSERT_EQ(find_cad_filename_document(pd, &name), 1);
        // Copied into a string because the name is used after the pair has been replaced. Dropping
        // the last four characters turns "X.prt" into the bare part name X.
        std::string file(name);
        part_of[pd->ref("formation")->ref("of_product")->string("id")] =
            file.substr(0, file.size() - 4);
    }
    // A new pair: the CAD parts ASM and BLOCK are read for export; SPARE is not among them.
    free_instance_maps();
    fresh_pair();
    ASSERT_TRUE(read_text(text));
    // The export part itself stands for ASM, so it takes ASM's part name; BLOCK is a further part
    // with its own index.
    wfi126(WFI_PART_EXPORT, part_of["ASM"].c_str());
    units(WFI_PART_EXPORT);
    int block = 0;
    ASSERT_EQ(wfi102(part_of["BLOCK"].c_str(), &block), 0);
    units(block);
    // The component places BLOCK in ASM as usage #50 does: it is called "inst", is not rotated and
    // sits at (10,0,0), the origin of placement #37.
    WFI_ENTITY *component = nullptr;
    ASSERT_EQ(wfi200(WFI_TYPE_COMPONENT, &component), 0);
    ASSERT_EQ(wfi115(WFI_PART_EXPORT, component), 0);
    for (const char *t : {"inst", "", "none"})
        wfi901(t, &zqtest::add_elements<30>(component)->text);
    *zqtest::add_elements<16>(component) = WFI_MATRIX{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    *zqtest::add_elements<1>(component) = WFI_XYZ{10, 0, 0};
    *zqtest::add_elements<41>(component) = (int16_t)block;

    // The mode is switched on before the parts are prepared. The product lists are then built and
    // the shapes linked to the file's definitions before run_export, and the product structure is
    // exported last, when the parts have been translated.
    set_pre_step_file_mode();
    ASSERT_EQ(prepare_export_parts(), 0);
    create_product_lists();
    ASSERT_EQ(link_pre_step_shapes(), 0);
    reset_presentation_caches();
    ASSERT_EQ(run_export(nullptr), 0);
    ASSERT_EQ(export_product_structure(), 0);

    std::vector<Instance *> shapes = all("product_definition_shape");
    // Shapes made by the export are told apart by their description, which may be unset and is
    // therefore tested for null. Their names are the part files' names, so SPARE must be missing.
    std::set<std::string> made;
    for (Instance *s : shapes) {
        const char *d = s->string("description");
        if (d && strcmp(d, "created by geometry processor") == 0) made.insert(s->string("name"));
    }
    EXPECT_EQ((std::set<std::string>{part_of["ASM"] + ".prt", part_of["BLOCK"] + ".prt"}), made);
    // One usage means that #50 was reused; an export that wrote its own would leave two.
    EXPECT_EQ(all("next_assembly_usage_occurrence").size(), 1u);
    EXPECT_EQ(all("context_dependent_shape_representation").size(), 1u);
    // Still the three products of the file: the parts are matched to these and add none.
    EXPECT_EQ(all("product").size(), 3u);
    EXPECT_EQ(all("shape_definition_representation").size(), 2u);
    std::string messages = log();
    // SPARE has a document but no part in this export, so the log has to name its file. BLOCK was
    // found and must not be mentioned.
    EXPECT_NE(std::string::npos, messages.find(part_of["SPARE"] + ".prt")) << messages;
    EXPECT_EQ(std::string::npos, messages.find(part_of["BLOCK"] + ".prt")) << messages;
    expect_valid();
}

TEST_F(PreStep, TheWriteBackNeverReplacesTheInput)
{
    // The process id in the name keeps test runs that share the build folder from using the same
    // file.
    std::string path =
        std::string(ZQ_BINARY_DIR) + "/pre_step_input_" + std::to_string((long)getpid()) + ".stp";
    std::string original = asmtest::p21(kAssembly);
    {
        // The inner scope closes the stream, so the content is on disk before the write-back is
        // tried.
        std::ofstream out(path);
        out << original;
    }
    ASSERT_TRUE(read_text(original));
    set_pre_step_file_mode();
    // Slot 0 is the file the pair read. The same path is given as the target below, which makes
    // the write return 1 and leave the file's bytes as they were.
    set_pair_file_name(0, path.c_str());
    EXPECT_EQ(write_step_file(path.c_str(), 0), 1);
    std::ifstream in(path);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(original, kept.str());
    EXPECT_NE(std::string::npos, log().find("is not overwritten"));
    remove(path.c_str());
}

} // namespace
