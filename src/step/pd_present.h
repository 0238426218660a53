// Shared pieces of the colour, style and layer mapping: the palette, display-word fields and the
// lookups of styled items and layer assignments by item.
#pragma once

#include <vector>

#include "stepkit/stepkit.h"
#include "wfi.h"

// Display-word fields.
enum {
    PD_LAYER_MASK = 0xff,
    PD_COLOUR_SHIFT = 8,
    PD_WIDTH_SHIFT = 16,
    PD_FONT_SHIFT = 18,
    PD_BLANKED_BIT = 1 << 21,
};

// One point in millimetres (25.4 / 72) and points per millimetre.
constexpr double PD_POINT_MM = 0.35277777777777775;
constexpr double PD_POINTS_PER_MM = 2.8346456692913384;

// The kinds of item that decide which style an item takes.
enum PdItemKind { PD_KIND_OTHER = 0, PD_KIND_SURFACE, PD_KIND_CURVE, PD_KIND_POINT };

// The eight pre-defined colours.
struct PdPaletteColour {
    const char *name;
    double rgb[3];
};
extern const PdPaletteColour pd_palette[8];

// The palette row of a name (exact), or null.
const PdPaletteColour *pd_palette_by_name(const char *name);
// The palette row whose RGB equals the given one exactly, or null.
const PdPaletteColour *pd_palette_by_rgb(double r, double g, double b);
// The style kind of a representation item; shells count as surfaces when with_shell is set.
PdItemKind pd_item_kind(const stepkit::Instance *item, bool with_shell);

// The display word of a record (0 when the record holds another value there), and storing it.
int32_t pd_display_word(WFI_ENTITY *record);
void pd_set_display_word(WFI_ENTITY *record, int32_t word);

// The styled items whose item is this instance, in design order: over-riding ones when
// over_riding is set, else those of exact type styled_item (any_kind: every styled item).
std::vector<stepkit::Instance *> pd_styled_items_of(stepkit::Instance *item, int which);
enum { PD_STYLED_EXACT = 0, PD_STYLED_OVER_RIDING = 1, PD_STYLED_ANY = 2 };

// The first layer assignment that lists the item, or none; the geometric sets that hold it.
stepkit::Instance *pd_layer_assignment_of(stepkit::Instance *item);
const std::vector<stepkit::Instance *> &pd_sets_of(stepkit::Instance *item);
// Forgets who holds the items of the last design searched (before each import).
void pd_forget_holders(void);

// The invisible styled items and layer assignments of the read design (filled by
// import_layers_and_visibility).
bool pd_is_invisible_styled_item(const stepkit::Instance *styled);

// The layer index of an imported item: from its own layer assignment, its styled item's, its
// geometric set's or, for a shell, the one that holds all its faces; unchanged when none.
extern "C" int find_item_layer_number(stepkit::Instance *item, int *layer_index);
