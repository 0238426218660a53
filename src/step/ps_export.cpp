// Product-structure export: before the walk, one part file per neutral part and the header;
// after it, for each part file (children first) and each of its nodes, a shape_representation
// of the default placement named part-node, the B-rep, surface-model and geometric-set
// representations of the node's items tied to it, the part's product data, and the assembly
// usage of each component placed in it. A part's occurrences and validation properties are
// written once, however many nodes it has.
#include "ps_export.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "asm_import.h"
#include "exp_driver.h"
#include "geo.h"
#include "opt_flags.h"
#include "pd_attribute_keys.h"
#include "pd_export.h"
#include "pd_styles.h"
#include "run_loop.h"
#include "run_pair.h"
#include "stepkit/stepkit.h"
#include "xlf_math.h"
#include "xlfui_menu.h"

using stepkit::Instance;

namespace {

// How often the default placement went into an item set.
int placement_uses = 0;

// Gives an empty string when the field can't be read or holds no text, so callers can pass the
// result to a string setter without a null test.
const char *field_text(const char *keyword)
{
    char *text = nullptr;
    if (xlfui_getStringField_str(keyword, &text) != 0 || !text) return "";
    return text;
}

// A list attribute of a header instance holding the one text.
void set_single_text(Instance *header, const char *attr, const char *text)
{
    if (header) header->new_aggregate(attr).append_string(text);
}

// Creates the items list even though it starts empty, because callers go on to fetch it with
// aggregate("items") and append to it.
Instance *new_representation(stepkit::Design *d, const char *type, const char *name,
                             Instance *context)
{
    Instance *r = d->create(type);
    r->set_string("name", name);
    r->new_aggregate("items");
    if (context) r->set_ref("context_of_items", context);
    return r;
}

// The word of each list item must hold an Instance pointer, as it is cast without a check. A null
// list appends nothing.
void append_words(stepkit::Aggregate items, const ItemList *list)
{
    for (ListItem *p = list ? list->head : nullptr; p; p = p->next)
        items.append_ref(static_cast<Instance *>(static_cast<InstanceItem *>(p)->word));
}

// The solid items of every node of the part file, each once: the solids its validation
// properties describe.
void collect_solids(const PartFile *f, ItemList *solids)
{
    // The caller passes an uninitialised list, often on its stack, and must call free_items on it
    // afterwards.
    solids->init();
    for (ListItem *n = f->nodes.head; n; n = n->next)
        for (ListItem *p = static_cast<PartNode *>(n)->solid_items.head; p; p = p->next) {
            void *word = static_cast<InstanceItem *>(p)->word;
            bool seen = false;
            // Nodes may share a solid: with 10 and 11 in one node and 11 and 12 in the next, the
            // result is 10, 11, 12 in that order.
            for (ListItem *q = solids->head; q && !seen; q = q->next)
                seen = static_cast<InstanceItem *>(q)->word == word;
            if (seen) continue;
            // A list item carries its own next link and so can sit in one list only. The node
            // keeps its item, and a new one with the same word goes into the result.
            auto *item = (InstanceItem *)malloc(sizeof(InstanceItem));
            item->init(word);
            solids->append(item);
        }
}

bool validation_properties_wanted(void)
{
    // The first line fails only when the CD form of AP214 is set and neither the IS nor the DIS
    // form is. Otherwise the option alone decides.
    return (is_ap214_is() || is_ap214_dis() || !is_ap214_cd()) &&
           xlfui_isChooseField_str("EXPORT_VALPROPS", "On", nullptr);
}

// What one part file's export keeps between its nodes.
struct PartExport {
    // The design, the two arrays, the key table and pre_step serve the whole walk. The file, the
    // two done flags and last_representation belong to one part and are set anew for each. Both
    // arrays are indexed by neutral part index.
    stepkit::Design *design;
    PartFile *file;
    Instance **definitions, **shapes;
    attribute_key *table;
    int count;
    bool pre_step;
    bool occurrences_done, properties_done;
    Instance *last_representation;
};

// The part's product data for U: its definition shape when known, else made now.
void link_product(PartExport &x, Instance *u)
{
    int part = x.file->part_index;
    Instance *known = x.definitions ? x.definitions[part] : nullptr;
    // A known definition, or pre-STEP mode, means no product data is made here: the existing shape
    // is only tied to u. This is also the path of a part's later nodes once its definition is in
    // the array. In pre-STEP mode a part without a shape gets no link.
    if (known || x.pre_step) {
        Instance *shape = x.shapes ? x.shapes[part] : nullptr;
        if (shape && u) {
            Instance *sdr = x.design->create("shape_definition_representation");
            sdr->set_ref("definition", shape);
            sdr->set_ref("used_representation", u);
        }
    } else if (x.table && x.definitions && x.shapes) {
        export_part_keys(part, x.table, x.count, x.definitions, x.shapes);
    } else {
        // Leaves occurrences_done unset, so a later node of the part tries again.
        return;
    }
    // Must follow the code above, since a usage needs this part's own entry in definitions. The
    // transforms go into the representation of the first node that gets here. With a null u
    // nothing is written, yet the flag is set.
    if (!x.occurrences_done)
        export_occurrence_transforms(x.file, u, x.definitions, x.table, x.count);
    x.occurrences_done = true;
}

// The representations of one node of the part.
void export_node(PartExport &x, PartNode *node, bool first)
{
    PartFile *f = x.file;
    const char *n = node->name ? node->name : "none";
    // Part "bracket" with an unnamed node gives "bracket-none". The node's representations all
    // carry this name.
    std::string text = std::string(f->name ? f->name : "") + "-" + n;
    const ItemList *s = solid_item_set(f->part_index, n);
    int kind = 0;
    Instance *g = export_geometric_sets(f, n, &kind);
    const ItemList *o = other_item_set(f, n);
    // Without a representation context (a part without units) no representation can be
    // written: the part keeps its product data, without a shape.
    if (!f->context) {
        if (first) link_product(x, nullptr);
        return;
    }
    // The first node gets a representation even when it has no items, so the part has one to tie
    // its product data and components to. A later node without items makes none and uses
    // last_representation below.
    if (first || s || g || o) {
        Instance *u =
            new_representation(x.design, "shape_representation", text.c_str(), f->context);
        u->aggregate("items").append_ref(get_default_placement());
        // Counted so that the end of the export can tell whether the default placement is needed
        // at all.
        ++placement_uses;
        add_export_occurrence(u);
        link_product(x, u);
        // Comes after link_product because the properties need the shape, which may only then have
        // been put in the array. The solids of all nodes are passed at once, so the first node
        // with a representation settles the matter for the part.
        if (!x.properties_done && validation_properties_wanted()) {
            ItemList solids;
            collect_solids(f, &solids);
            Instance *shape = x.shapes ? x.shapes[f->part_index] : nullptr;
            export_part_validation_properties(f->part_index, shape, f->context,
                                              solids.count ? &solids : nullptr);
            solids.free_items();
        }
        x.properties_done = true;
        if (f->context) {
            if (s) {
                Instance *r = new_representation(x.design, "advanced_brep_shape_representation",
                                                 text.c_str(), f->context);
                append_words(r->aggregate("items"), s);
                relate_shape_representations(n, u, r);
            }
            if (o) {
                Instance *r = new_representation(x.design, "manifold_surface_shape_representation",
                                                 text.c_str(), f->context);
                append_words(r->aggregate("items"), o);
                relate_shape_representations(n, u, r);
            }
            if (g) {
                Instance *r = new_representation(
                    x.design,
                    kind == 2 ? "geometrically_bounded_wireframe_shape_representation"
                              : "geometrically_bounded_surface_shape_representation",
                    text.c_str(), f->context);
                r->aggregate("items").append_ref(g);
                relate_shape_representations(n, u, r);
            }
        }
        x.last_representation = u;
    }
    // For a node that wrote nothing this is the representation of an earlier node, so components
    // placed from an empty node still get one.
    Instance *u = x.last_representation;
    if (!u) return;
    if (f->context) {
        bool top = f->part_index == WFI_PART_EXPORT;
        f->context->set_string("context_identifier", top ? x.design->name() : f->name);
        f->context->set_string("context_type", top ? "TOP_LEVEL_ASSEMBLY_PART" : "COMPONENT_PART");
    }
    // Only parts numbered above the exported top part can be placed as components, so the top part
    // has no occurrences to serve.
    if (f->part_index <= WFI_PART_EXPORT || !occurrence_list) return;
    // The node "none", in any letter case, stands for the whole part and serves every occurrence
    // of it. Any other node serves only occurrences that name it exactly, case included.
    bool none = strcasecmp(n, "none") == 0;
    for (ListItem *p = occurrence_list->head; p; p = p->next) {
        auto *occurrence = static_cast<ComponentOccurrence *>(p);
        if (occurrence->child != f) continue;
        if (none || (occurrence->node_name && strcmp(occurrence->node_name, n) == 0))
            occurrence->set_export_representation(u);
    }
}

void export_part_file(PartExport &x)
{
    PartFile *f = x.file;
    if (f->written) {
        // Its description comes from the pre-STEP file; the context made for it goes.
        if (f->context) trash_unshared(x.design, f->context);
        return;
    }
    // Without a node the loop below would not run, and the part would get neither a representation
    // nor product data.
    if (f->nodes.count == 0) f->add_node(make_part_node(f->part_index, "none"));
    // Drops the entries gathered for the part before, so that those added by export_node belong to
    // this part alone.
    free_export_occurrences();
    bool first = true;
    for (ListItem *p = f->nodes.head; p; p = p->next) {
        export_node(x, static_cast<PartNode *>(p), first);
        first = false;
    }
}

// The instances a value refers to (in aggregates too) that nothing left uses.
void trash_unshared_references(stepkit::Design *d, const stepkit::Value *v)
{
    if (!v) return;
    // Lists may be nested, hence the recursion. A value that is neither a list nor a reference
    // ends it with a null target.
    if (v->kind == stepkit::Kind::List) {
        for (size_t j = 0; j < v->size(); ++j) trash_unshared_references(d, v->at(j));
        return;
    }
    Instance *target = v->as_ref();
    // The trashed test also ends the recursion when instances refer to each other in a ring.
    if (target && !target->trashed() && d->users_of(target).empty()) trash_unshared(d, target);
}

} // namespace

extern "C" int prepare_export_parts(void)
{
    create_part_lists();
    set_current_node_name("none");
    // The counter is static and would otherwise keep its value from an earlier export in the same
    // run.
    placement_uses = 0;
    char name[WFI_PART_NAME_MAX + 1];
    // The top part takes the input file's name, or its own when there is none. Both texts are
    // short-lived: input is freed at once and the name buffer is overwritten by the loop, so the
    // PartFile must not rely on them after create.
    if (wfi125(WFI_PART_EXPORT, name) == 0) {
        char *input = nullptr;
        get_pair_file_name(0, &input);
        part_file_list->append(PartFile::create(input ? input : name, WFI_PART_EXPORT, nullptr));
        free(input);
        // Part numbers are taken as consecutive: the loop stops at the first number for which
        // wfi125 fails.
        for (int k = WFI_PART_FURTHER; wfi125(k, name) == 0; ++k)
            part_file_list->append(PartFile::create(name, k, nullptr));
    }
    // Three unit axes followed by the origin at zero. The placement is made before the walk
    // because each node's representation lists it as its first item.
    double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    set_default_placement(copy_axis2_placement_3d_frame(identity));
    return 0;
}

extern "C" int write_step_header(void)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return 1;
    // Either header instance may be missing, in which case its fields are skipped. The result is 1
    // with or without a current design.
    Instance *name = d->header("file_name");
    set_single_text(name, "author", field_text("Author"));
    set_single_text(name, "organization", field_text("Organization"));
    if (name) {
        name->set_string("originating_system", PS_ORIGINATING_SYSTEM);
        name->set_string("authorization", field_text("Authorization"));
    }
    set_single_text(d->header("file_description"), "description", field_text("Description"));
    d->set_format("step");
    return 1;
}

extern "C" const ItemList *solid_item_set(int part_index, const char *node_name)
{
    PartFile *f = find_part_file(part_index);
    PartNode *node = f ? f->find_node_by_name(node_name) : nullptr;
    // An empty set is given as null, so callers need only test the pointer. It points into the
    // node and ends with the part lists.
    return node && node->solid_items.count ? &node->solid_items : nullptr;
}

extern "C" const ItemList *other_item_set(PartFile *part_file, const char *node_name)
{
    PartNode *node = part_file ? part_file->find_node_by_name(node_name) : nullptr;
    return node && node->other_items.count ? &node->other_items : nullptr;
}

extern "C" Instance *relate_shape_representations(const char *name, Instance *rep_1,
                                                  Instance *rep_2)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return nullptr;
    Instance *r = d->create("shape_representation_relationship");
    r->set_string("name", name);
    const char *n1 = rep_1 ? rep_1->string("name") : nullptr;
    const char *n2 = rep_2 ? rep_2->string("name") : nullptr;
    // Both representations of a node share one name, so part "bracket" gives "relationship between
    // bracket-none and bracket-none".
    std::string description =
        std::string("relationship between ") + (n1 ? n1 : "") + " and " + (n2 ? n2 : "");
    r->set_string("description", description.c_str());
    r->set_ref("rep_1", rep_1);
    r->set_ref("rep_2", rep_2);
    return r;
}

extern "C" int export_occurrence_transforms(PartFile *part_file, Instance *representation,
                                            Instance **definitions, attribute_key *table, int count)
{
    if (!occurrence_list || !representation) return 0;
    int written = 0;
    Instance *origin = get_default_placement();
    for (ListItem *p = occurrence_list->head; p; p = p->next) {
        auto *o = static_cast<ComponentOccurrence *>(p);
        // The export representation is set when the child part is written, so children must be
        // exported before their parents. Occurrences still without one are skipped.
        if (o->parent != part_file || !o->export_representation || !o->child) continue;
        PartNode *node = o->child->find_node_by_name(o->node_name);
        // The component is placed by its node's own coordinate system if it has one, otherwise by
        // the default placement.
        Instance *reference = node && node->placement ? node->placement : origin;
        double frame[12], placed[12], inverse[12], transform[12];
        read_transformation_frame(reference, frame);
        read_transformation_frame(o->placement, placed);
        invert_axis_frame(frame, inverse);
        // Gives the placement relative to the reference frame. With parallel axes, a reference at
        // (10, 0, 0) and a component placed at (25, 0, 0), the transform's origin is (15, 0, 0).
        CvuMathTformCombine(inverse, 1.0, placed, 1.0, transform);
        Instance *child = definitions ? definitions[o->child->part_index] : nullptr;
        Instance *parent = definitions ? definitions[part_file->part_index] : nullptr;
        // A usage needs both definitions (a part of a pre-STEP file may have none).
        if (!child || !parent) continue;
        // Made only after the test for both definitions, so that a skipped usage leaves no unused
        // placement in the design.
        Instance *t = copy_axis2_placement_3d_frame(transform);
        export_nauo(o->export_representation, representation, origin, t, child, parent, o->name,
                    o->instance_record, table, count);
        representation->aggregate("items").append_ref(t);
        ++written;
    }
    return written ? 1 : 0;
}

extern "C" void trash_empty_presentations(void)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return;
    for (Instance *r : d->instances_of("mechanical_design_geometric_presentation_representation"))
        if (r->aggregate("items").size() == 0) d->trash(r);
}

extern "C" void trash_unshared(stepkit::Design *d, Instance *instance)
{
    if (!d || !instance || instance->trashed()) return;
    // Trashed first so that it no longer counts as a user: a unit used only by this context then
    // has no users and goes too, while one shared with another context stays. The instance itself
    // is not tested for users, so the caller must know it can go. Its attributes stay readable
    // until the trash is emptied.
    d->trash(instance);
    for (size_t k = 0; k < instance->attribute_count(); ++k)
        trash_unshared_references(d, instance->attribute_value(k));
}

extern "C" int export_product_structure(void)
{
    stepkit::Design *d = stepkit::Design::current();
    // The part lists must have been made by prepare_export_parts. The result is 0 in every case.
    if (!d || !part_file_list) return 0;
    order_part_files();
    PartExport x{};
    x.design = d;
    build_attribute_key_table(&x.table, &x.count);
    mark_pdm_values_valid();
    alloc_part_arrays(&x.definitions, &x.shapes);
    x.pre_step = run_pre_step_file_mode() != 0;
    // Fills both arrays from the product links before the walk, so that link_product finds the
    // pre-STEP file's definitions instead of making new ones.
    if (x.pre_step && x.definitions && x.shapes) product_shapes_from_links(x.shapes, x.definitions);

    // The ordered list has parents before children, so it is walked backwards: top part 0,
    // subassembly 1 and bolt 2 are written as 2, 1, 0. Each parent then finds its children's
    // definitions and representations ready.
    for (int i = part_file_list->count - 1; i >= 0; --i) {
        x.file = static_cast<PartFile *>(part_file_list->item_at(i));
        x.occurrences_done = x.properties_done = false;
        x.last_representation = nullptr;
        export_part_file(x);
    }

    // Zero also means that no usage refers to the placement as its origin, since a usage needs a
    // representation and each node representation counts one use.
    if (placement_uses == 0 && get_default_placement()) trash_unshared(d, get_default_placement());
    set_default_placement(nullptr);
    set_colour_part(1);
    reset_product_contexts();
    reset_unit_state();
    // Frees the arrays only; the instances they point to belong to the design.
    free(x.definitions);
    free(x.shapes);
    free(x.table);
    trash_incomplete_validation_properties();
    free_export_occurrences();
    free_part_lists();
    trash_empty_presentations();
    // Comes last, after the steps that still trash instances or read trashed ones.
    d->empty_trash();
    return 0;
}
