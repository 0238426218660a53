// The records that promotions add once the component parts are read: an occurrence record for
// each promoted solid of a component, and the placement of each promotion reference set.
#include <stdio.h>
#include <string.h>

#include <string>

#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_structure.h"

extern "C" {
// The pairs that zqi_promotions.cpp keeps, walked in the order they were added.
int zqi_each_comp_solid(int (*visit)(WFI_ENTITY *component, tag_t solid));
int zqi_each_prom_refset(int (*visit)(WFI_ENTITY *refset, int part));
void zqi_each_prom_instance(void (*visit)(tag_t instance, tag_t promoted, tag_t base, int first));
}

namespace {

// An occurrence record 632 of the solid's record, linked from the component record.
int link_occurrence(WFI_ENTITY *component, WFI_ENTITY *solid)
{
    int part = 0;
    wfi235(component, &part);
    WFI_ENTITY *occ = nullptr;
    int rc = wfi200(WFI_TYPE_COMPONENT_SOLID, &occ);
    if (rc != 0) return rc;
    if (WFI_ENTITY_REF *r = zqi_append<111>(occ, &rc)) r->entity = solid;
    rc |= wfi115(part, occ);
    if (WFI_ENTITY_REF *r = zqi_append<111>(component, &rc)) r->entity = occ;
    return rc;
}

int add_one_comp_solid(WFI_ENTITY *component, tag_t solid)
{
    WFI_ENTITY *record = nullptr;
    check_entity_processed(solid, &record);
    if (!record) return 0;
    int type = 0;
    wfi230(record, &type);
    if (type == WFI_TYPE_SOLID) return link_occurrence(component, record);
    if (type != WFI_TYPE_GROUP) return 0;
    int n = 0, rc = 0;
    wfi305(record, WFI_DESC(111), &n);
    for (int i = 1; i <= n && rc == 0; ++i) {
        WFI_ENTITY_REF *m = nullptr;
        if (wfi_element<111>(record, i, &m) == 0 && m && m->entity)
            rc = link_occurrence(component, m->entity);
    }
    return rc;
}

std::string name_of(WFI_ENTITY *record)
{
    WFI_TEXT_REF *t = nullptr;
    if (wfi_element<30>(record, 1, &t) != 0 || !t || !t->text) return "";
    return t->text;
}

// The promotion reference set takes the placement of the component's reference set of the
// name it was made from.
int place_refset(WFI_ENTITY *refset, int part)
{
    std::string name = name_of(refset);
    size_t cut = name.find("_PROM_");
    if (cut != std::string::npos) name.resize(cut);
    WFI_ENTITY *e = nullptr;
    for (int rc = wfi135(part, WFI_TYPE_REFERENCE_SET, &e); rc == 0 && e;
         rc = wfi136(part, WFI_TYPE_REFERENCE_SET, &e)) {
        if (e == refset || name_of(e) != name) continue;
        WFI_MATRIX *from_m = nullptr, *to_m = nullptr;
        WFI_XYZ *from_o = nullptr, *to_o = nullptr;
        if (wfi_element<16>(e, 1, &from_m) == 0 && wfi_element<16>(refset, 1, &to_m) == 0)
            *to_m = *from_m;
        if (wfi_element<1>(e, 1, &from_o) == 0 && wfi_element<1>(refset, 1, &to_o) == 0)
            *to_o = *from_o;
        return 0;
    }
    return 0;
}

FILE *map_file = nullptr;

void print_pair(tag_t instance, tag_t solid, tag_t base, int first)
{
    if (first) fprintf(map_file, "\n Instance tag = %d", (int)instance);
    if (solid == 0 && base == 0) {
        fprintf(map_file, "\n");
        return;
    }
    int asleep = 0;
    RM_ask_sleep_state(solid, &asleep);
    fprintf(map_file, "\n *****  Promoted Solid  = %8d, base = %8d, sleep = %2d", (int)solid,
            (int)base, asleep);
}

} // namespace

extern "C" {

// Occurrence records for the promoted solids of every component.
int add_comp_solid_to_WF(void) { return zqi_each_comp_solid(add_one_comp_solid); }

// Placement of every promotion reference set.
int update_refset_orient_origin(void) { return zqi_each_prom_refset(place_refset); }

// The instance table written to "prom_map".
void print_list(void)
{
    map_file = fopen("prom_map", "w");
    if (!map_file) return;
    zqi_each_prom_instance(print_pair);
    fprintf(map_file, "\n\n <<<<<<<<<<<<<>>>>>>>>>>>>>>>> \n\n");
    fclose(map_file);
    map_file = nullptr;
}

} // extern "C"
