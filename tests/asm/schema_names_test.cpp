// FILE_SCHEMA names on reading (the reader hook) and writing (the writer hook).
#include <string.h>

#include "asm_support.h"
#include "schema_names.h"

namespace {

using asmtest::AsmTest;

// Returns the names in the design's own order, so the comparison also checks that a foreign schema
// stands before the one added to it.
std::vector<std::string> schemas_of(stepkit::Design *d)
{
    std::vector<std::string> out;
    for (size_t k = 0; k < d->schema_count(); ++k) out.push_back(d->schema_name(k));
    return out;
}

// One FILE_SCHEMA text with its expected result. The text keeps its quotes because a case may list
// several names.
struct SchemaCase {
    const char *file_schema; // as written inside FILE_SCHEMA((...))
    std::vector<std::string> schemas;
    // Expected result of is_foreign_schema(): 1 for a name the translator does not know, else 0.
    int foreign;
};

// Object identifiers in braces, a _CC2 suffix and letter case make no difference, and extension
// schemas listed beside the main one are not reported. An unknown name such as MY_SCHEMA is kept,
// with config_control_design added after it so that the entities can still be resolved.
TEST_F(AsmTest, FileSchemaNamesAreReadWithASchemaTheTranslatorKnows)
{
    const SchemaCase cases[] = {
        {"'CONFIG_CONTROL_DESIGN { 1 0 10303 203 1 1 1 1 }'", {"config_control_design"}, 0},
        {"'CONFIG_CONTROL_DESIGN'", {"config_control_design"}, 0},
        {"'AUTOMOTIVE_DESIGN_CC2 { 1 2 10303 214 -1 1 5 1 }'", {"automotive_design"}, 0},
        {"'AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'", {"automotive_design"}, 0},
        {"'CCD_CLA_GVP_AST'", {"config_control_design"}, 0},
        {"'ccd_cla_gvp_ast'", {"config_control_design"}, 0},
        {"'CCD_CLA_GVP_AST_ASD'", {"config_control_design"}, 0},
        {"'CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM'", {"config_control_design"}, 0},
        {"'CONFIG_CONTROL_DESIGN', 'GEOMETRIC_VALIDATION_PROPERTIES_MIM'",
         {"config_control_design"},
         0},
        {"'SHAPE_APPEARANCE_LAYERS_GROUPS'", {"config_control_design"}, 0},
        {"'MY_SCHEMA'", {"my_schema", "config_control_design"}, 1},
    };
    for (const SchemaCase &c : cases) {
        SCOPED_TRACE(c.file_schema);
        ASSERT_TRUE(read_text(asmtest::p21("#1=CARTESIAN_POINT('',(0.,0.,0.));\n", c.file_schema)));
        EXPECT_EQ(c.schemas, schemas_of(design_));
        EXPECT_EQ(c.foreign, is_foreign_schema());
        // Finding #1 shows that the data section was read under the schema chosen.
        EXPECT_NE(nullptr, design_->find(1));
    }
}

// The hook cuts the name at a blank, brace or comma, drops a _CC suffix and turns it to lower
// case. "Ccd_Cla_Gvp_Ast_Asd" comes out as itself in lower case, so its mapping to
// config_control_design, seen in the test above, does not happen in this call.
TEST_F(AsmTest, ReaderHookEditsTheNameInPlace)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"CONFIG_CONTROL_DESIGN  { 1 0 10303 203 1 1 1 1 }", "config_control_design"},
        {"AUTOMOTIVE_DESIGN_CC2 { 1 2 10303 214 -1 1 5 1 }", "automotive_design"},
        {"Ccd_Cla_Gvp_Ast_Asd", "ccd_cla_gvp_ast_asd"},
        {"Other_Schema , x", "other_schema"},
        {"THING _CC3", "thing"},
    };
    for (auto &c : cases) {
        // The hook writes into its argument, so each input is copied from its literal into a
        // writable buffer.
        char buffer[128];
        strcpy(buffer, c.in);
        EXPECT_EQ(resolve_file_schema_name(nullptr, buffer), 0);
        EXPECT_STREQ(c.out, buffer);
    }
}

// The result is meant to stand between the writer's own quotes, so the names are joined by ','
// with no quote at either end. With both options off it is null and the writer keeps its plain
// name.
TEST_F(AsmTest, WriterHookNamesTheExtensionSchemasTheOptionsAskFor)
{
    struct {
        const char *layers, *validation, *text;
    } cases[] = {
        {"On", "On",
         "CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM','GEOMETRIC_VALIDATION_PROPERTIES_"
         "MIM"},
        {"On", "Off", "CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM"},
        {"Off", "On", "CONFIG_CONTROL_DESIGN','GEOMETRIC_VALIDATION_PROPERTIES_MIM"},
        {"Off", "Off", nullptr},
    };
    for (auto &c : cases) {
        set_option("AP203_COLLAY_EXT", c.layers);
        set_option("EXPORT_VALPROPS", c.validation);
        const char *got = get_ap203_file_schema("config_control_design");
        if (c.text)
            EXPECT_STREQ(c.text, got);
        else
            EXPECT_EQ(got, nullptr);
    }
}

TEST_F(AsmTest, TwoExportsInOneRunEachNameWhatTheirOwnOptionsSay)
{
    stepkit::set_file_schema_writer_hook(nullptr);
    stepkit::Design *d = stepkit::Design::new_design("vp_first");
    ASSERT_NE(nullptr, d);
    // One instance gives the file something to write.
    d->create("cartesian_point")->set_string("name", "");

    set_option("AP203_COLLAY_EXT", "Off");
    set_option("EXPORT_VALPROPS", "On");
    // Called after the options are set and again for the second export; the header has to follow
    // the options in force at that time.
    set_export_hooks();
    std::string first;
    d->write_to(first);
    EXPECT_EQ(asmtest::occurrences(first,
                                   "'CONFIG_CONTROL_DESIGN','GEOMETRIC_VALIDATION_PROPERTIES_MIM'"),
              1)
        << first;

    set_option("EXPORT_VALPROPS", "Off");
    set_export_hooks();
    // The same design is written again. The extension name of the first export must be gone, and
    // the quoted main name must appear once.
    std::string second;
    d->write_to(second);
    EXPECT_EQ(asmtest::occurrences(second, "GEOMETRIC_VALIDATION_PROPERTIES_MIM"), 0);
    EXPECT_EQ(asmtest::occurrences(second, "'CONFIG_CONTROL_DESIGN'"), 1) << second;
    // The hook is global, so it is removed before the design goes and before another test writes a
    // file.
    stepkit::set_file_schema_writer_hook(nullptr);
    stepkit::Design::destroy(d);
}

} // namespace
