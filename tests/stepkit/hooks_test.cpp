// FILE_SCHEMA hooks: the reader hook sees every schema name before the data is read, may edit
// it and add schemas, and can refuse the file; the writer hook gives the FILE_SCHEMA text
// verbatim, one call per schema, with a comment line saying so.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <string>
#include <vector>

#include "helpers.h"

using namespace stepkit;
using sktest::read_text;

namespace {

struct HookLog {
    std::vector<std::string> names;
    std::vector<size_t> instances_seen; // instances in the design when the hook ran
    bool refuse = false;
};
HookLog g_log;

// Maps names the way the translator's resolver does: cut at '{', lower case, cut at "_cc";
// AP203 variants and the extension names give config_control_design.
int resolver(Design *d, char *name)
{
    g_log.names.push_back(name);
    g_log.instances_seen.push_back(d->instance_count());
    if (g_log.refuse) return 1;
    std::string n(name);
    n = n.substr(0, n.find('{'));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    for (auto &c : n) c = (char)std::tolower((unsigned char)c);
    size_t cc = n.find("_cc");
    if (cc != std::string::npos) n = n.substr(0, cc);
    std::strcpy(name, n.c_str()); // edited in place: never longer
    if (n.rfind("ccd", 0) == 0 || n == "shape_appearance_layer_mim" ||
        n == "geometric_validation_properties_mim") {
        d->add_schema("config_control_design");
    } else {
        d->add_schema(n.c_str());
        if (n != "config_control_design" && n != "automotive_design")
            d->add_schema("config_control_design");
    }
    return 0;
}

class Hooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = HookLog();
        set_file_schema_reader_hook(resolver);
    }
    void TearDown() override
    {
        set_file_schema_reader_hook(nullptr);
        set_file_schema_writer_hook(nullptr);
    }
};

struct SchemaCase {
    const char *file_schema;
    std::vector<std::string> design_schemas;
    const char *dictionary;
};

TEST_F(Hooks, ReaderHookResolvesEveryNameBeforeTheData)
{
    SchemaCase cases[] = {
        {"'CONFIG_CONTROL_DESIGN { 1 0 10303 203 1 1 1 1 }'",
         {"config_control_design"},
         "config_control_design"},
        {"'AUTOMOTIVE_DESIGN_CC2 { 1 2 10303 214 -1 1 5 1 }'",
         {"automotive_design"},
         "automotive_design"},
        {"'CCD_CLA_GVP_AST'", {"config_control_design"}, "config_control_design"},
        {"'MY_SCHEMA'", {"my_schema", "config_control_design"}, "config_control_design"},
        {"'CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM'",
         {"config_control_design"},
         "config_control_design"},
    };
    for (auto &c : cases) {
        g_log = HookLog();
        Design *d = read_text(sktest::p21("#1=DIRECTION('',(1.,0.,0.));\n", c.file_schema));
        ASSERT_NE(d, nullptr) << c.file_schema;
        std::vector<std::string> got;
        for (size_t k = 0; k < d->schema_count(); ++k) got.push_back(d->schema_name(k));
        EXPECT_EQ(got, c.design_schemas) << c.file_schema;
        EXPECT_STREQ(d->schema()->name(), c.dictionary);
        for (size_t n : g_log.instances_seen) EXPECT_EQ(n, 0u); // before the data
        EXPECT_EQ(d->instance_count(), 1u);
        // The header keeps the names as the file gave them.
        EXPECT_EQ(d->header("file_schema")->aggregate("schema_identifiers").size(),
                  g_log.names.size());
        Design::destroy(d);
    }
}

TEST_F(Hooks, AutomotiveDictionaryReadsAp214Entities)
{
    Design *d =
        read_text(sktest::p21("#1=APPLIED_APPROVAL_ASSIGNMENT(#2,());\n#2=APPROVAL(#3,'');\n"
                              "#3=APPROVAL_STATUS('ok');\n",
                              "'AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->find(1)->is_generic());
    EXPECT_TRUE(d->find(1)->isa("approval_assignment"));
    Design::destroy(d);
}

TEST_F(Hooks, RefusalFailsTheRead)
{
    g_log.refuse = true;
    sktest::MessageCapture mc;
    Design *d = read_text(sktest::p21("#1=DIRECTION('',(1.,0.,0.));\n"));
    EXPECT_EQ(d, nullptr);
    EXPECT_TRUE(mc.has(kMsgSchema));
    EXPECT_EQ(g_log.names.size(), 1u);
}

TEST_F(Hooks, WithoutReaderHookNamesAreKept)
{
    set_file_schema_reader_hook(nullptr);
    sktest::MessageCapture mc;
    Design *d =
        read_text(sktest::p21("", "'CONFIG_CONTROL_DESIGN { 1 0 10303 203 1 1 1 1 }','OTHER_MIM'"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->schema_count(), 2u);
    EXPECT_STREQ(d->schema_name(0), "config_control_design");
    EXPECT_STREQ(d->schema_name(1), "other_mim");
    EXPECT_STREQ(d->schema()->name(), "config_control_design");
    Design::destroy(d);
}

const char *g_writer_text = nullptr;
std::vector<std::string> g_writer_calls;
const char *writer(const char *schema)
{
    g_writer_calls.push_back(schema);
    return g_writer_text;
}

TEST_F(Hooks, WriterHookTextIsWrittenVerbatim)
{
    Design *d = Design::new_design("w");
    std::string plain;
    d->write_to(plain);
    EXPECT_EQ(plain.find("custom schema-name function"), std::string::npos);
    EXPECT_NE(plain.find("FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));"), std::string::npos);

    set_file_schema_writer_hook(writer);
    g_writer_text = "CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM";
    g_writer_calls.clear();
    std::string text;
    d->write_to(text);
    EXPECT_EQ(g_writer_calls, std::vector<std::string>{"config_control_design"});
    EXPECT_NE(text.find("custom schema-name function"), std::string::npos);
    EXPECT_NE(text.find("FILE_SCHEMA(('CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM'));"),
              std::string::npos)
        << text;
    // The written file names two schemas; reading it back sees both.
    set_file_schema_reader_hook(nullptr);
    Design *r = read_text(text);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->schema_count(), 2u);
    Design::destroy(r);
    // A hook that gives nothing writes the schema's own name.
    g_writer_text = nullptr;
    text.clear();
    d->write_to(text);
    EXPECT_NE(text.find("FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));"), std::string::npos);
    Design::destroy(d);
}

TEST_F(Hooks, SchemaNamesReadFromAFileAreWrittenAsStrings)
{
    // Without a writer hook, a schema name that came from a file read is escaped: its quote
    // cannot end the string and add a schema name of its own.
    set_file_schema_reader_hook(nullptr);
    sktest::MessageCapture mc; // the unknown schema's fallback warning
    Design *d = read_text(sktest::p21("", "'MY''SCHEMA'"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->schema_count(), 1u);
    EXPECT_STREQ(d->schema_name(0), "my'schema");
    std::string text;
    d->write_to(text);
    EXPECT_NE(text.find("FILE_SCHEMA(('MY''SCHEMA'));"), std::string::npos) << text;
    Design *r = read_text(text);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->schema_count(), 1u);
    EXPECT_STREQ(r->schema_name(0), "my'schema");
    Design::destroy(r);
    Design::destroy(d);
}

} // namespace
