// After the component parts are read, a component's member whose prototype got no record
// (an object the masks leave out, or one no reader takes) would link to nothing: such members
// leave their component records, so that the exporters meet no empty link.
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

namespace {

// Whether the member is an occurrence record whose prototype link is empty.
bool unlinked(WFI_ENTITY *member)
{
    int type = 0;
    if (!member || wfi230(member, &type) != 0 || type != WFI_TYPE_COMPONENT_SOLID) return false;
    WFI_ENTITY_REF *link = nullptr;
    return wfi_element<111>(member, 1, &link) != 0 || !link || !link->entity;
}

// Drops the unlinked members of one component record; the number dropped.
int drop_from(WFI_ENTITY *component)
{
    int n = 0, dropped = 0;
    wfi305(component, WFI_DESC(111), &n);
    for (int k = n; k >= 1; --k) {
        WFI_ENTITY_REF *ref = nullptr;
        if (wfi_element<111>(component, k, &ref) != 0 || !ref || !unlinked(ref->entity)) continue;
        WFI_ENTITY *member = ref->entity;
        if (wfi302(component, WFI_DESC(111), k) == 0) {
            wfi201(member);
            ++dropped;
        }
    }
    return dropped;
}

} // namespace

extern "C" int zqi_drop_unread_members(void)
{
    char name[WFI_PART_NAME_MAX + 1];
    int dropped = 0;
    for (int part = WFI_PART_EXPORT; wfi125(part, name) == 0; ++part) {
        WFI_ENTITY *e = nullptr;
        for (int s = wfi135(part, WFI_TYPE_COMPONENT, &e); s == 0 && e;
             s = wfi136(part, WFI_TYPE_COMPONENT, &e))
            dropped += drop_from(e);
    }
    return dropped;
}
