// Readers of AP203 presentation styles into colours, width codes, font codes and face grid
// counts: colours, curve fonts and widths, curve, surface and point styles.
#include <string.h>

#include "asm_import.h"
#include "pd_present.h"
#include "pd_styles.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

bool missing_marker_told = false;

void set_rgb(WFI_COLOUR *out, const double *rgb)
{
    out->red = rgb[0];
    out->green = rgb[1];
    out->blue = rgb[2];
}

// A pool copy of a colour name, none for an empty one.
char *pool_name(const char *name)
{
    char *copy = nullptr;
    if (name) wfi901(name, &copy);
    return copy;
}

// The curve style held by a curve_or_render select (a curve_style, or none).
Instance *curve_style_of(Instance *style)
{
    return style && style->isa("curve_style") ? style : nullptr;
}

} // namespace

// A colour instance: a pre-defined colour by its palette name, a colour_rgb by its values;
// anything else (0,1,0) with the name left as it was.
extern "C" void import_colour(Instance *colour, WFI_COLOUR *out)
{
    static const double green[3] = {0, 1, 0};
    if (!out) return;
    if (colour && colour->isa("pre_defined_colour")) {
        const char *name = colour->string("name");
        const PdPaletteColour *p = pd_palette_by_name(name);
        set_rgb(out, p ? p->rgb : green);
        out->name = pool_name(name);
    } else if (colour && colour->isa("colour_rgb")) {
        out->red = colour->real("red");
        out->green = colour->real("green");
        out->blue = colour->real("blue");
        out->name = pool_name(colour->string("name"));
    } else {
        set_rgb(out, green);
    }
}

// The marker colour of a point style; a missing one is told once per run.
extern "C" void import_marker_colour(Instance *point_style, WFI_COLOUR *out)
{
    if (!point_style) return;
    Instance *colour = point_style->ref("marker_colour");
    if (!colour && !missing_marker_told) {
        missing_marker_told = true;
        const char *lines[] = {"Invalid point_style entity reference to marker colour attribute.",
                               ""};
        asm_report_instance(point_style->id(), lines, 2);
    }
    import_colour(colour, out);
}

// The font code of a curve_font select; codes not told by the font leave *code as it was.
extern "C" void import_curve_font(Instance *font, int *code)
{
    if (!font || !code) return;
    if (font->isa("pre_defined_curve_font")) {
        static const struct {
            const char *name;
            int code;
        } names[] = {{"continuous", 1},
                     {"chain", 4},
                     {"chain double dash", 3},
                     {"dashed", 2},
                     {"dotted", 5}};
        const char *name = font->string("name");
        for (const auto &n : names)
            if (name && strcmp(name, n.name) == 0) *code = n.code;
    } else if (font->isa("curve_style_font")) {
        Aggregate patterns = font->aggregate("pattern_list");
        size_t n = patterns.size();
        if (n == 0)
            *code = 1;
        else if (n == 1) {
            Instance *p = patterns.ref_at(0);
            *code = p && p->real("invisible_segment_length") != 0.0 ? 2 : 1;
        } else if (n == 2)
            *code = 4;
        else
            *code = 3;
    }
}

// The width code of a size_select: a positive length in millimetres read as points; thinner
// than 0.75 points is thin (2), thicker than 1.5 thick (1), else normal (0).
extern "C" void import_curve_width(const stepkit::Value *width, int *code)
{
    if (!code) return;
    *code = 0;
    if (!width || width->kind != stepkit::Kind::Typed) return;
    const char *name = width->typed_name();
    if (!name || strcmp(name, "positive_length_measure") != 0) return;
    double points = width->typed_value()->as_real() * PD_POINTS_PER_MM;
    if (points < 0.75)
        *code = 2;
    else if (points > 1.5)
        *code = 1;
}

// The colour, width code and font code of a curve style.
extern "C" void import_curve_style(Instance *style, WFI_COLOUR *colour, int *width, int *font)
{
    if (!style) return;
    import_colour(style->ref("curve_colour"), colour);
    import_curve_width(style->find("curve_width"), width);
    import_curve_font(style->ref("curve_font"), font);
}

// A surface style usage: parameter lines (width, font, grid counts), then boundaries (width,
// font), then fill-area colours; the colour read last wins.
extern "C" void import_surface_style(Instance *usage, WFI_COLOUR *colour, int *boundary_width,
                                     int *boundary_font, int *line_width, int *line_font,
                                     int *u_count, int *v_count)
{
    Instance *side = usage ? usage->ref("style") : nullptr;
    Aggregate styles = side ? side->aggregate("styles") : Aggregate();
    for (size_t k = 0; k < styles.size(); ++k) {
        Instance *s = styles.ref_at(k);
        if (!s || !s->isa("surface_style_parameter_line")) continue;
        import_curve_style(curve_style_of(s->ref("style_of_parameter_lines")), colour, line_width,
                           line_font);
        Aggregate counts = s->aggregate("direction_counts");
        for (size_t c = 0; c < counts.size(); ++c) {
            const stepkit::Value *v = counts.at(c);
            const char *name = v ? v->typed_name() : nullptr;
            if (!name) continue;
            int n = (int)v->typed_value()->as_integer();
            if (strcmp(name, "u_direction_count") == 0 && u_count) *u_count = n;
            if (strcmp(name, "v_direction_count") == 0 && v_count) *v_count = n;
        }
    }
    for (size_t k = 0; k < styles.size(); ++k) {
        Instance *s = styles.ref_at(k);
        if (s && s->isa("surface_style_boundary"))
            import_curve_style(curve_style_of(s->ref("style_of_boundary")), colour, boundary_width,
                               boundary_font);
    }
    for (size_t k = 0; k < styles.size(); ++k) {
        Instance *s = styles.ref_at(k);
        Instance *fill = s && s->isa("surface_style_fill_area") ? s->ref("fill_area") : nullptr;
        Aggregate fills = fill ? fill->aggregate("fill_styles") : Aggregate();
        for (size_t f = 0; f < fills.size(); ++f) {
            Instance *fc = fills.ref_at(f);
            if (fc && fc->isa("fill_area_style_colour"))
                import_colour(fc->ref("fill_colour"), colour);
        }
    }
}
