// The attribute key table's values: defaults by key, filling from a part's attribute records
// (exact titles, the last one read winning, nothing with the Product Data module off, the part
// file's name for the product) and from a component's "O_" attributes; the per-part arrays.
#include <string.h>

#include "opt_flags.h"
#include "pdata_support.h"

namespace {

using pdtest::PdTest;

class Keys : public PdTest {
protected:
    void SetUp() override
    {
        PdTest::SetUp();
        int k = 0;
        ASSERT_EQ(wfi100(WFI_PART_FURTHER, &k), 0); // parts 3 and 4
        ASSERT_EQ(wfi100(WFI_PART_FURTHER, &k), 0);
        create_part_lists();
        part_file_list->append(PartFile::create("parts/bracket.prt", 2, nullptr));
    }
    void TearDown() override
    {
        free_part_lists();
        PdTest::TearDown();
    }
    std::string get(const char *key) { return lookup_attribute_key(key, table_, count_); }
};

TEST_F(Keys, LookupGivesTheDefaultOfEveryKeyWithoutAValue)
{
    ASSERT_EQ(count_, 205);
    int empty = 0, blank = 0;
    for (int i = 0; i < count_; ++i) {
        std::string v = get(table_[i].key);
        if (v.empty()) ++empty;
        if (v == " ") ++blank;
    }
    EXPECT_EQ(empty, 13);
    EXPECT_EQ(blank, 192);
    EXPECT_EQ(get("PRPC2_NAME"), "");
    EXPECT_EQ(get("SEC_LEVEL"), " ");
}

TEST_F(Keys, AnUnknownKeyEndsTheProcess)
{
    EXPECT_EXIT(lookup_attribute_key("PRDCT_COLOUR", table_, count_), testing::ExitedWithCode(1),
                "PRDCT_COLOUR");
}

TEST_F(Keys, PartAttributesMatchExactlyAndTheLastOneReadWins)
{
    add_attribute(2, "prdct_id", "lower"); // another title: the file name stays
    add_attribute(2, "PRDCT_NAME", "first");
    add_attribute(2, "MATERIAL", "steel"); // not a key
    add_attribute(2, "PRDCT_NAME", "second");
    add_attribute(2, "SEC_LEVEL", "secret");
    add_attribute(3, "PRDCT_DESCRIPTION", "other part");
    fill_keys_from_part_attributes(2, table_, count_);
    EXPECT_EQ(get("PRDCT_ID"), "bracket");
    EXPECT_EQ(get("PRDCT_NAME"), "second");
    EXPECT_EQ(get("SEC_LEVEL"), "secret");
    EXPECT_EQ(get("PRDCT_DESCRIPTION"), " ");

    // A part without records gets every default and the file name; nothing leaks from before.
    create_part_lists();
    part_file_list->append(PartFile::create("parts/plate.prt", 4, nullptr));
    fill_keys_from_part_attributes(4, table_, count_);
    EXPECT_EQ(get("PRDCT_ID"), "plate");
    EXPECT_EQ(get("PRDCT_NAME"), "plate");
    EXPECT_EQ(get("SEC_LEVEL"), " ");
}

TEST_F(Keys, WithTheProductDataModuleOffOnlyTheFileNameIsTaken)
{
    add_attribute(2, "PRDCT_ID", "P-1");
    add_attribute(2, "PRPC_NAME", "assembly");
    clear_product_data_flag();
    fill_keys_from_part_attributes(2, table_, count_);
    EXPECT_EQ(get("PRDCT_ID"), "bracket");
    EXPECT_EQ(get("PRDCT_NAME"), "bracket");
    EXPECT_EQ(get("PRPC_NAME"), " ");
    set_product_data_flag();
    fill_keys_from_part_attributes(2, table_, count_);
    EXPECT_EQ(get("PRDCT_ID"), "P-1");
    EXPECT_EQ(get("PRPC_NAME"), "assembly");
}

TEST_F(Keys, AComponentTakesOnlyItsOverrideAttributes)
{
    WFI_ENTITY *component = nullptr;
    ASSERT_EQ(wfi200(630, &component), 0);
    add_record_attribute(component, "SEC_LEVEL", "secret"); // without the prefix: ignored
    add_record_attribute(component, "O_SEC_PERSON_ID", "officer");
    add_record_attribute(component, "O_SEC_PERSON_ID", "later");
    add_record_attribute(component, "O_NOT_A_KEY", "x");
    add_attribute(2, "SEC_APPR_STATUS", "approved");
    fill_keys_from_part_attributes(2, table_, count_);
    fill_keys_from_override_attributes(component, table_, count_);
    EXPECT_EQ(get("SEC_PERSON_ID"), "later");
    EXPECT_EQ(get("SEC_LEVEL"), " ");
    EXPECT_EQ(get("SEC_APPR_STATUS"), " "); // the part's values are cleared
    EXPECT_EQ(get("PRDCT_ID"), " ");        // no file name for a component
    fill_keys_from_override_attributes(nullptr, table_, count_);
    EXPECT_EQ(get("SEC_PERSON_ID"), " ");
}

TEST_F(Keys, PartArraysHaveAZeroSlotForEveryPartAndOneMore)
{
    stepkit::Instance **definitions = nullptr, **shapes = nullptr;
    ASSERT_EQ(alloc_part_arrays(&definitions, &shapes), 0);
    ASSERT_NE(nullptr, definitions);
    ASSERT_NE(nullptr, shapes);
    int parts = XLF_ask_WFI_PART_HEADER().count;
    ASSERT_GE(parts, 5);
    for (int i = 0; i <= parts; ++i) {
        EXPECT_EQ(definitions[i], nullptr);
        EXPECT_EQ(shapes[i], nullptr);
    }
    free(definitions);
    free(shapes);
}

} // namespace
