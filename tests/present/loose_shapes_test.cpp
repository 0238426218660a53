// Shape representations that no product refers to get placeholder products: one of its own for
// a mapped representation, one shared by the others, which are gathered into a representation
// "created" of a product named after the design.
#include "asm_support.h"
#include "pd_loose_shapes.h"

namespace {

using asmtest::AsmTest;
using LooseShapes = AsmTest;

// Runs small STEP texts with shape representations but no products through the pass that gives
// such shapes placeholder products. read_text fills the fixture's design,
// attach_loose_shape_representations adds its instances to that same design, and links turns the
// result into a map from product name to representation names. The last test runs the whole series
// of passes and looks at the list of part files.
const char *const kShapes = "#1=CARTESIAN_POINT('',(0.,0.,0.));\n"
                            "#2=AXIS2_PLACEMENT_3D('',#1,$,$);\n"
                            "#3=CARTESIAN_POINT('a',(1.,2.,3.));\n"
                            "#10=SHAPE_REPRESENTATION('mapped one',(#2),#93);\n"
                            "#11=REPRESENTATION_MAP(#2,#10);\n"
                            "#12=SHAPE_REPRESENTATION('plain one',(#3),#93);\n";

// The product of a placeholder shape: shape -> definition -> formation -> product.
stepkit::Instance *product_of(stepkit::Instance *shape)
{
    // Each step is taken only if the one before it gave an instance, so a broken chain ends in
    // null.
    stepkit::Instance *d = shape ? shape->ref("definition") : nullptr;
    stepkit::Instance *f = d ? d->ref("formation") : nullptr;
    return f ? f->ref("of_product") : nullptr;
}

// Product name -> names of the representations its shape is joined to.
std::map<std::string, std::vector<std::string>> links(stepkit::Design *d)
{
    // The map sorts by product name, so the comparisons do not depend on the order in which the
    // products were created.
    std::map<std::string, std::vector<std::string>> out;
    for (stepkit::Instance *sdr : d->instances_of("shape_definition_representation")) {
        stepkit::Instance *p = product_of(sdr->ref("definition"));
        stepkit::Instance *r = sdr->ref("used_representation");
        // A link that lacks its product or its representation is left out, so it shows up only as
        // a missing entry.
        if (p && r) out[p->string("name")].push_back(r->string("name"));
    }
    return out;
}

TEST_F(LooseShapes, MappedAndPlainRepresentationsGetPlaceholders)
{
    // kMmContext comes first because the shapes refer to its context #93. Of the two shapes, #10
    // is the source of the map #11, while no map uses #12.
    ASSERT_TRUE(read_text(asmtest::p21(std::string(asmtest::kMmContext) + kShapes)));
    // The placeholder names derive from this one: "loose" for the product that holds "created",
    // and "loose_shapes" for the product shared by the unmapped shapes.
    design_->set_name("loose");
    // The first nine numbers are the rows of an identity matrix and the last three are zero.
    double origin[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    stepkit::Cursor shapes = design_->instances_of("shape_representation");
    attach_loose_shape_representations(&shapes, origin, design_);
    EXPECT_EQ((std::map<std::string, std::vector<std::string>>{{"mapped one", {"mapped one"}},
                                                               {"loose_shapes", {"plain one"}},
                                                               {"loose", {"created"}}}),
              links(design_));
    std::vector<stepkit::Instance *> created;
    for (stepkit::Instance *r : design_->instances_of("advanced_brep_shape_representation"))
        created.push_back(r);
    ASSERT_EQ(created.size(), 1u);
    stepkit::Aggregate items = created[0]->aggregate("items");
    ASSERT_EQ(items.size(), 1u);
    stepkit::Instance *item = items.ref_at(0);
    ASSERT_TRUE(item->isa("mapped_item"));
    // The gathered representation holds #12 through a mapped item, so the shape is referred to and
    // not copied.
    EXPECT_EQ(inst(12), item->ref("mapping_source")->ref("mapped_representation"));
    // The new representation takes over the context of the shape it gathers.
    EXPECT_EQ(inst(93), created[0]->ref("context_of_items"));
    for (stepkit::Instance *product : design_->instances_of("product")) {
        // A placeholder has its name as its id as well, and a single blank as its description.
        EXPECT_STREQ(" ", product->string("description"));
        EXPECT_STREQ(product->string("id"), product->string("name"));
    }
}

TEST_F(LooseShapes, OnlyMappedRepresentationsGetOneProductEach)
{
    ASSERT_TRUE(read_text(asmtest::p21(std::string(asmtest::kMmContext) +
                                       "#1=CARTESIAN_POINT('',(0.,0.,0.));\n"
                                       "#2=AXIS2_PLACEMENT_3D('',#1,$,$);\n"
                                       "#10=SHAPE_REPRESENTATION('first',(#2),#93);\n"
                                       "#11=REPRESENTATION_MAP(#2,#10);\n"
                                       "#12=SHAPE_REPRESENTATION('second',(#2),#93);\n"
                                       "#13=REPRESENTATION_MAP(#2,#12);\n")));
    double origin[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    stepkit::Cursor shapes = design_->instances_of("shape_representation");
    attach_loose_shape_representations(&shapes, origin, design_);
    // Both shapes are used by a map, #11 and #13, so each gets a product under its own name and no
    // shared product appears.
    EXPECT_EQ((std::map<std::string, std::vector<std::string>>{{"first", {"first"}},
                                                               {"second", {"second"}}}),
              links(design_));
    // With no unmapped shape there is nothing to gather, so neither "created" nor a mapped item is
    // made.
    EXPECT_FALSE(design_->has_any("advanced_brep_shape_representation"));
    EXPECT_FALSE(design_->has_any("mapped_item"));
}

TEST_F(LooseShapes, AFileWithoutProductsGivesPartFilesForItsShapes)
{
    ASSERT_TRUE(read_text(asmtest::p21(std::string(asmtest::kMmContext) + kShapes)));
    // The design is not named here, so the expected names are built from whatever name it has
    // after the passes.
    run_passes("loose_out/top.prt");
    std::vector<std::string> names;
    // The list pointer may be null, which then counts as no part files. The nodes are PartFile
    // objects linked through their ListItem base, hence the cast.
    for (ListItem *p = part_file_list ? part_file_list->head : nullptr; p; p = p->next)
        names.push_back(static_cast<PartFile *>(p)->name);
    // The product named after the design holds the gathered representation "created".
    std::string design = design_->name();
    EXPECT_EQ((std::vector<std::string>{design, "mapped one", design + "_shapes"}), names);
}

} // namespace
