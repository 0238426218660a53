// The dispatch table: order, coverage of the toolkit's type names (complex ones included), and
// the passes of its mappers.
#include <string.h>

#include "dispatch_support.h"

namespace {

TEST(DispatchTable, RowsAreSortedByteWiseAndEachIsFoundByBisection)
{
    int n = step_entity_table_size();
    ASSERT_EQ(n, STEP_ENTITY_MAP_ROWS);
    for (int k = 1; k < n; ++k)
        EXPECT_LT(strcmp(step_entity_table[k - 1].name, step_entity_table[k].name), 0)
            << step_entity_table[k].name;
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(&step_entity_table[k], find_step_entity_row(step_entity_table[k].name));
    EXPECT_EQ(find_step_entity_row("mass_unit_and_si_unit"), nullptr);
    EXPECT_EQ(find_step_entity_row("Cartesian_point"), nullptr);
    EXPECT_EQ(find_step_entity_row(""), nullptr);
    EXPECT_EQ(find_step_entity_row(nullptr), nullptr);
}

// A row that the toolkit never reports as a type name would never be reached: every row must be
// the canonical name of an AP203 instance type (leaf names in byte order for complex ones). The
// one exception is product_type, a type of the AP214 committee draft that neither dictionary
// holds.
TEST(DispatchTable, EveryRowIsATypeNameTheToolkitGives)
{
    const stepkit::Schema *ap203 = stepkit::Schema::find("config_control_design");
    ASSERT_NE(nullptr, ap203);
    EXPECT_EQ(ap203->type_named("product_type"), nullptr);
    for (int k = 0; k < step_entity_table_size(); ++k) {
        const char *name = step_entity_table[k].name;
        if (strcmp(name, "product_type") == 0) continue;
        const stepkit::TypeInfo *type = ap203->type_named(name);
        EXPECT_NE(nullptr, type) << name;
        if (type) {
            EXPECT_STREQ(name, type->name());
        }
    }
}

TEST(DispatchTable, MappersSitInOnePassEach)
{
    int per_pass[3] = {0, 0, 0};
    for (int k = 0; k < step_entity_table_size(); ++k) {
        const step_entity_map &row = step_entity_table[k];
        ASSERT_GE(row.mapper_pass, -1);
        ASSERT_LE(row.mapper_pass, 2);
        if (row.mapper_pass >= 0) ++per_pass[row.mapper_pass];
        for (int p = 0; p < 3; ++p)
            if (p != row.mapper_pass) {
                EXPECT_EQ(row.mapper[p], nullptr) << row.name << " pass " << p;
            }
    }
    EXPECT_EQ(per_pass[0], 2);
    EXPECT_EQ(per_pass[1], 43);
    EXPECT_EQ(per_pass[2], 13);
    EXPECT_EQ(find_step_entity_row("next_assembly_usage_occurrence")->mapper_pass, 0);
    EXPECT_NE(nullptr, find_step_entity_row("next_assembly_usage_occurrence")->mapper[0]);
    EXPECT_EQ(find_step_entity_row("product_definition")->mapper_pass, 2);
    EXPECT_EQ(
        1,
        find_step_entity_row("b_spline_curve_with_knots_and_rational_b_spline_curve")->mapper_pass);
}

// Complex instances read from a file reach their rows by the joined leaf names, whatever order
// the file gives the partials in; a combination without a row is not found.
TEST(DispatchTable, ComplexInstancesFindTheirRows)
{
    dtest::Text t("#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
                  "#2=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
                  "#3=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#6))"
                  "GLOBAL_UNIT_ASSIGNED_CONTEXT((#1,#2))REPRESENTATION_CONTEXT('',''));\n"
                  "#4=(MASS_UNIT()NAMED_UNIT(*)SI_UNIT(.KILO.,.GRAM.));\n"
                  "#5=(BOUNDED_CURVE()B_SPLINE_CURVE(1,(#7,#8),.UNSPECIFIED.,.F.,.F.)"
                  "B_SPLINE_CURVE_WITH_KNOTS((2,2),(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_"
                  "REPRESENTATION_ITEM()"
                  "RATIONAL_B_SPLINE_CURVE((1.,1.))REPRESENTATION_ITEM(''));\n"
                  "#6=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.01),#1,'','');\n"
                  "#7=CARTESIAN_POINT('',(0.,0.,0.));\n#8=CARTESIAN_POINT('',(1.,0.,0.));\n");
    struct Case {
        uint32_t id;
        const char *row;
    } cases[] = {
        {1, "length_unit_and_si_unit"},
        {2, "plane_angle_unit_and_si_unit"},
        {3,
         "geometric_representation_context_and_global_uncertainty_assigned_context_and_global_unit_"
         "assigned_context"},
        {4, nullptr},
        {5, "b_spline_curve_with_knots_and_rational_b_spline_curve"}};
    for (const Case &c : cases) {
        stepkit::Instance *inst = t.at(c.id);
        ASSERT_NE(nullptr, inst) << c.id;
        step_entity_map *row = find_step_entity_row(inst->type_name());
        if (c.row) {
            ASSERT_NE(nullptr, row) << inst->type_name();
            EXPECT_STREQ(c.row, row->name);
        } else {
            EXPECT_EQ(row, nullptr) << inst->type_name();
        }
    }
}

} // namespace
