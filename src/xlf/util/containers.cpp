// Container entities: a type-8 entity whose descriptor 125 element 1 holds a neutral list of
// constituents.
#include "xlf_check.h"
#include "xlf_naming.h"

namespace {

// The constituent list of a container, or none.
WFI_LIST *constituents(WFI_ENTITY *container)
{
    WFI_LIST_REF *ref = nullptr;
    // A failed lookup and an absent record both end as null, which the public calls below turn
    // into WFI_BAD_OBJECT.
    if (wfi_element<125>(container, 1, &ref) != 0 || !ref) return nullptr;
    return ref->list;
}

} // namespace

extern "C" {

// The new entity reaches *container only after the last step succeeds, so a non-zero status from
// any wfi call leaves the caller with null.
int CreateContainerEnt(WFI_ENTITY **container, int part)
{
    if (!XLF_REQUIRE(container, "containerEnt != 0")) return WFI_NO_MEMORY;
    *container = nullptr;
    WFI_ENTITY *e = nullptr;
    int status = wfi200(XLF_CONTAINER_TYPE, &e);
    if (status != 0) return status;
    // Part 0 skips this call and its possible failure.
    if (part != 0 && (status = wfi115(part, e)) != 0) return status;
    void *elem = nullptr;
    if ((status = wfi_create_record_of_type(e, WFI_DESC(125), &elem)) != 0) return status;
    WFI_LIST *list = nullptr;
    if ((status = wfi800(&list)) != 0) return status;
    // From here on constituents() can find the list, which is what the add, count and item calls
    // depend on.
    static_cast<WFI_LIST_REF *>(elem)->list = list;
    *container = e;
    return 0;
}

int AddConstituent(WFI_ENTITY *container, WFI_VALUE value)
{
    if (!XLF_REQUIRE(container, "containerEnt != 0")) return WFI_NO_MEMORY;
    WFI_LIST *list = constituents(container);
    return list ? wfi811(list, value) : WFI_BAD_OBJECT;
}

int GetConstituentListCount(WFI_ENTITY *container, int *count)
{
    if (!XLF_REQUIRE(container, "containerEnt != 0")) return WFI_NO_MEMORY;
    if (!XLF_REQUIRE(count, "numItems != 0")) return WFI_NO_MEMORY;
    *count = 0;
    WFI_LIST *list = constituents(container);
    // *count was zeroed before the lookup, so it reads 0 when the container has no list.
    return list ? wfi810(list, count) : WFI_BAD_OBJECT;
}

int GetConstituentListItem(WFI_ENTITY *container, int pos, WFI_VALUE *item)
{
    if (!XLF_REQUIRE(container, "containerEnt != 0")) return WFI_NO_MEMORY;
    if (!XLF_REQUIRE(item, "item != 0")) return WFI_NO_MEMORY;
    *item = 0;
    WFI_LIST *list = constituents(container);
    // pos goes through unchanged; its base and range are those of wfi813.
    return list ? wfi813(list, pos, item) : WFI_BAD_OBJECT;
}

} // extern "C"
