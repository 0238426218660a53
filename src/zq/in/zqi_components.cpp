// Components of the work part: each one placed directly in it becomes a component record 630
// with its names, placement and unit factor, and its part is registered as a further neutral
// part that the road reads after the root part.
#include <stdio.h>
#include <string.h>

#include "cadapi/qf.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_math.h"
#include "xlfui_message.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_structure.h"

namespace {

enum { ZQI_MSG_SUBTYPE0_COMPONENT = 503, NAME_EXISTS = -47, PROM_ATTR_NAME = 64 };

// The unit factor from the component's part to the work part.
double unit_factor(int work_units, int component_units)
{
    if (work_units == component_units) return 1.0;
    if (work_units == QF_PART_METRIC && component_units == QF_PART_ENGLISH) return 25.4;
    return 0.0393700787;
}

// The file name of a path without its directory.
const char *base_name(const char *path)
{
    const char *base = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') base = c + 1;
    return base;
}

// The neutral part of the component's part, found or made, marked as a component: its index,
// or -1 when it cannot be registered.
int register_component_part(const char *name)
{
    int index = -1;
    int rc = wfi102(name, &index);
    if (rc != 0 && rc != NAME_EXISTS) return -1;
    if (wfi162(index, ZQI_KIND_COMPONENT) != 0) return -1;
    return index;
}

// The promotion reference set of a component with promotions: record 640, used only by
// others, identity placement, named after the component's reference set, in the component's
// neutral part. Its name is given back for the component record.
int make_prom_refset(const char *refset, int child, char *name, int size)
{
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_REFERENCE_SET, &e);
    if (rc != 0) return rc;
    wfi241(e, WFI_STATUS_USED_BY_OTHERS);
    if (strcmp(refset, "None") != 0) add_refset_entity_to_list(e, child);
    zqi_next_prom_refset_name(refset, name, size);
    if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(name, &t->text);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (WFI_MATRIX *m = zqi_append<16>(e, &rc)) memcpy(m->m, identity, sizeof identity);
    if (WFI_XYZ *o = zqi_append<1>(e, &rc)) o->x = o->y = o->z = 0.0;
    return rc | wfi115(child, e);
}

// The objects of the component seen through its occurrence, read as members of the record.
// Only occurrence objects are read here: an object of the child part itself is read with the
// child part into its own neutral part.
int read_members(tag_t occurrence, tag_t instance, int part, WFI_ENTITY *record, tag_t *promoted,
                 int *n_promoted)
{
    bool promotions = get_prom_exist_status && get_prom_exist_status();
    int rc = 0;
    for (tag_t object = QF_ASSEM_cycle_ents_in_part_occ(occurrence, 0); object;
         object = QF_ASSEM_cycle_ents_in_part_occ(occurrence, object)) {
        int type = 0, subtype = 0;
        QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
        if (type == QF_component_type) {
            tag_t sub = QF_ASSEM_ask_inst_of_part_occ(object);
            int n = 0;
            if (promotions && sub && *n_promoted < 1000 &&
                check_if_inst_prom(instance, sub, promoted + *n_promoted, &n))
                *n_promoted += n;
            continue;
        }
        if (!QF_ASSEM_is_occurrence(object)) continue;
        tag_t prototype = QF_ASSEM_ask_prototype_of_occ(object);
        if (promotions && prototype && zqi_inst_maps_solid(instance, prototype)) continue;
        WFI_ENTITY *member = nullptr;
        im2000(object, part, &member);
        if (!member) continue;
        WFI_ENTITY_REF *ref = zqi_append<111>(record, &rc);
        if (!ref) break;
        ref->entity = member;
        wfi241(member, WFI_STATUS_USED_BY_OTHERS);
    }
    return rc;
}

} // namespace

extern "C" {

void zqi_trim_name(char *text, int size)
{
    int n = (int)strnlen(text, (size_t)size);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    if (n < size) text[n] = '\0';
}

// A component of the work part (a part occurrence placed in it directly, its part loaded).
int zqicomp(tag_t object, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (subtype == 0) {
        char name[QF_MAX_FSPEC_LEN + 1] = "";
        QF_PART_ask_part_name(QF_ASSEM_ask_work_part(), name);
        zqi_trim_name(name, sizeof name);
        xlfui_processMessage(ZQI_MSG_SUBTYPE0_COMPONENT, 0, name);
        return 0;
    }
    char file[QF_MAX_FSPEC_LEN + 1] = "";
    if (QF_ASSEM_ask_component_data(object, file, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
        return 0;
    tag_t instance = QF_ASSEM_ask_inst_of_part_occ(object);
    if (!QF_ASSEM_ask_prototype_of_occ(object) || !QF_PART_is_loaded(file)) return 0;
    if (!instance || QF_ASSEM_ask_parent_of_instance(instance) != QF_ASSEM_ask_work_part())
        return 0;
    return zqi0630(object, part, record);
}

// Record 630 of one component, with the neutral part of its part registered.
int zqi0630(tag_t occurrence, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    tag_t instance = QF_ASSEM_ask_inst_of_part_occ(occurrence);
    char file[QF_MAX_FSPEC_LEN + 1] = "", refset[QF_MAX_NAME_LEN + 1] = "";
    char inst_name[QF_MAX_NAME_LEN + 1] = "";
    double origin[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, transform[4][4];
    QF_ASSEM_ask_component_data(occurrence, file, refset, inst_name, origin, m, transform);
    for (int row = 0; row < 3; ++row) VEC_UNITIZE(m + 3 * row);
    zqi_trim_name(file, sizeof file);
    zqi_trim_name(refset, sizeof refset);
    zqi_trim_name(inst_name, sizeof inst_name);
    int work_units = 0, child_units = 0;
    QF_PART_ask_units(QF_ASSEM_ask_work_part(), &work_units);
    QF_PART_ask_units(QF_ASSEM_ask_prototype_of_occ(occurrence), &child_units);
    const char *child_name = base_name(file);

    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_COMPONENT, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)occurrence);
    *record = e;
    int child = register_component_part(child_name);
    bool promoted = get_prom_exist_status && get_prom_exist_status() && instance &&
                    check_if_inst_has_prom(instance);
    char third[QF_MAX_NAME_LEN + PROM_ATTR_NAME] = "";
    snprintf(third, sizeof third, "%s", refset);
    if (promoted && child >= 0) {
        if (WFI_TEXT_ATTRIBUTE *a = zqi_append<234>(e, &rc)) {
            rc |= wfi901("COMP_HAS_PROMOTIONS", &a->title);
            rc |= wfi901("", &a->value);
        }
        rc |= make_prom_refset(refset, child, third, sizeof third);
    }
    const char *names[3] = {inst_name, child_name, third};
    for (const char *name : names)
        if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(name, &t->text);
    if (double *f = zqi_append<18>(e, &rc)) *f = unit_factor(work_units, child_units);
    if (WFI_XYZ *o = zqi_append<1>(e, &rc)) *o = {origin[0], origin[1], origin[2]};
    if (WFI_MATRIX *mx = zqi_append<16>(e, &rc)) memcpy(mx->m, m, sizeof m);
    if (int16_t *index = zqi_append<41>(e, &rc)) *index = (int16_t)child;
    if (int16_t *root = zqi_append<219>(e, &rc)) *root = XLF_ask_set_level() == 1 ? 1 : 0;
    if (rc != 0) return rc;

    tag_t solids[1000];
    int n_solids = 0;
    rc = read_members(occurrence, instance, part, e, solids, &n_solids);
    rc |= wfi115(part, e);
    for (int i = 0; i < n_solids; ++i)
        if (solids[i]) add_comp_solid_to_list(e, solids[i]);
    return rc;
}

} // extern "C"
