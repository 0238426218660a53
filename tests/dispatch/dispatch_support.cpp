/*
 * Supplies the shared fixtures of the dispatch tests: a menu built from source text, a store and a
 * design held for the life of an object, and mappers that log into one shared vector, calls. A
 * test swaps such a mapper into a table row, runs the dispatcher and then reads calls, which
 * nothing here empties, so the test clears it first. The destructors undo what the constructors
 * did, so two swaps on one entry must end in reverse order.
 */
#include "dispatch_support.h"

#include "opt_flags.h"
#include "ps_structure.h"
#include "wfi.h"
#include "zqi_switches.h"

namespace dtest {

std::vector<Call> calls;

void load_menu(const std::string &fields)
{
    uitest::load_source("menu \"Test\" \"\" terminal=1\n" + fields +
                        "end\n"
                        "message 141 flags=TRACE args=d \"STEP instance #%d mapped.\"\n"
                        "message 145 flags=WARNING args=d \"Problem in STEP instance #%d:\"\n"
                        "message 37133 flags=WARNING args=s \"%s\"\n"
                        "message 31100 flags=WARNING args=d,d \"cycle #%d to #%d\"\n"
                        "message 31101 flags=ERROR args=s \"cyclic part %s\"\n"
                        "message 31102 flags=WARNING args=d,s \"not mapped %d %s\"\n"
                        "message 31016 flags=DEBUG args=d \"blocks %d\"\n"
                        "message 31017 flags=DEBUG args=d,d,d \"block %d %d %d\"\n");
}

std::string standard_fields(const std::string &modules)
{
    return "  select MODULES_MASK \"Data\" max=0\n" + modules +
           "  choose FORCE_IMPORT_ENTITY_NAMING \"Naming\"\n    option \"Off\"\n    option "
           "\"On\"\n";
}

int Log::count(const std::string &what) { return zqtest::occurrences(text(), what); }

Store::Store() { wfi000(); }
Store::~Store() { wfi001(); }

Text::Text(const std::string &data)
{
    std::string text = sktest::p21(data);
    design = stepkit::Design::read_buffer(text.data(), text.size(), "test.stp");
    EXPECT_NE(nullptr, design);
    if (design) design->make_current();
}
Text::~Text()
{
    if (design) stepkit::Design::destroy(design);
}

static int record(stepkit::Instance *instance, bool mark)
{
    calls.push_back({instance->id(), get_dispatch_pass()});
    if (mark) instance->mark();
    return 0;
}

int recording_mapper(stepkit::Instance *instance, double *, WFI_ENTITY **out)
{
    record(instance, true);
    WFI_ENTITY *e = nullptr;
    // The call is already recorded and the instance marked by now, so a failure here still shows
    // up in calls.
    if (wfi200(2620, &e) != 0) return 1;
    wfi115(get_current_part(), e);
    *out = e;
    return 0;
}

int recording_mapper_no_record(stepkit::Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    return record(instance, true);
}

int failing_mapper(stepkit::Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    // The instance stays unmarked, so a mark seen after a failed mapping must come from the
    // dispatcher.
    record(instance, false);
    return 1;
}

MapperSwap::MapperSwap(const char *name, int p, step_mapper mapper)
    : row(find_step_entity_row(name)), pass(p)
{
    EXPECT_NE(nullptr, row) << name;
    old = row ? row->mapper[pass] : nullptr;
    // An unknown row name fails the expectation above but writes nothing, and the destructor skips
    // it too.
    if (row) row->mapper[pass] = mapper;
}
MapperSwap::~MapperSwap()
{
    if (row) row->mapper[pass] = old;
}

void set_modules(bool solids, bool surfaces, bool wireframe, bool product_data)
{
    // Each switch is written either way, so no module setting from an earlier test survives this
    // call.
    solids ? enable_solids_to_brep() : disable_solids_to_brep();
    surfaces ? enable_surface() : disable_surface();
    wireframe ? enable_wireframe() : disable_wireframe();
    product_data ? set_product_data_flag() : clear_product_data_flag();
}

} // namespace dtest
