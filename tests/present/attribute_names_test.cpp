// Attribute-name lists and their ".pd" files: parsing, sorted replacement, the written columns,
// the fallback from "default" to "system", and over-long lines.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pd_attribute_names.h"
#include "pd_lists.h"
#include "zq_test_dir.h"

namespace {

// Checks the attribute-name list together with the reading and writing of its files. File names
// are given without ".pd" and resolved against the current directory, so SetUp moves into a
// temporary directory and TearDown moves back before deleting it. The list is shared by the whole
// program and is therefore emptied before and after each test. Tests fill it from a file or
// through set_attribute_name and then look the names up with value_of.
class AttributeNames : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = zqtest::make_temp_dir("pdnames");
        // The old directory has to be known before the chdir, or TearDown could not return to it.
        ASSERT_EQ(getcwd(old_, sizeof old_) ? 0 : -1, 0);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        free_attribute_names();
    }
    void TearDown() override
    {
        free_attribute_names();
        ASSERT_EQ(chdir(old_), 0);
        zqtest::remove_temp_dir(dir_);
    }
    static void write(const std::string &name, const std::string &text)
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a test reads it.
        std::ofstream(name + ".pd") << text;
    }
    static std::string read(const std::string &name)
    {
        std::ifstream f(name + ".pd");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::string value_of(const char *name, int *literal = nullptr)
    {
        int flag = -1;
        const char *value = nullptr;
        if (!lookup_attribute_name(name, &flag, &value)) return "<none>";
        if (literal) *literal = flag;
        return value ? value : "";
    }
    std::string dir_;
    char old_[4096];
};

TEST_F(AttributeNames, LinesGiveNameKindAndValue)
{
    // The second word sets the kind: "part_attribute", also in capitals, and "0" give flag 0,
    // while "literal" and the unknown "word" give 1. The rest of the line is the value, with its
    // inner blanks kept.
    write("list", "# a comment\n"
                  "   \t# an indented comment\n"
                  "PART_NO  part_attribute  DB_PART_NO\n"
                  "\tMAKER\tliteral\tBrindle works ltd\n"
                  "UPPER PART_ATTRIBUTE DB_UPPER\n"
                  "ZERO 0 DB_ZERO\n"
                  "OTHER word some text\n"
                  "MAKER literal Second maker\n");
    ASSERT_EQ(read_attribute_list_file("list"), 0);
    // Two of the eight lines are comments and MAKER occurs twice, the later line replacing the
    // earlier, which leaves five names.
    EXPECT_EQ(attribute_names()->count, 5);
    const struct {
        const char *name;
        int literal;
        const char *value;
    } cases[] = {{"PART_NO", 0, "DB_PART_NO"},
                 {"MAKER", 1, "Second maker"},
                 {"UPPER", 0, "DB_UPPER"},
                 {"ZERO", 0, "DB_ZERO"},
                 {"OTHER", 1, "some text"}};
    for (const auto &c : cases) {
        int literal = -1;
        EXPECT_EQ(c.value, value_of(c.name, &literal)) << c.name;
        EXPECT_EQ(c.literal, literal) << c.name;
    }
    // Kept in byte order.
    for (int i = 1; i < attribute_names()->count; ++i)
        EXPECT_LT(compare_attribute_names(attribute_names()->entries[i - 1].name,
                                          attribute_names()->entries[i].name),
                  0);
    int literal = 0;
    const char *value = "x";
    // A failed lookup still writes both results; they start out as 0 and "x" so that this shows.
    EXPECT_EQ(lookup_attribute_name("MISSING", &literal, &value), 0);
    EXPECT_EQ(literal, 1);
    EXPECT_EQ(value, nullptr);
    // A missing file is reported and leaves the list as it was.
    EXPECT_EQ(read_attribute_list_file("absent"), -1);
    EXPECT_EQ(attribute_names()->count, 5);
}

TEST_F(AttributeNames, WrittenInColumnsAndReadBack)
{
    set_attribute_name("B", "literal", "two words");
    set_attribute_name("A_NAME_OF_TWENTY_FOUR_CH", "part_attribute", "DB_A");
    EXPECT_EQ(write_attribute_list_file("out"), 0);
    // Rows come out sorted, not in the order of the calls. The kind is padded to sixteen
    // characters, and the 24-character name is still followed by a blank, without which it would
    // run into the kind.
    EXPECT_EQ("A_NAME_OF_TWENTY_FOUR_CH part_attribute  DB_A\n"
              "B                       literal         two words\n",
              read("out"));
    // Emptied first, so that the values found below can only come from the file.
    free_attribute_names();
    EXPECT_EQ(read_attribute_list_file("out"), 0);
    EXPECT_EQ(value_of("B"), "two words");
    EXPECT_EQ(value_of("A_NAME_OF_TWENTY_FOUR_CH"), "DB_A");
    free_attribute_names();
    // Writing an empty list succeeds but creates no file.
    EXPECT_EQ(write_attribute_list_file("empty"), 0);
    EXPECT_FALSE(std::ifstream("empty.pd").good());
}

TEST_F(AttributeNames, ManyEntriesGrowTheList)
{
    // Counting down puts each new name in front of the others. All numbers have four digits, so
    // byte order is also numeric order and N1000 ends up first.
    for (int i = 99; i >= 0; --i) {
        std::string n = "N" + std::to_string(1000 + i);
        set_attribute_name(n.c_str(), "literal", n.c_str());
    }
    ASSERT_EQ(attribute_names()->count, 100);
    EXPECT_GE(attribute_names()->capacity, 100);
    EXPECT_STREQ("N1000", attribute_names()->entries[0].name);
    EXPECT_EQ(value_of("N1057"), "N1057");
}

TEST_F(AttributeNames, AnOverLongLineGivesOneEntry)
{
    std::string value(300, 'v');
    write("long", "LONG literal " + value + "\nNEXT literal after\n");
    ASSERT_EQ(read_attribute_list_file("long"), 0);
    EXPECT_EQ(attribute_names()->count, 2);
    // The line is cut at 255 characters, of which "LONG literal " takes 13, so 242 of the 300
    // letters remain. The cut-off rest is dropped and does not turn into an entry.
    EXPECT_EQ(255u - 13u, value_of("LONG").size());
    EXPECT_EQ(value_of("NEXT"), "after");
}

TEST_F(AttributeNames, DefaultFallsBackToSystemBeforeTheNamedFile)
{
    write("system", "SYS literal from system\nBOTH literal system\n");
    write("named", "BOTH literal named\n");
    int fallback = -5;
    // With no default.pd present, system.pd is read first and the named file on top of it. BOTH is
    // therefore replaced, while SYS stays.
    EXPECT_EQ(reload_attribute_names("named", &fallback), 0);
    // Starts at -5, so the 0 must have been written by the call.
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(value_of("SYS"), "from system");
    EXPECT_EQ(value_of("BOTH"), "named");
    EXPECT_EQ(reload_attribute_names("absent", &fallback), -1);

    free_attribute_names();
    EXPECT_EQ(load_attribute_names_once(), 0);
    EXPECT_EQ(value_of("SYS"), "from system");
    write("default", "DEF literal from default\n");
    EXPECT_EQ(load_attribute_names_once(), 0); // not empty: nothing read
    EXPECT_EQ(value_of("DEF"), "<none>");
    std::remove("system.pd");
    free_attribute_names();
    std::remove("default.pd");
    // The list is empty and neither default.pd nor system.pd exists, so there is nothing to load.
    EXPECT_EQ(load_attribute_names_once(), -1);
}

} // namespace
