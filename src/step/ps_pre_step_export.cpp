// The pre-STEP-file mode on export: the pre-STEP file is the output design. Its products become
// product links, each documented definition naming the part file it stands for; a part the file
// already describes with geometry is not described again, and the others get a new shape tied to
// the file's product definition.
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "asm_import.h"
#include "dispatch.h"
#include "pl_links.h"
#include "ps_export.h"
#include "stepkit/stepkit.h"
#include "xlfui_message.h"

using stepkit::Instance;

namespace {

// What a property definition (a product definition shape) is the property of: its definition,
// through shape aspects to the shape they are aspects of.
Instance *property_target(Instance *property)
{
    Instance *target = property ? property->ref("definition") : nullptr;
    // The depth limit ends the walk if shape aspects refer to each other in a circle. A target
    // that is still a shape aspect then fails the product definition test in
    // export_part_documents.
    for (int depth = 0; target && target->isa("shape_aspect") && depth < 16; ++depth) {
        Instance *shape = target->ref("of_shape");
        target = shape ? shape->ref("definition") : nullptr;
    }
    return target;
}

// The part file a document id names: the id without its ".prt".
PartFile *part_file_named(const char *id)
{
    if (!id) return nullptr;
    std::string name(id);
    // "gear.prt" and "gear.PRT" both become "gear"; an id that is just ".prt" is left whole, as
    // cutting it would leave an empty name.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".prt") == 0)
        name.erase(name.size() - 4);
    return find_part_file_by_name(name.c_str());
}

} // namespace

extern "C" int find_cad_filename_document(Instance *instance, const char **name)
{
    // Plain product definitions carry no document list, so they are turned away before the
    // attribute is read.
    if (!instance || !instance->isa("product_definition_with_associated_documents")) return 0;
    stepkit::Aggregate documents = instance->aggregate("documentation_ids");
    for (size_t k = 0; k < documents.size(); ++k) {
        Instance *document = documents.ref_at(k);
        Instance *kind = document ? document->ref("kind") : nullptr;
        const char *type = kind ? kind->string("product_data_type") : nullptr;
        // Documents of another kind, or without one, are passed over; the first "cad_filename"
        // document decides.
        if (!type || strcmp(type, "cad_filename") != 0) continue;
        if (name) *name = document->string("id");
        return 1;
    }
    return 0;
}

extern "C" int shape_geometry_class(Instance *sdr)
{
    stepkit::Design *d = stepkit::Design::current();
    Instance *used = sdr ? sdr->ref("used_representation") : nullptr;
    if (!d || !used) return 0;
    // The geometry may sit in a representation tied to the used one rather than in it, so both
    // sides of plain relationships are searched, one step away only.
    std::vector<Instance *> reps{used};
    const char *with_transformation =
        "representation_relationship_with_transformation_and_shape_representation_relationship";
    for (Instance *r : d->instances_of("shape_representation_relationship")) {
        // Relationships with a transformation place a component in an assembly. Following them
        // would credit the assembly with its components' geometry.
        if (r->is_exactly(with_transformation)) continue;
        Instance *other = r->ref("rep_1") == used   ? r->ref("rep_2")
                          : r->ref("rep_2") == used ? r->ref("rep_1")
                                                    : nullptr;
        if (other && std::find(reps.begin(), reps.end(), other) == reps.end())
            reps.push_back(other);
    }
    int result = 0;
    for (Instance *rep : reps) {
        stepkit::Aggregate items = rep->aggregate("items");
        for (size_t k = 0; k < items.size(); ++k) {
            int c = classify_shape_items(items.ref_at(k));
            if (c != 0) {
                result = c;
                // Ends the scan of this representation only; a later one with a classified item
                // replaces the result.
                break;
            }
        }
    }
    return result;
}

extern "C" void export_part_documents(Instance *instance)
{
    Instance *sdr = nullptr, *rep = nullptr, *shape = nullptr, *definition = instance;
    // Accepts either a shape definition representation, from which the definition is looked up, or
    // a product definition itself, for which sdr, rep and shape stay null.
    if (instance && instance->isa("shape_definition_representation")) {
        sdr = instance;
        rep = sdr->ref("used_representation");
        shape = sdr->ref("definition");
        definition = property_target(shape);
    }
    // The shape of an assembly usage describes a placed occurrence and not a part, so it gets no
    // product link.
    if (!definition || definition->isa("next_assembly_usage_occurrence") ||
        !definition->isa("product_definition"))
        return;
    Instance *documents =
        definition->isa("product_definition_with_associated_documents") ? definition : nullptr;
    // The mark tells link_pre_step_shapes that this definition is dealt with, so its second pass
    // skips it.
    definition->mark();
    Instance *formation = definition->ref("formation");
    Instance *product = formation ? formation->ref("of_product") : nullptr;
    // Each product gets one link. A further definition or shape of the same product adds its
    // documents or its representation pair to that link instead of creating another.
    if (ProductLink *link = find_product_link(1, LINK_ROLE_PRODUCT, product, nullptr)) {
        if (documents)
            link->documents = documents;
        else if (sdr)
            link->add_name_pair(sdr, rep);
        return;
    }
    product_link_list->append(ProductLink::create(sdr, rep, shape, definition, nullptr, nullptr,
                                                  formation, nullptr, product, documents));
    if (!sdr || !documents) return;
    const char *name = nullptr;
    find_cad_filename_document(documents, &name);
    PartFile *f = part_file_named(name);
    // Both conditions count: the document must name a known part file, and the shape must hold
    // classified geometry. Otherwise the part remains pending and is exported.
    if (f && shape_geometry_class(sdr) != 0) f->mark_written();
}

extern "C" int link_pre_step_shapes(void)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d || !product_link_list) return 0;
    // Marks are set and tested between opening and closing the traversal, so both passes have to
    // run inside it.
    open_visit_traversal();
    std::vector<Instance *> sdrs, definitions;
    for (Instance *i : d->instances_of("shape_definition_representation")) sdrs.push_back(i);
    // Shapes go first so that links are created with their representations; the second pass then
    // adds only definitions that no shape led to.
    for (Instance *sdr : sdrs) export_part_documents(sdr);
    for (Instance *i : d->instances_of("product_definition")) definitions.push_back(i);
    for (Instance *pd : definitions)
        if (!pd->visited()) export_part_documents(pd);
    close_visit_traversal();
    return 0;
}

extern "C" void product_shapes_from_links(Instance **shapes, Instance **definitions)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d || !product_link_list || !shapes || !definitions) return;
    // Part indexes run from 0 to the header's count, hence the extra slot; both arrays need at
    // least that many entries.
    int slots = XLF_ask_WFI_PART_HEADER().count + 1;
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        Instance *definition = link->definition;
        // Starts as empty text because find_cad_filename_document leaves it untouched when there
        // is no such document.
        const char *name = "";
        find_cad_filename_document(link->documents, &name);
        PartFile *f = part_file_named(name);
        if (!definition || !f || f->part_index < 0 || f->part_index >= slots) {
            xlfui_processMessage(PS_MSG_PRE_STEP_NO_PART, definition ? (int)definition->id() : 0,
                                 name ? name : "");
            continue;
        }
        // A part the file describes keeps that shape (it was marked written when its shapes hold
        // geometry of the kinds exported; otherwise it is described anew on that shape).
        Instance *shape = link->definition_shape;
        // The file's own shape is reused only if the link has at least one representation pair;
        // otherwise a new shape is created on the same product definition and stored in the link
        // for later users.
        if (!(link->name_pairs && link->name_pairs->count > 0 && shape)) {
            shape = d->create("product_definition_shape");
            shape->set_string("name", name);
            shape->set_string("description", "created by geometry processor");
            shape->set_ref("definition", definition);
            link->definition_shape = shape;
        }
        // Slots of parts that no link names are not touched, so the caller must initialise both
        // arrays. If two links name the same part, the later one wins.
        shapes[f->part_index] = shape;
        definitions[f->part_index] = definition;
    }
}
