// Layer categories of the work part: record 120 and the level record of other translators.
#include <string.h>

#include "bld_creators.h"
#include "bld_structure.h"
#include "cadapi/qf.h"
#include "wfi.h"

namespace {

// A category's name keeps this many characters.
constexpr size_t CATEGORY_NAME_MAX = 30;

// Marks layer n in the mask; numbers outside 1..256 are ignored.
void mark_layer(logical mask[256], int32_t n)
{
    if (n >= 1 && n <= 256) mask[n - 1] = 1;
}

// The category of the marked layers, its name cut to what a category name holds.
int create_category(const char *name, const logical mask[256], int *tag)
{
    char cut[CATEGORY_NAME_MAX + 1] = "";
    if (name) {
        strncpy(cut, name, CATEGORY_NAME_MAX);
        cut[CATEGORY_NAME_MAX] = '\0';
    }
    tag_t category = 0;
    int status = QF_LAYER_create_category(cut, "", mask, &category);
    *tag = status == 0 ? category : 0;
    return status;
}

} // namespace

// Record 120: descriptor 73 {name, count, layer numbers}.
extern "C" int zqolayercategory(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_LAYER_CATEGORY *c = nullptr;
    if (wfi_element<73>(record, 1, &c) != 0 || !c) return WFI_NO_ARRAY;
    logical mask[256] = {};
    for (int i = 0; c->layers && i < c->count; ++i) mark_layer(mask, c->layers[i]);
    return create_category(c->name, mask, tag);
}

// Level record: descriptor 1075 element 1 the name, one layer number per descriptor-40 element.
extern "C" int zqoigslevelfunction(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_NAMED_WORDS *level = nullptr;
    if (wfi_element<1075>(record, 1, &level) != 0 || !level) return WFI_NO_ARRAY;
    logical mask[256] = {};
    int count = 0;
    wfi305(record, WFI_DESC(40), &count);
    for (int i = 1; i <= count; ++i) {
        int32_t *layer = nullptr;
        if (wfi_element<40>(record, i, &layer) == 0 && layer) mark_layer(mask, *layer);
    }
    return create_category(level->name, mask, tag);
}
