// Shared set-up of the product-data tests: the assembly import's test set-up with the
// product-data pass run after passes 0 and 1, the part attributes and component attributes it
// wrote, and an export of the imported parts made as the export driver makes one (a shape
// representation per part file joined to the part's shape, each component occurrence placed).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "asm_support.h"
#include "pd_attribute_keys.h"

namespace pdtest {

// Attributes by title, the first value of each title.
using Attrs = std::map<std::string, std::string>;

// What an import gave: attributes by part file name, component attributes (titles without
// "O_") by "parent/child/n" of each occurrence.
struct Imported {
    std::map<std::string, Attrs> parts;
    std::map<std::string, Attrs> components;
};

class PdTest : public asmtest::AsmTest {
public:
    // The part attributes (110) of a neutral part, every element in store order.
    static std::vector<std::pair<std::string, std::string>> all_attributes(int part);
    // The 234 elements of a record.
    static std::vector<std::pair<std::string, std::string>> record_attributes(WFI_ENTITY *record);

protected:
    void SetUp() override;
    void TearDown() override;

    // Passes 0, 1 and 2 over the current design, as an import runs them.
    void import_passes(const std::string &output = "pdata_out/top.prt");
    bool import_text(const std::string &data);
    bool import_corpus(const char *file);
    // The attributes and component attributes of the last import.
    static Imported imported();
    // Adds a part attribute record {title, value} to a part, as the CAD part reader does.
    static void add_attribute(int part, const char *title, const char *value);
    // Adds one element {title, value} to a record.
    static void add_record_attribute(WFI_ENTITY *record, const char *title, const char *value);

    // Two part files, the top one in neutral part 2 and the child in a further part, and one
    // occurrence of the child in the top; the occurrence's component record (none on failure).
    static WFI_ENTITY *make_assembly(const char *top, const char *child);

    // Exports every part file and occurrence of the last import into a new design and gives its
    // Part 21 text; the design is destroyed after.
    std::string export_imported();
    // Forgets the store and lists of the last import, as a new pair does, and imports text.
    bool reimport(const std::string &text);

    attribute_key *table_ = nullptr;
    int count_ = 0;
};

// The Part 21 text of a design read from data lines: a millimetre context #93 for shapes.
std::string with_context(const std::string &data);

} // namespace pdtest
