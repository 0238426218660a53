// Colours and styles of STEP items, in both directions: the interface the STEP side calls.
#pragma once

#include "wfi.h"

namespace stepkit {
class Instance;
struct Value;
} // namespace stepkit
struct PartFile;

extern "C" {

// Empties the colour cache; empties the style caches and style sets.
void clear_colour_cache(void);
void clear_style_cache(void);

// Makes a mechanical_design_geometric_presentation_representation with an empty name, an empty
// set of items and the given context in the current design; gives the representation out as
// the item set (its "items" are the set) and returns it. NULL when there is no current design.
stepkit::Instance *new_styled_representation(stepkit::Instance *context,
                                             stepkit::Instance **item_set);
// Adds the styled item to the item set's items, once.
void add_styled_representation(stepkit::Instance *item_set, stepkit::Instance *styled_item);

// The presentation style (colour, font, layer) of an exported item; 0.
int export_item_style(WFI_ENTITY *record, stepkit::Instance *item, int part_index);
// The colour, layer and visibility of an imported representation item onto its record: 0, or
// -21 when the instance is missing or not a representation_item.
int import_item_style(stepkit::Instance *item, WFI_ENTITY *record);
// The surface colour of the styled items of a face onto its surface record.
void import_styled_items(stepkit::Instance *item, WFI_ENTITY *record);
// Queues a face with the colour of its surface record for the colour writer of the export.
void collect_record_colour(stepkit::Instance *item, WFI_ENTITY *record);
// Over-riding styled items for the collected faces whose colour is not the body's; empties the
// collected faces.
void export_face_colour_styles(stepkit::Instance *body_styled_item, PartFile *part_file);

// Export styles. The colour of a colour number from the exported part's colour table (none
// without an entry); a pre-defined curve font of a font code; the width in millimetres of a
// width code; the curve, point and surface styles of a display word.
void export_colour(int number, stepkit::Instance **colour);
void export_curve_font(int code, stepkit::Instance **font);
double export_curve_width(int code);
void export_curve_style(int32_t word, stepkit::Instance **style);
void export_point_style(int32_t word, stepkit::Instance **style);
void export_surface_style(int32_t word, stepkit::Instance **usage);

// Import style readers. A colour instance into a colour element; the marker colour of a point
// style; the font code of a curve font (unchanged when the font tells none); the width code of
// a size_select value; a curve style; a surface style usage (boundary and parameter-line widths
// and fonts, face grid counts).
void import_colour(stepkit::Instance *colour, WFI_COLOUR *out);
void import_marker_colour(stepkit::Instance *point_style, WFI_COLOUR *out);
void import_curve_font(stepkit::Instance *font, int *code);
void import_curve_width(const stepkit::Value *width, int *code);
void import_curve_style(stepkit::Instance *style, WFI_COLOUR *colour, int *width, int *font);
void import_surface_style(stepkit::Instance *usage, WFI_COLOUR *colour, int *boundary_width,
                          int *boundary_font, int *line_width, int *line_font, int *u_count,
                          int *v_count);
// The neutral part whose colours the export writes: the child part of the component instance
// exported last, 1 (the exported part) at the start and after the product structure.
void set_colour_part(int part_index);
int get_colour_part(void);

} // extern "C"
