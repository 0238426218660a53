// The palette, item kinds, display-word access and styled-item lookups that the colour, style
// and layer mapping share.
#include "pd_present.h"

#include <string.h>

#include <unordered_map>

// Finds who styles, layers or groups an item by searching the design once and keeping the result
// in one shared index. The item lookups go through holders_of, which rebuilds that index when the
// design or its instance count differs from the last search. A change of references or lists that
// leaves the count the same goes unnoticed until pd_forget_holders is called. The palette and
// item-kind functions keep no state, and the display-word pair works directly on the record.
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

// Components are compared without tolerance: (1, 1, 0) gives yellow, (0.999, 1, 0) gives null.
const PdPaletteColour *pd_palette_by_rgb(double r, double g, double b)
{
    for (const PdPaletteColour &c : pd_palette)
        if (c.rgb[0] == r && c.rgb[1] == g && c.rgb[2] == b) return &c;
    return nullptr;
}

// The surface tests run first, so an item matching several groups counts as a surface. Without
// with_shell, a shell that passes no other test falls through to PD_KIND_OTHER.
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

// A result of 0 can mean a failed read, a nonzero selector or a stored word of 0; the caller
// cannot tell which.
int32_t pd_display_word(WFI_ENTITY *record)
{
    int selector = 0, value = 0, word = 0;
    if (wfi245(record, &selector, &value, &word) != 0 || selector) return 0;
    return word;
}

// Reads first so that a record with a nonzero selector is left untouched. The old word is not
// merged in, so a caller changing one field must pass the other bits back as well.
void pd_set_display_word(WFI_ENTITY *record, int32_t word)
{
    int selector = 0, value = 0, old = 0;
    if (wfi245(record, &selector, &value, &old) != 0 || selector) return;
    wfi246(record, 0, 0, word);
}

namespace {

// Who holds each item of the read design: its styled items, its first layer assignment and its
// geometric sets, in design order. Built once per design, so that each lookup costs only the
// item's own holders, however many items a layer assignment lists.
struct HolderIndex {
    const stepkit::Design *design = nullptr;
    size_t instances = 0;
    std::unordered_map<const stepkit::Instance *, std::vector<stepkit::Instance *>> styled;
    std::unordered_map<const stepkit::Instance *, stepkit::Instance *> layer;
    std::unordered_map<const stepkit::Instance *, std::vector<stepkit::Instance *>> sets;
};
HolderIndex holders;

const HolderIndex &holders_of(const stepkit::Design *design)
{
    if (holders.design == design && holders.instances == design->instance_count()) return holders;
    // The loops below append to the maps, so entries left from an earlier build would mix with the
    // new ones.
    pd_forget_holders();
    holders.design = design;
    holders.instances = design->instance_count();
    for (stepkit::Instance *s : design->instances_of("styled_item"))
        if (stepkit::Instance *item = s->ref("item")) holders.styled[item].push_back(s);
    for (stepkit::Instance *a : design->instances_of("presentation_layer_assignment")) {
        stepkit::Aggregate members = a->aggregate("assigned_items");
        // emplace keeps an existing entry, so an item listed by two assignments stays with the
        // first.
        for (size_t k = 0; k < members.size(); ++k)
            if (stepkit::Instance *m = members.ref_at(k)) holders.layer.emplace(m, a);
    }
    for (stepkit::Instance *g : design->instances_of("geometric_set")) {
        stepkit::Aggregate elements = g->aggregate("elements");
        for (size_t k = 0; k < elements.size(); ++k)
            if (stepkit::Instance *e = elements.ref_at(k)) holders.sets[e].push_back(g);
    }
    return holders;
}

const std::vector<stepkit::Instance *> no_holders;

} // namespace

void pd_forget_holders(void)
{
    holders.design = nullptr;
    holders.instances = 0;
    holders.styled.clear();
    holders.layer.clear();
    holders.sets.clear();
}

// Returns a copy, which stays usable after the index is rebuilt. PD_STYLED_ANY passes both
// filters.
std::vector<stepkit::Instance *> pd_styled_items_of(stepkit::Instance *item, int which)
{
    std::vector<stepkit::Instance *> out;
    if (!item || !item->design()) return out;
    const HolderIndex &h = holders_of(item->design());
    auto found = h.styled.find(item);
    if (found == h.styled.end()) return out;
    for (stepkit::Instance *user : found->second) {
        bool over = user->isa("over_riding_styled_item");
        if (which == PD_STYLED_OVER_RIDING && !over) continue;
        if (which == PD_STYLED_EXACT && !user->is_exactly("styled_item")) continue;
        out.push_back(user);
    }
    return out;
}

stepkit::Instance *pd_layer_assignment_of(stepkit::Instance *item)
{
    if (!item || !item->design()) return nullptr;
    const HolderIndex &h = holders_of(item->design());
    auto found = h.layer.find(item);
    return found == h.layer.end() ? nullptr : found->second;
}

// The reference points into the index, or to no_holders when nothing is found. A rebuild or
// pd_forget_holders invalidates an indexed list, so create no instances and look nothing up in
// another design while iterating over it.
const std::vector<stepkit::Instance *> &pd_sets_of(stepkit::Instance *item)
{
    if (!item || !item->design()) return no_holders;
    const HolderIndex &h = holders_of(item->design());
    auto found = h.sets.find(item);
    return found == h.sets.end() ? no_holders : found->second;
}
