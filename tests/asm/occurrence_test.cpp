// Component occurrences: a child product placed in a parent product by a context-dependent
// shape representation becomes an occurrence and, in pass 1, a component-instance record whose
// transform puts the child's geometry where the file says.
#include <math.h>

#include "asm_support.h"
#include "pl_links.h"
#include "wfi_records.h"

namespace {

using asmtest::AsmTest;

// Two products, ASM and BLOCK; BLOCK's representation holds its placement #39 and one point
// (2, 0, 5) in a curve set; ASM's holds #33 and #37. The usage places BLOCK by the relationship
// #53 (rep_1 BLOCK's, rep_2 ASM's) with transform items item_1 and item_2.
std::string assembly(const std::string &item_1 = "#39", const std::string &item_2 = "#37",
                     const std::string &description = "'block in asm'",
                     const std::string &extra = "", bool reversed = false)
{
    // Only rep_1 and rep_2 change places here. The transform items stay as passed, so a caller
    // that wants a consistent exchange must swap item_1 and item_2 as well.
    std::string rel = reversed ? "REPRESENTATION_RELATIONSHIP('','',#40,#43)"
                               : "REPRESENTATION_RELATIONSHIP('','',#43,#40)";
    // Directions #35 and #36 have lengths 2 and 3 on purpose: a transform built without
    // normalising them would scale the child. Text passed as extra goes after #54, so its ids must
    // differ from those used here.
    return asmtest::p21(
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
        "#23=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-3),#20,'distance_accuracy_value','');"
        "\n"
        "#24=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#23))"
        "GLOBAL_UNIT_ASSIGNED_CONTEXT((#20,#21,#22))REPRESENTATION_CONTEXT('ctx','3D'));\n"
        "#30=CARTESIAN_POINT('',(0.,0.,0.));\n"
        "#31=DIRECTION('',(0.,0.,1.));\n"
        "#32=DIRECTION('',(1.,0.,0.));\n"
        "#33=AXIS2_PLACEMENT_3D('',#30,#31,#32);\n"
        "#34=CARTESIAN_POINT('',(10.,0.,0.));\n"
        "#35=DIRECTION('',(0.,0.,2.));\n"
        "#36=DIRECTION('',(0.,3.,0.));\n"
        "#37=AXIS2_PLACEMENT_3D('',#34,#35,#36);\n"
        "#38=CARTESIAN_POINT('',(1.,2.,3.));\n"
        "#39=AXIS2_PLACEMENT_3D('',#38,#31,#32);\n"
        "#40=SHAPE_REPRESENTATION('asm',(#33,#37),#24);\n"
        "#41=CARTESIAN_POINT('tip',(2.,0.,5.));\n"
        "#42=GEOMETRIC_CURVE_SET('pts',(#41));\n"
        "#43=SHAPE_REPRESENTATION('block',(#39,#42),#24);\n"
        "#44=SHAPE_DEFINITION_REPRESENTATION(#10,#40);\n"
        "#45=SHAPE_DEFINITION_REPRESENTATION(#11,#43);\n"
        "#50=NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','inst'," +
        description +
        ",#8,#9,$);\n"
        "#51=PRODUCT_DEFINITION_SHAPE('','',#50);\n"
        "#52=ITEM_DEFINED_TRANSFORMATION('',''," +
        item_1 + "," + item_2 +
        ");\n"
        "#53=(" +
        rel +
        "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#52)SHAPE_REPRESENTATION_RELATIONSHIP());"
        "\n"
        "#54=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#53,#51);\n" +
        extra);
}

// Values copied out of one component-instance record. A null record means that none was found, and
// the other fields then keep their zeros.
struct Placed {
    WFI_ENTITY *record = nullptr;
    WFI_XYZ origin{};
    WFI_MATRIX rotation{};
    int child = 0;
};

// Expects exactly one instance record in the part. The checks are EXPECT and not ASSERT, because a
// fatal assertion needs a function returning void; so a test should check the record pointer
// before relying on the other values.
Placed placed_record(int part)
{
    Placed p;
    std::vector<WFI_ENTITY *> all = AsmTest::records(part, 630);
    EXPECT_EQ(all.size(), 1u);
    if (all.empty()) return p;
    p.record = all[0];
    WFI_XYZ *o = nullptr;
    WFI_MATRIX *m = nullptr;
    int16_t *c = nullptr;
    EXPECT_EQ(wfi_element<1>(p.record, 1, &o), 0);
    EXPECT_EQ(wfi_element<16>(p.record, 1, &m), 0);
    EXPECT_EQ(wfi_element<41>(p.record, 1, &c), 0);
    if (o) p.origin = *o;
    if (m) p.rotation = *m;
    if (c) p.child = *c;
    return p;
}

// q = p R + origin.
void place(const Placed &pl, const double *p, double *q)
{
    // Points are row vectors, so row i of the matrix is the image of the child's axis i. With rows
    // (0,1,0), (-1,0,0), (0,0,1) the point (2,0,5) turns into (0,2,5), and adding the origin
    // (12,-1,-3) gives (12,1,2). Reading the matrix by columns would turn the other way.
    for (int j = 0; j < 3; ++j)
        q[j] = p[0] * pl.rotation.m[j] + p[1] * pl.rotation.m[3 + j] + p[2] * pl.rotation.m[6 + j];
    q[0] += pl.origin.x, q[1] += pl.origin.y, q[2] += pl.origin.z;
}

// Follows one point through the whole chain: product structure, instance record, transform and
// reference sets. The instance is looked up in part 2, the top assembly's part, while the point
// itself stays in the child's part in the child's own coordinates.
TEST_F(AsmTest, ChildPointIsPlacedWhereTheTransformPutsIt)
{
    ASSERT_TRUE(read_text(assembly()));
    run_passes();
    ASSERT_EQ(part_file_list->count, 2);
    PartFile *top = static_cast<PartFile *>(part_file_list->head);
    EXPECT_STREQ("ASM", top->name);
    EXPECT_EQ(top->part_index, 2);
    PartFile *block = part_file_named("BLOCK");
    ASSERT_NE(nullptr, block);
    EXPECT_NE(2, block->part_index);
    ASSERT_EQ(occurrence_list->count, 1);

    Placed pl = placed_record(2);
    ASSERT_NE(nullptr, pl.record);
    EXPECT_EQ(block->part_index, pl.child);
    // The name comes from the usage description 'block in asm', with its blanks turned into
    // underscores.
    EXPECT_EQ(name_of(pl.record), "block_in_asm");
    EXPECT_EQ(count_of(pl.record, 30), 1); // the child has one node
    int16_t *layer = nullptr;
    ASSERT_EQ(wfi_element<208>(pl.record, 1, &layer), 0);
    EXPECT_EQ(*layer, 1);

    // The child's point (2, 0, 5) in its own frame at (1, 2, 3): (1, -2, 2) from it. The parent's
    // frame at (10, 0, 0) is turned 90 degrees about z (axis and reference given unnormalised):
    // x = (0, 1, 0), y = (-1, 0, 0), so the point lands at (12, 1, 2).
    std::vector<WFI_ENTITY *> points = records(block->part_index, 2620);
    ASSERT_EQ(points.size(), 1u);
    WFI_POINT *pt = nullptr;
    ASSERT_EQ(wfi_element<2620>(points[0], 1, &pt), 0);
    double q[3];
    // The address of x is passed as an array of three, which relies on x, y and z lying next to
    // each other in the record.
    place(pl, &pt->position.x, q);
    EXPECT_NEAR(12.0, q[0], 1e-12);
    EXPECT_NEAR(1.0, q[1], 1e-12);
    EXPECT_NEAR(2.0, q[2], 1e-12);
    // The origin is the parent frame's origin less the child frame's origin after turning: (1,2,3)
    // turns into (-2,1,3), and (10,0,0) minus that is (12,-1,-3).
    EXPECT_NEAR(12.0, pl.origin.x, 1e-12);
    EXPECT_NEAR(-1.0, pl.origin.y, 1e-12);
    EXPECT_NEAR(-3.0, pl.origin.z, 1e-12);
    const double rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(rows[k], pl.rotation.m[k], 1e-12) << k;

    // Reference sets: the parent's lists the instance, the child's its point.
    std::vector<WFI_ENTITY *> sets = records(2, 640);
    ASSERT_EQ(sets.size(), 1u);
    // The set name begins with the lower-case asm, unlike the part file's name ASM, which is the
    // product's id.
    EXPECT_EQ(name_of(sets[0]), "asm-c0");
    ASSERT_EQ(count_of(sets[0], 111), 1);
    WFI_ENTITY_REF *member = nullptr;
    ASSERT_EQ(wfi_element<111>(sets[0], 1, &member), 0);
    EXPECT_EQ(pl.record, member->entity);
    std::vector<WFI_ENTITY *> child_sets = records(block->part_index, 640);
    ASSERT_EQ(child_sets.size(), 1u);
    EXPECT_EQ(name_of(child_sets[0]), "block-c0");
    ASSERT_EQ(wfi_element<111>(child_sets[0], 1, &member), 0);
    EXPECT_EQ(points[0], member->entity);
    EXPECT_EQ(asmtest::occurrences(log(), "reverse order"), 0);
}

// Operator #60 gives axis 1 as #32, axis 3 as #31 and the origin as #38. Axis 2 and the scale are
// left out, so the import has to complete the frame by itself and take the scale as 1 to reach the
// same numbers as with #39.
TEST_F(AsmTest, CartesianTransformationOperatorPlacesLikeItsAxes)
{
    // The child-side item is an operator with the same frame as #39; the result is unchanged.
    ASSERT_TRUE(read_text(
        assembly("#60", "#37", "'block in asm'",
                 "#60=CARTESIAN_TRANSFORMATION_OPERATOR_3D('','','',#32,$,#38,$,#31);\n")));
    run_passes();
    Placed pl = placed_record(2);
    EXPECT_NEAR(12.0, pl.origin.x, 1e-12);
    EXPECT_NEAR(-1.0, pl.origin.y, 1e-12);
    EXPECT_NEAR(-3.0, pl.origin.z, 1e-12);
    EXPECT_NEAR(1.0, pl.rotation.m[1], 1e-12);
}

TEST_F(AsmTest, UnknownTransformationItemGivesAMessageAndTheIdentity)
{
    // The child-side item is a point: read as the identity frame, so only the parent frame acts.
    ASSERT_TRUE(read_text(assembly("#41", "#37")));
    // With the identity on the child side nothing is subtracted from the parent's origin, so the
    // instance sits at (10,0,0) instead of (12,-1,-3), and the rotation is still the parent's
    // quarter turn.
    run_passes();
    std::string text = log();
    EXPECT_EQ(asmtest::occurrences(text, "Unknown transformation item"), 1) << text;
    Placed pl = placed_record(2);
    EXPECT_NEAR(10.0, pl.origin.x, 1e-12);
    EXPECT_NEAR(0.0, pl.origin.y, 1e-12);
    EXPECT_NEAR(0.0, pl.origin.z, 1e-12);
    const double rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(rows[k], pl.rotation.m[k], 1e-12) << k;
    // The determinant of a pure rotation is +1; a mirrored frame would give -1 although its rows
    // are orthonormal too.
    double det = pl.rotation.m[0] *
                     (pl.rotation.m[4] * pl.rotation.m[8] - pl.rotation.m[5] * pl.rotation.m[7]) -
                 pl.rotation.m[1] *
                     (pl.rotation.m[3] * pl.rotation.m[8] - pl.rotation.m[5] * pl.rotation.m[6]) +
                 pl.rotation.m[2] *
                     (pl.rotation.m[3] * pl.rotation.m[7] - pl.rotation.m[4] * pl.rotation.m[6]);
    EXPECT_NEAR(1.0, det, 1e-12);
}

// The items are swapped together with the representations, so #37 still belongs to the assembly
// and #39 to the block. The expected origin is thus the same as in the straight order, and parent
// and child keep their roles.
TEST_F(AsmTest, ExchangedRepresentationsAreReportedOnceAndStillPlaced)
{
    // rep_1 is the assembly's: the roles are exchanged, the occurrence made all the same, and the
    // placements' membership keeps the parent side on the parent's item.
    ASSERT_TRUE(read_text(assembly("#37", "#39", "'block in asm'", "", true)));
    run_passes();
    EXPECT_EQ(asmtest::occurrences(log(), "reverse order"), 1);
    ASSERT_EQ(occurrence_list->count, 1);
    auto *o = static_cast<ComponentOccurrence *>(occurrence_list->head);
    EXPECT_STREQ("ASM", o->parent->name);
    EXPECT_STREQ("BLOCK", o->child->name);
    Placed pl = placed_record(2);
    EXPECT_NEAR(12.0, pl.origin.x, 1e-12);
    EXPECT_NEAR(-1.0, pl.origin.y, 1e-12);
}

// A description of 'none', of blanks alone or left unset falls back to the child's product name.
// Each special character in the fourth case becomes one underscore. The last case has 40
// characters and keeps its final 30, so the leading 0123456789 is dropped.
TEST_F(AsmTest, OccurrenceNamesFollowTheUsageDescription)
{
    struct {
        const char *description, *record_name;
    } cases[] = {
        {"'none'", "BLOCK"},
        {"'   '", "BLOCK"},
        {"$", "BLOCK"},
        {"'a$b%c+d,e[f]g~h'", "a_b_c_d_e_f_g_h"},
        {"'0123456789abcdefghijklmnopqrstuvwxyz0123'", "abcdefghijklmnopqrstuvwxyz0123"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.description);
        // Without this the lists and records of the preceding case would still be there, and
        // placed_record expects a single instance in part 2.
        fresh_pair();
        ASSERT_TRUE(read_text(assembly("#39", "#37", c.description)));
        run_passes();
        Placed pl = placed_record(2);
        ASSERT_NE(nullptr, pl.record);
        EXPECT_EQ(c.record_name, name_of(pl.record));
    }
}

// The usage keeps its parent #8 but loses its child #9. The import must report this once and go on
// without an occurrence, so neither the list nor the top part may hold an instance.
TEST_F(AsmTest, UsageWithoutItsProductDefinitionsMakesNoOccurrence)
{
    std::string text = assembly();
    size_t at = text.find("#8,#9,$);");
    ASSERT_NE(std::string::npos, at);
    // The 9 replaced characters are the whole pattern found above, so the rest of the usage line
    // stays intact and the text remains readable.
    text.replace(at, 9, "#8,$,$);");
    ASSERT_TRUE(read_text(text));
    run_passes();
    std::string messages = log();
    EXPECT_EQ(asmtest::occurrences(messages, "Invalid next_assembly_usage_occurrence definition."),
              1)
        << messages;
    EXPECT_EQ(occurrence_list->count, 0);
    EXPECT_TRUE(records(2, 630).empty());
}

} // namespace
