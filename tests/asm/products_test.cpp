// Pass 0 naming of part files, existing output files, loose faces, and every corpus file through
// both passes.
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "asm_support.h"
#include "pl_links.h"

namespace {

using asmtest::AsmTest;

// Product n (#n1..) with the given id, its context identifier and a representation named rep.
std::string product(int n, const std::string &id, const std::string &context_id)
{
    // Instance ids are n followed by one digit: for n = 10, at(1) is "#101" and at(9) is "#109".
    // With n = 9 they would collide with the units #90 to #92, so the tests use two-digit numbers.
    std::string p = "#" + std::to_string(n);
    auto at = [&](int k) { return p + std::to_string(k); };
    // The id and the context identifier are pasted in as they are, so callers pass the STEP quotes
    // too, as in "'BRACKET'". The instances run from the product (1) over the definition (3) and
    // its shape (4) to the representation (8), which the last one (9) ties to the shape.
    return at(1) + "=PRODUCT(" + id + ",'n','',(#4));\n" + at(2) +
           "=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1',''," + at(1) + ",.MADE.);\n" +
           at(3) + "=PRODUCT_DEFINITION('d',''," + at(2) + ",#7);\n" + at(4) +
           "=PRODUCT_DEFINITION_SHAPE('',''," + at(3) + ");\n" + at(5) +
           "=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#90,#91,#92))"
           "REPRESENTATION_CONTEXT(" +
           context_id + ",'3D'));\n" + at(6) + "=CARTESIAN_POINT('',(0.,0.,0.));\n" + at(7) +
           "=GEOMETRIC_CURVE_SET('',(" + at(6) + "));\n" + at(8) + "=SHAPE_REPRESENTATION('rep',(" +
           at(7) + ")," + at(5) + ");\n" + at(9) + "=SHAPE_DEFINITION_REPRESENTATION(" + at(4) +
           "," + at(8) + ");\n";
}

// Holds the instances that product() refers to by fixed number: #4, #7 and the units. It goes into
// the data once, however many products follow.
const char *const kContexts =
    "#3=APPLICATION_CONTEXT('design');\n#4=MECHANICAL_CONTEXT('',#3,'mechanical');\n"
    "#7=DESIGN_CONTEXT('',#3,'design');\n"
    "#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
    "#91=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
    "#92=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n";

// The names come in list order, so a comparison with a vector also checks the order in which the
// part files were made.
std::vector<std::string> part_names()
{
    std::vector<std::string> out;
    for (ListItem *p = part_file_list->head; p; p = p->next)
        out.push_back(static_cast<PartFile *>(p)->name);
    return out;
}

// Goes through the sources of a name in turn. Leading blanks are dropped; the second BRACKET is a
// duplicate and takes the number of its representation, #208; an empty id falls back to the
// context identifier, where the dot of ".hidden" becomes an underscore; with both empty, the
// representation's number 408 is the whole name.
TEST_F(AsmTest, PartFilesAreNamedAfterProductIdsContextsOrRepresentations)
{
    ASSERT_TRUE(
        read_text(asmtest::p21(std::string(kContexts) + product(10, "'  BRACKET'", "'ctx'") +
                               product(20, "'BRACKET'", "'ctx'") + product(30, "''", "'.hidden'") +
                               product(40, "''", "''"))));
    run_passes();
    EXPECT_EQ((std::vector<std::string>{"BRACKET", "BRACKET208", "_hidden", "408"}), part_names());
    // The product's id itself lost its leading blanks.
    EXPECT_STREQ("BRACKET", inst(101)->string("id"));
    // Each part file has its node, filled into its own neutral part.
    for (ListItem *p = part_file_list->head; p; p = p->next) {
        auto *f = static_cast<PartFile *>(p);
        // Each product has one representation, called 'rep', holding one point. That gives one
        // node with the class suffix and one 2620 record in the part file's own part.
        ASSERT_EQ(f->nodes.count, 1) << f->name;
        EXPECT_STREQ("rep-c0", static_cast<PartNode *>(f->nodes.head)->name);
        EXPECT_EQ(records(f->part_index, 2620).size(), 1u) << f->name;
    }
}

// With the option off, neither the id BRACKET nor the context 'ctx' is used: the name is the
// number of the representation, #108.
TEST_F(AsmTest, ProductIdsAreNotUsedWhenTheOptionIsOff)
{
    ASSERT_TRUE(
        read_text(asmtest::p21(std::string(kContexts) + product(10, "'BRACKET'", "'ctx'"))));
    set_option("USE_STEP_PRODUCT_ENTITY_PARTNAME_ON_IMPORT", "Off");
    run_passes();
    EXPECT_EQ((std::vector<std::string>{"108"}), part_names());
}

TEST_F(AsmTest, ExistingOutputFilesAreNotOverwrittenWhenAskedSo)
{
    std::string folder = std::string(ZQ_BINARY_DIR) + "/asm_existing/";
    // Clears what an interrupted earlier run may have left, since an extra file there would change
    // the names chosen.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "top.prt") << "x";
    std::ofstream(folder + "bracket.prt") << "x"; // the part-file name, in lower case
    ASSERT_TRUE(
        read_text(asmtest::p21(std::string(kContexts) + product(10, "'BRACKET'", "'ctx'"))));
    set_option("OVERWRITE_EXISTING_PARTS", "Off");
    // Both candidate names are taken: top.prt as the requested output, and BRACKET through a file
    // that differs in case alone. The number of representation #108 is appended, and the output
    // path follows the new name.
    run_passes("asm_existing/top.prt");
    EXPECT_EQ((std::vector<std::string>{"BRACKET108"}), part_names());
    EXPECT_EQ(folder + "BRACKET108.prt", std::string(output_));
    char name[300] = "";
    // Part 2 is the first part the import makes. Its name in the part data must have moved along
    // with the output path, and it has no extension.
    ASSERT_EQ(wfi125(2, name), 0);
    EXPECT_EQ(folder + "BRACKET108", std::string(name));
    std::filesystem::remove_all(folder);
}

// Faces #65 to #67 belong to nothing. Face #68 is used by the closed shell #69 and so does not
// count as loose, which is why three shells are expected from four faces.
TEST_F(AsmTest, LooseFacesBecomeOneSurfaceModelOfSingleFaceShells)
{
    std::string faces = "#60=CARTESIAN_POINT('',(0.,0.,0.));\n#61=DIRECTION('',(0.,0.,1.));\n#62="
                        "DIRECTION('',(1.,0.,0.));\n"
                        "#63=AXIS2_PLACEMENT_3D('',#60,#61,#62);\n#64=PLANE('',#63);\n"
                        "#65=ADVANCED_FACE('f1',(),#64,.T.);\n#66=ADVANCED_FACE('f2',(),#64,.T.);\n"
                        "#67=ADVANCED_FACE('f3',(),#64,.T.);\n#68=ADVANCED_FACE('f4',(),#64,.T.);"
                        "\n#69=CLOSED_SHELL('',(#68));\n";
    for (const char *choice : {"Off", "On"}) {
        SCOPED_TRACE(choice);
        // Each choice needs its own pair: the import adds instances and nodes, and the log is
        // searched for a message that must appear once.
        fresh_pair();
        ASSERT_TRUE(
            read_text(asmtest::p21(std::string(kContexts) + product(10, "'P'", "'ctx'") + faces)));
        set_option("IMPORT_UNREFERENCED_GEOMETRY", choice);
        run_passes();
        std::string text = log();
        auto *f = static_cast<PartFile *>(part_file_list->head);
        if (std::string(choice) == "Off") {
            EXPECT_EQ(f->nodes.count, 1);
            EXPECT_FALSE(design_->has_any("shell_based_surface_model"));
            continue;
        }
        // One message covers all the loose faces; it is not repeated for each.
        EXPECT_EQ(asmtest::occurrences(text, "Unreferenced face entities in STEP file."), 1)
            << text;
        // The product's own node comes first and the loose faces are added at the tail of the same
        // part file, without a part of their own.
        ASSERT_EQ(f->nodes.count, 2);
        EXPECT_STREQ("unrefSTEPimpfaceents-c4", static_cast<PartNode *>(f->nodes.tail)->name);
        int models = 0;
        for (stepkit::Instance *m : design_->instances_of("shell_based_surface_model")) {
            ++models;
            stepkit::Aggregate shells = m->aggregate("sbsm_boundary");
            ASSERT_EQ(shells.size(), 3u);
            // Shell k must hold face #65 + k alone, so the faces keep their file order and none is
            // merged with another.
            for (size_t k = 0; k < 3; ++k) {
                stepkit::Aggregate one = shells.ref_at(k)->aggregate("cfs_faces");
                ASSERT_EQ(one.size(), 1u);
                EXPECT_EQ(inst(65 + (uint32_t)k), one.ref_at(0));
            }
        }
        EXPECT_EQ(models, 1);
    }
}

TEST_F(AsmTest, EveryCorpusFileRunsThroughBothPasses)
{
    DIR *dir = opendir(ZQ_CORPUS_DIR);
    if (!dir) GTEST_SKIP() << "no corpus at " << ZQ_CORPUS_DIR;
    std::vector<std::string> files;
    while (dirent *e = readdir(dir)) {
        std::string n = e->d_name;
        // More than four characters are required, so a file called just ".stp" is passed over; the
        // match is case-sensitive.
        if (n.size() > 4 && n.substr(n.size() - 4) == ".stp") files.push_back(n);
    }
    closedir(dir);
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        fresh_pair();
        // A file that cannot be read ends the whole test, not just its own turn. The trace names
        // the file.
        ASSERT_TRUE(read_corpus(file.c_str()));
        run_passes("asm_corpus/" + file);
        ASSERT_GE(part_file_list->count, 1);
        for (ListItem *p = part_file_list->head; p; p = p->next) {
            auto *f = static_cast<PartFile *>(p);
            EXPECT_TRUE(f->written);
            // Indices below 2 are not used for imported parts.
            EXPECT_GE(f->part_index, 2);
        }
        // Every body record (solids, shells of surface models, bounded surfaces of geometric sets)
        // is listed by a node of its part; a solid gives one.
        int solids = 0, bodies = 0;
        // Counted over the whole design, while bodies are summed over the part files, so the two
        // can be compared after the loop.
        for (stepkit::Instance *i : design_->instances_of("manifold_solid_brep")) {
            (void)i;
            ++solids;
        }
        for (ListItem *p = part_file_list->head; p; p = p->next) {
            auto *f = static_cast<PartFile *>(p);
            // Gathers the records of all three item lists of each node. The items hold untyped
            // pointers, so the set does as well, and a body record is looked up by its address.
            std::set<void *> listed;
            for (ListItem *n = f->nodes.head; n; n = n->next)
                for (const ItemList *list : {&static_cast<PartNode *>(n)->solid_items,
                                             &static_cast<PartNode *>(n)->surface_items,
                                             &static_cast<PartNode *>(n)->curve_items})
                    for (ListItem *q = list->head; q; q = q->next)
                        listed.insert(static_cast<InstanceItem *>(q)->word);
            for (WFI_ENTITY *b : records(f->part_index, 2530)) {
                ++bodies;
                EXPECT_TRUE(listed.count(b)) << f->name;
            }
        }
        // A lower bound, because surface models and bounded surfaces also give bodies.
        EXPECT_LE(solids, bodies);
    }
}

} // namespace
