// Component instances of other part files in the work part: record 630 as an instance of a part
// file that exists, a component created empty for a part built later, or an import of the part's
// objects when it must be scaled or merged.
#include <string.h>

#include "bld_creators.h"
#include "bld_parts.h"
#include "bld_structure.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_bits.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

// What a component record gives, read whole before anything is made.
struct ComponentRecord {
    const char *instance_name;
    const char *refset_name;
    char part_name[WFI_PART_NAME_MAX + 1];
    double factor;
    double origin[3];
    double orientation[9];
    int layer;
    const uint16_t *mask; // layers shown in the occurrence (bit n-1 for layer n), or null
    bool blank_import;    // display-word bit 21: the objects of an imported component are blanked
};

const char *text_of(WFI_ENTITY *record, int i)
{
    WFI_TEXT_REF *t = nullptr;
    return wfi_element<30>(record, i, &t) == 0 && t ? t->text : nullptr;
}

// The record's orientation (descriptor 16), else that of the record its descriptor 102 names,
// else the identity.
void read_orientation(WFI_ENTITY *record, double m[9])
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    memcpy(m, identity, sizeof identity);
    WFI_MATRIX *own = nullptr;
    if (wfi_element<16>(record, 1, &own) == 0 && own) {
        memcpy(m, own->m, sizeof own->m);
        return;
    }
    WFI_ENTITY_REF *ref = nullptr;
    WFI_MATRIX *linked = nullptr;
    if (wfi_element<102>(record, 1, &ref) == 0 && ref && ref->entity &&
        wfi_element<16>(ref->entity, 1, &linked) == 0 && linked)
        memcpy(m, linked->m, sizeof linked->m);
}

// false when an item the component needs is missing.
bool read_record(WFI_ENTITY *record, ComponentRecord *c)
{
    memset(c, 0, sizeof *c);
    c->instance_name = text_of(record, 1);
    if (!c->instance_name) return false;
    c->refset_name = text_of(record, 2);
    if (!c->refset_name) c->refset_name = "";

    int16_t *index = nullptr;
    if (wfi_element<41>(record, 1, &index) == 0 && index) {
        if (wfi125(*index, c->part_name) != 0) return false;
    } else {
        const char *file = text_of(record, 3);
        if (!file) return false;
        strncpy(c->part_name, file, WFI_PART_NAME_MAX);
    }
    if (!c->part_name[0]) return false;

    double *factor = nullptr;
    WFI_XYZ *origin = nullptr;
    int16_t *layer = nullptr;
    if (wfi_element<18>(record, 1, &factor) != 0 || !factor) return false;
    if (wfi_element<1>(record, 1, &origin) != 0 || !origin) return false;
    if (wfi_element<208>(record, 1, &layer) != 0 || !layer) return false;
    c->factor = *factor;
    c->origin[0] = origin->x, c->origin[1] = origin->y, c->origin[2] = origin->z;
    c->layer = *layer;
    read_orientation(record, c->orientation);

    WFI_LAYER_MASK *mask = nullptr;
    if (wfi_element<22>(record, 1, &mask) == 0 && mask) c->mask = mask->words;
    int selector = 0, value = 0, display = 0;
    c->blank_import =
        wfi245(record, &selector, &value, &display) == 0 && !selector && (display & (1 << 21));
    return true;
}

// Blanks the objects of the occurrence that lie on a layer the mask leaves out.
void blank_masked_layers(tag_t occurrence, const uint16_t *mask)
{
    if (!mask || occurrence == 0) return;
    for (tag_t t = QF_ASSEM_cycle_ents_in_part_occ(occurrence, 0); t;
         t = QF_ASSEM_cycle_ents_in_part_occ(occurrence, t)) {
        QF_OBJ_disp_props_t d;
        if (QF_OBJ_ask_display_properties(t, &d) != 0) continue;
        if (d.layer >= 1 && d.layer <= 256 && xlfbit_Check(mask, d.layer - 1) == 0)
            QF_OBJ_set_blank_status(t, 1);
    }
}

// A component of a part that is not built yet: made empty, to be filled when its own neutral part
// is built. An existing file of that name is not deleted now: the part built later replaces it
// when it is saved, so a failed run leaves the earlier file whole.
int create_empty_component(const ComponentRecord &c, int *occurrence)
{
    int exists = uc4560(c.part_name, 2);
    if (exists < 0) {
        char text[QF_FAIL_MESSAGE_SIZE];
        zqo_fail_text(exists, text);
        xlfui_processMessage(ZQ_MSG_FILE_NOT_CHECKED, 0, c.part_name, text);
    }
    int status = zqofcreate_comp(c.part_name, c.refset_name, c.instance_name, c.origin,
                                 c.orientation, occurrence);
    if (status == 0)
        xlfui_processMessage(ZQ_MSG_COMPONENT_CREATED, 0, c.instance_name);
    else
        xlfui_processMessage(ZQ_MSG_COMPONENT_NOT_MADE, 0, c.instance_name, c.part_name);
    return status;
}

// A scaled or merged component: the part's objects imported into the work part as a group; when
// the import fails, an instance of the part in its place.
int import_component(const ComponentRecord &c, int *tag)
{
    int group = 0;
    int status = zqofimport_part(c.part_name, c.orientation, c.origin, c.factor, &group);
    if (status == 0) {
        if (c.blank_import) blankGroupMembers(group);
        *tag = group;
        return 0;
    }
    *tag = WFI_TAG_FAILED;
    int occurrence = 0;
    int placed = zq_instance_part(c.instance_name, c.part_name, c.refset_name, c.orientation,
                                  c.origin, c.factor, c.layer, &occurrence);
    if (placed == 0 && occurrence != 0) {
        xlfui_processMessage(ZQ_MSG_PART_PROBLEM, 0, c.part_name);
        blank_masked_layers(occurrence, c.mask);
        *tag = occurrence;
        return 0;
    }
    xlfui_processMessage(ZQ_MSG_COMPONENT_NOT_MADE, 0, c.instance_name, c.part_name);
    return status;
}

} // namespace

extern "C" int zq_instance_part(const char *instance_name, const char *part_name,
                                const char *refset_name, const double orientation[9],
                                const double origin[3], double, int layer, int *occurrence)
{
    *occurrence = 0;
    tag_t instance = 0;
    QF_PART_load_status_t load{};
    int status =
        QF_ASSEM_add_part_to_assembly(QF_ASSEM_ask_work_part(), part_name, refset_name,
                                      instance_name, origin, orientation, layer, &instance, &load);
    char text[QF_FAIL_MESSAGE_SIZE];
    if (status != 0) {
        zqo_fail_text(status, text);
        xlfui_processMessage(ZQ_MSG_COMPONENT_NOT_ADDED, 0, instance_name ? instance_name : "",
                             text, part_name ? part_name : "", refset_name ? refset_name : "");
    } else if (load.failed) {
        xlfui_processMessage(ZQ_MSG_FILES_NOT_LOADED, 0);
        for (int i = 0; i < load.n_parts; ++i) {
            if (load.statuses[i] == QF_LOAD_OK) continue;
            zqo_fail_text(load.statuses[i], text);
            xlfui_processMessage(ZQ_MSG_FILE_NOT_LOADED, 0, load.file_names[i], text);
        }
    } else {
        tag_t occ = 0;
        QF_ASSEM_ask_part_occ_of_inst(QF_ASSEM_ask_work_occurrence(), instance, &occ);
        *occurrence = occ;
    }
    QF_PART_free_load_status(&load);
    return status;
}

// Record 630: an instance of a part file that exists, a component created empty for one built
// later, or (scaled, or with the assembly map on) the part's objects imported.
extern "C" int zqo0630(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    ComponentRecord c;
    if (!read_record(record, &c)) return WFI_NO_ARRAY;
    bool existing = isExistingComp(c.part_name) != 0;
    const double one = 1.0, tolerance = 0.001;
    bool unscaled = h806_(&c.factor, &one, &tolerance) != 0;

    if (!unscaled || GetAssemblyMap() == 1) {
        if (!existing) {
            xlfui_processMessage(ZQ_MSG_COMPONENT_PART_MISSING, 0, c.part_name);
            return 1;
        }
        return import_component(c, tag);
    }

    int occurrence = 0, status = 0;
    if (existing)
        status = zq_instance_part(c.instance_name, c.part_name, c.refset_name, c.orientation,
                                  c.origin, c.factor, c.layer, &occurrence);
    else
        status = create_empty_component(c, &occurrence);
    if (status != 0) return status;
    blank_masked_layers(occurrence, c.mask);
    *tag = occurrence;
    return 0;
}
