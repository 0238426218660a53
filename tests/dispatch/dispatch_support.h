// Helpers of the dispatch tests: a menu with the option fields and messages these modules use,
// the messages they send, a neutral store, designs read from text, and mappers that record
// their calls in place of the table's own.
#pragma once

#include <string>
#include <vector>

#include "dispatch.h"
#include "helpers.h"
#include "ui_support.h"

namespace dtest {

// Loads a menu of these field lines (menu source syntax) with the messages of the dispatch.
void load_menu(const std::string &fields);
// The standard fields: modules, export forms, naming and the import options, as the
// translator's menu has them.
std::string standard_fields(const std::string &modules = "");

// Captures the messages routed to the log while alive.
struct Log {
    uitest::Windows windows{0, 0, 0x7fff};
    std::string text() { return windows.log_text(); }
    int count(const std::string &what);
};

// A fresh neutral store while alive.
struct Store {
    Store();
    ~Store();
};

// A design read from data lines (made current; destroyed with the holder).
struct Text {
    stepkit::Design *design;
    explicit Text(const std::string &data);
    ~Text();
    stepkit::Instance *at(uint32_t id) const { return design->find(id); }
};

// One call a recording mapper received.
struct Call {
    uint32_t id;
    int pass;
};
extern std::vector<Call> calls;
// Records the call, marks the instance and makes a point record (2620) in the current part.
int recording_mapper(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
// Records the call, marks the instance and makes no record.
int recording_mapper_no_record(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
// Records the call and fails.
int failing_mapper(stepkit::Instance *instance, double *context, WFI_ENTITY **out);

// Puts a mapper into a row's entry for a pass while alive (the row's own is put back after).
struct MapperSwap {
    step_entity_map *row;
    int pass;
    step_mapper old;
    MapperSwap(const char *name, int pass, step_mapper mapper);
    ~MapperSwap();
};

// Sets the modules as set_import_modules does from MODULES_MASK texts.
void set_modules(bool solids, bool surfaces, bool wireframe, bool product_data);

} // namespace dtest
