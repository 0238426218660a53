// The export occurrence list: the shape representations the product-structure export makes for
// the parts, in the order made, which the product-data export later ties to the parts' product
// definition shapes. The list exists from the first add until it is freed.
#include <stdlib.h>

#include "exp_driver.h"

namespace {

ItemList *export_occurrences = nullptr;

} // namespace

// Appends one representation, making the list on first use.
extern "C" void add_export_occurrence(stepkit::Instance *instance)
{
    if (!export_occurrences) export_occurrences = ((ItemList *)malloc(sizeof(ItemList)))->init();
    InstanceItem *item = (InstanceItem *)malloc(sizeof(InstanceItem));
    item->init(instance);
    export_occurrences->append(item);
}

// The list, or null while there is none.
extern "C" ItemList *get_export_occurrences(void) { return export_occurrences; }

// Frees the items and the list.
extern "C" void free_export_occurrences(void)
{
    if (!export_occurrences) return;
    export_occurrences->free_items();
    free(export_occurrences);
    export_occurrences = nullptr;
}
