// The build status, user flags, display word and source information of an entity.
#include "wfi_internal.h"
#include "wfi_types.h"

using namespace wfi_store;

namespace {

// Checking n here, before flag_bit is used, keeps the shift within the user flags.
bool flag_ok(const WFI_ENTITY *e, int n)
{
    return is_entity(e) && n >= 1 && n <= WFI_USER_FLAG_COUNT;
}

uint16_t flag_bit(int n) { return (uint16_t)(1u << (n + WFI_USER_FLAG_SHIFT)); }

} // namespace

extern "C" {

int wfi240(WFI_ENTITY *e, int *status)
{
    if (status) *status = 0;
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    if (status) *status = e->flags & WFI_STATUS_MASK;
    return 0;
}

int wfi241(WFI_ENTITY *e, int status)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    // A refused status leaves the flags word unchanged.
    if (status < 0 || status > 2) return WFI_NO_ARRAY;
    // The word also holds the user flags and the display selector, so only the status bits are
    // replaced.
    e->flags = (uint16_t)((e->flags & ~WFI_STATUS_MASK) | status);
    return 0;
}

// The state before is read ahead of the change, so a caller can tell whether it was the first to
// set the flag.
int WFI_SetEntityFlag(WFI_ENTITY *e, int n)
{
    if (!flag_ok(e, n)) return -1;
    int was = (e->flags & flag_bit(n)) != 0;
    e->flags |= flag_bit(n);
    return was;
}

int WFI_ClearEntityFlag(WFI_ENTITY *e, int n)
{
    if (!flag_ok(e, n)) return -1;
    int was = (e->flags & flag_bit(n)) != 0;
    e->flags &= (uint16_t)~flag_bit(n);
    return was;
}

int WFI_GetEntityFlag(WFI_ENTITY *e, int n)
{
    if (!flag_ok(e, n)) return -1;
    return (e->flags & flag_bit(n)) != 0;
}

// NULL and misaligned pointers give false without being read; any other pointer must be readable,
// as its kind word is examined.
bool WFI_IsEntityRecord(const void *p) { return is_entity(static_cast<const WFI_ENTITY *>(p)); }

int wfi245(WFI_ENTITY *e, int *selector, int *value, int *display)
{
    if (selector) *selector = 0;
    if (value) *value = 0;
    if (display) *display = 0;
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    bool other = (e->flags & WFI_DISPLAY_SELECTOR) != 0;
    if (selector) *selector = other;
    // One word serves both meanings, so at most one of value and display is filled and the other
    // stays 0.
    if (other) {
        if (value) *value = e->display;
    } else if (display) {
        *display = e->display;
    }
    return 0;
}

int wfi246(WFI_ENTITY *e, int selector, int value, int display)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    // Only the argument the selector picks is stored, and it overwrites whatever the word held
    // under the other meaning.
    if (selector == 0) {
        e->flags &= (uint16_t)~WFI_DISPLAY_SELECTOR;
        e->display = display;
    } else if (selector == 1) {
        e->flags |= WFI_DISPLAY_SELECTOR;
        e->display = value;
    } else {
        return WFI_NO_ARRAY;
    }
    return 0;
}

int wfi264(int id, int type, int subtype, WFI_ENTITY *e)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    // An existing record is reused, so a pointer obtained from wfi265 sees the new values. A word
    // that is not none is taken to be a WFI_SOURCE_INFO; clear a plain word with wfi266 before
    // calling this.
    if (!e->source_info) e->source_info = alloc(sizeof(WFI_SOURCE_INFO));
    WFI_SOURCE_INFO *info = static_cast<WFI_SOURCE_INFO *>(e->source_info);
    info->id = id;
    info->type = type;
    info->subtype = subtype;
    return 0;
}

int wfi265(WFI_ENTITY *e, void **info)
{
    if (info) *info = nullptr;
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    if (info) *info = e->source_info;
    return 0;
}

int wfi266(WFI_ENTITY *e, void *info)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    // The pointer is stored as it is, with no copy, so what it points to must last as long as it
    // is used through the entity.
    e->source_info = info;
    return 0;
}

} // extern "C"
