// Shared helpers and routines of the structure readers: components, reference sets, groups,
// promotions and the records that describe a part as a whole.
#pragma once

#include "cadapi/qf.h"
#include "wfi.h"

// Appends one element of descriptor ID to the record: its address, or null (with the store's
// status OR-ed into *rc) when it cannot be added.
template <int ID> typename wfi_layout<ID>::element *zqi_append(WFI_ENTITY *record, int *rc)
{
    void *p = nullptr;
    int s = wfi_create_record_of_type(record, WFI_DESC(ID), &p);
    if (s != 0) {
        *rc |= s;
        return nullptr;
    }
    return static_cast<typename wfi_layout<ID>::element *>(p);
}

extern "C" {

// Cuts trailing blanks and NULs of a text in place (the buffer holds size bytes).
void zqi_trim_name(char *text, int size);

// Members of a group (odd kind) or reference set (even kind) read into descriptor-111
// elements of the record: 0, or 42 when no member was read.
int XlfGetMembers(tag_t holder, int part, WFI_ENTITY *record, int kind);
// One member converted (when it passes the masks) into a new descriptor-111 element with the
// status; *count counts the members read. 0.
int XlfGetMembersAddOne(tag_t member, int *count, int part, WFI_ENTITY *record, int status);

// One component of the work part: 0 or a store failure.
int zqi0630(tag_t occurrence, int part, WFI_ENTITY **record);

// Promotions: the promoted-solid table and the lists that the component reader fills.
void process_promotions(void);
void reset_prom_arrays(void);
int set_prom_exist_status(int flag);
void processing_root_part(void);
// 1 when the next grouped solid is a promoted one read outside the root part (the mark is then
// cleared), else 0 and the mark stays as it is.
int zqi_take_promoted_mark(void);
int check_prom_base_inst(tag_t instance, tag_t promoted, tag_t base, int add);
int check_if_inst_has_prom(tag_t instance);
// 1 when the object is a promoted solid, or the base of one, of the instance.
int zqi_inst_maps_solid(tag_t instance, tag_t object);
int check_if_inst_prom(tag_t parent, tag_t sub_instance, tag_t *solids, int *count);
// Component record with one of its promoted solids; promotion reference set with the index of
// the component's neutral part. 0, or 1 when the pair cannot be kept.
int add_comp_solid_to_list(WFI_ENTITY *component, tag_t solid);
int add_refset_entity_to_list(WFI_ENTITY *refset, int part);
// The name of the next promotion reference set: the set's name cut to 20 characters, "_PROM_"
// and the run's promotion counter in four digits (the counter is then raised).
void zqi_next_prom_refset_name(const char *refset, char *out, int size);
// Writes the instance table to "prom_map".
void print_list(void);

} // extern "C"
