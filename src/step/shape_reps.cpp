// Shape representations on import: their classes, the part nodes made for them, the mapping of
// their items into the nodes, and the reference-set records of the nodes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asm_import.h"
#include "dispatch.h"
#include "geo.h"
#include "pd_styles.h"
#include "step_msg_codes.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zqi_switches.h"

namespace {

// Null stands for an empty queue. queue_surface_model_body fills it, and map_representation_node
// moves the content into a node once a class 4 item has its record.
ItemList *surface_model_queue = nullptr;

struct ClassSuffix {
    int rep_class;
    const char *suffix;
    const char *word1; // no suffix when the name holds this word (and word2 when given)
    const char *word2;
};
// Classes 2 and 3 share "-c2", and their name must hold both words to go without it: "surf_wire"
// stays as it is, "surf_1" gets "-c2". Rows without words give their suffix whatever the name is.
const ClassSuffix suffixes[] = {
    {6, "-c6", "solid", nullptr}, {5, "-c5", "solid", nullptr}, {2, "-c2", "surf", "wire"},
    {3, "-c2", "surf", "wire"},   {4, "-c4", "surf", nullptr},  {8, "-c3", "wire", nullptr},
    {7, "-c0", nullptr, nullptr}, {0, "-c0", nullptr, nullptr},
};

// The suffix of the class, or null when the name already says what the suffix would.
const char *class_suffix(int rep_class, const char *name)
{
    // The first row of the class decides. The word search is case-sensitive, so "SOLID" in a name
    // does not save it from "-c6".
    for (const ClassSuffix &s : suffixes) {
        if (s.rep_class != rep_class) continue;
        if (s.word1 && strstr(name, s.word1) && (!s.word2 || strstr(name, s.word2))) return nullptr;
        return s.suffix;
    }
    return "-c0";
}

// Changes name in the caller's buffer, which needs room for the text kept, three suffix characters
// and the terminator: with keep 29 that is up to 33 bytes, with keep 27 up to 31.
void make_node(stepkit::Instance *representation, char *name, PartFile *part_file, size_t keep,
               bool clean)
{
    // The visited test pairs with the mark at the end: a representation already marked gets no
    // second node.
    if (!representation || !name || !part_file || representation->visited()) return;
    const char *suffix = class_suffix(shape_rep_class(representation), name);
    // The suffix is chosen from the full name, before any cutting. Without a suffix the name goes
    // into the node uncut and uncleaned.
    if (suffix) {
        if (strlen(name) > keep) name[keep] = '\0';
        if (clean) asm_clean_name_chars(name);
        strcat(name, suffix);
    }
    PartNode *node = PartNode::create(name);
    node->add_to_list5(representation);
    part_file->add_node(node);
    representation->mark();
}

void problem(uint32_t id, std::initializer_list<const char *> lines)
{
    asm_report_instance(id, lines.begin(), (int)lines.size());
}

// Returns the record made earlier when there is one, so an element used by two sets is not mapped
// twice. The status of the mapping is dropped; a null record is the only sign of failure.
WFI_ENTITY *lookup_or_map(stepkit::Instance *instance)
{
    WFI_ENTITY *record = nullptr;
    if (lookup_mapped_instance(instance, &record)) return record;
    map_step_instance(instance, &record);
    return record;
}

// Adds the records to the node itself and hands nothing back, so the caller's own record stays
// null. A missing element is reported and passed over, while the others are still mapped.
void map_set_elements(stepkit::Instance *set, PartNode *node)
{
    stepkit::Aggregate elements = set->aggregate("elements");
    if (elements.size() == 0) {
        problem(set->id(),
                {"Invalid geometric(_curve)_set definition.", "Can not process the entity.",
                 "Problem must be fixed by sending system."});
        return;
    }
    for (size_t k = 0; k < elements.size(); ++k) {
        stepkit::Instance *element = elements.ref_at(k);
        if (!element) {
            problem(set->id(), {"Invalid entity reference in geometric(_curve)_set."});
            continue;
        }
        if (WFI_ENTITY *record = lookup_or_map(element)) {
            node->add_to_list3(record);
            import_item_style(element, record);
        }
    }
}

// Walks from the model through its edge sets to the edges and maps the curve under each edge.
// Edges that are not an edge_curve, or have no geometry, are passed over without a message.
void map_edge_based_wireframe(stepkit::Instance *model, PartNode *node)
{
    stepkit::Aggregate sets = model->aggregate("ebwm_boundary");
    for (size_t k = 0; k < sets.size(); ++k) {
        stepkit::Instance *set = sets.ref_at(k);
        stepkit::Aggregate edges = set ? set->aggregate("ces_edges") : stepkit::Aggregate();
        for (size_t e = 0; e < edges.size(); ++e) {
            stepkit::Instance *edge = edges.ref_at(e);
            if (!edge || !edge->isa("edge_curve")) continue;
            stepkit::Instance *curve = edge->ref("edge_geometry");
            if (!curve) continue;
            WFI_ENTITY *record = nullptr;
            map_step_instance(curve, &record);
            if (!record) continue;
            // The limits come from the edge, not from the curve, so they have to be set on the
            // record here. The style, in contrast, is looked up on the curve.
            map_trim_points(edge, record);
            node->add_to_list3(record);
            import_item_style(curve, record);
        }
    }
}

// k counts from 1, as the element calls here do. A non-zero status means the member was not set,
// and the caller stops there.
int add_member(WFI_ENTITY *record, int k, void *word)
{
    WFI_ENTITY_REF *ref = nullptr;
    if (int status = wfi_element<111>(record, k, &ref)) return status;
    ref->entity = static_cast<WFI_ENTITY *>(word);
    return 0;
}

} // namespace

// Writes a heading with the instance number, then the given lines, then an empty line that closes
// the block.
extern "C" void asm_report_instance(uint32_t id, const char *const *lines, int count)
{
    xlfui_processMessage(STEP_MSG_INSTANCE_PROBLEM, 0, (int)id);
    for (int k = 0; k < count; ++k) xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, lines[k]);
    xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, "");
}

extern "C" void asm_clean_name_chars(char *name)
{
    // The loop ends before the terminator, which matters because strchr would find '\0' in the set
    // as well. A null name is accepted.
    for (char *p = name; p && *p; ++p)
        if (strchr(" $%+,[]~", *p)) *p = '_';
}

extern "C" int shape_rep_class(stepkit::Instance *r)
{
    if (!r) return 0;
    // The plain shape_representation is asked for last: the others are its subtypes in the STEP
    // schemas, so an earlier test that accepts subtypes would turn them all into class 7.
    if (r->isa("advanced_brep_shape_representation")) return 6;
    if (r->isa("faceted_brep_shape_representation")) return 5;
    if (r->isa("geometrically_bounded_surface_shape_representation")) return 2;
    if (r->isa("manifold_surface_shape_representation")) return 4;
    if (r->isa("geometrically_bounded_wireframe_shape_representation")) return 3;
    if (r->isa("edge_based_wireframe_shape_representation")) return 8;
    if (r->isa("shape_representation")) return 7;
    return 0;
}

// Uses the same numbers as shape_rep_class, but for a single item and only as far as the import
// switches allow; 0 means the item is not mapped. A geometric_curve_set gives 2 even when only
// wireframes are switched on.
extern "C" int classify_shape_items(stepkit::Instance *item)
{
    if (!item) return 0;
    if (process_solids_to_brep() &&
        (item->isa("manifold_solid_brep") || item->isa("faceted_brep") ||
         item->isa("brep_with_voids_and_faceted_brep") || item->isa("brep_with_voids")))
        return 6;
    if ((process_surface() || process_wireframe()) &&
        (item->isa("geometric_set") || item->isa("geometric_curve_set")))
        return 2;
    if (process_wireframe() && item->isa("edge_based_wireframe_model")) return 8;
    if (process_surface() && item->isa("shell_based_surface_model")) return 4;
    return 0;
}

extern "C" void suffix_part_name_by_class(stepkit::Instance *representation, char *name,
                                          PartFile *part_file)
{
    // 29 characters and the three of the suffix make at most 32.
    make_node(representation, name, part_file, 29, false);
}

extern "C" void suffix_component_name_by_class(stepkit::Instance *representation, char *name,
                                               PartFile *part_file)
{
    // Shorter than for parts: 27 and 3 make at most 30, and odd characters become '_' before the
    // suffix is added.
    make_node(representation, name, part_file, 27, true);
}

// For each representation of the node, maps the context first, then the items, and sorts the
// results by class: sets and wireframes into list 3, solids into list 1, surface bodies into list
// 2.
extern "C" void map_representation_node(PartFile *part_file, PartNode *node, const char *node_name)
{
    if (!node) return;
    for (ListItem *p = node->representations.head; p; p = p->next) {
        auto *representation =
            static_cast<stepkit::Instance *>(static_cast<InstanceItem *>(p)->word);
        if (!representation) continue;
        // Has to come before the items, because mapping a context sets the length and angle
        // factors the geometry mappers read.
        if (stepkit::Instance *context = representation->ref("context_of_items")) {
            WFI_ENTITY *units = nullptr;
            if (!lookup_mapped_instance(context, &units)) map_step_instance(context, &units);
        }
        representation->mark();
        stepkit::Aggregate items = representation->aggregate("items");
        for (size_t k = 0; k < items.size(); ++k) {
            stepkit::Instance *item = items.ref_at(k);
            if (!item) continue;
            int item_class = classify_shape_items(item);
            WFI_ENTITY *record = nullptr;
            // An item that was mapped before keeps its record and skips the switch, but the record
            // is still handed to the node below.
            if (!lookup_mapped_instance(item, &record)) {
                switch (item_class) {
                    // Classes 2 and 8 put their records into the node themselves and leave record
                    // null, so the test after the switch moves on to the next item.
                    case 2: map_set_elements(item, node); break;
                    case 4:
                    case 6:
                        // The mark is lifted for the mapping and set again afterwards, so the item
                        // ends up marked whether or not a record was made.
                        item->unmark();
                        map_step_instance(item, &record);
                        if (record) import_item_style(item, record);
                        item->mark();
                        break;
                    case 8: map_edge_based_wireframe(item, node); break;
                    default: break;
                }
            }
            if (!record) continue;
            if (item_class == 6) {
                // Solids go to the node of the part file that bears node_name, which need not be
                // the node being mapped; without such a node they stay here.
                PartNode *target = part_file ? part_file->find_node_by_name(node_name) : nullptr;
                if (!target) target = node;
                target->add_node_to_list1(record);
            } else if (item_class == 4) {
                // The node takes the queued bodies, not the record of the surface model itself.
                // The queue is then freed so that the next model does not receive the same bodies
                // again.
                if (surface_model_queue)
                    for (ListItem *q = surface_model_queue->head; q; q = q->next)
                        node->add_to_list2(static_cast<InstanceItem *>(q)->word);
                free_surface_model_queue();
            }
        }
    }
}

// Makes one record for each node that has members: name, origin at zero, identity matrix and the
// member list, in that order.
extern "C" void make_reference_set_records(PartFile *part_file)
{
    if (!part_file) return;
    for (ListItem *p = part_file->nodes.head; p; p = p->next) {
        auto *node = static_cast<PartNode *>(p);
        const char *name = node->name ? node->name : "";
        // These three spellings get no record. A node without a name does get one, with an empty
        // name.
        if (strcmp(name, "None") == 0 || strcmp(name, "none") == 0 || strcmp(name, "NONE") == 0)
            continue;
        // Must equal the number of items walked below, since the member array is sized with it
        // once and then filled without a further check.
        int members = node->solid_items.count + node->surface_items.count + node->curve_items.count;
        if (members == 0) continue;
        WFI_ENTITY *record = nullptr;
        if (wfi200(WFI_TYPE_REFERENCE_SET, &record) != 0 || !record) continue;
        // A failing store call leaves the remaining members unset; the record is kept.
        [&] {
            WFI_TEXT_REF *text = nullptr;
            if (wfi300(record, WFI_DESC(30), 1) || wfi_element<30>(record, 1, &text) ||
                wfi901(name, &text->text))
                return;
            WFI_XYZ *origin = nullptr;
            if (wfi300(record, WFI_DESC(1), 1) || wfi_element<1>(record, 1, &origin)) return;
            origin->x = origin->y = origin->z = 0.0;
            WFI_MATRIX *m = nullptr;
            if (wfi300(record, WFI_DESC(16), 1) || wfi_element<16>(record, 1, &m)) return;
            // Entries 0, 4 and 8 are the diagonal of the 3 by 3 matrix.
            for (int k = 0; k < 9; ++k) m->m[k] = (k % 4 == 0) ? 1.0 : 0.0;
            if (wfi300(record, WFI_DESC(111), members)) return;
            // Runs on across the three lists: with two solids and three surfaces, the solids take
            // 1 and 2, the surfaces 3 to 5, and the curves start at 6.
            int k = 1;
            for (const ItemList *list :
                 {&node->solid_items, &node->surface_items, &node->curve_items})
                for (ListItem *q = list->head; q; q = q->next)
                    if (add_member(record, k++, static_cast<InstanceItem *>(q)->word)) return;
        }();
        wfi115(part_file->part_index, record);
    }
}

extern "C" int queue_surface_model_body(WFI_ENTITY *body)
{
    // Allocated with malloc because free_surface_model_queue gives it to free.
    if (!surface_model_queue) surface_model_queue = ((ItemList *)malloc(sizeof(ItemList)))->init();
    InstanceItem *item = (InstanceItem *)malloc(sizeof(InstanceItem));
    item->init(body);
    surface_model_queue->append(item);
    return 0;
}

// Null when nothing is queued. The pointer is no longer valid after free_surface_model_queue.
extern "C" ItemList *surface_model_queue_list(void) { return surface_model_queue; }

extern "C" void free_surface_model_queue(void)
{
    if (!surface_model_queue) return;
    surface_model_queue->free_items();
    free(surface_model_queue);
    // Lets the next body start a new list and makes a second call do nothing.
    surface_model_queue = nullptr;
}

// Class 7 is enabled whatever the switches say, as a plain shape_representation does not tell what
// it holds; classify_shape_items then applies the switches to each item. Class 0, which also
// covers null, is never enabled.
extern "C" int is_representation_enabled(stepkit::Instance *representation)
{
    switch (shape_rep_class(representation)) {
        case 2:
        case 4: return process_surface() ? 1 : 0;
        case 3:
        case 8: return process_wireframe() ? 1 : 0;
        case 5:
        case 6: return process_solids_to_brep() ? 1 : 0;
        case 7: return 1;
        default: return 0;
    }
}
