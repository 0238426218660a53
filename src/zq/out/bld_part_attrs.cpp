// Part attributes of the work part: record 110, one string attribute on the part's attribute
// object.
#include <string.h>

#include "bld_creators.h"
#include "cadapi/qf.h"
#include "wfi.h"

namespace {

// A part attribute's value keeps this many characters (the CAD system's string slot).
constexpr size_t PART_ATTRIBUTE_VALUE_MAX = 132;

} // namespace

// Record 110: descriptor 234 {title, value}; the tag is the part's attribute object.
extern "C" int zqo0110(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    tag_t holder = 0;
    int status = QF_ATTR_ask_part_attribute(&holder);
    if (status != 0) return status;
    *tag = holder;
    WFI_TEXT_ATTRIBUTE *a = nullptr;
    if (wfi_element<234>(record, 1, &a) != 0 || !a || !a->title || !a->value) return 0;
    char value[PART_ATTRIBUTE_VALUE_MAX + 1];
    strncpy(value, a->value, PART_ATTRIBUTE_VALUE_MAX);
    value[PART_ATTRIBUTE_VALUE_MAX] = '\0';
    QF_ATTR_value_t v{};
    v.type = QF_ATTR_string;
    v.title = a->title;
    v.value.string = value;
    return QF_ATTR_assign(holder, v);
}
