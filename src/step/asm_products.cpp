// Pass 0 of an import: the product structure of the STEP design becomes part files (one per
// product with a shape), part nodes (one per shape representation) and component occurrences.
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "asm_import.h"
#include "brep.h"
#include "dispatch.h"
#include "opt_flags.h"
#include "pd_loose_shapes.h"
#include "pl_links.h"
#include "schema_names.h"
#include "step_msg_codes.h"
#include "stepkit/stepkit.h"
#include "xlf_paths.h"
#include "xlf_strings.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace {

const char *const RELATIONSHIP_WITH_TRANSFORMATION =
    "representation_relationship_with_transformation_and_shape_representation_relationship";

// Kept for one pass: whether the design places its components by context-dependent shape
// representations and whether it holds bare relationships with transformation.
bool has_cdsr = false;
// Both flags are set in import_product_structure before any part is made. Bare relationships
// without context-dependent representations switch import_nauo and name_component_part to one part
// per shape definition instead of one per product.
bool has_rrwt = false;

// The instance an attribute selects, when it is one of the given types.
stepkit::Instance *selected(stepkit::Instance *instance, const char *attr)
{
    // A null instance gives null, so lookups can be chained; no type is tested here, which leaves
    // that to the caller.
    return instance ? instance->ref(attr) : nullptr;
}

// The product definition (or relationship) a property or shape definition is about.
stepkit::Instance *property_definition_target(stepkit::Instance *property, int depth = 0)
{
    stepkit::Instance *d = selected(property, "definition");
    // The depth limit ends the search when shape aspects refer to one another in a circle.
    if (!d || depth > 32) return nullptr;
    if (d->isa("product_definition") || d->isa("product_definition_relationship")) return d;
    // A shape aspect is a feature of some shape, so the search goes on from that shape to the
    // definition it belongs to.
    if (d->isa("shape_aspect")) return property_definition_target(d->ref("of_shape"), depth + 1);
    return nullptr;
}

// Users of an instance of exactly a type whose attribute refers to it.
std::vector<stepkit::Instance *> users_by(stepkit::Instance *target, const char *type,
                                          const char *attr)
{
    std::vector<stepkit::Instance *> out;
    if (!target) return out;
    // Being a user is not enough, because an instance may refer to the target through another
    // attribute; the named attribute itself must point at it.
    for (stepkit::Instance *u : target->design()->users_of(target))
        if (u->is_exactly(type) && u->ref(attr) == target) out.push_back(u);
    return out;
}

stepkit::Instance *new_shape_of(stepkit::Design *d, stepkit::Instance *definition)
{
    stepkit::Instance *shape = d->create("product_definition_shape");
    if (!shape) return nullptr;
    shape->set_string("name", " ");
    shape->set_string("description", " ");
    shape->set_ref("definition", definition);
    return shape;
}

stepkit::Instance *new_shape_definition(stepkit::Design *d, stepkit::Instance *shape,
                                        stepkit::Instance *rep)
{
    stepkit::Instance *sdr = d->create("shape_definition_representation");
    if (!sdr) return nullptr;
    sdr->set_ref("definition", shape);
    sdr->set_ref("used_representation", rep);
    return sdr;
}

void give_empty_shape(stepkit::Design *d)
{
    // Only the first product definition gets a shape. That is enough for the design to hold a
    // shape_definition_representation, so the import takes the normal path instead of the one for
    // loose shapes.
    stepkit::Cursor c = d->instances_of("product_definition");
    stepkit::Instance *definition = c.next();
    if (!definition) return;
    stepkit::Instance *rep = d->create("shape_representation");
    stepkit::Instance *context = d->create("representation_context");
    if (!rep || !context) return;
    rep->set_string("name", "");
    rep->new_aggregate("items");
    rep->set_ref("context_of_items", context);
    stepkit::Instance *shape = d->create("product_definition_shape");
    if (!shape) return;
    shape->set_string("name", "");
    shape->set_string("description", "");
    shape->set_ref("definition", definition);
    new_shape_definition(d, shape, rep);
}

std::string folder_of(const char *output)
{
    if (!output || !*output) return "";
    // The separator stays at the end, so a file name can be appended directly: "/out/top" gives
    // "/out/" and a bare "top" gives an empty string.
    return std::string(output, (size_t)(xlf_path_leaf(output) - output));
}

bool part_exists(const std::string &path)
{
    if (stepkit::file_exists(path.c_str())) return true;
    // The second try lower-cases the whole path, folder included, so "Out/Gear.prt" is also looked
    // for as "out/gear.prt".
    std::string lower = path;
    for (char &c : lower) c = (char)tolower((unsigned char)c);
    return stepkit::file_exists(lower.c_str());
}

// File names in the output folder that no component part may take: the top part's (the output
// name, which the CAD side completes with ".prt"), the seed parts' and the log's.
std::vector<std::string> reserved_names;

bool ends_with_prt(const std::string &name)
{
    // The length test comes first because a shorter name would make the pointer start before the
    // string.
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".prt") == 0;
}

void reserve_names(const char *output)
{
    // The list outlives an import, so names from an earlier run must be dropped first.
    reserved_names.clear();
    std::string top = xlf_path_leaf(output ? output : "");
    // An output of "pump" reserves "pump.prt", while "pump.PRT" is kept as it is.
    if (!top.empty()) reserved_names.push_back(ends_with_prt(top) ? top : top + ".prt");
    for (const char *keyword : {"BASE_PART_MM", "BASE_PART_IN", "LOG_FILE"}) {
        char *value = nullptr;
        if (xlfui_getStringField_str(keyword, &value) != 0 || !value) continue;
        std::string leaf = xlf_path_leaf(value);
        // Component files end in ".prt", so a log or seed file with another ending cannot clash
        // and is left out.
        if (ends_with_prt(leaf)) reserved_names.push_back(leaf);
    }
}

// A component file name (without ".prt") that one of the reserved files already holds; the
// comparison ignores case, as the one between part files does.
bool name_is_reserved(const char *name)
{
    std::string file = std::string(name) + ".prt";
    for (const std::string &r : reserved_names)
        if (strcasecmp(r.c_str(), file.c_str()) == 0) return true;
    return false;
}

void walk_sdrs(const char *folder, stepkit::Cursor c)
{
    for (stepkit::Instance *sdr = c.next(); sdr; sdr = c.next()) import_nauo(folder, sdr);
}

} // namespace

extern "C" void asm_output_folder(const char *output, char *folder, int size)
{
    if (size <= 0) return;
    // A folder longer than the buffer is cut off but still terminated; with a size of zero or less
    // nothing is written.
    snprintf(folder, (size_t)size, "%s", folder_of(output).c_str());
}

extern "C" void repair_shape_links(void)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return;
    // The instances are collected before the work starts, because the loop below creates new ones
    // in the same design.
    std::vector<stepkit::Instance *> cdsrs;
    for (stepkit::Instance *i : d->instances_of("context_dependent_shape_representation", false))
        cdsrs.push_back(i);
    for (stepkit::Instance *cdsr : cdsrs) {
        stepkit::Instance *rel = cdsr->ref("representation_relation");
        stepkit::Instance *rep_1 = nullptr, *rep_2 = nullptr;
        // If the relationship is not of both types, the representations stay null. Missing product
        // shapes are still made, but no shape definitions.
        if (rel && rel->isa("representation_relationship_with_transformation") &&
            rel->isa("shape_representation_relationship")) {
            rep_1 = rel->ref("rep_1");
            rep_2 = rel->ref("rep_2");
        }
        stepkit::Instance *pds = cdsr->ref("represented_product_relation");
        stepkit::Instance *usage = pds ? pds->ref("definition") : nullptr;
        if (!usage || !usage->isa("product_definition_relationship")) continue;
        stepkit::Instance *relating = usage->ref("relating_product_definition");
        stepkit::Instance *related = usage->ref("related_product_definition");
        std::vector<stepkit::Instance *> relating_shapes =
            users_by(relating, "product_definition_shape", "definition");
        std::vector<stepkit::Instance *> related_shapes =
            users_by(related, "product_definition_shape", "definition");
        stepkit::Instance *relating_shape =
            relating_shapes.empty() ? nullptr : relating_shapes.front();
        stepkit::Instance *related_shape =
            related_shapes.empty() ? nullptr : related_shapes.front();
        // The new shape is kept in the same variable as a found one, so the steps below can join a
        // representation to it.
        if (relating && !relating_shape) relating_shape = new_shape_of(d, relating);
        if (related && !related_shape) related_shape = new_shape_of(d, related);
        // A representation without a shape definition gets one joining it to the shape of its
        // product definition (the one found, or the one just made).
        if (rep_2 && relating_shape &&
            users_by(rep_2, "shape_definition_representation", "used_representation").empty())
            new_shape_definition(d, relating_shape, rep_2);
        // rep_1 goes with the related definition (the component) and rep_2 with the relating one
        // (the assembly), the usual roles of Relation::make. A representation that already has a
        // shape definition is left alone.
        if (rep_1 && related_shape &&
            users_by(rep_1, "shape_definition_representation", "used_representation").empty())
            new_shape_definition(d, related_shape, rep_1);
    }
}

extern "C" PartFile *name_component_part(const char *folder, stepkit::Instance *rep,
                                         stepkit::Instance *product)
{
    if (!rep || !part_file_list) return nullptr;
    // A marked product already has its part, so further shapes of it get none. This does not hold
    // when the design has only bare relationships, since there every representation needs a part
    // of its own to be placed.
    if (!(has_rrwt && !has_cdsr) && product && product->visited()) return nullptr;
    std::string name;
    // With the option off, the name stays empty and the representation's number is used below.
    if (!xlfui_isChooseField_str("USE_STEP_PRODUCT_ENTITY_PARTNAME_ON_IMPORT", "Off", nullptr)) {
        char *id = product ? product->string("id") : nullptr;
        if (id) {
            size_t lead = strspn(id, " ");
            // Shifts the text over its leading blanks within its own buffer; the ranges overlap,
            // hence memmove. The + 1 carries the terminator along: for "  A1" three bytes move.
            memmove(id, id + lead, strlen(id + lead) + 1);
            RemoveNonUnixFileChar(id);
            name = id;
        }
        stepkit::Instance *context = rep->ref("context_of_items");
        const char *identifier = context ? context->string("context_identifier") : nullptr;
        if (name.empty() && identifier) name = identifier;
        // A leading dot would make a hidden file on Unix, so ".cfg" becomes "_cfg".
        if (!name.empty() && name[0] == '.') name[0] = '_';
    }
    // The instance number is unique within the design, so it serves both as a last-resort name and
    // as the suffix that separates equal names.
    std::string number = std::to_string(rep->id());
    if (name.empty()) name = number;
    if (stepkit::Instance *context = rep->ref("context_of_items")) context->mark();
    PartFile *f = PartFile::create((name + ".prt").c_str(), 0, rep);
    // The new part is not in the list yet, so it cannot match itself. If "gear" is taken or
    // reserved and the representation is #120, the part becomes "gear120.prt".
    if (find_part_file_by_name(f->name) || name_is_reserved(f->name))
        f->rename((std::string(f->name) + number + ".prt").c_str());
    std::string dir = folder ? folder : "";
    // When existing files may not be overwritten, the number is added here as well, and the folder
    // goes into the new name: "/out/gear.prt" on disk leads to "/out/gear120.prt".
    if (xlfui_isChooseField_str("OVERWRITE_EXISTING_PARTS", "Off", nullptr) &&
        part_exists(dir + f->name + ".prt"))
        f->rename((dir + f->name + number + ".prt").c_str());
    f->set_context(rep->ref("context_of_items"));
    f->set_product(product);
    part_file_list->append(f);
    // This mark is what the test at the top looks for when the next shape of the same product
    // arrives.
    if (product) product->mark();
    return f;
}

extern "C" void import_nauo(const char *folder, stepkit::Instance *sdr)
{
    if (!sdr || !product_link_list) return;
    stepkit::Instance *rep = sdr->ref("used_representation");
    stepkit::Instance *shape = sdr->ref("definition");
    stepkit::Instance *definition = property_definition_target(shape);
    // The shape of a usage belongs to a placed component, not to a part, so it makes no part here.
    if (!definition || definition->isa("next_assembly_usage_occurrence") || !rep) return;
    stepkit::Instance *formation = definition->ref("formation");
    stepkit::Instance *product = formation ? formation->ref("of_product") : nullptr;

    stepkit::Instance *same_formation_definition = nullptr, *other_formation_definition = nullptr,
                      *other_formation = nullptr;
    // Looks through the product's other versions and definitions for the link record. Where
    // several qualify, the last one found is kept.
    if (product) {
        for (stepkit::Instance *f : product->design()->users_of(product)) {
            if (!f->isa("product_definition_formation") || f->ref("of_product") != product)
                continue;
            if (f != formation &&
                f->is_exactly("product_definition_formation_with_specified_source"))
                other_formation = f;
            for (stepkit::Instance *pd : users_by(f, "product_definition", "formation")) {
                // The conditional picks the variable to assign: one for another definition of this
                // formation, one for a definition of a different formation.
                if (pd == definition) continue;
                (f == formation ? same_formation_definition : other_formation_definition) = pd;
            }
        }
    }
    // A product that already has a link takes this shape as a further name pair, and no second
    // part is made. With only bare relationships this is skipped, so each shape definition gets
    // its own link and part.
    if ((has_cdsr || !has_rrwt) && product) {
        int kind = 0;
        if (ProductLink *link = find_product_link(1, LINK_ROLE_PRODUCT, product, &kind)) {
            link->add_name_pair(sdr, rep);
            if (link->part_file) map_part_validation_properties(link->part_file, shape);
            return;
        }
    }
    ProductLink *link = ProductLink::create(sdr, rep, shape, definition, other_formation_definition,
                                            same_formation_definition, formation, other_formation,
                                            product, nullptr);
    // The link is listed before its part is known and stays listed without one when
    // name_component_part returns null, so users of the list must test part_file.
    product_link_list->append(link);
    link->set_part_file(name_component_part(folder, rep, product));
    if (link->part_file) map_part_validation_properties(link->part_file, shape);
}

extern "C" void suffix_components(void)
{
    // Must run after the shape definitions have been walked, because later ones can still add name
    // pairs to links made earlier.
    if (!product_link_list) return;
    for (ListItem *p = product_link_list->head; p; p = p->next) {
        auto *link = static_cast<ProductLink *>(p);
        if (!link->part_file || !link->name_pairs) continue;
        for (ListItem *q = link->name_pairs->head; q; q = q->next) {
            auto *pair = static_cast<NamePair *>(q);
            suffix_component_name_by_class(pair->representation, pair->name, link->part_file);
        }
    }
}

extern "C" void join_shape_representations(stepkit::Instance *relationship)
{
    if (!relationship || !part_file_list) return;
    stepkit::Instance *rep_1 = relationship->ref("rep_1");
    stepkit::Instance *rep_2 = relationship->ref("rep_2");
    for (ListItem *p = part_file_list->head; p; p = p->next) {
        auto *f = static_cast<PartFile *>(p);
        // rep_1 is tried first. If only rep_2 belongs to a node of this part, the roles are
        // exchanged, so that other is the representation still to be added.
        PartNode *node = f->find_node_by_item(rep_1);
        stepkit::Instance *other = rep_2;
        if (!node) {
            node = f->find_node_by_item(rep_2);
            other = rep_1;
        }
        if (!node) continue;
        // A representation the node holds already is not added a second time (its items would
        // be filed twice).
        bool held = false;
        for (ListItem *q = node->representations.head; q; q = q->next)
            if (static_cast<InstanceItem *>(q)->word == other) held = true;
        if (!held && other) node->add_to_list5(other);
        // The first part that holds either representation takes the other one. The message below
        // is reached only when no part holds either of them.
        return;
    }
    xlfui_processMessage(STEP_MSG_RELATIONSHIP_WITHOUT_PART, 0);
}

extern "C" int import_product_structure(char **output)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return 0;
    has_cdsr = d->has_any("context_dependent_shape_representation", false);
    has_rrwt = d->has_any(RELATIONSHIP_WITH_TRANSFORMATION, false);
    // Must come before the tests for shape definitions below, since it can create the very
    // instances they look for.
    repair_shape_links();
    has_cdsr = d->has_any("context_dependent_shape_representation", false);
    // Edge numbers start above the largest instance number, those made by the repair included, so
    // the two cannot coincide: with a largest id of 5000 the first is 5001.
    if (d->has_any("poly_loop")) set_next_edge_number((int)d->largest_id() + 1);
    // Applies only to a design that has a product definition but no shape of any of these kinds.
    if (!d->has_any("shape_definition_representation") && !d->has_any("product_definition_shape") &&
        !d->has_any("shape_representation") && d->has_any("product_definition"))
        give_empty_shape(d);

    // The marks that keep a product from getting two parts belong to this traversal, so it must
    // enclose the walks that name the parts.
    d->begin_traversal();
    create_part_lists();
    if (!product_link_list) create_product_lists();
    std::string folder = folder_of(output ? *output : nullptr);
    // Must be done before the first part is named, because name_component_part checks against this
    // list.
    reserve_names(output ? *output : nullptr);
    if (!d->has_any("shape_definition_representation") || is_foreign_schema()) {
        clear_product_data_flag();
        xlfui_processMessage(STEP_MSG_NO_PRODUCT_SHAPES, 0);
        if (is_pre_step_file_mode()) {
            clear_pre_step_file_mode();
            xlfui_processMessage(STEP_MSG_PRE_STEP_MODE_OFF, 0);
        }
        // Identity axes in the first nine values and a zero origin in the last three, so loose
        // shapes stay where the file puts them.
        double origin[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        stepkit::Cursor shapes = d->instances_of("shape_representation");
        attach_loose_shape_representations(&shapes, origin, d);
    } else if (const stepkit::EntityDef *own =
                   d->schema() ? d->schema()->entity("shape_definition_representation") : nullptr) {
        // The entity is looked up in the design's own dictionary; if that does not define it, this
        // walk is skipped.
        walk_sdrs(folder.c_str(), d->instances_of(own, true));
    }
    // The compiled AP203 dictionary's type: for a file of the translator's own schema the same
    // instances again (their name pairs are added to the links made above). A design read with
    // another dictionary has no instance of it, so that dictionary is not loaded for it.
    const stepkit::Schema *ap203 =
        d->schema() && strcmp(d->schema()->name(), "config_control_design") == 0 ? d->schema()
                                                                                 : nullptr;
    if (const stepkit::EntityDef *sdr =
            ap203 ? ap203->entity("shape_definition_representation") : nullptr)
        walk_sdrs(folder.c_str(), d->instances_of(sdr, true));
    // Both walks are finished here, so the name pairs are complete.
    suffix_components();
    d->end_traversal();

    std::vector<stepkit::Instance *> relationships;
    for (stepkit::Instance *r : d->instances_of("shape_representation_relationship", false))
        relationships.push_back(r);
    // Joining comes before any occurrence is made: map_mapped_items goes through the
    // representations held by the nodes and would miss the items of one not joined yet.
    for (stepkit::Instance *r : relationships) join_shape_representations(r);
    map_mapped_items();
    // Context-dependent representations take precedence because they also carry the usage, and
    // with it the name and the assembly side. Bare relationships are mapped here only when there
    // are none.
    if (has_cdsr) {
        // Collected first, because making occurrences creates placement instances in the design
        // while it would still be iterated.
        std::vector<stepkit::Instance *> cdsrs;
        for (stepkit::Instance *i : d->instances_of("context_dependent_shape_representation"))
            cdsrs.push_back(i);
        for (stepkit::Instance *i : cdsrs) map_step_instance(i, nullptr);
    } else {
        // The same holds here: Relation::make creates a placement for each occurrence, so the list
        // is completed before mapping starts.
        std::vector<stepkit::Instance *> rels;
        for (stepkit::Instance *i : d->instances_of(RELATIONSHIP_WITH_TRANSFORMATION, false))
            rels.push_back(i);
        for (stepkit::Instance *i : rels) map_relationship_occurrence(i);
    }
    return 0;
}
