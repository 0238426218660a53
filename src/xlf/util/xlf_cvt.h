// Conversion utilities of the framework: the label-position table of the created-object
// reports, the removal of interior C0 knots from B-surface nets, the drafting font tables with
// the estimation of drafting and DXF text widths, and the line-thickness table.
#pragma once

#include <stdint.h>

#include "cadapi/qf.h"

struct WFI_ENTITY;

enum { CVT_MAX_FONTS = 14, CVT_FONT_NAME_MAX = 16, CVT_DXF_FONTS = 20 };

extern "C" {

// The address of a static table of 256 ints, one per CAD object type: the index of the type's
// label line in the per-type name list, or -1 when the type has none.
int *get_olab_pos(void);

// Removes interior C0 knots from a B-surface net (homogeneous poles {x w, y w, z w, w}, pole
// (i, j) at j x nu + i). All arguments by address: the net; nu and nv (in/out); the u and v
// degrees; the u and v multiplicities that make a knot removable; the u and v knots (in/out);
// out flag (1 when poles that should coincide do not); out number of u knots removed and their
// values; out number of v knots removed and their values (value arrays of nu + u order and
// nv + v order doubles). A net whose weights differ from their mean by more than 1e-4 is
// rational and keeps its knots of multiplicity equal to the degree. Result: the new nv, or 0
// when nothing was removed (the net unchanged).
int removec0knots_(double *poles, int *nu, int *nv, int *u_degree, int *v_degree, int *u_mult,
                   int *v_mult, double *u_knots, double *v_knots, int *flag, int *u_removed,
                   double *u_values, int *v_removed, double *v_values);

// ---- Font tables --------------------------------------------------------------------------
// One font of the display part's font table, as the width estimators read it.
struct cvt_font {
    char name[CVT_FONT_NAME_MAX + 1]; // upper case
    double height_factor;
    double width_factor;
    int16_t height;
    int16_t chars[256];
    int16_t spacing;
};

// Loads the display part's font table (at most 14 fonts); 0.
int cv0270a(void);
// The 1-based slot of the font of that name (compared upper-cased, exactly), or -1.
int cv0270get(const char *name);
// The display-part font table: its number of fonts and font slot (1..number), or NULL.
int cv0270_count(void);
const cvt_font *cv0270_font(int slot); // font of a slot, or NULL
// The display-part slot that font number (1 to 14) of the part's own font table maps to (0
// when none).
int cv0270_part_font(int font);
// The part's font table object as a record 270 (descriptor 30 per font name, the record left in
// part 0) and the part-font map; 0 or a store status. The part index is not used.
int zqi0270(tag_t font_table, int part, WFI_ENTITY **record);

// ---- Text widths ----------------------------------------------------------------------------
// The printed width of a drafting text with its control sequences, its character count and
// the character width: 0, -1 for a font number outside 1 to 14, -2 for a size below 0.00001.
int cv0250b(const char *text, int font, double size, double spacing, double *width, int *count,
            double *char_width);
// Fits a store text to a wanted width by prefixing a character-spacing sequence.
void cv0250a(char **text, int font, double size, double spacing, double wanted);
// Width and count of the plain characters of the first length bytes of text (no sequences).
void cv0250c(const char *text, int length, double size, double char_width, double *width,
             int *count);
// A fraction sequence (letter Q, R or V) over the first length bytes of its content.
void cv0250d(char letter, const char *content, int length, int font, double size, double spacing,
             double char_width, double *width, int *count);
// A composite sequence over the first length bytes of its content.
void cv0250e(const char *content, int length, int font, double size, double spacing,
             double char_width, double *width, int *count);
// The width of a DXF text in a DXF font (NULL or an unknown name: "txt") of that height: 0, -1
// when the width is not positive, -2 for a bad control code.
int cv0250dxfd(const char *text, const char *font, double height, double *width);
// The multibyte encoding of a text: 1 and 2 JIS, 3 the ESC K form, 4 EUC, 5 Shift-JIS, 6 EUC or
// Shift-JIS undecided, 7 no multibyte text.
int dxf_kanji(const char *text);

// ---- Line thickness -------------------------------------------------------------------------
// Operation 0 sets all six entries to 1.0, 1 copies entry index into *value, 2 stores *value in
// entry index: 0, or -1 for a bad index or operation.
int lthk_table_data(int operation, double *value, int index);

} // extern "C"
