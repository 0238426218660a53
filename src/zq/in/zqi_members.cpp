// Reference sets (record 640, or a group 150 when reference sets are read as groups) and the
// members of groups and reference sets as descriptor-111 elements of their records.
#include <string.h>

#include "cadapi/qf.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_structure.h"
#include "zqi_switches.h"

namespace {

enum { NO_MEMBER_READ = 42 };

bool is_face_or_edge(tag_t object)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type == 70 && (subtype == 2 || subtype == 3);
}

bool is_body(tag_t object)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type == 70 && subtype == 0;
}

// Adds the live objects of a body's face or edge list, then deletes the list.
void add_list(QF_list_p_t list, int *count, int part, WFI_ENTITY *record, int status)
{
    if (!list) return;
    int n = 0;
    QF_MODL_ask_list_count(list, &n);
    for (int i = 0; i < n; ++i) {
        tag_t item = 0;
        if (QF_MODL_ask_list_item(list, i, &item) == 0 && QF_OBJ_ask_status(item) == QF_OBJ_ALIVE)
            XlfGetMembersAddOne(item, count, part, record, status);
    }
    QF_MODL_delete_list(&list);
}

// The record of a reference set: a group when reference sets become groups at the top
// level, else a record 640 with its name and placement. The member kind is set.
int open_refset_record(tag_t refset, const char *name, const double *origin, const double *m,
                       int n_members, WFI_ENTITY **out, int *kind)
{
    WFI_ENTITY *e = nullptr;
    bool as_group = process_ref_to_group() && XLF_ask_set_level() == 1 && n_members > 0;
    int rc = wfi200(as_group ? WFI_TYPE_GROUP : WFI_TYPE_REFERENCE_SET, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)refset);
    *out = e;
    *kind = as_group ? 2 : 0;
    if (as_group) return 0;
    if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(name, &t->text);
    if (WFI_MATRIX *mx = zqi_append<16>(e, &rc)) memcpy(mx->m, m, sizeof mx->m);
    if (WFI_XYZ *o = zqi_append<1>(e, &rc)) *o = {origin[0], origin[1], origin[2]};
    return rc;
}

} // namespace

extern "C" {

// A reference set of the part, with the members it holds.
int zqi0640(tag_t refset, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    bool switched = process_sel_ref_sets() && XLF_ask_set_level() == 1 && !process_in_ref_set();
    if (switched) enable_in_ref_set();
    char name[QF_MAX_NAME_LEN + 1] = "";
    double origin[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int n = 0;
    tag_t *members = nullptr;
    int rc = QF_ASSEM_ask_ref_set_data(refset, name, origin, m, &n, &members);
    QF_free(members);
    zqi_trim_name(name, sizeof name);
    int kind = 0;
    WFI_ENTITY *e = nullptr;
    if (rc == 0) rc = open_refset_record(refset, name, origin, m, n, &e, &kind);
    if (rc == 0) {
        *record = e;
        rc = XlfGetMembers(refset, part, e, kind);
        if (rc == 0) rc = wfi115(part, e);
    }
    if (switched) disable_in_ref_set();
    return rc;
}

// The members of a group or reference set: a body alone stands for its faces and edges too.
int XlfGetMembers(tag_t holder, int part, WFI_ENTITY *record, int kind)
{
    tag_t *members = nullptr;
    int n = 0;
    if (kind % 2 == 0)
        QF_ASSEM_ask_ref_set_members(holder, &n, &members);
    else
        QF_GROUP_ask_group_data(holder, &members, &n);
    int status = kind == 0 ? WFI_STATUS_USED_BY_OTHERS : WFI_STATUS_MEMBER;
    bool faces_or_edges = false;
    for (int i = 0; i < n; ++i)
        if (is_face_or_edge(members[i])) faces_or_edges = true;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        tag_t member = members[i];
        if (QF_OBJ_ask_status(member) != QF_OBJ_ALIVE) continue;
        XlfGetMembersAddOne(member, &count, part, record, status);
        if (is_body(member) && !faces_or_edges) {
            QF_list_p_t edges = nullptr, faces = nullptr;
            if (QF_MODL_ask_body_edges(member, &edges) == 0)
                add_list(edges, &count, part, record, status);
            if (QF_MODL_ask_body_faces(member, &faces) == 0)
                add_list(faces, &count, part, record, status);
        }
    }
    QF_free(members);
    return count > 0 ? 0 : NO_MEMBER_READ;
}

// One member read into a new descriptor-111 element of the record.
int XlfGetMembersAddOne(tag_t member, int *count, int part, WFI_ENTITY *record, int status)
{
    if (!zqi_mask(member)) return 0;
    WFI_ENTITY *read = nullptr;
    im2000(member, part, &read);
    if (!read) return 0;
    int rc = 0;
    WFI_ENTITY_REF *ref = zqi_append<111>(record, &rc);
    if (!ref) return 0;
    ref->entity = read;
    wfi241(read, status);
    ++*count;
    return 0;
}

} // extern "C"
