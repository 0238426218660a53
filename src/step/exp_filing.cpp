// Filing exported items: every item the export writes for a record goes under a part node of
// its part, the node named by the current node name ("none" for the part's own geometry, the
// reference-set name while a component's content is written), in the node's list that its
// type name chooses; the product-structure export later makes each node's lists into shape
// representations. Nodes are made from the part's reference-set records.
#include <string.h>
#include <strings.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "exp_driver.h"
#include "opt_flags.h"
#include "pd_styles.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"
#include "xlfui_message.h"

namespace {

enum Filing { FILE_SOLID, FILE_CURVE, FILE_POINT, FILE_SURFACE, FILE_OTHER };

struct FilingRule {
    const char *type;
    Filing filing;
};

const FilingRule filing_rules[] = {
    {"manifold_solid_brep", FILE_SOLID},
    {"faceted_brep", FILE_SOLID},
    {"brep_with_voids_and_faceted_brep", FILE_SOLID},
    {"brep_with_voids", FILE_SOLID},
    {"b_spline_curve_with_knots", FILE_CURVE},
    {"circle", FILE_CURVE},
    {"ellipse", FILE_CURVE},
    {"hyperbola", FILE_CURVE},
    {"parabola", FILE_CURVE},
    {"trimmed_curve", FILE_CURVE},
    {"line", FILE_CURVE},
    {"point", FILE_POINT},
    {"cartesian_point", FILE_POINT},
    {"curve_bounded_surface", FILE_SURFACE},
    // A surface model goes into the part's manifold surface representation, a bare surface into
    // its geometric set: the two kinds of item those representations may hold.
    {"shell_based_surface_model", FILE_OTHER},
};

const FilingRule *rule_named(const char *type)
{
    for (const FilingRule &rule : filing_rules)
        if (strcmp(rule.type, type) == 0) return &rule;
    return nullptr;
}

// By the exact type name; a complex instance (a rational B-spline curve) by the first of its
// leaf types that has a rule.
Filing filing_of(const stepkit::Instance *item)
{
    if (const FilingRule *rule = rule_named(item->type_name())) return rule->filing;
    if (item->is_complex())
        for (const stepkit::EntityDef *leaf : item->type()->leaves())
            if (const FilingRule *rule = rule_named(leaf->name)) return rule->filing;
    if (item->isa("surface")) return FILE_SURFACE;
    return FILE_OTHER;
}

// The items filed so far under each node (part index and node name) of this export, so that an
// item a later request returns again is neither filed nor styled twice there.
struct NodeFiling {
    int part_index;
    std::string name;
    std::unordered_set<const stepkit::Instance *> items;
};
std::vector<NodeFiling> filings;
size_t last_filing = 0;

// True the first time the item comes for the node.
bool first_filing(int part_index, const char *name, const stepkit::Instance *item)
{
    NodeFiling *node = nullptr;
    if (last_filing < filings.size() && filings[last_filing].part_index == part_index &&
        filings[last_filing].name == name)
        node = &filings[last_filing];
    for (size_t k = 0; !node && k < filings.size(); ++k) {
        if (filings[k].part_index != part_index || filings[k].name != name) continue;
        node = &filings[k];
        last_filing = k;
    }
    if (!node) {
        filings.push_back(NodeFiling{part_index, name, {}});
        last_filing = filings.size() - 1;
        node = &filings.back();
    }
    return node->items.insert(item).second;
}

const char *text_element(WFI_ENTITY *record)
{
    WFI_TEXT_REF *name = nullptr;
    return wfi_element<30>(record, 1, &name) == 0 && name ? name->text : nullptr;
}

} // namespace

extern "C" void reset_exported_item_filing(void)
{
    filings.clear();
    last_filing = 0;
}

extern "C" void add_exported_item_to_shape(int part_index, stepkit::Instance *item,
                                           WFI_ENTITY *record)
{
    if (!item) return;
    if (!get_current_node_name()) set_current_node_name("none");
    const char *node_name = get_current_node_name();
    if (!first_filing(part_index, node_name, item)) return;
    if (is_colour_layer_extension()) export_item_style(record, item, part_index);
    switch (filing_of(item)) {
        case FILE_SOLID: add_solid_item(part_index, item); break;
        case FILE_CURVE: add_curve_select(item, part_index, node_name); break;
        case FILE_POINT: add_point_select(item, part_index, node_name); break;
        case FILE_SURFACE: add_surface_select(item, part_index, node_name); break;
        case FILE_OTHER: add_other_item(part_index, item); break;
    }
}

extern "C" int add_solid_item(int part_index, stepkit::Instance *item)
{
    if (PartNode *node = part_node_for_select(part_index, get_current_node_name()))
        node->add_instance_to_list1(item);
    return 0;
}

extern "C" int add_other_item(int part_index, stepkit::Instance *item)
{
    if (PartNode *node = part_node_for_select(part_index, get_current_node_name()))
        node->add_instance_to_list4(item);
    return 0;
}

extern "C" int find_reference_set_record(int part_index, const char *name, WFI_ENTITY **record)
{
    if (record) *record = nullptr;
    if (!name) return 0;
    WFI_ENTITY *e = nullptr;
    for (int s = wfi135(part_index, WFI_TYPE_REFERENCE_SET, &e); s == 0 && e;
         s = wfi136(part_index, WFI_TYPE_REFERENCE_SET, &e)) {
        const char *text = text_element(e);
        if (!text || strcmp(text, name) != 0) continue;
        if (record) *record = e;
        return 1;
    }
    return 0;
}

extern "C" PartNode *make_part_node(int part_index, const char *name)
{
    WFI_ENTITY *reference_set = nullptr;
    if (find_reference_set_record(part_index, name, &reference_set)) {
        WFI_MATRIX *matrix = nullptr;
        WFI_XYZ *origin = nullptr;
        if (wfi_element<16>(reference_set, 1, &matrix) != 0 ||
            wfi_element<1>(reference_set, 1, &origin) != 0)
            return nullptr;
        return PartNode::create_placed(name, matrix->m, &origin->x);
    }
    if (strcasecmp(name, "none") != 0) xlfui_processMessage(EXPORT_MSG_NO_REFERENCE_SET, 0, name);
    return PartNode::create_with_instance(name, get_default_placement());
}
