// Colours and styles, as far as they go now: new_styled_representation and
// add_styled_representation build and fill the presentation representation of a part; the
// caches hold nothing yet, so clearing them does nothing; no colour, font or layer is taken from
// an imported item or written for an exported one (import_item_style still refuses an instance
// that is not a representation_item with -21); the colour part is kept for the colour writer.
#include "pd_styles.h"

#include "stepkit/stepkit.h"

extern "C" void clear_colour_cache(void) {}
extern "C" void clear_style_cache(void) {}

extern "C" stepkit::Instance *new_styled_representation(stepkit::Instance *context, stepkit::Instance **item_set) {
    if (item_set) *item_set = nullptr;
    stepkit::Design *design = stepkit::Design::current();
    if (!design) return nullptr;
    // The member create (an instance by type name), not the static one that makes a design.
    stepkit::Instance *(stepkit::Design::*create_instance)(const char *) = &stepkit::Design::create;
    stepkit::Instance *rep = (design->*create_instance)("mechanical_design_geometric_presentation_representation");
    if (!rep) return nullptr;
    rep->set_string("name", "");
    rep->new_aggregate("items");
    rep->set_ref("context_of_items", context);
    if (item_set) *item_set = rep;
    return rep;
}

extern "C" void add_styled_representation(stepkit::Instance *item_set, stepkit::Instance *styled_item) {
    if (!item_set || !styled_item) return;
    stepkit::Aggregate items = item_set->aggregate("items");
    if (!items) items = item_set->new_aggregate("items");
    if (!items.contains(styled_item)) items.append_ref(styled_item);
}

extern "C" int export_item_style(WFI_ENTITY *, stepkit::Instance *, int) { return 0; }

extern "C" int import_item_style(stepkit::Instance *item, WFI_ENTITY *) {
    if (!item || !item->isa("representation_item")) return -21;
    return 0;
}

extern "C" void import_styled_items(stepkit::Instance *, WFI_ENTITY *) {}
extern "C" void collect_record_colour(stepkit::Instance *, WFI_ENTITY *) {}

namespace {
int colour_part = 1;
}

extern "C" void set_colour_part(int part_index) { colour_part = part_index; }
extern "C" int get_colour_part(void) { return colour_part; }
