// Styles of exported items: colours from the exported part's colour table (cached per colour
// number), curve fonts and widths, curve, point and surface styles, the styled item of each
// filed item with its layer and invisibility, and over-riding styles of differently coloured
// faces.
#include <string.h>

#include <vector>

#include "opt_flags.h"
#include "pd_layers.h"
#include "pd_present.h"
#include "wfi_types.h"
#include "pd_styles.h"
#include "ps_structure.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

enum { CACHE_SIZE = 217 };
Instance *colour_cache[CACHE_SIZE];

// The colour of the last surface style made, as RGB.
bool have_body_colour = false;
double body_rgb[3];

// Faces collected for the colour writer, with their colours.
struct FaceColour {
    Instance *item;
    int number;
    const char *name; // palette name or the record's own name (pool text)
    double rgb[3];
};
std::vector<FaceColour> face_colours;

Instance *make(const char *type)
{
    stepkit::Design *design = stepkit::Design::current();
    if (!design) return nullptr;
    Instance *(stepkit::Design::*create)(const char *) = &stepkit::Design::create;
    return (design->*create)(type);
}

// RGB of a colour instance made by this export.
bool rgb_of(Instance *colour, double *rgb)
{
    if (!colour) return false;
    if (colour->isa("colour_rgb")) {
        rgb[0] = colour->real("red");
        rgb[1] = colour->real("green");
        rgb[2] = colour->real("blue");
        return true;
    }
    const PdPaletteColour *p = pd_palette_by_name(colour->string("name"));
    if (!p) return false;
    memcpy(rgb, p->rgb, sizeof p->rgb);
    return true;
}

// A colour of a name and RGB: a pre-defined colour when the name is a palette name (shared
// through the cache when one of that name was made), else a colour_rgb.
Instance *new_colour(const char *name, const double *rgb)
{
    if (pd_palette_by_name(name)) {
        for (Instance *c : colour_cache)
            if (c && c->isa("draughting_pre_defined_colour") &&
                strcmp(c->string("name"), name) == 0)
                return c;
        Instance *c = make("draughting_pre_defined_colour");
        if (c) c->set_string("name", name);
        return c;
    }
    Instance *c = make("colour_rgb");
    if (!c) return nullptr;
    c->set_string("name", name ? name : "");
    c->set_real("red", rgb[0]);
    c->set_real("green", rgb[1]);
    c->set_real("blue", rgb[2]);
    return c;
}

Instance *set_of(Instance *owner, const char *attr, Instance *member)
{
    Aggregate a = owner->new_aggregate(attr);
    if (member) a.append_ref(member);
    return owner;
}

// The fill chain of a surface style: fill_area_style_colour, fill_area_style,
// surface_style_fill_area, surface_side_style and surface_style_usage (both sides).
Instance *surface_usage(Instance *colour)
{
    Instance *fill_colour = make("fill_area_style_colour");
    Instance *fill = make("fill_area_style");
    Instance *area = make("surface_style_fill_area");
    Instance *side = make("surface_side_style");
    Instance *usage = make("surface_style_usage");
    if (!fill_colour || !fill || !area || !side || !usage) return nullptr;
    fill_colour->set_string("name", "");
    fill_colour->set_ref("fill_colour", colour);
    fill->set_string("name", "");
    set_of(fill, "fill_styles", fill_colour);
    area->set_ref("fill_area", fill);
    side->set_string("name", "");
    set_of(side, "styles", area);
    usage->set_enum("side", "both");
    usage->set_ref("style", side);
    return usage;
}

Instance *style_assignment(Instance *style)
{
    Instance *psa = make("presentation_style_assignment");
    if (psa) set_of(psa, "styles", style);
    return psa;
}

// The colour table of the exported part: its RGB and name arrays, each holding element n.
bool colour_table_entry(int n, double *rgb, const char **name)
{
    WFI_ENTITY *table = nullptr;
    if (n < 1 || wfi135(get_colour_part(), WFI_TYPE_COLOUR_TABLE, &table) != 0 || !table)
        return false;
    WFI_RGB *c = nullptr;
    WFI_TEXT_REF *text = nullptr;
    if (wfi_element<32>(table, n, &c) != 0 || !c || wfi_element<30>(table, n, &text) != 0 || !text)
        return false;
    rgb[0] = c->red;
    rgb[1] = c->green;
    rgb[2] = c->blue;
    *name = text->text ? text->text : "";
    return true;
}

// Whether the item's layer is shown in its part: bit n of the part's layer mask, shown when
// the part has no mask.
int layer_shown(int part_index, int n)
{
    WFI_ENTITY *header = nullptr;
    WFI_LAYER_MASK *mask = nullptr;
    if (wfi135(part_index, WFI_TYPE_PART_HEADER, &header) != 0 || !header) return 1;
    if (wfi_element<22>(header, 1, &mask) != 0 || !mask) return 1;
    return (mask->words[n / 16] >> (n % 16)) & 1;
}

} // namespace

extern "C" void clear_colour_cache(void)
{
    for (Instance *&c : colour_cache) c = nullptr;
}

extern "C" void clear_style_cache(void)
{
    clear_layer_slots();
    face_colours.clear();
    have_body_colour = false;
}

extern "C" void export_colour(int n, Instance **colour)
{
    *colour = nullptr;
    if (n >= 0 && n < CACHE_SIZE && colour_cache[n]) {
        *colour = colour_cache[n];
        return;
    }
    double rgb[3];
    const char *name = nullptr;
    if (!colour_table_entry(n, rgb, &name)) return;
    const PdPaletteColour *p = pd_palette_by_rgb(rgb[0], rgb[1], rgb[2]);
    *colour = new_colour(p ? p->name : name, rgb);
    // Numbers past the cache get a colour of their own each time.
    if (n < CACHE_SIZE) colour_cache[n] = *colour;
}

extern "C" void export_curve_font(int code, Instance **font)
{
    static const char *names[] = {"continuous", "continuous", "dashed", "chain double dash",
                                  "chain",      "dotted",     "dashed", "chain"};
    *font = make("draughting_pre_defined_curve_font");
    if (*font) (*font)->set_string("name", code >= 1 && code <= 7 ? names[code] : "continuous");
}

extern "C" double export_curve_width(int code)
{
    return code == 1 ? PD_POINT_MM * 2.0 : code == 2 ? PD_POINT_MM * 0.5 : PD_POINT_MM;
}

extern "C" void export_curve_style(int32_t word, Instance **style)
{
    Instance *font = nullptr, *colour = nullptr;
    export_curve_font((word >> PD_FONT_SHIFT) & 7, &font);
    export_colour((word >> PD_COLOUR_SHIFT) & 0xff, &colour);
    *style = make("curve_style");
    if (!*style) return;
    (*style)->set_string("name", "");
    (*style)->set_ref("curve_font", font);
    (*style)->set_typed_real("curve_width", "positive_length_measure",
                             export_curve_width((word >> PD_WIDTH_SHIFT) & 3));
    (*style)->set_ref("curve_colour", colour);
}

extern "C" void export_point_style(int32_t word, Instance **style)
{
    Instance *colour = nullptr;
    export_colour((word >> PD_COLOUR_SHIFT) & 0xff, &colour);
    *style = make("point_style");
    if (!*style) return;
    (*style)->set_string("name", "");
    // The marker is the pre-defined "plus" in every edition: the presentation schema the
    // files are checked against has no marker_type member in marker_select.
    Instance *marker = make("pre_defined_point_marker_symbol");
    if (marker) marker->set_string("name", "plus");
    (*style)->set_ref("marker", marker);
    (*style)->set_typed_real("marker_size", "positive_length_measure", 3.0);
    (*style)->set_ref("marker_colour", colour);
}

extern "C" void export_surface_style(int32_t word, Instance **usage)
{
    Instance *colour = nullptr;
    export_colour((word >> PD_COLOUR_SHIFT) & 0xff, &colour);
    *usage = surface_usage(colour);
    have_body_colour = rgb_of(colour, body_rgb);
}

extern "C" int export_item_style(WFI_ENTITY *record, Instance *item, int part_index)
{
    if (!record || !item || !item->isa("representation_item")) return 0;
    int32_t word = pd_display_word(record);
    PdItemKind kind = pd_item_kind(item, false);
    int layer = word & PD_LAYER_MASK;
    // Every style needs a colour: an item whose colour is not in the part's colour table keeps
    // only its layer.
    Instance *colour = nullptr;
    export_colour((word >> PD_COLOUR_SHIFT) & 0xff, &colour);
    if (!colour) {
        if (kind == PD_KIND_SURFACE || kind == PD_KIND_CURVE || kind == PD_KIND_POINT)
            export_item_layer(layer, item, layer_shown(part_index, layer));
        return 0;
    }
    Instance *style = nullptr;
    switch (kind) {
        case PD_KIND_SURFACE: export_surface_style(word, &style); break;
        case PD_KIND_CURVE: export_curve_style(word, &style); break;
        case PD_KIND_POINT: export_point_style(word, &style); break;
        default: return 0; // no style of its own: a styled item needs at least one style
    }
    Instance *psa = style ? style_assignment(style) : nullptr;
    Instance *styled = psa ? make("styled_item") : nullptr;
    if (!styled) return 0;
    styled->set_string("name", "");
    set_of(styled, "styles", psa);
    styled->set_ref("item", item);

    export_layers(layer, styled, layer_shown(part_index, layer));
    if (word & PD_BLANKED_BIT) export_invisible_item(styled);
    PartFile *part_file = find_part_file(part_index);
    if (part_file) part_file->set_style(styled);
    if (kind == PD_KIND_SURFACE) export_face_colour_styles(styled, part_file);
    return 0;
}

extern "C" void collect_record_colour(Instance *item, WFI_ENTITY *record)
{
    if (!item || !record || !is_colour_layer_extension()) return;
    WFI_COLOUR *c = nullptr;
    if (wfi_element<1002>(record, 1, &c) != 0 || !c) return;
    const PdPaletteColour *p = pd_palette_by_rgb(c->red, c->green, c->blue);
    face_colours.push_back({item, c->number, p ? p->name : c->name, {c->red, c->green, c->blue}});
}

extern "C" void export_face_colour_styles(Instance *body_styled_item, PartFile *part_file)
{
    for (const FaceColour &f : face_colours) {
        // Faces of the body's own colour need no over-riding style; the colour is compared by
        // its values, since two colour numbers may carry one colour under different names.
        if (have_body_colour && f.rgb[0] == body_rgb[0] && f.rgb[1] == body_rgb[1] &&
            f.rgb[2] == body_rgb[2])
            continue;
        Instance *colour =
            f.number >= 0 && f.number < CACHE_SIZE ? colour_cache[f.number] : nullptr;
        if (!colour) {
            colour = new_colour(f.name ? f.name : "", f.rgb);
            if (f.number >= 0 && f.number < CACHE_SIZE) colour_cache[f.number] = colour;
        }
        Instance *usage = surface_usage(colour);
        Instance *psa = usage ? style_assignment(usage) : nullptr;
        Instance *over = psa ? make("over_riding_styled_item") : nullptr;
        if (!over) continue;
        over->set_string("name", "");
        set_of(over, "styles", psa);
        over->set_ref("item", f.item);
        over->set_ref("over_ridden_style", body_styled_item);
        if (part_file) part_file->set_style(over);
    }
    face_colours.clear();
}
