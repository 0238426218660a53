// Shared set-up of the topology mapping tests: the geometry tests' store, menu file and message
// log, fixtures read from tests/brep/fixtures, and the topology lists of a body record read
// back as plain items.
#pragma once

#include <vector>

#include "brep.h"
#include "geo_support.h"

namespace breptest {

// One item of the topology lists.
struct Item {
    int kind = 0;
    int label = 0;
    bool has_children = false;
    std::vector<int> children;
    WFI_ENTITY *entity = nullptr;
};

// An expected item: kind, label, children.
struct Row {
    int kind, label;
    std::vector<int> children;
};
void expect_rows(const std::vector<Row> &expected, const std::vector<Row> &got);
std::vector<Row> as_rows(const std::vector<Item> &items);
// An expected item with the type of its entity record (0: no entity).
struct TypedRow {
    int kind, label;
    std::vector<int> children;
    int type;
};
void expect_items(const std::vector<TypedRow> &expected, const std::vector<Item> &got);

class BrepTest : public geotest::GeoTest {
protected:
    void SetUp() override;

    // Runs a topology mapper on the instance of that id; its status.
    int run(int (*mapper)(stepkit::Instance *, double *, WFI_ENTITY **), uint32_t id,
            WFI_ENTITY **out);
    // The items of a body record, and its body kind.
    std::vector<Item> items(WFI_ENTITY *body, int *kind = nullptr);
    // The labels of the items of a kind, in list order.
    static std::vector<int> labels(const std::vector<Item> &items, int kind);
    // The STEP ids of the instances of a type (with subtypes), in design order.
    std::vector<int> ids_of(const char *type);
    // Descriptor 54 of a record, -1 when absent.
    int sense_of(WFI_ENTITY *e);
};

using zqtest::occurrences;

} // namespace breptest
