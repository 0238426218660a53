// Groups and reference sets of the work part: records 150 and 640, whose members are other
// neutral records built (or already built) through the dispatcher.
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_orient.h"
#include "bld_structure.h"
#include "cadapi/qf.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

bool is_cad_tag(intptr_t tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

// The entity of member reference i (descriptor 111) when it stands alone or belongs to a group
// (build status below 2); null for a missing reference or a record used only by others.
WFI_ENTITY *free_member(WFI_ENTITY *record, int i)
{
    WFI_ENTITY_REF *ref = nullptr;
    if (wfi_element<111>(record, i, &ref) != 0 || !ref || !ref->entity) return nullptr;
    int status = 0;
    if (wfi240(ref->entity, &status) != 0 || status == 2) return nullptr;
    return ref->entity;
}

bool is_group(int object)
{
    int type = 0, subtype = 0;
    return QF_OBJ_ask_type_and_subtype((tag_t)object, &type, &subtype) == 0 &&
           type == QF_group_type;
}

} // namespace

// Record 150: a group of the members that could be built; it is made with the first of them.
extern "C" int zqo0150(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    int count = 0, status = 0, group = 0;
    wfi305(record, WFI_DESC(111), &count);
    for (int i = 1; i <= count; ++i) {
        WFI_ENTITY *member = free_member(record, i);
        if (!member) continue;
        int t = 0;
        status = om2000(member, &t);
        if (!is_cad_tag(t)) continue; // a failed member is left out
        status = zqof5510(&group, t);
    }
    *tag = group;
    return status;
}

// Record 640: a reference set of the members built before it (members not built yet stay out).
extern "C" int zqo0640(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_TEXT_REF *name = nullptr;
    if (wfi_element<30>(record, 1, &name) != 0 || !name || !name->text) return WFI_NO_ARRAY;
    double orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
    WFI_MATRIX *m = nullptr;
    if (wfi_element<16>(record, 1, &m) == 0 && m) memcpy(orientation, m->m, sizeof orientation);
    WFI_XYZ *p = nullptr;
    if (wfi_element<1>(record, 1, &p) == 0 && p)
        origin[0] = p->x, origin[1] = p->y, origin[2] = p->z;

    int refset = 0;
    int status = zqof5810(name->text, orientation, origin, &refset, 0);
    if (status != 0 || refset == 0) return status;
    int count = 0;
    wfi305(record, WFI_DESC(111), &count);
    for (int i = 1; i <= count; ++i) {
        WFI_ENTITY *member = free_member(record, i);
        intptr_t word = 0;
        if (!member || wfi255(member, &word) != 0 || !is_cad_tag(word)) continue;
        int t = 0;
        status |= om2000(member, &t);
        if (is_cad_tag(t)) status |= zqof5810(name->text, orientation, origin, &refset, t);
    }
    *tag = refset;
    return status;
}

extern "C" int zqof5810(const char *name, const double orientation[9], const double origin[3],
                        int *refset, int member)
{
    if (!refset) return WFI_BAD_OBJECT;
    tag_t members[1] = {(tag_t)member};
    int n = is_cad_tag(member) ? 1 : 0;
    int status = 0;
    if (*refset == 0) {
        tag_t made = 0;
        status = QF_ASSEM_create_ref_set(name, origin, orientation, members, n, &made);
        if (status == 0) *refset = made;
    } else if (n > 0) {
        status = QF_ASSEM_add_ref_set_members((tag_t)*refset, n, members);
    }
    if (status != 0 || n == 0) return status;
    return addGroupMembersToRefSet(refset, member);
}

extern "C" int addGroupMembersToRefSet(int *refset, int object)
{
    if (!refset || *refset == 0 || !is_cad_tag(object) || !is_group(object)) return 0;
    tag_t *members = nullptr;
    int n = 0;
    int status = QF_GROUP_ask_group_data((tag_t)object, &members, &n);
    if (status != 0) return status;
    for (int i = 0; i < n; ++i)
        if (is_group(members[i])) status |= addGroupMembersToRefSet(refset, members[i]);
    if (n > 0) status |= QF_ASSEM_add_ref_set_members((tag_t)*refset, n, members);
    QF_free(members);
    return status;
}

extern "C" int blankGroupMembers(int group)
{
    tag_t *members = nullptr;
    int n = 0;
    if (!is_cad_tag(group) || QF_GROUP_ask_group_data((tag_t)group, &members, &n) != 0) return 0;
    for (int i = 0; i < n; ++i) {
        if (is_group(members[i]))
            blankGroupMembers(members[i]);
        else
            QF_OBJ_set_blank_status(members[i], 1);
    }
    QF_free(members);
    return n;
}
