// Small readers of neutral records shared by the structure reader tests.
#pragma once

#include <string>
#include <vector>

#include "wfi.h"

namespace structtest {

// The records of a type in a neutral part, in order.
inline std::vector<WFI_ENTITY *> records_of(int part, int type)
{
    std::vector<WFI_ENTITY *> out;
    WFI_ENTITY *e = nullptr;
    for (int rc = wfi135(part, type, &e); rc == 0 && e; rc = wfi136(part, type, &e))
        out.push_back(e);
    return out;
}

// The i-th descriptor-30 text ("" when none).
inline std::string text_of(WFI_ENTITY *e, int i)
{
    WFI_TEXT_REF *t = nullptr;
    if (wfi_element<30>(e, i, &t) != 0 || !t || !t->text) return "";
    return t->text;
}

inline int count_of_desc(WFI_ENTITY *e, int id)
{
    int n = 0;
    wfi305(e, wfi_record_desc(id), &n);
    return n;
}

// The records linked by the descriptor-111 elements, in order (null for an empty element).
inline std::vector<WFI_ENTITY *> members_of(WFI_ENTITY *e)
{
    std::vector<WFI_ENTITY *> out;
    for (int i = 1; i <= count_of_desc(e, 111); ++i) {
        WFI_ENTITY_REF *r = nullptr;
        out.push_back(wfi_element<111>(e, i, &r) == 0 && r ? r->entity : nullptr);
    }
    return out;
}

inline int part_of(WFI_ENTITY *e)
{
    int part = -1;
    wfi235(e, &part);
    return part;
}

inline int type_of(WFI_ENTITY *e)
{
    int type = 0;
    wfi230(e, &type);
    return type;
}

} // namespace structtest
