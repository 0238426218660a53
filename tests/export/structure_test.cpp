// The product structure of an export, from hand-built neutral parts: part files made for the
// neutral parts, the header, each node's representations tied to the part's shape
// representation and product, assemblies with their usages, validation properties written once
// per part, and the clean-up at the end (unused placement, empty presentations, the context of
// a part described elsewhere without the units other parts share).
#include <string.h>

#include <map>

#include "body_support.h"
#include "structure_support.h"
#include "opt_flags.h"
#include "ps_export.h"
#include "run_loop.h"
#include "run_pair.h"
#include "wfi_types.h"

using namespace exporttest;
using bodytest::BodyBuilder;
using bodytest::cube;
using stepkit::Aggregate;
using stepkit::Instance;

namespace {

using StructureExport = exporttest::StructureTest;

TEST_F(StructureExport, ABlockPartIsOneProductWithItsBrepRepresentation)
{
    // run() writes the header before the walk, so both options have to be set by now; the author
    // and description are read back from it below.
    set_option("Author", "A. Writer");
    set_option("Description", "a block");
    WFI_ENTITY *solid = block(WFI_PART_EXPORT);
    run();
    // Two representations are called top-none; the type given to named() separates the plain one,
    // which holds just a placement, from the one with the solid.
    Instance *u = named("shape_representation", "top-none");
    ASSERT_NE(nullptr, u);
    Aggregate items = u->aggregate("items");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ("axis2_placement_3d", items.ref_at(0)->type_name());
    Instance *brep = named("advanced_brep_shape_representation", "top-none");
    ASSERT_NE(nullptr, brep);
    EXPECT_EQ(cached(solid), brep->aggregate("items").ref_at(0));
    Instance *srr = named("shape_representation_relationship", "none");
    ASSERT_NE(nullptr, srr);
    // The two names in the text are equal because both representations are named after the same
    // part and node, as part name, dash, node name.
    EXPECT_STREQ("relationship between top-none and top-none", srr->string("description"));
    EXPECT_EQ(u, srr->ref("rep_1"));
    EXPECT_EQ(brep, srr->ref("rep_2"));
    // The product's shape is this representation.
    std::vector<Instance *> sdrs = all("shape_definition_representation");
    ASSERT_EQ(sdrs.size(), 1u);
    EXPECT_EQ(u, sdrs[0]->ref("used_representation"));
    EXPECT_EQ(all("product").size(), 1u);
    Instance *context = u->ref("context_of_items");
    ASSERT_NE(nullptr, context);
    // The exported part is named top, yet its context carries the design name export_out; a
    // child's context carries the part name, as the assembly test shows with pin.
    EXPECT_STREQ("export_out", context->string("context_identifier"));
    EXPECT_STREQ("TOP_LEVEL_ASSEMBLY_PART", context->string("context_type"));
    EXPECT_FALSE(out_->has_any("mechanical_design_geometric_presentation_representation"));
    Instance *header = out_->header("file_name");
    EXPECT_STREQ("A. Writer", header->aggregate("author").string_at(0));
    EXPECT_STREQ(PS_ORIGINATING_SYSTEM, header->string("originating_system"));
    EXPECT_STREQ("a block",
                 out_->header("file_description")->aggregate("description").string_at(0));
    EXPECT_STREQ("step", out_->format());
    expect_valid();
}

TEST_F(StructureExport, SheetsAndLooseSurfacesGoToTheirOwnRepresentations)
{
    BodyBuilder b;
    bodytest::Polyhedron square;
    square.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    square.faces = {{{0, 1, 2, 3}}};
    int shell = b.add_shell(square);
    WFI_ENTITY *sheet = b.finish(BREP_KIND_SHEET, {shell});
    WFI_ENTITY *surface = b_surface();
    run();
    Instance *msr = named("manifold_surface_shape_representation", "top-none");
    ASSERT_NE(nullptr, msr);
    EXPECT_EQ(cached(sheet), msr->aggregate("items").ref_at(0));
    Instance *gbs = named("geometrically_bounded_surface_shape_representation", "top-none");
    ASSERT_NE(nullptr, gbs);
    Aggregate items = gbs->aggregate("items");
    ASSERT_EQ(items.size(), 1u);
    // A sheet is an item of its representation directly, while the loose surface is first put into
    // a geometric_set.
    Instance *set = items.ref_at(0);
    EXPECT_STREQ("geometric_set", set->type_name());
    EXPECT_EQ(cached(surface), set->aggregate("elements").ref_at(0));
    EXPECT_EQ(all("shape_representation_relationship").size(), 2u);
    expect_valid();
}

TEST_F(StructureExport, AnAssemblyPlacesEachUseOnceHoweverManyNodesThePartHas)
{
    set_option("EXPORT_VALPROPS", "On");
    int pin = child("pin");
    WFI_ENTITY *pin_solid = block(pin);
    // The top part has a block of its own under "none" and one under a second node.
    block(WFI_PART_EXPORT, 2);
    WFI_ENTITY *other = block(WFI_PART_EXPORT, 3);
    component(WFI_PART_EXPORT, pin, "none", {pin_solid}, 10);
    component(WFI_PART_EXPORT, pin, "none", {pin_solid}, 20);
    // The steps of run() are spelled out here, without the header, because the second node has to
    // be added between walk and structure.
    ASSERT_EQ(prepare_export_parts(), 0);
    reset_presentation_caches();
    ASSERT_EQ(run_export(nullptr), 0);
    PartFile *top = find_part_file(WFI_PART_EXPORT);
    ASSERT_NE(nullptr, top);
    // cached(other) is null until the walk has exported the block, so the RS node can be filled
    // only now.
    PartNode *second = make_part_node(WFI_PART_EXPORT, "RS");
    second->add_instance_to_list1(cached(other));
    top->add_node(second);
    ASSERT_EQ(export_product_structure(), 0);
    std::vector<Instance *> usages = all("next_assembly_usage_occurrence");
    // There are two components and two nodes in the top part: usages repeated for each node would
    // give 4 instead of 2.
    ASSERT_EQ(usages.size(), 2u);
    std::vector<Instance *> cdsrs = all("context_dependent_shape_representation");
    EXPECT_EQ(cdsrs.size(), 2u);
    // The two transforms differ by the two instance placements.
    std::vector<double> xs;
    for (Instance *t : all("item_defined_transformation")) {
        Instance *p = t->ref("transform_item_2");
        ASSERT_NE(nullptr, p);
        xs.push_back(p->ref("location")->aggregate("coordinates").real_at(0));
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ((std::vector<double>{10, 20}), xs);
    // Each part's own volume once, and each solid's volume once.
    std::map<std::string, int> volumes;
    for (Instance *pd : all("property_definition")) {
        const char *d = pd->string("description");
        // The description may be null, and 10 is the length of the prefix including its closing
        // space.
        if (d && strncmp(d, "volume of ", 10) == 0) ++volumes[d];
    }
    // The pin is placed twice but its volumes are written once. The top's 2 comes from its two
    // blocks, of edge 2 and 3, whose descriptions are the same text.
    EXPECT_EQ((std::map<std::string, int>{{"volume of pin", 1},
                                          {"volume of solid in pin", 1},
                                          {"volume of solid in top", 2},
                                          {"volume of top", 1}}),
              volumes);
    EXPECT_NE(nullptr, named("shape_representation", "top-RS"));
    Instance *child_u = named("shape_representation", "pin-none");
    ASSERT_NE(nullptr, child_u);
    Instance *child_context = child_u->ref("context_of_items");
    EXPECT_STREQ("pin", child_context->string("context_identifier"));
    EXPECT_STREQ("COMPONENT_PART", child_context->string("context_type"));
    expect_valid();
}

// The part reader gives instances without members of their own: an instance then shows the
// members of its child's reference set of that name, or for "none" every solid of the child.
TEST_F(StructureExport, AnInstanceWithoutMembersShowsItsReferenceSetOrTheWholeChild)
{
    int pin = child("pin"), bolt = child("bolt");
    WFI_ENTITY *shown = block(pin), *hidden = block(pin, 2);
    reference_set(pin, "RS", {shown});
    WFI_ENTITY *whole = block(bolt, 3);
    component(WFI_PART_EXPORT, pin, "RS", {}, 10);
    component(WFI_PART_EXPORT, bolt, "none", {}, 20);
    run();
    EXPECT_NE(cached(shown), nullptr);
    EXPECT_EQ(cached(hidden), nullptr) << "a solid outside the reference set shown";
    EXPECT_NE(cached(whole), nullptr);
    // The blocks shown and whole make 2; exporting hidden as well would make 3.
    EXPECT_EQ(all("manifold_solid_brep").size(), 2u);
    EXPECT_EQ(all("next_assembly_usage_occurrence").size(), 2u);
    for (const char *rep : {"pin-RS", "bolt-none"}) {
        Instance *brep = named("advanced_brep_shape_representation", rep);
        ASSERT_NE(brep, nullptr) << rep;
        EXPECT_EQ(brep->aggregate("items").size(), 1u) << rep;
    }
    expect_valid();
}

TEST_F(StructureExport, AWrittenPartKeepsTheUnitsTheOtherPartsShare)
{
    int pin = child("pin");
    block(WFI_PART_EXPORT);
    component(WFI_PART_EXPORT, pin, "none", {block(pin)}, 5);
    ASSERT_EQ(prepare_export_parts(), 0);
    PartFile *pin_file = find_part_file(pin);
    ASSERT_NE(nullptr, pin_file);
    // Kept for comparison only: the structure step deletes this context, so the pointer must not
    // be followed afterwards.
    Instance *pin_context = pin_file->context;
    ASSERT_NE(nullptr, pin_context);
    // The mark goes on between the preparation, which makes the part file and its context, and the
    // walk, which has to find it set.
    pin_file->mark_written();
    ASSERT_EQ(run_export(nullptr), 0);
    ASSERT_EQ(export_product_structure(), 0);
    // The pin's context is gone, the top's still has its units, and nothing refers to a
    // deleted instance.
    for (Instance *c : out_->instances_of("geometric_representation_context"))
        EXPECT_NE(pin_context, c);
    Instance *u = named("shape_representation", "top-none");
    ASSERT_NE(nullptr, u);
    // The units are shared between contexts; deleting them along with the pin's context would
    // leave this list short of 3.
    EXPECT_EQ(u->ref("context_of_items")->aggregate("units").size(), 3u);
    expect_valid();
}

TEST_F(StructureExport, ValidationPropertiesNeedTheirEditionAndAPartToComplete)
{
    set_option("EXPORT_VALPROPS", "On");
    // The option turns the properties on in the assembly test; with this edition set they stay
    // out, although the block has validation values. TearDown clears the setting.
    set_ap214_cd();
    block(WFI_PART_EXPORT);
    run();
    EXPECT_EQ(named("property_definition", "geometric_validation_property"), nullptr);
    expect_valid();
}

TEST_F(StructureExport, SolidPropertiesThatNoPartCompletesAreNotWritten)
{
    set_option("EXPORT_VALPROPS", "On");
    // Built by hand because block() stores a real volume and area, and this test needs zeros.
    BodyBuilder b;
    int shell = b.add_shell(cube(1));
    b.finish(BREP_KIND_SOLID, {shell});
    // A body without volume and area: the part gets no properties, so the solid's stay
    // incomplete.
    *geotest::add_elements<161>(b.body(), 1) = WFI_SOLID_VALIDATION{0, 0, 0, 0, 0};
    run();
    EXPECT_EQ(named("property_definition", "geometric_validation_property"), nullptr);
    EXPECT_TRUE(all("property_definition_representation").empty());
    // No measure items may stay behind without the properties they belong to, while the solid
    // itself remains.
    EXPECT_FALSE(out_->has_any("measure_representation_item"));
    EXPECT_TRUE(out_->has_any("manifold_solid_brep"));
    expect_valid();
}

TEST_F(StructureExport, APartWithoutUnitsKeepsItsProductWithoutAShape)
{
    WFI_ENTITY *u = nullptr;
    // SetUp gave the part a units record; it is looked up and removed before run() prepares the
    // part files from the neutral parts.
    ASSERT_EQ(wfi135(WFI_PART_EXPORT, WFI_TYPE_PART_UNITS, &u), 0);
    wfi201(u);
    block(WFI_PART_EXPORT);
    run();
    EXPECT_FALSE(out_->has_any("shape_representation"));
    EXPECT_FALSE(out_->has_any("shape_definition_representation"));
    // The product does not depend on the units; what is lost is the shape and its link to the
    // product.
    EXPECT_EQ(all("product").size(), 1u);
    EXPECT_NE(std::string::npos, log().find("No shape representations were recorded"));
    expect_valid();
}

TEST_F(StructureExport, NoPartFileLeavesNoPlacement)
{
    ASSERT_EQ(prepare_export_parts(), 0);
    // The id is noted instead of the pointer, because the placement is expected to be deleted and
    // find() can then look for it without touching the old instance.
    uint32_t placement = get_default_placement()->id();
    // Freeing and creating again gives lists that exist but are empty, so the structure step has
    // no part file to tie the placement to.
    free_part_lists();
    create_part_lists();
    ASSERT_EQ(export_product_structure(), 0);
    EXPECT_EQ(out_->find(placement), nullptr);
    EXPECT_FALSE(out_->has_any("shape_representation"));
}

TEST_F(StructureExport, ASecondNodeWithoutItemsGetsNoRepresentation)
{
    block(WFI_PART_EXPORT);
    ASSERT_EQ(prepare_export_parts(), 0);
    reset_presentation_caches();
    ASSERT_EQ(run_export(nullptr), 0);
    PartFile *top = find_part_file(WFI_PART_EXPORT);
    ASSERT_NE(nullptr, top);
    // Added after the walk and left without instances, unlike RS in the assembly test, which holds
    // a solid and gets a representation.
    top->add_node(make_part_node(WFI_PART_EXPORT, "EMPTY"));
    ASSERT_EQ(export_product_structure(), 0);
    EXPECT_EQ(named("shape_representation", "top-EMPTY"), nullptr);
    EXPECT_NE(nullptr, named("shape_representation", "top-none"));
}

TEST_F(StructureExport, ColoursAndLayersOfBodiesAreStyledAndValid)
{
    set_option("AP203_COLLAY_EXT", "On");
    set_colour_layer_extension();
    // The part's colour table: colour 2 is red.
    WFI_ENTITY *table = record(WFI_TYPE_COLOUR_TABLE);
    // Colour numbers count from 1 while the array counts from 0, so colour 2 is rgb[1] and its
    // name is names[1].
    WFI_RGB *rgb = geotest::add_elements<32>(table, 2);
    rgb[0] = WFI_RGB{0, 0, 0};
    rgb[1] = WFI_RGB{1, 0, 0};
    WFI_TEXT_REF *names = geotest::add_elements<30>(table, 2);
    wfi901("black", &names[0].text);
    wfi901("red", &names[1].text);
    WFI_ENTITY *red = block(WFI_PART_EXPORT);
    // The display word starts with layer 7, then colour 2; the checks below find the block under
    // layer 7 and in the one styled item.
    red->display = wfi_pack_display(WFI_DISPLAY_WORD{7, 2, 0, 0, 0});
    // A body whose colour is not given keeps its layer only.
    WFI_ENTITY *plain = block(WFI_PART_EXPORT, 2);
    plain->display = wfi_pack_display(WFI_DISPLAY_WORD{9, 0, 0, 0, 0});
    run();
    std::vector<Instance *> styled = all("styled_item");
    ASSERT_EQ(styled.size(), 1u);
    EXPECT_EQ(cached(red), styled[0]->ref("item"));
    std::map<std::string, Instance *> layers;
    // Keyed by layer name with the first assigned item as value, which is enough since each layer
    // here holds one body.
    for (Instance *a : all("presentation_layer_assignment"))
        layers[a->string("name")] = a->aggregate("assigned_items").ref_at(0);
    // For a missing layer operator[] inserts a null pointer, so the comparison fails instead of
    // crashing.
    EXPECT_EQ(cached(red), layers["7"]);
    EXPECT_EQ(cached(plain), layers["9"]);
    Instance *presentation = nullptr;
    for (Instance *r :
         out_->instances_of("mechanical_design_geometric_presentation_representation"))
        presentation = r;
    ASSERT_NE(nullptr, presentation);
    EXPECT_EQ(styled[0], presentation->aggregate("items").ref_at(0));
    expect_valid();
}

} // namespace
