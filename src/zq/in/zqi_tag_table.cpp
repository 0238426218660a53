// The tag table of the reader: the neutral record made for each CAD tag, so that an object that
// several others refer to is read once. An occurrence read before its prototype waits in the
// prototype's pending list and gets its prototype link when the prototype's record is entered.
#include <stdlib.h>

#include "frame_actions.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_lists.h"
#include "zqi_entity.h"

namespace {

struct Pending {
    WFI_ENTITY *occurrence;
    Pending *next;
};

struct TagEntry {
    WFI_ENTITY *record; // none for a placeholder
    Pending *pending;
};

cvu_hash_word *table = nullptr;

void *must_alloc(size_t size)
{
    void *p = calloc(1, size);
    if (!p) xlf_abrupt_exit("malloc failed in xlf_hash_table");
    return p;
}

TagEntry *find(tag_t tag)
{
    if (!table) return nullptr;
    void *slot = nullptr;
    if (cvu_hash_get(table, (int)tag, &slot) != 0 || !slot) return nullptr;
    return *static_cast<TagEntry **>(slot);
}

TagEntry *insert(tag_t tag, WFI_ENTITY *record)
{
    void *slot = nullptr;
    int rc = cvu_hash_new(table, (int)tag, &slot);
    if (rc == -41) xlf_abrupt_exit("malloc failed in xlf_hash_table");
    if (rc != 0 || !slot) return nullptr;
    TagEntry **value = static_cast<TagEntry **>(slot);
    if (!*value) *value = static_cast<TagEntry *>(must_alloc(sizeof(TagEntry)));
    (*value)->record = record;
    return *value;
}

// The occurrence record's prototype link (its one descriptor-111 element) set to the record.
int link_prototype(WFI_ENTITY *occurrence, WFI_ENTITY *prototype)
{
    void *p = nullptr;
    int rc = wfi310(occurrence, WFI_DESC(111), 1, &p);
    if (rc == WFI_NO_ARRAY || rc == WFI_BELOW_RANGE) {
        rc = wfi300(occurrence, WFI_DESC(111), 1);
        if (rc == 0) rc = wfi310(occurrence, WFI_DESC(111), 1, &p);
    }
    if (rc != 0 || !p) return rc;
    static_cast<WFI_ENTITY_REF *>(p)->entity = prototype;
    return 0;
}

void free_entry(TagEntry *e)
{
    if (!e) return;
    for (Pending *p = e->pending; p;) {
        Pending *next = p->next;
        free(p);
        p = next;
    }
    free(e);
}

} // namespace

extern "C" {

// A fresh, empty tag table (the previous one freed).
int initialize_hash_server(void)
{
    free_hash_server();
    return cvu_hash_create(ZQI_TAG_TABLE_BUCKETS, &table);
}

// Frees every entry with its pending list, then the table.
int free_hash_server(void)
{
    if (!table) return 0;
    intptr_t n = table[0].n;
    for (intptr_t i = 1; i < n; ++i)
        for (cvu_hash_entry *e = table[i].head; e; e = e->next)
            free_entry(static_cast<TagEntry *>(e->data));
    int rc = cvu_hash_destroy(table);
    table = nullptr;
    return rc;
}

int check_entity_processed(tag_t tag, WFI_ENTITY **record)
{
    *record = nullptr;
    if (TagEntry *e = find(tag)) *record = e->record;
    return 0;
}

// Enters the record for the tag; an occurrence's record is linked to its prototype's record.
int update_wf_tbl(tag_t tag, WFI_ENTITY *record, int occurrence)
{
    if (!table && initialize_hash_server() != 0) return WFI_NO_MEMORY;
    if (!occurrence) {
        TagEntry *e = find(tag);
        if (e && !e->record) {
            e->record = record;
            int rc = 0;
            for (Pending *p = e->pending; p;) {
                Pending *next = p->next;
                rc |= link_prototype(p->occurrence, record);
                free(p);
                p = next;
            }
            e->pending = nullptr;
            return rc;
        }
        if (!e) insert(tag, record);
        return 0;
    }
    insert(tag, record);
    tag_t prototype = QF_ASSEM_ask_prototype_of_occ(tag);
    TagEntry *e = find(prototype);
    if (e && e->record) return link_prototype(record, e->record);
    if (!e) e = insert(prototype, nullptr);
    if (!e) return WFI_NO_MEMORY;
    Pending *p = static_cast<Pending *>(must_alloc(sizeof(Pending)));
    p->occurrence = record;
    p->next = e->pending;
    e->pending = p;
    return 0;
}

// An occurrence of the work part's own instance as a record 632 waiting for its prototype.
int zqieocc(tag_t occurrence, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    tag_t prototype = QF_ASSEM_ask_prototype_of_occ(occurrence);
    if (!prototype) return 0;
    tag_t instance = QF_ASSEM_ask_inst_of_part_occ(occurrence);
    if (!instance) return 0;
    if (QF_ASSEM_ask_parent_of_instance(instance) != QF_ASSEM_ask_work_part()) return 0;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_COMPONENT_SOLID, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)occurrence);
    rc = wfi300(e, WFI_DESC(111), 1);
    if (rc == 0) rc = wfi115(part, e);
    *record = e;
    return rc;
}

} // extern "C"
