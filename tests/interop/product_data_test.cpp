// The product data of an export read by Open CASCADE's STEP reader: a two-part assembly whose
// top part sets every attribute key is exported, written and read by the independent reader,
// which must find no failure in the file and see the products, the occurrence, the people, the
// approvals and the security levels with the values the attributes gave.
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_CheckTool.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_Approval.hxx>
#include <StepBasic_ApprovalStatus.hxx>
#include <StepBasic_Person.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_SecurityClassificationLevel.hxx>
#include <StepData_StepModel.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <TCollection_HAsciiString.hxx>

#include <stdio.h>

#include <set>
#include <string>
#include <utility>

#include "opt_flags.h"
#include "pdata_support.h"

namespace {

std::string text_of(const Handle(TCollection_HAsciiString) & s)
{
    // A null handle becomes an empty string, so an entity with an unset text still yields a
    // comparable value such as "T-100/" instead of a dereference of null.
    return s.IsNull() ? "" : s->ToCString();
}

class ReferenceProductData : public pdtest::PdTest {};

TEST_F(ReferenceProductData, TheReferenceReaderSeesTheExportedProductData)
{
    WFI_ENTITY *record = make_assembly("top.prt", "pin.prt");
    ASSERT_NE(nullptr, record);
    const std::pair<const char *, const char *> attributes[] = {
        {"PRDCT_ID", "T-100"},           {"PRDCT_NAME", "Top assembly"},
        {"PRPC_NAME", "assembly"},       {"CREATOR_ID", "jd"},
        {"CREATOR_LAST_NAME", "Doe"},    {"CREATOR_FIRST_NAME", "John"},
        {"DES_APPR_STATUS", "approved"}, {"SEC_LEVEL", "secret"},
        {"CREATION_DATE_YEAR", "2024"},  {"CREATION_DATE_MONTH", "5"},
        {"CREATION_DATE_DATE", "17"}};
    for (const auto &kv : attributes) add_attribute(2, kv.first, kv.second);
    // This goes on the occurrence's record, not with the part attributes above, so the export has
    // two separate sources of security levels.
    add_record_attribute(record, "O_SEC_LEVEL", "proprietary");

    std::string text = export_imported();
    std::string path = std::string(ZQ_BINARY_DIR) + "/interop_product_data.stp";
    // Binary mode keeps the bytes as exported, with no line-end translation.
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(text.size(), fwrite(text.data(), 1, text.size(), f));
    // The file must be closed before the reader opens it by path: buffered bytes reach it only
    // here, and a late write error shows up as a nonzero result.
    ASSERT_EQ(fclose(f), 0);

    STEPControl_Reader reader;
    // Reading only loads the entities into the model; no shapes are transferred, since the checks
    // below look at the entities themselves.
    ASSERT_EQ(IFSelect_RetDone, reader.ReadFile(path.c_str()));
    Handle(StepData_StepModel) model = reader.StepModel();
    ASSERT_FALSE(model.IsNull());
    Interface_CheckTool tool(model);
    Interface_CheckIterator checks = tool.CompleteCheckList();
    int fails = 0;
    for (checks.Start(); checks.More(); checks.Next())
        if (checks.Value()->HasFailed()) ++fails;
    EXPECT_EQ(fails, 0);

    // Sets drop repeats and file order, so an approval status used by several entities appears
    // once.
    std::set<std::string> products, people, statuses, levels, usages;
    // Model entities are numbered from 1, so the upper bound is included.
    for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
        Handle(Standard_Transient) e = model->Value(i);
        // DownCast gives a null handle for an entity of another type, which makes the condition
        // false.
        if (auto p = Handle(StepBasic_Product)::DownCast(e))
            products.insert(text_of(p->Id()) + "/" + text_of(p->Name()));
        if (auto p = Handle(StepBasic_Person)::DownCast(e))
            people.insert(text_of(p->Id()) + "/" + text_of(p->LastName()));
        if (auto a = Handle(StepBasic_Approval)::DownCast(e))
            statuses.insert(text_of(a->Status()->Name()));
        if (auto l = Handle(StepBasic_SecurityClassificationLevel)::DownCast(e))
            levels.insert(text_of(l->Name()));
        if (auto u = Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(e))
            usages.insert(text_of(u->Id()));
    }
    // The pin has no product attributes set here, and its id and name are both expected as its
    // file name without the extension: "pin.prt" gives "pin/pin".
    EXPECT_EQ((std::set<std::string>{"T-100/Top assembly", "pin/pin"}), products);
    EXPECT_TRUE(people.count("jd/Doe"));
    EXPECT_TRUE(statuses.count("approved"));
    // None of the attributes set above holds this status, so it must come in addition to
    // "approved".
    EXPECT_TRUE(statuses.count("not_yet_approved"));
    // Equality also rejects extra levels: "secret" comes from SEC_LEVEL, "proprietary" from the
    // occurrence's O_SEC_LEVEL, and "confidential" from neither.
    EXPECT_EQ((std::set<std::string>{"secret", "confidential", "proprietary"}), levels);
    EXPECT_EQ(usages.size(), 1u);
}

} // namespace
