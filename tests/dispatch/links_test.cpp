// Product links, node names, usage entries with their occurrence records, the product-data
// pass set-up, and attribute records.
#include <string>

#include "dispatch_support.h"
#include "pl_links.h"
#include "ps_structure.h"

namespace {

// A blank or empty name gives way to STEPID and the entity number. Otherwise the listed
// punctuation and blanks become underscores and only the last 32 characters stay: the 40
// characters of #10 lose the leading 01234567 and start at 89abc, with the four semicolons turned
// into underscores.
TEST(NodeNames, FromTheRepresentationNameOrItsEntityNumber)
{
    dtest::Text t("#7=SHAPE_REPRESENTATION(' ',(),$);\n"
                  "#8=SHAPE_REPRESENTATION('',(),$);\n"
                  "#9=SHAPE_REPRESENTATION('a b$c%d+e,f[g]h~i#j',(),$);\n"
                  "#10=SHAPE_REPRESENTATION('0123456789abcdefghijklmnopqrstuvwxyz;;;;',(),$);\n"
                  "#11=SHAPE_REPRESENTATION('.lead',(),$);\n");
    struct Case {
        uint32_t id;
        const char *name;
    } cases[] = {{7, "STEPID7"},
                 {8, "STEPID8"},
                 {9, "a_b_c_d_e_f_g_h_i_j"},
                 {10, "89abcdefghijklmnopqrstuvwxyz____"},
                 {11, "_lead"}};
    for (const Case &c : cases) {
        char *name = make_step_id_part_name(t.at(c.id));
        EXPECT_STREQ(c.name, name) << c.id;
        // The caller owns the returned text and releases it with free. That also holds for the
        // empty string given back for a null instance below.
        free(name);
    }
    char *none = make_step_id_part_name(nullptr);
    EXPECT_STREQ("", none);
    free(none);
}

// Two products: a parent assembly and a child used twice in it.
class Links : public ::testing::Test {
protected:
    // The lists must exist before anything is appended, and the part files before the links that
    // refer to them. Both links are complete when they enter the list, so each search in the tests
    // sees them with their part file and name pairs.
    void SetUp() override
    {
        dtest::load_menu(dtest::standard_fields());
        create_product_lists();
        free_part_lists();
        create_part_lists();
        parent_file = PartFile::create("asm", 2, nullptr);
        child_file = PartFile::create("pin", 3, nullptr);
        parent_file->set_product(t.at(1));
        child_file->set_product(t.at(2));
        part_file_list->append(parent_file);
        part_file_list->append(child_file);
        // #10 is the link's own definition and #12 a further definition of the same formation #5,
        // which lets the tests tell the two kinds of match apart.
        parent_link = ProductLink::create(t.at(30), t.at(40), t.at(20), t.at(10), nullptr, t.at(12),
                                          t.at(5), nullptr, t.at(1), nullptr);
        parent_link->set_part_file(parent_file);
        child_link = ProductLink::create(t.at(31), t.at(41), t.at(21), t.at(11), nullptr, nullptr,
                                         t.at(6), t.at(7), t.at(2), nullptr);
        // The second pair makes the child reachable through #42 and #32 as well as through #41 and
        // #31.
        child_link->add_name_pair(t.at(32), t.at(42));
        child_link->set_part_file(child_file);
        product_link_list->append(parent_link);
        product_link_list->append(child_link);
    }
    void TearDown() override
    {
        // The usage test leaves the product-data pass set, and the pass outlives the fixture, so
        // it goes back to assembly here.
        free_part_lists();
        set_pass_assembly();
    }
    dtest::Text t{"#1=PRODUCT('asm','asm','',());\n"
                  "#2=PRODUCT('pin','pin','',());\n"
                  "#5=PRODUCT_DEFINITION_FORMATION('1','',#1);\n"
                  "#6=PRODUCT_DEFINITION_FORMATION('1','',#2);\n"
                  "#7=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('2','',#2,.MADE.);\n"
                  "#10=PRODUCT_DEFINITION('d','',#5,$);\n"
                  "#11=PRODUCT_DEFINITION('d','',#6,$);\n"
                  "#12=PRODUCT_DEFINITION('d2','',#5,$);\n"
                  "#20=PRODUCT_DEFINITION_SHAPE('','',#10);\n"
                  "#21=PRODUCT_DEFINITION_SHAPE('','',#11);\n"
                  "#30=SHAPE_DEFINITION_REPRESENTATION(#20,#40);\n"
                  "#31=SHAPE_DEFINITION_REPRESENTATION(#21,#41);\n"
                  "#32=SHAPE_DEFINITION_REPRESENTATION(#21,#42);\n"
                  "#40=SHAPE_REPRESENTATION('top',(),$);\n"
                  "#41=SHAPE_REPRESENTATION('pin body',(),$);\n"
                  "#42=SHAPE_REPRESENTATION('',(),$);\n"
                  "#50=NEXT_ASSEMBLY_USAGE_OCCURRENCE('u1','','',#10,#11,$);\n"
                  "#51=NEXT_ASSEMBLY_USAGE_OCCURRENCE('u2','','',#10,#11,$);\n"
                  "#52=NEXT_ASSEMBLY_USAGE_OCCURRENCE('u3','','',#10,#11,$);\n"};
    PartFile *parent_file = nullptr, *child_file = nullptr;
    ProductLink *parent_link = nullptr, *child_link = nullptr;
};

TEST_F(Links, FindProductLinkByRoleAndCount)
{
    int out = -1;
    // The first argument asks for the n-th match, counted from 1. The last receives which slot of
    // the link matched: 0 for its own item, 1 for the other definition of the same formation, 2
    // for the second formation, as #7 shows below.
    EXPECT_EQ(parent_link, find_product_link(1, LINK_ROLE_PRODUCT, t.at(1), &out));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(child_link, find_product_link(1, LINK_ROLE_DEFINITION_SHAPE, t.at(21), &out));
    EXPECT_EQ(child_link, find_product_link(1, LINK_ROLE_REPRESENTATION, t.at(42), &out));
    EXPECT_EQ(child_link,
              find_product_link(1, LINK_ROLE_DEFINITION_REPRESENTATION, t.at(32), &out));
    // Only the parent link holds product #1, so there is no second match.
    EXPECT_EQ(find_product_link(2, LINK_ROLE_PRODUCT, t.at(1), &out), nullptr);
    // A definition of the same formation as the parent's definition.
    EXPECT_EQ(parent_link, find_product_link(1, LINK_ROLE_DEFINITION, t.at(12), &out));
    EXPECT_EQ(out, 1);
    EXPECT_EQ(child_link, find_product_link(1, LINK_ROLE_FORMATION, t.at(7), &out));
    EXPECT_EQ(out, 2);
    EXPECT_EQ(find_product_link(1, LINK_ROLE_PRODUCT, nullptr, &out), nullptr);

    // Two pairs of one link with the same representation count two at once: asking for the first
    // match passes it within the link and gives none; the second is that link.
    child_link->add_name_pair(t.at(31), t.at(41));
    EXPECT_EQ(find_product_link(1, LINK_ROLE_REPRESENTATION, t.at(41), &out), nullptr);
    EXPECT_EQ(child_link, find_product_link(2, LINK_ROLE_REPRESENTATION, t.at(41), &out));
}

TEST_F(Links, LinksAddedAfterASearchAreFoundAndANewListForgetsTheOld)
{
    int out = -1;
    // Searching before the append matters: if the lookup keeps anything from earlier searches, the
    // link added next must still be found.
    EXPECT_EQ(child_link, find_product_link(1, LINK_ROLE_DEFINITION, t.at(11), &out));
    // A second link of the parent's product, appended after the searches above.
    ProductLink *again = ProductLink::create(nullptr, nullptr, nullptr, t.at(12), nullptr, nullptr,
                                             nullptr, nullptr, t.at(1), nullptr);
    product_link_list->append(again);
    EXPECT_EQ(parent_link, find_product_link(1, LINK_ROLE_PRODUCT, t.at(1), &out));
    EXPECT_EQ(again, find_product_link(2, LINK_ROLE_PRODUCT, t.at(1), &out));
    EXPECT_EQ(find_product_link(3, LINK_ROLE_PRODUCT, t.at(1), &out), nullptr);
    // The parent link's same-formation definition is this link's own definition.
    EXPECT_EQ(again, find_product_link(2, LINK_ROLE_DEFINITION, t.at(12), &out));
    EXPECT_EQ(out, 0);
    // A link without a formation is not found by formation.
    EXPECT_EQ(find_product_link(1, LINK_ROLE_FORMATION, nullptr, &out), nullptr);

    create_product_lists();
    EXPECT_EQ(find_product_link(1, LINK_ROLE_PRODUCT, t.at(1), &out), nullptr);
    product_link_list->append(ProductLink::create(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, t.at(6), nullptr, t.at(2), nullptr));
    // The new list holds a single link with formation #6. The old child link also carried #7, so
    // finding nothing for #7 shows that its entries are gone.
    EXPECT_NE(nullptr, find_product_link(1, LINK_ROLE_FORMATION, t.at(6), &out));
    EXPECT_EQ(find_product_link(1, LINK_ROLE_FORMATION, t.at(7), &out), nullptr);
}

TEST_F(Links, RepresentationLookups)
{
    const char *name = nullptr;
    // The name returned follows the representation asked for, not the link: #41 and #42 lead to
    // the same part file but give pin_body and STEPID42.
    EXPECT_EQ(child_file, find_occurrence_part(t.at(41), &name));
    EXPECT_STREQ("pin_body", name);
    EXPECT_EQ(child_file, find_occurrence_part(t.at(42), &name));
    EXPECT_STREQ("STEPID42", name);
    EXPECT_EQ(find_occurrence_part(t.at(1), &name), nullptr);
    // A failed lookup clears the name, so the STEPID42 of the previous call does not linger.
    EXPECT_EQ(name, nullptr);
    // #30 ties #40 to shape #20 and so to definition #10, whereas #41 leads through #31 and #21 to
    // #11.
    EXPECT_EQ(is_representation_of_definition(t.at(40), t.at(10)), 1);
    EXPECT_EQ(is_representation_of_definition(t.at(41), t.at(10)), 0);
    EXPECT_EQ(t.at(2), part_file_product(child_file));
    EXPECT_EQ(part_file_product(nullptr), nullptr);
}

// collect_nauo makes one entry per usage however often it is reached; import_pdm_graph gives
// the entries the records of successive occurrences of the same parent and child, each once.
TEST_F(Links, UsageEntriesReceiveSuccessiveOccurrenceRecords)
{
    // The occurrence records below are made with wfi200, so the store has to be open before them
    // and stay open for the whole test.
    dtest::Store store;
    WFI_ENTITY *r1 = nullptr, *r2 = nullptr;
    wfi200(630, &r1);
    wfi200(630, &r2);
    ComponentOccurrence *o1 =
        ComponentOccurrence::create(parent_file, child_file, nullptr, nullptr, "a");
    ComponentOccurrence *o2 =
        ComponentOccurrence::create(parent_file, child_file, nullptr, nullptr, "b");
    o1->set_record(r1);
    o2->set_record(r2);
    occurrence_list->append(o1);
    occurrence_list->append(o2);
    // Matches are counted within one parent and child pair in list order, so the second is r2 and
    // there is no third. The pair is directed: the same products swapped find nothing.
    EXPECT_EQ(r2, find_occurrence_record(2, t.at(1), t.at(2)));
    EXPECT_EQ(find_occurrence_record(3, t.at(1), t.at(2)), nullptr);
    EXPECT_EQ(find_occurrence_record(1, t.at(2), t.at(1)), nullptr);

    open_visit_traversal();
    WFI_ENTITY *out = nullptr;
    // #50 comes twice, so four calls leave three entries. The repeat still returns 0 and leaves
    // the instance marked.
    for (uint32_t id : {50u, 51u, 50u, 52u}) {
        EXPECT_EQ(collect_nauo(t.at(id), nullptr, &out), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(t.at(id)->visited());
    }
    EXPECT_EQ(assembly_usage_list->count, 3);
    AssemblyUsageEntry *e50 = find_nauo_entry(t.at(50));
    ASSERT_NE(nullptr, e50);
    EXPECT_EQ(t.at(10), e50->relating_definition);
    EXPECT_EQ(t.at(11), e50->related_definition);
    EXPECT_EQ(find_nauo_entry(t.at(1)), nullptr);

    // These marks are set by hand so that the checks after import_pdm_graph can show it clearing
    // them.
    t.at(1)->mark();
    t.at(41)->mark();
    EXPECT_EQ(import_pdm_graph(), 0);
    EXPECT_EQ(get_dispatch_pass(), 2);
    EXPECT_FALSE(t.at(1)->visited()); // the linked instances are offered again
    EXPECT_FALSE(t.at(41)->visited());
    EXPECT_TRUE(t.at(50)->visited()); // the usages are not
    EXPECT_EQ(r1, find_nauo_entry(t.at(50))->instance_record);
    EXPECT_EQ(r2, find_nauo_entry(t.at(51))->instance_record);
    EXPECT_EQ(find_nauo_entry(t.at(52))->instance_record, nullptr); // more uses than occurrences
    close_visit_traversal();
}

TEST(AttributeRecords, UniqueEntriesAndTaking)
{
    // The five calls below leave three entries with OCC at index 2, so the first four add only two
    // between them.
    AttributeRecordList *list = AttributeRecordList::create(nullptr, nullptr);
    list->add_unique(2, "PRDCT_ID", 0);
    list->add_unique(2, "PRDCT_ID", 9);
    list->add_unique(0, "PRDCT_ID", 0);
    list->add_unique(3, "PRDCT_ID", 0);
    list->add_unique(-1, "OCC", 77);
    EXPECT_EQ(list->entries.count, 3);
    const char *title = nullptr;
    int taken = -1;
    intptr_t value = -1;
    // The return value is the number the entry was added with, here -1. The taken flag reports the
    // state before this call, so it reads 0 now and 1 on the next take of the same entry.
    EXPECT_EQ(list->take_at(2, &title, &taken, &value), -1);
    EXPECT_STREQ("OCC", title);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(list->take_at(2, &title, &taken, &value), -1);
    EXPECT_EQ(taken, 1);
    title = "unchanged";
    // Index 3 is one past the last entry: the call returns 0 and leaves the outputs as they were,
    // which the preset title proves.
    EXPECT_EQ(list->take_at(3, &title, &taken, &value), 0);
    EXPECT_STREQ("unchanged", title);
    // The entries are reached through the list, so they are released before the list itself.
    list->entries.free_items();
    free(list);
}

} // namespace
