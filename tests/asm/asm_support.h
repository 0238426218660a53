// Shared set-up of the assembly import tests: a fresh neutral store, the translator's menu file
// (message texts and option fields), a log collecting the messages, designs read from text or
// from the corpus, and the two import passes run over the current design.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "asm_import.h"
#include "geo_support.h"
#include "dispatch.h"
#include "geo.h"
#include "stepkit/stepkit.h"
#include "wfi.h"
#include "xlfui_message.h"

namespace asmtest {

using zqtest::occurrences;
using zqtest::p21;

// One product P with its definition #8 and shape #10 (ids #1 to #10).
extern const char *const kProduct;
// A millimetre geometric context #93 (units #90 to #92).
extern const char *const kMmContext;

// The geometry test set-up (store, menu, log), with the mappers filling the parts that the
// passes make current.
class AsmTest : public geotest::GeoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads text (or a corpus file) into the current design; false when unreadable.
    bool read_text(const std::string &text);
    bool read_corpus(const char *file);
    stepkit::Instance *inst(uint32_t id) { return design_ ? design_->find(id) : nullptr; }
    // Pass 0 and pass 1 as the import road runs them, with the output name given.
    void run_passes(const std::string &output = "asm_out/top.prt");
    // Forgets the previous run's lists and store, as a new pair does.
    void fresh_pair();
    void set_modules(bool solids, bool surfaces, bool wireframe);

public:
    // Records of a type in a neutral part, in index order.
    static std::vector<WFI_ENTITY *> records(int part, int type);
    using geotest::GeoTest::count_of;
    static std::string name_of(WFI_ENTITY *e, int element = 1);
    // The part attributes (type 110) of a part as title -> value.
    static std::vector<std::pair<std::string, std::string>> attributes(int part);
    static PartFile *part_file_named(const char *name);

protected:
    char *output_ = nullptr;
};

} // namespace asmtest
