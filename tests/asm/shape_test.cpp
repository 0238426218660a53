// Shape representations: classes, node names, the mapping of a node's items and the reference
// sets; geometry that no product refers to.
#include "asm_support.h"
#include "dispatch.h"
#include "pl_links.h"

namespace {

using asmtest::AsmTest;

// Checks the class of a representation first, then the node name built from it. The suffix is not
// always the class: class 7 gives -c0 and class 3 gives -c2, while 'surf and wire' and 'wire
// frame' get none and keep their blanks.
TEST_F(AsmTest, RepresentationsAreClassedAndTheirNodesNamedBySuffix)
{
    ASSERT_TRUE(read_text(asmtest::p21(
        std::string(asmtest::kMmContext) +
        "#1=GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION('surf and wire',(),#93);\n"
        "#2=GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION('surfonly',(),#93);\n"
        "#3=SHAPE_REPRESENTATION('solid thing',(),#93);\n"
        "#4=ADVANCED_BREP_SHAPE_REPRESENTATION('abcdefghij klmnopqrst uvwxyz 0123456',(),#93);\n"
        "#5=ADVANCED_BREP_SHAPE_REPRESENTATION('abcdefghij klmnopqrst uvwxyz 0123456',(),#93);\n"
        "#6=MANIFOLD_SURFACE_SHAPE_REPRESENTATION('m',(),#93);\n"
        "#7=EDGE_BASED_WIREFRAME_SHAPE_REPRESENTATION('wire frame',(),#93);\n"
        "#8=FACETED_BREP_SHAPE_REPRESENTATION('f',(),#93);\n"
        "#9=GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION('w',(),#93);\n"
        "#10=REPRESENTATION('r',(),#93);\n")));
    EXPECT_EQ(shape_rep_class(inst(1)), 2);
    EXPECT_EQ(shape_rep_class(inst(3)), 7);
    EXPECT_EQ(shape_rep_class(inst(4)), 6);
    EXPECT_EQ(shape_rep_class(inst(6)), 4);
    EXPECT_EQ(shape_rep_class(inst(7)), 8);
    EXPECT_EQ(shape_rep_class(inst(8)), 5);
    EXPECT_EQ(shape_rep_class(inst(9)), 3);
    EXPECT_EQ(shape_rep_class(inst(10)), 0);

    create_part_lists();
    // Opened before any node is named, because naming marks a representation as visited and that
    // mark is what stops a second node.
    design_->begin_traversal();
    // This part file is not put on the global list, so the test destroys it and its nodes itself.
    PartFile *f = PartFile::create("p.prt", 0, nullptr);
    struct {
        uint32_t id;
        // Picks the component function or the part function. Long names show the difference: the
        // part name keeps its blanks and is cut to 29 characters plus "-c6", 32 in all; the
        // component name gets underscores and is cut to 27 plus 3, 30 in all.
        bool component;
        const char *name;
    } cases[] = {
        {1, true, "surf and wire"},
        {2, true, "surfonly-c2"},
        {3, true, "solid_thing-c0"},
        {4, false, "abcdefghij klmnopqrst uvwxyz -c6"},
        {5, true, "abcdefghij_klmnopqrst_uvwxy-c6"},
        {6, false, "m-c4"},
        {7, false, "wire frame"},
        {9, false, "w-c2"},
        {10, false, "r-c0"},
    };
    for (auto &c : cases) {
        stepkit::Instance *r = inst(c.id);
        // The buffer is both input and output: it goes in with the representation's own name and
        // comes back with the node's name.
        char name[ASM_NODE_NAME_SIZE];
        snprintf(name, sizeof name, "%s", r->string("name"));
        int before = f->nodes.count;
        (c.component ? suffix_component_name_by_class : suffix_part_name_by_class)(r, name, f);
        EXPECT_STREQ(c.name, name) << c.id;
        // The new node is appended at the tail and records the representation it came from.
        ASSERT_EQ(before + 1, f->nodes.count);
        auto *node = static_cast<PartNode *>(f->nodes.tail);
        EXPECT_STREQ(c.name, node->name);
        EXPECT_EQ(r, static_cast<InstanceItem *>(node->representations.head)->word);
        EXPECT_TRUE(r->visited());
    }
    // A representation met again gives no second node and leaves the name alone.
    char again[ASM_NODE_NAME_SIZE] = "surfonly";
    suffix_component_name_by_class(inst(2), again, f);
    EXPECT_STREQ("surfonly", again);
    // Still the nine nodes of the nine cases above.
    EXPECT_EQ(f->nodes.count, 9);
    design_->end_traversal();
    for (ListItem *n = f->nodes.head; n;) {
        // The next pointer is read before the node is destroyed, as the node holds its own link.
        PartNode *node = static_cast<PartNode *>(n);
        n = n->next;
        PartNode::destroy(node);
    }
    PartFile::destroy(f);
}

// The empty set #1 has to be reported once with its instance number, and the mapping must go on to
// #3 in the same representation.
TEST_F(AsmTest, BrokenGeometricSetsAreReportedAndTheRestIsMapped)
{
    ASSERT_TRUE(read_text(asmtest::p21(std::string(asmtest::kMmContext) +
                                       "#1=GEOMETRIC_CURVE_SET('empty',());\n"
                                       "#2=CARTESIAN_POINT('p',(1.,2.,3.));\n"
                                       "#3=GEOMETRIC_CURVE_SET('one',(#2));\n"
                                       "#4=SHAPE_REPRESENTATION('s',(#1,#3),#93);\n")));
    create_part_lists();
    design_->begin_traversal();
    // Index 2 has to agree with the instance map and the current part selected below, as the
    // records are looked up in that part.
    PartFile *f = PartFile::create("p.prt", 2, inst(4));
    part_file_list->append(f);
    char name[ASM_NODE_NAME_SIZE] = "s";
    // Creates the node that is taken from the head of the list further down.
    suffix_part_name_by_class(inst(4), name, f);
    // The state that mapping relies on is built by hand here, without the passes: a map is
    // allocated, the one for part 2 selected, the part made current and the geometry pass set.
    alloc_part_instance_maps(1);
    select_part_instance_map(2);
    set_current_part(2, nullptr);
    set_pass_geometry();
    auto *node = static_cast<PartNode *>(f->nodes.head);
    map_representation_node(f, node, node->name);
    std::string text = log();
    EXPECT_EQ(asmtest::occurrences(text, "Problem in STEP instance #1:"), 1) << text;
    EXPECT_EQ(asmtest::occurrences(text, "Invalid geometric(_curve)_set definition."), 1);
    EXPECT_EQ(asmtest::occurrences(text, "Problem must be fixed by sending system."), 1);
    // The point of #3 is the one item; the empty set leaves nothing behind.
    EXPECT_EQ(node->curve_items.count, 1);

    make_reference_set_records(f);
    std::vector<WFI_ENTITY *> sets = records(2, 640);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(name_of(sets[0]), "s-c0");
    // The set's matrix starts out as the identity. Of its nine values, two on the diagonal (0 and
    // 8) and one off it (1) are checked.
    WFI_MATRIX *m = nullptr;
    ASSERT_EQ(wfi_element<16>(sets[0], 1, &m), 0);
    EXPECT_EQ(m->m[0], 1.0);
    EXPECT_EQ(m->m[1], 0.0);
    EXPECT_EQ(m->m[8], 1.0);
    design_->end_traversal();
}

// Five nodes give one set: NONE is refused in any letter case even with content, and "empty" is
// refused because it has none.
TEST_F(AsmTest, NodesWithoutContentOrNamedNoneGetNoReferenceSet)
{
    create_part_lists();
    PartFile *f = PartFile::create("p.prt", 2, nullptr);
    part_file_list->append(f);
    WFI_ENTITY *e = nullptr;
    // One record serves as content for four nodes, since all that matters here is whether a node
    // has an item.
    ASSERT_EQ(wfi200(630, &e), 0);
    for (const char *name : {"NONE", "none", "None", "empty", "kept"}) {
        PartNode *n = PartNode::create(name);
        // Left without an item on purpose; its name is otherwise acceptable, so the missing
        // content alone decides.
        if (std::string(name) != "empty") n->add_node_to_list1(e);
        f->add_node(n);
    }
    make_reference_set_records(f);
    std::vector<WFI_ENTITY *> sets = records(2, 640);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(name_of(sets[0]), "kept");
    EXPECT_EQ(count_of(sets[0], 111), 1);
}

TEST_F(AsmTest, LooseCurveSetsComeInOnlyWhenAskedFor)
{
    // One product whose shape holds a point set; a second set belongs to no representation.
    std::string data = std::string(asmtest::kMmContext) + asmtest::kProduct +
                       "#20=CARTESIAN_POINT('a',(1.,0.,0.));\n"
                       "#21=GEOMETRIC_CURVE_SET('in',(#20));\n"
                       "#22=SHAPE_REPRESENTATION('shape',(#21),#93);\n"
                       "#23=SHAPE_DEFINITION_REPRESENTATION(#10,#22);\n"
                       "#30=CARTESIAN_POINT('b',(0.,1.,0.));\n"
                       "#31=CARTESIAN_POINT('c',(0.,0.,1.));\n"
                       "#32=GEOMETRIC_CURVE_SET('loose',(#30,#31));\n";
    for (const char *choice : {"Off", "On"}) {
        SCOPED_TRACE(choice);
        // A new pair for each choice, so that the nodes, records and messages of the first run are
        // not counted in the second.
        fresh_pair();
        ASSERT_TRUE(read_text(asmtest::p21(data)));
        set_option("IMPORT_UNREFERENCED_GEOMETRY", choice);
        run_passes();
        // Holds for both choices: loose geometry joins the existing part file and does not open
        // another.
        ASSERT_EQ(part_file_list->count, 1);
        PartFile *f = static_cast<PartFile *>(part_file_list->head);
        std::string text = log();
        if (std::string(choice) == "Off") {
            EXPECT_EQ(f->nodes.count, 1);
            EXPECT_EQ(records(2, 2620).size(), 1u);
            EXPECT_EQ(asmtest::occurrences(text, "Unreferenced geometric_curve_set"), 0);
        } else {
            ASSERT_EQ(f->nodes.count, 2);
            auto *loose = static_cast<PartNode *>(f->nodes.tail);
            EXPECT_STREQ("unrefSTEPimpgeomcrvsetents-c2", loose->name);
            // Both points of the loose set become items of one node. With the point of the
            // product's own set that makes 1 + 2 = 3 point records.
            EXPECT_EQ(loose->curve_items.count, 2);
            EXPECT_EQ(records(2, 2620).size(), 3u);
            EXPECT_EQ(asmtest::occurrences(
                          text, "Unreferenced geometric_curve_set entities in STEP file."),
                      1);
            // One reference set for the product's node and one for the loose node.
            EXPECT_EQ(records(2, 640).size(), 2u);
        }
    }
}

} // namespace
