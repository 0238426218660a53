// Reference tables of a file being read: slot i holds the entity of reference number i. The first
// resolution of an empty slot makes a placeholder (type -1, used only by others) that the reader
// fills or replaces once the referenced item is read, so forward references resolve at once.
// Two separate tables (cvu_*_ref and ref_object) and three group slots.
#include <stdlib.h>

#include "xlf_naming.h"

namespace {

struct RefTable {
    WFI_ENTITY **slots;
    int n; // highest index
};

RefTable ref_table = {nullptr, 0};
RefTable object_table = {nullptr, 0};
WFI_ENTITY *group_slots[3] = {nullptr, nullptr, nullptr};

void table_free(RefTable *t)
{
    free(t->slots);
    t->slots = nullptr;
    t->n = 0;
}

int table_init(RefTable *t, int n)
{
    table_free(t);
    if (n < 0) return WFI_BEYOND_RANGE;
    t->slots = (WFI_ENTITY **)calloc((size_t)n + 1, sizeof(WFI_ENTITY *));
    if (!t->slots) return WFI_NO_MEMORY;
    t->n = n;
    return 0;
}

// The entity of slot i, a new placeholder for an empty slot; none outside the table.
int table_resolve(RefTable *t, int i, WFI_ENTITY **e)
{
    *e = nullptr;
    if (!t->slots || i < 0 || i > t->n) return WFI_BEYOND_RANGE;
    if (!t->slots[i]) {
        WFI_ENTITY *p = nullptr;
        int status = wfi200(XLF_PLACEHOLDER_TYPE, &p);
        if (status != 0) return status;
        wfi241(p, 2);
        t->slots[i] = p;
    }
    *e = t->slots[i];
    return 0;
}

} // namespace

extern "C" {

int cvu_init_ref(int n) { return table_init(&ref_table, n); }

int cvu_resolve_ref(int i, WFI_ENTITY **e)
{
    if (!e) return WFI_BEYOND_RANGE;
    return table_resolve(&ref_table, i, e);
}

int cvu_reset_ref(void)
{
    table_free(&ref_table);
    return 0;
}

intptr_t ref_object(int op, int i)
{
    WFI_ENTITY *e = nullptr;
    switch (op) {
        case 0: return table_init(&object_table, i) == 0 ? i : 0;
        case 1: return table_resolve(&object_table, i, &e) == 0 ? (intptr_t)e : 0;
        case 2: table_free(&object_table); return 0;
        default: return 0;
    }
}

int group_object(int op, WFI_ENTITY **e, int k)
{
    if (op == 0) {
        for (WFI_ENTITY *&g : group_slots) g = nullptr;
        return 0;
    }
    if (op != 1 || !e || k < 1 || k > 3) return -1;
    WFI_ENTITY *&g = group_slots[k - 1];
    if (!g && wfi200(XLF_GROUP_TYPE, &g) != 0) {
        *e = nullptr;
        return -1;
    }
    *e = g;
    return 0;
}

} // extern "C"
