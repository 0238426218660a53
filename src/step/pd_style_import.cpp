// The look of imported items: the body and face colours of styled items (import_styled_items)
// and the whole style, layer and visibility of a representation item (import_item_style).
#include <string.h>

#include "asm_import.h"
#include "pd_present.h"
#include "pd_styles.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// Nothing in this file sets these flags back, so each message is given once per run, however many
// files are imported.
bool missing_fill_told = false;
bool missing_curve_colour_told = false;

// Default colour of an item that the file gives no style.
const double default_rgb[3] = {0.2784314, 0.6117647, 0.1372549};

// A colour instance as RGB: a palette name or a colour_rgb; false for anything else.
bool colour_rgb(Instance *colour, double *rgb)
{
    if (!colour) return false;
    if (colour->isa("pre_defined_colour")) {
        const PdPaletteColour *p = pd_palette_by_name(colour->string("name"));
        // An unknown palette name returns before rgb is touched. rgb is written only when the
        // result is true, so callers can go on using a colour read earlier.
        if (!p) return false;
        memcpy(rgb, p->rgb, sizeof p->rgb);
        return true;
    }
    if (!colour->isa("colour_rgb")) return false;
    rgb[0] = colour->real("red");
    rgb[1] = colour->real("green");
    rgb[2] = colour->real("blue");
    return true;
}

void tell_once(bool *told, uint32_t id, const char *line1, const char *line2)
{
    if (*told) return;
    *told = true;
    // The count of 3 passed below includes the empty last line.
    const char *lines[] = {line1, line2, ""};
    asm_report_instance(id, lines, 3);
}

// The curve colour of a curve_or_render select, into rgb when there is one.
void curve_colour(Instance *style, double *rgb, bool *found)
{
    if (!style || !style->isa("curve_style")) return;
    Instance *c = style->ref("curve_colour");
    if (!c) {
        tell_once(&missing_curve_colour_told, style->id(),
                  "At least one curve_style_colour entity in this",
                  "STEP file has an invalid curve_colour attribute.");
        return;
    }
    // found is set but never cleared here, so a later colour that cannot be read does not undo an
    // earlier one that could.
    if (colour_rgb(c, rgb)) *found = true;
}

// The fill colours of a surface_style_fill_area, into rgb.
void fill_colours(Instance *fill_area, double *rgb, bool *found)
{
    Instance *style = fill_area ? fill_area->ref("fill_area") : nullptr;
    // An empty aggregate stands in for a missing style, so the loop simply does not run.
    Aggregate fills = style ? style->aggregate("fill_styles") : Aggregate();
    for (size_t f = 0; f < fills.size(); ++f) {
        Instance *fc = fills.ref_at(f);
        if (!fc || !fc->isa("fill_area_style_colour")) continue;
        Instance *c = fc->ref("fill_colour");
        if (!c) {
            tell_once(&missing_fill_told, fc->id(),
                      "At least one fill_area_style_colour entity in this",
                      "STEP file has an invalid fill_colour attribute.");
            continue;
        }
        // There is no early exit: with several readable fills the last one overwrites rgb and
        // wins.
        if (colour_rgb(c, rgb)) *found = true;
    }
}

// The colours of one styled item's surface styles; with_curves also reads the curve colours of
// parameter lines and boundaries before the fills of each side style.
void styled_item_colour(Instance *styled, bool with_curves, double *rgb, bool *found)
{
    Aggregate assignments = styled->aggregate("styles");
    for (size_t a = 0; a < assignments.size(); ++a) {
        Instance *psa = assignments.ref_at(a);
        Aggregate styles = psa ? psa->aggregate("styles") : Aggregate();
        for (size_t s = 0; s < styles.size(); ++s) {
            Instance *usage = styles.ref_at(s);
            if (!usage || !usage->isa("surface_style_usage")) continue;
            const char *side_word = usage->enum_value("side");
            // Only the side word "negative" is passed over; "positive", "both" and a missing word
            // are all read.
            if (side_word && strcmp(side_word, "negative") == 0) continue;
            Instance *side = usage->ref("style");
            Aggregate elements = side ? side->aggregate("styles") : Aggregate();
            // The order of the three passes sets the priority. Each readable colour overwrites
            // rgb, so a boundary beats a parameter line and a fill beats both, wherever they stand
            // in the side style.
            if (with_curves) {
                for (size_t e = 0; e < elements.size(); ++e) {
                    Instance *x = elements.ref_at(e);
                    if (x && x->isa("surface_style_parameter_line"))
                        curve_colour(x->ref("style_of_parameter_lines"), rgb, found);
                }
                for (size_t e = 0; e < elements.size(); ++e) {
                    Instance *x = elements.ref_at(e);
                    if (x && x->isa("surface_style_boundary"))
                        curve_colour(x->ref("style_of_boundary"), rgb, found);
                }
            }
            for (size_t e = 0; e < elements.size(); ++e) {
                Instance *x = elements.ref_at(e);
                if (x && x->isa("surface_style_fill_area")) fill_colours(x, rgb, found);
            }
        }
    }
}

WFI_COLOUR *add_colour(WFI_ENTITY *record)
{
    void *element = nullptr;
    if (wfi_create_record_of_type(record, WFI_DESC(1002), &element) != 0) return nullptr;
    return static_cast<WFI_COLOUR *>(element);
}

// What the styles of one styled item told.
struct ReadStyle {
    // Width code 0 is a real value (normal), so it cannot mean "not told"; the flags at the end
    // say whether a width was read. Font code 0 does mean that no font was told.
    int curve_width = 0, curve_font = 0;
    int boundary_width = 0, boundary_font = 0;
    int line_width = 0, line_font = 0;
    int u_count = 0, v_count = 0;
    bool curve = false, boundary = false, lines = false;
};

// All styles write into the one colour element, so the colour read last stays. A second curve
// style always replaces the width, but keeps the earlier font code when its own font tells none.
void read_styles(Instance *styled, WFI_COLOUR *colour, ReadStyle *r)
{
    Aggregate assignments = styled->aggregate("styles");
    for (size_t a = 0; a < assignments.size(); ++a) {
        Instance *psa = assignments.ref_at(a);
        Aggregate styles = psa ? psa->aggregate("styles") : Aggregate();
        for (size_t s = 0; s < styles.size(); ++s) {
            Instance *style = styles.ref_at(s);
            if (!style) continue;
            if (style->isa("point_style")) {
                import_marker_colour(style, colour);
            } else if (style->isa("curve_style")) {
                import_curve_style(style, colour, &r->curve_width, &r->curve_font);
                r->curve = true;
            } else if (style->isa("surface_style_usage")) {
                // -1 marks a width that was not read. import_curve_width stores 0, 1 or 2 whenever
                // a curve style is present, so a value still negative means that this usage has no
                // such boundary or parameter line, and the results of an earlier usage are kept.
                int bw = -1, bf = 0, lw = -1, lf = 0;
                import_surface_style(style, colour, &bw, &bf, &lw, &lf, &r->u_count, &r->v_count);
                if (bw >= 0) r->boundary = true, r->boundary_width = bw, r->boundary_font = bf;
                if (lw >= 0) r->lines = true, r->line_width = lw, r->line_font = lf;
            }
        }
    }
}

// The value is cut to its field, so it cannot spill into neighbouring bits. With shift 4 and 2
// bits the mask is 0x30; value 2 gives 0x20 and value 5 is cut to 1, giving 0x10.
void set_field(int32_t *word, int shift, int bits, int value)
{
    int32_t mask = ((1 << bits) - 1) << shift;
    *word = (*word & ~mask) | ((value << shift) & mask);
}

} // namespace

extern "C" void import_styled_items(Instance *item, WFI_ENTITY *record)
{
    if (!item || !record) return;
    double rgb[3] = {-999, 0, 0};
    bool found = false;
    // Over-riding styles come first, since they hold the colour given to this face alone. The
    // exact styled items are asked only when none of these gave a readable colour.
    for (Instance *s : pd_styled_items_of(item, PD_STYLED_OVER_RIDING))
        styled_item_colour(s, false, rgb, &found);
    if (!found)
        for (Instance *s : pd_styled_items_of(item, PD_STYLED_EXACT))
            styled_item_colour(s, true, rgb, &found);
    // The starting value of rgb never reaches the record: without a readable colour no colour
    // element is made at all.
    if (!found) return;
    if (WFI_COLOUR *c = add_colour(record)) {
        c->red = rgb[0];
        c->green = rgb[1];
        c->blue = rgb[2];
    }
}

extern "C" int import_item_style(Instance *item, WFI_ENTITY *record)
{
    if (!item || !item->isa("representation_item")) return -21;
    if (!record) return 0;
    PdItemKind kind = pd_item_kind(item, true);
    std::vector<Instance *> styled_items = pd_styled_items_of(item, PD_STYLED_ANY);
    // Only the first styled item counts for colour, widths and visibility; any further ones are
    // not read.
    Instance *styled = styled_items.empty() ? nullptr : styled_items.front();

    WFI_COLOUR *colour = nullptr;
    bool added = false;
    // A colour element already on the record is reused. added remembers whether it was made here,
    // because only a new one may receive the default colour.
    if (wfi_element<1002>(record, 1, &colour) != 0 || !colour) {
        colour = add_colour(record);
        added = colour != nullptr;
    }
    ReadStyle r;
    if (styled && colour)
        read_styles(styled, colour, &r);
    else if (!styled && added) {
        // An unstyled item that already had a colour does not come here and keeps it.
        colour->red = default_rgb[0];
        colour->green = default_rgb[1];
        colour->blue = default_rgb[2];
    }

    // -1 lies outside the range tested below, so while it stays the record keeps its own layer
    // bits.
    int layer = -1;
    find_item_layer_number(item, &layer);

    if (kind == PD_KIND_SURFACE) {
        void *element = nullptr;
        // Made for every surface; without parameter lines both counts are 0.
        if (wfi_create_record_of_type(record, WFI_DESC(25), &element) == 0 && element) {
            WFI_GRID_COUNTS *grid = static_cast<WFI_GRID_COUNTS *>(element);
            grid->u = r.u_count;
            grid->v = r.v_count;
        }
    }

    int32_t word = pd_display_word(record);
    // The range test matters because set_field cuts silently: layer 256 would be stored as 0.
    if (layer >= 0 && layer <= 255) set_field(&word, 0, 8, layer);
    bool have_width = false;
    int width = 0, font = 0;
    if (kind == PD_KIND_CURVE && r.curve) {
        have_width = true;
        width = r.curve_width;
        font = r.curve_font;
    } else if (kind == PD_KIND_SURFACE && (r.boundary || r.lines || r.curve)) {
        have_width = true;
        // A surface takes width and font from the same source: the boundary if there is one, else
        // the parameter lines, else a plain curve style. Boundary width 2 with line width 1 gives
        // 2.
        width = r.boundary ? r.boundary_width : r.lines ? r.line_width : r.curve_width;
        font = r.boundary ? r.boundary_font : r.lines ? r.line_font : r.curve_font;
    }
    if (have_width) {
        set_field(&word, PD_WIDTH_SHIFT, 2, width);
        // Font 0 means none was told, so the record's font bits stay. Width 0 is written, as it is
        // the normal width.
        if (font) set_field(&word, PD_FONT_SHIFT, 3, font);
    }
    if (styled && pd_is_invisible_styled_item(styled)) word |= PD_BLANKED_BIT;
    // All changes were made on a local copy of the word; bits outside the fields set above go back
    // as they were read.
    pd_set_display_word(record, word);
    return 0;
}
