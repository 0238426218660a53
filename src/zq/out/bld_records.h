// Reading the attached record arrays of an entity in the builder.
#pragma once

#include "wfi.h"

// Calls f with every element of descriptor ID on e, in array order (nothing when there is none).
template <int ID, typename F> void bld_each_element(WFI_ENTITY *e, F f)
{
    int count = 0;
    if (wfi305(e, WFI_DESC(ID), &count) != 0) return;
    for (int i = 1; i <= count; ++i) {
        typename wfi_layout<ID>::element *el = nullptr;
        if (wfi_element<ID>(e, i, &el) == 0 && el) f(*el);
    }
}
