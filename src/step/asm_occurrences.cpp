// Component occurrences on import: from context-dependent shape representations (pass 0), from
// bare relationships with transformation, and from mapped items; and the component-instance
// record of each occurrence in its parent's neutral part (pass 1).
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "asm_import.h"
#include "dispatch.h"
#include "geo.h"
#include "pl_links.h"
#include "step_msg_codes.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"
#include "xlf_math.h"
#include "xlf_strings.h"
#include "xlfui_message.h"

namespace {

void problem(uint32_t id, std::initializer_list<const char *> lines)
{
    asm_report_instance(id, lines.begin(), (int)lines.size());
}

// Returns false and leaves out untouched when there is no instance or it holds fewer than three
// ratios, so a two-dimensional direction counts as missing. The ratios are copied as they stand;
// orthonormal_frame does the scaling.
bool direction_of(stepkit::Instance *d, double *out)
{
    if (!d) return false;
    stepkit::Aggregate r = d->aggregate("direction_ratios");
    if (r.size() < 3) return false;
    for (int k = 0; k < 3; ++k) out[k] = r.real_at((size_t)k);
    return true;
}

double length(const double *v) { return sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Unit z from the axis, x from the reference direction made perpendicular to z, y = z x x.
// A missing or null axis is z; a missing reference direction, or one along the axis, is
// replaced by a perpendicular of the axis.
void orthonormal_frame(const double *axis, const double *ref, double *frame)
{
    // These defaults stand for a missing axis; x is overwritten below in either case.
    double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    if (axis && length(axis) > 1e-12)
        for (int k = 0; k < 3; ++k) z[k] = axis[k] / length(axis);
    double r[3];
    bool have_ref = ref && length(ref) > 1e-12;
    if (have_ref) {
        // Takes away the part of ref that lies along z. With z = (0,0,1) and ref = (3,0,4), dot is
        // 4, r becomes (3,0,0) and x ends as (1,0,0).
        double dot = ref[0] * z[0] + ref[1] * z[1] + ref[2] * z[2];
        for (int k = 0; k < 3; ++k) r[k] = ref[k] - dot * z[k];
        // The limit is relative to the length of ref, so scaling the reference direction does not
        // change the outcome. A ref along z leaves almost nothing in r, and dividing by its length
        // below would give a meaningless x.
        have_ref = length(r) > 1e-9 * length(ref);
    }
    if (!have_ref) {
        // The world axis least aligned with z, made perpendicular.
        int least = fabs(z[0]) <= fabs(z[1]) && fabs(z[0]) <= fabs(z[2]) ? 0
                    : fabs(z[1]) <= fabs(z[2])                           ? 1
                                                                         : 2;
        // For z = (0,0,1) least is 0, so w = (1,0,0) and x = (1,0,0). The smallest component of a
        // unit vector is at most 1/sqrt(3), so r is at least about 0.816 long and the division by
        // n holds.
        double w[3] = {0, 0, 0};
        w[least] = 1;
        double dot = z[least];
        for (int k = 0; k < 3; ++k) r[k] = w[k] - dot * z[k];
    }
    double n = length(r);
    for (int k = 0; k < 3; ++k) x[k] = r[k] / n;
    // The axes are stored as rows: x in 0 to 2, y in 3 to 5, z in 6 to 8. Callers put the origin
    // in 9 to 11, and the other frame functions here rely on that layout.
    frame[0] = x[0], frame[1] = x[1], frame[2] = x[2];
    frame[3] = z[1] * x[2] - z[2] * x[1];
    frame[4] = z[2] * x[0] - z[0] * x[2];
    frame[5] = z[0] * x[1] - z[1] * x[0];
    frame[6] = z[0], frame[7] = z[1], frame[8] = z[2];
}

void point_of(stepkit::Instance *p, double *out)
{
    stepkit::Aggregate c = p ? p->aggregate("coordinates") : stepkit::Aggregate();
    for (int k = 0; k < 3; ++k) out[k] = c.real_at((size_t)k);
}

void identity(double *frame)
{
    // For k below 9, k % 4 == 0 picks 0, 4 and 8, the diagonal of the rotation; the origin in 9 to
    // 11 becomes zero.
    for (int k = 0; k < 12; ++k) frame[k] = (k < 9 && k % 4 == 0) ? 1.0 : 0.0;
}

// The placement instance of a transformation item: the axis2_placement_3d itself, else a new one
// with the item's frame (the identity for an item of an unknown kind).
stepkit::Instance *placement_of(stepkit::Instance *item)
{
    if (item && item->isa("axis2_placement_3d")) return item;
    // A null item also comes this way: read_transformation_frame reports it and fills in the
    // identity, from which a placement is then made.
    double frame[12];
    read_transformation_frame(item, frame);
    return copy_axis2_placement_3d_frame(frame);
}

void clean_occurrence_name(char *text)
{
    RemoveNonUnixFileChar(text);
    asm_clean_name_chars(text);
}

// The usage's description as an occurrence name, cleaned in place; empty when it says nothing.
const char *occurrence_name(stepkit::Instance *usage)
{
    char *text = usage ? usage->string("description") : nullptr;
    if (!text) return "";
    const char *p = text;
    while (*p == ' ') ++p;
    // p serves only the test for blanks; the text is cleaned and returned from its start. The word
    // "none" counts as no name in upper or lower case.
    if (!*p || strcasecmp(text, "none") == 0) return "";
    clean_occurrence_name(text);
    return text;
}

bool has_item(stepkit::Instance *representation, stepkit::Instance *item)
{
    return representation && representation->aggregate("items").contains(item);
}

// What both occurrence makers share: the two representations and transformation items of the
// relationship, parent and child decided, the occurrence made.
struct Relation {
    // The items stay null unless the operator is an item_defined_transformation. make then skips
    // the item test and reads both frames as the identity, with a report for each.
    stepkit::Instance *rep_1 = nullptr, *rep_2 = nullptr, *item_1 = nullptr, *item_2 = nullptr;

    explicit Relation(stepkit::Instance *relationship)
    {
        // With no relationship the representations stay null too, so make finds no parts, sends
        // its message and returns ASM_OCCURRENCE_NO_PART.
        if (!relationship) return;
        rep_1 = relationship->ref("rep_1");
        rep_2 = relationship->ref("rep_2");
        stepkit::Instance *op = relationship->ref("transformation_operator");
        if (op && op->isa("item_defined_transformation")) {
            item_1 = op->ref("transform_item_1");
            item_2 = op->ref("transform_item_2");
        }
    }

    // parent_from_rep_2: the usual roles; otherwise exchanged.
    int make(bool parent_from_rep_2, const char *name, uint32_t id)
    {
        // Representation and item are exchanged together, so item_1 stays paired with rep_1 and
        // item_2 with rep_2 until the test on the items below.
        stepkit::Instance *parent_rep = parent_from_rep_2 ? rep_2 : rep_1;
        stepkit::Instance *child_rep = parent_from_rep_2 ? rep_1 : rep_2;
        stepkit::Instance *parent_item = parent_from_rep_2 ? item_2 : item_1;
        stepkit::Instance *child_item = parent_from_rep_2 ? item_1 : item_2;
        const char *child_node = nullptr;
        PartFile *parent = parent_rep ? find_occurrence_part(parent_rep, nullptr) : nullptr;
        PartFile *child = child_rep ? find_occurrence_part(child_rep, &child_node) : nullptr;
        if (item_1 && item_2 && item_1->isa("axis2_placement_3d") &&
            item_2->isa("axis2_placement_3d")) {
            // Files differ in which item belongs to which side, so membership in the
            // representations overrides the roles. If rep_2 is the parent and each representation
            // holds its own item, s2c is false and s1c true, so item_2 is the parent item. With
            // the roles exchanged, s2c and s1p are true and item_1 is. When membership settles
            // nothing, item_2 is taken as the parent item.
            bool s2c = has_item(child_rep, item_2), s2p = has_item(parent_rep, item_2);
            bool s1c = has_item(child_rep, item_1), s1p = has_item(parent_rep, item_1);
            bool first_is_parent = (s2c && (s1p || !s2p)) || (!s2c && !s1c && s1p);
            parent_item = first_is_parent ? item_1 : item_2;
            child_item = first_is_parent ? item_2 : item_1;
        }
        if (!parent || !child) {
            // If both parts are missing, the parent's representation is the one named; a
            // representation that is itself absent is reported as 0.
            stepkit::Instance *missing = parent ? child_rep : parent_rep;
            xlfui_processMessage(STEP_MSG_OCCURRENCE_WITHOUT_PART, 0,
                                 missing ? (int)missing->id() : 0, (int)id);
            return ASM_OCCURRENCE_NO_PART;
        }
        // The placement must carry the child's item onto the parent's item, hence the inverse of
        // the child frame combined with the parent frame. With unrotated frames at (1,0,0) in the
        // child and (10,0,0) in the parent, the inverse has origin (-1,0,0) and the component
        // lands at (9,0,0).
        double c[12], p[12];
        read_transformation_frame(child_item, c);
        read_transformation_frame(parent_item, p);
        double inverse[12];
        invert_axis_frame(c, inverse);
        double placed[12];
        CvuMathTformCombine(inverse, 1.0, p, 1.0, placed);
        stepkit::Instance *placement = copy_axis2_placement_3d_frame(placed);
        ComponentOccurrence *o =
            make_component_occurrence(parent, child, placement, child_node, name);
        // A failed creation returns 0 just as success does; the non-zero result is kept for a
        // missing part.
        if (!o) return 0;
        // place_component_occurrence uses this representation later to find the node of the parent
        // that shows the component.
        o->set_parent_representation(parent_rep);
        // The list is not tested here, so a caller must make sure it exists before calling make,
        // as both callers do.
        occurrence_list->append(o);
        return 0;
    }
};

} // namespace

// The inverse of an orthonormal frame: rotation transposed, origin rotated back and negated.
extern "C" void invert_axis_frame(const double *frame, double *inverse)
{
    // Valid for orthonormal axes only, since it transposes instead of solving. The two arrays must
    // not overlap: inverse is written while frame is still being read.
    const double *c = frame;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inverse[i * 3 + j] = c[j * 3 + i];
    // Each new origin component is minus the old origin's dot product with one axis row. With x =
    // (0,1,0), y = (-1,0,0), z = (0,0,1) and origin (5,0,0), the inverse has origin (0,5,0).
    for (int j = 0; j < 3; ++j)
        inverse[9 + j] = -(c[9] * c[j * 3] + c[10] * c[j * 3 + 1] + c[11] * c[j * 3 + 2]);
}

// Fills all twelve values whatever the item is. Returns 0 for a known kind and 1 when the identity
// was put in; the callers in this file go on with the frame either way.
extern "C" int read_transformation_frame(stepkit::Instance *item, double *frame)
{
    double a[3], r[3];
    if (item && item->isa("axis2_placement_3d")) {
        bool has_axis = direction_of(item->ref("axis"), a),
             has_ref = direction_of(item->ref("ref_direction"), r);
        orthonormal_frame(has_axis ? a : nullptr, has_ref ? r : nullptr, frame);
        point_of(item->ref("location"), frame + 9);
        return 0;
    }
    if (item && item->isa("cartesian_transformation_operator_3d")) {
        // axis3 plays the part of z and axis1 that of the reference direction. The second axis is
        // computed rather than read, which keeps the frame perpendicular and right-handed.
        bool has_axis = direction_of(item->ref("axis3"), a),
             has_ref = direction_of(item->ref("axis1"), r);
        orthonormal_frame(has_axis ? a : nullptr, has_ref ? r : nullptr, frame);
        point_of(item->ref("local_origin"), frame + 9);
        return 0;
    }
    identity(frame);
    problem(item ? item->id() : 0,
            {"Unknown transformation item; the identity placement is used."});
    return 1;
}

extern "C" ComponentOccurrence *make_component_occurrence(PartFile *parent, PartFile *child,
                                                          stepkit::Instance *placement,
                                                          const char *node_name, const char *name)
{
    return ComponentOccurrence::create(parent, child, placement, node_name, name);
}

extern "C" int map_component_occurrence(stepkit::Instance *cdsr, double *, WFI_ENTITY **out)
{
    // No record is made in this pass, so the output is cleared and stays null;
    // place_component_occurrence makes the record later.
    if (out) *out = nullptr;
    if (!cdsr) return 0;
    int result = 0;
    stepkit::Instance *shape = cdsr->ref("represented_product_relation");
    stepkit::Instance *usage = shape ? shape->ref("definition") : nullptr;
    if (usage && !usage->isa("product_definition_relationship")) usage = nullptr;
    stepkit::Instance *relating = usage ? usage->ref("relating_product_definition") : nullptr;
    stepkit::Instance *related = usage ? usage->ref("related_product_definition") : nullptr;
    const char *name = occurrence_name(usage);
    stepkit::Instance *relationship = cdsr->ref("representation_relation");
    if (usage && (!relating || !related)) {
        problem(usage->id(), {"Invalid next_assembly_usage_occurrence definition.",
                              "relating_product_definition or related_product_definition attribute",
                              "not specified correctly.  Assembly structure will probably",
                              "be negatively impacted."});
    } else if (occurrence_list) {
        // The relationship must be of both types at once. Otherwise Relation gets null and make
        // reports the occurrence as having no part.
        bool with_transformation =
            relationship && relationship->isa("representation_relationship_with_transformation") &&
            relationship->isa("shape_representation_relationship");
        Relation r(with_transformation ? relationship : nullptr);
        // In the usual order rep_2 represents the relating definition, which is the assembly. If
        // that cannot be confirmed, rep_1 is taken as the parent.
        bool usual = relating && is_representation_of_definition(r.rep_2, relating);
        // The message about exchanged roles is sent once, guarded by a flag kept outside this
        // function, and only when both representations exist.
        if (!usual && r.rep_1 && r.rep_2 && !ask_reversed_occurrence_reported()) {
            xlfui_processMessage(STEP_MSG_ASSEMBLY_REVERSED, 0);
            set_reversed_occurrence_reported();
        }
        result = r.make(usual, name, cdsr->id());
    }
    // Marked whatever the outcome, including an invalid usage or a missing part.
    cdsr->mark();
    return result;
}

extern "C" int map_relationship_occurrence(stepkit::Instance *relationship)
{
    if (!relationship || !occurrence_list) return 0;
    // There is no usage to tell assembly from component here, so rep_2 is taken as the parent, and
    // there is no description to name the occurrence by.
    Relation r(relationship);
    return r.make(true, "", relationship->id());
}

extern "C" void map_mapped_items(void)
{
    if (!part_file_list || !occurrence_list) return;
    for (ListItem *f = part_file_list->head; f; f = f->next) {
        auto *part_file = static_cast<PartFile *>(f);
        for (ListItem *n = part_file->nodes.head; n; n = n->next) {
            auto *node = static_cast<PartNode *>(n);
            // Representations joined to a node by join_shape_representations are walked as well,
            // so that joining has to be finished first.
            for (ListItem *r = node->representations.head; r; r = r->next) {
                auto *representation =
                    static_cast<stepkit::Instance *>(static_cast<InstanceItem *>(r)->word);
                stepkit::Aggregate items =
                    representation ? representation->aggregate("items") : stepkit::Aggregate();
                for (size_t k = 0; k < items.size(); ++k) {
                    stepkit::Instance *item = items.ref_at(k);
                    if (!item || !item->is_exactly("mapped_item")) continue;
                    stepkit::Instance *source = item->ref("mapping_source");
                    if (!source || !source->is_exactly("representation_map")) break;
                    const char *child_node = nullptr;
                    PartFile *child =
                        find_occurrence_part(source->ref("mapped_representation"), &child_node);
                    // A mapped representation without a part is passed over without a message,
                    // unlike in Relation::make.
                    if (!child) continue;
                    stepkit::Instance *placement = placement_of(item->ref("mapping_target"));
                    // The child's own name serves as the occurrence name.
                    ComponentOccurrence *o = make_component_occurrence(part_file, child, placement,
                                                                       child_node, child->name);
                    if (!o) continue;
                    o->set_parent_representation(representation);
                    occurrence_list->append(o);
                }
            }
        }
    }
}

extern "C" void place_component_occurrence(PartFile *part_file, ComponentOccurrence *o)
{
    // Occurrences of other parents are ignored, so a caller may offer the whole list for each
    // part.
    if (!o || o->parent != part_file || !part_file) return;
    WFI_ENTITY *record = nullptr;
    wfi200(WFI_TYPE_COMPONENT, &record);
    o->set_record(record);
    if (!record) return;

    std::string name = o->name ? o->name : "";
    // An empty or all-blank name gives way to the child part's name, and to an empty string if
    // there is no child.
    if (name.find_first_not_of(' ') == std::string::npos)
        name = o->child && o->child->name ? o->child->name : "";
    // Keeps the end of a long name, where name_component_part puts the number that tells equal
    // names apart. With a limit of 3, "ABCDE" would become "CDE".
    if (name.size() > OCCURRENCE_NAME_MAX) name = name.substr(name.size() - OCCURRENCE_NAME_MAX);

    double frame[12];
    read_transformation_frame(o->placement, frame);
    double f = get_length_factor();
    bool several_nodes = o->child && o->child->nodes.count > 1;
    // The lambda lets any failing call leave at once with false, so a half-filled record is not
    // added to the part below.
    bool ok = [&] {
        WFI_TEXT_REF *text = nullptr;
        if (wfi300(record, WFI_DESC(30), 1) || wfi_element<30>(record, 1, &text) ||
            wfi901(name.c_str(), &text->text))
            return false;
        // The node name is stored only when the child has more than one node and the part alone
        // does not say which is meant. The field is set to two elements before the second is
        // fetched.
        if (several_nodes) {
            if (wfi300(record, WFI_DESC(30), 2) || wfi_element<30>(record, 2, &text) ||
                wfi901(o->node_name ? o->node_name : "", &text->text))
                return false;
        }
        double *unit = nullptr;
        if (wfi300(record, WFI_DESC(18), 1) || wfi_element<18>(record, 1, &unit)) return false;
        *unit = 1.0;
        WFI_XYZ *origin = nullptr;
        if (wfi300(record, WFI_DESC(1), 1) || wfi_element<1>(record, 1, &origin)) return false;
        // Only the origin is a length and takes the factor; the axis rows are pure directions.
        // With a factor of 0.001, a coordinate of 250 becomes 0.25.
        origin->x = frame[9] * f, origin->y = frame[10] * f, origin->z = frame[11] * f;
        WFI_MATRIX *m = nullptr;
        if (wfi300(record, WFI_DESC(16), 1) || wfi_element<16>(record, 1, &m)) return false;
        for (int k = 0; k < 9; ++k) m->m[k] = frame[k];
        int16_t *child = nullptr;
        if (wfi300(record, WFI_DESC(41), 1) || wfi_element<41>(record, 1, &child)) return false;
        *child = (int16_t)(o->child ? o->child->part_index : 0);
        int16_t *layer = nullptr;
        if (wfi300(record, WFI_DESC(208), 1) || wfi_element<208>(record, 1, &layer)) return false;
        *layer = 1;
        return true;
    }();
    if (ok) wfi115(get_current_part(), record);

    const char *node_name = nullptr;
    // Looks up the parent's node from the representation the occurrence was found in, so the
    // record is also listed under that node. Without a representation or a matching node this step
    // is skipped.
    PartFile *shown = o->parent_representation
                          ? find_occurrence_part(o->parent_representation, &node_name)
                          : nullptr;
    PartNode *node = shown ? shown->find_node_by_name(node_name) : nullptr;
    if (node) node->add_node_to_list1(record);
}
