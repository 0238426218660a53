// A body that does not go out as B-rep goes out as its faces and edges: a collection record
// 2532 listing their records, or a group 150 named "GROUPED_SOLID_<n>" holding them.
#include <stdio.h>

#include <initializer_list>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_structure.h"
#include "zqi_switches.h"

namespace {

int grouped_solids = 1; // the number of the next grouped solid, for the whole run

typedef int (*list_query)(tag_t, QF_list_p_t *);

// The records of the body's faces or edges that pass the masks, appended to the list with the
// member status; the walk stops at the first item that cannot be asked. 0 or a store failure.
int read_parts(tag_t body, int part, list_query ask, WFI_LIST *list)
{
    QF_list_p_t items = nullptr;
    if (ask(body, &items) != 0 || !items) return 0;
    int n = 0, rc = 0;
    QF_MODL_ask_list_count(items, &n);
    for (int i = 0; i < n && rc == 0; ++i) {
        tag_t item = 0;
        if (QF_MODL_ask_list_item(items, i, &item) != 0) break;
        if (!zqi_mask(item)) continue;
        WFI_ENTITY *read = nullptr;
        im2000(item, part, &read); // an object that gives no record is left out
        if (!read) continue;
        rc |= wfi811(list, (WFI_VALUE)read);
        wfi241(read, WFI_STATUS_MEMBER);
    }
    QF_MODL_delete_list(&items);
    return rc;
}

// Faces then edges of the body that pass the masks as members of the group.
void add_group_members(tag_t body, int part, WFI_ENTITY *group, int status, int *count)
{
    for (list_query ask : {QF_MODL_ask_body_faces, QF_MODL_ask_body_edges}) {
        QF_list_p_t items = nullptr;
        if (ask(body, &items) != 0 || !items) continue;
        int n = 0;
        QF_MODL_ask_list_count(items, &n);
        for (int i = 0; i < n; ++i) {
            tag_t item = 0;
            if (QF_MODL_ask_list_item(items, i, &item) == 0)
                XlfGetMembersAddOne(item, count, part, group, status);
        }
        QF_MODL_delete_list(&items);
    }
}

} // namespace

extern "C" {

// The body as a collection: record 2532 with its solid info and the lists of its face and
// edge records. Faces are read with face reading switched on; both switches are left as they
// were.
int create_simple_solid(tag_t body, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_SIMPLE_SOLID, &e);
    if (rc != 0) return rc;
    WFI_SOLID_INFO *info = zqi_append<128>(e, &rc);
    WFI_LIST_REF *faces = zqi_append<129>(e, &rc);
    WFI_LIST_REF *edges = zqi_append<130>(e, &rc);
    if (rc == 0) rc = wfi800(&faces->list) | wfi800(&edges->list);
    if (rc != 0) return rc;
    const int faces_were = faces_enabled();
    enableFaces();
    rc = read_parts(body, part, QF_MODL_ask_body_faces, faces->list);
    if (!faces_were) disableFaces();
    if (rc == 0 && edges_enabled())
        rc = read_parts(body, part, QF_MODL_ask_body_edges, edges->list);
    if (rc != 0) return rc;
    int n_faces = 0, n_edges = 0;
    wfi810(faces->list, &n_faces);
    wfi810(edges->list, &n_edges);
    *info = WFI_SOLID_INFO{};
    info->cad_tag = (int32_t)body;
    info->body_tag = es7010_(&body);
    info->faces = n_faces;
    info->edges = n_edges;
    rc = wfi115(part, e) | wfi815(part, faces->list) | wfi815(part, edges->list);
    if (rc == 0) *record = e;
    return rc;
}

// The body as a group of its face and edge records, named by the run's grouped-solid count.
// A promoted solid read with a component part is used only through its component: the group
// and its members get status 2.
int group_solid(tag_t body, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    const int status = zqi_take_promoted_mark() ? WFI_STATUS_USED_BY_OTHERS : WFI_STATUS_MEMBER;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_GROUP, &e);
    if (rc != 0) return rc;
    char name[32];
    snprintf(name, sizeof name, "GROUPED_SOLID_%d", grouped_solids++);
    if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(name, &t->text);
    wfi251(e, (int)body);
    if (rc != 0) return rc;
    int count = 0;
    add_group_members(body, part, e, status, &count);
    if (count == 0) return 0;
    if (status == WFI_STATUS_USED_BY_OTHERS) wfi241(e, status);
    rc = wfi115(part, e);
    if (rc == 0) *record = e;
    return rc;
}

} // extern "C"
