// Products, formations, definitions, shapes and categories of an import as part attributes;
// the attribute writer's first-value rule and the component record's "O_" titles.
#include "opt_flags.h"
#include "pd_import.h"
#include "pd_lists.h"
#include "pdata_support.h"

namespace {

using pdtest::Attrs;
using pdtest::PdTest;

// One product with two formations, a definition of each and a second of the first formation,
// its shape and representation, and four categories.
const char *const kPart =
    "#1=PRODUCT('P-1','Bracket','a bracket',(#4));\n"
    "#3=APPLICATION_CONTEXT('configuration controlled 3D designs of mechanical parts and "
    "assemblies');\n"
    "#4=MECHANICAL_CONTEXT('mech ctx',#3,'mechanical');\n"
    "#5=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('A','first version',#1,.BOUGHT.);\n"
    "#6=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('B','second version',#1,.NOT_KNOWN.);\n"
    "#7=DESIGN_CONTEXT('part definition',#3,'design');\n"
    "#8=PRODUCT_DEFINITION('D-1','main',#5,#7);\n"
    "#9=PRODUCT_DEFINITION('D-2','second',#6,#7);\n"
    "#10=PRODUCT_DEFINITION_SHAPE('shape','of the part',#8);\n"
    "#11=PRODUCT_DEFINITION('D-1A','one a',#5,#7);\n"
    "#20=SHAPE_REPRESENTATION('bracket',(#22),#93);\n"
    "#21=SHAPE_DEFINITION_REPRESENTATION(#10,#20);\n"
    "#22=AXIS2_PLACEMENT_3D('',#23,$,$);\n"
    "#23=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#30=PRODUCT_RELATED_PRODUCT_CATEGORY('bent','first other',(#1));\n"
    "#31=PRODUCT_RELATED_PRODUCT_CATEGORY('detail','standard',(#1));\n"
    "#32=PRODUCT_RELATED_PRODUCT_CATEGORY('third','ignored',(#1));\n"
    "#33=PRODUCT_CATEGORY('part',$);\n"
    "#34=PRODUCT_CATEGORY('family','of parts');\n"
    "#35=PRODUCT_CATEGORY_RELATIONSHIP('rel','to detail',#34,#31);\n"
    "#36=PRODUCT_CATEGORY_RELATIONSHIP('plain','to a plain category',#33,#34);\n";

// Copies the first part file's attributes into a map; a missing or empty part file list gives an
// empty map.
Attrs first_part_attributes()
{
    Attrs out;
    if (!part_file_list || !part_file_list->head) return out;
    int part = static_cast<PartFile *>(part_file_list->head)->part_index;
    for (auto &kv : PdTest::all_attributes(part)) {
        // emplace() refuses a title already in the map, so a repeated title fails here instead of
        // being hidden by the map.
        EXPECT_TRUE(out.emplace(kv.first, kv.second).second) << "title written twice: " << kv.first;
    }
    return out;
}

using ProductImport = PdTest;

TEST_F(ProductImport, ProductGraphBecomesAttributesUnderTheKeyTitles)
{
    ASSERT_TRUE(import_text(pdtest::with_context(kPart)));
    // Comparing whole maps also fails on a title too many: formation B gives its id and source but
    // not 'second version', definitions D-2 and D-1A only their descriptions, and category #32 and
    // relationship #36 nothing. Source words come back in lower case without the underscore,
    // .NOT_KNOWN. as .notknown.
    const Attrs expected = {
        {"PRDCT_ID", "P-1"},
        {"PRDCT_NAME", "Bracket"},
        {"PRDCT_DESCRIPTION", "a bracket"},
        {"PRDCNT_NAME", "mech ctx"},
        {"PDFWSS_ID", "A"},
        {"PDFWSS_DESCRIPTION", "first version"},
        {"PDFWSS_SOURCE", ".bought."},
        {"PDFWSS2_ID", "B"},
        {"PDFWSS2_SOURCE", ".notknown."},
        {"PRDDFN_ID", "D-1"},
        {"PRDDFN_DESCRIPTION", "main"},
        {"PRDFCN_NAME", "part definition"},
        {"PRDDFN2_DESCRIPTION", "second"},
        {"PRDDFN1A_DESCRIPTION", "one a"},
        {"PRDFSH_NAME", "shape"},
        {"PRDFSH_DESCRIPTION", "of the part"},
        // The standard category is the first; the first other one (met before it) the second.
        {"PRPC_NAME", "detail"},
        {"PRPC_DESCRIPTION", "standard"},
        {"PRPC2_NAME", "bent"},
        {"PRPC2_DESCRIPTION", "first other"},
        // Only the relationship to a product-related category names the category.
        {"PRDCTG_NAME", "family"},
        {"PRDCTG_DESCRIPTION", "of parts"},
        {"PRCTRL_NAME", "rel"},
        {"PRCTRL_DESCRIPTION", "to detail"},
    };
    EXPECT_EQ(expected, first_part_attributes());
}

struct NoneCase {
    const char *id, *name;
    bool id_kept, name_kept;
};

// None, NONE and none count as no value, while another mixture of case such as NoNe is ordinary
// text. Id and name are judged apart: the second case drops the id none and keeps Name.
TEST_F(ProductImport, NoneTextsGiveNoProductIdOrName)
{
    const NoneCase cases[] = {{"None", "NONE", false, false},
                              {"none", "Name", false, true},
                              {"NoNe", "nOne", true, true}};
    for (const NoneCase &c : cases) {
        SCOPED_TRACE(c.id);
        // A new pair keeps the previous case's attributes out of the result; the flag is set after
        // it, as in reimport().
        fresh_pair();
        set_product_data_flag();
        std::string text = kPart;
        // The 15 characters are 'P-1' with its quotes (5), the comma (1) and 'Bracket' with its
        // quotes (9), so the description stays. If kPart no longer held this text, find() would
        // give npos and replace() would throw.
        text.replace(text.find("'P-1','Bracket'"), 15,
                     std::string("'") + c.id + "','" + c.name + "'");
        ASSERT_TRUE(import_text(pdtest::with_context(text)));
        Attrs a = first_part_attributes();
        EXPECT_EQ(c.id_kept, a.count("PRDCT_ID") == 1);
        EXPECT_EQ(c.name_kept, a.count("PRDCT_NAME") == 1);
        EXPECT_EQ(a["PRDCT_DESCRIPTION"], "a bracket");
    }
}

TEST_F(ProductImport, WithoutTheProductDataModuleNothingIsWritten)
{
    // Cleared before the passes run, so the text that fills the whole map in the first test now
    // gives no attribute.
    clear_product_data_flag();
    ASSERT_TRUE(read_text(pdtest::with_context(kPart)));
    import_passes();
    EXPECT_TRUE(first_part_attributes().empty());
}

TEST_F(ProductImport, APartKeepsTheFirstValueOfATitleAndAComponentCollectsEvery)
{
    int part = 0;
    ASSERT_EQ(wfi100(WFI_PART_FURTHER, &part), 0);
    init_pdm_import_lists();
    // Leading blanks are dropped before titles are compared, so the next call finds PRDCT_ID taken
    // and its value is discarded.
    put_part_attribute(part, "  PRDCT_ID", "first");
    put_part_attribute(part, "PRDCT_ID", "second");
    put_part_attribute(part, "PRDCT_NAME", nullptr); // unset value: nothing
    put_part_attribute(0, "PRDCT_NAME", "no part");
    add_attribute(part, "PRDCT_NAME", "by the reader"); // another writer's record counts too
    put_part_attribute(part, "PRDCT_NAME", "mine");
    // A vector keeps order and repeats, so a second value of a title would show here.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"PRDCT_ID", "first"},
                                                                {"PRDCT_NAME", "by the reader"}}),
              all_attributes(part));

    WFI_ENTITY *component = nullptr;
    ASSERT_EQ(wfi200(630, &component), 0);
    // With -1 as the part, the writer addresses the component set here, so this call must precede
    // the writes.
    set_current_part(-1, component);
    put_part_attribute(-1, " SEC_LEVEL", "secret");
    put_part_attribute(-1, "SEC_LEVEL", "confidential");
    // The blank goes before O_ is put in front, and both values stay in call order.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"O_SEC_LEVEL", "secret"},
                                                                {"O_SEC_LEVEL", "confidential"}}),
              record_attributes(component));
}

} // namespace
