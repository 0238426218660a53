// Geometric sets: on export, loose curves, points and surfaces are filed under their part node
// as members of a geometric set select, and after the walk the members of a node become one
// geometric_set (when a surface is among them) or geometric_curve_set; on import, the members
// of the sets of one representation become records of the node (a road nothing takes yet).
#include <string.h>

#include "dispatch.h"
#include "exp_driver.h"
#include "pd_styles.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"

namespace {

// The node's list a member goes to: surfaces, or curves and points.
enum SelectList { SURFACES, CURVES };

// Answers 0 whether the item was filed or dropped, so a caller can't learn from the result that a
// name, item or part file was missing.
int add_select(stepkit::Instance *item, int part_index, const char *node_name, SelectList list)
{
    if (!node_name || !item) return 0;
    PartNode *node = part_node_for_select(part_index, node_name);
    if (!node) return 0;
    if (list == SURFACES)
        node->add_to_list2(item);
    else
        node->add_to_list3(item);
    return 0;
}

// The word is an untyped pointer and the cast holds only for lists filled with STEP instances, as
// on export; the import below files neutral records through add_to_list3.
void append_words(stepkit::Aggregate &elements, const ItemList &list)
{
    for (ListItem *p = list.head; p; p = p->next)
        elements.append_ref(static_cast<stepkit::Instance *>(static_cast<InstanceItem *>(p)->word));
}

} // namespace

extern "C" int add_surface_select(stepkit::Instance *item, int part_index, const char *node_name)
{
    return add_select(item, part_index, node_name, SURFACES);
}

extern "C" int add_curve_select(stepkit::Instance *item, int part_index, const char *node_name)
{
    return add_select(item, part_index, node_name, CURVES);
}

// Points share the list of curves, so a node holding just points and curves still becomes a
// geometric_curve_set.
extern "C" int add_point_select(stepkit::Instance *item, int part_index, const char *node_name)
{
    return add_select(item, part_index, node_name, CURVES);
}

// Finds the node or makes it on first use: two curves filed under one name end in the same node.
// The part file itself must already be listed, otherwise the answer is null.
extern "C" PartNode *part_node_for_select(int part_index, const char *node_name)
{
    PartFile *part_file = find_part_file(part_index);
    if (!part_file || !node_name) return nullptr;
    PartNode *node = part_file->find_node_by_name(node_name);
    if (!node) {
        node = make_part_node(part_index, node_name);
        part_file->add_node(node);
    }
    return node;
}

// Kind tells the caller what was made: 0 nothing, 1 geometric_set, 2 geometric_curve_set. It is
// zeroed first so that the early return leaves no stale value.
extern "C" stepkit::Instance *export_geometric_sets(PartFile *part_file, const char *node_name,
                                                    int *kind)
{
    if (kind) *kind = 0;
    PartNode *node = part_file ? part_file->find_node_by_name(node_name) : nullptr;
    stepkit::Design *design = stepkit::Design::current();
    if (!node || !design || node->surface_items.count + node->curve_items.count == 0)
        return nullptr;
    // One surface and three curves give kind 1 and a set of four elements, the surface first;
    // three curves alone give kind 2.
    int set_kind = node->surface_items.count > 0 ? 1 : 2;
    stepkit::Instance *set =
        design->create(set_kind == 1 ? "geometric_set" : "geometric_curve_set");
    set->set_string("name", node->name);
    stepkit::Aggregate elements = set->new_aggregate("elements");
    append_words(elements, node->surface_items);
    append_words(elements, node->curve_items);
    if (kind) *kind = set_kind;
    return set;
}

// The result counts the representation's items, whatever their type, not the sets or elements that
// were imported.
extern "C" int import_geometric_sets(stepkit::Instance *representation, PartFile *part_file,
                                     const char *node_name)
{
    if (!representation) return 0;
    if (stepkit::Instance *context = representation->ref("context_of_items")) {
        WFI_ENTITY *units = nullptr;
        if (!lookup_mapped_instance(context, &units)) map_step_instance(context, &units);
    }
    stepkit::Aggregate items = representation->aggregate("items");
    for (size_t k = 0; k < items.size(); ++k) {
        stepkit::Instance *set = items.ref_at(k);
        // Both type names are tested because is_exactly does not accept a subtype.
        if (!set || set->visited() ||
            !(set->is_exactly("geometric_set") || set->is_exactly("geometric_curve_set")))
            continue;
        stepkit::Aggregate elements = set->aggregate("elements");
        for (size_t e = 0; e < elements.size(); ++e) {
            stepkit::Instance *element = elements.ref_at(e);
            if (!element) continue;
            WFI_ENTITY *record = nullptr;
            // An element that already has a record is not filed again; its record just gets the
            // standalone status. A new one is mapped and joins the node if that exists, and both
            // kinds then take their style.
            if (lookup_mapped_instance(element, &record)) {
                if (record) wfi241(record, WFI_STATUS_ALONE);
            } else {
                map_step_instance(element, &record);
                PartNode *node = part_file ? part_file->find_node_by_name(node_name) : nullptr;
                if (record && node) node->add_to_list3(record);
            }
            if (record) import_item_style(element, record);
        }
    }
    return (int)items.size();
}
