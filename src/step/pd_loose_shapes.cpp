// Shape representations that no product refers to get placeholder products before the product
// structure is read: a mapped representation gets a product of its own; the others share one
// product and are gathered, each through a representation map, into a new representation of a
// product named after the design.
#include "pd_loose_shapes.h"

#include <string>
#include <vector>

#include "geo.h"

using stepkit::Instance;

namespace {

stepkit::Design *target;

// A new instance in the design being given placeholders, else in the current design.
Instance *make(const char *type)
{
    stepkit::Design *design = target ? target : stepkit::Design::current();
    if (!design) return nullptr;
    Instance *(stepkit::Design::*create)(const char *) = &stepkit::Design::create;
    return (design->*create)(type);
}

// A shape_definition_representation joining a placeholder's shape to a representation.
void link(Instance *shape, Instance *representation)
{
    Instance *sdr = make("shape_definition_representation");
    if (!sdr) return;
    sdr->set_ref("definition", shape);
    sdr->set_ref("used_representation", representation);
}

const char *name_of(Instance *representation)
{
    const char *name = representation->string("name");
    return name ? name : "";
}

} // namespace

extern "C" Instance *create_placeholder_product(const char *name)
{
    Instance *product = make("product");
    Instance *formation = make("product_definition_formation");
    Instance *definition = make("product_definition");
    Instance *shape = make("product_definition_shape");
    if (!product || !formation || !definition || !shape) return nullptr;
    product->set_string("id", name ? name : "");
    product->set_string("name", name ? name : "");
    product->set_string("description", " ");
    product->new_aggregate("frame_of_reference");
    formation->set_string("id", " ");
    formation->set_string("description", " ");
    formation->set_ref("of_product", product);
    definition->set_string("id", " ");
    definition->set_string("description", " ");
    definition->set_ref("formation", formation);
    shape->set_string("name", " ");
    shape->set_string("description", " ");
    shape->set_ref("definition", definition);
    return shape;
}

extern "C" void attach_loose_shape_representations(stepkit::Cursor *shapes, const double *origin,
                                                   stepkit::Design *design)
{
    if (!shapes || !design) return;
    target = design;
    std::vector<Instance *> loose;
    for (Instance *r = shapes->next(); r; r = shapes->next())
        if (!r->is_exactly("definitional_representation_and_shape_representation"))
            loose.push_back(r);

    // Mapped representations first, each with a product named after it.
    for (Instance *map : design->instances_of("representation_map")) {
        Instance *mapped = map->ref("mapped_representation");
        for (size_t k = 0; k < loose.size(); ++k) {
            if (loose[k] != mapped) continue;
            link(create_placeholder_product(name_of(mapped)), mapped);
            loose.erase(loose.begin() + (long)k);
            break;
        }
    }
    if (loose.empty()) {
        target = nullptr;
        return;
    }

    std::string design_name = design->name() ? design->name() : "";
    Instance *shared = create_placeholder_product((design_name + "_shapes").c_str());
    design->make_current();
    Instance *placement = copy_axis2_placement_3d_frame(origin);
    Instance *context = loose.front()->ref("context_of_items");
    std::vector<Instance *> items;
    for (Instance *r : loose) {
        link(shared, r);
        Instance *map = make("representation_map");
        Instance *item = make("mapped_item");
        if (!map || !item) continue;
        map->set_ref("mapping_origin", placement);
        map->set_ref("mapped_representation", r);
        item->set_string("name", "");
        item->set_ref("mapping_source", map);
        item->set_ref("mapping_target", placement);
        items.push_back(item);
    }
    Instance *gathered = make("advanced_brep_shape_representation");
    if (gathered) {
        gathered->set_string("name", "created");
        stepkit::Aggregate a = gathered->new_aggregate("items");
        for (Instance *i : items) a.append_ref(i);
        gathered->set_ref("context_of_items", context);
        link(create_placeholder_product(design_name.c_str()), gathered);
    }
    target = nullptr;
}
