// People, dates, approvals and security classifications of an import: the same attributes
// whatever order the file gives the assignments and the instances they wait for.
#include <algorithm>

#include "pdata_support.h"

namespace {

using pdtest::Attrs;
using pdtest::PdTest;

// Imports one fixed part together with people, dates, approvals and a classification in several
// line orders, and checks that the recorded attributes stay the same. Each Order holds a
// permutation of kAssignments; the parameterised test joins its lines, puts kPart after them and
// imports the text. It then reads the attributes of the first part in part_file_list, leaves out
// the product's own and compares the rest with expected_attributes(). The instance numbers tie the
// two texts together: the assignments refer to #5 and #8 of kPart, so renumbering one means
// changing the other.
const char *const kPart =
    "#1=PRODUCT('P-1','Bracket','',(#4));\n"
    "#3=APPLICATION_CONTEXT('configuration controlled 3D designs of mechanical parts and "
    "assemblies');\n"
    "#4=MECHANICAL_CONTEXT('',#3,'mechanical');\n"
    "#5=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('A','',#1,.MADE.);\n"
    "#7=DESIGN_CONTEXT('',#3,'design');\n"
    "#8=PRODUCT_DEFINITION('D-1','',#5,#7);\n"
    "#10=PRODUCT_DEFINITION_SHAPE('','',#8);\n"
    "#20=SHAPE_REPRESENTATION('bracket',(#22),#93);\n"
    "#21=SHAPE_DEFINITION_REPRESENTATION(#10,#20);\n"
    "#22=AXIS2_PLACEMENT_3D('',#23,$,$);\n"
    "#23=CARTESIAN_POINT('',(0.,0.,0.));\n";

// The assignments, one instance a line, in an order that has every link before its user.
const std::vector<std::string> kAssignments = {
    "#40=PERSON('jd','Doe','John',('Q','R'),$,$);",
    "#41=ORGANIZATION('ORG1','Acme','');",
    "#42=PERSON_AND_ORGANIZATION(#40,#41);",
    "#43=PERSON_AND_ORGANIZATION_ROLE('creator');",
    "#44=CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT(#42,#43,(#8,#5));",
    "#45=PERSONAL_ADDRESS($,$,$,$,$,$,$,'Norway',$,'555-1',$,$,(#40),'');",
    "#50=SECURITY_CLASSIFICATION_LEVEL('secret');",
    "#51=SECURITY_CLASSIFICATION('','',#50);",
    "#52=CC_DESIGN_SECURITY_CLASSIFICATION(#51,(#5));",
    "#53=PERSON('off','Officer','Olga',$,$,$);",
    "#54=ORGANIZATION('ORG2','Guard','');",
    "#55=PERSON_AND_ORGANIZATION(#53,#54);",
    "#56=PERSON_AND_ORGANIZATION_ROLE('classification_officer');",
    "#57=CC_DESIGN_PERSON_AND_ORGANIZATION_ASSIGNMENT(#55,#56,(#51));",
    "#60=CALENDAR_DATE(2021,15,3);",
    "#61=COORDINATED_UNIVERSAL_TIME_OFFSET(2,$,.AHEAD.);",
    "#62=LOCAL_TIME(10,30,0.,#61);",
    "#63=DATE_AND_TIME(#60,#62);",
    "#64=DATE_TIME_ROLE('classification_date');",
    "#65=CC_DESIGN_DATE_AND_TIME_ASSIGNMENT(#63,#64,(#51));",
    "#66=DATE_TIME_ROLE('creation_date');",
    "#67=CC_DESIGN_DATE_AND_TIME_ASSIGNMENT(#63,#66,(#8));",
    "#70=APPROVAL_STATUS('approved');",
    "#71=APPROVAL(#70,'final');",
    "#72=APPROVAL_DATE_TIME(#63,#71);",
    "#73=APPROVAL_ROLE('approver');",
    "#74=APPROVAL_PERSON_ORGANIZATION(#55,#71,#73);",
    "#75=CC_DESIGN_APPROVAL(#71,(#8));",
    "#76=APPROVAL_STATUS('disapproved');",
    "#77=APPROVAL(#76,'sec level');",
    "#78=CC_DESIGN_APPROVAL(#77,(#51));",
};

Attrs expected_attributes()
{
    // Person #53 is both classification officer (#57) and design approver (#74), so "off" is
    // expected under two prefixes. Approval #77 has neither date nor person, which leaves SEC_APPR
    // with only a status and a value. The initials ('Q','R') are joined with a space.
    Attrs a = {
        {"CREATOR_ID", "jd"},
        {"CREATOR_LAST_NAME", "Doe"},
        {"CREATOR_FIRST_NAME", "John"},
        {"CREATOR_INITIAL", "Q R"},
        {"CREATOR_COMPANY", "Acme"},
        {"CREATOR_ORG_ID", "ORG1"},
        {"CREATOR_COUNTRY", "Norway"},
        {"CREATOR_PHONE", "555-1"},
        {"SEC_LEVEL", "secret"},
        {"SEC_PERSON_ID", "off"},
        {"SEC_PERSON_LAST_NAME", "Officer"},
        {"SEC_PERSON_FIRST_NAME", "Olga"},
        {"SEC_PERSON_COMPANY", "Guard"},
        {"SEC_PERSON_ORG_ID", "ORG2"},
        {"DES_APPR_STATUS", "approved"},
        {"DES_APPR_VALUE", "final"},
        {"DES_APPR_ID", "off"},
        {"DES_APPR_LAST_NAME", "Officer"},
        {"DES_APPR_FIRST_NAME", "Olga"},
        {"DES_APPR_COMPANY", "Guard"},
        {"DES_APPR_ORG_ID", "ORG2"},
        {"SEC_APPR_STATUS", "disapproved"},
        {"SEC_APPR_VALUE", "sec level"},
    };
    // The three dates share #63, reached through #65, #67 and #72, so one set of values serves all
    // prefixes.
    for (const char *p : {"SEC_ASSIGN_DATE", "CREATION_DATE", "DES_APPR_DATE"}) {
        std::string d = p;
        a[d + "_YEAR"] = "2021";
        // CALENDAR_DATE gives year, day, month: in (2021,15,3) the day is 15 and the month 3.
        a[d + "_DATE"] = "15";
        a[d + "_MONTH"] = "3";
        a[d + "_HOUR"] = "10";
        a[d + "_MINUTE"] = "30";
        a[d + "_OFFSET_HOURS"] = "2";
        // The enumeration value keeps its dots but is expected in lower case, although the text
        // has .AHEAD. in capitals.
        a[d + "_OFFSET_DIR"] = ".ahead.";
    }
    return a;
}

struct Order {
    const char *name;
    std::vector<std::string> lines;
};

// The lines with the one starting with `first` moved to the front.
std::vector<std::string> moved_first(std::vector<std::string> lines, const std::string &first)
{
    // rfind with position 0 is a prefix test. Callers include the "=" so that a short number
    // cannot match a longer one. Some line must match, because at + 1 is used below.
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string &l) { return l.rfind(first, 0) == 0; });
    // Rotating keeps the other lines in their relative order: a b c with c chosen becomes c a b.
    std::rotate(lines.begin(), at, at + 1);
    return lines;
}

std::vector<std::string> reversed(std::vector<std::string> lines)
{
    std::reverse(lines.begin(), lines.end());
    return lines;
}

class AssignmentOrder : public PdTest, public testing::WithParamInterface<Order> {};

TEST_P(AssignmentOrder, GivesTheSameAttributes)
{
    std::string data;
    for (const std::string &l : GetParam().lines) data += l + "\n";
    // The product and its shape come after the assignments, so the part is known last.
    ASSERT_TRUE(import_text(pdtest::with_context(data + kPart)));
    ASSERT_NE(nullptr, part_file_list->head);
    Attrs got;
    // compare() is nonzero when the prefix differs, so a key is kept only if it has none of the
    // six prefixes. Those attributes come from kPart and do not depend on the order under test.
    for (auto &kv : all_attributes(static_cast<PartFile *>(part_file_list->head)->part_index))
        if (kv.first.compare(0, 5, "PRDCT") && kv.first.compare(0, 6, "PDFWSS") &&
            kv.first.compare(0, 6, "PRDDFN") && kv.first.compare(0, 6, "PRDFSH") &&
            kv.first.compare(0, 6, "PRDFCN") && kv.first.compare(0, 6, "PRDCNT"))
            got.emplace(kv.first, kv.second);
    // Whole maps are compared, so an unexpected extra attribute fails as well as a missing one.
    EXPECT_EQ(expected_attributes(), got);
}

// Nested moves apply from the inside out: in date_before_approval #75 goes to the front first and
// #72 then passes it, giving #72, #75, #40 and so on. The name becomes part of the test name, so
// it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Orders, AssignmentOrder,
    testing::Values(
        Order{"links_first", kAssignments},
        // Every assignment before its classification, approval before its date and approver,
        // the address before its person's assignment.
        Order{"users_first", reversed(kAssignments)},
        Order{"address_first", moved_first(kAssignments, "#45=")},
        Order{"officer_before_classification", moved_first(kAssignments, "#57=")},
        Order{"date_before_approval", moved_first(moved_first(kAssignments, "#75="), "#72=")},
        Order{"classification_last",
              moved_first(reversed(moved_first(kAssignments, "#52=")), "#52=")}),
    [](const testing::TestParamInfo<Order> &i) { return std::string(i.param.name); });

} // namespace
