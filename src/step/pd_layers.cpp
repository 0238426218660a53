// Layers and invisibility of an export: one presentation_layer_assignment per layer index and
// shown flag, named after the CAD layer, and one invisibility listing hidden layers and blanked
// items.
#include <stdio.h>

#include "pd_layers.h"
#include "stepkit/stepkit.h"

using stepkit::Instance;

namespace {

// Slot [n][shown]: the assignment of layer index n for hidden (0) or shown (1) items.
Instance *slots[256][2];
Instance *invisibility;

Instance *create(const char *type)
{
    stepkit::Design *design = stepkit::Design::current();
    if (!design) return nullptr;
    Instance *(stepkit::Design::*make)(const char *) = &stepkit::Design::create;
    return (design->*make)(type);
}

void add_invisible(Instance *x)
{
    if (!x) return;
    if (!invisibility) {
        invisibility = create("invisibility");
        if (!invisibility) return;
        invisibility->new_aggregate("invisible_items");
    }
    stepkit::Aggregate items = invisibility->aggregate("invisible_items");
    if (!items.contains(x)) items.append_ref(x);
}

} // namespace

extern "C" void clear_layer_slots(void)
{
    for (auto &slot : slots) slot[0] = slot[1] = nullptr;
    invisibility = nullptr;
}

extern "C" void export_layers(int layer_index, Instance *styled_item, int shown)
{
    if (styled_item) export_item_layer(layer_index, styled_item->ref("item"), shown);
}

extern "C" void export_item_layer(int layer_index, Instance *item, int shown)
{
    if (!item || layer_index < 0 || layer_index > 255) return;
    shown = shown ? 1 : 0;
    Instance *&assignment = slots[layer_index][shown];
    if (!assignment) {
        assignment = create("presentation_layer_assignment");
        if (!assignment) return;
        char text[32];
        snprintf(text, sizeof text, "%d", layer_index + 1);
        assignment->set_string("name", text);
        snprintf(text, sizeof text, "Layer %d", layer_index + 1);
        assignment->set_string("description", text);
        assignment->new_aggregate("assigned_items");
        if (!shown) add_invisible(assignment);
    }
    stepkit::Aggregate items = assignment->aggregate("assigned_items");
    if (!items.contains(item)) items.append_ref(item);
}

extern "C" void export_invisible_item(Instance *styled_item) { add_invisible(styled_item); }
