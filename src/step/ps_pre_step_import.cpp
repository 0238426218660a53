// The pre-STEP-file mode on import: after the assembly and geometry passes the design keeps only
// its product structure. Its shapes, placements, shape relationships and (with the colour and
// layer extension) presentation are discarded, and each product definition is replaced by one
// documented by the CAD part file built for it, so that the design saved back describes the
// assembly whose geometry lives in the part files.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "opt_flags.h"
#include "pd_export.h"
#include "pl_links.h"
#include "ps_export.h"
#include "run_loop.h"
#include "stepkit/stepkit.h"
#include "wfi.h"
#include "xlf_paths.h"

using stepkit::Instance;

namespace {

// The instances of a type (with subtypes) as they stand now: trashing them while a cursor walks
// the extent would skip some.
std::vector<Instance *> instances(stepkit::Design *d, const char *type)
{
    std::vector<Instance *> v;
    for (Instance *i : d->instances_of(type)) v.push_back(i);
    return v;
}

// Every reference to `from` in the value becomes one to `to` (in aggregates too); true when one
// did.
bool repoint_value(stepkit::Value *v, Instance *from, Instance *to)
{
    if (!v) return false;
    if (v->kind == stepkit::Kind::Ref && v->ref == from) {
        v->ref = to;
        return true;
    }
    bool changed = false;
    if (v->kind == stepkit::Kind::List)
        for (size_t k = 0; k < v->size(); ++k) changed |= repoint_value(v->at(k), from, to);
    return changed;
}

// Every user of the old definition refers to the new one instead: the approvals, dates and
// people assigned to it, its assembly usages, and whatever else names it (property
// definitions, document references, other relationships), so that none is left with an unset
// reference once the old one is gone.
void repoint_users(stepkit::Design *d, Instance *from, Instance *to)
{
    for (Instance *user : d->users_of(from)) {
        if (user == to) continue;
        for (size_t k = 0; k < user->attribute_count(); ++k) {
            stepkit::Value *v = user->attribute_value(k);
            if (v->kind == stepkit::Kind::Ref) {
                if (v->ref == from) user->set_ref(user->attribute_info(k).def->name, to);
            } else {
                repoint_value(v, from, to);
            }
        }
    }
}

// What describes a shape that goes: the property definitions of it and of its aspects, with
// their representations, so that none is left naming nothing.
void trash_shape_properties(stepkit::Design *d, Instance *shape)
{
    for (Instance *user : d->users_of(shape)) {
        if (user->isa("shape_aspect") || user->isa("property_definition")) {
            trash_shape_properties(d, user);
            trash_unshared(d, user);
        } else if (user->isa("property_definition_representation")) {
            trash_unshared(d, user);
        }
    }
}

void new_constraint(stepkit::Design *d, Instance *document, const char *element, const char *value)
{
    Instance *c = d->create("document_usage_constraint");
    c->set_ref("source", document);
    c->set_string("subject_element", element);
    c->set_string("subject_element_value", value);
}

// The name of the file a part file's records are saved in, without ".prt": the main part goes
// to the pair's output (or to the name the import gave it instead), every other part under its
// own name. A document naming another file would not find its part again on export.
std::string saved_part_name(const PartFile *f)
{
    std::string name = f->name;
    if (f->part_index != WFI_PART_MAIN) return name;
    char renamed[WFI_PART_NAME_MAX + 8] = "";
    char *output = nullptr;
    if (wfi125(WFI_PART_MAIN, renamed) == 0 && renamed[0])
        name = xlf_path_leaf(renamed);
    else if (get_pair_file_name(1, &output) && output[0])
        name = xlf_path_leaf(output);
    free(output);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".prt") == 0)
        name.resize(name.size() - 4);
    return name.empty() ? std::string(f->name) : name;
}

} // namespace

extern "C" void trash_shape_representations(void)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return;
    for (Instance *r : instances(d, "shape_representation")) trash_unshared(d, r);
    for (Instance *sdr : instances(d, "shape_definition_representation")) {
        if (sdr->trashed()) continue;
        Instance *shape = sdr->ref("definition");
        d->trash(sdr);
        if (shape && shape->isa("product_definition_shape")) {
            trash_shape_properties(d, shape);
            d->trash(shape);
        }
    }
    const char *with_transformation =
        "representation_relationship_with_transformation_and_shape_representation_relationship";
    for (Instance *r : instances(d, "shape_representation_relationship")) {
        if (r->trashed()) continue;
        if (r->is_exactly(with_transformation))
            if (Instance *t = r->ref("transformation_operator")) trash_unshared(d, t);
        d->trash(r);
    }
    for (Instance *c : instances(d, "context_dependent_shape_representation")) {
        if (c->trashed()) continue;
        Instance *shape = c->ref("represented_product_relation");
        d->trash(c);
        if (shape) {
            trash_shape_properties(d, shape);
            d->trash(shape);
        }
    }
    for (Instance *p : instances(d, "axis2_placement_3d")) trash_unshared(d, p);
    if (is_colour_layer_extension()) {
        for (Instance *p : instances(d, "mechanical_design_geometric_presentation_representation"))
            trash_unshared(d, p);
        for (Instance *p : instances(d, "presentation_layer_assignment")) trash_unshared(d, p);
    }
    d->empty_trash();
}

extern "C" void link_part_file_documents(PartFile *part_file, Instance *definition)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d || !part_file || !definition) return;
    Instance *document =
        export_part_document("cad_filename", saved_part_name(part_file).c_str(), 0);
    if (!document) return;
    new_constraint(d, document, "application_domain", "CAD");
    new_constraint(d, document, "character_code", "BINARY");
    new_constraint(d, document, "creating_system", "RUREZ10-ERID");

    Instance *replacement = d->create("product_definition_with_associated_documents");
    for (const char *attr : {"id", "description", "formation", "frame_of_reference"})
        if (const stepkit::Value *v = definition->find(attr)) replacement->set(attr, *v);
    replacement->new_aggregate("documentation_ids").append_ref(document);
    repoint_users(d, definition, replacement);
    d->trash(definition);
}

extern "C" int import_pre_step_links(void)
{
    trash_shape_representations();
    for (ListItem *p = product_link_list ? product_link_list->head : nullptr; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        // A definition two links share is replaced once.
        if (link->definition && !link->definition->trashed())
            link_part_file_documents(link->part_file, link->definition);
    }
    if (stepkit::Design *d = stepkit::Design::current()) d->empty_trash();
    return 0;
}
