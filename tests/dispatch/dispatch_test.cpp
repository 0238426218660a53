// map_step_instance: the module filter, the mapper of the pass, the marks left on instances no
// mapper took, the instance maps and source ids, and the naming of records after STEP items.
#include "dispatch_support.h"
#include "opt_flags.h"
#include "ps_structure.h"
#include "run_road.h" // the run driver's view of these routines must agree with theirs
#include "wfi.h"

namespace {

const char *kData = "#1=CARTESIAN_POINT('',(0.,0.,0.));\n"
                    "#2=ADVANCED_FACE('',(),#3,.T.);\n"
                    "#3=PLANE('',#4);\n"
                    "#4=AXIS2_PLACEMENT_3D('',#1,$,$);\n"
                    "#5=LINE('',#1,#6);\n"
                    "#6=VECTOR('',#7,1.);\n"
                    "#7=DIRECTION('',(1.,0.,0.));\n"
                    "#8=PRODUCT('p','p','',());\n"
                    "#9=MANIFOLD_SOLID_BREP('',#10);\n"
                    "#10=CLOSED_SHELL('',(#2));\n"
                    "#11=NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','','',$,$,$);\n";

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtest::load_menu(dtest::standard_fields());
        dtest::calls.clear();
        set_pass_geometry();
        alloc_part_instance_maps(2);
        set_current_part(2, nullptr);
    }
    void TearDown() override
    {
        free_instance_maps();
        set_pass_assembly();
        dtest::set_modules(false, false, false, false);
        reset_entity_counts();
    }
    dtest::Store store;
    dtest::Text text{kData};
};

struct FilterCase {
    const char *type;
    uint32_t id;
    bool solids, surfaces, wireframe, product_data;
    int pass;
    bool taken;
};

// The row's classes against the modules chosen: solids take cc5/cc6, surfaces cc4/cc2,
// wireframe cc2, product data cc1; rows with all of cc2 to cc6 are always taken.
TEST_F(Dispatch, ModuleFilterDecidesWhetherTheMapperIsCalled)
{
    const FilterCase cases[] = {
        {"cartesian_point", 1, false, false, false, false, 1, true},
        {"cartesian_point", 1, false, false, false, true, 1, true},
        {"advanced_face", 2, false, false, false, false, 1, false},
        {"advanced_face", 2, true, false, false, false, 1, true},
        {"advanced_face", 2, false, true, false, false, 1, true},
        {"advanced_face", 2, false, false, true, false, 1, false},
        {"line", 5, false, false, true, false, 1, true},
        {"line", 5, false, false, false, true, 1, false},
        {"product", 8, false, false, false, true, 2, true},
        {"product", 8, true, true, true, false, 2, false},
        {"manifold_solid_brep", 9, false, false, true, false, 1, false},
        {"manifold_solid_brep", 9, true, false, false, false, 1, true},
        {"next_assembly_usage_occurrence", 11, false, false, false, true, 0, true},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " pass " + std::to_string(c.pass));
        dtest::MapperSwap swap(c.type, c.pass, dtest::recording_mapper_no_record);
        dtest::set_modules(c.solids, c.surfaces, c.wireframe, c.product_data);
        if (c.pass == 0) set_pass_assembly();
        if (c.pass == 1) set_pass_geometry();
        if (c.pass == 2) set_pass_product_data();
        dtest::calls.clear();
        open_visit_traversal();
        WFI_ENTITY *out = reinterpret_cast<WFI_ENTITY *>(1);
        EXPECT_EQ(map_step_instance(text.at(c.id), &out), 1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(c.taken ? 1u : 0u, dtest::calls.size());
        if (c.taken && !dtest::calls.empty()) {
            EXPECT_EQ(c.pass, dtest::calls[0].pass);
        }
        if (!c.taken) {
            EXPECT_FALSE(text.at(c.id)->visited());
        }
        close_visit_traversal();
    }
}

struct MarkCase {
    const char *type;
    uint32_t id;
    int pass;
    step_mapper mapper;
    bool marked;
};

// An instance no mapper took is marked when its pass has no use for its kind, so that the walk
// does not offer it again.
TEST_F(Dispatch, InstancesNoMapperTookAreMarkedByPassAndClass)
{
    dtest::set_modules(true, true, true, true);
    const MarkCase cases[] = {
        {"product", 8, 1, nullptr, true}, // product data in the geometry pass
        {"line", 5, 2, nullptr, true},    // geometry in the product-data pass
        {"line", 5, 1, nullptr, false},   // geometry in its own pass
        {"line", 5, 1, dtest::failing_mapper, false},
        {"product", 8, 2, nullptr, false},        // product data in its own pass
        {"cartesian_point", 1, 0, nullptr, true}, // anything in the assembly pass
        {"cartesian_point", 1, 2, nullptr, true}, // the unit rows have every class
    };
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " pass " + std::to_string(c.pass));
        dtest::MapperSwap swap(c.type, c.pass, c.mapper);
        if (c.pass == 0) set_pass_assembly();
        if (c.pass == 1) set_pass_geometry();
        if (c.pass == 2) set_pass_product_data();
        open_visit_traversal();
        WFI_ENTITY *out = nullptr;
        map_step_instance(text.at(c.id), &out);
        EXPECT_EQ(c.marked, text.at(c.id)->visited());
        EXPECT_EQ(current_instance_map_count(), 0);
        close_visit_traversal();
    }
}

TEST_F(Dispatch, MappedRecordsGoIntoTheMapOfTheirPartWithTheStepIdAsSource)
{
    dtest::Log log;
    dtest::MapperSwap swap("cartesian_point", 1, dtest::recording_mapper);
    open_visit_traversal();
    WFI_ENTITY *made = nullptr, *found = nullptr;
    map_step_instance(text.at(1), &made);
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(text.at(1)->visited());
    EXPECT_EQ(lookup_mapped_instance(text.at(1), &found), 1);
    EXPECT_EQ(made, found);
    void *info = nullptr;
    ASSERT_EQ(wfi265(made, &info), 0);
    EXPECT_EQ(static_cast<WFI_SOURCE_INFO *>(info)->id, 1);
    EXPECT_EQ(log.count("STEP instance #1 mapped."), 1);

    // Another part has its own map; the first keeps its pairs.
    set_current_part(3, nullptr);
    EXPECT_EQ(lookup_mapped_instance(text.at(1), &found), 0);
    EXPECT_EQ(found, nullptr);
    set_current_part(2, nullptr);
    EXPECT_EQ(lookup_mapped_instance(text.at(1), &found), 1);

    // Mapped twice into one part: two pairs, the lookup gives the first.
    WFI_ENTITY *second = nullptr;
    map_step_instance(text.at(1), &second);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(made, second);
    EXPECT_EQ(current_instance_map_count(), 2);
    lookup_mapped_instance(text.at(1), &found);
    EXPECT_EQ(made, found);
    close_visit_traversal();

    free_instance_maps();
    EXPECT_EQ(lookup_mapped_instance(text.at(1), &found), 0);
    EXPECT_EQ(part_file_list, nullptr);
}

int mapper_with_own_source(stepkit::Instance *instance, double *, WFI_ENTITY **out)
{
    instance->mark();
    WFI_ENTITY *e = nullptr;
    wfi200(2620, &e);
    wfi264(777, 5, 6, e);
    *out = e;
    return 0;
}

TEST_F(Dispatch, ARecordWithASourceKeepsIt)
{
    dtest::MapperSwap swap("cartesian_point", 1, mapper_with_own_source);
    WFI_ENTITY *made = nullptr;
    map_step_instance(text.at(1), &made);
    ASSERT_NE(nullptr, made);
    void *info = nullptr;
    wfi265(made, &info);
    EXPECT_EQ(static_cast<WFI_SOURCE_INFO *>(info)->id, 777);
}

// Rows whose mapper is not in the build count their instances once each and report them when
// the instance maps are freed; a row without a mapper for the pass by design is not counted.
TEST_F(Dispatch, InstancesOfRowsWhoseMapperIsMissingAreCountedOnceAndReported)
{
    dtest::Log log;
    dtest::set_modules(true, true, true, true);
    dtest::MapperSwap no_line("line", 1, nullptr);
    int line_row = (int)(find_step_entity_row("line") - step_entity_table);
    int plane_row = (int)(find_step_entity_row("axis2_placement_3d") - step_entity_table);
    WFI_ENTITY *out = nullptr;
    map_step_instance(text.at(5), &out);
    map_step_instance(text.at(5), &out);
    map_step_instance(text.at(4), &out);
    EXPECT_EQ(not_mapped_count(line_row), 1);
    EXPECT_EQ(not_mapped_count(plane_row), 0);
    set_pass_product_data();
    map_step_instance(text.at(5), &out); // pass 2 has no mapper for lines by design
    EXPECT_EQ(not_mapped_count(line_row), 1);
    free_instance_maps();
    EXPECT_EQ(log.count("not mapped 1 line"), 1);
    EXPECT_EQ(not_mapped_count(line_row), 0);
}

TEST_F(Dispatch, InstancesWithoutARowOrInstanceAreLeftAlone)
{
    WFI_ENTITY *out = reinterpret_cast<WFI_ENTITY *>(1);
    EXPECT_EQ(map_step_instance(nullptr, &out), 1);
    EXPECT_EQ(out, nullptr);
    dtest::Text other("#1=MASS_UNIT_PLAIN_UNKNOWN('x');\n");
    open_visit_traversal();
    EXPECT_EQ(map_step_instance(other.at(1), &out), 1);
    EXPECT_FALSE(other.at(1)->visited());
    close_visit_traversal();
}

// ---- Naming ------------------------------------------------------------------------------

class Naming : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtest::load_menu(dtest::standard_fields());
        reset_entity_naming();
    }
    void TearDown() override { reset_entity_naming(); }
    std::string name_of(uint32_t id)
    {
        WFI_ENTITY *e = nullptr;
        wfi200(2620, &e);
        name_neutral_from_step(text.at(id), e);
        char *name = nullptr;
        get_neutral_name(e, &name);
        return name ? name : "(none)";
    }
    dtest::Store store;
    dtest::Text text{"#1=CARTESIAN_POINT('corner',(0.,0.,0.));\n"
                     "#2=CARTESIAN_POINT('NONE',(0.,0.,0.));\n"
                     "#3=CARTESIAN_POINT('   ',(0.,0.,0.));\n"
                     "#4=CARTESIAN_POINT('',(0.,0.,0.));\n"
                     "#42=CARTESIAN_POINT('none',(0.,0.,0.));\n"
                     "#5=CARTESIAN_POINT($,(0.,0.,0.));\n"
                     "#6=CARTESIAN_POINT($,(0.,0.,0.));\n"};
};

TEST_F(Naming, UsableNamesAreKeptAndOthersAreLeftUnnamed)
{
    EXPECT_EQ(name_of(1), "corner");
    EXPECT_EQ(name_of(2), "(none)");
    EXPECT_EQ(name_of(3), "(none)");
    EXPECT_EQ(name_of(4), "(none)");
}

TEST_F(Naming, ForcedNamingGivesTheTenDigitId)
{
    ASSERT_EQ(xlfui_setChooseField_num("FORCE_IMPORT_ENTITY_NAMING", 1), 0);
    EXPECT_EQ(name_of(42), "InputEntId0000000042");
    EXPECT_EQ(name_of(4), "InputEntId0000000004");
    EXPECT_EQ(name_of(1), "corner");
    // The choice is settled once: switching the field back changes nothing until it is read again.
    ASSERT_EQ(xlfui_setChooseField_num("FORCE_IMPORT_ENTITY_NAMING", 0), 0);
    EXPECT_EQ(name_of(2), "InputEntId0000000002");
    reset_entity_naming();
    EXPECT_EQ(name_of(2), "(none)");
}

TEST_F(Naming, AnUnsetNameIsReportedOnceAndNeverNamed)
{
    ASSERT_EQ(xlfui_setChooseField_num("FORCE_IMPORT_ENTITY_NAMING", 1), 0);
    dtest::Log log;
    EXPECT_EQ(name_of(5), "(none)");
    EXPECT_EQ(name_of(6), "(none)");
    EXPECT_EQ(log.count("Problem in STEP instance #5:"), 1);
    EXPECT_EQ(log.count("Problem in STEP instance #6:"), 0);
    EXPECT_EQ(log.count("At least one entity in this STEP file has an invalid name attribute."), 1);
}

TEST_F(Naming, AMenuWithoutTheFieldDoesNotForce)
{
    dtest::load_menu("  string OTHER \"x\" max=0 value=\"\"\n");
    reset_entity_naming();
    EXPECT_EQ(name_of(42), "(none)");
    EXPECT_EQ(name_of(1), "corner");
}

TEST_F(Naming, ASecondNameReplacesTheFirstInTheOneNameRecord)
{
    WFI_ENTITY *e = nullptr;
    wfi200(2620, &e);
    name_neutral_from_step(text.at(1), e);
    dtest::Text other("#9=CARTESIAN_POINT('second',(0.,0.,0.));\n");
    name_neutral_from_step(other.at(9), e);
    int count = 0;
    wfi305(e, WFI_DESC(30), &count);
    EXPECT_EQ(count, 1);
    char *name = nullptr;
    get_neutral_name(e, &name);
    EXPECT_STREQ("second", name);
}

} // namespace
