// The presentation representation of an exported part (made and filled with styled items) and
// the neutral part whose colour table the export reads.
#include "pd_styles.h"

#include "stepkit/stepkit.h"

extern "C" stepkit::Instance *new_styled_representation(stepkit::Instance *context,
                                                        stepkit::Instance **item_set)
{
    if (item_set) *item_set = nullptr;
    stepkit::Design *design = stepkit::Design::current();
    if (!design) return nullptr;
    // The member create (an instance by type name), not the static one that makes a design.
    stepkit::Instance *(stepkit::Design::*create_instance)(const char *) = &stepkit::Design::create;
    stepkit::Instance *rep =
        (design->*create_instance)("mechanical_design_geometric_presentation_representation");
    if (!rep) return nullptr;
    rep->set_string("name", "");
    rep->new_aggregate("items");
    rep->set_ref("context_of_items", context);
    if (item_set) *item_set = rep;
    return rep;
}

extern "C" void add_styled_representation(stepkit::Instance *item_set,
                                          stepkit::Instance *styled_item)
{
    if (!item_set || !styled_item) return;
    stepkit::Aggregate items = item_set->aggregate("items");
    if (!items) items = item_set->new_aggregate("items");
    if (!items.contains(styled_item)) items.append_ref(styled_item);
}

namespace {
int colour_part = 1;
}

extern "C" void set_colour_part(int part_index) { colour_part = part_index; }
extern "C" int get_colour_part(void) { return colour_part; }
