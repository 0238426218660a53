// The exporters of the product structure: a component instance (630) becomes a component
// occurrence of its child part, whose geometry shown through the instance's reference set is
// written once per reference set under a node of that name in the child part; a reference set
// (640) of the exported part writes its members.
#include <string.h>

#include "exp_driver.h"
#include "pd_styles.h"
#include "ps_structure.h"
#include "wfi_types.h"
#include "xlfui_message.h"

extern "C" ComponentOccurrence *make_component_occurrence(PartFile *parent, PartFile *child,
                                                          stepkit::Instance *placement,
                                                          const char *node_name, const char *name);

EXPORTER_REGISTRATION(register_component_instance_exporter, 630, export_component_instance, 630)
EXPORTER_REGISTRATION(register_reference_set_exporter, 640, export_reference_set, 640)

namespace {

// What a component instance record holds.
struct InstanceRecord {
    int parent_index, child_index;
    const double *matrix, *origin;
    const char *name, *reference_set;
};

int read_instance_record(WFI_ENTITY *record, InstanceRecord *r)
{
    int16_t *child = nullptr;
    WFI_MATRIX *matrix = nullptr;
    WFI_XYZ *origin = nullptr;
    WFI_TEXT_REF *name = nullptr, *reference_set = nullptr;
    if (int status = wfi235(record, &r->parent_index)) return status;
    if (int status = wfi_element<41>(record, 1, &child)) return status;
    if (int status = wfi_element<16>(record, 1, &matrix)) return status;
    if (int status = wfi_element<1>(record, 1, &origin)) return status;
    if (int status = wfi_element<30>(record, 1, &name)) return status;
    if (int status = wfi_element<30>(record, 3, &reference_set)) return status;
    r->child_index = *child;
    r->matrix = matrix->m;
    r->origin = &origin->x;
    r->name = name->text ? name->text : "";
    r->reference_set = reference_set->text && reference_set->text[0] ? reference_set->text : "none";
    return 0;
}

// The prototype a member of an instance or reference set stands for: its own first member.
int member_at(WFI_ENTITY *record, int k, WFI_ENTITY **member)
{
    WFI_ENTITY_REF *ref = nullptr;
    *member = nullptr;
    if (int status = wfi_element<111>(record, k, &ref)) return status;
    *member = ref->entity;
    return 0;
}

void source_of(WFI_ENTITY *record, int *id, int *type, int *subtype)
{
    void *info = nullptr;
    *id = *type = *subtype = 0;
    if (wfi265(record, &info) != 0 || !info) return;
    const WFI_SOURCE_INFO *source = static_cast<const WFI_SOURCE_INFO *>(info);
    *id = source->id;
    *type = source->type;
    *subtype = source->subtype;
}

// Whether the record's type has an exporter for the form.
bool has_exporter(WFI_ENTITY *record, int form)
{
    int type = 0;
    geo_exporter_fn exporter = nullptr;
    intptr_t data = 0;
    return wfi230(record, &type) == 0 && find_exporter(type, form, &exporter, &data) == 0 &&
           exporter;
}

// Whether the instance lists members of its own (occurrences of its child's objects).
bool has_members(WFI_ENTITY *record)
{
    int count = 0;
    return wfi305(record, WFI_DESC(111), &count) == 0 && count > 0;
}

// The child's records an instance shows when it lists no members of its own: the members of the
// child's reference set of that name, or for the whole part every solid and every record that
// stands alone (the instances of the child are written by export_child_instances, its units by
// its part file). Only records
// with an exporter are written, so the faces and edges a reference set lists beside their body
// are left to the body.
void export_shown_records(int child_index, const char *reference_set, int form)
{
    WFI_ENTITY *set = nullptr;
    if (find_reference_set_record(child_index, reference_set, &set)) {
        int count = 0;
        wfi305(set, WFI_DESC(111), &count);
        for (int k = 1; k <= count; ++k) {
            WFI_ENTITY *member = nullptr;
            if (member_at(set, k, &member) == 0 && member && has_exporter(member, form))
                export_member_record(member, form, unit_export_transform(), child_index);
        }
        return;
    }
    WFI_ENTITY *e = nullptr;
    for (int s = wfi130(child_index, &e); s == 0 && e; s = wfi131(child_index, &e)) {
        int type = 0, status = 0;
        if (wfi230(e, &type) != 0 || wfi240(e, &status) != 0) continue;
        if (type == WFI_TYPE_COMPONENT || type == WFI_TYPE_REFERENCE_SET ||
            type == WFI_TYPE_PART_UNITS)
            continue;
        if (status == WFI_STATUS_USED_BY_OTHERS && type != WFI_TYPE_SOLID) continue;
        if (has_exporter(e, form))
            export_member_record(e, form, unit_export_transform(), child_index);
    }
}

} // namespace

extern "C" int export_component_instance(WFI_ENTITY *record, int form, intptr_t data, double *, int,
                                         stepkit::Instance **out)
{
    if (out) *out = nullptr;
    int type = 0;
    if (int status = wfi230(record, &type); status != 0 || type != WFI_TYPE_COMPONENT)
        return status;
    InstanceRecord r{};
    if (int status = read_instance_record(record, &r)) return status;
    set_colour_part(r.child_index);
    if (strcmp(r.reference_set, "Empty") == 0) return 0;

    // A component whose parent or child part has no part file has nowhere to go.
    PartFile *parent = find_part_file(r.parent_index), *child = find_part_file(r.child_index);
    if (!parent || !child || !occurrence_list) return WFI_BAD_OBJECT;
    int first = is_first_use_as_child(child);
    stepkit::Instance *placement = make_axis2_placement_3d_from_arrays(r.matrix, r.origin);
    ComponentOccurrence *occurrence =
        make_component_occurrence(parent, child, placement, r.reference_set, r.name);
    occurrence->set_record(record);
    occurrence_list->append(occurrence);
    if (child->is_node_used(r.reference_set) || child->written) return 0;

    // The child's content goes under its node of that name; the parent's own records, walked
    // after this one, stay under the node they were filed under.
    const char *parent_node = get_current_node_name();
    set_current_node_name(r.reference_set);
    child->add_node(make_part_node(r.child_index, r.reference_set));
    int result = 0;
    if (first) result |= export_child_instances(r.child_index, form, data, r.child_index);
    if (has_members(record))
        result |= export_instance_members(record, form, data, r.child_index);
    else
        export_shown_records(r.child_index, r.reference_set, form);
    child->mark_node_used(r.reference_set);
    set_current_node_name(parent_node);
    return result;
}

extern "C" int export_reference_set(WFI_ENTITY *record, int form, intptr_t data, double *transform,
                                    int value, stepkit::Instance **out)
{
    if (out) *out = nullptr;
    int type = 0, part = 0;
    if (wfi230(record, &type) != 0 || type != WFI_TYPE_REFERENCE_SET ||
        wfi235(record, &part) != 0 || part != WFI_PART_EXPORT)
        return 0;
    int count = 0, result = 0;
    wfi305(record, WFI_DESC(111), &count);
    for (int k = 1; k <= count; ++k) {
        WFI_ENTITY *member = nullptr;
        if (member_at(record, k, &member) != 0 || !member) continue;
        result = export_record_cached(member, form, data != 0, transform, value, out);
    }
    return result;
}

extern "C" int export_member_record(WFI_ENTITY *record, int form, double *transform, int part_index)
{
    stepkit::Instance *made = nullptr;
    int result = export_record_cached(record, form, 1, transform, part_index, &made);
    if (result != 0 && result != WFI_BAD_OBJECT) {
        int id, type, subtype;
        source_of(record, &id, &type, &subtype);
        if (result == EXPORT_NO_EXPORTER)
            xlfui_processMessage(EXPORT_MSG_MEMBER_NO_EXPORTER, 0, id, type, subtype);
        else
            xlfui_processMessage(EXPORT_MSG_MEMBER_FAILED, 0, id);
    }
    if (made) add_exported_item_to_shape(part_index, made, record);
    return 0;
}

extern "C" int export_child_instances(int part_index, int form, intptr_t, int child_index)
{
    WFI_ENTITY *e = nullptr;
    int status = wfi135(part_index, WFI_TYPE_COMPONENT, &e);
    while (status == 0 && e) {
        status = export_member_record(e, form, unit_export_transform(), child_index);
        if (status == 0) status = wfi136(part_index, WFI_TYPE_COMPONENT, &e);
    }
    return status == WFI_NONE ? 0 : status;
}

extern "C" int export_instance_members(WFI_ENTITY *record, int form, intptr_t, int child_index)
{
    int count = 0;
    if (int status = wfi305(record, WFI_DESC(111), &count))
        return status == WFI_NO_ARRAY ? 0 : status;
    for (int k = 1; k <= count; ++k) {
        WFI_ENTITY *member = nullptr, *prototype = nullptr;
        if (int status = member_at(record, k, &member)) return status;
        if (int status = member_at(member, 1, &prototype)) return status;
        export_member_record(prototype, form, unit_export_transform(), child_index);
    }
    return 0;
}
