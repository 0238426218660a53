// The palette, item kinds, display-word access and styled-item lookups that the colour, style
// and layer mapping share.
#include "pd_present.h"

#include <string.h>

const PdPaletteColour pd_palette[8] = {
    {"black", {0, 0, 0}},  {"red", {1, 0, 0}},     {"green", {0, 1, 0}}, {"blue", {0, 0, 1}},
    {"yellow", {1, 1, 0}}, {"magenta", {1, 0, 1}}, {"cyan", {0, 1, 1}},  {"white", {1, 1, 1}},
};

const PdPaletteColour *pd_palette_by_name(const char *name)
{
    if (!name) return nullptr;
    for (const PdPaletteColour &c : pd_palette)
        if (strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

const PdPaletteColour *pd_palette_by_rgb(double r, double g, double b)
{
    for (const PdPaletteColour &c : pd_palette)
        if (c.rgb[0] == r && c.rgb[1] == g && c.rgb[2] == b) return &c;
    return nullptr;
}

PdItemKind pd_item_kind(const stepkit::Instance *item, bool with_shell)
{
    if (!item) return PD_KIND_OTHER;
    if (item->isa("mapped_item") || item->isa("solid_model") || item->isa("surface") ||
        item->isa("geometric_set") || item->isa("shell_based_surface_model"))
        return PD_KIND_SURFACE;
    if (with_shell &&
        (item->isa("connected_face_set") || item->isa("vertex_shell") || item->isa("wire_shell")))
        return PD_KIND_SURFACE;
    if (item->isa("curve") || item->isa("shell_based_wireframe_model")) return PD_KIND_CURVE;
    if (item->isa("point")) return PD_KIND_POINT;
    return PD_KIND_OTHER;
}

int32_t pd_display_word(WFI_ENTITY *record)
{
    int selector = 0, value = 0, word = 0;
    if (wfi245(record, &selector, &value, &word) != 0 || selector) return 0;
    return word;
}

void pd_set_display_word(WFI_ENTITY *record, int32_t word)
{
    int selector = 0, value = 0, old = 0;
    if (wfi245(record, &selector, &value, &old) != 0 || selector) return;
    wfi246(record, 0, 0, word);
}

std::vector<stepkit::Instance *> pd_styled_items_of(stepkit::Instance *item, int which)
{
    std::vector<stepkit::Instance *> out;
    if (!item || !item->design()) return out;
    for (stepkit::Instance *user : item->design()->users_of(item)) {
        if (!user->isa("styled_item") || user->ref("item") != item) continue;
        bool over = user->isa("over_riding_styled_item");
        if (which == PD_STYLED_OVER_RIDING && !over) continue;
        if (which == PD_STYLED_EXACT && !user->is_exactly("styled_item")) continue;
        out.push_back(user);
    }
    return out;
}
