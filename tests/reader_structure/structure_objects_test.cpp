// The structural objects of a part read for export: layer categories, groups, the
// part-attributes object and patterns, each into its record in the neutral part.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cadapi/part_tables.h"
#include "cadapi/test_hooks.h"
#include "imported_parts.h"
#include "json_reader.h"
#include "reader_support.h"
#include "records.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_structure.h"

using namespace readertest;
using namespace structtest;
namespace fs = std::filesystem;

namespace {

// Creates one structural object at a time, runs its reader and checks the elements of the
// resulting record, or the return code when there is nothing to deliver. Some tests call the
// reader for the object directly and others go through im2000, which takes groups and the
// attribute holder alike. Part numbers, masks and the lookup of processed objects are shared by
// the readers, so a test prepares them before it reads. The last test takes the whole path:
// import, dump as JSON, reopen, read and compare.
class StructureObjects : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        zqi_mask_const();
    }

    tag_t category(const char *name, std::vector<int> layers)
    {
        // One flag for each of 256 layers, with layer n at index n - 1, so the numbers passed in
        // must lie between 1 and 256. Layers 3, 1 and 200 set the flags 2, 0 and 199, and the
        // order in which they were given is lost here.
        logical mask[256] = {0};
        for (int n : layers) mask[n - 1] = 1;
        tag_t c = 0;
        EXPECT_EQ(QF_LAYER_create_category(name, "", mask, &c), 0);
        return c;
    }
};

} // namespace

TEST_F(StructureObjects, ALayerCategoryKeepsItsLayersInAscendingOrder)
{
    tag_t c = category("MACHINED", {3, 1, 200});
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0120(c, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(part_of(e), 1);
    ASSERT_EQ(count_of_desc(e, 73), 1);
    WFI_LAYER_CATEGORY *cat = nullptr;
    ASSERT_EQ(wfi_element<73>(e, 1, &cat), 0);
    EXPECT_STREQ(cat->name, "MACHINED");
    // This has to stop the test on a mismatch, because the next line reads three entries from the
    // array.
    ASSERT_EQ(cat->count, 3);
    EXPECT_EQ(std::vector<int>(cat->layers, cat->layers + 3), (std::vector<int>{1, 3, 200}));

    // A category without a name gives no record and no failure.
    tag_t unnamed = category("LATER", {5});
    ASSERT_EQ(QF_OBJ_set_name(unnamed, ""), 0);
    ASSERT_EQ(zqi0120(unnamed, 1, &e), 0);
    // Before the call e still pointed at the record of MACHINED, so null also shows that the
    // reader clears its result.
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(records_of(1, WFI_TYPE_LAYER_CATEGORY).size(), 1u);
}

TEST_F(StructureObjects, AGroupListsTheMembersItReads)
{
    tag_t p = point(1, 2, 3), l = line(0, 0, 0, 1, 0, 0);
    tag_t members[2] = {p, l}, group = 0;
    ASSERT_EQ(QF_GROUP_create_group(members, 2, &group), 0);
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(im2000(group, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(type_of(e), WFI_TYPE_GROUP);
    EXPECT_EQ(part_of(e), 1);
    std::vector<WFI_ENTITY *> read = members_of(e);
    ASSERT_EQ(read.size(), 2u);
    WFI_ENTITY *rp = nullptr, *rl = nullptr;
    // The members were read through the group; looking them up by tag shows that the group points
    // at the same records and keeps their order.
    check_entity_processed(p, &rp);
    check_entity_processed(l, &rl);
    EXPECT_EQ(read[0], rp);
    EXPECT_EQ(read[1], rl);
    for (WFI_ENTITY *m : read) {
        int status = -1;
        wfi240(m, &status);
        EXPECT_EQ(status, WFI_STATUS_MEMBER);
    }
}

TEST_F(StructureObjects, AGroupWhoseMembersAreAllMaskedOutStaysOutOfThePart)
{
    tag_t members[2] = {point(1, 1, 1), point(2, 2, 2)}, group = 0;
    ASSERT_EQ(QF_GROUP_create_group(members, 2, &group), 0);
    // Both members are points, so taking this type out of the mask leaves the group nothing to
    // list.
    zqi_mask_remove(2, 0);
    WFI_ENTITY *e = nullptr;
    // A group left without members returns 42, while group_solid returns 0 in the same situation.
    EXPECT_EQ(zqi0150(group, 1, &e), 42);
    EXPECT_EQ(e, nullptr);
    EXPECT_TRUE(records_of(1, WFI_TYPE_GROUP).empty());
}

TEST_F(StructureObjects, PartAttributesCarryTheirTitlesAndTheExtraPreferences)
{
    tag_t holder = 0;
    ASSERT_EQ(QF_ATTR_ask_part_attribute(&holder), 0);
    WFI_ENTITY *e = nullptr;
    // Without the part's record 3 the record is made but has nothing to copy.
    EXPECT_EQ(zqi0110(holder, 1, &e), 41);
    // Code 41 still comes with a record, unlike the failures elsewhere that leave the pointer
    // null.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(count_of_desc(e, 216), 0);

    QF_ATTR_value_t v{};
    v.type = QF_ATTR_string, v.title = "PRDCT_NAME", v.value.string = "bracket";
    ASSERT_EQ(QF_ATTR_assign(holder, v), 0);
    // This must come before the reading, since the preferences are copied from a record that part
    // 2 has to hold already.
    ASSERT_EQ(im_init_param(2), 0);
    // The same holder was read into part 1 above; this time its record belongs to part 2.
    ASSERT_EQ(im2000(holder, 2, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(part_of(e), 2);
    WFI_ENTITY *prefs = records_of(2, WFI_TYPE_DRAFTING_PARAMETERS).at(0);
    ASSERT_EQ(count_of_desc(e, 216), 6);
    ASSERT_EQ(count_of_desc(e, 217), 1);
    // Elements are counted from 1. The six preferences must match those of the drafting parameters
    // one by one, in number, value and order.
    for (int i = 1; i <= 6; ++i) {
        WFI_INT_PREFERENCE *a = nullptr, *b = nullptr;
        ASSERT_EQ(wfi_element<216>(e, i, &a), 0);
        ASSERT_EQ(wfi_element<216>(prefs, i, &b), 0);
        EXPECT_EQ(a->number, b->number);
        EXPECT_EQ(a->value, b->value);
    }
    ASSERT_EQ(count_of_desc(e, 234), 1);
    WFI_TEXT_ATTRIBUTE *a = nullptr;
    ASSERT_EQ(wfi_element<234>(e, 1, &a), 0);
    EXPECT_STREQ(a->title, "PRDCT_NAME");
    EXPECT_STREQ(a->value, "bracket");
}

TEST_F(StructureObjects, APatternGivesItsPlacementAndRegistersItsPart)
{
    // The matrix is not symmetric, so a transposed copy would fail the comparison below.
    const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, origin[3] = {5, 6, 7};
    tag_t pattern = 0;
    ASSERT_EQ(QF_TEST_create_pattern("ARRAY", "bolt.prt", m, origin, 2.5, 4, 9, &pattern), 0);
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0100(pattern, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(part_of(e), 1);
    EXPECT_EQ(text_of(e, 1), "ARRAY");
    EXPECT_EQ(text_of(e, 2), "bolt.prt");
    double *scale = nullptr;
    WFI_XYZ *o = nullptr;
    WFI_MATRIX *mx = nullptr;
    int16_t *v1 = nullptr, *index = nullptr;
    int32_t *v2 = nullptr;
    // The return codes are joined with OR, so a single failed read makes the sum of them nonzero
    // and stops the test before a pointer is used.
    ASSERT_EQ(wfi_element<18>(e, 1, &scale) | wfi_element<1>(e, 1, &o) |
                  wfi_element<16>(e, 1, &mx) | wfi_element<38>(e, 1, &v1) |
                  wfi_element<8>(e, 1, &v2) | wfi_element<41>(e, 1, &index),
              0);
    EXPECT_EQ(*scale, 2.5);
    EXPECT_EQ(o->x, 5.0);
    EXPECT_EQ(o->z, 7.0);
    EXPECT_EQ(memcmp(mx->m, m, sizeof m), 0);
    EXPECT_EQ(*v1, 4);
    EXPECT_EQ(*v2, 9);
    char name[WFI_PART_NAME_MAX + 1];
    // The pattern stores a part number, not only a name; asking for the name of that number shows
    // that the part was registered.
    ASSERT_EQ(wfi125(*index, name), 0);
    EXPECT_STREQ(name, "bolt.prt");
    int kind = -1;
    wfi161(*index, &kind);
    EXPECT_EQ(kind, ZQI_KIND_OWN_FILE);
}

TEST_F(StructureObjects, APatternOfAComponentPartKeepsTheComponentKind)
{
    int index = -1;
    // The part is registered as a component before the pattern is read. The reader must then find
    // this entry, use its number and leave its kind alone, where an unknown part would become
    // ZQI_KIND_OWN_FILE.
    ASSERT_EQ(wfi102("bolt.prt", &index), 0);
    ASSERT_EQ(wfi162(index, ZQI_KIND_COMPONENT), 0);
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
    tag_t pattern = 0;
    ASSERT_EQ(QF_TEST_create_pattern("P", "bolt.prt", m, origin, 1, 0, 0, &pattern), 0);
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0100(pattern, 1, &e), 0);
    int16_t *read_index = nullptr;
    ASSERT_EQ(wfi_element<41>(e, 1, &read_index), 0);
    EXPECT_EQ(*read_index, index);
    int kind = -1;
    wfi161(index, &kind);
    EXPECT_EQ(kind, ZQI_KIND_COMPONENT);
}

TEST_F(StructureObjects, UnreadablePatternDataAreReported)
{
    // The tag is that of a real object, but of the wrong type.
    tag_t not_a_pattern = point(0, 0, 0);
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(zqi0100(not_a_pattern, 1, &e), 43);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(seen("Pattern data of object " + std::to_string(not_a_pattern)), 1);
    EXPECT_TRUE(records_of(1, WFI_TYPE_PATTERN).empty());
}

// The bundled example imported by the translator and read back as an export reads it: every
// part read starts with its records 1, 3, 4, the colour table and the six line fonts, and the
// top part's attributes come back in record 110 with their titles and values.
TEST_F(StructureObjects, ImportedPartAttributesComeBackInRecord110)
{
    std::string out;
    std::vector<std::string> parts =
        import_parts(dir, ZQ_SOURCE_DIR "/examples/bracket_assembly.stp", &out);
    if (parts.empty()) GTEST_SKIP() << "the import wrote no part file:\n" << out;
    // The last file in the list is taken as the top part.
    const std::string top = parts.back();
    jsonr::Value json;
    std::string error;
    ASSERT_TRUE(
        jsonr::parse(zqtest::command_output("'" ZQ_BINARY_DIR "/bin/prtdump' '" + top + "' --json"),
                     &json, &error))
        << error;
    std::map<std::string, std::string> written;
    for (const jsonr::Value &o : json["objects"].items)
        if (o["type"].number == 11)
            for (const jsonr::Value &a : o["attributes"].items)
                if (a["kind"].text == "string") written[a["title"].text] = a["value"].text;
    // Two empty maps would be equal, so the comparison below needs at least one attribute.
    ASSERT_FALSE(written.empty()) << top;

    // Closing the parts first makes the reading start from the file on disk.
    QF_PART_close_all();
    ASSERT_EQ(im8300(top.c_str(), 1), 0);
    XLF_set_set_level(1);
    ASSERT_EQ(im1200(1, fs::path(top).filename().c_str()), 0);
    ASSERT_EQ(im1100(), 0);
    std::vector<WFI_ENTITY *> attrs = records_of(1, WFI_TYPE_PART_ATTRIBUTES);
    ASSERT_EQ(attrs.size(), 1u);
    std::map<std::string, std::string> read;
    for (int i = 1; i <= count_of_desc(attrs[0], 234); ++i) {
        WFI_TEXT_ATTRIBUTE *a = nullptr;
        ASSERT_EQ(wfi_element<234>(attrs[0], i, &a), 0);
        // A std::string cannot be assigned from a null pointer, so a missing value becomes an
        // empty text.
        read[a->title] = a->value ? a->value : "";
    }
    EXPECT_EQ(read, written);

    char name[WFI_PART_NAME_MAX + 1];
    int checked = 0;
    // Part numbers run from 1 without gaps, and the first number without a name ends the loop.
    for (int p = 1; wfi125(p, name) == 0; ++p) {
        WFI_ENTITY *first = nullptr;
        // A part can be registered without having been read. It has no first record then, and is
        // neither checked nor counted.
        if (wfi130(p, &first) != 0 || !first) continue;
        SCOPED_TRACE(name);
        ++checked;
        for (int type : {WFI_TYPE_PART_UNITS, WFI_TYPE_DRAFTING_PARAMETERS, WFI_TYPE_PART_HEADER,
                         WFI_TYPE_COLOUR_TABLE, WFI_TYPE_LINE_FONT1})
            EXPECT_EQ(records_of(p, type).size(), 1u) << type;
        EXPECT_EQ(records_of(p, WFI_TYPE_LINE_FONT2).size(), 6u);
    }
    EXPECT_GT(checked, 1); // the top part and its component parts
}
